// Paint and path lines: number formats, the y flip, the closing operator by
// kind, and the shape of a compound path.
#include "eps/eps_paint.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "eps_test_support.h"

namespace {

// Each test gets a page from the base fixture and two helpers: one builds a path from a list of
// points, the other a paint group whose fill and line settings are fixed, so a test changes only
// the kind.
class EpsPaintTest : public EpsTest {
 protected:
  void SetUp() override {
    EpsTest::SetUp();
    // The height 300 is what WritePath flips against: y becomes 300 - y, so 0 maps to 300, 300 to
    // 0 and 100.5 to 199.5.
    SetPage(400, 300, "unused.eps");
  }

  static EpsPath Path(const std::vector<Vector3d>& points) {
    EpsPath path;
    // Points keep their order; the third coordinate is carried along but never shows in any
    // written line.
    for (const Vector3d& p : points) path.points.Push(p);
    return path;
  }

  // Colour 255, 128, 0 writes as 1.00000 0.50196 0.00000 and width 30 as 1.5 w; the fourth colour
  // component appears in none of the expected lines.
  PathPaint Group(uint32_t kind) const {
    PathPaint group;
    group.kind = kind;
    group.colour = PageColour{255, 128, 0, 0};
    group.lineColour = PageColour{0, 0, 0, 0};
    group.lineWidth = 30;
    return group;
  }
};

// The path lines make their numbers without the host's strings: the same
// text as the host's, for rounding ties, zeros of either sign, values that
// single precision rounds, huge values and values that are no numbers.
TEST_F(EpsPaintTest, CoordinatesMadeInPlaceAreTheHostsText) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1e-7,
                                -1e-7,
                                4.9999e-7,
                                5e-7,
                                -5e-7,
                                0.1,
                                160.5,
                                -3.0,
                                1080.0,
                                1919.9999,
                                123456.789,
                                0.0000015,
                                -0.0000025,
                                1e9,
                                -4.6e9,
                                1e15,
                                3.4e38,
                                1e300,
                                -1e300,
                                std::nan(""),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  // A fixed seed keeps the 20000 extra values the same on every run, so a mismatch printed by the
  // loop can be replayed.
  uint64_t state = 99;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The top 53 bits of the state divided by 2^53 give unit in [0, 1). Subtracting 0.3 makes
    // about three values in ten negative, and i % 9 - 3 scales them from 10^-3 to 10^5; for
    // example, i = 4 gives a factor of 10.
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
    values.push_back((unit - 0.3) * std::pow(10.0, i % 9 - 3));
  }
  for (const double value : values) {
    Stack<char> made;
    AppendCoordinate(made, value);
    // Exactly Count() chars are taken, so the comparison does not rely on a terminator after them.
    const std::string text(made.Items(), made.Items() + made.Count());
    EXPECT_EQ(text, FormatCoordinate(value).Text()) << value;
  }
}

TEST_F(EpsPaintTest, NumberFormats) {
  // Colour components are divided by 255 and keep five decimals even when they are zeros: 128 /
  // 255 = 0.50196..., and 255 gives 1.00000 rather than 1.
  EXPECT_STREQ(FormatColourComponent(128).Text(), "0.50196");
  EXPECT_STREQ(FormatColourComponent(255).Text(), "1.00000");
  EXPECT_STREQ(FormatColourComponent(0).Text(), "0.00000");
  // Coordinates instead drop trailing zeros and a bare point, so -3.0 becomes -3 while 160.5 stays
  // as it is.
  EXPECT_STREQ(FormatCoordinate(160.5).Text(), "160.5");
  EXPECT_STREQ(FormatCoordinate(-3.0).Text(), "-3");
  EXPECT_STREQ(FormatCoordinate(1.0e7).Text(), "10000000");  // never exponent form
  EXPECT_STREQ(FormatCoordinate(0.1).Text(), "0.1");
}

TEST_F(EpsPaintTest, LineWidthInPointsAndThinnestForZeroAndOne) {
  struct Case {
    int32_t width;
    std::string line;
  };
  for (const Case& c :
       std::vector<Case>{{0, "0 w"}, {1, "0 w"}, {2, "0.1 w"}, {30, "1.5 w"}, {400, "20 w"}}) {
    // The width is divided by 20, so 30 gives 1.5, 400 gives 20 and 2 gives 0.1; 0 and 1 both
    // write 0, the thinnest line.
    EXPECT_EQ(LinesWrittenBy([&](HostFileWriter* f) { WriteLineWidth(page_->Eps(), f, c.width); }),
              std::vector<std::string>{c.line})
        << c.width;
  }
}

