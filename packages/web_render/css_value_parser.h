#pragma once

// CssValueParser: translates the values of an element's view parameters, as the markup stores
// them, into CSS text for the web builders and the web compiler. Static operations only; an absent
// answer tells the caller to set no CSS property for the value.
//
// Values arrive raw: a plain value, a variable, an expression or an object element. Expressions
// are evaluated where an operation says so (an evaluation that fails gives none there).
//
// Outside text never reaches a page's CSS unchecked: a text that would be passed through (a named
// colour, a "var(" or "calc(" length, a font weight or family) goes through `checkedCssText`
// (css_text_check.h), which refuses it and tells the compile when it holds "<", "{", "}", ";" or
// a control character.
//
// Split over three sources: numbers, lengths and colours (css_value_parser.cpp); insets, radii,
// borders and alignment (css_box_values.cpp); shadows, gradients, decorations and constraints
// (css_paint_values.cpp).

#include "base/value.h"

#include "web_render/web_node.h"

#include <QString>

#include <optional>

namespace quorl {

class QuorlElement;

// The sides of an insets object: texts (edgeInsetsSides) or numbers (edgeInsetsValues).
template <class Side> struct EdgeInsetsRecord {
    Side top{};
    Side right{};
    Side bottom{};
    Side left{};
    // The form word ("all", "symmetric", "only", "fromLTRB"), or none when not recognised.
    std::optional<QString> mode;
};

struct DashedBorder {
    QString color;
    double width = 1;
    double dashLength = 4;
    double dashGap = 3;
    double radius = 0;
};

struct FlexAlignmentPair {
    // For align-items (the vertical axis of a row).
    QString align;
    // For justify-content (the horizontal axis of a row).
    QString justify;
};

struct RgbTriple {
    int r = 0;
    int g = 0;
    int b = 0;
};

class CssValueParser {
public:
    // ---- Numbers and lengths

    // The number text: integral values as digits ("0" for negative zero), others as the shortest
    // decimal text that reads back the same (0.30000000000000004, 1e-7).
    [[nodiscard]] static QString trim(double value);
    [[nodiscard]] static QString trimNumber(const Value& number);
    // trimNumber + "px"; the empty text for none.
    [[nodiscard]] static QString px(const std::optional<double>& number);
    // A CSS length for a size: a number (or a text that parses as one) gives "<n>px"; a trimmed
    // text with one of the units px, svw, svh, lvw, lvh, dvw, dvh, vmin, vmax, vw, vh or % stays
    // as written; anything else gives none. Infinite and not-a-number values give none.
    [[nodiscard]] static std::optional<QString> sizeLength(const Value& value);
    // As sizeLength, but "var(" and "calc(" texts pass unchanged and rem, em, ch and ex count.
    [[nodiscard]] static std::optional<QString> length(const Value& value);
    // A gap: "var(" and "calc(" texts pass, percentages give none, else sizeLength.
    [[nodiscard]] static std::optional<QString> gapLength(const Value& value);
    // The number a parameter holds at compile time (variables read, expressions evaluated).
    [[nodiscard]] static std::optional<double> staticNum(const Value& value);

    // ---- Colours

    // CSS colour text: expressions evaluated; an integer as ARGB; "#" + 3, 4 or 6 hex digits kept,
    // 8 digits reordered from AARRGGBB to RRGGBBAA; "0x" texts as ARGB integers; other texts
    // unchanged unless unsafe. Variables are not resolved (none).
    [[nodiscard]] static std::optional<QString> color(const Value& value);
    [[nodiscard]] static QString argbToCss(std::int64_t argb);
    [[nodiscard]] static std::optional<RgbTriple> rgb(const Value& value);
    // "rgba(r,g,b,alpha)" with the alpha's plain number text.
    [[nodiscard]] static std::optional<QString> rgba(const Value& value, double alpha);
    // "var(--" + token + ", " + fallback + ")".
    [[nodiscard]] static QString themed(const QString& token, const QString& fallback);
    [[nodiscard]] static std::optional<QString> fontWeight(const std::optional<QString>& text);

    // ---- Problems the compiler reports as warnings

    [[nodiscard]] static std::optional<QString> lengthProblem(const QuorlElement& element);
    [[nodiscard]] static std::optional<QString> gradientStopsProblem(const QuorlElement* gradient);
    // url("…") with the address quoted and escaped for CSS.
    [[nodiscard]] static QString cssUrl(const QString& address);

    // ---- Insets, radii, borders and alignment

    [[nodiscard]] static std::optional<EdgeInsetsRecord<QString>>
    edgeInsetsSides(const QuorlElement* insets);
    [[nodiscard]] static std::optional<QString> edgeInsets(const QuorlElement* insets);
    [[nodiscard]] static std::optional<EdgeInsetsRecord<double>>
    edgeInsetsValues(const QuorlElement* insets);
    [[nodiscard]] static std::optional<QString> borderRadius(const QuorlElement* radius);
    [[nodiscard]] static std::optional<QString> border(const QuorlElement* border);
    [[nodiscard]] static std::optional<QString> side(const QuorlElement* side);
    [[nodiscard]] static OrderedTextMap borderStyles(const QuorlElement* border);
    [[nodiscard]] static std::optional<DashedBorder> dashedBorder(const QuorlElement* decoration);
    [[nodiscard]] static FlexAlignmentPair flexAlignment(const Value& value);
    [[nodiscard]] static std::optional<QString> alignItems(const Value& value);
    [[nodiscard]] static std::optional<QString> justifyContent(const Value& value);

    // ---- Shadows, gradients, decorations and constraints

    [[nodiscard]] static std::optional<QString> boxShadowList(const QuorlElement* list);
    [[nodiscard]] static std::optional<QString> textShadowList(const QuorlElement* list);
    [[nodiscard]] static QString boxShadowForElevation(double elevation,
                                                       const Value& shadowColor = {});
    [[nodiscard]] static std::optional<QString> gradient(const QuorlElement* gradient);
    [[nodiscard]] static double gradientAngle(const Value& begin, const Value& end);
    [[nodiscard]] static QString gradientCenter(const Value& value);
    [[nodiscard]] static OrderedTextMap decoration(const QuorlElement* decoration);
    [[nodiscard]] static std::optional<QString> imageUrl(const Value& value);
    [[nodiscard]] static OrderedTextMap constraints(const QuorlElement* constraints);
};

// A font family for CSS: trimmed; a generic family kept bare, any other name in single quotes.
// None for a name CSS text must not carry.
[[nodiscard]] std::optional<QString> cssFamilyName(const QString& name);

// The wrapper of a decorated box: fillWrapper, plus the dashed-border overlay as its last child
// (and "position" "relative" unless the styles set a position) when the decoration draws one.
[[nodiscard]] WebNode* decoratedWrapper(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child,
                                        const QuorlElement* decoration);
// The SVG rectangle that draws a dashed border over a box, or null.
[[nodiscard]] WebNode* dashedBorderOverlay(WebNodeArena& nodes, const QuorlElement* decoration);

} // namespace quorl
