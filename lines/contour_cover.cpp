// Sampling outline pieces and cuts against a picture grid of the
// smooth-contour segments.
#include "lines/contour_cover.h"

#include <climits>
#include <cmath>
#include <utility>

#include "lines/cell_hash.h"
#include "lines/picture_map.h"

namespace {

// Samples per outline piece: a piece is dropped or kept in eighths.
constexpr int32_t kSteps = 8;
// How much farther than the middle of a dropped stretch its ends may be.
constexpr double kEndReach = 1.5;
// How far in space, in mean outline edges, a hidden contour segment may lie
// from an outline point and still be the contour there.
constexpr double kHiddenReach = 2.0;
// The grid's cells, in mean outline edges: wide enough that one look at the
// cells around a piece's middle finds everything within reach of the piece.
constexpr double kGridCell = 3.0;

// The middle of the segments' first ends: where the picture looks.
Vector3d MiddleOf(const Stack<EdgeSegment>& segments) {
  Vector3d middle;
  for (int32_t i = 0; i < segments.Count(); ++i) middle = middle + segments[i].a;
  return middle * (1.0 / segments.Count());
}

struct PicturePoint {
  double x = 0.0, y = 0.0;
};

double WorldDistance(const Vector3d& p, const EdgeSegment& s) {
  const Vector3d along = s.b - s.a;
  const double lengthSquared = LengthSquared(along);
  double t = lengthSquared > 0.0 ? Dot(p - s.a, along) / lengthSquared : 0.0;
  if (t < 0.0) t = 0.0;
  if (t > 1.0) t = 1.0;
  return Length(p - (s.a + along * t));
}

double DistanceToSegment(const PicturePoint& p, const PicturePoint& a, const PicturePoint& b) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double lengthSquared = ux * ux + uy * uy;
  double t = lengthSquared > 0.0 ? ((p.x - a.x) * ux + (p.y - a.y) * uy) / lengthSquared : 0.0;
  if (t < 0.0) t = 0.0;
  if (t > 1.0) t = 1.0;
  return std::hypot(p.x - (a.x + ux * t), p.y - (a.y + uy * t));
}

// The contour segments in the picture, shown and hidden ones, in a grid of
// the given cell size.
class ContourGrid {
 public:
  // `worldReach`: how far in space a hidden segment may lie from a point
  // and still be the contour there (see Covered).
  ContourGrid(const PictureMap& map, const SmoothContour& contour, double cell, double worldReach)
      : map_(map), contour_(contour), cell_(cell), worldReach_(worldReach),
        shown_(contour.segments.Count()) {
    const int32_t count = shown_ + contour.hidden.Count();
    ends_.SetCount(count * 2);
    grid_.Reset(count * 2);
    for (int32_t i = 0; i < count && MemoryErrorFlag::Test() == 0; ++i) {
      const EdgeSegment& segment = i < shown_ ? contour.segments[i] : contour.hidden[i - shown_];
      double depth = 0.0;
      PicturePoint& a = ends_[2 * i];
      PicturePoint& b = ends_[2 * i + 1];
      if (!map.Map(segment.a, a.x, a.y, depth) || !map.Map(segment.b, b.x, b.y, depth)) {
        a = b = PicturePoint{HUGE_VAL, HUGE_VAL};
        continue;
      }
      // A segment is about one face long, shorter than a cell: its ends and
      // middle find the cells it crosses.
      const PicturePoint points[3] = {a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, b};
      CellKey last{INT32_MIN, INT32_MIN};
      for (const PicturePoint& p : points) {
        const CellKey cell = CellOf(p.x, p.y, cell_);
        if (cell.x == last.x && cell.y == last.y) continue;
        grid_.Insert(cell, i);
        last = cell;
      }
    }
  }

  // True when the contour segment nearest to p in the picture lies within
  // `tolerance` (at most one cell) and is shown. Where the contour nearby
  // is hidden (the known gaps of the smooth contour), the mesh outline
  // there is not covered. A hidden segment counts only when it lies within
  // `worldReach` of p in space: one farther away lies behind (or before)
  // p, and is the contour of another part of the surface.
  bool Covered(const Vector3d& p, double tolerance) const {
    PicturePoint q;
    double depth = 0.0;
    if (!map_.Map(p, q.x, q.y, depth)) return false;
    double nearest = HUGE_VAL;
    bool shown = false;
    grid_.ForEachAround(CellOf(q.x, q.y, cell_), [&](int32_t i) {
      if (i >= shown_ && WorldDistance(p, contour_.hidden[i - shown_]) > worldReach_) return;
      const double distance = DistanceToSegment(q, ends_[2 * i], ends_[2 * i + 1]);
      if (distance < nearest || (distance == nearest && i < shown_)) {
        nearest = distance;
        shown = i < shown_;
      }
    });
    return shown && nearest <= tolerance;
  }

  // True when no contour segment, shown or hidden, comes within `reach`
  // of the piece from a to b in the picture: the quick answer for the many
  // pieces away from the contour. False also when the test cannot tell.
  bool Far(const Vector3d& a, const Vector3d& b, double reach) const {
    PicturePoint p, q;
    double depth = 0.0;
    if (!map_.Map(a, p.x, p.y, depth) || !map_.Map(b, q.x, q.y, depth)) return false;
    const PicturePoint middle{(p.x + q.x) / 2, (p.y + q.y) / 2};
    const double around = reach + std::hypot(q.x - p.x, q.y - p.y) / 2;
    if (around > cell_) return false;
    bool near = false;
    grid_.ForEachAround(CellOf(middle.x, middle.y, cell_), [&](int32_t i) {
      if (!near && DistanceToSegment(middle, ends_[2 * i], ends_[2 * i + 1]) <= around) near = true;
    });
    return !near;
  }

