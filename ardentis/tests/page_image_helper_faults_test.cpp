// Files that go wrong in the page-image helpers cost only themselves; every
// file is told once, with its true reason, on either road.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "imposition_test_support.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_job.h"
#include "page_images/page_image_renderer.h"
#include "pkg_core/usable_machine.h"
#include "run/page_image_cache.h"
#include "texts/korvo_vantor_text.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;
using impose_fixtures::pagesMm;
using namespace std::chrono_literals;
using Kind = PageImageProblemKind;

std::string fake(const char* mode) {
  return std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-" + mode;
}

PageImageCalls helpersOf(const std::string& program, int count) {
  PageImageCalls calls;
  calls.helpers.program = program;
  calls.helpers.count = count;
  return calls;
}

// A PDF whose bytes carry `marker` (a comment after its end) for the fakes.
std::string markedFixture(const TempFolder& folder, const std::string& name, int pages,
                          const std::string& marker) {
  const std::string path = folder.file(name);
  impose_fixtures::writeFile(path, impose_fixtures::makePdf(pagesMm(pages, 100, 100)) + marker);
  return path;
}

// Every page of the file has its image, on disk, and nothing is missing.
void expectEveryPage(const PageImagesOfFile& made, std::size_t pages, const std::string& what) {
  EXPECT_FALSE(made.error.has_value()) << what;
  EXPECT_TRUE(made.losses.empty()) << what;
  EXPECT_TRUE(made.pageFailures.empty()) << what;
  ASSERT_EQ(made.images.size(), pages) << what;
  for (std::size_t p = 0; p < pages; ++p) {
    EXPECT_NE(made.images[p], "") << what << " page " << p + 1;
    EXPECT_TRUE(std::filesystem::is_regular_file(made.images[p])) << what << " page " << p + 1;
  }
}

std::string reasonOf(const PageImageProblem& problem) {
  return lookupKorvoVantorText("en")->pageImageReason(problem);
}

// The names of the files directly in `folder`.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A helper that refused a file holds none: the pages of the file it held
// before go to a helper that holds it. The fake holds what it opened last,
// takes long over a file marked slow (so the next file is counted and waits
// for its name) and refuses one marked so; the real helper refuses a file
// the rasteriser cannot open.
TEST(PageImageHelperFaults, ARefusedFileCostsOnlyItself) {
  TempFolder folder("faults-refused");
  const std::string slow = markedFixture(folder, "slow.pdf", 1, "%slow-open\n");
  const std::string good = writeFixture(folder, "good.pdf", pagesMm(10, 100, 100));
  const std::string refused = markedFixture(folder, "refused.pdf", 1, "%refuse-at-open\n");
  struct Case {
    std::string program;
    std::vector<std::string> files;
    std::size_t good;  // the place of the good file
  };
  const Case cases[] = {
      {fake("refuse"), {slow, good, refused}, 1},
      {fake("refuse"), {good, refused, good}, 0},
  };
  for (const Case& c : cases) {
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    const auto made = makePageImages(c.files, images, names, helpersOf(c.program, 2));
    ASSERT_EQ(made.size(), c.files.size()) << c.program;
    expectEveryPage(made[c.good], 10, c.program);
    for (const PageImagesOfFile& file : made) {
      if (file.file != refused) continue;
      ASSERT_TRUE(file.error.has_value());
      EXPECT_EQ(file.error->kind, Kind::invalidFileFormat) << reasonOf(*file.error);
    }
  }
}

