// Operations on file and folder paths (texts). Only deleteSyncIfExists touches
// the file system; the others work on the texts. The platform separator comes
// from RVPaths::instance(), whose first use builds the folder set.
#pragma once

#include <string>
#include <string_view>

namespace pkg_core {

namespace FileExtension {

// The platform's separator ("/").
const std::string& pathSeparator();
// The separator `path` itself uses: a backslash when it holds one, else "/".
std::string getPathSeparator(std::string_view path);
// Last segment at getPathSeparator(); without extension: cut before its last ".".
std::string getName(std::string_view path, bool withExtension = true);
// After the last "." of the name; empty when the name has none.
std::string getExtension(std::string_view path);
// The file in the same folder with its extension replaced ("log" or ".log").
std::string changeExtension(std::string_view path, std::string_view extension);
// folder + separator + path, every doubled separator (left to right) made single.
std::string withParent(std::string_view path, std::string_view folder);
// Absolute path without ".", empty and consumed ".." segments; a ".." above the
// root stays ("/a/../../b" gives "/../b").
std::string resolvedPath(std::string_view path);
// Deletes the file when it exists; true when it did. Throws
// std::filesystem::filesystem_error when it exists but cannot be deleted.
bool deleteSyncIfExists(std::string_view path);
// The folder holding `path`: up to its last separator, "/" under the root,
// "." for a bare name.
std::string parentOf(std::string_view path);
// After the last separator the path itself uses (a backslash when it holds
// one, else "/"); the whole path without one. Needs no RVPaths, so jobs use it
// on any thread.
std::string lastSegment(std::string_view path);
// Cut before the last "."; unchanged without one.
std::string withoutExtension(std::string_view name);

}  // namespace FileExtension

namespace DirectoryExtension {

const std::string& pathSeparator();
std::string resolvedPath(std::string_view path);

}  // namespace DirectoryExtension

}  // namespace pkg_core
