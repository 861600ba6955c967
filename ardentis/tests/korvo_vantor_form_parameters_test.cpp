// The imposition window's state in process, with fake platform channels: the
// form parameters (validation, stored values, page-image ownership), the
// parameters of a run and the text delegate.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/korvo_vantor_worker_parameters_callback.h"
#include "form_test_support.h"
#include "imposition_test_support.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_state_management/rv_provider.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {
namespace {

namespace fs = std::filesystem;
using pkg_simple_runner::MyFormIsValidProvider;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;
using platform_engine::testing::waitUntil;
using testing::FakePreferences;
using testing::TempFolder;
using testing::touch;

// --- form parameters ---------------------------------------------------------

// A record as an open or drop makes it: each file taken with its images, in
// the order given, made from the version given.
TakenFiles recordOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& files,
                    FileIdentity madeFrom = {}) {
  TakenFiles record;
  for (const auto& [file, images] : files) {
    PageImagesOfFile made;
    made.file = file;
    made.images = images;
    made.madeFrom = madeFrom;
    EXPECT_EQ(record.take(made), std::nullopt) << file;
  }
  return record;
}

class FormParametersTest : public ::testing::Test {
 protected:
  FormParametersTest() : folder_("form_parameters") { fs::create_directories(images()); }
  std::string images() const { return folder_.file("images"); }
  std::string image(const std::string& name) const {
    const std::string path = (fs::path(images()) / name).string();
    touch(path);
    return path;
  }
  // A provider below a scope that has the form-valid flag.
  std::shared_ptr<KorvoVantorFormParametersProvider> make(PageImageDeleter::Unlink unlink = {}) {
    auto provider =
        std::make_shared<KorvoVantorFormParametersProvider>(images(), std::move(unlink));
    platform_engine::testing::await(provider->restored());
    scope_ = std::make_unique<RVMultiProvider>(std::vector<pkg_state_management::RVProviderEntry>{
        RVProvider<MyFormIsValidProvider>::make()});
    return provider;
  }
  MyFormIsValidProvider& valid() { return RVProvider<MyFormIsValidProvider>::of(scope_.get()); }

  FakePreferences prefs_;
  TempFolder folder_;
  std::unique_ptr<RVMultiProvider> scope_;
};

