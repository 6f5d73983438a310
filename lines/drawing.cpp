// The drawing of each style, from the projected line groups.
#include "lines/drawing.h"

#include <limits>
#include <utility>

#include "core/export_settings.h"
#include "host/api/vexmark_ids.h"
#include "lines/covered_segments.h"
#include "lines/ink_once.h"
#include "lines/keyed_pool_set.h"
#include "lines/line_chainer.h"
#include "lines/region_chainer.h"
#include "lines/segment_pool.h"

namespace {

// Chaining tolerances in page units.
constexpr double kOutlineTolerance = 0.0001;
constexpr double kLineTolerance = 0.05;
constexpr double kRegionTolerance = 0.5;
// The edge lines draw each stretch once: a covered segment of any length
// goes. A wireframe's own edges crowd closer than a stroke's width where a
// surface turns away; dropping those would split the paths they belong to,
// so the visible edges lose only the stubs.
constexpr double kAnyLength = std::numeric_limits<double>::infinity();
constexpr double kStubLength = 0.05;
// Segment pools of the styles.
constexpr double kMergeTolerance = 0.001;
constexpr double kCancelTolerance = 0.00001;

using ElementFilter = bool (*)(uint32_t kind);

bool IsDrawnEdge(uint32_t kind) {
  return kind == kDrawnEdgeKind;
}
bool IsInnerEdge(uint32_t kind) {
  return kind == kInnerEdgeKind;
}
bool IsCrease(uint32_t kind) {
  return kind == kCreaseKind;
}
bool IsFilled(uint32_t kind) {
  return (kind & kFillKind) != 0;
}
bool StrokedRegion(uint32_t kind) {
  return (kind & kFillKind) != 0 && (kind & kLineKinds) != 0;
}
bool IsIntersection(uint32_t kind) {
  return kind == kIntersectionKind;
}
bool IsHidden(uint32_t kind) {
  return (kind & kHiddenKind) != 0;
}
bool IsSeenEdge(uint32_t kind) {
  return kind == kSeenEdgeKind;
}
// The lines of the edge-line styles that are drawn each stretch once.
bool IsEdgeLine(uint32_t kind) {
  return IsInnerEdge(kind) || IsCrease(kind) || IsIntersection(kind);
}
// The strokes of the filled style: region outlines and the edge lines.
bool IsStrokedRegionOrEdgeLine(uint32_t kind) {
  return StrokedRegion(kind) || IsEdgeLine(kind);
}
bool IsDrawnEdgeOrIntersection(uint32_t kind) {
  return IsDrawnEdge(kind) || IsIntersection(kind);
}

bool SameStroke(const LineGroup& a, const LineGroup& b) {
  return a.lineColour == b.lineColour && a.lineWidth == b.lineWidth;
}

// Pushes the segment lists of the elements that `filter` picks and that are
// stroked like `like`.
void PushListsOf(Stack<LineGroup>& elements, ElementFilter filter, const LineGroup& like,
                 Stack<Stack<EdgeSegment>*>& lists) {
  for (int32_t f = 0; f < elements.Count(); ++f) {
    if (!filter(elements[f].kind) || !SameStroke(like, elements[f])) continue;
    for (int32_t p = 0; p < elements[f].polygons.Count(); ++p)
      lists.Push(&elements[f].polygons[p].segments);
  }
}

// In the polygons of the elements that `filter` picks, drops every segment
// up to `longest` points long that a stroke of the same colour and width
// covers (covered_segments.h), over all objects. False on memory failure.
bool DropCoveredLines(Stack<LineGroup>& elements, ElementFilter filter, double longest) {
  for (int32_t e = 0; e < elements.Count(); ++e) {
    if (!filter(elements[e].kind)) continue;
    // Each stroke is handled with the first element that has it.
    bool seen = false;
    for (int32_t d = 0; d < e && !seen; ++d)
      seen = filter(elements[d].kind) && SameStroke(elements[d], elements[e]);
    if (seen) continue;
    Stack<Stack<EdgeSegment>*> lists;
    PushListsOf(elements, filter, elements[e], lists);
    if (MemoryErrorFlag::Test() != 0 || !DropCoveredSegments(lists, kCoveredTolerance, longest))
      return false;
  }
  return true;
}

// One pass of a style over the polygons of the selected elements, with its
// progress band.
class StylePass {
 public:
  StylePass(const Stack<LineGroup>& elements, ElementFilter filter, ProgressBand band,
            ExportJob* job)
      : filter_(filter), band_(band), job_(job) {
    for (int32_t e = 0; e < elements.Count(); ++e) {
      if (filter(elements[e].kind)) total_ += elements[e].polygons.Count();
    }
  }

