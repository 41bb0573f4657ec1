#!/usr/bin/python3
"""Writes resources/fonts/QuorvelSymbols.ttf: the app's own gear (U+2699) for the settings button.

The gear is drawn here rather than taken from whatever font the desktop falls back to: it looks
the same on every machine, shows on one that has no font with a gear, and spares the app a whole
fallback font loaded all day for one symbol. Its advance matches the common desktop fallback's
gear, so the button keeps its size, and its line metrics are those of the usual interface font, so
the button keeps its height.

Needs python3-fonttools (Debian); the output is committed, the build does not run this.
    /usr/bin/python3 scripts/make_symbol_font.py resources/fonts/QuorvelSymbols.ttf
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 2048
ADVANCE = 1836            # the button measures this advance, as it did for the fallback's gear
CX, CY = 918, 726         # the centre of the gear
TEETH = 8
R_TIP, R_ROOT, R_HOLE = 760, 600, 330
TIP_HALF, ROOT_HALF = math.radians(10.5), math.radians(15.5)  # half widths of a tooth, as angles
ARC_STEP = math.radians(4)


def point(radius, angle):
    return (round(CX + radius * math.cos(angle)), round(CY + radius * math.sin(angle)))


def gear(pen):
    # The outline runs clockwise (angles falling), the hole counter-clockwise: TrueType fills
    # the outline and leaves the hole.
    pitch = 2 * math.pi / TEETH
    points = []
    for i in range(TEETH):
        centre = math.pi / 2 - i * pitch  # a tooth straight up
        points.append(point(R_ROOT, centre + ROOT_HALF))
        points.append(point(R_TIP, centre + TIP_HALF))
        points.append(point(R_TIP, centre - TIP_HALF))
        points.append(point(R_ROOT, centre - ROOT_HALF))
        # The rim between this tooth and the next.
        start, end = centre - ROOT_HALF, centre - pitch + ROOT_HALF
        steps = max(1, round((start - end) / ARC_STEP))
        for s in range(1, steps):
            points.append(point(R_ROOT, start - (start - end) * s / steps))
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()
    hole = [point(R_HOLE, 2 * math.pi * s / 48) for s in range(48)]
    pen.moveTo(hole[0])
    for p in hole[1:]:
        pen.lineTo(p)
    pen.closePath()


def main(out):
    builder = FontBuilder(UPM, isTTF=True)
    builder.setupGlyphOrder([".notdef", "gear"])
    builder.setupCharacterMap({0x2699: "gear"})
    empty = TTGlyphPen(None).glyph()
    pen = TTGlyphPen(None)
    gear(pen)
    builder.setupGlyf({".notdef": empty, "gear": pen.glyph()})
    builder.setupHorizontalMetrics({".notdef": (0, 0), "gear": (ADVANCE, CX - R_TIP)})
    ascent, descent = round(1.069 * UPM), round(-0.293 * UPM)
    builder.setupHorizontalHeader(ascent=ascent, descent=descent)
    builder.setupNameTable({"familyName": "Quorvel Symbols", "styleName": "Bold"})
    builder.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, sTypoLineGap=0,
                     usWinAscent=ascent, usWinDescent=-descent, usWeightClass=700,
                     fsSelection=0x20)
    builder.setupPost()
    builder.font["head"].macStyle = 0x01
    # A fixed date keeps the file the same each time it is made.
    builder.font["head"].created = builder.font["head"].modified = 3_850_000_000
    builder.save(out)


if __name__ == "__main__":
    main(sys.argv[1])
