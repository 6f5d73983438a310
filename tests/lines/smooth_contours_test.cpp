// The smooth contour (--contours smooth) on finely tessellated spheres and
// tori, welded and as triangle soups with flat normals: chains that close
// exactly, paths and sharp reversals per 1000 pt against the mesh contour,
// nothing of the silhouette lost, and visibility held against a brute-force
// ray test that shares nothing with the renderer.
#include "lines/smooth_contours.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "line_scene.h"
#include "lines/drawing.h"

namespace {

const Rgb kGrey{0.5f, 0.5f, 0.5f};
const Rgb kBlue{0.0f, 0.0f, 1.0f};

struct Mesh {
  std::vector<HostVector> points;
  std::vector<PolygonCorners> polygons;
};

// Every triangle its own three points, as a soup with flat normals comes.
Mesh Soup(const Mesh& mesh) {
  Mesh soup;
  for (const PolygonCorners& p : mesh.polygons) {
    const int32_t base = static_cast<int32_t>(soup.points.size());
    soup.points.push_back(mesh.points[p.a]);
    soup.points.push_back(mesh.points[p.b]);
    soup.points.push_back(mesh.points[p.c]);
    soup.polygons.push_back({base, base + 1, base + 2, base + 2});
  }
  return soup;
}

// A grid of rows x columns quads over (u, v), closed in u, split into
// triangles; `at(u, v)` places a point. Rows run from v = 0 to v = 1.
template <class Place>
Mesh Grid(int32_t rows, int32_t columns, bool closedRows, Place at) {
  Mesh mesh;
  const int32_t pointRows = closedRows ? rows : rows + 1;
  for (int32_t i = 0; i < pointRows; ++i)
    for (int32_t j = 0; j < columns; ++j)
      mesh.points.push_back(at(static_cast<double>(i) / rows, static_cast<double>(j) / columns));
  const auto index = [&](int32_t i, int32_t j) { return (i % pointRows) * columns + j % columns; };
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      const int32_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
      mesh.polygons.push_back({a, b, c, c});
      mesh.polygons.push_back({a, c, d, d});
    }
  }
  return mesh;
}

