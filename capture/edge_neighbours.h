// Which polygons meet at an edge: the neighbour service that capture and the
// edge planes ask for "the polygon on the other side of edge (a, b)".
//
// PolygonNeighbours is the question; EdgeNeighbourTable answers it for a
// list of index quadruples, so that capture needs nothing of the host here.
// The host-reading layer may hand capture either this table or a wrapper of
// the host's own neighbour service.
#pragma once

#include <cstdint>

#include "core/stack.h"
#include "polygons/bsp_polygon.h"  // PolygonCorners

class PolygonNeighbours {
 public:
  // The (up to two) polygons that have the edge between points a and b, in
  // either direction; -1 where there is none.
  virtual void PolygonsAtEdge(int32_t a, int32_t b, int32_t& first, int32_t& second) const = 0;

 protected:
  ~PolygonNeighbours() = default;
};

// The polygon across edge (a, b) from `polygon`: the one of the two that is
// not `polygon`; -1 when there is none (both are `polygon` or missing).
int32_t PolygonAcross(const PolygonNeighbours& neighbours, int32_t polygon, int32_t a, int32_t b);

// Point indices of the three or four edges of a host polygon, in order:
// (a, b), (b, c), then (c, a) for a triangle or (c, d), (d, a). Returns the
// edge count.
int32_t PolygonEdgeCorners(const PolygonCorners& polygon, int32_t from[4], int32_t to[4]);

// A table from an unordered pair of point indices to the first two
// polygons (in list order) that have that edge. Polygons whose first two
// indices are equal are left out.
//
// Each edge is filed under its lower point index, in a bucket of its own
// for every index below the bucket count (about one per polygon); higher
// indices share buckets. A bucket's edges lie side by side, and a mesh's
// polygons mostly name nearby points one after the other, so building and
// asking walk the memory nearly in order. The table takes about 16 bytes per
// distinct edge, and 8 per bucket.
class EdgeNeighbourTable final : public PolygonNeighbours {
 public:
  // False when the table could not be allocated (the memory-error flag is
  // then set and the table answers -1 everywhere).
  bool Build(const PolygonCorners* polygons, int32_t count);
  void PolygonsAtEdge(int32_t a, int32_t b, int32_t& first, int32_t& second) const override;

 private:
  struct Entry {
    int32_t low = 0;  // the edge's lower and higher point index
    int32_t high = 0;
    int32_t first = -1;
    int32_t second = -1;
  };
  uint32_t BucketOf(int32_t low) const { return static_cast<uint32_t>(low) & mask_; }
  bool Compact(uint32_t buckets);

  // Bucket b's edges are entries_[start_[b]] up to entries_[start_[b + 1]];
  // end_ marks how far each bucket is filed while the table is built.
  Stack<int32_t> start_;
  Stack<int32_t> end_;
  Stack<Entry> entries_;
  uint32_t mask_ = 0;
};