// When no helper can take the files, the program makes those not yet told
// (and only those): each file once, in order, and the line says why truly.
TEST(PageImageHelperFaults, EveryFileIsToldOnceOnEitherRoad) {
  TempFolder folder("faults-once");
  const std::string plain = writeFixture(folder, "plain.pdf", pagesMm(1, 100, 100));
  const std::string locked = folder.file("locked.pdf");
  ASSERT_EQ(runTool({"qpdf", "--encrypt", "secret", "owner", "256", "--", plain, locked}), 0);
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(2, 100, 100));
  const std::string b = writeFixture(folder, "b.pdf", pagesMm(3, 100, 100));
  struct Case {
    std::string program;
    PageImageProblem why;
  };
  const Case cases[] = {
      // Closes its channel and takes its time to end with code 3: that is
      // what the line says, not the kill that would end it otherwise.
      {fake("exit"), {Kind::helperExited, {3}}},
      {folder.file("no-helper"),
       {Kind::helperNotStarted, {}, std::strerror(ENOENT), folder.file("no-helper")}},
  };
  for (const Case& c : cases) {
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    PageImageCalls calls = helpersOf(c.program, 2);
    std::vector<std::string> told;
    std::vector<PageImageProblem> whys;
    calls.onFile = [&](const PageImagesOfFile& f) {
      told.push_back(f.file);
      EXPECT_EQ(f.place, told.size() - 1);
    };
    calls.onInProcess = [&](InProcessReason reason, const PageImageProblem& why) {
      EXPECT_EQ(reason, InProcessReason::helperDidNotStart);
      whys.push_back(why);
    };
    const auto made = makePageImages({locked, a, b}, images, names, calls);
    EXPECT_EQ(told, (std::vector<std::string>{locked, a, b})) << c.program;
    ASSERT_EQ(whys.size(), 1u) << c.program;
    EXPECT_EQ(whys[0], c.why) << reasonOf(whys[0]);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(made[0].needsPassword());
    expectEveryPage(made[1], 2, c.program);
    expectEveryPage(made[2], 3, c.program);
    EXPECT_EQ(made[2].images[0], images.path() + "/b_0.png");
  }
}

