// `vexmark farm SCENE [export options] --tasks N [--partition P]
// [--time LIMIT] [--wait] [--resume]`: runs the frame range as a Slurm job
// array. The export is made ready here and saved as .vxm beside the output;
// each of the N tasks runs this same program on it with --shard K/N.
// sbatch submits, squeue follows: Slurm schedules, nothing of ours does.
#pragma once

#include <filesystem>

#include "app/options.h"

namespace app::farm {

// Returns the program's exit status.
int RunFarm(const Options& options, const std::filesystem::path& programFolder);

}  // namespace app::farm
