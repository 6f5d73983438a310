/*
 * Reads the JSON of a glTF file, either plain text or the first chunk of a binary container, and
 * fills a GltfDetails with camera projections, sampler interpolations, required extensions, the
 * node tree's depth and double-precision node transforms. ReadGltfDetails is the entry point:
 * JsonText supplies the text, it is parsed without exceptions, and each reader then fills its own
 * fields. The interpolation and matrix readers both key nodes by NodeName, so their keys match
 * each other. A member of the wrong type throws a json exception, and that discards the whole
 * result.
 */
#include "host/import/gltf_details.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "host/file_names.h"

namespace host::import {
namespace {

using nlohmann::json;

constexpr uint32_t kGlbMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kGlbJsonChunk = 0x4E4F534A;  // "JSON"
// The binary header is three 32-bit words (magic, version, total length), so the first chunk's
// header starts at byte 12.
constexpr size_t kGlbHeaderBytes = 12;
// A chunk header is a 32-bit length followed by a 32-bit type.
constexpr size_t kChunkHeaderBytes = 8;

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The caller must ensure that `at + 4` does not exceed the size; JsonText only reads at offsets 0,
// 12 and 16, and only after checking that the file has at least 20 bytes.
uint32_t ReadUint32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);  // glTF is little-endian, like us
  return value;
}

// The JSON text of a .gltf file, or of the first chunk of a .glb container.
std::optional<std::string> JsonText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that is too short or lacks the magic word is returned whole as JSON text, so a .gltf
  // file passes through unchanged.
  if (bytes.size() < kGlbHeaderBytes + kChunkHeaderBytes || ReadUint32(bytes, 0) != kGlbMagic) {
    return bytes;
  }
  const uint32_t length = ReadUint32(bytes, kGlbHeaderBytes);
  // The subtraction cannot wrap because the size is at least 20. For example, a 100-byte file
  // allows at most 80 bytes of JSON.
  if (ReadUint32(bytes, kGlbHeaderBytes + 4) != kGlbJsonChunk ||
      length > bytes.size() - kGlbHeaderBytes - kChunkHeaderBytes) {
    return std::nullopt;
  }
  return bytes.substr(kGlbHeaderBytes + kChunkHeaderBytes, length);
}

double Number(const json& object, const char* key, double preset) {
  const auto it = object.find(key);
  // The preset is returned both when the key is missing and when its value is not a number.
  return it != object.end() && it->is_number() ? it->get<double>() : preset;
}

GltfCamera ReadCamera(const json& camera) {
  GltfCamera out;
  // Any type other than "orthographic", including a missing one, is read as perspective; a missing
  // yfov stays 0.
  if (camera.value("type", std::string()) == "orthographic") {
    out.parallel = true;
    out.xmag = Number(camera.value("orthographic", json::object()), "xmag", 0);
    return out;
  }
  const json perspective = camera.value("perspective", json::object());
  out.yfov = Number(perspective, "yfov", 0);
  // aspectRatio stays empty unless the key is present; a present value that is not a number
  // becomes 0.
  if (perspective.contains("aspectRatio")) out.aspectRatio = Number(perspective, "aspectRatio", 0);
  return out;
}

// Assimp names a node after its "name", or "nodes[i]" when it has none.
std::string NodeName(const json& nodes, size_t index) {
  if (index < nodes.size() && nodes[index].is_object()) {
    const std::string name = nodes[index].value("name", std::string());
    if (!name.empty()) return name;
  }
  return "nodes[" + std::to_string(index) + "]";
}

void ReadInterpolations(const json& root, GltfDetails& details) {
  const json nodes = root.value("nodes", json::array());
  for (const json& animation : root.value("animations", json::array())) {
    if (!animation.is_object()) continue;
    const json samplers = animation.value("samplers", json::array());
    for (const json& channel : animation.value("channels", json::array())) {
      if (!channel.is_object()) continue;
      const json target = channel.value("target", json::object());
      // The preset -1 makes a channel without a sampler or node fail the range tests below, so it
      // is skipped.
      const double sampler = Number(channel, "sampler", -1);
      const double node = Number(target, "node", -1);
      if (!(sampler >= 0 && sampler < static_cast<double>(samplers.size()))) continue;
      if (!(node >= 0 && node < static_cast<double>(nodes.size()))) continue;
      const json& used = samplers[static_cast<size_t>(sampler)];
      if (!used.is_object()) continue;
      // A later channel on the same node and path overwrites the earlier one; a sampler without an
      // interpolation counts as LINEAR.
      details.interpolation[{NodeName(nodes, static_cast<size_t>(node)),
                             target.value("path", std::string())}] =
          used.value("interpolation", std::string("LINEAR"));
    }
  }
}

