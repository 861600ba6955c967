/*
 * Holds the primary and secondary progress counts, notifies listeners as they change, and works
 * out from such counts which bars and counters to show.
 */
#include "pkg_simple_runner/simple_runner_page_model.h"

#include <algorithm>

namespace pkg_simple_runner {

void SimpleRunnerPageModel::setCurrent(int value) {
  if (current_ == value) return;
  current_ = value;
  notifyListeners();
}

void SimpleRunnerPageModel::setTotal(int value) {
  if (total_ == value) return;
  total_ = value <= 0 ? 1 : value;
  notifyListeners();
}

void SimpleRunnerPageModel::setSecondary(int current, int total) {
  // Raised to 1 before the comparison, so sending a total of 0 twice notifies once.
  total = total <= 0 ? 1 : total;
  if (currentSecondary_ == current && totalSecondary_ == total) return;
  currentSecondary_ = current;
  totalSecondary_ = total;
  notifyListeners();
}

namespace ProgressDisplay {

std::optional<double> barValue(int current, int total) {
  // These counts give no fraction. Otherwise 3 of 4 yields 0.75, and 5 of 4 is held at 1.0.
  if (total <= 0 || current < 0) return std::nullopt;
  return std::clamp(static_cast<double>(current) / total, 0.0, 1.0);
}

std::string counterText(int current, int total) {
  return std::to_string(current) + " / " + std::to_string(total);
}

bool showsPrimaryCounter(int total) { return total > 1; }

bool showsSecondaryCounter(int totalSecondary) {
  // A total of 2 or 4999 shows the counter; 1 or 5000 hides it.
  return totalSecondary >= 2 && totalSecondary < 5000;
}

bool showsSecondaryBar(int currentSecondary, int totalSecondary) {
  return totalSecondary > 1 || (totalSecondary < 0 && currentSecondary < 0);
}

}  // namespace ProgressDisplay
}  // namespace pkg_simple_runner
