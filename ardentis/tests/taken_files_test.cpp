// The record of taken files (what each file's page images were made from) and
// the run reading only that version of a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include "imposition_test_support.h"
#include "page_images/page_image_failure.h"
#include "providers/taken_files.h"
#include "run/build_runnable.h"
#include "run/page_info_cache.h"
#include "worker/page_images_again.h"

namespace ardentis {
namespace {

namespace fs = std::filesystem;
using testing::afterChangeTimeOf;
using testing::TempFolder;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

PageImagesOfFile madeOf(const std::string& file, std::vector<std::string> images,
                        std::optional<FileIdentity> madeFrom = FileIdentity{}) {
  PageImagesOfFile made;
  made.file = file;
  made.images = std::move(images);
  made.madeFrom = madeFrom;
  return made;
}

// The modification time of `path` set to that of `like`, to the nanosecond.
void sameTimeAs(const std::string& path, const std::string& like) {
  struct stat st {};
  ASSERT_EQ(::stat(like.c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(TakenFiles, RecordsImagesTheirOriginAndRefusalsInTheOrderTaken) {
  TakenFiles taken;
  const FileIdentity fromA{10, 1, 2, 3, 4};
  const FileIdentity fromB{20, 1, 2, 3, 4};
  EXPECT_EQ(taken.take(madeOf("/in/a.pdf", {"/img/a_0.png", ""}, fromA)), std::nullopt);
  const FileIdentity fromLocked{30, 1, 2, 3, 4};
  PageImagesOfFile locked = madeOf("/in/locked.pdf", {}, fromLocked);
  locked.error = PageImageProblem(PageImageProblemKind::needsPassword);
  EXPECT_EQ(taken.take(locked), LeftOutReason(locked.error.value()));
  // Not one page image: nothing of it could be imposed.
  PageImagesOfFile huge = madeOf("/in/huge.pdf", {""}, std::nullopt);
  huge.pageFailures.push_back({0, PageImageProblem(PageImageProblemKind::tooLarge)});
  EXPECT_EQ(taken.take(huge), LeftOutReason(huge.pageFailures[0].second));
  EXPECT_EQ(taken.take(madeOf("/in/b.pdf", {"/img/b_0.png"}, fromB)), std::nullopt);
  // Images without what they were made from are never held: the file is
  // looked at again at Start.
  const LeftOutReason unknown(PageImageProblem(PageImageProblemKind::fileUnreadable));
  EXPECT_EQ(taken.take(madeOf("/in/c.pdf", {"/img/c_0.png"}, std::nullopt)), unknown);
  // A name no version changes stands.
  taken.leaveOut({"/in/notes.txt", LeftOutReason(LeftOutKind::notAPdfFile)});

  // The refused files keep their places to be looked at again, with the
  // version refused when it was read.
  EXPECT_EQ(taken.files(), (std::vector<std::string>{"/in/a.pdf", "/in/locked.pdf", "/in/huge.pdf",
                                                     "/in/b.pdf", "/in/c.pdf"}));
  EXPECT_EQ(taken.withImages(), (std::vector<std::string>{"/in/a.pdf", "/in/b.pdf"}));
  EXPECT_EQ(taken.pages(), (PageImageMap{{"/in/a.pdf", {"/img/a_0.png", ""}},
                                         {"/in/locked.pdf", {}},
                                         {"/in/huge.pdf", {}},
                                         {"/in/b.pdf", {"/img/b_0.png"}},
                                         {"/in/c.pdf", {}}}));
  EXPECT_EQ(taken.madeFrom(),
            (std::map<std::string, FileIdentity>{
                {"/in/a.pdf", fromA}, {"/in/locked.pdf", fromLocked}, {"/in/b.pdf", fromB}}));
  EXPECT_EQ(taken.withoutImages(), (std::map<std::string, LeftOutReason>{
                                       {"/in/locked.pdf", LeftOutReason(locked.error.value())},
                                       {"/in/huge.pdf", LeftOutReason(huge.pageFailures[0].second)},
                                       {"/in/c.pdf", unknown}}));
  EXPECT_EQ(taken.images(), (std::vector<std::string>{"/img/a_0.png", "/img/b_0.png"}));
  EXPECT_EQ(taken.leftOut(),
            (std::vector<LeftOutFile>{{"/in/notes.txt", LeftOutReason(LeftOutKind::notAPdfFile)}}));
}

// Any refusal of a path keeps the file in the record without images, in its
// place, with the version refused when it was read, so a new version is
// looked at again; one no version changes (the name, no path) stands.
TEST(TakenFiles, ARefusalOfAPathKeepsTheFileToLookAtAgain) {
  using Kind = PageImageProblemKind;
  struct Case {
    const char* name;
    LeftOutReason why;
    bool lookedAgain;
  };
  const std::vector<Case> cases = {
      {"not there", LeftOutReason(LeftOutKind::noLongerExists), true},
      {"unreadable", LeftOutReason::unreadableFor(EACCES), true},
      {"invalid format", LeftOutReason(PageImageProblem(Kind::invalidFileFormat)), true},
      {"reader refused", LeftOutReason(PageImageProblem(Kind::readerRefused)), true},
      {"cannot be read", LeftOutReason(PageImageProblem(Kind::fileUnreadable)), true},
      {"needs a password", LeftOutReason(PageImageProblem(Kind::needsPassword)), true},
      {"unsupported security", LeftOutReason(PageImageProblem(Kind::unsupportedSecurity)), true},
      {"a pipe", LeftOutReason(PageImageProblem(Kind::notRegularFile)), true},
      {"a page too large", LeftOutReason(PageImageProblem(Kind::tooLarge)), true},
      {"a folder", LeftOutReason(LeftOutKind::aFolder), true},
      {"no pages", LeftOutReason(LeftOutKind::noPages), true},
      {"not a PDF name", LeftOutReason(LeftOutKind::notAPdfFile), false},
      {"no path", LeftOutReason(LeftOutKind::noFilePath), false},
      {"not a local file", LeftOutReason(LeftOutKind::notALocalFile), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looksAgain(c.why), c.lookedAgain);
    TakenFiles taken;
    taken.take(madeOf("/in/a.pdf", {"/img/a_0.png"}));
    PageImagesOfFile refused = madeOf("/in/job.pdf", {}, FileIdentity{7, 7, 7, 7, 7});
    if (c.why.kind == LeftOutKind::pageImages) {
      refused.error = c.why.problem;
      EXPECT_EQ(taken.take(refused), c.why);
    } else {
      taken.leaveOut({refused.file, c.why});
    }
    taken.take(madeOf("/in/b.pdf", {"/img/b_0.png"}));
    EXPECT_EQ(taken.withImages(), (std::vector<std::string>{"/in/a.pdf", "/in/b.pdf"}));
    if (c.lookedAgain) {
      EXPECT_EQ(taken.files(), (std::vector<std::string>{"/in/a.pdf", "/in/job.pdf", "/in/b.pdf"}));
      EXPECT_EQ(taken.withoutImages().at("/in/job.pdf"), c.why);
      EXPECT_TRUE(taken.leftOut().empty());
      // Known only when its bytes were read.
      EXPECT_EQ(taken.madeFrom().count("/in/job.pdf"), c.why.kind == LeftOutKind::pageImages);
    } else {
      EXPECT_EQ(taken.leftOut(), (std::vector<LeftOutFile>{{"/in/job.pdf", c.why}}));
      EXPECT_TRUE(taken.withoutImages().empty());
    }
  }
}

TEST(TakenFiles, TellsWhatBecameOfAFileSinceItsImagesWereMade) {
  TempFolder folder("taken_since");
  using Since = TakenFiles::Since;
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> change;
    Since since;
  };
  const std::string other = folder.file("other.pdf");
  const std::string neverTaken = folder.file("never taken.pdf");
  writeText(neverTaken, "%PDF");
  const std::vector<Case> cases = {
      {"left alone", [](const std::string&) {}, Since::unchanged},
      {"copied over, same inode", [](const std::string& f) { writeText(f, "%PDF two pages"); },
       Since::changed},
      {"same size, another time",
       [](const std::string& f) {
         writeText(f, "%PDF one page");
         const struct timespec later[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123}};
         ::utimensat(AT_FDCWD, f.c_str(), later, 0);
       },
       Since::changed},
      // Size and time alike: only the inode tells the new file apart.
      {"renamed over, same size and time",
       [&](const std::string& f) {
         writeText(other, "%PDF one pagf");
         sameTimeAs(other, f);
         fs::rename(other, f);
       },
       Since::changed},
      // Written over in place with size and both times put back (cp -p, a
      // sync tool, touch -r): only the change time tells.
      {"rewritten in place, size and times put back",
       [](const std::string& f) {
         struct stat st {};
         ::stat(f.c_str(), &st);
         afterChangeTimeOf(f);
         writeText(f, "%PDF one pagX");
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       Since::changed},
      // No other bytes, yet another change time: a remake, nothing worse.
      {"chmod",
       [](const std::string& f) {
         afterChangeTimeOf(f);
         ::chmod(f.c_str(), 0640);
       },
       Since::changed},
      {"gone", [](const std::string& f) { fs::remove(f); }, Since::notThere},
      {"a folder now",
       [](const std::string& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       Since::notThere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.file(std::string(c.name) + ".pdf");
    writeText(file, "%PDF one page");
    TakenFiles taken;
    ASSERT_EQ(taken.take(madeOf(file, {"/img/x_0.png"}, identityOf(file))), std::nullopt);
    c.change(file);
    EXPECT_EQ(taken.since(file), c.since);
    // No version known: counted as changed.
    EXPECT_EQ(taken.since(neverTaken), Since::changed);
  }
}

TEST(TakenFiles, AFileMadeAgainKeepsItsPlaceWithTheNewImagesOrIsLeftOut) {
  TakenFiles taken;
  taken.take(madeOf("/in/a.pdf", {"/img/a_0.png"}, FileIdentity{1, 1, 1, 1, 1}));
  taken.take(madeOf("/in/b.pdf", {"/img/b_0.png"}, FileIdentity{2, 2, 2, 2, 2}));
  const FileIdentity now{3, 3, 3, 3, 3};
  EXPECT_EQ(taken.takeAgain(madeOf("/in/a.pdf", {"/img/a (2)_0.png", "/img/a (2)_1.png"}, now)),
            std::nullopt);
  EXPECT_EQ(taken.files(), (std::vector<std::string>{"/in/a.pdf", "/in/b.pdf"}));
  EXPECT_EQ(taken.pages().at("/in/a.pdf"),
            (std::vector<std::string>{"/img/a (2)_0.png", "/img/a (2)_1.png"}));
  EXPECT_EQ(taken.madeFrom().at("/in/a.pdf"), now);

  // Its images cannot be made from this version: it stays taken, without
  // images, with the reason of that version, so the next Start looks again.
  PageImagesOfFile broken = madeOf("/in/b.pdf", {}, now);
  broken.error = PageImageProblem(PageImageProblemKind::invalidFileFormat);
  std::vector<std::string> replaced;
  EXPECT_EQ(taken.takeAgain(broken, &replaced), LeftOutReason(broken.error.value()));
  EXPECT_EQ(replaced, std::vector<std::string>{"/img/b_0.png"});
  EXPECT_EQ(taken.files(), (std::vector<std::string>{"/in/a.pdf", "/in/b.pdf"}));
  EXPECT_EQ(taken.withImages(), std::vector<std::string>{"/in/a.pdf"});
  EXPECT_TRUE(taken.pages().at("/in/b.pdf").empty());
  EXPECT_EQ(taken.madeFrom().at("/in/b.pdf"), now);
  EXPECT_EQ(taken.withoutImages().at("/in/b.pdf"), LeftOutReason(broken.error.value()));
  EXPECT_TRUE(taken.leftOut().empty());
  // Made again later from a version that works: taken with images once more.
  EXPECT_EQ(taken.takeAgain(madeOf("/in/b.pdf", {"/img/b (2)_0.png"}, FileIdentity{4, 4, 4, 4, 4})),
            std::nullopt);
  EXPECT_EQ(taken.withImages(), (std::vector<std::string>{"/in/a.pdf", "/in/b.pdf"}));
  EXPECT_TRUE(taken.withoutImages().empty());
}

// A file replaced after its images were made (between a re-make at Start and
// the run's read, say) is never read as the other version.
TEST(PageInfoCache, ReadsOnlyTheVersionThePageImagesWereMadeFrom) {
  TempFolder folder("taken_read");
  const std::string file =
      testing::writeFixture(folder, "job.pdf", impose_fixtures::pagesMm(4, 148, 210));
  const FileIdentity madeFrom = identityOf(file).value();
  PageInfoCache infos;
  infos.expect({{file, madeFrom}});
  ASSERT_TRUE(infos.get(file));
  EXPECT_EQ(infos.get(file)->pages.size(), 4u);

  impose_fixtures::writeFile(file, impose_fixtures::makePdf(impose_fixtures::pagesMm(2, 148, 210)));
  const PageInfoCache::Lookup changed = infos.lookup(file);
  EXPECT_EQ(changed.state, InputState::regular);
  EXPECT_TRUE(changed.changed);
  EXPECT_FALSE(changed.info);
  EXPECT_EQ(infos.parseCount(), 1);

  // Written over in place with the same size and its times put back: the
  // guard sees the change time, also on the descriptor the run reads.
  infos.expect({{file, identityOf(file).value()}});
  ASSERT_TRUE(infos.get(file));
  std::vector<std::uint8_t> bytes;
  FileIdentity read;
  ASSERT_EQ(readInputFile(file, bytes, &read), InputState::regular);
  EXPECT_EQ(read, identityOf(file).value());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  afterChangeTimeOf(file);
  {
    std::fstream same(file, std::ios::in | std::ios::out | std::ios::binary);
    same.seekp(0);
    same.write("%PDF", 4);
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(identityOf(file)->size, read.size);
  EXPECT_EQ(identityOf(file)->modified, read.modified);
  EXPECT_TRUE(infos.lookup(file).changed);

  // A file with no record is read as it is.
  PageInfoCache plain;
  ASSERT_TRUE(plain.get(file));
  EXPECT_EQ(plain.get(file)->pages.size(), 2u);
}

TEST(BuildRunnable, AFileThatIsNotTheVersionOfItsImagesIsLeftOutWithItsReason) {
  TempFolder folder("taken_run");
  const std::string file =
      testing::writeFixture(folder, "job.pdf", impose_fixtures::pagesMm(2, 148, 210));
  const std::string image = folder.file("job_0.png");
  writeText(image, "not read");
  FileIdentity stale = identityOf(file).value();
  stale.modified -= 1;
  std::vector<std::string> warnings, errors;
  RunReporter reporter = RunReporter::quiet();
  reporter.warning = [&](const std::string& line) { warnings.push_back(line); };
  reporter.error = [&](const std::string& line) { errors.push_back(line); };
  BuildRunnable job({file}, {{file, {image, image}}},
                    PrintProperties(folder.file("out"), false, false), reporter,
                    std::make_shared<KorvoVantorTextEn>());
  job.expect({{file, stale}});
  job.run();
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Left out: " + file + " (changed after its page images were made)",
                          "No output was written"}))
      << ::testing::PrintToString(warnings);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  EXPECT_TRUE(job.writtenFiles().empty());
}

// A remake that fails as a whole (something it calls throws) still gives
// every changed file one account: one without images, which the run never
// reads, gets its line here (a warning, not called changed: no new version of
// it was read); one with images is left out by the run.
TEST(PageImagesAgain, AFailedRemakeLeavesEveryChangedFileOutOnceWithItsPresentReason) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string why;
  };
  const std::string notOwned = "/srv/images";
  const KorvoVantorTextEn text;
  const std::vector<Case> cases = {
      {"memory ran out", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"a page-image failure",
       [&] { throw PageImageFailure(PageImageProblemKind::folderNotOwned, {}, "", notOwned); },
       text.pageImageReason({PageImageProblemKind::folderNotOwned, {}, "", notOwned})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("taken_again");
    const std::string shown =
        testing::writeFixture(folder, "shown.pdf", impose_fixtures::pagesMm(1, 148, 210));
    const std::string broken =
        testing::writeFixture(folder, "broken.pdf", impose_fixtures::pagesMm(1, 148, 210));
    const std::string image = folder.file("shown_0.png");
    writeText(image, "not read");
    fs::create_directory(folder.file("images"));
    // Both were taken as an earlier version; the broken one's remake failed then.
    FileIdentity earlierShown = identityOf(shown).value();
    earlierShown.modified -= 1;
    FileIdentity earlierBroken = identityOf(broken).value();
    earlierBroken.modified -= 1;
    const LeftOutReason before(PageImageProblem(PageImageProblemKind::invalidFileFormat));
    TakenFiles taken({shown, broken}, {{shown, {image}}, {broken, {}}},
                     {{shown, earlierShown}, {broken, earlierBroken}}, {{broken, before}});

    // No helper starts, so the batch says it renders here: that line's
    // report is where the failure strikes, once.
    std::vector<std::string> lines;
    bool failed = false;
    RunReporter reporter = RunReporter::quiet();
    reporter.info = [&](const std::string& line) {
      if (!failed) {
        failed = true;
        c.fail();
      }
      lines.push_back("info: " + line);
    };
    reporter.warning = [&](const std::string& line) { lines.push_back("warning: " + line); };
    reporter.error = [&](const std::string& line) { lines.push_back("error: " + line); };
    PageImagesAgain again;
    again.folder = folder.file("images");
    again.helpers.program = folder.file("missing-helper");
    again.helpers.count = 1;
    bool told = false;
    again.onMade = [&](std::vector<RemadeFile>) { told = true; };
    const ChangedAgain answer = makeChangedAgain(taken, again, nullptr, reporter, text);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(answer.complete);
    EXPECT_FALSE(told);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "error: No page images were made: " + c.why,
                         "warning: Left out: " + broken + " (" + c.why + ")",
                     }))
        << ::testing::PrintToString(lines);
    // Nothing recorded: the next Start looks at both again.
    EXPECT_EQ(taken.madeFrom().at(broken), earlierBroken);
    EXPECT_EQ(taken.withoutImages().at(broken), before);
    EXPECT_EQ(taken.withImages(), std::vector<std::string>{shown});

