// Welding by position, fans of smooth faces around each vertex, and their
// angle-weighted normals.
#include "lines/vertex_normals.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "capture/bsp_poly_obj.h"
#include "lines/host_polygon.h"

namespace {

// Smoothing passes over the corner normals (see SmoothCornerNormals).
constexpr int32_t kSmoothingPasses = 2;

struct SortedPoint {
  double x, y, z;
  int32_t index;
};

int ComparePositions(const void* left, const void* right) {
  const SortedPoint& a = *static_cast<const SortedPoint*>(left);
  const SortedPoint& b = *static_cast<const SortedPoint*>(right);
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.z != b.z) return a.z < b.z ? -1 : 1;
  return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
}

// vertexOf[i]: the lowest index among the points at the position of point i.
bool WeldPoints(const Stack<Point>& points, Stack<int32_t>& vertexOf) {
  const int32_t count = points.Count();
  Stack<SortedPoint> sorted;
  if (sorted.SetCount(count) != 0 || vertexOf.SetCount(count) != 0) return false;
  for (int32_t i = 0; i < count; ++i)
    sorted[i] = SortedPoint{points[i].x, points[i].y, points[i].z, i};
  if (count > 1) std::qsort(&sorted[0], count, sizeof(SortedPoint), ComparePositions);
  for (int32_t i = 0; i < count; ++i) {
    const bool same = i > 0 && sorted[i].x == sorted[i - 1].x && sorted[i].y == sorted[i - 1].y &&
                      sorted[i].z == sorted[i - 1].z;
    vertexOf[sorted[i].index] = same ? vertexOf[sorted[i - 1].index] : sorted[i].index;
  }
  return true;
}

// One polygon corner at a welded vertex: its face, its corner number, the
// face's unit normal and the corner's angle (the weight of the normal).
struct FanCorner {
  int32_t polygon;
  int32_t corner;
  Vector3d faceNormal;
  double angle;
  int32_t fan;  // union-find parent, an index into the vertex's corner list
};

Vector3d FaceNormal(const HostPolygonOutline& outline) {
  // Newell's sum: the area normal of a triangle, and of a quadrangle that
  // is not quite planar.
  Vector3d sum;
  for (int32_t k = 0; k < outline.cornerCount; ++k) {
    const Vector3d& p = outline.corners[k];
    const Vector3d& q = outline.corners[(k + 1) % outline.cornerCount];
    sum.x += (p.y - q.y) * (p.z + q.z);
    sum.y += (p.z - q.z) * (p.x + q.x);
    sum.z += (p.x - q.x) * (p.y + q.y);
  }
  return Normalised(sum);
}

double CornerAngle(const HostPolygonOutline& outline, int32_t k) {
  const int32_t n = outline.cornerCount;
  const Vector3d u = Normalised(outline.corners[(k + 1) % n] - outline.corners[k]);
  const Vector3d v = Normalised(outline.corners[(k + n - 1) % n] - outline.corners[k]);
  double c = Dot(u, v);
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return std::acos(c);
}

int32_t FanRoot(Stack<FanCorner>& corners, int32_t from, int32_t i) {
  while (corners[from + i].fan != i) i = corners[from + i].fan;
  return i;
}

// True when the two polygons share a welded vertex besides `vertex`: an
// edge through it.
bool ShareEdge(const BSPPolyObj& object, const Stack<int32_t>& vertexOf, int32_t vertex,
               int32_t first, int32_t second) {
  const PolygonCorners& a = object.mesh.polygons[first];
  const PolygonCorners& b = object.mesh.polygons[second];
  for (int32_t i = 0; i < CornerCount(a); ++i) {
    const int32_t u = vertexOf[Corner(a, i)];
    if (u == vertex) continue;
    for (int32_t j = 0; j < CornerCount(b); ++j)
      if (vertexOf[Corner(b, j)] == u) return true;
  }
  return false;
}

// One pass of smoothing: every corner normal becomes the mean of the
// normals at the corners of the faces around its vertex that lie within the
// crease angle of it. A scan's noise tilts single vertex normals by tens of
// degrees where the noise is a fair part of a face's width; the mean over
// the ring keeps the surface's shape (and its creases: normals across a
// crease are not averaged) and calms the noise, so that the contour of the
// interpolated normals is one line instead of a cluster of loops. Corners
// in one fan hold the same normal and see the same ring in the same order,
// so they get bit-for-bit the same mean again.
bool SmoothCornerNormals(const BSPPolyObj& object, double creaseCosine, CornerNormals& normals) {
  Stack<Vector3d> smoothed;
  if (smoothed.SetCount(normals.normals.Count()) != 0) return false;
  HostPolygonOutline outline;
  for (int32_t w = 0; w < object.mesh.polygonCount; ++w) {
    for (int32_t k = 0; k < 4; ++k) smoothed[w * 4 + k] = normals.normals[w * 4 + k];
    if (!ReadHostPolygon(object, w, outline)) continue;
    for (int32_t k = 0; k < outline.cornerCount; ++k) {
      const Vector3d own = normals.normals[w * 4 + k];
      const int32_t vertex = normals.vertexOf[outline.pointIndices[k]];
      Vector3d sum;
      for (int32_t i = normals.ringStart[vertex]; i < normals.ringStart[vertex + 1]; ++i) {
        const int32_t polygon = normals.ringPolygons[i];
        for (int32_t j = 0; j < 4; ++j) {
          const Vector3d& other = normals.normals[polygon * 4 + j];
          if (Dot(own, other) >= creaseCosine) sum = sum + other;
        }
      }
      smoothed[w * 4 + k] = Normalised(sum);
    }
  }
  normals.normals = std::move(smoothed);
  return true;
}

}  // namespace

