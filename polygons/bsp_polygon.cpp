// Polygon records: copying, making, shape, plane fit, side test and flip.
#include "polygons/bsp_polygon.h"

#include <utility>

namespace {

// Enough room on the stack for the corners of every captured polygon; larger
// polygons (only made by clipping) are fitted by Newell's method directly.
constexpr int32_t kLocalCorners = 8;

// Newell's method sums, over each pair of neighbouring corners, terms that add up to twice the
// projected areas, so it also gives a normal for slightly non-planar outlines. For corners (0,0),
// (1,0), (1,1), (0,1), only the pair from (1,1) to (0,1) contributes, giving z = 2 · 1 = 2, which
// normalises to (0,0,1). The plane passes through the stored centroid, so ComputeShape must run
// first.
Plane NewellPlaneOfEdges(const BspPolygon& polygon) {
  const int32_t count = polygon.edges.Count();
  Vector3d normal;
  for (int32_t i = 0; i < count; ++i) {
    const Point& previous = polygon.edges[i == 0 ? count - 1 : i - 1].start;
    const Point& current = polygon.edges[i].start;
    normal.x += (previous.z + current.z) * (previous.y - current.y);
    normal.y += (previous.x + current.x) * (previous.z - current.z);
    normal.z += (previous.y + current.y) * (previous.x - current.x);
  }
  return PlaneThrough(Normalised(normal), polygon.centroid);
}

}  // namespace

// A record with no edges of its own but with an origin stands for the origin's outline.
const BspPolygon& OutlineOf(const BspPolygon& record) {
  return record.edges.Empty() && record.origin != nullptr ? *record.origin : record;
}

// True when nothing needs taking. A count lower than the origin's shows that the copy was cut
// short by a memory failure.
bool TakeEdgesOfOrigin(BspPolygon& record) {
  if (!record.edges.Empty() || record.origin == nullptr) return true;
  record.edges = record.origin->edges;
  return record.edges.Count() == record.origin->edges.Count();
}

// Copies every field but `edges`; the constructors and assignments below share it, so a new field
// needs adding only here.
void CopyAttributes(BspPolygon& target, const BspPolygon& source) {
  target.plane = source.plane;
  target.centroid = source.centroid;
  target.radius = source.radius;
  target.source = source.source;
  target.polygonIndex = source.polygonIndex;
  target.colour = source.colour;
  target.corners = source.corners;
  target.origin = source.origin;
  target.flipped = source.flipped;
}

BspPolygon::BspPolygon(const BspPolygon& other) : edges(other.edges) {
  CopyAttributes(*this, other);
}

// The moved-from record keeps its attributes, including `origin`, because they are copied, not
// cleared.
BspPolygon::BspPolygon(BspPolygon&& other) noexcept : edges(std::move(other.edges)) {
  CopyAttributes(*this, other);
}

BspPolygon& BspPolygon::operator=(const BspPolygon& other) {
  if (this == &other) return *this;
  edges = other.edges;
  CopyAttributes(*this, other);
  return *this;
}

BspPolygon& BspPolygon::operator=(BspPolygon&& other) noexcept {
  if (this == &other) return *this;
  edges = std::move(other.edges);
  CopyAttributes(*this, other);
  return *this;
}

void AppendTaking(Stack<BspPolygon>& list, BspPolygon& polygon) {
  list.Push(BspPolygon());  // grows the list like any push; an empty record is cheap to copy
  if (MemoryErrorFlag::Test() != 0) return;
  // The polygon's edges are taken only after the push succeeded; on failure the polygon is left as
  // it was.
  list[list.Count() - 1] = std::move(polygon);
}

bool MakePolygon(BspPolygon& polygon, const BspEdge* edges, int32_t count, BSPPolyObj* source,
                 int32_t polygonIndex, PageColour colour) {
  polygon.edges.Clear();
  polygon.edges.Reserve(count);
  for (int32_t i = 0; i < count; ++i) polygon.edges.Push(edges[i]);
  // A failed push leaves fewer edges; the source, colour and shape are then left unset.
  if (polygon.edges.Count() != count) return false;
  polygon.source = source;
  polygon.polygonIndex = polygonIndex;
  polygon.colour = colour;
  // The shape must come before the plane, because the plane is anchored at the centroid.
  ComputeShape(polygon);
  ComputePlane(polygon);
  return true;
}

