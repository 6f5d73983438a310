// The edge planes of a captured object, shared between neighbours.
#include "capture/object_edge_planes.h"

#include "capture/edge_neighbours.h"
#include "core/parallel_ranges.h"
#include "polygons/edge_plane.h"

namespace {

// Corner pair of edge i of a captured polygon, from its host point indices.
void EdgeCornerPair(const BspPolygon& polygon, int32_t i, int32_t& from, int32_t& to) {
  const int32_t count = polygon.CornerCount();
  from = Corner(polygon.corners, i);
  to = Corner(polygon.corners, (i + 1) % count);
}

// The edge of `polygon` between the two corners, in either direction; -1
// when it has none.
int32_t FindEdgeWithCorners(const BspPolygon& polygon, int32_t a, int32_t b) {
  const int32_t count = polygon.CornerCount();
  for (int32_t i = 0; i < count && i < polygon.edges.Count(); ++i) {
    int32_t from = 0;
    int32_t to = 0;
    EdgeCornerPair(polygon, i, from, to);
    if ((from == a && to == b) || (from == b && to == a)) return i;
  }
  return -1;
}

// Turns polygon k to face the eye and computes its own edge planes; `computed`
// gets a bit for each edge whose plane could be computed.
void OwnEdgePlanes(BspPolygon& polygon, const Point& eye, uint8_t& computed) {
  if (!FacesViewer(polygon, eye)) Flip(polygon);
  const int32_t edgeCount = polygon.edges.Count() < 4 ? polygon.edges.Count() : 4;
  computed = 0;
  for (int32_t i = 0; i < edgeCount; ++i) {
    BspEdge edge = polygon.edges[i];
    if (!ComputeEdgePlane(eye, edge, polygon.centroid)) continue;
    polygon.edges[i].edgePlane = edge.edgePlane;
    computed |= static_cast<uint8_t>(1u << i);
  }
}

// Along each computed edge that polygon k shares with an earlier polygon,
// takes that polygon's plane. The earlier one is the first polygon of the
// list with that edge, which never takes another's plane itself, so its
// own plane is final whichever polygon is done first.
void SharedEdgePlanes(const Stack<BspPolygon*>& polygons, const EdgeNeighbourTable& neighbours,
                      int32_t k, uint8_t computed) {
  BspPolygon& polygon = *polygons[k];
  const int32_t edgeCount = polygon.edges.Count() < 4 ? polygon.edges.Count() : 4;
  for (int32_t i = 0; i < edgeCount; ++i) {
    if ((computed & (1u << i)) == 0) continue;
    int32_t a = 0;
    int32_t b = 0;
    EdgeCornerPair(polygon, i, a, b);
    const int32_t earlier = PolygonAcross(neighbours, k, a, b);
    if (earlier < 0 || earlier >= k) continue;
    const BspPolygon& other = *polygons[earlier];
    const int32_t shared = FindEdgeWithCorners(other, a, b);
    if (shared < 0) continue;
    const Plane& theirs = other.edges[shared].edgePlane;
    Plane& plane = polygon.edges[i].edgePlane;
    plane = Dot(NormalOf(theirs), NormalOf(plane)) <= 0.0 ? Negated(theirs) : theirs;
  }
}

}  // namespace

void ComputeObjectEdgePlanes(BSPPolyObj& object, const Point& eye, ExportJob* job) {
  Stack<BspPolygon*>& polygons = object.polygons;
  Stack<PolygonCorners> corners;
  if (corners.SetCount(polygons.Count()) != 0) return;
  for (int32_t k = 0; k < polygons.Count(); ++k) corners[k] = polygons[k]->corners;
  EdgeNeighbourTable neighbours;
  if (!neighbours.Build(corners.Items(), corners.Count())) return;
  Stack<uint8_t> computed;
  if (computed.SetCount(polygons.Count()) != 0) return;

  // Every polygon's own planes first, then the shared ones, each step on
  // consecutive ranges of the list.
  auto own = [&](int32_t, int32_t begin, int32_t end, ExportJob&) {
    for (int32_t k = begin; k < end; ++k) OwnEdgePlanes(*polygons[k], eye, computed[k]);
    return true;
  };
  auto shared = [&](int32_t, int32_t begin, int32_t end, ExportJob&) {
    for (int32_t k = begin; k < end; ++k) SharedEdgePlanes(polygons, neighbours, k, computed[k]);
    return true;
  };
  ExportJob alone;  // a caller without a job is never stopped
  ExportJob& run = job != nullptr ? *job : alone;
  RunRanges(polygons.Count(), run, own);
  RunRanges(polygons.Count(), run, shared);
}
