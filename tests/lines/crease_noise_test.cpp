// Lone creases of noise: a crease an edge long that folds just past the
// crease angle goes; the creases of a box and a sharply bent sheet stay.
#include "lines/crease_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "line_scene.h"
#include "lines/visible_pieces.h"

namespace {

const Rgb kGrey{0.5f, 0.5f, 0.5f};

struct Shape {
  std::vector<HostVector> points;
  std::vector<PolygonCorners> polygons;
};

HostVector At(double x, double y, double z) {
  return HostVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Two triangles that share the edge from (1, -1, 8) to (1, 1, 8): one
// facing the camera, the other turned about the edge by `fold` degrees.
Shape BentSheet(double fold) {
  const double a = fold * kPi / 180.0;
  return Shape{{At(1, -1, 8), At(1, 1, 8), At(-0.2, 0, 8),
                At(1 + 1.2 * std::cos(a), 0, 8 - 1.2 * std::sin(a))},
               {{0, 1, 2, 2}, {1, 0, 3, 3}}};
}

// A box of 2 x 2 x 2 at depth 8, turned so that three faces show.
Shape Box() {
  Shape shape;
  for (int32_t i = 0; i < 8; ++i) {
    const double x = (i & 1) ? 1 : -1, y = (i & 2) ? 1 : -1, z = (i & 4) ? 1 : -1;
    const double x1 = x * std::cos(0.6) - z * std::sin(0.6),
                 z1 = x * std::sin(0.6) + z * std::cos(0.6);
    const double y2 = y * std::cos(0.5) - z1 * std::sin(0.5),
                 z2 = y * std::sin(0.5) + z1 * std::cos(0.5);
    shape.points.push_back(At(x1, y2, 8 + z2));
  }
  const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                               {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    shape.polygons.push_back({f[0], f[1], f[2], f[2]});
    shape.polygons.push_back({f[0], f[2], f[3], f[3]});
  }
  return shape;
}

int32_t CreasePieces(const ObjNetz& net) {
  int32_t count = 0;
  for (int32_t i = 0; i < net.nodes.Count(); ++i)
    for (int32_t k = 0; k < net.nodes[i].vertexCount; ++k)
      for (int32_t p = 0; p < net.nodes[i].edgePieces[k].Count(); ++p)
        count += (net.nodes[i].edgePieces[k][p].flags & EdgeCrease) != 0 ? 1 : 0;
  return count;
}

using CreaseNoiseTest = LineStageTest;

TEST_F(CreaseNoiseTest, LoneSlightFoldsGoOtherCreasesStay) {
  const struct {
    const char* name;
    Shape shape;
    bool kept;
  } cases[] = {
      {"box", Box(), true},
      {"sheet bent by 90 degrees", BentSheet(90), true},
      {"sheet bent by 70 degrees", BentSheet(70), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineScene scene(kStyleEdgeLines);
    scene.Add(c.shape.points, c.shape.polygons, std::vector<Rgb>(c.shape.polygons.size(), kGrey));
    scene.RenderFragments();
    BSPPolyObj& object = scene.Object(0);
    PiecesByPolygon pieces;
    ASSERT_TRUE(CollectVisiblePieces(object.fragments, object.mesh.polygonCount, pieces));
    ObjNetz net;
    buildNet(net, object, object.fragments, pieces);
    const int32_t before = CreasePieces(net);
    ASSERT_GT(before, 0);
    ASSERT_TRUE(DropLoneCreases(net, object.lineStyle.creaseAngle));
    EXPECT_EQ(CreasePieces(net), c.kept ? before : 0);
  }
}

}  // namespace
