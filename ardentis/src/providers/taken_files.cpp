#include "providers/taken_files.h"

#include <algorithm>
#include <tuple>

namespace ardentis {

std::optional<LeftOutReason> refusalOf(const PageImagesOfFile& made) {
  if (made.error) return LeftOutReason(*made.error);
  if (made.images.empty()) return LeftOutReason(LeftOutKind::noPages);
  if (std::any_of(made.images.begin(), made.images.end(),
                  [](const std::string& image) { return !image.empty(); })) {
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
  std::vector<std::tuple<int, std::string, ErrorSeverity>> lines;
  for (const auto& [page, problem] : made.pageFailures) {
    lines.emplace_back(page, texts.pageFailed(made.file, page + 1, texts.pageImageReason(problem)),
                       ErrorSeverity::warning);
  }
  for (const PageImageLoss& loss : made.losses) {
    std::string pages;
    for (int page : loss.pages) pages += (pages.empty() ? "" : ", ") + std::to_string(page + 1);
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

std::optional<LeftOutReason> TakenFiles::take(const PageImagesOfFile& made,
                                              std::optional<FileIdentity> madeFrom) {
  std::optional<LeftOutReason> why = refusalOf(made);
  if (why) {
    leftOut_.push_back({made.file, *why});
    return why;
  }
  files_.push_back(made.file);
  pages_[made.file] = made.images;
  withoutImages_.erase(made.file);
  if (madeFrom) {
    madeFrom_[made.file] = *madeFrom;
  } else {
    madeFrom_.erase(made.file);
  }
  return std::nullopt;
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
      if (!image.empty()) all.push_back(image);
    }
  }
  return all;
}

TakenFiles::Since TakenFiles::since(const std::string& file) const {
  const auto recorded = madeFrom_.find(file);
  if (recorded == madeFrom_.end()) return Since::unknown;
  const std::optional<FileIdentity> now = identityOf(file);
  if (!now) return Since::notThere;
  return *now == recorded->second ? Since::unchanged : Since::changed;
}

std::optional<LeftOutReason> TakenFiles::takeAgain(const PageImagesOfFile& made,
                                                   FileIdentity madeFrom,
                                                   std::vector<std::string>* replaced) {
  std::optional<LeftOutReason> why = refusalOf(made);
  if (!pages_.count(made.file)) files_.push_back(made.file);
  std::vector<std::string>& images = pages_[made.file];
  if (replaced != nullptr) {
    for (const std::string& image : images) {
      if (!image.empty() &&
          (why || std::find(made.images.begin(), made.images.end(), image) == made.images.end())) {
        replaced->push_back(image);
      }
    }
  }
  madeFrom_[made.file] = madeFrom;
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
