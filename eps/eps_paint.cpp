// Paint and path lines of the EPS body.
#include "eps/eps_paint.h"

#include <cmath>

#include "core/export_settings.h"
#include "core/parallel_ranges.h"
#include "eps/eps_line.h"

namespace {

constexpr double kColourDivisor = 255.0;
// A compound path's paths are written in batches of this many: the text of
// a batch is made on the host's threads, in ranges of at least
// kFewestPathsPerRange paths, and written in order, so the file is the same
// for any number of threads and holds at most one batch's text at a time.
constexpr int32_t kPathsPerBatch = 4096;
constexpr int32_t kFewestPathsPerRange = 64;

bool Fills(uint32_t kind) {
  return (kind & kFillKind) != 0;
}
bool Strokes(uint32_t kind) {
  return (kind & kLineKinds) != 0;
}

int32_t WriteColour(HostFileWriter* file, PageColour colour, const char* operatorName) {
  const String text = FormatColourComponent(colour.r) + " " + FormatColourComponent(colour.g) +
                      " " + FormatColourComponent(colour.b) + " " + operatorName;
  return WriteLine(file, text, true);
}

String PointLine(const EpsPage& page, const Vector3d& p, const char* operatorName) {
  const double flippedY = static_cast<double>(page.drawing.height) - p.y;
  return FormatCoordinate(p.x) + " " + FormatCoordinate(flippedY) + " " + operatorName;
}

bool AnyPoints(const Stack<EpsPath>& paths) {
  for (int32_t i = 0; i < paths.Count(); ++i) {
    if (!paths[i].points.Empty()) return true;
  }
  return false;
}

}  // namespace

String FormatCoordinate(double value) {
  return String::FromReal(static_cast<float>(value), -1, -1, false, '0');
}

