// The EPS body: the drawing's compound paths.
#include "eps/eps_bodies.h"

#include "eps/eps_line.h"
#include "eps/eps_paint.h"

namespace {

// Longest object name written into a group comment: escaped, it still fits
// one EPS line.
constexpr int32_t kMaxGroupName = 200;

bool HasPoints(const DrawingPart& part) {
  for (int32_t i = 0; i < part.paths.Count(); ++i)
    if (!part.paths[i].points.Empty()) return true;
  return false;
}

void OpenObjectGroup(HostFileWriter* file, const String& object) {
  WriteLine(file, String("%%BeginObject: (") + PostScriptText(object.Sub(0, kMaxGroupName)) + ")",
            true);
  WriteLine(file, "u", true);
}

void CloseObjectGroup(HostFileWriter* file) {
  WriteLine(file, "U", true);
  WriteLine(file, "%%EndObject", true);
}

// A standalone file puts each run of compound paths of one named object in a
// group (u ... U) between object comments that carry the name, so that a
// person can pick one object's lines; the Illustrator-flavoured file keeps
// its plain list of compound paths.
void WriteGroupedBody(const EpsPage& page, HostFileWriter* file) {
  const Stack<DrawingPart>& parts = page.drawing.parts;
  const String* open = nullptr;  // the object whose group is open
  for (int32_t i = 0; i < parts.Count() && !PageAborted(page); ++i) {
    const DrawingPart& part = parts[i];
    if (!HasPoints(part)) continue;
    const String* object = part.object.Empty() ? nullptr : &part.object;
    const bool same = open != nullptr && object != nullptr && *open == *object;
    if (open != nullptr && !same) CloseObjectGroup(file);
    if (object != nullptr && !same) OpenObjectGroup(file, *object);
    open = object;
    WritePathGroup(page, file, part.paths, part.paint);
  }
  if (open != nullptr) CloseObjectGroup(file);
}

}  // namespace

void WriteDrawingBody(const EpsPage& page, HostFileWriter* file) {
  if (page.standalone) {
    WriteGroupedBody(page, file);
    return;
  }
  const Stack<DrawingPart>& parts = page.drawing.parts;
  for (int32_t i = 0; i < parts.Count(); ++i) {
    if (PageAborted(page)) return;
    WritePathGroup(page, file, parts[i].paths, parts[i].paint);
  }
}