// Files that crash the helper when it opens them are lost one by one, with
// their line; the good files after them are made, by new helpers or, once
// none can be started, in the program.
TEST(PageImageHelperFaults, FilesThatCrashHelpersAtOpenSinkOnlyThemselves) {
  TempFolder folder("faults-crash-open");
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) {
    files.push_back(
        markedFixture(folder, "bad" + std::to_string(i) + ".pdf", 1, "%crash-at-open\n"));
  }
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(3, 100, 100));
  const std::string b = writeFixture(folder, "b.pdf", pagesMm(2, 100, 100));
  files.push_back(a);
  files.push_back(b);
  {
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    bool inProcess = false;
    PageImageCalls calls = helpersOf(fake("crashopen"), 3);
    calls.onInProcess = [&](InProcessReason, const PageImageProblem&) { inProcess = true; };
    const auto made = makePageImages(files, images, names, calls);
    ASSERT_EQ(made.size(), 42u);
    for (std::size_t i = 0; i < 40; ++i) {
      ASSERT_TRUE(made[i].error.has_value()) << i;
      EXPECT_EQ(made[i].error->kind, Kind::helperCrashed) << reasonOf(*made[i].error);
    }
    expectEveryPage(made[40], 3, "a");
    expectEveryPage(made[41], 2, "b");
    EXPECT_FALSE(inProcess);
  }
  // The helper program goes away after the first file: no helper can be
  // started for the rest, which the program makes itself.
  const std::string program = folder.file("crash-helper");
  std::filesystem::copy_file(fake("crashopen"), program);
  PageImageFolder images(folder.file("images-2"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(program, 1);
  std::vector<PageImageProblem> whys;
  calls.onFile = [&](const PageImagesOfFile&) { std::filesystem::remove(program); };
  calls.onInProcess = [&](InProcessReason, const PageImageProblem& why) { whys.push_back(why); };
  const auto made = makePageImages({files[0], a, b}, images, names, calls);
  ASSERT_EQ(made.size(), 3u);
  ASSERT_TRUE(made[0].error.has_value());
  EXPECT_EQ(made[0].error->kind, Kind::helperCrashed);
  expectEveryPage(made[1], 3, "a here");
  expectEveryPage(made[2], 2, "b here");
  ASSERT_EQ(whys.size(), 1u);
  EXPECT_EQ(whys[0].kind, Kind::helperNotStarted) << reasonOf(whys[0]);
  endPageImageHelpers();
}

// Helpers map the program's sealed copy of the file read-only instead of
// copying it; a file larger than they may take is made in the program.
TEST(PageImageHelperFaults, HelpersMapTheSealedFileAndALargeOneIsMadeHere) {
  TempFolder folder("faults-memory");
  // 100 MB of a comment: the file is large, its pages small.
  std::string bytes = impose_fixtures::makePdf(pagesMm(3, 100, 100));
  const std::string padding = "\n%" + std::string(100 << 20, 'x') + "\n";
  bytes.insert(bytes.find("%%EOF"), padding);
  const std::string large = folder.file("large.pdf");
  impose_fixtures::writeFile(large, bytes);
  const std::string small = writeFixture(folder, "small.pdf", pagesMm(2, 100, 100));

  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(ARDENTIS_PAGE_HELPER, 2);
  std::size_t mappedOnce = 0, copied = 0;
  calls.onPage = [&](int file, int, int) {
    if (file != 0) return;
    std::error_code error;
    // Only this process's helpers: other test trees may run theirs meanwhile.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line) || line.find("(ardentis-page-") == std::string::npos) continue;
      const auto close = line.rfind(')');
      char state = 0;
      long parent = 0;
      if (close == std::string::npos ||
          std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2 ||
          parent != ::getpid()) {
        continue;
      }
      std::ifstream maps(entry.path() / "maps");
      for (std::string map; std::getline(maps, map);) {
        if (map.find("memfd:ardentis-page-source") == std::string::npos) continue;
        // Read-only and shared: the program's one copy.
        if (map.find(" r--s ") != std::string::npos) ++mappedOnce;
      }
      std::ifstream status(entry.path() / "status");
      for (std::string field; std::getline(status, field);) {
        if (field.rfind("RssAnon:", 0) == 0 && std::stoull(field.substr(8)) * 1024 > padding.size())
          ++copied;
      }
    }
  };
  auto made = makePageImages({large, small}, images, names, calls);
  ASSERT_EQ(made.size(), 2u);
  expectEveryPage(made[0], 3, "large in helpers");
  expectEveryPage(made[1], 2, "small in helpers");
  EXPECT_GT(mappedOnce, 0u);
  EXPECT_EQ(copied, 0u);

  // Helpers that may take 190 MB together take files of up to 95 MB. The
  // line for the large file comes in the files' order, after the lines of
  // the files before it.
  calls.onPage = {};
  std::vector<std::pair<InProcessReason, PageImageProblem>> said;
  std::vector<std::string> order;
  calls.onInProcess = [&](InProcessReason reason, const PageImageProblem& why) {
    said.emplace_back(reason, why);
    order.push_back("here " + why.path);
  };
  calls.onFile = [&](const PageImagesOfFile& file) { order.push_back(file.file); };
  calls.helpers.memoryCap = std::size_t{190} << 20;
  made = makePageImages({small, large, small}, images, names, calls);
  ASSERT_EQ(made.size(), 3u);
  expectEveryPage(made[0], 2, "small in helpers");
  expectEveryPage(made[1], 3, "large here");
  expectEveryPage(made[2], 2, "small again in helpers");
  EXPECT_EQ(order, (std::vector<std::string>{small, "here " + large, large, small}));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].first, InProcessReason::tooLargeForHelpers);
  EXPECT_EQ(said[0].second,
            PageImageProblem(Kind::tooLargeForHelpers,
                             {static_cast<std::int64_t>(bytes.size()), std::int64_t{95} << 20}, "",
                             large));
  EXPECT_EQ(lookupKorvoVantorText("en")->pagesMadeHere(said[0].second),
            "Page images are made in the program itself: " + large +
                " has 100 MB, more than the page renderers take (95 MB)");
  endPageImageHelpers();
}

// The helpers' own memory has half the cap, for them together. The first
// two leaking helpers each keep 60% of it from their first page on and hold
// that page until the other has ended: one alone stays under the cap, two
// pass it together and stay past it until the program ends one, however
// fast the machine runs. The one ended has the most memory, a leaking one
// busy with its first page: that page alone is lost, for the cap. A cap per
// helper would let 2 x it through, and both pages would wait out the time.
TEST(PageImageHelperFaults, OneMemoryCapHoldsForAllHelpers) {
  TempFolder folder("faults-cap");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(8, 100, 100));
  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(fake("leak"), 2);
  calls.helpers.memoryCap = std::size_t{600} << 20;  // each leaking helper keeps 180 MB
  const auto made = makePageImages({a}, images, names, calls);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0].error.has_value());
  EXPECT_TRUE(made[0].pageFailures.empty());
  ASSERT_EQ(made[0].losses.size(), 1u);
  EXPECT_EQ(made[0].losses[0].pages.size(), 1u);
  EXPECT_EQ(made[0].losses[0].why, PageImageProblem(Kind::helperMemory, {300}))
      << reasonOf(made[0].losses[0].why);
  ASSERT_EQ(made[0].images.size(), 8u);
  EXPECT_EQ(std::count(made[0].images.begin(), made[0].images.end(), ""), 1);
  endPageImageHelpers();
}

