#!/usr/bin/env python3
"""Measures how clean the lines of a drawing are, from an SVG the program wrote.

    tools/line_quality.py DRAWING.svg [MORE.svg ...]

Prints one row per file (Markdown), over every subpath of the drawing:
  paths        subpaths (each M starts one)
  under 0.5    subpaths shorter than 0.5 pt in all (specks and stubs)
  near misses  open ends that stop 0.2 to 1 pt from another subpath and do not
               touch it (an end that should have met a line)
  reversals    turns sharper than 120 degrees within a subpath, per 1000 pt
               of ink (hooks, splayed ends); steps shorter than 1e-6 pt are
               skipped, a closed subpath is also measured where it closes
  paths/1000   subpaths per 1000 pt of ink
Lengths are in page points (the SVG's user units).
"""

import math
import re
import sys
from collections import defaultdict

SHORT = 0.5
MISS_NEAR = 0.2
MISS_FAR = 1.0
REVERSAL_DEGREES = 120.0
TINY_STEP = 1e-6
CELL = 1.0

PATH_RE = re.compile(r'<path d="([^"]*)"')
COMMAND_RE = re.compile(r"([MLZ])\s*(?:(-?[\d.eE+-]+)\s+(-?[\d.eE+-]+))?")


def subpaths(svg_text):
    """Every subpath as (points, closed)."""
    for match in PATH_RE.finditer(svg_text):
        current = None
        for command, x, y in COMMAND_RE.findall(match.group(1)):
            if command == "M":
                if current:
                    yield current, False
                current = [(float(x), float(y))]
            elif command == "L":
                current.append((float(x), float(y)))
            elif command == "Z" and current:
                yield current, True
                current = None
        if current:
            yield current, False


def length(points, closed):
    total = sum(math.dist(points[i - 1], points[i]) for i in range(1, len(points)))
    if closed and len(points) > 1:
        total += math.dist(points[-1], points[0])
    return total


def segments_of(points, closed):
    ring = points + [points[0]] if closed and len(points) > 1 else points
    if len(ring) == 1:
        return [(ring[0], ring[0])]
    return [(ring[i - 1], ring[i]) for i in range(1, len(ring))]


def point_segment_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    squared = dx * dx + dy * dy
    t = 0.0 if squared == 0.0 else ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / squared
    t = min(1.0, max(0.0, t))
    return math.dist(p, (a[0] + t * dx, a[1] + t * dy))


class SegmentGrid:
    """Segments bucketed by the cells their bounding boxes cover."""

    def __init__(self):
        self.cells = defaultdict(list)

    def add(self, owner, a, b):
        x0, x1 = sorted((a[0], b[0]))
        y0, y1 = sorted((a[1], b[1]))
        for i in range(math.floor(x0 / CELL), math.floor(x1 / CELL) + 1):
            for j in range(math.floor(y0 / CELL), math.floor(y1 / CELL) + 1):
                self.cells[(i, j)].append((owner, a, b))

    def nearest_other(self, p, owner, radius):
        best = math.inf
        reach = math.ceil(radius / CELL)
        ci, cj = math.floor(p[0] / CELL), math.floor(p[1] / CELL)
        for i in range(ci - reach, ci + reach + 1):
            for j in range(cj - reach, cj + reach + 1):
                for other, a, b in self.cells.get((i, j), ()):
                    if other != owner:
                        best = min(best, point_segment_distance(p, a, b))
        return best


def reversals(points, closed):
    # Drop steps too short to have a direction.
    kept = [points[0]]
    for p in points[1:]:
        if math.dist(p, kept[-1]) > TINY_STEP:
            kept.append(p)
    if closed and len(kept) > 2 and math.dist(kept[0], kept[-1]) <= TINY_STEP:
        kept.pop()
    count = 0
    n = len(kept)
    corners = range(n) if closed and n > 2 else range(1, n - 1)
    limit = math.cos(math.radians(REVERSAL_DEGREES))
    for i in corners:
        a, b, c = kept[i - 1], kept[i], kept[(i + 1) % n]
        u = (b[0] - a[0], b[1] - a[1])
        v = (c[0] - b[0], c[1] - b[1])
        # The turn exceeds 120 degrees where the directions' cosine is below -0.5.
        if (u[0] * v[0] + u[1] * v[1]) / (math.hypot(*u) * math.hypot(*v)) < limit:
            count += 1
    return count


def measure(svg_text):
    paths = list(subpaths(svg_text))
    grid = SegmentGrid()
    ink = 0.0
    short = 0
    turns = 0
    for index, (points, closed) in enumerate(paths):
        ink += length(points, closed)
        if length(points, closed) < SHORT:
            short += 1
        turns += reversals(points, closed)
        for a, b in segments_of(points, closed):
            grid.add(index, a, b)
    misses = 0
    for index, (points, closed) in enumerate(paths):
        if closed or math.dist(points[0], points[-1]) <= TINY_STEP:
            continue
        for end in (points[0], points[-1]):
            gap = grid.nearest_other(end, index, MISS_FAR)
            if MISS_NEAR <= gap <= MISS_FAR:
                misses += 1
    per_thousand = 1000.0 / ink if ink > 0 else 0.0
    return {
        "paths": len(paths),
        "short": short,
        "misses": misses,
        "reversals": turns * per_thousand,
        "paths_per_1000": len(paths) * per_thousand,
        "ink": ink,
    }


def main(files):
    print("| drawing | paths | under 0.5 pt | near-miss ends | reversals / 1000 pt | paths / 1000 pt | ink pt |")
    print("|---|---|---|---|---|---|---|")
    for name in files:
        with open(name, encoding="utf-8") as handle:
            m = measure(handle.read())
        print(
            f"| {name} | {m['paths']} | {m['short']} | {m['misses']} | "
            f"{m['reversals']:.1f} | {m['paths_per_1000']:.1f} | {m['ink']:.0f} |"
        )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
