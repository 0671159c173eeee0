#pragma once

// The padding directive: the text after "#padding" on an element's padding block line, such as
// "all 8", "symmetric horizontal:12 vertical:4", "only left:8 top:4" or "fromLTRB 1 2 3 4". It is
// parsed into four insets and formatted back in its shortest form.
//
// Pure functions; thread-safe.

#include <QString>

#include <optional>

namespace quorl {

// Four insets in logical pixels.
struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The insets a directive gives. It never fails: nothing, an unknown kind, or parts that are no
// numbers count as zero.
[[nodiscard]] EdgeInsets parsePaddingDirective(const std::optional<QString>& directive);

// The shortest directive for the insets: "all", else "symmetric", else "only" with the sides that
// are not zero.
[[nodiscard]] QString formatPaddingDirective(const EdgeInsets& insets);

} // namespace quorl
