/*
 * Builds the program's single table of options and renders it as the --help rows and the README's
 * option table. Each entry holds its names, its value kind and range, and the wording shown when a
 * value is refused. It also names a field of Options or a parse function that fills Options
 * itself, plus its --help and Markdown texts with where each listing places them. MakeTable
 * concatenates the topic groups into a function-local static, so every lookup, listing and
 * generated page reads the same entries in the same order. Rows merges an entry marked as joining
 * the previous one into that row's names.
 */
#include "app/option_table.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/option_values.h"
#include "host/api/vexmark_ids.h"
#include "host/import/triangle_budget.h"
#include "host/runtime.h"

namespace app {
namespace {

// The largest margin, stroke length or tolerance: 100 m (or 100,000
// points), more than any roll a plotter takes.
constexpr double kMaxPaperMm = 100000.0;
// The angle between two faces' normals, which a crease angle is compared
// with, lies between these.
constexpr double kMaxCreaseDegrees = 180.0;
// This is the 0 to 20 that --line-width's help text and range message spell out.
constexpr int32_t kMaxLineWidthPoints = 20;
// The largest --max-triangles: two thousand million, far beyond any memory.
constexpr int32_t kMaxTriangleLimit = 2'000'000'000;
// This is the highest TCP port number; a port of 0 asks for a free one, as --port's text says.
constexpr int32_t kMaxPort = 65535;

// --help's names take this many columns; the text starts after them.
constexpr size_t kHelpNameColumns = 27;

// %g prints whole numbers without a decimal point, so kMaxPaperMm gives "100000" and not
// "100000.000000". Any double that %g prints fits in the 32 bytes.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// "a whole number from 1 to 256": what a count outside its range (or no
// count at all) is not.
std::string CountRange(int32_t most) {
  // Callers use this both for a value that is not a number and for one out of range, so the two
  // errors read the same.
  return "a whole number from 1 to " + std::to_string(most);
}

// "a, b or c"
std::string ChoiceList(const std::vector<Choice>& choices) {
  // The separator before each name is nothing for the first, " or " for the last and ", "
  // otherwise. One name gives just that name, and no names give an empty string.
  std::string list;
  for (size_t k = 0; k < choices.size(); ++k)
    list += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k].name;
  return list;
}

// Each Read function either stores the value in o and returns true, or leaves o as it was and sets
// want to what the value should have been. Success here is read back from want, so want must
// arrive empty. Each accepted -o is appended, so several -o collect in the order given.
bool ReadOutput(const std::string& value, Options& o, std::string& want) {
  if (value.empty())
    want = "a file name";
  else if (value.find('\n') != std::string::npos)
    want = "a file name without line breaks";
  else
    o.outputs.push_back(value);
  return want.empty();
}

bool ReadSize(const std::string& value, Options& o, std::string& want) {
  // Width and height reach o only after ParseSize accepts the whole value.
  int32_t width = 0, height = 0;
  if (!ParseSize(value, width, height)) {
    // The upper bound in the message is taken from kMaxPictureSize, so the message follows that
    // constant.
    want = "a size like 1920x1080 (1 to " + std::to_string(kMaxPictureSize) + " each)";
    return false;
  }
  o.width = width;
  o.height = height;
  return true;
}

bool ReadColour(const std::string& value, Options& o, std::string& want) {
  std::vector<double> rgb;
  if (!ParseColour(value, rgb)) {
    want = "a colour like #FF8000";
    return false;
  }
  // The parsed components replace any line colour stored in o before.
  o.lineColour = rgb;
  return true;
}

bool ReadPaper(const std::string& value, Options& o, std::string& want) {
  // Both sides reach o.paper only after ParsePaper accepts the value.
  std::array<double, 2> size{};
  if (!ParsePaper(value, size)) {
    want = "A4, A3, letter, none or a size like 200x300mm (each side from 10 to 5080 mm)";
    return false;
  }
  o.paper = size;
  return true;
}

bool ReadShard(const std::string& value, Options& o, std::string& want) {
  std::array<int32_t, 2> share{};
  // ParseShare writes its own wording into want, so a failure here adds nothing to want.
  if (!ParseShare(value, share, want)) return false;
  o.shard = share;
  return true;
}

// A Slurm partition's name: one word.
bool ReadPartition(const std::string& value, Options& o, std::string& want) {
  // An empty name is refused, as is a name with a space, tab or newline anywhere in it.
  if (value.empty() || value.find_first_of(" \t\n") != std::string::npos) {
    want = "a partition's name";
    return false;
  }
  o.partition = value;
  return true;
}

// A time limit as sbatch takes it (minutes, MM:SS, HH:MM:SS, D-HH, ...);
// sbatch checks the form itself.
bool ReadTimeLimit(const std::string& value, Options& o, std::string& want) {
  // Only digits, ':' and '-' pass: "1:30:00" and "2-00:00:00" are kept, while "1h" and "" are
  // refused.
  if (value.empty() || value.find_first_not_of("0123456789:-") != std::string::npos) {
    want = "a time limit like 90, 1:30:00 or 2-00:00:00";
    return false;
  }
  o.timeLimit = value;
  return true;
}

bool ReadTag(const std::string& value, Options& o, std::string& want) {
  TagRequest tag;
  if (!ParseTag(value, tag)) {
    want = "OBJECT:key=value,...";
    return false;
  }
  // Tags are appended, so each --tag adds one more request.
  o.tags.push_back(tag);
  return true;
}

// A choice's "is not" line is the list of its names.
std::vector<OptionEntry> WithChoiceLists(std::vector<OptionEntry> table) {
  // Runs over the whole table once it is assembled, and replaces whatever notValid a choice entry
  // was given. For example, --format's becomes "ai, eps, svg, pdf or png".
  for (OptionEntry& entry : table)
    if (entry.kind == ValueKind::kChoice) entry.notValid = ChoiceList(entry.choices);
  return table;
}

// Designated initializers must follow OptionEntry's member order, and members left out keep their
// defaults.
std::vector<OptionEntry> FileOptions() {
  // --output reads its value through ReadOutput, so several -o collect. --format's choices are
  // given only by name. --dpi refuses anything outside 1 to kMaxPngDpi, with one message for both
  // kinds of error.
  return {
      {.name = "--output",
       .shortName = "-o",
       .kind = ValueKind::kFile,
       .valueName = "FILE",
       .parse = ReadOutput,
       .help = "the drawing's file; its suffix chooses the format: .ai,\n"
               ".eps (standalone EPS), .svg, .pdf or .png (frames get\n"
               "-0, -1, ...); several -o write the drawing in each;\n"
               "-o - writes one frame to stdout as --format says",
       .markdown =
           "the drawing; its suffix chooses the format: `.eps` is a standalone EPS file that any "
           "PostScript reader draws (Ghostscript, `ps2pdf -dEPSCrop`, page-layout programs); "
           "`.svg` is SVG 1.1 with the picture size as its view box, its width and height in "
           "points (millimetres on a `--paper` sheet), and one layer per kind of line and colour "
           "(Inkscape and plotter tools show them as layers); `.pdf` is a compressed vector PDF "
           "of one page with the same layers as optional content; `.png` is an antialiased "
           "picture on white that records its `--dpi`; any other name gets the "
           "suffix `.ai`. A frame range writes `FILE-0.ai`, `FILE-1.ai`, ... (or `.eps`, `.svg`, "
           "`.pdf`, `.png`). Several `-o` write the same drawing to each file (the drawing is "
           "made once per frame). Without `-o` the drawing goes beside the scene, named after it "
           "(`scene.gltf` gives `scene.ai`), unless the scene stored output files of its own. "
           "`-o -` writes one frame's drawing to standard output in the format `--format` names "
           "(`.ai` without it): `vexmark scene.gltf --format svg -o - \\| rsvg-convert ...`"},
      {.name = "--format",
       .kind = ValueKind::kChoice,
       .valueName = "FORMAT",
       .choices = {{"ai"}, {"eps"}, {"svg"}, {"pdf"}, {"png"}},
       .field = &Options::format,
       .help = "ai, eps, svg, pdf or png: the suffix of the -o file (with\n"
               "several -o, of those without a drawing suffix)",
       .markdown = "`ai`, `eps`, `svg`, `pdf` or `png`: replaces the suffix of the `-o` file (or "
                   "of the stored or proposed name); with several `-o`, it is the suffix of those "
                   "that name no format"},
      {.name = "--dpi",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 1,
       .most = kMaxPngDpi,
       .notValid = CountRange(kMaxPngDpi),
       .outOfRange = CountRange(kMaxPngDpi),
       .field = &Options::dpi,
       .gadget = kGadgetPngDpi,
       .help = "dots per inch of PNG pictures (72: a pixel per point)",
       .markdown = "PNG pictures at N dots per inch (1 to " + std::to_string(kMaxPngDpi) +
                   "; 72, the default, is one pixel per point of the picture size); a picture "
                   "over 32767 pixels a side, the format's limit, is refused before the export"},
  };
}

std::vector<OptionEntry> FrameOptions() {
  // --style's least and most bracket the constants its choices map to. --to joins --from in both
  // listings, while --fps joins them only in the README, where --from's text explains the rate.
  // --preset likewise joins --size only in the README. --from and --to take any int32, so they
  // give no out-of-range wording.
  return {
      {.name = "--style",
       .kind = ValueKind::kChoice,
       .valueName = "STYLE",
       .least = kStyleAllEdges,
       .most = kStyleFilled,
       .choices = {{"edges", kStyleAllEdges},
                   {"visible", kStyleVisibleEdges},
                   {"lines", kStyleEdgeLines},
                   {"filled", kStyleFilled}},
       .field = &Options::style,
       .gadget = kGadgetStyle,
       .help = "edges, visible, lines or filled",
       .markdown = "`edges` (all drawn edges), `visible` (visible edges), `lines` (colour-region "
                   "lines and creases) or `filled` (filled colour regions)"},
      {.name = "--from",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = INT32_MIN,
       .most = INT32_MAX,
       .notValid = "a whole number",
       .field = &Options::fromFrame,
       .gadget = kGadgetFromFrame,
       .help = "the frame range in the scene's frames",
       .markdown = "the frame range in the scene's frames, and the exported frames per second: "
                   "12 unless set (or stored in the scene), whatever the scene's own rate, so "
                   "`--from 0 --to 3` on a 24 fps scene writes 2 files; the program says how "
                   "many drawings a range gives"},
      {.name = "--to",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = INT32_MIN,
       .most = INT32_MAX,
       .notValid = "a whole number",
       .field = &Options::toFrame,
       .gadget = kGadgetToFrame,
       .helpRow = Row::kJoinsPrevious,
       .markdownRow = Row::kJoinsPrevious},
      {.name = "--fps",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 1,
       .most = INT32_MAX,
       .notValid = "a whole number",
       .outOfRange = "at least 1",
       .field = &Options::fps,
       .gadget = kGadgetFrameRate,
       .help = "exported frames per second (12 unless set, whatever\n"
               "the scene's own rate)",
       .markdownRow = Row::kJoinsPrevious},
      {.name = "--size",
       .kind = ValueKind::kText,
       .valueName = "WxH",
       .parse = ReadSize,
       .help = "the picture size in pixels",
       .markdown = "the picture size; `--preset` takes one of the dialog's listed sizes"},
      {.name = "--preset",
       .kind = ValueKind::kText,
       .valueName = "WxH",
       .field = &Options::preset,
       .help = "one of the listed picture sizes (see the dialog)",
       .markdownRow = Row::kJoinsPrevious},
      {.name = "--render-settings",
       .field = &Options::renderSettings,
       .help = "take range, rate, size and file from the scene",
       .markdown = "take range, rate, size and output file from the scene's render settings"},
      {.name = "--back-faces",
       .kind = ValueKind::kChoice,
       .valueName = "drop|keep",
       .choices = {{"drop", kBackFacesDrop}, {"keep", kBackFacesKeep}},
       .field = &Options::backFaces,
       .gadget = kGadgetBackFaces,
       .help = "what happens to faces turned away from the camera",
       .markdown = "faces turned away from the camera are dropped, or kept and turned round"},
  };
}

std::vector<OptionEntry> LineOptions() {
  // --outline's README text covers the crease switch and crease angle that join its row, and
  // --line-color's text covers --brightness, which joins it. --crease-angle takes any number from
  // 0 to kMaxCreaseDegrees, while --line-width takes only whole points from 0 to
  // kMaxLineWidthPoints.
  return {
      {.name = "--outline",
       .kind = ValueKind::kSwitch,
       .valueName = "on|off",
       .notValid = "on or off",
       .field = &Options::outline,
       .gadget = kGadgetOutline,
       .help = "outline (silhouette) lines",
       .markdown = "which lines are drawn (the crease angle from 0 to 180 degrees)"},
      {.name = "--crease",
       .kind = ValueKind::kSwitch,
       .valueName = "on|off",
       .notValid = "on or off",
       .field = &Options::crease,
       .gadget = kGadgetCrease,
       .help = "crease lines",
       .markdownRow = Row::kJoinsPrevious},
      {.name = "--crease-angle",
       .kind = ValueKind::kNumber,
       .valueName = "DEG",
       .least = 0,
       .most = kMaxCreaseDegrees,
       .notValid = "a number",
       .outOfRange = "an angle from 0 to 180 degrees",
       .field = &Options::creaseAngle,
       .gadget = kGadgetCreaseAngle,
       .help = "the angle above which an edge is a crease, 0 to 180",
       .markdownRow = Row::kJoinsPrevious},
      {.name = "--line-width",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 0,
       .most = kMaxLineWidthPoints,
       .notValid = "a whole number",
       .outOfRange = "between 0 and 20",
       .field = &Options::lineWidth,
       .gadget = kGadgetLineWidth,
       .help = "line width in points, 0 to 20 (0: the thinnest)",
       .markdown = "the line width in points, 0 to 20 (width 0 is the thinnest line)"},
      {.name = "--flat-edges",
       .kind = ValueKind::kSwitch,
       .valueName = "on|off",
       .notValid = "on or off",
       .field = &Options::flatEdges,
       .gadget = kGadgetFlatEdges,
       .help = "hide edges between faces that are nearly flat (normals within about 10 "
               "degrees; --crease-angle does not change this)",
       .markdown = "`on` hides the edges between faces that are nearly flat: their normals "
                   "differ by less than about 10 degrees (a cosine over 0.985), a fixed rule "
                   "that `--crease-angle` does not change"},
      {.name = "--contours",
       .kind = ValueKind::kChoice,
       .valueName = "mesh|smooth",
       .choices = {{"mesh", kContoursMesh}, {"smooth", kContoursSmooth}},
       .field = &Options::contours,
       .gadget = kGadgetContours,
       .help = "outline of the lines style: the mesh's edges, or\n"
               "smooth curves from the vertex normals (dense scans)",
       .markdown = "the outline in the `lines` style: `mesh` (default) draws the mesh's edges, "
                   "`smooth` the contour of the smooth surface the vertex normals describe "
                   "(computed from the welded mesh, split at the crease angle), for dense "
                   "scans"},
      {.name = "--hidden",
       .kind = ValueKind::kChoice,
       .valueName = "off|dashed|grey",
       .choices = {{"off", kHiddenLinesOff},
                   {"dashed", kHiddenLinesDashed},
                   {"grey", kHiddenLinesGrey}},
       .field = &Options::hiddenLines,
       .gadget = kGadgetHiddenLines,
       .help = "hidden edges: left out, dashed or grey",
       .markdown = "the edges that hidden surfaces cover (with back faces, as `--style edges` "
                   "draws them with `--back-faces keep`): `off`, the default, leaves them out; "
                   "`dashed` draws them dashed, and `grey` in a lighter shade of the line "
                   "colour, in a layer of their own (`hidden`) in the `visible`, `lines` and "
                   "`filled` styles"},
      {.name = "--line-color",
       .kind = ValueKind::kText,
       .valueName = "#RRGGBB",
       .parse = ReadColour,
       .help = "line colour",
       .markdown = "how lines look: their colour, and its brightness from 0 to 1"},
      {.name = "--brightness",
       .kind = ValueKind::kNumber,
       .valueName = "F",
       .least = 0,
       .most = 1,
       .notValid = "a number",
       .outOfRange = "between 0 and 1",
       .field = &Options::brightness,
       .help = "brightness of the line colour, 0 to 1",
       .markdownRow = Row::kJoinsPrevious},
  };
}

// A length on paper from 0 to kMaxPaperMm.
OptionEntry PaperLength(std::string name, std::string valueName,
                        std::optional<double> Options::*field, int32_t gadget, std::string help,
                        std::string markdown) {
  // One message, "a number from 0 to 100000", serves both errors.
  const std::string range = "a number from 0 to " + Number(kMaxPaperMm);
  // The strings are taken by value, so each one can be moved into the entry.
  return {.name = std::move(name),
          .kind = ValueKind::kNumber,
          .valueName = std::move(valueName),
          .least = 0,
          .most = kMaxPaperMm,
          .notValid = range,
          .outOfRange = range,
          .field = field,
          .gadget = gadget,
          .help = std::move(help),
          .markdown = std::move(markdown)};
}

std::vector<OptionEntry> PlotterOptions() {
  // --plotter is the table's only optional switch, and the bash completion lets an option word
  // through after it. The other three lengths come from PaperLength and share its range and
  // wording.
  return {
      {.name = "--plotter",
       .kind = ValueKind::kOptionalSwitch,
       .valueName = "[on|off]",
       .notValid = "on or off",
       .field = &Options::plotter,
       .gadget = kGadgetPlotter,
       .help = "paths for a pen plotter: strokes only, each piece of\n"
               "line once, chained into long paths in a short order",
       .markdown = "paths for a pen plotter (see [Plotting](#plotting)); alone it means `on`"},
      PaperLength("--min-length", "PT", &Options::minLength, kGadgetMinStrokeLength,
                  "plotter: drop strokes shorter than this (default 0.5)",
                  "with `--plotter`: strokes shorter than this are dropped (default 0.5 points)"),
      PaperLength("--simplify", "PT", &Options::simplify, kGadgetSimplify,
                  "plotter: drop points closer than this to the line\n"
                  "through their neighbours (default 0: keep all)",
                  "with `--plotter`: points closer than this to the line through their "
                  "neighbours are dropped, never a junction or an end (default 0: none)"),
      {.name = "--paper",
       .kind = ValueKind::kText,
       .valueName = "SIZE",
       .parse = ReadPaper,
       .help = "A4, A3, letter, WxHmm (portrait) or none: scale and\n"
               "centre the picture on that sheet, turned to landscape\n"
               "when the picture is wider than tall",
       .markdown = "`A4`, `A3`, `letter`, `WxHmm` or `none`: the page becomes this sheet "
                   "(portrait sizes; turned to landscape when the picture is wider than tall) and "
                   "the picture is scaled to fit inside the margins and centred (each side 10 to "
                   "5080 mm, the largest PDF page); `none`: the page is the picture, as without "
                   "it"},
      PaperLength("--margin", "MM", &Options::margin, kGadgetPaperMargin,
                  "the sheet's empty border (default 10)",
                  "the sheet's empty border (default 10 mm)"),
  };
}

std::vector<OptionEntry> SceneOptions() {
  // --tag goes through ReadTag, which appends, so it may be given many times. --save-scene is a
  // file value, so the bash completion proposes file names after it.
  return {
      {.name = "--camera",
       .kind = ValueKind::kText,
       .valueName = "NAME",
       .field = &Options::camera,
       .help = "look through this camera of the scene",
       .markdown = "look through another camera of the scene (perspective, or parallel: an "
                   "orthographic camera shows its stored width at every depth)"},
      {.name = "--tag",
       .kind = ValueKind::kText,
       .valueName = "OBJECT:key=value,...",
       .parse = ReadTag,
       .help = "set an export tag on an object and its children;\n"
               "keys: outline, crease, angle, width, flat, contours,\n"
               "hidden, color, brightness",
       .markdown = "export tag on an object and everything below it (keys `outline`, `crease`, "
                   "`angle`, `width`, `flat`, `contours` (`mesh` or `smooth`), `hidden`, "
                   "`color`, `brightness`)"},
      {.name = "--save-scene",
       .kind = ValueKind::kFile,
       .valueName = "FILE",
       .field = &Options::saveScene,
       .help = "save the scene with its export settings (.vxm)",
       .markdown = "save the scene with the export settings and tags as `.vxm`"},
  };
}

// A frame range split over several runs, and `vexmark farm`, which runs
// them as a Slurm job array.
std::vector<OptionEntry> FarmOptions() {
  // One wording, a whole number from 1 to kMaxExportFrames, covers a task count that is not a
  // number and one that is out of range. The same bound is the most --tasks accepts.
  const std::string tasks = CountRange(static_cast<int32_t>(kMaxExportFrames));
  // --time joins --partition's row in the README, where --partition's text covers both. --shard,
  // --partition and --time are read by their own parse functions, while --frame-list, --tasks,
  // --wait and --resume name fields of Options.
  return {
      {.name = "--shard",
       .kind = ValueKind::kText,
       .valueName = "K/N",
       .parse = ReadShard,
       .help = "write only share K (0 to N-1) of N of the frame range:\n"
               "frames K, K+N, K+2N, ..., under the range's file names",
       .markdown = "write only share K (0 to N-1) of N of the frame range: frames K, K+N, K+2N, "
                   "... (interleaved, so that shares of an animation whose cost changes over "
                   "time stay even); each file has the range's name and the same bytes a single "
                   "run writes, so shares written on different machines land side by side"},
      {.name = "--frame-list",
       .kind = ValueKind::kFile,
       .valueName = "FILE",
       .field = &Options::frameList,
       .help = "write only the frames whose indexes (from 0, as in the\n"
               "file names) FILE lists, one a line; --shard splits them",
       .markdown = "write only the frames whose indexes (from 0, as in the file names) `FILE` "
                   "lists, one a line; with `--shard` the share is taken of these "
                   "(`farm --resume` writes such a list)"},
      {.name = "--tasks",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 1,
       .most = static_cast<double>(kMaxExportFrames),
       .notValid = tasks,
       .outOfRange = tasks,
       .field = &Options::tasks,
       .help = "farm: array tasks, each writing --shard K/N",
       .markdown = "`farm`: the job array's tasks; task K writes `--shard K/N` (see "
                   "[Frame farms](#frame-farms))"},
      {.name = "--partition",
       .kind = ValueKind::kText,
       .valueName = "P",
       .parse = ReadPartition,
       .help = "farm: the Slurm partition",
       .markdown = "`farm`: the Slurm partition and each task's time limit (`90`, `1:30:00`, "
                   "`2-00:00:00`), passed to `sbatch`"},
      {.name = "--time",
       .kind = ValueKind::kText,
       .valueName = "LIMIT",
       .parse = ReadTimeLimit,
       .help = "farm: each task's time limit (90, 1:30:00, 2-00:00:00)",
       .markdownRow = Row::kJoinsPrevious},
      {.name = "--wait",
       .field = &Options::wait,
       .help = "farm: follow the job until it ends, then list the\n"
               "frames not written with their tasks' logs",
       .markdown = "`farm`: follow the job (frames written, tasks running, pending, failed) until "
                   "it ends, then list each frame not written with its task's log; the status is "
                   "0 only when every frame is there. Ctrl-C stops following and leaves the job "
                   "running"},
      {.name = "--resume",
       .field = &Options::resume,
       .help = "farm: only the frames whose files are missing",
       .markdown = "`farm`: submit only the frames whose files are missing (a file that is there "
                   "is whole: drawings are written under a temporary name and put in place when "
                   "complete), shared evenly among the tasks"},
  };
}

// The studio's server: its port and the browser.
std::vector<OptionEntry> StudioOptions() {
  // The same message serves a port that is not a number and one outside 0 to 65535.
  const std::string port = "a port from 0 to " + std::to_string(kMaxPort);
  return {
      {.name = "--port",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 0,
       .most = kMaxPort,
       .notValid = port,
       .outOfRange = port,
       .field = &Options::port,
       .help = "studio: serve on this port of 127.0.0.1 (default 0:\na free one)",
       .markdown = "`studio`: serve the page on this port of 127.0.0.1 (default 0: a free one)"},
      {.name = "--open",
       .field = &Options::open,
       .help = "studio: open the page in the desktop's browser",
       .markdown = "`studio`: open the page in the desktop's browser (`xdg-open`)"},
  };
}

std::vector<OptionEntry> ProgramOptions() {
  // Both limits are turned into text once, so the help and Markdown texts quote the same values
  // that the range checks use.
  const std::string maxThreads = std::to_string(host::kMaxThreads);
  // The default triangle limit is written with GroupedDigits and used in both texts.
  const std::string defaultTriangles =
      host::import::GroupedDigits(host::import::kDefaultMaxTriangles);
  // -y and -h are aliases, not short names: FindOption accepts them, but NamesOf and the
  // completion's option list show only the name and the short name. --help appears only in the
  // --help listing, and --version joins the row before it there. The three page flags are in
  // neither listing, so the man page and the completion leave them out as well.
  return {
      {.name = "--threads",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 1,
       .most = host::kMaxThreads,
       .notValid = CountRange(host::kMaxThreads),
       .outOfRange = CountRange(host::kMaxThreads),
       .field = &Options::threads,
       .help = "threads for the export's parallel work, 1 to " + maxThreads +
               "\n(default: VEXMARK_THREADS, else every hardware thread)",
       .markdown = "threads for the capture, the visible-fragment pass and the lines, 1 to " +
                   maxThreads +
                   " (default: the `VEXMARK_THREADS` variable, else every hardware thread); the "
                   "drawing is the same for any number"},
      {.name = "--max-triangles",
       .kind = ValueKind::kWholeNumber,
       .valueName = "N",
       .least = 1,
       .most = kMaxTriangleLimit,
       .notValid = CountRange(kMaxTriangleLimit),
       .outOfRange = CountRange(kMaxTriangleLimit),
       .field = &Options::maxTriangles,
       .help = "refuse scenes that expand to more triangles (default\n" + defaultTriangles +
               ", about 4 GB at the export's peak)",
       .markdown = "refuse a scene that expands to more than N triangles (each node's meshes "
                   "counted as often as nodes place them, a quadrangle as two), before its "
                   "triangles are built; default " +
                   defaultTriangles +
                   ", about 4 GB at the export's peak for one large mesh (scenes of many small "
                   "objects take more per triangle). The importer's own memory is bounded to "
                   "match"},
      {.name = "--yes",
       .alias = "-y",
       .field = &Options::yes,
       .help = "replace an existing file without asking",
       .markdown = "replace existing files without asking"},
      {.name = "--quiet",
       .shortName = "-q",
       .field = &Options::quiet,
       .help = "no progress display",
       .markdown = "no progress display, no list of written files, and the importer's warnings "
                   "counted in one line"},
      {.name = "--timings",
       .field = &Options::timings,
       .help = "after the export, one line a stage on stderr:\n"
               "vexmark: timing: STAGE SECONDS s\n"
               "(studio: after each drawing)",
       .markdown = "after the export, one line a stage on stderr with its wall time, "
                   "`vexmark: timing: STAGE SECONDS s`, the seconds to three places: `import`, "
                   "then `capture`, `occlusion pass`, `visible fragments`, `lines`, `drawing` "
                   "and `output`, each added up over the frames (a stage that did not run has no "
                   "line); `studio`: after each drawing of the preview, the stages the drawing "
                   "ran, then `svg`"},
      {.name = "--help", .alias = "-h", .field = &Options::help, .markdownRow = Row::kHidden},
      {.name = "--version",
       .field = &Options::version,
       .helpRow = Row::kJoinsPrevious,
       .markdownRow = Row::kHidden},
      // For the developers: prints the README's option table, which a test
      // compares with the README.
      {.name = "--markdown-options",
       .field = &Options::markdownOptions,
       .helpRow = Row::kHidden,
       .markdownRow = Row::kHidden},
      // For the install: the manual page and the bash completion script.
      {.name = "--man-page",
       .field = &Options::manPage,
       .helpRow = Row::kHidden,
       .markdownRow = Row::kHidden},
      {.name = "--bash-completion",
       .field = &Options::bashCompletion,
       .helpRow = Row::kHidden,
       .markdownRow = Row::kHidden},
  };
}

// The order of the groups is the order of every listing.
std::vector<OptionEntry> MakeTable() {
  std::vector<OptionEntry> table;
  for (auto part : {FileOptions, FrameOptions, LineOptions, PlotterOptions, SceneOptions,
                    FarmOptions, StudioOptions, ProgramOptions})
    for (OptionEntry& entry : part()) table.push_back(std::move(entry));
  // Choice lists are filled in only once every group is in the table.
  return WithChoiceLists(std::move(table));
}

// The names of one entry as a listing shows them: "-o, --output FILE".
std::string NamesOf(const OptionEntry& entry, const char* quote) {
  // Each name is quoted on its own. A backtick gives "`-o`, `--output FILE`" and an empty quote
  // gives "-o, --output FILE". Aliases are never shown.
  const std::string q = quote;
  std::string names = entry.shortName.empty() ? "" : q + entry.shortName + q + ", ";
  return names + q + entry.name + (entry.valueName.empty() ? "" : " " + entry.valueName) + q;
}

// The entries as rows: the names of each row's entries and the row's text.
template <class Text, class Place>
std::vector<std::pair<std::string, std::string>> Rows(const char* quote, Text text, Place place) {
  // An entry whose place is kJoinsPrevious appends its names to the last row, and its own text is
  // ignored. If no row exists yet, it opens one with its own text. Hidden entries are skipped, so
  // a joined entry attaches to the last row that is shown.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const OptionEntry& entry : OptionTable()) {
    if (place(entry) == Row::kHidden) continue;
    if (place(entry) == Row::kJoinsPrevious && !rows.empty())
      rows.back().first += ", " + NamesOf(entry, quote);
    else
      rows.emplace_back(NamesOf(entry, quote), text(entry));
  }
  return rows;
}

}  // namespace

