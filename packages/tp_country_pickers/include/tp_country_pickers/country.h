#pragma once

#include <string>

namespace tp_country_pickers {

// A country by its upper-case code (ISO 3166-1 alpha-2, or one of the few
// extra codes of countryList such as "GB-ENG").
struct Country {
  std::string isoCode;

  friend bool operator==(const Country&, const Country&) = default;
};

}  // namespace tp_country_pickers
