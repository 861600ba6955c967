/*
 * Checks how RVPaths finds its folders, using a throwaway directory tree and a hand-made
 * Environment in place of the real one. Home, tmp and the executable's folder are settled in the
 * constructor, so a test must change env before building the object. Fonts, documents, downloads
 * and the private temporary folder are looked up on request, and a failure there leaves the object
 * usable. The fixture gathers the log messages, which show what was resolved and in which order.
 * The last test uses the process-wide instance instead.
 */
#include "pkg_core/rv_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace pkg_core {
namespace {
namespace fs = std::filesystem;

class RVPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in this buffer, so root can be taken from it
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "core-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directory(root / "home");
    fs::create_directory(root / "tmp");
    env.home = (root / "home").string();
    env.tmp = (root / "tmp").string();
    // Names a program file that is never created; only its folder has to exist.
    env.executable = (root / "bin" / "ardentis").string();
    fs::create_directory(root / "bin");
    // Lets the path messages through whatever their level, as the records are compared in full.
    setRootLevel(Level::ALL);
    setThreadRecordSink([this](const LogRecord& r) { records.push_back(r.message); });
  }
  void TearDown() override {
    resetThreadRecordSink();
    setRootLevel(Level::WARNING);
    std::error_code ec;
    // Gives the owner full rights on tmp again so that its contents can be removed. The error_code
    // overloads keep a failed cleanup from throwing.
    fs::permissions(root / "tmp", fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  fs::path root;
  RVPaths::Environment env;
  std::vector<std::string> records;
};

TEST_F(RVPathsTest, BareHomeWorksUntilDocumentsOrDownloadsAreAskedFor) {
  const RVPaths paths(env);
  EXPECT_EQ(paths.home(), env.home);
  EXPECT_EQ(paths.tmp(), env.tmp);
  EXPECT_EQ(paths.executable(), (root / "bin").string());
  EXPECT_EQ(paths.pathSeparator(), "/");
  EXPECT_FALSE(fs::exists(root / "home" / ".fonts"));  // made only when asked for
  EXPECT_EQ(paths.fonts(), *env.home + "/.fonts");
  EXPECT_TRUE(fs::is_directory(paths.fonts()));
  // The first three messages come from the constructor: their order differs from that of the
  // getter calls above. fonts() ran twice but logged once, so its result is remembered.
  EXPECT_EQ(records, (std::vector<std::string>{"tmp: " + env.tmp, "home: " + *env.home,
                                               "executable: " + (root / "bin").string(),
                                               "fonts: " + *env.home + "/.fonts"}));
  try {
    (void)paths.documents();
    // Reached only when documents() did not throw. The try block is used instead of EXPECT_THROW
    // because the message is checked too.
    FAIL();
  } catch (const RVPathsException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unhandled resolver for 'documents' folder in " + *env.home + ".");
  }
  try {
    (void)paths.downloads();
    FAIL();
  } catch (const RVPathsException& e) {
    EXPECT_STREQ(e.what(), "Unhandled resolver for 'downloads' folder.");
  }
  // Made later, the folder is found on the next request.
  fs::create_directory(root / "home" / "Documents");
  EXPECT_EQ(paths.documents(), *env.home + "/Documents");
  EXPECT_EQ(records.back(), "documents: " + *env.home + "/Documents");
}

TEST_F(RVPathsTest, MissingOrAbsentHomeFallsBackToTheWorkingFolder) {
  // One case has no home at all, the other names a folder that does not exist; both must end in
  // the same fallback.
  for (auto home : {std::optional<std::string>(), std::optional<std::string>("/no/such/home")}) {
    env.home = home;
    const auto cwd = fs::current_path();
    fs::current_path(root);
    const RVPaths paths(env);
    fs::current_path(cwd);
    // Home is kept as the relative ".", not as the absolute path of the folder where the object
    // was built, so it follows later changes of the working folder.
    EXPECT_EQ(paths.home(), ".");
    // fonts() creates its folder, so the process has to stand in root or .fonts would appear in
    // the directory the tests were started from.
    fs::current_path(root);
    EXPECT_EQ(paths.fonts(), "./.fonts");
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_directory(root / ".fonts"));
    // Expects no Documents folder in the directory the tests were started from.
    try {
      (void)paths.documents();  // ./Documents, relative to wherever the program runs
      FAIL();
    } catch (const RVPathsException& e) {
      // The message ends in two dots: the home "." and the full stop of the sentence.
      EXPECT_STREQ(e.what(), "Unhandled resolver for 'documents' folder in ..");
    }
  }
}