TEST_F(EpsPaintTest, ColourLines) {
  const PageColour white{255, 255, 255, 255};
  const PageColour mixed{128, 0, 51, 7};
  // The fill colour line ends in Xa and the stroke colour line in XA; in mixed, 51 / 255 = 0.2
  // gives 0.20000, and the 7 is not written.
  EXPECT_EQ(LinesWrittenBy([&](HostFileWriter* f) { WriteFillColour(page_->Eps(), f, white); }),
            std::vector<std::string>{"1.00000 1.00000 1.00000 Xa"});
  EXPECT_EQ(LinesWrittenBy([&](HostFileWriter* f) { WriteStrokeColour(page_->Eps(), f, mixed); }),
            std::vector<std::string>{"0.50196 0.00000 0.20000 XA"});
}

TEST_F(EpsPaintTest, PathPointsAreFlippedByThePageHeightAndClosedByKind) {
  struct Case {
    uint32_t kind;
    std::string paint;
  };
  const EpsPath path = Path({{10, 0, 5}, {20.25, 300, 5}, {30, 100.5, 5}});
  // Kind 1 ends with f, kinds 3 and 17 with b, and kinds 2, 4, 8 and 16 with S; the point lines
  // are the same for every kind.
  for (const Case& c :
       std::vector<Case>{{1, "f"}, {3, "b"}, {17, "b"}, {2, "S"}, {4, "S"}, {8, "S"}, {16, "S"}}) {
    EXPECT_EQ(
        LinesWrittenBy([&](HostFileWriter* f) { WritePath(page_->Eps(), f, path, Group(c.kind)); }),
        (std::vector<std::string>{"10 300 m", "20.25 0 l", "30 199.5 l", c.paint}))
        << "kind " << c.kind;
  }
}

TEST_F(EpsPaintTest, CompoundPathCarriesFillAndStrokeByKind) {
  Stack<EpsPath> paths;
  paths.Push(Path({{0, 0, 0}, {1, 0, 0}}));
  paths.Push(Path({}));
  paths.Push(Path({{2, 2, 0}, {3, 3, 0}}));
  // Kind 3 writes the fill colour, the stroke colour and the width before the paths. The empty
  // second path writes no lines, and the third path's y values 2 and 3 flip to 298 and 297.
  EXPECT_EQ(
      LinesWrittenBy([&](HostFileWriter* f) { WritePathGroup(page_->Eps(), f, paths, Group(3)); }),
      (std::vector<std::string>{"*u", "0 XR", "[] 0 d", "1.00000 0.50196 0.00000 Xa",
                                "0.00000 0.00000 0.00000 XA", "1.5 w", "0 300 m", "1 300 l", "b",
                                "2 298 m", "3 297 l", "b", "*U"}));
  // Kind 1 writes only the fill colour, with no XA and no width line, and each path ends with f.
  EXPECT_EQ(
      LinesWrittenBy([&](HostFileWriter* f) { WritePathGroup(page_->Eps(), f, paths, Group(1)); }),
      (std::vector<std::string>{"*u", "0 XR", "[] 0 d", "1.00000 0.50196 0.00000 Xa", "0 300 m",
                                "1 300 l", "f", "2 298 m", "3 297 l", "f", "*U"}));
  // Kind 8 is the reverse: stroke colour and width but no Xa, and each path ends with S.
  EXPECT_EQ(
      LinesWrittenBy([&](HostFileWriter* f) { WritePathGroup(page_->Eps(), f, paths, Group(8)); }),
      (std::vector<std::string>{"*u", "0 XR", "[] 0 d", "0.00000 0.00000 0.00000 XA", "1.5 w",
                                "0 300 m", "1 300 l", "S", "2 298 m", "3 297 l", "S", "*U"}));
}

TEST_F(EpsPaintTest, GroupWithoutPointsWritesNothing) {
  Stack<EpsPath> none;
  Stack<EpsPath> empty;
  empty.Push(EpsPath());
  // No paths at all, or only paths without points, write not even the *u and *U that bracket a
  // group.
  EXPECT_TRUE(LinesWrittenBy([&](HostFileWriter* f) {
                WritePathGroup(page_->Eps(), f, none, Group(3));
              }).empty());
  EXPECT_TRUE(LinesWrittenBy([&](HostFileWriter* f) {
                WritePathGroup(page_->Eps(), f, empty, Group(3));
              }).empty());
}

}  // namespace