TEST_F(FormParametersTest, ValidationSetsTheFlagStoresTheValuesAndNeedsFiles) {
  struct Case {
    bool file;
    bool files;
    bool flag;
    bool answer;
  };
  // The flag that enables Start follows the answer: a folder alone gives
  // nothing to process.
  for (const Case c : {Case{false, false, false, false}, Case{false, true, false, false},
                       Case{true, false, false, false}, Case{true, true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "file " << c.file << ", files " << c.files);
    prefs_.values.clear();
    auto provider = make();
    if (c.file) provider->chooseFile(folder_.file("KORVO vantor"));
    if (c.files) provider->setTaken(recordOf({{folder_.file("a.pdf"), {image("a_0.png")}}}));
    provider->setOutputPerFile(true);
    EXPECT_EQ(provider->doValidate(scope_.get()), c.answer);
    EXPECT_EQ(valid().isValid(), c.flag);
    waitUntil([&] { return !c.file || prefs_.values.size() == 3; }, 2000);
    if (c.file) {
      EXPECT_EQ(prefs_.values["file"].toString().toStdString(), folder_.file("KORVO vantor"));
      EXPECT_EQ(prefs_.values["duplicatePerPage"], QCborValue(false));
      EXPECT_EQ(prefs_.values["outputPerFile"], QCborValue(true));
    } else {
      EXPECT_TRUE(prefs_.values.empty());
    }
  }
}

TEST_F(FormParametersTest, StoredValuesComeBackWithoutValidating) {
  prefs_.values["file"] = QString::fromStdString(folder_.file("gone/KORVO vantor"));
  prefs_.values["duplicatePerPage"] = true;
  prefs_.values["outputPerFile"] = true;
  auto provider = make();
  EXPECT_EQ(provider->file(), folder_.file("gone/KORVO vantor"));  // restored though missing
  EXPECT_TRUE(provider->duplicatePerPage());
  EXPECT_TRUE(provider->outputPerFile());
  EXPECT_FALSE(valid().isValid());
}

TEST_F(FormParametersTest, ARestoreArrivingAfterTheUsersChangeKeepsTheUsersValue) {
  prefs_.values["file"] = QStringLiteral("/stored/KORVO vantor");
  prefs_.values["duplicatePerPage"] = true;
  prefs_.values["outputPerFile"] = true;
  prefs_.holdReads = true;
  auto provider = std::make_shared<KorvoVantorFormParametersProvider>(images());
  waitUntil([&] { return prefs_.held.size() == 3; });
  provider->chooseFile(folder_.file("KORVO vantor"));
  provider->setDuplicatePerPage(false);
  prefs_.release();
  platform_engine::testing::await(provider->restored());
  EXPECT_EQ(provider->file(), folder_.file("KORVO vantor"));
  EXPECT_FALSE(provider->duplicatePerPage());
  EXPECT_TRUE(provider->outputPerFile());  // untouched by the user: restored
}

TEST_F(FormParametersTest, OnlyImagesInTheProcessFolderThatLeaveTheMapAreDeleted) {
  auto provider = make();
  const std::string kept = image("a_0.png");
  const std::string dropped = image("a_1.png");
  // Same text prefix as the image folder, but another folder.
  fs::create_directories(images() + "-other");
  const std::string lookalike = images() + "-other/a_2.png";
  touch(lookalike);
  const std::string outside = folder_.file("outside.png");
  touch(outside);
  const std::string traversal = images() + "/../outside2.png";
  touch(folder_.file("outside2.png"));
  // A "page image" that cannot be deleted: a folder with something in it.
  const std::string stuck = (fs::path(images()) / "stuck.png").string();
  fs::create_directories(stuck);
  touch(stuck + "/inside");
  provider->setTaken(
      recordOf({{"/in/a.pdf", {kept, dropped, "", lookalike, outside, traversal, stuck}}}));

  int notified = 0;
  provider->addListener([&] { ++notified; });
  provider->setTaken(recordOf({{"/in/b.pdf", {kept}}}));
  EXPECT_EQ(notified, 1);
  provider->waitForDeletions();
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(dropped));
  EXPECT_TRUE(fs::exists(lookalike));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(folder_.file("outside2.png")));
  EXPECT_TRUE(fs::exists(stuck));  // its failed delete is logged; the new map is held all the same
  EXPECT_EQ(provider->pages(), (KorvoVantorFormParametersProvider::PageMap{{"/in/b.pdf", {kept}}}));

  provider->setTaken(recordOf({{"/in/c.pdf", {lookalike, outside}}}));
  provider->dispose();
  provider->waitForDeletions();
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(lookalike));
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(FormParametersTest, OptionSettersNotifyOnlyOnChange) {
  auto provider = make();
  int notified = 0;
  provider->addListener([&] { ++notified; });
  provider->setDuplicatePerPage(false);
  provider->setOutputPerFile(false);
  EXPECT_EQ(notified, 0);
  provider->setDuplicatePerPage(true);
  provider->setTaken(provider->taken());  // a new record, same content
  EXPECT_EQ(notified, 2);
}