  bool Selects(const LineGroup& element) const { return filter_(element.kind); }

  // Reports the next polygon; false when the user aborted.
  bool NextPolygon() {
    if (job_ == nullptr) return true;
    ReportProgress(*job_, done_++, total_, band_);
    return !ExportCancelled(*job_);
  }

 private:
  ElementFilter filter_;
  ProgressBand band_;
  ExportJob* job_;
  int32_t total_ = 0;
  int32_t done_ = 0;
};

// Runs `step` on every polygon of the elements the pass selects; false when
// the drawing has to end (memory failure or abort).
template <class Step>
bool RunPass(Stack<LineGroup>& elements, StylePass pass, Step step) {
  for (int32_t e = 0; e < elements.Count(); ++e) {
    LineGroup& element = elements[e];
    if (!pass.Selects(element)) continue;
    if (MemoryErrorFlag::Test() != 0) return false;
    for (int32_t p = 0; p < element.polygons.Count(); ++p) {
      if (!pass.NextPolygon()) return false;
      step(element, element.polygons[p]);
    }
  }
  return MemoryErrorFlag::Test() == 0;
}

// A copy of the segments in the page plane (z = 0).
Stack<EdgeSegment> Flattened(const Stack<EdgeSegment>& segments) {
  Stack<EdgeSegment> flat = segments;
  for (int32_t i = 0; i < flat.Count(); ++i) {
    flat[i].a.z = 0.0;
    flat[i].b.z = 0.0;
  }
  return flat;
}

// Replaces the polygon's segments by their flattened, resolved form.
void ResolveInPlace(SegmentPoolPlain& pool, EpsPolygon& polygon) {
  const Stack<EdgeSegment> flat = Flattened(polygon.segments);
  for (int32_t i = 0; i < flat.Count(); ++i) pool.segments.Push(ToSegmentPlain(flat[i]));
  if (MemoryErrorFlag::Test() == 0) resolve(pool);
  Stack<EdgeSegment> resolved;
  for (int32_t i = 0; i < pool.segments.Count(); ++i)
    resolved.Push(ToEdgeSegment(pool.segments[i]));
  pool.segments.Clear();
  if (MemoryErrorFlag::Test() == 0) polygon.segments = resolved;
}

// Where the compound paths of one style go.
class DrawingBuilder {
 public:
  DrawingBuilder(Drawing& drawing, ExportJob* job, ProgressBand band, JunctionTurns turns)
      : drawing_(drawing), job_(job), band_(band), turns_(turns) {}

  // Chains a working copy of `segments` into one compound path in the
  // element's paint.
  // `object` names the object the lines are of; null: several, or none.
  void AddLines(const LineGroup& element, Stack<EdgeSegment> segments, double tolerance,
                const char* object = nullptr) {
    Stack<EpsPath> paths;
    ChainSegments(segments, paths, tolerance, job_, turns_);
    Add(PaintOf(element), paths, object);
  }

  // The same for a filled region's directed outline. What the region
  // chainer leaves out bounds no area; a stroked region still draws it, as
  // lines of its own right after the region.
  void AddRegion(const LineGroup& element, Stack<EdgeSegment> segments, double tolerance,
                 const char* object) {
    Stack<EpsPath> paths;
    Stack<EdgeSegment> leftOut;
    ChainRegion(segments, paths, tolerance, job_, &leftOut);
    Add(PaintOf(element), paths, object);
    PathPaint lines = PaintOf(element);
    lines.kind &= ~kFillKind;
    if ((lines.kind & kLineKinds) == 0 || leftOut.Empty()) return;
    Stack<EpsPath> linePaths;
    ChainSegments(leftOut, linePaths, kLineTolerance, job_, turns_);
    Add(lines, linePaths, object);
  }

