// The whole window as the host starts it, in the light and the dark theme
// (a user's stored choice), measured from its pixels: every text it shows
// reads at 4.5:1 against what lies under it, every control's outline, icon
// and focus ring stands out at 3:1, and its pop-ups and dialogs take the
// theme. Nothing of the application is called directly.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCborArray>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/main_window.h"
#include "impose_fixtures.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"
#include "platform_engine/testing.h"
#include "platform_engine/view_controller.h"
#include "window_test_support.h"

namespace {

using platform_engine::testing::click;

using ardentis::testing::settled;
using ardentis::testing::waitFor;

// WCAG 2 relative luminance and contrast ratio, alpha ignored.
double luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the area have: what the text or icon lies on.
QColor backgroundOf(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
  }
  return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                  return a.second < b.second;
                })->first);
}

// The strongest contrast a pixel of the area has against `background`: the
// ink of what is drawn there, as the eye gets it.
double inkContrast(const QImage& image, const QRect& area, const QColor& background) {
  double best = 1;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      best = std::max(best, contrast(image.pixelColor(x, y), background));
    }
  }
  return best;
}

// What keyboard focus adds to the area: the strongest contrast of a changed
// pixel against the pixel it replaced, and how many changed.
std::pair<double, int> ringContrast(const QImage& resting, const QImage& focused,
                                    const QRect& area) {
  double best = 1;
  int changed = 0;
  const QRect inside = area.intersected(resting.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (resting.pixel(x, y) == focused.pixel(x, y)) continue;
      ++changed;
      best = std::max(best, contrast(focused.pixelColor(x, y), resting.pixelColor(x, y)));
    }
  }
  return {best, changed};
}

class WindowContrastTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ardentis"),
                     QStringLiteral("ardentis"));
    stored.setValue(QStringLiteral("theme.mode"), QString::fromLatin1(GetParam()));
    stored.setValue(QStringLiteral("userlocale"), QStringLiteral("en_US"));
    stored.sync();
    // A steady text cursor: a picture that blinks never settles.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    window_ = std::make_unique<host::MainWindow>();
    window_->setGeometry(QRect(0, 0, 1280, 720));
    window_->awakeFromNib();
    ASSERT_EQ(window_->viewController()->runApplication(), 0);
    // A start beside many others on a loaded machine takes ten times as long.
    constexpr int kStartUpMs = 180000;
    ASSERT_TRUE(waitFor([this] { return find("dropZone") != nullptr; }, kStartUpMs));
    QApplication::setActiveWindow(window_.get());  // focus goes only to the active window
    ASSERT_TRUE(settled(window_.get(), kStartUpMs));
  }
  void TearDown() override {
    window_.reset();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ardentis"),
              QStringLiteral("ardentis"))
        .clear();
  }

  bool dark() const { return std::string(GetParam()) == "dark"; }
  QWidget* root() const { return window_->viewController()->rootView(); }
  QWidget* find(const char* name) const {
    return root() ? root()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  }
  QImage shot() const { return window_->grab().toImage(); }
  QRect areaOf(const QWidget* widget) const {
    return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size());
  }
  // The window as it shows with `widget` focused from the keyboard, and without.
  std::pair<QImage, QImage> restingAndFocused(QWidget* widget) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    EXPECT_TRUE(settled(window_.get()));
    const QImage resting = shot();
    widget->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(settled(window_.get()));
    return {resting, shot()};
  }

  // A drag from the desktop onto the drop zone, through the drag-and-drop plug-in.
  void drop(const QStringList& paths) {
    QWidget* view = window_->viewController();
    QWidget* zone = find("dropZone");
    const QPoint at = zone->mapTo(view, zone->rect().center());
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    // Moved over the zone until the application answers that it takes the drop.
    ASSERT_TRUE(waitFor([&] {
      QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view, &move);
      return move.isAccepted() && move.dropAction() == Qt::CopyAction;
    }));
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dropped);
  }
  // The window of its own named `name` once it shows, or nullptr.
  static QWidget* shownWindow(const char* name) {
    QWidget* found = nullptr;
    waitFor(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(name) && w->isVisible()) found = w;
          }
          return found != nullptr;
        },
        5000);
    return found;
  }
  // The picture, for a person to look at when ARDENTIS_TEST_SHOT_DIR is set.
  void keep(const QImage& image, const char* what) const {
    if (const QByteArray dir = qgetenv("ARDENTIS_TEST_SHOT_DIR"); !dir.isEmpty()) {
      image.save(QStringLiteral("%1/%2-%3.png")
                     .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(what).replace(' ', '-'),
                          QString::fromLatin1(GetParam())));
    }
  }

  std::unique_ptr<host::MainWindow> window_;
};

