// The numbers of SVG and PDF drawings: three decimals as printf's "%.3f"
// rounds them, without trailing zeros, and never "-0".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/drawing_files.h"

namespace {

// What the number was made with before: printf, then trimmed.
std::string PrintfNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string number = text;
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

TEST(DrawingNumberTest, WrittenAsPrintfRoundsThem) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},      {-0.0, "0"},          {-0.0004, "0"},         {1.0, "1"},
      {12.5, "12.5"},  {-3.14159, "-3.142"}, {1919.9996, "1920"},    {0.25, "0.25"},
      {1e9, "1000000000"}, {NAN, "0"},       {INFINITY, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::DrawingNumber(c.value), c.text) << c.value;
    EXPECT_EQ(host::DrawingNumber(c.value), PrintfNumber(c.value)) << c.value;
  }
  // Page coordinates of every size, halfway cases among them.
  uint64_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state >> 11) / static_cast<double>(uint64_t{1} << 53);
    const double value = (unit - 0.3) * std::pow(10.0, i % 9 - 2);
    const double halfway = std::round(value * 1000.0) / 1000.0 + 0.0005;
    ASSERT_EQ(host::DrawingNumber(value), PrintfNumber(value)) << value;
    ASSERT_EQ(host::DrawingNumber(halfway), PrintfNumber(halfway)) << halfway;
  }
}

}  // namespace