// The program's sealed copies of the files are its own memory: a file is
// sealed only when it fits beside those held (else it waits for one to
// end), so they never pass the cap and never cost a helper its page or
// file. Three helpers each opening a 90 MB file at once would hold 270 MB
// under a cap of 200.
TEST(PageImageHelperFaults, TheProgramsCopiesOfTheFilesCostNoHelperItsPage) {
  TempFolder folder("faults-copies");
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    std::string bytes = impose_fixtures::makePdf(pagesMm(2, 100, 100)) + "%slow-open\n";
    bytes.insert(bytes.find("%%EOF"), "\n%" + std::string(90 << 20, 'x') + "\n");
    files.push_back(folder.file("large" + std::to_string(i) + ".pdf"));
    impose_fixtures::writeFile(files.back(), bytes);
  }
  files.push_back(writeFixture(folder, "small.pdf", pagesMm(1, 100, 100)));
  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(fake("refuse"), 3);
  calls.helpers.memoryCap = std::size_t{200} << 20;
  // The bytes of the program's memory files, whenever a page is done.
  std::uintmax_t mostHeld = 0;
  calls.onPage = [&](int, int, int) {
    std::uintmax_t held = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string link = std::filesystem::read_symlink(entry.path(), error).string();
      if (link.find("memfd:ardentis-page-source") == std::string::npos) continue;
      const auto size = std::filesystem::file_size(entry.path(), error);
      if (!error) held += size;
    }
    mostHeld = std::max(mostHeld, held);
  };
  const auto made = makePageImages(files, images, names, calls);
  ASSERT_EQ(made.size(), files.size());
  for (std::size_t i = 0; i < 3; ++i) expectEveryPage(made[i], 2, files[i]);
  expectEveryPage(made[3], 1, "small");
  EXPECT_GT(mostHeld, std::uintmax_t{90} << 20);
  EXPECT_LE(mostHeld, std::uintmax_t{100} << 20);  // half the cap: the room for files
  endPageImageHelpers();
}

TEST(PageImageHelperFaults, TheHelpersFollowTheCpusTheProcessMayUse) {
  // Under an affinity of two CPUs: no helpers by default, and the line says 2.
  if (pkg_core::usableCpus() >= 2) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(0, &set);
      CPU_SET(1, &set);
      bool ok = ::sched_setaffinity(0, sizeof set, &set) == 0 && pkg_core::usableCpus() == 2 &&
                pageImageHelperCount({}) == -1;
      // The run's image threads follow the same count.
      const auto threads = [] {
        const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
        return std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks));
      };
      const auto before = threads();
      {
        PageImageCache cache;
        ok = ok && threads() - before == 2;
      }
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The default count: none below 4 usable CPUs, else one per CPU up to the most.
  PageImageHelperSettings settings;
  const int cpus = pkg_core::usableCpus();
  EXPECT_EQ(pageImageHelperCount(settings),
            cpus < kPageImageHelpersFromCpus ? -1 : std::min(cpus, kMostPageImageHelpers));
  settings.count = 3;
  EXPECT_EQ(pageImageHelperCount(settings), 3);

  // CPU quotas and memory limits of a cgroup and its parents, v1 and v2.
  TempFolder root("faults-cgroup");
  auto put = [&](const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root.file(file)).parent_path());
    std::ofstream(root.file(file)) << text;
  };
  put("a/cpu.max", "max 100000\n");
  put("a/b/cpu.max", "250000 100000\n");
  put("a/memory.max", "1073741824\n");
  put("a/b/memory.max", "max\n");
  put("cpu,cpuacct/x/cpu.cfs_quota_us", "150000\n");
  put("cpu,cpuacct/x/cpu.cfs_period_us", "100000\n");
  put("cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  put("cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  put("memory/y/memory.limit_in_bytes", "9223372036854771712\n");
  put("memory/memory.limit_in_bytes", "2147483648\n");
  struct Case {
    std::string cgroup;
    int cpus;
    std::uint64_t memory;
  };
  const Case cases[] = {
      {"0::/a/b\n", 3, std::uint64_t{1} << 30},
      {"0::/a\n", 0, std::uint64_t{1} << 30},
      {"2:cpu,cpuacct:/x\n4:memory:/y\n0::/\n", 2, std::uint64_t{2} << 30},
      {"0::/nowhere\n", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pkg_core::cgroupCpuQuota(c.cgroup, root.path().string()), c.cpus) << c.cgroup;
    EXPECT_EQ(pkg_core::cgroupMemoryLimit(c.cgroup, root.path().string()), c.memory) << c.cgroup;
  }
}

