// --shard K/N and --frame-list: the shares of an animated scene's frame
// range, written one after another into one folder, are the files of a
// single run, named and byte for byte; a share never touches the files of
// the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/program_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kTurntable = std::string(VEXMARK_SOURCE_DIR) + "/examples/turntable.gltf";

// Ten frames of the turning box, small, in two formats at once.
const std::vector<std::string> kRange = {kTurntable, "--from", "0",  "--to", "18",   "--fps",
                                         "12",       "--size", "160x120"};

class ProgramShardTest : public ProgramFolderTest {
 protected:
  ProgramShardTest() : ProgramFolderTest("shard") {}

  // Exports the range into `folder` with `extra` options.
  ProgramRun Export(const std::string& folder, std::vector<std::string> extra) {
    fs::create_directories(folder_ / folder);
    std::vector<std::string> args = kRange;
    args.insert(args.end(), {"-o", "spin.ai", "-o", "spin.svg"});
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, folder_ / folder);
  }

  // The drawings in `folder` by name, with their bytes; the clock time an
  // .ai file records of its making is left out.
  std::map<std::string, std::string> Drawings(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_ / folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("spin-", 0) == 0) files[name] = WithoutCreationDate(ReadWhole(entry.path()));
    }
    return files;
  }

  static std::string WithoutCreationDate(std::string text) {
    const size_t date = text.find("%%CreationDate: ");
    if (date != std::string::npos) text.erase(date, text.find('\n', date) - date);
    return text;
  }
};

TEST_F(ProgramShardTest, SharesTogetherAreTheSingleRunByteForByte) {
  ASSERT_EQ(Export("single", {"-q"}).status, 0);
  const std::map<std::string, std::string> single = Drawings("single");
  ASSERT_EQ(single.size(), 20u) << "10 frames, each as .ai and .svg";

  for (const int32_t shares : {3, 4}) {
    const std::string folder = "shares-of-" + std::to_string(shares);
    for (int32_t k = 0; k < shares; ++k) {
      const ProgramRun run = Export(folder, {"--shard", std::to_string(k) + "/" +
                                                            std::to_string(shares)});
      ASSERT_EQ(run.status, 0) << run.err;
      // Interleaved: share k writes frames k, k + N, ...
      for (int32_t frame = 0; frame < 10; ++frame) {
        const bool mine = frame % shares == k;
        EXPECT_EQ(run.out.find("spin-" + std::to_string(frame) + ".svg") != std::string::npos,
                  mine)
            << "share " << k << "/" << shares << " frame " << frame << ": " << run.out;
      }
    }
    EXPECT_EQ(Drawings(folder), single) << shares << " shares";
  }
}

TEST_F(ProgramShardTest, FrameListIsSharedAndMoreSharesThanFramesWriteNothing) {
  std::ofstream(folder_ / "frames.txt") << "7\n2\n9\n";
  const std::string list = (folder_ / "frames.txt").string();
  ASSERT_EQ(Export("listed", {"--frame-list", list, "--shard", "1/2", "-q"}).status, 0);
  std::map<std::string, std::string> listed = Drawings("listed");
  EXPECT_EQ(listed.size(), 2u) << "the second of 2, 7, 9";
  EXPECT_TRUE(listed.count("spin-7.ai") && listed.count("spin-7.svg"));

  ASSERT_EQ(Export("single", {"-q"}).status, 0);
  EXPECT_EQ(listed["spin-7.svg"], Drawings("single")["spin-7.svg"]);

  // A range of one frame split in two: the second share is empty, which is
  // no failure.
  std::vector<std::string> args = {kTurntable, "--size", "160x120", "-o", "one.svg",
                                   "--shard",  "1/2"};
  const ProgramRun empty = RunProgram(args, folder_);
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_NE(empty.err.find("share 1/2: no frame to write"), std::string::npos) << empty.err;
  EXPECT_FALSE(fs::exists(folder_ / "one.svg"));

  std::ofstream(folder_ / "bad.txt") << "3\n12\n";
  const ProgramRun bad = Export("bad", {"--frame-list", (folder_ / "bad.txt").string(), "-q"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(SaysInOneLine(bad, "line 2: '12' is not a frame index from 0 to 9")) << bad.err;
}

}  // namespace