  // The same for a region whose outline is stroked, in two parts: the fill,
  // then a place for the outline's strokes right after it, which SetLines
  // fills once the lines of the page are settled. Returns that place.
  int32_t AddRegionFill(const LineGroup& element, Stack<EdgeSegment> segments, double tolerance,
                        const char* object) {
    Stack<EpsPath> paths;
    ChainRegion(segments, paths, tolerance, job_, nullptr);
    PathPaint fill = PaintOf(element);
    fill.kind &= ~kLineKinds;
    Add(fill, paths, object);
    PathPaint lines = PaintOf(element);
    lines.kind &= ~kFillKind;
    Stack<EpsPath> none;
    Add(lines, none, object);
    return drawing_.parts.Count() - 1;
  }

  // Chains a working copy of `segments` into the lines of place `part`.
  void SetLines(int32_t part, Stack<EdgeSegment> segments) {
    if (part < 0 || part >= drawing_.parts.Count()) return;
    Stack<EpsPath> paths;
    ChainSegments(segments, paths, kLineTolerance, job_, turns_);
    drawing_.parts[part].paths = std::move(paths);
  }

  ExportJob* Job() const { return job_; }
  // The part of the drawing's progress band from `fromShare` to `toShare`
  // percent of it: how a style shares the band among its passes.
  ProgressBand Band(int32_t fromShare, int32_t toShare) const {
    return SubBand(band_, fromShare, toShare);
  }

 private:
  void Add(const PathPaint& paint, Stack<EpsPath>& paths, const char* object) {
    drawing_.parts.Push(DrawingPart{});
    if (MemoryErrorFlag::Test() != 0) return;
    DrawingPart& part = drawing_.parts[drawing_.parts.Count() - 1];
    part.paint = paint;
    part.paths = std::move(paths);
    if (object != nullptr) part.object = object;
  }

