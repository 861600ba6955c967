// How a screen uses the framework, end to end: the model is plain C++, the
// page is built once and refreshed in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pkg_state_management/rv_consumer.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_state_management/rv_selector.h"

namespace pkg_state_management {
namespace {

// A plain counter drives a widget page through change notification, and the test clicks the page's
// button to follow that loop. A click looks up the shared Counter from the page and increments it;
// the notification then refreshes the label and the button's enabled state on the same widgets.
class Counter : public RVChangeNotifier {
 public:
  int value() const { return value_; }
  // The value changes before the notification, so a listener that reads value() sees the new
  // count.
  void increment() {
    ++value_;
    notifyListeners();
  }

 private:
  int value_ = 0;
};

class CounterPage : public QWidget {
 public:
  explicit CounterPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(this);
    auto* button = new QPushButton("+1", this);
    layout->addWidget(label);
    layout->addWidget(button);
    new RVConsumer<Counter>(this, [this](Counter& c) { label->setNum(c.value()); });
    // The selected value is false for 0, 1 and 2 and true from 3 on, so the third click disables
    // the button.
    new RVSelector<Counter, bool>(
        this, [](Counter& c) { return c.value() >= 3; },
        [button](Counter&, const bool& full) { button->setEnabled(!full); });
    connect(button, &QPushButton::clicked, [this] { RVProvider<Counter>::of(this).increment(); });
  }
  QLabel* label;
};

TEST(ScreenExampleTest, PageRefreshesInPlace) {
  RVMultiProvider app({RVProvider<Counter>::make()},
                      [](QWidget* parent) { return new CounterPage(parent); });
  auto* page = static_cast<CounterPage*>(app.child());
  auto* button = page->findChild<QPushButton*>();
  EXPECT_EQ(page->label->text(), "0");
  button->click();
  button->click();
  // Events are processed before the checks, so they hold even if a refresh is queued rather than
  // run inside click().
  QCoreApplication::processEvents();
  EXPECT_EQ(page->label->text(), "2");
  EXPECT_TRUE(button->isEnabled());
  button->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(page->label->text(), "3");
  EXPECT_FALSE(button->isEnabled());
}

}  // namespace
}  // namespace pkg_state_management
