// drawObjectLines: release the captured polygons, collect the visible
// pieces, build the net, release the fragments, emit the stages of the
// drawing style.
#include "lines/object_lines.h"

#include "core/export_settings.h"
#include "core/parallel_ranges.h"
#include "host/api/vexmark_ids.h"
#include "lines/colour_group.h"
#include "lines/contour_cover.h"
#include "lines/contour_loops.h"
#include "lines/crease_noise.h"
#include "lines/edge_emitters.h"
#include "lines/obj_netz.h"
#include "lines/smooth_contours.h"
#include "lines/visible_pieces.h"

namespace {

constexpr int32_t kNodesPerProgress = 1000;
constexpr int32_t kThinnestLine = 1;

using NodeEmitter = void (*)(const MeshNode& node, Stack<EdgeSegment>& out);

// One object's run: its net, where its lines go, and how it is stopped.
class ObjectDrawing {
 public:
  ObjectDrawing(BSPPolyObj& object, const ObjNetz& net, Stack<LineGroup>& elements, ExportJob& job)
      : object_(object), net_(net), elements_(elements), job_(job) {}

  // Runs the stages of the style. False when a stop request or a memory
  // failure ended the run between two stages; a memory failure within a
  // stage ends that stage.
  bool DrawStyle(int32_t style) {
    switch (style) {
      case kStyleAllEdges:
        HandOverAll(emitDrawnEdges, kDrawnEdgeKind);
        return true;
      case kStyleVisibleEdges:
        return DrawVisibleEdges();
      case kStyleEdgeLines:
        return DrawEdgeLines();
      case kStyleFilled:
        return DrawFilledRegions();
      default:
        return true;  // no lines in an unknown style
    }
  }

 private:
  bool DrawVisibleEdges() {
    HandOverAll(emitDrawnEdges, kDrawnEdgeKind);
    if (object_.lineStyle.outlineLines) {
      if (Interrupted()) return false;
      HandOverAll(emitInnerPieces, kInnerEdgeKind);
    }
    return DrawIntersections();
  }

  bool DrawEdgeLines() {
    Stack<ColourGroup> groups;
    CollectRegionEdges(net_, groups, &job_);
    for (int32_t g = 0; g < groups.Count(); ++g) {
      if (!HandOver(groups[g].segments, kInnerEdgeKind, kOpaqueWhite)) break;
    }
    return DrawCreases();
  }

  bool DrawFilledRegions() {
    Stack<ColourGroup> groups;
    CollectRegionEdges(net_, groups, &job_);
    const bool outlines = object_.lineStyle.outlineLines;
    const int32_t regionKind = outlines ? kFillKind | kDrawnEdgeKind : kFillKind;
    for (int32_t g = 0; g < groups.Count(); ++g) {
      const ColourGroup& group = groups[g];
      if (!HandOver(group.segments, regionKind, group.colour)) break;
      if (outlines && !HandOver(group.segments, kInnerEdgeKind, group.colour)) break;
      if (!HandOver(group.segments, kRegionEdgeKind, group.colour)) break;
    }
    return DrawCreases();
  }

  // The crease stage of styles 10036 and 10037, then the intersections.
  bool DrawCreases() {
    if (object_.lineStyle.creaseLines) {
      if (Interrupted()) return false;
      HandOverAll(emitCreaseEdges, kCreaseKind);
    }
    return DrawIntersections();
  }

  // The lines where the object's faces pass through other faces, drawn in
  // every style that removes hidden surfaces; then the hidden lines.
  bool DrawIntersections() {
    if (Interrupted()) return false;
    HandOverAll(emitIntersectionEdges, kIntersectionKind);
    return DrawHiddenLines();
  }

  // With hidden lines on: the visible pieces of the drawn edges, which the
  // drawing leaves out of them, and every drawn edge in view, dashed or in
  // a lighter shade.
  bool DrawHiddenLines() {
    const int32_t mode = object_.lineStyle.hiddenLines;
    if (mode == kHiddenLinesOff) return true;
    if (Interrupted()) return false;
    HandOverAll(emitDrawnEdges, kSeenEdgeKind);
    Stack<EdgeSegment> edges;
    const Stack<EdgePiece>& all = object_.allEdges;
    for (int32_t i = 0; i < all.Count(); ++i) edges.Push(EdgeSegment{all[i].start, all[i].end});
    LineGroupStyle style = ObjectLineStyle(object_, kHiddenKind, kOpaqueWhite);
    if (mode == kHiddenLinesDashed) style.kind |= kDashedKind;
    if (mode == kHiddenLinesGrey) style.lineColour = LighterShade(style.lineColour);
    if (MemoryErrorFlag::Test() != 0) return false;
    return AddPolygon(elements_, edges, style);
  }

