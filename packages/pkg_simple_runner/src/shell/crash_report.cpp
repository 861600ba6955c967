/*
 * Reports uncaught errors, first to the debug print and an error stream, then by mail over SMTP.
 * installCrashReportHandler() registers a CrashReportHandler; its handle() turns the exception
 * into text, composes a CrashMail with the addresses found in the widget scope and passes it to
 * CrashMailer::send(). send() checks addresses and limits, renders the message on the calling
 * thread and leaves delivery to a pool thread, from which the outcome is queued back to the
 * context object. Both sides share the counters in State under its mutex.
 */
#include "pkg_simple_runner/crash_report.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>

#include <platform_engine/uncaught_error.h>

#include "pkg_core/debug_print.h"
#include "pkg_core_ui/navigator_key.h"
#include "pkg_simple_runner/run_logging.h"
#include "pkg_simple_runner/traced_error.h"
#include "pkg_state_management/rv_provider.h"

#ifndef ARDENTIS_CRASH_MAIL_RELAY
#define ARDENTIS_CRASH_MAIL_RELAY ""
#endif
#ifndef ARDENTIS_CRASH_MAIL_PORT
#define ARDENTIS_CRASH_MAIL_PORT 25
#endif
#ifndef ARDENTIS_CRASH_MAIL_SENDER
#define ARDENTIS_CRASH_MAIL_SENDER ""
#endif
#ifndef ARDENTIS_CRASH_MAIL_RECIPIENT
#define ARDENTIS_CRASH_MAIL_RECIPIENT ""
#endif
#ifndef ARDENTIS_CRASH_MAIL_COPY_RECIPIENTS
#define ARDENTIS_CRASH_MAIL_COPY_RECIPIENTS ""
#endif

namespace pkg_simple_runner {

namespace {

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // The added ';' closes the last item, so "a; b,,c" gives a, b and c; blank items are dropped.
  for (char c : text + ";") {
    if (c == ';' || c == ',') {
      const auto b = item.find_first_not_of(' ');
      const auto e = item.find_last_not_of(' ');
      if (b != std::string::npos) items.push_back(item.substr(b, e - b + 1));
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

// One mailbox, without display name: something@something, nothing that could
// end a header or an SMTP command.
bool isSafeAddress(const std::string& address) {
  if (address.empty() || address.size() > 254) return false;
  for (unsigned char c : address)
    if (c < 0x21 || c > 0x7E || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
        c == '(' || c == ')' || c == '\\')
      return false;
  // Exactly one '@', with at least one character on each side. render() and deliver() insert
  // addresses without escaping them, so they depend on this test having passed.
  const auto at = address.find('@');
  return at != std::string::npos && at > 0 && at + 1 < address.size() &&
         address.find('@', at + 1) == std::string::npos;
}

// deliver() puts the host into the URL as it stands. Colons and slashes are refused, so neither a
// port nor an IPv6 literal can be given here.
bool isSafeHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-')) return false;
  return true;
}

// The empty text gives one empty line, and "a" with a line break behind it gives "a" and an empty
// line; paragraphs() therefore writes at least one element.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::string paragraphs(const std::string& text) {
  std::string out;
  bool first = true;
  for (const std::string& line : splitLines(text)) {
    if (!first) out += "\n";
    first = false;
    out += "<p>" + htmlEscape(line) + "</p>";
  }
  return out;
}

// MIME allows at most 76 characters on a base64 line: 100 bytes become 136 characters, written as
// lines of 76 and 60.
std::string base64Lines(const std::string& text) {
  const QByteArray encoded = QByteArray::fromStdString(text).toBase64();
  std::string out;
  for (qsizetype i = 0; i < encoded.size(); i += 76)
    out += encoded.mid(i, 76).toStdString() + "\r\n";
  return out;
}

// Stricter than the name says: control characters fail too. A header text with a line break is
// therefore sent encoded and cannot begin a header of its own.
bool isAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// RFC 2047 for header texts that are not plain printable ASCII.
std::string headerText(const std::string& text) {
  if (isAscii(text)) return text;
  return "=?UTF-8?B?" + QByteArray::fromStdString(text).toBase64().toStdString() + "?=";
}

// An encoded word may not stand inside quotes, so only plain names are quoted, with quotes and
// backslashes escaped.
std::string quotedName(const std::string& name) {
  if (!isAscii(name)) return headerText(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::once_flag curlInit;

// The message and how far it has been read. It must outlive curl_easy_perform(), which is given
// only its address.
struct Upload {
  std::string data;
  std::size_t offset = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t room = size * count;
  // Reaches 0 when everything has been handed over; returning 0 then tells libcurl that the upload
  // is complete.
  const std::size_t left = upload->data.size() - upload->offset;
  const std::size_t n = std::min(room, left);
  std::memcpy(buffer, upload->data.data() + upload->offset, n);
  upload->offset += n;
  return n;
}

// Runs on a pool thread. Answers the empty text on success, else the error.
std::string deliver(const CrashMailSettings& settings, const CrashMail& mail,
                    const std::string& message) {
  // The global set-up must run once, and several pool threads can arrive here at the same time.
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return "could not create the SMTP client";
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  const std::string url = "smtp://" + settings.relay + ":" + std::to_string(settings.port);
  const std::string from = "<" + mail.sender + ">";
  // The envelope decides who receives the mail, while the To and Cc headers from render() only
  // display it. Copy recipients must therefore be added here as well.
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + mail.recipient + ">").c_str());
  for (const std::string& cc : mail.copyRecipients)
    recipients = curl_slist_append(recipients, ("<" + cc + ">").c_str());
  Upload upload{message, 0};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  // STARTTLS or nothing; the certificate and its host name must verify.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  // libcurl keeps this pointer without copying the list, so the list is freed only after the
  // transfer.
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferTimeout.count()));
  // Timeouts must not rely on signals in a process with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode code = curl_easy_perform(curl);
  std::string error;
  // The buffer has the more exact text but can stay empty. The general text for the code then
  // steps in, because an empty answer would count as success.
  if (code != CURLE_OK) error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return error;
}

}  // namespace

