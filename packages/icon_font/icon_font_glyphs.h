#pragma once

// IconFontGlyphs: what an icon font offers by name. Icon fonts such as Material Icons draw an
// icon for a word: their GSUB table holds ligature substitutions (lookup type 4, also wrapped in
// type 7 extensions) from the glyphs of the letters of "arrow_back" to the icon's glyph. The
// names are those words, spelled back through the character map.
//
// The bytes are untrusted: every GSUB offset and count is checked before it is read, and the work
// is bounded; a damaged font gives fewer names or none, never a fault. Pure; thread-safe.

#include <QByteArrayView>
#include <QStringList>

namespace quorl {

class IconFontGlyphs {
public:
    // The ligature names in the font's order (lookups, subtables, first glyphs by coverage,
    // ligatures), each once; empty when the font has no GSUB or character map, the map is empty,
    // or the file cannot be read. A glyph that several characters map to reads as the smallest
    // of its lower-case letters, digits and "_", else its smallest character.
    [[nodiscard]] static QStringList ligatureNames(QByteArrayView bytes);
};

} // namespace quorl