// Answers a helper has no right to give: each costs only its page, and
// leaves nothing behind in the program or the folder.
TEST(PageImageHelperFaults, WhatAHelperLeavesIsCheckedAndCleared) {
  TempFolder folder("faults-answers");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(3, 100, 100));
  auto nullsOpen = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) == "/dev/null") ++count;
    }
    return count;
  };
  struct Case {
    const char* mode;
    bool lost;  // else failed
    Kind kind;
  };
  const Case cases[] = {
      // A descriptor with the answer: garbage, and closed.
      {"fd", true, Kind::helperGarbage},
      // "Done" without the image on disk.
      {"lie", false, Kind::imageNotWritten},
      // Killed while writing: its temporary file goes too.
      {"partial", true, Kind::helperCrashed},
  };
  for (const Case& c : cases) {
    PageImageFolder images(folder.file(std::string("images-") + c.mode));
    PageImageNames names;
    const int nulls = nullsOpen();
    const auto made = makePageImages({a}, images, names, helpersOf(fake(c.mode), 1));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].images, (std::vector<std::string>{images.path() + "/a_0.png", "",
                                                        images.path() + "/a_2.png"}))
        << c.mode;
    if (c.lost) {
      ASSERT_EQ(made[0].losses.size(), 1u) << c.mode;
      EXPECT_EQ(made[0].losses[0].pages, std::vector<int>{1});
      EXPECT_EQ(made[0].losses[0].why.kind, c.kind) << reasonOf(made[0].losses[0].why);
    } else {
      ASSERT_EQ(made[0].pageFailures.size(), 1u) << c.mode;
      EXPECT_EQ(made[0].pageFailures[0].second,
                PageImageProblem(c.kind, {}, "", images.path() + "/a_1.png"));
    }
    EXPECT_EQ(namesIn(images.path()), (std::vector<std::string>{"a_0.png", "a_2.png"})) << c.mode;
    EXPECT_EQ(nullsOpen(), nulls) << c.mode;
  }
  endPageImageHelpers();
}

// No helper can write into the memory file the others read: it is sealed
// before any helper can reach the program's descriptors.
TEST(PageImageHelperFaults, NoHelperReachesTheMemoryFileBeforeItIsSealed) {
  TempFolder folder("faults-tamper");
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) {
    std::string bytes = impose_fixtures::makePdf(pagesMm(1, 100, 100));
    bytes.insert(bytes.find("%%EOF"), "\n%" + std::string(8 << 20, 'x') + "\n");
    files.push_back(folder.file("f" + std::to_string(i) + ".pdf"));
    impose_fixtures::writeFile(files.back(), bytes);
  }
  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  const auto made = makePageImages(files, images, names, helpersOf(fake("tamper"), 2));
  ASSERT_EQ(made.size(), files.size());
  EXPECT_TRUE(std::filesystem::exists(images.path() + "/tried"));
  EXPECT_FALSE(std::filesystem::exists(images.path() + "/tampered"));
  endPageImageHelpers();
}

