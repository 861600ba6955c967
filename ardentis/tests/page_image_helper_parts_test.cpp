// The parts of the helpers' batch that stand on their own: the sealed copy
// of a file, the memory cap's policy and the accounting of lost helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imposition_test_support.h"
#include "page_images/page_image_failure.h"
#include "page_images/page_image_helper_losses.h"
#include "page_images/page_image_helper_memory.h"
#include "page_images/sealed_file_copy.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;
using impose_fixtures::pagesMm;
using namespace std::chrono_literals;
using Kind = PageImageProblemKind;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string bytesOf(int fd) {
  std::string bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
}

std::size_t openDescriptors() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// The kind a copy of `path` fails with, or nothing when it does not.
std::optional<Kind> refusal(const std::string& path) {
  try {
    SealedFileCopy::of(path).measure();
  } catch (const PageImageFailure& e) {
    return e.problem().kind;
  }
  return std::nullopt;
}

// The copy has the file's bytes, sealed against every change before any
// helper can see it, and the reader measures those bytes.
TEST(PageImageHelperParts, TheSealedCopyHoldsTheFileAsItWasAndNothingChangesIt) {
  TempFolder folder("parts-sealed");
  const std::string file = writeFixture(folder, "a.pdf", pagesMm(2, 100, 100));
  const std::string before = bytesOf(file);
  const int dumpable = ::prctl(PR_GET_DUMPABLE);

  SealedFileCopy copy = SealedFileCopy::of(file);
  ASSERT_TRUE(copy.held());
  EXPECT_EQ(copy.bytes(), before.size());
  EXPECT_EQ(bytesOf(copy.fd()), before);
  EXPECT_EQ(::fcntl(copy.fd(), F_GET_SEALS),
            F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  // Neither through its descriptor nor reopened as another process would.
  EXPECT_EQ(::pwrite(copy.fd(), "X", 1, 0), -1);
  EXPECT_EQ(::ftruncate(copy.fd(), 1), -1);
  EXPECT_EQ(::ftruncate(copy.fd(), static_cast<off_t>(before.size()) + 1), -1);
  const std::string reopened = "/proc/self/fd/" + std::to_string(copy.fd());
  const int again = ::open(reopened.c_str(), O_RDWR | O_CLOEXEC);
  if (again >= 0) {
    EXPECT_EQ(::pwrite(again, "X", 1, 0), -1);
    ::close(again);
  }
  // The file changed afterwards leaves the copy as it was.
  impose_fixtures::writeFile(file, "not a pdf any more");
  EXPECT_EQ(bytesOf(copy.fd()), before);
  EXPECT_EQ(copy.measure().pages.size(), 2u);
  EXPECT_EQ(::prctl(PR_GET_DUMPABLE), dumpable);

  // Moved, then let go of, once.
  SealedFileCopy moved = std::move(copy);
  EXPECT_FALSE(copy.held());
  const std::size_t open = openDescriptors();
  moved.close();
  EXPECT_FALSE(moved.held());
  EXPECT_EQ(moved.bytes(), before.size());
  EXPECT_EQ(openDescriptors(), open - 1);
}

// What is no regular, readable PDF is refused with its reason; a pipe or a
// device is refused before it is opened (opening a pipe could block), and
// nothing is left open.
TEST(PageImageHelperParts, TheSealedCopyRefusesWhatIsNoRegularReadableFile) {
  TempFolder folder("parts-refused");
  const std::string pipe = folder.file("pipe.pdf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directories(folder.file("folder.pdf"));
  const std::string plain = writeFixture(folder, "plain.pdf", pagesMm(1, 100, 100));
  const std::string locked = folder.file("locked.pdf");
  ASSERT_EQ(runTool({"qpdf", "--encrypt", "secret", "owner", "256", "--", plain, locked}), 0);
  struct Case {
    std::string path;
    Kind kind;
  };
  const Case cases[] = {
      {folder.file("missing.pdf"), Kind::fileNotFound},
      {folder.file("folder.pdf"), Kind::notRegularFile},
      {pipe, Kind::notRegularFile},
      {"/dev/null", Kind::notRegularFile},
      {locked, Kind::needsPassword},
  };
  const std::size_t open = openDescriptors();
  for (const Case& c : cases) EXPECT_EQ(refusal(c.path), c.kind) << c.path;
  EXPECT_EQ(refusal(plain), std::nullopt);
  EXPECT_EQ(openDescriptors(), open);
}

// The size of this process's private writable memory (what RLIMIT_DATA caps).
std::uint64_t dataBytes() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmData:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Runs `step` in a child whose private memory may grow by `room` at most;
// answers whether it ended well.
bool withinRoom(std::uint64_t room, const std::function<bool()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limit{dataBytes() + room, dataBytes() + room};
    bool ok = ::setrlimit(RLIMIT_DATA, &limit) == 0;
    try {
      ok = ok && step();
    } catch (...) {
      ok = false;
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The copy and its measuring hold a large file nowhere in the program's own
// memory: they pass in a child that may grow by a quarter of the file, where
// reading the file whole does not.
TEST(PageImageHelperParts, TheSealedCopyNeverHoldsTheFileWhole) {
  TempFolder folder("parts-whole");
  std::string bytes = impose_fixtures::makePdf(pagesMm(3, 100, 100));
  bytes.insert(bytes.find("%%EOF"), "\n%" + std::string(96 << 20, 'x') + "\n");
  const std::string large = folder.file("large.pdf");
  impose_fixtures::writeFile(large, bytes);
  const std::uint64_t room = std::uint64_t{24} << 20;
  EXPECT_TRUE(withinRoom(room, [&] {
    SealedFileCopy copy = SealedFileCopy::of(large);
    return copy.bytes() == bytes.size() && copy.measure().pages.size() == 3;
  }));
  // The room truly is too small for the file.
  EXPECT_FALSE(withinRoom(room, [&] { return bytesOf(large).size() == bytes.size(); }));
}

// The files' half of the cap admits a file beside those held, holds it back
// until one ends, or leaves one larger than the half to the program.
TEST(PageImageHelperParts, TheFilesHalfOfTheCapAdmitsWhatFits) {
  using Admission = PageImageHelperMemory::Admission;
  const std::size_t mb = std::size_t{1} << 20;
  const PageImageHelperMemory memory(200 * mb);
  EXPECT_EQ(memory.filesRoom(), 100 * mb);
  EXPECT_EQ(memory.ownRoom(), 100 * mb);
  EXPECT_EQ(PageImageHelperMemory(201).ownRoom(), 101u);
  struct Case {
    std::size_t bytes, held;
    Admission admission;
  };
  const Case cases[] = {
      {50 * mb, 0, Admission::seal},        {100 * mb, 0, Admission::seal},
      {100 * mb + 1, 0, Admission::here},   {100 * mb + 1, 90 * mb, Admission::here},
      {50 * mb, 50 * mb, Admission::seal},  {50 * mb + 1, 50 * mb, Admission::wait},
      {0, 100 * mb, Admission::seal},       {1, 100 * mb, Admission::wait},
      {10 * mb, 120 * mb, Admission::wait},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(memory.admit(c.bytes, c.held), c.admission) << c.bytes << " beside " << c.held;
  }
}

// The helpers' own half: past it together, the one with the most of its
// own (the last of equals) is ended; the watch looks every so often.
TEST(PageImageHelperParts, PastTheHelpersOwnHalfTheLargestIsEnded) {
  const std::size_t mb = std::size_t{1} << 20;
  PageImageHelperMemory memory(600 * mb);
  struct Case {
    std::vector<std::size_t> own;
    std::optional<std::size_t> ended;
  };
  const Case cases[] = {
      {{}, std::nullopt},        {{0, 0}, std::nullopt},    {{150 * mb, 150 * mb}, std::nullopt},
      {{200 * mb, 150 * mb}, 0}, {{150 * mb, 151 * mb}, 1}, {{100 * mb, 120 * mb, 120 * mb}, 2},
      {{301 * mb}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(memory.toEnd(c.own), c.ended) << c.own.size();
  EXPECT_EQ(memory.overrun(), PageImageProblem(Kind::helperMemory, {300}));

  const auto start = PageImageHelperMemory::Clock::now();
  EXPECT_TRUE(memory.watchDue(start));
  EXPECT_FALSE(memory.watchDue(start + PageImageHelperMemory::kWatchEvery / 2));
  EXPECT_TRUE(memory.watchDue(start + PageImageHelperMemory::kWatchEvery));
  EXPECT_FALSE(memory.watchDue(start + PageImageHelperMemory::kWatchEvery));
}

// Every helper lost on a file is replaced, until the file has ended count + 2
// and is given up; those lost before they took a file are replaced while the
// allowance of 2 x count + 8 lasts; none before the batch began, and none
// when no work is left.
TEST(PageImageHelperParts, LostHelpersAreReplacedWithinTheirAllowances) {
  const PageImageProblem crash{Kind::helperCrashed, {11}, "Segmentation fault"};
  const PageImageProblem exited{Kind::helperExited, {127}};
  PageImageHelperLosses losses(2, 3);
  EXPECT_FALSE(losses.last().has_value());
  EXPECT_EQ(losses.noHelperLeft(), PageImageProblem(Kind::noHelperLeft));

  // Before the batch began: remembered, not replaced.
  EXPECT_FALSE(losses.lose(-1, exited, false));
  EXPECT_EQ(losses.replacements(true), 0);
  EXPECT_EQ(losses.last(), exited);

  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(losses.lose(1, crash, true)) << i;
  EXPECT_TRUE(losses.lose(1, crash, true));
  EXPECT_EQ(losses.lostOn(1), 4);
  EXPECT_EQ(losses.lostOn(0), 0);
  PageImageProblem givenUp{Kind::fileEndsHelpers, {4}};
  givenUp.cause = std::make_shared<const PageImageProblem>(crash);
  EXPECT_EQ(losses.fileEndsHelpers(1), givenUp);
  EXPECT_EQ(losses.replacements(true), 4);
  EXPECT_EQ(losses.replacements(true), 0);

  for (int i = 0; i < 14; ++i) losses.lose(-1, exited, true);
  EXPECT_EQ(losses.replacements(true), 12);
  losses.lose(-1, exited, true);
  losses.lose(2, crash, true);
  EXPECT_EQ(losses.replacements(true), 1);
  losses.lose(0, crash, true);
  EXPECT_EQ(losses.replacements(false), 0);
  EXPECT_EQ(losses.replacements(true), 0);

  PageImageProblem none{Kind::noHelperLeft};
  none.cause = std::make_shared<const PageImageProblem>(crash);
  EXPECT_EQ(losses.noHelperLeft(), none);
  EXPECT_FALSE(losses.startFailure().has_value());
  losses.startFailed(exited);
  EXPECT_EQ(losses.startFailure(), exited);
}

}  // namespace
}  // namespace ardentis
