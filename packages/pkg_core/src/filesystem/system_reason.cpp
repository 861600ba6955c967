/*
 * Turns an errno value into words, Dutch for "nl" and English for any other language. A fixed
 * table answers first; values outside it get the C library's message, in Dutch only where the
 * system has that locale.
 */
#include "pkg_core/system_reason.h"

#include <locale.h>

#include <cerrno>
#include <cstring>

namespace pkg_core {
namespace {

// The system may have no Dutch; its English words stay ours in English.
struct Reason {
  int error;
  const char* english;
  const char* dutch;
};
constexpr Reason kReasons[] = {
    {ENOENT, "No such file or directory", "bestand of map bestaat niet"},
    {ENOSPC, "No space left on device", "geen ruimte meer op het apparaat"},
    {EACCES, "Permission denied", "toegang geweigerd"},
    {EPERM, "Operation not permitted", "bewerking niet toegestaan"},
    {EROFS, "Read-only file system", "alleen-lezen bestandssysteem"},
    {EDQUOT, "Disk quota exceeded", "schijfquotum overschreden"},
    {EIO, "Input/output error", "invoer-/uitvoerfout"},
    {ENOTDIR, "Not a directory", "geen map"},
    {EISDIR, "Is a directory", "is een map"},
    {EEXIST, "File exists", "bestand bestaat al"},
    {EFBIG, "File too large", "bestand te groot"},
    {ENAMETOOLONG, "File name too long", "bestandsnaam te lang"},
    {EMFILE, "Too many open files", "te veel open bestanden"},
};

// The system's own message in `language`, whatever the process's locale.
std::string systemMessage(int error, std::string_view language) {
  // A zero base makes newlocale build a separate object, so the process's own locale stays as it
  // is. It returns zero when the Dutch locale is not installed, and "C" is tried next.
  locale_t words = static_cast<locale_t>(0);
  if (language == "nl") words = ::newlocale(LC_MESSAGES_MASK, "nl_NL.UTF-8", words);
  if (words == static_cast<locale_t>(0)) words = ::newlocale(LC_MESSAGES_MASK, "C", words);
  if (words == static_cast<locale_t>(0)) return std::strerror(error);
  // Copied before freelocale, which may invalidate the text strerror_l returned.
  std::string message = ::strerror_l(error, words);
  ::freelocale(words);
  return message;
}

}  // namespace

std::string systemReason(int error, std::string_view language) {
  for (const Reason& reason : kReasons) {
    if (reason.error == error) return language == "nl" ? reason.dutch : reason.english;
  }
  return systemMessage(error, language);
}

}  // namespace pkg_core