FeedbackData FeedbackData::fromBuild() {
  return {ARDENTIS_CRASH_MAIL_SENDER, ARDENTIS_CRASH_MAIL_RECIPIENT,
          splitList(ARDENTIS_CRASH_MAIL_COPY_RECIPIENTS)};
}

CrashMailSettings CrashMailSettings::fromBuild() {
  CrashMailSettings settings;
  settings.relay = ARDENTIS_CRASH_MAIL_RELAY;
  settings.port = ARDENTIS_CRASH_MAIL_PORT;
  return settings;
}

// Makes one pass over the input, so the ampersands it writes itself are not escaped again.
std::string htmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string crashMailHtml(const std::string& header, const std::string& error,
                          const std::optional<std::string>& stackTrace) {
  // A missing trace shows as the word null, the same as in the plain body and on the error stream.
  return "<p>" + htmlEscape(header) + "</p><p></p>" + paragraphs(error) + "<p></p>" +
         paragraphs(stackTrace.value_or("null")) + "<p></p>";
}

CrashMail composeCrashMail(const FeedbackData& addresses, const pkg_core::RVBuildVersion& version,
                           const std::string& header, const std::string& error,
                           const std::optional<std::string>& stackTrace) {
  CrashMail mail;
  mail.sender = addresses.sender;
  mail.senderName = version.name;
  mail.recipient = addresses.recipient;
  mail.copyRecipients = addresses.copyRecipients;
  // Only the last word of the version text is used: name "App" with "Version 2.1" gives
  // "[FEEDBACK] App 2.1".
  mail.subject = "[FEEDBACK] " + version.name + " " + versionNumber(version.version);
  mail.plainBody = header + "\r\n\r\n" + error + "\r\n" + stackTrace.value_or("null") + "\r\n";
  mail.htmlBody = crashMailHtml(header, error, stackTrace);
  return mail;
}

std::string mailDate(const QDateTime& when) {
  // Whole minutes, split without their sign so that division and remainder stay positive: -12600
  // seconds are -210 minutes, that is 3 hours and 30 minutes, written -0330.
  const int offset = when.offsetFromUtc() / 60;
  const int minutes = offset < 0 ? -offset : offset;
  // Offsets stay within a day; the bound keeps the zone at its four digits.
  const int hours = std::min(minutes / 60, 99);
  char zone[8];
  std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', hours, minutes % 60);
  // Mail headers need English day and month names whatever the user's language, hence the C
  // locale.
  return QLocale::c().toString(when, "ddd, dd MMM yyyy hh:mm:ss ").toStdString() + zone;
}

// Date and boundary are passed in, so equal arguments give equal text. Addresses are written as
// they are; send() tests them before it renders.
std::string CrashMail::render(const std::string& date, const std::string& boundary) const {
  std::string cc;
  for (const std::string& address : copyRecipients) cc += (cc.empty() ? "" : ", ") + address;
  std::string m;
  m += "Date: " + date + "\r\n";
  m += "From: " + quotedName(senderName) + " <" + sender + ">\r\n";
  m += "To: " + recipient + "\r\n";
  if (!cc.empty()) m += "Cc: " + cc + "\r\n";
  m += "Subject: " + headerText(subject) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n";
  // The plain part comes first, since in multipart/alternative a mail reader prefers the last part
  // it can show.
  m += "--" + boundary + "\r\n";
  m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  // Base64 has no '-' in its alphabet, so no line of a body can be mistaken for a boundary.
  m += base64Lines(plainBody);
  m += "--" + boundary + "\r\n";
  m += "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  m += base64Lines(htmlBody);
  m += "--" + boundary + "--\r\n";
  return m;
}

// Shared by the mailer and its pool tasks, so a delivery that ends after the mailer is destroyed
// still finds its mutex and counters.
struct CrashMailer::State {
  std::mutex mutex;
  std::condition_variable idle;
  // Keys and started only grow: a failed delivery has used up its key and its place. Only running
  // goes down again.
  std::set<std::string> keys;
  int started = 0;
  int running = 0;
};

