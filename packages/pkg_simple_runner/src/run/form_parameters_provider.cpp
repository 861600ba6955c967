/*
 * Keeps the path of the chosen file and stores the form's values as JSON in a sidecar file with
 * the extension "gui". setFile() takes a path, lets the form file belonging to it replace that
 * path, and only then notifies the listeners. On reading, the size, depth and shape checks come
 * before fromJson(), and a refusal ends as a warning in the run log. Writing starts from toJson()
 * and swaps the user name for a placeholder, which reading turns back into the name of the current
 * user.
 */
#include "pkg_simple_runner/form_parameters_provider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "pkg_core/file_extension.h"
#include "pkg_core/file_output.h"
#include "pkg_core/rv_uuid_factory.h"
#include "pkg_core_ui/platform_util.h"
#include "pkg_simple_runner/run_log.h"

namespace pkg_simple_runner {
namespace {

using pkg_core::ErrorSeverity;

struct FormFileRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// At most `limit` bytes of a regular file; never blocks on a pipe or device.
std::string readLimited(const std::string& path, std::size_t limit) {
  // O_NONBLOCK lets the open of a pipe without a writer return at once. The type is then checked
  // on the descriptor, so the file checked is the file read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open");
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), "stat");
  if (!S_ISREG(info.st_mode)) throw FormFileRefused("not a regular file");
  if (static_cast<std::size_t>(info.st_size) > limit) {
    throw FormFileRefused("larger than " + std::to_string(limit) + " bytes");
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read");
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked again while reading, since the file can grow after fstat() gave its size.
    if (text.size() > limit)
      throw FormFileRefused("larger than " + std::to_string(limit) + " bytes");
  }
  return text;
}

// The placeholder lives in path texts: replace it in every text of the value,
// never in the encoded JSON, so an odd user name cannot change its structure.
void replaceInTexts(nlohmann::json& value, const std::string& from, const std::string& to) {
  // Object keys stay as they are. The recursion follows the nesting, which the depth limit bounds
  // for a form file.
  if (value.is_string()) {
    value = FormParametersProvider::replaceBetweenSlashes(value.get<std::string>(), from, to);
  } else if (value.is_structured()) {
    for (auto& item : value) replaceInTexts(item, from, to);
  }
}

}  // namespace

FormParametersProvider::FormParametersProvider()
    : id_(pkg_core::RVUuidFactory::instance().newUuid()) {}

FormParametersProvider::~FormParametersProvider() = default;

std::optional<std::string> FormParametersProvider::userName() const {
  return pkg_core_ui::PlatformUtil::username();
}

std::string FormParametersProvider::sidecarPath(const std::string& file,
                                                const std::string& extension) {
  return pkg_core::FileExtension::changeExtension(file, extension);
}

std::optional<std::string> FormParametersProvider::guiFile() const {
  if (!file_) return std::nullopt;
  return sidecarPath(*file_, "gui");
}

std::optional<std::string> FormParametersProvider::logFile() const {
  if (!file_) return std::nullopt;
  return sidecarPath(*file_, "log");
}

