// --timings: where the time of an export went, one line a stage on stderr
// after the export: the scene's import, then the stages the module reported
// (host::StageTimes), each added up over the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime.h"

namespace app {

// The lines, each "vexmark: timing: STAGE SECONDS s" with the seconds to
// three places, the import first.
std::string StageTimingLines(int64_t importMilliseconds, const std::vector<host::StageTime>& stages);
// The same lines for `stages` alone (a studio drawing has no import).
std::string StageTimingLines(const std::vector<host::StageTime>& stages);

}  // namespace app