// A remake at Start of many files reaches the record in one pass: one
// notification, each file's own images replaced, whatever the number of
// files. A file refused stays taken without images; one whose record moved
// on keeps nothing of the remake.
TEST_F(FormParametersTest, ManyFilesMadeAgainReachTheRecordInOnePass) {
  auto provider = make();
  constexpr int kFiles = 2000;
  const FileIdentity before{1, 1, 1, 1, 1};
  const FileIdentity now{2, 2, 2, 2, 2};
  std::vector<std::pair<std::string, std::vector<std::string>>> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back({"/in/" + std::to_string(i) + ".pdf", {image(std::to_string(i) + "_0.png")}});
  }
  provider->setTaken(recordOf(files, before));
  int notified = 0;
  provider->addListener([&] { ++notified; });

  std::vector<RemadeFile> remade;
  for (int i = 0; i < kFiles; ++i) {
    PageImagesOfFile made;
    made.file = files[i].first;
    made.place = static_cast<std::size_t>(i);
    made.images = {image(std::to_string(i) + " (2)_0.png")};
    made.madeFrom = now;
    remade.push_back({made, before});
  }
  remade[1].made.images.clear();
  remade[1].made.error = PageImageProblem(PageImageProblemKind::invalidFileFormat);
  remade[2].before = now;  // not the version the record holds
  provider->takeAgain(remade);
  provider->waitForDeletions();

  EXPECT_EQ(notified, 1);
  EXPECT_EQ(provider->files().size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(provider->pages().at(files[0].first), remade[0].made.images);
  EXPECT_EQ(provider->taken().madeFrom().at(files[0].first), now);
  EXPECT_FALSE(fs::exists(files[0].second[0]));
  EXPECT_EQ(provider->pages().at(files[kFiles - 1].first), remade[kFiles - 1].made.images);
  // Refused: still taken, without images, with the reason of that version.
  EXPECT_TRUE(provider->pages().at(files[1].first).empty());
  EXPECT_EQ(provider->taken().withoutImages().at(files[1].first),
            LeftOutReason(PageImageProblem(PageImageProblemKind::invalidFileFormat)));
  EXPECT_EQ(provider->taken().madeFrom().at(files[1].first), now);
  EXPECT_FALSE(fs::exists(files[1].second[0]));
  EXPECT_EQ(provider->taken().withImages().size(), static_cast<std::size_t>(kFiles - 1));
  // The record moved on: its images stay, the remake's go.
  EXPECT_EQ(provider->pages().at(files[2].first), files[2].second);
  EXPECT_TRUE(fs::exists(files[2].second[0]));
  EXPECT_FALSE(fs::exists(remade[2].made.images[0]));
  EXPECT_EQ(provider->taken().madeFrom().at(files[2].first), before);
  EXPECT_EQ(testing::filesUnder(images()).size(), static_cast<std::size_t>(kFiles));
}

// However many images a new record, a remake or the close lets go, the window
// thread only swaps the record: the deletions wait on a thread of their own
// (here at a shut gate, as on a disk too busy to answer), and every one is
// done once the form parameters are gone.
TEST_F(FormParametersTest, ReplacedImagesAreDeletedAwayFromTheWindowThreadAndAllByTheEnd) {
  auto gate = testing::GatedUnlink::make();
  auto provider = make(testing::GatedUnlink::through(gate));
  constexpr int kFiles = 1000;
  const FileIdentity before{1, 1, 1, 1, 1};
  const FileIdentity now{2, 2, 2, 2, 2};
  std::vector<std::pair<std::string, std::vector<std::string>>> first, second;
  std::vector<RemadeFile> remade;
  for (int i = 0; i < kFiles; ++i) {
    const std::string n = std::to_string(i);
    first.push_back({"/in/a" + n + ".pdf", {image("a" + n + "_0.png")}});
    second.push_back({"/in/b" + n + ".pdf", {image("b" + n + "_0.png")}});
    PageImagesOfFile made;
    made.file = second.back().first;
    made.place = static_cast<std::size_t>(i);
    made.images = {image("b" + n + " (2)_0.png")};
    made.madeFrom = now;
    remade.push_back({made, before});
  }
  provider->setTaken(recordOf(first, before));
  int notified = 0;
  provider->addListener([&] { ++notified; });
  gate->shut();

  provider->setTaken(recordOf(second, before));  // a drop
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(provider->files().front(), second.front().first);
  ASSERT_TRUE(gate->waitForOneWaiting());
  provider->takeAgain(remade);  // Start's remake of every file
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(provider->pages().at(second.front().first), remade.front().made.images);
  provider->dispose();  // the close
  EXPECT_EQ(gate->deleted(), 0);
  EXPECT_EQ(testing::filesUnder(images()).size(), static_cast<std::size_t>(3 * kFiles));

  gate->open();
  provider.reset();
  EXPECT_EQ(gate->deleted(), 3 * kFiles);
  EXPECT_TRUE(testing::filesUnder(images()).empty());
  EXPECT_FALSE(gate->onWindowThread());
}

