#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/stoppable_read.h"

namespace ardentis {

enum class InputState { regular, missing, notRegular, unreadable };

// Which version of a file a path named: its size, modification time and
// change time in nanoseconds, device and inode. A file copied over, rewritten
// or replaced by another one under the same name has another identity, also
// when its size and modification time were put back (cp -p, touch -r): the
// change time moves with every write and no user call can set it. A chmod or
// a new hard link moves it too, which costs no more than a remake.
struct FileIdentity {
  std::uintmax_t size = 0;
  std::int64_t modified = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changed = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what `path` names now; none when it cannot be looked up
// (`state` then says why) or is no regular file.
std::optional<FileIdentity> identityOf(const std::string& path, InputState* state = nullptr);

// identityOf asked away from this thread while `stop` can end the wait (a
// stat on a share that hangs): false when it did first.
bool identityUnlessStopped(const std::string& path, const std::function<bool()>& stop,
                           std::optional<FileIdentity>& identity, InputState& state);

// The identity of the file open on `fd`: what its bytes are read from,
// whatever its path names meanwhile. None when it cannot be looked up or is
// no regular file.
std::optional<FileIdentity> identityOfOpen(int fd);

// What a path names, without opening it: a folder, a pipe or a device is
// never read (a pipe would block, a folder has no bytes).
InputState inputStateOf(const std::string& path);

// Whether `path` is a symbolic link whose target is missing: a path that
// names nothing, though something stands there.
bool isDanglingLink(const std::string& path);

// Reads a regular file whole. The check is made on the opened descriptor
// (opened without blocking), so a path swapped for a pipe meanwhile is
// refused, never waited on. Answers the state; bytes only for `regular`,
// and then the identity of the version read in `read`, when given.
InputState readInputFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         FileIdentity* read = nullptr);
// The same in steps (stoppable_read.h): none when `steps.stop` said so first,
// `bytes` then empty and the read in hand left to end on its own.
std::optional<InputState> readInputFileUnlessStopped(const std::string& path,
                                                     std::vector<std::uint8_t>& bytes,
                                                     FileIdentity* read, const ReadSteps& steps);

}  // namespace ardentis
