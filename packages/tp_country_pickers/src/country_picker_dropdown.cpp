/*
 * Shows one chosen country as a closed control and opens a popup list to change it. The
 * constructor filters the country list, looks up the initial selection and builds the closed row.
 * A click or an opening key goes through showPopup() to the popup, whose entries and keys end in
 * choose(), which closes the list and passes an index to pickIndex(); that stores the selection,
 * rebuilds the row and calls the handler. Indices refer to countries_ throughout, so the popup's
 * entries must keep its order. After a failed lookup selected_ is empty, so failed_ is checked
 * before it is dereferenced.
 */
#include "tp_country_pickers/country_picker_dropdown.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "pkg_core/logging.h"
#include "pkg_icons/rv_icon.h"
#include "tp_country_pickers/countries.h"
#include "tp_country_pickers/utils.h"

namespace tp_country_pickers {

namespace {

constexpr int kMinInteractiveHeight = 48;
constexpr int kDenseHeight = 24;
constexpr int kMenuPadding = 16;  // left and right of each open entry
constexpr int kMenuVerticalPadding = 8;

// Built on the first call, so it does not depend on the order in which static objects of different
// source files are initialised.
const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("CountryPickerDropdown");
  return logger;
}

// Works on its own copy. The cast to unsigned char is needed because std::toupper is undefined for
// negative char values; "gb-eng" becomes "GB-ENG", the hyphen unchanged.
std::string upperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The drop-down arrow: the kit's arrow icon, in the drop-down's arrow colour.
class Arrow : public QWidget {
 public:
  Arrow(const CountryPickerDropdown& owner, int size, QWidget* parent)
      : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("dropdownArrow"));
    setFixedSize(size, size);
    // Clicks on the arrow fall through to the drop-down, whose mouseReleaseEvent() opens the list.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The colour is asked of the owner at each paint, so a changed palette shows without
    // rebuilding the arrow.
    pkg_icons::RVIcon::paint(painter, QRectF(rect()), pkg_icons::RVIcons::arrowDropDown,
                             owner_.shownIconColor(), width());
  }

 private:
  const CountryPickerDropdown& owner_;
};

}  // namespace

// One entry of the open list: the built content, highlighted under the mouse
// or the keyboard's current entry.
class CountryPickerEntry : public QWidget {
 public:
  CountryPickerEntry(CountryPickerPopup& popup, int index, QWidget* content, int height,
                     QWidget* parent);