// Every text of the window, wherever it lies (app bar, form, drop zone,
// progress bar, footer), reads at 4.5:1; a disabled control is exempt.
TEST_P(WindowContrastTest, EveryTextReads) {
  const QImage image = shot();
  int measured = 0;
  for (QLabel* label : root()->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().trimmed().isEmpty() || !label->isEnabled()) continue;
    const QRect area = areaOf(label);
    const QColor background = backgroundOf(image, area);
    EXPECT_GE(inkContrast(image, area, background), 4.5)
        << "\"" << label->text().toStdString() << "\" on " << background.name().toStdString();
    ++measured;
  }
  EXPECT_GE(measured, 5);
}

// The drop zone's icon stands out (3:1) and its text reads (4.5:1) on its
// blue; its focus ring stands out from the blue.
TEST_P(WindowContrastTest, TheDropZoneReadsAndShowsItsFocus) {
  QWidget* zone = find("dropZone");
  ASSERT_NE(zone, nullptr);
  const auto [resting, focused] = restingAndFocused(zone);
  const QRect area = areaOf(zone);
  const QColor blue = resting.pixelColor(area.center().x(), area.top() + 12);
  auto* text = zone->findChild<QLabel*>();
  ASSERT_NE(text, nullptr);
  EXPECT_GE(inkContrast(resting, areaOf(text), blue), 4.5);
  QWidget* icon = nullptr;
  for (QWidget* child : zone->findChildren<QWidget*>()) {
    if (child != text && child->isVisible()) icon = child;
  }
  ASSERT_NE(icon, nullptr);
  EXPECT_GE(inkContrast(resting, areaOf(icon), blue), 3.0);
  const auto [ring, changed] = ringContrast(resting, focused, area);
  EXPECT_GT(changed, 100);
  EXPECT_GE(ring, 3.0);
}

// Both check boxes and their focus rings stand out from the page.
TEST_P(WindowContrastTest, TheCheckBoxesAndTheirRingsStandOut) {
  for (const char* name : {"duplicatePerPage", "outputPerFile"}) {
    SCOPED_TRACE(name);
    QWidget* box = find(name);
    ASSERT_NE(box, nullptr);
    auto* button = box->findChild<QAbstractButton*>();
    ASSERT_NE(button, nullptr);
    const auto [resting, focused] = restingAndFocused(button);
    const QRect area = areaOf(box).adjusted(-2, -2, 2, 2);
    EXPECT_GE(inkContrast(resting, area, backgroundOf(resting, area)), 3.0);
    const auto [ring, changed] = ringContrast(resting, focused, area);
    EXPECT_GT(changed, 20);
    EXPECT_GE(ring, 3.0);
  }
}

// How a check box reads, from its pixels against the ground it lies on: the
// weakest of its four sides, each measured across the outer quarter of the box
// at the side's middle, and the strongest ink inside the outline (the tick).
struct BoxInk {
  double outline;
  double tick;
};
BoxInk boxInk(const QImage& image, const QRect& box) {
  const QColor ground = backgroundOf(image, box);
  const int band = box.width() / 4;
  const QPoint middle = box.center();
  const QRect sides[] = {
      QRect(box.left(), middle.y(), band, 1),
      QRect(box.right() - band + 1, middle.y(), band, 1),
      QRect(middle.x(), box.top(), 1, band),
      QRect(middle.x(), box.bottom() - band + 1, 1, band),
  };
  double outline = 21;
  for (const QRect& side : sides) outline = std::min(outline, inkContrast(image, side, ground));
  return {outline, inkContrast(image, box.adjusted(band, band, -band, -band), ground)};
}

