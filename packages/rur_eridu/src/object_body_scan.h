#pragma once

#include <cstddef>
#include <cstdint>

namespace rur_eridu {

// Where an object's body ends, found on the raw bytes without building
// tokens: most objects are never looked at, so only their end matters. Reads
// like the tokenizer (strings, hex strings and comments are single tokens, so
// keywords inside them do nothing; keywords are tested by prefix).
struct ObjectBodyEnd {
  enum class Kind {
    endobj,      // "endobj" at `at`
    stream,      // "stream" at `at`
    nextObject,  // "n g obj" of the next object starts at `at`: this one lacks its end
    structural,  // "xref", "trailer" or "startxref" at `at`
    end,         // the input ends
  };
  Kind kind = Kind::end;
  std::size_t at = 0;
};

ObjectBodyEnd scanObjectBody(const std::uint8_t* data, std::size_t size, std::size_t from);

// Past the rest of a value whose opener ("[" or "<<") was read, on the raw
// bytes as the value parser reads past it token by token: just after the
// closer that closes it, where a keyword that ends an object starts
// ("endobj", "stream", ..., "n g obj" at its number), or at the end.
std::size_t skipNestedValue(const std::uint8_t* data, std::size_t size, std::size_t from);

// The names ("/Key") of the dictionary or array being read at `from`, not
// those of the values nested in it, up to where skipNestedValue ends it or
// `most`.
std::size_t countNamesAhead(const std::uint8_t* data, std::size_t size, std::size_t from,
                            std::size_t most);

}  // namespace rur_eridu
