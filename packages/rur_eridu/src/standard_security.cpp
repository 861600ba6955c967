/*
 * Opens a PDF encrypted with the standard security handler, trying just the empty user password,
 * and decrypts its strings and streams. open reads the /Encrypt dictionary, settles the methods,
 * derives the file key and checks it against /U; a key that fits is stored in key_. Revisions 2 to
 * 4 use MD5 and RC4 for this, 5 and 6 SHA-2 hashes and AES-256. Afterwards objectKey turns the
 * file key into the key for one object, and decrypt applies the chosen cipher. decryptStrings
 * walks a parsed value and replaces its strings in place.
 */
#include "standard_security.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace rur_eridu {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the place of the empty password in legacyFileKey and is the known text behind /U in
// legacyKeyFits; both need all 32 bytes unchanged.
constexpr std::array<std::uint8_t, 32> kPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes digest(const EVP_MD* md, std::span<const std::uint8_t> data) {
  Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &n, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  out.resize(n);
  return out;
}

Bytes md5(std::span<const std::uint8_t> data) { return digest(EVP_md5(), data); }

// OpenSSL 3 keeps RC4 in its legacy provider; a library context of our own
// loads it without changing what the rest of the process gets.
EVP_CIPHER* rc4Cipher() {
  // Built once, on first use, and kept for the life of the process. It is null when a provider or
  // the cipher cannot be had; runCipher turns that into an exception.
  static EVP_CIPHER* const cipher = [] {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (!context || !OSSL_PROVIDER_load(context, "legacy") ||
        !OSSL_PROVIDER_load(context, "default")) {
      return static_cast<EVP_CIPHER*>(nullptr);
    }
    return EVP_CIPHER_fetch(context, "RC4", nullptr);
  }();
  return cipher;
}

struct CipherContext {
  CipherContext() : ctx(EVP_CIPHER_CTX_new()) {
    if (!ctx) throw std::bad_alloc();
  }
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
  EVP_CIPHER_CTX* ctx;
};

// One pass of a cipher; nullopt when OpenSSL refuses (a bad padding).
std::optional<Bytes> runCipher(const EVP_CIPHER* cipher, bool encrypt,
                               std::span<const std::uint8_t> key, const std::uint8_t* iv,
                               std::span<const std::uint8_t> data, bool padding) {
  if (!cipher) throw std::runtime_error("cipher not available");
  CipherContext c;
  // The cipher is chosen first without a key, so that the key length can be set before the key is
  // read: RC4 gets keys of 5 to 16 bytes here.
  if (EVP_CipherInit_ex2(c.ctx, cipher, nullptr, nullptr, encrypt ? 1 : 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(c.ctx, static_cast<int>(key.size())) != 1 ||
      EVP_CipherInit_ex2(c.ctx, nullptr, key.data(), iv, encrypt ? 1 : 0, nullptr) != 1) {
    throw std::runtime_error("cipher set-up failed");
  }
  EVP_CIPHER_CTX_set_padding(c.ctx, padding ? 1 : 0);
  Bytes out(data.size() + 32);
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(c.ctx, out.data(), &n, data.data(), static_cast<int>(data.size())) != 1) {
    return std::nullopt;
  }
  if (EVP_CipherFinal_ex(c.ctx, out.data() + n, &tail) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

Bytes rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  // RC4 combines the data with a key stream by XOR, so the same call encrypts and decrypts;
  // legacyKeyFits relies on that.
  return *runCipher(rc4Cipher(), false, key, nullptr, data, false);
}

const EVP_CIPHER* aesCbc(std::size_t keyBytes) {
  return keyBytes == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
}

// AES-CBC with the IV in front. A padding that does not check out is kept
// as data: lenient when reading.
Bytes aesDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  // An IV of 16 bytes and at least one block are needed; anything shorter, an empty string
  // included, decrypts to nothing.
  if (data.size() < 32) return {};
  // Bytes beyond the last whole block are dropped: 50 bytes of data give a body of 32.
  const std::size_t body = (data.size() - 16) / 16 * 16;
  const auto cipherText = data.subspan(16, body);
  if (auto out = runCipher(aesCbc(key.size()), false, key, data.data(), cipherText, true)) {
    return *out;
  }
  return *runCipher(aesCbc(key.size()), false, key, data.data(), cipherText, false);
}

using Resolver = std::function<const PdfValue&(const PdfValue&)>;

// The entry with references followed; a null value when absent.
const PdfValue& entry(const PdfValue& dict, std::string_view key, const Resolver& resolve) {
  static const PdfValue null;
  const PdfValue* v = dict.isDict() ? dict.get(key) : nullptr;
  return v ? resolve(*v) : null;
}

