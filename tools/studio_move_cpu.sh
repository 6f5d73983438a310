#!/usr/bin/env bash
# The studio's CPU time for camera-move redraws, measured by `perf stat`
# (task-clock of the studio process, all its threads) over MOVES redraws
# after the first drawing: a steadier figure than wall times on a machine
# shared with other work, for comparing two builds run one after the other.
#
#   tools/studio_move_cpu.sh BUILD_DIR SCENE [MOVES]
#
# Prints the median wall time of one redraw and the task-clock milliseconds
# per redraw. Needs curl, jq and perf.
set -euo pipefail

build=${1:?usage: studio_move_cpu.sh BUILD_DIR SCENE [MOVES]}
scene=${2:?usage: studio_move_cpu.sh BUILD_DIR SCENE [MOVES]}
moves=${3:-10}
out=$(mktemp -d)
studio_pid=
stat_pid=
cleanup() {
  if [ -n "$stat_pid" ]; then kill -INT "$stat_pid" 2>/dev/null || true; fi
  if [ -n "$studio_pid" ]; then kill "$studio_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

"$build/vexmark" studio "$scene" --size 1920x1080 --style visible >"$out/line" 2>/dev/null &
studio_pid=$!
for ((i = 0; i < 600; ++i)); do [ -s "$out/line" ] && break; sleep 0.1; done
url=$(sed -n 's/^Vexmark studio: //p' "$out/line")
base=${url%%/\?token=*}
token=${url##*token=}
api() { curl -sf -o /dev/null -w '%{time_total}\n' -X "$1" "$base$2?token=$token" ${3:+-H 'Content-Type: application/json' -d "$3"}; }

api GET /api/drawing.svg >/dev/null  # the first drawing captures the scene
camera=$(curl -sf "$base/api/geometry?token=$token" | jq -c '.exportCamera')
views=()
for ((i = 0; i < moves; ++i)); do
  views+=("$(echo "$camera" | jq -c --argjson d "$i" \
    '{position: [.position[0] + 0.01 * ($d + 1), .position[1], .position[2]], quaternion, fov}')")
done
perf stat -e task-clock -x, -o "$out/stat" -p "$studio_pid" &
stat_pid=$!
sleep 0.3
for view in "${views[@]}"; do
  api PUT /api/view "$view" >/dev/null
  api GET /api/drawing.svg
done >"$out/walls"
kill -INT "$stat_pid"
wait "$stat_pid" 2>/dev/null || true
stat_pid=
wall=$(sort -g "$out/walls" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
cpu=$(awk -F, '/task-clock/ { print $1 }' "$out/stat")
printf 'camera-move redraw: wall %.3f s (median of %d), CPU %.0f ms per redraw\n' \
  "$wall" "$moves" "$(echo "$cpu / $moves" | bc -l)"
