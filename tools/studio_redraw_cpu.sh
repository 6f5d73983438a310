#!/usr/bin/env bash
# CPU time (user + system, of the whole process) of the studio's redraws
# against the command line's whole run, on the benchmark's 93k torus at
# 1920 x 1080: the CPU-time companion of bench/studio_redraw.sh, for a
# machine shared with other work, where wall times wander. Prints the median
# over RUNS runs of each, in seconds, as a Markdown table.
#
#   tools/studio_redraw_cpu.sh BUILD_DIR [RUNS]
#
# Needs curl, jq and /usr/bin/time; reads /proc/PID/stat.
set -euo pipefail

build=${1:?usage: studio_redraw_cpu.sh BUILD_DIR [RUNS]}
runs=${2:-5}
program="$build/vexmark"
scenes="$build/bench-scenes"
out=$(mktemp -d)
studio_pid=
cleanup() {
  if [ -n "$studio_pid" ]; then kill "$studio_pid" 2>/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT
mkdir -p "$scenes"
scene="$scenes/torus-93000.ply"
[ -s "$scene" ] || "$build/vexmark_bench_scene" torus 93000 "$scene"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ticks=$(getconf CLK_TCK)
# utime + stime of the studio, in seconds (fields 14 and 15 of its stat line,
# counted after the parenthesised program name).
cpu() { awk -v t="$ticks" '{ sub(/.*\) /, ""); print ($12 + $13) / t }' "/proc/$studio_pid/stat"; }

for ((i = 0; i < runs; ++i)); do
  /usr/bin/time -f '%U %S' -o "$out/time" \
    "$program" "$scene" --size 1920x1080 --style visible -o "$out/drawing.ai" -q --yes >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$out/time"
done | median >"$out/cli"

"$program" studio "$scene" --size 1920x1080 --style visible >"$out/line" 2>/dev/null &
studio_pid=$!
for ((i = 0; i < 600; ++i)); do [ -s "$out/line" ] && break; sleep 0.1; done
url=$(sed -n 's/^Vexmark studio: //p' "$out/line")
base=${url%%/\?token=*}
token=${url##*token=}
api() { curl -sf -X "$1" "$base$2?token=$token" ${3:+-H 'Content-Type: application/json' -d "$3"}; }
# The CPU the studio spent on the change and the drawing after it.
redraw() {
  local before
  before=$(cpu)
  api PUT "$1" "$2" >/dev/null
  api GET /api/drawing.svg >/dev/null
  echo "$(cpu) - $before" | bc -l
}

api GET /api/drawing.svg >/dev/null  # the first drawing captures the scene
camera=$(api GET /api/geometry | jq -c '.exportCamera')
styles=(lines visible)
for ((i = 0; i < runs; ++i)); do
  redraw /api/settings "{\"style\": \"${styles[i % 2]}\"}"
done | median >"$out/style"
for ((i = 0; i < runs; ++i)); do
  view=$(echo "$camera" | jq -c --argjson d "$i" \
    '{position: [.position[0] + 0.01 * ($d + 1), .position[1], .position[2]], quaternion, fov}')
  redraw /api/view "$view"
done | median >"$out/camera"

cli=$(cat "$out/cli")
row() { printf '| %s | %.2f | %.2fx |\n' "$1" "$2" "$(echo "$2 / $cli" | bc -l)"; }
echo "| 93k torus, 1920x1080 | CPU s (median of $runs) | of the command line |"
echo "|---|---|---|"
row "command line, whole process" "$cli"
row "studio redraw after a style change" "$(cat "$out/style")"
row "studio redraw after a camera move" "$(cat "$out/camera")"
