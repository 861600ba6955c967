/*
 * Checks how LocalServices looks up local command-line tools, with scripts made by FakeTools
 * standing in for the real programs. The usual path is to place a tool or leave it out, pass a
 * list of services to check(), and compare the hints carried by the exception with the expected
 * text. A LocalServices object can remember an answer, so cases that need a new look-up make a
 * fresh object, while others test the remembered answer itself. The last tests cover services
 * supplied by another package and the thread on which an asynchronous check reports.
 */
#include "pkg_local_services/local_services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QThread>

#include "fake_tools.h"

namespace pkg_local_services {
namespace {

using testing::CountingRunner;
using testing::FakeTools;
using testing::LogCapture;

// Several services share these hints: pdfSplit, pdfInfo and pdfToText give this one, which is why
// a list naming two of them must still show it once.
const std::string kPoppler = "Use 'brew install poppler' to install Poppler PDF utilities.";
const std::string kImageMagick = "Use 'brew install imagemagick' to install ImageMagick.";
const std::string kPreview =
    "Use 'brew install mupdf-tools ffmpeg imagemagick' to install MuPDF, ffmpeg and ImageMagick.";

// The message of require(), or "passed".
std::string requireMessage(LocalServices& services, const std::vector<LocalService>& list) {
  try {
    // check() reports a missing service by throwing, so a plain false would be a failure of its
    // own. Any other exception type leaves this helper and fails the calling test.
    EXPECT_TRUE(services.check(list));
    return "passed";
  } catch (const LocalServiceNotPresentException& e) {
    return e.message();
  }
}

// Members are built in the order written, and the order matters: the settings for `services` come
// from both `tools` and `runner`. Each test gets its own set, so no remembered answer passes from
// one test to the next.
class LocalServicesTest : public ::testing::Test {
 protected:
  FakeTools tools;
  // Shared, so that a test can still read the recorded commands after the settings have been given
  // the runner.
  std::shared_ptr<CountingRunner> runner = std::make_shared<CountingRunner>();
  LocalServices services{tools.settings(runner)};
};

TEST(LocalServiceTest, TextFormsAndHintsWordForWord) {
  EXPECT_EQ(toString(LocalService::brew), "LocalService.brew");
  EXPECT_EQ(toString(LocalService::xmlValidator), "LocalService.xmlValidator");
  // Pins the numeric value, so that adding or moving an enumerator ahead of this one is noticed.
  EXPECT_EQ(static_cast<int>(LocalService::sqlQuery), 20);
  EXPECT_EQ(toString(CpuArchitecture::tbd), "CpuArchitecture.tbd");
  EXPECT_EQ(toString(JsFormatterType::astyle), "JsFormatterType.astyle");
  struct Case {
    LocalService service;
    std::string hint;
  } cases[] = {
      {LocalService::brew, "https://brew.sh\nUse the instructions to install."},
      {LocalService::cpuArchitecture, "Use 'brew install uname' to install."},
      {LocalService::crash,
       "Crash service should always throw the first time.\nLook here: "
       "https://en.wikipedia.org/wiki/Crash_(computing)"},
      {LocalService::exif,
       "https://exiftool.org\nUse 'brew install exiftool' to install Exiftool."},
      {LocalService::fileToThumbnail, kPreview},
      {LocalService::fontInfo, "Use 'brew install fontconfig' to install font query utility."},
      {LocalService::javascriptFormatter,
       "Use 'brew install astyle' to install Artistic Style code formatter."},
      {LocalService::imageInfo, kImageMagick},
      {LocalService::imagesToMovie, "Use 'brew install ffmpeg to install ffmpeg."},
      {LocalService::vellumMount,
       "Be sure to mount the Vellum volume on local path: /Volumes/media."},
      {LocalService::pdfSplit, kPoppler},
      {LocalService::pdfToJpg, kImageMagick},
      {LocalService::pngOptimize,
       "Use 'brew install pngquant' to install PNG image optimizing utility."},
      {LocalService::removeBackground,
       "https://github.com/danielgatis/rembg\nUse 'pip install rembg[cli]' to install rembg,\n"
       "or 'pip install rembg[gpu,cli]' to install rembg with CUDA support."},
      {LocalService::spreadsheet, "Use 'brew install --cask libreoffice' to install LibreOffice."},
      {LocalService::sqlQuery,
       "Go to 'https://www.mono-project.com/download/stable/' and follow the directions to install "
       "the Mono .NET framework."},
      {LocalService::xmlValidator, "Use 'brew install libxml2' to install XML toolkit."},
  };
  for (const auto& c : cases) EXPECT_EQ(installHint(c.service), c.hint) << toString(c.service);
}

TEST(LocalServiceTest, JoinHintsKeepsEachLineOnceAtItsFirstPlace) {
  // An empty line counts as a line too, so only the first one survives. "A\n\nB\n\nC\n\n" splits
  // into A, empty, B, empty, C and trailing empties; dropping the repeats leaves A, empty, B, C,
  // hence a gap after A but none between B and C. With a single hint the kept empty line shows up
  // as the final "\n".
  struct Case {
    std::string collected, joined;
  } cases[] = {
      {"A\n\n", "A\n"},
      {"A\n\nB\n\n", "A\n\nB"},
      {"A\n\nB\n\nC\n\n", "A\n\nB\nC"},
      {"A\n\nA\n\n", "A\n"},
      {"url\nA\n\nurl\nB\n\n", "url\nA\n\nB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocalServices::joinHints(c.collected), c.joined) << c.collected;
}

TEST_F(LocalServicesTest, EmptyListPassesWithoutRunningAnything) {
  EXPECT_TRUE(services.check({}));
  EXPECT_TRUE(runner->commands.empty());
}

TEST_F(LocalServicesTest, MissingToolsGiveTheirJoinedHints) {
  // Makes imageInfo present, so the third case shows that a found service in the middle of a list
  // adds nothing to the message.
  tools.inService("identify");
  struct Case {
    std::vector<LocalService> list;
    std::string message;
  } cases[] = {
      {{LocalService::pdfInfo}, kPoppler + "\n"},
      {{LocalService::pdfInfo, LocalService::pdfToText}, kPoppler + "\n"},
      {{LocalService::pngOptimize, LocalService::imageInfo, LocalService::xmlValidator,
        LocalService::fontInfo},
       installHint(LocalService::pngOptimize) + "\n\n" + installHint(LocalService::xmlValidator) +
           "\n" + installHint(LocalService::fontInfo)},
  };
  for (const auto& c : cases) {
    // A fresh object for each case: pdfInfo is in the first two lists, and an absence remembered
    // from the first would give no hint in the second.
    LocalServices fresh(tools.settings());
    EXPECT_EQ(requireMessage(fresh, c.list), c.message);
  }
}

TEST_F(LocalServicesTest, ServiceListedTwiceGivesOneHintAndIsNotLookedUpAgain) {
  // The second mention in the same list finds the answer of the first, so the hint is collected
  // once.
  EXPECT_EQ(requireMessage(services, {LocalService::exif, LocalService::exif}),
            installHint(LocalService::exif) + "\n");
  // The tool appears only after the failed look-up; a new search would now find it and turn the
  // next expectation true.
  tools.inService("exiftool");
  // The remembered answer stands: false, without a hint and without a look-up.
  EXPECT_FALSE(services.service(LocalService::exif).isPresent());
  // A remembered absence no longer throws. A check that passes therefore does not prove the tool
  // is there; isPresent() tells that.
  EXPECT_EQ(requireMessage(services, {LocalService::exif}), "passed");
}

TEST_F(LocalServicesTest, FoundToolIsRememberedWithItsPath) {
  // ffmpeg exists in both places, so the path returned shows which one is searched first. soffice
  // exists only on the path, which shows that the search goes on after the service folders.
  auto onPath = tools.onPath("ffmpeg");
  tools.inService("ffmpeg");
  auto soffice = tools.onPath("soffice");
  EXPECT_EQ(requireMessage(services, {LocalService::imagesToMovie, LocalService::spreadsheet}),
            "passed");
  // ffmpeg: the process's own path first; soffice: the service folders first, then the path.
  EXPECT_EQ(services.service(LocalService::imagesToMovie).commandPath(), onPath);
  EXPECT_EQ(services.service(LocalService::spreadsheet).commandPath(), soffice);
  // Deleting the file must not change the answer, since presence is not tested against the disk
  // again.
  QFile::remove(QString::fromStdString(soffice));
  EXPECT_TRUE(services.service(LocalService::spreadsheet).isPresent());
  EXPECT_EQ(services.javascriptFormatter(JsFormatterType::astyle).type(), JsFormatterType::astyle);
  // Compares addresses: both ways of asking must give the same object, or each would keep its own
  // remembered answer.
  EXPECT_EQ(&services.service(LocalService::javascriptFormatter),
            &services.javascriptFormatter(JsFormatterType::astyle));
}

TEST_F(LocalServicesTest, CrashFailsOnceThenPasses) {
  EXPECT_EQ(requireMessage(services, {LocalService::crash}),
            installHint(LocalService::crash) + "\n");
  // The second call on the same object passes, which gives callers one failure to handle followed
  // by normal running.
  EXPECT_EQ(requireMessage(services, {LocalService::crash}), "passed");
}

TEST_F(LocalServicesTest, MutoolVersionDecidesThePreviewCheck) {
  // The limit lies at 1.24.0 and parts compare as numbers, so 1.23.99 is still too old. 1.24.0-rc1
  // fails as well, because a pre-release ranks below its release.
  struct Case {
    std::string output;  // of "mutool draw -v"
    bool passes;
  } cases[] = {
      {"mutool version 1.23.0\n", false},
      {"mutool version 1.23.99\n", false},
      {"mutool version 1.24.0\n", true},
      {"mutool version 1.24.0-rc1\n", false},
      {"mutool version 1.26.1\n", true},
      {"usage: mutool draw [options] file\n", true},  // no version to read: the tool stays
  };
  for (const auto& c : cases) {
    FakeTools local;
    // The fake writes its version to standard error, so the refused cases show that this stream is
    // read. No other tool is placed, which leaves mutool alone to decide the result.
    local.onPath("mutool", "printf '" + c.output + "' >&2");
    LocalServices fresh(local.settings());
    EXPECT_EQ(requireMessage(fresh, {LocalService::fileToPreview}),
              c.passes ? "passed" : kPreview + "\n")
        << c.output;
  }
}

TEST_F(LocalServicesTest, UnreadableMutoolVersionIsLoggedAndAccepted) {
  auto mutool = tools.onPath("mutool", "echo 'mutool version 1.24.0 (git)'");
  // Must exist before the first look-up, because that is when the message is logged.
  LogCapture log;
  EXPECT_TRUE(services.service(LocalService::fileToThumbnail).isPresent());
  EXPECT_EQ(services.service(LocalService::fileToThumbnail).commandPath(), mutool);
  auto lines = log.messages("FileToThumbnailService");
  // Exactly one line although the service is asked for twice: the version is probed once. The
  // assertion also stops the test before lines[0] is read from an empty list.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("mutool version not read, accepted"), std::string::npos) << lines[0];
}

TEST_F(LocalServicesTest, ImageMagickSevenSwitchesToMagick) {
  // The old command name answers with version 7, which sends the check on to look for `magick`; at
  // this point there is none.
  tools.inService("convert", "echo 'Version: ImageMagick 7.1.0-4 Q16'");
  {
    LogCapture log;
    LocalServices fresh(tools.settings());
    // The check passes here although the tool is unusable: the version problem is told by a logged
    // warning and not by an install hint.
    EXPECT_EQ(requireMessage(fresh, {LocalService::pdfToPng}), "passed");
    // The stored answer is a definite false, not an unset value, and the path stays empty so that
    // the rejected `convert` is not offered.
    EXPECT_FALSE(*fresh.service(LocalService::pdfToPng).presence());
    EXPECT_EQ(fresh.service(LocalService::pdfToPng).commandPath(), "");
    EXPECT_EQ(log.messages("PdfToPngService").size(), 1u);
    EXPECT_NE(log.messages("PdfToPngService")[0].find("([WARNING] ImageMagick 7 detected)"),
              std::string::npos);
  }
  auto magick = tools.inService("magick");
  // A new object is needed for the added `magick` to be seen, because the inner block's object has
  // settled its answer.
  LocalServices fresh(tools.settings());
  EXPECT_TRUE(fresh.service(LocalService::pdfToJpg).isPresent());
  EXPECT_EQ(fresh.service(LocalService::pdfToJpg).commandPath(), magick);
  // The preview check applies the same switch to its converter.
  EXPECT_TRUE(fresh.service(LocalService::fileToPreview).isPresent());
  // The converter's path is only reachable through PreviewService. The cast is unchecked and
  // relies on fileToPreview being served by that class.
  EXPECT_EQ(
      static_cast<PreviewService&>(fresh.service(LocalService::fileToPreview)).converterPath(),
      magick);
}

TEST_F(LocalServicesTest, HangingProbeCountsAsMissing) {
  // `exec` replaces the shell with sleep, so the process that hangs is the very one the probe
  // started. The script would end by itself only after 30 seconds.
  tools.inService("convert", "exec sleep 30");
  EXPECT_EQ(requireMessage(services, {LocalService::pdfToPng}), kImageMagick + "\n");
  // Comparing the whole list shows that a hanging tool is probed once, without a second try, and
  // pins the argument used for the probe.
  EXPECT_EQ(runner->commands,
            (std::vector<std::string>{tools.serviceFolder() + "/convert --version"}));

  // A separate set of tools, so that the hanging `convert` from above plays no part in the mutool
  // case.
  FakeTools local;
  local.onPath("mutool", "exec sleep 30");
  LocalServices fresh(local.settings());
  EXPECT_EQ(requireMessage(fresh, {LocalService::fileToPreview}), kPreview + "\n");
}

TEST_F(LocalServicesTest, ToolThatCannotStartShowsItsErrorWithTheHint) {
  // The script is there to be found, but its interpreter does not exist, so the failure comes at
  // the start of the process and not in the look-up.
  auto convert = tools.write(tools.serviceFolder(), "convert", "exit 0", "/nonexistent/sh");
  std::string message = requireMessage(services, {LocalService::pdfToJpg, LocalService::pdfInfo});
  // rfind with position 0 tests for a prefix. The text after the colon is the system's own and is
  // left out of the comparison.
  EXPECT_EQ(message.rfind("Could not start " + convert + ": ", 0), 0u) << message;
  // The start error comes before the hint of the same service, and the check goes on to pdfInfo,
  // so one exception reports both problems.
  EXPECT_NE(message.find("\n" + kImageMagick + "\n\n" + kPoppler), std::string::npos) << message;
}

TEST_F(LocalServicesTest, VolumeMustExistAndHoldSomething) {
  const std::string hint =
      "Be sure to mount the Vellum volume on local path: " + tools.root() + "/volume.";
  EXPECT_EQ(requireMessage(services, {LocalService::vellumMount}), hint + "\n");
  // An empty folder is what a mount point looks like with nothing mounted on it, so existence
  // alone must not pass.
  QDir(QString::fromStdString(tools.root())).mkpath("volume");
  EXPECT_EQ(requireMessage(services, {LocalService::vellumMount}), hint + "\n");
  // Unlike a missing tool, a missing volume leaves the answer unset. This is why the second check
  // above throws again and why a volume mounted later is noticed by the same object.
  EXPECT_FALSE(services.service(LocalService::vellumMount).presence().has_value());
  // The only entry is a hidden file, so hidden entries have to count as content.
  QFile f(QString::fromStdString(tools.root() + "/volume/.mounted"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(requireMessage(services, {LocalService::vellumMount}), "passed");
  EXPECT_TRUE(*services.service(LocalService::vellumMount).presence());
}

TEST_F(LocalServicesTest, ServiceOfAnotherPackageMustBeProvided) {
  // With no maker provided this is a programming error, so it has a different exception type from
  // a tool that is not installed.
  EXPECT_THROW(services.check({LocalService::sqlQuery}), std::logic_error);
  struct Present : AbstractService {
    explicit Present(const ServiceSettings& s) : AbstractService(s) {}
    bool checkPresence() override { return true; }
  };
  auto make = [](const ServiceSettings& s) { return std::make_unique<Present>(s); };
  EXPECT_TRUE(services.provide(LocalService::sqlQuery, make));
  // The first maker stays; a later one is refused by the return value, without an exception.
  EXPECT_FALSE(services.provide(LocalService::sqlQuery, make));
  EXPECT_TRUE(services.check({LocalService::sqlQuery}));
  // Asking for the service creates it even without a check, and from then on a maker for it comes
  // too late.
  services.service(LocalService::exif);
  EXPECT_FALSE(services.provide(LocalService::exif, make));  // made already
}

TEST_F(LocalServicesTest, AsyncCheckDeliversOnTheUiThread) {
  QObject context;
  std::exception_ptr failure;
  bool delivered = false;
  Qt::HANDLE uiThread = QThread::currentThreadId();
  Qt::HANDLE deliveredOn = nullptr;
  // The callback writes to locals of this test by reference, so the test has to wait for it before
  // they go out of scope.
  services.checkAsync({LocalService::pdfInfo}, &context, [&](std::exception_ptr e) {
    failure = e;
    delivered = true;
    deliveredOn = QThread::currentThreadId();
  });
  testing::waitFor([&] { return delivered; });
  ASSERT_TRUE(delivered);
  EXPECT_EQ(deliveredOn, uiThread);
  // Rethrowing a null exception_ptr is undefined, so this has to stop the test and not merely
  // record a failure.
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const LocalServiceNotPresentException& e) {
    EXPECT_EQ(e.message(), kPoppler + "\n");
  }
}

}  // namespace
}  // namespace pkg_local_services
