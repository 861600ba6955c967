// The app bar of a page, its separator between actions and the circular
// application icon of its title.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace pkg_application_scaffold {

// A bar 56 high: the title row on the left (not centred, no back button),
// the actions on the right. Each action is drawn under the app bar's
// foreground colour for icons and with the buttons' extension (sizes unset,
// flags on) as its only theme extension.
class RVAppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  // Takes ownership of the widgets.
  RVAppBar(std::vector<QWidget*> title, std::vector<QWidget*> actions, QWidget* parent = nullptr);

  const std::vector<QWidget*>& titleWidgets() const { return title_; }
  const std::vector<QWidget*>& actions() const { return actions_; }
  QColor foregroundColor() const;
  QColor backgroundColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QWidget*> title_;
  std::vector<QWidget*> actions_;
};

// A vertical line between two app-bar actions: 20 wide, 1 thick, 10 away
// from the top and the bottom.
class RVAppBarActionsDivider : public QWidget {
  Q_OBJECT

 public:
  explicit RVAppBarActionsDivider(QWidget* parent = nullptr);

  // Light theme: the theme's divider colour, else grey 189 at alpha 100.
  // Dark theme: black or white, whichever contrasts most with that colour.
  QColor lineColor() const;
  QSize sizeHint() const override { return {20, RVAppBar::kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The actions with a new RVAppBarActionsDivider between each two
// neighbours, none before the first or after the last.
std::vector<QWidget*> withDividers(std::vector<QWidget*> actions);

// The word that stands for the brand in a title: the text before the first
// " - " when there is one, else before the first blank (the whole title
// without one).
QString brandWord(const QString& title);
// The brand's colour: ColorExtension::fromText of the brand word.
QColor brandColor(const QString& title);

// The application icon in a white ring on a circle of the brand colour.
class HeaderIcon : public QWidget {
  Q_OBJECT

 public:
  explicit HeaderIcon(QString title, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  // Black or white, whichever contrasts most with the brand colour.
  QColor iconColor() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

}  // namespace pkg_application_scaffold
