/*
 * Imposes the pages of the input PDF files on A4 sheets, using their ready-made page images. run
 * works in three passes: it groups the files by the size of their first page, plans each output
 * document down to the position of its cells, and only then writes the documents one by one, so
 * the progress total is known before the first sheet. The passes share the page info in infos_,
 * and each checks for a stop; outputs committed before a stop remain and are named.
 */
#include "run/build_runnable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "pkg_core/file_extension.h"
#include "pkg_core/file_output.h"
#include "pkg_core/process_memory.h"
#include "pkg_core/units.h"
#include "texts/reader_wordings.h"
#include "tp_pdf/widgets.h"

namespace ardentis {
namespace {

// Ends a document between two sheets; its file is never committed.
struct RunStopped {};

// Images are prepared this many cells ahead of the sheet being laid out
// (at least a sheet more): enough to keep every core busy, few enough that
// memory does not follow the length of the job.
std::size_t lookaheadCells(int threads, int perSheet) {
  // With 8 threads and 4 cells a sheet this gives 32 cells; with 1 thread and 10 cells a sheet,
  // 20.
  return static_cast<std::size_t>(std::max(4 * threads, 2 * perSheet));
}

}  // namespace

// Answers 0, 90 or -90: the turn the displayed image still needs so that its shape fits the cell.
// Expects `rotate` as 0, 90, 180 or 270.
int extraTurnOf(const SheetFormat& format, int rotate) {
  const bool quarter = rotate == 90 || rotate == 270;
  if (format.turned == quarter) return 0;  // the shapes match already
  // The displayed image shows the content turned clockwise by `rotate`; the
  // content of an unrotated page lies a quarter turn counterclockwise in a
  // format that turns pages and upright otherwise.
  const int wanted = format.turned ? 90 : 0;
  // A turned format with `rotate` 180 gives 90 + 180 = 270, so -90; an upright format with
  // `rotate` 90 gives 90.
  const int turn = ((wanted + rotate) % 360 + 360) % 360;
  return turn == 90 ? 90 : -90;
}

// names_ is built from the member files_, because the parameter has been moved from by then, so
// files_ must be declared before it. Without a text set the run is worded in English.
BuildRunnable::BuildRunnable(std::vector<std::string> files, PageImageMap pages,
                             PrintProperties properties, RunReporter reporter,
                             std::shared_ptr<const KorvoVantorText> text, int threads)
    : files_(std::move(files)),
      pages_(std::move(pages)),
      properties_(std::move(properties)),
      reporter_(std::move(reporter)),
      text_(text ? std::move(text) : std::make_shared<const KorvoVantorTextEn>()),
      images_(threads),
      names_(files_) {
  std::filesystem::create_directories(properties_.outputDirectory);
}

BuildRunnable::~BuildRunnable() = default;

// Answers an empty string for a file that can be used. The caller must have dealt with a stopped
// look-up first, since lookup.info is read without a test once the state is regular and the file
// unchanged.
std::string BuildRunnable::leftOutReason(const PageInfoCache::Lookup& lookup) const {
  switch (lookup.state) {
    case InputState::missing:
      return text_->noLongerExists();
    case InputState::notRegular:
      return text_->notARegularFile();
    case InputState::unreadable:
      return text_->cannotBeRead("");
    case InputState::regular:
      break;
  }
  if (lookup.changed) return text_->changedSinceImages();
  const rur_eridu::PageInfoResult& info = *lookup.info;
  switch (info.status) {
    case rur_eridu::PageInfoStatus::encrypted:
      return text_->encrypted();
    case rur_eridu::PageInfoStatus::noPages:
      return text_->noPages();
    case rur_eridu::PageInfoStatus::unreadable:
      return text_->unreadable(info.message);
    case rur_eridu::PageInfoStatus::ok:
    case rur_eridu::PageInfoStatus::stopped:  // never handed out: the lookup says stopped
      break;
  }
  if (info.pages.empty()) return text_->noPages();
  if (!hasArea(pageRectOf(info.pages.front()))) return text_->noPageBox();
  return "";
}

void BuildRunnable::reportRepaired(const std::string& file, const rur_eridu::PageInfoResult& info) {
  // Only lines that name a repair: an empty object stream, say, is no damage.
  std::vector<const std::string*> repairs;
  for (const std::string& line : info.warnings) {
    if (readerLineNamesRepair(line)) repairs.push_back(&line);
  }
  // A file enters the set only when it has a repair to report, and later calls for it then stay
  // silent. Three repair lines read as the first one followed by "; +2".
  if (repairs.empty() || !repairedReported_.insert(file).second) return;
  std::string detail = *repairs.front();
  if (repairs.size() > 1) detail += "; +" + std::to_string(repairs.size() - 1);
  reporter_.warning(text_->repaired(file, detail));
}

void BuildRunnable::run() {
  const std::vector<Group> groups = getFilesByPageSize();
  // Every input was read whole to find its pages; none of that is needed now.
  pkg_core::releaseFreeMemory();
  std::vector<OutputDocument> documents;
  for (const Group& group : groups) {
    if (properties_.outputPerFile) {
      for (const std::string& file : group.files) {
        if (stopped()) break;
        plan({file}, documents);
      }
    } else if (!stopped()) {
      plan(group.files, documents);
    }
  }
  Progress progress;
  // Each document counts one step per sheet and one for its completion: documents of 3 and 1
  // sheets make 4 + 2 = 6.
  for (const OutputDocument& document : documents) progress.total += document.sheets + 1;
  if (progress.total > 0) reporter_.progress(0, progress.total);
  // Stopped while the files were read or planned: nothing is written.
  bool cutShort = stopped();
  for (const OutputDocument& document : documents) {
    if (cutShort || stopped() || !write(document, progress)) {
      cutShort = true;
      break;
    }
  }
  // A stop that lands after the last output is complete changes nothing.
  complete_ = !cutShort;
  if (complete_) {
    // Whatever left everything out, the run says so once at its end.
    if (written_.empty()) reporter_.warning(text_->noOutputWritten());
    return;
  }
  reporter_.warning(text_->stoppedRun(!written_.empty()));
  for (const std::string& output : written_) reporter_.info(text_->completeOutput(output));
}

// ---- pass 1: groups ----

std::vector<BuildRunnable::Group> BuildRunnable::getFilesByPageSize() {
  std::vector<Group> groups;
  for (const std::string& file : files_) {
    // Thousands of files, or a few large ones, take seconds to read.
    if (stopped()) break;
    const PageInfoCache::Lookup lookup = infos_.lookup(file, stop_);
    if (lookup.stopped) break;
    // Handled ahead of leftOutReason, which has a single text for encryption and would not tell a
    // needed password from unsupported security.
    if (lookup.info && lookup.info->status == rur_eridu::PageInfoStatus::encrypted) {
      const bool password = lookup.info->encryption == rur_eridu::EncryptionReason::needsPassword;
      // Left out: a warning on every road.
      reporter_.warning(password ? text_->needsPassword(file) : text_->unsupportedSecurity(file));
      continue;
    }
    const std::string why = leftOutReason(lookup);
    if (!why.empty()) {
      reporter_.warning(text_->leftOut(file, why));
      continue;
    }
    if (lookup.info->permissionsOnly) reporter_.info(text_->openedWithoutPassword(file));
    reportRepaired(file, *lookup.info);
    // The key is the size of the first page as text in millimetres; pages of other sizes further
    // on do not split a file.
    const std::string key = pageRectOf(lookup.info->pages.front()).toDimensionsInMm();
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; });
    if (it == groups.end()) {
      groups.push_back(Group{key, {file}});
    } else {
      it->files.push_back(file);
    }
  }
  return groups;
}

