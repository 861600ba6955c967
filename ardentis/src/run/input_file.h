#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ardentis {

enum class InputState { regular, missing, notRegular, unreadable };

// What a path names, without opening it: a folder, a pipe or a device is
// never read (a pipe would block, a folder has no bytes).
InputState inputStateOf(const std::string& path);

// Reads a regular file whole. The check is made on the opened descriptor
// (opened without blocking), so a path swapped for a pipe meanwhile is
// refused, never waited on. Answers the state; bytes only for `regular`.
InputState readInputFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace ardentis
