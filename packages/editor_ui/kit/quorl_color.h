#pragma once

// Colour text and 32-bit ARGB numbers (alpha in the top byte), as the colour picker, the swatch
// field and the code editor's colour popup write and read them.
//
// parse: "#", "0x" or "0X", then hex digits; six digits are an opaque colour, eight carry their
// alpha, and any other count is read as a number whose alpha byte is forced to FF (so "#FFF" is
// FF000FFF, not white). format: "#RRGGBB" for an opaque colour, else "#AARRGGBB", upper case.
//
// Pure; any thread.

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct QuorlColor {
    [[nodiscard]] static std::optional<std::uint32_t> parse(const QString& text);
    [[nodiscard]] static QString format(std::uint32_t argb);
};

} // namespace quorl
