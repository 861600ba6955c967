/*
 * Checks how a form treats the output path it is given and the .gui file beside it. Calling
 * setFile stores the path, reads the .gui file if there is one, lets its "file" key replace the
 * path, and notifies listeners. Writing goes the other way and swaps the user name in paths for a
 * placeholder, which reading turns back into the current user's name. A .gui file that is refused
 * leaves the chosen path in place and puts a warning in the shared RunLog. Messages reach that log
 * with a delay, so the tests settle or wait before reading it.
 */
#include "pkg_simple_runner/form_parameters_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runner_test_support.h"

namespace pkg_simple_runner {
namespace {

using pkg_core::ErrorSeverity;
using namespace pkg_simple_runner::testing;

// An application form with one key of its own.
class FormWithColour : public TestForm {
 public:
  nlohmann::json toJson() const override {
    nlohmann::json object = TestForm::toJson();
    object["folder"] = folder;
    return object;
  }
  // The base runs first because it takes its own "file" key out of the object; what remains, and
  // is kept in seen, belongs to the derived form.
  void fromJson(nlohmann::json& object) override {
    TestForm::fromJson(object);
    seen = object;
  }
  std::string folder;
  nlohmann::json seen;
};

// Returns an empty string if the file cannot be opened.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the whole text is on disk when
// the next line of a test reads it.
void writeAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own folder, an output path without an extension, and the matching .gui path.
// Neither file exists until a test creates it.
class FormParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    output = folder + "/KORVO vantor";
    gui = folder + "/KORVO vantor.gui";
    // The log is shared by the whole process, so what earlier tests left there has to go first.
    RunLog::clear();
    settle();
  }
  QTemporaryDir dir;
  std::string folder, output, gui;
};

TEST(FormParameters, SidecarNamesChangeOnlyTheLastExtension) {
  struct Case {
    const char* file;
    const char* gui;
  };
  // The third case has its dot in the folder name, which must not count as an extension; the name
  // then gains one instead of having one replaced.
  for (const Case& c :
       {Case{"/out/a.b.c", "/out/a.b.gui"}, Case{"/out/KORVO vantor", "/out/KORVO vantor.gui"},
        Case{"/out.d/plain", "/out.d/plain.gui"}}) {
    EXPECT_EQ(FormParametersProvider::sidecarPath(c.file, "gui"), c.gui) << c.file;
  }
  TestForm form;
  EXPECT_EQ(form.logFile(), std::nullopt);
  form.setFile("/out/a.b.c");
  EXPECT_EQ(form.logFile(), "/out/a.b.log");
}

TEST(FormParameters, IdentityJsonAndText) {
  TestForm a, b;
  // The shape of a version 4 UUID, recognisable by the 4 that opens the third group.
  EXPECT_THAT(a.id(), ::testing::MatchesRegex(
                          "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}"));
  EXPECT_NE(a.id(), b.id());
  EXPECT_EQ(a.toJson(), nlohmann::json::parse(R"({"file": null})"));
  EXPECT_EQ(a.toString(), "FormParametersProvider(id: " + a.id() + ", file: null)");
  // The dots are resolved when the path is stored: "./" falls away and "x/.." cancels out, leaving
  // /out/KORVO vantor.
  a.setFile("/out/./x/../KORVO vantor");
  EXPECT_EQ(a.toJson()["file"], "/out/KORVO vantor");
  EXPECT_EQ(a.toString(), "FormParametersProvider(id: " + a.id() + ", file: /out/KORVO vantor)");
}

// A name is replaced only as a complete path component with a slash on both sides, so "anna" and a
// leading "ann" stay. In "/ann/ann/" the middle slash closes one match and opens the next, so a
// replacement must not use it up.
TEST(FormParameters, PlaceholderStandsOnlyBetweenSlashes) {
  struct Case {
    const char* text;
    const char* replaced;
  };
  for (const Case& c :
       {Case{"/home/ann/x", "/home/<username>/x"}, Case{"/home/anna/x", "/home/anna/x"},
        Case{"/ann/ann/", "/<username>/<username>/"}, Case{"ann/x", "ann/x"}}) {
    EXPECT_EQ(FormParametersProvider::replaceBetweenSlashes(c.text, "ann", "<username>"),
              c.replaced)
        << c.text;
  }
}

TEST_F(FormParametersTest, SetFileStoresReadsAndNotifiesEveryTime) {
  TestForm form;
  int notified = 0;
  form.addListener([&] { ++notified; });
  form.setFile(output);
  // The same path again still counts as a change, since the .gui file beside it may have new
  // content.
  form.setFile(output);
  EXPECT_EQ(notified, 2);
  form.setFile(std::nullopt);
  EXPECT_EQ(form.file(), std::nullopt);
  EXPECT_EQ(notified, 3);
}

TEST_F(FormParametersTest, WritesTheFormFileOnlyWithKeysBeyondFile) {
  TestForm base;
  base.setFile(output);
  // The base form has no key besides "file", so writing must leave this text untouched.
  writeAll(gui, "left alone");
  base.doWriteToGuiJson();
  EXPECT_EQ(readAll(gui), "left alone");

  FormWithColour form;
  form.name = "ann";
  form.folder = "/home/ann/in";
  // The test does not create "sub" itself, so the folder has to be made on the way to the written
  // file.
  form.setFile(folder + "/sub/KORVO vantor");
  form.doWriteToGuiJson();
  const std::string written = readAll(folder + "/sub/KORVO vantor.gui");
  // Two-space indentation without a final newline. The user's name is replaced in the form's own
  // key as well as being looked for in "file".
  EXPECT_EQ(written, "{\n  \"file\": \"" + folder +
                         "/sub/KORVO vantor\",\n  \"folder\": \"/home/<username>/in\"\n}");
}

