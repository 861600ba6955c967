/*
 * Carries CBOR maps over a stream socket and turns page-image problems into such maps and back.
 * send() writes a length and a body until the last byte is out. On the other side receiveSome()
 * only gathers: bytes go to buffer_, descriptors to fds_, and next() and takeFd() draw from these
 * separately. One read may bring several messages or part of one, so next() is to be called until
 * it yields nothing. Once garbage_ is set, no further message comes out.
 */
#include "page_images/page_image_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCborArray>
#include <QCborValue>
#include <cerrno>
#include <cstring>

namespace ardentis {
namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

QCborMap problemMessage(const PageImageProblem& problem) {
  QCborArray figures;
  for (std::int64_t figure : problem.figures) figures.append(static_cast<qint64>(figure));
  const std::string_view code = codeOf(problem.kind);
  return {{key("kind"), QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()))},
          {key("figures"), figures},
          {key("detail"), QString::fromStdString(problem.detail)},
          {key("path"), QString::fromStdString(problem.path)}};
}

PageImageProblem problemOf(const QCborValue& message) {
  const QCborMap map = message.toMap();
  const std::string code = map.value(key("kind")).toString().toStdString();
  const std::optional<PageImageProblemKind> kind = kindOfCode(code);
  if (!kind) return {PageImageProblemKind::helperFailed};
  PageImageProblem problem{*kind};
  for (const QCborValue& figure : map.value(key("figures")).toArray()) {
    // An entry that is no number becomes 0 instead of being dropped, so the figures after it keep
    // their places.
    problem.figures.push_back(figure.toInteger());
  }
  problem.detail = map.value(key("detail")).toString().toStdString();
  problem.path = map.value(key("path")).toString().toStdString();
  return problem;
}

PageImageChannel::~PageImageChannel() {
  close();
  // Descriptors nobody took still belong to the channel; those handed out by takeFd() have left
  // fds_ and are not closed here.
  for (int fd : fds_) ::close(fd);
}

void PageImageChannel::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second close() do nothing and lets send() and receiveSome() answer false; messages
  // already in buffer_ can still be taken.
  fd_ = -1;
}

bool PageImageChannel::send(const QCborMap& message, int passFd) {
  if (fd_ < 0) return false;
  const QByteArray body = message.toCborValue().toCbor();
  const auto size = static_cast<std::uint32_t>(body.size());
  QByteArray frame(4, '\0');
  // Lowest byte first: a body of 300 bytes (0x12c) is announced as 2c 01 00 00.
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((size >> (8 * i)) & 0xff);
  frame += body;
  std::size_t sent = 0;
  while (sent < static_cast<std::size_t>(frame.size())) {
    iovec io{frame.data() + sent, static_cast<std::size_t>(frame.size()) - sent};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // Only the first piece carries the descriptor: attached again after a partial send, it would
    // arrive twice. A call interrupted before sending anything leaves sent at 0, so the retry
    // attaches it again.
    if (passFd >= 0 && sent == 0) {
      header.msg_control = control;
      header.msg_controllen = sizeof control;
      cmsghdr* c = CMSG_FIRSTHDR(&header);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
    }
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default ends
    // the process.
    const ssize_t n = ::sendmsg(fd_, &header, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool PageImageChannel::receiveSome() {
  if (fd_ < 0) return false;
  char chunk[1 << 14];
  for (;;) {
    iovec io{chunk, sizeof chunk};
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_, &header, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      // The header's share is taken off first: with a 16-byte header and 4-byte ints, a length of
      // 24 means two descriptors.
      const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < count; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
        fds_.push_back(fd);
      }
    }
    buffer_.insert(buffer_.end(), chunk, chunk + n);
    return true;
  }
}

std::optional<QCborMap> PageImageChannel::next() {
  if (garbage_ || buffer_.size() < 4) return std::nullopt;
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i)
    size |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[i])) << (8 * i);
  // Judged from the length alone, before the body is waited for, so a senseless length cannot make
  // buffer_ grow towards it.
  if (size > kMaxMessage) {
    garbage_ = true;
    return std::nullopt;
  }
  if (buffer_.size() < 4 + static_cast<std::size_t>(size)) return std::nullopt;
  QCborParserError error;
  const QCborValue value =
      QCborValue::fromCbor(QByteArray(buffer_.data() + 4, static_cast<qsizetype>(size)), &error);
  buffer_.erase(buffer_.begin(), buffer_.begin() + 4 + size);
  if (error.error != QCborError::NoError || !value.isMap()) {
    garbage_ = true;
    return std::nullopt;
  }
  return value.toMap();
}

int PageImageChannel::takeFd() {
  if (fds_.empty()) return -1;
  const int fd = fds_.front();
  fds_.pop_front();
  return fd;
}

}  // namespace ardentis
