/*
 * Tests the file and folder pickers against a fake channel that plays the platform's dialogs. Each
 * test queues an answer, awaits the pick, and then looks at the result, at the arguments recorded
 * by the channel, and at the log where that matters. A cancelled dialog is an ordinary empty
 * result, while an error answer is logged and raised as RVPlatformException. Files are real ones
 * in temporary folders, because sizes and contents are read from disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "pkg_core_ui/rv_directory_picker.h"
#include "pkg_core_ui/rv_files_picker.h"
#include "pkg_core_ui/rv_platform_exception.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "rv_log_capture.h"

namespace pkg_core_ui {
namespace {

namespace ch = platform_engine::channels;
using platform_engine::MethodResult;
using platform_engine::testing::FakeChannel;

using platform_engine::testing::await;

// The filter names the kind of file in the application's language (Qt's
// default locale); the dialog adds the patterns.
TEST(RVFilesPickerTest, FilterLabelInTheChosenLanguage) {
  const struct {
    const char* locale;
    QStringList extensions;
    QString label;
  } cases[] = {
      {"en_US", {"pdf"}, "PDF files"},
      {"nl_NL", {"pdf"}, "PDF-bestanden"},
      {"en_US", {"pdf", "png"}, "PDF/PNG files"},
      {"nl_NL", {"pdf", "png"}, "PDF/PNG-bestanden"},
  };
  // The default locale is shared by the whole process, so it is kept here and put back after the
  // loop; otherwise later tests would run in Dutch.
  const QLocale before;
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(c.locale));
    // Extensions are put in upper case and joined with a slash, and the language decides the
    // ending: pdf and png give "PDF/PNG files" or "PDF/PNG-bestanden".
    EXPECT_EQ(RVFilesPicker::filterLabel(c.extensions), c.label) << c.locale;
  }
  QLocale::setDefault(before);
}

TEST(RVFilesPickerTest, ChosenFilesInTheDialogsOrder) {
  QTemporaryDir dir;
  // The names run against the alphabet, c before b, so a picker that sorted its result would fail
  // the order check.
  const QString first = dir.filePath("c.pdf");
  const QString second = dir.filePath("b.pdf");
  {
    // Both files close at the end of this block, which flushes the 120 bytes before the picker
    // asks for the size.
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(120, 'x'));
    QFile g(second);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  }
  FakeChannel dialogs(ch::kFileSelector);
  dialogs.answer(ch::file_selector::kOpenFiles, QCborArray{first, second});
  RVLogCapture log;

  const RVFilesPickerResult result = await(RVFilesPicker::pick({"pdf", "png"}, dir.path()));

  ASSERT_EQ(dialogs.calls().size(), 1u);
  const QCborValue groups = dialogs.calls()[0].argument(ch::file_selector::kAcceptedTypeGroups);
  // The two extensions share one group under one label instead of getting a group each.
  EXPECT_EQ(groups.toArray().size(), 1);
  EXPECT_EQ(groups[0][QString(ch::file_selector::kLabel)].toString(),
            RVFilesPicker::filterLabel({"pdf", "png"}));
  EXPECT_EQ(groups[0][QString(ch::file_selector::kExtensions)].toArray(),
            (QCborArray{"pdf", "png"}));
  EXPECT_EQ(dialogs.calls()[0].argument(ch::args::kInitialDirectory).toString(), dir.path());
  EXPECT_EQ(log.messages("RVFilesPicker", pkg_core::Level::INFO),
            std::vector<std::string>{"RVFilesPicker.pick()"});

  EXPECT_FALSE(result.isEmpty());
  EXPECT_EQ(result.paths(), (QStringList{first, second}));
  const RVPlatformFile& file = result.files[0];
  EXPECT_EQ(file.name, "c.pdf");
  EXPECT_EQ(file.size, 120);
  // The content is not loaded up front; the caller gets it through readStream.
  EXPECT_EQ(file.bytes, nullptr);
  ASSERT_NE(file.readStream, nullptr);
  EXPECT_EQ(file.readStream->readAll(), QByteArray(120, 'x'));
  // A stream can be read once. The second read throws instead of giving empty data that could pass
  // for an empty file.
  EXPECT_THROW(file.readStream->readAll(), std::logic_error);
  EXPECT_EQ(result.files[1].size, 0);
}

// A pipe, a folder, a file gone since the dialog listed it or a dangling
// link among the chosen files has no size to ask for: it is handed on
// unread, for the caller to refuse with its reason, and the other files come
// with it.
TEST(RVFilesPickerTest, ChosenFilesThatAreNoRegularFilesAreHandedOnUnread) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath("x.pdf");
  // Opening a pipe for reading normally blocks until a writer appears, and there is none here, so
  // a picker that opened it would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString folder = dir.filePath("scans.pdf");
  ASSERT_TRUE(QDir().mkpath(folder));
  // This path is never created, which stands in for a file removed after the dialog listed it.
  const QString gone = dir.filePath("gone.pdf");
  const QString dangling = dir.filePath("link.pdf");
  // The link's target is never created, so the link itself exists but leads nowhere.
  ASSERT_TRUE(QFile::link(dir.filePath("moved.pdf"), dangling));
  const QString file = dir.filePath("a.pdf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(7, 'x'));
  }
  FakeChannel dialogs(ch::kFileSelector);
  const QStringList chosen{pipe, folder, gone, dangling, file};
  dialogs.answer(ch::file_selector::kOpenFiles, QCborArray::fromStringList(chosen));
  RVLogCapture log;
  const RVFilesPickerResult result = await(RVFilesPicker::pick({"pdf"}));
  EXPECT_EQ(result.paths(), chosen);
  // The first four are the special cases and report 0; the regular file at index 4 comes last, so
  // its size of 7 shows that they did not stop the pick.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(result.files[i].size, 0) << chosen[i].toStdString();
  EXPECT_EQ(result.files[4].size, 7);
  EXPECT_TRUE(log.messages("RVFilesPicker", pkg_core::Level::SEVERE).empty());
}

TEST(RVFilesPickerTest, CancelledDialogGivesAnEmptyResult) {
  FakeChannel dialogs(ch::kFileSelector);
  dialogs.answer(ch::file_selector::kOpenFiles, QCborArray{});
  const RVFilesPickerResult result = await(RVFilesPicker::pick({"pdf"}));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(result.paths().isEmpty());
  // Without a start folder the argument is left out altogether, not sent as an empty or null
  // value.
  EXPECT_FALSE(dialogs.calls()[0].arguments.toMap().contains(QString(ch::args::kInitialDirectory)));
}

TEST(RVFilesPickerTest, FailuresAreLoggedAndRaised) {
  FakeChannel dialogs(ch::kFileSelector);
  RVLogCapture log;
  dialogs.answer(ch::file_selector::kOpenFiles, MethodResult::error("dialog_failed", "no display"));
  EXPECT_THROW(await(RVFilesPicker::pick({"pdf"})), RVPlatformException);

  // The logged text joins the error's code and message with a colon, so "dialog_failed" and "no
  // display" become "dialog_failed: no display".
  EXPECT_EQ(log.messages("RVFilesPicker", pkg_core::Level::SEVERE),
            std::vector<std::string>{"RVFilesPicker.pick() error: dialog_failed: no display"});
}

TEST(RVDirectoryPickerTest, ChosenCancelledAndFailed) {
  FakeChannel dialogs(ch::kFileSelector);
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue("/home/me/out"));
  const RVDirectoryPickerResult chosen = await(RVDirectoryPicker::pick("/home/me"));
  EXPECT_TRUE(chosen.isNotEmpty());
  EXPECT_EQ(chosen.directory().path(), "/home/me/out");
  EXPECT_EQ(dialogs.calls()[0].argument(ch::args::kInitialDirectory).toString(), "/home/me");

  // A null answer means that the dialog was cancelled, which differs from an answer with an empty
  // path further down.
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue(nullptr));
  const RVDirectoryPickerResult cancelled = await(RVDirectoryPicker::pick());
  EXPECT_TRUE(cancelled.isEmpty());
  EXPECT_FALSE(cancelled.isNotEmpty());
  EXPECT_THROW(cancelled.directory(), std::logic_error);
  // A result built from a null string is empty as well, so isEmpty() alone does not tell whether
  // directory() will throw.
  EXPECT_TRUE(RVDirectoryPickerResult(QString()).isEmpty());
  EXPECT_TRUE(RVDirectoryPickerResult::empty().isEmpty());

  // An empty path stands for the working folder.
  dialogs.answer(ch::file_selector::kGetDirectoryPath, QCborValue(QString("")));
  const RVDirectoryPickerResult here = await(RVDirectoryPicker::pick());
  EXPECT_TRUE(here.isEmpty());
  EXPECT_EQ(here.directory().absolutePath(), QDir::currentPath());
  EXPECT_EQ(RVDirectoryPickerResult(QString()).directory().absolutePath(), QDir::currentPath());

  // Capturing starts only now, so the exact comparison below sees no records from the earlier
  // picks.
  RVLogCapture log;
  dialogs.answer(ch::file_selector::kGetDirectoryPath,
                 MethodResult::error("dialog_failed", "gone"));
  EXPECT_THROW(await(RVDirectoryPicker::pick()), RVPlatformException);
  EXPECT_EQ(log.messages("RVDirectoryPicker", pkg_core::Level::SEVERE),
            std::vector<std::string>{"RVDirectoryPicker.pick() error: dialog_failed: gone"});
}

TEST(RVPlatformFileTest, EqualityHashAndText) {
  RVPlatformFile a{"/a/b/c.pdf", "c.pdf", nullptr, RVByteStream::fromBytes("x"), 120};
  // The copy shares the stream pointer of the first file, which is why the two are equal and have
  // the same hash.
  RVPlatformFile b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  // Streams are compared by identity, not by what they hold, so equal bytes in a new stream make
  // the files differ.
  b.readStream = RVByteStream::fromBytes("x");  // same content, another stream
  EXPECT_NE(a, b);
  const RVPlatformFile dropped{std::nullopt, "", nullptr, nullptr, 0};
  EXPECT_EQ(dropped.toString(),
            "RVPlatformFile(path null, name: , bytes: null, readStream: null, size: 0)");
  // Only the start is compared, up to the part that describes the stream.
  EXPECT_TRUE(
      a.toString().startsWith("RVPlatformFile(path /a/b/c.pdf, name: c.pdf, bytes: null, "));
}

}  // namespace
}  // namespace pkg_core_ui