std::string stringEntry(const PdfValue& dict, std::string_view key, const Resolver& resolve) {
  const PdfValue& r = entry(dict, key, resolve);
  return r.kind() == PdfValue::Kind::string ? r.text() : std::string();
}

std::int64_t intEntry(const PdfValue& dict, std::string_view key, std::int64_t fallback,
                      const Resolver& resolve) {
  const PdfValue& r = entry(dict, key, resolve);
  // The bound keeps the cast from double in range. A real is cut toward zero, and a wrong type or
  // a larger number gives the fallback.
  return r.isNumber() && std::abs(r.number()) < 1e15 ? static_cast<std::int64_t>(r.number())
                                                     : fallback;
}

// Algorithm 2: the file key of revisions 2 to 4 for the empty password.
Bytes legacyFileKey(int revision, std::size_t keyBytes, const std::string& owner,
                    std::uint32_t permissions, const std::string& firstId, bool encryptMetadata) {
  Bytes input(kPadding.begin(), kPadding.end());
  const Bytes o = bytesOf(owner.substr(0, 32));
  input.insert(input.end(), o.begin(), o.end());
  for (int i = 0; i < 4; ++i) input.push_back(static_cast<std::uint8_t>(permissions >> (8 * i)));
  input.insert(input.end(), firstId.begin(), firstId.end());
  if (revision >= 4 && !encryptMetadata) input.insert(input.end(), 4, 0xFF);
  Bytes hash = md5(input);
  if (revision >= 3) {
    // The first keyBytes of each hash feed the next round. An MD5 result has 16 bytes, so keyBytes
    // must not exceed that; open caps it before calling.
    for (int i = 0; i < 50; ++i) hash = md5(std::span(hash).first(keyBytes));
  }
  hash.resize(keyBytes);
  return hash;
}

// Algorithms 4 and 5: does the key open /U?
bool legacyKeyFits(int revision, const Bytes& key, const std::string& userText,
                   const std::string& firstId) {
  const Bytes user = bytesOf(userText);
  if (revision == 2) {
    const Bytes u = rc4(key, kPadding);
    return user.size() >= 32 && std::equal(u.begin(), u.end(), user.begin());
  }
  Bytes input(kPadding.begin(), kPadding.end());
  input.insert(input.end(), firstId.begin(), firstId.end());
  Bytes x = rc4(key, md5(input));
  for (int i = 1; i <= 19; ++i) {
    // Each pass uses the file key with every byte XORed with the pass number; the call above is
    // pass 0, which makes 20 in all.
    Bytes k = key;
    for (auto& b : k) b = static_cast<std::uint8_t>(b ^ i);
    x = rc4(k, x);
  }
  return user.size() >= 16 && std::equal(x.begin(), x.begin() + 16, user.begin());
}

// Algorithm 2.B (revision 6); revision 5 is its first SHA-256 alone. The
// password is empty, and the user key has no /U data mixed in.
Bytes hardenedHash(int revision, std::span<const std::uint8_t> salt) {
  Bytes k = digest(EVP_sha256(), salt);
  if (revision < 6) return k;
  Bytes e;
  // At least 64 rounds run, then more until the last byte of e is no larger than the round count
  // less 32: after 64 rounds a last byte of 40 goes on and one of 32 stops. A byte is at most 255,
  // so the loop ends by round 287. The first test also keeps e.back() from being read while e is
  // empty.
  for (int round = 0; round < 64 || e.back() > round - 32; ++round) {
    Bytes k1;
    k1.reserve(64 * k.size());
    for (int i = 0; i < 64; ++i) k1.insert(k1.end(), k.begin(), k.end());
    // The first 16 bytes of k are the key and the next 16 the IV. A digest here gives 32, 48 or 64
    // bytes, so k is long enough and its 64 copies fill whole blocks without padding.
    e = *runCipher(EVP_aes_128_cbc(), true, std::span(k).first(16), k.data() + 16, k1, false);
    unsigned sum = 0;
    // The choice rests on the first 16 bytes as one big number modulo 3. As 256 leaves 1 when
    // divided by 3, the byte sum has the same remainder: 01 02 is 258 and its sum is 3, both
    // divisible by 3.
    for (int i = 0; i < 16; ++i) sum += e[static_cast<std::size_t>(i)];
    const EVP_MD* next = sum % 3 == 0 ? EVP_sha256() : sum % 3 == 1 ? EVP_sha384() : EVP_sha512();
    k = digest(next, e);
  }
  k.resize(32);
  return k;
}

