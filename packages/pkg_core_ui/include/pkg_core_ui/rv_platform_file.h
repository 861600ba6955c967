#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pkg_core_ui {

// A file's content as chunks, read when listened to; it can be listened to
// once (a second listen throws std::logic_error). Reading failures throw.
class RVByteStream {
 public:
  virtual ~RVByteStream() = default;
  void listen(const std::function<void(const QByteArray& chunk)>& onChunk);
  QByteArray readAll();

  // Opens `path` only when listened to and yields it in chunks.
  static std::shared_ptr<RVByteStream> fromFile(QString path);
  // Yields `bytes` as one chunk.
  static std::shared_ptr<RVByteStream> fromBytes(QByteArray bytes);

 protected:
  virtual void read(const std::function<void(const QByteArray& chunk)>& onChunk) = 0;

 private:
  bool listened_ = false;
};

// A picked or dropped file. `bytes` and `readStream` compare by identity (the
// same object), not by content.
struct RVPlatformFile {
  std::optional<QString> path;  // absent for content dropped without a file address
  QString name;                 // with extension, without folder
  std::shared_ptr<const QByteArray> bytes;
  std::shared_ptr<RVByteStream> readStream;
  std::int64_t size = 0;  // 0 where the producer did not measure it

  friend bool operator==(const RVPlatformFile&, const RVPlatformFile&) = default;
  std::size_t hash() const;
  // Diagnostics only: "RVPlatformFile(path /a.pdf, name: a.pdf, bytes: null, ...)".
  QString toString() const;
};

}  // namespace pkg_core_ui

template <>
struct std::hash<pkg_core_ui::RVPlatformFile> {
  std::size_t operator()(const pkg_core_ui::RVPlatformFile& f) const { return f.hash(); }
};