// The two options, one ticked and one not: enabled, each box's outline
// stands out (3:1) from the ground and a tick shows (3:1) only in the ticked
// one; greyed while the form is busy (an open dialog held unanswered), box
// and tick still show but stand at most half as far from the ground.
TEST_P(WindowContrastTest, TheCheckBoxesReadTickedOrNotAndGreyWhileBusy) {
  namespace ch = platform_engine::channels;
  std::optional<platform_engine::Reply> dialog;
  platform_engine::ScopedChannelHandler dialogs(
      QString::fromLatin1(ch::kFileSelector),
      [&](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
        if (call.method == QLatin1String(ch::file_selector::kOpenFiles)) {
          dialog = reply;
        } else {
          reply.notImplemented();
        }
      });
  QAbstractButton* ticked = nullptr;
  QAbstractButton* unticked = nullptr;
  for (auto [name, button] :
       {std::pair{"duplicatePerPage", &ticked}, {"outputPerFile", &unticked}}) {
    QWidget* box = find(name);
    ASSERT_NE(box, nullptr) << name;
    *button = box->findChild<QAbstractButton*>();
    ASSERT_NE(*button, nullptr) << name;
  }
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(settled(window_.get()));
  const QRect tickedArea = areaOf(ticked);
  const QRect inside = tickedArea.adjusted(6, 6, -6, -6);
  click(ticked);
  // Ticked once the box shows a tick inside its outline (more than a press's
  // faint ink); how well it shows is judged below.
  ASSERT_TRUE(waitFor([&] {
    const QImage now = shot();
    return inkContrast(now, inside, backgroundOf(now, tickedArea)) > 1.1;
  }));
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(settled(window_.get()));
  const QImage enabledShot = shot();
  keep(enabledShot.copy(areaOf(find("options"))), "options enabled");

  click(find("dropZone"));
  ASSERT_TRUE(waitFor([&] { return dialog.has_value() && !ticked->isEnabled(); }));
  ASSERT_TRUE(settled(window_.get()));
  const QImage greyedShot = shot();
  keep(greyedShot.copy(areaOf(find("options"))), "options greyed");
  dialog->success(QCborArray{});
  ASSERT_TRUE(waitFor([&] { return ticked->isEnabled(); }));

  const BoxInk on[] = {boxInk(enabledShot, tickedArea), boxInk(enabledShot, areaOf(unticked))};
  const BoxInk off[] = {boxInk(greyedShot, tickedArea), boxInk(greyedShot, areaOf(unticked))};
  const auto half = [](double enabled) { return 1 + (enabled - 1) / 2; };
  struct Measured {
    const char* what;
    double ratio;
    double least;
    double most;
  };
  const Measured measured[] = {
      {"ticked outline", on[0].outline, 3.0, 21},
      {"tick", on[0].tick, 3.0, 21},
      {"unticked outline", on[1].outline, 3.0, 21},
      {"inside the unticked box", on[1].tick, 1, 1.1},
      {"greyed ticked outline", off[0].outline, 1.2, half(on[0].outline)},
      {"greyed tick", off[0].tick, 1.2, half(on[0].tick)},
      {"greyed unticked outline", off[1].outline, 1.2, half(on[1].outline)},
  };
  for (const Measured& m : measured) {
    EXPECT_GE(m.ratio, m.least) << m.what;
    EXPECT_LE(m.ratio, m.most) << m.what;
  }
}

// Every control the keyboard reaches at start-up shows its focus with a ring
// that stands out (3:1) from what it is drawn over.
TEST_P(WindowContrastTest, EveryFocusRingStandsOut) {
  for (const char* name : {"languagePicker", "chooseOutputFolder", "duplicatePerPage",
                           "outputPerFile", "dropZone", "logList", "about"}) {
    SCOPED_TRACE(name);
    QWidget* control = find(name);
    ASSERT_NE(control, nullptr);
    // The control itself or the part of it that takes the focus.
    QWidget* target = control;
    if (control->focusPolicy() == Qt::NoFocus) {
      for (QWidget* child : control->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
          target = child;
          break;
        }
      }
    }
    const auto [resting, focused] = restingAndFocused(target);
    ASSERT_TRUE(target->hasFocus());
    const auto [ring, changed] =
        ringContrast(resting, focused, areaOf(control).adjusted(-4, -4, 4, 4));
    EXPECT_GT(changed, 20);
    EXPECT_GE(ring, 3.0);
  }
}

