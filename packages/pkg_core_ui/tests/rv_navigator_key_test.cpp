/*
 * Checks two ways to reach a widget from elsewhere: a key that gives the attached frame as a
 * context for provider lookups, and a view that gets at a component through its controller. The
 * key must fall back to null once the frame is gone.
 */
#include "pkg_core_ui/navigator_key.h"

#include <gtest/gtest.h>

#include <memory>

#include "pkg_core_ui/rv_stateful_widget_view.h"
#include "pkg_state_management/rv_multi_provider.h"

namespace pkg_core_ui {
namespace {

using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;

struct Title {
  QString text;
};

TEST(NavigatorKeyTest, ReachesTheFrameOnlyWhileItExists) {
  EXPECT_EQ(navigatorKey().currentContext(), nullptr);
  {
    // The block bounds the life of the provider and the frame built inside it, so the last check
    // runs after both are gone.
    RVMultiProvider shared(
        {RVProvider<Title>{
            .create = [](QWidget*) { return std::make_shared<Title>(Title{"vantor"}); }}},
        [](QWidget* parent) {
          auto* frame = new QWidget(parent);
          navigatorKey().attach(frame);
          return frame;
        });
    ASSERT_NE(navigatorKey().currentContext(), nullptr);
    EXPECT_EQ(RVProvider<Title>::of(navigatorKey().currentContext()).text, "vantor");
  }
  EXPECT_EQ(navigatorKey().currentContext(), nullptr);
}

// A component carrying a parameter, its controller and a view bound to both.
class Greeting;
class GreetingController {
 public:
  // Only the reference is stored, as the widget is still under construction when it passes itself
  // in. The widget must outlive its controller, which holds because the controller is its member.
  explicit GreetingController(Greeting& widget) : widget_(widget) {}
  Greeting& widget() const { return widget_; }
  int greeted = 0;

 private:
  Greeting& widget_;
};
class Greeting : public QWidget {
 public:
  explicit Greeting(QString name) : name(std::move(name)), controller(*this) {}
  QString name;
  GreetingController controller;
};
class GreetingView : public RVStatefulWidgetView<Greeting, GreetingController> {
 public:
  using RVStatefulWidgetView::RVStatefulWidgetView;
  QString text() {
    ++state().greeted;
    return "Hello " + widget().name;
  }
};

TEST(RVStatefulWidgetViewTest, ViewReachesParametersAndController) {
  Greeting greeting("Ada");
  // Declared after greeting, so it is destroyed first, while the controller it was given still
  // exists.
  GreetingView view(greeting.controller, &greeting);
  EXPECT_EQ(view.text(), "Hello Ada");
  EXPECT_EQ(greeting.controller.greeted, 1);
  EXPECT_EQ(&view.widget(), &greeting);
}

}  // namespace
}  // namespace pkg_core_ui
