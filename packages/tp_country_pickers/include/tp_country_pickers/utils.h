#pragma once

#include <QWidget>
#include <string>

#include "tp_country_pickers/country.h"

namespace tp_country_pickers {

namespace CountryPickerUtils {

// "assets/" + the code in lower case + ".svg" ("assets/gb-eng.svg"): the
// pictures are those of a published flag SVG set.
std::string getFlagImageAssetPath(const std::string& isoCode);

// The Qt resource path of that asset in this package.
QString flagResourcePath(const std::string& isoCode);

// The country's flag, stretched to exactly 30 by 20. A code without a flag
// picture draws the default picture in its place.
QWidget* getDefaultFlagImage(const Country& country, QWidget* parent = nullptr);

}  // namespace CountryPickerUtils

}  // namespace tp_country_pickers
