#pragma once

// How tall and how wide the boxes around a text selection are drawn.

namespace tk {

enum class BoxHeightStyle {
    // As tall as the glyphs of each run.
    tight,
    // As tall as the tallest run of the line.
    max,
    // The line's full height, the line spacing split above and below.
    includeLineSpacingMiddle,
    // The line's full height, the line spacing above the glyphs.
    includeLineSpacingTop,
    // The line's full height, the line spacing below the glyphs.
    includeLineSpacingBottom,
    // The height of the paragraph's strut.
    strut
};

enum class BoxWidthStyle {
    // As wide as the selected glyphs.
    tight,
    // Selected line ends extend to the paragraph's width.
    max
};

} // namespace tk
