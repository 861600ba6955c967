/*
 * Keeps the submit handler and the visible flag, storing them before listeners are notified so
 * that these read the new state.
 */
#include "tp_feedback/feedback_controller.h"

namespace tp_feedback {

QString toString(FeedbackMode mode) {
  return mode == FeedbackMode::draw ? "FeedbackMode.draw" : "FeedbackMode.navigate";
}

void FeedbackController::show(FeedbackSubmitHandler handler) {
  handler_ = std::move(handler);
  visible_ = true;
  notifyListeners();
}

void FeedbackController::hide() {
  visible_ = false;
  notifyListeners();
}

}  // namespace tp_feedback
