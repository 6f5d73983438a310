#!/usr/bin/env bash
# Exports the line-quality models in the visible, lines and filled styles as
# SVG (default settings otherwise) and measures each drawing with
# tools/line_quality.py: strokes under 0.5 pt, near-miss ends, sharp
# reversals and paths per 1000 pt. With --contours the models are drawn in
# the lines style with each contour choice (--contours mesh and smooth)
# instead.
#
#   tools/line_quality.sh [--contours] BUILD_DIR [OUT_DIR]
#
# The models: Debian's assimp-testmodels (engine, Wuson, duck, spider) and
# the benchmark's generated scans and head (made by BUILD_DIR/vexmark_bench_scene
# into BUILD_DIR/bench-scenes, as bench/whole_export.sh does).
set -euo pipefail

variants=(visible lines filled)
if [ "${1:-}" = --contours ]; then
  variants=(mesh smooth)
  shift
fi
build=${1:?usage: line_quality.sh [--contours] BUILD_DIR [OUT_DIR]}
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
  for variant in "${variants[@]}"; do
    drawing="$out/$name-$variant.svg"
    if [ "$variant" = mesh ] || [ "$variant" = smooth ]; then
      choice=(--style lines --contours "$variant")
    else
      choice=(--style "$variant")
    fi
    "$program" "${files[$name]}" "${choice[@]}" -o "$drawing" -q --yes >/dev/null
    drawings+=("$drawing")
  done
done
python3 "$here/line_quality.py" "${drawings[@]}"
