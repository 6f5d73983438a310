// Capture: world points, then one renderer polygon per usable host polygon.
#include "capture/capture.h"

#include <cmath>
#include <utility>

#include "capture/object_edge_planes.h"
#include "core/parallel_ranges.h"
#include "host/api/vexmark_ids.h"

namespace {

constexpr float kGreyChannel = 0.5f;
// Neighbouring faces whose normals agree this closely meet at a flat edge.
constexpr double kFlatEdgeCosine = 0.985;
constexpr int32_t kProgressInterval = 100;
constexpr int32_t kCancelPollInterval = 1000;

// A host polygon becomes a renderer polygon when its first two indices
// differ and all its corners are existing, finite points. Anything else
// could not be drawn and would poison every side test it took part in.
bool IsUsable(const BSPPolyObj& object, const PolygonCorners& polygon) {
  if (polygon.a == polygon.b) return false;
  const int32_t indices[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
  for (int32_t index : indices) {
    if (index < 0 || index >= object.points.Count()) return false;
    if (!IsFinite(object.points[index])) return false;
  }
  return true;
}

int32_t CornerIndices(const PolygonCorners& polygon, int32_t indices[4]) {
  indices[0] = polygon.a;
  indices[1] = polygon.b;
  indices[2] = polygon.c;
  indices[3] = polygon.d;
  return CornerCount(polygon);
}

// The plane a triangle or quadrilateral made from these corners would get.
Plane FacePlane(const BSPPolyObj& object, const PolygonCorners& polygon) {
  int32_t indices[4];
  const int32_t count = CornerIndices(polygon, indices);
  Point corners[4];
  for (int32_t i = 0; i < count; ++i) corners[i] = object.points[indices[i]];
  return FitPlane(corners, count, CentroidOf(corners, count));
}

PageColour PolygonColour(const MeshInput& mesh, int32_t polygon) {
  Colour fill{kGreyChannel, kGreyChannel, kGreyChannel};
  if (mesh.colours != nullptr && !mesh.colours->ColourOf(polygon, fill)) {
    fill = Colour{kGreyChannel, kGreyChannel, kGreyChannel};
  }
  return PageColourOf(fill);
}

// The crease, outline and drawn flags of edge p→q of host polygon w.
uint32_t EdgeFlags(const BSPPolyObj& object, const BspView& view, const Stack<Plane>& faces,
                   int32_t w, int32_t p, int32_t q, const BspEdge& edge) {
  uint32_t flags = EdgeOriginal | EdgeDrawn;
  const LineStyle& settings = object.lineStyle;
  int32_t neighbour = -1;
  if (object.mesh.neighbours != nullptr) {
    neighbour = PolygonAcross(*object.mesh.neighbours, w, p, q);
    if (neighbour >= faces.Count()) neighbour = -1;
  }
  const Vector3d n = NormalOf(faces[w]);
  const Vector3d other = neighbour >= 0 ? NormalOf(faces[neighbour]) : Vector3d{};
  const double agreement = Dot(n, other);

  if (settings.creaseLines && neighbour >= 0 &&
      static_cast<float>(agreement) <= std::cos(settings.creaseAngle)) {
    flags |= EdgeCrease;
  }
  if (settings.outlineLines) {
    if (neighbour < 0) {
      flags |= EdgeOutline;
    } else {
      const Point middle{(edge.start.x + edge.end.x) / 2.0, (edge.start.y + edge.end.y) / 2.0,
                         (edge.start.z + edge.end.z) / 2.0, 1.0};
      const Vector3d sight = Normalised(SightDirection(view.eye, middle));
      if ((Dot(sight, n) > 0.0) != (Dot(sight, other) > 0.0)) flags |= EdgeOutline;
    }
  }
  // A flat edge is hidden, unless it is an outline: on a smooth surface the
  // faces along the outline are nearly flat to each other too.
  if (settings.skipCoplanarEdges && neighbour >= 0 && agreement > kFlatEdgeCosine &&
      (flags & EdgeOutline) == 0) {
    flags &= ~static_cast<uint32_t>(EdgeDrawn);
  }
  return flags;
}

// Makes the renderer polygon of host polygon w; false on memory failure.
bool MakeHostPolygon(BSPPolyObj& object, const BspView& view, const Stack<Plane>& faces, int32_t w,
                     BspPolygon& polygon) {
  const PolygonCorners& host = object.mesh.polygons[w];
  int32_t indices[4];
  const int32_t count = CornerIndices(host, indices);
  BspEdge edges[4];
  for (int32_t i = 0; i < count; ++i) {
    const int32_t p = indices[i];
    const int32_t q = indices[(i + 1) % count];
    edges[i].start = object.points[p];
    edges[i].end = object.points[q];
    edges[i].flags = EdgeFlags(object, view, faces, w, p, q, edges[i]);
  }
  if (!MakePolygon(polygon, edges, count, &object, w, PolygonColour(object.mesh, w))) return false;
  polygon.corners = host;
  return true;
}

// A face turned away that the object drops still has edges that its
// hidden lines draw: those in view go to `edges`.
void KeepDroppedEdges(const BSPPolyObj& object, const BspView& view, const BspPolygon& polygon,
                      Stack<EdgePiece>& edges) {
  if (object.lineStyle.hiddenLines == kHiddenLinesOff) return;
  BspPolygon inView;
  if (Clip(view, polygon, inView, kCameraPlane) == 0) return;
  AppendDrawnEdges(inView, edges);
}

// Keeps a polygon that faces the viewer in `kept`, taking over its edges;
// one that faces away is turned and kept when the object keeps back faces,
// dropped otherwise, its edges in view kept in `dropped` for the hidden
// lines. A polygon whose record cannot be allocated sets the
// memory-error flag: the drawing would lack it.
void StoreIfVisible(const BSPPolyObj& object, const BspView& view, BspPolygon& polygon,
                    Stack<BspPolygon*>& kept, Stack<EdgePiece>& dropped) {
  if (!FacesViewer(polygon, view.eye)) {
    if (object.options->backFaces != kBackFacesKeep) {
      KeepDroppedEdges(object, view, polygon, dropped);
      return;
    }
    Flip(polygon);
  }
  BspPolygon* stored = HostNew<BspPolygon>(std::move(polygon));
  if (stored == nullptr) {
    MemoryErrorFlag::Set();
    return;
  }
  kept.Push(stored);
  if (MemoryErrorFlag::Test() != 0) HostDelete(stored);
}

// Step 2 of BuildPolygons for host polygons begin..end-1, kept in `kept`;
// the edges in view of dropped back faces go to `dropped`.
// False when cancelled.
bool BuildPolygonRange(BSPPolyObj& object, const BspView& view, QuadrangleSplitter splitter,
                       const Stack<Plane>& faces, int32_t begin, int32_t end, ExportJob& job,
                       Stack<BspPolygon*>& kept, Stack<EdgePiece>& dropped) {
  const MeshInput& mesh = object.mesh;
  for (int32_t w = begin; w < end; ++w) {
    if (w % kProgressInterval == 0) ReportProgressAgain(job);
    if (w % kCancelPollInterval == 0 && ExportCancelled(job)) return false;
    if (MemoryErrorFlag::Test() != 0) break;
    if (!IsUsable(object, mesh.polygons[w])) continue;
    BspPolygon polygon;
    if (!MakeHostPolygon(object, view, faces, w, polygon)) break;
    if (!InsideFrustum(view, polygon)) continue;
    if (polygon.edges.Count() == 4 && splitter != nullptr) {
      const QuadrangleSplitRequest request{&object,       &view,           &polygon,     w,
                                           mesh.polygons, mesh.neighbours, faces.Items()};
      BspPolygon first;
      BspPolygon second;
      if (splitter(request, first, second)) {
        StoreIfVisible(object, view, first, kept, dropped);
        StoreIfVisible(object, view, second, kept, dropped);
        continue;
      }
    }
    StoreIfVisible(object, view, polygon, kept, dropped);
  }
  return true;
}

// Step 1 of BuildPolygons, once per captured object: the face planes, on
// the host's threads. False, with no planes kept, when their table could not
// be allocated (report 92) or a stop or a memory failure cut them short.
bool MakeFacePlanes(BSPPolyObj& object, ExportJob& job) {
  const MeshInput& mesh = object.mesh;
  Stack<Plane>& faces = object.facePlanes;
  if (faces.Count() == mesh.polygonCount) return true;
  faces.Clear();
  if (mesh.polygonCount > 0 && faces.SetCount(mesh.polygonCount) != 0) {
    faces.Clear();
    ReportNoMemory(kPolyObjSource, PolyObjReportLine::kNormalTable);
    return false;
  }
  auto facePlanes = [&](int32_t, int32_t begin, int32_t end, ExportJob&) {
    for (int32_t w = begin; w < end; ++w) {
      if (IsUsable(object, mesh.polygons[w])) faces[w] = FacePlane(object, mesh.polygons[w]);
    }
    return true;
  };
  if (RunRanges(mesh.polygonCount, job, facePlanes)) return true;
  faces.Clear();
  return false;
}

}  // namespace

bool CaptureWorldPoints(BSPPolyObj& object) {
  const MeshInput& mesh = object.mesh;
  object.points.Clear();
  object.facePlanes.Clear();
  if (mesh.pointCount > 0 && object.points.SetCount(mesh.pointCount) != 0) {
    object.points.Clear();
    ReportNoMemory(kPolyObjSource, PolyObjReportLine::kPointTable);
    return false;
  }
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    const HostVector& p = mesh.points[i];
    const Point world = Transform(mesh.matrix, Point{p.x, p.y, p.z, 1.0});
    object.points[i] = world;
    const double coordinates[3] = {world.x, world.y, world.z};
    for (int32_t axis = 0; axis < 3; ++axis) {
      if (coordinates[axis] < object.boundsMin[axis]) object.boundsMin[axis] = coordinates[axis];
      if (coordinates[axis] > object.boundsMax[axis]) object.boundsMax[axis] = coordinates[axis];
    }
    object.boundsValid = true;
  }
  if (!object.selection.Create(mesh.polygonCount)) {
    ReportNoMemory(kPolyObjSource, PolyObjReportLine::kSelection);
  }
  return true;
}

