// Pass 1 on the host's threads: for any number of threads the scene tree is
// the same node for node, every polygon has the same occluders and the same
// mark, and pass 2 then gives the same fragments bit for bit, on scenes
// that reach the subtrees below the hand-off level, span several batches,
// and grow chains deeper than the insertion's depth limit inside a subtree.
// A memory failure on any thread ends the pass cleanly.
#include "visibility/occlusion_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bsp_fixture.h"
#include "host/runtime.h"
#include "test_scene.h"
#include "visibility/passes.h"

namespace {

using OcclusionThreadsTest = BspTest;

// A wavy sheet of side x side quadrangles whose ridges hide the valleys
// behind them, and a few triangles in front of it.
void AddSheet(TestScene& scene, int side) {
  std::vector<HostVector> points;
  std::vector<PolygonCorners> quads;
  for (int j = 0; j <= side; ++j) {
    for (int i = 0; i <= side; ++i) {
      const float x = -4.0f + 8.0f * i / side;
      const float y = -3.0f + 6.0f * j / side;
      points.push_back({x, y, 11.0f + 1.5f * std::sin(3.0f * x) * std::cos(2.0f * y)});
    }
  }
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int32_t a = j * (side + 1) + i;
      quads.push_back({a, a + 1, a + side + 2, a + side + 1});
    }
  }
  scene.Add(points, quads);
  scene.Add({{-2, -2, 7}, {1, -1, 7.5f}, {-1, 2, 8}, {0.5f, 0.5f, 6}, {3, 1, 6.5f}, {2, 3, 9}},
            {{0, 1, 2, 2}, {3, 4, 5, 5}});
}

// Random triangles in a box: they cross each other, so insertion cuts
// pieces at beams and at faces.
void AddSoup(TestScene& scene, int count) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<float> across(-3.0f, 3.0f);
  std::uniform_real_distribution<float> deep(8.0f, 14.0f);
  std::uniform_real_distribution<float> step(-0.8f, 0.8f);
  std::vector<HostVector> points;
  std::vector<PolygonCorners> triangles;
  for (int t = 0; t < count; ++t) {
    const HostVector centre{across(random), across(random), deep(random)};
    const int32_t first = static_cast<int32_t>(points.size());
    for (int k = 0; k < 3; ++k) {
      points.push_back({centre.x + step(random), centre.y + step(random), centre.z + step(random)});
    }
    triangles.push_back({first, first + 1, first + 2, first + 2});
  }
  scene.Add(points, triangles);
}

// Side by side, chains of squares ever nearer the eye, each a little
// smaller in the picture and inside the beam of the one before: inserted
// strictly largest first, each square travels its chain to the end, deeper
// than kMaxInsertDepth, well below the hand-off level.
constexpr int32_t kChainLength = kMaxInsertDepth + 20;
void AddChains(TestScene& scene) {
  for (int chain = 0; chain < 6; ++chain) {
    const float centreX = -3.0f + 1.2f * static_cast<float>(chain % 3);
    const float centreY = chain < 3 ? -1.0f : 1.0f;
    std::vector<HostVector> points;
    std::vector<PolygonCorners> squares;
    for (int32_t k = 0; k < kChainLength; ++k) {
      const float z = 100.0f - 0.5f * static_cast<float>(k) - 0.05f * static_cast<float>(chain);
      const float half = 0.04f * z * std::pow(0.995f, static_cast<float>(k));
      const float x = centreX * z / 10.0f;
      const float y = centreY * z / 10.0f;
      const int32_t first = static_cast<int32_t>(points.size());
      points.insert(points.end(), {{x - half, y - half, z},
                                   {x - half, y + half, z},
                                   {x + half, y + half, z},
                                   {x + half, y - half, z}});
      squares.push_back({first, first + 1, first + 2, first + 3});
    }
    scene.Add(points, squares);
  }
}

struct SceneCase {
  std::string name;
  std::function<void(TestScene&)> build;
  OcclusionOrder order;
  int32_t fewestPolygons;  // what the case must reach to show anything
};

const std::vector<SceneCase>& Cases() {
  static const std::vector<SceneCase> cases = {
      // More polygons than one batch holds.
      {"sheet", [](TestScene& s) { AddSheet(s, 130); }, OcclusionOrder::kSizeClassScattered,
       kPolygonsPerBatch + 1},
      {"soup", [](TestScene& s) { AddSoup(s, 3000); }, OcclusionOrder::kSizeClassScattered, 2500},
      {"chains", AddChains, OcclusionOrder::kLargestFirst, 6 * kChainLength},
  };
  return cases;
}