// ---- pass 2: plan one output document ----

void BuildRunnable::plan(const std::vector<std::string>& files,
                         std::vector<OutputDocument>& documents) {
  const SheetFormat* format = recognise(files);
  const std::string wanted = outputFileFor(properties_.outputDirectory, files.front());
  if (!format) {
    reporter_.warning(text_->nothingWritten(wanted));
    return;
  }
  // properties_ is shared by all documents, so the layout is set anew for each one, before place
  // reads the margins and spacing. Writing does not need them again, as the cells carry their own
  // positions.
  applyLayout(properties_, *format);

  OutputDocument document;
  document.format = format;
  document.output = names_.reserve(wanted, files.front(), *text_, document.renamed);

  document.cells = place(files, *format);
  const bool anyImage = std::any_of(document.cells.begin(), document.cells.end(),
                                    [](const PlacedCell& c) { return !c.image.empty(); });
  if (!anyImage) {
    reporter_.warning(text_->notWrittenNoImages(document.output));
    return;
  }
  const std::size_t perSheet = static_cast<std::size_t>(format->rows * format->columns);
  // Rounded up: 9 cells at 4 a sheet give (9 + 3) / 4 = 3 sheets, the last with one cell.
  document.sheets = static_cast<int>((document.cells.size() + perSheet - 1) / perSheet);
  documents.push_back(std::move(document));
}