void AppendCoordinate(Stack<char>& out, double value) {
  // The host's default form of a single-precision value: six fractional
  // digits, halves away from zero, trailing zeros and a bare point dropped,
  // no sign on a zero; NaN and infinities as 0. Below 2^52 millionths the
  // rounding is exact in a double; larger values go through the host.
  constexpr double kMillionths = 1000000.0;
  constexpr double kExactUpTo = 4503599627370496.0;  // 2^52
  const double single = static_cast<float>(value);
  const double scaled = std::fabs(single) * kMillionths;
  if (!std::isfinite(single)) {
    out.Push('0');
    return;
  }
  if (!(scaled < kExactUpTo)) {
    const String text = FormatCoordinate(value);
    for (const char* c = text.Text(); *c != '\0'; ++c) out.Push(*c);
    return;
  }
  const auto units = static_cast<uint64_t>(std::floor(scaled + 0.5));
  uint64_t whole = units / 1000000u;
  uint64_t fraction = units % 1000000u;
  char text[32];
  char* end = text + sizeof text;
  char* at = end;
  if (fraction != 0) {
    int32_t digits = 6;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    for (int32_t i = 0; i < digits; ++i) {
      *--at = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--at = '.';
  }
  do {
    *--at = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (std::signbit(single) && units != 0) *--at = '-';
  out.ReserveGrowing(out.Count() + static_cast<int32_t>(end - at));
  for (; at < end; ++at) out.Push(*at);
}

String FormatColourComponent(uint8_t byte) {
  const float fraction = static_cast<float>(byte / kColourDivisor);
  return String::FromReal(fraction, 1, 5, false, '0');
}

int32_t WriteFillColour(const EpsPage&, HostFileWriter* file, PageColour colour) {
  return WriteColour(file, colour, "Xa");
}

int32_t WriteStrokeColour(const EpsPage&, HostFileWriter* file, PageColour colour) {
  return WriteColour(file, colour, "XA");
}

int32_t WriteLineWidth(const EpsPage&, HostFileWriter* file, int32_t width) {
  const double points = width > 1 ? width / double{kTwentiethsPerPoint} : 0.0;
  return WriteLine(file, FormatCoordinate(points) + " w", true);
}

namespace {

const char* PaintOperator(const PathPaint& element) {
  return Fills(element.kind) ? (Strokes(element.kind) ? "b" : "f") : "S";
}

// The line of one point, as WritePath writes it: x, y flipped by the page
// height, the operator, CR LF.
void AppendPointLine(const EpsPage& page, Stack<char>& out, const Vector3d& p, char operatorName) {
  AppendCoordinate(out, p.x);
  out.Push(' ');
  AppendCoordinate(out, static_cast<double>(page.drawing.height) - p.y);
  out.Push(' ');
  out.Push(operatorName);
  out.Push('\r');
  out.Push('\n');
}

// The lines of one path, as WritePath writes them.
void AppendPath(const EpsPage& page, Stack<char>& out, const EpsPath& path,
                const PathPaint& element) {
  const Stack<Vector3d>& points = path.points;
  if (points.Empty()) return;
  AppendPointLine(page, out, points[0], 'm');
  for (int32_t i = 1; i < points.Count(); ++i) AppendPointLine(page, out, points[i], 'l');
  AppendLine(out, String(PaintOperator(element)));
}

// Writes paths first..first+count-1, their text made in ranges on the host's
// threads. False when memory ran out; then nothing is written.
bool WritePathBatch(const EpsPage& page, HostFileWriter* file, const Stack<EpsPath>& paths,
                    const PathPaint& element, int32_t first, int32_t count) {
  Stack<Stack<char>> texts;
  if (texts.SetCount(RangeCount(count, kFewestPathsPerRange)) != 0) return false;
  auto make = [&](int32_t r, int32_t begin, int32_t end, ExportJob&) {
    for (int32_t i = begin; i < end && MemoryErrorFlag::Test() == 0; ++i)
      AppendPath(page, texts[r], paths[first + i], element);
    return MemoryErrorFlag::Test() == 0;
  };
  ExportJob alone;
  if (!RunRanges(count, page.job != nullptr ? *page.job : alone, make, kFewestPathsPerRange))
    return false;
  for (int32_t r = 0; r < texts.Count(); ++r) {
    if (!texts[r].Empty()) file->Write(texts[r].Items(), texts[r].Count());
  }
  return true;
}

}  // namespace

int32_t WritePath(const EpsPage& page, HostFileWriter* file, const EpsPath& path,
                  const PathPaint& element) {
  const Stack<Vector3d>& points = path.points;
  if (points.Empty()) return 1;
  WriteLine(file, PointLine(page, points[0], "m"), true);
  for (int32_t i = 1; i < points.Count(); ++i)
    WriteLine(file, PointLine(page, points[i], "l"), true);
  WriteLine(file, PaintOperator(element), true);
  return 1;
}

namespace {

// The dash pattern operator of the group: none, or dash and gap in points.
String DashLine(const PathPaint& element) {
  double dash = 0.0;
  double gap = 0.0;
  DashOf(element, dash, gap);
  if (dash <= 0.0) return String("[] 0 d");
  return String("[") + FormatCoordinate(dash) + " " + FormatCoordinate(gap) + "] 0 d";
}

}  // namespace

int32_t WritePathGroup(const EpsPage& page, HostFileWriter* file, const Stack<EpsPath>& paths,
                       const PathPaint& element) {
  if (!AnyPoints(paths)) return 1;
  WriteLine(file, "*u", true);
  WriteLine(file, "0 XR", true);
  WriteLine(file, DashLine(element), true);
  if (Fills(element.kind)) WriteFillColour(page, file, element.colour);
  if (Strokes(element.kind)) {
    WriteStrokeColour(page, file, element.lineColour);
    WriteLineWidth(page, file, element.lineWidth);
  }
  for (int32_t first = 0; first < paths.Count(); first += kPathsPerBatch) {
    const int32_t count =
        paths.Count() - first < kPathsPerBatch ? paths.Count() - first : kPathsPerBatch;
    if (file == nullptr || !WritePathBatch(page, file, paths, element, first, count)) break;
  }
  WriteLine(file, "*U", true);
  return 1;
}
