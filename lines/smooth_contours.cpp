// Contour segments per face from the corner normals, clipped to the face's
// visible fragments.
#include "lines/smooth_contours.h"

#include <cmath>

#include "capture/bsp_poly_obj.h"
#include "lines/fragment_grid.h"
#include "lines/host_polygon.h"
#include "lines/vertex_normals.h"

namespace {

// Parameter intervals closer than this along a segment are one, and an
// interval this close to an end of the segment reaches it.
constexpr double kIntervalJoin = 1e-9;

// How many vertex rings around a face lend it their fragments.
constexpr int32_t kRings = 3;

// How far, in edges of its own face, a contour point may lie behind a
// fragment beyond the rings and still count as the surface that fragment
// shows.
constexpr double kSameSurface = 1.0;
// A fragment whose normal meets the sight line at a cosine under this
// (turned 60 degrees or more from facing the eye) is seen nearly edge-on.
constexpr double kEdgeOn = 0.5;

// How far, in edges of the contour's face beyond its own size (at most one
// such edge), a fragment may lie from a contour point in space and still be
// the point's own surface.
constexpr double kNearEdges = 4.0;

struct Corner3 {
  int32_t vertex;  // welded vertex number
  Point position;
  double g;
};

// Where g is zero on the edge between two corners of opposite sign, from
// the lower vertex number's side: both faces of the edge compute it alike.
Vector3d Crossing(const Corner3& first, const Corner3& second) {
  const Corner3& low = first.vertex < second.vertex ? first : second;
  const Corner3& high = first.vertex < second.vertex ? second : first;
  const double t = low.g / (low.g - high.g);
  return AsVector(low.position + (high.position - low.position) * t);
}

bool Positive(double g) { return g >= 0.0; }

// The zero segment of g over one triangle; false when g keeps its sign.
bool TriangleSegment(const Corner3& a, const Corner3& b, const Corner3& c, EdgeSegment& out) {
  const Corner3* corners[3] = {&a, &b, &c};
  Vector3d found[2];
  int32_t count = 0;
  for (int32_t k = 0; k < 3; ++k) {
    const Corner3& p = *corners[k];
    const Corner3& q = *corners[(k + 1) % 3];
    if (Positive(p.g) != Positive(q.g)) found[count++] = Crossing(p, q);
  }
  if (count != 2) return false;
  out = EdgeSegment{found[0], found[1]};
  return true;
}

// The part [from, to] of the segment's parameter that lies inside the
// convex fragment as seen from the eye; false when none does.
bool ClipToFragment(const EdgeSegment& segment, const BspPolygon& fragment, const Point& eye,
                    double& from, double& to) {
  from = 0.0;
  to = 1.0;
  const Vector3d centre = AsVector(fragment.centroid);
  for (int32_t e = 0; e < fragment.edges.Count(); ++e) {
    const BspEdge& edge = fragment.edges[e];
    const Vector3d start = AsVector(edge.start);
    const Vector3d normal = Cross(edge.end - edge.start, SightDirection(eye, edge.start));
    const double inside = Dot(normal, centre - start);
    if (inside == 0.0) continue;  // a degenerate edge bounds nothing
    const double sa = Dot(normal, segment.a - start) * (inside > 0.0 ? 1.0 : -1.0);
    const double sb = Dot(normal, segment.b - start) * (inside > 0.0 ? 1.0 : -1.0);
    if (sa < 0.0 && sb < 0.0) return false;
    if (sa >= 0.0 && sb >= 0.0) continue;
    const double t = sa / (sa - sb);
    if (sa < 0.0) {
      if (t > from) from = t;
    } else if (t < to) {
      to = t;
    }
    if (from >= to) return false;
  }
  return true;
}

struct Interval {
  double from, to;
};

void InsertSorted(Stack<Interval>& intervals, const Interval& interval) {
  // Sorted by start: a segment meets few fragments.
  intervals.Push(interval);
  for (int32_t i = intervals.Count() - 1; i > 0 && intervals[i].from < intervals[i - 1].from; --i) {
    const Interval swap = intervals[i];
    intervals[i] = intervals[i - 1];
    intervals[i - 1] = swap;
  }
}

// True when the sorted intervals leave no gap in [0, 1].
bool CoverWhole(const Stack<Interval>& intervals) {
  double reached = 0.0;
  for (int32_t i = 0; i < intervals.Count(); ++i) {
    if (intervals[i].from > reached + kIntervalJoin) return false;
    if (intervals[i].to > reached) reached = intervals[i].to;
  }
  return reached >= 1.0 - kIntervalJoin;
}

// The fragments beyond a face's rings: where the smooth contour runs
// outside the visible faces around it (past its mesh's outline, over a
// farther part of the same object) or behind them at a grazing angle (the
// known gaps of the smooth contour), the fragment over it in the picture
// belongs to a face farther off. That fragment is what is seen there, so
// nothing lies in front of it: a contour point in front of its plane, or
// behind it by less than a mesh edge (the same surface, seen edge-on), is
// seen as well, if that fragment is seen nearly edge-on and lies within a
// few edges of it in space. One farther behind, or behind a fragment
// farther off or facing the eye, is hidden by it.
struct BeyondTheRings {
  FragmentGrid* grid;           // null when the object has no fragments
  const Stack<int32_t>* marks;  // polygons in the rings of the face hold the face's number
  double sameSurface;           // kSameSurface edges of the face, in world units
};

// The part of [from, to] of the segment that lies in front of the plane,
// or behind it by no more than `reach`; false when none does.
bool InFrontOf(const EdgeSegment& segment, const Plane& plane, double reach, double& from,
               double& to) {
  const double unit = Length(NormalOf(plane));
  if (!(unit > 0.0)) return false;
  const Vector3d along = segment.b - segment.a;
  const double sFrom = Distance(plane, AsPoint(segment.a + along * from)) / unit + reach;
  const double sTo = Distance(plane, AsPoint(segment.a + along * to)) / unit + reach;
  if (sFrom < 0.0 && sTo < 0.0) return false;
  if (sFrom >= 0.0 && sTo >= 0.0) return true;
  const double cut = from + (to - from) * (sFrom / (sFrom - sTo));
  if (sFrom < 0.0)
    from = cut;
  else
    to = cut;
  return from < to;
}

// The pieces of `segment` that the fragments cover, joined where they touch,
// to out.segments; the rest to out.hidden. The fragments of the rings
// around `face` cover it wherever they lie over it; those beyond, where
// the segment is not behind them (see BeyondTheRings).
void AddVisiblePieces(const EdgeSegment& segment, const Stack<BspPolygon>& fragments,
                      const Stack<int32_t>& ring, const Point& eye, int32_t face,
                      const BeyondTheRings& beyond, SmoothContour& out) {
  Stack<Interval> intervals;
  for (int32_t f = 0; f < ring.Count(); ++f) {
    double from = 0.0, to = 0.0;
    if (!ClipToFragment(segment, fragments[ring[f]], eye, from, to)) continue;
    InsertSorted(intervals, Interval{from, to});
  }
  if (beyond.grid != nullptr && !CoverWhole(intervals)) {
    beyond.grid->ForEachOver(segment, [&](int32_t f) {
      const BspPolygon& fragment = fragments[f];
      const int32_t polygon = fragment.polygonIndex;
      if (polygon >= 0 && polygon < beyond.marks->Count() && (*beyond.marks)[polygon] == face)
        return;  // in the rings: taken above
      double from = 0.0, to = 0.0;
      if (!ClipToFragment(segment, fragment, eye, from, to)) return;
      // Only a fragment seen nearly edge-on within a few edges of the
      // segment in space can be its own surface; any other in front hides it.
      const Vector3d middle = segment.a + (segment.b - segment.a) * ((from + to) / 2);
      const double size = fragment.radius < beyond.sameSurface ? fragment.radius : beyond.sameSurface;
      const Vector3d sight = Normalised(SightDirection(eye, AsPoint(middle)));
      const double facing = std::fabs(Dot(Normalised(NormalOf(fragment.plane)), sight));
      const bool near =
          facing < kEdgeOn &&
          Length(middle - AsVector(fragment.centroid)) <= size + kNearEdges * beyond.sameSurface;
      if (!InFrontOf(segment, fragment.plane, near ? beyond.sameSurface : 0.0, from, to)) return;
      InsertSorted(intervals, Interval{from, to});
    });
  }
  const Vector3d along = segment.b - segment.a;
  double shownUpTo = 0.0;
  for (int32_t i = 0; i < intervals.Count();) {
    double from = intervals[i].from, to = intervals[i].to;
    for (++i; i < intervals.Count() && intervals[i].from <= to + kIntervalJoin; ++i)
      if (intervals[i].to > to) to = intervals[i].to;
    // A segment ends on its face's edges, where the fragments end too: an
    // end clipped by rounding alone keeps its exact position, which the
    // next face's segment shares.
    const Vector3d a = from <= kIntervalJoin ? segment.a : segment.a + along * from;
    const Vector3d b = to >= 1.0 - kIntervalJoin ? segment.b : segment.a + along * to;
    if (from > shownUpTo + kIntervalJoin) out.hidden.Push(EdgeSegment{segment.a + along * shownUpTo, a});
    out.segments.Push(EdgeSegment{a, b});
    shownUpTo = to;
  }
  if (shownUpTo < 1.0 - kIntervalJoin)
    out.hidden.Push(EdgeSegment{segment.a + along * shownUpTo, segment.b});
}

// The object's fragments ordered by host polygon: those of polygon w are
// order[start[w]] up to order[start[w + 1]].
bool OrderFragments(const BSPPolyObj& object, Stack<int32_t>& order, Stack<int32_t>& start) {
  const int32_t polygons = object.mesh.polygonCount;
  const Stack<BspPolygon>& fragments = object.fragments;
  if (start.SetCount(polygons + 1) != 0 || order.SetCount(fragments.Count()) != 0) return false;
  for (int32_t w = 0; w <= polygons; ++w) start[w] = 0;
  for (int32_t f = 0; f < fragments.Count(); ++f) {
    const int32_t w = fragments[f].polygonIndex;
    if (w >= 0 && w < polygons) ++start[w + 1];
  }
  for (int32_t w = 0; w < polygons; ++w) start[w + 1] += start[w];
  Stack<int32_t> next;
  if (next.SetCount(polygons) != 0) return false;
  for (int32_t w = 0; w < polygons; ++w) next[w] = start[w];
  for (int32_t f = 0; f < fragments.Count(); ++f) {
    const int32_t w = fragments[f].polygonIndex;
    if (w >= 0 && w < polygons) order[next[w]++] = f;
  }
  return true;
}

// Appends the polygons at the welded vertices of `outline` that `polygons`
// does not hold yet: those whose mark is not `face` yet.
void AddPolygonsAround(const HostPolygonOutline& outline, const CornerNormals& normals,
                       int32_t face, Stack<int32_t>& marks, Stack<int32_t>& polygons) {
  for (int32_t k = 0; k < outline.cornerCount; ++k) {
    const int32_t vertex = normals.vertexOf[outline.pointIndices[k]];
    for (int32_t i = normals.ringStart[vertex]; i < normals.ringStart[vertex + 1]; ++i) {
      const int32_t polygon = normals.ringPolygons[i];
      if (marks[polygon] == face) continue;
      marks[polygon] = face;
      polygons.Push(polygon);
    }
  }
}

// The visible fragments of the polygons within two vertex rings of the
// polygon whose outline is given: its neighbours through a vertex, and
// theirs.
void RingFragments(const BSPPolyObj& object, int32_t face, const HostPolygonOutline& outline,
                   const CornerNormals& normals, const Stack<int32_t>& order,
                   const Stack<int32_t>& start, Stack<int32_t>& marks, Stack<int32_t>& polygons,
                   Stack<int32_t>& ring) {
  polygons.Clear();
  ring.Clear();
  AddPolygonsAround(outline, normals, face, marks, polygons);
  HostPolygonOutline around;
  int32_t from = 0;
  for (int32_t ring = 1; ring < kRings; ++ring) {
    const int32_t to = polygons.Count();
    for (int32_t i = from; i < to; ++i)
      if (ReadHostPolygon(object, polygons[i], around))
        AddPolygonsAround(around, normals, face, marks, polygons);
    from = to;
  }
  for (int32_t i = 0; i < polygons.Count(); ++i)
    for (int32_t f = start[polygons[i]]; f < start[polygons[i] + 1]; ++f) ring.Push(order[f]);
}

// The mean length of a polygon's edges in space: the scale of the surface
// around it (a made object's faces differ in size by far more than a
// scan's).
double MeanEdge(const HostPolygonOutline& outline) {
  double total = 0.0;
  for (int32_t k = 0; k < outline.cornerCount; ++k)
    total += Length(outline.corners[(k + 1) % outline.cornerCount] - outline.corners[k]);
  return total / outline.cornerCount;
}

// The mean of the object's points: where its picture looks.
Vector3d MiddleOfPoints(const BSPPolyObj& object) {
  Vector3d middle;
  for (int32_t i = 0; i < object.points.Count(); ++i) middle = middle + AsVector(object.points[i]);
  return object.points.Count() > 0 ? middle * (1.0 / object.points.Count()) : middle;
}

}  // namespace