// ---- pass 3: write one document ----

bool BuildRunnable::write(const OutputDocument& document, Progress& progress) {
  // Where the progress must stand once this document is dealt with. A document of 3 sheets begun
  // at 4 ends at 8, and one that fails halfway is moved there below, so the total is still
  // reached.
  const int after = progress.done + document.sheets + 1;
  // A stop is answered with false. An image that cannot be prepared arrives as a
  // std::runtime_error, which no handler here takes, so it ends the whole run.
  try {
    if (folderGone_) {
      reporter_.info(text_->notWritten(document.output));
    } else {
      // After the output that took its name, which is written by now.
      if (!document.renamed.empty()) reporter_.info(document.renamed);
      sheets_ += makeSheets(document.cells, *document.format, document.output, progress);
      written_.push_back(document.output);
      // Named only now: the file is in place under its name.
      reporter_.info(document.output);
    }
  } catch (const pkg_core::FileOutputError& e) {
    std::error_code ignored;
    if (!std::filesystem::exists(properties_.outputDirectory, ignored)) {
      // Removed during the run: one line says so, the outputs are only named.
      folderGone_ = true;
      reporter_.error(text_->outputFolderGone(properties_.outputDirectory));
      reporter_.info(text_->notWritten(document.output));
    } else {
      // The earlier file of that name, if any, stays (a failed write never
      // touches it); the next document may still fit.
      const std::string why = text_->cannotWrite(e.step(), text_->systemReason(e.code().value()));
      // symlink_status does not follow a link, so a link under that name counts as an earlier file
      // even if its target is missing.
      const auto earlier = std::filesystem::symlink_status(document.output, ignored);
      const bool kept = std::filesystem::exists(earlier) && !std::filesystem::is_directory(earlier);
      reporter_.error(kept ? text_->writeFailed(document.output, why)
                           : text_->writeFailedNoneKept(document.output, why));
    }
  } catch (const RunStopped&) {
    return false;
  }
  if (progress.done != after) {
    progress.done = after;
    reporter_.progress(progress.done, progress.total);
  }
  // What this document's images held goes back before the next one.
  pkg_core::releaseFreeMemory();
  return true;
}

const SheetFormat* BuildRunnable::recognise(const std::vector<std::string>& files) {
  const SheetFormat* format = nullptr;
  for (const std::string& file : files) {
    const auto info = infos_.get(file);
    if (!info || !info->ok() || info->pages.empty()) continue;
    if (!format) {
      // The first file with readable pages settles the format for the whole document.
      // OutputDocument keeps this pointer until it is written, so the format must live at least
      // that long.
      format = &formatOfRect(pageRectOf(info->pages.front()));
      const std::string name = pkg_core::FileExtension::lastSegment(file);
      reporter_.diagnostic(formatDiagnosticLine(name, *format));
      reporter_.breadCrumb(format->name);
    }
  }
  return format;
}

