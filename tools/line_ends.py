#!/usr/bin/env python3
"""Lists the near-miss ends and the sharp reversals of a drawing, one a line,
with their page coordinates, so that each can be looked at (line_quality.py
counts them; this says where they are).

    tools/line_ends.py DRAWING.svg [--crop OUT_DIR [--radius PT]]

A near-miss end is an open end 0.2 to 1 pt from another subpath that does
not touch it; the line names the subpath, its layer, the gap, and where the
nearest other subpath is met: at one of its ends ("end") or along it
("side"), with that subpath's layer; "on the picture edge" marks an end where
the frame cuts the line (exact, and near the other lines the frame cuts). A reversal is a turn sharper than 120
degrees inside a subpath; the line gives the lengths of the steps before
and after it and the turn in degrees.

With --crop, each place is also written as OUT_DIR/NAME-KIND-N.svg, a copy of
the drawing whose view box is a square of 2 * radius points (default 3)
around it, with the place marked by a small red circle; render one with
`rsvg-convert -w 800 FILE.svg -o FILE.png`.
"""

import argparse
import math
import os
import re

import line_quality as quality

LAYER_RE = re.compile(r'<g id="([^"]*)"|<path d="([^"]*)"')


def layered_subpaths(svg_text):
    """Every subpath as (points, closed, layer, path number)."""
    layer = ""
    number = 0
    for match in LAYER_RE.finditer(svg_text):
        if match.group(1) is not None:
            layer = match.group(1).removeprefix("layer-")
            continue
        text = '<path d="' + match.group(2) + '"'
        for points, closed in quality.subpaths(text):
            yield points, closed, layer, number
        number += 1


def nearest(p, own, paths, radius):
    """The nearest other subpath to p within radius: (gap, index, where)."""
    best = (math.inf, -1, "")
    for index, (points, closed, _, _) in enumerate(paths):
        if index == own:
            continue
        for a, b in quality.segments_of(points, closed):
            if min(a[0], b[0]) - radius > p[0] or max(a[0], b[0]) + radius < p[0]:
                continue
            if min(a[1], b[1]) - radius > p[1] or max(a[1], b[1]) + radius < p[1]:
                continue
            gap = quality.point_segment_distance(p, a, b)
            if gap < best[0]:
                ends = (points[0], points[-1])
                at_end = not closed and min(math.dist(p, e) for e in ends) <= gap + 0.05
                best = (gap, index, "end" if at_end else "side")
    return best


def near_misses(paths):
    for index, (points, closed, layer, _) in enumerate(paths):
        if closed or math.dist(points[0], points[-1]) <= quality.TINY_STEP:
            continue
        for end in (points[0], points[-1]):
            gap, other, where = nearest(end, index, paths, quality.MISS_FAR)
            if quality.MISS_NEAR <= gap <= quality.MISS_FAR:
                yield end, index, layer, gap, other, where


def reversals(paths):
    limit = math.cos(math.radians(quality.REVERSAL_DEGREES))
    for index, (points, closed, layer, _) in enumerate(paths):
        kept = [points[0]]
        for p in points[1:]:
            if math.dist(p, kept[-1]) > quality.TINY_STEP:
                kept.append(p)
        if closed and len(kept) > 2 and math.dist(kept[0], kept[-1]) <= quality.TINY_STEP:
            kept.pop()
        n = len(kept)
        corners = range(n) if closed and n > 2 else range(1, n - 1)
        for i in corners:
            a, b, c = kept[i - 1], kept[i], kept[(i + 1) % n]
            u = (b[0] - a[0], b[1] - a[1])
            v = (c[0] - b[0], c[1] - b[1])
            cosine = (u[0] * v[0] + u[1] * v[1]) / (math.hypot(*u) * math.hypot(*v))
            if cosine < limit:
                turn = math.degrees(math.acos(max(-1.0, min(1.0, cosine))))
                yield b, index, layer, math.hypot(*u), math.hypot(*v), turn, i, n


