/*
 * Places page images of the input files in a grid of cells on sheets and writes the sheets as PDF
 * files. run groups the files by the size of their first page and passes each group, or each file
 * by itself, to doProcessFiles. That method takes the format from the first usable file, gives
 * each page a cell, then builds the sheets and saves them. properties_ is laid out anew for each
 * output before cells are measured, and written_set_ keeps output names apart across the whole
 * run. A file without usable page information is reported and left out, while a failed write ends
 * the run with an exception.
 */
#include "vantor/build_runnable.h"

#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "tp_pdf/widgets.h"

namespace ardentis {
namespace {

// A path with a backslash is cut at its last backslash, any other at its last slash, so
// "in\sub\a.pdf" and "in/sub/a.pdf" both give "a.pdf". Without a separator the path comes back
// whole.
std::string lastSegment(const std::string& path) {
  const auto slash = path.find_last_of(path.find('\\') != std::string::npos ? "\\" : "/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "scan.v2.pdf" gives "scan.v2".
std::string withoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Run-log texts of our own (files left out, missing page images, renamed
// output) in the run's language.
struct RunTexts {
  bool dutch;

  std::string leftOut(const std::string& file, const std::string& why) const {
    return (dutch ? "Overgeslagen: " : "Left out: ") + file + " (" + why + ")";
  }
  std::string noLongerExists() const { return dutch ? "bestaat niet meer" : "no longer exists"; }
  std::string noPages() const { return dutch ? "geen pagina's" : "no pages"; }
  std::string noPageBox() const {
    return dutch ? "geen bruikbare paginagrootte" : "no usable page box";
  }
  std::string encrypted() const { return dutch ? "versleuteld" : "encrypted"; }
  // An empty `why` leaves out the colon too.
  std::string unreadable(const std::string& why) const {
    return (dutch ? "onleesbaar" : "unreadable") + (why.empty() ? "" : ": " + why);
  }
  std::string nothingWritten(const std::string& output) const {
    return (dutch ? "Niet geschreven, geen invoerbestand meer over: "
                  : "Not written, no input file is left: ") +
           output;
  }
  // `page` counts from 1, so callers add 1 to their index.
  std::string pageWithoutImage(const std::string& file, int page) const {
    return file + (dutch ? ", pagina " : ", page ") + std::to_string(page) +
           (dutch ? ": geen paginavoorbeeld, de plaats blijft leeg"
                  : ": no page image, its place is left empty");
  }
  std::string renamed(const std::string& taken, const std::string& used) const {
    return taken +
           (dutch ? " is al geschreven in deze verwerking, daarom: "
                  : " was already written by this run, so: ") +
           used;
  }
};

tp_pdf::Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return tp_pdf::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const tp_pdf::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closed by hand so that the last flush is checked as well; the destructor would drop such an
  // error and leave a cut-off file unnoticed.
  out.close();
  if (!out) throw std::runtime_error("Cannot write " + path);
}

}  // namespace

// Folder "out" and file "in/plan.pdf" give "out/plan_vantor.pdf". Only the last part of the input
// path counts, so equal names from different folders meet here; outputPathFor separates them.
// Normalising gives one spelling per path, which that comparison of names needs.
std::string outputFileFor(const std::string& folder, const std::string& firstFile) {
  return (std::filesystem::path(folder) /
          (withoutExtension(lastSegment(firstFile)) + "_vantor.pdf"))
      .lexically_normal()
      .string();
}

BuildRunnable::BuildRunnable(std::vector<std::string> files,
                             std::map<std::string, std::vector<std::string>> pages,
                             PrintProperties properties, RunReporter reporter, bool dutch)
    : files_(std::move(files)),
      pages_(std::move(pages)),
      properties_(std::move(properties)),
      reporter_(std::move(reporter)),
      dutch_(dutch) {
  // Throws when the folder cannot be made, so the object is then not constructed. It reads the
  // member because the parameter has been moved from.
  std::filesystem::create_directories(properties_.outputDirectory);
}

BuildRunnable::~BuildRunnable() = default;

pkg_core::PdfRect BuildRunnable::getPageRect(const rur_eridu::PageInfo& page) const {
  return pageRectOf(page);
}

// doProcessFiles keeps the address of the result, so the format has to outlive the temporary rect
// it is chosen by.
const SheetFormat& BuildRunnable::getFormat(const rur_eridu::PageInfo& page) const {
  return formatOfRect(getPageRect(page));
}

// Words why a file was refused and does not judge it: a file with status ok and pages would still
// get the page box reason. Call it only once a check has failed.
std::string BuildRunnable::leftOutReason(const rur_eridu::PageInfoResult* info) const {
  const RunTexts texts{dutch_};
  if (!info) return texts.noLongerExists();
  switch (info->status) {
    case rur_eridu::PageInfoStatus::encrypted:
      return texts.encrypted();
    case rur_eridu::PageInfoStatus::noPages:
      return texts.noPages();
    case rur_eridu::PageInfoStatus::unreadable:
      return texts.unreadable(info->message);
    case rur_eridu::PageInfoStatus::ok:
      break;
  }
  return info->pages.empty() ? texts.noPages() : texts.noPageBox();
}

void BuildRunnable::run() {
  for (const Group& group : getFilesByPageSize()) {
    if (properties_.outputPerFile) {
      doProcessPerFile(group.files);
    } else {
      doProcessFiles(group.files);
    }
  }
}

// Only the first page decides a file's group. Groups, and the files in them, keep the order of the
// input, which also fixes the order and names of the outputs.
std::vector<BuildRunnable::Group> BuildRunnable::getFilesByPageSize() {
  const RunTexts texts{dutch_};
  std::vector<Group> groups;
  for (const std::string& file : files_) {
    const auto info = cache_.get(file);
    // The order matters: the pointer and the status are tested before the pages, and the list is
    // known to hold a page before front() is called.
    if (!info || !info->ok() || info->pages.empty() || !hasArea(getPageRect(info->pages.front()))) {
      reporter_.warning(texts.leftOut(file, leftOutReason(info.get())));
      continue;
    }
    // The size as text is the key, so pages whose sizes read the same in that text share a group.
    const std::string key = getPageRect(info->pages.front()).toDimensionsInMm();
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

void BuildRunnable::doProcessPerFile(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (files_.size() > 1) {
      // Counts in the whole input, not in this group. With sizes A, B, A the groups run as files 1
      // and 3, then 2, and the progress shows 1/3, 3/3, 2/3.
      const auto position = std::find(files_.begin(), files_.end(), file) - files_.begin();
      reporter_.progress(static_cast<int>(position) + 1, static_cast<int>(files_.size()));
    }
    // A list of one keeps doProcessFiles from sending progress of its own on top of this count.
    doProcessFiles({file});
  }
}

// Compares with names used in this run only; a file left by an earlier run is overwritten. The
// second "plan_vantor.pdf" becomes "plan_vantor (2).pdf", the third "plan_vantor (3).pdf".
std::string BuildRunnable::outputPathFor(const std::string& firstFile) {
  const std::string wanted = outputFileFor(properties_.outputDirectory, firstFile);
  std::string path = wanted;
  if (written_set_.count(path) != 0) {
    const std::string stem = wanted.substr(0, wanted.size() - 4);  // without ".pdf"
    for (int n = 2; written_set_.count(path) != 0; ++n) {
      path = stem + " (" + std::to_string(n) + ").pdf";
    }
    reporter_.log(RunTexts{dutch_}.renamed(wanted, path));
  }
  // Reserved before anything is written, so the name stays taken even if this output is not
  // completed.
  written_set_.insert(path);
  return path;
}

// Chooses among three placements: upright, turned for a format that turns pages, or fitted when
// the page has a /Rotate. x and y are the cell's top left corner; pageWidth and pageHeight count
// only in the turned case.
std::unique_ptr<tp_pdf::Widget> BuildRunnable::imageWidget(
    std::shared_ptr<tp_pdf::MemoryImage> image, const SheetFormat& format, const Cell& cell,
    const rur_eridu::PageInfo& page, double x, double y, double pageWidth, double pageHeight) {
  using namespace tp_pdf;
  if (page.rotate == 0 && !format.turned) {
    return std::make_unique<Positioned>(
        x, y,
        std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), cell.width,
                                cell.height));
  }
  if (page.rotate == 0 && format.turned) {
    // A quarter turn counterclockwise: the page's top edge lies along the
    // cell's left edge.
    const double w = std::fabs(pageWidth) * cell.scale;
    const double h = std::fabs(pageHeight) * cell.scale;
    // The shift puts the image at -w..0 by -h..0 from the pivot. With y upward, a quarter turn
    // takes (u, v) to (-v, u), so it then covers 0..h across and runs w downward: a page of 100 by
    // 50 at scale 1 fills 50 across and 100 down.
    auto turned = Transform::rotate(
        std::numbers::pi / 2,
        Transform::translate(
            -w, -h, std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), w, h)),
        Alignment(-1, -1));
    // The pivot is the bottom left corner of a box h high, so starting the box at y - h puts the
    // pivot on the cell's top left corner.
    return std::make_unique<Positioned>(x, y - h, std::move(turned));
  }
  // The image already shows the page turned by its /Rotate: fit it into the
  // cell keeping its proportions, centred (exact for a quarter turn in a
  // format that turns pages).
  return std::make_unique<Positioned>(
      x, y,
      std::make_unique<Image>(image, BoxFit::contain, Alignment::center(), cell.width,
                              cell.height));
}