// What pass 1 leaves, and what pass 2 makes of it.
struct Outcome {
  std::vector<double> tree;                                  // node by node, depth first
  int32_t depth = 0;                                         // of the deepest node, the root at 1
  std::vector<std::vector<std::vector<int32_t>>> occluders;  // as sets, per polygon
  std::vector<bool> marked;
  std::vector<double> fragments;
  int32_t polygons = 0;
};

void AppendPlane(std::vector<double>& out, const Plane& plane) {
  out.insert(out.end(), {plane.a, plane.b, plane.c, plane.d});
}

void AppendTree(const BeamNode* node, int32_t level, Outcome& outcome) {
  if (node == nullptr) {
    outcome.tree.push_back(-1e300);  // an empty handle
    return;
  }
  outcome.depth = std::max(outcome.depth, level);
  const NodeFace& face = node->face;
  outcome.tree.insert(
      outcome.tree.end(),
      {static_cast<double>(face.source != nullptr ? face.source->listIndex : -1),
       static_cast<double>(face.polygonIndex), static_cast<double>(node->beams.Count())});
  AppendPlane(outcome.tree, face.plane);
  for (int32_t i = 0; i < node->beams.Count(); ++i) AppendPlane(outcome.tree, node->beams[i].plane);
  for (int32_t i = 0; i < node->beams.Count(); ++i) {
    AppendTree(node->beams[i].subtree, level + 1, outcome);
  }
  AppendTree(node->frontChild, level + 1, outcome);
}

void AppendFragments(TestScene& scene, Outcome& outcome) {
  for (int32_t o = 0; o < scene.Objects().Count(); ++o) {
    const Stack<BspPolygon>& fragments = scene.Objects()[o]->fragments;
    outcome.fragments.push_back(-1e300);  // the object's start
    for (int32_t f = 0; f < fragments.Count(); ++f) {
      const BspPolygon& p = fragments[f];
      outcome.fragments.insert(outcome.fragments.end(), {static_cast<double>(p.polygonIndex),
                                                         static_cast<double>(p.flipped)});
      AppendPlane(outcome.fragments, p.plane);
      for (int32_t e = 0; e < p.edges.Count(); ++e) {
        const BspEdge& edge = p.edges[e];
        outcome.fragments.insert(outcome.fragments.end(),
                                 {edge.start.x, edge.start.y, edge.start.z, edge.end.x, edge.end.y,
                                  edge.end.z, static_cast<double>(edge.flags)});
        AppendPlane(outcome.fragments, edge.edgePlane);
      }
    }
  }
}

Outcome RunWithThreads(const SceneCase& c, int32_t threads) {
  host::SetParallelThreads(threads);
  Outcome outcome;
  TestScene scene(200, 150);
  c.build(scene);
  scene.Capture();
  outcome.polygons = scene.clipped.Count();
  EXPECT_TRUE(RunOcclusionPass(scene.View(), scene.tree, scene.clipped, scene.job,
                               ProgressBand{0, 25}, c.order));
  AppendTree(scene.tree.root, 1, outcome);
  for (int32_t o = 0; o < scene.Objects().Count(); ++o) {
    BSPPolyObj& object = *scene.Objects()[o];
    for (int32_t p = 0; p < object.polygons.Count(); ++p) {
      const BspPolygon& polygon = *object.polygons[p];
      // Each occluder by who it is: the two triangles of a quadrangle share
      // its host polygon but not its corners.
      std::vector<std::vector<int32_t>> set;
      for (int32_t i = 0; i < polygon.occluders.Count(); ++i) {
        const BspPolygon& o = *polygon.occluders[i];
        set.push_back({o.source->listIndex, o.polygonIndex, o.corners.a, o.corners.b, o.corners.c,
                       o.corners.d});
      }
      std::sort(set.begin(), set.end());
      // A list holds each occluder once.
      EXPECT_TRUE(std::adjacent_find(set.begin(), set.end()) == set.end());
      outcome.occluders.push_back(set);
      outcome.marked.push_back(object.selection.IsSelected(polygon.polygonIndex));
    }
  }
  EXPECT_TRUE(RunVisibilityPass(scene.View(), scene.tree, scene.Objects(), scene.job,
                                ProgressBand{25, 50}));
  AppendFragments(scene, outcome);
  EXPECT_EQ(MemoryErrorFlag::Test(), 0);
  return outcome;
}