// Algorithm 2.A for the empty user password: nullopt when /U does not open.
std::optional<Bytes> aes256FileKey(int revision, const std::string& user,
                                   const std::string& userKey) {
  if (user.size() < 48 || userKey.size() < 32) return std::nullopt;
  const Bytes u = bytesOf(user);
  // /U holds a 32-byte hash, then 8 bytes of salt for checking the password and 8 for the key; the
  // two hash calls differ in the salt alone.
  const Bytes check = hardenedHash(revision, std::span(u).subspan(32, 8));
  if (!std::equal(check.begin(), check.end(), u.begin())) return std::nullopt;
  const Bytes intermediate = hardenedHash(revision, std::span(u).subspan(40, 8));
  const std::array<std::uint8_t, 16> zero{};
  const Bytes ue = bytesOf(userKey.substr(0, 32));
  // /UE is decrypted with a zero IV and no padding: its 32 bytes are two whole blocks and come out
  // as the 32-byte file key.
  return *runCipher(EVP_aes_256_cbc(), false, intermediate, zero.data(), ue, false);
}

}  // namespace

// The outcome is unsupported, with a reason, when the dictionary cannot be used, and needsPassword
// when the empty password does not fit; security is filled in only for opened. A failing digest or
// cipher set-up throws instead.
StandardSecurity::Opening StandardSecurity::open(const PdfValue& encrypt,
                                                 const std::string& firstId,
                                                 const Resolver& resolve) {
  Opening result;
  auto unsupported = [&](std::string why) {
    result.outcome = Outcome::unsupported;
    result.why = std::move(why);
    return result;
  };
  if (!encrypt.isDict()) return unsupported("/Encrypt is no dictionary");
  if (!entry(encrypt, "Filter", resolve).isName("Standard"))
    return unsupported("not the standard security handler");
  const std::int64_t v = intEntry(encrypt, "V", 0, resolve);
  const std::int64_t r = intEntry(encrypt, "R", 0, resolve);
  if (r < 2 || r > 6) return unsupported("revision " + std::to_string(r));
  auto security = std::make_shared<StandardSecurity>();
  const PdfValue& metadata = entry(encrypt, "EncryptMetadata", resolve);
  security->encryptMetadata_ = !(metadata.kind() == PdfValue::Kind::boolean && !metadata.boolean());

  // 40 bits: what V 1 keeps, and V 2 under revision 2. The other cases set their own length below.
  std::size_t keyBytes = 5;
  if (v >= 4) {
    // Crypt filters name the method of strings and streams apart; a stream
    // may name one of its own.
    const PdfValue& filters = entry(encrypt, "CF", resolve);
    if (filters.isDict()) {
      for (const auto& [name, value] : filters.entries()) {
        const PdfValue& filter = resolve(value);
        // "Identity" is left out because cryptFilter answers that name itself. A filter with a CFM
        // not listed here is not stored either, so open gives up on it only if /StrF or /StmF
        // names it.
        if (!filter.isDict() || name == "Identity") continue;
        const PdfValue& m = entry(filter, "CFM", resolve);
        if (m.isNull() || m.isName("None")) {
          security->filters_.emplace(name, Method::none);
        } else if (m.isName("V2")) {
          security->filters_.emplace(name, Method::rc4);
        } else if (m.isName("AESV2")) {
          security->filters_.emplace(name, Method::aes128);
        } else if (m.isName("AESV3")) {
          security->filters_.emplace(name, Method::aes256);
        }
      }
    }
    // An absent entry means no encryption, while a wrong type or an unknown filter name gives
    // nullopt, which ends in unsupported.
    auto methodOf = [&](std::string_view key) -> std::optional<Method> {
      const PdfValue& name = entry(encrypt, key, resolve);
      if (name.isNull()) return Method::none;
      if (!name.isName()) return std::nullopt;
      return security->cryptFilter(name.text());
    };
    const auto s = methodOf("StrF");
    const auto t = methodOf("StmF");
    if (!s || !t) return unsupported("unknown crypt filter");
    security->strings_ = *s;
    security->streams_ = *t;
    const bool aes256 = *s == Method::aes256 || *t == Method::aes256;
    const std::int64_t bits = intEntry(encrypt, "Length", 128, resolve);
    keyBytes = aes256 ? 32 : std::clamp<std::int64_t>(bits, 40, 128) / 8;
    // AES-128 takes 16-byte keys, so /Length is not heeded here.
    if (*s == Method::aes128 || *t == Method::aes128) keyBytes = 16;
  } else if (v == 1 || v == 2) {
    security->strings_ = security->streams_ = Method::rc4;
    if (v == 2 && r >= 3) {
      keyBytes = static_cast<std::size_t>(
          std::clamp<std::int64_t>(intEntry(encrypt, "Length", 40, resolve), 40, 128) / 8);
    }
  } else {
    return unsupported("encryption version " + std::to_string(v));
  }

  // Revisions 2 to 4 make keys of at most 128 bits, whatever the methods say.
  if (r <= 4) keyBytes = std::min<std::size_t>(keyBytes, 16);
  const std::string owner = stringEntry(encrypt, "O", resolve);
  const std::string user = stringEntry(encrypt, "U", resolve);
  // Without the bytes its revision reads no password can open the file. Only
  // those are asked for: revision 2 compares all 32 bytes of /U, 3 and 4 the
  // first 16; 5 and 6 read the hash and both salts of /U, and /UE, but not
  // /O, for the user password; 2 to 4 hash 32 bytes of /O into the key.
  const std::size_t userBytes = r >= 5 ? 48 : r >= 3 ? 16 : 32;
  if (user.size() < userBytes) {
    return unsupported("/U shorter than " + std::to_string(userBytes) + " bytes");
  }
  if (r <= 4 && owner.size() < 32) return unsupported("/O shorter than 32 bytes");
  if (r >= 5 && stringEntry(encrypt, "UE", resolve).size() < 32) {
    return unsupported("/UE shorter than 32 bytes");
  }
  if (r >= 5) {
    auto key = aes256FileKey(static_cast<int>(r), user, stringEntry(encrypt, "UE", resolve));
    if (!key) {
      result.outcome = Outcome::needsPassword;
      return result;
    }
    security->key_ = std::move(*key);
  } else {
    // /P may be written signed or unsigned: -4 and 4294967292 both become 0xFFFFFFFC, the same
    // four bytes for the hash.
    const auto p = static_cast<std::uint32_t>(intEntry(encrypt, "P", 0, resolve));
    Bytes key =
        legacyFileKey(static_cast<int>(r), keyBytes, owner, p, firstId, security->encryptMetadata_);
    if (!legacyKeyFits(static_cast<int>(r), key, user, firstId)) {
      result.outcome = Outcome::needsPassword;
      return result;
    }
    security->key_ = std::move(key);
  }
  result.outcome = Outcome::opened;
  result.security = std::move(security);
  return result;
}

