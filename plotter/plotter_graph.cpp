// Strokes to the pen graph: gather, weld ends, cut at vertices, keep once.
#include "plotter/plotter_graph.h"

#include <algorithm>
#include <cmath>

#include "lines/cell_hash.h"

namespace {

// A straight piece before its ends are matched.
struct RawPiece {
  // Only x and y are kept; AddPiece sets z to 0.
  Vector3d a;
  Vector3d b;
  int32_t pen = 0;
  // The index of the drawing part the piece came from; KeepOnce uses it to prefer the later part.
  int32_t order = 0;
};

// A vertex found on the inside of piece `piece`, at `t` along it.
struct Cut {
  int32_t piece = 0;
  // The fraction along the piece from u to v, always strictly inside (0, 1); CutPieces sorts by
  // it.
  double t = 0.0;
  int32_t vertex = 0;
};

// Only x and y are tested, because z is dropped.
bool Finite(const Vector3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Hidden lines keep a pen of their own, dashed ones apart from grey ones.
uint32_t HiddenPaint(const PathPaint& paint) {
  // A hidden dashed paint gives kHiddenKind | kDashedKind. A paint that is not hidden gives 0,
  // even when its dashed bit is set.
  return (paint.kind & kHiddenKind) != 0 ? paint.kind & (kHiddenKind | kDashedKind) : 0;
}

// A linear search that matches on width, colour and hidden class. Pens are numbered in order of
// first use, and a paint with no match appends a new pen.
int32_t PenOf(const PathPaint& paint, Stack<PlotterPen>& pens) {
  for (int32_t i = 0; i < pens.Count(); ++i) {
    if (pens[i].width == paint.lineWidth && pens[i].colour == paint.lineColour &&
        pens[i].hidden == HiddenPaint(paint))
      return i;
  }
  PlotterPen pen;
  pen.colour = paint.lineColour;
  pen.width = paint.lineWidth;
  pen.hidden = HiddenPaint(paint);
  pens.Push(pen);
  return pens.Count() - 1;
}

void AddPiece(Stack<RawPiece>& pieces, const Vector3d& a, const Vector3d& b, int32_t pen,
              int32_t order) {
  // A piece with a non-finite end is dropped without any error.
  if (!Finite(a) || !Finite(b)) return;
  RawPiece piece;
  piece.a = Vector3d{a.x, a.y, 0.0};
  piece.b = Vector3d{b.x, b.y, 0.0};
  piece.pen = pen;
  piece.order = order;
  pieces.Push(piece);
}

// Every straight piece of every part; a filled part's paths are closed.
void GatherPieces(const Drawing& drawing, Stack<RawPiece>& pieces, Stack<PlotterPen>& pens) {
  for (int32_t p = 0; p < drawing.parts.Count(); ++p) {
    const DrawingPart& part = drawing.parts[p];
    const bool fills = (part.paint.kind & kFillKind) != 0;
    // Parts that neither fill nor draw lines are skipped before PenOf, so they create no pen.
    if (!fills && (part.paint.kind & kLineKinds) == 0) continue;
    const int32_t pen = PenOf(part.paint, pens);
    for (int32_t i = 0; i < part.paths.Count(); ++i) {
      const Stack<Vector3d>& points = part.paths[i].points;
      const int32_t n = points.Count();
      // A path of n points gives n - 1 pieces. Filled paths with more than two points also get a
      // closing piece, so a 3-point filled path yields 3 pieces, and a 2-point filled path is not
      // doubled back on itself.
      for (int32_t k = 1; k < n; ++k) AddPiece(pieces, points[k - 1], points[k], pen, p);
      if (fills && n > 2) AddPiece(pieces, points[n - 1], points[0], pen, p);
      if (MemoryErrorFlag::Test() != 0) return;
    }
  }
}

double Distance(const Vector3d& p, const Vector3d& q) {
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Matches points to vertices: a point within the tolerance of an earlier
// vertex becomes that vertex.
class VertexWelder {
 public:
  // The cells are twice the tolerance wide, so any vertex within the tolerance of p lies in p's
  // cell or one of its eight neighbours.
  VertexWelder(Stack<Vector3d>& vertices, double tolerance, int32_t expected)
      : vertices_(vertices), tolerance_(tolerance), size_(2.0 * tolerance) {
    grid_.Reset(expected);
  }

  int32_t VertexAt(const Vector3d& p) {
    const CellKey home = CellOf(p.x, p.y, size_);
    int32_t best = -1;
    // Starting at the tolerance and comparing with <= welds a point that lies exactly at the
    // tolerance. The nearest candidate wins, and on a tie the one found first is kept.
    double bestDistance = tolerance_;
    for (int32_t dx = -1; dx <= 1; ++dx) {
      for (int32_t dy = -1; dy <= 1; ++dy) {
        const CellKey cell{home.x + dx, home.y + dy};
        for (int32_t e = grid_.First(cell); e >= 0; e = grid_.Next(e)) {
          const double d = Distance(vertices_[grid_.Item(e)], p);
          if (d <= bestDistance) {
            bestDistance = d;
            best = grid_.Item(e);
          }
        }
      }
    }
    if (best >= 0) return best;
    vertices_.Push(p);
    // If the push failed, 0 is returned; callers test the flag before using it.
    if (MemoryErrorFlag::Test() != 0) return 0;
    grid_.Insert(home, vertices_.Count() - 1);
    return vertices_.Count() - 1;
  }

 private:
  Stack<Vector3d>& vertices_;
  double tolerance_;
  double size_;
  CellHash grid_;
};

// Calls visit(cell) for every cell of `size` that comes within `margin` of
// the piece from a to b, row by row.
template <class Visit>
void ForCellsAlong(const Vector3d& a, const Vector3d& b, double margin, double size, Visit visit) {
  // For each row, the range of t where the piece lies in that row's band (widened by the margin)
  // is found. The columns that this stretch of the piece spans are then visited.
  const double dy = b.y - a.y;
  const CellKey low = CellOf(std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, size);
  const CellKey high = CellOf(std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin, size);
  for (int32_t row = low.y; row <= high.y; ++row) {
    double t0 = 0.0, t1 = 1.0;
    // A near-horizontal piece gets the whole range 0..1 in every row, so its span is taken from
    // its ends.
    if (std::fabs(dy) > 1e-12) {
      t0 = (row * size - margin - a.y) / dy;
      t1 = ((row + 1) * size + margin - a.y) / dy;
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, 0.0);
      t1 = std::min(t1, 1.0);
      if (t0 > t1) continue;
    }
    const double x0 = a.x + (b.x - a.x) * t0, x1 = a.x + (b.x - a.x) * t1;
    const int32_t from = CellOf(std::min(x0, x1) - margin, 0.0, size).x;
    const int32_t to = CellOf(std::max(x0, x1) + margin, 0.0, size).x;
    // Columns are clamped to the widened bounding box of the piece.
    for (int32_t column = std::max(from, low.x); column <= std::min(to, high.x); ++column)
      visit(CellKey{column, row});
  }
}

// The cell size for the piece grid: about the mean piece length, so that a
// piece covers a few cells, but never so small that a long piece crosses
// thousands.
double PieceCellSize(const Stack<Vector3d>& vertices, const Stack<PlotterEdge>& pieces,
                     double tolerance) {
  double total = 0.0;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  for (int32_t i = 0; i < vertices.Count(); ++i) {
    const Vector3d& p = vertices[i];
    // The first vertex seeds the bounding box; with no vertices, the extent stays 0.
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.y < minY) minY = p.y;
    if (i == 0 || p.x > maxX) maxX = p.x;
    if (i == 0 || p.y > maxY) maxY = p.y;
  }
  for (int32_t i = 0; i < pieces.Count(); ++i)
    total += Distance(vertices[pieces[i].u], vertices[pieces[i].v]);
  // With no pieces, the mean is taken as 1.
  const double mean = pieces.Empty() ? 1.0 : total / pieces.Count();
  const double extent = std::max(maxX - minX, maxY - minY);
  // With a mean of 3, an extent of 10000 and a tolerance of 0.5, the candidates are 3, about 4.88
  // and 2, so the cell size is about 4.88.
  return std::max({mean, extent / 2048.0, 4.0 * tolerance});
}

// Every vertex that lies on the inside of a piece, not within the tolerance
// of its ends.
void FindCuts(const Stack<Vector3d>& vertices, const Stack<PlotterEdge>& pieces, double tolerance,
              Stack<Cut>& cuts) {
  const double size = PieceCellSize(vertices, pieces, tolerance);
  CellHash grid;
  // The grid expects about three cells per piece.
  grid.Reset(pieces.Count() * 3);
  for (int32_t i = 0; i < pieces.Count() && MemoryErrorFlag::Test() == 0; ++i) {
    // Each piece goes into every cell within the tolerance of it, so looking up only a vertex's
    // own cell finds every piece that passes within the tolerance.
    ForCellsAlong(vertices[pieces[i].u], vertices[pieces[i].v], tolerance, size,
                  [&](CellKey cell) { grid.Insert(cell, i); });
  }
  if (MemoryErrorFlag::Test() != 0) return;
  for (int32_t w = 0; w < vertices.Count(); ++w) {
    const Vector3d& p = vertices[w];
    for (int32_t e = grid.First(CellOf(p.x, p.y, size)); e >= 0; e = grid.Next(e)) {
      const PlotterEdge& piece = pieces[grid.Item(e)];
      // A piece's own ends are never cuts of it.
      if (piece.u == w || piece.v == w) continue;
      const Vector3d& a = vertices[piece.u];
      const Vector3d& b = vertices[piece.v];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length = std::hypot(dx, dy);
      // A piece no longer than twice the tolerance has no inside left once both ends' tolerance is
      // excluded.
      if (length <= 2.0 * tolerance) continue;
      // along is the projected distance from a, and off is the perpendicular distance. With
      // a=(0,0), b=(10,0), p=(4,0.1) and a tolerance of 0.5, along is 4 and off is 0.1, giving a
      // cut at t = 0.4.
      const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
      const double off = std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
      if (off > tolerance || along <= tolerance || along >= length - tolerance) continue;
      cuts.Push(Cut{grid.Item(e), along / length, w});
    }
    if (MemoryErrorFlag::Test() != 0) return;
  }
}

void AddEdge(Stack<PlotterEdge>& edges, int32_t a, int32_t b, const PlotterEdge& from) {
  // An edge whose two ends are the same vertex, such as two cuts at one vertex, is dropped.
  if (a == b) return;
  PlotterEdge edge = from;
  // The ends are ordered so that an edge drawn in either direction has the same (u, v) key for
  // KeepOnce.
  edge.u = std::min(a, b);
  edge.v = std::max(a, b);
  edges.Push(edge);
}

// The pieces cut at their cuts.
void CutPieces(const Stack<PlotterEdge>& pieces, Stack<Cut>& cuts, Stack<PlotterEdge>& edges) {
  // Sorting by piece and then by t lets one pass split each piece into consecutive edges from u to
  // v.
  std::sort(cuts.Items(), cuts.Items() + cuts.Count(), [](const Cut& x, const Cut& y) {
    return x.piece != y.piece ? x.piece < y.piece : x.t < y.t;
  });
  // A single cursor is shared across all pieces because the cuts are grouped by piece in piece
  // order.
  int32_t next = 0;
  for (int32_t i = 0; i < pieces.Count(); ++i) {
    const PlotterEdge& piece = pieces[i];
    int32_t from = piece.u;
    for (; next < cuts.Count() && cuts[next].piece == i; ++next) {
      AddEdge(edges, from, cuts[next].vertex, piece);
      from = cuts[next].vertex;
    }
    AddEdge(edges, from, piece.v, piece);
    if (MemoryErrorFlag::Test() != 0) return;
  }
}

// Keeps one edge of each pair of ends: the one put down last.
void KeepOnce(Stack<PlotterEdge>& edges) {
  // For equal ends the highest order sorts first, so the compaction below keeps the edge from the
  // latest part.
  std::sort(edges.Items(), edges.Items() + edges.Count(),
            [](const PlotterEdge& x, const PlotterEdge& y) {
              if (x.u != y.u) return x.u < y.u;
              if (x.v != y.v) return x.v < y.v;
              return x.order > y.order;
            });
  int32_t kept = 0;
  for (int32_t i = 0; i < edges.Count(); ++i) {
    // Compaction in place: kept counts the unique edges written so far.
    if (kept > 0 && edges[kept - 1].u == edges[i].u && edges[kept - 1].v == edges[i].v) continue;
    edges[kept++] = edges[i];
  }
  while (edges.Count() > kept) edges.Pop();
}

}  // namespace