CrashMailer::CrashMailer(CrashMailSettings settings)
    : settings_(std::move(settings)), state_(std::make_shared<State>()) {}

CrashMailer::~CrashMailer() = default;

bool CrashMailer::send(const CrashMail& mail, const std::string& key, QObject* context, Done done) {
  // False means that nothing was queued and done will not be called. These checks come before the
  // counting, so a mail refused here does not use up its key.
  if (!isSafeHost(settings_.relay) || settings_.port <= 0 || settings_.port > 65535) return false;
  if (!isSafeAddress(mail.sender) || !isSafeAddress(mail.recipient)) return false;
  for (const std::string& cc : mail.copyRecipients)
    if (!isSafeAddress(cc)) return false;
  {
    std::lock_guard lock(state_->mutex);
    // Test and count under one lock, or two threads could both take the last place or the same
    // key.
    if (state_->keys.count(key) || state_->started >= settings_.maxPerProcess ||
        state_->running >= settings_.maxConcurrent)
      return false;
    state_->keys.insert(key);
    ++state_->started;
    ++state_->running;
  }
  const std::string date = mailDate(QDateTime::currentDateTime());
  const std::string boundary =
      "=_crash_" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
  const std::string message = mail.render(date, boundary);
  QPointer<QObject> target(context);
  auto state = state_;
  QThreadPool::globalInstance()->start([settings = settings_, mail, message, target, done, state] {
    std::string error;
    try {
      error = deliver(settings, mail, message);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (target && done) {
      QMetaObject::invokeMethod(
          target.data(),
          [done, error] {
            // This runs inside the event loop of the context's thread, which an exception must not
            // cross.
            try {
              done(error.empty(), error.empty() ? "Message sent" : error);
            } catch (...) {
              platform_engine::reportUncaughtError(std::current_exception());
            }
          },
          Qt::QueuedConnection);
    }
    std::lock_guard lock(state->mutex);
    --state->running;
    state->idle.notify_all();
  });
  return true;
}

// Waits for the deliveries, not for their callbacks: running drops once the outcome is queued, and
// done may run later.
void CrashMailer::waitForSends() {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [this] { return state_->running == 0; });
}

CrashReportHandler::CrashReportHandler(pkg_core::RVBuildVersion version, CrashMailSettings settings,
                                       std::FILE* errorStream)
    : version_(std::move(version)), mailer_(std::move(settings)), err_(errorStream) {}

// The first matching handler wins, so TracedError comes before std::exception, or its stack trace
// would be lost. A null pointer skips them all and is reported as "null".
void CrashReportHandler::handle(std::exception_ptr error) noexcept {
  std::string text = "null";
  std::optional<std::string> stack;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const TracedError& e) {
    text = e.what();
    if (!e.stackTrace().empty()) stack = e.stackTrace();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown error";
  }
  handle(text, stack);
}

void CrashReportHandler::handle(const std::string& error,
                                const std::optional<std::string>& stackTrace) noexcept {
  try {
    pkg_core::debugPrint("EXCEPTION CAUGHT: " + error);
    // Written and flushed before the mail is tried, so the error is on record even if the frame or
    // the addresses are missing.
    std::fprintf(err_, "%s\n%s\n", error.c_str(), stackTrace.value_or("null").c_str());
    std::fflush(err_);
    // The mail needs a widget, both to find FeedbackData and to receive the outcome. Without one,
    // the throw below lands in this function's own handler, which prints the reason and lets
    // nothing out.
    QWidget* context = pkg_core_ui::navigatorKey().currentContext();
    if (!context)
      throw std::runtime_error("No navigator context: the application frame is not there");
    const FeedbackData& addresses = pkg_state_management::RVProvider<FeedbackData>::of(context);
    CrashMail mail = composeCrashMail(addresses, version_, logHeader(version_), error, stackTrace);
    // The error text is the key, so a repeated error is mailed once per mailer even when its stack
    // trace differs.
    mailer_.send(mail, error, context, [](bool sent, const std::string& report) {
      if (sent) {
        pkg_core::debugPrint(report);
      } else {
        pkg_core::debugPrint("Message not sent: " + report);
        pkg_core::debugPrint(report);
      }
    });
  } catch (const std::exception& e) {
    std::fprintf(err_, "%s\n", e.what());
    std::fflush(err_);
  } catch (...) {
    std::fprintf(err_, "unknown failure in the crash report\n");
    std::fflush(err_);
  }
}

void installCrashReportHandler(const pkg_core::RVBuildVersion& version) {
  static std::unique_ptr<CrashReportHandler> handler;
  auto next = std::make_unique<CrashReportHandler>(version, CrashMailSettings::fromBuild());
  CrashReportHandler* raw = next.get();
  // The lambda holds a bare pointer. Registration therefore comes before the assignment below,
  // which destroys the handler of an earlier call.
  platform_engine::setUncaughtErrorHandler([raw](std::exception_ptr e) { raw->handle(e); });
  handler = std::move(next);
}

}  // namespace pkg_simple_runner