bool FindSmoothContour(const BSPPolyObj& object, const Point& eye, SmoothContour& out) {
  const int32_t polygons = object.mesh.polygonCount;
  CornerNormals normals;
  if (!ComputeCornerNormals(object, object.lineStyle.creaseAngle, normals)) return false;
  Stack<int32_t> order, start;
  if (!OrderFragments(object, order, start)) return false;

  HostPolygonOutline outline;
  Stack<int32_t> ringPolygons, ring, marks;
  if (marks.SetCount(polygons) != 0) return false;
  for (int32_t w = 0; w < polygons; ++w) marks[w] = -1;

  const PictureMap map(eye, MiddleOfPoints(object));
  FragmentGrid grid(map);
  BeyondTheRings beyond{nullptr, &marks, 0.0};
  bool gridBuilt = false;
  for (int32_t w = 0; w < polygons; ++w) {
    if (!ReadHostPolygon(object, w, outline)) continue;
    Corner3 corners[4];
    for (int32_t k = 0; k < outline.cornerCount; ++k) {
      const int32_t vertex = normals.vertexOf[outline.pointIndices[k]];
      const Point& position = object.points[vertex];
      corners[k] = Corner3{vertex, position,
                           Dot(normals.normals[w * 4 + k], SightDirection(eye, position))};
    }
    bool ringFound = false;
    for (int32_t t = 0; t < outline.cornerCount - 2; ++t) {  // a quadrangle: two triangles
      EdgeSegment segment;
      if (!TriangleSegment(corners[0], corners[t + 1], corners[t + 2], segment)) continue;
      if (!ringFound)
        RingFragments(object, w, outline, normals, order, start, marks, ringPolygons, ring);
      ringFound = true;
      if (!gridBuilt && !object.fragments.Empty()) {
        // Filed once, when the first contour segment needs it.
        if (!grid.Build(object.fragments)) return false;
        beyond.grid = &grid;
      }
      gridBuilt = true;
      beyond.sameSurface = kSameSurface * MeanEdge(outline);
      AddVisiblePieces(segment, object.fragments, ring, eye, w, beyond, out);
    }
    if (MemoryErrorFlag::Test() != 0) return false;
  }
  return MemoryErrorFlag::Test() == 0;
}
