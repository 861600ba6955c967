#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rur_eridu {

// A byte buffer with a read offset. The byte list is shared so that tokens and
// stream data can point into a file's bytes after the tokenizer lets go of them.
class Byter {
 public:
  using Bytes = std::vector<std::uint8_t>;

  Byter();
  explicit Byter(Bytes bytes);
  Byter(const std::uint8_t* data, std::size_t size);
  // Reads bytes shared with others; must not be changed through this Byter.
  explicit Byter(std::shared_ptr<const Bytes> shared)
      : data_(std::const_pointer_cast<Bytes>(std::move(shared))) {}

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
  // The shared byte list: keeps the bytes alive for spans taken from them.
  std::shared_ptr<const Bytes> shared() const { return data_; }

 private:
  int at(std::int64_t i) const;
  std::shared_ptr<Bytes> data_;
  std::int64_t offset_ = 0;
};

}  // namespace rur_eridu
