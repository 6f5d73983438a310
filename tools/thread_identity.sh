#!/usr/bin/env bash
# Byte-identity of the written drawings: --threads 1, 2 and 3 of one build,
# and, when a second build is given, that build's one-thread files against
# this one's (a change meant to leave the drawing alone). Scenes: the 202k
# scan and the 93k head of the benchmarks and the Assimp test models; styles
# visible, lines, filled, edges and the plotter; formats .ai, .svg and .pdf.
# The one line that may differ is the EPS file's creation date.
#
#   tools/thread_identity.sh BUILD_DIR [REFERENCE_BUILD_DIR]
set -uo pipefail

build=${1:?usage: thread_identity.sh BUILD_DIR [REFERENCE_BUILD_DIR]}
reference=${2:-}
scenes="$build/bench-scenes"
models=/usr/share/assimp/models
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for item in head:93000 scan:202000; do
  scene="$scenes/${item%%:*}-${item##*:}.ply"
  [ -s "$scene" ] || "$build/vexmark_bench_scene" "${item%%:*}" "${item##*:}" "$scene"
done

# Writes the drawing of SCENE in STYLE (extra options after it) with PROGRAM
# and THREADS into folder DIR as d.ai, d.svg and d.pdf.
draw() {
  local program=$1 dir=$2 threads=$3 scene=$4
  shift 4
  mkdir -p "$dir"
  "$program" "$scene" --threads "$threads" "$@" -o "$dir/d.ai" -o "$dir/d.svg" -o "$dir/d.pdf" \
    -q --yes 2>/dev/null
}

same() {
  local a=$1 b=$2
  for f in d.svg d.pdf; do cmp -s "$a/$f" "$b/$f" || return 1; done
  cmp -s <(grep -av '^%%CreationDate' "$a/d.ai") <(grep -av '^%%CreationDate' "$b/d.ai")
}

failures=0
echo "| scene | style | threads 1, 2, 3 | against the reference |"
echo "|---|---|---|---|"
for scene in "$scenes/scan-202000.ply" "$scenes/head-93000.ply" \
  "$models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb" "$models/Collada/duck.dae" \
  "$models/PLY/Wuson.ply" "$models/OBJ/spider.obj"; do
  for style in visible lines filled edges plotter; do
    options=(--style "$style")
    [ "$style" = plotter ] && options=(--style visible --plotter)
    for threads in 1 2 3; do draw "$build/vexmark" "$out/$threads" "$threads" "$scene" "${options[@]}"; done
    verdict=identical
    for threads in 2 3; do same "$out/1" "$out/$threads" || verdict="DIFFERS"; done
    versus=-
    if [ -n "$reference" ]; then
      draw "$reference/vexmark" "$out/ref" 1 "$scene" "${options[@]}"
      versus=identical
      same "$out/1" "$out/ref" || versus="DIFFERS"
    fi
    [ "$verdict$versus" = "identical${versus}" ] && [ "$versus" != DIFFERS ] || failures=$((failures + 1))
    echo "| $(basename "$scene") | $style | $verdict | $versus |"
    rm -rf "$out/1" "$out/2" "$out/3" "$out/ref"
  done
done
exit $((failures > 0))
