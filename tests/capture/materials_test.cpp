// Object materials and polygon colours, and the export tag an object takes
// from itself or its ancestors.
#include "capture/materials.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/document.h"
#include "host/scene.h"
#include "host_fixture.h"
#include "capture/export_tags.h"
#include "shell/tag_dialog.h"

namespace {

using Rgba = std::array<int, 4>;

// Converting to an array lets EXPECT_EQ compare and print all four channels at once.
Rgba RgbaOf(PageColour c) {
  return {c.r, c.g, c.b, c.a};
}

// Each test gets a new document, which is deleted again in TearDown.
class MaterialsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    doc_ = host::NewDocument();
  }
  void TearDown() override {
    delete doc_;
    HostTest::TearDown();
  }

  // Adds a polygon object, at the top level unless a parent index is given.
  HostObject& Object(const char* name, int32_t parent = host::kNoIndex) {
    return host::AddObject(doc_->scene, parent, kObjectPolygon, name);
  }
  // Adds a material with its colour channel set and returns its index; the type defaults to
  // kMaterialStandard, and other types are what the tests use as non-standard.
  int32_t Material(HostVector colour, double brightness = 1.0, int32_t type = kMaterialStandard) {
    HostMaterial material;
    material.type = type;
    host::SetChannel(material, kChannelColour, colour, brightness);
    return host::AddMaterial(doc_->scene, material);
  }
  // Returns a reference into the scene's materials so that channels can be changed after the
  // material is added.
  HostMaterial& MaterialAt(int32_t index) { return *doc_->scene.Material(index); }

  // Fill colours of polygons 0..count-1 of `object`, after collectMaterials.
  std::vector<Rgba> Colours(const HostObject& object, int32_t count) {
    // A new record is collected for each call, so tags added after an earlier call are seen.
    ObjectMaterials record(&object);
    EXPECT_TRUE(collectMaterials(record));
    std::vector<Rgba> colours;
    for (int32_t i = 0; i < count; ++i) {
      colours.push_back(RgbaOf(PolygonFillColour(record, i)));
    }
    return colours;
  }

  HostDocument* doc_ = nullptr;
};

// Grey is 127 because halves are truncated: white at brightness 0.5 is 127.5, which becomes 127.
constexpr Rgba kGrey{127, 127, 127, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

TEST_F(MaterialsTest, ObjectsWithoutAStandardBaseMaterialAreGrey) {
  HostObject& bare = Object("Bare");
  HostObject& foreign = Object("Foreign");
  // Type 5704 is not kMaterialStandard, and the texture tag on Empty names no material; both leave
  // the object grey, as a bare object is.
  host::AddTag(foreign, host::TextureTag(Material({1, 0, 0}, 1.0, 5704), ""));
  HostObject& empty = Object("Empty");
  host::AddTag(empty, host::TextureTag(host::kNoIndex, ""));
  for (const HostObject* object : {&bare, &foreign, &empty}) {
    EXPECT_EQ(Colours(*object, 2), (std::vector<Rgba>{kGrey, kGrey})) << object->name;
  }
}

TEST_F(MaterialsTest, ColourPlusLuminanceIsClampedAndTruncated) {
  // Colour (1, 0.8, 0) plus luminance 0.5 is (1.5, 1.3, 0.5), which is clamped to (1, 1, 0.5);
  // blue 0.5 times 255 is 127.5, truncated to 127.
  const int32_t index = Material({1, 0.8f, 0});
  host::SetChannel(MaterialAt(index), kChannelLuminance, {0.5f, 0.5f, 0.5f}, 1.0);
  HostObject& object = Object("Lit");
  host::AddTag(object, host::TextureTag(index, ""));

  ObjectMaterials record(&object);
  ASSERT_TRUE(collectMaterials(record));
  const Colour c = combinedColor(*materialForPolygon(record, 0));
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 1.0f);
  EXPECT_FLOAT_EQ(c.b, 0.5f);
  EXPECT_EQ(Colours(object, 1)[0], (Rgba{255, 255, 127, 255}));

  // Brightness scales the colour; a disabled luminance adds nothing.
  const int32_t dim = Material({1, 1, 1}, 0.5);
  host::SetChannel(MaterialAt(dim), kChannelLuminance, {1, 0, 0}, 1.0);
  // With luminance disabled only the colour at brightness 0.5 counts, giving grey.
  MaterialAt(dim).channels[kChannelLuminance].enabled = false;
  HostObject& dimmed = Object("Dim");
  host::AddTag(dimmed, host::TextureTag(dim, ""));
  EXPECT_EQ(Colours(dimmed, 1)[0], kGrey);
}