bool BuildPlotterGraph(const Drawing& drawing, double tolerance, PlotterGraph& graph) {
  Stack<RawPiece> raw;
  // Pens are created while the pieces are gathered, so graph.pens is complete after this call.
  GatherPieces(drawing, raw, graph.pens);
  if (MemoryErrorFlag::Test() != 0) return false;

  // Ends to vertices; pieces that shrink to a point go.
  Stack<PlotterEdge> pieces;
  {
    // The welder lives only in this block, so its grid is freed before the cuts are found.
    VertexWelder welder(graph.vertices, tolerance, raw.Count());
    for (int32_t i = 0; i < raw.Count() && MemoryErrorFlag::Test() == 0; ++i) {
      PlotterEdge piece;
      piece.u = welder.VertexAt(raw[i].a);
      piece.v = welder.VertexAt(raw[i].b);
      piece.pen = raw[i].pen;
      piece.order = raw[i].order;
      // A piece whose two ends weld to the same vertex is dropped.
      if (piece.u != piece.v) pieces.Push(piece);
    }
  }
  // The raw pieces are no longer needed once welded, so they are freed before the cut search.
  raw.Clear();
  if (MemoryErrorFlag::Test() != 0) return false;

  Stack<Cut> cuts;
  FindCuts(graph.vertices, pieces, tolerance, cuts);
  if (MemoryErrorFlag::Test() != 0) return false;
  CutPieces(pieces, cuts, graph.edges);
  if (MemoryErrorFlag::Test() != 0) return false;
  KeepOnce(graph.edges);

  // Degrees are counted over the kept edges only.
  if (graph.degree.SetCount(graph.vertices.Count()) != 0) return false;
  for (int32_t i = 0; i < graph.edges.Count(); ++i) {
    ++graph.degree[graph.edges[i].u];
    ++graph.degree[graph.edges[i].v];
  }
  return MemoryErrorFlag::Test() == 0;
}
