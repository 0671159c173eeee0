#pragma once

// How selected text and the caret are painted over a laid-out paragraph; shared by selectable
// text and editable text, so both look the same.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/text/text_box_styles.h"

#include <optional>

namespace tk {

class Canvas;
class Paragraph;

struct SelectionBoxStyle {
    Color color = Color(0x663399FF);
    BoxHeightStyle heightStyle = BoxHeightStyle::tight;
    BoxWidthStyle widthStyle = BoxWidthStyle::tight;
    // Whether the selection goes on past the paragraph's end (a later hard line is selected
    // too): with the max width style the last line's box then reaches the right edge.
    bool continuesAfter = false;
    friend bool operator==(const SelectionBoxStyle&, const SelectionBoxStyle&) = default;
};

struct CaretStyle {
    double width = 2.0;
    // The line's height when absent.
    std::optional<double> height{};
    // A circular corner radius; square corners when absent.
    std::optional<double> radius{};
    Color color = Color(0xFF000000);
    // 0 (hidden) to 1; multiplies the colour's alpha.
    double opacity = 1.0;
    friend bool operator==(const CaretStyle&, const CaretStyle&) = default;
};

// The boxes drawn for the range [start, end) of `paragraph` (its own coordinates).
[[nodiscard]] std::vector<Rect> selectionRects(const Paragraph& paragraph, int start, int end,
                                               const SelectionBoxStyle& style);
// The caret's rectangle before `offset` (paragraph coordinates), centred on the line when its
// height is set.
[[nodiscard]] Rect caretRectFor(const Paragraph& paragraph, int offset, const CaretStyle& style);

void paintSelection(Canvas& canvas, const Paragraph& paragraph, int start, int end, Offset offset,
                    const SelectionBoxStyle& style);
void paintCaret(Canvas& canvas, const Paragraph& paragraph, int textOffset, Offset offset,
                const CaretStyle& style);

} // namespace tk
