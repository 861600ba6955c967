// The crash report: every uncaught UI error is printed on standard error and
// mailed to the maker through the SMTP relay of the build settings.
//
// The mail goes only over a connection upgraded with STARTTLS whose
// certificate (peer and host name) verifies; no login is made. Empty
// settings send nothing. One mail per distinct error text, at most five per
// process and two at a time; connect and transfer have timeouts.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pkg_core/rv_build_version.h"

class QDateTime;

namespace pkg_simple_runner {

// The crash mail's addresses (a shared object of the runner).
struct FeedbackData {
  std::string sender;
  std::string recipient;
  std::vector<std::string> copyRecipients;

  // The build's settings (empty unless configured).
  static FeedbackData fromBuild();
};

struct CrashMailSettings {
  std::string relay;  // host name; empty: no mail
  int port = 25;
  std::string caFile;  // certificate authorities; the system's when empty
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(15)};
  std::chrono::milliseconds transferTimeout{std::chrono::seconds(30)};
  int maxPerProcess = 5;
  int maxConcurrent = 2;

  static CrashMailSettings fromBuild();
};

struct CrashMail {
  std::string sender;
  std::string senderName;
  std::string recipient;
  std::vector<std::string> copyRecipients;
  std::string subject;
  std::string plainBody;
  std::string htmlBody;

  // The message as sent: headers, then a multipart/alternative body with the
  // plain text and the HTML, each base64-encoded.
  std::string render(const std::string& date, const std::string& boundary) const;
};

// The Date header's value (RFC 5322): "Thu, 17 Dec 2026 01:02:03 +0100", in
// English and with the numeric offset of `when`, never a zone name.
std::string mailDate(const QDateTime& when);

// Text made safe inside HTML: & < > " ' replaced by entities.
std::string htmlEscape(const std::string& text);
// The HTML body: the header, the error's lines and the stack trace's lines
// (or "null") as paragraphs, each outside text escaped.
std::string crashMailHtml(const std::string& header, const std::string& error,
                          const std::optional<std::string>& stackTrace);
CrashMail composeCrashMail(const FeedbackData& addresses, const pkg_core::RVBuildVersion& version,
                           const std::string& header, const std::string& error,
                           const std::optional<std::string>& stackTrace);

// Sends crash mails on pool threads; results come back on the UI thread.
class CrashMailer {
 public:
  using Done = std::function<void(bool sent, const std::string& report)>;

  explicit CrashMailer(CrashMailSettings settings);
  ~CrashMailer();

  // Answers false at once (no send started) when the settings or addresses
  // are empty or unsafe, when `key` was sent before, or when a limit is
  // reached. Otherwise the send starts and `done` follows on the thread of
  // `context` (dropped when `context` is gone).
  bool send(const CrashMail& mail, const std::string& key, QObject* context, Done done);
  // Blocks until no send runs any more (tests, shutdown).
  void waitForSends();

  const CrashMailSettings& settings() const { return settings_; }

 private:
  struct State;
  CrashMailSettings settings_;
  std::shared_ptr<State> state_;
};

// Handles the uncaught errors of the UI.
class CrashReportHandler {
 public:
  CrashReportHandler(pkg_core::RVBuildVersion version, CrashMailSettings settings,
                     std::FILE* errorStream = stderr);

  // The error's text and stack trace ("null" when it has none) on the error
  // stream, then the mail to the addresses provided below the navigator
  // key's current context. Never throws.
  void handle(std::exception_ptr error) noexcept;
  void handle(const std::string& error, const std::optional<std::string>& stackTrace) noexcept;

  CrashMailer& mailer() { return mailer_; }

 private:
  pkg_core::RVBuildVersion version_;
  CrashMailer mailer_;
  std::FILE* err_;
};

// Installs a handler for the process as the engine's uncaught-error handler.
void installCrashReportHandler(const pkg_core::RVBuildVersion& version);

}  // namespace pkg_simple_runner