// One thread walks the tree whole; two and three hand the subtrees out.
TEST_F(OcclusionThreadsTest, TreeOccludersAndFragmentsDoNotDependOnTheNumberOfThreads) {
  for (const SceneCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Outcome one = RunWithThreads(c, 1);
    ASSERT_GE(one.polygons, c.fewestPolygons) << "the scene is too small to show anything";
    ASSERT_GT(one.depth, kHandOffDepth + 2) << "no subtree below the hand-off level";
    if (c.name == "chains") {
      EXPECT_GT(one.depth, kHandOffDepth + kMaxInsertDepth);
    }
    size_t occluded = 0;
    for (const auto& set : one.occluders) occluded += set.empty() ? 0 : 1;
    ASSERT_GT(occluded, one.occluders.size() / 20) << "too little occlusion to compare";
    for (const int32_t threads : {2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Outcome many = RunWithThreads(c, threads);
      ASSERT_EQ(many.depth, one.depth);
      ASSERT_EQ(many.tree.size(), one.tree.size());
      for (size_t i = 0; i < one.tree.size(); ++i) ASSERT_EQ(many.tree[i], one.tree[i]) << i;
      ASSERT_EQ(many.occluders.size(), one.occluders.size());
      for (size_t i = 0; i < one.occluders.size(); ++i) {
        ASSERT_EQ(many.occluders[i], one.occluders[i]) << "polygon " << i;
      }
      EXPECT_EQ(many.marked, one.marked);
      ASSERT_EQ(many.fragments.size(), one.fragments.size());
      for (size_t i = 0; i < one.fragments.size(); ++i) {
        ASSERT_EQ(many.fragments[i], one.fragments[i]) << "value " << i;
      }
    }
  }
}

// A stop request during the threaded pass, through the status display that
// its top walk updates, ends the pass early without a memory failure; the
// queued pieces and what was built are freed as usual.
TEST_F(OcclusionThreadsTest, AStopRequestDuringThePassEndsIt) {
  struct Waiter : Thread {
    std::atomic<bool> release{false};
    void Main() override {
      while (!release) std::this_thread::yield();
    }
  };
  host::SetParallelThreads(2);
  const int64_t liveBefore = host::GetMemoryStats().liveBytes;
  Waiter* waiter = HostNew<Waiter>();
  ASSERT_TRUE(waiter->Start());
  {
    TestScene scene(200, 150);
    scene.job.thread = waiter;
    AddSheet(scene, 130);
    scene.Capture();
    std::atomic<int32_t> highest{0};
    host::SetStatusListener([&](const host::StatusState& status) {
      if (status.percent > 5) waiter->End(false);
      if (status.percent > highest) highest = status.percent;
    });
    const bool whole =
        RunOcclusionPass(scene.View(), scene.tree, scene.clipped, scene.job, ProgressBand{0, 25});
    host::SetStatusListener(nullptr);
    EXPECT_FALSE(whole);
    EXPECT_EQ(MemoryErrorFlag::Test(), 0);
    EXPECT_LT(highest.load(), 25) << "the pass ran to its end";
  }
  waiter->release = true;
  waiter->End(true);
  HostDelete(waiter);
  EXPECT_EQ(host::GetMemoryStats().liveBytes, liveBefore);
}

// A failed allocation at any point of the threaded pass, in the top walk,
// a subtree's queue or arena, or the records, ends the pass with the
// memory flag set; the tree and everything else is freed as usual.
TEST_F(OcclusionThreadsTest, AFailedAllocationOnAnyThreadEndsThePassCleanly) {
  host::SetParallelThreads(2);
  const int64_t liveBefore = host::GetMemoryStats().liveBytes;
  int32_t failures = 0;
  for (const int64_t allowed : {0, 40, 4000, 30000, 50000, 65000, 75000, 85000}) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
    {
      // Two batches: the second walk runs beside the first batch's subtrees.
      TestScene scene(200, 150);
      AddSheet(scene, 100);
      scene.Capture();
      ASSERT_GT(scene.clipped.Count(), kPolygonsPerBatch);
      ASSERT_EQ(MemoryErrorFlag::Test(), 0);
      host::FailAllocationsAfter(allowed);
      const bool whole =
          RunOcclusionPass(scene.View(), scene.tree, scene.clipped, scene.job, ProgressBand{0, 25});
      host::ClearAllocationFaults();
      EXPECT_EQ(whole, MemoryErrorFlag::Test() == 0);
      failures += whole ? 0 : 1;
      MemoryErrorFlag::Clear();
    }
    EXPECT_EQ(host::GetMemoryStats().liveBytes, liveBefore);
  }
  EXPECT_GE(failures, 5) << "the pass needs fewer allocations than the sweep assumes";
}

}  // namespace
