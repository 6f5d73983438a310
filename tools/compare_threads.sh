#!/usr/bin/env bash
# Whole exports with one thread and with two, for one or more builds side by
# side: the runs of the builds take turns, so that a machine shared with
# other work slows them alike. Per build, scene and thread count: the median
# wall time of RUNS runs (/usr/bin/time -v) with that run's CPU seconds,
# peak memory and stage times (--timings), written as .ai in the benchmark's
# visible style at 1920x1080.
#
#   tools/compare_threads.sh RUNS SCENE... -- BUILD_DIR...
set -euo pipefail

runs=${1:?usage: compare_threads.sh RUNS SCENE... -- BUILD_DIR...}
shift
scenes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  scenes+=("$1")
  shift
done
shift
builds=("$@")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "| build | scene | threads | wall s (median) | CPU s | peak MB | stage times (s) |"
echo "|---|---|---|---|---|---|---|"
for scene in "${scenes[@]}"; do
  for threads in 1 2; do
    for ((i = 0; i < runs; ++i)); do
      for b in "${!builds[@]}"; do
        /usr/bin/time -v -o "$out/time" "${builds[$b]}/vexmark" "$scene" --size 1920x1080 \
          --style visible --threads "$threads" --timings -o "$out/drawing.ai" -q --yes \
          2>"$out/stderr"
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
          for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' "$out/time")
        cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { print u + s }' \
          "$out/time")
        kb=$(awk -F': ' '/Maximum resident/ { print $2 }' "$out/time")
        stages=$(sed -n 's/^vexmark: timing: \(.*\) \([0-9.]*\) s$/\1 \2/p' "$out/stderr" |
          sed 's/ /_/g; s/_\([0-9.]*\)$/ \1/' | paste -sd ',' -)
        echo "$wall $cpu $kb $stages" >>"$out/rows.$b"
      done
    done
    for b in "${!builds[@]}"; do
      median=$(sort -n -k1,1 "$out/rows.$b" | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }')
      read -r wall cpu kb stages <<<"$median"
      printf '| %s | %s | %d | %.2f | %.2f | %.0f | %s |\n' "${builds[$b]}" "$(basename "$scene")" \
        "$threads" "$wall" "$cpu" "$((kb / 1024))" "$(echo "${stages//,/, }" | tr '_' ' ')"
      rm -f "$out/rows.$b"
    done
  done
done
