// A scene placed far from the origin, as georeferenced models are (camera
// alike), draws the same lines as at the origin: node transforms are read
// in double precision, not as the importer library's single-precision
// copies, which move a model a million units out by a visible fraction of
// a unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "generated_gltf.h"
#include "program_support.h"

namespace {

struct Offset {
  const char* name;
  double x, y, z;
  bool asMatrix;  // the nodes' transforms as "matrix" instead of "translation"
  bool onParent;  // the offset on a parent node holding the objects and camera
};

std::string Numbers(std::initializer_list<double> values) {
  std::string text;
  char buffer[64];
  for (double v : values) {
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    text += (text.empty() ? "" : ",") + std::string(buffer);
  }
  return "[" + text + "]";
}

// A node scaled by `scale` and placed at (x, y, z), as translation and
// scale or as a column-major matrix.
std::string Place(double x, double y, double z, bool asMatrix, double scale = 1) {
  if (asMatrix) {
    return R"("matrix":)" +
           Numbers({scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, y, z, 1});
  }
  return R"("scale":)" + Numbers({scale, scale, scale}) + R"(,"translation":)" + Numbers({x, y, z});
}

// Two spheres (one turned) and a camera a few units off them, all moved by
// `at`; the fractions of a unit in the placements are what single precision
// loses a million units out.
std::string SpheresGltf(const Offset& at) {
  std::vector<float> corners;
  std::vector<uint16_t> indices;
  const int around = 16, down = 10;
  for (int j = 0; j <= down; ++j) {
    for (int i = 0; i <= around; ++i) {
      const double t = M_PI * j / down, p = 2 * M_PI * i / around;
      for (double c : {std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)})
        corners.push_back(static_cast<float>(c));
    }
  }
  for (int j = 0; j < down; ++j) {
    for (int i = 0; i < around; ++i) {
      const uint16_t a = static_cast<uint16_t>(j * (around + 1) + i), c = a + around + 1;
      for (uint16_t k : {a, c, uint16_t(a + 1), uint16_t(a + 1), c, uint16_t(c + 1)})
        indices.push_back(k);
    }
  }
  std::string raw(indices.size() * 2 + corners.size() * 4, '\0');
  std::memcpy(raw.data(), indices.data(), indices.size() * 2);
  std::memcpy(raw.data() + indices.size() * 2, corners.data(), corners.size() * 4);
  const double x = at.onParent ? 0 : at.x, y = at.onParent ? 0 : at.y, z = at.onParent ? 0 : at.z;
  const std::string nodes =
      R"({"name":"Ball","mesh":0,"rotation":[0.2,0.3,0.1,0.927],)" +
      Place(x + 0.37, y + 0.11, z - 0.29, false) + "}," +
      R"({"name":"Bead","mesh":0,)" + Place(x + 1.31, y + 0.43, z - 1.07, at.asMatrix, 0.5) +
      "}," + R"({"name":"Eye","camera":0,)" + Place(x + 0.33, y + 0.52, z + 6.01, at.asMatrix) + "}" +
      (at.onParent ? R"(,{"name":"Site","children":[0,1,2],)" + Place(at.x, at.y, at.z, at.asMatrix) + "}"
                   : "");
  return std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":)") +
         (at.onParent ? "[3]" : "[0,1,2]") + R"(}],"nodes":[)" + nodes +
         R"(],"cameras":[{"type":"perspective","perspective":{"yfov":0.7,"znear":0.1}}],)" +
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0}]}],)" +
         R"("accessors":[{"bufferView":0,"componentType":5123,"count":)" +
         std::to_string(indices.size()) + R"(,"type":"SCALAR"},)" +
         R"({"bufferView":1,"componentType":5126,"count":)" + std::to_string(corners.size() / 3) +
         R"(,"type":"VEC3","min":[-1,-1,-1],"max":[1,1,1]}],)" +
         R"("bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(indices.size() * 2) +
         R"(},{"buffer":0,"byteOffset":)" + std::to_string(indices.size() * 2) +
         R"(,"byteLength":)" + std::to_string(corners.size() * 4) +
         R"(}],"buffers":[{"byteLength":)" + std::to_string(raw.size()) +
         R"(,"uri":"data:application/octet-stream;base64,)" +
         Base64(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()) + R"("}]})";
}

