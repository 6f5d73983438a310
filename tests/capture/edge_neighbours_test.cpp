// The edge-neighbour table against a plain search of the polygon list: the
// first two polygons, in list order, that have an edge in either direction.
#include "capture/edge_neighbours.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_fixture.h"

namespace {

using EdgeNeighboursTest = ModuleTest;

// The answer by brute force.
void Expected(const std::vector<PolygonCorners>& polygons, int32_t a, int32_t b, int32_t& first,
              int32_t& second) {
  first = -1;
  second = -1;
  for (int32_t p = 0; p < static_cast<int32_t>(polygons.size()); ++p) {
    if (polygons[p].a == polygons[p].b) continue;
    int32_t from[4];
    int32_t to[4];
    const int32_t edges = PolygonEdgeCorners(polygons[p], from, to);
    for (int32_t e = 0; e < edges; ++e) {
      if (from[e] == to[e]) continue;
      if (!((from[e] == a && to[e] == b) || (from[e] == b && to[e] == a))) continue;
      if (first == -1) {
        first = p;
      } else if (second == -1 && first != p) {
        second = p;
      }
    }
  }
}

TEST_F(EdgeNeighboursTest, AnswersAsASearchOfThePolygonsWould) {
  const std::vector<std::vector<PolygonCorners>> meshes = {
      // Two triangles sharing 1-2, and a quadrangle on 2-3.
      {{0, 1, 2, 2}, {2, 1, 3, 3}, {2, 3, 4, 5}},
      // A fan of three around edge 0-1 (the third is not kept), a polygon
      // left out for a == b, a repeated corner that makes no edge.
      {{0, 1, 2, 2}, {1, 0, 3, 3}, {0, 1, 4, 4}, {5, 5, 6, 6}, {6, 7, 7, 7}},
      // Indices far above the table's buckets, which share them, and
      // negative ones.
      {{1000000, 3, 5, 5}, {5, 3, 2000000, 2000000}, {-1, 3, 5, 5}, {17, 1000017, 3, 3}},
  };
  for (const std::vector<PolygonCorners>& polygons : meshes) {
    EdgeNeighbourTable table;
    ASSERT_TRUE(table.Build(polygons.data(), static_cast<int32_t>(polygons.size())));
    std::vector<int32_t> points = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 17, 1000000, 1000017, 2000000};
    for (int32_t a : points) {
      for (int32_t b : points) {
        int32_t first = 0;
        int32_t second = 0;
        table.PolygonsAtEdge(a, b, first, second);
        int32_t wantFirst = 0;
        int32_t wantSecond = 0;
        Expected(polygons, a, b, wantFirst, wantSecond);
        EXPECT_EQ(first, wantFirst) << a << "-" << b;
        EXPECT_EQ(second, wantSecond) << a << "-" << b;
      }
    }
  }
}

// A grid of quadrangles, as a mesh's polygons come: every inner edge has
// its two polygons, every border edge one.
TEST_F(EdgeNeighboursTest, GridOfQuadrangles) {
  const int32_t side = 60;
  std::vector<PolygonCorners> polygons;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const int32_t p = y * (side + 1) + x;
      polygons.push_back(PolygonCorners{p, p + 1, p + side + 2, p + side + 1});
    }
  }
  EdgeNeighbourTable table;
  ASSERT_TRUE(table.Build(polygons.data(), static_cast<int32_t>(polygons.size())));
  for (int32_t q = 0; q < static_cast<int32_t>(polygons.size()); ++q) {
    int32_t from[4];
    int32_t to[4];
    const int32_t edges = PolygonEdgeCorners(polygons[q], from, to);
    for (int32_t e = 0; e < edges; ++e) {
      int32_t first = 0;
      int32_t second = 0;
      table.PolygonsAtEdge(to[e], from[e], first, second);
      int32_t wantFirst = 0;
      int32_t wantSecond = 0;
      Expected(polygons, from[e], to[e], wantFirst, wantSecond);
      ASSERT_EQ(first, wantFirst);
      ASSERT_EQ(second, wantSecond);
    }
  }
}

}  // namespace
