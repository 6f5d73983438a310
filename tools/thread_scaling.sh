#!/usr/bin/env bash
# Whole exports of the benchmark scenes with one thread and with two, as a
# user runs them: the median wall time of RUNS runs (/usr/bin/time -v), the
# CPU seconds and peak memory of that run, and its stage times (--timings).
# Then checks that --threads 1, 2 and 3 write byte-identical drawings of
# the scenes and of the Assimp test models in every style.
#
#   tools/thread_scaling.sh BUILD_DIR [RUNS]
set -euo pipefail

build=${1:?usage: thread_scaling.sh BUILD_DIR [RUNS]}
runs=${2:-3}
program="$build/vexmark"
maker="$build/vexmark_bench_scene"
scenes="$build/bench-scenes"
models=/usr/share/assimp/models
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$scenes"

bench=(head:93000 scan:202000 scans:1000000)
for item in "${bench[@]}"; do
  scene="$scenes/${item%%:*}-${item##*:}.ply"
  [ -s "$scene" ] || "$maker" "${item%%:*}" "${item##*:}" "$scene"
done

echo "| scene | threads | wall s (median) | CPU s | peak MB | stage times (s) |"
echo "|---|---|---|---|---|---|"
for item in "${bench[@]}"; do
  scene="$scenes/${item%%:*}-${item##*:}.ply"
  for threads in 1 2; do
    rows=()
    for ((i = 0; i < runs; ++i)); do
      /usr/bin/time -v -o "$out/time" "$program" "$scene" --size 1920x1080 --style visible \
        --threads "$threads" --timings -o "$out/drawing.svg" -q --yes 2>"$out/stderr"
      wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
        for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' "$out/time")
      cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { print u + s }' "$out/time")
      kb=$(awk -F': ' '/Maximum resident/ { print $2 }' "$out/time")
      stages=$(sed -n 's/^vexmark: timing: \(.*\) \([0-9.]*\) s$/\1 \2/p' "$out/stderr" | paste -sd ',' -)
      rows+=("$wall $cpu $kb $stages")
    done
    median=$(printf '%s\n' "${rows[@]}" | sort -n -k1,1 | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }')
    read -r wall cpu kb stages <<<"$median"
    printf '| %s | %d | %.2f | %.2f | %.0f | %s |\n' "$(basename "$scene")" "$threads" "$wall" "$cpu" \
      "$((kb / 1024))" "${stages//,/, }"
  done
done

echo
echo "| scene | style | --threads 1, 2, 3 |"
echo "|---|---|---|"
identity=("$scenes/scan-202000.ply" "$scenes/head-93000.ply" "$models/Collada/duck.dae"
  "$models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb" "$models/OBJ/WusonOBJ.obj"
  "$models/OBJ/spider.obj")
for scene in "${identity[@]}"; do
  [ -s "$scene" ] || { echo "| $scene | | missing |"; continue; }
  for style in edges visible lines filled; do
    # The same file names in a folder per count: the EPS file names itself.
    for threads in 1 2 3; do
      mkdir -p "$out/$threads"
      "$program" "$scene" --style "$style" --threads "$threads" -o "$out/$threads/d.svg" \
        -o "$out/$threads/d.ai" -q --yes 2>/dev/null
    done
    verdict=identical
    for threads in 2 3; do
      cmp -s "$out/1/d.svg" "$out/$threads/d.svg" || verdict="SVG differs"
      # The EPS file's creation date is the one line that may differ.
      cmp -s <(grep -v '^%%CreationDate' "$out/1/d.ai") \
        <(grep -v '^%%CreationDate' "$out/$threads/d.ai") || verdict="EPS differs"
    done
    echo "| $(basename "$scene") | $style | $verdict |"
  done
done