    // The run, as the worker starts it: the one with images gets its line there.
    lines.clear();
    BuildRunnable job(taken.withImages(), taken.pages(),
                      PrintProperties(folder.file("out"), false, false), reporter,
                      std::make_shared<KorvoVantorTextEn>());
    job.expect(taken.madeFrom());
    job.run();
    EXPECT_EQ(lines, (std::vector<std::string>{"warning: Left out: " + shown +
                                                   " (changed after its page images were made)",
                                               "warning: No output was written"}))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(job.writtenFiles().empty());
  }
}

// Files in `folder`, at its top.
std::size_t filesIn(const std::string& folder) {
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  return files;
}

// A remake that fails as a whole after some files are done deletes what it
// wrote, reported or not: three failing Starts leave the folder as it was.
TEST(PageImagesAgain, ARemakeThatFailsAsAWholeLeavesNoImageBehind) {
  TempFolder folder("taken_again_failed");
  const KorvoVantorTextEn text;
  fs::create_directory(folder.file("images"));
  std::vector<std::string> files;
  std::map<std::string, std::vector<std::string>> pages;
  std::map<std::string, FileIdentity> madeFrom;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
    const std::string file =
        testing::writeFixture(folder, name, impose_fixtures::pagesMm(2, 148, 210));
    const std::string image = folder.file(std::string(name) + "_0.png");
    writeText(image, "not read");
    FileIdentity earlier = identityOf(file).value();
    earlier.modified -= 1;
    files.push_back(file);
    pages[file] = {image, image};
    madeFrom[file] = earlier;
  }
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    TakenFiles taken(files, pages, madeFrom);
    std::vector<std::string> errors;
    RunReporter reporter = RunReporter::quiet();
    reporter.error = [&](const std::string& line) { errors.push_back(line); };
    // Strikes once the first file is told and the last one is under way.
    reporter.progress = [](int done, int total) {
      if (3 * done > 2 * total) throw std::runtime_error("the port is gone");
    };
    PageImagesAgain again;
    again.folder = folder.file("images");
    again.helpers.program = ARDENTIS_PAGE_HELPER;
    again.helpers.count = 1;
    bool told = false;
    again.onMade = [&](std::vector<RemadeFile>) { told = true; };
    makeChangedAgain(taken, again, nullptr, reporter, text);
    EXPECT_FALSE(told);
    EXPECT_EQ(errors, std::vector<std::string>{"No page images were made: the port is gone"});
    EXPECT_EQ(filesIn(folder.file("images")), 0u);
  }
}

