#pragma once

// One open or drop, from the items the platform gave to the record the form
// parameters hold, in these steps:
//   look      every item looked up without opening it (a pipe named x.pdf
//             would block whoever opens it), away from the window thread
//             (intake_batch.h);
//   judged    what the look found, on the window thread; the PDF files
//             go to makePageImages as one batch, on that other thread too;
//   fileMade  each file back, in the order handed over: the lines of the
//             items before it, in the order given, then its own; the
//             progress counts the items whose lines are out;
//   end       the rest of the lines, then the answer last, in sight: what
//             was left out is counted there, in the warning colour.
// No Qt and no window: lines and progress go to the calls given, so a test
// drives it as the form does. Not thread-safe: but for look, which any
// thread may call, it is called on the window thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_images/page_image_batch.h"
#include "pkg_core/error_severity.h"
#include "providers/taken_files.h"
#include "run/input_file.h"
#include "texts/korvo_vantor_text.h"
#include "texts/left_out_reason.h"

struct stat;

namespace ardentis {

// An item as the open dialog or the drop gave it.
struct IntakeItem {
  std::optional<std::string> path;  // absent: the platform gave no path
  std::string name;                 // what the platform called it
};

struct IntakeCalls {
  std::function<void(const std::string& line, pkg_core::ErrorSeverity severity)> line;
  // Items done of all, with their lines: full only once the last one is.
  std::function<void(int done, int items)> progress;
  // Pages done of the file at hand (the second bar); 1 of 1 at the end.
  std::function<void(int done, int pages)> pages;
};

// What looking at the items found.
struct IntakeJudgement {
  // Per item, why it is left out before any page is made; none for a file
  // handed over.
  std::vector<std::optional<LeftOutReason>> refusals;
  // The PDF files to make page images of, in the order given.
  std::vector<std::string> files;
};

// How an open or drop ended.
struct IntakeEnd {
  // The record to hold when anything was taken; none: the earlier one stays.
  std::optional<TakenFiles> record;
  // Images written for the batch that no record lists: to delete.
  std::vector<std::string> unlisted;
  // The closing line when it is a warning, to show in sight (a snack bar).
  std::optional<std::string> warning;
};

class Intake {
 public:
  // How look asks about a path, as ::stat does: a share may take long to
  // answer. Tests hand in a slow or gated one.
  using Stat = std::function<int(const char* path, struct ::stat* st)>;

  Intake(std::vector<IntakeItem> items, std::shared_ptr<const KorvoVantorText> texts,
         IntakeCalls calls);

  const KorvoVantorText& texts() const { return *texts_; }
  int itemCount() const { return static_cast<int>(items_.size()); }

  // Items the drop area refused before they reached the form: named at once,
  // counted with the others.
  void refusedByDrop(const std::vector<LeftOutFile>& refused);
  // The items as given, to look at.
  std::vector<IntakeItem> items() const;
  // Looks at every item, opening none. File-system work, for any thread.
  // Answers none once `cancel` is set, asking about no item after it.
  static std::optional<IntakeJudgement> look(const std::vector<IntakeItem>& items,
                                             const std::atomic<bool>* cancel = nullptr,
                                             const Stat& stat = {});
  // Takes what look found; starts the progress at none done.
  void judged(const IntakeJudgement& judgement);
  // One file back from makePageImages, with what it was made from. A file
  // told again is taken once; one out of order is ignored.
  void fileMade(const PageImagesOfFile& made);
  void pageMade(int done, int pages);
  // Pages made in the program itself, and why.
  void madeHere(const PageImageProblem& why);
  // The batch is back whole (`made`: every file's answer, also those cut
  // short). `kept`: the files of the record held now, named when nothing is
  // taken, since they stay.
  IntakeEnd end(const std::vector<PageImagesOfFile>& made, const std::vector<std::string>& kept);
  // The batch failed as a whole: its line, and every image it wrote to delete.
  IntakeEnd fail(const std::string& why, const std::vector<PageImagesOfFile>& made);

  // Every image written for the batch so far, so one abandoned leaves none.
  const std::vector<std::string>& written() const { return written_; }

 private:
  struct Judged {
    IntakeItem item;
    // Why it is left out before any page is made; none for a file handed over.
    std::optional<LeftOutReason> refusal;
  };

  void reportUntil(std::size_t until);
  void reportFile(const PageImagesOfFile& made);
  void line(const std::string& text, pkg_core::ErrorSeverity severity) const;
  void progress() const;
  void addWritten(const std::vector<std::string>& images);

  std::vector<Judged> items_;
  std::shared_ptr<const KorvoVantorText> texts_;
  IntakeCalls calls_;
  int refusedByDrop_ = 0;
  int leftOut_ = 0;
  // The next item to report, in the order given.
  std::size_t next_ = 0;
  // The items handed to makePageImages, by their place there, and how many
  // of them are back.
  std::vector<std::size_t> handed_;
  std::size_t back_ = 0;
  TakenFiles record_;
  std::vector<std::string> written_;
};

// Why `path` cannot be taken, looked up without opening it (a folder, no
// regular file, a name that is no PDF's, not there, not to be looked up);
// none when it is a PDF file to render. The drop's look and Start's look at
// a file left out ask the same.
std::optional<LeftOutReason> lookRefusalOf(const std::string& path, const Intake::Stat& stat = {});

}  // namespace ardentis
