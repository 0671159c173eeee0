/*
 * Turns a composed theme map into the toolkit's material and cupertino theme data. The material
 * path works in layers: a scheme and page colours are derived from the document's tokens, a base
 * theme is generated from that scheme and the font family, and then the text colour, the named
 * text styles and the material section are written over it, so a later step wins over an earlier
 * one. Errors arise only in the font family and weight readers and travel up as a Result, so the
 * caller gets either a finished theme or an error. The cupertino path cannot fail; it picks each
 * colour from its own section or from a document token.
 */
#include "render/theme_data_mapper.h"

#include "render/value_parser.h"
#include "render/values/enum_parsers.h"

#include "base/number_text.h"
#include "theme_scheme/document_colors.h"

#include <vector>

namespace quorl {

namespace {

// The value of the key when it is an object, else null.
const ValueMap* section(const ValueMap& document, const QString& key)
{
    // The pointer is borrowed from the value stored in the document, so use it only while the
    // document is alive and unchanged.
    const Value* value = document.find(Value(key));
    return value && value->isMap() ? value->toMap().get() : nullptr;
}

// The colour under the key of a section: absent stays absent, anything else goes through the
// colour parser (unparsable is opaque black).
std::optional<tk::Color> colorValue(const ValueMap& values, const QString& key)
{
    const Value* value = values.find(Value(key));
    // A key that holds null counts as missing. It must not reach the parser, whose fallback would
    // turn it into a real colour.
    if (!value || value->isNull())
        return std::nullopt;
    return QuorlValueParser::parseColor(*value);
}

// Takes a number or numeric text, so 14 and " 14 " both give 14. A value of another kind is
// treated as absent instead of failing the mapping, unlike a font family.
std::optional<double> numberField(const ValueMap& values, const QString& key)
{
    const Value value = values.value(Value(key));
    if (value.isNumber())
        return value.toNumber();
    if (value.isString())
        return parseDouble(value.toString().trimmed());
    return std::nullopt;
}

// A text, nothing when absent; a value of any other kind fails.
Result<std::optional<QString>> fontFamily(const ValueMap& values, const QString& where)
{
    const Value value = values.value(Value(QStringLiteral("fontFamily")));
    if (value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return tl::unexpected(Error(QStringLiteral("theme.type"),
                                    where + QStringLiteral(".fontFamily must be text, got ") +
                                        typeDisplayName(value)));
    return std::optional<QString>(value.toString());
}

// A number is a weight when it is a whole hundred from 100 to 900, else the normal weight; one
// outside 100..900 (or not finite) is refused. A text is read as markup reads weight names.
Result<std::optional<int>> fontWeight(const Value& value, const QString& where)
{
    if (value.isNumber()) {
        const double number = value.toNumber();
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. It also guarantees that the conversion to int below stays in range.
        if (!(number >= 100 && number <= 900))
            return tl::unexpected(Error(QStringLiteral("theme.type"),
                                        where +
                                            QStringLiteral(".fontWeight must be from 100 to "
                                                           "900, got ") +
                                            doubleToText(number)));
        const int whole = int(number);
        // 700 stays 700, while 650 (not a whole hundred) and 700.5 (truncated to 700, which no
        // longer equals the number) both become 400.
        return std::optional<int>(whole == number && whole % 100 == 0 ? whole : 400);
    }
    if (value.isString())
        return std::optional<int>(QuorlValueParser::parseFontWeight(value.toString()));
    // Null, which is also what a missing key arrives as, and values of other kinds give no weight
    // and no error, so the style underneath keeps its own.
    return std::optional<int>();
}

// Reads one entry into a style that holds just what the entry sets. Fields left empty matter: the
// later merge fills them from the existing style. The name serves only to build error paths such
// as textStyle.body.fontWeight.
Result<tk::TextStyle> namedStyle(const ValueMap& entry, const QString& name)
{
    tk::TextStyle style;
    style.fontSize = numberField(entry, QStringLiteral("fontSize"));
    style.letterSpacing = numberField(entry, QStringLiteral("letterSpacing"));
    style.height = numberField(entry, QStringLiteral("height"));
    style.color = colorValue(entry, QStringLiteral("color"));
    auto family = fontFamily(entry, QStringLiteral("textStyle.") + name);
    if (!family)
        return tl::unexpected(family.error());
    style.fontFamily = *family;
    auto weight = fontWeight(entry.value(Value(QStringLiteral("fontWeight"))),
                             QStringLiteral("textStyle.") + name);
    if (!weight)
        return tl::unexpected(weight.error());
    style.fontWeight = *weight;
    return style;
}

// Walks the fixed table, not the document's entries, so names outside the table have no effect. It
// stops at the first bad entry with earlier ones already written into the text theme; the caller
// must then discard that theme, as materialThemeFromDocument does.
Result<void> applyNamedStyles(const ValueMap& styles, tk::TextTheme& text)
{
    using Slots = std::vector<tk::TextStyle tk::TextTheme::*>;
    // One name may feed several slots. An entry for "body" is merged into bodyLarge and bodyMedium
    // separately, so if it sets only a colour, the two keep their different sizes.
    static const std::vector<std::pair<const char16_t*, Slots>> table = {
        {u"display", {&tk::TextTheme::displayLarge}},
        {u"heading", {&tk::TextTheme::headlineLarge}},
        {u"title", {&tk::TextTheme::titleLarge}},
        {u"body", {&tk::TextTheme::bodyLarge, &tk::TextTheme::bodyMedium}},
        {u"label", {&tk::TextTheme::labelLarge}},
        {u"caption", {&tk::TextTheme::labelSmall}},
    };
    for (const auto& [name, slots] : table) {
        const QString key = QString::fromUtf16(name);
        const ValueMap* entry = section(styles, key);
        if (!entry)
            continue;
        Result<tk::TextStyle> style = namedStyle(*entry, key);
        if (!style)
            return tl::unexpected(style.error());
        // Fields set by the entry win and the others come from the slot: {fontSize: 20} changes
        // the size and keeps the colour already there, including one that came from textPrimary.
        for (tk::TextStyle tk::TextTheme::*slot : slots)
            text.*slot = style->mergedOver(text.*slot);
    }
    return {};
}

void applyMaterialOverrides(const ValueMap& material, tk::ThemeData& theme)
{
    if (const ValueMap* scheme = section(material, QStringLiteral("colorScheme"))) {
        for (const char16_t* role :
             {u"primaryContainer", u"secondaryContainer", u"tertiary", u"surfaceTint"}) {
            // The result of the role lookup is dereferenced directly, so a name added to this list
            // must be a role the colour scheme knows.
            if (auto color = colorValue(*scheme, QString::fromUtf16(role)))
                *theme.colorScheme.role(QString::fromUtf16(role)) = *color;
        }
    }
    if (const ValueMap* appBar = section(material, QStringLiteral("appBar"))) {
        if (auto color = colorValue(*appBar, QStringLiteral("backgroundColor")))
            theme.appBarTheme.backgroundColor = color;
        if (auto color = colorValue(*appBar, QStringLiteral("foregroundColor")))
            theme.appBarTheme.foregroundColor = color;
    }
    if (const ValueMap* button = section(material, QStringLiteral("elevatedButton"))) {
        // The whole button theme is replaced, not patched field by field as for the app bar: a
        // section with only backgroundColor leaves foregroundColor empty.
        theme.elevatedButtonTheme =
            tk::ElevatedButtonThemeData{colorValue(*button, QStringLiteral("backgroundColor")),
                                        colorValue(*button, QStringLiteral("foregroundColor"))};
    }
    if (const ValueMap* input = section(material, QStringLiteral("inputDecoration"))) {
        if (auto fill = colorValue(*input, QStringLiteral("fillColor"))) {
            theme.inputDecorationTheme.fillColor = fill;
            // Filling is switched on together with the colour, so a document does not need a
            // separate flag for it.
            theme.inputDecorationTheme.filled = true;
        }
    }
    if (const ValueMap* card = section(material, QStringLiteral("card"))) {
        if (auto color = colorValue(*card, QStringLiteral("color"))) {
            // Both the theme-wide card colour and the card component's own are set, so they agree.
            // The first replaces what the document's card token put there earlier.
            theme.cardColor = *color;
            theme.cardTheme.color = color;
        }
    }
    if (const ValueMap* bar = section(material, QStringLiteral("navigationBar"))) {
        if (auto color = colorValue(*bar, QStringLiteral("backgroundColor")))
            theme.navigationBarTheme.backgroundColor = color;
        if (auto color = colorValue(*bar, QStringLiteral("indicatorColor")))
            theme.navigationBarTheme.indicatorColor = color;
    }
}

} // namespace

std::optional<tk::Color> QuorlThemeDataMapper::color(const ValueMap& document, const QString& token)
{
    return theme_colors::token(document, token);
}

tk::Brightness QuorlThemeDataMapper::brightness(const ValueMap& document)
{
    return theme_colors::brightness(document);
}

Result<tk::ThemeData> QuorlThemeDataMapper::materialThemeFromDocument(const ValueMap& document)
{
    const ThemeDocumentColors colors = theme_colors::of(document);
    // Writes a role only when the document gave a colour; otherwise the one generated from the
    // scheme stays.
    const auto set = [](tk::Color& role, std::optional<tk::Color> value) {
        if (value)
            role = *value;
    };

    // Read before the theme is generated because the generator takes the family as an input. A
    // family that is not text therefore fails before any theme is built.
    std::optional<QString> family;
    if (const ValueMap* typography = section(document, QStringLiteral("typography"))) {
        auto read = fontFamily(*typography, QStringLiteral("typography"));
        if (!read)
            return tl::unexpected(read.error());
        family = *read;
    }

    tk::ThemeData theme = tk::ThemeData::fromScheme(colors.scheme, family.value_or(QString()));
    theme.useMaterial3 = true;
    set(theme.scaffoldBackgroundColor, colors.page);
    set(theme.canvasColor, colors.canvas);
    set(theme.cardColor, colors.card);
    set(theme.dividerColor, colors.divider);
    // The icon theme's colour is itself optional, so it cannot go through the helper above, which
    // writes plain colours.
    if (colors.icon)
        theme.iconTheme.color = colors.icon;

    // Applied before the named styles, so that a colour in an entry such as textStyle.title wins
    // over textPrimary.
    if (const std::optional<tk::Color> text = color(document, QStringLiteral("textPrimary")))
        theme.textTheme = theme.textTheme.apply(tk::TextStyle{.color = *text});
    if (const ValueMap* styles = section(document, QStringLiteral("textStyle"))) {
        if (Result<void> applied = applyNamedStyles(*styles, theme.textTheme); !applied)
            return tl::unexpected(applied.error());
    }
    // Must stay last: material.card.color, for example, has to replace the card colour set from
    // the tokens above.
    if (const ValueMap* material = section(document, QStringLiteral("material")))
        applyMaterialOverrides(*material, theme);
    return theme;
}

tk::CupertinoThemeData QuorlThemeDataMapper::cupertinoThemeFromDocument(const ValueMap& document)
{
    const ValueMap* cupertino = section(document, QStringLiteral("cupertino"));
    const auto pick = [&](const char16_t* key, const char16_t* token) {
        const QString name = QString::fromUtf16(key);
        // The presence of the key decides, not its value. With primaryColor set to null the field
        // stays empty and the "primary" token is not consulted; only a missing key or section
        // falls back to the token.
        if (cupertino && cupertino->contains(Value(name)))
            return colorValue(*cupertino, name);
        return color(document, QString::fromUtf16(token));
    };
    tk::CupertinoThemeData data;
    data.brightness = brightness(document);
    data.primaryColor = pick(u"primaryColor", u"primary");
    data.primaryContrastingColor = pick(u"primaryContrastingColor", u"onPrimary");
    data.scaffoldBackgroundColor = pick(u"scaffoldBackgroundColor", u"backgroundPage");
    data.barBackgroundColor = pick(u"barBackgroundColor", u"backgroundSurface");
    return data;
}

} // namespace quorl
