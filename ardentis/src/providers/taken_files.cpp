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

std::optional<LeftOutReason> TakenFiles::take(const PageImagesOfFile& made,
                                              std::optional<FileIdentity> madeFrom) {
  std::optional<LeftOutReason> why = refusalOf(made);
  if (why) {
    leftOut_.push_back({made.file, *why});
    return why;
  }
  files_.push_back(made.file);
  pages_[made.file] = made.images;
  if (madeFrom) {
    madeFrom_[made.file] = *madeFrom;
  } else {
    madeFrom_.erase(made.file);
  }
  return std::nullopt;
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

void TakenFiles::setPages(PageImageMap pages) {
  for (auto it = madeFrom_.begin(); it != madeFrom_.end();) {
    const auto before = pages_.find(it->first);
    const auto after = pages.find(it->first);
    const bool same =
        before != pages_.end() && after != pages.end() && before->second == after->second;
    it = same ? std::next(it) : madeFrom_.erase(it);
  }
  pages_ = std::move(pages);
}

TakenFiles::Since TakenFiles::since(const std::string& file) const {
  const auto recorded = madeFrom_.find(file);
  if (recorded == madeFrom_.end()) return Since::unknown;
  const std::optional<FileIdentity> now = identityOf(file);
  if (!now) return Since::notThere;
  return *now == recorded->second ? Since::unchanged : Since::changed;
}

std::optional<LeftOutReason> TakenFiles::takeAgain(const PageImagesOfFile& made,
                                                   FileIdentity madeFrom) {
  std::optional<LeftOutReason> why = refusalOf(made);
  if (why) {
    std::erase(files_, made.file);
    pages_.erase(made.file);
    madeFrom_.erase(made.file);
    leftOut_.push_back({made.file, *why});
    return why;
  }
  if (std::find(files_.begin(), files_.end(), made.file) == files_.end()) {
    files_.push_back(made.file);
  }
  pages_[made.file] = made.images;
  madeFrom_[made.file] = madeFrom;
  return std::nullopt;
}

}  // namespace ardentis
