#include "pkg_core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pkg_core {

void appendDouble(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (x == 0.0) {
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]XX
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[32];
  int k = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[k++] = *p;
  }
  // p points at 'e', followed by a sign and at least two digits; the buffer is not terminated.
  int exp = 0;
  const bool negativeExp = p[1] == '-';
  for (const char* q = p + 2; q < end; ++q) exp = exp * 10 + (*q - '0');
  if (negativeExp) exp = -exp;
  const int n = exp + 1;  // position of the decimal point after n digits
  if (n >= -5 && n <= 21) {
    if (k <= n) {
      out.append(digits, k);
      out.append(n - k, '0');
      out += ".0";
    } else if (n > 0) {
      out.append(digits, n);
      out += '.';
      out.append(digits + n, k - n);
    } else {
      out += "0.";
      out.append(-n, '0');
      out.append(digits, k);
    }
    return;
  }
  out += digits[0];
  if (k > 1) {
    out += '.';
    out.append(digits + 1, k - 1);
  }
  out += 'e';
  out += exp < 0 ? '-' : '+';
  out += std::to_string(std::abs(exp));
}

std::string doubleToString(double x) {
  std::string out;
  appendDouble(out, x);
  return out;
}

}  // namespace pkg_core