struct Segment {
  double x0, y0, x1, y1;
};

// The drawing's line segments (zero-length ones left out). Paths are not
// compared as written: where many lines meet in one point, as at a
// sphere's pole, the last bits of a coordinate decide which of them a path
// goes on with.
std::vector<Segment> Segments(const std::string& svg) {
  std::vector<Segment> segments;
  const std::regex path(R"re(\sd="(M[^"]*)")re");
  const std::regex step(R"(([ML])(-?[0-9.]+) (-?[0-9.]+))");
  for (std::sregex_iterator it(svg.begin(), svg.end(), path), end; it != end; ++it) {
    const std::string d = (*it)[1];
    double x = 0, y = 0;
    for (std::sregex_iterator n(d.begin(), d.end(), step); n != end; ++n) {
      const double nx = std::atof((*n)[2].str().c_str()), ny = std::atof((*n)[3].str().c_str());
      if ((*n)[1] == "L" && (nx != x || ny != y)) segments.push_back({x, y, nx, ny});
      x = nx, y = ny;
    }
  }
  return segments;
}

double Distance(double x, double y, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double t = std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// How far the lines of `a` stray from those of `b` at most: points every
// quarter point along each segment of `a`, each to the nearest segment of
// `b`. Lines cut at other places still match.
double Stray(const std::vector<Segment>& a, const std::vector<Segment>& b) {
  double worst = 0;
  for (const Segment& s : a) {
    const int steps = 1 + static_cast<int>(std::hypot(s.x1 - s.x0, s.y1 - s.y0) / 0.25);
    for (int i = 0; i <= steps; ++i) {
      const double x = s.x0 + (s.x1 - s.x0) * i / steps, y = s.y0 + (s.y1 - s.y0) * i / steps;
      double nearest = HUGE_VAL;
      for (const Segment& t : b) nearest = std::min(nearest, Distance(x, y, t));
      worst = std::max(worst, nearest);
    }
  }
  return worst;
}

class FarSceneTest : public ProgramFolderTest, public ::testing::WithParamInterface<Offset> {
 protected:
  FarSceneTest() : ProgramFolderTest("far-scene") {}

  std::vector<Segment> Drawing(const Offset& at, const std::string& name) {
    std::ofstream(folder_ / (name + ".gltf")) << SpheresGltf(at);
    const ProgramRun run =
        RunProgram({name + ".gltf", "--style", "visible", "-o", name + ".svg", "-q"}, folder_);
    EXPECT_EQ(run.status, 0) << run.err;
    return Segments(ReadWhole(folder_ / (name + ".svg")));
  }
};

TEST_P(FarSceneTest, DrawsTheSameLinesAsAtTheOrigin) {
  const Offset at = GetParam();
  const std::vector<Segment> near = Drawing({"origin", 0, 0, 0, at.asMatrix, at.onParent}, "near");
  const std::vector<Segment> far = Drawing(at, "far");
  ASSERT_GT(near.size(), 100u);
  EXPECT_LE(Stray(near, far), 0.01) << "lines at the origin missing far out";
  EXPECT_LE(Stray(far, near), 0.01) << "lines far out missing at the origin";
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, FarSceneTest,
    ::testing::Values(Offset{"hundred_thousand", 1e5, -2.5e4, 3e4, false, false},
                      Offset{"million", 1e6, 2e5, -1e6, false, false},
                      Offset{"million_as_matrices", -1e6, 3e5, 1e6, true, false},
                      Offset{"million_on_a_parent", 1000000.37, 200000.11, -999999.71, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
