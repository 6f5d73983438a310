// The EPS line writer and its 8-bit conversion.
#include "eps/eps_line.h"

namespace {

constexpr char kLineEnd[2] = {'\r', '\n'};
constexpr unsigned char kUnknown = '?';

// The code point of the UTF-8 sequence at `text`, and its byte length in
// `length`; -1 for a malformed sequence (length 1).
int32_t DecodeUtf8(const unsigned char* text, int32_t& length) {
  const unsigned char lead = text[0];
  length = 1;
  if (lead < 0x80) return lead;
  int32_t extra = 0;
  int32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return -1;
  }
  for (int32_t k = 1; k <= extra; ++k) {
    if ((text[k] & 0xC0) != 0x80) return -1;  // also stops at the terminator
    code = (code << 6) | (text[k] & 0x3F);
  }
  length = extra + 1;
  return code;
}

}  // namespace

int32_t ToEightBit(const char* text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  int32_t written = 0;
  while (*in != 0 && written < kMaxEpsLine) {
    int32_t length = 1;
    const int32_t code = DecodeUtf8(in, length);
    // A line break or other control character inside a line would end the
    // comment it stands in and let the rest be read as PostScript.
    const bool fits = code <= 0xFF && (code >= 0x20 || code == '\t');
    out[written++] = static_cast<char>(fits ? code : kUnknown);
    in += length;
  }
  out[written] = '\0';
  return written;
}

int32_t WriteLine(HostFileWriter* file, const String& text, bool newline) {
  if (file == nullptr) return 0;
  char buffer[kMaxEpsLine + 1];
  const int32_t length = ToEightBit(text.Text(), buffer);
  bool ok = file->Write(buffer, length);
  if (newline) ok = file->Write(kLineEnd, sizeof kLineEnd) && ok;
  return ok ? 1 : 0;
}

void AppendLine(Stack<char>& out, const String& text) {
  char buffer[kMaxEpsLine + 1];
  const int32_t length = ToEightBit(text.Text(), buffer);
  out.ReserveGrowing(out.Count() + length + static_cast<int32_t>(sizeof kLineEnd));
  for (int32_t i = 0; i < length; ++i) out.Push(buffer[i]);
  for (const char c : kLineEnd) out.Push(c);
}

String PostScriptText(const String& text) {
  String escaped;
  const char* raw = text.Text();
  int32_t start = 0;
  bool changed = false;
  for (int32_t i = 0; raw[i] != '\0'; ++i) {
    const char c = raw[i];
    const char* replacement = c == '(' ? "\\(" : c == ')' ? "\\)" : c == '\\' ? "\\\\" : nullptr;
    if (replacement == nullptr) continue;
    escaped += text.Sub(start, i - start);
    escaped += String(replacement);
    start = i + 1;
    changed = true;
  }
  if (!changed) return text;
  escaped += text.Sub(start, text.Length() - start);
  return escaped;
}
