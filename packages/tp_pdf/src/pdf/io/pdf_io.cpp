// Deflate, clock, secure random source and the document ID.
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "tp_pdf/pdf_document.h"

namespace tp_pdf {

namespace {

// One compressor per thread, reset between streams: the same bytes as a new
// one, without allocating its state (about 270 KB) for every stream. Its
// output buffer grows to the largest stream the thread made and is reused.
class ThreadDeflater {
 public:
  ThreadDeflater() {
    ready_ = deflateInit2(&zs_, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~ThreadDeflater() {
    if (ready_) deflateEnd(&zs_);
  }
  ThreadDeflater(const ThreadDeflater&) = delete;
  ThreadDeflater& operator=(const ThreadDeflater&) = delete;

  Bytes deflateAll(std::span<const std::uint8_t> data) {
    if (!ready_ || deflateReset(&zs_) != Z_OK) throw PdfException("Unable to start the compressor");
    if (out_.size() < kFirstSize) out_.resize(kFirstSize);
    zs_.next_in = const_cast<Bytef*>(data.data());
    zs_.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK || rc == Z_BUF_ERROR) {
      if (zs_.total_out == out_.size()) out_.resize(out_.size() * 2);
      zs_.next_out = out_.data() + zs_.total_out;
      zs_.avail_out = static_cast<uInt>(out_.size() - zs_.total_out);
      rc = deflate(&zs_, Z_FINISH);
      if (rc == Z_STREAM_END) break;
      if (rc == Z_BUF_ERROR && zs_.avail_out != 0) break;  // no progress possible
    }
    if (rc != Z_STREAM_END) throw PdfException("Unable to compress a stream");
    // Exactly the compressed size: it may wait a while for the file.
    return Bytes(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(zs_.total_out));
  }

 private:
  static constexpr std::size_t kFirstSize = 1 << 16;
  z_stream zs_{};
  bool ready_ = false;
  Bytes out_;
};

}  // namespace

Bytes defaultDeflate(std::span<const std::uint8_t> data) {
  thread_local ThreadDeflater deflater;
  return deflater.deflateAll(data);
}

std::string defaultClock() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(micros));
  return text;
}

void defaultRandom(std::span<std::uint8_t> out) {
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    throw PdfException("Unable to draw secure random bytes");
  }
}

const Bytes& PdfDocument::documentID() const {
  if (!documentID_) {
    std::string time = options_.clock();
    Bytes seed(time.begin(), time.end());
    std::uint8_t random[32];
    options_.random(random);
    seed.insert(seed.end(), random, random + 32);
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(seed.data(), seed.size(), digest.data());
    documentID_ = std::move(digest);
  }
  return *documentID_;
}

}  // namespace tp_pdf
