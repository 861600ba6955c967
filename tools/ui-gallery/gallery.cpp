/*
 * Shows the UI kit's sections in a scrolling window under a tool bar, and can draw them as one
 * image. state_ holds the chosen theme, brightness and locale; each combo box changes one of them
 * and calls rebuild, which passes the state to the theme scope and the localisations on root_ and
 * then builds the sections anew under body_. The constructor therefore installs both on root_
 * before its first rebuild.
 */
#include "gallery.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/pkg_widgets_text.h"

namespace gallery {

const pkg_themes::RVThemeData& GalleryState::themeData() const {
  // The local variable hides the member of the same name, even in its own initialiser, hence
  // this->.
  const pkg_themes::ITheme& theme = pkg_themes::themeOf(this->theme);
  return brightness == pkg_themes::RVBrightness::light ? theme.light() : theme.dark();
}

QWidget* titled(const QString& title, QWidget* content, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 12, 0, 12);
  auto* heading = new QLabel(title, box);
  // QLabel guesses the format by default, so a title with tags could otherwise show as rich text.
  heading->setTextFormat(Qt::PlainText);
  QFont font = heading->font();
  font.setPixelSize(20);
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  content->setParent(box);
  layout->addWidget(content);
  return box;
}

QWidget* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

GalleryWindow::GalleryWindow(GalleryState state) : state_(std::move(state)) {
  setWindowTitle("UI kit gallery");
  root_ = new QWidget;
  auto* layout = new QVBoxLayout(root_);
  layout->setContentsMargins(0, 0, 0, 0);
  bar_ = toolbar();
  layout->addWidget(bar_);
  auto* scroll = new QScrollArea(root_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  body_ = new QWidget;
  body_->setAutoFillBackground(true);
  scroll->setWidget(body_);
  layout->addWidget(scroll, 1);
  setCentralWidget(root_);
  pkg_themes::RVThemeScope::install(root_, state_.themeData());
  pkg_core_ui::RVLocalizations::install(root_, state_.locale,
                                        {pkg_widgets::PkgWidgetsText::delegate()});
  rebuild();
}

QWidget* GalleryWindow::toolbar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  auto* themes = new QComboBox(bar);
  for (pkg_themes::RVTheme theme : pkg_themes::allRVThemes()) {
    themes->addItem(QString::fromStdString(pkg_themes::toString(theme)), static_cast<int>(theme));
  }
  // The enum value serves as the index, so allRVThemes must list the themes in the order of their
  // values, starting at 0.
  themes->setCurrentIndex(static_cast<int>(state_.theme));
  auto* brightness = new QComboBox(bar);
  brightness->addItems({"light", "dark"});
  brightness->setCurrentIndex(state_.brightness == pkg_themes::RVBrightness::light ? 0 : 1);
  auto* locale = new QComboBox(bar);
  locale->addItems({"nl_NL", "en_US"});
  locale->setCurrentText(state_.locale.toString());
  row->addWidget(plainLabel("Theme", bar));
  row->addWidget(themes);
  row->addWidget(plainLabel("Brightness", bar));
  row->addWidget(brightness);
  row->addWidget(plainLabel("Locale", bar));
  row->addWidget(locale);
  row->addStretch(1);
  // Connected only after the initial choices are set: toolbar runs before body_ exists, and
  // rebuild needs it.
  connect(themes, &QComboBox::currentIndexChanged, this, [this, themes](int) {
    state_.theme = static_cast<pkg_themes::RVTheme>(themes->currentData().toInt());
    rebuild();
  });
  connect(brightness, &QComboBox::currentIndexChanged, this, [this](int index) {
    state_.brightness =
        index == 0 ? pkg_themes::RVBrightness::light : pkg_themes::RVBrightness::dark;
    rebuild();
  });
  connect(locale, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    state_.locale = pkg_core_ui::RVLocale::parse(text);
    rebuild();
  });
  return bar;
}

// Draws bar_ and body_ apart, since the scroll area would show only part of a long body. A bar 40
// pixels high over a body of 3000 gives an image 3040 high, as wide as the wider of the two.
QImage GalleryWindow::renderAll() const {
  body_->adjustSize();
  const QSize size(std::max(bar_->width(), body_->width()), bar_->height() + body_->height());
  QImage image(size, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, and the narrower part leaves a strip uncovered.
  image.fill(Qt::white);
  bar_->render(&image);
  body_->render(&image, QPoint(0, bar_->height()));
  return image;
}

void GalleryWindow::rebuild() {
  const pkg_themes::RVThemeData& theme = state_.themeData();
  pkg_themes::RVThemeScope::nearest(root_)->setData(theme);
  pkg_themes::applyTheme(root_, theme);
  pkg_core_ui::RVLocalizations::nearest(root_)->setLocale(state_.locale);
  // A widget holds one layout at a time; the new QVBoxLayout would not be installed while the old
  // one is still set.
  delete body_->layout();
  for (QObject* child : body_->children()) delete child;
  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(16, 8, 16, 16);
  for (const GallerySection& section : allSections()) {
    QWidget* content = section.build(body_, state_);
    layout->addWidget(titled(section.title, content, body_));
  }
  layout->addStretch(1);
}

}  // namespace gallery