// A node's "matrix" (column-major), or its translation, rotation and scale
// composed as T * R * S; nullopt when a member is malformed.
std::optional<GltfNodeMatrix> NodeMatrix(const json& node) {
  GltfNodeMatrix m{};
  // An absent key yields an empty vector, meaning "use the default"; a wrong count or a non-number
  // yields nullopt, which rejects the whole node.
  const auto numbers = [&node](const char* key, size_t count) -> std::optional<std::vector<double>> {
    const auto it = node.find(key);
    if (it == node.end()) return std::vector<double>{};
    if (!it->is_array() || it->size() != count) return std::nullopt;
    std::vector<double> values;
    for (const json& value : *it) {
      if (!value.is_number()) return std::nullopt;
      values.push_back(value.get<double>());
    }
    return values;
  };
  const auto matrix = numbers("matrix", 16);
  if (!matrix) return std::nullopt;
  if (!matrix->empty()) {
    for (size_t column = 0; column < 4; ++column)
      for (size_t row = 0; row < 4; ++row) m[row][column] = (*matrix)[column * 4 + row];
    return m;
  }
  const auto t = numbers("translation", 3);
  const auto r = numbers("rotation", 4);
  const auto s = numbers("scale", 3);
  if (!t || !r || !s) return std::nullopt;
  const std::vector<double> translation = t->empty() ? std::vector<double>{0, 0, 0} : *t;
  const std::vector<double> scale = s->empty() ? std::vector<double>{1, 1, 1} : *s;
  // The rotation is used as given, not normalised: the importer library
  // composes it the same way, so a scene near the origin draws as before.
  const std::vector<double> q = r->empty() ? std::vector<double>{0, 0, 0, 1} : *r;
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // This is the usual quaternion-to-rotation formula; the default (0, 0, 0, 1) gives the identity.
  const double rotation[3][3] = {
      {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
      {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
      {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)},
  };
  for (size_t row = 0; row < 3; ++row) {
    // Scaling each column by scale[column] forms R * S, and placing the translation in the fourth
    // column then gives T * R * S.
    for (size_t column = 0; column < 3; ++column) m[row][column] = rotation[row][column] * scale[column];
    m[row][3] = translation[row];
  }
  m[3] = {0, 0, 0, 1};
  return m;
}

void ReadNodeMatrices(const json& root, GltfDetails& details) {
  const json nodes = root.value("nodes", json::array());
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].is_object()) continue;
    // A node with a malformed member is left out without failing the file, and nodes that share a
    // name are all kept.
    if (const auto m = NodeMatrix(nodes[i])) details.nodeMatrices.emplace(NodeName(nodes, i), *m);
  }
}

// The depth of the node tree, walked with a list of its own (a chain of
// nodes may be deeper than any call stack). A node reached twice, as in a
// damaged file whose children form a cycle, is not walked again.
size_t NodeDepth(const json& root) {
  const json nodes = root.value("nodes", json::array());
  if (!nodes.is_array() || nodes.empty()) return 0;
  std::vector<bool> seen(nodes.size(), false);
  // Roots are the nodes that no node lists as a child. If every node is someone's child, as in two
  // nodes that list each other, nothing is walked and the depth is 0.
  std::vector<bool> isChild(nodes.size(), false);
  for (const json& node : nodes) {
    if (!node.is_object()) continue;
    for (const json& child : node.value("children", json::array())) {
      if (child.is_number_unsigned() && child.get<size_t>() < nodes.size())
        isChild[child.get<size_t>()] = true;
    }
  }
  size_t deepest = 0;
  std::vector<std::pair<size_t, size_t>> pending;  // node, its depth
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!isChild[i]) pending.emplace_back(i, 1);
  }
  while (!pending.empty()) {
    const auto [index, depth] = pending.back();
    pending.pop_back();
    // Each node is counted once, at the depth at which it is first popped.
    if (seen[index]) continue;
    seen[index] = true;
    deepest = std::max(deepest, depth);
    const json& node = nodes[index];
    if (!node.is_object()) continue;
    for (const json& child : node.value("children", json::array())) {
      if (child.is_number_unsigned() && child.get<size_t>() < nodes.size())
        pending.emplace_back(child.get<size_t>(), depth + 1);
    }
  }
  return deepest;
}

}  // namespace

bool IsGltfFile(const std::string& path) {
  // The comparison ignores case, so "Model.GLB" is accepted.
  const std::string suffix = Lowercase(Suffix(path));
  return suffix == "gltf" || suffix == "glb";
}

std::string UnsupportedRequiredExtension(const GltfDetails& details) {
  for (const std::string& name : details.extensionsRequired) {
    // rfind with position 0 tests for a prefix. The function returns an empty string when the list
    // is empty or every entry is harmless.
    const bool harmless = name.rfind("KHR_materials_", 0) == 0 || name == "KHR_texture_transform" ||
                          name == "KHR_lights_punctual";
    if (!harmless) return name;
  }
  return "";
}

std::optional<GltfDetails> ReadGltfDetails(const std::string& path) {
  const std::optional<std::string> text = JsonText(path);
  if (!text) return std::nullopt;
  // Text that does not parse yields a discarded value, which is not an object, so the function
  // returns nullopt.
  const json root = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  GltfDetails details;
  try {
    for (const json& camera : root.value("cameras", json::array())) {
      // A camera that is not an object still gets a default entry, so the entries keep the file's
      // indices.
      details.cameras.push_back(camera.is_object() ? ReadCamera(camera) : GltfCamera{});
    }
    ReadInterpolations(root, details);
    for (const json& name : root.value("extensionsRequired", json::array())) {
      if (name.is_string()) details.extensionsRequired.push_back(name.get<std::string>());
    }
    details.nodeDepth = NodeDepth(root);
    ReadNodeMatrices(root, details);
  } catch (const json::exception&) {
    // For example, value("type", std::string()) throws when "type" holds a number.
    return std::nullopt;  // a member of an unexpected type
  }
  return details;
}

}  // namespace host::import