const std::vector<OptionEntry>& OptionTable() {
  // A function-local static is built on the first call; C++ guarantees a single initialisation
  // even across threads. It is kept for the program's whole life, so the returned reference and
  // FindOption's pointers stay valid.
  static const std::vector<OptionEntry> table = MakeTable();
  return table;
}

const OptionEntry* FindOption(const std::string& arg) {
  // Without this check, an empty argument would match --output, whose alias is empty.
  if (arg.empty()) return nullptr;
  // The first entry, in table order, whose name, short name or alias equals arg is returned.
  for (const OptionEntry& entry : OptionTable())
    if (arg == entry.name || arg == entry.shortName || arg == entry.alias) return &entry;
  return nullptr;
}

std::string HelpOptionRows() {
  std::string text;
  // --help uses each entry's help text and helpRow, with no quoting around the names.
  const auto rows = Rows(
      "", [](const OptionEntry& s) { return s.help; },
      [](const OptionEntry& s) { return s.helpRow; });
  for (const auto& [names, help] : rows) {
    std::string line = "  " + names;
    // Names are padded to column 27, or to two spaces past their end when they are longer. "
    // --dpi N" (9 characters) pads to 27, and "  --tag OBJECT:key=value,..." (28) pads to 30. A
    // row without text gets no padding.
    if (!help.empty()) line.resize(std::max(line.size() + 2, kHelpNameColumns), ' ');
    // Each further line of the text starts in the text's column.
    for (const char c : help)
      line += c == '\n' ? "\n" + std::string(kHelpNameColumns, ' ') : std::string(1, c);
    text += line + "\n";
  }
  return text;
}

std::string MarkdownOptionTable() {
  // The table starts with a header row and an alignment row.
  std::string table = "| option | meaning |\n|---|---|\n";
  const auto rows = Rows(
      "`", [](const OptionEntry& s) { return s.markdown; },
      [](const OptionEntry& s) { return s.markdownRow; });
  for (const auto& [names, meaning] : rows) {
    std::string escaped;  // a | inside a cell would end it
    // Only the names are escaped, since they carry bars such as on|off. The Markdown texts already
    // write \| where they need a bar, and Roff turns that back into | for the man page.
    for (const char c : names) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    table += "| " + escaped + " | " + meaning + " |\n";
  }
  return table;
}

}  // namespace app
