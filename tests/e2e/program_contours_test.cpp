// --contours through the program: the smooth contour of a dense torus read
// from a file is drawn, and the choice is kept in a saved scene and taken
// from an export tag.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "export_support.h"
#include "program_support.h"

namespace e2e {
namespace {

// A torus of 120 x 60 quadrangles, tilted towards the default camera so
// that its hole shows, as an OBJ without normals.
void WriteTorus(const std::string& path) {
  std::ofstream out(path);
  out << "o Torus\n";
  const int rows = 120, columns = 60;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const double a = 2 * M_PI * i / rows, b = 2 * M_PI * j / columns;
      const double x = (1 + 0.4 * std::cos(b)) * std::cos(a), y = (1 + 0.4 * std::cos(b)) * std::sin(a),
                   z = 0.4 * std::sin(b);
      out << "v " << x << " " << y * std::cos(1.2) - z * std::sin(1.2) << " "
          << y * std::sin(1.2) + z * std::cos(1.2) << "\n";
    }
  }
  const auto index = [&](int i, int j) { return (i % rows) * columns + j % columns + 1; };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      out << "f " << index(i, j) << " " << index(i + 1, j) << " " << index(i + 1, j + 1) << " "
          << index(i, j + 1) << "\n";
}

// The subpaths of an SVG drawing: one "M" each.
int Subpaths(const std::string& svg) {
  int count = 0;
  for (size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1))
    for (size_t k = at + 4; k < svg.size() && svg[k] != '"'; ++k) count += svg[k] == 'M';
  return count;
}

TEST(ProgramContoursTest, SmoothContoursAreDrawnStoredAndTaggable) {
  ScratchFolder work;
  WriteTorus(work / "torus.obj");
  const auto exportTo = [&](const std::vector<std::string>& more) {
    std::vector<std::string> args = {"torus.obj", "-q", "--style", "lines", "--size", "800x600"};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramRun run = RunProgram(args, work.Path());
    EXPECT_EQ(run.status, 0) << run.err;
  };
  exportTo({"-o", "mesh.svg"});
  exportTo({"--contours", "smooth", "-o", "smooth.svg", "--save-scene", "smooth.vxm"});
  exportTo({"--tag", "Torus:contours=smooth", "-o", "tagged.svg"});
  const ProgramRun stored = RunProgram({"smooth.vxm", "-q", "-o", "stored.svg"}, work.Path());
  ASSERT_EQ(stored.status, 0) << stored.err;

  const std::string smooth = ReadWhole(work / "smooth.svg");
  // The strokes' shapes are held by the line-stage tests; here the choice
  // has to reach the drawing.
  EXPECT_GT(Subpaths(smooth), 0);
  EXPECT_NE(smooth, ReadWhole(work / "mesh.svg"));
  EXPECT_EQ(ReadWhole(work / "stored.svg"), smooth) << "the saved scene keeps --contours";
  EXPECT_EQ(ReadWhole(work / "tagged.svg"), smooth) << "an export tag chooses it per object";

  const ProgramRun refused = RunProgram({"torus.obj", "--contours", "round"}, work.Path());
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("--contours: 'round' is not mesh or smooth"), std::string::npos)
      << refused.err;
}

}  // namespace
}  // namespace e2e
