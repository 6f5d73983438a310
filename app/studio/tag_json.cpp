/*
 * Converts an object's export tag between its --tag text and the values the tag stores. The
 * kTagKeys table drives all three directions: TagKeysListing describes each key, TagOf reads each
 * value back as text through ValueText, and PutTag hands the request's strings to EditExportTag.
 * Objects are named by a decimal index into the scene. PutTag and DeleteTag call SceneChanged on
 * the session, which bumps both of its revisions so that the next drawing key differs.
 */
#include "app/studio/tag_json.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/scene_setup.h"
#include "app/studio/settings_json.h"
#include "host/api/vexmark_ids.h"

namespace app::studio {
namespace {

// How a key's stored value is read and spelled as text.
enum class TagValue { kSwitch, kDegrees, kWhole, kColour, kFraction, kChoice };

// A value of a key that takes one of a few words, by its --tag name.
struct Choice {
  const char* name;
  int32_t mode;
};
// Each table's first entry is what ValueText gives when the stored mode matches none.
constexpr Choice kHiddenModes[] = {
    {"off", kHiddenLinesOff}, {"dashed", kHiddenLinesDashed}, {"grey", kHiddenLinesGrey}};
constexpr Choice kContourModes[] = {{"mesh", kContoursMesh}, {"smooth", kContoursSmooth}};

// One key of the export tag: its --tag name, where the tag keeps it and
// how --tag spells it.
struct TagKeyEntry {
  const char* name;
  int32_t key;
  TagValue value;
  // The range is listed only for whole, degrees and fraction keys.
  double least, most;
  const char* help;
  const Choice* choices = nullptr;  // a choice's words, the first the default
  size_t choiceCount = 0;
};

// The order here is the order of TagKeysListing's array.
constexpr TagKeyEntry kTagKeys[] = {
    {"outline", kTagOutline, TagValue::kSwitch, 0, 0, "draw the object's outline"},
    {"crease", kTagCrease, TagValue::kSwitch, 0, 0, "draw the object's creases"},
    {"angle", kTagCreaseAngle, TagValue::kDegrees, 0, 90, "crease angle, degrees"},
    {"width", kTagLineWidth, TagValue::kWhole, 0, 20, "line width, points"},
    {"flat", kTagFlatEdges, TagValue::kSwitch, 0, 0, "draw edges between flat neighbours"},
    {"contours", kTagContours, TagValue::kChoice, 0, 0, "outline: mesh edges or smooth surface",
     kContourModes, std::size(kContourModes)},
    {"hidden", kTagHiddenLines, TagValue::kChoice, 0, 0, "hidden edges: off, dashed or grey",
     kHiddenModes, std::size(kHiddenModes)},
    {"color", kTagLineColour, TagValue::kColour, 0, 0, "line colour"},
    {"brightness", kTagLineBrightness, TagValue::kFraction, 0, 1, "line colour's brightness"},
};

// Missing values read as off, 0, 0, the first choice, black, or 1 for a fraction.
std::string ValueText(const HostContainer& data, const TagKeyEntry& entry) {
  switch (entry.value) {
    case TagValue::kSwitch: {
      const bool* on = data.Find<bool>(entry.key);
      return on != nullptr && *on ? "on" : "off";
    }
    case TagValue::kDegrees: {
      const double* radians = data.Find<double>(entry.key);
      // Stored as radians; pi/4 reads as 45.
      return SettingNumberText(radians != nullptr ? *radians * 180.0 / kPi : 0.0);
    }
    case TagValue::kWhole: {
      const int64_t* whole = data.Find<int64_t>(entry.key);
      return std::to_string(whole != nullptr ? *whole : 0);
    }
    case TagValue::kChoice: {
      const int64_t* mode = data.Find<int64_t>(entry.key);
      for (size_t c = 0; c < entry.choiceCount; ++c)
        if (mode != nullptr && *mode == entry.choices[c].mode) return entry.choices[c].name;
      return entry.choices[0].name;
    }
    case TagValue::kColour: {
      const HostVector* rgb = data.Find<HostVector>(entry.key);
      const HostVector c = rgb != nullptr ? *rgb : HostVector{0, 0, 0};
      // Clamps to 0..1, scales to 255 and rounds half away from zero: 0.5 gives 127.5, which
      // becomes 128 (80).
      const auto byte = [](float v) {
        return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0));
      };
      // Room for '#', six hex digits and the terminator.
      char text[8];
      std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.x), byte(c.y), byte(c.z));
      return text;
    }
    // Reached only by kFraction, since every other kind has its own case.
    default: {
      const double* fraction = data.Find<double>(entry.key);
      return SettingNumberText(fraction != nullptr ? *fraction : 1.0);
    }
  }
}