// nullopt means the name is unknown, as opposed to Method::none, which leaves the data as it is.
std::optional<StandardSecurity::Method> StandardSecurity::cryptFilter(std::string_view name) const {
  if (name == "Identity") return Method::none;
  const auto found = filters_.find(name);
  if (found == filters_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::uint8_t> StandardSecurity::objectKey(PdfRef owner, Method method) const {
  if (method == Method::aes256) return key_;
  Bytes input = key_;
  // Object 300, generation 0 adds 2C 01 00 and 00 00, low bytes first, so the key changes from
  // object to object.
  for (int i = 0; i < 3; ++i) input.push_back(static_cast<std::uint8_t>(owner.num >> (8 * i)));
  for (int i = 0; i < 2; ++i) input.push_back(static_cast<std::uint8_t>(owner.gen >> (8 * i)));
  if (method == Method::aes128) input.insert(input.end(), {'s', 'A', 'l', 'T'});
  Bytes hash = md5(input);
  // A file key of 5 bytes gives an object key of 10; one of 16 stays at 16, which is all that MD5
  // yields.
  hash.resize(std::min<std::size_t>(key_.size() + 5, 16));
  return hash;
}

std::vector<std::uint8_t> StandardSecurity::decrypt(std::span<const std::uint8_t> bytes,
                                                    PdfRef owner, Method method) const {
  switch (method) {
    case Method::none:
      return Bytes(bytes.begin(), bytes.end());
    case Method::rc4:
      return rc4(objectKey(owner, method), bytes);
    case Method::aes128:
    case Method::aes256:
      return aesDecrypt(objectKey(owner, method), bytes);
  }
  return {};
}

std::string StandardSecurity::decryptString(std::string_view bytes, PdfRef owner) const {
  const Bytes out =
      decrypt({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, owner, strings_);
  return std::string(out.begin(), out.end());
}

std::vector<std::uint8_t> StandardSecurity::decryptStream(std::span<const std::uint8_t> bytes,
                                                          PdfRef owner, Method method) const {
  // The caller passes the method, since a stream may name a crypt filter of its own; decryptString
  // uses strings_ throughout.
  return decrypt(bytes, owner, method);
}

// Must run once per value, as a second pass would decrypt plain text again. Nested strings share
// the key of the one owner; references are not followed, since their targets are objects with
// numbers of their own.
void decryptStrings(PdfValue& value, const StandardSecurity& security, PdfRef owner) {
  switch (value.kind()) {
    case PdfValue::Kind::string:
      value = PdfValue::makeString(security.decryptString(value.text(), owner), value.hexString());
      break;
    case PdfValue::Kind::array:
      for (auto& item : value.items()) decryptStrings(item, security, owner);
      break;
    case PdfValue::Kind::dictionary:
      for (auto& entry : value.entries()) decryptStrings(entry.second, security, owner);
      break;
    default:
      break;
  }
}

}  // namespace rur_eridu