// Folders in the private root whose names do not parse as a process's are
// left alone, and the program still starts; a stale folder of ours goes.
TEST(PageImageHelperFaults, FolderNamesThatDoNotParseAreLeftAlone) {
  TempFolder root("faults-folders");
  const std::vector<std::string> alien = {"99999999999999999999-1", "12-99999999999999999999x",
                                          "-1", "7-", "notes"};
  for (const std::string& name : alien) std::filesystem::create_directories(root.file(name));
  // A process id far past any the system gives, so no process runs under it.
  std::filesystem::create_directories(root.file("2147483646-1"));
  std::unique_ptr<PageImageFolder> images;
  ASSERT_NO_THROW(images = std::make_unique<PageImageFolder>(root.path().string()));
  for (const std::string& name : alien) {
    EXPECT_TRUE(std::filesystem::is_directory(root.file(name))) << name;
  }
  // Removed away from the caller: waited for, up to a bound no machine nears.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::filesystem::exists(root.file("gone-2147483646-1")) ||
         std::filesystem::exists(root.file("2147483646-1"))) {
    if (std::chrono::steady_clock::now() > until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(std::filesystem::exists(root.file("2147483646-1")));
  EXPECT_FALSE(std::filesystem::exists(root.file("gone-2147483646-1")));
  EXPECT_TRUE(std::filesystem::is_directory(images->path()));
}

// A kept helper that dies while it waits is reaped (and replaced) at once.
TEST(PageImageHelperFaults, AHelperKilledWhileIdleIsReapedAtOnce) {
  TempFolder folder("faults-idle");
  PageImageFolder images(folder.file("images"));
  PageImageHelperSettings settings;
  settings.program = ARDENTIS_PAGE_HELPER;
  settings.count = 2;
  warmPageImageHelpers(images, settings);
  ASSERT_TRUE(pageImageHelpersReady(settings, 30s));
  const std::vector<pid_t> kept = PageImageHelperPool::shared().kept();
  ASSERT_EQ(kept.size(), 2u);
  ::kill(kept[0], SIGKILL);
  bool reaped = false;
  for (int i = 0; i < 250 && !reaped; ++i) {
    std::this_thread::sleep_for(20ms);
    // A zombie keeps its /proc entry until it is reaped.
    reaped = !std::filesystem::exists("/proc/" + std::to_string(kept[0]));
  }
  EXPECT_TRUE(reaped);
  ASSERT_TRUE(pageImageHelpersReady(settings, 30s));
  const std::vector<pid_t> now = PageImageHelperPool::shared().kept();
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(std::count(now.begin(), now.end(), kept[0]), 0);
  endPageImageHelpers();
}

// The lines a file holds (0 when it is missing).
std::size_t linesIn(const std::string& path) {
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// How often the pool's thread has slept and woken (its voluntary context
// switches); -1 when it is not found.
long poolThreadWakes() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "page-helpers") continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
  }
  return -1;
}