// --- parameters of a run and the texts -----------------------------------------

TEST(WorkerParametersCallbackTest, CopiesTheFormAsItStandsWithTheTextsOfTheMoment) {
  FakePreferences prefs;
  QWidget root;
  auto* scope = pkg_core_ui::RVLocalizations::install(&root, pkg_core_ui::RVLocale("nl", "NL"),
                                                      {korvoVantorTextDelegate()});
  KorvoVantorFormParametersProvider provider("/nowhere");
  platform_engine::testing::await(provider.restored());
  const pkg_simple_runner::WorkerParameters base({}, nullptr);
  EXPECT_THROW(korvo_vantorWorkerParametersCallback(&root, provider, base), std::logic_error);

  provider.chooseFile("/out/KORVO vantor");
  provider.setOutputPerFile(true);
  const FileIdentity version{1, 2, 3, 4, 5};
  TakenFiles record = recordOf({{"/in/c.pdf", {"/img/c_0.png"}},
                                {"/in/a.pdf", {"/img/a_0.png"}},
                                {"/in/b.pdf", {"/img/b_0.png"}}},
                               version);
  provider.setTaken(record);
  auto made = korvo_vantorWorkerParametersCallback(&root, provider, base);
  auto* parameters = dynamic_cast<KorvoVantorWorkerParameters*>(made.get());
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(parameters->file, "/out/KORVO vantor");
  EXPECT_FALSE(parameters->duplicatePerPage);
  EXPECT_TRUE(parameters->outputPerFile);
  EXPECT_EQ(parameters->files, (std::vector<std::string>{"/in/c.pdf", "/in/a.pdf", "/in/b.pdf"}));
  EXPECT_EQ(parameters->pages, provider.pages());
  EXPECT_EQ(parameters->madeFrom, provider.taken().madeFrom());
  EXPECT_EQ(parameters->madeFrom.at("/in/a.pdf"), version);
  EXPECT_EQ(parameters->text->localeName, "nl");

  scope->setLocale(pkg_core_ui::RVLocale("en", "US"));
  made = korvo_vantorWorkerParametersCallback(&root, provider, base);
  EXPECT_EQ(dynamic_cast<KorvoVantorWorkerParameters&>(*made).text->localeName, "en");

  QWidget bare;  // no texts loaded above it
  EXPECT_THROW(korvo_vantorWorkerParametersCallback(&bare, provider, base), std::logic_error);
}

TEST(KorvoVantorTextDelegateTest, SupportsEnglishAndDutchByLanguageOnly) {
  const auto& delegate = static_cast<const KorvoVantorTextDelegate&>(*korvoVantorTextDelegate());
  struct Case {
    const char* language;
    const char* country;
    bool supported;
  };
  for (const Case c : {Case{"en", "US", true}, Case{"nl", "NL", true}, Case{"nl", "BE", true},
                       Case{"en", "", true}, Case{"de", "DE", false}, Case{"fr", "NL", false}}) {
    const pkg_core_ui::RVLocale locale(c.language, c.country);
    EXPECT_EQ(delegate.isSupported(locale), c.supported) << locale.toString().toStdString();
    if (c.supported) {
      EXPECT_EQ(delegate.load(locale)->localeName, c.language);
    } else {
      try {
        delegate.load(locale);
        ADD_FAILURE() << "loaded " << locale.toString().toStdString();
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(locale.toString().toStdString()), std::string::npos);
      }
    }
  }
  EXPECT_FALSE(delegate.shouldReload(delegate));
  EXPECT_EQ(korvoVantorTextDelegate(), korvoVantorTextDelegate());
}

}  // namespace
}  // namespace ardentis
