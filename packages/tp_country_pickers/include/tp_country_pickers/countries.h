#pragma once

#include <vector>

#include "tp_country_pickers/country.h"

namespace tp_country_pickers {

// The 256 countries in their fixed order, built once on first use. Every list
// made from it keeps this order (NL before US).
const std::vector<Country>& countryList();

}  // namespace tp_country_pickers
