// Every file the system writes replaces an earlier file only when complete:
// through a temporary file beside it, flushed, then renamed.
#include "pkg_core/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "folder_marks.h"

namespace pkg_core {
namespace {

namespace fs = std::filesystem;

// A folder for one test, emptied at the start and removed at the end. The process id in its name
// keeps test programs that run side by side apart.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    // An earlier run with the same process id may have left files, and the checks on names need an
    // empty start.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    // The overload with an error code does not throw on a file system error, which a destructor
    // must not let out.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // An empty name gives the folder itself, with a slash at the end.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as "".
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unnamed stream is flushed and closed at the end of the statement, so the text can be read
// back at once.
void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

using test_support::setMark;

// Returns false where the mark cannot be set; the test that needs it then skips.
bool setAppendOnly(const std::string& folder, bool on) { return setMark(folder, FS_APPEND_FL, on); }

TEST(FileOutput, ReplacesOnlyWhenComplete) {
  Scratch dir("file-output");
  const std::string target = dir.file("a_vantor.pdf");
  put(target, "earlier");
  {
    FileOutput out(target);
    out.write(std::string_view("new "));
    out.write(std::string_view("bytes"));
    EXPECT_EQ(contents(target), "earlier");  // not before commit
  }
  // Dropped without commit: the earlier file stays, nothing else is left.
  EXPECT_EQ(contents(target), "earlier");
  // The folder listing also shows that the temporary file is gone, which the contents of the
  // target could not tell.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a_vantor.pdf"}));

  writeFileReplacing(target, std::string_view("complete"));
  EXPECT_EQ(contents(target), "complete");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a_vantor.pdf"}));
  // Larger than the write buffer, in pieces of every size.
  const std::string big(300000, 'b');
  {
    FileOutput out(target);
    // The pieces grow as 1, 4, 13, 40 and so on. The twelfth starts at 132854 with a step of
    // 265720, and substr cuts it to the 167146 bytes that are left.
    for (std::size_t at = 0, step = 1; at < big.size(); at += step, step = step * 3 + 1) {
      out.write(std::string_view(big).substr(at, step));
    }
    out.commit();
  }
  EXPECT_EQ(contents(target), big);
  try {
    FileOutput missing(dir.file("no/such/folder/x.pdf"));
    ADD_FAILURE() << "a file in a missing folder was opened";
  } catch (const FileOutputError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    // The message starts with the path the caller asked for, not with the temporary name.
    EXPECT_TRUE(std::string(e.what()).starts_with(dir.file("no/such/folder/x.pdf") + ": "))
        << e.what();
  }
}

TEST(FileOutput, AFullDiskKeepsTheEarlierFileAndNamesTheOutput) {
  Scratch dir("file-output-full");
  const std::string target = dir.file("menu_vantor.pdf");
  put(target, "earlier");
  const std::string big(200000, 'x');
  // A file-size limit fails writes as a full disk does.
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t old = limit.rlim_cur;
  // Only the soft limit is lowered, so the process can raise it again without privileges. The
  // 200000 bytes cannot fit in 4096.
  limit.rlim_cur = 4096;
  // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error
  // instead.
  auto* handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string message;
  try {
    writeFileReplacing(target, std::string_view(big));
  } catch (const FileOutputError& e) {
    message = e.what();
  }
  // The limit and the handler go back before the checks, so that nothing written later in this
  // process is cut short.
  limit.rlim_cur = old;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, handler);
  // If nothing was thrown, message is still empty and this check fails.
  EXPECT_TRUE(message.starts_with(target + ": cannot write")) << message;
  EXPECT_EQ(contents(target), "earlier");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"menu_vantor.pdf"}));
}

TEST(FileOutput, AFailedRenameRemovesItsTemporaryFile) {
  Scratch dir("file-output-rename");
  const std::string target = dir.file("menu_vantor.pdf");
  // The target is a folder, so the temporary file can be made and written beside it and only the
  // final rename fails.
  fs::create_directories(target);
  put(target + "/keep.txt", "x");
  try {
    writeFileReplacing(target, std::string_view("complete"));
    ADD_FAILURE() << "a file was renamed over a folder";
  } catch (const FileOutputError& e) {
    EXPECT_EQ(e.step(), FileOutputStep::replace);
    EXPECT_EQ(e.code(), std::errc::is_a_directory);
    EXPECT_TRUE(std::string(e.what()).starts_with(target + ": cannot replace")) << e.what();
  }
  // Only the folder is left: the temporary file went although the rename failed.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"menu_vantor.pdf"}));
}

