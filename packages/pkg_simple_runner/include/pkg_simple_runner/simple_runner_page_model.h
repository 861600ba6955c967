// The progress the runner page shows while busy. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_simple_runner {

class SimpleRunnerPageModel : public pkg_state_management::RVChangeNotifier {
 public:
  int current() const { return current_; }
  int total() const { return total_; }
  int currentSecondary() const { return currentSecondary_; }
  int totalSecondary() const { return totalSecondary_; }
  const std::optional<std::string>& statusText() const { return statusText_; }

  // Notifies only on a change.
  void setCurrent(int value);
  // Stores 1 for 0 or less; notifies when the given value differs from the
  // stored one, so 0 while 1 is stored still notifies.
  void setTotal(int value);
  // The secondary pair (pages of the file at hand, for instance); 1 of 1
  // hides it. Notifies only on a change.
  void setSecondary(int current, int total);

 private:
  int current_ = 1;
  int total_ = 1;
  int currentSecondary_ = 1;
  int totalSecondary_ = 1;
  std::optional<std::string> statusText_;
};

// What the progress panel shows for a pair of counts.
namespace ProgressDisplay {
// The filled part in [0, 1]; none (a moving bar) for a total of 0 or less or
// a negative current value.
std::optional<double> barValue(int current, int total);
// "3 / 10"
std::string counterText(int current, int total);
bool showsPrimaryCounter(int total);
bool showsSecondaryCounter(int totalSecondary);
bool showsSecondaryBar(int currentSecondary, int totalSecondary);
}  // namespace ProgressDisplay

}  // namespace pkg_simple_runner
