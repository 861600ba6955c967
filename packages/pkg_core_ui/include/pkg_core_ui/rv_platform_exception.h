#pragma once

#include <QString>
#include <stdexcept>

namespace pkg_core_ui {

// A platform service (preferences store, dialog, drop facility) answered with
// an error; code and message are the service's own.
class RVPlatformException : public std::runtime_error {
 public:
  RVPlatformException(QString code, QString message)
      : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
        code_(std::move(code)),
        message_(std::move(message)) {}

  const QString& code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  QString code_;
  QString message_;
};

}  // namespace pkg_core_ui
