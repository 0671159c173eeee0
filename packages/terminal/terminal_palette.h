#pragma once

// The terminal's colours in the editor's: the default text and page, the cursor, and our table
// for the 16 base colours (red is the editor's error colour, green its accent, yellow its
// warning, blue its primary), the 6x6x6 colour cube and the grey ramp of the 256 colours, and
// direct colours as they are.
//
// Immutable values; any thread.

#include "terminal/terminal_model.h"

#include "design_tokens/quorl_colors.h"

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"

#include <array>

namespace quorl {

struct TerminalPalette {
    tk::Color foreground;
    tk::Color background;
    tk::Color cursor;
    std::array<tk::Color, 16> base{};

    // The dark or light editor palette's terminal colours.
    [[nodiscard]] static TerminalPalette of(const QuorlColors& colors, tk::Brightness brightness);

    // The colour a cell's colour stands for.
    [[nodiscard]] tk::Color resolve(const TerminalColor& color) const;
    // An indexed colour: base, cube or grey.
    [[nodiscard]] tk::Color indexed(int index) const;

    friend bool operator==(const TerminalPalette&, const TerminalPalette&) = default;
};

} // namespace quorl
