/*
 * Describes a picked or dropped file and supplies its content as a byte stream that can be
 * consumed once. listen() enforces the single use and passes the work to read(), which a file or
 * an in-memory source implements; readAll() is built on listen() and so uses up the stream too.
 * Reading is synchronous, and errors reach the caller as exceptions.
 */
#include "pkg_core_ui/rv_platform_file.h"

#include <QFile>
#include <QHashFunctions>
#include <stdexcept>

namespace pkg_core_ui {
namespace {

class FileStream final : public RVByteStream {
 public:
  explicit FileStream(QString path) : path_(std::move(path)) {}

 protected:
  void read(const std::function<void(const QByteArray&)>& onChunk) override {
    // Opened on reading, not when the stream is created, so a missing file shows up only here.
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error("Cannot open " + path_.toStdString() + ": " +
                               file.errorString().toStdString());
    }
    constexpr qint64 kChunk = 64 * 1024;
    while (!file.atEnd()) {
      // A file of 150000 bytes typically arrives as chunks of 65536, 65536 and 18928 bytes.
      const QByteArray chunk = file.read(kChunk);
      if (chunk.isEmpty() && file.error() != QFileDevice::NoError) {
        throw std::runtime_error("Cannot read " + path_.toStdString() + ": " +
                                 file.errorString().toStdString());
      }
      if (!chunk.isEmpty()) onChunk(chunk);
    }
  }

 private:
  QString path_;
};

class BytesStream final : public RVByteStream {
 public:
  explicit BytesStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

 protected:
  // Delivers one chunk even when there are no bytes, whereas an empty regular file delivers none.
  void read(const std::function<void(const QByteArray&)>& onChunk) override { onChunk(bytes_); }

 private:
  QByteArray bytes_;
};

QString orNull(const void* p, const QString& text) { return p ? text : QStringLiteral("null"); }

QString address(const void* p) {
  return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(p), 16);
}

}  // namespace

void RVByteStream::listen(const std::function<void(const QByteArray&)>& onChunk) {
  if (listened_) throw std::logic_error("Stream has already been listened to.");
  // Set before reading, so a nested listen() from the callback is refused. A read that fails also
  // uses up the stream.
  listened_ = true;
  read(onChunk);
}

QByteArray RVByteStream::readAll() {
  QByteArray all;
  listen([&all](const QByteArray& chunk) { all += chunk; });
  return all;
}

std::shared_ptr<RVByteStream> RVByteStream::fromFile(QString path) {
  return std::make_shared<FileStream>(std::move(path));
}

std::shared_ptr<RVByteStream> RVByteStream::fromBytes(QByteArray bytes) {
  return std::make_shared<BytesStream>(std::move(bytes));
}

std::size_t RVPlatformFile::hash() const {
  // Content and stream count by address, so equal bytes in two buffers normally hash differently.
  // Equality must not be looser than this, or hashed containers would miss equal files.
  return (path ? qHash(*path) : 0) ^ qHash(name) ^ std::hash<const void*>()(bytes.get()) ^
         std::hash<const void*>()(readStream.get()) ^ std::hash<std::int64_t>()(size);
}

QString RVPlatformFile::toString() const {
  // Both arguments of orNull are evaluated before the call, so bytes needs its own null test
  // before size().
  return QStringLiteral("RVPlatformFile(path ") + path.value_or(QStringLiteral("null")) +
         QStringLiteral(", name: ") + name + QStringLiteral(", bytes: ") +
         orNull(bytes.get(), bytes ? QStringLiteral("[%1 bytes]").arg(bytes->size()) : QString()) +
         QStringLiteral(", readStream: ") + orNull(readStream.get(), address(readStream.get())) +
         QStringLiteral(", size: ") + QString::number(size) + QStringLiteral(")");
}

}  // namespace pkg_core_ui
