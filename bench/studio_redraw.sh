#!/usr/bin/env bash
# Times the studio's redraws against the command line's whole run at
# 1920 x 1080, and prints a Markdown table per scene (the 93k-triangle head,
# the scene the redraw goals are set on, then the 93k-triangle torus):
# median wall time and median CPU time (user + system; on a machine shared
# with other work wall times wander, CPU times much less) over RUNS runs of
#   - the command line exporting the scene (the whole process),
#   - a studio redraw after a style change (the scene stays imported and,
#     where the style allows, captured),
#   - a studio redraw after a camera move (imported once; what capture made
#     of the scene that does not depend on the camera is kept, the rest is
#     made again).
#
#   bench/studio_redraw.sh BUILD_DIR [RUNS] [SCENE...]
#
# SCENE is a generator kind and triangle count (head:93000, torus:93000, the
# default pair), made once into BUILD_DIR/bench-scenes as bench/whole_export.sh
# makes them. Needs curl, jq and /usr/bin/time; reads /proc/PID/stat.
set -euo pipefail

build=${1:?usage: studio_redraw.sh BUILD_DIR [RUNS] [SCENE...]}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
scenesToTime=("$@")
[ ${#scenesToTime[@]} -gt 0 ] || scenesToTime=(head:93000 torus:93000)
program="$build/vexmark"
scenes="$build/bench-scenes"
out=$(mktemp -d)
studio_pid=
stopStudio() {
  if [ -n "$studio_pid" ]; then
    kill "$studio_pid" 2>/dev/null || true
    wait "$studio_pid" 2>/dev/null || true
  fi
  studio_pid=
}
trap 'stopStudio; rm -rf "$out"' EXIT
mkdir -p "$scenes"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }
ticks=$(getconf CLK_TCK)
# utime + stime of the studio, in seconds (fields 14 and 15 of its stat line,
# counted after the parenthesised program name).
cpu() { awk -v t="$ticks" '{ sub(/.*\) /, ""); print ($12 + $13) / t }' "/proc/$studio_pid/stat"; }

# Each run prints its wall and CPU seconds; medians are taken per column.
medians() { local f=$1; awk '{ print $1 }' "$f" | median; awk '{ print $2 }' "$f" | median; }

api() { curl -sf -X "$1" "$base$2?token=$token" ${3:+-H 'Content-Type: application/json' -d "$3"}; }
# The drawing after a change: its wall time, and the CPU the studio spent on
# the change and the drawing.
redraw() {
  local start before
  before=$(cpu)
  start=$(now)
  if [ -n "${1:-}" ]; then api PUT "$1" "$2" >/dev/null; fi
  api GET /api/drawing.svg >/dev/null
  echo "$(echo "$(now) - $start" | bc) $(echo "$(cpu) - $before" | bc -l)"
}

row() {
  local wall cpu
  read -r -d '' wall cpu < <(medians "$2") || true
  printf '| %s | %.3f | %.2fx | %.3f | %.2fx | %s |\n' "$1" "$wall" "$(echo "$wall / $cliWall" | bc -l)" \
    "$cpu" "$(echo "$cpu / $cliCpu" | bc -l)" "$3"
}

for entry in "${scenesToTime[@]}"; do
  kind=${entry%%:*}
  count=${entry##*:}
  scene="$scenes/$kind-$count.ply"
  [ -s "$scene" ] || "$build/vexmark_bench_scene" "$kind" "$count" "$scene" >/dev/null

  # The command line, as a user runs it.
  for ((i = 0; i < runs; ++i)); do
    start=$(now)
    /usr/bin/time -f '%U %S' -o "$out/time" \
      "$program" "$scene" --size 1920x1080 --style visible -o "$out/drawing.ai" -q --yes >/dev/null 2>&1
    echo "$(echo "$(now) - $start" | bc) $(awk '{ print $1 + $2 }' "$out/time")"
  done >"$out/cli"

  rm -f "$out/line"
  "$program" studio "$scene" --size 1920x1080 --style visible >"$out/line" 2>/dev/null &
  studio_pid=$!
  for ((i = 0; i < 600; ++i)); do [ -s "$out/line" ] && break; sleep 0.1; done
  url=$(sed -n 's/^Vexmark studio: //p' "$out/line")
  base=${url%%/\?token=*}
  token=${url##*token=}

  redraw >/dev/null  # the first drawing captures the scene
  camera=$(api GET /api/geometry | jq -c '.exportCamera')
  styles=(lines visible)
  for ((i = 0; i < runs; ++i)); do
    redraw /api/settings "{\"style\": \"${styles[i % 2]}\"}"
  done >"$out/style"
  for ((i = 0; i < runs; ++i)); do
    view=$(echo "$camera" | jq -c --argjson d "$i" \
      '{position: [.position[0] + 0.01 * ($d + 1), .position[1], .position[2]], quaternion, fov}')
    redraw /api/view "$view"
  done >"$out/camera"
  stopStudio

  read -r -d '' cliWall cliCpu < <(medians "$out/cli") || true
  echo "| $kind, $count triangles, 1920x1080 | wall s (median of $runs) | of the command line | CPU s | of the command line | goal |"
  echo "|---|---|---|---|---|---|"
  row "command line, whole process" "$out/cli" ""
  row "studio redraw after a style change" "$out/style" "0.35x"
  row "studio redraw after a camera move" "$out/camera" "0.7x"
  echo
done
