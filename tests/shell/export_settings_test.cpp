// Export settings: defaults, storage in the document, the packed colour.
#include "core/export_settings.h"
#include "shell/settings_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


#include "host/runtime.h"
#include "host_fixture.h"

namespace {

// Shared by every test below; each test that stores settings first makes a new document active, so
// nothing stored by one test is read by the next.
class ExportSettingsTest : public HostTest {
 protected:
  // A new active document whose stored settings are `stored`.
  static void StoreInNewDocument(const BaseContainer& stored) {
    // The settings are read from and written to the active document, so the new document is made
    // active before anything is stored in it.
    host::SetActiveDocument(host::NewDocument());
    // Builds the same layout that SaveSettings writes (read back in the round-trip test): a
    // plugin-data container holding the settings as a sub-container under kVexmarkCommandId. Any
    // plugin data the document already had is replaced as a whole.
    BaseContainer data(0);
    data.SetContainer(kVexmarkCommandId, stored);
    SetDocumentData(GetActiveDocument(), kDocumentPluginData, data);
  }
};

// The defaults a record gets from construction alone, with no load and no document involved.
TEST_F(ExportSettingsTest, NewRecordHoldsTheDefaults) {
  ExportSettings s;
  EXPECT_EQ(s.fromFrame, 0);
  EXPECT_EQ(s.toFrame, 0);
  EXPECT_EQ(s.frameRate, 12);
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 240);
  EXPECT_EQ(s.drawingStyle, 10034);
  EXPECT_EQ(s.backFaces, 10039);
  EXPECT_TRUE(s.lines.outlineLines);
  EXPECT_TRUE(s.lines.creaseLines);
  // The crease angle is held in radians; 60 degrees is about 1.0472, and converting it back to
  // degrees here gives 60.
  EXPECT_FLOAT_EQ(s.lines.creaseAngle * 180.0f / 3.14159265f, 60.0f);
  EXPECT_EQ(s.lines.lineWidth, 0);
  EXPECT_FALSE(s.lines.skipCoplanarEdges);
  EXPECT_FALSE(s.lines.smoothContours);
  EXPECT_EQ(s.lines.hiddenLines, kHiddenLinesOff);
  EXPECT_FLOAT_EQ(s.lines.lineBrightness, 1.0f);
  EXPECT_TRUE(s.fileName.Empty());
  EXPECT_TRUE(s.moreFiles.Empty());
  EXPECT_EQ(s.pngDpi, 72);
  // The packed page colour starts with a zero sum over its three channels and an alpha of 255.
  EXPECT_EQ(s.lines.linePageColour.r + s.lines.linePageColour.g + s.lines.linePageColour.b, 0);
  EXPECT_EQ(s.lines.linePageColour.a, 255);
  EXPECT_FALSE(s.plotter.on);
  EXPECT_EQ(s.plotter.minLength, 0.5);
  EXPECT_EQ(s.plotter.simplify, 0.0);
  EXPECT_FALSE(s.paper.Active());
  EXPECT_EQ(s.paper.marginMm, 10.0);
}

// Worked example: colour (1, 0.5, 0) at brightness 0.5 gives scaled (0.5, 0.25, 0); times 255 that
// is 127.5, 63.75 and 0, and dropping the fractions gives 127, 63 and 0.
TEST_F(ExportSettingsTest, ColourPacksByTruncation) {
  ExportSettings s;
  s.lines.lineColour = Colour{1.0f, 0.5f, 0.0f};
  s.lines.lineBrightness = 0.5f;
  // The packed and scaled colours are computed from lineColour and lineBrightness by this call;
  // only the base colour and brightness were set above.
  DeriveLineColour(s.lines);
  EXPECT_EQ(s.lines.linePageColour.r, 127);
  EXPECT_EQ(s.lines.linePageColour.g, 63);
  EXPECT_EQ(s.lines.linePageColour.b, 0);
  EXPECT_EQ(s.lines.linePageColour.a, 255);
  EXPECT_FLOAT_EQ(s.lines.lineColourScaled.r, 0.5f);
}

TEST_F(ExportSettingsTest, LineWidthIsClampedToItsRange) {
  // The allowed range is 0 to 20: 35 becomes 20, -3 becomes 0, and 7 is kept.
  EXPECT_EQ(ClampLineWidth(35), 20);
  EXPECT_EQ(ClampLineWidth(-3), 0);
  EXPECT_EQ(ClampLineWidth(7), 7);
}

