// The files the run reads and writes: outputs never replace an input; page
// images stay in this process's folder, which the end never waits for;
// only regular files are read; every page image covers its cell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "held_read.h"
#include "page_images/page_image_deleter.h"
#include "page_images/page_image_failure.h"
#include "page_images/page_image_folder.h"
#include "run/build_runnable.h"
#include "run/input_file.h"
#include "run/output_names.h"
#include "run/page_info_cache.h"
#include "run/stoppable_read.h"

namespace ardentis {
namespace {

namespace fs = std::filesystem;

class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::path(ARDENTIS_BINARY_DIR) / "test-tmp" /
              (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Waits for the state, up to a bound no machine comes near.
bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(OutputNames, InputsAndWrittenOutputsAreTaken) {
  Scratch dir("output-names");
  put(dir.file("a_vantor.pdf"), "an input");
  fs::create_directories(dir.file("sub"));
  const KorvoVantorTextEn en;
  // The input is named through another path to the same file.
  OutputNames names({dir.file("sub/../a_vantor.pdf"), dir.file("a.pdf")});
  std::string line;
  const std::string first = names.reserve(dir.file("a_vantor.pdf"), dir.file("in/a.pdf"), en, line);
  EXPECT_EQ(first, dir.file("a_vantor (2).pdf"));
  EXPECT_EQ(line, dir.file("a_vantor.pdf") + " is an input of this run, so " +
                      dir.file("in/a.pdf") + " goes to: " + first);
  EXPECT_EQ(names.reserve(dir.file("a_vantor.pdf"), dir.file("x/a.pdf"), en, line),
            dir.file("a_vantor (3).pdf"));
  EXPECT_EQ(names.reserve(dir.file("b_vantor.pdf"), dir.file("b.pdf"), en, line),
            dir.file("b_vantor.pdf"));
  EXPECT_EQ(line, "");
  names.reserve(dir.file("b_vantor.pdf"), dir.file("x/b.pdf"), en, line);
  EXPECT_EQ(line, dir.file("b_vantor.pdf") + " was already written by this run, so " +
                      dir.file("x/b.pdf") + " goes to: " + dir.file("b_vantor (2).pdf"));
}

TEST(InputFile, OnlyRegularFilesAreRead) {
  Scratch dir("input-file");
  put(dir.file("a.pdf"), "%PDF");
  ASSERT_EQ(::mkfifo(dir.file("pipe.pdf").c_str(), 0600), 0);
  fs::create_directories(dir.file("folder.pdf"));
  std::vector<std::uint8_t> bytes;
  struct Case {
    const char* name;
    InputState state;
  };
  for (const Case& c : std::vector<Case>{{"a.pdf", InputState::regular},
                                         {"pipe.pdf", InputState::notRegular},
                                         {"folder.pdf", InputState::notRegular},
                                         {"gone.pdf", InputState::missing}}) {
    EXPECT_EQ(inputStateOf(dir.file(c.name)), c.state) << c.name;
    // A pipe without a writer would block a plain open and read for ever.
    EXPECT_EQ(readInputFile(dir.file(c.name), bytes), c.state) << c.name;
  }
  readInputFile(dir.file("a.pdf"), bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "%PDF");
}

// A file is read a step at a time, each step a few hundred KB at most, on
// the caller's thread when nothing can stop it.
TEST(InputFile, AFileIsReadInSmallSteps) {
  Scratch dir("input-steps");
  const std::string text(3 * kReadStepBytes + 5, 'x');
  put(dir.file("a.pdf"), text);
  std::vector<std::size_t> asked;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  std::vector<std::uint8_t> bytes;
  const std::optional<InputState> state = readInputFileUnlessStopped(
      dir.file("a.pdf"), bytes, nullptr, {{}, [&](int fd, void* into, std::size_t most) {
                                            asked.push_back(most);
                                            elsewhere =
                                                elsewhere || std::this_thread::get_id() != caller;
                                            return ::read(fd, into, most);
                                          }});
  ASSERT_EQ(state, InputState::regular);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
  EXPECT_EQ(asked, std::vector<std::size_t>(5, kReadStepBytes));  // 4 with bytes, then the end
  EXPECT_FALSE(elsewhere);
}

// A Stop while the run reads a file on a share that hangs: the run's look
// at the file answers "stopped" while the read is still held, and the read
// left behind reads no further step once it is let go. The next look reads
// the file again.
TEST(PageInfoCache, AStopDuringTheReadOfAFileGoesAtOnce) {
  Scratch dir("input-stop");
  put(dir.file("a.pdf"), std::string(2 * kReadStepBytes, 'x'));
  testing::HeldRead held;
  PageInfoCache infos;
  infos.setRead(held.step());
  std::atomic<bool> stop = false;
  auto look = std::async(std::launch::async, [&] {
    return infos.lookup(dir.file("a.pdf"), [&] { return stop.load(); });
  });
  ASSERT_TRUE(held.awaitHeld());
  stop = true;
  const bool answered = look.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  const bool stillHeld = held.held();
  held.open();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(stillHeld);
  const PageInfoCache::Lookup lookup = look.get();
  EXPECT_TRUE(lookup.stopped);
  EXPECT_EQ(lookup.info, nullptr);
  infos.setRead({});
  EXPECT_TRUE(eventually([&] { return held.ended(); }));
  EXPECT_EQ(held.calls(), 1);
  EXPECT_EQ(infos.parseCount(), 0);
  const PageInfoCache::Lookup again = infos.lookup(dir.file("a.pdf"), [] { return false; });
  EXPECT_FALSE(again.stopped);
  EXPECT_NE(again.info, nullptr);
  EXPECT_EQ(infos.parseCount(), 1);
}

TEST(PageImageFolder, OneFolderPerProcessStaleOnesCleared) {
  Scratch root("image-folders");
  const std::string self = PageImageFolder::folderNameOf(::getpid());
  ASSERT_FALSE(self.empty());
  // A process that ended, our own id with another start time (a reused id),
  // and things that are no process folders (one with an id too large for any).
  fs::create_directories(root.file("999999999-12345"));
  put(root.file("999999999-12345/menu_0.png"), "x");
  const std::string reused = std::to_string(::getpid()) + "-1";
  fs::create_directories(root.file(reused));
  fs::create_directories(root.file("keep"));
  fs::create_directories(root.file("99999999999999999999-1"));
  put(root.file("12-34"), "a file, not a folder");
  std::string own;
  {
    PageImageFolder folder(root.path().string());
    own = folder.path();
    EXPECT_EQ(own, root.file(self));
    std::vector<std::string> left{"12-34", "99999999999999999999-1", "keep", self};
    std::sort(left.begin(), left.end());
    EXPECT_TRUE(eventually([&] { return root.names() == left; }));
    // Another process's folder that still runs stays: the parent of this one.
    const std::string parent = PageImageFolder::folderNameOf(::getppid());
    fs::create_directories(root.file(parent));
    EXPECT_EQ(PageImageFolder::removeStale(root.path().string()), 0);
    EXPECT_TRUE(fs::exists(root.file(parent)));

    put(folder.path() + "/a_0.png", "x");
    put(root.file("keep/b_0.png"), "x");
    EXPECT_TRUE(folder.owns(folder.path() + "/a_0.png"));
    EXPECT_FALSE(folder.owns(root.file("keep/b_0.png")));
    EXPECT_EQ(folder.remove({folder.path() + "/a_0.png", root.file("keep/b_0.png"), ""}), 1);
    EXPECT_TRUE(fs::exists(root.file("keep/b_0.png")));
    put(folder.path() + "/c_0.png", "x");
    put(folder.path() + "/d_0.png", "x");
    // A removal cut short at an earlier end is cleared at the next start.
    fs::create_directories(root.file("gone-999999999-12345"));
    put(root.file("gone-999999999-12345/e_0.png"), "x");
    EXPECT_EQ(PageImageFolder::removeStale(root.path().string()), 1);
    EXPECT_FALSE(fs::exists(root.file("gone-999999999-12345")));
  }
  // Out of its place at the end; its files go apart from the program.
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(eventually([&] { return !fs::exists(root.file("gone-" + self)); }));
  std::vector<std::string> left{"12-34", "99999999999999999999-1", "keep",
                                PageImageFolder::folderNameOf(::getppid())};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(root.names(), left);
}

// A removal of stale folders held behind a gate: opens once `open` is set;
// counts the calls, and those made on the thread given.
class GatedRemoval {
 public:
  explicit GatedRemoval(std::thread::id caller) : caller_(caller) {}
  PageImageFolder::Remove remove() {
    return [this](const std::string& path) {
      std::unique_lock lock(mutex_);
      ++calls_;
      // On the caller's thread nothing may wait: counted, then done.
      if (std::this_thread::get_id() == caller_) {
        ++onCaller_;
      } else {
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
      }
      lock.unlock();
      std::error_code error;
      fs::remove(path, error);
      return error;
    };
  }
  bool awaitHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return calls_ > 0; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int onCaller() {
    std::lock_guard lock(mutex_);
    return onCaller_;
  }

 private:
  std::thread::id caller_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int calls_ = 0;
  int onCaller_ = 0;
};

// A program killed with thousands of page images, and a removal cut short:
// the next start has its own folder at once and clears them away from the
// caller's (the window's) thread, renamed aside first.
TEST(PageImageFolder, StaleFoldersAreClearedAwayFromTheCallersThread) {
  Scratch root("stale-away");
  constexpr int kImages = 3000;
  fs::create_directories(root.file("999999999-12345"));
  for (int i = 0; i < kImages; ++i) put(root.file("999999999-12345/p_" + std::to_string(i)), "");
  fs::create_directories(root.file("gone-999999998-7"));
  put(root.file("gone-999999998-7/q_0.png"), "x");
  const std::string self = PageImageFolder::folderNameOf(::getpid());
  GatedRemoval gate(std::this_thread::get_id());
  {
    PageImageFolder folder(root.path().string(), gate.remove());
    EXPECT_EQ(gate.onCaller(), 0);
    EXPECT_TRUE(fs::is_directory(folder.path()));
    ASSERT_TRUE(gate.awaitHeld());
    // Held: the stale folder's name is free already.
    std::vector<std::string> held{"gone-999999998-7", "gone-999999999-12345", self};
    std::sort(held.begin(), held.end());
    EXPECT_EQ(root.names(), held);
    gate.open();
    EXPECT_TRUE(eventually([&] { return root.names() == std::vector<std::string>{self}; }));
    // Every image, each folder.
    EXPECT_EQ(gate.calls(), kImages + 1 + 2);
  }
  EXPECT_EQ(gate.onCaller(), 0);
}

// A start on a disk that a killed program's images fill: those are removed
// on the caller's thread only until its folder can be made, the rest away
// from it. With nothing to clear, the failure names the folder and the
// system's reason.
TEST(PageImageFolder, AFullDiskIsClearedOfStaleImagesUntilTheFolderCanBeMade) {
  Scratch root("stale-full");
  constexpr int kImages = 20;
  fs::create_directories(root.file("999999999-12345"));
  for (int i = 0; i < kImages; ++i) put(root.file("999999999-12345/p_" + std::to_string(i)), "");
  const std::string self = PageImageFolder::folderNameOf(::getpid());
  GatedRemoval gate(std::this_thread::get_id());
  // Room for a folder once three images are gone.
  const auto full = [&](const std::string& path) {
    if (gate.calls() < 3) return ENOSPC;
    return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
  };
  {
    PageImageFolder folder(root.path().string(), gate.remove(), full);
    EXPECT_TRUE(fs::is_directory(folder.path()));
    EXPECT_EQ(gate.onCaller(), 3);
    gate.open();
    EXPECT_TRUE(eventually([&] { return root.names() == std::vector<std::string>{self}; }));
    EXPECT_EQ(gate.calls(), kImages + 1);
  }
  EXPECT_EQ(gate.onCaller(), 3);

  try {
    PageImageFolder folder(root.path().string(), {}, [](const std::string&) { return ENOSPC; });
    ADD_FAILURE() << "made " << folder.path();
  } catch (const PageImageFailure& e) {
    EXPECT_EQ(e.problem().kind, PageImageProblemKind::folderNotCreated);
    EXPECT_EQ(e.problem().figures, std::vector<std::int64_t>{ENOSPC});
    EXPECT_EQ(e.problem().path, root.file(self));
  }
}

// Told to stop (the end) during a removal: the rest is handed back, named
// aside, for the end to remove apart.
TEST(PageImageFolder, AStaleRemovalToldToStopHandsBackWhatIsLeft) {
  Scratch root("stale-stop");
  for (const char* name : {"999999999-12345", "999999998-7"}) {
    fs::create_directories(root.file(name));
    put(root.file(std::string(name) + "/p_0.png"), "x");
    put(root.file(std::string(name) + "/p_1.png"), "x");
  }
  std::atomic<bool> stop = false;
  int calls = 0;
  std::vector<std::string> left;
  const int removed = PageImageFolder::removeStale(
      root.path().string(),
      [&](const std::string&) {
        ++calls;
        stop = true;
        return std::error_code();
      },
      &stop, &left);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(calls, 1);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{root.file("gone-999999998-7"),
                                            root.file("gone-999999999-12345")}));
}

// Another program starts while the removal is under way and takes the same
// folders, renamed aside, for stale: between them everything goes, and
// neither trips over what the other removed.
TEST(PageImageFolder, TwoStartsClearingTheSameStaleFoldersLeaveNothing) {
  Scratch root("stale-twice");
  for (const char* name : {"999999999-12345", "999999998-7"}) {
    fs::create_directories(root.file(name));
    for (int i = 0; i < 20; ++i) put(root.file(std::string(name) + "/p_" + std::to_string(i)), "");
  }
  int other = -1;
  const int removed =
      PageImageFolder::removeStale(root.path().string(), [&](const std::string& path) {
        if (other < 0) other = PageImageFolder::removeStale(root.path().string());
        std::error_code error;
        fs::remove(path, error);
        return error;
      });
  EXPECT_EQ(other, 2);
  EXPECT_EQ(removed, 2);
  EXPECT_TRUE(root.names().empty());
}

// The end comes while the stale removal is held: nothing is left behind,
// what the thread did not remove goes apart with the program's own folder.
TEST(PageImageFolder, AnEndDuringTheStaleRemovalLeavesNothingBehind) {
  Scratch root("stale-end");
  fs::create_directories(root.file("999999999-12345"));
  for (int i = 0; i < 50; ++i) put(root.file("999999999-12345/p_" + std::to_string(i)), "");
  GatedRemoval gate(std::this_thread::get_id());
  auto folder = std::make_unique<PageImageFolder>(root.path().string(), gate.remove());
  ASSERT_TRUE(gate.awaitHeld());
  std::thread end([&] { folder.reset(); });
  gate.open();
  end.join();
  EXPECT_TRUE(eventually([&] { return root.names().empty(); }));
}

// A deleter that is abandoned (as at the end, when the whole folder goes)
// finishes the image in hand and deletes nothing after it, however much was
// handed in: a slow disk never holds the end.
TEST(PageImageDeleter, AbandonedItDeletesNothingAfterTheImageInHand) {
  Scratch root("abandoned-deleter");
  PageImageFolder folder(root.path().string(), PageImageFolder::Existing{});
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> unlinked;
  bool open = false;
  PageImageDeleter deleter(folder, [&](const std::string& path) {
    std::unique_lock lock(mutex);
    unlinked.push_back(fs::path(path).filename().string());
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    return std::error_code();
  });
  deleter.remove({root.file("a_0.png"), root.file("b_0.png")});
  deleter.remove({root.file("c_0.png")});
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return !unlinked.empty(); }));
  }
  deleter.abandon();
  deleter.remove({root.file("d_0.png")});
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  deleter.drain();
  std::lock_guard lock(mutex);
  EXPECT_EQ(unlinked, std::vector<std::string>{"a_0.png"});
}

TEST(CellTurn, EveryImageCoversItsCell) {
  const SheetFormat& a5 = findFormat(148, 210);     // turned
  const SheetFormat& strook = findFormat(210, 50);  // not turned
  struct Case {
    const SheetFormat& format;
    int rotate;
    int turn;
  };
  const std::vector<Case> cases = {
      {a5, 0, 90},    {a5, 90, 0},      {a5, 180, -90},   {a5, 270, 0},
      {strook, 0, 0}, {strook, 90, 90}, {strook, 180, 0}, {strook, 270, -90},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extraTurnOf(c.format, c.rotate), c.turn) << c.format.name << " " << c.rotate;
  }
}

}  // namespace
}  // namespace ardentis