// A file written anew while its images are made again gets one line: the
// run's, which leaves it out as another version than its images show.
TEST(PageImagesAgain, AFileChangedOnceMoreDuringItsRemakeIsNamedOnceWithTheOutcome) {
  TempFolder folder("taken_again_twice");
  const KorvoVantorTextEn text;
  fs::create_directory(folder.file("images"));
  const std::string job =
      testing::writeFixture(folder, "job.pdf", impose_fixtures::pagesMm(1, 148, 210));
  const std::string image = folder.file("job_0.png");
  writeText(image, "not read");
  FileIdentity earlier = identityOf(job).value();
  earlier.modified -= 1;
  TakenFiles taken({job}, {{job, {image}}}, {{job, earlier}});

  std::vector<std::string> lines;
  RunReporter reporter = RunReporter::quiet();
  reporter.info = [&](const std::string& line) { lines.push_back("info: " + line); };
  reporter.warning = [&](const std::string& line) { lines.push_back("warning: " + line); };
  reporter.error = [&](const std::string& line) { lines.push_back("error: " + line); };
  bool rewritten = false;
  reporter.progress = [&](int, int) {
    if (rewritten) return;
    rewritten = true;
    // Another version, two pages long: another size whatever the clock.
    impose_fixtures::writeFile(job,
                               impose_fixtures::makePdf(impose_fixtures::pagesMm(2, 148, 210)));
  };
  PageImagesAgain again;
  again.folder = folder.file("images");
  again.helpers.count = -1;
  const ChangedAgain answer = makeChangedAgain(taken, again, nullptr, reporter, text);
  ASSERT_TRUE(rewritten);
  EXPECT_TRUE(answer.complete);

  BuildRunnable run(taken.withImages(), taken.pages(),
                    PrintProperties(folder.file("out"), false, false), reporter,
                    std::make_shared<KorvoVantorTextEn>());
  run.expect(taken.madeFrom());
  run.run();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "warning: Left out: " + job + " (changed after its page images were made)",
                       "warning: No output was written"}))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(run.writtenFiles().empty());
}

}  // namespace
}  // namespace ardentis
