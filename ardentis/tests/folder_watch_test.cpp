/*
 * Drives FolderWatch against real directories in a temporary tree. The answer right after follow()
 * is checked without waiting, while later changes on disk are awaited through waitUntil, which
 * pumps the Qt event loop so that notices can arrive. The first test walks one tree through
 * dependent steps and counts the signals; the second switches the followed path.
 */
#include "widgets/folder_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ardentis {
namespace {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds; false when the time runs out.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns as soon as nothing is pending, so without this pause the loop would
    // spin at full speed.
    QThread::msleep(2);
  }
  return true;
}

// The followed folder is <work>/a/b/out; each step changes something on its
// way, outside the watch, and the watch follows without being asked again.
TEST(FolderWatch, FollowsTheFolderWhateverIsRenamedOrRemovedOnItsWay) {
  QTemporaryDir top;
  ASSERT_TRUE(top.isValid());
  // One level below the temporary directory, so that "work" itself can be renamed and still be
  // deleted with it.
  const fs::path work = fs::path(top.path().toStdString()) / "work";
  const fs::path out = work / "a" / "b" / "out";
  fs::create_directories(out);

  FolderWatch watch;
  std::vector<bool> told;
  QObject::connect(&watch, &FolderWatch::existsChanged,
                   [&](bool exists) { told.push_back(exists); });
  watch.follow(QString::fromStdString(out.string()));
  EXPECT_TRUE(watch.exists());

  struct Step {
    const char* name;
    std::function<void()> change;
    bool exists;
  };
  // Order matters: each step starts from the tree the one before left. The expected state
  // alternates false, true, so every step is a real change; one that kept the state would pass the
  // wait at once and then fail the count.
  const std::vector<Step> steps = {
      {"the folder renamed away", [&] { fs::rename(out, work / "a" / "b" / "old"); }, false},
      {"and back", [&] { fs::rename(work / "a" / "b" / "old", out); }, true},
      {"its parent renamed away", [&] { fs::rename(work / "a" / "b", work / "a" / "c"); }, false},
      {"and back", [&] { fs::rename(work / "a" / "c", work / "a" / "b"); }, true},
      {"a folder two above renamed away", [&] { fs::rename(work / "a", work / "z"); }, false},
      {"and back", [&] { fs::rename(work / "z", work / "a"); }, true},
      {"a folder three above renamed away", [&] { fs::rename(work, work.string() + " moved"); },
       false},
      {"and back", [&] { fs::rename(work.string() + " moved", work); }, true},
      {"a folder above removed with it", [&] { fs::remove_all(work / "a"); }, false},
      {"made again, level by level", [&] { fs::create_directories(out); }, true},
      {"a folder above replaced by a file",
       [&] {
         fs::remove_all(work / "a" / "b");
         std::FILE* f = std::fopen((work / "a" / "b").c_str(), "w");
         if (f != nullptr) std::fclose(f);
       },
       false},
      {"and by a folder again",
       [&] {
         // The file has to go first: create_directories throws when a regular file stands in the
         // path.
         fs::remove(work / "a" / "b");
         fs::create_directories(out);
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Counted per step, so a signal sent by follow() itself does not matter.
    const std::size_t before = told.size();
    step.change();
    ASSERT_TRUE(waitUntil([&] { return watch.exists() == step.exists; }));
    // Told once, with the news.
    ASSERT_EQ(told.size(), before + 1);
    EXPECT_EQ(told.back(), step.exists);
  }
}

// Following another folder, or none, looks at once and leaves the old one.
TEST(FolderWatch, FollowingAnotherFolderOrNoneLooksAtOnce) {
  QTemporaryDir top;
  ASSERT_TRUE(top.isValid());
  const fs::path there = fs::path(top.path().toStdString()) / "there";
  const fs::path missing = fs::path(top.path().toStdString()) / "missing" / "out";
  fs::create_directories(there);

  FolderWatch watch;
  EXPECT_FALSE(watch.exists());
  watch.follow(QString::fromStdString(there.string()));
  EXPECT_TRUE(watch.exists());
  watch.follow(QString::fromStdString(missing.string()));
  EXPECT_FALSE(watch.exists());
  // Made after it was followed, two levels at once: seen.
  fs::create_directories(missing);
  EXPECT_TRUE(waitUntil([&] { return watch.exists(); }));
  // The folder made above is still on disk, so false here comes from following nothing.
  watch.follow(std::nullopt);
  EXPECT_FALSE(watch.exists());
}

}  // namespace
}  // namespace ardentis