TEST_F(MaterialsTest, RestrictedMaterialsApplyToTheirSelectionsAndTheLaterOneWins) {
  HostObject& object = Object("Mesh");
  // Polygons 1 and 2 are in Left and 2 and 3 in Right; Right's tag comes later, so polygon 2 is
  // blue, while 0 and 4 keep the red base.
  host::AddTag(object, host::TextureTag(Material({1, 0, 0}), ""));
  host::AddTag(object, host::SelectionTag("Left", {1, 2}));
  host::AddTag(object, host::SelectionTag("Right", {2, 3}));
  host::AddTag(object, host::TextureTag(Material({0, 1, 0}), "Left"));
  host::AddTag(object, host::TextureTag(Material({0, 0, 1}), "Right"));
  host::AddTag(object, host::TextureTag(Material({1, 1, 1}), "Nowhere"));  // no such selection
  EXPECT_EQ(Colours(object, 5), (std::vector<Rgba>{kRed, kGreen, kBlue, kBlue, kRed}));
}

TEST_F(MaterialsTest, RestrictedTagsWithoutAStandardMaterialAreReportedAndIgnored) {
  HostObject& object = Object("Mesh");
  host::AddTag(object, host::SelectionTag("All", {0, 1}));
  host::AddTag(object, host::TextureTag(Material({0, 1, 0}), "All"));
  // A tag with no material logs "mat==NULL", a non-standard one logs "mat!=Mmaterial", and the tag
  // restricted to Nowhere is skipped without a message.
  host::AddTag(object, host::TextureTag(host::kNoIndex, "All"));
  host::AddTag(object, host::TextureTag(Material({1, 0, 0}, 1.0, 5704), "All"));
  host::AddTag(object, host::TextureTag(host::kNoIndex, "Nowhere"));

  host::ConsoleCapture console;
  ObjectMaterials record(&object);
  EXPECT_TRUE(collectMaterials(record));
  EXPECT_EQ(console.Lines(), (std::vector<std::string>{"mat==NULL", "mat!=Mmaterial"}))
      << "a restriction that names no selection is ignored without a message";
  // With no unrestricted tag the base is the grey default, so the record holds the default and
  // green.
  EXPECT_EQ(record.materials.Count(), 2) << "the grey default and the green material";
  EXPECT_EQ(RgbaOf(PolygonFillColour(record, 1)), kGreen);
}

TEST_F(MaterialsTest, TheBaseMaterialIsTheLastUnrestrictedTagOfTheObjectOrItsNearestAncestor) {
  // The child finds its parent's last unrestricted tag (blue), the restricted one being ignored,
  // while the sibling has no tag of its own and gets the grandparent's red.
  HostObject& grandparent = host::AddObject(doc_->scene, host::kNoIndex, kObjectNull, "Top");
  host::AddTag(grandparent, host::TextureTag(Material({1, 0, 0}), ""));
  HostObject& parent = host::AddObject(doc_->scene, grandparent.index, kObjectNull, "Middle");
  host::AddTag(parent, host::TextureTag(Material({0, 1, 0}), ""));
  host::AddTag(parent, host::TextureTag(Material({0, 0, 1}), ""));
  host::AddTag(parent, host::TextureTag(Material({1, 1, 1}), "Restricted"));
  HostObject& child = Object("Child", parent.index);
  HostObject& sibling = Object("Sibling", grandparent.index);

  EXPECT_EQ(Colours(child, 1)[0], kBlue) << "the parent's later unrestricted tag";
  EXPECT_EQ(Colours(sibling, 1)[0], kRed) << "the grandparent's tag";
  // A null object has no base tag.
  EXPECT_EQ(findBaseTextureTag(nullptr), nullptr);
}

TEST_F(MaterialsTest, SelectionTagNamesFollowTheHostVersion) {
  HostObject& object = Object("Mesh");
  HostTag tag = host::SelectionTag("OwnName", {0});
  tag.data.Set(kSelectionNameKey, std::string("SettingsName"));
  host::AddTag(object, tag);
  struct Case {
    int32_t version;
    const char* found;
    const char* missed;
  };
  // Below version 7800 the selection is found by the name in its settings key, and from 7800 on by
  // the tag's own name.
  for (const Case& c :
       {Case{7799, "SettingsName", "OwnName"}, Case{7800, "OwnName", "SettingsName"}}) {
    host::SetApiVersion(c.version);
    // HostBind is called again after each version change, before the lookups of that case.
    HostBind(host::Table());
    ObjectMaterials record(&object);
    EXPECT_NE(findSelectionTag(record, c.found), nullptr) << c.version;
    EXPECT_EQ(findSelectionTag(record, c.missed), nullptr) << c.version;
  }
}

