/*
 * Splits, joins and normalises paths as text; symlinks are not resolved. The separator comes from
 * the process-wide RVPaths, so a first call here may build that instance and pass on its
 * exception. changeExtension is put together from getName, parentOf and withParent, while
 * resolvedPath works on a list of segments.
 */
#include "pkg_core/file_extension.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "pkg_core/rv_paths.h"
#include "pkg_core/string_extension.h"

namespace pkg_core {
namespace fs = std::filesystem;

namespace FileExtension {

const std::string& pathSeparator() { return RVPaths::instance().pathSeparator(); }

std::string getPathSeparator(std::string_view path) {
  const std::string& sep = pathSeparator();
  // A backslash anywhere decides before "/" is looked for: where the process separator is "/",
  // "C:\a/b" is split at the backslash and getName gives "a/b".
  if (path.find('\\') != std::string_view::npos && sep != "\\") return "\\";
  if (path.find('/') != std::string_view::npos && sep != "/") return "/";
  return sep;
}

std::string getName(std::string_view path, bool withExtension) {
  const std::string sep = getPathSeparator(path);
  const auto pos = path.rfind(sep);
  std::string_view name = pos == std::string_view::npos ? path : path.substr(pos + sep.size());
  // Cuts at the last point only: "a.tar.gz" becomes "a.tar", and ".profile" becomes empty.
  if (!withExtension) name = StringExtension::beforeLast(name, ".");
  return std::string(name);
}

std::string getExtension(std::string_view path) {
  const std::string name = getName(path);
  const auto pos = name.rfind('.');
  // The point is not part of the result, so "name." and "name" both give an empty text.
  return pos == std::string::npos ? std::string() : name.substr(pos + 1);
}

std::string parentOf(std::string_view path) {
  const std::string& sep = pathSeparator();
  const std::size_t rootEnd = path.starts_with(sep) ? 0 : std::string_view::npos;
  // The last place where a non-separator is followed by separators and a
  // non-separator; trailing separators do not count.
  std::size_t found = std::string_view::npos;
  // Traced on "/a/b/": the "a" at 1 is followed by a separator and then "b", so found is 1; the
  // "b" at 3 has only a separator after it and is passed over. The result is "/a".
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (path.substr(i, sep.size()) == sep) continue;
    std::size_t j = i + 1;
    if (path.substr(j, sep.size()) != sep) continue;
    while (path.substr(j, sep.size()) == sep) j += sep.size();
    if (j < path.size()) found = i;
  }
  if (found != std::string_view::npos && (rootEnd == std::string_view::npos || found > rootEnd)) {
    return std::string(path.substr(0, found + 1));
  }
  // Nothing but the root lies above "/a", so it gives "/"; a bare "a" gives ".".
  if (rootEnd != std::string_view::npos) return std::string(path.substr(0, rootEnd + 1));
  return ".";
}

// Accepts the extension with or without its point: "/x/a.txt" with "pdf" or ".pdf" gives
// "/x/a.pdf". A bare "a.txt" comes back as "./a.pdf", because parentOf gives "." for it.
std::string changeExtension(std::string_view path, std::string_view extension) {
  std::string stem = getName(path);
  if (const auto pos = stem.rfind('.'); pos != std::string::npos) stem.resize(pos);
  if (!extension.starts_with(".")) stem += '.';
  stem.append(extension);
  return withParent(stem, parentOf(path));
}

std::string withParent(std::string_view path, std::string_view folder) {
  const std::string& sep = pathSeparator();
  std::string joined;
  joined.reserve(folder.size() + sep.size() + path.size());
  joined.append(folder).append(sep).append(path);
  // A folder that already ends in a separator, such as the root from parentOf, would otherwise
  // give "//a.pdf". Pairs are replaced in one pass over the whole text, so three separators in a
  // row leave two.
  const std::string doubled = sep + sep;
  std::string out;
  out.reserve(joined.size());
  for (std::size_t i = 0; i < joined.size();) {
    if (joined.compare(i, doubled.size(), doubled) == 0) {
      out += sep;
      i += doubled.size();
    } else {
      out += joined[i++];
    }
  }
  return out;
}

std::string resolvedPath(std::string_view path) {
  const std::string& sep = pathSeparator();
  std::string absolute;
  if (path.starts_with(sep)) {
    absolute = std::string(path);
  } else {
    absolute = fs::current_path().string();
    if (!absolute.ends_with(sep)) absolute += sep;
    absolute.append(path);
  }
  std::vector<std::string> segments;
  for (std::size_t start = 0;;) {
    const auto pos = absolute.find(sep, start);
    const std::string segment =
        absolute.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    // Empty segments come from the leading, doubled and trailing separators; dropping them with
    // "." means the output loop alone places separators.
    if (!segment.empty() && segment != ".") segments.push_back(segment);
    if (pos == std::string::npos) break;
    start = pos + sep.size();
  }
  // Each round removes the leftmost ".." together with the segment before it: "../x" in "/home/u"
  // becomes home, u, .., x and then home, x. The search restarts since erasing shifts the
  // positions.
  for (;;) {
    std::size_t i = 0;
    while (i < segments.size() && segments[i] != "..") ++i;
    if (i == segments.size()) break;
    if (i == 0) {
      segments[0] = ",,";  // above the root: kept as ".." below
    } else {
      segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i - 1),
                     segments.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
  std::string out;
  for (const auto& segment : segments) {
    out += sep;
    out += segment == ",," ? ".." : segment;
  }
  // With no segments left, as for "/.", the path is the root itself.
  return out.empty() ? sep : out;
}

bool deleteSyncIfExists(std::string_view path) {
  const fs::path p(path);
  std::error_code ec;
  // Folders, missing paths and paths whose status cannot be read all give false. The check follows
  // a symlink to its target, but remove deletes the link itself.
  if (!fs::is_regular_file(p, ec)) return false;
  fs::remove(p);  // throws filesystem_error
  return true;
}

std::string lastSegment(std::string_view path) {
  // Unlike getName, this does not consult the process separator; a path ending in a slash gives an
  // empty text.
  const auto slash = path.find_last_of(path.find('\\') != std::string_view::npos ? "\\" : "/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string withoutExtension(std::string_view name) {
  return std::string(StringExtension::beforeLast(name, "."));
}

}  // namespace FileExtension

namespace DirectoryExtension {

const std::string& pathSeparator() { return RVPaths::instance().pathSeparator(); }

std::string resolvedPath(std::string_view path) { return FileExtension::resolvedPath(path); }

}  // namespace DirectoryExtension

}  // namespace pkg_core
