#pragma once

// Cuts font files down to what a page can show, in-process with HarfBuzz's subsetter: a text font
// to one Unicode chunk (so a browser loads only the chunks its text needs), an icon font to the
// ligatures of the icon names a page uses. The cut keeps the file's format (TrueType or CFF
// outlines in an sfnt), so the "format()" of its "@font-face" rule stays true.
//
// Pure functions over bytes; safe to call from any thread.

#include "base/result.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

using CodePointRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Fonts larger than this are served whole, never cut.
inline constexpr qsizetype kMaxCutFontBytes = qsizetype(32) << 20;
// Icon names past this many on one page give the whole icon font.
inline constexpr qsizetype kMaxCutIconNames = 4096;

struct FontChunkCut {
    QByteArray bytes;
    // The code points of the chunk that the font maps, as sorted inclusive ranges.
    CodePointRanges covered;
};

// The font cut to the code points of `ranges` that it maps; none when it maps none of them.
// Fails when the bytes are no font HarfBuzz can read or the cut fails.
[[nodiscard]] Result<std::optional<FontChunkCut>> cutFontToRanges(const QByteArray& font,
                                                                  const CodePointRanges& ranges);

// Whether the font maps any code point of `ranges`. Fails when the bytes are no font HarfBuzz can
// read. Cheaper than a cut: it reads the character map only.
[[nodiscard]] Result<bool> fontMapsAnyOf(const QByteArray& font, const CodePointRanges& ranges);

// The icon font cut to the glyphs that the names form as ligatures (with the "liga" and "rlig"
// features), together with the letters that spell them. Names the font has no ligature for are
// left out. Fails when the bytes are no font, none of the names is a ligature of it, there are
// more than kMaxCutIconNames names, or the cut fails: the caller then serves the whole font.
[[nodiscard]] Result<QByteArray> cutIconFont(const QByteArray& font, const QStringList& names);

} // namespace quorl