HostVector At(double x, double y, double z) {
  return HostVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A sphere of radius 2 at depth 8: rings of 2 x rows points and a fan at
// each pole, tilted so that the outline crosses the triangles at every
// angle.
Mesh Sphere(int32_t rows) {
  const auto place = [](double theta, double phi) {
    const double x = 2 * std::sin(theta) * std::cos(phi), y = 2 * std::sin(theta) * std::sin(phi),
                 z = 2 * std::cos(theta);
    return At(x, y * std::cos(0.5) - z * std::sin(0.5), 8 + y * std::sin(0.5) + z * std::cos(0.5));
  };
  const int32_t columns = 2 * rows;
  Mesh mesh = Grid(rows - 2, columns, false, [&](double v, double u) {
    return place(kPi * (1 + v * (rows - 2)) / rows, 2 * kPi * u);
  });
  const int32_t last = (rows - 2) * columns;  // the first point of the last ring
  mesh.points.push_back(place(0, 0));
  mesh.points.push_back(place(kPi, 0));
  const int32_t top = static_cast<int32_t>(mesh.points.size()) - 2, bottom = top + 1;
  for (int32_t j = 0; j < columns; ++j) {
    const int32_t next = (j + 1) % columns;
    mesh.polygons.push_back({top, j, next, next});
    mesh.polygons.push_back({last + j, bottom, last + next, last + next});
  }
  return mesh;
}

// A torus (radii 2 and 0.8) at depth 9, tilted so that its hole shows inner
// contours that its near side partly hides.
Mesh Torus(int32_t rows) {
  return Grid(rows, rows / 2, true, [](double v, double u) {
    const double a = 2 * kPi * v, b = 2 * kPi * u;
    const double x = (2 + 0.8 * std::cos(b)) * std::cos(a), y = (2 + 0.8 * std::cos(b)) * std::sin(a),
                 z = 0.8 * std::sin(b);
    return At(x, y * std::cos(1.1) - z * std::sin(1.1), 9 + y * std::sin(1.1) + z * std::cos(1.1));
  });
}

// A deterministic value in [-1, 1] for a point index.
double Noise(uint64_t i) {
  uint64_t z = i * 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(uint64_t{1} << 52) - 1.0;
}

// The shape with a scanner's noise: every point moved towards or away from
// `centre` by up to `amount` of its distance (a few tenths of a face).
Mesh Noisy(Mesh mesh, const Vector3d& centre, double amount) {
  for (size_t i = 0; i < mesh.points.size(); ++i) {
    HostVector& p = mesh.points[i];
    const double scale = 1.0 + amount * Noise(i);
    p = At(centre.x + (p.x - centre.x) * scale, centre.y + (p.y - centre.y) * scale,
           centre.z + (p.z - centre.z) * scale);
  }
  return mesh;
}

// Specks, strokes under half a point, are counted apart: they come from
// the visible fragments' slivers, in the mesh contour as well.
constexpr double kSpeck = 0.5;

struct Measures {
  double length = 0.0;
  int32_t paths = 0;   // of kSpeck or longer
  int32_t specks = 0;  // paths shorter than kSpeck
  int32_t reversals = 0;  // turns of more than 120 degrees
  double PathsPer1000() const { return paths * 1000.0 / length; }
  double ReversalsPer1000() const { return reversals * 1000.0 / length; }
};

Measures Measure(const Drawing& drawing) {
  Measures m;
  for (int32_t p = 0; p < drawing.parts.Count(); ++p) {
    const Stack<EpsPath>& paths = drawing.parts[p].paths;
    for (int32_t k = 0; k < paths.Count(); ++k) {
      const Stack<Vector3d>& points = paths[k].points;
      const double before = m.length;
      Vector3d last{};
      bool haveLast = false;
      for (int32_t i = 1; i < points.Count(); ++i) {
        Vector3d step = points[i] - points[i - 1];
        step.z = 0.0;
        const double length = Length(step);
        if (length == 0.0) continue;
        m.length += length;
        if (haveLast && Dot(Normalised(last), Normalised(step)) < -0.5) ++m.reversals;
        last = step;
        haveLast = true;
      }
      ++(m.length - before < kSpeck ? m.specks : m.paths);
    }
  }
  return m;
}

// Page-space segments of a drawing.
std::vector<EdgeSegment> PageSegments(const Drawing& drawing) {
  std::vector<EdgeSegment> segments;
  for (int32_t p = 0; p < drawing.parts.Count(); ++p)
    for (int32_t k = 0; k < drawing.parts[p].paths.Count(); ++k) {
      const Stack<Vector3d>& points = drawing.parts[p].paths[k].points;
      for (int32_t i = 1; i < points.Count(); ++i) {
        EdgeSegment s{points[i - 1], points[i]};
        s.a.z = s.b.z = 0.0;
        segments.push_back(s);
      }
    }
  return segments;
}

double TotalLength(const Stack<EdgeSegment>& segments) {
  double total = 0.0;
  for (int32_t i = 0; i < segments.Count(); ++i) total += Length(segments[i].b - segments[i].a);
  return total;
}

double DistanceToSegment(const Vector3d& p, const EdgeSegment& s) {
  const Vector3d along = s.b - s.a;
  const double lengthSquared = LengthSquared(along);
  const double t =
      lengthSquared > 0.0 ? std::clamp(Dot(p - s.a, along) / lengthSquared, 0.0, 1.0) : 0.0;
  return Length(p - (s.a + along * t));
}

// The largest page distance from a point of `reference` to the nearest
// segment of `drawn`, sampled every quarter point.
double WorstMiss(const std::vector<EdgeSegment>& reference, const std::vector<EdgeSegment>& drawn) {
  double worst = 0.0;
  for (const EdgeSegment& r : reference) {
    const int32_t steps = 1 + static_cast<int32_t>(Length(r.b - r.a) / 0.25);
    for (int32_t k = 0; k <= steps; ++k) {
      const Vector3d p = r.a + (r.b - r.a) * (static_cast<double>(k) / steps);
      double nearest = HUGE_VAL;
      for (const EdgeSegment& d : drawn) nearest = std::min(nearest, DistanceToSegment(p, d));
      worst = std::max(worst, nearest);
    }
  }
  return worst;
}

// A square at depth 5 facing the camera, over part of the shapes.
const Mesh kSquare{{{-3, -0.5, 5}, {0.3, -0.5, 5}, {0.3, 3, 5}, {-3, 3, 5}},
                   {{0, 2, 1, 1}, {0, 3, 2, 2}}};

// One export of `mesh` in the lines style, 800 x 800 pt, with the contour
// mode chosen; an occluding blue square in front when asked.
struct Export {
  LineScene scene{kStyleEdgeLines};
  Mesh mesh;

  Export(const Mesh& shape, bool smooth, bool occluder = false) : mesh(shape) {
    scene.settings.width = 800;
    scene.settings.height = 800;
    scene.settings.backFaces = kBackFacesDrop;
    scene.settings.lines.smoothContours = smooth;
    scene.Add(mesh.points, mesh.polygons, std::vector<Rgb>(mesh.polygons.size(), kGrey));
    if (occluder)
      scene.Add(kSquare.points, kSquare.polygons, {kBlue, kBlue});
  }
};

struct Shape {
  const char* name;
  Mesh (*make)(int32_t);
  int32_t rows;
  bool soup;
};

const Shape kShapes[] = {
    {"sphere", Sphere, 60, false},
    {"sphere soup", Sphere, 60, true},
    {"torus", Torus, 160, false},
    {"torus soup", Torus, 160, true},
};
const Shape kWelded[] = {kShapes[0], kShapes[2]};

Mesh Make(const Shape& shape) {
  const Mesh mesh = shape.make(shape.rows);
  return shape.soup ? Soup(mesh) : mesh;
}

using SmoothContourTest = LineStageTest;

// Crossings on a shared edge are computed alike from both faces, so every
// end of a segment is the end of another: the visible contour of a lone
// sphere is closed loops, found without any tolerance, on a soup too.
TEST_F(SmoothContourTest, SegmentsMeetExactly) {
  for (const Shape& shape : {kShapes[0], kShapes[1]}) {
    SCOPED_TRACE(shape.name);
    Export run(Make(shape), true);
    run.scene.RenderFragments();
    SmoothContour contour;
    ASSERT_TRUE(FindSmoothContour(run.scene.Object(0), run.scene.View().eye, contour));
    ASSERT_GT(contour.segments.Count(), 100);
    std::map<std::tuple<double, double, double>, int> ends;
    for (int32_t i = 0; i < contour.segments.Count(); ++i) {
      const EdgeSegment& s = contour.segments[i];
      ++ends[{s.a.x, s.a.y, s.a.z}];
      ++ends[{s.b.x, s.b.y, s.b.z}];
    }
    for (const auto& [end, count] : ends) EXPECT_EQ(count, 2);
  }
}

// Few paths and no hooks where the mesh contour zig-zags, and every point
// of the mesh outline has a smooth line close by.
TEST_F(SmoothContourTest, FewerPathsAndReversalsThanTheMeshNothingLost) {
  for (const Shape& shape : kWelded) {
    SCOPED_TRACE(shape.name);
    Export mesh(Make(shape), false);
    mesh.scene.RenderFragments();
    const Drawing& meshDrawing = mesh.scene.DrawPage();
    Export smooth(Make(shape), true);
    smooth.scene.RenderFragments();
    const Drawing& smoothDrawing = smooth.scene.DrawPage();

    const Measures before = Measure(meshDrawing), after = Measure(smoothDrawing);
    for (const auto& [name, m] : {std::pair{"mesh", before}, std::pair{"smooth", after}})
      RecordProperty(std::string(shape.name) + " " + name + " paths/reversals per 1000 pt, specks",
                     std::to_string(m.PathsPer1000()) + " / " +
                         std::to_string(m.ReversalsPer1000()) + ", " + std::to_string(m.specks));
    EXPECT_LE(after.PathsPer1000(), 10.0);
    EXPECT_LE(after.ReversalsPer1000(), 3.0);
    EXPECT_LE(after.paths, before.paths);
    // The mesh contour has (next to) no specks since hidden slivers no
    // longer pass the occluders' outlines; the smooth contour keeps one
    // piece of 0.04 pt on the torus, where the fragments around it stop
    // showing it, so it may have one speck more.
    EXPECT_LE(after.specks, before.specks + 1);
    // On the sphere the two contours are close everywhere. On the torus the
    // inner contour ends where the near side hides it, nearly along the
    // near side's outline, and the two contours end there up to half a
    // face (7 pt here) apart.
    const double allowed = shape.make == Sphere ? 0.5 : 4.0;
    EXPECT_LE(WorstMiss(PageSegments(meshDrawing), PageSegments(smoothDrawing)), allowed);
  }
}

// A triangle soup with flat normals gets the normals of the mesh it stands
// for: the same contour, segment for segment.
TEST_F(SmoothContourTest, SoupHasTheContourOfItsWeldedMesh) {
  for (const Shape& welded : kWelded) {
    SCOPED_TRACE(welded.name);
    const Shape soup{welded.name, welded.make, welded.rows, true};
    Export first(Make(welded), true), second(Make(soup), true);
    first.scene.RenderFragments();
    second.scene.RenderFragments();
    SmoothContour a, b;
    ASSERT_TRUE(FindSmoothContour(first.scene.Object(0), first.scene.View().eye, a));
    ASSERT_TRUE(FindSmoothContour(second.scene.Object(0), second.scene.View().eye, b));
    ASSERT_EQ(a.segments.Count(), b.segments.Count());
    ASSERT_GT(a.segments.Count(), 100);
    for (int32_t i = 0; i < a.segments.Count(); ++i) {
      EXPECT_LT(Length(a.segments[i].a - b.segments[i].a), 1e-9);
      EXPECT_LT(Length(a.segments[i].b - b.segments[i].b), 1e-9);
    }
  }
}

// The number of chains (loops or open runs) that segments with exactly
// equal ends make.
int32_t Chains(const std::vector<EdgeSegment>& segments) {
  std::map<std::tuple<double, double, double>, int32_t> endOwner;
  std::vector<int32_t> parent(segments.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int32_t>(i);
  const auto root = [&](int32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (size_t i = 0; i < segments.size(); ++i)
    for (const Vector3d& end : {segments[i].a, segments[i].b}) {
      const auto [it, added] = endOwner.insert({{end.x, end.y, end.z}, static_cast<int32_t>(i)});
      if (!added) parent[root(it->second)] = root(static_cast<int32_t>(i));
    }
  int32_t chains = 0;
  for (size_t i = 0; i < parent.size(); ++i)
    chains += root(static_cast<int32_t>(i)) == static_cast<int32_t>(i);
  return chains;
}

// A scanner's noise tilts single vertex normals far: the contour of the
// raw normals breaks into clusters of small loops wherever the surface is
// seen nearly edge-on, several times as long as the clean shape's contour.
// The calmed normals keep it within twice the clean length and cut the
// number of its pieces (shown and hidden ones, split where visibility
// changes) by half or more at strong noise.
TEST_F(SmoothContourTest, NoiseDoesNotBreakTheContour) {
  const auto whole = [this](const Mesh& mesh) {
    Export run(mesh, true);
    run.scene.RenderFragments();
    SmoothContour contour;
    EXPECT_TRUE(FindSmoothContour(run.scene.Object(0), run.scene.View().eye, contour));
    std::vector<EdgeSegment> all;
    for (const Stack<EdgeSegment>* part : {&contour.segments, &contour.hidden})
      for (int32_t i = 0; i < part->Count(); ++i) all.push_back((*part)[i]);
    return all;
  };
  const std::vector<EdgeSegment> clean = whole(Sphere(60));
  double cleanLength = 0.0;
  for (const EdgeSegment& s : clean) cleanLength += Length(s.b - s.a);
  for (const double noise : {0.01, 0.015, 0.02}) {
    SCOPED_TRACE(noise);
    const std::vector<EdgeSegment> noisy = whole(Noisy(Sphere(60), Vector3d{0, 0, 8}, noise));
    double length = 0.0;
    for (const EdgeSegment& s : noisy) length += Length(s.b - s.a);
    RecordProperty("chains at " + std::to_string(noise), Chains(noisy));
    RecordProperty("length at " + std::to_string(noise), std::to_string(length / cleanLength));
    EXPECT_LE(Chains(noisy), 80);
    EXPECT_LE(length, 2.0 * cleanLength);
  }
}

// Brute-force ray test: whether the sight line from the eye to p meets a
// triangle of `meshes` farther than `near` from p (the faces next to a
// contour point are its own surface, not an occluder).
bool HiddenByRay(const Point& eye, const Vector3d& p, const std::vector<const Mesh*>& meshes,
                 double near) {
  const Vector3d origin = AsVector(eye);
  const Vector3d direction = p - origin;
  for (const Mesh* mesh : meshes) {
    for (const PolygonCorners& t : mesh->polygons) {
      const auto corner = [&](int32_t i) {
        const HostVector& h = mesh->points[i];
        return Vector3d{h.x, h.y, h.z};
      };
      const Vector3d a = corner(t.a), b = corner(t.b), c = corner(t.c);
      const Vector3d e1 = b - a, e2 = c - a, q = Cross(direction, e2);
      const double det = Dot(e1, q);
      if (std::fabs(det) < 1e-15) continue;
      const Vector3d s = origin - a;
      const double u = Dot(s, q) / det;
      const Vector3d r = Cross(s, e1);
      const double v = Dot(direction, r) / det;
      const double along = Dot(e2, r) / det;
      if (u < 0 || v < 0 || u + v > 1 || along <= 0 || along >= 1) continue;
      if (Length(direction * (1 - along)) > near) return true;
    }
  }
  return false;
}

// With a square in front of part of the sphere and the torus, what is drawn
// of the smooth contour is seen by the ray test, and the silhouette the
// ray test sees is drawn (away from the square's edges, where the two
// answers may differ by the reach of a face).
TEST_F(SmoothContourTest, VisibilityAgreesWithRayTest) {
  for (const Shape& shape : {kShapes[0], kShapes[3]}) {
    SCOPED_TRACE(shape.name);
    Export run(Make(shape), true, true);
    run.scene.RenderFragments();
    SmoothContour contour;
    ASSERT_TRUE(FindSmoothContour(run.scene.Object(0), run.scene.View().eye, contour));
    const Point eye = run.scene.View().eye;
    const double face = 2 * kPi * 2 / (shape.rows);  // about one face of the shape
    int32_t hidden = 0, samples = 0;
    for (int32_t i = 0; i < contour.segments.Count(); ++i) {
      const EdgeSegment& s = contour.segments[i];
      ++samples;
      if (HiddenByRay(eye, Midpoint(s.a, s.b), {&run.mesh, &kSquare}, 3 * face)) ++hidden;
    }
    ASSERT_GT(samples, 100);
    EXPECT_LE(hidden, samples / 100) << hidden << " of " << samples << " drawn points hidden";
    // The square hides part of the contour: less is drawn than without it.
    Export alone(Make(shape), true);
    alone.scene.RenderFragments();
    SmoothContour whole;
    ASSERT_TRUE(FindSmoothContour(alone.scene.Object(0), alone.scene.View().eye, whole));
    EXPECT_LT(TotalLength(contour.segments), TotalLength(whole.segments) * 0.9);
    // Every point of the lone contour that the square does not hide is drawn.
    int32_t missing = 0, seen = 0;
    for (int32_t i = 0; i < whole.segments.Count(); ++i) {
      const Vector3d p = Midpoint(whole.segments[i].a, whole.segments[i].b);
      if (HiddenByRay(eye, p, {&kSquare}, 0.0)) continue;
      ++seen;
      bool drawn = false;
      for (int32_t k = 0; k < contour.segments.Count() && !drawn; ++k)
        drawn = DistanceToSegment(p, contour.segments[k]) < 1e-9;
      if (!drawn) ++missing;
    }
    EXPECT_LE(missing, seen / 100) << missing << " of " << seen << " seen points not drawn";
  }
}

}  // namespace

namespace {

// Where the surface is seen nearly edge-on, the smooth contour runs behind
// the visible faces of its own surface a few faces off (the known gaps of
// the smooth contour): a face's near rings alone leave it out in pieces
// (2 % of the seen contour of this noisy torus). Every contour point that
// the ray test sees (its own surface within three faces aside) is drawn.
// What is drawn is seen, but for the points where a noise bump of the
// same surface a few faces off crosses the ray, which the ray test counts
// as hiding it.
TEST_F(SmoothContourTest, EdgeOnContourIsDrawnWhole) {
  const Mesh mesh = Noisy(Torus(200), Vector3d{0, 0, 9}, 0.004);
  const double face = 2 * kPi * 0.8 / 100;
  Export run(mesh, true);
  run.scene.RenderFragments();
  SmoothContour contour;
  ASSERT_TRUE(FindSmoothContour(run.scene.Object(0), run.scene.View().eye, contour));
  const Point eye = run.scene.View().eye;
  int32_t seen = 0, missing = 0, drawn = 0, wrong = 0;
  for (const Stack<EdgeSegment>* part : {&contour.segments, &contour.hidden})
    for (int32_t i = 0; i < part->Count(); ++i) {
      const EdgeSegment& s = (*part)[i];
      if (Length(s.b - s.a) < 1e-9) continue;
      const bool hidden = HiddenByRay(eye, Midpoint(s.a, s.b), {&mesh}, 3 * face);
      if (part == &contour.segments) {
        ++drawn;
        wrong += hidden ? 1 : 0;
      } else if (!hidden) {
        ++missing;
      }
      seen += hidden ? 0 : 1;
    }
  ASSERT_GT(seen, 100);
  EXPECT_LE(missing, seen / 100) << missing << " of " << seen << " seen pieces not drawn";
  EXPECT_LE(wrong, drawn / 25) << wrong << " of " << drawn << " drawn pieces hidden";
}

}  // namespace