// Takes the files in order and fills each sheet column by column from the top. A page without an
// image still takes its cell, so the pages after it keep their places.
std::vector<PlacedCell> BuildRunnable::place(const std::vector<std::string>& files,
                                             const SheetFormat& format) {
  const int perSheet = format.rows * format.columns;
  // With duplicates a file is repeated as often as a sheet has cells, its pages in turn: 2 pages
  // at 4 cells a sheet give 1, 2, 1, 2 and so on, 8 cells on 2 sheets.
  const int repetitions = properties_.duplicatePerPage ? perSheet : 1;
  std::vector<PlacedCell> cells;
  // Starts from pagesNamed_, so those pages get no second line, and grows with each report, so a
  // repeated page is reported at most once.
  std::set<std::pair<std::string, int>> reported = pagesNamed_;
  double x = 0, y = 0;
  int cellsLeft = 0;
  for (const std::string& file : files) {
    if (stopped()) break;
    const PageInfoCache::Lookup lookup = infos_.lookup(file, stop_);
    if (lookup.stopped) break;
    const std::string why = leftOutReason(lookup);
    if (!why.empty()) {
      reporter_.warning(text_->leftOut(file, why));
      continue;
    }
    const auto found = pages_.find(file);
    const std::vector<std::string> none;
    const std::vector<std::string>& images = found != pages_.end() ? found->second : none;
    // all_of is true for an empty list, so a file without an entry in pages_ is left out here as
    // well.
    if (std::all_of(images.begin(), images.end(), [](const std::string& i) { return i.empty(); })) {
      // The rasteriser could not make anything of it: one line, no blank sheets.
      reporter_.warning(text_->leftOut(file, text_->noPageImages()));
      continue;
    }
    const auto& pages = lookup.info->pages;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
      for (std::size_t j = 0; j < pages.size(); ++j) {
        const pkg_core::PdfRect rect = pageRectOf(pages[j]);
        // The count runs on across files, so a file can begin in the middle of a sheet; only a
        // full sheet resets the position.
        if (cells.size() % static_cast<std::size_t>(perSheet) == 0) {
          x = properties_.margins.left;
          y = properties_.margins.top;
          cellsLeft = format.rows;
        }
        PlacedCell placed;
        placed.file = file;
        placed.page = static_cast<int>(j);
        placed.cell = cellOf(rect.width(), rect.height(), format, properties_);
        placed.x = x;
        placed.y = y;
        placed.pageWidth = rect.width();
        placed.pageHeight = rect.height();
        placed.rotate = pages[j].rotate;
        // The list can be shorter than the page count, and an image file can have gone since it
        // was made; both leave placed.image empty.
        if (j < images.size() && !images[j].empty() &&
            inputStateOf(images[j]) == InputState::regular) {
          placed.image = images[j];
          reporter_.diagnostic("\t" + placed.image);
          if (format.turned)
            reporter_.diagnostic(tp_pdf::doubleToText(x) + ", " + tp_pdf::doubleToText(y));
        } else if (reported.insert({file, static_cast<int>(j)}).second) {
          reporter_.error(text_->pageWithoutImage(file, static_cast<int>(j) + 1));
        }
        cells.push_back(placed);

        // With 2 rows and 2 columns, cells 0 and 1 form the left column and cells 2 and 3 the
        // right. The step to the right after cell 3 has no effect, because the next cell starts a
        // new sheet.
        if (cellsLeft == 1 && format.columns > 1) {
          x += placed.cell.width + properties_.spacing.horizontal;
          y = properties_.margins.top;
          cellsLeft = format.rows;
        } else {
          y += placed.cell.height + properties_.spacing.vertical;
          --cellsLeft;
        }
      }
    }
  }
  return cells;
}

// ---- sheets ----

std::unique_ptr<tp_pdf::Widget> BuildRunnable::imageWidget(
    std::shared_ptr<tp_pdf::ImageProvider> image, const SheetFormat& format,
    const PlacedCell& placed) {
  using namespace tp_pdf;
  const int turn = extraTurnOf(format, placed.rotate);
  if (turn == 0) {
    return std::make_unique<Positioned>(
        placed.x, placed.y,
        std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), placed.cell.width,
                                placed.cell.height));
  }
  // The image unturned is the cell with width and height swapped; turned a
  // quarter about the lower-left corner of a box whose bottom edge is the
  // cell's top edge, it covers the cell.
  const double w = placed.cell.height;
  const double h = placed.cell.width;
  auto drawn = std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), w, h);
  std::unique_ptr<Widget> turned;
  // A turn by 90 degrees takes a point (u, v) to (-v, u), left of the corner, so the image is
  // first shifted by (-w, -h) to land on the cell. A turn by -90 takes it to (v, -u), which
  // already covers h across and w down.
  if (turn == 90) {
    turned = Transform::rotate(std::numbers::pi / 2, Transform::translate(-w, -h, std::move(drawn)),
                               Alignment(-1, -1));
  } else {
    turned = Transform::rotate(-std::numbers::pi / 2, std::move(drawn), Alignment(-1, -1));
  }
  // For a cell 200 wide at y 300 the box starts at 100 and, being h = 200 high, ends at the cell's
  // top edge.
  return std::make_unique<Positioned>(placed.x, placed.y - h, std::move(turned));
}