 protected:
  void enterEvent(QEnterEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  CountryPickerPopup& popup_;
  int index_;
};

class CountryPickerPopup : public QFrame {
 public:
  // As a Qt::Popup window it closes on a click outside; WA_DeleteOnClose then frees it, and the
  // next opening builds its entries anew.
  CountryPickerPopup(CountryPickerDropdown& owner, int current)
      : QFrame(&owner, Qt::Popup), owner_(owner), current_(current) {
    setObjectName(QStringLiteral("countryPickerPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kMenuVerticalPadding, 0, kMenuVerticalPadding);
    layout->setSpacing(0);
    const auto& countries = owner.countries();
    for (int i = 0; i < static_cast<int>(countries.size()); ++i) {
      // The content has no parent yet; the entry's layout adopts it. A null content still gets its
      // entry, an empty row, so entry indices keep matching countries().
      QWidget* content = owner.buildEntryContent(owner.params_.itemBuilder, countries[i], nullptr);
      layout->addWidget(new CountryPickerEntry(*this, i, content, owner.params_.itemHeight, this));
    }
  }

  int current() const { return current_; }
  // Entries compare themselves with current() when they paint, so the one losing the highlight and
  // the one gaining it both need a repaint.
  void setCurrent(int index) {
    current_ = index;
    update();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->update();
  }

  // The list is closed before the pick, so the handler runs with the popup already hidden. The
  // owner is held in a local so that nothing after close() reads a member of the popup.
  void choose(int index) {
    CountryPickerDropdown& owner = owner_;
    close();
    owner.pickIndex(index);
  }

  // Puts the current entry over the closed drop-down, inside the screen.
  void place() {
    adjustSize();
    const int width = std::max(sizeHint().width(), owner_.width() + 2 * kMenuPadding);
    resize(width, sizeHint().height());
    // With an item height of 48 and current 1 the entry starts at 8 + 48 = 56, so in a closed
    // control 48 high the popup moves up by 56 and the entry covers it. A dense control, 24 high,
    // adds (24 - 48) / 2 = -12 to centre the entry on it.
    const int entryTop = kMenuVerticalPadding + std::max(current_, 0) * owner_.params_.itemHeight;
    QPoint topLeft = owner_.mapToGlobal(QPoint(-kMenuPadding, 0));
    topLeft.ry() += (owner_.height() - owner_.params_.itemHeight) / 2 - entryTop;
    if (QScreen* screen = owner_.screen()) {
      const QRect area = screen->availableGeometry();
      // std::clamp needs its upper bound to be no less than the lower one; the inner max keeps
      // that true when the popup is larger than the screen, which then pins it to the left or top
      // edge.
      topLeft.setX(
          std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width)));
      topLeft.setY(
          std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(topLeft);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int count = static_cast<int>(owner_.countries().size());
    switch (event->key()) {
      case Qt::Key_Up:
        // The keys stop at the ends and do not wrap around. Without the count check, Down in an
        // empty list would set the index to -1.
        if (count > 0) setCurrent(std::max(0, current_ - 1));
        return;
      case Qt::Key_Down:
        if (count > 0) setCurrent(std::min(count - 1, current_ + 1));
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        choose(current_);
        return;
      default:
        // Other keys go to Qt's own handling, which closes a popup on Escape.
        QFrame::keyPressEvent(event);
    }
  }

 private:
  CountryPickerDropdown& owner_;
  int current_;
};

CountryPickerEntry::CountryPickerEntry(CountryPickerPopup& popup, int index, QWidget* content,
                                       int height, QWidget* parent)
    : QWidget(parent), popup_(popup), index_(index) {
  setObjectName(QStringLiteral("countryPickerEntry%1").arg(index));
  setFixedHeight(height);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kMenuPadding, 0, kMenuPadding, 0);
  if (content != nullptr) layout->addWidget(content);
  layout->addStretch();
}

void CountryPickerEntry::enterEvent(QEnterEvent*) { popup_.setCurrent(index_); }

// Releases over the content arrive here too, as long as the content ignores mouse events, which is
// what plain widgets do by default.
void CountryPickerEntry::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  popup_.choose(index_);
}

void CountryPickerEntry::paintEvent(QPaintEvent*) {
  if (popup_.current() != index_) return;
  QPainter painter(this);
  QColor highlight = palette().color(QPalette::Highlight);
  highlight.setAlpha(48);
  painter.fillRect(rect(), highlight);
}

CountryPickerDropdown::CountryPickerDropdown(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  for (const Country& country : countryList()) {
    // An unset filter keeps every country, and a set one only removes, so the order of
    // countryList() is preserved.
    if (!params_.itemFilter || params_.itemFilter(country)) countries_.push_back(country);
  }
  try {
    // The search runs over the filtered list, so a real code that the filter drops counts as
    // unsupported and ends in the catch below.
    selected_ = selectInitial(countries_, params_.initialValue);
  } catch (const std::exception& e) {
    // Shown as nothing rather than failing the screen that places it.
    failed_ = true;
    log().severe(std::string(e.what()) + " (\"" + params_.initialValue + "\")");
  }
  setFocusPolicy(failed_ ? Qt::NoFocus : Qt::StrongFocus);
  buildClosed();
}

CountryPickerDropdown::~CountryPickerDropdown() = default;

// Only the wanted value is converted, as the codes in countryList() are upper case already: "nl"
// finds "NL", while "nl_NL" becomes "NL_NL" and throws. The first match wins.
Country CountryPickerDropdown::selectInitial(const std::vector<Country>& countries,
                                             const std::string& initialValue) {
  const std::string wanted = upperAscii(initialValue);
  for (const Country& country : countries) {
    if (country.isoCode == wanted) return country;
  }
  throw std::invalid_argument("The initialValue provided is not a supported iso code!");
}

// A missing handler is what makes the control disabled. An invalid colour, such as a
// default-constructed QColor, falls back to the palette.
QColor CountryPickerDropdown::shownIconColor() const {
  if (!params_.onValuePicked) {
    return params_.iconDisabledColor.isValid()
               ? params_.iconDisabledColor
               : palette().color(QPalette::Disabled, QPalette::WindowText);
  }
  return params_.iconEnabledColor.isValid() ? params_.iconEnabledColor
                                            : palette().color(QPalette::WindowText);
}

// Without a builder the default flag is used. A builder that throws a std::exception costs only
// its own content: the error is logged and callers get null, which they must accept.
QWidget* CountryPickerDropdown::buildEntryContent(const ItemBuilder& builder,
                                                  const Country& country, QWidget* parent) const {
  try {
    QWidget* item = builder ? builder(country) : CountryPickerUtils::getDefaultFlagImage(country);
    if (item != nullptr && parent != nullptr) item->setParent(parent);
    return item;
  } catch (const std::exception& e) {
    log().severe("Building the entry of " + country.isoCode + " failed", e.what());
    return nullptr;
  }
}

void CountryPickerDropdown::buildClosed() {
  // A widget holds one layout at a time, so the old one goes before a new row is made. Deleting a
  // layout leaves its widgets alive, so the old view is deleted separately and the arrow is kept
  // for the new row.
  delete layout();
  delete selectedView_;
  selectedView_ = nullptr;
  if (failed_) {
    setFixedSize(0, 0);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  selectedView_ = buildEntryContent(
      params_.selectedItemBuilder ? params_.selectedItemBuilder : params_.itemBuilder, *selected_,
      this);
  if (selectedView_ != nullptr) {
    // Without this a content widget that handles the mouse itself would swallow the click meant to
    // open the list.
    selectedView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(selectedView_);
  }
  if (params_.isExpanded) row->addStretch();
  if (arrow_ == nullptr) arrow_ = new Arrow(*this, params_.iconSize, this);
  row->addWidget(arrow_);
  // Dense wins over the item height; otherwise an item height of 60 gives 60 and one of 30 gives
  // 48.
  setFixedHeight(params_.isDense ? kDenseHeight
                                 : std::max(kMinInteractiveHeight, params_.itemHeight));
  setSizePolicy(params_.isExpanded ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                QSizePolicy::Fixed);
  updateGeometry();
}

// Does nothing while a popup still exists, so repeated clicks or keys cannot stack two lists.
void CountryPickerDropdown::showPopup() {
  if (failed_ || !params_.onValuePicked || popup_) return;
  int current = 0;
  for (int i = 0; i < static_cast<int>(countries_.size()); ++i) {
    if (countries_[i] == *selected_) current = i;
  }
  popup_ = new CountryPickerPopup(*this, current);
  // Placed before it is shown, so it does not appear elsewhere first and then jump.
  popup_->place();
  popup_->show();
  popup_->setFocus();
}

QWidget* CountryPickerDropdown::popup() const { return popup_.data(); }

// An index outside the list is ignored. Picking the country already selected still calls the
// handler.
void CountryPickerDropdown::pickIndex(int index) {
  if (failed_ || !params_.onValuePicked) return;
  if (index < 0 || index >= static_cast<int>(countries_.size())) return;
  // Selection and closed row are updated before the handler runs, so the handler sees the new
  // state, and it stays in place even if the handler throws.
  selected_ = countries_[static_cast<std::size_t>(index)];
  buildClosed();
  try {
    params_.onValuePicked(*selected_);
  } catch (const std::exception& e) {
    log().severe("Picking " + selected_->isoCode + " failed", e.what());
  } catch (...) {
    log().severe("Picking " + selected_->isoCode + " failed");
  }
}

void CountryPickerDropdown::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the control, after pressing and dragging away, does not open the list.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    showPopup();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void CountryPickerDropdown::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
      showPopup();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CountryPickerDropdown::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  // A ring in the arrow's colour: it reads wherever the arrow does (the
  // theme's highlight would vanish on an app bar of the same colour).
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(shownIconColor(), 2));
  painter.setBrush(Qt::NoBrush);
  // The pen is 2 wide and centred on the outline, so the 1 pixel inset keeps the sides within the
  // widget, and the top line covers rows 3 and 4.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 4, -1, -4), 4, 4);
}

}  // namespace tp_country_pickers