// The log's scroll bar, measured down its middle against its track (the
// colour most of the bar has): empty, the bar is all track, with no thumb to
// suggest there is something to scroll; once the log runs past its view, the
// thumb stands out (3:1) from the track. Each picture is taken once the window
// shows that state to the end: the drop answered, a line for each of its
// files in the log, the form taking input again.
TEST_P(WindowContrastTest, TheLogsScrollBarShowsAThumbOnlyWhenThereIsSomethingToScroll) {
  auto* log = qobject_cast<QAbstractScrollArea*>(find("logList"));
  ASSERT_NE(log, nullptr);
  QScrollBar* bar = log->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  QWidget* option = find("duplicatePerPage");
  ASSERT_NE(option, nullptr);
  // A drop of files that are not there: a line for each.
  QStringList missing;
  for (int i = 0; i < 60; ++i) {
    missing << QStringLiteral("/nonexistent-ardentis-%1/card %2.pdf")
                   .arg(QCoreApplication::applicationPid())
                   .arg(i);
  }
  const auto answered = [&] {
    if (!option->isEnabled()) return false;
    const QString shown = ardentis::testing::shownLog(root()).join(QLatin1Char('\n'));
    return std::all_of(missing.begin(), missing.end(), [&](const QString& path) {
      return shown.contains(QFileInfo(path).fileName());
    });
  };
  struct Case {
    const char* what;
    std::function<void()> reach;
    std::function<bool()> reached;
    bool scrolls;
  };
  const Case cases[] = {
      {"the empty log at start", [] {}, [] { return true; }, false},
      {"a log past its view", [&] { drop(missing); }, answered, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is the process's: a window made after another test's run in
    // this process starts with that test's lines (ctest runs each alone).
    if (!c.scrolls && !ardentis::testing::shownLog(root()).isEmpty()) {
      std::fprintf(stderr, "the log is not empty at start: \"%s\" not measured\n", c.what);
      continue;
    }
    c.reach();
    ASSERT_TRUE(waitFor(c.reached, 60000));
    ASSERT_TRUE(settled(window_.get()));
    ASSERT_EQ(bar->maximum() > 0, c.scrolls) << bar->maximum();
    const QImage image = shot();
    keep(image, c.scrolls ? "log past its view" : "empty log");
    const QRect area = areaOf(bar);
    const QColor track = backgroundOf(image, area);
    const QRect middle(area.center().x(), area.top(), 1, area.height());
    const double thumb = inkContrast(image, middle, track);
    if (c.scrolls) {
      EXPECT_GE(thumb, 3.0) << "on " << track.name().toStdString();
    } else {
      EXPECT_LT(thumb, 1.2) << "on " << track.name().toStdString();
    }
  }
}

// The outlines around the output folder and the options stand out from the
// page, and so do their titles (drawn on the outline) read.
TEST_P(WindowContrastTest, TheFieldOutlinesStandOut) {
  const QImage image = shot();
  for (const char* name : {"outputFolder", "options"}) {
    SCOPED_TRACE(name);
    QWidget* field = find(name);
    ASSERT_NE(field, nullptr);
    const QRect area = areaOf(field);
    const QColor page = image.pixelColor(area.left() - 3, area.center().y());
    // The left edge, half-way down, where nothing else is drawn.
    const QRect edge(area.left(), area.center().y() - 3, 4, 7);
    EXPECT_GE(inkContrast(image, edge, page), 3.0);
    // The title on the top edge.
    const QRect title(area.left() + 8, area.top(), 120, 14);
    EXPECT_GE(inkContrast(image, title, page), 4.5);
  }
}

// The language pop-up, a message box and Qt's file dialog are windows of
// their own: they take the theme of the window (dark ones in the dark
// theme) and their texts read.
TEST_P(WindowContrastTest, PopUpsAndDialogsFollowTheTheme) {
  auto expectThemed = [this](QWidget* window, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(waitFor([window] { return window->isVisible(); }, 5000));
    ASSERT_TRUE(settled(window));
    const QImage image = window->grab().toImage();
    // ARDENTIS_TEST_SHOT_DIR keeps the pictures for a person to look at.
    if (const QByteArray dir = qgetenv("ARDENTIS_TEST_SHOT_DIR"); !dir.isEmpty()) {
      image.save(QStringLiteral("%1/%2-%3.png")
                     .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(what).replace(' ', '-'),
                          QString::fromLatin1(GetParam())));
    }
    const QColor background = backgroundOf(image, image.rect());
    EXPECT_EQ(background.lightness() < 128, dark()) << background.name().toStdString();
    int measured = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().trimmed().isEmpty()) continue;
      const QRect area(label->mapTo(window, QPoint(0, 0)), label->size());
      EXPECT_GE(inkContrast(image, area, backgroundOf(image, area)), 4.5)
          << label->text().toStdString();
      ++measured;
    }
    EXPECT_GT(measured, 0);
  };

  QWidget* picker = find("languagePicker");
  ASSERT_NE(picker, nullptr);
  QWidget* dropdown = nullptr;
  for (QWidget* child : picker->findChildren<QWidget*>()) {
    if (child->focusPolicy() == Qt::StrongFocus) dropdown = child;
  }
  ASSERT_NE(dropdown, nullptr);
  click(dropdown);
  QWidget* popup = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QLatin1String("countryPickerPopup") && w->isVisible()) popup = w;
    }
    return popup != nullptr;
  }));
  expectThemed(popup, "language pop-up");
  popup->close();

  QMessageBox question(QMessageBox::Question, QStringLiteral("Stop the run?"),
                       QStringLiteral("A run is still going."), QMessageBox::Yes | QMessageBox::No,
                       window_.get());
  question.show();
  expectThemed(&question, "message box");
  question.close();

  // A folder of its own, which no other test changes while it is shown.
  QTemporaryDir quiet;
  ASSERT_TRUE(quiet.isValid());
  QFileDialog files(window_.get(), QStringLiteral("Open PDF files"), quiet.path());
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.show();
  expectThemed(&files, "file dialog");
  files.close();
}