void ForgetView(BSPPolyObj& object) {
  object.ReleasePolygons();
  object.allEdges.Clear();
  object.fragments.Clear();
  object.selection.ClearMarks();
  object.keepsFacePlanes = true;
}

// 1. A face plane for every usable host polygon (its unit normal is what
//    the edge flags compare), unless the object keeps them from an earlier
//    view.
// 2. For every usable host polygon: edges with flags, colour, plane; dropped
//    when wholly outside the frustum; a quadrangle offered to the splitter;
//    kept when facing the viewer (or turned, when back faces are kept).
// 3. Edge planes of all stored polygons.
// Steps 1 and 2 run on consecutive ranges of the host polygons on the
// host's threads; the ranges' polygons are joined in range order, so the
// object's list is the same for any number of threads.
void BuildPolygons(BSPPolyObj& object, const BspView& view, QuadrangleSplitter splitter,
                   ExportJob& job) {
  const MeshInput& mesh = object.mesh;
  if (object.points.Count() != mesh.pointCount) return;
  if (mesh.neighbours == nullptr) ReportNoMemory(kPolyObjSource, PolyObjReportLine::kNeighbours);
  if (!MakeFacePlanes(object, job)) return;
  const Stack<Plane>& faces = object.facePlanes;

  Stack<Stack<BspPolygon*>> kept;
  Stack<Stack<EdgePiece>> dropped;
  if (kept.SetCount(RangeCount(mesh.polygonCount)) != 0 ||
      dropped.SetCount(RangeCount(mesh.polygonCount)) != 0)
    return;
  auto build = [&](int32_t r, int32_t begin, int32_t end, ExportJob& rangeJob) {
    return BuildPolygonRange(object, view, splitter, faces, begin, end, rangeJob, kept[r],
                             dropped[r]);
  };
  RunRanges(mesh.polygonCount, job, build);
  // What was built stays, also when a range was cut short; after a memory
  // failure the records are freed.
  int32_t total = object.polygons.Count();
  for (int32_t r = 0; r < kept.Count(); ++r) total += kept[r].Count();
  object.polygons.Reserve(total);
  for (int32_t r = 0; r < kept.Count(); ++r) {
    for (int32_t i = 0; i < kept[r].Count(); ++i) {
      if (MemoryErrorFlag::Test() == 0) {
        object.polygons.Push(kept[r][i]);
      } else {
        HostDelete(kept[r][i]);
      }
    }
  }
  for (int32_t r = 0; r < dropped.Count() && MemoryErrorFlag::Test() == 0; ++r) {
    object.allEdges.ReserveGrowing(object.allEdges.Count() + dropped[r].Count());
    for (int32_t i = 0; i < dropped[r].Count(); ++i) object.allEdges.Push(dropped[r][i]);
  }

  if (!object.keepsFacePlanes) object.facePlanes.Clear();
  ComputeObjectEdgePlanes(object, view.eye, &job);
}
