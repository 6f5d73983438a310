#!/usr/bin/env bash
# What holds the heap at its peak during one export: runs `vexmark` under
# heaptrack and sums the peak's allocations by the three callers above the
# host allocator (the module's own functions), largest first.
#
#   tools/peak_holders.sh BUILD_DIR SCENE [vexmark options...]
#
# Default options: --size 1920x1080 --style visible --threads 1.
# The heap settings the program would restart itself with are set here, so
# that the measured process is the one that exports.
set -euo pipefail
build=${1:?usage: peak_holders.sh BUILD_DIR SCENE [options]}
scene=${2:?usage: peak_holders.sh BUILD_DIR SCENE [options]}
shift 2
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(--size 1920x1080 --style visible --threads 1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
GLIBC_TUNABLES="glibc.malloc.arena_max=$(nproc):glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864" \
  heaptrack -o "$work/trace" "$build/vexmark" "$scene" "${options[@]}" -o "$work/drawing.svg" -q --yes \
  >/dev/null 2>&1
heaptrack_print -f "$work/trace.zst" -p 0 -a 0 -T 0 -l 0 -n 0 -F "$work/stacks.txt" \
  --flamegraph-cost-type peak 2>/dev/null | grep "peak heap"
python3 - "$work/stacks.txt" <<'PY'
import collections, re, sys
held = collections.Counter()
for line in open(sys.argv[1]):
    stack, cost = line.rsplit(' ', 1)
    # Function names without their parameter lists.
    frames = [re.sub(r'\(.*', '', f.replace('(anonymous namespace)', '{anon}'))
              for f in stack.split(';')]
    callers = None
    for i, frame in enumerate(frames):
        if frame.endswith('MemAlloc'):
            callers = [f for f in frames[:i] if f and not f.startswith(('host::', 'std::'))][-3:]
            break
    if callers is None:
        callers = frames[-3:]
    held[' <- '.join(reversed(callers))[:160]] += int(cost)
print('| MB at the peak | allocated in |')
print('|---|---|')
for where, cost in held.most_common(14):
    print(f'| {cost / 1e6:.2f} | {where} |')
PY