bool ComputeCornerNormals(const BSPPolyObj& object, double creaseAngle, CornerNormals& out) {
  const int32_t polygonCount = object.mesh.polygonCount;
  if (!WeldPoints(object.points, out.vertexOf)) return false;
  if (out.normals.SetCount(polygonCount * 4) != 0) return false;
  for (int32_t i = 0; i < out.normals.Count(); ++i) out.normals[i] = Vector3d{};

  // The corners of every welded vertex, gathered by counting first.
  const int32_t pointCount = object.points.Count();
  Stack<int32_t>& start = out.ringStart;
  if (start.SetCount(pointCount + 1) != 0) return false;
  for (int32_t i = 0; i <= pointCount; ++i) start[i] = 0;
  HostPolygonOutline outline;
  for (int32_t w = 0; w < polygonCount; ++w) {
    if (!ReadHostPolygon(object, w, outline)) continue;
    for (int32_t k = 0; k < outline.cornerCount; ++k)
      ++start[out.vertexOf[outline.pointIndices[k]] + 1];
  }
  for (int32_t i = 0; i < pointCount; ++i) start[i + 1] += start[i];
  Stack<FanCorner> corners;
  Stack<int32_t> filled;
  if (corners.SetCount(start[pointCount]) != 0 || filled.SetCount(pointCount) != 0) return false;
  for (int32_t i = 0; i < pointCount; ++i) filled[i] = 0;
  for (int32_t w = 0; w < polygonCount; ++w) {
    if (!ReadHostPolygon(object, w, outline)) continue;
    const Vector3d normal = FaceNormal(outline);
    for (int32_t k = 0; k < outline.cornerCount; ++k) {
      const int32_t vertex = out.vertexOf[outline.pointIndices[k]];
      const int32_t slot = filled[vertex]++;
      corners[start[vertex] + slot] = FanCorner{w, k, normal, CornerAngle(outline, k), slot};
    }
  }

  // Per vertex: join faces across smooth edges into fans, then give every
  // corner its fan's weighted normal.
  const double creaseCosine = std::cos(creaseAngle);
  Stack<Vector3d> fanSums;
  for (int32_t vertex = 0; vertex < pointCount; ++vertex) {
    const int32_t from = start[vertex];
    const int32_t count = start[vertex + 1] - from;
    if (count == 0) continue;
    for (int32_t i = 0; i < count; ++i) {
      for (int32_t j = i + 1; j < count; ++j) {
        const FanCorner& a = corners[from + i];
        const FanCorner& b = corners[from + j];
        if (Dot(a.faceNormal, b.faceNormal) < creaseCosine) continue;
        if (!ShareEdge(object, out.vertexOf, vertex, a.polygon, b.polygon)) continue;
        const int32_t ra = FanRoot(corners, from, i);
        const int32_t rb = FanRoot(corners, from, j);
        if (ra != rb) corners[from + (ra > rb ? ra : rb)].fan = ra < rb ? ra : rb;
      }
    }
    if (fanSums.SetCount(count) != 0) return false;
    for (int32_t i = 0; i < count; ++i) fanSums[i] = Vector3d{};
    for (int32_t i = 0; i < count; ++i) {
      const FanCorner& c = corners[from + i];
      Vector3d& sum = fanSums[FanRoot(corners, from, i)];
      sum = sum + c.faceNormal * c.angle;
    }
    for (int32_t i = 0; i < count; ++i) {
      const FanCorner& c = corners[from + i];
      out.normals[c.polygon * 4 + c.corner] = Normalised(fanSums[FanRoot(corners, from, i)]);
    }
  }
  if (out.ringPolygons.SetCount(corners.Count()) != 0) return false;
  for (int32_t i = 0; i < corners.Count(); ++i) out.ringPolygons[i] = corners[i].polygon;
  for (int32_t pass = 0; pass < kSmoothingPasses; ++pass)
    if (!SmoothCornerNormals(object, creaseCosine, out)) return false;
  return true;
}