def crop(svg_text, place, radius, file_name):
    x, y = place
    box = f'viewBox="{x - radius:.3f} {y - radius:.3f} {2 * radius:.3f} {2 * radius:.3f}"'
    text = re.sub(r'viewBox="[^"]*"', box, svg_text, count=1)
    text = re.sub(r'width="[^"]*pt" height="[^"]*pt"', 'width="400pt" height="400pt"', text, count=1)
    mark = (f'<circle cx="{x}" cy="{y}" r="{radius / 40:.4f}" fill="none" stroke="red" '
            f'stroke-width="{radius / 200:.4f}"/>\n</svg>')
    text = text.replace("vector-effect=\"non-scaling-stroke\"", "")
    text = re.sub(r'stroke-width="1"', f'stroke-width="{radius / 150:.4f}"', text)
    text = text[: text.rindex("</svg>")] + mark
    with open(file_name, "w", encoding="utf-8") as handle:
        handle.write(text)


def sheet(svg_text, places, radius, file_name, columns=6, size=200):
    """All places in one SVG: a grid of crops, each labelled with its number."""
    body = svg_text[svg_text.index(">", svg_text.index("<svg")) + 1 : svg_text.rindex("</svg>")]
    body = body.replace('vector-effect="non-scaling-stroke"', "")
    body = re.sub(r'stroke-width="1"', f'stroke-width="{radius / 100:.4f}"', body)
    rows = (len(places) + columns - 1) // columns
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="{columns * size}" '
           f'height="{rows * size}">', f'<rect width="100%" height="100%" fill="white"/>']
    for number, (kind, (x, y)) in enumerate(places):
        col, row = number % columns, number // columns
        out.append(f'<svg x="{col * size}" y="{row * size}" width="{size - 4}" height="{size - 4}" '
                   f'viewBox="{x - radius} {y - radius} {2 * radius} {2 * radius}">{body}'
                   f'<circle cx="{x}" cy="{y}" r="{radius / 30}" fill="none" stroke="red" '
                   f'stroke-width="{radius / 150}"/></svg>')
        out.append(f'<rect x="{col * size}" y="{row * size}" width="{size - 4}" height="{size - 4}" '
                   f'fill="none" stroke="#888"/>')
        out.append(f'<text x="{col * size + 4}" y="{row * size + 14}" font-size="12" '
                   f'fill="blue">{number} {kind}</text>')
    out.append("</svg>")
    with open(file_name, "w", encoding="utf-8") as handle:
        handle.write("\n".join(out))


def page_size(svg_text):
    match = re.search(r'viewBox="([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)"', svg_text)
    return (float(match.group(3)), float(match.group(4))) if match else (math.inf, math.inf)


def on_border(p, size, within=0.001):
    """Whether p lies on the picture's edge, where the frame cuts lines."""
    return min(p[0], p[1], size[0] - p[0], size[1] - p[1]) <= within


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("drawing")
    parser.add_argument("--crop")
    parser.add_argument("--radius", type=float, default=3.0)
    parser.add_argument("--sheet", help="one SVG with every place in a grid")
    args = parser.parse_args()
    with open(args.drawing, encoding="utf-8") as handle:
        svg_text = handle.read()
    paths = list(layered_subpaths(svg_text))
    size = page_size(svg_text)
    name = os.path.splitext(os.path.basename(args.drawing))[0]
    places = []
    for end, index, layer, gap, other, where in near_misses(paths):
        points = paths[index][0]
        print(f"{len(places)} miss {end[0]:.3f} {end[1]:.3f} path {index} ({layer}, {len(points)} points, "
              f"{quality.length(points, False):.2f} pt) gap {gap:.3f} to path {other} "
              f"({paths[other][2]}) at its {where}"
              f"{' on the picture edge' if on_border(end, size) else ''}")
        places.append(("miss", end))
    for place, index, layer, before, after, turn, corner, count in reversals(paths):
        print(f"{len(places)} turn {place[0]:.3f} {place[1]:.3f} path {index} ({layer}) corner {corner}/{count} "
              f"steps {before:.3f} {after:.3f} turn {turn:.0f}")
        places.append(("turn", place))
    if args.sheet:
        sheet(svg_text, places, args.radius, args.sheet)
    if args.crop:
        os.makedirs(args.crop, exist_ok=True)
        for number, (kind, place) in enumerate(places):
            crop(svg_text, place, args.radius, os.path.join(args.crop, f"{name}-{kind}-{number}.svg"))


if __name__ == "__main__":
    main()
