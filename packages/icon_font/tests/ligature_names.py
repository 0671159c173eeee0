# The ligature names of an icon font as fontTools reads them, one a line, in the font's order: the
# reference the C++ reader is checked against. A glyph several characters map to reads as the
# smallest of its lower-case letters, digits and "_", else its smallest character.
import sys

from fontTools.ttLib import TTFont


def is_name_character(code):
    c = chr(code)
    return "a" <= c <= "z" or "0" <= c <= "9" or c == "_"


font = TTFont(sys.argv[1])
letters = {}
for code in sorted(font.getBestCmap()):
    glyph = font.getBestCmap()[code]
    if glyph not in letters or (not is_name_character(letters[glyph]) and is_name_character(code)):
        letters[glyph] = code

names, seen = [], set()
for lookup in font["GSUB"].table.LookupList.Lookup:
    for subtable in lookup.SubTable:
        if lookup.LookupType == 7:
            if subtable.ExtensionLookupType != 4:
                continue
            subtable = subtable.ExtSubTable
        elif lookup.LookupType != 4:
            continue
        for first, ligatures in subtable.ligatures.items():
            for ligature in ligatures:
                glyphs = [first] + list(ligature.Component)
                if not all(g in letters for g in glyphs):
                    continue
                name = "".join(chr(letters[g]) for g in glyphs)
                if name not in seen:
                    seen.add(name)
                    names.append(name)
sys.stdout.write("".join(n + "\n" for n in names))
