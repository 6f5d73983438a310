/*
 * Writes one frame's drawing to its file, either as an EPS document or, for the SVG, PDF and PNG
 * suffixes, by handing the host a flat description that the host draws itself. HostDescription
 * flattens the drawing into three host arrays: one record per part, one per path, and one
 * interleaved x,y array of doubles. Each part points into the shared path array and each path into
 * the shared coordinate array. WriteDrawingFile picks the route from the file-name suffix. The
 * contents callbacks get a FileContext through a void pointer, so that context must outlive the
 * WriteFrameFile call that uses it.
 */
#include "output/drawing_file.h"

#include "core/export_settings.h"
#include "eps/eps_document.h"

namespace {

// A page colour as the host's description carries it: RGBA bytes.
void ToWireColour(PageColour colour, uint8_t (&rgba)[4]) {
  // The bytes are copied in r, g, b, a order.
  rgba[0] = colour.r;
  rgba[1] = colour.g;
  rgba[2] = colour.b;
  rgba[3] = colour.a;
}

// The drawing as the host's plain description; its arrays live as long as
// this record.
class HostDescription {
 public:
  // When Make returned early, some arrays were never allocated and keep their null initial values.
  ~HostDescription() {
    HostDeleteArray(parts_);
    HostDeleteArray(paths_);
    HostDeleteArray(xy_);
  }

  // False when memory ran out or the drawing is too large to describe.
  bool Make(const Drawing& drawing, double pixelsPerPoint) {
    const Stack<DrawingPart>& parts = drawing.parts;
    // The totals are counted in 64 bits before anything is allocated, so the cap checks below
    // cannot overflow.
    int64_t pathCount = 0;
    int64_t pointCount = 0;
    for (int32_t i = 0; i < parts.Count(); ++i) {
      pathCount += parts[i].paths.Count();
      for (int32_t p = 0; p < parts[i].paths.Count(); ++p)
        pointCount += parts[i].paths[p].points.Count();
    }
    // Points are capped at half the limit because the coordinate array holds two doubles per
    // point, and that doubled count is cast to int32_t below.
    if (pathCount > kMaxCount || pointCount > kMaxCount / 2) return false;
    description_.width = drawing.width;
    description_.height = drawing.height;
    description_.pixelsPerPoint = pixelsPerPoint;
    description_.sizeUnit = drawing.onPaper ? kHostUnitMillimetres : kHostUnitPoints;
    description_.partCount = parts.Count();
    // With no parts, the description keeps partCount 0 and its zero-initialised parts pointer, and
    // no arrays are made.
    if (parts.Count() == 0) return true;
    parts_ = HostNewArray<HostDrawingPart>(parts.Count());
    // Empty arrays are not requested, so a null pointer counts as a failure below only where its
    // count is above zero.
    paths_ =
        pathCount > 0 ? HostNewArray<HostDrawingPath>(static_cast<int32_t>(pathCount)) : nullptr;
    xy_ = pointCount > 0 ? HostNewArray<double>(static_cast<int32_t>(2 * pointCount)) : nullptr;
    if (parts_ == nullptr || (pathCount > 0 && paths_ == nullptr) ||
        (pointCount > 0 && xy_ == nullptr))
      return false;
    // These cursors walk the shared arrays. With parts of 2 and 3 paths, part 0 gets paths_[0..1]
    // and part 1 gets paths_[2..4]. Each path's xy likewise starts where the previous path's
    // points ended.
    HostDrawingPath* path = paths_;
    double* xy = xy_;
    for (int32_t i = 0; i < parts.Count(); ++i) {
      const DrawingPart& from = parts[i];
      HostDrawingPart& to = parts_[i];
      Describe(from.paint, to);
      // The pointer borrows the drawing's string, so the description is usable only while the
      // drawing lives.
      to.object = from.object.Empty() ? nullptr : from.object.Text();
      to.paths = path;
      to.pathCount = from.paths.Count();
      for (int32_t p = 0; p < from.paths.Count(); ++p, ++path) {
        const Stack<Vector3d>& points = from.paths[p].points;
        path->xy = xy;
        path->count = points.Count();
        for (int32_t k = 0; k < points.Count(); ++k) {
          *xy++ = points[k].x;
          *xy++ = points[k].y;
        }
      }
    }
    description_.parts = parts_;
    return true;
  }

  const HostDrawing& Get() const { return description_; }

 private:
  static constexpr int64_t kMaxCount = 0x3fffffff;

