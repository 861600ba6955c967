// The imposition run end to end: page images rendered from generated PDFs,
// the job run through the background worker and the run's port, and the
// written PDFs checked with qpdf, our reader and pdftoppm renders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "imposition_test_support.h"
#include "page_images/page_image_job.h"
#include "page_images/page_image_renderer.h"
#include "pkg_simple_runner/background_worker.h"
#include "pkg_simple_runner/line_rule.h"
#include "pkg_simple_runner/send_port_extension.h"
#include "run/build_runnable.h"
#include "rur_eridu/page_info.h"
#include "worker/imposition_start.h"
#include "worker/korvo_vantor_worker_callback.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;
using impose_fixtures::FixturePage;
using impose_fixtures::pageMm;
using impose_fixtures::pagesMm;
using pkg_core::ErrorSeverity;
using namespace pkg_simple_runner;

constexpr double kMm = 72.0 / 25.4;
constexpr int kDpi = 150;

struct Line {
  std::string text;
  ErrorSeverity severity;
};

struct RunResult {
  std::vector<Line> lines;
  std::vector<std::string> crumbs;
  std::vector<std::pair<int, int>> progress;
  bool failed = false;
  std::string failure;

  std::vector<std::string> textsOf(ErrorSeverity severity) const {
    std::vector<std::string> out;
    for (const Line& l : lines) {
      if (l.severity == severity) out.push_back(l.text);
    }
    return out;
  }
  bool hasLine(const std::string& text) const {
    for (const Line& l : lines) {
      if (l.text == text) return true;
    }
    return false;
  }
};

class ImpositionRun : public ::testing::Test {
 protected:
  ImpositionRun()
      : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        renderer_(folder_.file("images")) {}

  std::string input(const std::string& name, const std::vector<FixturePage>& pages) {
    const std::string path = writeFixture(folder_, "in/" + name, pages);
    files_.push_back(path);
    pages_[path] = renderer_.convertPdfToImages(path, names_);
    return path;
  }

  std::string out(const std::string& name) const { return folder_.file("out/" + name); }

  RunResult run(bool duplicatePerPage, bool outputPerFile, bool dutch = false,
                const std::string& outputFolder = "out") {
    ImpositionRequest request;
    request.files = files_;
    request.pages = pages_;
    // As the program records them: what each file's images were made from.
    for (const std::string& file : files_) {
      if (const auto version = identityOf(file)) request.madeFrom[file] = *version;
    }
    request.outputFolder = folder_.file(outputFolder);
    request.duplicatePerPage = duplicatePerPage;
    request.outputPerFile = outputPerFile;
    request.language = dutch ? "nl_NL" : "en_US";
    const auto runnerTexts = lookupSimpleRunnerText(request.language);

    RunResult result;
    ReceivePort port;
    auto done = startImposition(request, port);
    const std::exception_ptr failure = drainRun(port, done, [&](RunMessage& message) {
      if (auto* text = std::get_if<TextMessage>(&message)) {
        for (auto& entry : logInfosOfText(text->text, *runnerTexts)) {
          result.lines.push_back({entry.message(), entry.severity()});
        }
      } else if (auto* entry = std::get_if<pkg_core_ui::RVLogInfo>(&message)) {
        result.lines.push_back({entry->message(), entry->severity()});
      } else if (auto* crumb = std::get_if<BreadCrumb>(&message)) {
        result.crumbs.push_back(crumb->text);
      } else if (auto* progress = std::get_if<ProgressEvent>(&message)) {
        result.progress.emplace_back(progress->current, progress->total);
      }
    });
    result.failed = failure != nullptr;
    if (failure) result.failure = errorText(failure);
    return result;
  }

  // qpdf --check passes and our reader counts the sheets, all A4 portrait.
  int sheetsOf(const std::string& pdf) {
    std::string report;
    EXPECT_EQ(runTool({"qpdf", "--check", pdf}, &report), 0) << report;
    const auto info = rur_eridu::readPageInfo(pdf);
    EXPECT_TRUE(info.ok()) << pdf << ": " << info.message;
    for (const auto& page : info.pages) {
      EXPECT_TRUE(page.media.has_value());
      if (!page.media) continue;
      EXPECT_NEAR(page.media->width(), 595.2756, 0.01);
      EXPECT_NEAR(page.media->height(), 841.8898, 0.01);
    }
    return static_cast<int>(info.pages.size());
  }

  TempFolder folder_;
  PageImageRenderer renderer_;
  PageImageNames names_;
  std::vector<std::string> files_;
  PageImageMap pages_;
};

int px(double mm) { return static_cast<int>(mm * kDpi / 25.4); }

Rgb colourAtMm(const Raster& r, double xMm, double yMm) { return r.at(px(xMm), px(yMm)); }

// A cut mark: something dark within a pixel or two of the line.
bool darkNear(const Raster& r, double xMm, double yMm) {
  for (int dy = -2; dy <= 2; ++dy) {
    const Rgb c = r.at(px(xMm), px(yMm) + dy);
    if (c.r >= 0 && c.r + c.g + c.b < 3 * 128) return true;
  }
  return false;
}

TEST_F(ImpositionRun, SettingsLinesInBothLanguages) {
  input("a.pdf", pagesMm(1, 210, 297));
  const RunResult en = run(false, true, false, "Error folder");
  const std::string folder = folder_.file("Error folder");
  ASSERT_GE(en.lines.size(), 5u);
  EXPECT_EQ(en.lines[0].text, "Output folder: " + folder);
  // Plain information entries: a folder named "Error" does not make them
  // error lines.
  EXPECT_EQ(en.lines[0].severity, ErrorSeverity::info);
  EXPECT_EQ(en.lines[1].text, "Duplicate per page: \u2717");
  EXPECT_EQ(en.lines[2].text, "Output per file: \u2713");
  EXPECT_EQ(en.lines[3].text, ".");
  EXPECT_EQ(en.lines[4].text, folder + "/a_vantor.pdf");
  EXPECT_EQ(en.lines[4].severity, ErrorSeverity::info);
  EXPECT_TRUE(en.textsOf(ErrorSeverity::error).empty());

  const RunResult nl = run(true, false, true);
  ASSERT_GE(nl.lines.size(), 5u);
  EXPECT_EQ(nl.lines[0].text, "Uitvoer map: " + folder_.file("out"));
  EXPECT_EQ(nl.lines[0].severity, ErrorSeverity::info);
  EXPECT_EQ(nl.lines[1].text, "Verdubbelen per pagina: \u2713");
  EXPECT_EQ(nl.lines[2].text, "Uitvoer per bestand: \u2717");
  EXPECT_EQ(nl.lines[4].text, out("a_vantor.pdf"));
  EXPECT_TRUE(nl.textsOf(ErrorSeverity::warning).empty());
  EXPECT_EQ(nl.crumbs, (std::vector<std::string>{"A4"}));
}

