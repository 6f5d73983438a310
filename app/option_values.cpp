/*
 * Turns the text of one option value into a typed value; each reader returns true only when it
 * accepts the whole text. ParseShare and ParseSize build on ParseInt, and ParsePaper on ParseReal.
 * Some readers leave their outputs partly written when they return false.
 */
#include "app/option_values.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "host/api/vexmark_ids.h"

namespace app {
namespace {

// A sheet's sides: from 10 mm, below which no margin and no line fits, to
// 5080 mm (200 inches, 14,400 points), the largest page a PDF holds.
constexpr double kMinSheetMm = 10.0;
constexpr double kMaxSheetMm = 5080.0;

}  // namespace

bool ParseInt(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 10 only. On overflow strtoll clamps to the long long limits, which lie outside int32_t,
  // so the range test rejects them too.
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must reach the terminator, so trailing text such as "12px" fails.
  if (*end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseShare(const std::string& text, std::array<int32_t, 2>& share, std::string& want) {
  const size_t slash = text.find('/');
  const auto digits = [](const std::string& part) {
    // Only bare digits pass, so "-1/4" and "+0/4" fail here although ParseInt would take a sign.
    return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
  };
  const std::string index = slash == std::string::npos ? "" : text.substr(0, slash);
  const std::string count = slash == std::string::npos ? "" : text.substr(slash + 1);
  // For example, "3/4" gives {3, 4}, "0/0" fails the N test and "4/4" fails the K test.
  if (!digits(index) || !digits(count) || !ParseInt(index, share[0]) ||
      !ParseInt(count, share[1])) {
    want = "K/N, two whole numbers like 0/4";
  } else if (share[1] < 1) {
    want = "K/N with N at least 1";
  } else if (share[0] >= share[1]) {
    want = "K/N with K from 0 to N-1 (shares count from 0)";
  }
  // `want` is only ever set, never cleared, so the caller must pass it empty.
  return want.empty();
}

bool ParseReal(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Exponents are accepted ("1e3" is 1000). "inf" and "nan" parse but fail isfinite.
  return *end == '\0' && std::isfinite(value);
}

bool ParseSwitch(const std::string& text, bool& value) {
  if (text == "on" || text == "yes" || text == "true" || text == "1") {
    value = true;
    return true;
  }
  if (text == "off" || text == "no" || text == "false" || text == "0") {
    value = false;
    return true;
  }
  return false;
}

bool ParseColour(const std::string& text, std::vector<double>& rgb) {
  if (text.size() != 7 || text[0] != '#') return false;
  // Six hexadecimal digits exactly: strtol alone would also take signs and
  // spaces ("#-1+1 1").
  if (!std::all_of(text.begin() + 1, text.end(),
                   [](unsigned char c) { return std::isxdigit(c) != 0; }))
    return false;
  rgb.clear();
  for (int i = 0; i < 3; ++i) {
    const std::string pair = text.substr(1 + 2 * i, 2);
    // For example, "#FF8000" gives 1.0, 128/255 (about 0.502) and 0.
    rgb.push_back(static_cast<double>(std::strtol(pair.c_str(), nullptr, 16)) / 255.0);
  }
  return true;
}

bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
  // Either case of the separator is accepted. "0x10" fails the width > 0 test.
  const size_t x = text.find_first_of("xX");
  return x != std::string::npos && ParseInt(text.substr(0, x), width) &&
         ParseInt(text.substr(x + 1), height) && width > 0 && height > 0 &&
         width <= kMaxPictureSize && height <= kMaxPictureSize;
}

bool ParsePaper(const std::string& text, std::array<double, 2>& size) {
  std::string lower;
  // Lower-cased first, so "A4", "Letter" and "100x200MM" all match.
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, std::array<double, 2>> named = {
      {"a4", {210.0, 297.0}}, {"a3", {297.0, 420.0}}, {"letter", {215.9, 279.4}}, {"none", {0, 0}}};
  const auto it = named.find(lower);
  if (it != named.end()) {
    size = it->second;
    return true;
  }
  // A size of 0, 0 is reachable only through the name "none", because custom sizes must be at
  // least kMinSheetMm.
  const size_t x = lower.find('x');
  if (x == std::string::npos || lower.size() < 3 || lower.compare(lower.size() - 2, 2, "mm") != 0)
    return false;
  // In "100x200mm" x is at 3 and the size is 9, so the second part is substr(4, 3), which is
  // "200". The min/max test accepts either orientation.
  return ParseReal(lower.substr(0, x), size[0]) &&
         ParseReal(lower.substr(x + 1, lower.size() - x - 3), size[1]) &&
         std::min(size[0], size[1]) >= kMinSheetMm && std::max(size[0], size[1]) <= kMaxSheetMm;
}

bool ParseTag(const std::string& text, TagRequest& tag) {
  // rfind lets the object name contain colons: "a:b:width=2" names object "a:b". A colon at 0
  // would give an empty name.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  tag.object = text.substr(0, colon);
  std::stringstream pairs(text.substr(colon + 1));
  std::string pair;
  while (std::getline(pairs, pair, ',')) {
    const size_t equals = pair.find('=');
    // An empty key fails, as does an empty pair from ",,". An empty value ("width=") is kept. A
    // trailing comma yields no further pair.
    if (equals == std::string::npos || equals == 0) return false;
    tag.values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  // Pairs are appended to any the tag already held, and "OBJ:" alone fails because no pair was
  // read.
  return !tag.values.empty();
}

}  // namespace app