const HostTag* ExportTag(const HostObject& object) {
  // The first plugin tag with the export id; any later one is not read.
  for (const HostTag& tag : object.tags)
    if (tag.type == kTagPlugin && tag.pluginId == kExportTagId) return &tag;
  return nullptr;
}

HostObject* ObjectOf(StudioSession& session, const std::string& id) {
  try {
    // std::stoi throws on text with no leading number or on overflow, and that becomes null; a
    // trailing non-digit is ignored, so "12x" names object 12.
    return session.Document().scene.Object(std::stoi(id));
  } catch (const std::exception&) {
    return nullptr;  // beyond any index
  }
}

}  // namespace

Json TagKeysListing() {
  Json keys = Json::array();
  for (const TagKeyEntry& entry : kTagKeys) {
    // Degrees and fractions are listed as "number". Colours fall through to "text" and are the
    // only keys with a non-empty valueName.
    const bool number = entry.value == TagValue::kDegrees || entry.value == TagValue::kFraction;
    const bool choice = entry.value == TagValue::kChoice;
    Json key = {{"name", entry.name},
                {"kind", entry.value == TagValue::kSwitch  ? "switch"
                         : entry.value == TagValue::kWhole ? "whole"
                         : number                          ? "number"
                         : choice                          ? "choice"
                                                           : "text"},
                {"valueName", entry.value == TagValue::kColour ? "#RRGGBB" : ""}};
    if (choice) {
      Json choices = Json::array();
      for (size_t c = 0; c < entry.choiceCount; ++c) choices.push_back(entry.choices[c].name);
      key["choices"] = choices;
    } else if (entry.value != TagValue::kSwitch && entry.value != TagValue::kColour) {
      key["least"] = entry.least;
      key["most"] = entry.most;
    }
    key["help"] = entry.help;
    keys.push_back(key);
  }
  return keys;
}

Json TagOf(const HostObject& object) {
  const HostTag* tag = ExportTag(object);
  // A JSON null, which the page reads as no tag.
  if (tag == nullptr) return nullptr;
  Json values = Json::object();
  for (const TagKeyEntry& entry : kTagKeys) values[entry.name] = ValueText(tag->data, entry);
  return values;
}

JsonAnswer PutTag(StudioSession& session, const std::string& id, const Json& values) {
  HostObject* object = ObjectOf(session, id);
  if (object == nullptr) return JsonError(404, "no object " + id);
  if (!values.is_object()) return JsonError(400, "the tag must be a JSON object");
  TagRequest request{object->name, {}};
  for (const auto& [key, value] : values.items()) {
    if (!value.is_string() && !value.is_number())
      return JsonError(400, "the value of '" + key + "' must be a string");
    // Numbers become their JSON text, as PutSettings does, so EditExportTag sees only strings.
    request.values.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  // A refused edit leaves the object as it was, with or without its tag.
  const std::vector<HostTag> before = object->tags;
  std::string error;
  if (!EditExportTag(*object, request, error)) {
    object->tags = before;
    return JsonError(400, error);
  }
  session.SceneChanged();
  return JsonAnswer{200, TagOf(*object)};
}

JsonAnswer DeleteTag(StudioSession& session, const std::string& id) {
  HostObject* object = ObjectOf(session, id);
  if (object == nullptr) return JsonError(404, "no object " + id);
  // Removes every export tag. An object without one is not an error and still counts as a scene
  // change.
  std::erase_if(object->tags, [](const HostTag& tag) {
    return tag.type == kTagPlugin && tag.pluginId == kExportTagId;
  });
  session.SceneChanged();
  return JsonAnswer{200, Json(nullptr)};
}

}  // namespace app::studio