TEST_F(ImpositionRun, GroupsByHalfMillimetreKeysInSortedOrder) {
  input("b.pdf", pagesMm(1, 210.3, 297));
  input("B.pdf", pagesMm(1, 148, 210));
  input("a.pdf", pagesMm(1, 210.2, 297));
  input("c.pdf", pagesMm(2, 148, 210));
  const RunResult r = run(false, false);
  ASSERT_FALSE(r.failed);
  // Sorted: B.pdf, a.pdf, b.pdf, c.pdf; keys 148x210, 210x297, 210.5x297.
  EXPECT_EQ(r.crumbs, (std::vector<std::string>{"A5", "A4", "A4"}));
  EXPECT_TRUE(r.hasLine(out("B_vantor.pdf")));
  EXPECT_TRUE(r.hasLine(out("a_vantor.pdf")));
  EXPECT_TRUE(r.hasLine(out("b_vantor.pdf")));
  EXPECT_FALSE(std::filesystem::exists(out("c_vantor.pdf")));
  // B.pdf and c.pdf share the A5 document: 3 pages, 2 per sheet.
  EXPECT_EQ(sheetsOf(out("B_vantor.pdf")), 2);
  EXPECT_EQ(sheetsOf(out("a_vantor.pdf")), 1);
  EXPECT_EQ(sheetsOf(out("b_vantor.pdf")), 1);
  // Seven steps: four sheets and three finished files.
  EXPECT_EQ(r.progress, (std::vector<std::pair<int, int>>{
                            {0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}));
}

TEST_F(ImpositionRun, DuplicatePerPageOnA5FillsTheSheetWithTurnedCopies) {
  input("menu.pdf", pagesMm(1, 148, 210));
  const RunResult r = run(true, false);
  ASSERT_FALSE(r.failed);
  ASSERT_EQ(sheetsOf(out("menu_vantor.pdf")), 1);
  const Raster sheet = renderWithPdftoppm(out("menu_vantor.pdf"), 1, kDpi);
  const double cellH = 140.952;
  for (int k = 0; k < 2; ++k) {
    const double top = 5 + k * (cellH + 5);
    EXPECT_TRUE(near(colourAtMm(sheet, 105, top + cellH / 2), fixtureColour(0))) << k;
    // Turned a quarter counterclockwise: the page's top-left mark lies at
    // the cell's lower-left corner.
    EXPECT_TRUE(near(colourAtMm(sheet, 5 + 2, top + cellH - 2), {0, 0, 0})) << k;
    EXPECT_TRUE(near(colourAtMm(sheet, 205 - 2, top + 2), {255, 0, 0})) << k;
    // Cut marks at the top and bottom edge of the cell, on both sides.
    for (double edge : {top, top + cellH}) {
      EXPECT_TRUE(darkNear(sheet, 1.5, edge)) << k << " left " << edge;
      EXPECT_TRUE(darkNear(sheet, 208.5, edge)) << k << " right " << edge;
    }
  }
  // The gap between the cells stays white.
  EXPECT_TRUE(near(colourAtMm(sheet, 105, 5 + cellH + 2.5), {255, 255, 255}));
}

// Image XObjects that are not soft masks, counted in qpdf's uncompressed form.
int embeddedImages(const std::string& pdf) {
  const std::string qdf = pdf + ".qdf";
  EXPECT_EQ(runTool({"qpdf", "--qdf", "--object-streams=disable", pdf, qdf}), 0);
  std::ifstream in(qdf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(qdf);
  auto count = [&](const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  return count("/Subtype /Image") - count("/SMask ");
}

TEST_F(ImpositionRun, DuplicatesOfATwoPageFileEmbedEachImageOnce) {
  input("menu.pdf", pagesMm(2, 148, 210));
  ASSERT_FALSE(run(true, false).failed);
  ASSERT_EQ(sheetsOf(out("menu_vantor.pdf")), 2);
  EXPECT_EQ(embeddedImages(out("menu_vantor.pdf")), 2);
  // Each sheet holds page 1 above page 2.
  for (int sheet = 1; sheet <= 2; ++sheet) {
    const Raster r = renderWithPdftoppm(out("menu_vantor.pdf"), sheet, kDpi);
    EXPECT_TRUE(near(colourAtMm(r, 105, 75), fixtureColour(0))) << sheet;
    EXPECT_TRUE(near(colourAtMm(r, 105, 221), fixtureColour(1))) << sheet;
  }
}

TEST_F(ImpositionRun, DuplicatePerPageOn50x70AndA4) {
  input("card.pdf", pagesMm(1, 50, 70));
  input("letter.pdf", pagesMm(2, 210, 297));
  const RunResult r = run(true, false);
  ASSERT_FALSE(r.failed);
  ASSERT_EQ(sheetsOf(out("card_vantor.pdf")), 1);
  // Duplicating a one-cell layout places each page once.
  EXPECT_EQ(sheetsOf(out("letter_vantor.pdf")), 2);
  const Raster sheet = renderWithPdftoppm(out("card_vantor.pdf"), 1, kDpi);
  for (int k = 0; k < 18; ++k) {
    const double left = 1 + (k / 6) * 69.3, top = (k % 6) * 49.5;
    EXPECT_TRUE(near(colourAtMm(sheet, left + 34.65, top + 24.75), fixtureColour(0))) << k;
  }
  EXPECT_TRUE(near(colourAtMm(sheet, 209.5, 150), {255, 255, 255}));
}

TEST_F(ImpositionRun, NineteenPages50x70) {
  input("cards.pdf", pagesMm(19, 50, 70));
  const RunResult r = run(false, false);
  ASSERT_FALSE(r.failed);
  ASSERT_EQ(sheetsOf(out("cards_vantor.pdf")), 2);
  const Raster first = renderWithPdftoppm(out("cards_vantor.pdf"), 1, kDpi);
  const Raster second = renderWithPdftoppm(out("cards_vantor.pdf"), 2, kDpi);
  for (int k = 0; k < 18; ++k) {
    const double left = 1 + (k / 6) * 69.3, top = (k % 6) * 49.5;
    EXPECT_TRUE(near(colourAtMm(first, left + 34.65, top + 24.75), fixtureColour(k))) << k;
  }
  EXPECT_TRUE(near(colourAtMm(second, 1 + 34.65, 24.75), fixtureColour(18)));
  EXPECT_TRUE(near(colourAtMm(second, 1 + 34.65, 49.5 + 24.75), {255, 255, 255}));
  // Six cut-mark boxes on the first sheet, one on the second: the right-hand
  // lines cross the other columns along the row boundaries.
  for (int row = 1; row < 6; ++row) {
    EXPECT_TRUE(darkNear(first, 120, row * 49.5)) << row;
  }
  EXPECT_TRUE(darkNear(second, 120, 49.5));
  EXPECT_FALSE(darkNear(second, 120, 99));
}

TEST_F(ImpositionRun, ProgressCountsTheWholeRunAndIsFullOnlyAtItsEnd) {
  input("c.pdf", pagesMm(1, 148, 210));
  input("a.pdf", pagesMm(1, 210, 297));
  input("b.pdf", pagesMm(5, 148, 210));
  for (const bool perFile : {true, false}) {
    SCOPED_TRACE(perFile ? "output per file" : "output per page size");
    const RunResult r = run(false, perFile);
    ASSERT_FALSE(r.failed);
    // One step per sheet and one per document for finishing its file.
    int units = 0;
    const std::vector<const char*> outputs =
        perFile ? std::vector<const char*>{"a_vantor.pdf", "b_vantor.pdf", "c_vantor.pdf"}
                : std::vector<const char*>{"a_vantor.pdf", "b_vantor.pdf"};
    for (const char* name : outputs) units += sheetsOf(out(name)) + 1;
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.front(), (std::pair<int, int>{0, units}));
    EXPECT_EQ(r.progress.back(), (std::pair<int, int>{units, units}));
    for (std::size_t i = 1; i < r.progress.size(); ++i) {
      EXPECT_EQ(r.progress[i].second, units);
      EXPECT_GT(r.progress[i].first, r.progress[i - 1].first) << i;
    }
    EXPECT_EQ(std::count_if(r.progress.begin(), r.progress.end(),
                            [&](const auto& p) { return p.first == units; }),
              1);
    std::filesystem::remove_all(folder_.file("out"));
  }
}

TEST_F(ImpositionRun, OutputPerFileWritesEachFileOfTheRun) {
  input("c.pdf", pagesMm(1, 148, 210));
  input("a.pdf", pagesMm(1, 210, 297));
  input("b.pdf", pagesMm(1, 148, 210));
  const RunResult r = run(false, true);
  ASSERT_FALSE(r.failed);
  for (const char* name : {"a_vantor.pdf", "b_vantor.pdf", "c_vantor.pdf"}) {
    EXPECT_EQ(sheetsOf(out(name)), 1) << name;
  }
  EXPECT_EQ(r.crumbs, (std::vector<std::string>{"A4", "A5", "A5"}));
}

TEST_F(ImpositionRun, AStoppedRunKeepsOnlyCompleteOutputsAndSaysWhich) {
  // Two sheets each (two A5 pages to a sheet): 3 steps per file, 6 in all.
  input("a.pdf", pagesMm(4, 148, 210));
  input("b.pdf", pagesMm(4, 148, 210));
  struct Case {
    const char* name;
    // Sets the flag when the run reports this: (kind, text or "current/total").
    std::function<bool(const std::string& kind, const std::string& what)> stopAt;
    std::vector<std::string> files;  // in the output folder afterwards
    std::string warning;
    std::vector<std::string> complete;
    // Every progress report: none comes after the step the stop landed on,
    // so no sheet is made once Stop is seen.
    std::vector<std::string> progress;
  };
  const std::string first = out("a_vantor.pdf");
  const std::vector<Case> cases = {
      {"between documents",
       [&](const std::string& kind, const std::string& what) {
         return kind == "info" && what == first;
       },
       {"a_vantor.pdf"},
       "Stopped before the end: the outputs below are complete, no other output was written",
       {"Complete: " + first},
       {"0/6", "1/6", "2/6", "3/6"}},
      {"between sheets",
       [](const std::string& kind, const std::string& what) {
         return kind == "progress" && what == "1/6";
       },
       {},
       "Stopped before the end: no output was completed",
       {},
       {"0/6", "1/6"}},
      {"after the last sheet, before the file is finished",
       [](const std::string& kind, const std::string& what) {
         return kind == "progress" && what == "2/6";
       },
       {},
       "Stopped before the end: no output was completed",
       {},
       {"0/6", "1/6", "2/6"}},
      // Nothing is left to cut short: the run is complete, not stopped.
      {"after the last output",
       [&](const std::string& kind, const std::string& what) {
         return kind == "info" && what == out("b_vantor.pdf");
       },
       {"a_vantor.pdf", "b_vantor.pdf"},
       "",
       {},
       {"0/6", "1/6", "2/6", "3/6", "4/6", "5/6", "6/6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.file("out"));
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> warnings, completes, progress;
    RunReporter reporter = RunReporter::quiet();
    reporter.info = [&](const std::string& line) {
      if (line.starts_with("Complete: ")) completes.push_back(line);
      if (c.stopAt("info", line)) *stop = true;
    };
    reporter.warning = [&](const std::string& line) { warnings.push_back(line); };
    reporter.progress = [&](int current, int total) {
      progress.push_back(std::to_string(current) + "/" + std::to_string(total));
      if (c.stopAt("progress", progress.back())) *stop = true;
    };
    BuildRunnable job(files_, pages_, PrintProperties(folder_.file("out"), false, true), reporter,
                      std::make_shared<KorvoVantorTextEn>());
    job.stopWhen(stop);
    job.run();
    EXPECT_TRUE(job.stopped());
    // No temporary or half-written file is left under any name.
    EXPECT_EQ(filesUnder(folder_.file("out")), c.files);
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    EXPECT_EQ(completes, c.complete);
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(job.complete(), c.warning.empty());
  }
}

// The files are read before any sheet: a stop then ends the run before the
// next file is read, however many are left (each gone file below would get
// its line if it were read).
TEST_F(ImpositionRun, AStopWhileTheFilesAreReadEndsTheRunBeforeTheNextFile) {
  const std::string gone = folder_.file("in/gone.pdf");
  files_.push_back(gone);
  input("a.pdf", pagesMm(2, 148, 210));
  files_.push_back(folder_.file("in/gone too.pdf"));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::string> warnings, progress;
  RunReporter reporter = RunReporter::quiet();
  reporter.warning = [&](const std::string& line) {
    warnings.push_back(line);
    *stop = true;
  };
  reporter.progress = [&](int current, int total) {
    progress.push_back(std::to_string(current) + "/" + std::to_string(total));
  };
  BuildRunnable job(files_, pages_, PrintProperties(folder_.file("out"), false, false), reporter,
                    std::make_shared<KorvoVantorTextEn>());
  job.stopWhen(stop);
  job.run();
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Left out: " + gone + " (no longer exists)",
                          "Stopped before the end: no output was completed",
                      }));
  EXPECT_TRUE(progress.empty()) << ::testing::PrintToString(progress);
  EXPECT_FALSE(job.complete());
  EXPECT_EQ(filesUnder(folder_.file("out")), std::vector<std::string>{});
}

// The stop comes inside a file's read (the reader asks it between objects
// and pages): the read is abandoned, the file is neither used nor left out,
// and the run ends as a stopped run, before the next file.
TEST_F(ImpositionRun, AStopInsideAFilesReadAbandonsTheReadAndEndsTheRun) {
  files_.push_back(writeFixture(folder_, "in/big.pdf", pagesMm(300, 148, 210)));
  files_.push_back(folder_.file("in/gone.pdf"));
  std::vector<std::string> lines;
  RunReporter reporter = RunReporter::quiet();
  reporter.warning = [&](const std::string& line) { lines.push_back(line); };
  reporter.error = reporter.warning;
  BuildRunnable job(files_, pages_, PrintProperties(folder_.file("out"), false, false), reporter,
                    std::make_shared<KorvoVantorTextEn>());
  // The run asks once before the file; its read asks at each of 300 pages.
  int asked = 0;
  job.stopWhen([&asked] { return ++asked > 50; });
  job.run();
  EXPECT_EQ(lines, std::vector<std::string>{"Stopped before the end: no output was completed"});
  EXPECT_EQ(job.parseCount(), 0) << "the read ran to its end";
  EXPECT_FALSE(job.complete());
  EXPECT_EQ(filesUnder(folder_.file("out")), std::vector<std::string>{});
}

TEST_F(ImpositionRun, AnOutputIsNamedOnlyOnceItIsInPlace) {
  input("a.pdf", pagesMm(3, 148, 210));
  std::vector<std::string> named;
  RunReporter reporter = RunReporter::quiet();
  reporter.info = [&](const std::string& line) {
    if (line.ends_with(".pdf")) {
      named.push_back(line);
      EXPECT_TRUE(std::filesystem::is_regular_file(line)) << line;
    }
  };
  BuildRunnable job(files_, pages_, PrintProperties(folder_.file("out"), false, false), reporter,
                    std::make_shared<KorvoVantorTextEn>());
  job.run();
  EXPECT_EQ(named, std::vector<std::string>{out("a_vantor.pdf")});
}

// The output folder removed once the first output is in place: one line
// says so in the run's language, the outputs after it are only named, and
// none gets the system's technical reason.
TEST_F(ImpositionRun, AnOutputFolderRemovedDuringTheRunIsSaidOnce) {
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) input(name, pagesMm(2, 148, 210));
  struct Case {
    std::shared_ptr<const KorvoVantorText> text;
    std::string gone;
    std::string notWritten;
  };
  const std::vector<Case> cases = {
      {std::make_shared<KorvoVantorTextEn>(),
       "The output folder no longer exists, no further output is written: " + folder_.file("out"),
       "Not written: "},
      {std::make_shared<KorvoVantorTextNl>(),
       "De uitvoer map bestaat niet meer, er wordt geen uitvoer meer geschreven: " +
           folder_.file("out"),
       "Niet geschreven: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text->localeName);
    std::vector<std::string> errors, named;
    RunReporter reporter = RunReporter::quiet();
    reporter.info = [&](const std::string& line) {
      named.push_back(line);
      if (line == out("a_vantor.pdf")) std::filesystem::remove_all(folder_.file("out"));
    };
    reporter.warning = [&](const std::string& line) { errors.push_back(line); };
    reporter.error = [&](const std::string& line) { errors.push_back(line); };
    BuildRunnable job(files_, pages_, PrintProperties(folder_.file("out"), false, true), reporter,
                      c.text);
    job.run();
    EXPECT_EQ(errors, std::vector<std::string>{c.gone});
    EXPECT_EQ(named,
              (std::vector<std::string>{out("a_vantor.pdf"), c.notWritten + out("b_vantor.pdf"),
                                        c.notWritten + out("c_vantor.pdf")}));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("out")));
  }
}

