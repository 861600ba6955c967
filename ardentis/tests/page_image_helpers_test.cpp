/*
 * Runs batches of small PDFs through makePageImages with real helper processes, with fakes that
 * fail on purpose and with programs that never become helpers, then checks the images, the
 * reported problems and the processes left behind. The helpers live in one pool shared by the
 * whole test process, so they outlast a batch and each test has to settle what it left there. The
 * callbacks in PageImageCalls let a test watch a batch, or stop it, while it runs. Children are
 * counted from /proc rather than from the pool's own word, and the two are compared once the pool
 * has no start under way.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCborMap>
#include <QCborValue>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "imposition_test_support.h"
#include "page_images/page_image_channel.h"
#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_job.h"
#include "texts/korvo_vantor_text.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;
using impose_fixtures::pagesMm;
using namespace std::chrono_literals;

// Stream buffer iterators copy the raw bytes without skipping whitespace; a file that cannot be
// opened reads as empty.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
  // A child that ended but was not yet reaped keeps its /proc entry and is listed too, so an empty
  // answer shows that the children have ended and have been waited for.
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Entries such as "self" are no processes; what passes here is digits only, which std::stoi
    // below relies on.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    // A process can end between the listing and this read, in which case it is simply left out.
    if (!std::getline(in, line)) continue;
    // The program name stands in parentheses and may itself hold spaces or a ")", so the fields
    // are counted from the last one: "42 (a) b) S 7" leaves " S 7", state S and parent 7.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent) {
      children.push_back(std::stoi(name));
    }
  }
  return children;
}

// Neither /proc nor the pool promises an order, so lists of processes are compared sorted.
std::vector<pid_t> sorted(std::vector<pid_t> pids) {
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Every helper still running is one the pool keeps for the next batch, once
// it keeps the `count` and has no start under way: the others have ended
// and been reaped.
void expectOnlyKeptHelpers(const std::string& context, int count) {
  // The wait has to come first: a helper still starting would already be a child of this process
  // without being among the kept ones.
  EXPECT_TRUE(PageImageHelperPool::shared().ready(count, 30s)) << context;
  EXPECT_EQ(sorted(childrenOf(::getpid())), sorted(PageImageHelperPool::shared().kept()))
      << context;
}

// The other limits stay at their defaults, and a test that needs its own sets them on the result.
PageImageCalls helpersOf(const std::string& program, int count) {
  PageImageCalls calls;
  calls.helpers.program = program;
  calls.helpers.count = count;
  return calls;
}

// The mode is chosen by the program's name alone: "hang" gives fake-page-helper-hang in the fakes'
// directory.
std::string fake(const char* mode) {
  return std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-" + mode;
}

TEST(PageImageHelpers, GiveTheSameImagesAsThisProcessWithNamesUniqueAcrossBatches) {
  TempFolder folder("helpers-same");
  auto pages = pagesMm(5, 148, 210, 3);
  pages[2].media = {0, 0, 0, 0};  // no area: no image, its place kept
  pages[2].trim.reset();
  // Both files are called menu.pdf, so their images would collide in the one image folder if the
  // names were not kept apart.
  const std::string a = writeFixture(folder, "a/menu.pdf", pages);
  const std::string b = writeFixture(folder, "b/menu.pdf", pagesMm(2, 100, 100));
  impose_fixtures::writeFile(folder.file("broken.pdf"), "not a pdf");
  // Two good files with two bad ones between them; the third is the directory that holds the first
  // PDF. The indices 0 to 3 below follow this order.
  const std::vector<std::string> files{a, folder.file("broken.pdf"), folder.file("a"), b};

  // The baseline has its own folder and its own name registry: with a shared registry its images
  // would take the names first and the file names could not be compared.
  PageImageFolder here(folder.file("here"));
  PageImageNames hereNames;
  const auto expected = makePageImages(files, here, hereNames, helpersOf("", -1));

  PageImageFolder images(folder.file("helpers"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(ARDENTIS_PAGE_HELPER, 3);
  // Collects the files in the order they are reported, which must be the order given although
  // three helpers share the work and two files fail.
  std::vector<std::string> told;
  std::map<int, std::vector<int>> progress;
  bool inProcess = false;
  calls.onFile = [&](const PageImagesOfFile& f) { told.push_back(f.file); };
  calls.onPage = [&](int file, int done, int total) {
    progress[file].push_back(done);
    EXPECT_LE(done, total);
  };
  calls.onInProcess = [&](InProcessReason, const PageImageProblem&) { inProcess = true; };
  const auto made = makePageImages(files, images, names, calls);

  EXPECT_FALSE(inProcess);
  EXPECT_EQ(told, files);
  ASSERT_EQ(made.size(), 4u);
  for (std::size_t f = 0; f < made.size(); ++f) {
    EXPECT_EQ(made[f].error, expected[f].error) << f;
    EXPECT_EQ(made[f].pageFailures, expected[f].pageFailures) << f;
    EXPECT_TRUE(made[f].losses.empty()) << f;
    ASSERT_EQ(made[f].images.size(), expected[f].images.size()) << f;
    for (std::size_t p = 0; p < made[f].images.size(); ++p) {
      // Only the last part of the path can match, as the folders differ. A page without an image
      // has an empty path on both sides and so passes here too.
      EXPECT_EQ(std::filesystem::path(made[f].images[p]).filename(),
                std::filesystem::path(expected[f].images[p]).filename());
      // An empty path has no file to read or to own.
      if (made[f].images[p].empty()) continue;
      EXPECT_TRUE(images.owns(made[f].images[p]));
      EXPECT_EQ(bytesOf(made[f].images[p]), bytesOf(expected[f].images[p])) << made[f].images[p];
    }
  }
  EXPECT_EQ(made[0].images[2], "");
  // The first file took "menu", so this one gets "menu (2)" and the next batch, with the same
  // registry, "menu (3)"; the number after the underscore is the page, from 0.
  EXPECT_EQ(made[3].images[0], images.path() + "/menu (2)_0.png");
  EXPECT_EQ(made[2].error, PageImageProblem(PageImageProblemKind::notRegularFile));
  // The page without area counts as done as well, so five steps are reported for four images.
  EXPECT_EQ(progress[0], (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(progress[3], (std::vector<int>{1, 2}));

  // The next batch with the same registry writes beside, never over them.
  const auto again = makePageImages({b}, images, names, calls);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].images[0], images.path() + "/menu (3)_0.png");
  expectOnlyKeptHelpers("after two batches", 3);
  endPageImageHelpers();
  EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>{});
}

TEST(PageImageHelpers, HelpersStartedAheadServeTheBatchesAndAreReplacedWhenLost) {
  TempFolder folder("helpers-kept");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(4, 100, 100));
  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(ARDENTIS_PAGE_HELPER, 2);
  warmPageImageHelpers(images, calls.helpers);
  // Without this wait the list taken next could miss a helper that is still to be started, and the
  // comparisons with it would mean nothing.
  ASSERT_TRUE(pageImageHelpersReady(calls.helpers, 30s));
  const std::vector<pid_t> ready = sorted(childrenOf(::getpid()));
  ASSERT_EQ(ready.size(), 2u);

  // A failed ASSERT in here leaves only the lambda; the test itself goes on.
  auto expectAllPages = [&](const std::vector<PageImagesOfFile>& made) {
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(made[0].error.has_value());
    EXPECT_TRUE(made[0].losses.empty());
    // An empty string marks a page without an image, so none of them among four entries means that
    // all four pages were made.
    EXPECT_EQ(std::count(made[0].images.begin(), made[0].images.end(), ""), 0);
    EXPECT_EQ(made[0].images.size(), 4u);
  };
  expectAllPages(makePageImages({a}, images, names, calls));
  // The same two served it; none was started for it.
  EXPECT_EQ(sorted(childrenOf(::getpid())), ready);
  EXPECT_EQ(sorted(PageImageHelperPool::shared().kept()), ready);

  // One that dies while it waits costs nothing: the next batch goes on
  // without it and a new one takes its place.
  ::kill(ready[0], SIGKILL);
  // The pool reaps it at once (a zombie keeps its /proc entry until then).
  bool reaped = false;
  // At most 1500 rounds of 20 ms, 30 seconds in all.
  for (int i = 0; i < 1500 && !reaped; ++i) {
    std::this_thread::sleep_for(20ms);
    reaped = !std::filesystem::exists("/proc/" + std::to_string(ready[0]));
  }
  ASSERT_TRUE(reaped);
  expectAllPages(makePageImages({a}, images, names, calls));
  // The batch can return before the replacement is up, so the kept helpers are read only after
  // this.
  ASSERT_TRUE(pageImageHelpersReady(calls.helpers, 30s));
  const std::vector<pid_t> now = sorted(PageImageHelperPool::shared().kept());
  ASSERT_EQ(now.size(), 2u);
  // The killed helper is gone and the survivor is the same process as before, so just one was
  // replaced.
  EXPECT_EQ(std::count(now.begin(), now.end(), ready[0]), 0);
  EXPECT_EQ(std::count(now.begin(), now.end(), ready[1]), 1);
  expectOnlyKeptHelpers("after the replacement", 2);

  endPageImageHelpers();
  EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>{});
}

// What a batch holds is on loan from the pool: a batch that comes while the
// helpers started ahead are still starting uses them (or its own, counted as
// theirs), never more than the count run at once, and those that served it
// are the ones kept at its end.
TEST(PageImageHelpers, ABatchBorrowsTheHelpersSoNoMoreThanTheCountRun) {
  TempFolder folder("helpers-loan");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(12, 100, 100));
  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  PageImageCalls calls = helpersOf(ARDENTIS_PAGE_HELPER, 2);
  // The highest number of children seen at a page's progress; it is not reset between batches, so
  // each check covers the earlier ones too.
  std::size_t most = 0;
  std::set<pid_t> running;
  calls.onPage = [&](int, int, int) {
    const std::vector<pid_t> now = childrenOf(::getpid());
    most = std::max(most, now.size());
    running.insert(now.begin(), now.end());
  };
  for (int batch = 0; batch < 3; ++batch) {
    // Only the first batch is preceded by a start ahead, and without waiting for it, so that the
    // batch arrives while helpers may still be starting. The later ones find those kept by the
    // batch before.
    if (batch == 0) warmPageImageHelpers(images, calls.helpers);
    const auto made = makePageImages({a}, images, names, calls);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].losses.empty());
    EXPECT_EQ(std::count(made[0].images.begin(), made[0].images.end(), ""), 0);
    EXPECT_LE(most, 2u) << batch;
    expectOnlyKeptHelpers("after batch " + std::to_string(batch), 2);
    // A kept helper that was never seen during the batch would be one started beside those that
    // did the work.
    for (const pid_t kept : PageImageHelperPool::shared().kept()) {
      EXPECT_EQ(running.count(kept), 1u) << batch;
    }
    // Otherwise a helper seen in an earlier batch would pass for one that served the next.
    running.clear();
  }
  endPageImageHelpers();
  EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>{});
}

TEST(PageImageHelpers, AHelperThatFailsCostsOnlyItsPage) {
  struct Case {
    const char* mode;
    PageImageProblemKind kind;
    // Both texts are only the beginning of the reason, as what follows, such as the signal's
    // number, may differ.
    std::string why;     // in English
    std::string waarom;  // in Dutch
    // Long enough for the modes that are not about time; "hang" sets 1 s, which is also the figure
    // in its expected text.
    std::chrono::milliseconds limit = 20s;
  };
  const std::vector<Case> cases = {
      // A sanitizer build turns the crash into an abort.
      {"crash", PageImageProblemKind::helperCrashed, "the page renderer crashed (signal ",
       "de paginarenderer is gecrasht (signaal "},
      {"hang", PageImageProblemKind::helperTimeout, "the page renderer took longer than 1 s",
       "de paginarenderer had langer nodig dan 1 s", 1s},
      {"garbage", PageImageProblemKind::helperGarbage, "the page renderer answered garbage",
       "de paginarenderer gaf een onbruikbaar antwoord"},
      // Their own memory has half the cap; the files they map the other half.
      {"hog", PageImageProblemKind::helperMemory,
       "the page renderers needed more than 150 MB together",
       "de paginarenderers hadden samen meer dan 150 MB nodig"},
  };
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  TempFolder folder("helpers-fail");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(3, 100, 100));
  const std::string b = writeFixture(folder, "b.pdf", pagesMm(1, 100, 100));
  for (const Case& c : cases) {
    // A new folder and registry for each mode, so the expected names, such as b_0.png, are the
    // same every time.
    PageImageFolder images(folder.file(std::string("images-") + c.mode));
    PageImageNames names;
    PageImageCalls calls = helpersOf(fake(c.mode), 2);
    calls.helpers.pageTimeLimit = c.limit;
    // Half of these 300 MB is the 150 MB named in the "hog" texts.
    calls.helpers.memoryCap = std::size_t{300} << 20;
    const auto made = makePageImages({a, b}, images, names, calls);
    ASSERT_EQ(made.size(), 2u) << c.mode;
    EXPECT_FALSE(made[0].error.has_value()) << c.mode;
    ASSERT_EQ(made[0].images.size(), 3u) << c.mode;
    EXPECT_NE(made[0].images[0], "") << c.mode;
    EXPECT_EQ(made[0].images[1], "") << c.mode;
    EXPECT_NE(made[0].images[2], "") << c.mode;
    // The fakes fail on the second page, index 1: the pages around it have images, and the failure
    // is told once, for that page alone.
    ASSERT_EQ(made[0].losses.size(), 1u) << c.mode;
    EXPECT_EQ(made[0].losses[0].pages, std::vector<int>{1}) << c.mode;
    const PageImageProblem& why = made[0].losses[0].why;
    EXPECT_EQ(why.kind, c.kind) << c.mode;
    EXPECT_TRUE(en->pageImageReason(why).starts_with(c.why)) << en->pageImageReason(why);
    EXPECT_TRUE(nl->pageImageReason(why).starts_with(c.waarom)) << nl->pageImageReason(why);
    // The other file goes on.
    EXPECT_FALSE(made[1].error.has_value()) << c.mode;
    EXPECT_EQ(made[1].images, std::vector<std::string>{images.path() + "/b_0.png"}) << c.mode;
    EXPECT_TRUE(made[1].losses.empty()) << c.mode;
    // The failed helper has been replaced by now: the pool is back at two.
    expectOnlyKeptHelpers(c.mode, 2);
  }
}

TEST(PageImageHelpers, WithoutAHelperThePagesRenderHereAndSaySo) {
  TempFolder folder("helpers-none");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(2, 100, 100));
  struct Case {
    std::string program;
    // More than one is possible where the outcome depends on how soon the program ends.
    std::vector<PageImageProblem> whys;  // any one of them
  };
  const std::vector<Case> cases = {
      {folder.file("missing-helper"),
       {{PageImageProblemKind::helperNotStarted,
         {},
         std::strerror(ENOENT),
         folder.file("missing-helper")}}},
      // Gone before it said hello, or even before its hello was sent.
      {"/bin/true",
       {{PageImageProblemKind::helperExited, {0}}, {PageImageProblemKind::helperNoChannel}}},
  };
  for (const Case& c : cases) {
    const std::string& program = c.program;
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    PageImageCalls calls = helpersOf(program, 2);
    calls.helpers.startTimeLimit = 2s;
    std::vector<std::pair<InProcessReason, PageImageProblem>> said;
    calls.onInProcess = [&](InProcessReason reason, const PageImageProblem& why) {
      said.emplace_back(reason, why);
    };
    const auto made = makePageImages({a}, images, names, calls);
    // Two helpers were asked for, yet the switch to this process is told once.
    ASSERT_EQ(said.size(), 1u) << program;
    EXPECT_EQ(said[0].first, InProcessReason::helperDidNotStart);
    EXPECT_NE(std::find(c.whys.begin(), c.whys.end(), said[0].second), c.whys.end())
        << lookupKorvoVantorText("en")->pageImageReason(said[0].second);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].images,
              (std::vector<std::string>{images.path() + "/a_0.png", images.path() + "/a_1.png"}));
  }
}

TEST(PageImageHelpers, ReasonsTravelAsKindsAndAnUnknownKindIsAFailureOfTheHelper) {
  // A kind alone, one with numbers, and two with a system message and a path: each must come back
  // equal after the trip through CBOR.
  const std::vector<PageImageProblem> sent = {
      {PageImageProblemKind::noSuchPage},
      {PageImageProblemKind::pageCountMismatch, {3, 4}},
      {PageImageProblemKind::imageNotWritten, {}, "No space left on device", "/tmp/x_1.png"},
      {PageImageProblemKind::helperNotStarted, {}, "Permission denied", "/opt/helper"},
  };
  for (const PageImageProblem& problem : sent) {
    EXPECT_EQ(problemOf(QCborValue(problemMessage(problem))), problem);
  }
  // From a newer helper, or one that still sends sentences.
  const std::vector<QCborValue> unknown = {
      QCborMap{{QStringLiteral("kind"), QStringLiteral("diskOnFire")},
               {QStringLiteral("detail"), QStringLiteral("smoke")}},
      QCborValue(QStringLiteral("the rasteriser gave no image")),
      QCborValue(),
  };
  // An unknown kind, a plain sentence and an undefined value all become the bare kind, without the
  // detail that was sent.
  for (const QCborValue& message : unknown) {
    EXPECT_EQ(problemOf(message), PageImageProblem(PageImageProblemKind::helperFailed));
  }
}

TEST(PageImageHelpers, StoppingEndsTheHelpersAndListsWhatWasWritten) {
  TempFolder folder("helpers-stop");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(3, 100, 100));
  const std::string b = writeFixture(folder, "b.pdf", pagesMm(1, 100, 100));
  PageImageFolder images(folder.file("images"));
  PageImageNames names;
  // With a single helper nothing else can be rendered while it hangs on the second page.
  PageImageCalls calls = helpersOf(fake("hang"), 1);
  // The batch reads it through the pointer while the callback sets it, so it has to outlive the
  // call.
  std::atomic<bool> stop = false;
  calls.cancel = &stop;
  calls.onPage = [&](int, int done, int) {
    if (done == 1) stop = true;  // page 1 would hang for a minute
  };
  const auto made = makePageImages({a, b}, images, names, calls);
  ASSERT_EQ(made.size(), 1u);  // b was never begun
  EXPECT_TRUE(made[0].cancelled);
  EXPECT_EQ(imagesOf(made), std::vector<std::string>{images.path() + "/a_0.png"});
  // No endPageImageHelpers here: stopping must itself leave no helper behind, not even a kept one.
  EXPECT_EQ(childrenOf(::getpid()), std::vector<pid_t>{});
}

TEST(PageImageHelpers, HelpersEndWithTheProgramEvenWhenItIsKilled) {
  struct Case {
    const char* what;
    std::string program;
    bool batchEnds;  // the helpers then wait, kept for the next batch
  };
  const Case cases[] = {{"busy on a page that hangs", fake("hang"), false},
                        {"kept between batches", ARDENTIS_PAGE_HELPER, true}};
  TempFolder folder("helpers-orphan");
  const std::string a = writeFixture(folder, "a.pdf", pagesMm(3, 100, 100));
  for (const Case& c : cases) {
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    // The forked process plays the program, so the helpers are its children and not this
    // process's.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      PageImageFolder images(folder.file("images"));
      PageImageNames names;
      makePageImages({a}, images, names, helpersOf(c.program, 2));
      (void)::write(done[1], "x", 1);
      // It must neither end by itself nor return into the test runner; only the kill below ends
      // it.
      for (;;) ::pause();
    }
    ::close(done[1]);
    std::vector<pid_t> helpers;
    if (c.batchEnds) {
      char x = 0;
      // The byte comes after the batch has returned, so the helpers listed next are the kept ones.
      // An end of file would give 0 and fail here.
      ASSERT_EQ(::read(done[0], &x, 1), 1) << c.what;
      helpers = childrenOf(program);
    } else {
      // This batch is stuck on its page and sends no byte in time, so its children are polled for
      // up to 10 seconds. The loop stops at the first list that is not empty, which may hold one
      // helper of the two.
      for (int i = 0; i < 500 && helpers.empty(); ++i) {
        std::this_thread::sleep_for(20ms);
        helpers = childrenOf(program);
      }
    }
    ::close(done[0]);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    // Checked only after the program has been killed and reaped, so that a failure here does not
    // leave it paused forever.
    ASSERT_FALSE(helpers.empty()) << c.what;
    for (const pid_t helper : helpers) {
      bool gone = false;
      for (int i = 0; i < 500 && !gone; ++i) {
        std::this_thread::sleep_for(20ms);
        std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
        std::string line;
        // The helpers are not this process's children and cannot be waited for. One counts as gone
        // when its stat can no longer be read or shows state Z, as in "42 (helper) Z 1": it has
        // ended, and its new parent has yet to reap it.
        gone = !std::getline(stat, line) || line.find(") Z") != std::string::npos;
      }
      EXPECT_TRUE(gone) << c.what;
    }
  }
}

}  // namespace
}  // namespace ardentis