 private:
  const PictureMap& map_;
  const SmoothContour& contour_;
  double cell_;
  double worldReach_;
  int32_t shown_;  // segments [0, shown_) are shown, the rest hidden
  Stack<PicturePoint> ends_;
  CellHash grid_;
};

bool IsOutline(const EdgePiece& piece) { return (piece.flags & EdgeOutline) != 0; }

// Whether any of the node is visible: a node without pieces has no colour
// of its own either.
bool Shown(const MeshNode& node) {
  if (!node.innerPieces.Empty()) return true;
  for (int32_t k = 0; k < node.vertexCount; ++k)
    if (!node.edgePieces[k].Empty()) return true;
  return false;
}

// The length of mesh edge k of the node in the picture, at its middle.
double PictureLength(const PictureMap& map, const MeshNode& node, int32_t k) {
  const Segment3D edge = node.Edge(k);
  double x = 0.0, y = 0.0, depth = 0.0;
  if (!map.Map(Midpoint(edge.p0, edge.p1), x, y, depth)) return 0.0;
  return Length(edge.dir) / depth;
}

// The mean length of the mesh edges that carry outline pieces, in the
// picture and in space; 0 for none.
void MeanOutlineEdge(const PictureMap& map, const ObjNetz& net, double& picture, double& world) {
  double pictureSum = 0.0, worldSum = 0.0;
  int32_t count = 0;
  for (int32_t i = 0; i < net.nodes.Count(); ++i) {
    const MeshNode& node = net.nodes[i];
    for (int32_t k = 0; k < node.vertexCount; ++k) {
      const Stack<EdgePiece>& pieces = node.edgePieces[k];
      for (int32_t p = 0; p < pieces.Count(); ++p) {
        if (!IsOutline(pieces[p])) continue;
        pictureSum += PictureLength(map, node, k);
        worldSum += Length(node.Edge(k).dir);
        ++count;
        break;
      }
    }
  }
  picture = count == 0 ? 0.0 : pictureSum / count;
  world = count == 0 ? 0.0 : worldSum / count;
}

// Appends what the contour leaves of `piece` to `kept`. A stretch goes when
// its middle lies within the tolerance of the contour and its ends within
// half again as much: a zig-zag that the contour smooths swings about it,
// and an end just past the tolerance would leave a speck of it behind.
void KeepUncovered(const EdgePiece& piece, double tolerance, const ContourGrid& grid,
                   Stack<EdgePiece>& kept) {
  const Vector3d along = piece.end - piece.start;
  if (grid.Far(piece.start, piece.end, tolerance * kEndReach)) {
    kept.Push(piece);
    return;
  }
  const auto at = [&](double step) { return piece.start + along * (step / kSteps); };
  bool endsNear[kSteps + 1];
  for (int32_t i = 0; i <= kSteps; ++i) endsNear[i] = grid.Covered(at(i), tolerance * kEndReach);
  bool covered[kSteps];
  for (int32_t i = 0; i < kSteps; ++i)
    covered[i] = endsNear[i] && endsNear[i + 1] && grid.Covered(at(i + 0.5), tolerance);
  int32_t runStart = -1;
  for (int32_t i = 0; i <= kSteps; ++i) {
    const bool stepKept = i < kSteps && !covered[i];
    if (stepKept && runStart < 0) runStart = i;
    if (!stepKept && runStart >= 0) {
      EdgePiece part = piece;
      if (runStart > 0) part.start = piece.start + along * (static_cast<double>(runStart) / kSteps);
      if (i < kSteps) part.end = piece.start + along * (static_cast<double>(i) / kSteps);
      kept.Push(part);
      runStart = -1;
    }
  }
}

// Replaces `pieces` by what the contour leaves of those that `replaced`
// selects.
template <class Selects>
void DropCovered(Stack<EdgePiece>& pieces, double tolerance, const ContourGrid& grid,
                 Selects replaced) {
  bool any = false;
  for (int32_t p = 0; p < pieces.Count() && !any; ++p) any = replaced(pieces[p]);
  if (!any) return;
  Stack<EdgePiece> kept;
  for (int32_t p = 0; p < pieces.Count(); ++p) {
    if (replaced(pieces[p]))
      KeepUncovered(pieces[p], tolerance, grid, kept);
    else
      kept.Push(pieces[p]);
  }
  pieces = std::move(kept);
}

}  // namespace

bool DropCoveredOutlines(ObjNetz& net, const SmoothContour& contour, const Point& eye) {
  if (contour.segments.Empty()) return true;
  const PictureMap map(eye, MiddleOf(contour.segments));
  double cell = 0.0, worldEdge = 0.0;
  MeanOutlineEdge(map, net, cell, worldEdge);
  if (!(cell > 0.0)) return true;
  const ContourGrid grid(map, contour, kGridCell * cell, kHiddenReach * worldEdge);
  for (int32_t i = 0; i < net.nodes.Count() && MemoryErrorFlag::Test() == 0; ++i) {
    MeshNode& node = net.nodes[i];
    for (int32_t k = 0; k < node.vertexCount; ++k) {
      const double length = PictureLength(map, node, k);
      // Creases and colour boundaries are lines of their own; everything
      // else on one surface this close to the contour is its zig-zag.
      const MeshNode* across = node.neighbours[k];
      const bool oneSurface = across == nullptr || !Shown(*across) || across->colour == node.colour;
      DropCovered(node.edgePieces[k], length < cell ? length : cell, grid,
                  [oneSurface](const EdgePiece& piece) {
                    return (piece.flags & EdgeCrease) == 0 && (oneSurface || IsOutline(piece));
                  });
    }
    DropCovered(node.innerPieces, cell, grid, [](const EdgePiece&) { return true; });
  }
  return MemoryErrorFlag::Test() == 0;
}
