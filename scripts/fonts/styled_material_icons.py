#!/usr/bin/python3
"""Builds the styled "Material Icons" font: one font whose ligatures name an icon and a style.

    styled_material_icons.py BASELINE.ttf OUTLINED.woff2 ROUND.woff2 SHARP.woff2 OUT.ttf

The baseline font (Debian's regular Material icon font) keeps its glyphs and its plain ligatures
("home"); every icon also gets "home_baseline", "home_outlined", "home_rounded" and "home_sharp". The outlined, round and sharp fonts (CFF outlines) are converted to quadratic
TrueType outlines. An icon that a style does not have falls back to its baseline glyph; an icon
only a style has is added in the styles that have it. Uses fontTools (and brotli for WOFF2).
"""

import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

STYLES = (("outlined", 1), ("rounded", 2), ("sharp", 3))
# Its own family name, so it never competes with the system's "Material Icons" font; the view
# toolkit draws "Material Icons" in it when it is there.
FAMILY = "Quorl Material Icons"
# Largest distance of the quadratic outline from the cubic, in font units (512 per em).
CU2QU_MAX_ERR = 0.5


def ligatures(font):
    """Maps each ligature text of the font's GSUB to its glyph name."""
    names = {glyph: chr(code) for code, glyph in font.getBestCmap().items()}
    found = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        if lookup.LookupType != 4:
            continue
        for subtable in lookup.SubTable:
            for first, entries in subtable.ligatures.items():
                for entry in entries:
                    parts = [first] + list(entry.Component)
                    if all(part in names for part in parts):
                        text = "".join(names[part] for part in parts)
                        found.setdefault(text, entry.LigGlyph)
    return found


def copy_glyph(source, glyph_name, target, new_name):
    """Draws a glyph of `source` (any outline format) into `target`'s glyf table."""
    glyph_set = source.getGlyphSet()
    pen = TTGlyphPen(None)
    glyph_set[glyph_name].draw(Cu2QuPen(pen, CU2QU_MAX_ERR, reverse_direction=True))
    target["glyf"][new_name] = pen.glyph()
    advance, _ = source["hmtx"][glyph_name]
    glyph = target["glyf"][new_name]
    glyph.recalcBounds(target["glyf"])
    target["hmtx"][new_name] = (advance, getattr(glyph, "xMin", 0))


def feature_glyphs(text, cmap):
    return " ".join("\\" + cmap[ord(c)] for c in text)


def rename(font):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(FAMILY.replace(" ", ""), 6, record.platformID, record.platEncID,
                          record.langID)


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    base = TTFont(argv[1])
    styled = [TTFont(path) for path in argv[2:5]]
    cmap = base.getBestCmap()

    base_ligatures = ligatures(base)
    glyph_order = list(base.getGlyphOrder())
    # name -> [baseline, outlined, rounded, sharp] glyph names (None where missing)
    icons = {name: [glyph, None, None, None] for name, glyph in base_ligatures.items()}
    for (style, slot), font in zip(STYLES, styled):
        for name, glyph in ligatures(font).items():
            new_name = "%s.%s" % (glyph, style)
            if new_name in base["glyf"].glyphs:
                continue
            copy_glyph(font, glyph, base, new_name)
            glyph_order.append(new_name)
            icons.setdefault(name, [None, None, None, None])[slot] = new_name
    base.setGlyphOrder(glyph_order)
    base["maxp"].numGlyphs = len(glyph_order)
    if "post" in base:
        base["post"].formatType = 2.0
        base["post"].extraNames = []
        base["post"].mapping = {}

    # One lookup per suffix, then the plain names: a lookup cannot hold every rule (its offsets
    # overflow), and running the styled ones first keeps "home" from cutting "home_sharp" short.
    groups = {suffix: [] for suffix in ("baseline", "outlined", "rounded", "sharp", "")}
    for name, glyphs in icons.items():
        if any(ord(c) not in cmap for c in name + "_"):
            continue
        if glyphs[0]:
            groups[""].append((name, glyphs[0]))
        for (style, slot) in (("baseline", 0),) + STYLES:
            # A style without its own glyph falls back to the baseline one.
            glyph = glyphs[slot] or glyphs[0]
            if glyph:
                groups[style].append(("%s_%s" % (name, style), glyph))
    fea = "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
    for suffix, rules in groups.items():
        # Longer texts first, so a name is never cut short by a shorter one it starts with.
        rules.sort(key=lambda rule: (-len(rule[0]), rule[0]))
        body = "\n".join(
            "  sub %s by \\%s;" % (feature_glyphs(text, cmap), glyph) for text, glyph in rules)
        fea += "lookup icons_%s {\n%s\n} icons_%s;\n" % (suffix or "plain", body,
                                                       suffix or "plain")
    for tag in ("liga", "rlig"):
        fea += "feature %s {\n%s\n} %s;\n" % (
            tag, "\n".join("  lookup icons_%s;" % (s or "plain") for s in groups), tag)
    for table in ("GSUB", "GDEF"):
        if table in base:
            del base[table]
    addOpenTypeFeaturesFromString(base, fea)
    rename(base)
    base.save(argv[5])


if __name__ == "__main__":
    main(sys.argv)