// The reasons arrive unworded: the run words them in its own language,
// whatever the language when the files were left out.
TEST_F(ImpositionRun, LeftOutFilesAndTheFormFileFollowTheSettingsLines) {
  input("a.pdf", pagesMm(1, 148, 210));
  const std::string out = folder_.file("out");
  struct Case {
    std::string language;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"en",
       {"Output folder: " + out,
        "The output folder was set by the form file /jobs/KORVO vantor.gui",
        "Duplicate per page: \u2717", "Output per file: \u2717",
        "Left out: /in/notes.txt (not a PDF file)", "Left out: /in/photos (a folder, not a file)",
        "Left out: /in/secret.pdf (needs a password)", "."}},
      {"nl",
       {"Uitvoer map: " + out,
        "De uitvoer map komt uit het formulierbestand /jobs/KORVO vantor.gui",
        "Verdubbelen per pagina: \u2717", "Uitvoer per bestand: \u2717",
        "Overgeslagen: /in/notes.txt (geen PDF-bestand)",
        "Overgeslagen: /in/photos (een map, geen bestand)",
        "Overgeslagen: /in/secret.pdf (heeft een wachtwoord nodig)", "."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ImpositionRequest request;
    request.files = files_;
    request.pages = pages_;
    for (const std::string& file : files_) {
      if (const auto version = identityOf(file)) request.madeFrom[file] = *version;
    }
    request.outputFolder = out;
    request.language = c.language;
    request.leftOut = {{"/in/notes.txt", {LeftOutKind::notAPdfFile}},
                       {"/in/photos", {LeftOutKind::aFolder}},
                       {"/in/secret.pdf", PageImageProblem(PageImageProblemKind::needsPassword)}};
    ReceivePort port;
    auto parameters =
        makeWorkerParameters(request, port.sendPort(), lookupSimpleRunnerText(c.language));
    parameters->fileFromFormFile = "/jobs/KORVO vantor.gui";
    korvo_vantorWorkerCallback(parameters);
    std::vector<Line> lines;
    while (auto message = port.tryReceive()) {
      if (auto* entry = std::get_if<pkg_core_ui::RVLogInfo>(&*message)) {
        lines.push_back({entry->message(), entry->severity()});
      }
    }
    ASSERT_GE(lines.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.expected[i]) << i;
      // The refusals are warnings; the settings lines plain information.
      const bool refusal = i >= 4 && i + 1 < c.expected.size();
      EXPECT_EQ(lines[i].severity, refusal ? ErrorSeverity::warning : ErrorSeverity::info) << i;
    }
  }
}