TEST_F(ExportSettingsTest, SettingsSurviveARoundTripThroughTheActiveDocument) {
  // SaveSettings and LoadSettings take no document; they work on the active one, so a fresh one is
  // made active first.
  host::SetActiveDocument(host::NewDocument());
  ExportSettings saved;
  saved.fromFrame = 5;
  saved.toFrame = 25;
  saved.drawingStyle = kStyleFilled;
  saved.backFaces = kBackFacesKeep;
  saved.frameRate = 24;
  saved.width = 1920;
  saved.height = 1080;
  saved.fileName = "/tmp/scene.ai";
  saved.moreFiles = "/tmp/scene.svg\n/tmp/scene.png";
  saved.pngDpi = 300;
  // Every field is set to a value other than its default, so a field that is not saved or not
  // loaded would show up as a failed check.
  saved.lines.outlineLines = 0;
  saved.lines.creaseLines = 0;
  saved.lines.creaseAngle = 0.5f;
  saved.lines.lineWidth = 3;
  saved.lines.skipCoplanarEdges = 1;
  saved.lines.smoothContours = true;
  saved.lines.hiddenLines = kHiddenLinesGrey;
  saved.lines.lineColour = Colour{1.0f, 0.5f, 0.0f};
  saved.lines.lineBrightness = 0.5f;
  saved.plotter = PlotterOptions{true, 1.5, 0.25};
  saved.paper = PaperOptions{297.0, 420.0, 5.0};
  SaveSettings(saved);

  ExportSettings loaded;
  // A new record is used, so each value checked below can only have come from the document.
  LoadSettings(loaded);
  EXPECT_EQ(loaded.fromFrame, 5);
  EXPECT_EQ(loaded.toFrame, 25);
  EXPECT_EQ(loaded.drawingStyle, kStyleFilled);
  EXPECT_EQ(loaded.backFaces, kBackFacesKeep);
  EXPECT_EQ(loaded.frameRate, 24);
  EXPECT_EQ(loaded.width, 1920);
  EXPECT_EQ(loaded.height, 1080);
  EXPECT_STREQ(loaded.fileName.Text(), "/tmp/scene.ai");
  EXPECT_STREQ(loaded.moreFiles.Text(), "/tmp/scene.svg\n/tmp/scene.png");
  EXPECT_EQ(loaded.pngDpi, 300);
  EXPECT_FALSE(loaded.lines.outlineLines);
  EXPECT_FALSE(loaded.lines.creaseLines);
  EXPECT_FLOAT_EQ(loaded.lines.creaseAngle, 0.5f);
  EXPECT_EQ(loaded.lines.lineWidth, 3);
  EXPECT_TRUE(loaded.lines.skipCoplanarEdges);
  EXPECT_TRUE(loaded.lines.smoothContours);
  EXPECT_EQ(loaded.lines.hiddenLines, kHiddenLinesGrey);
  EXPECT_FLOAT_EQ(loaded.lines.lineColour.g, 0.5f);
  EXPECT_FLOAT_EQ(loaded.lines.lineBrightness, 0.5f);
  // The packed colour was never set on `saved`, so 127 and 63 can only come from deriving it from
  // the loaded colour and brightness, as in the truncation test.
  EXPECT_EQ(loaded.lines.linePageColour.r, 127) << "the packed colour is derived on load";
  EXPECT_EQ(loaded.lines.linePageColour.g, 63);
  EXPECT_TRUE(loaded.plotter.on);
  EXPECT_EQ(loaded.plotter.minLength, 1.5);
  EXPECT_EQ(loaded.plotter.simplify, 0.25);
  EXPECT_EQ(loaded.paper.widthMm, 297.0);
  EXPECT_EQ(loaded.paper.heightMm, 420.0);
  EXPECT_EQ(loaded.paper.marginMm, 5.0);

  // Stored under the command's ID, marked valid.
  const BaseContainer data = GetDocumentData(GetActiveDocument(), kDocumentPluginData);
  // The settings are kept as a sub-container under the command's ID inside the document's plugin
  // data, with a valid flag of 1 beside the values.
  const BaseContainer stored = data.GetContainer(kVexmarkCommandId);
  ASSERT_TRUE(stored.Valid());
  EXPECT_EQ(stored.GetInt(kSettingsValid), 1);
  EXPECT_EQ(stored.GetInt(kSettingsWidth), 1920);
}

// Settings stored before the plotter and paper keys existed load with those
// options at their defaults.
TEST_F(ExportSettingsTest, OlderStoredSettingsGetThePlotterAndPaperDefaults) {
  // Holds only the valid flag and a width, like settings saved before the plotter and paper keys
  // existed.
  BaseContainer stored(kVexmarkCommandId);
  stored.SetInt(kSettingsValid, 1);
  stored.SetInt(kSettingsWidth, 640);
  StoreInNewDocument(stored);

  ExportSettings loaded;
  // LoadSettingsFrom reports whether valid stored settings were found; here the flag is 1, so it
  // must succeed even though most keys are absent.
  ASSERT_TRUE(LoadSettingsFrom(GetActiveDocument(), loaded));
  // Each absent key must leave the value the default record holds.
  const ExportSettings defaults;
  EXPECT_EQ(loaded.width, 640);
  EXPECT_EQ(loaded.plotter.on, defaults.plotter.on);
  EXPECT_EQ(loaded.plotter.minLength, defaults.plotter.minLength);
  EXPECT_EQ(loaded.plotter.simplify, defaults.plotter.simplify);
  EXPECT_EQ(loaded.paper.widthMm, defaults.paper.widthMm);
  EXPECT_EQ(loaded.paper.heightMm, defaults.paper.heightMm);
  EXPECT_EQ(loaded.paper.marginMm, defaults.paper.marginMm);
}

