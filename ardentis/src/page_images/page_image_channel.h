#pragma once

// The channel between the program and a page-image helper: one end of a
// local stream socket. Each message is a CBOR map behind its length (4 bytes,
// little endian); a file descriptor may travel with a message. Nothing else
// reaches a helper: it takes no paths from its command line, environment or
// files.

#include <QCborMap>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "texts/page_image_problem.h"

namespace ardentis {

// A reason as it travels: {kind: code, figures: [...], detail, path}, never
// a sentence, so the program words it in the language of its lines.
QCborMap problemMessage(const PageImageProblem& problem);
// A kind this program does not know (or no map at all) reads as a helper's
// failure without a reason.
PageImageProblem problemOf(const QCborValue& message);

class PageImageChannel {
 public:
  // Messages past this size are garbage, never a page request or answer.
  static constexpr std::size_t kMaxMessage = 1 << 20;

  explicit PageImageChannel(int fd = -1) : fd_(fd) {}
  ~PageImageChannel();
  PageImageChannel(const PageImageChannel&) = delete;
  PageImageChannel& operator=(const PageImageChannel&) = delete;

  int fd() const { return fd_; }
  void close();

  // Sends the whole message (with `passFd` attached when >= 0); false when
  // the other side is gone.
  bool send(const QCborMap& message, int passFd = -1);

  // Reads what the socket holds now (or waits for it when blocking); false
  // on end of file or an error.
  bool receiveSome();
  // The next complete message, if one has arrived. Sets garbage() on a
  // message that is no CBOR map or too long.
  std::optional<QCborMap> next();
  bool garbage() const { return garbage_; }
  // Whether descriptors came with what was received and were not taken.
  bool hasFds() const { return !fds_.empty(); }
  // A descriptor that came with a message (the oldest first), or -1. The
  // caller owns it.
  int takeFd();

 private:
  int fd_;
  std::vector<char> buffer_;
  std::deque<int> fds_;
  bool garbage_ = false;
};

}  // namespace ardentis
