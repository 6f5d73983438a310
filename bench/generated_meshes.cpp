// Torus and sphere generators with deterministic bumps and jitter.
#include "generated_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "host/api/vexmark_ids.h"

namespace {

HostVector ToVector(double x, double y, double z) {
  return HostVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Two triangles per quad of a rows x columns grid that wraps in both
// directions; `first` is the index of the grid's first point.
void AddWrappedGrid(GeneratedMesh& mesh, int32_t first, int32_t rows, int32_t columns) {
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      const int32_t a = first + i * columns + j;
      const int32_t b = first + i * columns + (j + 1) % columns;
      const int32_t c = first + ((i + 1) % rows) * columns + (j + 1) % columns;
      const int32_t d = first + ((i + 1) % rows) * columns + j;
      mesh.polygons.push_back(PolygonCorners{a, b, c, c});
      mesh.polygons.push_back(PolygonCorners{a, c, d, d});
    }
  }
}

// A closed shell over the sphere's parameters: `at(phi, theta)` gives the
// point for the polar angle phi in [0, pi] and the turn theta in [0, 2 pi);
// two poles and stacks - 1 rings of `slices` points, 2 x slices x (stacks -
// 1) triangles.
void AddShell(GeneratedMesh& mesh, int32_t stacks, int32_t slices,
              const std::function<HostVector(double phi, double theta)>& at) {
  const int32_t north = static_cast<int32_t>(mesh.points.size());
  mesh.points.push_back(at(0.0, 0.0));
  const int32_t south = north + 1;
  mesh.points.push_back(at(kPi, 0.0));
  const int32_t ring0 = north + 2;
  for (int32_t s = 1; s < stacks; ++s) {
    for (int32_t k = 0; k < slices; ++k) {
      mesh.points.push_back(at(kPi * s / stacks, 2.0 * kPi * k / slices));
    }
  }
  auto index = [&](int32_t ring, int32_t k) { return ring0 + ring * slices + (k % slices); };
  for (int32_t k = 0; k < slices; ++k) {
    mesh.polygons.push_back(PolygonCorners{north, index(0, k + 1), index(0, k), index(0, k)});
    const int32_t last = stacks - 2;
    mesh.polygons.push_back(
        PolygonCorners{south, index(last, k), index(last, k + 1), index(last, k + 1)});
  }
  for (int32_t ring = 0; ring + 1 < stacks - 1; ++ring) {
    for (int32_t k = 0; k < slices; ++k) {
      const int32_t a = index(ring, k);
      const int32_t b = index(ring, k + 1);
      const int32_t c = index(ring + 1, k + 1);
      const int32_t d = index(ring + 1, k);
      mesh.polygons.push_back(PolygonCorners{a, b, c, c});
      mesh.polygons.push_back(PolygonCorners{a, c, d, d});
    }
  }
}

// A UV sphere: two poles and rings between them, 2 x slices x (stacks - 1)
// triangles.
void AddSphere(GeneratedMesh& mesh, double cx, double cy, double cz, double radius, int32_t stacks,
               int32_t slices) {
  AddShell(mesh, stacks, slices, [&](double phi, double theta) {
    return ToVector(cx + radius * std::sin(phi) * std::cos(theta), cy + radius * std::cos(phi),
                    cz + radius * std::sin(phi) * std::sin(theta));
  });
}

// A deterministic value in [-1, 1] for a point index: the scanner's noise.
double Noise(uint64_t i) {
  uint64_t z = i * 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(uint64_t{1} << 52) - 1.0;
}

// Stacks and slices of a shell of about `triangles` triangles whose stacks
// are `ratio` times its slices.
void ShellSize(int32_t triangles, double ratio, int32_t& stacks, int32_t& slices) {
  slices = static_cast<int32_t>(std::sqrt(triangles / (2.0 * ratio)));
  if (slices < 3) slices = 3;
  stacks = triangles / (2 * slices) + 1;
  if (stacks < 3) stacks = 3;
}

}  // namespace

GeneratedMesh BumpyTorus(int32_t triangles) {
  const int32_t rings = static_cast<int32_t>(std::sqrt(triangles / 2.0 * 1.25));
  const int32_t sides = triangles / 2 / rings;
  const double tilt = 1.0;  // radians about the x axis
  GeneratedMesh mesh;
  mesh.points.reserve(static_cast<size_t>(rings) * sides);
  for (int32_t i = 0; i < rings; ++i) {
    const double u = 2.0 * kPi * i / rings;
    for (int32_t j = 0; j < sides; ++j) {
      const double v = 2.0 * kPi * j / sides;
      const double tube = 0.5 * (1.0 + 0.15 * std::sin(7 * u) * std::sin(5 * v));
      const double x = (1.0 + tube * std::cos(v)) * std::cos(u);
      const double y = (1.0 + tube * std::cos(v)) * std::sin(u);
      const double z = tube * std::sin(v);
      mesh.points.push_back(ToVector(x, y * std::cos(tilt) - z * std::sin(tilt),
                                     y * std::sin(tilt) + z * std::cos(tilt)));
    }
  }
  AddWrappedGrid(mesh, 0, rings, sides);
  return mesh;
}

