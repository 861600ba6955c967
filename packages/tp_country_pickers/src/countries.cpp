/*
 * Turns a fixed table of upper-case country codes into the shared vector of Country values that
 * pickers filter and show. The order of the table is the order of the list, so moving a code moves
 * its entry in each picker. The array's size is written out: a code too many fails to compile, but
 * a code too few would leave an empty entry at the end, so the number has to change together with
 * the table.
 */
#include "tp_country_pickers/countries.h"

#include <array>
#include <string_view>

namespace tp_country_pickers {

namespace {
// ISO 3166-1 alpha-2, the four parts of the United Kingdom, Kosovo, the Canary
// Islands and the former Netherlands Antilles, in the order the picker lists them.
constexpr std::array<std::string_view, 256> kCodes = {
    "AF", "AL",     "DZ",     "AS", "AD",     "AO", "AI", "AQ", "AG", "AR", "AM", "AW",     "AU",
    "AT", "AZ",     "BS",     "BH", "BD",     "BB", "BY", "BE", "BZ", "BJ", "BM", "BT",     "BO",
    "BA", "BW",     "BV",     "BR", "IO",     "BN", "BG", "BF", "BI", "KH", "CM", "CA",     "CV",
    "BQ", "KY",     "CF",     "TD", "CL",     "CN", "CX", "CC", "CO", "KM", "CG", "CD",     "CK",
    "CR", "HR",     "CU",     "CW", "CY",     "CZ", "CI", "DK", "DJ", "DM", "DO", "EC",     "EG",
    "SV", "GB-ENG", "GQ",     "ER", "EE",     "ET", "FK", "FO", "FJ", "FI", "FR", "GF",     "PF",
    "TF", "GA",     "GM",     "GE", "DE",     "GH", "GI", "GR", "GL", "GD", "GP", "GU",     "GT",
    "GG", "GN",     "GW",     "GY", "HT",     "HM", "VA", "HN", "HK", "HU", "IC", "IS",     "IN",
    "ID", "IR",     "IQ",     "IE", "IM",     "IL", "IT", "JM", "JP", "JE", "JO", "KZ",     "KE",
    "KI", "KP",     "KR",     "XK", "KW",     "KG", "LA", "LV", "LB", "LS", "LR", "LY",     "LI",
    "LT", "LU",     "MO",     "MK", "MG",     "MW", "MY", "MV", "ML", "MT", "MH", "MQ",     "MR",
    "MU", "YT",     "MX",     "FM", "MD",     "MC", "MN", "ME", "MS", "MA", "MZ", "MM",     "NA",
    "NR", "NP",     "NL",     "AN", "NC",     "NZ", "NI", "NE", "NG", "NU", "NF", "GB-NIR", "MP",
    "NO", "OM",     "PK",     "PW", "PS",     "PA", "PG", "PY", "PE", "PH", "PN", "PL",     "PT",
    "PR", "QA",     "RO",     "RU", "RW",     "RE", "BL", "SH", "KN", "LC", "MF", "PM",     "VC",
    "WS", "SM",     "ST",     "SA", "GB-SCT", "SN", "RS", "SC", "SL", "SG", "SX", "SK",     "SI",
    "SB", "SO",     "ZA",     "GS", "SS",     "ES", "LK", "SD", "SR", "SJ", "SZ", "SE",     "CH",
    "SY", "TW",     "TJ",     "TZ", "TH",     "TL", "TG", "TK", "TO", "TT", "TN", "TR",     "TM",
    "TC", "TV",     "UG",     "UA", "AE",     "GB", "US", "UY", "UM", "UZ", "VU", "VE",     "VN",
    "VG", "VI",     "GB-WLS", "WF", "EH",     "YE", "ZM", "ZW", "AX",
};
}  // namespace

// The lambda fills the vector on the first call and later calls return the same object, so
// references to it and its elements stay valid until static objects are destroyed at exit.
const std::vector<Country>& countryList() {
  static const std::vector<Country> list = [] {
    std::vector<Country> out;
    out.reserve(kCodes.size());
    // Each code is copied into a std::string here, because Country is built from an owned string
    // and not from a view into the table.
    for (std::string_view code : kCodes) out.push_back(Country{std::string(code)});
    return out;
  }();
  return list;
}

}  // namespace tp_country_pickers
