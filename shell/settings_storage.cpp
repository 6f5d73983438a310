// Storage of the export settings in a document's plug-in data.
#include "shell/settings_storage.h"

#include "host/api/vexmark_ids.h"

namespace {
// SaveSettingsTo writes this mark. LoadSettingsFrom refuses any stored container whose valid entry
// differs from it and leaves the settings untouched.
constexpr int32_t kValidMark = 1;
}  // namespace

// Every read falls back to the field's current value, so a key absent from the stored container
// keeps what `s` already held. Returns false and changes nothing when the document is null or no
// marked container is stored under kVexmarkCommandId.
bool LoadSettingsFrom(const BaseDocument* doc, ExportSettings& s) {
  if (doc == nullptr) return false;
  const BaseContainer data = GetDocumentData(doc, kDocumentPluginData);
  const BaseContainer stored = data.GetContainer(kVexmarkCommandId);
  if (!stored.Valid() || stored.GetInt(kSettingsValid) != kValidMark) return false;

  LineStyle& l = s.lines;
  s.fromFrame = stored.GetInt(kSettingsFromFrame, s.fromFrame);
  s.toFrame = stored.GetInt(kSettingsToFrame, s.toFrame);
  s.drawingStyle = stored.GetInt(kSettingsDrawingStyle, s.drawingStyle);
  s.backFaces = stored.GetInt(kSettingsBackFaces, s.backFaces);
  s.frameRate = stored.GetInt(kSettingsFrameRate, s.frameRate);
  s.width = stored.GetInt(kSettingsWidth, s.width);
  s.height = stored.GetInt(kSettingsHeight, s.height);
  s.fileName = stored.GetString(kSettingsFileName, s.fileName);
  s.moreFiles = stored.GetString(kSettingsMoreFiles, s.moreFiles);
  s.pngDpi = stored.GetInt(kSettingsPngDpi, s.pngDpi);
  l.outlineLines = stored.GetBool(kSettingsOutlineLines, l.outlineLines);
  l.creaseLines = stored.GetBool(kSettingsCreaseLines, l.creaseLines);
  l.creaseAngle = static_cast<float>(stored.GetReal(kSettingsCreaseAngle, l.creaseAngle));
  l.lineWidth = stored.GetInt(kSettingsLineWidth, l.lineWidth);
  l.skipCoplanarEdges = stored.GetBool(kSettingsSkipCoplanarEdges, l.skipCoplanarEdges);
  // Contours are stored as an integer code. The current flag becomes the fallback code, and any
  // stored value other than kContoursSmooth gives mesh contours.
  l.smoothContours = stored.GetInt(kSettingsContours, l.smoothContours ? kContoursSmooth
                                                                       : kContoursMesh) ==
                     kContoursSmooth;
  // The stored value, or the current one as fallback, goes through ValidHiddenLines before it is
  // kept.
  l.hiddenLines = ValidHiddenLines(stored.GetInt(kSettingsHiddenLines, l.hiddenLines));
  // The current colour is converted to host form to serve as the fallback, and the value read is
  // converted back.
  l.lineColour = FromHostColour(stored.GetVector(kSettingsLineColour, ToHostColour(l.lineColour)));
  l.lineBrightness = static_cast<float>(stored.GetReal(kSettingsLineBrightness, l.lineBrightness));
  // Runs only after both colour and brightness are read, the same order ReadLineSettings keeps.
  DeriveLineColour(l);
  PlotterOptions& plotter = s.plotter;
  plotter.on = stored.GetBool(kSettingsPlotter, plotter.on);
  plotter.minLength = stored.GetReal(kSettingsMinStrokeLength, plotter.minLength);
  plotter.simplify = stored.GetReal(kSettingsSimplify, plotter.simplify);
  PaperOptions& paper = s.paper;
  paper.widthMm = stored.GetReal(kSettingsPaperWidth, paper.widthMm);
  paper.heightMm = stored.GetReal(kSettingsPaperHeight, paper.heightMm);
  paper.marginMm = stored.GetReal(kSettingsPaperMargin, paper.marginMm);
  return true;
}

// Builds a fresh container holding every key plus the valid mark and puts it under
// kVexmarkCommandId in the plug-in data. Other entries of that data are left as read. Returns
// SetDocumentData's result.
bool SaveSettingsTo(BaseDocument* doc, const ExportSettings& s) {
  if (doc == nullptr) return false;
  BaseContainer data = GetDocumentData(doc, kDocumentPluginData);
  // A document with no plug-in data yet gets a new empty container to hold the entry.
  if (!data.Valid()) data = BaseContainer(0);
  BaseContainer stored(kVexmarkCommandId);
  // If either container is still not valid, nothing is written and false is returned.
  if (!data.Valid() || !stored.Valid()) return false;

  const LineStyle& l = s.lines;
  stored.SetInt(kSettingsValid, kValidMark);
  stored.SetInt(kSettingsFromFrame, s.fromFrame);
  stored.SetInt(kSettingsToFrame, s.toFrame);
  stored.SetInt(kSettingsDrawingStyle, s.drawingStyle);
  stored.SetInt(kSettingsBackFaces, s.backFaces);
  stored.SetInt(kSettingsFrameRate, s.frameRate);
  stored.SetInt(kSettingsWidth, s.width);
  stored.SetInt(kSettingsHeight, s.height);
  stored.SetString(kSettingsFileName, s.fileName);
  stored.SetString(kSettingsMoreFiles, s.moreFiles);
  stored.SetInt(kSettingsPngDpi, s.pngDpi);
  stored.SetBool(kSettingsOutlineLines, l.outlineLines);
  stored.SetBool(kSettingsCreaseLines, l.creaseLines);
  stored.SetReal(kSettingsCreaseAngle, l.creaseAngle);
  stored.SetInt(kSettingsLineWidth, l.lineWidth);
  stored.SetBool(kSettingsSkipCoplanarEdges, l.skipCoplanarEdges);
  // Written as the integer code that LoadSettingsFrom compares against kContoursSmooth.
  stored.SetInt(kSettingsContours, l.smoothContours ? kContoursSmooth : kContoursMesh);
  stored.SetInt(kSettingsHiddenLines, l.hiddenLines);
  stored.SetVector(kSettingsLineColour, ToHostColour(l.lineColour));
  stored.SetReal(kSettingsLineBrightness, l.lineBrightness);
  stored.SetBool(kSettingsPlotter, s.plotter.on);
  stored.SetReal(kSettingsMinStrokeLength, s.plotter.minLength);
  stored.SetReal(kSettingsSimplify, s.plotter.simplify);
  stored.SetReal(kSettingsPaperWidth, s.paper.widthMm);
  stored.SetReal(kSettingsPaperHeight, s.paper.heightMm);
  stored.SetReal(kSettingsPaperMargin, s.paper.marginMm);

  data.SetContainer(kVexmarkCommandId, stored);
  return SetDocumentData(doc, kDocumentPluginData, data);
}

// Both helpers act on the active document and ignore the result. With no active document or no
// stored settings, `s` keeps its values.
void LoadSettings(ExportSettings& s) { LoadSettingsFrom(GetActiveDocument(), s); }

void SaveSettings(const ExportSettings& s) { SaveSettingsTo(GetActiveDocument(), s); }
