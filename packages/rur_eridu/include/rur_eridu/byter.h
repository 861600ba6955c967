#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rur_eridu {

// The bytes of one input, shared by a Byter and the tokens, stream data and
// objects taken from it: owned, or borrowed from a caller who keeps them alive
// and unchanged for as long as anything read from them lives.
class ByteStore {
 public:
  ByteStore() = default;
  explicit ByteStore(std::vector<std::uint8_t> owned) : owned_(std::move(owned)) {}
  static std::shared_ptr<ByteStore> borrowed(const std::uint8_t* data, std::size_t size);

  const std::uint8_t* data() const { return borrowed_ ? borrowed_ : owned_.data(); }
  std::size_t size() const { return borrowed_ ? borrowedSize_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  std::uint8_t operator[](std::size_t i) const { return data()[i]; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }
  // Bytes that may be changed; borrowed ones are copied first.
  std::vector<std::uint8_t>& owned();

 private:
  std::vector<std::uint8_t> owned_;
  const std::uint8_t* borrowed_ = nullptr;
  std::size_t borrowedSize_ = 0;
};

// A byte buffer with a read offset. The bytes are shared so that tokens and
// stream data can point into a file's bytes after the tokenizer lets go of them.
class Byter {
 public:
  using Bytes = std::vector<std::uint8_t>;

  Byter();
  explicit Byter(Bytes bytes);
  // A copy of the bytes.
  Byter(const std::uint8_t* data, std::size_t size);
  // Reads bytes shared with others; must not be changed through this Byter.
  explicit Byter(std::shared_ptr<const ByteStore> shared)
      : data_(std::const_pointer_cast<ByteStore>(std::move(shared))) {}
  // Reads the caller's bytes without copying them; the caller keeps them alive
  // and unchanged while this Byter, its tokens or an object table built on it live.
  static Byter borrow(const std::uint8_t* data, std::size_t size);

  // Throws std::system_error / std::ios_base::failure when the file cannot be read.
  static Byter fromFile(const std::filesystem::path& file);

  int byte();
  void nyte() { --offset_; }
  Byter bytes(std::size_t n);  // throws std::out_of_range past the end
  Byter clone();
  void clear();
  void add(int value);
  void add(const Byter& other);
  void addAll(const std::vector<int>& list);
  Bytes toList() const;
  std::string str() const;
  bool isContains(std::string_view text) const;
  std::size_t size() const { return data_->size(); }
  std::int64_t length() const { return static_cast<std::int64_t>(size()) - offset_; }
  bool isEmpty() const { return data_->empty(); }
  int first() const { return at(0); }
  int operator[](std::int64_t i) const { return at(i); }
  void set(std::int64_t i, std::uint8_t v);
  Bytes sublist(std::size_t start) const;
  Bytes sublist(std::size_t start, std::size_t end) const;
  std::string toString() const;

  std::int64_t offset() const { return offset_; }
  void setOffset(std::int64_t offset) { offset_ = offset; }
  static constexpr int start = 0;

  const std::uint8_t* data() const { return data_->data(); }
  // The shared bytes: keep them alive for spans taken from them.
  std::shared_ptr<const ByteStore> shared() const { return data_; }

 private:
  int at(std::int64_t i) const;
  std::shared_ptr<ByteStore> data_;
  std::int64_t offset_ = 0;
};

}  // namespace rur_eridu
