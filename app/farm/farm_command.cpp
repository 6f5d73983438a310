/*
 * Carries the farm command through to submission. It checks that sbatch is on the PATH, prepares
 * the scene and picks the frames. It then saves the scene and writes a job script beside the first
 * output, submits it and prints the job id. Each step returns false with one line in `error`, and
 * RunFarm turns that into exit status 1 (nothing written) or 2 (usage) through Fail. Frames are
 * chosen before RunFarm makes any folder or file, so a refusal over existing drawings leaves the
 * disk as it was. With --wait, FollowJob's status becomes the program's.
 */
#include "app/farm/farm_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/export_files.h"
#include "app/farm/farm_files.h"
#include "app/farm/farm_follow.h"
#include "app/farm/farm_scene.h"
#include "app/farm/job_script.h"
#include "app/farm/slurm_commands.h"
#include "app/frame_share.h"
#include "app/printable.h"
#include "host/temporary_files.h"

namespace app::farm {
namespace {

namespace fs = std::filesystem;

constexpr int kExitNotWritten = 1;
constexpr int kExitUsage = 2;

// Every failure goes to standard error with the program's prefix, passed through Printable. The
// status is handed back so a caller can return it in one statement.
int Fail(int status, const std::string& message) {
  std::cerr << "vexmark: " << Printable(message) << "\n";
  return status;
}

// The frames the job writes: all of the range, or with --resume those with
// a file missing. Without --resume or --yes the drawings already there are
// not replaced.
bool ChooseFrames(const Options& options, const FarmScene& scene, std::vector<int32_t>& frames,
                  std::string& error) {
  frames = FramesOfRange(scene.FrameCount(), std::nullopt);
  // --resume wins over --yes and skips the existing-file check: only frames with some file missing
  // are kept, which may leave none.
  if (options.resume) {
    frames = MissingFrames(scene.Outputs(), scene.Range(), frames);
    return true;
  }
  if (options.yes) return true;
  // The first existing file of any frame and output stops the check, so the message names that one
  // file only.
  for (const int32_t index : frames)
    for (const std::string& file : FrameFiles(scene.Outputs(), scene.Range(), index))
      if (std::error_code e; fs::exists(file, e)) {
        error = file + " exists; not replaced (use --yes to replace the drawings, or --resume to "
                       "write only the missing ones)";
        return false;
      }
  return true;
}

// The scene saved beside the output; an earlier farm's is replaced with
// --yes or --resume, nothing else ever.
bool SaveScene(const Options& options, FarmScene& scene, const FarmPaths& paths,
               std::string& error) {
  bool exists = false;
  // A refusal here holds even with --yes or --resume: a target that is not an ordinary file, or is
  // the scene being read, is never replaced.
  const std::string refusal = SceneSaveRefusal(options.scene, paths.scene, exists);
  if (!refusal.empty()) {
    error = refusal;
    return false;
  }
  if (exists && !options.yes && !options.resume) {
    error = paths.scene + " exists; not replaced (use --yes to replace it)";
    return false;
  }
  // AllowReplacing is called only for an existing target that passed both checks above and was
  // allowed by --yes or --resume.
  if (exists) host::AllowReplacing(paths.scene);
  return scene.Save(paths.scene, error);
}

bool WriteScript(const JobRequest& request, const std::string& path, std::string& error) {
  std::ofstream out(path, std::ios::trunc);
  out << JobScript(request);
  out.close();
  // The stream is closed before the fail test, so an error while flushing counts too. chmod 0755
  // makes the script executable.
  if (out.fail() || chmod(path.c_str(), 0755) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string ProgramPath(const fs::path& programFolder) {
  std::error_code error;
  // /proc/self/exe gives the running binary's own path on Linux. Where it cannot be read, vexmark
  // in programFolder is used instead.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? (programFolder / "vexmark").string() : self.string();
}

}  // namespace

int RunFarm(const Options& options, const fs::path& programFolder) {
  if (!OnPath("sbatch"))
    return Fail(kExitNotWritten, "farm needs Slurm: sbatch is not on the PATH");
  FarmScene scene;
  std::string error;
  int status = kExitUsage;
  if (!scene.Prepare(options, programFolder, error, status)) return Fail(status, error);

  std::vector<int32_t> frames;
  if (!ChooseFrames(options, scene, frames, error)) return Fail(kExitNotWritten, error);
  // After --resume this means every frame's files are already in place, which is reported as
  // success.
  if (frames.empty()) {
    std::cerr << "vexmark: all " << scene.FrameCount() << " frames are there; nothing to submit\n";
    return 0;
  }
  const FarmPaths paths = PathsFor(scene.Outputs().front());
  std::error_code made;
  // An existing folder is not an error. Any other failure comes back in `made` and becomes the
  // message below instead of an exception.
  fs::create_directories(paths.folder, made);
  if (made) return Fail(kExitNotWritten, "cannot make the folder " + paths.folder);
  if (!SaveScene(options, scene, paths, error)) return Fail(kExitNotWritten, error);

  // Example: --tasks 8 with 3 frames left gives 3 tasks, and no --tasks gives 1. The job name
  // follows the saved scene, e.g. vexmark-frames for frames.vxm.
  JobRequest request{.program = ProgramPath(programFolder),
               .scene = paths.scene,
               // No task without a frame: fewer frames than tasks (a resume,
               // say) get a task each.
               .tasks = std::min(options.tasks.value_or(1), static_cast<int32_t>(frames.size())),
               .threads = options.threads,
               .maxTriangles = options.maxTriangles,
               .name = "vexmark-" + fs::path(paths.scene).stem().string(),
               .logPattern = paths.logPattern,
               .partition = options.partition,
               .timeLimit = options.timeLimit};
  // Only a resumed job gets a frame list; otherwise the script passes no --frame-list and each
  // task works from --shard alone.
  if (options.resume) {
    if (!WriteFrameList(paths.frameList, frames))
      return Fail(kExitNotWritten, "cannot write " + paths.frameList);
    request.frameList = paths.frameList;
  }
  if (!WriteScript(request, paths.script, error)) return Fail(kExitNotWritten, error);

  const CommandResult submitted = RunCommand(SbatchArguments(request, paths.script));
  // The job id is read from sbatch's --parsable output. A zero exit without a readable id still
  // counts as a failed submission.
  const std::optional<std::string> jobId = ParsableJobId(submitted.out);
  if (!submitted.started || submitted.status != 0 || !jobId) {
    // Only the first line of sbatch's error output goes into the message.
    const std::string said = submitted.err.substr(0, submitted.err.find('\n'));
    return Fail(kExitNotWritten, "sbatch did not take the job" + (said.empty() ? "" : ": " + said));
  }
  // Only the job id goes to standard output, so a caller can capture it; the summary for people
  // goes to standard error.
  std::cout << *jobId << std::endl;
  if (!options.quiet)
    std::cerr << "vexmark: job " << *jobId << ": " << frames.size() << " frame(s) in "
              << request.tasks << " task(s); logs in " << Printable(paths.folder) << "\n";
  if (!options.wait) return 0;
  FollowedJob followed{.id = *jobId,
                       .outputs = scene.Outputs(),
                       .range = scene.Range(),
                       .frames = frames,
                       .tasks = request.tasks,
                       .logPattern = paths.logPattern,
                       .quiet = options.quiet};
  return FollowJob(followed, std::cerr);
}

}  // namespace app::farm