// A helper that ends at start, as one of a broken install does (a library
// missing: exit code 127), is started a few times while the program waits,
// then not again before the next batch, and the window sleeps meanwhile.
// That batch makes the pages in the program and says why truly.
TEST(PageImageHelperFaults, AHelperThatEndsAtStartIsTriedAFewTimesThenLeftUntilTheNextBatch) {
  TempFolder folder("faults-restarts");
  const std::string starts = folder.file("starts");
  const std::string program = folder.file("broken-helper");
  std::ofstream(program) << "#!/bin/sh\necho started >> '" << starts << "'\nexit 127\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(2, 100, 100));
  PageImageFolder images(folder.file("images"));
  PageImageHelperSettings settings;
  settings.program = program;
  settings.count = 2;
  auto& pool = PageImageHelperPool::shared();
  // Resting, and the one under way at the last failure has ended too, so
  // every start has written its line however slowly the machine runs.
  const auto rests = [&] {
    const auto done = [&] { return pool.restingUntilNextBatch() && pool.kept().empty(); };
    for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(20ms);
    return done();
  };
  // Each of the two started, and the few tried after them while ends came
  // in (at most one less than the few, as one was under way at the last).
  const std::size_t most = settings.count + PageImageHelperPool::kMostFailedStarts - 1;

  warmPageImageHelpers(images, settings);
  ASSERT_TRUE(rests());
  const std::size_t tried = linesIn(starts);
  EXPECT_GE(tried, std::size_t{PageImageHelperPool::kMostFailedStarts});
  EXPECT_LE(tried, most);
  // No more starts while the program is idle, and no ticking either (a
  // tick of 100 ms would wake it ten times; once is its last going to sleep).
  std::this_thread::sleep_for(300ms);
  const long wakes = poolThreadWakes();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(linesIn(starts), tried);
  EXPECT_NE(wakes, -1);
  EXPECT_LE(poolThreadWakes() - wakes, 1);

  PageImageNames names;
  PageImageCalls calls;
  calls.helpers = settings;
  std::vector<PageImageProblem> whys;
  calls.onInProcess = [&](InProcessReason, const PageImageProblem& why) { whys.push_back(why); };
  const auto made = makePageImages({a}, images, names, calls);
  ASSERT_EQ(made.size(), 1u);
  expectEveryPage(made[0], 2, "a");
  EXPECT_EQ(whys, (std::vector<PageImageProblem>{{Kind::helperExited, {127}}}));
  // The batch's own two starts (one per page), then the pool's few again.
  ASSERT_TRUE(rests());
  const std::size_t all = linesIn(starts);
  EXPECT_LE(all, tried + 2 + most);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(linesIn(starts), all);
  endPageImageHelpers();
}

// A page tree that says 2 pages and holds 3: the rasteriser believes the
// count, the reader walks the pages. The page the rasteriser lacks keeps
// its place and gets its line, on both roads.
TEST(PageImageHelperFaults, EachPageTheRasteriserLacksIsNamed) {
  TempFolder folder("faults-count");
  std::string bytes = impose_fixtures::makePdf(pagesMm(3, 100, 100));
  const auto count = bytes.find("/Count 3");
  ASSERT_NE(count, std::string::npos);
  bytes.replace(count, 8, "/Count 2");
  const std::string file = folder.file("short.pdf");
  impose_fixtures::writeFile(file, bytes);
  for (const std::string& program : {std::string(""), std::string(ARDENTIS_PAGE_HELPER)}) {
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    const auto made =
        makePageImages({file}, images, names, helpersOf(program, program.empty() ? -1 : 2));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(made[0].error.has_value()) << program;
    ASSERT_EQ(made[0].images.size(), 3u) << program;
    EXPECT_NE(made[0].images[0], "");
    EXPECT_NE(made[0].images[1], "");
    EXPECT_EQ(made[0].images[2], "");
    EXPECT_EQ(made[0].pageFailures, (std::vector<std::pair<int, PageImageProblem>>{
                                        {2, PageImageProblem(Kind::pageCountMismatch, {3, 2})}}))
        << program;
  }
  endPageImageHelpers();
}

// Page-image names fit the file system whatever the input's name, on both
// roads; a second file of that name still gets its own.
TEST(PageImageHelperFaults, ALongInputNameStillGivesImages) {
  TempFolder folder("faults-long");
  const std::string name = std::string(240, 'n') + ".pdf";  // 244 bytes, as long as allowed
  std::filesystem::create_directories(folder.file("one"));
  std::filesystem::create_directories(folder.file("two"));
  const std::string one = writeFixture(folder, "one/" + name, pagesMm(2, 100, 100));
  const std::string two = writeFixture(folder, "two/" + name, pagesMm(1, 100, 100));
  for (const std::string& program : {std::string(""), std::string(ARDENTIS_PAGE_HELPER)}) {
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    const auto made =
        makePageImages({one, two}, images, names, helpersOf(program, program.empty() ? -1 : 2));
    ASSERT_EQ(made.size(), 2u);
    expectEveryPage(made[0], 2, "first " + program);
    expectEveryPage(made[1], 1, "second " + program);
    EXPECT_NE(made[0].images[0], made[1].images[0]);
    for (const std::string& image : imagesOf(made)) {
      EXPECT_LE(std::filesystem::path(image).filename().string().size(),
                kMaxPageImageName + std::string("_1.png").size());
    }
  }
  endPageImageHelpers();
}

}  // namespace
}  // namespace ardentis