TEST_F(ImpositionRun, OutputNames) {
  input("menu.final.pdf", pagesMm(1, 148, 210));
  const std::string bare = writeFixture(folder_, "in/menu", pagesMm(1, 148, 210));
  files_.push_back(bare);
  pages_[bare] = renderer_.convertPdfToImages(bare, names_);
  // The same name in another folder must not overwrite the first output.
  input("x/menu.final.pdf", pagesMm(1, 148, 210));
  std::filesystem::create_directories(folder_.file("out"));
  impose_fixtures::writeFile(out("menu_vantor.pdf"), "from an earlier run");
  const RunResult r = run(false, true);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(sheetsOf(out("menu.final_vantor.pdf")), 1);
  EXPECT_EQ(sheetsOf(out("menu_vantor.pdf")), 1);  // replaced
  EXPECT_EQ(sheetsOf(out("menu.final_vantor (2).pdf")), 1);
  // Which input goes to "(2)", said once the first of the two is written,
  // just before its own.
  std::vector<std::string> lines;
  for (const Line& line : r.lines) lines.push_back(line.text);
  const auto at = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) - lines.begin();
  };
  const auto renamed =
      at(out("menu.final_vantor.pdf") + " was already written by this run, so " +
         folder_.file("in/x/menu.final.pdf") + " goes to: " + out("menu.final_vantor (2).pdf"));
  ASSERT_LT(renamed, static_cast<long>(lines.size())) << ::testing::PrintToString(lines);
  EXPECT_LT(at(out("menu.final_vantor.pdf")), renamed);
  EXPECT_EQ(at(out("menu.final_vantor (2).pdf")), renamed + 1);
}