  static void Describe(const PathPaint& paint, HostDrawingPart& part) {
    // The fill and stroke bits are set independently, so a part can carry both, or neither.
    part.paint = ((paint.kind & kFillKind) != 0 ? kHostPaintFill : 0) |
                 ((paint.kind & kLineKinds) != 0 ? kHostPaintStroke : 0);
    ToWireColour(paint.colour, part.fill);
    ToWireColour(paint.lineColour, part.stroke);
    // Widths 0 and 1 are the thinnest line, as in the EPS body.
    part.lineWidth = paint.lineWidth > 1 ? paint.lineWidth / double{kTwentiethsPerPoint} : 0.0;
    part.layer = LayerOf(paint);
    DashOf(paint, part.dash, part.gap);
  }

  HostDrawing description_{};
  HostDrawingPart* parts_ = nullptr;
  HostDrawingPath* paths_ = nullptr;
  double* xy_ = nullptr;
};

// What the contents of a file need besides the writer and the name.
struct FileContext {
  const FrameFile& file;
  const Drawing& drawing;
  const HostDrawing* description;  // null for EPS
};

void HostDrawnContents(HostFileWriter* writer, const String&, const void* context) {
  const FileContext& c = *static_cast<const FileContext*>(context);
  // The stop test runs just before the host writes; a stopped job leaves the file without a
  // drawing.
  if (!ExportCancelled(c.file.job))
    writer->WriteDrawing(HostFormatOf(c.file.fileName), *c.description);
}

void EpsContents(HostFileWriter* writer, const String& fileName, const void* context) {
  const FileContext& c = *static_cast<const FileContext*>(context);
  // The flag is true only for the "eps" suffix; every other suffix that is not host-drawn also
  // comes here with false.
  const EpsPage page{c.drawing, DrawingSuffix(c.file.fileName) == "eps", c.file.job};
  WriteEpsDocument(page, writer, FilenameFilePart(fileName));
}

bool WriteHostDrawnFile(const FrameFile& file, const Drawing& drawing, int32_t frame) {
  // A host without drawing support gets a console message and a false return, and the memory-error
  // flag stays unset.
  if (!HostDrawsDrawings()) {
    const String fileName = FrameFileName(file, frame);
    ConsolePrint((String("Not written: ") + fileName + ": this host cannot write ." +
                  DrawingSuffix(fileName) + " files (it needs host interface 7900)")
                     .Text());
    return false;
  }
  HostDescription description;
  if (!description.Make(drawing, file.pixelsPerPoint)) {
    MemoryErrorFlag::Set();  // the frame has no file: the run must not pass for complete
    return false;
  }
  // Both the context and the description pointer refer to locals that stay alive through
  // WriteFrameFile.
  const FileContext context{file, drawing, &description.Get()};
  return WriteFrameFile(file, frame, &HostDrawnContents, &context);
}

}  // namespace

// A zero result means "not host-drawn"; WriteDrawingFile then writes EPS.
int32_t HostFormatOf(const String& fileName) {
  const String suffix = DrawingSuffix(fileName);
  if (suffix == "svg") return kHostDrawingSvg;
  if (suffix == "pdf") return kHostDrawingPdf;
  if (suffix == "png") return kHostDrawingPng;
  return 0;
}

// The first matching bit wins, in this order: a paint that carries both the hidden and the crease
// bits goes to "hidden".
const char* LayerOf(const PathPaint& paint) {
  if ((paint.kind & kFillKind) != 0) return "fills";
  if ((paint.kind & kHiddenKind) != 0) return "hidden";
  if ((paint.kind & kIntersectionKind) != 0) return "intersections";
  if ((paint.kind & kCreaseKind) != 0) return "creases";
  if ((paint.kind & (kRegionEdgeKind | kInnerEdgeKind)) != 0) return "region-lines";
  return "edges";
}

bool WriteDrawingFile(const FrameFile& file, const Drawing& drawing, int32_t frame) {
  if (HostFormatOf(file.fileName) != 0) return WriteHostDrawnFile(file, drawing, frame);
  const FileContext context{file, drawing, nullptr};
  return WriteFrameFile(file, frame, &EpsContents, &context);
}

bool DescribeDrawing(const Drawing& drawing, double pixelsPerPoint,
                     void (*take)(void* context, const HostDrawing* description), void* context) {
  // The description is freed when this function returns, so `take` must copy whatever it keeps.
  HostDescription description;
  if (!description.Make(drawing, pixelsPerPoint)) return false;
  take(context, &description.Get());
  return true;
}