TEST_F(ExportSettingsTest, SavingKeepsOtherPluginDataAndTouchesOnlyTheActiveDocument) {
  host::SetActiveDocument(host::NewDocument());
  BaseDocument* other = CopyDocument(GetActiveDocument());
  BaseContainer data(0);
  // An unrelated entry, key 42 with value 7. It must still be there after saving, which shows that
  // SaveSettings merges into the existing plugin data instead of replacing it.
  data.SetInt(42, 7);
  SetDocumentData(GetActiveDocument(), kDocumentPluginData, data);

  ExportSettings s;
  s.width = 640;
  SaveSettings(s);

  const BaseContainer after = GetDocumentData(GetActiveDocument(), kDocumentPluginData);
  EXPECT_EQ(after.GetInt(42), 7);
  EXPECT_EQ(after.GetContainer(kVexmarkCommandId).GetInt(kSettingsWidth), 640);
  ExportSettings fromOther;
  // Saving into the active document must not reach the copy, so loading from it finds nothing and
  // returns false.
  EXPECT_FALSE(LoadSettingsFrom(other, fromOther));
  FreeDocument(other);
}

TEST_F(ExportSettingsTest, InvalidStoredSettingsAreIgnoredAsAWhole) {
  BaseContainer stored(kVexmarkCommandId);
  // Any valid flag other than 1 makes the whole stored record ignored, so the stored width of 999
  // is not used and the default of 320 stays.
  stored.SetInt(kSettingsValid, 2);
  stored.SetInt(kSettingsWidth, 999);
  StoreInNewDocument(stored);

  ExportSettings s;
  LoadSettings(s);
  EXPECT_EQ(s.width, 320);
}

// Settings stored before there were further files and PNG pictures load
// with none and with 72 dots per inch.
TEST_F(ExportSettingsTest, OlderStoredSettingsLoadWithoutFurtherFiles) {
  // The same older layout as above; here the check is that the file list and the PNG resolution
  // fall back to none and to 72.
  BaseContainer stored(kVexmarkCommandId);
  stored.SetInt(kSettingsValid, 1);
  stored.SetInt(kSettingsWidth, 640);
  StoreInNewDocument(stored);

  ExportSettings s;
  LoadSettings(s);
  EXPECT_EQ(s.width, 640);
  EXPECT_TRUE(s.moreFiles.Empty());
  EXPECT_EQ(s.pngDpi, 72);
}

// Names one a line, empty lines skipped.
TEST_F(ExportSettingsTest, ListedFilesAreReadOneALine) {
  // Three cases in one list: an empty line between names, a space inside a name that must be kept,
  // and a trailing newline that must not give an empty name.
  const String list = "a.svg\n\nb c.png\n";
  std::vector<std::string> names;
  String name;
  // `at` is a cursor that NextListedFile moves past each name it returns; the loop ends when it
  // reports that no name is left.
  for (int32_t at = 0; NextListedFile(list, at, name);) names.push_back(name.Text());
  EXPECT_EQ(names, (std::vector<std::string>{"a.svg", "b c.png"}));
}

// No document is made active in this test: saving writes nowhere, and loading leaves the record as
// it was, so the width set here survives.
TEST_F(ExportSettingsTest, WithoutAnActiveDocumentNothingHappens) {
  ExportSettings s;
  s.width = 100;
  SaveSettings(s);
  LoadSettings(s);
  EXPECT_EQ(s.width, 100);
}

TEST_F(ExportSettingsTest, CopyHasItsOwnFileName) {
  ExportSettings a;
  a.fileName = "first.ai";
  // Changing the original after the copy is made must leave the copy's file name as it was.
  ExportSettings b(a);
  a.fileName = "second.ai";
  EXPECT_STREQ(b.fileName.Text(), "first.ai");
}

// A stored hidden-line value that names no mode loads as off.
TEST_F(ExportSettingsTest, AStoredHiddenLineValueThatNamesNoModeLoadsAsOff) {
  host::SetActiveDocument(host::NewDocument());
  // 10034 is the value a default record holds for drawingStyle; like 0 and -1, it names no
  // hidden-line mode.
  const int32_t stored[] = {kHiddenLinesOff, kHiddenLinesDashed, kHiddenLinesGrey, 0, 10034, -1};
  const int32_t loadedAs[] = {kHiddenLinesOff, kHiddenLinesDashed, kHiddenLinesGrey,
                              kHiddenLinesOff, kHiddenLinesOff,    kHiddenLinesOff};
  // Every pass saves into and loads from the same active document, so each save replaces the value
  // stored by the pass before.
  for (size_t i = 0; i < sizeof stored / sizeof stored[0]; ++i) {
    ExportSettings saved;
    saved.lines.hiddenLines = stored[i];
    SaveSettings(saved);
    ExportSettings loaded;
    LoadSettings(loaded);
    // The stored value is printed with a failure so the case can be told apart.
    EXPECT_EQ(loaded.lines.hiddenLines, loadedAs[i]) << stored[i];
  }
}

}  // namespace
