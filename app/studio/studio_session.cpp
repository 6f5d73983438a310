/*
 * Opens a scene, starts the module and opens its export dialog, then serves settings and frame
 * requests against the active document. Settings travel the command line's way: JSON becomes
 * arguments (SettingArguments), ParseOptions reads them, and they are applied to the scene and the
 * dialog. PutSettings checks the merged whole set but writes only the changed keys, and writes the
 * previous values back when that fails. ShowFrame writes the frame PutFrame picked into the
 * document's time. StartDrawing, under the lock, stores the dialog's settings and copies the
 * document with its key and revisions. Open must succeed first, since it sets dialog_ and module_.
 */
#include "app/studio/studio_session.h"

#include <cmath>
#include <iostream>

#include "app/dialog_options.h"
#include "app/export_checks.h"
#include "app/module_start.h"
#include "app/scene_setup.h"
#include "host/api/module_entry.h"
#include "host/api/preview_messages.h"
#include "host/api/vexmark_ids.h"
#include "host/runtime.h"
#include "host/temporary_files.h"

namespace app::studio {
namespace {

// A missing or non-positive stored rate falls back to kDefaultDocumentFps.
int64_t DocumentFps(const HostDocument& doc) {
  const int64_t* stored = doc.settings.Find<int64_t>(kDocFps);
  return stored != nullptr && *stored > 0 ? *stored : kDefaultDocumentFps;
}

// Rounds down, so 3/2 s at 25 fps is floor(37.5) = 37 and -1/50 s at 25 fps is -1. A null time or
// a zero denominator gives frame 0.
int64_t FrameAt(const HostTime* time, int64_t fps) {
  if (time == nullptr || time->den == 0) return 0;
  return static_cast<int64_t>(std::floor(static_cast<double>(time->num) * fps / time->den));
}

// The command line's parser on `args`, as if they followed the program's name.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
  // argv is built only after `words` is complete, so the data() pointers stay valid while
  // ParseOptions runs.
  std::vector<std::string> words = {"vexmark"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

}  // namespace

JsonAnswer JsonError(int status, const std::string& error) {
  return JsonAnswer{status, Json{{"error", error}}};
}

bool StudioSession::Open(const Options& options, const std::filesystem::path& programFolder,
                         std::string& error, int& exitStatus) {
  scenePath_ = options.scene.empty() ? BundledExample(programFolder.string()) : options.scene;
  // exitStatus is set before each step, so a failure returns the status of the step that failed: 2
  // around scene and option steps, 1 around the module's start.
  exitStatus = 2;
  if (scenePath_.empty()) {
    error = "no scene given and the bundled example is not installed";
    return false;
  }
  HostDocument* doc = LoadSceneFile(scenePath_, options, error, exitStatus, std::cerr);
  if (doc == nullptr) return false;
  // The document becomes active before anything reads it, since Document(), Settings() and
  // FrameRange() all reach it through host::ActiveDocument().
  host::SetActiveDocument(doc);
  // Nothing is replaced unless the request that writes it says so.
  host::SetReplaceAllowed(false);
  if (!ApplySceneOptions(options, *doc, error)) return false;
  if (options.threads) host::SetParallelThreads(*options.threads);
  exitStatus = 1;
  module_ = StartModule(programFolder, error);
  if (module_ == nullptr) return false;
  exitStatus = 2;
  // Tag options are applied only after the module has started.
  if (!ApplyTagOptions(options, *doc, error)) return false;
  // Both a failed command and a dialog that cannot be found give the same error.
  if (!host::ExecuteCommand(kVexmarkCommandId) ||
      (dialog_ = host::FindOpenDialog(kVexmarkCommandId)) == nullptr) {
    error = "the export dialog did not open";
    return false;
  }
  if (!ApplyDialogOptions(options, dialog_, error)) return false;
  if (error = SettingsTrouble(dialog_); !error.empty()) return false;
  // The shown frame starts at the dialog's from-frame, or 0 when the gadget gives no value.
  frame_ = host::GadgetInt(dialog_, kGadgetFromFrame).value_or(0);
  return true;
}

void StudioSession::Close() {
  if (dialog_ != nullptr) host::UserClose(dialog_);
  // Cleared so that a second Close does not close the dialog again.
  dialog_ = nullptr;
  if (module_ != nullptr) module_->End();
}

std::filesystem::path StudioSession::SceneFolder() const {
  // A relative scene path resolves against the current directory.
  return std::filesystem::absolute(scenePath_).parent_path();
}

Json StudioSession::Settings() const {
  return ReadSettings(dialog_, *host::ActiveDocument());
}

// Sets every setting of `settings` through the command line's parser and
// the dialog, as the command line sets them; the error line, or "".
std::string StudioSession::ApplySettings(const Json& settings) {
  // A fresh Options, so only the settings named in `settings` are set. A failure in a later step
  // can leave earlier steps applied.
  Options options;
  std::string error;
  if (!ParseArguments(SettingArguments(settings), options, error)) return error;
  if (!ApplySceneOptions(options, Document(), error)) return error;
  if (!ApplyDialogOptions(options, dialog_, error)) return error;
  return SettingsTrouble(dialog_);
}

JsonAnswer StudioSession::PutSettings(const Json& partial) {
  if (!partial.is_object()) return JsonError(400, "the settings must be a JSON object");
  const Json before = Settings();
  Json merged = before;
  Json changed = Json::object();
  Json previous = Json::object();
  for (const auto& [name, value] : partial.items()) {
    if (FindSetting(name) == nullptr) return JsonError(400, "unknown setting '" + name + "'");
    if (!value.is_string() && !value.is_number())
      return JsonError(400, "the value of '" + name + "' must be a string");
    // Numbers become their JSON text, so 12 becomes "12". `changed` holds only the request's keys,
    // while `merged` holds the whole set.
    changed[name] = merged[name] = value.is_string() ? value.get<std::string>() : value.dump();
    previous[name] = before[name];
  }
  // The whole set is checked as the command line checks it (a first frame
  // after the last, say); only what changed is set.
  Options all;
  std::string error;
  // Parsed only to check the whole set; `all` is then discarded.
  if (!ParseArguments(SettingArguments(merged), all, error)) return JsonError(400, error);
  error = ApplySettings(changed);
  if (!error.empty()) {
    // The rollback's own result is ignored.
    ApplySettings(previous);  // everything back as it was
    return JsonError(400, error);
  }
  // Bumps sceneRevision_ only, so the module may keep what it captured of the rest.
  if (changed.contains("camera")) CameraChanged();  // the view looks through another camera
  return JsonAnswer{200, Settings()};
}

Json StudioSession::FrameRange() const {
  const HostDocument& doc = *host::ActiveDocument();
  const int64_t fps = DocumentFps(doc);
  return Json{{"first", FrameAt(doc.renderSettings.Find<HostTime>(kRenderFrom), fps)},
              {"last", FrameAt(doc.renderSettings.Find<HostTime>(kRenderTo), fps)},
              {"fps", fps}};
}

JsonAnswer StudioSession::PutFrame(const Json& request) {
  if (!request.is_object() || !request.contains("frame") || !request["frame"].is_number_integer())
    return JsonError(400, "expected {\"frame\": N}");
  const Json range = FrameRange();
  const int64_t frame = request["frame"].get<int64_t>();
  // Both ends count: with frames 0 to 90, 90 is taken and 91 refused.
  if (frame < range["first"].get<int64_t>() || frame > range["last"].get<int64_t>())
    return JsonError(400, "frame " + std::to_string(frame) + " is outside the scene's frames " +
                              range["first"].dump() + " to " + range["last"].dump());
  frame_ = static_cast<int32_t>(frame);
  return JsonAnswer{200, Json{{"frame", frame_}}};
}

std::string StudioSession::DrawingKey() const {
  // Any change to a setting, the frame or sceneRevision_ gives another key; SceneChanged bumps
  // sceneRevision_ too.
  return Settings().dump() + "|" + std::to_string(frame_) + "|" + std::to_string(sceneRevision_);
}

void StudioSession::ShowFrame() {
  HostDocument& doc = Document();
  // The time is frame_/fps, so FrameAt reads the same frame back: 12/25 at 25 fps gives 12.
  doc.settings.Set(kDocTime, HostTime{frame_, DocumentFps(doc)});
  host::EvaluateAnimation(doc);
}

bool StudioSession::StoreDialogSettings() {
  HostSettingsRequest request{&Document()};
  // The message id travels as a pointer-sized integer, and only a result of 1 counts as stored.
  return module_->Call(kModuleMessage,
                       reinterpret_cast<void*>(static_cast<intptr_t>(kMessageStoreDialogSettings)),
                       &request, nullptr) == 1;
}

DrawingStart StudioSession::StartDrawing() {
  // Takes mutex_ itself; std::mutex is not recursive, so the caller must not already hold Lock().
  std::lock_guard<std::mutex> lock(mutex_);
  DrawingStart start;
  // A default DrawingStart when the settings could not be stored.
  if (!StoreDialogSettings()) return start;
  start.key = DrawingKey();
  // A copy, so the worker can draw without the lock; the frame and revisions recorded with it name
  // the state it came from.
  start.document = std::make_unique<HostDocument>(Document());
  start.frame = frame_;
  start.sceneRevision = sceneRevision_;
  start.geometryRevision = geometryRevision_;
  return start;
}

}  // namespace app::studio
