// The export a farm submits, made ready on the submitting machine: the
// scene loaded, the module's dialog filled from the command line as an
// export fills it, the output names made absolute, the frame count known;
// and the scene saved as .vxm with those settings and tags, so that every
// task runs the same export from it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "host/document.h"
#include "host/module_loader.h"
#include "host/ui.h"

namespace app::farm {

class FarmScene {
 public:
  ~FarmScene();

  // Loads the scene and fills the export dialog; false with one line in
  // `error` and the program's status in `status` (2: a usage error).
  bool Prepare(const Options& options, const std::filesystem::path& programFolder,
               std::string& error, int& status);

  // The drawing's file names, absolute: the first, then its further files.
  const std::vector<std::string>& Outputs() const { return outputs_; }
  // Whether the export is a range (numbered files) and how many frames.
  bool Range() const { return range_; }
  int32_t FrameCount() const { return frames_; }

  // Stores the dialog's settings in the scene and saves it as `path`.
  bool Save(const std::string& path, std::string& error);

 private:
  std::unique_ptr<host::LoadedModule> module_;
  HostDocument* doc_ = nullptr;  // the active document, owned by the host
  HostDialog* dialog_ = nullptr;
  std::vector<std::string> outputs_;
  bool range_ = false;
  int32_t frames_ = 0;
};

}  // namespace app::farm
