// Deflate, clock, secure random source and the document ID.
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "tp_pdf/pdf_document.h"

namespace tp_pdf {

Bytes defaultDeflate(std::span<const std::uint8_t> data) {
  z_stream zs{};
  if (deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw PdfException("Unable to start the compressor");
  }
  // Reserved, not zero-filled, and written through a small chunk: only the
  // pages that the compressed bytes fill are ever touched.
  Bytes out;
  out.reserve(deflateBound(&zs, static_cast<uLong>(data.size())));
  std::uint8_t chunk[1 << 16];
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = deflate(&zs, Z_FINISH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
  }
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw PdfException("Unable to compress a stream");
  // Compressed data may wait a while for the file; it must not keep the
  // whole reserve (several MB for a page image) while it does.
  out.shrink_to_fit();
  return out;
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
