/*
 * Holds bytes in a ByteStore and reads them through an offset. A store either points at borrowed
 * memory or has its own vector; the first write through owned() copies borrowed bytes in, so the
 * lender's memory is not written here. Several Byters may share one store, while the reading
 * offset belongs to the Byter. Reads through at(), byte(), bytes() and isContains() start from the
 * offset, whereas str(), sublist() and the appending calls work on the whole store.
 */
#include "rur_eridu/byter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace rur_eridu {

// The memory must outlive the store, or last until the first owned() call copies it. With size 0
// nothing is borrowed and the store is simply empty.
std::shared_ptr<ByteStore> ByteStore::borrowed(const std::uint8_t* data, std::size_t size) {
  auto store = std::make_shared<ByteStore>();
  if (size > 0) {
    store->borrowed_ = data;
    store->borrowedSize_ = size;
  }
  return store;
}

// Copies before dropping the pointer; after that borrowed_ is null, so later calls return the
// vector at once.
std::vector<std::uint8_t>& ByteStore::owned() {
  if (borrowed_) {
    owned_.assign(borrowed_, borrowed_ + borrowedSize_);
    borrowed_ = nullptr;
    borrowedSize_ = 0;
  }
  return owned_;
}

Byter::Byter() : data_(std::make_shared<ByteStore>()) {}
Byter::Byter(Bytes bytes) : data_(std::make_shared<ByteStore>(std::move(bytes))) {}
Byter::Byter(const std::uint8_t* data, std::size_t size)
    : data_(std::make_shared<ByteStore>(Bytes(data, data + size))) {}

Byter Byter::borrow(const std::uint8_t* data, std::size_t size) {
  return Byter(std::shared_ptr<const ByteStore>(ByteStore::borrowed(data, size)));
}

// Reads the whole file into memory; a failed open, size query or short read throws
// std::system_error.
Byter Byter::fromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // The stream need not set errno when opening fails, hence the fallback to ENOENT.
    throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                            "cannot open " + file.string());
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    throw std::system_error(EIO, std::generic_category(), "cannot read " + file.string());
  }
  in.seekg(0, std::ios::beg);
  Bytes bytes(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw std::system_error(EIO, std::generic_category(), "cannot read " + file.string());
  }
  return Byter(std::move(bytes));
}

// The index counts from the offset and may be negative: with offset 4, at(-1) reads byte 3 of the
// store.
int Byter::at(std::int64_t i) const {
  const std::int64_t p = offset_ + i;
  if (p < 0 || p >= static_cast<std::int64_t>(data_->size())) {
    throw std::out_of_range("Byter index " + std::to_string(p) + " out of range");
  }
  return (*data_)[static_cast<std::size_t>(p)];
}

void Byter::set(std::int64_t i, std::uint8_t v) {
  // Called for its bounds check alone, so a bad index throws before owned() copies a borrowed
  // buffer.
  at(i);
  data_->owned()[static_cast<std::size_t>(offset_ + i)] = v;
}

// Returns -1 at the end without moving the offset, so asking again gives -1 again.
int Byter::byte() {
  if (offset_ < 0 || offset_ >= static_cast<std::int64_t>(data_->size())) return -1;
  return (*data_)[static_cast<std::size_t>(offset_++)];
}

// Copies the next n bytes out and moves past them; when too few are left it throws and the offset
// stays put.
Byter Byter::bytes(std::size_t n) {
  if (offset_ < 0 || length() < static_cast<std::int64_t>(n)) {
    throw std::out_of_range("Byter: " + std::to_string(n) + " bytes requested, " +
                            std::to_string(std::max<std::int64_t>(0, length())) + " left");
  }
  Byter out(data_->data() + offset_, n);
  offset_ += static_cast<std::int64_t>(n);
  return out;
}

// Hands over the bytes from the offset on and leaves this Byter a fresh empty store; others
// sharing the former store keep it.
Byter Byter::clone() {
  Byter out(toList());
  data_ = std::make_shared<ByteStore>();
  return out;
}

void Byter::clear() { data_ = std::make_shared<ByteStore>(); }

void Byter::add(int value) { data_->owned().push_back(static_cast<std::uint8_t>(value)); }

void Byter::add(const Byter& other) {
  // Copy first: other may share this buffer.
  Bytes copy(other.data_->begin(), other.data_->end());
  auto& mine = data_->owned();
  mine.insert(mine.end(), copy.begin(), copy.end());
}

void Byter::addAll(const std::vector<int>& list) {
  for (int v : list) add(v);
}

// A negative offset counts as 0, and one at or past the end gives an empty list.
Byter::Bytes Byter::toList() const {
  if (offset_ >= static_cast<std::int64_t>(data_->size())) return {};
  const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(0, offset_));
  return Bytes(data_->begin() + static_cast<std::ptrdiff_t>(from), data_->end());
}

namespace {
// ASCII blanks plus the Latin-1 next-line (133) and no-break space (160).
bool isTrimmed(unsigned char c) { return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160; }
}  // namespace

std::string Byter::str() const {
  std::size_t b = 0, e = data_->size();
  while (b < e && isTrimmed((*data_)[b])) ++b;
  while (e > b && isTrimmed((*data_)[e - 1])) --e;
  // Latin-1 text as one char per byte; callers compare bytes.
  return std::string(reinterpret_cast<const char*>(data_->data()) + b, e - b);
}

// Tests for the text exactly at the offset; it does not search further on.
bool Byter::isContains(std::string_view text) const {
  if (offset_ < 0 || length() < static_cast<std::int64_t>(text.size())) return false;
  return std::memcmp(data_->data() + offset_, text.data(), text.size()) == 0;
}

Byter::Bytes Byter::sublist(std::size_t start) const { return sublist(start, data_->size()); }

Byter::Bytes Byter::sublist(std::size_t start, std::size_t end) const {
  if (start > end || end > data_->size()) throw std::out_of_range("Byter sublist out of range");
  return Bytes(data_->begin() + static_cast<std::ptrdiff_t>(start),
               data_->begin() + static_cast<std::ptrdiff_t>(end));
}

std::string Byter::toString() const {
  return "Byter{ length:" + std::to_string(length()) + " offset:" + std::to_string(offset_) +
         " start:" + std::to_string(start) + " end:" + std::to_string(size()) + " }";
}

}  // namespace rur_eridu
