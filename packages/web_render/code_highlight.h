#pragma once

// Code blocks on the web: the highlighted form of a code text that the site's highlighter gives
// (runs of text with a dark and a light colour), the CSS colour texts made from it, and the code
// toolbars a finished page holds, which the page script wires to the code runtime.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

class WebNode;

// A 32-bit colour, 0xAARRGGBB.
using WebArgb = std::uint32_t;

struct WebCodeRun {
    QString text;
    // Both absent for text without a token type (drawn in the foreground colour).
    std::optional<WebArgb> dark;
    std::optional<WebArgb> light;

    friend bool operator==(const WebCodeRun&, const WebCodeRun&) = default;
};

struct WebHighlightedCode {
    WebArgb darkBackground = 0;
    WebArgb darkForeground = 0;
    WebArgb lightBackground = 0;
    WebArgb lightForeground = 0;
    // In source order; their texts joined give the whole code.
    std::vector<WebCodeRun> runs;

    friend bool operator==(const WebHighlightedCode&, const WebHighlightedCode&) = default;
};

// One code toolbar of a page: its id ("_rcode" and a number) and whether it has a run button.
struct WebCodeBlock {
    QString id;
    bool live = false;

    friend bool operator==(const WebCodeBlock&, const WebCodeBlock&) = default;
};

namespace WebCode {

// "#" and the low 24 bits as six lower-case hexadecimal digits; the alpha byte is dropped.
[[nodiscard]] QString css(WebArgb argb);
// css(dark) when light is absent or equal to dark, else "light-dark(light, dark)".
[[nodiscard]] QString themed(WebArgb dark, std::optional<WebArgb> light);
// The toolbars of a finished page, in document order: one per copy button ("_rcodeNk"), live
// when the page also holds its run button ("_rcodeNr").
[[nodiscard]] std::vector<WebCodeBlock> blocksOf(const WebNode& root);

} // namespace WebCode

} // namespace quorl
