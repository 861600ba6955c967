// Helpers shared by the writer's tests: a tiny PNG encoder, zlib inflate,
// qpdf and pdftoppm runs, and pinned document options.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tp_pdf/pdf_document.h"

namespace tp_pdf::testing {

inline std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
inline Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A deflate that never shortens, so stream data is written as given.
inline Bytes neverShorter(std::span<const std::uint8_t> data) {
  Bytes out(data.begin(), data.end());
  out.push_back(0);
  return out;
}

inline PdfDocumentOptions pinnedOptions(PdfDeflate deflate = neverShorter) {
  PdfDocumentOptions o;
  o.deflate = std::move(deflate);
  o.clock = [] { return std::string("2026-12-16T13:00:00.000000"); };
  o.random = [](std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i);
  };
  return o;
}

inline Bytes inflate(const Bytes& in) {
  z_stream zs{};
  inflateInit(&zs);
  Bytes out;
  std::uint8_t chunk[65536];
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = ::inflate(&zs, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("inflate failed");
  return out;
}

inline void putU32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void putChunk(Bytes& png, const char* type, const Bytes& data) {
  putU32(png, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  putU32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Encodes raw scanlines (filter byte 0 is added per row) as a PNG file.
inline Bytes encodePng(int width, int height, int bitDepth, int colorType, const Bytes& rows,
                       const Bytes& extraChunkPLTE = {}, const Bytes& trns = {},
                       int interlace = 0) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  putU32(ihdr, width);
  putU32(ihdr, height);
  ihdr.push_back(static_cast<std::uint8_t>(bitDepth));
  ihdr.push_back(static_cast<std::uint8_t>(colorType));
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(static_cast<std::uint8_t>(interlace));
  putChunk(png, "IHDR", ihdr);
  if (!extraChunkPLTE.empty()) putChunk(png, "PLTE", extraChunkPLTE);
  if (!trns.empty()) putChunk(png, "tRNS", trns);
  uLongf bound = compressBound(static_cast<uLong>(rows.size()));
  Bytes z(bound);
  compress(z.data(), &bound, rows.data(), static_cast<uLong>(rows.size()));
  z.resize(bound);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", {});
  return png;
}

// RGBA 8-bit PNG from pixels, rows from the top.
inline Bytes encodeRgbaPng(int width, int height, const Bytes& rgba) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), rgba.begin() + static_cast<long>(y) * width * 4,
                rgba.begin() + static_cast<long>(y + 1) * width * 4);
  }
  return encodePng(width, height, 8, 6, rows);
}

// How far this process's resident memory rose above what it held when this
// was made (the kernel's high-water mark, reset by writing 5 to clear_refs).
// Where the reset is not allowed, `ok` is false.
class ResidentPeak {
 public:
  ResidentPeak() : ok_(static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5")) {
    start_ = statusKb("VmRSS:");
  }
  bool ok() const { return ok_ && start_ > 0; }
  std::int64_t risenBytes() const { return (statusKb("VmHWM:") - start_) * 1024; }

 private:
  static std::int64_t statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.compare(0, key.size(), key) == 0) return std::stoll(line.substr(key.size()));
    }
    return -1;
  }
  bool ok_;
  std::int64_t start_ = -1;
};

// One folder per test process, removed when the process ends.
inline std::filesystem::path tempDir() {
  static const std::filesystem::path dir = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("tp_pdf_tests_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("tp_pdf_tests_" + std::to_string(getpid())),
          ignored);
    });
    return path;
  }();
  return dir;
}

inline std::filesystem::path writeTemp(const std::string& name, const Bytes& data) {
  auto path = tempDir() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return path;
}

struct CommandResult {
  int status;
  std::string output;
};

inline CommandResult run(const std::string& command) {
  CommandResult r{0, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  r.status = pclose(pipe);
  return r;
}

// qpdf --check must pass without warnings (exit status 0).
inline CommandResult qpdfCheck(const std::string& name, const Bytes& pdf) {
  auto path = writeTemp(name, pdf);
  return run("qpdf --check '" + path.string() + "'");
}

// The stream data of object `number` in an uncompressed-object file.
inline Bytes streamData(const Bytes& pdf, int number) {
  std::string s = text(pdf);
  std::string head = "\n" + std::to_string(number) + " 0 obj\n";
  auto at = s.find(head);
  if (at == std::string::npos) throw std::runtime_error("object not found");
  auto begin = s.find("stream\n", at) + 7;
  auto lengthAt = s.rfind("/Length ", begin);
  std::size_t length = std::stoul(s.substr(lengthAt + 8));
  return Bytes(pdf.begin() + static_cast<long>(begin),
               pdf.begin() + static_cast<long>(begin + length));
}

}  // namespace tp_pdf::testing