// Makes one output from `files`, which must not be empty because front() names the output. One
// format, taken from the first usable file, serves them all.
void BuildRunnable::doProcessFiles(const std::vector<std::string>& files) {
  using namespace tp_pdf;
  const RunTexts texts{dutch_};
  const PdfPageFormat sheetFormat = PdfPageFormat::a4().copyWith(kSheetWidth, kSheetHeight);
  Document document;

  // Recognition pass.
  const SheetFormat* format = nullptr;
  int step = 0;
  for (const std::string& file : files) {
    if (files.size() > 1) reporter_.progress(++step, static_cast<int>(files.size()));
    const auto info = cache_.get(file);
    // Passed over in silence here; once a format is found, the placement pass warns about a file
    // with no information or a failed status.
    if (!info || !info->ok() || info->pages.empty()) continue;
    if (!format) {
      format = &getFormat(info->pages.front());
      reporter_.diagnostic(formatDiagnosticLine(lastSegment(file), *format));
      reporter_.breadCrumb(format->name);
    }
  }
  // Serves the warning only. outputPathFor waits until a format is known, so a group that writes
  // nothing reserves no name.
  const std::string wanted = outputFileFor(properties_.outputDirectory, files.front());
  if (!format) {
    reporter_.warning(texts.nothingWritten(wanted));
    return;
  }
  // Has to run before the placement pass, which reads the margins, the spacing and the cell sizes
  // through properties_.
  applyLayout(properties_, *format);

  const std::string output = outputPathFor(files.front());
  reporter_.log(output);

  // Placement pass.
  const int perSheet = format->rows * format->columns;
  // Duplicating repeats the file's whole run of pages once per cell of a sheet. With 4 rows and 2
  // columns, a file of 3 pages takes 24 cells in the order 1, 2, 3, 1, 2, 3, and so fills exactly
  // 3 sheets.
  const int repetitions = properties_.duplicatePerPage ? perSheet : 1;
  std::vector<Placed> placed;
  // Keyed by image path, so repeated pages share one image instead of reading the file again.
  std::map<std::string, std::shared_ptr<MemoryImage>> decoded;
  std::set<std::pair<std::string, int>> reported;
  double x = 0, y = 0;
  int cellsLeft = 0;
  for (const std::string& file : files) {
    const auto info = cache_.get(file);
    if (!info || !info->ok()) {
      reporter_.warning(texts.leftOut(file, leftOutReason(info.get())));
      continue;
    }
    const auto images = pages_.find(file);
    for (int repetition = 0; repetition < repetitions; ++repetition) {
      for (std::size_t j = 0; j < info->pages.size(); ++j) {
        const rur_eridu::PageInfo& page = info->pages[j];
        const pkg_core::PdfRect rect = getPageRect(page);
        const Cell cell = cellOf(rect.width(), rect.height(), *format, properties_);
        // True for the first cell and after each full sheet. Cells without an image are counted as
        // well, so the position holds when images are missing.
        if (placed.size() % static_cast<std::size_t>(perSheet) == 0) {
          x = properties_.margins.left;
          y = properties_.margins.top;
          cellsLeft = format->rows;
        }
        std::string imagePath;
        // A file without an entry, or with fewer images than pages, leaves the path empty and is
        // treated as a missing image.
        if (images != pages_.end() && j < images->second.size()) imagePath = images->second[j];

        std::shared_ptr<MemoryImage> image;
        if (!imagePath.empty()) {
          auto known = decoded.find(imagePath);
          if (known != decoded.end()) {
            image = known->second;
          } else if (fileExists(imagePath)) {
            Bytes bytes;
            try {
              bytes = readBytes(imagePath);
            } catch (const std::exception&) {
              // A failed read counts as a missing image: the cell stays empty and the run goes on.
              bytes.clear();
            }
            // A page image that cannot be decoded ends the run, as the
            // writer reports it.
            if (!bytes.empty()) image = std::make_shared<MemoryImage>(std::move(bytes));
            if (image) decoded.emplace(imagePath, image);
          }
        }
        std::unique_ptr<Widget> widget;
        if (image) {
          reporter_.diagnostic("\t" + imagePath);
          if (format->turned) {
            reporter_.diagnostic(doubleToText(x) + ", " + doubleToText(y));
          }
          widget = imageWidget(image, *format, cell, page, x, y, rect.width(), rect.height());
        } else if (reported.insert({file, static_cast<int>(j)}).second) {
          // insert succeeds only the first time, so a page repeated over a sheet is reported once.
          reporter_.error(texts.pageWithoutImage(file, static_cast<int>(j) + 1));
        }
        // Stored even with a null widget: the place stays empty and the pages after it do not move
        // up.
        placed.push_back(Placed{std::move(widget), CellBox{x, y, cell.width, cell.height}});

        // Fills a column from top to bottom before moving right. With 4 rows, cellsLeft runs 4, 3,
        // 2, 1 and the fourth cell starts the next column. With one column the else branch takes
        // cellsLeft to 0, and the next cell starts a new sheet.
        if (cellsLeft == 1 && format->columns > 1) {
          x += cell.width + properties_.spacing.horizontal;
          y = properties_.margins.top;
          cellsLeft = format->rows;
        } else {
          y += cell.height + properties_.spacing.vertical;
          --cellsLeft;
        }
      }
    }
  }

  if (placed.empty()) {
    reporter_.warning(texts.nothingWritten(output));
    return;
  }

  // Sheets.
  int sheets = 0;
  for (std::size_t first = 0; first < placed.size(); first += static_cast<std::size_t>(perSheet)) {
    const std::size_t end = std::min(placed.size(), first + static_cast<std::size_t>(perSheet));
    // The widgets cannot be copied, so the builder holds them through a shared pointer and stays
    // copyable itself. It moves them out, so they are there for its first call only.
    auto children = std::make_shared<std::vector<std::unique_ptr<Widget>>>();
    std::vector<CellBox> boxes;
    for (std::size_t k = first; k < end; ++k) {
      if (placed[k].widget) children->push_back(std::move(placed[k].widget));
      // Cells run down the columns, so the first `rows` cells of a sheet are its first column: one
      // box for each row in use.
      if (k - first < static_cast<std::size_t>(format->rows)) boxes.push_back(placed[k].cell);
    }
    for (auto& mark : putPageInfo(boxes)) children->push_back(std::move(mark));
    PageTheme theme;
    theme.pageFormat = sheetFormat;
    theme.orientation = PageOrientation::natural;
    document.addPage(std::make_unique<Page>(theme, [children](const Context&) {
      return std::make_unique<FullPage>(
          true, std::make_unique<Stack>(std::move(*children), Alignment::topLeft(), StackFit::loose,
                                        Overflow::visible));
    }));
    ++sheets;
  }

  // Throws on failure, so written_ and sheets_ count only outputs that were completed.
  writeBytes(output, document.save());
  written_.push_back(output);
  sheets_ += sheets;
}

