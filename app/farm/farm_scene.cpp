/*
 * Drives the host as an export would, in a fixed order: load the scene and make it active, apply
 * the scene options, start the module, apply the tag options, then open the export dialog through
 * its command and fill it. Prepare sets `status` before each step, so a failure carries 2 for
 * usage or 1 where nothing could be written. Save uses the module and document that Prepare set
 * up, so it needs a successful Prepare first. The destructor ends the module when one was started.
 */
#include "app/farm/farm_scene.h"

#include <cstdint>
#include <iostream>

#include "app/dialog_options.h"
#include "app/export_checks.h"
#include "app/export_files.h"
#include "app/module_start.h"
#include "app/scene_setup.h"
#include "host/api/module_entry.h"
#include "host/api/preview_messages.h"
#include "host/api/vexmark_ids.h"
#include "host/runtime.h"

namespace app::farm {

namespace fs = std::filesystem;

namespace {

constexpr int kExitNotWritten = 1;
constexpr int kExitUsage = 2;

}  // namespace

FarmScene::~FarmScene() {
  // End is called only when a module was started, so a FarmScene whose Prepare failed early is
  // still destroyed without that call.
  if (module_ != nullptr) module_->End();
}

bool FarmScene::Prepare(const Options& options, const fs::path& programFolder, std::string& error,
                        int& status) {
  status = kExitUsage;
  doc_ = LoadSceneFile(options.scene, options, error, status, std::cerr);
  if (doc_ == nullptr) return false;
  host::SetActiveDocument(doc_);
  if (!ApplySceneOptions(options, *doc_, error)) return false;
  // The status is 1 only around starting the module, then goes back to 2 for the option checks
  // that follow.
  status = kExitNotWritten;
  module_ = StartModule(programFolder, error);
  if (module_ == nullptr) return false;
  status = kExitUsage;
  if (!ApplyTagOptions(options, *doc_, error)) return false;
  if (!host::ExecuteCommand(kVexmarkCommandId) ||
      (dialog_ = host::FindOpenDialog(kVexmarkCommandId)) == nullptr) {
    error = "the export dialog did not open";
    status = kExitNotWritten;
    return false;
  }
  if (!ApplyDialogOptions(options, dialog_, error)) return false;
  // Any non-empty text from SettingsTrouble ends Prepare, and that text is the error as it stands.
  if (error = SettingsTrouble(dialog_); !error.empty()) return false;
  // Without a name of its own the drawing goes beside the scene, named
  // after it, as an export proposes.
  if (ChosenOutput(dialog_).empty()) {
    const fs::path proposed =
        fs::absolute(options.scene).replace_extension(options.format ? "." + *options.format : ".ai");
    if (!host::UserSetText(dialog_, kGadgetFileName, proposed.string())) {
      error = "the export dialog refused the output name";
      return false;
    }
  }
  for (const std::string& name : ChosenOutputs(dialog_)) outputs_.push_back(fs::absolute(name));
  for (const std::string& name : outputs_)
    if (!OutputFolderUsable(name, error)) {
      status = kExitNotWritten;
      return false;
    }
  const int64_t frames = FramesToWrite(dialog_, *doc_);
  // The limit is checked on the 64-bit count, so the narrowing cast below only sees counts within
  // kMaxExportFrames.
  if (frames > kMaxExportFrames) {
    error = "the frame range would write more than " + std::to_string(kMaxExportFrames) +
            " files; choose a shorter range or a lower --fps";
    return false;
  }
  frames_ = static_cast<int32_t>(frames);
  range_ = ExportsFrameRange(dialog_);
  return true;
}

bool FarmScene::Save(const std::string& path, std::string& error) {
  HostSettingsRequest request{doc_};
  // The message id travels as the pointer-sized second argument. Any result but 1 means the
  // settings did not reach the document, and the scene is not saved.
  if (module_->Call(kModuleMessage,
                    reinterpret_cast<void*>(static_cast<intptr_t>(kMessageStoreDialogSettings)),
                    &request, nullptr) != 1) {
    error = "the export's settings could not be stored in the scene";
    return false;
  }
  return SaveSceneFile(*doc_, path, error);
}

}  // namespace app::farm