  // The emitter's segments of all nodes, in node order, as one white list.
  // Consecutive ranges of nodes emit on the host's threads into lists of
  // their own, joined in range order.
  void HandOverAll(NodeEmitter emit, int32_t kind) {
    const int32_t nodes = net_.nodes.Count();
    Stack<Stack<EdgeSegment>> emitted;
    if (emitted.SetCount(RangeCount(nodes)) != 0) return;
    auto emitRange = [&](int32_t r, int32_t begin, int32_t end, ExportJob& job) {
      for (int32_t i = begin; i < end && MemoryErrorFlag::Test() == 0; ++i) {
        if (i % kNodesPerProgress == 0) ReportProgressAgain(job);
        emit(net_.nodes[i], emitted[r]);
      }
      return true;
    };
    if (!RunRanges(nodes, job_, emitRange)) return;
    if (emitted.Count() == 1) {
      HandOver(emitted[0], kind, kOpaqueWhite);
      return;
    }
    int32_t total = 0;
    for (int32_t r = 0; r < emitted.Count(); ++r) total += emitted[r].Count();
    Stack<EdgeSegment> segments;
    segments.Reserve(total);
    for (int32_t r = 0; r < emitted.Count(); ++r) {
      for (int32_t i = 0; i < emitted[r].Count() && MemoryErrorFlag::Test() == 0; ++i) {
        segments.Push(emitted[r][i]);
      }
    }
    HandOver(segments, kind, kOpaqueWhite);
  }

  // False on memory failure.
  bool HandOver(const Stack<EdgeSegment>& segments, int32_t kind, PageColour colour) {
    if (MemoryErrorFlag::Test() != 0) return false;
    return AddPolygon(elements_, segments, ObjectLineStyle(object_, kind, colour));
  }

  bool Interrupted() const { return MemoryErrorFlag::Test() != 0 || ExportCancelled(job_); }

  BSPPolyObj& object_;
  const ObjNetz& net_;
  Stack<LineGroup>& elements_;
  ExportJob& job_;
};

}  // namespace

PageColour LighterShade(PageColour colour) {
  // Black lines give a mid grey that still prints.
  const auto lighter = [](uint8_t c) { return static_cast<uint8_t>(c + (255 - c) * 3 / 5); };
  return PageColour{lighter(colour.r), lighter(colour.g), lighter(colour.b), colour.a};
}

LineGroupStyle ObjectLineStyle(const BSPPolyObj& object, int32_t kind, PageColour colour) {
  LineGroupStyle style;
  style.kind = kind;
  style.colour = colour;
  style.lineColour = object.lineStyle.linePageColour;
  const int32_t points = ClampLineWidth(object.lineStyle.lineWidth);
  style.lineWidth = points == 0 ? kThinnestLine : points * kTwentiethsPerPoint;
  style.object = &object;
  style.objectName = object.name.Text();
  return style;
}

bool drawObjectLines(BSPPolyObj& object, Stack<LineGroup>& elements, ExportJob& job,
                     const Point* eye) {
  // The captured polygons served the passes only; the fragments are needed
  // until the net is built. Each goes as early as it can, so that the net
  // and the lines do not come on top of them.
  object.ReleasePolygons();
  PiecesByPolygon pieces;
  if (!CollectVisiblePieces(object.fragments, object.mesh.polygonCount, pieces)) return false;
  if (!CancelAllInnerCuts(object, pieces, &job)) return false;

  // The smooth contour needs the fragments and replaces outline pieces of
  // the net: found before the net, applied to it once built.
  const bool smooth = eye != nullptr && object.lineStyle.smoothContours &&
                      object.lineStyle.outlineLines &&
                      object.options->drawingStyle == kStyleEdgeLines;
  SmoothContour contour;
  if (smooth && !FindSmoothContour(object, *eye, contour)) return false;

  ObjNetz net;
  // A filled region needs each piece on the edge that runs its way; the
  // line styles keep their drawings as they were.
  const OverlappingEdges overlapping = object.options->drawingStyle == kStyleFilled
                                           ? OverlappingEdges::kRunningItsWay
                                           : OverlappingEdges::kLast;
  buildNet(net, object, object.fragments, pieces, &job, overlapping);
  object.fragments.Clear();
  if (MemoryErrorFlag::Test() != 0 || ExportCancelled(job)) return false;
  if (smooth && !DropCoveredOutlines(net, contour, *eye)) return false;
  if (smooth && !DropLoneCreases(net, object.lineStyle.creaseAngle)) return false;
  // The noise loops covered the mesh's own noise above; neither is drawn.
  if (smooth && !DropNoiseLoops(contour.segments)) return false;

  ObjectDrawing drawing(object, net, elements, job);
  if (!drawing.DrawStyle(object.options->drawingStyle)) return false;
  if (smooth && !AddPolygon(elements, contour.segments,
                            ObjectLineStyle(object, kInnerEdgeKind, kOpaqueWhite)))
    return false;
  return MemoryErrorFlag::Test() == 0;
}
