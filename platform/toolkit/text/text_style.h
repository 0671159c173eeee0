#pragma once

// How text looks. TextStyle is partial: every field may be unset, and a style merges over an
// inherited one (DefaultTextStyle, a parent span), its set fields winning. A style with
// `inherit = false` replaces what it would merge over.
//
// Also here: the strut (a minimum or forced line height for a whole paragraph), the text scaler
// (how the user's text size setting scales font sizes) and the paragraph-wide options.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/text_baseline.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/paint.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace tk {

enum class FontStyle { normal, italic };

// Lines drawn with the text; combinable.
enum TextDecoration : int { noDecoration = 0, underline = 1, overline = 2, lineThrough = 4 };
enum class TextDecorationStyle { solid, double_, dotted, dashed, wavy };

// How the extra room of a line height (`height` times the font size) is shared above and below
// the glyphs: in proportion to the font's ascent and descent, or evenly.
enum class TextLeadingDistribution { proportional, even };

enum class TextAlign { left, right, center, justify, start, end };
enum class TextOverflow { clip, fade, ellipsis, visible };
// Whether a paragraph is as wide as its room allows (parent) or as its longest line.
enum class TextWidthBasis { parent, longestLine };

struct TextShadow {
    Color color = Color(0xFF000000);
    Offset offset{};
    double blurRadius = 0;

    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// One axis setting of a variable font ("wght" 700).
struct FontVariation {
    QString axis;
    double value = 0;

    friend bool operator==(const FontVariation&, const FontVariation&) = default;
};

struct TextStyle {
    bool inherit = true;
    std::optional<Color> color{};
    std::optional<Color> backgroundColor{};
    // Draws the glyphs with this paint instead of the colour (a stroke paint outlines them).
    std::optional<Paint> foreground{};
    std::optional<QString> fontFamily{};
    std::optional<QStringList> fontFamilyFallback{};
    std::optional<double> fontSize{};
    // 100 (thin) to 900 (black); 400 is normal, 700 bold.
    std::optional<int> fontWeight{};
    // Axis settings for variable fonts; a set weight usually comes with its "wght" axis.
    std::optional<std::vector<FontVariation>> fontVariations{};
    std::optional<FontStyle> fontStyle{};
    std::optional<double> letterSpacing{};
    std::optional<double> wordSpacing{};
    // The line height as a multiple of the font size.
    std::optional<double> height{};
    std::optional<TextLeadingDistribution> leadingDistribution{};
    std::optional<TextBaseline> textBaseline{};
    std::optional<int> decoration{};
    std::optional<Color> decorationColor{};
    std::optional<TextDecorationStyle> decorationStyle{};
    // A multiple of the font's own line thickness.
    std::optional<double> decorationThickness{};
    std::optional<std::vector<TextShadow>> shadows{};
    std::optional<TextOverflow> overflow{};
    std::optional<QString> locale{};

    // This style over `base`: set fields of this style win. With inherit = false, this style.
    [[nodiscard]] TextStyle mergedOver(const TextStyle& base) const;
    // `other` over this style (other's set fields win).
    [[nodiscard]] TextStyle merge(const TextStyle& other) const { return other.mergedOver(*this); }

    std::size_t hash() const;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The values a paragraph falls back to where no style sets them.
struct TextDefaults {
    static constexpr double fontSize = 14;
    static constexpr int fontWeight = 400;
    static constexpr Color color() { return Color(0xFF000000); }
};

// A minimum line height for every line of a paragraph, from a font's metrics: with
// forceStrutHeight every line is exactly this high whatever its text.
struct StrutStyle {
    std::optional<QString> fontFamily{};
    std::optional<QStringList> fontFamilyFallback{};
    std::optional<double> fontSize{};
    std::optional<double> height{};
    // Extra room as a multiple of the font size, split above and below.
    std::optional<double> leading{};
    std::optional<TextLeadingDistribution> leadingDistribution{};
    std::optional<int> fontWeight{};
    std::optional<FontStyle> fontStyle{};
    bool forceStrutHeight = false;
    // A strut that does nothing (the default).
    bool enabled = true;

    // A strut of height 0 that is forced: lines take no room from text metrics.
    static StrutStyle disabled() { return StrutStyle{.height = 0, .leading = 0, .enabled = false}; }
    // Whether it affects layout at all.
    bool isActive() const { return enabled && (fontSize || height || leading || forceStrutHeight); }

    friend bool operator==(const StrutStyle&, const StrutStyle&) = default;
};

// Scales font sizes by the user's text size setting.
struct TextScaler {
    double factor = 1;

    static TextScaler linear(double factor) { return {factor > 0 ? factor : 1}; }
    static TextScaler noScaling() { return {1}; }
    double scale(double fontSize) const { return fontSize * factor; }

    friend bool operator==(TextScaler, TextScaler) = default;
};

struct ParagraphStyle {
    TextAlign textAlign = TextAlign::start;
    TextDirection textDirection = TextDirection::ltr;
    // At most this many lines (none: no limit).
    std::optional<int> maxLines{};
    TextOverflow overflow = TextOverflow::clip;
    QString ellipsis = QStringLiteral("\u2026");
    bool softWrap = true;
    TextWidthBasis widthBasis = TextWidthBasis::parent;
    StrutStyle strut{};
    TextScaler textScaler{};

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

} // namespace tk
