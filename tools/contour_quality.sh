#!/usr/bin/env bash
# Exports the line-quality models in the lines style with both contour
# choices (--contours mesh and smooth) as SVG and measures each drawing with
# tools/line_quality.py: paths, strokes under 0.5 pt, near-miss ends,
# reversals and paths per 1000 pt, ink.
#
#   tools/contour_quality.sh BUILD_DIR [OUT_DIR]
#
# The models as in tools/line_quality.sh: Debian's assimp-testmodels and the
# benchmark's generated scans and head (BUILD_DIR/bench-scenes).
set -euo pipefail

build=${1:?usage: contour_quality.sh BUILD_DIR [OUT_DIR]}
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
program="$build/vexmark"
maker="$build/vexmark_bench_scene"
scenes="$build/bench-scenes"
models=/usr/share/assimp/models
mkdir -p "$out" "$scenes"

declare -A files=(
  [engine]="$models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"
  [wuson]="$models/PLY/Wuson.ply"
  [duck]="$models/Collada/duck.dae"
  [spider]="$models/OBJ/spider.obj"
)
for generated in scan-75000 scan-90000 head-93000; do
  scene="$scenes/$generated.ply"
  [ -s "$scene" ] || "$maker" "${generated%-*}" "${generated#*-}" "$scene"
  files[$generated]=$scene
done

drawings=()
for name in engine wuson duck spider scan-75000 scan-90000 head-93000; do
  for contours in mesh smooth; do
    drawing="$out/$name-$contours.svg"
    "$program" "${files[$name]}" --style lines --contours "$contours" -o "$drawing" -q --yes >/dev/null
    drawings+=("$drawing")
  done
done
python3 "$here/line_quality.py" "${drawings[@]}"
