/*
 * Saves image bytes under a name made from their own content, so the same image maps to the same
 * path each time. dumpImage guesses the kind from the leading bytes, which picks both subfolder
 * and extension, then checks the folders before it opens anything. Outcomes go to the diagnostics
 * as messages, and a refused folder or failed open gives nullopt.
 */
#include "image_dump.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rur_eridu {

namespace {

bool startsWith(const ByteList& b, std::initializer_list<int> magic, std::size_t at = 0) {
  // Input too short for the signature is a mismatch, which also keeps the loop within the bytes.
  if (b.size() < at + magic.size()) return false;
  std::size_t i = at;
  for (int m : magic) {
    if (b[i++] != m) return false;
  }
  return true;
}

std::string sha1Hex(const ByteList& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha1(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    // High half first: byte 0x3A becomes "3a".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// The folder exists (or is made) with mode 0700, is owned by us and is no symlink.
bool privateFolder(const std::string& path) {
  // A folder left by an earlier run is fine here; the checks below decide whether it is accepted.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow a link, so a symlink to a directory fails S_ISDIR. Any group or other
  // bit also refuses: 0750 & 0077 is 0050.
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

}  // namespace

std::string sniffImageExtension(const ByteList& b) {
  // RIFF is a container for other formats too, so the kind at offset 8 must match as well.
  if (startsWith(b, {'R', 'I', 'F', 'F'}) && startsWith(b, {'W', 'E', 'B', 'P'}, 8)) return "webp";
  if (startsWith(b, {'I', 'I', 42, 0}) || startsWith(b, {'M', 'M', 0, 42})) return "tif";
  if (startsWith(b, {'8', 'B', 'P', 'S'})) return "psd";
  if (startsWith(b, {0x89, 'P', 'N', 'G'})) return "png";
  if (startsWith(b, {0xFF, 0xD8, 0xFF})) return "jpg";
  if (startsWith(b, {0, 0, 1, 0})) return "ico";
  if (startsWith(b, {'G', 'I', 'F', '8'})) return "gif";
  if (startsWith(b, {0x76, 0x2F, 0x31, 0x01})) return "exr";
  if (startsWith(b, {'B', 'M'})) return "bmp";
  return "bin";
}

std::optional<std::string> dumpImage(const ByteList& bytes, ReaderDiagnostics& diag) {
  const std::string root = "/tmp/rur_eridu/";
  const std::string ext = sniffImageExtension(bytes);
  const std::string folder = root + ext;
  // The parent goes first, since mkdir makes one level only.
  if (!privateFolder("/tmp/rur_eridu") || !privateFolder(folder)) {
    diag.message("image dump skipped: " + root + " is not a private folder of this user");
    return std::nullopt;
  }
  const std::string path = folder + "/" + sha1Hex(bytes) + "." + ext;
  // O_EXCL makes an existing name fail with EEXIST, which counts as success below: nothing is
  // overwritten and the path is still returned.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    diag.message("\tcreate: " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
      // write may take fewer bytes than asked, so each pass resumes at `done`.
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  } else if (errno != EEXIST) {
    diag.message("image dump failed: " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  diag.message("\texists: " + path);
  return path;
}

}  // namespace rur_eridu
