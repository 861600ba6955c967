#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tp_country_pickers/country.h"

namespace tp_country_pickers {

class CountryPickerPopup;

// A drop-down of countries with their flags:
//
//   new CountryPickerDropdown({.itemFilter = [](const Country& c) { return c.isoCode == "NL"; },
//                              .itemBuilder = makeRow,
//                              .initialValue = "nl",
//                              .onValuePicked = [](const Country& c) { ... }}, parent);
//
// The offered countries and the selected one are fixed when it is made;
// `initialValue` is read only then (its owner replaces the drop-down when the
// value changes). An initial value that is not among the offered countries
// leaves the drop-down empty and is logged; construction never throws.
class CountryPickerDropdown : public QWidget {
  Q_OBJECT

 public:
  using ItemFilter = std::function<bool(const Country&)>;
  // Builds the content of one entry; the drop-down takes ownership.
  using ItemBuilder = std::function<QWidget*(const Country&)>;
  using ValuePicked = std::function<void(const Country&)>;

  struct Params {
    ItemFilter itemFilter = {};            // empty: every country
    ItemBuilder itemBuilder = {};          // empty: the flag alone
    std::string initialValue = {};         // ISO code, any case
    ValuePicked onValuePicked = {};        // empty: nothing can be picked
    bool isExpanded = false;               // fill the available width
    int itemHeight = 48;                   // height of each entry of the open list
    ItemBuilder selectedItemBuilder = {};  // empty: itemBuilder
    bool isDense = false;                  // reduced height when closed
    QColor iconDisabledColor = {};         // invalid: the palette's disabled text colour
    QColor iconEnabledColor = {};          // invalid: the palette's text colour
    int iconSize = 24;
  };

  explicit CountryPickerDropdown(Params params, QWidget* parent = nullptr);
  ~CountryPickerDropdown() override;

  // The offered countries, in countryList order.
  const std::vector<Country>& countries() const { return countries_; }
  std::optional<Country> selectedCountry() const { return selected_; }
  // True when the initial value was not among the offered countries.
  bool failed() const { return failed_; }
  // The arrow's colour: iconEnabledColor, or iconDisabledColor without a pick handler.
  QColor shownIconColor() const;

  // The first of `countries` whose code equals `initialValue` in upper case.
  // Throws std::invalid_argument "The initialValue provided is not a
  // supported iso code!" when there is none.
  static Country selectInitial(const std::vector<Country>& countries,
                               const std::string& initialValue);

  // Opens the list of entries (also on click, Space, Enter or Down).
  void showPopup();
  // The open list, or null while closed.
  QWidget* popup() const;
  // What a pick of the entry at `index` does; an index outside the list is an
  // empty pick and is ignored.
  void pickIndex(int index);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildClosed();
  // The content of one entry or of the closed drop-down; null when the builder throws.
  QWidget* buildEntryContent(const ItemBuilder& builder, const Country& country,
                             QWidget* parent) const;

  Params params_;
  std::vector<Country> countries_;
  std::optional<Country> selected_;
  bool failed_ = false;
  QWidget* selectedView_ = nullptr;
  QWidget* arrow_ = nullptr;
  QPointer<CountryPickerPopup> popup_;
  friend class CountryPickerPopup;
};

}  // namespace tp_country_pickers
