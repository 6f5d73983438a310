// `farm --wait`: follows a submitted job until all its tasks have ended,
// showing the frames written of the total and the tasks running, pending
// and failed, then names each frame not written with its task and the
// task's log. Ctrl-C stops the following only: the job runs on.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace app::farm {

struct FollowedJob {
  std::string id;
  std::vector<std::string> outputs;  // the drawing's names, absolute
  bool range = true;
  std::vector<int32_t> frames;  // the frames the job writes, in the order its shares split them
  int32_t tasks = 1;
  std::string logPattern;
  bool quiet = false;  // no progress lines; of the end report only what is missing
};

// Which task writes each frame: task K has the K-th, (K+N)-th, ... of the
// job's frames (the shares of --shard).
int32_t TaskOfFrame(const FollowedJob& job, size_t position);

// Follows the job; 0 when every frame is there at the end, 1 when some
// are missing or the queue could not be asked, 130 after Ctrl-C.
int FollowJob(const FollowedJob& job, std::ostream& err);

// The end report: one line per task with frames not written (its state
// when known, those frames, its log), then the total; 0 when none is
// missing. `states` holds the tasks' last known states by index.
int ReportMissingFrames(const FollowedJob& job, const std::vector<std::string>& states,
                        std::ostream& err);

}  // namespace app::farm
