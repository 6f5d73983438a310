/*
 * Handles two host messages: storing the dialog's shown settings into a document, and drawing a
 * preview frame. A preview request loads the export settings stored in its document, animates that
 * document to the requested frame and passes both to DrawPreviewFrame. The outcome is turned into
 * the host's preview codes, and a drawn frame goes to the host through DescribeDrawing with the
 * request's takeDrawing callback and context. ReleasePreviews frees the capture kept between
 * previews.
 */
#include "shell/preview_messages.h"

#include "host/api/preview_messages.h"
#include "host/api/vexmark_ids.h"
#include "output/drawing_file.h"
#include "sdk/exact_time.h"
#include "sdk/host_table.h"
#include "shell/preview_frame.h"
#include "shell/settings_storage.h"
#include "shell/vexmark_dialog.h"

namespace {

// The first host version whose preview requests carry a geometry revision.
constexpr int32_t kGeometryRevisionVersion = 8200;

// The document at the start of document frame `frame`, animated as the
// conversion thread animates its copy.
void ShowFrame(BaseDocument* doc, int32_t frame) {
  // The frame rate comes from the document settings; a missing container or a rate below 1 falls
  // back to kDefaultDocumentFps, so Time::FromFrame never gets a zero or negative rate.
  const BaseContainer docSettings = GetDocumentData(doc, kDocumentSettings);
  int32_t fps =
      docSettings.Valid() ? docSettings.GetInt(kDocFps, kDefaultDocumentFps) : kDefaultDocumentFps;
  if (fps < 1) fps = kDefaultDocumentFps;
  SetDocumentTime(doc, Time::FromFrame(frame, fps));
  AnimateDocument(doc, nullptr, kAnimateFull, kAnimateFull);
}

// Refused when the request has no document or no take callback, or when the document holds no
// settings marked valid. The settings live on this stack frame, and `frame` points at them only
// for the DrawPreviewFrame call.
int32_t DrawPreview(const HostPreviewRequest& request) {
  BaseDocument* doc = request.document;
  ExportSettings settings;
  if (doc == nullptr || request.takeDrawing == nullptr || !LoadSettingsFrom(doc, settings))
    return kPreviewRefused;
  ShowFrame(doc, request.frame);
  // An older host's request ends before the geometry revision.
  const int64_t geometry =
      HostVersion() >= kGeometryRevisionVersion ? request.geometryRevision : kUnknownGeometry;
  // Fields in PreviewFrame's declared order: document, frame, scene revision, settings, stop flag,
  // geometry revision.
  const PreviewFrame frame{doc,       request.frame, request.sceneRevision,
                           &settings, request.stop,  geometry};
  Drawing drawing;
  switch (DrawPreviewFrame(frame, drawing)) {
    case PreviewOutcome::kDrawn:
      // A drawn frame that DescribeDrawing fails to hand over is reported as a memory failure.
      return DescribeDrawing(drawing, 1.0, request.takeDrawing, request.context) ? kPreviewDrawn
                                                                                 : kPreviewNoMemory;
    case PreviewOutcome::kNothingInView:
      return kPreviewNothingInView;
    case PreviewOutcome::kStopped:
      return kPreviewStopped;
    // kNoMemory, along with any other outcome, lands here.
    default:
      return kPreviewNoMemory;
  }
}

}  // namespace

// Returns 2 for any id not handled here and 0 for a null record. Storing settings returns 1 only
// when a dialog exists and StoreShownSettings succeeds, so a store during an export gives 0.
int32_t HandleModuleMessage(intptr_t id, void* record, VexmarkDialog* dialog) {
  if (id != kMessageStoreDialogSettings && id != kMessageDrawPreview) return 2;
  if (record == nullptr) return 0;
  switch (id) {
    case kMessageStoreDialogSettings: {
      const auto& request = *static_cast<const HostSettingsRequest*>(record);
      return dialog != nullptr && dialog->StoreShownSettings(request.document) ? 1 : 0;
    }
    case kMessageDrawPreview:
      return DrawPreview(*static_cast<const HostPreviewRequest*>(record));
    default:
      return 2;
  }
}

void ReleasePreviews() {
  ReleaseKeptPreview();
}
