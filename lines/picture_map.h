// PictureMap: a central projection from the eye onto the plane at unit
// distance along a chosen sight line (a parallel one for an eye at
// infinity). Near the object it differs from the page only by scale, which
// is all that distance and overlap tests in the picture need. The smooth
// contour uses it to find what lies over a point and what lies near it.
#pragma once

#include <cmath>

#include "core/geometry.h"

class PictureMap {
 public:
  // Looks from `eye` towards `target`.
  PictureMap(const Point& eye, const Vector3d& target) : eye_(eye) {
    forward_ = Normalised(SightDirection(eye, AsPoint(target)));
    const Vector3d helper = std::fabs(forward_.x) < 0.9 ? Vector3d{1, 0, 0} : Vector3d{0, 1, 0};
    right_ = Normalised(Cross(forward_, helper));
    up_ = Cross(right_, forward_);
  }

  // False for a point at or behind the eye.
  bool Map(const Vector3d& p, double& x, double& y, double& depth) const {
    const Vector3d r = eye_.w != 0.0 ? p - AsVector(eye_) : p;
    depth = eye_.w != 0.0 ? Dot(r, forward_) : 1.0;
    if (!(depth > 0.0)) return false;
    x = Dot(r, right_) / depth;
    y = Dot(r, up_) / depth;
    return true;
  }

 private:
  Point eye_;
  Vector3d forward_, right_, up_;
};
