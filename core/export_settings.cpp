// The derivation of the packed line colour and the line-width range.
#include "core/export_settings.h"

void DeriveLineColour(LineStyle& s) {
  s.lineColourScaled.r = s.lineColour.r * s.lineBrightness;
  s.lineColourScaled.g = s.lineColour.g * s.lineBrightness;
  s.lineColourScaled.b = s.lineColour.b * s.lineBrightness;
  // The packed colour comes from the scaled colour, so this must follow any change to the colour
  // or the brightness.
  s.linePageColour = PageColourOf(s.lineColourScaled);
}

int32_t ClampLineWidth(int32_t width) {
  if (width < 0) return 0;
  if (width > kMaxLineWidth) return kMaxLineWidth;
  return width;
}

bool NextListedFrame(const String& list, int32_t& from, int32_t& frame) {
  const char* text = list.Text();
  const int32_t length = list.Length();
  while (from < length && text[from] == ',') ++from;
  int64_t value = 0;
  int32_t digits = 0;
  for (; from < length && text[from] >= '0' && text[from] <= '9'; ++from, ++digits) {
    value = value * 10 + (text[from] - '0');
    // The running value is kept in 64 bits, so a number past INT32_MAX is caught before it could
    // wrap.
    if (value > INT32_MAX) return false;
  }
  // With no digits this is the end of the list or a bad character; after the digits only a comma
  // or the end may follow.
  if (digits == 0 || (from < length && text[from] != ',')) return false;
  frame = static_cast<int32_t>(value);
  return true;
}

bool NextListedFile(const String& list, int32_t& from, String& name) {
  while (from < list.Length()) {
    int32_t end = list.FindChar('\n', from);
    if (end < 0) end = list.Length();
    const int32_t start = from;
    // The position moves past the line break even for an empty line, so empty lines are skipped
    // and the loop goes on.
    from = end + 1;
    if (end > start) {
      name = list.Sub(start, end - start);
      return true;
    }
  }
  return false;
}

int32_t ValidHiddenLines(int32_t mode) {
  const bool known =
      mode == kHiddenLinesOff || mode == kHiddenLinesDashed || mode == kHiddenLinesGrey;
  // Any unknown value falls back to no hidden lines.
  return known ? mode : kHiddenLinesOff;
}
