/*
 * Keeps the record of taken files consistent while page images arrive, fail or are made again.
 * refusalOf decides whether a result can stand for its file, and both take and takeAgain follow
 * that answer. The members change together: a file kept without images stays in files_ with an
 * empty entry in pages_ and its reason in withoutImages_, while madeFrom_ holds the version looked
 * at, if known. since compares that version with the file on disk.
 */
#include "providers/taken_files.h"

#include <algorithm>
#include <tuple>

namespace ardentis {

// The order of the tests decides which reason is given: an error of the whole file first, then no
// pages, then the first page failure, then the first loss.
std::optional<LeftOutReason> refusalOf(const PageImagesOfFile& made) {
  if (made.error) return LeftOutReason(*made.error);
  if (made.images.empty()) return LeftOutReason(LeftOutKind::noPages);
  if (std::any_of(made.images.begin(), made.images.end(),
                  [](const std::string& image) { return !image.empty(); })) {
    // Images of an unknown version could be imposed with another's pages.
    if (!made.madeFrom)
      return LeftOutReason(PageImageProblem(PageImageProblemKind::fileUnreadable));
    // One image is enough to take the file; its pages without one are worded by pageLinesOf.
    return std::nullopt;
  }
  // Not one page image (its only page too large, say): the run could write
  // nothing of it.
  if (!made.pageFailures.empty()) return LeftOutReason(made.pageFailures.front().second);
  if (!made.losses.empty()) return LeftOutReason(made.losses.front().why);
  return LeftOutReason(LeftOutKind::noPages);
}

std::vector<std::pair<std::string, pkg_core::ErrorSeverity>> pageLinesOf(
    const PageImagesOfFile& made, const KorvoVantorText& texts) {
  using pkg_core::ErrorSeverity;
  // The number in front is the page counted from 0 and serves only the sort; the texts count from
  // 1.
  std::vector<std::tuple<int, std::string, ErrorSeverity>> lines;
  for (const auto& [page, problem] : made.pageFailures) {
    lines.emplace_back(page, texts.pageFailed(made.file, page + 1, texts.pageImageReason(problem)),
                       ErrorSeverity::warning);
  }
  for (const PageImageLoss& loss : made.losses) {
    std::string pages;
    for (int page : loss.pages) pages += (pages.empty() ? "" : ", ") + std::to_string(page + 1);
    // A loss can cover several pages but gets one line, placed at its first page: pages 3 and 4
    // counted from 0 read "4, 5" and sort after a failure on page 2.
    lines.emplace_back(loss.pages.empty() ? 0 : loss.pages.front(),
                       texts.pagesNotMade(made.file, pages, texts.pageImageReason(loss.why)),
                       ErrorSeverity::error);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::vector<std::pair<std::string, ErrorSeverity>> answer;
  for (auto& [page, line, severity] : lines) answer.emplace_back(std::move(line), severity);
  return answer;
}

std::vector<int> pagesNamedBy(const PageImagesOfFile& made) {
  std::vector<int> pages;
  for (const auto& [page, problem] : made.pageFailures) pages.push_back(page);
  for (const PageImageLoss& loss : made.losses) {
    pages.insert(pages.end(), loss.pages.begin(), loss.pages.end());
  }
  return pages;
}

bool looksAgain(const LeftOutReason& why) {
  using Kind = LeftOutKind;
  switch (why.kind) {
    case Kind::noFilePath:
    case Kind::notAPdfFile:
    case Kind::notALocalFile:
    case Kind::notAFile:
    case Kind::contentNotDelivered:
    case Kind::contentUnreadable:
    case Kind::dropFailed:
      return false;
    default:
      return true;
  }
}

std::optional<LeftOutReason> TakenFiles::take(const PageImagesOfFile& made) {
  std::optional<LeftOutReason> why = refusalOf(made);
  if (why) {
    // leaveOut forgets the version of a file it keeps without images, so the version can only be
    // stored after this call.
    leaveOut({made.file, *why});
    // The version refused, when it was read: unchanged, it is not made again;
    // one that never was read counts as changed.
    if (made.madeFrom && withoutImages_.count(made.file)) madeFrom_[made.file] = *made.madeFrom;
    return why;
  }
  // Kept without images by an earlier item: it keeps that place.
  if (withoutImages_.erase(made.file) == 0) files_.push_back(made.file);
  pages_[made.file] = made.images;
  // refusalOf answers a reason whenever madeFrom is empty, so it is set here.
  madeFrom_[made.file] = *made.madeFrom;
  return std::nullopt;
}

void TakenFiles::leaveOut(LeftOutFile file) {
  // Read first, because pages_[...] below creates the entry that makes the file count as held.
  const bool held = pages_.count(file.file) != 0;
  if (!looksAgain(file.why) || (held && !withoutImages_.count(file.file))) {
    leftOut_.push_back(std::move(file));
    return;
  }
  if (!held) files_.push_back(file.file);
  pages_[file.file].clear();
  madeFrom_.erase(file.file);
  withoutImages_.insert_or_assign(file.file, std::move(file.why));
}

std::vector<std::string> TakenFiles::withImages() const {
  std::vector<std::string> answer;
  for (const std::string& file : files_) {
    if (!withoutImages_.count(file)) answer.push_back(file);
  }
  return answer;
}

std::vector<std::string> TakenFiles::images() const {
  std::vector<std::string> all;
  for (const auto& [file, images] : pages_) {
    for (const std::string& image : images) {
      // An empty name stands for a page without an image.
      if (!image.empty()) all.push_back(image);
    }
  }
  return all;
}

TakenFiles::Since TakenFiles::since(const std::string& file) const {
  const std::optional<FileIdentity> now = identityOf(file);
  if (!now) return Since::notThere;
  // A file without a recorded version counts as changed, even if nothing happened to it.
  const auto recorded = madeFrom_.find(file);
  return recorded != madeFrom_.end() && *now == recorded->second ? Since::unchanged
                                                                 : Since::changed;
}

std::optional<LeftOutReason> TakenFiles::takeAgain(const PageImagesOfFile& made,
                                                   std::vector<std::string>* replaced) {
  std::optional<LeftOutReason> why = refusalOf(made);
  if (!pages_.count(made.file)) files_.push_back(made.file);
  std::vector<std::string>& images = pages_[made.file];
  // Collected before the list is overwritten below. A refusal replaces every earlier image;
  // otherwise an image that the new list names again is not reported.
  if (replaced != nullptr) {
    for (const std::string& image : images) {
      if (!image.empty() &&
          (why || std::find(made.images.begin(), made.images.end(), image) == made.images.end())) {
        replaced->push_back(image);
      }
    }
  }
  if (made.madeFrom) {
    madeFrom_[made.file] = *made.madeFrom;
  } else {
    madeFrom_.erase(made.file);  // never read: the next Start counts it as changed
  }
  if (why) {
    // Still taken: the next Start looks at it again.
    images.clear();
    withoutImages_.insert_or_assign(made.file, *why);
    return why;
  }
  images = made.images;
  withoutImages_.erase(made.file);
  return std::nullopt;
}

}  // namespace ardentis
