#!/usr/bin/env python3
"""Writes the program's pictures (SVG) and their Qt resource list.

    python3 tools/make_pictures.py [OUTPUT_FOLDER]

The default output folder is resources/pictures/ of this repository. Every
picture is plain SVG of the Tiny profile (paths, basic shapes, gradients,
transforms; no filters, masks or CSS) so that Qt's SVG renderer draws it the
same as a browser. Text is drawn as strokes, never with fonts.
"""

import math
import os
import sys

INK = "#1E2633"
WHITE = "#FFFFFF"
GOLD = "#FFD54F"


def darker(color, f=0.72):
    r, g, b = (int(color[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % (int(r * f), int(g * f), int(b * f))


def lighter(color, f=0.35):
    r, g, b = (int(color[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % tuple(int(c + (255 - c) * f) for c in (r, g, b))


def svg(w, h, body, title):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<title>{title}</title>\n{body}\n</svg>\n')


def line(x1, y1, x2, y2, color, width, cap="round"):
    return (f'<path d="M{x1} {y1} L{x2} {y2}" fill="none" stroke="{color}" '
            f'stroke-width="{width}" stroke-linecap="{cap}"/>')


def stroke(d, color, width, cap="round", join="round", extra=""):
    return (f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="{cap}" stroke-linejoin="{join}"{extra}/>')


def fill(d, color, extra=""):
    return f'<path d="{d}" fill="{color}"{extra}/>'


def rect(x, y, w, h, color, rx=0, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{color}"{extra}/>'


def circle(cx, cy, r, color, extra=""):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{color}"{extra}/>'


def group(transform, *parts):
    return f'<g transform="{transform}">' + "".join(parts) + "</g>"


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / points)
        pts.append(f"{cx + r * math.cos(a):.2f} {cy + r * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"


# ---------------------------------------------------------------------------
# Voice category glyphs, drawn in a 24 x 24 box over a badge; `c` is the glyph
# colour, `d` the colour of details cut into the glyph (the badge's own colour).

def g_piano(c, d):
    keys = rect(4, 6, 16, 12, c, 1.2)
    for x in (7.2, 10.4, 13.6, 16.8):
        keys += line(x, 6.5, x, 17.5, d, 0.7, "butt")
    for x in (7.2, 10.4, 16.8):
        keys += rect(x - 1.1, 6, 2.2, 7, INK, 0.4)
    return keys


def g_epiano(c, d):
    out = rect(4, 11, 16, 8, c, 1.2)
    for x in (7.2, 10.4, 13.6, 16.8):
        out += line(x, 11.5, x, 18.5, d, 0.7, "butt")
    for x in (7.2, 10.4, 16.8):
        out += rect(x - 1.1, 11, 2.2, 4.5, INK, 0.4)
    out += fill("M13.5 3 L9.5 8.5 L12 8.5 L10.5 12 L15 6.5 L12.5 6.5 Z", GOLD)
    return out


def g_harpsichord(c, d):
    body = fill("M5 20 L5 4.5 Q5 3.5 6 3.5 Q8 3.5 9.5 6.5 L18.5 15.5 Q19.5 17 19.5 18.5 L19.5 20 Z", c)
    body += rect(5, 17.2, 14.5, 2.8, INK, 0.4)
    for x in (7, 9, 11, 13, 15, 17):
        body += line(x + 0.6, 17.6, x + 0.6, 19.6, c, 0.8, "butt")
    body += line(7, 15.5, 7, 7, d, 0.7)
    body += line(9.5, 15.5, 9.5, 9.5, d, 0.7)
    body += line(12, 15.5, 12, 12, d, 0.7)
    return body


def g_mallets(c, d):
    out = ""
    for i, h in enumerate((13, 11, 9, 7)):
        x = 4 + i * 4
        out += rect(x, 12 - h / 2 + 3, 3, h, c, 0.8)
        out += circle(x + 1.5, 12 - h / 2 + 4.5, 0.55, d)
        out += circle(x + 1.5, 12 + h / 2 + 1.5, 0.55, d)
    out += line(12.5, 5.5, 19.5, 3, INK, 1.1)
    out += circle(12, 5.7, 1.6, INK)
    return out


def g_drawbars(c, d):
    out = ""
    for i, length in enumerate((12, 7, 15, 10, 5)):
        x = 5 + i * 3.3
        out += rect(x, 4, 1.4, length, c, 0.4)
        out += rect(x - 0.9, 4 + length - 0.5, 3.2, 3, c, 0.9)
        out += line(x - 0.3, 4 + length + 1, x + 1.7, 4 + length + 1, d, 0.6, "butt")
    return out


def g_pipes(c, d):
    out = ""
    tops = (10, 7, 4, 7, 10)
    for i, top in enumerate(tops):
        x = 4.2 + i * 3.3
        out += rect(x, top, 2.6, 17 - top, c, 1.3)
        out += fill(f"M{x + 0.4} {top + 4} L{x + 2.2} {top + 4} L{x + 1.3} {top + 5.6} Z", d)
    out += rect(3.5, 17, 17, 2.5, c, 0.8)
    return out


def g_accordion(c, d):
    out = rect(3.5, 5, 4, 14, c, 1)
    out += rect(16.5, 5, 4, 14, c, 1)
    for y in (7, 9.5, 12, 14.5):
        out += line(4.3, y, 6.7, y, d, 1, "butt")
    out += stroke("M7.5 5.5 L9 7.5 L10.5 5.5 L12 7.5 L13.5 5.5 L15 7.5 L16.5 5.5 "
                  "M7.5 18.5 L9 16.5 L10.5 18.5 L12 16.5 L13.5 18.5 L15 16.5 L16.5 18.5", c, 1.3)
    for x in (9, 12, 15):
        out += line(x, 7.5, x, 16.5, c, 1.1)
    return out


def g_harmonica(c, d):
    out = rect(3, 8, 18, 8, c, 1.6)
    out += rect(3, 11.2, 18, 1.6, d)
    for i in range(6):
        out += rect(4.6 + i * 2.6, 12.9, 1.6, 2, INK, 0.3)
    return out


def g_bandoneon(c, d):
    out = rect(3, 5.5, 5, 13, c, 1.5)
    out += rect(16, 5.5, 5, 13, c, 1.5)
    for cx in (4.7, 6.4):
        for cy in (8, 10.3, 12.6, 14.9):
            out += circle(cx + (0.0 if cy in (8, 12.6) else 0.3), cy, 0.7, d)
    for cx in (17.7, 19.4):
        for cy in (8, 10.3, 12.6, 14.9):
            out += circle(cx, cy, 0.7, d)
    out += stroke("M8 7 L10 9 L12 7 L14 9 L16 7 M8 17 L10 15 L12 17 L14 15 L16 17", c, 1.4)
    out += line(8.3, 12, 15.7, 12, c, 1.2)
    return out


def guitar_acoustic(c, d):
    body = circle(0, 5.5, 5, c) + circle(0, 0, 3.8, c)
    body += rect(-0.9, -11.5, 1.8, 9.5, c)
    body += rect(-1.5, -14.3, 3, 3.4, c, 0.7)
    body += circle(0, 1.8, 1.5, d)
    body += rect(-1.8, 6.6, 3.6, 1, d, 0.3)
    return body


def g_guitar(c, d):
    return group("translate(12.6 13.2) rotate(38) scale(0.78)", guitar_acoustic(c, d))


def guitar_electric(c, d, neck=10.5, head_pegs=3):
    body = fill("M-4.2 -1.5 C-5 -4.2 -3.4 -5.5 -2.2 -3.8 C-1.5 -2.8 1.2 -2.8 1.8 -4.6 "
                "C2.6 -6.5 4.5 -5.2 4.2 -2.5 C4 -0.5 5.2 1.5 5.2 3.8 C5.2 7.4 2.5 8.6 0 8.6 "
                "C-3 8.6 -5.4 7.2 -5.2 4 C-5.1 2 -3.8 0.3 -4.2 -1.5 Z", c)
    body += rect(-0.8, -4 - neck, 1.6, neck + 1, c)
    body += rect(-1.1, -6 - neck, 2.6, 3.2, c, 0.6)
    body += rect(-2.3, -0.3, 4.6, 1.1, d, 0.4)
    body += rect(-2.3, 2.4, 4.6, 1.1, d, 0.4)
    body += circle(2.8, 5.8, 0.7, d)
    return body


def g_eguitar(c, d):
    return group("translate(12.4 13.6) rotate(38) scale(0.8)", guitar_electric(c, d))


def g_overdrive(c, d):
    return (group("translate(13.6 14.2) rotate(38) scale(0.72)", guitar_electric(c, d))
            + fill("M7.5 2.5 L3.5 8.5 L6.3 8.5 L4.3 13 L9.6 6.3 L6.8 6.3 L8.8 2.5 Z", GOLD))


def g_ebass(c, d):
    body = fill("M-4.4 -0.5 C-5.2 -3.8 -3.2 -5 -2.2 -3.5 C-1.4 -2.4 1.4 -2.4 2 -4 "
                "C2.9 -5.8 4.6 -4.2 4.3 -1.6 C4.1 0.4 5 2 5 4 C5 7.2 2.4 8.4 0 8.4 "
                "C-2.8 8.4 -5.2 7.2 -5 4.2 C-4.9 2.4 -4 1 -4.4 -0.5 Z", c)
    body += rect(-0.75, -17, 1.5, 14, c)
    body += rect(-1.1, -19.5, 2.4, 3.4, c, 0.6)
    for y in (-19, -17.4):
        body += rect(1.1, y, 1.5, 0.9, c, 0.3)
    body += rect(-2.4, 0.6, 4.8, 1.3, d, 0.4)
    return group("translate(13.5 15) rotate(40) scale(0.68)", body)


def violin(c, d, bow=False, endpin=False, detail=True):
    body = fill("M0 0 C3 0 3.8 1.5 3.5 3 C3.3 4.2 2 4.8 2.2 5.6 C2.4 6.4 4.7 6.8 4.6 9 "
                "C4.5 11.3 2.5 12 0 12 C-2.5 12 -4.5 11.3 -4.6 9 C-4.7 6.8 -2.4 6.4 -2.2 5.6 "
                "C-2 4.8 -3.3 4.2 -3.5 3 C-3.8 1.5 -3 0 0 0 Z", c)
    body += rect(-0.8, -7, 1.6, 8, c)
    body += circle(0, -7.4, 1.4, c)
    if detail:
        body += rect(-0.55, -5.5, 1.1, 11, d, 0.5)
        body += stroke("M-1.9 6.5 Q-1.3 7.6 -1.9 9", d, 0.6)
        body += stroke("M1.9 6.5 Q1.3 7.6 1.9 9", d, 0.6)
        body += line(-1.5, 8.3, 1.5, 8.3, d, 0.8)
    if endpin:
        body += line(0, 12, 0, 13.6, c, 1)
    if bow:
        body = line(-6.5, 11.5, 7.5, -2.5, WHITE, 1.1) + body + line(-6.5, 11.5, 7.5, -2.5, c, 1.1)
    return body


def g_bass(c, d):
    return group("translate(12 8.3) scale(0.93 0.95)", violin(c, d, endpin=True))


def g_strings(c, d):
    return group("translate(12 7.5) rotate(-18) scale(0.88)", violin(c, d)) + \
        line(4, 19.5, 20, 4.5, c, 1.1) + circle(4, 19.5, 0.9, c)


def g_pizzicato(c, d):
    out = group("translate(11 7.6) rotate(-14) scale(0.88)", violin(c, d))
    out += stroke("M16.5 8 L19.5 6.5 M17 11 L20.5 11 M16.5 14 L19.5 15.5", c, 1.2)
    return out


def g_harp(c, d):
    out = stroke("M6 20.5 L6 5", c, 2.4)
    out += stroke("M5.5 5 C8.5 2.5 12 8 19 4.5", c, 2.2)
    out += stroke("M6.5 20 L19 5", c, 2.2)
    for x in (9, 12, 15):
        y_top = 5.5 + (x - 6) * 0.15
        y_bot = 20 - (x - 6.5) * (15 / 12.5)
        out += line(x, y_top + 0.5, x, y_bot - 0.6, c, 0.8)
    out += rect(4.5, 19.5, 5, 2, c, 0.6)
    return out


def g_timpani(c, d):
    out = fill("M4 10.5 L20 10.5 C20 16 16.5 19 12 19 C7.5 19 4 16 4 10.5 Z", c)
    out += f'<ellipse cx="12" cy="10.5" rx="8" ry="2" fill="{c}" stroke="{d}" stroke-width="0.8"/>'
    out += line(8, 18.2, 6.8, 21.3, c, 1.3)
    out += line(16, 18.2, 17.2, 21.3, c, 1.3)
    out += line(5.5, 3, 10, 8.5, INK, 1)
    out += circle(10.2, 8.6, 1.3, INK)
    out += line(18.5, 3, 14, 8.5, INK, 1)
    out += circle(13.8, 8.6, 1.3, INK)
    return out


def g_ensemble(c, d):
    back = group("translate(15.5 8.6) scale(0.72)", violin(c, d, detail=False))
    front = group("translate(8.5 9.4) scale(0.72)", violin(c, d, detail=False))
    return f'<g opacity="0.7">{back}</g>' + front


def person(cx, top, s, c):
    return circle(cx, top + 2.2 * s, 2.2 * s, c) + fill(
        f"M{cx - 4 * s} {top + 10 * s} C{cx - 4 * s} {top + 6 * s} {cx - 2 * s} {top + 5.2 * s} "
        f"{cx} {top + 5.2 * s} C{cx + 2 * s} {top + 5.2 * s} {cx + 4 * s} {top + 6 * s} "
        f"{cx + 4 * s} {top + 10 * s} Z", c)


def g_choir(c, d):
    side = f'<g opacity="0.8">{person(6.3, 6.5, 0.85, c)}{person(17.7, 6.5, 0.85, c)}</g>'
    return side + person(12, 5.5, 1.05, d) + person(12, 6.2, 1.0, c)


def g_orchhit(c, d):
    return fill(star(12, 12, 9.5, 4.2, 8, -90), c) + fill(star(12, 12, 4.2, 1.8, 8, -67.5), d)


def trumpet(c, d):
    out = rect(3.5, 11, 11.5, 2, c)
    out += fill("M14.5 11 C16.5 10.6 18.5 8.5 20.5 6.5 L20.5 17.5 C18.5 15.5 16.5 13.4 14.5 13 Z", c)
    out += rect(2, 10.4, 1.9, 3.2, c, 0.6)
    for x in (7.3, 9.5, 11.7):
        out += rect(x, 7.2, 1.5, 4, c, 0.3)
        out += rect(x - 0.4, 6.2, 2.3, 1.2, c, 0.5)
    out += stroke("M6 13 L6 15.5 Q6 16.5 7 16.5 L13 16.5 Q14 16.5 14 15.5 L14 13", c, 1.4)
    return out


def g_brass(c, d):
    return trumpet(c, d)


def g_brass_section(c, d):
    return (f'<g opacity="0.75">{group("translate(4.6 -1.5) scale(0.72)", trumpet(c, d))}</g>'
            + group("translate(1.6 8) scale(0.72)", trumpet(c, d)))


def g_sax(c, d):
    out = stroke("M5 4 C7.5 3.5 9.5 4.3 10 6.5 L10.8 15 C11.2 19.5 16.5 20.5 17.5 16 L18 11.5", c, 2.6)
    out += fill("M15.3 12 L16 8.6 L21 8.6 L20.6 12 Z", c)
    out += line(3.2, 4.4, 5.3, 4, c, 1.4)
    for y in (8, 10.5, 13):
        out += circle(10.6 + (y - 8) * 0.05, y, 0.75, d)
    return out


def g_double_reed(c, d):
    out = line(6.5, 6.5, 16.8, 16.8, c, 2.5)
    out += fill("M15.2 17.6 L17.6 15.2 L21 20.2 L20.2 21 Z", c)
    out += line(3.3, 3.3, 6.5, 6.5, c, 1.1)
    for t in (0.25, 0.45, 0.65, 0.85):
        x = 6.5 + 10.3 * t
        out += circle(x, x, 0.65, d)
    return out


def g_flute(c, d):
    out = line(3.5, 18.5, 20.5, 6.5, c, 2.3)
    out += f'<ellipse cx="6.4" cy="16.5" rx="1.5" ry="1" transform="rotate(-35 6.4 16.5)" fill="{d}"/>'
    for t in (0.42, 0.52, 0.62, 0.76, 0.86):
        x = 3.5 + 17 * t
        y = 18.5 - 12 * t
        out += circle(x, y, 0.6, d)
    return out


def g_panflute(c, d):
    out = ""
    for i in range(6):
        x = 3.6 + i * 2.9
        h = 15 - i * 1.8
        out += rect(x, 4.5, 2.3, h, c, 1.1)
        out += f'<ellipse cx="{x + 1.15}" cy="5.3" rx="0.7" ry="0.45" fill="{d}"/>'
    out += rect(3, 9.2, 18, 1.8, d, 0.4)
    return out


def g_ocarina(c, d):
    out = fill("M3.5 10.5 L8 10.5 C9.5 7 12.5 6 15.5 6.5 C19.5 7.2 21.5 10.5 20.5 14 "
               "C19.5 17.5 15.5 18.5 12 17.5 C10 17 8.5 15.5 8 14 L3.5 14 Z", c)
    for cx, cy in ((12, 10), (15, 9.2), (18, 10.3), (14, 14), (17.2, 14.6)):
        out += circle(cx, cy, 0.9, d)
    out += rect(3.5, 11.6, 3, 1.3, d, 0.4)
    return out


def g_lead(c, d):
    return stroke("M3 17 L7.5 7 L7.5 17 L12 7 L12 17 L16.5 7 L16.5 17 L21 7", c, 1.8)


def g_pad(c, d):
    w1 = "M3 12 C5.5 5 8.5 5 11 12 C13.5 19 16.5 19 19 12 L21 7.5"
    w2 = "M3 15 C5.5 9.5 8.5 9.5 11 15 C13.5 20 16.5 20 19 15 L21 11"
    return (stroke(w2, c, 1.6, extra=' opacity="0.55"')
            + stroke("M3 12 C5.5 5 8.5 5 11 12 C13.5 19 16.5 19 21 10", c, 1.8))


def g_synthfx(c, d):
    return (fill(star(10, 12.5, 7.5, 2, 4, -90), c) + fill(star(17.5, 6, 3.3, 1, 4, -90), c)
            + fill(star(17.5, 17.5, 2.5, 0.8, 4, -90), c))


def g_sitar(c, d):
    body = circle(0, 6.5, 5.2, c) + rect(-1, -12.5, 2, 15, c) + circle(0, -11.8, 2.2, c)
    for y in (-8, -5.5, -3, -0.5):
        body += line(-1, y, 1, y, d, 0.6, "butt")
    body += rect(-1.7, 7.5, 3.4, 0.9, d, 0.3)
    return group("translate(12.4 12) rotate(35) scale(0.8)", body)


def g_banjo(c, d):
    body = circle(0, 5, 5.8, c) + f'<circle cx="0" cy="5" r="4.6" fill="none" stroke="{d}" stroke-width="0.7"/>'
    body += rect(-0.85, -12, 1.7, 11.5, c)
    body += rect(-1.3, -14.5, 2.6, 3, c, 0.6)
    body += rect(-1.8, 6.2, 3.6, 0.9, d, 0.3)
    body += line(0, -0.8, 0, 6, d, 0.5)
    return group("translate(12.6 13) rotate(38) scale(0.8)", body)


def g_bagpipe(c, d):
    out = f'<ellipse cx="9" cy="15" rx="6.3" ry="5" transform="rotate(-25 9 15)" fill="{c}"/>'
    for (x1, y1, x2, y2) in ((9.5, 11, 14.5, 2.8), (12.5, 11.5, 18.5, 3.8), (14.5, 13, 21, 7.5)):
        out += line(x1, y1, x2, y2, c, 1.4, "butt")
        out += group(f"rotate({math.degrees(math.atan2(y2 - y1, x2 - x1)):.1f} {x2} {y2})",
                     rect(x2 - 1.2, y2 - 1.4, 2.4, 2.8, c, 0.6))
    out += stroke("M12.3 6 Q15 8.5 17.6 7.8 Q19.5 8.3 20 10.5", c, 0.8)
    out += line(4.5, 12, 2.5, 8, c, 1.3)
    out += line(8.2, 19.5, 7, 22.3, c, 1.8)
    return out


def g_fiddle(c, d):
    return group("translate(11.5 8) rotate(22) scale(0.85)", violin(c, d)) + \
        line(3.5, 8, 20.5, 17.5, c, 1.1) + circle(3.5, 8, 0.9, c)


def g_bell(c, d):
    out = fill("M12 3.5 C8.3 3.5 7.5 7 7.2 11 C7 13.8 6 15.2 4.5 16.8 L19.5 16.8 "
               "C18 15.2 17 13.8 16.8 11 C16.5 7 15.7 3.5 12 3.5 Z", c)
    out += circle(12, 19, 1.8, c)
    out += rect(11, 2, 2, 2, c, 0.6)
    out += line(9.5, 9, 9.5, 13, d, 0.8)
    return out


def g_speaker(c, d):
    out = fill("M4 9.5 L7.5 9.5 L12 5 L12 19 L7.5 14.5 L4 14.5 Z", c)
    out += stroke("M14.5 9 Q16 12 14.5 15", c, 1.5)
    out += stroke("M17 6.5 Q20 12 17 17.5", c, 1.5)
    return out


def drum_kit(c, d):
    out = rect(5, 11.5, 14, 7.5, c, 1.2)
    out += f'<ellipse cx="12" cy="11.5" rx="7" ry="2" fill="{c}" stroke="{d}" stroke-width="0.8"/>'
    out += stroke("M5.5 15 L8 18.5 L10.5 14.5 L13 18.5 L15.5 14.5 L18.5 18.5", d, 0.8)
    out += line(5.5, 3.5, 13.5, 9.5, INK, 1.3)
    out += line(18.5, 3.5, 10.5, 9.5, INK, 1.3)
    out += circle(5.5, 3.5, 1, INK) + circle(18.5, 3.5, 1, INK)
    return out


def g_drum(c, d):
    return drum_kit(c, d)


def eighth_note(c, x=0, y=0):
    return group(f"translate({x} {y})",
                 f'<ellipse cx="7.6" cy="16.8" rx="3.3" ry="2.5" transform="rotate(-22 7.6 16.8)" fill="{c}"/>',
                 line(10.4, 16, 10.4, 4, c, 1.5, "butt"),
                 fill("M9.7 3.4 C10.5 6.5 15 7.5 14 12.5 C13.6 10 11.8 9.1 10.4 9 Z", c))


def g_error(c, d):
    return rect(10.6, 5, 2.8, 10, c, 1.4) + circle(12, 18.2, 1.7, c)


def g_voice_user(c, d):
    return eighth_note(c, -1.5, 0) + person(17, 11, 0.62, GOLD)


def g_voice_preset(c, d):
    return eighth_note(c, -1.5, 0) + fill(star(17, 15.5, 4.2, 1.8), GOLD)


def g_voice_motif(c, d):
    return eighth_note(c, -1.5, 0) + stroke("M13.8 19 L13.8 12.5 L16.6 16 L19.4 12.5 L19.4 19", GOLD, 1.5)


def g_drum_user(c, d):
    return group("translate(-2.2 -1) scale(0.92)", drum_kit(c, d)) + person(17.8, 12, 0.62, GOLD)


def g_drum_preset(c, d):
    return group("translate(-2.2 -1) scale(0.92)", drum_kit(c, d)) + fill(star(17.8, 16.5, 4, 1.7), GOLD)


def g_noise(c, d):
    return stroke("M3 12 L4.5 8 L6 15 L7.5 5.5 L9 17 L10.5 9 L12 14.5 L13.5 6.5 L15 18 "
                  "L16.5 10 L18 13.5 L19.5 8.5 L21 12", c, 1.3)


def g_sfx_preset(c, d):
    return g_speaker(c, d) + fill(star(18.5, 5.5, 3.2, 1.2, 4, -90), c)


def g_synth_bass(c, d):
    return g_ebass(c, d) + stroke("M3 9 L5.5 4 L5.5 9 L8 4 L8 9", GOLD, 1.1)


def g_synth_brass(c, d):
    return group("translate(0 1.5)", trumpet(c, d)) + stroke("M3 6.5 L5 3 L5 6.5 L7 3 L7 6.5", GOLD, 1.1)


def g_extra(c, d):
    return (line(12, 6, 12, 18, c, 2.6) + line(6, 12, 18, 12, c, 2.6)
            + circle(5.5, 5.5, 1.2, c) + circle(18.5, 18.5, 1.2, c))


# Badge colours by family. Synthesizers and effects sit on a dark badge with a
# bright glyph so they read apart from the acoustic families.
FAMILY = {
    "piano": ("#2E5BD8", WHITE),
    "chrom": ("#00838F", WHITE),
    "organ": ("#8E44AD", WHITE),
    "guitar": ("#E67E22", WHITE),
    "bass": ("#7B4A24", WHITE),
    "strings": ("#B2223C", WHITE),
    "ensemble": ("#D63384", WHITE),
    "brass": ("#B8860B", WHITE),
    "reed": ("#1E9E57", WHITE),
    "pipe": ("#2795CF", WHITE),
    "lead": ("#27313F", "#FF5CA8"),
    "pad": ("#27313F", "#B59CFF"),
    "sfxsynth": ("#27313F", "#4DE1F0"),
    "ethnic": ("#7D7A12", WHITE),
    "perc": ("#5F7482", WHITE),
    "sfx": ("#27313F", GOLD),
    "drum": ("#E0452B", WHITE),
    "voice": ("#34495E", WHITE),
    "user": ("#178A75", WHITE),
}

# name: (family, glyph, badge shape). The instrument's preset categories (PR...)
# use a round badge, the General MIDI families a rounded square.
CATEGORIES = {
    "GM000": ("piano", g_piano), "GM004": ("piano", g_epiano), "GM006": ("piano", g_harpsichord),
    "GM008": ("chrom", g_mallets),
    "GM016": ("organ", g_drawbars), "GM019": ("organ", g_pipes), "GM021": ("organ", g_accordion),
    "GM022": ("organ", g_harmonica), "GM023": ("organ", g_bandoneon),
    "GM024": ("guitar", g_guitar), "GM026": ("guitar", g_eguitar), "GM029": ("guitar", g_overdrive),
    "GM032": ("bass", g_bass), "GM033": ("bass", g_ebass),
    "GM040": ("strings", g_strings), "GM045": ("strings", g_pizzicato), "GM046": ("strings", g_harp),
    "GM047": ("strings", g_timpani),
    "GM048": ("ensemble", g_ensemble), "GM052": ("ensemble", g_choir), "GM055": ("ensemble", g_orchhit),
    "GM056": ("brass", g_brass), "GM061": ("brass", g_brass_section),
    "GM064": ("reed", g_sax), "GM068": ("reed", g_double_reed),
    "GM072": ("pipe", g_flute), "GM075": ("pipe", g_panflute), "GM079": ("pipe", g_ocarina),
    "GM080": ("lead", g_lead), "GM088": ("pad", g_pad), "GM096": ("sfxsynth", g_synthfx),
    "GM104": ("ethnic", g_sitar), "GM105": ("ethnic", g_banjo), "GM109": ("ethnic", g_bagpipe),
    "GM110": ("ethnic", g_fiddle),
    "GM112": ("perc", g_bell), "GM120": ("sfx", g_speaker),
    "DRUM": ("drum", g_drum),
    "VOICEM": ("voice", g_voice_motif), "VOICER": ("voice", g_voice_preset),
    "VOICEU": ("user", g_voice_user), "USRDRM": ("user", g_drum_user), "PRDRM": ("drum", g_drum_preset),
    "PR001": ("piano", g_piano), "PR005": ("piano", g_epiano), "PR011": ("chrom", g_mallets),
    "PR017": ("organ", g_drawbars), "PR022": ("organ", g_accordion), "PR023": ("organ", g_harmonica),
    "PR025": ("guitar", g_guitar), "PR028": ("guitar", g_eguitar), "PR031": ("guitar", g_overdrive),
    "PR034": ("bass", g_ebass), "PR039": ("bass", g_synth_bass),
    "PR049": ("strings", g_ensemble), "PR053": ("ensemble", g_choir), "PR056": ("ensemble", g_orchhit),
    "PR062": ("brass", g_brass_section), "PR063": ("brass", g_synth_brass),
    "PR067": ("reed", g_sax), "PR072": ("reed", g_double_reed), "PR074": ("pipe", g_flute),
    "PR082": ("lead", g_lead), "PR089": ("pad", g_pad), "PR097": ("sfxsynth", g_synthfx),
    "PR105": ("ethnic", g_sitar), "PR106": ("ethnic", g_banjo), "PR119": ("drum", g_drum),
    "PR128": ("sfx", g_speaker), "PR129": ("voice", g_extra),
    "PRNFX": ("sfx", g_noise), "PRSFX": ("sfx", g_sfx_preset),
}


def category_icon(name):
    if name == "BLAD":
        body = (rect(1.5, 1.5, 21, 21, WHITE, 5, ' stroke="#D32F2F" stroke-width="1.6"')
                + g_error("#D32F2F", WHITE))
        return svg(24, 24, body, name)
    family, glyph = CATEGORIES[name]
    bg, fg = FAMILY[family]
    edge = darker(bg)
    if name.startswith("PR") and name != "PRDRM":
        badge = circle(12, 12, 11, bg, f' stroke="{edge}" stroke-width="1"')
    else:
        badge = rect(1.5, 1.5, 21, 21, bg, 5, f' stroke="{edge}" stroke-width="1"')
    return svg(24, 24, badge + glyph(fg, darker(bg, 0.8) if fg == WHITE else bg), name)


# ---------------------------------------------------------------------------
# Transport (32 x 32): a round button with a white symbol.

GREEN = "#21A35B"
BLUE = "#2F74D8"
AMBER = "#E8920C"
RED = "#D93A3A"
SLATE = "#3A4A5E"


def transport(color, symbol, name):
    body = (f'<circle cx="16" cy="16" r="14.5" fill="{color}" stroke="{darker(color)}" stroke-width="1"/>'
            f'<path d="M5 13 A11.5 11.5 0 0 1 27 13" fill="none" stroke="{WHITE}" stroke-width="1.2" '
            f'stroke-opacity="0.22" stroke-linecap="round"/>' + symbol)
    return svg(32, 32, body, name)


TRANSPORT = {
    "PlayImg": (GREEN, fill("M12.5 9.5 Q12.5 8.2 13.7 8.8 L23.2 15 Q24.2 16 23.2 17 L13.7 23.2 Q12.5 23.8 12.5 22.5 Z", WHITE)),
    "PauseOnImg": (BLUE, rect(10.5, 9.5, 4, 13, WHITE, 1.2) + rect(17.5, 9.5, 4, 13, WHITE, 1.2)),
    "PauseOfImg": (AMBER, rect(8, 10, 3.2, 12, WHITE, 1) + rect(12.6, 10, 3.2, 12, WHITE, 1)
                   + fill("M18.5 10.5 Q18.5 9.5 19.4 10 L25.2 15.2 Q26 16 25.2 16.8 L19.4 22 Q18.5 22.5 18.5 21.5 Z", WHITE)),
    "StopBtn": (RED, rect(10.5, 10.5, 11, 11, WHITE, 1.8)),
    "FastBtn": (SLATE, fill("M7.5 10.3 Q7.5 9.3 8.4 9.9 L15.5 15.2 Q16.3 16 15.5 16.8 L8.4 22.1 Q7.5 22.7 7.5 21.7 Z", WHITE)
                + fill("M15.8 10.3 Q15.8 9.3 16.7 9.9 L23.8 15.2 Q24.6 16 23.8 16.8 L16.7 22.1 Q15.8 22.7 15.8 21.7 Z", WHITE)),
    "JumpBtn": (SLATE, group("translate(32 0) scale(-1 1)",
                             stroke("M21.8 11.5 A7.5 7.5 0 1 0 23.2 18", WHITE, 2.6),
                             fill("M18.2 8.2 L24.8 7.2 L23.6 13.8 Z", WHITE))),
    "QPlayBtn": (GREEN, rect(8.5, 8.5, 2.6, 15, WHITE, 1)
                 + fill("M14 10 Q14 8.8 15.1 9.4 L23.2 15 Q24.2 16 23.2 17 L15.1 22.6 Q14 23.2 14 22 Z", WHITE)),
    "SkokBtn": (SLATE, rect(21.6, 8.5, 2.6, 15, WHITE, 1)
                + stroke("M7.5 20.5 C8.5 12 15 10.5 18.3 14.8", WHITE, 2.4)
                + fill("M14.6 16.2 L20.4 18.7 L20 12.3 Z", WHITE)),
}


# ---------------------------------------------------------------------------
# Tool bars (24 x 24): flat coloured pictures without a badge.

def tb_open():
    return (fill("M2.5 6 Q2.5 4.5 4 4.5 L9 4.5 L11 6.5 L19 6.5 Q20.5 6.5 20.5 8 L20.5 10 L2.5 10 Z", "#C98A12")
            + rect(2.5, 8, 18, 11.5, "#C98A12", 1.2)
            + fill("M5.2 11 L22.6 11 Q23.6 11 23.3 12 L21 19 Q20.6 20 19.6 20 L2.8 20 Q1.8 20 2.1 19 L4.2 12 Q4.5 11 5.2 11 Z", "#F4B63F"))


def tb_save():
    return (fill("M3 4.5 Q3 3 4.5 3 L17 3 L21 7 L21 19.5 Q21 21 19.5 21 L4.5 21 Q3 21 3 19.5 Z", "#2F66D0")
            + rect(6.5, 3, 9, 6, "#DCE6F7", 0.6) + rect(12, 4, 2.2, 4, "#2F66D0", 0.4)
            + rect(6, 12.5, 12, 8.5, WHITE, 1)
            + line(8, 15.2, 16, 15.2, "#9FB3D9", 1.1) + line(8, 18, 14, 18, "#9FB3D9", 1.1))


def tb_validate():
    return (line(3.5, 20.5, 14, 10, INK, 2.6)
            + line(12.2, 11.8, 14.6, 9.4, "#F4B63F", 2.8)
            + fill(star(17, 7, 4.4, 1.6, 4, -90), "#F4B63F")
            + fill(star(8.5, 5.5, 2.4, 0.9, 4, -90), "#F4B63F")
            + circle(18, 18, 5, "#21A35B")
            + stroke("M15.6 18.1 L17.3 19.8 L20.5 16.3", WHITE, 1.6))


def tb_revoice():
    p = "#8E44AD"
    return (stroke("M19.3 9 A8 8 0 0 0 5 8.5", p, 2.2) + fill("M2.6 5.2 L3.4 11.2 L8.4 8.2 Z", p)
            + stroke("M4.7 15 A8 8 0 0 0 19 15.5", p, 2.2) + fill("M21.4 18.8 L20.6 12.8 L15.6 15.8 Z", p)
            + f'<ellipse cx="10.6" cy="15.1" rx="2.2" ry="1.7" transform="rotate(-20 10.6 15.1)" fill="{INK}"/>'
            + line(12.4, 14.6, 12.4, 7, INK, 1.3, "butt")
            + fill("M11.8 6.5 C12.5 8.6 15.5 9.1 14.8 12.2 C14.5 10.6 13.3 10 12.4 9.9 Z", INK))


def tb_channels():
    out = ""
    colours = ("#E0452B", "#2E5BD8", "#21A35B", "#E8920C")
    lengths = (16, 11, 14, 8)
    for i, (col, length) in enumerate(zip(colours, lengths)):
        y = 3.2 + i * 4.6
        out += rect(2.5, y, 3.4, 3.4, col, 0.9)
        out += rect(7, y + 0.5, length - 2, 2.4, lighter(col, 0.15), 1.2)
    out += fill("M17.5 15 L22 17.8 L17.5 20.6 Z", INK)
    out += stroke("M13.5 12 Q17 12.5 18 16", INK, 1.3)
    return out


def tb_mixer():
    out = rect(2, 2.5, 20, 19, "#3A4A5E", 2.5)
    for i, knob in enumerate((13, 7.5, 10.5, 15)):
        x = 5.3 + i * 4.5
        out += rect(x - 0.5, 5, 1, 14, "#1B2430", 0.5)
        out += rect(x - 1.8, knob - 1.2, 3.6, 2.4, ("#4DE1F0", "#FF5CA8", "#FFD54F", "#7CE38B")[i], 0.6)
    return out


def tb_multiedit():
    out = rect(2, 3, 20, 18, WHITE, 2, ' stroke="#3A4A5E" stroke-width="1.2"')
    out += rect(2.6, 3.6, 4.4, 16.8, "#E3E8EF", 1.2)
    for y in (6.5, 10.5, 14.5, 17.8):
        out += rect(2.6, y, 2.6, 1.6, INK, 0.3)
    for y in (7.5, 12, 16.5):
        out += line(7.5, y, 21.4, y, "#D5DCE6", 0.5)
    out += rect(8.5, 6.2, 5, 2.4, "#2E5BD8", 1)
    out += rect(12.5, 10.6, 6, 2.4, "#E67E22", 1)
    out += rect(9.5, 14.8, 4, 2.4, "#21A35B", 1)
    out += rect(16, 16.8, 4.5, 2.4, "#2E5BD8", 1)
    return out


def mark_text(color=INK):
    return stroke("M2.8 17 L7.8 3.5 L12.8 17 M4.8 12 L10.8 12", color, 2.3)


def mark_chord(color="#8E44AD"):
    return (stroke("M11.2 5.3 A5 5.6 0 1 0 11.2 14.7", color, 2.3)
            + stroke("M13.2 3.2 L17.6 3.2 L15 9.5", color, 1.6))


def badge_copy():
    return (rect(13.3, 11.3, 7, 8, WHITE, 1, ' stroke="#2F74D8" stroke-width="1.4"')
            + rect(16.3, 14.3, 7, 8, WHITE, 1, ' stroke="#2F74D8" stroke-width="1.4"'))


def badge_shift():
    return (rect(11.5, 14, 12, 8.5, "#E8920C", 2.5)
            + line(14, 18.25, 21, 18.25, WHITE, 1.5)
            + fill("M13 18.25 L15.6 15.8 L15.6 20.7 Z", WHITE) + fill("M22 18.25 L19.4 15.8 L19.4 20.7 Z", WHITE))


def badge_delete():
    return (circle(17.5, 17.5, 5.5, "#D93A3A")
            + line(15.2, 15.2, 19.8, 19.8, WHITE, 1.6) + line(19.8, 15.2, 15.2, 19.8, WHITE, 1.6))


def tb_insert_text():
    out = ""
    for i, (x, w, col) in enumerate(((2.5, 5, "#E8920C"), (8.5, 4, "#E8920C"), (13.5, 6, "#9AA6B5"))):
        out += rect(x, 4, w, 3.2, col, 1.2)
    out += line(2.5, 11.5, 21.5, 11.5, "#9AA6B5", 1)
    for x in (2.5, 7.25, 12, 16.75, 21.5):
        out += line(x, 10, x, 13, "#9AA6B5", 1)
    out += stroke("M11 8 L11 11", INK, 1.3)
    out += circle(17.5, 17.5, 5.5, "#21A35B")
    out += line(17.5, 14.5, 17.5, 20.5, WHITE, 1.8) + line(14.5, 17.5, 20.5, 17.5, WHITE, 1.8)
    return out


def tb_open_text():
    return (fill("M5 2.5 L14 2.5 L19 7.5 L19 20 Q19 21.5 17.5 21.5 L5 21.5 Q3.5 21.5 3.5 20 L3.5 4 Q3.5 2.5 5 2.5 Z",
                 WHITE, ' stroke="#3A4A5E" stroke-width="1.2"')
            + fill("M14 2.5 L14 7.5 L19 7.5 Z", "#C9D2DD")
            + line(6.5, 11, 15.5, 11, "#9AA6B5", 1.2) + line(6.5, 14, 13.5, 14, "#9AA6B5", 1.2)
            + line(6.5, 17, 15, 17, "#9AA6B5", 1.2)
            + fill("M12.5 13 L16 13 L17.2 14.2 L22 14.2 L22 21.5 L12.5 21.5 Z", "#C98A12")
            + fill("M14 16 L23.4 16 L21.8 21.5 L12.4 21.5 Z", "#F4B63F"))


def tb_undo():
    b = "#2F74D8"
    return stroke("M7.5 9.5 L16 9.5 A5 5 0 0 1 16 19.5 L9 19.5", b, 2.6) + fill("M2.5 9.5 L9 4.3 L9 14.7 Z", b)


TOOLBAR = {
    "OtwrzBtn": tb_open, "ZapiszBtn": tb_save, "OptiBtn": tb_validate, "SuperRevBtn": tb_revoice,
    "MgrSciezekBtn": tb_channels, "MikserBtn": tb_mixer, "MultiEditBtn": tb_multiedit,
    "WstawTxtBtn": tb_insert_text, "OpenBtn": tb_open_text,
    "CopyBtn": lambda: mark_text() + badge_copy(),
    "ShiftBtn": lambda: mark_text() + badge_shift(),
    "UsunBtn": lambda: mark_text() + badge_delete(),
    "CChordBtn": lambda: mark_chord() + badge_copy(),
    "SChordBtn": lambda: mark_chord() + badge_shift(),
    "UChordBtn": lambda: mark_chord() + badge_delete(),
    "CofnijBtn": tb_undo,
}


# ---------------------------------------------------------------------------
# Singles: the roll's note marker, the crosshair cursor, the logo, the app icon.

def nuta():
    # Drawn on the roll's grey (128,128,128): a yellow head with a dark rim.
    return svg(10, 10, '<ellipse cx="5" cy="5" rx="4.2" ry="3.1" transform="rotate(-25 5 5)" '
               f'fill="#FFD23F" stroke="{INK}" stroke-width="1"/>'
               '<ellipse cx="3.9" cy="4.1" rx="1.3" ry="0.7" transform="rotate(-25 3.9 4.1)" '
               'fill="#FFFFFF" fill-opacity="0.7"/>', "NUTA")


def plusik():
    # Hot spot at (16,16): the lines leave a small gap there so the point stays visible.
    dark = ""
    light = ""
    for x, y, w, h in ((15, 2, 2, 11), (15, 19, 2, 11), (2, 15, 11, 2), (19, 15, 11, 2)):
        dark += rect(x - 1, y - 1, w + 2, h + 2, INK, 1)
        light += rect(x, y, w, h, WHITE)
    return svg(32, 32, dark + light + rect(15, 15, 2, 2, "#E0452B"), "PLUSIK")


# The wordmark "Sonaro", geometric letters of one stroke width; baseline y 0,
# x-height 20, cap height 28.
def wordmark(color, width=5.2):
    letters = []
    x = 0.0
    # S
    letters.append(f"M{x + 16} {-22.5} C{x + 13} {-27.5} {x + 2} {-28} {x + 2} {-21} "
                   f"C{x + 2} {-14} {x + 17} {-15.5} {x + 17} {-7} "
                   f"C{x + 17} {1} {x + 4} {0.5} {x + 1} {-4.5}")
    x += 23
    # o
    letters.append(f"M{x + 10} {-20} A10 10 0 1 1 {x + 9.99} {-20} Z")
    x += 25
    # n
    letters.append(f"M{x} {0} L{x} {-20} M{x} {-11} C{x} {-23} {x + 17} {-23} {x + 17} {-11} L{x + 17} {0}")
    x += 24.5
    # a (one storey)
    letters.append(f"M{x + 10} {-20} A10 10 0 1 0 {x + 10.01} {-20} Z M{x + 20} {-20} L{x + 20} {0}")
    x += 27.5
    # r
    letters.append(f"M{x} {0} L{x} {-20} M{x} {-10} C{x} {-18} {x + 5} {-21} {x + 11} {-20}")
    x += 16
    # o
    letters.append(f"M{x + 10} {-20} A10 10 0 1 1 {x + 9.99} {-20} Z")
    x += 20
    return " ".join(letters), x


def player_logo():
    w, h = 420, 56
    word, word_w = wordmark(WHITE)
    defs = ('<defs>'
            '<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#26324A"/><stop offset="1" stop-color="#131A27"/></linearGradient>'
            '<linearGradient id="word" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#C9D6EE"/></linearGradient>'
            '<linearGradient id="glow" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="#FF9F43"/><stop offset="1" stop-color="#FF5CA8"/></linearGradient>'
            '</defs>')
    body = defs + rect(0, 0, w, h, "url(#bg)")
    body += line(0, 0.5, w, 0.5, "#3C4A66", 1, "butt")
    # A calm equaliser in the right part, under the instrument's name.
    bars = ""
    for i in range(26):
        x = 300 + i * 4.6
        hh = 6 + 12 * abs(math.sin(i * 0.73) * math.cos(i * 0.29))
        bars += rect(round(x, 1), round(h - 6 - hh, 1), 2.6, round(hh, 1), "#3A4A66", 1)
    body += bars
    # The mark: two beamed notes over a karaoke line.
    mark = (f'<ellipse cx="10" cy="35" rx="6.2" ry="4.6" transform="rotate(-22 10 35)" fill="url(#glow)"/>'
            f'<ellipse cx="30" cy="31" rx="6.2" ry="4.6" transform="rotate(-22 30 31)" fill="url(#glow)"/>'
            + rect(14.6, 12, 2.6, 23, "#FF9F43") + rect(34.6, 8, 2.6, 23, "#FF5CA8")
            + fill("M14.6 12 L37.2 8 L37.2 14 L14.6 18 Z", "url(#glow)"))
    body += group("translate(14 4)", mark)
    body += rect(14, 47, 44, 3, "url(#glow)", 1.5)
    body += group("translate(74 40)",
                  stroke(word, "url(#word)", 5.2))
    body += rect(74, 47, word_w, 1.4, "#3C4A66", 0.7)
    return svg(w, h, body, "PLAYER")


def app_icon():
    defs = ('<defs>'
            '<linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#2B3A5C"/><stop offset="1" stop-color="#151B2B"/></linearGradient>'
            '<linearGradient id="glow" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#FFB347"/><stop offset="1" stop-color="#FF4F9A"/></linearGradient>'
            '</defs>')
    body = defs + rect(8, 8, 240, 240, "url(#bg)", 52)
    body += rect(8.5, 8.5, 239, 239, "none", 51.5, ' stroke="#FFFFFF" stroke-opacity="0.12" stroke-width="1"')
    # Beamed notes.
    body += f'<ellipse cx="86" cy="150" rx="26" ry="19" transform="rotate(-22 86 150)" fill="url(#glow)"/>'
    body += f'<ellipse cx="172" cy="130" rx="26" ry="19" transform="rotate(-22 172 130)" fill="url(#glow)"/>'
    body += rect(100, 62, 11, 88, "#FFA048")
    body += rect(186, 44, 11, 86, "#FF6A85")
    body += fill("M100 62 L197 44 L197 70 L100 88 Z", "url(#glow)")
    # Karaoke lines: the sung part lit.
    body += rect(48, 190, 160, 12, "#FFFFFF", 6, ' fill-opacity="0.22"')
    body += rect(48, 190, 92, 12, "url(#glow)", 6)
    body += rect(72, 214, 112, 10, "#FFFFFF", 5, ' fill-opacity="0.16"')
    return svg(256, 256, body, "Sonaro")


# ---------------------------------------------------------------------------

def all_pictures():
    pics = {}
    for name, (color, symbol) in TRANSPORT.items():
        pics[name] = transport(color, symbol, name)
    for name, make in TOOLBAR.items():
        pics[name] = svg(24, 24, make(), name)
    pics["NUTA"] = nuta()
    pics["PLUSIK"] = plusik()
    pics["PLAYER"] = player_logo()
    for name in list(CATEGORIES) + ["BLAD"]:
        pics[name] = category_icon(name)
    pics["sonaro"] = app_icon()
    return pics


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "pictures")
    os.makedirs(out, exist_ok=True)
    pics = all_pictures()
    for name, text in pics.items():
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/pictures">']
    for name in sorted(pics):
        qrc.append(f'    <file alias="{name}">{name}.svg</file>')
    qrc += ['</qresource>', '</RCC>', '']
    with open(os.path.join(out, "pictures.qrc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(qrc))
    print(f"{len(pics)} pictures written to {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