  Drawing& drawing_;
  ExportJob* job_;
  ProgressBand band_;
  JunctionTurns turns_;
};

// Every stretch of intersection line in the page plane, once: a crossing of
// two faces comes from both of them.
SegmentPoolPlain AllIntersections(const Stack<LineGroup>& elements) {
  SegmentPoolPlain crossings;
  crossings.cancel = 0;
  crossings.tolerance = kMergeTolerance;
  for (int32_t e = 0; e < elements.Count(); ++e) {
    if (!IsIntersection(elements[e].kind)) continue;
    for (int32_t p = 0; p < elements[e].polygons.Count(); ++p) {
      const Stack<EdgeSegment> flat = Flattened(elements[e].polygons[p].segments);
      for (int32_t i = 0; i < flat.Count(); ++i) crossings.segments.Push(ToSegmentPlain(flat[i]));
    }
  }
  if (MemoryErrorFlag::Test() == 0) resolve(crossings);
  return crossings;
}

// The lines of the elements that `filter` picks, each stretch once and none
// that a line of `taken` already draws; what is drawn joins `taken`.
bool DrawEachStretchOnce(Stack<LineGroup>& elements, ElementFilter filter, SegmentPoolPlain& taken,
                         ProgressBand band, DrawingBuilder& out) {
  SegmentPoolPlain merge;
  merge.cancel = 0;
  merge.tolerance = kMergeTolerance;
  return RunPass(elements, StylePass(elements, filter, band, out.Job()),
                 [&](const LineGroup& element, EpsPolygon& polygon) {
                   ResolveInPlace(merge, polygon);
                   subtract(taken, polygon.segments);
                   for (int32_t i = 0; i < polygon.segments.Count(); ++i)
                     taken.segments.Push(ToSegmentPlain(polygon.segments[i]));
                   out.AddLines(element, polygon.segments, kLineTolerance, polygon.objectName);
                 });
}

// The intersection lines, each stretch once and none that a line of `drawn`
// already draws, left in their polygons for the drop of covered lines; what
// stays joins `drawn`. They take little time, so the passes before them
// keep their shares of the progress band.
bool TakeIntersections(Stack<LineGroup>& elements, SegmentPoolPlain& drawn, DrawingBuilder& out) {
  SegmentPoolPlain merge;
  merge.cancel = 0;
  merge.tolerance = kMergeTolerance;
  return RunPass(elements, StylePass(elements, IsIntersection, out.Band(100, 100), out.Job()),
                 [&](const LineGroup&, EpsPolygon& polygon) {
                   ResolveInPlace(merge, polygon);
                   subtract(drawn, polygon.segments);
                   for (int32_t i = 0; i < polygon.segments.Count(); ++i)
                     drawn.segments.Push(ToSegmentPlain(polygon.segments[i]));
                 });
}

// The intersection lines after TakeIntersections, drawn last.
bool ChainIntersections(Stack<LineGroup>& elements, DrawingBuilder& out) {
  return RunPass(elements, StylePass(elements, IsIntersection, out.Band(100, 100), out.Job()),
                 [&](const LineGroup& element, const EpsPolygon& polygon) {
                   out.AddLines(element, polygon.segments, kLineTolerance, polygon.objectName);
                 });
}

// A pool of lines already drawn, for TakeIntersections to leave out.
SegmentPoolPlain DrawnLines() {
  SegmentPoolPlain drawn;
  drawn.cancel = 1;
  drawn.tolerance = kMergeTolerance;
  return drawn;
}

// Every stroked segment of the drawing so far and every visible piece of a
// drawn edge (kind 256), in the page plane: what hidden lines leave out.
SegmentPoolPlain SeenLines(const Stack<LineGroup>& elements, const Drawing& drawing) {
  SegmentPoolPlain seen = DrawnLines();
  for (int32_t k = 0; k < drawing.parts.Count(); ++k) {
    if ((drawing.parts[k].paint.kind & kLineKinds) == 0) continue;
    const Stack<EpsPath>& paths = drawing.parts[k].paths;
    for (int32_t p = 0; p < paths.Count(); ++p) {
      const Stack<Vector3d>& points = paths[p].points;
      for (int32_t i = 1; i < points.Count(); ++i) {
        const Vector3d a{points[i - 1].x, points[i - 1].y, 0.0};
        const Vector3d b{points[i].x, points[i].y, 0.0};
        seen.segments.Push(MakeSegmentPlain(a, b));
      }
    }
  }
  for (int32_t e = 0; e < elements.Count(); ++e) {
    if (!IsSeenEdge(elements[e].kind)) continue;
    for (int32_t p = 0; p < elements[e].polygons.Count(); ++p) {
      const Stack<EdgeSegment> flat = Flattened(elements[e].polygons[p].segments);
      for (int32_t i = 0; i < flat.Count(); ++i) seen.segments.Push(ToSegmentPlain(flat[i]));
    }
  }
  return seen;
}

// The hidden lines, drawn after everything else: each object's drawn edges
// in view without every stretch that a visible line or a visible piece of a
// drawn edge covers on the page, each stretch once.
bool DrawHiddenLines(Stack<LineGroup>& elements, Drawing& drawing, DrawingBuilder& out) {
  bool any = false;
  for (int32_t e = 0; e < elements.Count() && !any; ++e) any = IsHidden(elements[e].kind);
  if (!any) return true;
  SegmentPoolPlain seen = SeenLines(elements, drawing);
  return DrawEachStretchOnce(elements, IsHidden, seen, out.Band(100, 100), out);
}

bool DrawOutlines(Stack<LineGroup>& elements, DrawingBuilder& out) {
  return RunPass(elements, StylePass(elements, IsDrawnEdge, out.Band(0, 100), out.Job()),
                 [&](const LineGroup& element, const EpsPolygon& polygon) {
                   out.AddLines(element, polygon.segments, kOutlineTolerance, polygon.objectName);
                 });
}

// The edge lines and creases leave the crossings of surfaces to the
// intersection lines drawn on top of them.
bool DrawEdgeLines(Stack<LineGroup>& elements, DrawingBuilder& out) {
  KeyedPoolSet written;
  SegmentPoolPlain pool;
  pool.cancel = 0;
  pool.tolerance = kMergeTolerance;
  pool.job = out.Job();
  const SegmentPoolPlain crossings = AllIntersections(elements);

  bool goOn = RunPass(elements, StylePass(elements, IsInnerEdge, out.Band(0, 40), out.Job()),
                      [&](const LineGroup&, EpsPolygon& polygon) {
                        ResolveInPlace(pool, polygon);
                        subtract(crossings, polygon.segments);
                        rememberSegments(written, polygon.object, polygon.segments);
                      });
  goOn = goOn && RunPass(elements, StylePass(elements, IsCrease, out.Band(40, 80), out.Job()),
                         [&](const LineGroup&, EpsPolygon& polygon) {
                           polygon.segments = Flattened(polygon.segments);
                           forgetRemembered(written, polygon.object, polygon.segments);
                           subtract(crossings, polygon.segments);
                         });
  SegmentPoolPlain drawn = DrawnLines();
  goOn = goOn && TakeIntersections(elements, drawn, out);
  goOn = goOn && DropCoveredLines(elements, IsEdgeLine, kAnyLength);
  goOn =
      goOn && RunPass(elements, StylePass(elements, IsInnerEdge, out.Band(80, 90), out.Job()),
                      [&](const LineGroup& element, const EpsPolygon& polygon) {
                        out.AddLines(element, polygon.segments, kLineTolerance, polygon.objectName);
                      });
  goOn =
      goOn && RunPass(elements, StylePass(elements, IsCrease, out.Band(90, 100), out.Job()),
                      [&](const LineGroup& element, const EpsPolygon& polygon) {
                        out.AddLines(element, polygon.segments, kLineTolerance, polygon.objectName);
                      });
  return goOn && ChainIntersections(elements, out);
}

bool DrawFilledRegions(Stack<LineGroup>& elements, DrawingBuilder& out) {
  KeyedPoolSet written;
  SegmentPoolPlain pool;
  pool.cancel = 1;
  pool.tolerance = kCancelTolerance;
  pool.job = out.Job();

  // Regions: their outlines, with the edges shared inside a region
  // cancelled. An outline is directed: only stretches that it runs both ways
  // cancel, never two that run the same way, which would leave a third
  // running the other way as a stray edge against the outline's turn.
  SegmentPoolPlain regions = pool;
  regions.oppositeOnly = true;
  // The fills go down first. A stroked region's outline takes part in
  // sharing out the page's lines (ink_once.h) once its inner edges are gone;
  // what it keeps is stroked right after its fill. The region outlines
  // lose their depth in the page plane: among them and against other lines
  // the one drawn on top keeps a shared stretch.
  Stack<int32_t> strokePlaces;  // per stroked region polygon, in pass order
  bool goOn = RunPass(elements, StylePass(elements, IsFilled, out.Band(0, 32), out.Job()),
                      [&](const LineGroup& element, EpsPolygon& polygon) {
                        ResolveInPlace(regions, polygon);
                        if ((element.kind & kLineKinds) == 0) {
                          rememberSegments(written, polygon.object, polygon.segments);
                          out.AddRegion(element, polygon.segments, kRegionTolerance,
                                        polygon.objectName);
                          return;
                        }
                        strokePlaces.Push(out.AddRegionFill(element, polygon.segments,
                                                            kRegionTolerance, polygon.objectName));
                      });
  goOn = goOn && InkEachStretchOnce(elements, kStyleFilled, out.Job());
  const SegmentPoolPlain crossings = AllIntersections(elements);
  // A stroked region outline that runs along a crossing of surfaces draws
  // it; the intersection lines leave that out. The rest of the lines leave
  // every crossing to the intersection lines.
  SegmentPoolPlain stroked = DrawnLines();
  // What the ink pass left of an outline beside the line that took its
  // stretch can be a stub of a few thousandths of a point: it goes.
  goOn = goOn && DropCoveredLines(elements, IsStrokedRegionOrEdgeLine, kStubLength);
  int32_t place = 0;
  goOn = goOn && RunPass(elements, StylePass(elements, StrokedRegion, out.Band(32, 32), out.Job()),
                         [&](const LineGroup&, EpsPolygon& polygon) {
                           rememberSegments(written, polygon.object, polygon.segments);
                           for (int32_t i = 0; i < polygon.segments.Count(); ++i) {
                             if (crossings.segments.Empty()) break;
                             stroked.segments.Push(ToSegmentPlain(polygon.segments[i]));
                           }
                           out.SetLines(strokePlaces[place++], polygon.segments);
                         });
  // Region edges and creases lose what a region outline already draws. The
  // region edges are merged, not cancelled, as in the lines style: where a
  // region's outline runs along itself in both directions (an outline in
  // front of a surface of its own colour) the region lost the line, and the
  // region edges draw it.
  SegmentPoolPlain merge;
  merge.cancel = 0;
  merge.tolerance = kMergeTolerance;
  merge.job = out.Job();
  goOn = goOn && RunPass(elements, StylePass(elements, IsInnerEdge, out.Band(32, 48), out.Job()),
                         [&](const LineGroup&, EpsPolygon& polygon) {
                           ResolveInPlace(merge, polygon);
                           forgetRemembered(written, polygon.object, polygon.segments);
                           subtract(crossings, polygon.segments);
                           rememberSegments(written, polygon.object, polygon.segments);
                         });
  goOn = goOn && RunPass(elements, StylePass(elements, IsCrease, out.Band(48, 80), out.Job()),
                         [&](const LineGroup&, EpsPolygon& polygon) {
                           ResolveInPlace(pool, polygon);
                           forgetRemembered(written, polygon.object, polygon.segments);
                           subtract(crossings, polygon.segments);
                         });
  goOn = goOn && TakeIntersections(elements, stroked, out);
  if (!goOn || !DropCoveredLines(elements, IsEdgeLine, kAnyLength)) return false;

  // What is left of them: one compound path per group.
  const int32_t count = elements.Count();
  for (int32_t e = 0; e < count; ++e) {
    if (out.Job() != nullptr) {
      ReportProgress(*out.Job(), e, count, out.Band(80, 100));
      if (ExportCancelled(*out.Job())) return false;
    }
    const LineGroup& element = elements[e];
    if (!IsInnerEdge(element.kind) && !IsCrease(element.kind)) continue;
    Stack<EdgeSegment> gathered;
    for (int32_t p = 0; p < element.polygons.Count(); ++p) {
      const Stack<EdgeSegment> flat = Flattened(element.polygons[p].segments);
      for (int32_t i = 0; i < flat.Count(); ++i) gathered.Push(flat[i]);
    }
    if (MemoryErrorFlag::Test() != 0) return false;
    out.AddLines(element, gathered, kLineTolerance);
  }
  return ChainIntersections(elements, out);
}

}  // namespace

