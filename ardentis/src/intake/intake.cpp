#include "intake/intake.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>
#include <utility>

namespace ardentis {
namespace {

using pkg_core::ErrorSeverity;

// The extension test of the open and drop flows: "x.PDF" is taken,
// "x.pdf.txt" and a file named "pdf" are not.
bool isPdfName(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string::size_type dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  return extension.size() == 3 && lower(extension[0]) == 'p' && lower(extension[1]) == 'd' &&
         lower(extension[2]) == 'f';
}

}  // namespace

std::optional<LeftOutReason> lookRefusalOf(const std::string& path, const Intake::Stat& stat) {
  using Kind = LeftOutKind;
  struct stat st {};
  if ((stat ? stat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      // A link to nothing never was a file here.
      return LeftOutReason(isDanglingLink(path) ? Kind::danglingLink : Kind::noLongerExists);
    }
    return LeftOutReason::unreadableFor(error);
  }
  if (S_ISDIR(st.st_mode)) return LeftOutReason(Kind::aFolder);
  if (!S_ISREG(st.st_mode)) return LeftOutReason(Kind::notRegularFile);
  if (!isPdfName(path)) return LeftOutReason(Kind::notAPdfFile);
  return std::nullopt;
}

Intake::Intake(std::vector<IntakeItem> items, std::shared_ptr<const KorvoVantorText> texts,
               IntakeCalls calls)
    : texts_(std::move(texts)), calls_(std::move(calls)) {
  for (IntakeItem& item : items) items_.push_back({std::move(item), std::nullopt});
}

void Intake::line(const std::string& text, ErrorSeverity severity) const {
  if (calls_.line) calls_.line(text, severity);
}

void Intake::progress() const {
  if (calls_.progress) calls_.progress(static_cast<int>(next_), itemCount());
}

void Intake::addWritten(const std::vector<std::string>& images) {
  for (const std::string& image : images) {
    if (!image.empty()) written_.push_back(image);
  }
}

void Intake::refusedByDrop(const std::vector<LeftOutFile>& refused) {
  for (const LeftOutFile& item : refused) {
    line(texts_->leftOut(item.file, texts_->leftOutReason(item.why)), ErrorSeverity::warning);
    record_.leaveOut(item);
    ++refusedByDrop_;
    ++leftOut_;
  }
}

std::vector<IntakeItem> Intake::items() const {
  std::vector<IntakeItem> items;
  for (const Judged& judged : items_) items.push_back(judged.item);
  return items;
}

std::optional<IntakeJudgement> Intake::look(const std::vector<IntakeItem>& items,
                                            const std::atomic<bool>* cancel, const Stat& stat) {
  IntakeJudgement judgement;
  for (const IntakeItem& item : items) {
    // A close during a drop of thousands of files from a slow share.
    if (cancel && *cancel) return std::nullopt;
    std::optional<LeftOutReason> refusal;
    if (!item.path || item.path->empty()) {
      refusal = LeftOutReason(LeftOutKind::noFilePath);
    } else {
      refusal = lookRefusalOf(*item.path, stat);
      if (!refusal) judgement.files.push_back(*item.path);
    }
    judgement.refusals.push_back(std::move(refusal));
  }
  return judgement;
}

void Intake::judged(const IntakeJudgement& judgement) {
  // Nothing done yet: not the full bar the last run left.
  progress();
  for (std::size_t i = 0; i < items_.size() && i < judgement.refusals.size(); ++i) {
    items_[i].refusal = judgement.refusals[i];
    if (!items_[i].refusal) handed_.push_back(i);
  }
}

void Intake::reportUntil(std::size_t until) {
  while (next_ < until) {
    const Judged& judged = items_[next_++];
    if (judged.refusal) {
      const bool noPath = !judged.item.path || judged.item.path->empty();
      const std::string name =
          noPath ? (judged.item.name.empty() ? "?" : judged.item.name) : *judged.item.path;
      // A warning on every road, as the answer under it and the run's own.
      line(texts_->leftOut(name, texts_->leftOutReason(*judged.refusal)), ErrorSeverity::warning);
      record_.leaveOut({name, *judged.refusal});
      ++leftOut_;
    }
    progress();
  }
}

void Intake::fileMade(const PageImagesOfFile& made) {
  addWritten(made.images);
  // Files come back in the order handed over, each once.
  if (made.place >= handed_.size() || made.place < back_) return;
  back_ = made.place + 1;
  reportUntil(handed_[made.place]);
  ++next_;
  reportFile(made);
  progress();
}

void Intake::reportFile(const PageImagesOfFile& made) {
  const std::string& path = made.file;
  const std::optional<LeftOutReason> why = record_.take(made);
  if (why) ++leftOut_;
  if (made.needsPassword()) {
    // Its own line, as the run gives it; the record keeps the reason.
    line(texts_->needsPassword(path), ErrorSeverity::warning);
    return;
  }
  if (why) {
    // The file is left out; the others are still taken.
    line(texts_->leftOut(path, texts_->leftOutReason(*why)), ErrorSeverity::warning);
    return;
  }
  line(path, ErrorSeverity::info);
  for (const auto& [text, severity] : pageLinesOf(made, *texts_)) line(text, severity);
}

void Intake::pageMade(int done, int pages) {
  if (calls_.pages) calls_.pages(done, pages);
}

void Intake::madeHere(const PageImageProblem& why) {
  line(texts_->pagesMadeHere(why), ErrorSeverity::info);
}

IntakeEnd Intake::end(const std::vector<PageImagesOfFile>& made,
                      const std::vector<std::string>& kept) {
  // Also the images of a file cut short, which no line has named.
  for (const PageImagesOfFile& file : made) addWritten(file.images);
  if (calls_.pages) calls_.pages(1, 1);
  reportUntil(items_.size());
  line(".", ErrorSeverity::info);

  IntakeEnd answer;
  const int items = itemCount() + refusedByDrop_;
  const int leftOut = leftOut_;
  // A file kept without images to be looked at again is not taken yet.
  if (record_.withImages().empty()) {
    // Nothing usable: the earlier files, their images and their record stay.
    // The log was cleared for this batch: the files that stay are named
    // again, and the answer comes last, so it is in sight however long the list.
    for (const std::string& file : kept) line(texts_->keptFile(file), ErrorSeverity::info);
    answer.warning = texts_->nothingTaken(static_cast<int>(kept.size()), leftOut);
    line(*answer.warning, ErrorSeverity::warning);
    answer.unlisted = std::move(written_);
    written_.clear();
    return answer;
  }
  line(texts_->pagePreviewsCreated(), ErrorSeverity::ok);
  if (leftOut > 0) {
    answer.warning = texts_->someLeftOut(items - leftOut, items);
    line(*answer.warning, ErrorSeverity::warning);
  }
  // Images written for a file that a later item of the batch replaced.
  const std::vector<std::string> listed = record_.images();
  const std::set<std::string> inRecord(listed.begin(), listed.end());
  for (const std::string& image : written_) {
    if (!inRecord.count(image)) answer.unlisted.push_back(image);
  }
  written_.clear();
  answer.record = std::move(record_);
  record_ = TakenFiles();
  return answer;
}

IntakeEnd Intake::fail(const std::string& why, const std::vector<PageImagesOfFile>& made) {
  for (const PageImagesOfFile& file : made) addWritten(file.images);
  line(why, ErrorSeverity::error);
  IntakeEnd answer;
  answer.unlisted = std::move(written_);
  written_.clear();
  return answer;
}

}  // namespace ardentis