TEST(FileOutput, InAnAppendOnlyFolderTheTemporaryFileIsEmptiedAtLeast) {
  Scratch dir("file-output-append-only");
  // Append-only marks need privileges and a file system that supports them.
  if (!setAppendOnly(dir.file(""), true)) GTEST_SKIP() << "no append-only folders here";
  std::string temporary;
  try {
    FileOutput out(dir.file("menu_vantor.pdf"));
    // Kept outside the try block, because the FileOutput no longer exists when the file is
    // examined.
    temporary = out.temporaryPath();
    out.write(std::string_view("sheets"));
    out.commit();
    ADD_FAILURE() << "renamed in an append-only folder";
  } catch (const FileOutputError& e) {
    EXPECT_EQ(e.step(), FileOutputStep::replace);
  }
  // The mark must go before the test ends, or Scratch could not remove the folder.
  ASSERT_TRUE(setAppendOnly(dir.file(""), false));
  // Nothing could remove it; nothing of the output stays in it.
  EXPECT_EQ(fs::file_size(temporary), 0u);
}

// A pid no process can have: pids stay below the kernel's pid_max.
pid_t deadPid() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  // This value stands if the file cannot be opened.
  long most = 4194304;
  in >> most;
  return static_cast<pid_t>(most);
}

TEST(FileOutput, TemporaryNamesAreMadeAndReadInOnePlace) {
  const TemporaryName made{temporaryHost(), 4321, 17};
  const std::string path = temporaryNameFor("/out/Flyer A5_vantor.pdf", made);
  // The name is a dot, the target's file name, the host, the process id, a number and ".part", in
  // the target's own folder.
  EXPECT_EQ(path, "/out/.Flyer A5_vantor.pdf." + made.host + ".4321.17.part");
  EXPECT_EQ(made.host.size(), 8u);
  // The reader gets the target as well as the name, since the target's own name may contain dots
  // and could not be told apart from the fields after it.
  const auto read = temporaryNameOf("/out/Flyer A5_vantor.pdf", fs::path(path).filename());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->host, made.host);
  EXPECT_EQ(read->pid, 4321);
  EXPECT_EQ(read->number, 17u);
  // Names of other targets, older writers and strangers read as none.
  for (const char* other :
       {".Flyer A5_vantor.pdf.4321.17.part",  // no host: its writer unknown
        ".Flyer A5_vantor.pdf.x.pdf.abcd1234.4321.17.part",
        ".Flyer A5_vantor.pdf.abcd1234.0.17.part", ".Flyer A5_vantor.pdf.abcd1234.43x1.17.part",
        ".Flyer A5_vantor.pdf.abcd1234.99999999999.17.part",
        ".Flyer A5_vantor.pdf.abcd1234.4321.17.part.old",
        ".Flyer A5_vantor.pdf.abcd1234.4321..part", "Flyer A5_vantor.pdf"}) {
    // Refused among others are a process id of 0, one with a letter in it, one too large, an empty
    // number, and text after ".part".
    EXPECT_FALSE(temporaryNameOf("/out/Flyer A5_vantor.pdf", other).has_value()) << other;
  }
}

// A killed writer's part goes before its output is written again; a part
// whose writer may still be writing, here or on another computer, stays.
TEST(FileOutput, LeftoverPartsOfGoneWritersOfThisComputerGoFirst) {
  Scratch dir("file-output-leftovers");
  const std::string target = dir.file("a_vantor.pdf");
  const std::string host = temporaryHost();
  // Any host text that differs from this computer's will do.
  const std::string otherHost = host == "00000000" ? "11111111" : "00000000";
  const auto part = [&](const std::string& forTarget, const std::string& onHost, pid_t pid) {
    // The number is always 3, so two parts differ only by target, host or process id. The folder
    // is dropped because the table keeps bare names.
    return fs::path(temporaryNameFor(dir.file(forTarget), {onHost, pid, 3})).filename().string();
  };
  // Each case differs from the first in one respect, and only the first may go. The link uses
  // deadPid() - 1 because deadPid() would give it the same file name as the first case.
  const struct {
    const char* what;
    std::string name;
    bool regular;  // else a link to a file outside
    bool goes;
  } cases[] = {
      {"this computer, writer gone", part("a_vantor.pdf", host, deadPid()), true, true},
      {"this computer, writer running", part("a_vantor.pdf", host, ::getpid()), true, false},
      {"this computer, pid of another user's process", part("a_vantor.pdf", host, 1), true, false},
      {"another computer", part("a_vantor.pdf", otherHost, deadPid()), true, false},
      {"another output", part("b_vantor.pdf", host, deadPid()), true, false},
      {"a link of that name", part("a_vantor.pdf", host, deadPid() - 1), false, false},
  };
  // Holds the file the link points to, so that a cleanup that followed the link would be noticed.
  Scratch outside("file-output-leftovers-outside");
  put(outside.file("kept.txt"), "outside");
  for (const auto& c : cases) {
    if (c.regular) {
      put(dir.file(c.name), "half");
    } else {
      fs::create_symlink(outside.file("kept.txt"), dir.file(c.name));
    }
  }
  writeFileReplacing(target, std::string_view("complete"));
  for (const auto& c : cases) {
    // symlink_status looks at the link itself, not at the file it points to.
    EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(c.name))), !c.goes) << c.what;
  }
  EXPECT_EQ(contents(target), "complete");
  EXPECT_EQ(contents(outside.file("kept.txt")), "outside");
}