GeneratedMesh SphereLattice(int32_t triangles, int32_t trianglesEach) {
  const int32_t slices = static_cast<int32_t>(std::sqrt(trianglesEach));
  const int32_t stacks = trianglesEach / (2 * slices) + 1;
  const int32_t perSphere = 2 * slices * (stacks - 1);
  const int32_t count = triangles / perSphere > 0 ? triangles / perSphere : 1;
  // The lattice is twice as wide as deep; about count spheres in all.
  const int32_t across = static_cast<int32_t>(std::ceil(std::cbrt(count * 4.0)));
  const int32_t deep = (count + across * across - 1) / (across * across);
  const double spacing = 4.0 / across;
  GeneratedMesh mesh;
  int32_t made = 0;
  for (int32_t layer = 0; layer < deep && made < count; ++layer) {
    for (int32_t row = 0; row < across && made < count; ++row) {
      for (int32_t column = 0; column < across && made < count; ++column, ++made) {
        const double jitter = std::sin(made * 12.9898) * 0.3 * spacing;
        const double x = -2.0 + spacing * (column + 0.5) + jitter;
        const double y = (-2.0 + spacing * (row + 0.5)) * 0.75 - jitter;
        const double z = 1.5 * layer + jitter;
        AddSphere(mesh, x, y, z, 0.45 * spacing, stacks, slices);
      }
    }
  }
  return mesh;
}

GeneratedMesh ScannedFigure(int32_t triangles, int32_t copies) {
  if (copies < 1) copies = 1;
  int32_t stacks = 0;
  int32_t slices = 0;
  ShellSize(triangles / copies, 2.0, stacks, slices);
  GeneratedMesh mesh;
  for (int32_t copy = 0; copy < copies; ++copy) {
    const double shift = 5.0 * (copy - (copies - 1) / 2.0);
    uint64_t made = mesh.points.size();
    AddShell(mesh, stacks, slices, [&](double phi, double theta) {
      // Lobes along the body and around it, so that bulges hide the hollows
      // behind them; the body bends up and sideways like a neck and a tail.
      const double lumps = 1.0 + 0.35 * std::sin(5.0 * phi) * std::cos(3.0 * theta) +
                           0.12 * std::sin(11.0 * phi + 2.0 * theta);
      const double noise = 1.0 + 0.01 * Noise(made++ + 7919u * static_cast<uint64_t>(copy));
      const double radius = 0.6 * lumps * noise * std::sin(phi);
      const double x = 2.0 * std::cos(phi);
      const double y = radius * std::cos(theta) + 0.6 * std::sin(kPi * x / 2.0);
      const double z = radius * std::sin(theta) + 0.3 * x * x;
      return ToVector(x + shift, y, z);
    });
  }
  return mesh;
}

GeneratedMesh SubdividedHead(int32_t triangles) {
  GeneratedMesh mesh;
  int32_t stacks = 0;
  int32_t slices = 0;
  // The skull with its snout towards -z, where the automatic camera looks from.
  ShellSize(triangles * 70 / 100, 1.0, stacks, slices);
  AddShell(mesh, stacks, slices, [](double phi, double theta) {
    const double x = std::sin(phi) * std::cos(theta);
    const double y = std::cos(phi);
    const double z = std::sin(phi) * std::sin(theta);
    const double front = std::max(0.0, -z);
    const double snout = 1.0 + 0.35 * front * front * front * std::exp(-3.0 * (y + 0.3) * (y + 0.3));
    const double brow = 1.0 + 0.08 * std::sin(6.0 * phi) * std::cos(2.0 * theta);
    return ToVector(1.2 * x * snout * brow, 1.0 * y * brow, z * snout * brow);
  });
  // Two ears: flat ellipsoids that reach into the skull.
  ShellSize(triangles * 11 / 100, 1.0, stacks, slices);
  for (const double side : {-1.0, 1.0}) {
    AddShell(mesh, stacks, slices, [side](double phi, double theta) {
      const double x = std::sin(phi) * std::cos(theta);
      const double y = std::cos(phi);
      const double z = std::sin(phi) * std::sin(theta);
      return ToVector(side * (1.5 + 0.8 * x), 0.3 + 0.45 * y + 0.2 * x * side, 0.12 * z);
    });
  }
  // Two eyes sunk half into the face.
  ShellSize(triangles * 4 / 100, 1.0, stacks, slices);
  for (const double side : {-1.0, 1.0}) {
    AddShell(mesh, stacks, slices, [side](double phi, double theta) {
      const double x = std::sin(phi) * std::cos(theta);
      const double y = std::cos(phi);
      const double z = std::sin(phi) * std::sin(theta);
      return ToVector(side * 0.42 + 0.24 * x, 0.25 + 0.24 * y, -0.85 + 0.24 * z);
    });
  }
  return mesh;
}