TEST_F(ImpositionRun, MissingPageImageLeavesItsCellEmpty) {
  const std::string pdf = input("flyer.pdf", pagesMm(3, 148, 210));
  std::filesystem::remove(pages_[pdf][0]);
  pages_[pdf][2] = "";  // a page that could not be rendered
  const RunResult r = run(false, false);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.textsOf(ErrorSeverity::error),
            (std::vector<std::string>{pdf + ", page 1: no page image, its place is left empty",
                                      pdf + ", page 3: no page image, its place is left empty"}));
  ASSERT_EQ(sheetsOf(out("flyer_vantor.pdf")), 2);
  const Raster first = renderWithPdftoppm(out("flyer_vantor.pdf"), 1, kDpi);
  EXPECT_TRUE(near(colourAtMm(first, 105, 5 + 70), {255, 255, 255}));
  EXPECT_TRUE(near(colourAtMm(first, 105, 150.952 + 70), fixtureColour(1)));
  EXPECT_TRUE(darkNear(first, 1.5, 5));  // the empty cell keeps its cut marks
}

TEST_F(ImpositionRun, FilesLeftOutAreNamedInWarnings) {
  auto boxless = pageMm(148, 210);
  boxless.media = {0, 0, 0, 0};
  boxless.trim.reset();
  const std::string noBox = writeFixture(folder_, "in/nobox.pdf", {boxless});
  impose_fixtures::writeFile(folder_.file("in/broken.pdf"), "%PDF-1.4 nothing here");
  files_ = {noBox, folder_.file("in/broken.pdf"), folder_.file("in/gone.pdf")};
  const RunResult r = run(false, false);
  ASSERT_FALSE(r.failed);
  const auto warnings = r.textsOf(ErrorSeverity::warning);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_TRUE(warnings[0].starts_with("Left out: " + folder_.file("in/broken.pdf") + " ("))
      << warnings[0];
  EXPECT_EQ(warnings[1], "Left out: " + folder_.file("in/gone.pdf") + " (no longer exists)");
  EXPECT_EQ(warnings[2], "Left out: " + noBox + " (no usable page box)");
  // Every file left out: the run says once that it wrote nothing.
  EXPECT_EQ(warnings[3], "No output was written");
  EXPECT_FALSE(std::filesystem::exists(out("nobox_vantor.pdf")));
}

TEST_F(ImpositionRun, TurnedPagesFitTheirCells) {
  // /Rotate 90 in a format that turns pages fills the cell exactly; 180 is
  // fitted and centred.
  input("r90.pdf", pagesMm(1, 148, 210, 0, 90));
  const RunResult r = run(true, false);
  ASSERT_FALSE(r.failed);
  const Raster sheet = renderWithPdftoppm(out("r90_vantor.pdf"), 1, kDpi);
  EXPECT_TRUE(near(colourAtMm(sheet, 105, 75), fixtureColour(0)));
  EXPECT_TRUE(near(colourAtMm(sheet, 203, 7), {0, 0, 0}));  // top-right: turned clockwise
}

TEST_F(ImpositionRun, EachInputIsParsedOncePerRun) {
  const std::string a = input("a.pdf", pagesMm(2, 148, 210));
  const std::string b = input("b.pdf", pagesMm(1, 148, 210));
  BuildRunnable job({a, b}, pages_, PrintProperties(folder_.file("out"), true, false),
                    RunReporter::quiet(), nullptr);
  job.run();
  EXPECT_EQ(job.parseCount(), 2);
  EXPECT_EQ(job.writtenFiles(), (std::vector<std::string>{out("a_vantor.pdf")}));
  EXPECT_EQ(job.sheetCount(), 3);  // (2 + 1) pages, each twice, 2 per sheet
}

