/*
 * Exercises the crash mail path end to end: an error text is composed into a mail, handed to a
 * mailer, and received by a Python SMTP server started as a child process on the loopback address.
 * That server writes the envelope and message into a temporary folder, and the tests compare those
 * files with the expected text. Other tests cover what stops a mail, such as incomplete settings,
 * a connection that cannot be secured, a repeated error or a reached limit. The rest check the
 * date and HTML formatting, the handler's printed output and the process's log header and filter.
 * Results arrive through callbacks, so the tests run a wait loop before they look at them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <memory>

#include <platform_engine/testing.h>

#include "pkg_core/debug_print.h"
#include "pkg_core/logging.h"
#include "pkg_simple_runner/crash_report.h"
#include "pkg_simple_runner/run_logging.h"
#include "pkg_simple_runner/traced_error.h"

namespace pkg_simple_runner {
namespace {

using namespace std::chrono_literals;

const pkg_core::RVBuildVersion kVersion{"ardentis", "Build 2026-11-01 - 12:41:56", "Revision 50988",
                                        "Version 0.0.13"};
// Sender, main recipient and copies, in that order; the first test expects them back as From, To
// and Cc.
const FeedbackData kAddresses{
    "crash@ardentis.test", "dev@ardentis.test", {"one@ardentis.test", "two@ardentis.test"}};

// A port on the loopback address that nothing listens on right now.
int freeLoopbackPort() {
  // The socket exists just to have a port assigned; it is closed before returning so that the
  // server can bind the same number.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel to choose a free port, which getsockname then reads back into addr.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // In and out parameter: getsockname needs the size of the buffer on entry.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A self-signed certificate for the given subjectAltName.
bool makeCertificate(const QString& dir, const QString& san) {
  // The key is written without a passphrase (-nodes), so the server can load it unattended. The
  // subjectAltName is what a client compares with the host it connected to, which is why the
  // caller chooses it.
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                            "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem", "-subj",
                            "/CN=ardentis test relay", "-addext", "subjectAltName=" + san});
  // The exit code means something only after the process has ended, so the wait comes first. A
  // missing openssl program also ends up here as false.
  return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// Owns the Python server process for the length of a test. Readiness is signalled by one line on
// the child's standard output, and the request to stop by closing its standard input. Each test
// reads the first mail's results from 1.env and 1.eml in the output folder.
class SmtpServer {
 public:
  // Starts the server on 127.0.0.1; with a certificate it offers STARTTLS.
  bool start(const QString& outDir, bool tls, const QString& certDir = {}) {
    // The port is picked here rather than by the script because the mailer's settings need the
    // number too.
    port = freeLoopbackPort();
    QStringList args{
        QString(ARDENTIS_SOURCE_DIR) + "/packages/pkg_simple_runner/tests/smtp_test_server.py",
        QString::number(port), outDir};
    // Without these two arguments the script gets no certificate, which is the case where no
    // STARTTLS is offered.
    if (tls) args << certDir + "/cert.pem" << certDir + "/key.pem";
    process.start("/usr/bin/python3", args);
    if (!process.waitForStarted(10000)) return false;
    // Up to 100 rounds of 100 ms, so about ten seconds for a full line to arrive. A single wait
    // could return on a partial line.
    for (int i = 0; i < 100 && !process.canReadLine(); ++i) process.waitForReadyRead(100);
    // Connecting before this line could hit a port that is not listening yet. A script that fails
    // at start prints something else or nothing, and start returns false.
    return process.readLine().trimmed() == "ready";
  }
  // Ends the child in steps: close its input, wait up to five seconds, then kill it and wait again
  // so that it is reaped.
  ~SmtpServer() {
    if (process.state() == QProcess::NotRunning) return;
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
      process.kill();
      process.waitForFinished(2000);
    }
  }
  int port = 0;
  QProcess process;
};

// Outcome of one send. The flag started is what send returned; sent and report carry meaning only
// once finished is true, because the callback fills in all three.
struct SendResult {
  bool started = false;
  bool finished = false;
  bool sent = false;
  std::string report;
};

// Turns the mailer's callback into a plain return value. The callback writes to a local by
// reference, so the function must stay in the wait until it has run or 30 seconds have passed.
SendResult sendAndWait(CrashMailer& mailer, const CrashMail& mail, const std::string& key) {
  QObject context;
  SendResult result;
  result.started = mailer.send(mail, key, &context, [&](bool sent, const std::string& report) {
    result.finished = true;
    result.sent = sent;
    result.report = report;
  });
  // A refused mail gets no callback, so waiting for one would cost the full timeout. The 30
  // seconds exceed the 5 and 10 second limits of loopbackSettings together, which lets the
  // mailer's own timeout report first.
  if (result.started) platform_engine::testing::waitUntil([&] { return result.finished; }, 30000);
  return result;
}

CrashMailSettings loopbackSettings(int port, const QString& caFile) {
  CrashMailSettings settings;
  settings.relay = "127.0.0.1";
  settings.port = port;
  settings.caFile = caFile.toStdString();
  settings.connectTimeout = 5s;
  settings.transferTimeout = 10s;
  return settings;
}

// The decoded body of the part with the given content type.
std::string partBody(const std::string& message, const std::string& type) {
  // Searching starts at the part's own header, so the blank line found next is the one that ends
  // that part's headers.
  const auto at = message.find("Content-Type: " + type);
  if (at == std::string::npos) return "<no part>";
  // The 4 skips the two line breaks themselves, leaving start on the first character of the
  // encoded body.
  const auto start = message.find("\r\n\r\n", at) + 4;
  // The next boundary line starts with two hyphens. Standard base64 has no hyphen, so the first
  // match cannot lie inside the body.
  const auto end = message.find("--", start);
  // Line breaks within the encoded text need no removal, as fromBase64 skips characters outside
  // its alphabet by default.
  return QByteArray::fromBase64(QByteArray::fromStdString(message.substr(start, end - start)))
      .toStdString();
}

// Gives an empty string when the file cannot be opened, so a mail that did not arrive shows up as
// a failed comparison.
std::string readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

TEST(CrashMailTest, SentOverStartTlsWithHeadersAndBothBodies) {
  QTemporaryDir dir;
  // The address must equal the relay in loopbackSettings, or the host check would refuse the
  // connection.
  ASSERT_TRUE(makeCertificate(dir.path(), "IP:127.0.0.1"));
  SmtpServer server;
  ASSERT_TRUE(server.start(dir.path(), true, dir.path()))
      << "needs Debian's python3-aiosmtpd (scripts/setup)";
  CrashMailer mailer(loopbackSettings(server.port, dir.path() + "/cert.pem"));
  const std::string header = "ardentis/0.0.13/--@host (linux)";
  // The error text holds line breaks, markup and an ampersand to show the difference between the
  // plain and the escaped body. The empty stack is printed as "null" in both.
  CrashMail mail =
      composeCrashMail(kAddresses, kVersion, header, "line one\n<b>two</b> & co\nthree", {});

  // The last argument is the key by which repeats are recognised; it is passed separately from the
  // mail's own text.
  SendResult result = sendAndWait(mailer, mail, "line one");
  ASSERT_TRUE(result.started);
  ASSERT_TRUE(result.finished);
  EXPECT_TRUE(result.sent) << result.report;

  // The envelope file lists the sender first and then the recipients, with the copies included as
  // recipients of their own.
  EXPECT_EQ(readFile(dir.path() + "/1.env"),
            "crash@ardentis.test\ndev@ardentis.test\none@ardentis.test\ntwo@ardentis.test\n");
  const std::string message = readFile(dir.path() + "/1.eml");
  EXPECT_NE(message.find("From: \"ardentis\" <crash@ardentis.test>\r\n"), std::string::npos);
  EXPECT_NE(message.find("To: dev@ardentis.test\r\n"), std::string::npos);
  EXPECT_NE(message.find("Cc: one@ardentis.test, two@ardentis.test\r\n"), std::string::npos);
  EXPECT_NE(message.find("Subject: [FEEDBACK] ardentis 0.0.13\r\n"), std::string::npos);
  EXPECT_EQ(message.find("Bcc:"), std::string::npos);
  // The pattern wants a line break on both sides, so a line break is put before the message below
  // to let Date match even as the very first header.
  const QRegularExpression date(
      R"(\r\nDate: [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} [+-]\d{4}\r\n)");
  EXPECT_TRUE(date.match(QString::fromStdString("\r\n" + message)).hasMatch()) << message;
  // CRLF separates header, error and stack, while the line breaks inside the error text stay plain
  // LF.
  EXPECT_EQ(partBody(message, "text/plain"),
            header + "\r\n\r\nline one\n<b>two</b> & co\nthree\r\nnull\r\n");
  EXPECT_EQ(partBody(message, "text/html"),
            "<p>ardentis/0.0.13/--@host (linux)</p><p></p><p>line one</p>\n"
            "<p>&lt;b&gt;two&lt;/b&gt; &amp; co</p>\n<p>three</p><p></p><p>null</p><p></p>");

  // The same error text is mailed once.
  EXPECT_FALSE(sendAndWait(mailer, mail, "line one").started);
}

// In both cases the mailer does start, but must report failure with a reason and leave no message
// at the server. The second certificate is trusted through caFile, so the name is the only thing
// that differs: it says mail.invalid while the relay is 127.0.0.1.
TEST(CrashMailTest, NothingSentWhenTheConnectionCannotBeSecured) {
  struct Case {
    const char* name;
    bool offerStartTls;
    const char* san;  // of the relay's certificate
  } cases[] = {
      {"no STARTTLS offered", false, "IP:127.0.0.1"},
      {"host name not in the certificate", true, "DNS:mail.invalid"},
  };
  for (const Case& c : cases) {
    // A fresh folder per case, so a 1.eml from one case cannot be mistaken for a result of the
    // next.
    QTemporaryDir dir;
    ASSERT_TRUE(makeCertificate(dir.path(), c.san));
    SmtpServer server;
    ASSERT_TRUE(server.start(dir.path(), c.offerStartTls, dir.path())) << c.name;
    CrashMailer mailer(loopbackSettings(server.port, dir.path() + "/cert.pem"));
    SendResult result =
        sendAndWait(mailer, composeCrashMail(kAddresses, kVersion, "h", "boom", "trace"), "boom");
    ASSERT_TRUE(result.finished) << c.name;
    EXPECT_FALSE(result.sent) << c.name;
    EXPECT_FALSE(result.report.empty()) << c.name;
    EXPECT_FALSE(QFile::exists(dir.path() + "/1.eml")) << c.name;
  }
}

// Each of these is refused by send itself: it returns false and the callback stays silent. The two
// injection cases put a CRLF inside an address, which would otherwise start a new header line or a
// new SMTP command.
TEST(CrashMailTest, EmptyOrUnsafeSettingsSendNothing) {
  struct Case {
    const char* name;
    std::string relay;
    FeedbackData addresses;
  } cases[] = {
      {"no relay", "", kAddresses},
      {"no sender", "127.0.0.1", {"", "dev@ardentis.test", {}}},
      {"no recipient", "127.0.0.1", {"crash@ardentis.test", "", {}}},
      {"header injection", "127.0.0.1", {"crash@ardentis.test", "dev@x.test\r\nBcc: y@z.test", {}}},
      {"command injection", "127.0.0.1", {"a@b.test>\r\nRCPT TO:<c@d.test", "dev@x.test", {}}},
      {"bad copy", "127.0.0.1", {"crash@ardentis.test", "dev@x.test", {"not an address"}}},
      {"relay with a path", "127.0.0.1/x", kAddresses},
  };
  for (const Case& c : cases) {
    CrashMailSettings settings;
    settings.relay = c.relay;
    CrashMailer mailer(settings);
    QObject context;
    bool called = false;
    EXPECT_FALSE(mailer.send(composeCrashMail(c.addresses, kVersion, "h", "e", {}), "e", &context,
                             [&](bool, const std::string&) { called = true; }))
        << c.name;
    // Gives a callback that was queued by mistake the chance to run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called) << c.name;
  }
  // The build's defaults are empty: no mail unless configured.
  EXPECT_TRUE(CrashMailSettings::fromBuild().relay.empty());
  EXPECT_EQ(CrashMailSettings::fromBuild().port, 25);
}

TEST(CrashMailTest, AtMostTwoAtATimeAndFivePerProcess) {
  // A relay that accepts connections but never greets: sends hang until the timeout.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes connections for a listening socket without an accept call, so the client
  // connects and then waits for a greeting.
  ASSERT_EQ(::listen(fd, 16), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  CrashMailSettings settings = loopbackSettings(ntohs(addr.sin_port), {});
  // Each waitForSends below lasts until this timeout, so a short one keeps the three rounds quick.
  settings.transferTimeout = 1s;
  CrashMailer mailer(settings);
  QObject context;
  int finished = 0;
  // The key doubles as the error text, and distinct letters keep the check for repeated errors out
  // of the way.
  auto send = [&](const std::string& key) {
    return mailer.send(composeCrashMail(kAddresses, kVersion, "h", key, {}), key, &context,
                       [&](bool sent, const std::string&) {
                         EXPECT_FALSE(sent);
                         ++finished;
                       });
  };
  EXPECT_TRUE(send("a"));
  EXPECT_TRUE(send("b"));
  EXPECT_FALSE(send("c"));  // two are running
  // Frees both running places. The refused "c" has used up neither its key nor one of the five, so
  // it is accepted below.
  mailer.waitForSends();
  EXPECT_TRUE(send("c"));
  EXPECT_TRUE(send("d"));
  mailer.waitForSends();
  EXPECT_TRUE(send("e"));
  mailer.waitForSends();
  EXPECT_FALSE(send("f"));  // five per process
  // Five callbacks are expected, for a to e. The loop allows for callbacks that run only after
  // waitForSends has returned.
  EXPECT_TRUE(platform_engine::testing::waitUntil([&] { return finished == 5; }, 10000));
  ::close(fd);
}

TEST(CrashMailTest, DateCarriesANumericOffset) {
  // Changing the zone of a QDateTime keeps its date and clock time, which is why every expected
  // text reads 01:02:03 and just the offset differs.
  const QDateTime when(QDate(2026, 12, 17), QTime(1, 2, 3));
  // Half and quarter hours show that minutes are kept: -(5 * 3600 + 30 * 60) is -19800 seconds and
  // must give -0530, with the sign on the whole offset.
  struct Case {
    int offsetSeconds;
    const char* date;
  } cases[] = {
      {0, "Thu, 17 Dec 2026 01:02:03 +0000"},
      {3600, "Thu, 17 Dec 2026 01:02:03 +0100"},
      {-(5 * 3600 + 30 * 60), "Thu, 17 Dec 2026 01:02:03 -0530"},
      {13 * 3600 + 45 * 60, "Thu, 17 Dec 2026 01:02:03 +1345"},
  };
  for (const Case& c : cases) {
    QDateTime local = when;
    local.setTimeZone(QTimeZone(c.offsetSeconds));
    EXPECT_EQ(mailDate(local), c.date) << c.offsetSeconds;
  }
  // A zone with a name still gives its offset: Amsterdam in winter.
  QDateTime amsterdam = when;
  // Amsterdam is one hour ahead of UTC in December.
  amsterdam.setTimeZone(QTimeZone("Europe/Amsterdam"));
  ASSERT_TRUE(amsterdam.timeZone().isValid());
  EXPECT_EQ(mailDate(amsterdam), "Thu, 17 Dec 2026 01:02:03 +0100");
}

// Error and stack are split at line breaks into one paragraph per line, joined by a newline. Empty
// paragraphs separate the three sections, a missing stack reads "null", and quotes are escaped
// along with the angle brackets.
TEST(CrashMailTest, HtmlBodyParagraphs) {
  struct Case {
    const char* error;
    std::optional<std::string> stack;
    const char* html;
  } cases[] = {
      {"one", std::nullopt, "<p>H</p><p></p><p>one</p><p></p><p>null</p><p></p>"},
      {"a\nb\nc", std::string("#0 main\n#1 start"),
       "<p>H</p><p></p><p>a</p>\n<p>b</p>\n<p>c</p><p></p><p>#0 main</p>\n<p>#1 start</p><p></p>"},
      {"<script>'x'</script>", std::nullopt,
       "<p>H</p><p></p><p>&lt;script&gt;&#39;x&#39;&lt;/script&gt;</p><p></p><p>null</p><p></p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(crashMailHtml("H", c.error, c.stack), c.html) << c.error;
}

// Reads back what was written through the same stream. The rewind is needed because the position
// stands at the end after writing, and C requires a reposition between writing and reading.
std::string readAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
  return text;
}

// An error without a trace prints "null" in the place of its stack; a TracedError prints the one
// it carries.
TEST(CrashReportHandlerTest, PrintsTheErrorAndItsStackAndNoMailWithoutAFrame) {
  struct Case {
    std::exception_ptr error;
    const char* expected;
  } cases[] = {
      {std::make_exception_ptr(std::runtime_error("plain failure")), "plain failure\nnull\n"},
      {std::make_exception_ptr(TracedError("traced failure", "#0 here")),
       "traced failure\n#0 here\n"},
  };
  for (const Case& c : cases) {
    // The test keeps ownership of the stream and lends the handler a raw pointer. Closing a
    // tmpfile also deletes it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    CrashReportHandler handler(kVersion, CrashMailSettings{}, err.get());
    handler.handle(c.error);
    const std::string text = readAll(err.get());
    // The two lines, then the failed look-up of the frame.
    EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
    EXPECT_NE(text.find("No navigator context"), std::string::npos) << text;
  }
}

// The "Version " prefix is dropped when present, and a missing user name is shown as "--".
TEST(LoggingTest, HeaderOfTheProcess) {
  EXPECT_EQ(versionNumber("Version 0.0.13"), "0.0.13");
  EXPECT_EQ(versionNumber("0.0.13"), "0.0.13");
  EXPECT_EQ(logHeader(kVersion, std::string("anna"), "press-1", "linux"),
            "ardentis/0.0.13/anna@press-1 (linux)");
  EXPECT_EQ(logHeader(kVersion, std::nullopt, "press-1", "linux"),
            "ardentis/0.0.13/--@press-1 (linux)");
  // User and host depend on the machine here, so only the platform suffix is compared.
  EXPECT_NE(logHeader(kVersion).find(" (linux)"), std::string::npos);
}

// Two filters are told apart: the info line falls below the root level, while the severe line is
// above it and is dropped for its logger's name.
TEST(LoggingTest, RootLevelWarningAndTheViewersLoggerSkipped) {
  initLogging();
  std::vector<std::string> printed;
  pkg_core::setDebugPrintHook([&](std::string_view line) { printed.emplace_back(line); });
  pkg_core::Logger("RVPaths").info("dropped by the root level");
  pkg_core::Logger("RVLogViewer").severe("never formatted");
  pkg_core::Logger("Runner").warning("kept");
  // The hook is global and holds a reference to the local vector, so it must be removed before the
  // test returns.
  pkg_core::setDebugPrintHook({});
  pkg_core::setRecordSink({});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].rfind("WARNING: ", 0), 0u) << printed[0];
  EXPECT_NE(printed[0].find(": Runner:kept"), std::string::npos) << printed[0];
}

}  // namespace
}  // namespace pkg_simple_runner
