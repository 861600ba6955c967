/*
 * Turns a graphics state dictionary into an XExtGState and prints one as text. Numbers are read
 * from an entry's text form, and an absent entry stays an empty optional, so that a missing value
 * can be told from a zero.
 */
#include "rur_eridu/x_ext_g_state.h"

#include "pkg_core/number_text.h"
#include "pkg_core/string_extension.h"

namespace rur_eridu {

XExtGState XExtGState::fromDictionary(std::string key, const ParsedValue& dictionary) {
  using pkg_core::StringExtension::toDouble;
  using pkg_core::StringExtension::toInt;
  auto text = [&](const char* k) -> std::optional<std::string> {
    // A value that is no map counts as one without entries, so the result holds the key alone.
    const ParsedValue* v = dictionary.isMap() ? dictionary.get(k) : nullptr;
    if (!v) return std::nullopt;
    return v->toText();
  };
  auto real = [&](const char* k) -> std::optional<double> {
    auto t = text(k);
    return t ? std::optional<double>(toDouble(*t)) : std::nullopt;
  };
  auto integer = [&](const char* k) -> std::optional<long long> {
    auto t = text(k);
    return t ? std::optional<long long>(toInt(*t)) : std::nullopt;
  };
  return XExtGState(std::move(key), text("/BM"), real("/CA"), real("/ca"), real("/LW"),
                    integer("/LC"), integer("/LJ"), real("/ML"));
}

std::string XExtGState::toString() const {
  auto real = [](const std::optional<double>& v) {
    // An unset number prints as null, which keeps it apart from a written 0.
    return v ? pkg_core::doubleToString(*v) : std::string("null");
  };
  auto integer = [](const std::optional<long long>& v) {
    return v ? std::to_string(*v) : std::string("null");
  };
  return "XExtGState(key: " + key + ", blendMode: " + blendMode.value_or("null") +
         ", CA: " + real(CA) + ", ca: " + real(ca) + ", LW: " + real(LW) + ", LC: " + integer(LC) +
         ", LJ: " + integer(LJ) + ", ML: " + real(ML) + ")";
}

}  // namespace rur_eridu
