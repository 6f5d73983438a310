/*
 * Edits the per-object line settings a tag keeps in a host container: outline and crease lines,
 * crease angle, width, flat edges, contours, hidden lines and line colour. ExportTagInit fills a
 * new tag with DefaultTagSettings. ExportTagEdit builds a TagDialog from a copy of the tag's
 * container and writes that copy's keys back only when the dialog is confirmed, so cancelling
 * leaves the tag as it was. The dialog fills its gadgets from settings_ in InitValues and reads
 * every gadget back into settings_ on each Command.
 */
#include "shell/tag_dialog.h"

#include "core/export_settings.h"
#include "host/api/vexmark_ids.h"
#include "sdk/container.h"
#include "sdk/dialogs.h"
#include "sdk/memory.h"

bool TagDialog::CreateLayout() { return LoadDialogResource(kTagLayout); }

bool TagDialog::InitValues() {
  if (!GeDialog::InitValues()) return false;
  SetBool(kTagGadgetOutline, settings_.GetBool(kTagOutline));
  SetBool(kTagGadgetCrease, settings_.GetBool(kTagCrease));
  // Shown in degrees, limited to 0 to 90 in steps of 1.
  SetDegree(kTagGadgetCreaseAngle, settings_.GetReal(kTagCreaseAngle), 0.0, 90.0, 1.0);
  SetInt(kTagGadgetLineWidth, settings_.GetInt(kTagLineWidth), 0, kMaxLineWidth, 1);
  SetBool(kTagGadgetFlatEdges, settings_.GetBool(kTagFlatEdges));
  // Any stored contour value other than kContoursSmooth shows as mesh contours.
  SetInt(kTagGadgetContours,
         settings_.GetInt(kTagContours) == kContoursSmooth ? kContoursSmooth : kContoursMesh);
  // A container without the hidden-lines key shows kHiddenLinesOff, matching the fallback
  // WriteTagSettings uses.
  SetInt(kTagGadgetHiddenLines, settings_.GetInt(kTagHiddenLines, kHiddenLinesOff));
  SetColourField(kTagGadgetLineColour, settings_.GetVector(kTagLineColour),
                 settings_.GetReal(kTagLineBrightness), 1.0);
  return true;
}

// Ignores which gadget fired and reads all of them. A key is written only when its gadget read
// succeeds. Colour and brightness are written together, and only when the colour field reads.
bool TagDialog::Command(int32_t, const BaseContainer&) {
  bool check = false;
  if (GetBool(kTagGadgetOutline, check)) settings_.SetBool(kTagOutline, check);
  if (GetBool(kTagGadgetCrease, check)) settings_.SetBool(kTagCrease, check);
  double angle = 0.0;
  if (GetReal(kTagGadgetCreaseAngle, angle)) settings_.SetReal(kTagCreaseAngle, angle);
  int32_t width = 0;
  if (GetInt(kTagGadgetLineWidth, width)) settings_.SetInt(kTagLineWidth, width);
  if (GetBool(kTagGadgetFlatEdges, check)) settings_.SetBool(kTagFlatEdges, check);
  int32_t contours = 0;
  if (GetInt(kTagGadgetContours, contours)) settings_.SetInt(kTagContours, contours);
  int32_t hidden = kHiddenLinesOff;
  if (GetInt(kTagGadgetHiddenLines, hidden)) settings_.SetInt(kTagHiddenLines, hidden);
  HostVector colour{0, 0, 0};
  double brightness = 0.0;
  if (GetColourField(kTagGadgetLineColour, colour, brightness)) {
    settings_.SetVector(kTagLineColour, colour);
    settings_.SetReal(kTagLineBrightness, brightness);
  }
  return true;
}

// The defaults are outline and crease lines on, width 0, flat edges kept, mesh contours, hidden
// lines off, black lines at brightness 1.0.
BaseContainer DefaultTagSettings() {
  BaseContainer settings(kExportTagId);
  settings.SetBool(kTagOutline, true);
  settings.SetBool(kTagCrease, true);
  settings.SetReal(kTagCreaseAngle, kDefaultCreaseAngle);
  settings.SetInt(kTagLineWidth, 0);
  settings.SetBool(kTagFlatEdges, false);
  settings.SetInt(kTagContours, kContoursMesh);
  settings.SetInt(kTagHiddenLines, kHiddenLinesOff);
  settings.SetVector(kTagLineColour, HostVector{0, 0, 0});
  settings.SetReal(kTagLineBrightness, 1.0);
  return settings;
}

namespace {

// Writes the tag keys of `from` into the host's own settings container.
void WriteTagSettings(const BaseContainer& from, HostContainer* settings) {
  // Only the nine tag keys below are written; any other key in the host container stays as it was.
  BaseContainer to = BaseContainer::Borrow(settings);
  to.SetBool(kTagOutline, from.GetBool(kTagOutline));
  to.SetBool(kTagCrease, from.GetBool(kTagCrease));
  to.SetReal(kTagCreaseAngle, from.GetReal(kTagCreaseAngle));
  to.SetInt(kTagLineWidth, from.GetInt(kTagLineWidth));
  to.SetBool(kTagFlatEdges, from.GetBool(kTagFlatEdges));
  to.SetInt(kTagContours, from.GetInt(kTagContours));
  // Hidden lines default to off when `from` lacks the key, as in InitValues.
  to.SetInt(kTagHiddenLines, from.GetInt(kTagHiddenLines, kHiddenLinesOff));
  to.SetVector(kTagLineColour, from.GetVector(kTagLineColour));
  to.SetReal(kTagLineBrightness, from.GetReal(kTagLineBrightness));
}

}  // namespace

// Returns 0 for a null container, and 1 after the defaults are written.
int32_t ExportTagInit(HostContainer* settings) {
  if (settings == nullptr) return 0;
  WriteTagSettings(DefaultTagSettings(), settings);
  return 1;
}

// Returns 1 only after a confirmed dialog's copy is written back. A null container, a failed copy,
// a failed dialog allocation or a cancel each return 0 and leave the tag untouched. The dialog is
// deleted before the write-back.
int32_t ExportTagEdit(HostContainer* settings) {
  if (settings == nullptr) return 0;
  BaseContainer copy = BaseContainer::CopyOf(settings);
  if (!copy.Valid()) return 0;
  TagDialog* dialog = HostNew<TagDialog>(copy);
  if (dialog == nullptr) return 0;
  const bool confirmed = dialog->Open();
  HostDelete(dialog);
  if (!confirmed) return 0;
  WriteTagSettings(copy, settings);
  return 1;
}
