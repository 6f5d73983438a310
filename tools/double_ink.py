#!/usr/bin/env python3
"""The share of ink drawn twice in an SVG that vexmark wrote.

Every stroked path (fill paths that also stroke included, closed as they are
drawn) is cut into its straight segments. A stretch of a segment is drawn
twice when another segment, of any stroke, lies within TOLERANCE points of
it along that stretch and runs parallel to it. A stretch drawn k times
counts k - 1 times: the ink that drawing each stretch once saves. The tool
prints the total stroked length, the length drawn more than once and their
ratio:

    tools/double_ink.py DRAWING.svg [DRAWING.svg ...]

Each stretch is found exactly: for a parallel pair, the part of one segment
that lies within the tolerance of the other is an interval of its
parameter, and the intervals of a segment are merged before they are
measured.
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

TOLERANCE = 0.01  # points
PARALLEL_SINE = 0.01  # segments at a wider angle only cross
CELL = 4.0  # grid cell in points

NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"


def path_segments(d, closed):
    """The straight segments of a path of M, L and Z commands."""
    segments = []
    tokens = re.findall(r"[MLZmlz]|" + NUMBER, d)
    i = 0
    start = current = None
    while i < len(tokens):
        t = tokens[i]
        if t in "Mm":
            current = start = (float(tokens[i + 1]), float(tokens[i + 2]))
            i += 3
        elif t in "Ll":
            point = (float(tokens[i + 1]), float(tokens[i + 2]))
            segments.append((current, point))
            current = point
            i += 3
        elif t in "Zz":
            if current != start:
                segments.append((current, start))
            current = start
            i += 1
        else:  # implicit L after a point
            point = (float(tokens[i]), float(tokens[i + 1]))
            segments.append((current, point))
            current = point
            i += 2
    return [s for s in segments if s[0] != s[1]]


def stroked_segments(svg_file):
    segments = []
    for element in ET.parse(svg_file).iter():
        if not element.tag.endswith("path"):
            continue
        stroke = element.get("stroke", "none")
        if stroke == "none":
            continue
        segments.extend(path_segments(element.get("d", ""), element.get("fill", "none") != "none"))
    return segments


def cells_of(a, b):
    """The grid cells that the segment, widened by the tolerance, touches."""
    x0, x1 = sorted((a[0], b[0]))
    y0, y1 = sorted((a[1], b[1]))
    cells = set()
    cx0 = math.floor((x0 - TOLERANCE) / CELL)
    cx1 = math.floor((x1 + TOLERANCE) / CELL)
    for cx in range(cx0, cx1 + 1):
        # The segment's y range over the column.
        lo = max(x0, cx * CELL - TOLERANCE)
        hi = min(x1, (cx + 1) * CELL + TOLERANCE)
        if b[0] != a[0]:
            ya = a[1] + (b[1] - a[1]) * (lo - a[0]) / (b[0] - a[0])
            yb = a[1] + (b[1] - a[1]) * (hi - a[0]) / (b[0] - a[0])
            ylo, yhi = min(ya, yb), max(ya, yb)
        else:
            ylo, yhi = y0, y1
        for cy in range(math.floor((ylo - TOLERANCE) / CELL), math.floor((yhi + TOLERANCE) / CELL) + 1):
            cells.add((cx, cy))
    return cells


def covered_interval(a, b):
    """The parameter interval of segment a within the tolerance of segment b
    when they run parallel, or None."""
    (ax, ay), (bx, by) = a
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    (cx, cy), (ex, ey) = b
    fx, fy = ex - cx, ey - cy
    other = math.hypot(fx, fy)
    if length == 0 or other == 0:
        return None
    if abs(dx * fy - dy * fx) / (length * other) > PARALLEL_SINE:
        return None
    # Distance of a's points from b's line, linear in a's parameter.
    nx, ny = -fy / other, fx / other
    d0 = (ax - cx) * nx + (ay - cy) * ny
    d1 = (bx - cx) * nx + (by - cy) * ny
    lo, hi = 0.0, 1.0
    if d0 == d1:
        if abs(d0) > TOLERANCE:
            return None
    else:
        t0 = (TOLERANCE - d0) / (d1 - d0)
        t1 = (-TOLERANCE - d0) / (d1 - d0)
        lo, hi = max(lo, min(t0, t1)), min(hi, max(t0, t1))
    # Where b lies along a.
    s0 = ((cx - ax) * dx + (cy - ay) * dy) / (length * length)
    s1 = ((ex - ax) * dx + (ey - ay) * dy) / (length * length)
    lo, hi = max(lo, min(s0, s1)), min(hi, max(s0, s1))
    if hi - lo <= 0:
        return None
    return lo, hi


def double_ink(segments):
    grid = {}
    for index, (a, b) in enumerate(segments):
        for cell in cells_of(a, b):
            grid.setdefault(cell, []).append(index)
    total = twice = 0.0
    for index, segment in enumerate(segments):
        a, b = segment
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        total += length
        others = set()
        for cell in cells_of(a, b):
            others.update(grid.get(cell, ()))
        # Only the segments before it: a stretch with k copies counts k - 1
        # times, the ink that drawing it once would save.
        others = [other for other in others if other < index]
        intervals = []
        for other in others:
            interval = covered_interval(segment, segments[other])
            if interval is not None:
                intervals.append(interval)
        intervals.sort()
        covered = 0.0
        end = -1.0
        for lo, hi in intervals:
            if hi <= end:
                continue
            covered += hi - max(lo, end)
            end = hi
        twice += covered * length
    return total, twice


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for name in sys.argv[1:]:
        total, twice = double_ink(stroked_segments(name))
        share = 100.0 * twice / total if total > 0 else 0.0
        print(f"{name}: stroked {total:.1f} pt, twice {twice:.1f} pt, {share:.1f} % double ink")


if __name__ == "__main__":
    main()
