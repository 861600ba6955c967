#pragma once

// The standard security handler of ISO 32000 (revisions 2 to 6), opened with
// the empty user password: files that any viewer opens without asking, whose
// encryption only carries permissions.
//
// Steps: read the /Encrypt dictionary and pick the crypt method of strings
// and streams; make the file key for the empty password; check it against
// /U; then each string and stream is decrypted with its object's key.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rur_eridu/pdf_value.h"

namespace rur_eridu {

class StandardSecurity {
 public:
  enum class Method { none, rc4, aes128, aes256 };
  enum class Outcome { opened, needsPassword, unsupported };

  struct Opening {
    Outcome outcome = Outcome::unsupported;
    std::string why;  // for unsupported
    std::shared_ptr<const StandardSecurity> security;
  };

  // encrypt: the /Encrypt dictionary with references followed by `resolve`;
  // firstId: the first string of the trailer's /ID (may be empty).
  static Opening open(const PdfValue& encrypt, const std::string& firstId,
                      const std::function<const PdfValue&(const PdfValue&)>& resolve);

  Method stringMethod() const { return strings_; }
  Method streamMethod() const { return streams_; }
  bool encryptMetadata() const { return encryptMetadata_; }

  // The method of a crypt filter of /CF by name ("Identity" is none);
  // nullopt for a name the file does not define.
  std::optional<Method> cryptFilter(std::string_view name) const;

  std::string decryptString(std::string_view bytes, PdfRef owner) const;
  // With the method of the stream's own crypt filter, or streamMethod().
  std::vector<std::uint8_t> decryptStream(std::span<const std::uint8_t> bytes, PdfRef owner,
                                          Method method) const;

 private:
  std::vector<std::uint8_t> objectKey(PdfRef owner, Method method) const;
  std::vector<std::uint8_t> decrypt(std::span<const std::uint8_t> bytes, PdfRef owner,
                                    Method method) const;

  std::vector<std::uint8_t> key_;
  Method strings_ = Method::none;
  Method streams_ = Method::none;
  std::map<std::string, Method, std::less<>> filters_;
  bool encryptMetadata_ = true;
};

// Every string inside value decrypted in place.
void decryptStrings(PdfValue& value, const StandardSecurity& security, PdfRef owner);

}  // namespace rur_eridu
