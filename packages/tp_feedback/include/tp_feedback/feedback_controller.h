// The overlay's controller: whether it is open, the handler that receives a
// submission, and the mode enumeration.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

#include "pkg_state_management/rv_change_notifier.h"

namespace tp_feedback {

enum class FeedbackMode { navigate, draw };
// "FeedbackMode.navigate", "FeedbackMode.draw".
QString toString(FeedbackMode mode);

// What the user sends: the remark as typed and a PNG of the marked-up view.
struct UserFeedback {
  QString text;
  QByteArray screenshot;
};

// Called once when the handler has dealt with a submission; a null error
// means it succeeded.
using FeedbackDone = std::function<void(std::exception_ptr error)>;
using FeedbackSubmitHandler = std::function<void(const UserFeedback& feedback, FeedbackDone done)>;

class FeedbackController : public pkg_state_management::RVChangeNotifier {
 public:
  bool isVisible() const { return visible_; }
  const FeedbackSubmitHandler& submitHandler() const { return handler_; }

  // Stores the handler and opens the overlay.
  void show(FeedbackSubmitHandler handler);
  // Closes the overlay; notifies also when it was closed already.
  void hide();

 private:
  bool visible_ = false;
  FeedbackSubmitHandler handler_;
};

}  // namespace tp_feedback