std::string FormParametersProvider::replaceBetweenSlashes(const std::string& text,
                                                          const std::string& from,
                                                          const std::string& to) {
  // An empty name would make the needle "//" and put `to` into double slashes.
  if (from.empty()) return text;
  const std::string needle = "/" + from + "/";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // With from "a" and to "b", "/a/a/" matches at 0, adds "/b" and goes on at 2, where it matches
    // again: "/b/b/". A name at the end without a closing slash stays.
    if (text.compare(i, needle.size(), needle) == 0) {
      out += '/';
      out += to;
      // The closing "/" may open the next occurrence.
      i += 1 + from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

void FormParametersProvider::setFile(std::optional<std::string> file) {
  file_ = std::move(file);
  fileFromFormFile_.reset();
  readFromGuiJson();
  notifyListeners();
}

nlohmann::json FormParametersProvider::toJson() const {
  nlohmann::json object = nlohmann::json::object();
  if (file_) {
    object["file"] = pkg_core::FileExtension::resolvedPath(*file_);
  } else {
    object["file"] = nullptr;
  }
  return object;
}

void FormParametersProvider::fromJson(nlohmann::json& object) {
  if (!object.is_object()) return;
  const auto it = object.find("file");
  if (it == object.end()) return;
  // A null leaves the current path in place. The entry is removed either way, so the caller's
  // object keeps only the other values.
  if (it->is_string()) file_ = it->get<std::string>();
  object.erase(it);
}

void FormParametersProvider::readFromGuiJson() {
  // Taken once, before fromJson() can change file_, after which guiFile() would name another
  // sidecar.
  const auto path = guiFile();
  if (!path) return;
  std::error_code ec;
  // A missing form file gives no warning; nor does a failed check, as `ec` takes the error.
  if (!std::filesystem::exists(*path, ec)) return;
  const auto refuse = [&](const std::string& reason) {
    RunLog::add(ErrorSeverity::warning, *path + ": " + reason);
  };
  try {
    // The depth is checked while parsing: a file nested thousands deep would
    // otherwise overflow the stack of every walk over the value.
    const nlohmann::json::parser_callback_t depthLimit =
        [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          if (depth > kMaxFormFileDepth) {
            throw FormFileRefused("nested deeper than " + std::to_string(kMaxFormFileDepth) +
                                  " levels, ignored");
          }
          return true;
        };
    nlohmann::json object =
        nlohmann::json::parse(readLimited(*path, kMaxFormFileBytes), depthLimit, true);
    if (!object.is_object()) return refuse("not a JSON object, ignored");
    // Stays valid through replaceInTexts(), which assigns values in place, so the path read below
    // already holds the user name.
    const auto fileIt = object.find("file");
    if (fileIt != object.end() && !fileIt->is_null() && !fileIt->is_string()) {
      return refuse("\"file\" is not a text, ignored");
    }
    if (const auto name = userName(); name && !name->empty()) {
      replaceInTexts(object, kUserNamePlaceholder, *name);
    }
    if (fileIt != object.end() && fileIt->is_string()) {
      const std::string named = fileIt->get<std::string>();
      if (!std::filesystem::path(named).is_absolute()) {
        refuse("\"file\" is not an absolute path, ignored: " + named);
        // Only this entry is dropped: the other values still reach fromJson(), and file_ keeps its
        // path.
        object.erase("file");
      } else {
        RunLog::add(ErrorSeverity::info, *path + ": file " + named);
      }
    }
    const std::optional<std::string> before = file_;
    fromJson(object);
    if (file_ && file_ != before) fileFromFormFile_ = *path;
  } catch (const nlohmann::json::exception& e) {
    // The specific handlers stand before std::exception, their base, which would otherwise take
    // their failures too.
    refuse(std::string("not valid JSON, ignored (") + e.what() + ")");
  } catch (const std::system_error& e) {
    refuse(e.code().message());
  } catch (const std::exception& e) {
    refuse(e.what());
  }
}

void FormParametersProvider::doWriteToGuiJson() const {
  const auto path = guiFile();
  if (!path) return;
  nlohmann::json object = toJson();
  // toJson() here always holds "file", so a size of 1 means there is nothing else to save and no
  // form file is made.
  if (object.size() <= 1) return;
  if (const auto name = userName(); name && !name->empty()) {
    replaceInTexts(object, *name, kUserNamePlaceholder);
  }
  // Failures from here on reach the caller as exceptions, unlike those on reading.
  std::filesystem::create_directories(pkg_core::FileExtension::parentOf(*path));
  pkg_core::writeFileReplacing(*path, object.dump(2));
}

std::string FormParametersProvider::toString() const {
  return "FormParametersProvider(id: " + id_ + ", file: " +
         (file_ ? pkg_core::FileExtension::resolvedPath(*file_) : std::string("null")) + ")";
}

}  // namespace pkg_simple_runner