int BuildRunnable::makeSheets(const std::vector<PlacedCell>& cells, const SheetFormat& format,
                              const std::string& output, Progress& progress) {
  using namespace tp_pdf;
  const pkg_core::PdfRect& sheet = pkg_core::Units::kA4;
  const PdfPageFormat sheetFormat = PdfPageFormat::a4().copyWith(sheet.width(), sheet.height());
  const std::size_t perSheet = static_cast<std::size_t>(format.rows * format.columns);
  // Declared before the document, whose stream writes into it by reference, so it outlives the
  // document even when an exception leaves this method.
  pkg_core::FileOutput file(output);
  Document document;
  document.beginStreaming([&file](std::span<const std::uint8_t> bytes) { file.write(bytes); });
  images_.startDocument(document.document().settings());

  const std::size_t ahead = lookaheadCells(images_.threadCount(), static_cast<int>(perSheet));
  std::size_t prefetched = 0;
  int sheets = 0;
  for (std::size_t first = 0; first < cells.size(); first += perSheet) {
    if (stopped()) throw RunStopped{};
    const std::size_t end = std::min(cells.size(), first + perSheet);
    // `prefetched` only moves forward, so no cell is asked for twice. With 4 threads and 4 cells a
    // sheet, the first sheet covers cells 0 to 19 and the second adds 20 to 23.
    for (; prefetched < std::min(cells.size(), end + ahead); ++prefetched) {
      if (!cells[prefetched].image.empty()) images_.prefetch(cells[prefetched].image);
    }
    // Shared, because a lambda that held a vector of unique_ptr itself could not be copied. The
    // builder moves the widgets out, so it can build the page only once.
    auto children = std::make_shared<std::vector<std::unique_ptr<Widget>>>();
    std::vector<PlacedCell> firstColumn;
    for (std::size_t k = first; k < end; ++k) {
      const PlacedCell& placed = cells[k];
      if (!placed.image.empty()) {
        std::shared_ptr<ImageProvider> image;
        try {
          image = images_.get(placed.image);
        } catch (const std::exception& e) {
          throw std::runtime_error(text_->pageFailed(placed.file, placed.page + 1, e.what()));
        }
        children->push_back(imageWidget(std::move(image), format, placed));
      }
      // Cells fill a sheet column by column, so the first format.rows of them are its left column.
      // Cells without an image count too and get their marks.
      if (k - first < static_cast<std::size_t>(format.rows)) firstColumn.push_back(placed);
    }
    for (auto& mark : putPageInfo(firstColumn)) children->push_back(std::move(mark));
    PageTheme theme;
    theme.pageFormat = sheetFormat;
    theme.orientation = PageOrientation::natural;
    document.addPage(std::make_unique<Page>(theme, [children](const Context&) {
      return std::make_unique<FullPage>(
          true, std::make_unique<Stack>(std::move(*children), Alignment::topLeft(), StackFit::loose,
                                        Overflow::visible));
    }));
    // Written at once: the file, not memory, holds the finished sheets.
    document.flush();
    ++sheets;
    reporter_.progress(++progress.done, progress.total);
  }
  // A stop noticed here still drops the whole file, though all its sheets are laid out; after this
  // test the run no longer looks for a stop until the output is committed.
  if (stopped()) throw RunStopped{};
  document.finish();
  file.commit();
  reporter_.progress(++progress.done, progress.total);
  return sheets;
}

// Draws horizontal marks at the top and bottom edge of each given cell: on the left from the
// sheet's edge to 2 mm before the cell, on the right from 2 mm after it to the sheet's other edge.
std::vector<std::unique_ptr<tp_pdf::Widget>> BuildRunnable::putPageInfo(
    const std::vector<PlacedCell>& firstColumn) const {
  using namespace tp_pdf;
  constexpr double kGap = pkg_core::Units::mm2pt(2);
  constexpr double kLineWidth = pkg_core::Units::mm2pt(0.2);
  auto line = [](double left, double top, double length) -> std::unique_ptr<Widget> {
    auto paint = std::make_unique<CustomPaint>(
        [length](PdfGraphics& canvas, PdfPoint) {
          canvas.setStrokeColor(PdfColor(0, 0, 0));
          canvas.setLineWidth(kLineWidth);
          // PDF coordinates run upwards, so 100 is the top edge of the 100 by 100 box and the line
          // lies at `top`.
          canvas.moveTo(0, 100);
          canvas.lineTo(length, 100);
          canvas.strokePath();
        },
        PdfPoint(100, 100));
    return std::make_unique<Positioned>(left, top, std::move(paint));
  };
  std::vector<std::unique_ptr<Widget>> marks;
  for (const PlacedCell& b : firstColumn) marks.push_back(line(0, b.y, b.x - kGap));
  for (const PlacedCell& b : firstColumn) {
    marks.push_back(line(0, b.y + b.cell.height, b.x - kGap));
  }
  for (const PlacedCell& b : firstColumn) {
    // A cell at x 50 that is 200 wide gives a start near 255.7, since 2 mm is about 5.67 points.
    const double start = b.x + b.cell.width + kGap;
    marks.push_back(line(start, b.y, pkg_core::Units::kA4.width() - start));
  }
  for (const PlacedCell& b : firstColumn) {
    const double start = b.x + b.cell.width + kGap;
    marks.push_back(line(start, b.y + b.cell.height, pkg_core::Units::kA4.width() - start));
  }
  return marks;
}

}  // namespace ardentis