TEST_F(RVPathsTest, FontsFolderThatCannotBeMadeFailsOnlyWhenAskedFor) {
  // A file where the folder should be: cannot be made, even with root's rights.
  { std::ofstream(root / "home" / ".fonts") << "x"; }
  fs::create_directory(root / "home" / "Documents");
  // Must not throw although .fonts is blocked, and the other folders must still resolve.
  const RVPaths paths(env);
  EXPECT_EQ(paths.documents(), *env.home + "/Documents");
  EXPECT_EQ(paths.privateTmp("ardentis"), env.tmp + "/ardentis-" + std::to_string(geteuid()));
  EXPECT_THROW((void)paths.fonts(), fs::filesystem_error);
  // Mended later, the folder is made on the next request.
  fs::remove(root / "home" / ".fonts");
  EXPECT_EQ(paths.fonts(), *env.home + "/.fonts");
  EXPECT_TRUE(fs::is_directory(root / "home" / ".fonts"));
}

TEST_F(RVPathsTest, MissingExecutableFolderFails) {
  env.executable = (root / "gone" / "ardentis").string();
  try {
    // The executable's folder is resolved during construction, so the failure comes from here and
    // not from a getter.
    RVPaths paths(env);
    FAIL();
  } catch (const RVPathsException& e) {
    EXPECT_STREQ(e.what(), "Unhandled resolver for 'executable' folder.");
  }
}

TEST_F(RVPathsTest, PrivateTmpIsOwnedAndClosedToOthers) {
  const RVPaths paths(env);
  const std::string dir = paths.privateTmp("ardentis");
  // The effective user id in the name gives each user a separate folder under a shared tmp.
  EXPECT_EQ(dir, env.tmp + "/ardentis-" + std::to_string(geteuid()));
  struct stat st {};
  // lstat looks at the entry itself, so a symlink to a folder would fail the S_ISDIR check.
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask 07777 covers the setuid, setgid and sticky bits as well as the permissions, so none
  // of them may be set.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  // An existing folder left open to others is narrowed again.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  EXPECT_EQ(paths.privateTmp("ardentis"), dir);
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(RVPathsTest, PrivateTmpRefusesASymlinkOrAFile) {
  const RVPaths paths(env);
  const std::string uid = std::to_string(geteuid());
  fs::create_directory(root / "elsewhere");
  // The link has the exact name privateTmp("link") will use and leads to a real folder of the same
  // user, so a check that follows links would accept it.
  fs::create_directory_symlink(root / "elsewhere", root / "tmp" / ("link-" + uid));
  EXPECT_THROW(paths.privateTmp("link"), RVPathsException);
  { std::ofstream(root / "tmp" / ("file-" + uid)) << "x"; }
  EXPECT_THROW(paths.privateTmp("file"), RVPathsException);
}

TEST(RVPathsInstanceTest, ProcessWideAndBuiltOnce) {
  // The real environment is used here, so the checks avoid paths that differ between machines.
  const RVPaths& a = RVPaths::instance();
  EXPECT_EQ(&a, &RVPaths::instance());
  EXPECT_FALSE(a.executable().empty());
  EXPECT_EQ(a.pathSeparator(), "/");
}

}  // namespace
}  // namespace pkg_core