TEST_F(FormParametersTest, ReadsTheFormFileWithTheCurrentUserInPlaceOfThePlaceholder) {
  writeAll(gui,
           R"({"file": "/home/<username>/jobs/KORVO vantor", "folder": "/home/<username>/in"})");
  FormWithColour form;
  // The name must be set before setFile, which reads the .gui file straight away and fills in the
  // placeholder then.
  form.name = "bob";
  form.setFile(output);
  EXPECT_EQ(form.file(), "/home/bob/jobs/KORVO vantor");
  // The "file" key is already taken out by the base, so the derived form sees the rest, with the
  // placeholder replaced there too.
  EXPECT_EQ(form.seen, nlohmann::json::parse(R"({"folder": "/home/bob/in"})"));
  ASSERT_TRUE(waitFor([] { return !logMessages().empty(); }));
  EXPECT_EQ(logMessages(), std::vector<std::string>{gui + ": file /home/bob/jobs/KORVO vantor"});

  // Without a user name the texts stay as they are.
  FormWithColour anonymous;
  anonymous.setFile(output);
  EXPECT_EQ(anonymous.file(), "/home/<username>/jobs/KORVO vantor");
}

TEST_F(FormParametersTest, RefusedFormFilesKeepTheChosenFolderAndAreNamed) {
  struct Case {
    const char* name;
    std::string content;
    const char* reason;  // empty: accepted without a warning
  };
  // The size case pads with 1048576 characters, so the surrounding JSON pushes it over the limit.
  // The last case has 20 arrays inside one object, 21 levels in all, which stays under 32.
  const std::vector<Case> cases = {
      {"null keeps the folder", R"({"file": null})", ""},
      {"no file key", R"({})", ""},
      {"not an object", R"([1, 2])", "not a JSON object"},
      {"not JSON", "{\"file\": ", "not valid JSON"},
      {"file not a text", R"({"file": 42})", "\"file\" is not a text"},
      {"relative file", R"({"file": "../elsewhere/KORVO vantor"})",
       "\"file\" is not an absolute path"},
      {"too large", "{\"file\": null, \"pad\": \"" + std::string(1024 * 1024, 'x') + "\"}",
       "larger than 1048576 bytes"},
      // About 100 KB, under the size cap: every walk over it used to overflow the stack.
      {"nested 50,000 deep",
       "{\"file\": null, \"x\": " + std::string(50000, '[') + std::string(50000, ']') + "}",
       "nested deeper than 32 levels"},
      {"nested 20 deep",
       "{\"file\": null, \"x\": " + std::string(20, '[') + std::string(20, ']') + "}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is shared by the cases, and the count of one message below depends on starting
    // empty.
    RunLog::clear();
    writeAll(gui, c.content);
    TestForm form;
    EXPECT_NO_THROW(form.setFile(output));
    EXPECT_EQ(form.file(), output);
    // Accepted files produce no message, so there is nothing to wait for; settling covers both
    // outcomes.
    settle();
    const auto log = logMessages();
    if (std::string(c.reason).empty()) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      // Only the beginning is compared, which leaves room for details after the reason.
      EXPECT_THAT(log[0], ::testing::StartsWith(gui + ": " + c.reason));
      EXPECT_EQ(RunLog::store().messages()[0].severity(), ErrorSeverity::warning);
    }
  }
}

TEST_F(FormParametersTest, AFolderSetByTheFormFileIsRememberedUntilTheNextSetFile) {
  writeAll(gui, R"({"file": "/srv/jobs/KORVO vantor"})");
  TestForm form;
  form.setFile(output);
  EXPECT_EQ(form.file(), "/srv/jobs/KORVO vantor");
  // Names the .gui file that caused the change, not the folder it pointed to.
  EXPECT_EQ(form.fileFromFormFile(), gui);
  const std::string other = folder + "/other/KORVO vantor";
  form.setFile(other);  // no form file there
  EXPECT_EQ(form.file(), other);
  EXPECT_EQ(form.fileFromFormFile(), std::nullopt);
  // A form file naming the folder it lies in changes nothing, so names nothing.
  writeAll(gui, "{\"file\": \"" + output + "\"}");
  form.setFile(output);
  EXPECT_EQ(form.fileFromFormFile(), std::nullopt);
}

// The kind of file must be checked before it is opened, as opening a FIFO for reading waits for a
// writer.
TEST_F(FormParametersTest, AFormFileThatIsNoRegularFileIsNotRead) {
  ASSERT_EQ(::mkfifo(gui.c_str(), 0600), 0);  // reading it would block for ever
  TestForm form;
  form.setFile(output);
  ASSERT_TRUE(waitFor([] { return !logMessages().empty(); }));
  EXPECT_EQ(logMessages(), std::vector<std::string>{gui + ": not a regular file"});
}

}  // namespace
}  // namespace pkg_simple_runner
