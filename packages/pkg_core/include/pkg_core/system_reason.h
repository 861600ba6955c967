#pragma once

#include <string>
#include <string_view>

namespace pkg_core {

// The system's reason for `error` (an errno value) in `language` ("en",
// "nl"): the common ones a user meets when files are written in words of our
// own, others as the system has them in that language where its messages of
// that language are installed, else in English.
std::string systemReason(int error, std::string_view language);

}  // namespace pkg_core