TEST_F(ImpositionRun, AnOutputNeverReplacesAnInput) {
  // Output folder = input folder, and an input named as the other's output.
  const std::string a = input("a.pdf", pagesMm(1, 148, 210));
  const std::string cards = input("a_vantor.pdf", pagesMm(19, 50, 70));
  const std::string before = impose_fixtures::makePdf(pagesMm(19, 50, 70));
  const RunResult r = run(false, true, false, "in");
  ASSERT_FALSE(r.failed) << r.failure;
  const std::string renamed = folder_.file("in/a_vantor (2).pdf");
  EXPECT_TRUE(r.hasLine(cards + " is an input of this run, so " + a + " goes to: " + renamed));
  EXPECT_EQ(sheetsOf(renamed), 1);
  // The input is untouched, and its own document is built from it.
  std::ifstream in(cards, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            before);
  EXPECT_EQ(sheetsOf(folder_.file("in/a_vantor_vantor.pdf")), 2);
  EXPECT_TRUE(r.textsOf(ErrorSeverity::error).empty());
}

// The line names the output once, says what failed, and says that an
// earlier file is kept only when there was one.
TEST_F(ImpositionRun, AFailedWriteKeepsTheEarlierOutput) {
  input("menu.pdf", pagesMm(2, 148, 210));
  const std::string menu = out("menu_vantor.pdf");
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool full;  // no more than 4 KB fit, far less than the sheets need
    std::string line;
    std::vector<std::string> files;  // in the output folder afterwards
  };
  const std::vector<Case> cases = {
      {"full, an earlier file",
       [&] { impose_fixtures::writeFile(menu, "from an earlier run"); },
       true,
       "Not written: " + menu +
           " (cannot write: File too large); an earlier file of that name is kept",
       {"menu_vantor.pdf"}},
      {"full, no earlier file",
       [] {},
       true,
       "Not written: " + menu + " (cannot write: File too large)",
       {}},
      // The rename fails: its temporary file goes too.
      {"a folder of that name",
       [&] {
         std::filesystem::create_directories(menu);
         impose_fixtures::writeFile(menu + "/keep.txt", "x");
       },
       false,
       "Not written: " + menu + " (cannot put it in place: Is a directory)",
       {"keep.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.file("out"));
    std::filesystem::create_directories(folder_.file("out"));
    c.setUp();
    RunResult r;
    {
      std::optional<FileSizeLimit> full;
      if (c.full) full.emplace(4096);
      r = run(false, false);
    }
    ASSERT_FALSE(r.failed) << r.failure;
    EXPECT_EQ(r.textsOf(ErrorSeverity::error), std::vector<std::string>{c.line});
    EXPECT_EQ(filesUnder(folder_.file("out")), c.files);
    EXPECT_FALSE(r.hasLine(menu));  // never named as written
    if (std::filesystem::is_regular_file(menu)) {
      std::ifstream earlier(menu);
      std::string text;
      std::getline(earlier, text);
      EXPECT_EQ(text, "from an earlier run");
    }
  }
}

TEST_F(ImpositionRun, EveryPageCoversItsCell) {
  // Pages whose displayed shape differs from their cell get a quarter turn;
  // their content then lies as on an unrotated page of the format.
  struct Case {
    double w, h;
    int rotate;
    double left, top, cellW, cellH;
    bool blackAtLowerLeft;  // turned formats; upright ones show it top-left
  };
  const std::vector<Case> cases = {
      {148, 210, 180, 5, 5, 200, 140.952, true},    // A5 turns its pages
      {210, 50, 90, 5, 2, 197.750, 47.083, false},  // Strook does not
      {210, 50, 270, 5, 2, 197.750, 47.083, false},
  };
  for (const Case& c : cases) {
    files_.clear();
    pages_.clear();
    const std::string name = "r" + std::to_string(c.rotate) + "_" + std::to_string(int(c.w));
    input(name + ".pdf", pagesMm(1, c.w, c.h, 0, c.rotate));
    ASSERT_FALSE(run(false, false).failed) << name;
    const Raster sheet = renderWithPdftoppm(out(name + "_vantor.pdf"), 1, kDpi);
    const double right = c.left + c.cellW, bottom = c.top + c.cellH;
    // Covered to every corner (a fitted image would leave white at two).
    for (auto [x, y] : std::vector<std::pair<double, double>>{{c.left + 1, c.top + 1},
                                                              {right - 1, c.top + 1},
                                                              {c.left + 1, bottom - 1},
                                                              {right - 1, bottom - 1}}) {
      EXPECT_FALSE(near(colourAtMm(sheet, x, y), {255, 255, 255}, 12))
          << name << " " << x << "," << y;
    }
    EXPECT_TRUE(
        near(colourAtMm(sheet, (c.left + right) / 2, (c.top + bottom) / 2), fixtureColour(0)))
        << name;
    const double markY = c.blackAtLowerLeft ? bottom - 2 : c.top + 2;
    EXPECT_TRUE(near(colourAtMm(sheet, c.left + 2, markY), {0, 0, 0})) << name;
    const double redY = c.blackAtLowerLeft ? c.top + 2 : bottom - 2;
    EXPECT_TRUE(near(colourAtMm(sheet, right - 2, redY), {255, 0, 0})) << name;
  }
}

TEST_F(ImpositionRun, AWriterErrorNamesFileAndPage) {
  const std::string pdf = input("flyer.pdf", pagesMm(2, 148, 210));
  impose_fixtures::writeFile(pages_[pdf][1], "no image at all");
  const RunResult r = run(false, false);
  ASSERT_TRUE(r.failed);
  EXPECT_TRUE(r.failure.starts_with(pdf + ", page 2: ")) << r.failure;
  EXPECT_NE(r.failure.find("Unable to guess the image type 15 bytes"), std::string::npos)
      << r.failure;
  EXPECT_FALSE(std::filesystem::exists(out("flyer_vantor.pdf")));
  EXPECT_EQ(filesUnder(folder_.file("out")), std::vector<std::string>{});
}

TEST_F(ImpositionRun, DocumentsWithoutImagesAreNotWritten) {
  // Every page image gone: not written, with the warning.
  const std::string gone = input("gone.pdf", pagesMm(2, 148, 210));
  for (const std::string& image : pages_[gone]) std::filesystem::remove(image);
  // The rasteriser made nothing of it: one line for the file, no blank sheets.
  const std::string none = input("none.pdf", pagesMm(3, 210, 297));
  pages_[none] = {"", "", ""};
  const RunResult r = run(false, true);
  ASSERT_FALSE(r.failed) << r.failure;
  EXPECT_EQ(r.textsOf(ErrorSeverity::error),
            (std::vector<std::string>{gone + ", page 1: no page image, its place is left empty",
                                      gone + ", page 2: no page image, its place is left empty"}));
  // A file left out is a warning; a run that wrote nothing says so once, last.
  EXPECT_EQ(
      r.textsOf(ErrorSeverity::warning),
      (std::vector<std::string>{"Not written, no page has an image: " + out("gone_vantor.pdf"),
                                "Left out: " + none + " (no page images)",
                                "Not written, no page has an image: " + out("none_vantor.pdf"),
                                "No output was written"}));
  EXPECT_EQ(filesUnder(folder_.file("out")), std::vector<std::string>{});
}

TEST_F(ImpositionRun, InputsThatAreNoRegularFilesAreRefused) {
  input("a.pdf", pagesMm(1, 148, 210));
  const std::string pipe = folder_.file("in/pipe.pdf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = folder_.file("in/folder.pdf");
  std::filesystem::create_directories(folder);
  files_.push_back(pipe);
  files_.push_back(folder);
  const RunResult r = run(false, false);  // returns: the pipe is never opened
  ASSERT_FALSE(r.failed) << r.failure;
  EXPECT_EQ(r.textsOf(ErrorSeverity::warning),
            (std::vector<std::string>{"Left out: " + folder + " (not a regular file)",
                                      "Left out: " + pipe + " (not a regular file)"}));
  EXPECT_EQ(sheetsOf(out("a_vantor.pdf")), 1);
}

TEST(PageImages, AnInputThatIsNoRegularFileIsRefusedAndTheOthersGoOn) {
  TempFolder folder("page_images_not_regular");
  const std::string pipe = folder.file("x.pdf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string good = writeFixture(folder, "good.pdf", pagesMm(2, 148, 210));
  // In this process and in helper processes alike.
  for (const int helpers : {-1, 2}) {
    PageImageNames names;
    PageImageCalls calls;
    calls.helpers.program = ARDENTIS_PAGE_HELPER;
    calls.helpers.count = helpers;
    const std::vector<PageImagesOfFile> made =
        makePageImages({pipe, good}, PageImageFolder(folder.file("images")), names, calls);
    ASSERT_EQ(made.size(), 2u) << helpers;
    EXPECT_EQ(made[0].error, PageImageProblem(PageImageProblemKind::notRegularFile)) << helpers;
    EXPECT_TRUE(made[0].images.empty()) << helpers;
    EXPECT_FALSE(made[1].error.has_value()) << helpers;
    EXPECT_EQ(made[1].images.size(), 2u) << helpers;
  }
}

TEST_F(ImpositionRun, ARepairedFileIsNamed) {
  // A content stream whose /Length is wrong: the reader carries on, and the
  // run says which file it had to repair.
  std::string bytes = impose_fixtures::makePdf(pagesMm(1, 148, 210));
  const auto at = bytes.find("/Length ");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, bytes.find(' ', at + 8) - at, "/Length 9");
  const std::string pdf = folder_.file("in/damaged.pdf");
  std::filesystem::create_directories(folder_.file("in"));
  impose_fixtures::writeFile(pdf, bytes);
  files_.push_back(pdf);
  pages_[pdf] = renderer_.convertPdfToImages(pdf, names_);
  const RunResult r = run(false, false);
  ASSERT_FALSE(r.failed) << r.failure;
  const auto warnings = r.textsOf(ErrorSeverity::warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Repaired while reading, check its pages: " + pdf + " ("))
      << warnings[0];
  EXPECT_EQ(sheetsOf(out("damaged_vantor.pdf")), 1);
}

TEST_F(ImpositionRun, AnEmptyObjectStreamIsNoRepair) {
  // A valid one-page file, updated with an unused object stream that holds
  // nothing: the reader says so, and the run calls nothing repaired.
  std::string bytes = impose_fixtures::makePdf(pagesMm(1, 148, 210));
  const std::size_t previous = std::stoul(bytes.substr(bytes.rfind("startxref\n") + 10));
  const std::string nothing("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);  // deflate of nothing
  const std::size_t object = bytes.size();
  bytes += "5 0 obj\n<< /Type /ObjStm /N 0 /First 0 /Filter /FlateDecode /Length 8 >>\nstream\n" +
           nothing + "\nendstream\nendobj\n";
  const std::size_t xref = bytes.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", object);
  bytes += std::string("xref\n0 1\n0000000000 65535 f \n5 1\n") + entry +
           "trailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(previous) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::filesystem::create_directories(folder_.file("in"));
  const std::string pdf = folder_.file("in/sound.pdf");
  impose_fixtures::writeFile(pdf, bytes);
  ASSERT_EQ(runTool({"qpdf", "--check", pdf}), 0);
  const rur_eridu::PageInfoResult info = rur_eridu::readPageInfo(pdf);
  EXPECT_EQ(info.warnings, std::vector<std::string>{"NO DATA PRESENT"});
  files_ = {pdf};
  pages_[pdf] = renderer_.convertPdfToImages(pdf, names_);
  for (const bool dutch : {false, true}) {
    const RunResult r = run(false, false, dutch, dutch ? "out-nl" : "out");
    ASSERT_FALSE(r.failed) << r.failure;
    EXPECT_EQ(r.textsOf(ErrorSeverity::warning), std::vector<std::string>{});
    EXPECT_EQ(r.textsOf(ErrorSeverity::error), std::vector<std::string>{});
    EXPECT_EQ(sheetsOf(folder_.file((dutch ? "out-nl" : "out") + std::string("/sound_vantor.pdf"))),
              1);
  }
}

TEST_F(ImpositionRun, EncryptedInputsOpenWithoutAPasswordOrAreRefused) {
  // Encrypted with the empty user password, a file only restricts what a
  // viewer allows: it is imposed. One that needs a password is refused alone.
  std::filesystem::create_directories(folder_.file("in"));
  const std::string plain = folder_.file("in/plain.pdf");
  impose_fixtures::writeFile(plain, impose_fixtures::makePdf(pagesMm(2, 148, 210)));
  const std::string open = folder_.file("in/locked.pdf");
  const std::string closed = folder_.file("in/secret.pdf");
  ASSERT_EQ(runTool({"qpdf", "--encrypt", "", "owner", "256", "--print=none", "--", plain, open}),
            0);
  ASSERT_EQ(runTool({"qpdf", "--encrypt", "secret", "owner", "256", "--", plain, closed}), 0);
  try {
    renderer_.convertPdfToImages(closed, names_);
    ADD_FAILURE() << "a file that needs a password was rendered";
  } catch (const PageImageFailure& e) {
    EXPECT_EQ(e.problem().kind, PageImageProblemKind::needsPassword);
  }
  files_ = {open, closed};
  pages_ = {{open, renderer_.convertPdfToImages(open, names_)}, {closed, {}}};
  const RunResult r = run(false, false);
  ASSERT_FALSE(r.failed) << r.failure;
  // Left out: a warning, as on every road; and encryption is no repair.
  EXPECT_EQ(r.textsOf(ErrorSeverity::warning),
            std::vector<std::string>{"Left out: " + closed + " (needs a password)"});
  EXPECT_TRUE(r.textsOf(ErrorSeverity::error).empty());
  const auto infos = r.textsOf(ErrorSeverity::info);
  EXPECT_EQ(std::count(infos.begin(), infos.end(),
                       open + ": opened without a password (permissions only)"),
            1);
  EXPECT_EQ(sheetsOf(out("locked_vantor.pdf")), 1);
}

TEST_F(ImpositionRun, AFileNoPasswordOpensIsNamedForItsSecurityScheme) {
  // An unknown handler and a revision the reader lacks: no password would
  // help, so neither road asks for one.
  std::filesystem::create_directories(folder_.file("in"));
  const std::pair<const char*, const char*> cases[] = {
      {"in/pubsec.pdf", "<< /Filter /Adobe.PubSec /V 4 /R 4 >>"},
      {"in/r7.pdf", "<< /Filter /Standard /V 5 /R 7 /P -4 >>"},
  };
  for (const auto& [name, encrypt] : cases) {
    const std::string file = folder_.file(name);
    impose_fixtures::writeFile(
        file, std::string("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n") +
                  "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n" +
                  "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] >> endobj\n" +
                  "4 0 obj " + encrypt + " endobj\n" +
                  "trailer << /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<00> <00>] >>\n%%EOF\n");
    try {
      renderer_.convertPdfToImages(file, names_);
      ADD_FAILURE() << name << " was rendered";
    } catch (const PageImageFailure& e) {
      EXPECT_EQ(e.problem().kind, PageImageProblemKind::unsupportedSecurity) << name;
    }
    files_ = {file};
    pages_ = {{file, {}}};
    const RunResult r = run(false, false);
    EXPECT_EQ(r.textsOf(ErrorSeverity::warning),
              (std::vector<std::string>{"Left out: " + file + " (unsupported security scheme)",
                                        "No output was written"}));
  }
}

TEST_F(ImpositionRun, ADamagedCrossReferenceOrMissingPagesNameTheFile) {
  // The reader rebuilds a table whose startxref leads nowhere and carries on
  // past pages the tree declares but does not hold; the run names the file,
  // in a Dutch run with the reader's words in Dutch.
  struct Case {
    const char* name;
    std::string (*damage)(std::string);
    const char* detail;
    const char* detailNl;
  };
  const Case cases[] = {
      {"startxref",
       [](std::string b) {
         const auto at = b.rfind("startxref\n") + 10;
         return b.replace(at, b.find('\n', at) - at, "1");
       },
       "(cross-reference table damaged: startxref points at byte 1, where no cross-reference "
       "section is",
       "(kruisverwijzingstabel beschadigd: startxref wijst naar byte 1, waar geen "
       "kruisverwijzingssectie staat; de objecttabel is opnieuw opgebouwd door het bestand te "
       "doorzoeken)"},
      {"count",
       [](std::string b) {
         const auto at = b.find("/Count 1 ");
         return b.replace(at, 9, "/Count 3 ");
       },
       "(page tree declares 3 pages (/Count) but 1 were found)",
       "(de paginaboom noemt 3 pagina's (/Count), maar er is er 1 gevonden)"},
  };
  std::filesystem::create_directories(folder_.file("in"));
  for (const Case& c : cases) {
    // The page images come from the sound file: the rasteriser takes /Count
    // at its word and would refuse the short file before the run.
    const std::string sound = impose_fixtures::makePdf(pagesMm(1, 148, 210));
    const std::string pdf = folder_.file("in/" + std::string(c.name) + ".pdf");
    impose_fixtures::writeFile(pdf, sound);
    pages_ = {{pdf, renderer_.convertPdfToImages(pdf, names_)}};
    impose_fixtures::writeFile(pdf, c.damage(sound));
    files_ = {pdf};
    for (const bool dutch : {false, true}) {
      const std::string out = std::string("out-") + c.name + (dutch ? "-nl" : "");
      const RunResult r = run(false, false, dutch, out);
      ASSERT_FALSE(r.failed) << c.name << ": " << r.failure;
      const auto warnings = r.textsOf(ErrorSeverity::warning);
      ASSERT_EQ(warnings.size(), 1u) << c.name;
      const std::string line =
          dutch ? "Hersteld bij het lezen, controleer de pagina's: " + pdf + " " + c.detailNl
                : "Repaired while reading, check its pages: " + pdf + " " + c.detail;
      EXPECT_TRUE(warnings[0].starts_with(line)) << warnings[0];
      EXPECT_EQ(sheetsOf(folder_.file(out + "/" + c.name + "_vantor.pdf")), 1) << c.name;
    }
  }
}

TEST_F(ImpositionRun, WrongParametersFailTheRun) {
  ReceivePort port;
  WorkerParameters plain(port.sendPort(), lookupSimpleRunnerText("en_US"));
  Worker worker;
  worker.workerCallback = korvo_vantorWorkerCallback;
  EXPECT_THROW(BackgroundWorker::instance().run(worker, plain).get(), std::invalid_argument);
}

}  // namespace
}  // namespace ardentis