void DashOf(const PathPaint& paint, double& dash, double& gap) {
  constexpr double kThinnestForDashes = 0.5;
  dash = 0.0;
  gap = 0.0;
  if ((paint.kind & kDashedKind) == 0) return;
  const double width =
      paint.lineWidth > 1 ? paint.lineWidth / double{kTwentiethsPerPoint} : kThinnestForDashes;
  dash = 12.0 * width;
  gap = 3.0 * width;
}

PathPaint PaintOf(const LineGroup& group) {
  PathPaint paint;
  paint.kind = group.kind;
  paint.colour = group.colour;
  paint.lineColour = group.lineColour;
  paint.lineWidth = group.lineWidth;
  return paint;
}

bool BuildDrawing(Stack<LineGroup>& elements, int32_t style, Drawing& drawing, ExportJob* job,
                  ProgressBand band) {
  // The contours and creases of the edge-line styles meet in junctions
  // where a path that turned back would draw a hook; the edge styles keep
  // their paths whole through a wireframe's crowded corners.
  const JunctionTurns turns = style == kStyleEdgeLines || style == kStyleFilled
                                  ? JunctionTurns::kNoTurningBack
                                  : JunctionTurns::kAny;
  DrawingBuilder out(drawing, job, band, turns);
  // The filled style's region outlines are what its fills cover: they take
  // part as drawn once their inner edges are gone (DrawFilledRegions).
  if (style != kStyleFilled && !InkEachStretchOnce(elements, style, job)) return false;
  bool complete = true;
  switch (style) {
    case kStyleAllEdges:
      complete = DrawOutlines(elements, out);
      break;
    case kStyleVisibleEdges: {
      SegmentPoolPlain drawn = DrawnLines();
      complete = TakeIntersections(elements, drawn, out) &&
                 DropCoveredLines(elements, IsDrawnEdgeOrIntersection, kStubLength) &&
                 DrawOutlines(elements, out) && ChainIntersections(elements, out);
      break;
    }
    case kStyleEdgeLines:
      complete = DrawEdgeLines(elements, out);
      break;
    case kStyleFilled:
      complete = DrawFilledRegions(elements, out);
      break;
    default:
      break;
  }
  if (complete && style != kStyleAllEdges) complete = DrawHiddenLines(elements, drawing, out);
  return complete && MemoryErrorFlag::Test() == 0 && !ExportCancelled(job);
}
