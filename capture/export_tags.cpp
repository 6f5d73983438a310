// Finding an object's export tag and reading its line settings.
#include "capture/export_tags.h"

#include "host/api/vexmark_ids.h"

void ReadTagSettings(LineStyle& style, const SceneTag* tag) {
  const BaseContainer data = TagData(tag);
  style.outlineLines = data.GetBool(kTagOutline, false);
  style.creaseLines = data.GetBool(kTagCrease, false);
  style.creaseAngle = static_cast<float>(data.GetReal(kTagCreaseAngle, 0.0));
  style.lineWidth = ClampLineWidth(data.GetInt(kTagLineWidth, 0));
  style.skipCoplanarEdges = data.GetBool(kTagFlatEdges, false);
  style.smoothContours = data.GetInt(kTagContours, 0) == kContoursSmooth;
  style.hiddenLines = ValidHiddenLines(data.GetInt(kTagHiddenLines, kHiddenLinesOff));
  style.lineColour = FromHostColour(data.GetVector(kTagLineColour));
  style.lineBrightness = static_cast<float>(data.GetReal(kTagLineBrightness, 0.0));
  // Runs last because the packed colour is derived from the colour and brightness read just above.
  DeriveLineColour(style);
}

bool readExportTags(LineStyle& style, const SceneObject* object) {
  // Walks from the object up through its ancestors, so the nearest tagged object decides the
  // style.
  for (const SceneObject* o = object; o != nullptr; o = ObjectUp(o)) {
    const int32_t count = ObjectTagCount(o);
    for (int32_t i = 0; i < count; ++i) {
      const SceneTag* tag = ObjectTag(o, i);
      // Only a plug-in tag with the export tag ID counts. On an object with several, the first in
      // tag order wins.
      if (TagType(tag) == kTagPlugin && TagPluginId(tag) == kExportTagId) {
        ReadTagSettings(style, tag);
        // Returning at once keeps a farther ancestor's tag from overriding the nearer one.
        return true;
      }
    }
  }
  return false;
}
