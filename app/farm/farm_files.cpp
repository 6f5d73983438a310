/*
 * Derives every path a farm uses from the first output's drawing name, and checks frames' files on
 * disk. FrameFiles builds the names, FrameWritten tests them and MissingFrames filters a frame
 * list with FrameWritten. This way resume, progress and the end report agree on what counts as
 * written.
 */
#include "app/farm/farm_files.h"

#include <filesystem>

#include "app/export_files.h"
#include "app/options.h"

namespace app::farm {

namespace fs = std::filesystem;

FarmPaths PathsFor(const std::string& output) {
  const fs::path drawing = DrawingPath(output);
  const fs::path folder = drawing.parent_path();
  const std::string name = drawing.stem().string();
  // Example: for /shared/out/frames.svg the folder is /shared/out/frames-farm and the scene
  // /shared/out/frames.vxm.
  const fs::path farm = folder / (name + "-farm");
  return {.scene = (folder / (name + ".vxm")).string(),
          .folder = farm.string(),
          .script = (farm / "job.sh").string(),
          .frameList = (farm / "frames.txt").string(),
          .logPattern = (farm / "%A-%a.log").string()};
}

std::vector<std::string> FrameFiles(const std::vector<std::string>& outputs, bool range,
                                    int32_t index) {
  std::vector<std::string> files;
  for (const std::string& output : outputs)
    files.push_back(range ? FrameDrawingPath(output, index) : DrawingPath(output));
  return files;
}

bool FrameWritten(const std::vector<std::string>& outputs, bool range, int32_t index) {
  std::error_code error;
  for (const std::string& file : FrameFiles(outputs, range, index))
    if (!fs::is_regular_file(file, error)) return false;
  return true;
}

std::vector<int32_t> MissingFrames(const std::vector<std::string>& outputs, bool range,
                                   const std::vector<int32_t>& frames) {
  std::vector<int32_t> missing;
  for (const int32_t index : frames)
    if (!FrameWritten(outputs, range, index)) missing.push_back(index);
  return missing;
}

std::string FrameNumbers(const std::vector<int32_t>& frames) {
  // Example: 20 frames show the first 12, then ", ... (20 in all)"; an empty list gives empty
  // text.
  constexpr size_t kShown = 12;
  std::string text;
  for (size_t k = 0; k < frames.size() && k < kShown; ++k)
    text += (k == 0 ? "" : ", ") + std::to_string(frames[k]);
  if (frames.size() > kShown) text += ", ... (" + std::to_string(frames.size()) + " in all)";
  return text;
}

}  // namespace app::farm