// Draws lines level with the top and bottom of each box: on the left from the sheet's edge to 2 mm
// before the box, on the right from 2 mm past it to the other edge. A box at left 50 gets a left
// line of about 44.3 points.
std::vector<std::unique_ptr<tp_pdf::Widget>> BuildRunnable::putPageInfo(
    const std::vector<CellBox>& boxes) const {
  using namespace tp_pdf;
  // Points are millimetres times 72 / 25.4, so 2 mm is about 5.67.
  constexpr double kGap = 5.669291338582678;         // 2 mm
  constexpr double kLineWidth = 0.5669291338582678;  // 0.2 mm
  auto line = [](double left, double top, double length) -> std::unique_ptr<Widget> {
    auto paint = std::make_unique<CustomPaint>(
        [length](PdfGraphics& canvas, PdfPoint) {
          canvas.setStrokeColor(PdfColor(0, 0, 0));
          canvas.setLineWidth(kLineWidth);
          // The painted area is 100 high with y upward, so y 100 is its top edge and the line lies
          // at `top`. This value and the height given below have to change together.
          canvas.moveTo(0, 100);
          canvas.lineTo(length, 100);
          canvas.strokePath();
        },
        PdfPoint(100, 100));
    return std::make_unique<Positioned>(left, top, std::move(paint));
  };
  std::vector<std::unique_ptr<Widget>> marks;
  for (const CellBox& b : boxes) marks.push_back(line(0, b.top, b.left - kGap));
  for (const CellBox& b : boxes) marks.push_back(line(0, b.top + b.height, b.left - kGap));
  for (const CellBox& b : boxes) {
    const double start = b.left + b.width + kGap;
    marks.push_back(line(start, b.top, kSheetWidth - start));
  }
  for (const CellBox& b : boxes) {
    const double start = b.left + b.width + kGap;
    marks.push_back(line(start, b.top + b.height, kSheetWidth - start));
  }
  return marks;
}

}  // namespace ardentis
