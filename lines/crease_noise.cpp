// Crease edges from the faces' normals, joined by their exactly equal end
// points into creases, and counted.
#include "lines/crease_noise.h"

#include <cmath>
#include <utility>

#include "lines/shared_ends.h"

namespace {

// A crease of fewer edges than this that spans less than kShortestCrease
// mean mesh edges stands alone.
constexpr int32_t kFewestCreaseEdges = 3;
constexpr double kShortestCrease = 2.0;
// A lone crease that folds farther than this past the crease angle is a
// fold of its own (a bent sheet) and stays; noise folds just past it.
constexpr double kNoiseFold = 0.3490658503988659;  // 20 degrees

Vector3d FaceNormal(const MeshNode& node) {
  Vector3d sum;  // Newell's area normal
  for (int32_t k = 0; k < node.vertexCount; ++k) {
    const Vector3d p = node.Corner(k);
    const Vector3d q = node.Corner((k + 1) % node.vertexCount);
    sum.x += (p.y - q.y) * (p.z + q.z);
    sum.y += (p.z - q.z) * (p.x + q.x);
    sum.z += (p.x - q.x) * (p.y + q.y);
  }
  return Normalised(sum);
}

// The edge of `across` that leads back to `node`; -1 for none.
int32_t EdgeBack(const MeshNode& across, const MeshNode* node) {
  for (int32_t k = 0; k < across.vertexCount; ++k)
    if (across.neighbours[k] == node) return k;
  return -1;
}

void DropCreasePieces(Stack<EdgePiece>& pieces) {
  Stack<EdgePiece> kept;
  for (int32_t p = 0; p < pieces.Count(); ++p)
    if ((pieces[p].flags & EdgeCrease) == 0 || (pieces[p].flags & EdgeOutline) != 0)
      kept.Push(pieces[p]);
  pieces = std::move(kept);
}

}  // namespace

bool DropLoneCreases(ObjNetz& net, double creaseAngle) {
  const int32_t nodes = net.nodes.Count();
  if (nodes == 0) return true;
  const double creaseCosine = std::cos(creaseAngle);
  const double sharpCosine = std::cos(creaseAngle + kNoiseFold);
  double edgeSum = 0.0;
  int32_t edgeCount = 0;
  // Each crease edge once, from the node of the lower index.
  Stack<int32_t> edgeOf;  // node * 4 + edge
  Stack<uint8_t> sharp;   // folds farther than kNoiseFold past the crease angle
  Stack<ItemEnd> ends;
  for (int32_t i = 0; i < nodes; ++i) {
    const MeshNode& node = net.nodes[i];
    if (node.vertexCount < 3) continue;
    for (int32_t k = 0; k < node.vertexCount; ++k) {
      edgeSum += Length(node.Edge(k).dir);
      ++edgeCount;
      const MeshNode* other = node.neighbours[k];
      if (other == nullptr || other - &net.nodes[0] <= i || other->vertexCount < 3) continue;
      const double fold = Dot(FaceNormal(node), FaceNormal(*other));
      if (fold >= creaseCosine) continue;
      const int32_t edge = edgeOf.Count();
      edgeOf.Push(i * 4 + k);
      sharp.Push(fold < sharpCosine ? 1 : 0);
      const Vector3d a = node.Corner(k), b = node.Corner((k + 1) % node.vertexCount);
      ends.Push(ItemEnd{a.x, a.y, a.z, edge});
      ends.Push(ItemEnd{b.x, b.y, b.z, edge});
    }
  }
  const int32_t edges = edgeOf.Count();
  Stack<int32_t> parent, size;
  if (MemoryErrorFlag::Test() != 0 || !JoinAtSharedEnds(ends, edges, parent) ||
      size.SetCount(edges) != 0)
    return false;
  if (edges == 0) return true;
  for (int32_t e = 0; e < edges; ++e) size[e] = 0;
  for (int32_t e = 0; e < edges; ++e) ++size[GroupRoot(parent, e)];
  // The span of each lone crease: the sum of its edges' lengths.
  Stack<double> span;
  if (span.SetCount(edges) != 0) return false;
  for (int32_t e = 0; e < edges; ++e) span[e] = 0.0;
  for (int32_t e = 0; e < edges; ++e)
    span[GroupRoot(parent, e)] += Length(net.nodes[edgeOf[e] / 4].Edge(edgeOf[e] % 4).dir);
  const double shortest = kShortestCrease * edgeSum / edgeCount;
  for (int32_t e = 0; e < edges; ++e) {
    const int32_t crease = GroupRoot(parent, e);
    if (size[crease] >= kFewestCreaseEdges || span[crease] >= shortest || sharp[e] != 0) continue;
    MeshNode& node = net.nodes[edgeOf[e] / 4];
    const int32_t k = edgeOf[e] % 4;
    DropCreasePieces(node.edgePieces[k]);
    MeshNode& other = *node.neighbours[k];
    const int32_t back = EdgeBack(other, &node);
    if (back >= 0) DropCreasePieces(other.edgePieces[back]);
  }
  return MemoryErrorFlag::Test() == 0;
}
