// Where a farm keeps its files, and which frames' drawings are there. Beside
// the first output (say /shared/out/frames.svg): the saved scene
// frames.vxm and the folder frames-farm/ with the job script, the list of
// frames a resumed job writes and one log per task (<job>-<task>.log).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app::farm {

struct FarmPaths {
  std::string scene;       // <folder>/<name>.vxm
  std::string folder;      // <folder>/<name>-farm
  std::string script;      // <folder>/<name>-farm/job.sh
  std::string frameList;   // <folder>/<name>-farm/frames.txt
  std::string logPattern;  // <folder>/<name>-farm/%A-%a.log, as sbatch's --output takes it
};

// The paths for a drawing chosen as `output` (absolute).
FarmPaths PathsFor(const std::string& output);

// The file frame `index` goes to for each of `outputs`: the numbered file
// of a range, or the drawing itself for one frame.
std::vector<std::string> FrameFiles(const std::vector<std::string>& outputs, bool range,
                                    int32_t index);
// Whether every file of frame `index` is there.
bool FrameWritten(const std::vector<std::string>& outputs, bool range, int32_t index);
// Those of `frames` with some file missing.
std::vector<int32_t> MissingFrames(const std::vector<std::string>& outputs, bool range,
                                   const std::vector<int32_t>& frames);

// "2, 6, 10" (the first few, then how many in all).
std::string FrameNumbers(const std::vector<int32_t>& frames);

}  // namespace app::farm
