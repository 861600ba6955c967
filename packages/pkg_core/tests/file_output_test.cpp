// Every file the system writes replaces an earlier file only when complete:
// through a temporary file beside it, flushed, then renamed.
#include "pkg_core/file_output.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace pkg_core {
namespace {

namespace fs = std::filesystem;

class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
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

 private:
  fs::path path_;
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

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
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a_vantor.pdf"}));

  writeFileReplacing(target, std::string_view("complete"));
  EXPECT_EQ(contents(target), "complete");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a_vantor.pdf"}));
  // Larger than the write buffer, in pieces of every size.
  const std::string big(300000, 'b');
  {
    FileOutput out(target);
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
  limit.rlim_cur = 4096;
  auto* handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string message;
  try {
    writeFileReplacing(target, std::string_view(big));
  } catch (const FileOutputError& e) {
    message = e.what();
  }
  limit.rlim_cur = old;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, handler);
  EXPECT_TRUE(message.starts_with(target + ": cannot write")) << message;
  EXPECT_EQ(contents(target), "earlier");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"menu_vantor.pdf"}));
}

}  // namespace
}  // namespace pkg_core