// About, "View licenses", then Qt, as a user goes there: the current row of
// the list stands out (3:1) from the list and its name reads on it (4.5:1),
// as the page opens and once clicked; every scroll bar's thumb stands out
// (3:1) from its track; the licence text is wide enough that none of its
// lines of up to 80 columns breaks in two.
TEST_P(WindowContrastTest, TheLicencePageReads) {
  QWidget* about = find("about");
  ASSERT_NE(about, nullptr);
  click(about->findChild<QWidget*>(QStringLiteral("aboutLogo")));
  QWidget* dialog = shownWindow("aboutDialog");
  ASSERT_NE(dialog, nullptr);
  click(dialog->findChild<QPushButton*>(QStringLiteral("viewLicenses")));
  auto* page = qobject_cast<QDialog*>(shownWindow("licensePage"));
  ASSERT_NE(page, nullptr);
  auto* list = page->findChild<QListWidget*>(QStringLiteral("licensePackages"));
  auto* text = page->findChild<QPlainTextEdit*>(QStringLiteral("licenseText"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(text, nullptr);
  const QList<QListWidgetItem*> qt = list->findItems(QStringLiteral("Qt"), Qt::MatchExactly);
  ASSERT_EQ(qt.size(), 1);
  ASSERT_GT(list->count(), 2);

  struct Measured {
    std::string what;
    double ratio;
    double least;
  };
  std::vector<Measured> measured;
  const auto areaIn = [page](const QWidget* widget, const QRect& rect) {
    return QRect(widget->mapTo(page, rect.topLeft()), rect.size());
  };
  const auto measure = [&](const std::string& when) {
    ASSERT_TRUE(settled(page));
    const QImage image = page->grab().toImage();
    keep(image, ("licences " + when).c_str());
    const QRect row = areaIn(list->viewport(), list->visualItemRect(list->currentItem()));
    const QRect other =
        areaIn(list->viewport(), list->visualItemRect(list->item(list->currentRow() == 0 ? 1 : 0)));
    const QColor rowColour = backgroundOf(image, row);
    const QColor listColour = backgroundOf(image, other);
    measured.push_back(
        {when + ": the current row against the list " + listColour.name().toStdString(),
         contrast(rowColour, listColour), 3.0});
    measured.push_back({when + ": its name on the row " + rowColour.name().toStdString(),
                        inkContrast(image, row, rowColour), 4.5});
    for (QScrollBar* bar : page->findChildren<QScrollBar*>()) {
      if (!bar->isVisible() || bar->maximum() <= bar->minimum()) continue;
      const QRect area = areaIn(bar, bar->rect());
      const QColor track = backgroundOf(image, area);
      const QRect middle = bar->orientation() == Qt::Vertical
                               ? QRect(area.center().x(), area.top(), 1, area.height())
                               : QRect(area.left(), area.center().y(), area.width(), 1);
      measured.push_back({when + ": the thumb of " +
                              bar->parentWidget()->parentWidget()->objectName().toStdString() +
                              " on its track " + track.name().toStdString(),
                          inkContrast(image, middle, track), 3.0});
    }
  };

  // As the page opens: the first row is the current one, the list has no focus.
  measure("opening");
  QApplication::setActiveWindow(page);
  list->scrollToItem(qt.first());
  const QPoint onQt = list->visualItemRect(qt.first()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(
        type, QPointF(onQt), QPointF(list->viewport()->mapToGlobal(onQt)), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
  }
  ASSERT_EQ(list->currentItem()->text(), QStringLiteral("Qt"));
  EXPECT_TRUE(list->hasFocus());
  measure("Qt clicked");
  for (const Measured& m : measured) EXPECT_GE(m.ratio, m.least) << m.what;
  EXPECT_GE(measured.size(), 5u);  // both rows, both names, the thumb of Qt's text

  // The widest licence line of up to 80 columns fits the text's width.
  const QFontMetricsF metrics(text->font());
  double widest = 0;
  QString widestLine;
  for (const QString& line : text->toPlainText().split(QLatin1Char('\n'))) {
    if (line.size() <= 80 && metrics.horizontalAdvance(line) > widest) {
      widest = metrics.horizontalAdvance(line);
      widestLine = line;
    }
  }
  EXPECT_GT(widest, metrics.horizontalAdvance(QString(70, QLatin1Char('M'))));
  EXPECT_LE(widest, text->viewport()->width() - 2 * text->document()->documentMargin())
      << widestLine.toStdString();
  page->close();
  dialog->close();
}

// Start, ready to be pressed, under the pointer: the surface shows the hover
// (1.3:1 from Start at rest) and the label reads on it (4.5:1), as it does
// on Start at rest.
TEST_P(WindowContrastTest, HoveredStartShowsAndItsLabelReads) {
  namespace ch = platform_engine::channels;
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString pdf = work.filePath(QStringLiteral("card.pdf"));
  impose_fixtures::writeFile(pdf.toStdString(),
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(1, 50, 70)));
  platform_engine::ScopedChannelHandler dialogs(
      QString::fromLatin1(ch::kFileSelector),
      [&](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
        if (call.method == QLatin1String(ch::file_selector::kGetDirectoryPath)) {
          reply.success(work.path());
        } else if (call.method == QLatin1String(ch::file_selector::kOpenFiles)) {
          reply.success(QCborArray{pdf});
        } else {
          reply.notImplemented();
        }
      });
  QWidget* chooser = find("chooseOutputFolder");
  ASSERT_NE(chooser, nullptr);
  if (auto* button = chooser->findChild<QAbstractButton*>()) chooser = button;
  click(chooser);
  // The form has the folder once the button that opens it takes input.
  ASSERT_TRUE(waitFor([this] {
    const QWidget* open = find("openOutputFolder");
    return open != nullptr && open->isEnabled();
  }));
  click(find("dropZone"));
  const auto readyStart = [this]() -> QAbstractButton* {
    for (QWidget* holder : root()->findChildren<QWidget*>(QStringLiteral("startProcessing"))) {
      if (auto* button = holder->findChild<QAbstractButton*>();
          button && holder->isVisible() && button->isEnabled())
        return button;
    }
    return nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return readyStart() != nullptr; })) << "Start never became ready";
  // The runner builds Start anew on later turns (the open's last lines, the
  // form's check): measured is the button that stays, laid out.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(settled(window_.get()));
  QAbstractButton* start = readyStart();
  ASSERT_NE(start, nullptr);
  const QRect area = areaOf(start);
  // The label: the middle band, clear of the rounded ends.
  const QRect text =
      area.adjusted(area.height(), area.height() / 4, -area.height(), -area.height() / 4);
  // The surface: left of the label, half-way down.
  const auto surfaceOf = [&](const QImage& image) {
    return image.pixelColor(area.left() + 6, area.center().y());
  };
  const QImage resting = shot();
  // The picture is painted as it is grabbed: the hover shows in it at once.
  start->setAttribute(Qt::WA_UnderMouse, true);
  const QImage hovered = shot();
  start->setAttribute(Qt::WA_UnderMouse, false);
  keep(hovered.copy(area.adjusted(-8, -8, 8, 8)), "start hovered");
  const QColor rest = surfaceOf(resting);
  const QColor hover = surfaceOf(hovered);
  struct Measured {
    const char* what;
    double ratio;
    double least;
  };
  const Measured measured[] = {
      {"hover against rest", contrast(hover, rest), 1.3},
      {"label at rest", inkContrast(resting, text, rest), 4.5},
      {"label hovered", inkContrast(hovered, text, hover), 4.5},
  };
  for (const Measured& m : measured) {
    EXPECT_GE(m.ratio, m.least) << m.what << ": " << hover.name().toStdString() << " hovered, "
                                << rest.name().toStdString() << " at rest";
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, WindowContrastTest, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