void ComputeShape(BspPolygon& polygon) {
  const int32_t count = polygon.edges.Count();
  // The centroid is the mean of the corner starts, not the area centroid. With no edges it stays
  // at the origin with radius 0.
  Point centroid{0.0, 0.0, 0.0, 1.0};
  for (int32_t i = 0; i < count; ++i) {
    const Point& p = polygon.edges[i].start;
    centroid.x += p.x;
    centroid.y += p.y;
    centroid.z += p.z;
  }
  if (count > 0) {
    centroid.x /= count;
    centroid.y /= count;
    centroid.z /= count;
  }
  polygon.centroid = centroid;

  // The radius is the largest corner distance from the centroid, which bounds the polygon for the
  // quick test in Classify.
  double radius = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double distance = Length(polygon.edges[i].start - centroid);
    if (distance > radius) radius = distance;
  }
  polygon.radius = radius;
}

void ComputePlane(BspPolygon& polygon) {
  const int32_t count = polygon.edges.Count();
  if (count > kLocalCorners) {
    polygon.plane = NewellPlaneOfEdges(polygon);
    return;
  }
  // A polygon of up to eight corners is copied to a fixed array, so FitPlane needs no allocation.
  Point corners[kLocalCorners];
  for (int32_t i = 0; i < count; ++i) corners[i] = polygon.edges[i].start;
  polygon.plane = FitPlane(corners, count, polygon.centroid);
}

PolygonSide Classify(const BspPolygon& polygon, const Plane& plane, double epsilon) {
  const double s = Distance(plane, polygon.centroid);
  // If the whole bounding sphere lies on one side, no corner is visited; a centroid 3 in front
  // with radius 2 gives front at once.
  if (polygon.radius < s) return kSideFront;
  if (polygon.radius < -s) return kSideBack;
  // Corners within epsilon of the plane count as on it; the result is spanning as soon as corners
  // lie on both sides.
  bool ahead = false;
  bool behind = false;
  const int32_t count = polygon.edges.Count();
  for (int32_t i = 0; i < count; ++i) {
    const double t = Distance(plane, polygon.edges[i].start);
    if (t < -epsilon) behind = true;
    if (t > epsilon) ahead = true;
    if (ahead && behind) return kSideSpanning;
  }
  if (ahead) return kSideFront;
  if (behind) return kSideBack;
  return kSideCoplanar;
}

bool FacesViewer(const BspPolygon& polygon, const Point& eye) {
  // An eye lying on the plane counts as facing.
  return Distance(polygon.plane, eye) >= 0.0;
}

void Flip(BspPolygon& polygon) {
  const int32_t count = polygon.edges.Count();
  // Reversing the edge order and swapping each edge's ends reverses the winding, so the negated
  // planes still agree with it.
  for (int32_t i = 0, j = count - 1; i < j; ++i, --j) {
    const BspEdge swapped = polygon.edges[i];
    polygon.edges[i] = polygon.edges[j];
    polygon.edges[j] = swapped;
  }
  for (int32_t i = 0; i < count; ++i) {
    BspEdge& edge = polygon.edges[i];
    const Point start = edge.start;
    edge.start = edge.end;
    edge.end = start;
    edge.edgePlane = Negated(edge.edgePlane);
  }
  polygon.plane = Negated(polygon.plane);
  polygon.flipped = !polygon.flipped;
  // Corner a stays first and the rest reverse: a,b,c,d becomes a,d,c,b, and a triangle becomes
  // a,c,b with the unused d set to b.
  const PolygonCorners c = polygon.corners;
  polygon.corners = polygon.IsTriangle() ? PolygonCorners{c.a, c.c, c.b, c.b}
                                         : PolygonCorners{c.a, c.d, c.c, c.b};
}

void AppendDrawnEdges(const BspPolygon& polygon, Stack<EdgePiece>& out) {
  // Only edges flagged EdgeDrawn become pieces, and the loop stops once memory has run out.
  for (int32_t i = 0; i < polygon.edges.Count() && MemoryErrorFlag::Test() == 0; ++i) {
    const BspEdge& edge = polygon.edges[i];
    if ((edge.flags & EdgeDrawn) != 0)
      out.Push(EdgePiece{AsVector(edge.start), AsVector(edge.end), edge.flags});
  }
}
