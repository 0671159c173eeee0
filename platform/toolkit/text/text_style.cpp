/*
 * Merges partial text styles field by field and hashes them by content. mergedOver starts from a
 * copy of the base and lays the set fields of the nearer style on top, while hash folds every
 * field into one seed in a fixed order. A field added to the style needs a line in both, or it is
 * lost in merging or ignored by the hash.
 */
#include "toolkit/text/text_style.h"

#include <QHash>

#include <functional>

namespace tk {

namespace {

template <class T> void mergeField(std::optional<T>& into, const std::optional<T>& over)
{
    // An unset field leaves the base's value alone, so a style can't clear an inherited value by
    // leaving it out.
    if (over)
        into = over;
}

void combine(std::size_t& seed, std::size_t value)
{
    // The shifts of the running seed make the result depend on order, so two fields that swap
    // values give different seeds in general.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T> std::size_t hashOf(const std::optional<T>& v)
{
    // Unset gets its own constant rather than the hash of a default value, so an unset field and
    // one set to zero or to an empty list are normally told apart.
    if (!v)
        return 0x51;
    if constexpr (std::is_same_v<T, QString>)
        return qHash(*v);
    else if constexpr (std::is_same_v<T, QStringList>)
        return qHashRange(v->begin(), v->end());
    else if constexpr (std::is_same_v<T, Color>)
        return std::hash<std::uint32_t>()(v->value());
    else if constexpr (std::is_same_v<T, Paint>)
        return std::hash<std::uint32_t>()(v->color.value()) ^ std::hash<double>()(v->strokeWidth);
    else if constexpr (std::is_same_v<T, std::vector<TextShadow>>) {
        std::size_t h = v->size();
        // The three numbers are folded into one, so different shadows can share a hash: dx 31 with
        // dy 0 gives 31, and so does dx 0 with dy 1. Equality still separates them.
        for (const TextShadow& s : *v)
            combine(h,
                    std::hash<std::uint32_t>()(s.color.value()) ^
                        std::hash<double>()(s.offset.dx + 31 * s.offset.dy + 961 * s.blurRadius));
        return h;
    } else if constexpr (std::is_same_v<T, std::vector<FontVariation>>) {
        std::size_t h = v->size();
        for (const FontVariation& variation : *v)
            combine(h, qHash(variation.axis) ^ std::hash<double>()(variation.value));
        return h;
    } else if constexpr (std::is_enum_v<T>)
        return std::hash<int>()(int(*v));
    else
        return std::hash<T>()(*v);
}

} // namespace

TextStyle TextStyle::mergedOver(const TextStyle& base) const
{
    // Nothing of the base survives here, not even fields this style leaves unset.
    if (!inherit)
        return *this;
    TextStyle out = base;
    mergeField(out.color, color);
    mergeField(out.backgroundColor, backgroundColor);
    mergeField(out.foreground, foreground);
    // A stroke foreground and a fill colour exclude each other: the nearer one wins.
    if (color && !foreground)
        out.foreground.reset();
    // A style that sets both ends up with its foreground alone, as the reset above is skipped and
    // this one runs.
    if (foreground)
        out.color.reset();
    mergeField(out.fontFamily, fontFamily);
    mergeField(out.fontFamilyFallback, fontFamilyFallback);
    mergeField(out.fontSize, fontSize);
    mergeField(out.fontWeight, fontWeight);
    mergeField(out.fontVariations, fontVariations);
    mergeField(out.fontStyle, fontStyle);
    mergeField(out.letterSpacing, letterSpacing);
    mergeField(out.wordSpacing, wordSpacing);
    mergeField(out.height, height);
    mergeField(out.leadingDistribution, leadingDistribution);
    mergeField(out.textBaseline, textBaseline);
    mergeField(out.decoration, decoration);
    mergeField(out.decorationColor, decorationColor);
    mergeField(out.decorationStyle, decorationStyle);
    mergeField(out.decorationThickness, decorationThickness);
    mergeField(out.shadows, shadows);
    mergeField(out.overflow, overflow);
    mergeField(out.locale, locale);
    // The flag comes from the base: merged over a base with inherit = false, the result also
    // replaces whatever it is later merged over.
    out.inherit = base.inherit;
    return out;
}

std::size_t TextStyle::hash() const
{
    std::size_t h = inherit ? 1 : 2;
    combine(h, hashOf(color));
    combine(h, hashOf(backgroundColor));
    combine(h, hashOf(foreground));
    combine(h, hashOf(fontFamily));
    combine(h, hashOf(fontFamilyFallback));
    combine(h, hashOf(fontSize));
    combine(h, hashOf(fontWeight));
    combine(h, hashOf(fontVariations));
    combine(h, hashOf(fontStyle));
    combine(h, hashOf(letterSpacing));
    combine(h, hashOf(wordSpacing));
    combine(h, hashOf(height));
    combine(h, hashOf(leadingDistribution));
    combine(h, hashOf(textBaseline));
    combine(h, hashOf(decoration));
    combine(h, hashOf(decorationColor));
    combine(h, hashOf(decorationStyle));
    combine(h, hashOf(decorationThickness));
    combine(h, hashOf(shadows));
    combine(h, hashOf(overflow));
    combine(h, hashOf(locale));
    return h;
}

} // namespace tk