TEST_F(MaterialsTest, EveryFailedAllocationKeepsWhatWasBuiltAndLeaksNothing) {
  HostObject& object = Object("Mesh");
  host::AddTag(object, host::TextureTag(Material({1, 0, 0}), ""));
  host::AddTag(object, host::SelectionTag("Some", {1}));
  host::AddTag(object, host::TextureTag(Material({0, 1, 0}), "Some"));
  host::AddTag(object, host::TextureTag(Material({0, 0, 1}), "Some"));

  const host::MemoryStats before = host::GetMemoryStats();
  const host::LiveHandles handles = host::GetLiveHandles();
  bool sawFailure = false;
  // Each pass lets n allocations succeed before the rest fail, and n runs from 0 to 19.
  for (int64_t n = 0; n < 20; ++n) {
    host::FailAllocationsAfter(n);
    {
      ObjectMaterials record(&object);
      const bool complete = collectMaterials(record);
      // Faults are cleared right after the collection, so the checks below can allocate normally.
      host::ClearAllocationFaults();
      // A collection reports complete exactly when it holds all three materials the full build
      // gives.
      EXPECT_EQ(complete, record.materials.Count() == 3) << n;
      sawFailure = sawFailure || !complete;
      // A partial record that holds any material must still give polygon 0 a material.
      if (!record.materials.Empty()) {
        EXPECT_NE(materialForPolygon(record, 0), nullptr) << n;
      }
    }
    // Once the record's scope has ended, the counts of memory blocks, selections and strings are
    // back to their values before the loop.
    EXPECT_EQ(host::GetMemoryStats().liveBlocks, before.liveBlocks) << n;
    EXPECT_EQ(host::GetLiveHandles().selections, handles.selections) << n;
    EXPECT_EQ(host::GetLiveHandles().strings, handles.strings) << n;
  }
  // At least one pass must have failed, so the loop has covered the failure path.
  EXPECT_TRUE(sawFailure);
}

class ExportTagsTest : public MaterialsTest {
 protected:
  // Only width 3 gets the smooth contour key, and brightness is set only when one is given.
  static HostTag ExportTag(int64_t width, HostVector colour, std::optional<double> brightness) {
    HostContainer settings(kExportTagId);
    settings.Set(kTagOutline, false);
    settings.Set(kTagCrease, true);
    settings.Set(kTagCreaseAngle, 0.5);
    settings.Set(kTagLineWidth, width);
    settings.Set(kTagFlatEdges, true);
    if (width == 3) settings.Set(kTagContours, int64_t{kContoursSmooth});
    settings.Set(kTagLineColour, colour);
    if (brightness) settings.Set(kTagLineBrightness, *brightness);
    return host::PluginTag(kExportTagId, settings);
  }
};

TEST_F(ExportTagsTest, AnObjectTakesTheFirstExportTagOfItselfOrItsNearestAncestor) {
  HostObject& top = host::AddObject(doc_->scene, host::kNoIndex, kObjectNull, "Top");
  // The plugin tag with id 4242 is not an export tag and is skipped; of the two export tags the
  // first one wins, giving width 3 and not 9.
  host::AddTag(top, host::PluginTag(4242, HostContainer(4242)));
  host::AddTag(top, ExportTag(3, {1, 0.5f, 0}, 0.5));
  host::AddTag(top, ExportTag(9, {0, 0, 1}, 1.0));
  HostObject& child = Object("Child", top.index);
  HostObject& own = Object("Own", top.index);
  host::AddTag(own, ExportTag(35, {1, 1, 1}, std::nullopt));
  HostObject& untagged = Object("Untagged");

  LineStyle inherited;
  ASSERT_TRUE(readExportTags(inherited, &child));
  EXPECT_FALSE(inherited.outlineLines);
  EXPECT_TRUE(inherited.creaseLines);
  EXPECT_FLOAT_EQ(inherited.creaseAngle, 0.5f);
  EXPECT_EQ(inherited.lineWidth, 3) << "the first export tag of the ancestor";
  EXPECT_TRUE(inherited.skipCoplanarEdges);
  EXPECT_TRUE(inherited.smoothContours);
  // Colour (1, 0.5, 0) at brightness 0.5 is (0.5, 0.25, 0), which becomes 127, 63 and 0 after
  // truncation.
  EXPECT_EQ(RgbaOf(inherited.linePageColour), (Rgba{127, 63, 0, 255}));

  LineStyle tagged;
  ASSERT_TRUE(readExportTags(tagged, &own));
  // Width 35 is clamped to 20.
  EXPECT_EQ(tagged.lineWidth, 20) << "widths are held to 0..20";
  EXPECT_EQ(RgbaOf(tagged.linePageColour), (Rgba{0, 0, 0, 255}))
      << "a tag without brightness draws black whatever its colour";
  EXPECT_FALSE(tagged.smoothContours) << "a tag without the contour key draws the mesh contour";

  LineStyle defaults;
  defaults.lineWidth = 7;
  // With no export tag found, the call returns false and leaves the style as it was.
  EXPECT_FALSE(readExportTags(defaults, &untagged));
  EXPECT_EQ(defaults.lineWidth, 7) << "an object without an export tag keeps its settings";
}

}  // namespace
