// Drawing -> pen graph -> chains -> simplified, filtered, ordered paths.
#include "plotter/plotter_paths.h"

#include <cmath>
#include <utility>

#include "plotter/plotter_chains.h"
#include "plotter/plotter_graph.h"
#include "plotter/plotter_order.h"
#include "plotter/plotter_tour.h"

namespace {

// Planar distance only: z is ignored, so two points that differ only in depth count as one place.
double Distance(const Vector3d& p, const Vector3d& q) {
  return std::hypot(p.x - q.x, p.y - q.y);
}

// How far p lies from the line through a and b (from a when they meet).
double DistanceFromLine(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
  // The cross product of (p - a) and (b - a) divided by the length of b - a gives the
  // perpendicular distance; for example, a (0,0), b (4,0) and p (1,3) give |1·0 - 3·4| / 4 = 3.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length < 1e-12) return Distance(p, a);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

// The points of one chain that simplification keeps, Douglas-Peucker style
// between each two neighbouring fixed points (ends and junctions).
void Simplify(const PlotterGraph& graph, const int32_t* ids, int32_t count, double tolerance,
              Stack<int32_t>& kept) {
  Stack<uint8_t> keep;
  // When the flags cannot be allocated nothing is pushed, so the caller finds fewer than two
  // points and drops the chain.
  if (keep.SetCount(count) != 0) return;
  // Fixed points are the two ends and any vertex where other than two edges meet. A tolerance of
  // zero or less fixes every point, so nothing is removed.
  for (int32_t i = 0; i < count; ++i)
    keep[i] = i == 0 || i == count - 1 || graph.degree[ids[i]] != 2 || tolerance <= 0.0;
  Stack<int32_t> ranges;
  int32_t from = 0;
  // Splits the chain into ranges between neighbouring fixed points, each pushed low then high;
  // flags 1,0,0,1,0,1 give the ranges (0,3) and (3,5).
  for (int32_t i = 1; i < count; ++i) {
    if (keep[i] == 0) continue;
    ranges.Push(from);
    ranges.Push(i);
    from = i;
  }
  // An explicit stack of ranges replaces recursion; a memory failure stops the work and leaves
  // only the points flagged so far.
  while (!ranges.Empty() && MemoryErrorFlag::Test() == 0) {
    const int32_t hi = ranges.Pop(), lo = ranges.Pop();
    const Vector3d& a = graph.vertices[ids[lo]];
    const Vector3d& b = graph.vertices[ids[hi]];
    int32_t farthest = -1;
    // Because the test is d >= far with far starting at the tolerance, a point exactly at the
    // tolerance is kept.
    double far = tolerance;
    for (int32_t i = lo + 1; i < hi; ++i) {
      const double d = DistanceFromLine(graph.vertices[ids[i]], a, b);
      if (d >= far) {
        far = d;
        farthest = i;
      }
    }
    // No inner point reaches the tolerance, so every inner point of this range is dropped.
    if (farthest < 0) continue;
    keep[farthest] = 1;
    // Both halves around the new fixed point are examined again.
    ranges.Push(lo);
    ranges.Push(farthest);
    ranges.Push(farthest);
    ranges.Push(hi);
  }
  // Reading the flags by index keeps the points in chain order, whatever order the ranges were
  // handled in.
  for (int32_t i = 0; i < count; ++i)
    if (keep[i] != 0) kept.Push(ids[i]);
}

double PathLength(const PlotterGraph& graph, const Stack<int32_t>& ids, int32_t first) {
  double length = 0.0;
  for (int32_t i = first + 1; i < ids.Count(); ++i)
    length += Distance(graph.vertices[ids[i - 1]], graph.vertices[ids[i]]);
  return length;
}

// The kept chains of one pen, simplified, as strokes over `points`.
void KeptStrokes(const PlotterGraph& graph, const PlotterChains& chains, int32_t from, int32_t to,
                 const PlotterOptions& options, Stack<int32_t>& points, Stack<PlotterChain>& spans,
                 Stack<PlotterStroke>& strokes) {
  for (int32_t c = from; c < to && MemoryErrorFlag::Test() == 0; ++c) {
    const PlotterChain& chain = chains.chains[c];
    // Every chain appends to the one shared `points` stack, and `first` marks where this chain's
    // points begin.
    const int32_t first = points.Count();
    Simplify(graph, chains.vertices.Items() + chain.first, chain.count, options.simplify, points);
    // A short chain, or one left with fewer than two points (length 0), is popped back off, so
    // `points` holds only kept strokes.
    if (PathLength(graph, points, first) < options.minLength || points.Count() - first < 2) {
      while (points.Count() > first) points.Pop();
      continue;
    }
    PlotterStroke stroke;
    stroke.start = graph.vertices[points[first]];
    stroke.end = graph.vertices[points[points.Count() - 1]];
    // The ordering steps permute the strokes, so each stroke finds its points through this index
    // into `spans`.
    stroke.index = spans.Count();
    spans.Push(PlotterChain{chain.pen, first, points.Count() - first});
    strokes.Push(stroke);
  }
}

// One part for the pen with its strokes in their order.
void AddPenPart(const PlotterGraph& graph, const PlotterPen& pen, const Stack<int32_t>& points,
                const Stack<PlotterChain>& spans, const Stack<PlotterStroke>& strokes,
                Stack<DrawingPart>& parts) {
  if (strokes.Empty()) return;
  DrawingPart part;
  // Hidden pens keep their hidden kind, with the dashed bit; visible pens are drawn as
  // kDrawnEdgeKind.
  part.paint.kind = pen.hidden != 0 ? pen.hidden : kDrawnEdgeKind;
  part.paint.colour = pen.colour;
  part.paint.lineColour = pen.colour;
  part.paint.lineWidth = pen.width;
  part.paths.Reserve(strokes.Count());
  for (int32_t s = 0; s < strokes.Count() && MemoryErrorFlag::Test() == 0; ++s) {
    const PlotterChain& span = spans[strokes[s].index];
    EpsPath path;
    path.points.Reserve(span.count);
    for (int32_t k = 0; k < span.count; ++k) {
      // A stroke turned round by the ordering reads its span from the last point back.
      const int32_t i = strokes[s].reversed ? span.first + span.count - 1 - k : span.first + k;
      path.points.Push(graph.vertices[points[i]]);
    }
    // The path is moved into its slot only when the push did not set the memory flag.
    part.paths.Push(EpsPath{});
    if (MemoryErrorFlag::Test() == 0) part.paths[part.paths.Count() - 1] = std::move(path);
  }
  parts.Push(DrawingPart{});
  if (MemoryErrorFlag::Test() == 0) parts[parts.Count() - 1] = std::move(part);
}

}  // namespace

// Builds the pen graph and its chains, then makes one part per run of chains with the same pen,
// holding that run's kept strokes ordered for short pen-up travel. Returns false on memory failure
// or cancellation, leaving the drawing's parts as they were.
bool MakePlotterPaths(Drawing& drawing, const PlotterOptions& options, ExportJob* job) {
  PlotterGraph graph;
  if (!BuildPlotterGraph(drawing, kPlotterMatchTolerance, graph) || ExportCancelled(job))
    return false;
  PlotterChains chains;
  if (!ChainPlotterEdges(graph, chains) || ExportCancelled(job)) return false;

  Stack<DrawingPart> parts;
  // Stroke ordering starts from the page origin.
  const Vector3d home{0.0, 0.0, 0.0};
  // Chains with the same pen form one part only while they are adjacent in `chains`; a pen whose
  // chains were split apart would yield several parts.
  for (int32_t from = 0; from < chains.chains.Count();) {
    const int32_t pen = chains.chains[from].pen;
    int32_t to = from;
    while (to < chains.chains.Count() && chains.chains[to].pen == pen) ++to;
    Stack<int32_t> points;
    Stack<PlotterChain> spans;
    Stack<PlotterStroke> strokes;
    KeptStrokes(graph, chains, from, to, options, points, spans, strokes);
    // A nearest-end order is found first, and 2-opt moves then shorten its travel.
    if (MemoryErrorFlag::Test() != 0 || !OrderByNearestEnd(strokes, home) ||
        !ShortenTravel(strokes, home))
      return false;
    AddPenPart(graph, graph.pens[pen], points, spans, strokes, parts);
    if (MemoryErrorFlag::Test() != 0 || ExportCancelled(job)) return false;
    from = to;
  }
  // The parts are replaced only after every pen has succeeded.
  drawing.parts = std::move(parts);
  return true;
}
