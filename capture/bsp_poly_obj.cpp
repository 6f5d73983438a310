// The captured object record and its polygon marks.
#include "capture/bsp_poly_obj.h"

// A count of zero or less needs no marks and still counts as existing, so Create(0) returns true
// and every later Select or IsSelected simply finds no index in range.
bool PolygonSelection::Create(int32_t polygonCount) {
  marks_.Clear();
  exists_ = polygonCount <= 0 || marks_.SetCount(polygonCount) == 0;
  return exists_;
}

void PolygonSelection::Select(int32_t polygon) {
  // Out-of-range indices, and every index when the marks could not be allocated, are ignored.
  if (polygon >= 0 && polygon < marks_.Count()) marks_[polygon] = 1;
}

void PolygonSelection::ClearMarks() {
  for (int32_t i = 0; i < marks_.Count(); ++i) marks_[i] = 0;
}

bool PolygonSelection::IsSelected(int32_t polygon) const {
  return polygon >= 0 && polygon < marks_.Count() && marks_[polygon] != 0;
}

BSPPolyObj::BSPPolyObj(const ExportSettings& frameOptions, const LineStyle& style,
                       const MeshInput& input)
    : options(&frameOptions), lineStyle(style), mesh(input) {}

BSPPolyObj::~BSPPolyObj() {
  ReleasePolygons();
}

// The list owns its polygons, so each is deleted before Clear; a second call then finds nothing to
// delete.
void BSPPolyObj::ReleasePolygons() {
  for (int32_t i = 0; i < polygons.Count(); ++i) HostDelete(polygons[i]);
  polygons.Clear();
}