// The real thing: a writer killed in the middle of its output leaves its
// part; the next write of that output removes it.
TEST(FileOutput, APartOfAKilledWriterGoesAtTheNextWrite) {
  Scratch dir("file-output-killed");
  const std::string target = dir.file("a_vantor.pdf");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL runs no destructors, so neither this FileOutput nor the child's copy of dir cleans
    // up, and the part stays for the parent to find.
    FileOutput out(target);
    out.write(std::string_view(std::string(200000, 'x')));
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  // Waiting also reaps the child. Until then its process id would still be taken, and the writer
  // could pass for a running one.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Makes sure that the child died from the signal and did not reach _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = dir.names();
  ASSERT_EQ(left.size(), 1u);
  const auto name = temporaryNameOf(target, left.front());
  ASSERT_TRUE(name.has_value()) << left.front();
  // The part carries the process id of its writer, which is what tells that the writer is gone.
  EXPECT_EQ(name->pid, child);
  writeFileReplacing(target, std::string_view("complete"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a_vantor.pdf"}));
}

// The folder check tries what a FileOutput does and leaves nothing behind.
TEST(FolderWriteProblem, TriesMakeWriteRenameAndRemove) {
  Scratch dir("folder-write-check");
  // Builds a call that fails as a C function does: it sets errno and returns -1.
  const auto failing = [](int error) {
    return [error](const char*) {
      errno = error;
      return -1;
    };
  };
  const auto marked = [](int flags) { return [flags](const char*) { return flags; }; };
  struct Case {
    const char* name;
    // Replacement calls in the order rename, remove and reading the folder's flags; a case fills
    // in one at most.
    FolderWriteCalls calls;
    std::optional<FileOutputStep> step;
    int error;
    std::size_t left;  // files left in the folder
  };
  const std::vector<Case> cases = {
      {"fine", {}, std::nullopt, 0, 0},
      // A share that lets files be made but not renamed: the probe goes.
      {"no rename",
       {[](const char*, const char*) {
          errno = EACCES;
          return -1;
        },
        {},
        {}},
       FileOutputStep::replace,
       EACCES,
       0},
      // Nor removed: the one probe is all that can stay.
      {"no remove", {{}, failing(EACCES), {}}, FileOutputStep::remove, EACCES, 1},
      // Marked by the file system: found before anything is made. Nothing
      // can be made in an immutable folder; in an append-only one, files
      // made cannot be renamed or removed.
      {"immutable", {{}, {}, marked(FS_IMMUTABLE_FL)}, FileOutputStep::create, EPERM, 0},
      {"append-only", {{}, {}, marked(FS_APPEND_FL)}, FileOutputStep::replace, EPERM, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case that cannot remove its probe leaves a file behind, which would spoil the count of
    // the next case.
    for (const std::string& name : dir.names()) fs::remove(dir.file(name));
    const auto problem = folderWriteProblem(dir.file(""), c.calls);
    // Both must agree on whether there is a problem before *c.step is read below.
    ASSERT_EQ(problem.has_value(), c.step.has_value());
    if (problem) {
      EXPECT_EQ(problem->step, *c.step);
      EXPECT_EQ(problem->error, c.error);
    }
    EXPECT_EQ(dir.names().size(), c.left);
  }
  put(dir.file("a file"), "x");
  // No calls are passed from here on. A plain file in place of a folder and a missing folder are
  // told apart by their error numbers.
  const auto notAFolder = folderWriteProblem(dir.file("a file"));
  ASSERT_TRUE(notAFolder.has_value());
  EXPECT_EQ(notAFolder->step, FileOutputStep::create);
  EXPECT_EQ(notAFolder->error, ENOTDIR);
  const auto missing = folderWriteProblem(dir.file("gone"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->error, ENOENT);
}

// Sets real marks on real folders, where the table above only pretends through the flags call.
TEST(FolderWriteProblem, MarkedFoldersAreFoundWithoutMakingAnything) {
  const struct {
    const char* name;
    int mark;
    FileOutputStep step;
  } cases[] = {
      {"append-only", FS_APPEND_FL, FileOutputStep::replace},
      {"immutable", FS_IMMUTABLE_FL, FileOutputStep::create},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir(std::string("folder-write-check-") + c.name);
    // GTEST_SKIP leaves the whole test, so if the first mark cannot be set, the second is not
    // tried either.
    if (!setMark(dir.file(""), c.mark, true)) GTEST_SKIP() << "no " << c.name << " folders here";
    const auto problem = folderWriteProblem(dir.file(""));
    const std::vector<std::string> left = dir.names();
    // The listing is taken and the mark cleared before the checks on the result, since a failed
    // ASSERT would otherwise leave a folder that Scratch cannot remove.
    ASSERT_TRUE(setMark(dir.file(""), c.mark, false));
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->step, c.step);
    EXPECT_EQ(problem->error, EPERM);
    EXPECT_TRUE(left.empty());
  }
}

}  // namespace
}  // namespace pkg_core
