/*
 * Turns the theme documents, fonts, locales and strings of a site into what its pages share: a
 * stylesheet of CSS custom properties, and theme and string objects for expressions to read.
 * WebAmbientBuilder runs once per ambient; its early steps gather lines, references and size lists
 * in members, and the later steps assemble the theme object and the stylesheet from them. The
 * theme object holds "var(--name)" references instead of values, so dark mode and the width bands
 * can change a value without touching the tree. Entries that cannot be written are skipped and
 * reported as problems, while sections of the wrong type end the build with an error. The
 * stylesheet's parts stay with the ambient, so that cssFor can later leave out the scheme roles a
 * page does not read.
 */
#include "web_render/web_ambient.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "theme_scheme/default_theme.h"
#include "theme_scheme/document_colors.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/font_ranges.h"
#include "web_render/web_scripts.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// The code point that starts at `at`, which moves onto the low half of a surrogate pair; an
// unpaired surrogate reads as U+FFFD, as QString::toUcs4() gives it.
char32_t codePointAt(QStringView text, qsizetype& at)
{
    const QChar unit = text[at];
    if (!unit.isSurrogate())
        return unit.unicode();
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        // The caller's loop adds one more step and so passes the whole pair: D83D DE00 reads as
        // U+1F600 and uses up two units.
        ++at;
        return QChar::surrogateToUcs4(unit, text[at]);
    }
    return QChar::ReplacementCharacter;
}

bool isCssNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_';
}

// The names of the custom properties `text` reads as "var(--name)" or "var(--name, ...)".
QSet<QString> cssPropertiesRead(QStringView text)
{
    static const QLatin1String opening("var(--");
    QSet<QString> names;
    qsizetype at = 0;
    while ((at = text.indexOf(opening, at)) >= 0) {
        const qsizetype start = at + opening.size();
        qsizetype end = start;
        while (end < text.size() && isCssNameChar(text[end]))
            ++end;
        // A name that runs to the end of the text, or is followed by another character, is not
        // counted as read.
        if (end < text.size() && (text[end] == u')' || text[end] == u','))
            names.insert(text.sliced(start, end - start).toString());
        // The search goes on right after the name, not after the closing bracket, so a nested
        // fallback is found too: "var(--a, var(--b))" gives both a and b.
        at = end;
    }
    return names;
}

const QString kPrimaryColour = QStringLiteral("primary");

// Each number is the lowest width in pixels at which the class applies; a class ends where the
// next one begins.
const QuorlWebAmbient::Breakpoints kDefaultBreakpoints = {
    {QStringLiteral("compact"), 0},
    {QStringLiteral("medium"), 600},
    {QStringLiteral("expanded"), 1240},
};

// Factors for the text sizes of each class. A factor of 1 writes nothing, so the expanded class
// keeps the sizes of the theme.
const QuorlWebAmbient::Breakpoints kDefaultFactors = {
    {QStringLiteral("compact"), 0.9},
    {QStringLiteral("medium"), 0.95},
    {QStringLiteral("expanded"), 1.0},
};

// Short role names and the longer names that receive the same values. textStyles writes an alias
// only where the theme does not define that name itself.
const std::vector<std::pair<QString, QStringList>>& roleAliases()
{
    static const std::vector<std::pair<QString, QStringList>> aliases = {
        {QStringLiteral("display"), {QStringLiteral("displayLarge")}},
        {QStringLiteral("heading"), {QStringLiteral("headlineLarge")}},
        {QStringLiteral("title"), {QStringLiteral("titleLarge")}},
        {QStringLiteral("body"), {QStringLiteral("bodyLarge"), QStringLiteral("bodyMedium")}},
        {QStringLiteral("label"), {QStringLiteral("labelLarge")}},
        {QStringLiteral("caption"), {QStringLiteral("labelSmall")}},
    };
    return aliases;
}

// Accepted names become parts of custom properties such as "--text-body-size", so a space, a dot
// or a bracket is refused.
const QRegularExpression& themeNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern;
}

Error typeError(const QString& what)
{
    return Error(QStringLiteral("TypeError"), what);
}

// The entry of a JSON object, or null.
Value entryOf(const Value& object, const QString& key)
{
    // A value that is not an object reads as one without entries, so callers can ask for nested
    // keys without testing each level first.
    return object.isMap() ? object.toMap()->value(Value(key)) : Value();
}

// A present entry that must be an object: the object, null when absent, an error otherwise.
Result<Value> objectEntry(const Value& document, const QString& key, const QString& where)
{
    // A missing entry and an explicit null are treated alike: the section is simply not there.
    // Text, a number or a list in its place is an error that ends the build.
    const Value value = entryOf(document, key);
    if (value.isNull() || value.isMap())
        return value;
    return tl::unexpected(typeError(where + u'"' + key +
                                    QStringLiteral("\" must be an object, got ") +
                                    typeDisplayName(value)));
}

// The number entries of an object, in order; the fallback for anything that is not an object.
QuorlWebAmbient::Breakpoints numberMap(const Value& value,
                                       const QuorlWebAmbient::Breakpoints& fallback)
{
    if (!value.isMap())
        return fallback;
    // Entries that are not numbers are dropped, so an object without any number gives an empty
    // list and not the fallback. Callers have to cope with that; build() puts the default
    // breakpoints in for an empty list.
    QuorlWebAmbient::Breakpoints numbers;
    for (const auto& [key, entry] : *value.toMap()) {
        if (entry.isNumber())
            numbers.emplace_back(valueToText(key), entry.toNumber());
    }
    return numbers;
}

std::optional<double> numberAt(const QuorlWebAmbient::Breakpoints& map, const QString& key)
{
    for (const auto& [name, value] : map) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

QuorlWebAmbient::Breakpoints ascending(QuorlWebAmbient::Breakpoints map)
{
    // The sort is stable, so classes with the same number keep their order in the theme.
    std::stable_sort(map.begin(), map.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return map;
}

// A text property together with its unscaled pixel value, from which responsiveCss works out the
// value for each width band.
struct ScalableProperty {
    QString name;
    double base;
};

// A spacing or radius property that the theme gives as one number per size class; perClassCss
// reads the sizes of the narrower classes from here.
struct ClassSizedProperty {
    QuorlWebAmbient::Breakpoints sizes;
    QString name;
};

} // namespace

// Does the work of QuorlWebAmbient::build; the steps read in the order they run.
// An ordered map of names to texts.
struct WebAmbientTexts {
    // Kept as a list and not a hash so that the stylesheet prints names in the order they were
    // added. Lookups run through the whole list.
    std::vector<std::pair<QString, QString>> entries;
    bool contains(const QString& name) const
    {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const auto& entry) { return entry.first == name; });
    }
    QStringList keys() const
    {
        QStringList names;
        for (const auto& entry : entries)
            names.append(entry.first);
        return names;
    }
};

// What the stylesheet is written from, kept so each page can be given only the scheme roles it
// names.
struct QuorlWebAmbient::StylesheetParts {
    // Ready text from here on, except for the four name lists, which stay separate because cssFor
    // filters the roles but keeps the document's own colours.
    QString fontFaces;
    WebAmbientTexts lightRoles;
    WebAmbientTexts lightColours;
    WebAmbientTexts darkRoles;
    WebAmbientTexts darkColours;
    QString lightTypography;
    QString darkTypography;
    // The text-style, spacing and radius variables of the page.
    QString rootLines;
    // The responsive and per-class size bands.
    QString bands;
};

// Builds one ambient and is then spent, since build() gives the ambient away. Errors come back
// through Result, whereas problems are collected in the ambient and do not stop the work. The
// order of steps matters: colours, text styles and size sections fill the members that themeObject
// and stylesheetParts read.
class WebAmbientBuilder {
public:
    // An absent document becomes a null value, which entryOf reads as an object without entries,
    // so the later steps need no separate case for it.
    explicit WebAmbientBuilder(const QuorlWebAmbientInputs& inputs)
        : m_inputs(inputs)
        , m_light(inputs.light.value_or(Value()))
        , m_dark(inputs.dark.value_or(Value()))
        , m_ambient(new QuorlWebAmbient())
    {}

    Result<std::shared_ptr<QuorlWebAmbient>> build()
    {
        // The problems found earlier come first; this has to precede the first check, because an
        // assignment later on would wipe out what the checks append.
        m_ambient->m_problems = m_inputs.themeProblems;
        checkLocales();
        auto colours = colourMaps();
        if (!colours)
            return tl::unexpected(colours.error());
        if (auto styles = textStyles(); !styles)
            return tl::unexpected(styles.error());
        // The raw list may be empty here; `effective` below replaces an empty one before it is
        // stored or used for the size class.
        const QuorlWebAmbient::Breakpoints breakpoints =
            numberMap(entryOf(m_light, QStringLiteral("breakpoints")), kDefaultBreakpoints);
        // The section name is the key in the theme and the prefix goes into the CSS: "spacing"
        // with "md" gives "--space-md".
        auto spacing = sizeSection(QStringLiteral("spacing"), QStringLiteral("space"));
        if (!spacing)
            return tl::unexpected(spacing.error());
        auto radii = sizeSection(QStringLiteral("radii"), QStringLiteral("radius"));
        if (!radii)
            return tl::unexpected(radii.error());
        auto lightTypography = typography(m_light);
        if (!lightTypography)
            return tl::unexpected(lightTypography.error());
        auto darkTypography = typography(m_dark);
        if (!darkTypography)
            return tl::unexpected(darkTypography.error());

        // Without a font of the theme's own, the page's text is in the product's text font.
        if (!m_ambient->m_fontFamily && !m_inputs.defaultFontFaces.empty()) {
            // The first default face names the family for the whole page. The faces are stored
            // only in this case, so defaultFontCss writes nothing for a theme with a font of its
            // own.
            m_ambient->m_fontFamily = m_inputs.defaultFontFaces.front().family;
            m_ambient->m_defaultFontFaces = m_inputs.defaultFontFaces;
        }
        const QuorlWebAmbient::Breakpoints effective =
            breakpoints.empty() ? kDefaultBreakpoints : breakpoints;
        // Both variables have to exist before themeObject runs, because the theme hands out
        // references to them. The size class starts at the widest one, which matches the
        // stylesheet: values outside the bands are those of the widest class.
        m_ambient->m_sizeClass =
            QuorlSubscribeVariable::create(Value(QuorlWebAmbient::widestSizeClass(effective)));
        const Value brightness = entryOf(m_light, QStringLiteral("brightness"));
        m_ambient->m_brightness =
            QuorlSubscribeVariable::create(brightness.isNull() ? Value(u"light") : brightness);
        m_ambient->m_theme = themeObject(*spacing, *radii);
        // The parts are shared and const, so cssFor can write a reduced stylesheet from them long
        // after this builder is gone.
        m_ambient->m_cssParts = std::make_shared<const StylesheetParts>(
            stylesheetParts(*lightTypography, *darkTypography));
        // The complete stylesheet, with every role kept; cssFor returns it when there are no parts
        // to filter.
        m_ambient->m_css = stylesheet(*m_ambient->m_cssParts, [](const QString&) { return true; });
        m_ambient->m_strings = stringsObject();
        m_ambient->m_breakpoints = effective;
        m_ambient->m_fonts = m_inputs.fonts;
        m_ambient->m_iconSets = m_inputs.iconSets;
        m_ambient->m_aliasOfPage = m_inputs.aliasOfPage;
        m_ambient->m_localePrefixed = m_inputs.localePrefixed;
        m_ambient->m_colorVarNames = m_colourRefs.keys();
        // Releasing leaves m_ambient null, so no step that reports a problem or reads the ambient
        // may come after this.
        return std::shared_ptr<QuorlWebAmbient>(m_ambient.release());
    }

private:
    using NamedTexts = WebAmbientTexts;
    using StylesheetParts = QuorlWebAmbient::StylesheetParts;

    // Collects the message in the ambient and lets the build go on, in contrast to a returned
    // error.
    void problem(const QString& text) { m_ambient->m_problems.append(text); }

    // Answers false after reporting, so a caller only has to skip the entry. `where` names the
    // section for the message, as in "colors" or "spacing".
    bool acceptsName(const QString& name, const QString& where)
    {
        if (themeNamePattern().match(name).hasMatch())
            return true;
        problem(where + QStringLiteral(": имя «") + name +
                QStringLiteral("» не годится для CSS — нужны латинские буквы, цифры, «_» и «-»; "
                               "значение пропущено"));
        return false;
    }

    // Values are written unquoted between a colon and a semicolon, so a text that closes the
    // declaration or the block would change the rules after it.
    bool acceptsCssText(const QString& text, const QString& where)
    {
        if (isSafeCssText(text))
            return true;
        problem(where + QStringLiteral(": значение «") + text +
                QStringLiteral("» не пишется в CSS — в нём есть «<», «{», «}», «;» или "
                               "управляющий символ; значение пропущено"));
        return false;
    }

    // An absent code stays absent without a message. A malformed one is reported and becomes
    // absent too, so what is stored is either nothing or a code of the accepted form.
    std::optional<QString> checkedLocale(const std::optional<QString>& code, const QString& where)
    {
        if (!code || isLocaleCode(*code))
            return code;
        problem(where + QStringLiteral(": «") + *code +
                QStringLiteral("» — не код языка (вида en или pt-BR); пропущен"));
        return std::nullopt;
    }

    void checkLocales()
    {
        for (const QString& code : m_inputs.locales) {
            if (checkedLocale(code, QStringLiteral("locales")))
                m_ambient->m_locales.append(code);
        }
        // The list, the current locale and the default are checked independently, so one bad code
        // does not discard the others.
        m_ambient->m_locale = checkedLocale(m_inputs.locale, QStringLiteral("locale"));
        m_ambient->m_defaultLocale =
            checkedLocale(m_inputs.defaultLocale, QStringLiteral("defaultLocale"));
    }

    // Colours of a document as (name, CSS text), checked.
    Result<NamedTexts> colourTexts(const Value& document, const QString& where)
    {
        auto colours = objectEntry(document, QStringLiteral("colors"), where);
        if (!colours)
            return tl::unexpected(colours.error());
        NamedTexts texts;
        if (colours->isNull())
            return texts;
        for (const auto& [key, value] : *colours->toMap()) {
            const QString name = valueToText(key);
            // A value that the parser does not read as a colour is kept as its own text, for
            // instance one that refers to another property.
            const QString css = CssValueParser::color(value).value_or(valueToText(value));
            // The name is tested first and the test stops at the first refusal, so an entry with a
            // bad name and a bad value is reported once.
            if (!acceptsName(name, QStringLiteral("colors")) ||
                !acceptsCssText(css, QStringLiteral("colors.") + name))
                continue;
            texts.entries.emplace_back(name, css);
        }
        return texts;
    }

    // Fills the colour members from both documents. The order counts: the primary colour is added
    // to the light list before the references and the light roles are made, so it gets a reference
    // and is not written a second time as a role.
    Result<void> colourMaps()
    {
        auto light = colourTexts(m_light, QStringLiteral("theme: "));
        if (!light)
            return tl::unexpected(light.error());
        auto dark = colourTexts(m_dark, QStringLiteral("dark theme: "));
        if (!dark)
            return tl::unexpected(dark.error());
        // Both documents have been read before either member is set, so an error in the dark one
        // leaves the members empty.
        m_lightColours = std::move(*light);
        m_darkColours = std::move(*dark);
        // The default scheme's primary colour when the theme names none, as a shown page has it.
        if (!m_lightColours.contains(kPrimaryColour))
            m_lightColours.entries.emplace(m_lightColours.entries.begin(), kPrimaryColour,
                                           CssValueParser::argbToCss(kDefaultThemeSeed.value()));
        // References are made from the light names alone. They carry no value, so one reference
        // such as "var(--primary)" serves both modes, and the block in force decides the colour.
        for (const auto& [name, css] : m_lightColours.entries)
            m_colourRefs.entries.emplace_back(name, QStringLiteral("var(--") + name + u')');
        m_lightRoles = roleTexts(m_light, QStringLiteral("light"), m_lightColours);
        m_darkRoles = roleTexts(m_dark, QStringLiteral("dark"), m_darkColours);
        return {};
    }

    // Every colour role of the mode's scheme that the document does not set itself, as CSS text:
    // the scheme and surfaces the native renderer makes of the same document (seeded from its
    // primary colour, the default seed without one), so components coloured by role look the
    // same on both sides.
    static NamedTexts roleTexts(const Value& document, const QString& mode, const NamedTexts& own)
    {
        // Works on a copy, since the map inside the document is shared and other steps read it as
        // well.
        ValueMap read = document.isMap() ? *document.toMap() : ValueMap();
        read.insert(Value(QStringLiteral("brightness")), Value(mode));
        const ValueMap defaults = *defaultThemeDocument(mode);
        if (!theme_colors::token(read, kPrimaryColour))
            read.insert(Value(QStringLiteral("colors")),
                        defaults.value(Value(QStringLiteral("colors"))));
        NamedTexts roles;
        // Roles the document sets itself are left out. That keeps the two lists free of common
        // names, and an own colour is never dropped by the role filter in cssFor.
        for (const auto& [name, color] : theme_colors::named(theme_colors::of(read))) {
            if (!own.contains(name))
                roles.entries.emplace_back(name, CssValueParser::argbToCss(color.value()));
        }
        return roles;
    }

    // Writes one declaration per name, so a role and its aliases get equal values, and records
    // each under its property name: for "body" and "-size" the key is "--text-body-size".
    void writeRoleLine(const QStringList& names, const QString& part, const QString& value)
    {
        for (const QString& name : names) {
            const QString property = QStringLiteral("--text-") + name + part;
            m_textStyleLines += QStringLiteral("  ") + property + QStringLiteral(": ") + value +
                                QStringLiteral(";\n");
            m_ambient->m_textStyleValues.insert(property, value);
        }
    }

    // Reads the light document only. For each role it writes the variables into m_textStyleLines,
    // lists the sizes that scale with the width, and stores an object of references in
    // m_roleStyles. Each field is optional and is left out of that object when it is missing or
    // refused.
    Result<void> textStyles()
    {
        auto styles = objectEntry(m_light, QStringLiteral("textStyle"), QStringLiteral("theme: "));
        if (!styles)
            return tl::unexpected(styles.error());
        if (styles->isNull())
            return {};
        const MapRef& map = styles->toMap();
        for (const auto& [key, style] : *map) {
            const QString role = valueToText(key);
            if (!style.isMap() || !acceptsName(role, QStringLiteral("textStyle")))
                continue;
            // The role itself always comes first, then the aliases the theme leaves undefined. A
            // theme with "body" and "bodyLarge" writes "body" and "bodyMedium" here; "bodyLarge"
            // is written in its own turn with its own values.
            QStringList names = {role};
            for (const auto& [aliased, aliases] : roleAliases()) {
                if (aliased != role)
                    continue;
                for (const QString& alias : aliases) {
                    if (!map->contains(Value(alias)))
                        names.append(alias);
                }
            }
            Value object = Value::map();
            // Left open on purpose: each field adds its ending and the bracket, so "-size)"
            // completes "var(--text-body-size)".
            const QString reference = QStringLiteral("var(--text-") + role;
            const Value fontSize = entryOf(style, QStringLiteral("fontSize"));
            if (fontSize.isNumber()) {
                writeRoleLine(names, QStringLiteral("-size"),
                              CssValueParser::px(fontSize.toNumber()));
                // The aliases are listed too; otherwise a narrow screen would shrink the role and
                // leave its aliases at full size.
                for (const QString& name : names)
                    m_scalable.push_back(
                        {QStringLiteral("--text-") + name + QStringLiteral("-size"),
                         fontSize.toNumber()});
                object.toMap()->insert(Value(u"fontSize"),
                                       Value(reference + QStringLiteral("-size)")));
            }
            // Weights may be words as well as numbers, so the text form is checked and written
            // without a unit, and it takes no part in scaling.
            const Value fontWeight = entryOf(style, QStringLiteral("fontWeight"));
            if (!fontWeight.isNull() &&
                acceptsCssText(valueToText(fontWeight), role + QStringLiteral(".fontWeight"))) {
                writeRoleLine(names, QStringLiteral("-weight"), valueToText(fontWeight));
                object.toMap()->insert(Value(u"fontWeight"),
                                       Value(reference + QStringLiteral("-weight)")));
            }
            // Letter spacing is a length like the font size, so it is written in pixels and scaled
            // by the same factor.
            const Value letterSpacing = entryOf(style, QStringLiteral("letterSpacing"));
            if (letterSpacing.isNumber()) {
                writeRoleLine(names, QStringLiteral("-spacing"),
                              CssValueParser::px(letterSpacing.toNumber()));
                for (const QString& name : names)
                    m_scalable.push_back(
                        {QStringLiteral("--text-") + name + QStringLiteral("-spacing"),
                         letterSpacing.toNumber()});
                object.toMap()->insert(Value(u"letterSpacing"),
                                       Value(reference + QStringLiteral("-spacing)")));
            }
            // A plain number stays without a unit. CSS multiplies such a line height by the font
            // size, so it follows the scaled size without an entry in m_scalable.
            const Value height = entryOf(style, QStringLiteral("height"));
            if (!height.isNull() &&
                acceptsCssText(valueToText(height), role + QStringLiteral(".height"))) {
                writeRoleLine(names, QStringLiteral("-height"), valueToText(height));
                object.toMap()->insert(Value(u"height"),
                                       Value(reference + QStringLiteral("-height)")));
            }
            // Stored under the role's own name only; the aliases exist as CSS variables and not as
            // entries of the theme object.
            m_roleStyles.insert(Value(role), object);
        }
        return {};
    }

    // The spacing or radius section: key to its variable reference.
    Result<ValueMap> sizeSection(const QString& section, const QString& prefix)
    {
        // Handles "spacing" and "radii" alike. Declarations go to m_sizeLines and sizes per class
        // to m_classSized, while the returned map is what the theme object shows.
        auto entries = objectEntry(m_light, section, QStringLiteral("theme: "));
        if (!entries)
            return tl::unexpected(entries.error());
        ValueMap references;
        if (entries->isNull())
            return references;
        // The root value has to be that of the widest class, because bands() writes no band for
        // it.
        const QString widest = QuorlWebAmbient::widestSizeClass(
            numberMap(entryOf(m_light, QStringLiteral("breakpoints")), kDefaultBreakpoints));
        for (const auto& [key, value] : *entries->toMap()) {
            const QString name = valueToText(key);
            const QString property = QStringLiteral("--") + prefix + u'-' + name;
            double base = 0;
            if (value.isNumber()) {
                base = value.toNumber();
            } else if (value.isMap()) {
                const QuorlWebAmbient::Breakpoints sizes = numberMap(value, {});
                if (sizes.empty())
                    continue;
                // With the default breakpoints, {"compact": 8, "expanded": 16} gives a base of 16.
                // When the widest class has no size, "expanded" is tried next and then the first
                // size listed, so a non-empty list always yields a base.
                base = numberAt(sizes, widest)
                           .value_or(numberAt(sizes, QStringLiteral("expanded"))
                                         .value_or(sizes.front().second));
                // Checked before the entry joins m_classSized, so that no band is written for a
                // refused name. The same check below covers plain numbers, and a name that failed
                // here does not reach it.
                if (!acceptsName(name, section))
                    continue;
                m_classSized.push_back({sizes, property});
            } else {
                continue;
            }
            if (!acceptsName(name, section))
                continue;
            m_sizeLines += QStringLiteral("  ") + property + QStringLiteral(": ") +
                           CssValueParser::px(base) + QStringLiteral(";\n");
            // Other expressions get the reference and not the number, so a value that differs
            // between bands needs only one entry.
            references.insert(Value(name), Value(QStringLiteral("var(") + property + u')'));
        }
        return references;
    }

    // The typography variables of a document's "typography", and its font family for the light
    // document.
    Result<QString> typography(const Value& document)
    {
        // The light document is recognised by its address, so callers have to pass the member
        // itself; a copy would be taken for the dark one.
        const QString where =
            &document == &m_light ? QStringLiteral("theme: ") : QStringLiteral("dark theme: ");
        auto typography = objectEntry(document, QStringLiteral("typography"), where);
        if (!typography)
            return tl::unexpected(typography.error());
        if (typography->isNull())
            return QString();
        const Value family = entryOf(*typography, QStringLiteral("fontFamily"));
        // A family of the wrong type is an error in either document, although only the light one
        // decides the page's font.
        if (!family.isNull() && !family.isString())
            return tl::unexpected(typeError(where + QStringLiteral("\"typography.fontFamily\" must "
                                                                   "be text")));
        if (&document == &m_light && family.isString())
            m_ambient->m_fontFamily = family.toString();
        auto styles = objectEntry(*typography, QStringLiteral("textStyles"),
                                  where + QStringLiteral("typography."));
        if (!styles)
            return tl::unexpected(styles.error());
        QString lines;
        if (styles->isNull())
            return lines;
        for (const auto& [key, style] : *styles->toMap()) {
            if (style.isNull())
                continue;
            // Stricter than textStyles, which skips a style that is not an object: here it ends
            // the build. A null style is passed over in both.
            if (!style.isMap())
                return tl::unexpected(typeError(where + QStringLiteral("\"typography.textStyles.") +
                                                valueToText(key) +
                                                QStringLiteral("\" must be an object")));
            const QString role = valueToText(key);
            if (!acceptsName(role, QStringLiteral("typography.textStyles")))
                continue;
            // Pairs the field in the document with the ending of the CSS property. The endings are
            // those textStyles uses, so both sections can set the same variable.
            const std::pair<const char16_t*, const char16_t*> parts[] = {
                {u"size", u"-size"}, {u"weight", u"-weight"}, {u"letterSpacing", u"-spacing"}};
            for (const auto& [field, part] : parts) {
                const Value raw = entryOf(style, QString::fromUtf16(field));
                if (raw.isNull() ||
                    !acceptsCssText(valueToText(raw), role + u'.' + QString::fromUtf16(field)))
                    continue;
                // A size of 14 for "title" becomes "--text-title-size: 14px", while a weight of
                // 600 is written as it is.
                const bool inPixels = QStringView(part) != u"-weight";
                lines += QStringLiteral("  --text-") + role + QString::fromUtf16(part) +
                         QStringLiteral(": ") + valueToText(raw) +
                         (inPixels ? QStringLiteral("px;\n") : QStringLiteral(";\n"));
            }
        }
        return lines;
    }

    MapRef themeObject(const ValueMap& spacing, const ValueMap& radii)
    {
        auto theme = std::make_shared<ValueMap>();
        auto references = std::make_shared<ValueMap>();
        // Each colour can be reached in two ways, directly on the theme and under "colors", and
        // both give the same reference.
        for (const auto& [name, reference] : m_colourRefs.entries) {
            theme->insert(Value(name), Value(reference));
            references->insert(Value(name), Value(reference));
        }
        theme->insert(Value(u"colors"), Value(references));
        // Empty sections are left out, so a reader finds no entry at all instead of an empty
        // object.
        if (!m_roleStyles.empty())
            theme->insert(Value(u"textStyle"), Value(std::make_shared<ValueMap>(m_roleStyles)));
        if (!spacing.empty())
            theme->insert(Value(u"spacing"), Value(std::make_shared<ValueMap>(spacing)));
        if (!radii.empty())
            theme->insert(Value(u"radii"), Value(std::make_shared<ValueMap>(radii)));
        // The variables themselves go in, not their present values, so a binding that reads one of
        // them can be recognised as following a variable.
        theme->insert(Value(u"sizeClass"), Value(HostRef(m_ambient->m_sizeClass)));
        theme->insert(Value(u"brightness"), Value(HostRef(m_ambient->m_brightness)));
        theme->insert(Value(u"set"), Value(u"theme.set"));
        theme->insert(Value(u"toggle"), Value(u"theme.toggle"));
        return theme;
    }

    static QString block(const QString& selector, const NamedTexts& colours,
                         const QString& typography, const QString& extra = {})
    {
        QString body;
        for (const auto& [name, css] : colours.entries)
            body +=
                QStringLiteral("  --") + name + QStringLiteral(": ") + css + QStringLiteral(";\n");
        body += typography + extra;
        // With nothing to declare there is no rule at all, which saves the callers a test before
        // they append the result.
        if (body.isEmpty())
            return {};
        return selector + QStringLiteral(" {\n") + body + QStringLiteral("}\n");
    }

    static QString colourScheme(const QString& scheme)
    {
        // This also tells the browser which mode to use for what it draws itself, such as scroll
        // bars and form controls.
        return QStringLiteral("  color-scheme: ") + scheme + QStringLiteral(";\n");
    }

    QString fontFaces()
    {
        QString css;
        for (const auto& [family, rawPath] : m_inputs.fonts) {
            // The leading slash is dropped because the URL below adds one: "/fonts/a.ttf" and
            // "fonts/a.ttf" both end as "/fonts/a.ttf".
            QString path = rawPath.startsWith(u'/') ? rawPath.mid(1) : rawPath;
            // Family and path stand inside single quotes: a quote, a backslash or a parent step
            // would break out of them or out of the site.
            if (!isSafeCssText(family) || family.contains(u'\'') || family.contains(u'\\') ||
                !isSafeCssText(path) || path.contains(u'\'') || path.contains(u'\\') ||
                path.contains(u')') || path.split(u'/').contains(QStringLiteral(".."))) {
                problem(QStringLiteral("fonts: шрифт «") + family + QStringLiteral("» («") +
                        rawPath +
                        QStringLiteral("») не пишется в CSS — в имени или пути есть кавычка, "
                                       "обратная косая, «..» или запрещённый символ; пропущен"));
                // Skips this font alone; the remaining fonts are still written.
                continue;
            }
            const QString format = path.toLower().endsWith(QLatin1String(".otf"))
                                       ? QStringLiteral("opentype")
                                       : QStringLiteral("truetype");
            // One rule per character range, all pointing at the same file. A browser fetches a
            // face only when the page uses a character in its range.
            for (const QString& range : webFontRangesCss()) {
                css += QStringLiteral("@font-face { font-family: '") + family +
                       QStringLiteral("'; src: url('/") + path + QStringLiteral("') format('") +
                       format +
                       QStringLiteral("'); font-weight: 100 900; font-display: swap; "
                                      "unicode-range: ") +
                       range + QStringLiteral("; }\n");
            }
        }
        return css;
    }

    // Writes one media block for each size class but the widest, with the declarations that
    // `linesOf` returns for the class name. Both kinds of band go through here, so they share the
    // same limits.
    template <class Lines> QString bands(Lines linesOf)
    {
        const QuorlWebAmbient::Breakpoints sorted = ascending(
            numberMap(entryOf(m_light, QStringLiteral("breakpoints")), kDefaultBreakpoints));
        // With fewer than two classes there is no narrower one to set apart, and the root values
        // hold at all widths.
        if (sorted.size() < 2)
            return {};
        QString css;
        for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
            const auto& [name, low] = sorted[i];
            const QString lines = linesOf(name);
            if (lines.isEmpty())
                continue;
            // Ends just below the next class so that two neighbouring bands do not both match at
            // the limit. With the defaults, compact runs up to 599.98px and medium from 600px to
            // 1239.98px.
            const QString upper = formatShortestDouble(sorted[i + 1].second - 0.02);
            QString query = QStringLiteral("@media (max-width: ") + upper + QStringLiteral("px)");
            // A class that starts at 0 needs no lower limit; any other gets one, the lowest class
            // included.
            if (low > 0)
                query = QStringLiteral("@media (min-width: ") + CssValueParser::px(low) +
                        QStringLiteral(") and (max-width: ") + upper + QStringLiteral("px)");
            css += query + QStringLiteral(" {\n  :root {\n") + lines + QStringLiteral("  }\n}\n");
        }
        return css;
    }

    QString responsiveCss()
    {
        if (m_scalable.empty())
            return {};
        // A theme with its own "responsive" object replaces the default factors as a whole: a
        // class it does not name gets the factor 1 and not the default one.
        const QuorlWebAmbient::Breakpoints factors =
            numberMap(entryOf(m_light, QStringLiteral("responsive")), kDefaultFactors);
        return bands([&](const QString& sizeClass) {
            const double factor = numberAt(factors, sizeClass).value_or(1);
            QString lines;
            if (factor == 1)
                return lines;
            // A font size of 20 becomes 18px in the compact band with the default factor 0.9, and
            // 19px in the medium band with 0.95. Each value is worked out from the base, so
            // factors do not build up from band to band.
            for (const ScalableProperty& property : m_scalable)
                lines += QStringLiteral("    ") + property.name + QStringLiteral(": ") +
                         CssValueParser::px(property.base * factor) + QStringLiteral(";\n");
            return lines;
        });
    }

    QString perClassCss()
    {
        if (m_classSized.empty())
            return {};
        return bands([&](const QString& sizeClass) {
            QString lines;
            for (const ClassSizedProperty& property : m_classSized) {
                // A class without a size of its own writes no line and keeps the root value:
                // {"compact": 8, "expanded": 16} shows 8px in compact and 16px in medium.
                if (const std::optional<double> size = numberAt(property.sizes, sizeClass))
                    lines += QStringLiteral("    ") + property.name + QStringLiteral(": ") +
                             CssValueParser::px(*size) + QStringLiteral(";\n");
            }
            return lines;
        });
    }

    // The scheme's roles, then the document's own colours.
    static NamedTexts withRoles(const NamedTexts& roles, const NamedTexts& own)
    {
        // The lists share no names, since roleTexts left out what the document sets, so nothing is
        // declared twice within a block.
        NamedTexts all = roles;
        all.entries.insert(all.entries.end(), own.entries.begin(), own.entries.end());
        return all;
    }

public:
    // The light scheme is declared once for the page and for every subtree pinned to light, the
    // dark one for the visitor's dark setting and for every subtree pinned to dark; a later block
    // wins over an earlier one of the same weight, so the dark block follows the light one. The
    // scheme's roles are kept when `keepRole` says so (the document's own colours always are).
    static QString stylesheet(const StylesheetParts& parts,
                              const std::function<bool(const QString&)>& keepRole)
    {
        // Builds filtered copies, because the parts are shared by all pages of the ambient and
        // must keep their full role lists.
        const auto rolesKept = [&](const NamedTexts& roles) {
            NamedTexts kept;
            for (const auto& entry : roles.entries) {
                if (keepRole(entry.first))
                    kept.entries.push_back(entry);
            }
            return kept;
        };
        const NamedTexts light = withRoles(rolesKept(parts.lightRoles), parts.lightColours);
        const NamedTexts dark = withRoles(rolesKept(parts.darkRoles), parts.darkColours);
        QString css = parts.fontFaces;
        css += block(QStringLiteral(":root, [data-theme=\"light\"]"), light, parts.lightTypography,
                     colourScheme(QStringLiteral("light")));
        // Has the same weight as the light block and follows it, so on the root element a variable
        // from "textStyle" wins over the same one from the light "typography".
        css += block(QStringLiteral(":root"), NamedTexts(), QString(), parts.rootLines);
        // Text and page in the scheme's colours, as a shown page draws them; a subtree pinned to a
        // mode writes its text in that mode's colour (an inherited colour would keep the page's).
        css +=
            QStringLiteral("body { color: var(--onSurface); background: var(--backgroundPage); }\n"
                           "[data-theme] { color: var(--onSurface); }\n");
        // A page whose root is pinned to light is excluded here; without that condition the
        // visitor's dark setting would override the pin.
        css += QStringLiteral("@media (prefers-color-scheme: dark) {\n") +
               block(QStringLiteral(":root:not([data-theme=\"light\"])"), dark,
                     parts.darkTypography, colourScheme(QStringLiteral("dark"))) +
               QStringLiteral("}\n");
        css += block(QStringLiteral("[data-theme=\"dark\"]"), dark, parts.darkTypography,
                     colourScheme(QStringLiteral("dark")));
        // The bands use ":root" as the text and size lines do, and a media query adds no weight,
        // so they take effect only because they come later.
        css += parts.bands;
        return css;
    }

private:
    StylesheetParts stylesheetParts(const QString& lightTypography, const QString& darkTypography)
    {
        // fontFaces() may still report problems, so this has to run while the builder holds the
        // ambient.
        return {fontFaces(),
                m_lightRoles,
                m_lightColours,
                m_darkRoles,
                m_darkColours,
                lightTypography,
                darkTypography,
                m_textStyleLines + m_sizeLines,
                responsiveCss() + perClassCss()};
    }

    MapRef stringsObject()
    {
        auto strings = std::make_shared<ValueMap>();
        if (m_inputs.strings) {
            for (const auto& [key, value] : *m_inputs.strings)
                strings->insert(key, value);
        }
        // Falls back from the current locale to the default one and then to empty text, so
        // "locale" is text in every case.
        const QString locale =
            m_ambient->m_locale.value_or(m_ambient->m_defaultLocale.value_or(QString()));
        strings->insert(Value(u"locale"), Value(locale));
        strings->insert(Value(u"effectiveLocale"), Value(locale));
        strings->insert(Value(u"set"), Value(u"strings.set"));
        // Copied into the function below, which lives on in the ambient after the builder and its
        // inputs may be gone.
        const ValueMap catalogue = m_inputs.strings.value_or(ValueMap());
        strings->insert(Value(u"t"),
                        Value(HostRef(std::make_shared<QuorlInvocable>(
                            [catalogue](const ValueList& positional, const ValueMap& named) {
                                return Result<Value>(translate(catalogue, positional, named));
                            }))));
        return strings;
    }

    // Looks up the first positional argument and fills in the placeholders, named ones first. With
    // the entry "Hi {0} from {city}", the arguments (key, "A") and city = "B" give "Hi A from B".
    static Value translate(const ValueMap& catalogue, const ValueList& positional,
                           const ValueMap& named)
    {
        // A missing or null key is looked up as empty text and does not raise an error.
        const QString key = positional.empty() || positional.front().isNull()
                                ? QString()
                                : valueToText(positional.front());
        const Value* entry = catalogue.find(Value(key));
        // A key without an entry is shown as it is, and its placeholders are filled in the same
        // way.
        QString text = entry ? valueToText(*entry) : key;
        for (const auto& [name, value] : named)
            text.replace(u'{' + valueToText(name) + u'}', valueToText(value));
        // Position 0 holds the key, so the first argument after it fills {0}.
        for (std::size_t i = 1; i < positional.size(); ++i)
            text.replace(u'{' + intToText(std::int64_t(i - 1)) + u'}', valueToText(positional[i]));
        return Value(text);
    }

    // Only a reference, so the inputs have to outlive the builder; QuorlWebAmbient::build keeps to
    // that by building within one expression.
    const QuorlWebAmbientInputs& m_inputs;
    // Kept as const members, and typography() depends on the address of the light one.
    const Value m_light;
    const Value m_dark;
    std::unique_ptr<QuorlWebAmbient> m_ambient;
    NamedTexts m_lightColours;
    NamedTexts m_darkColours;
    // Light colour names with their "var(--name)" text; the names also become the ambient's list
    // of colour variables.
    NamedTexts m_colourRefs;
    // The scheme's roles beside the documents' own colours.
    NamedTexts m_lightRoles;
    NamedTexts m_darkRoles;
    // Finished declarations in the order they were read; stylesheetParts joins them with
    // m_sizeLines into the root lines.
    QString m_textStyleLines;
    QString m_sizeLines;
    ValueMap m_roleStyles;
    // Holds text sizes and letter spacings, aliases included. Spacing and radii are not scaled by
    // a factor and go to m_classSized when they vary.
    std::vector<ScalableProperty> m_scalable;
    std::vector<ClassSizedProperty> m_classSized;
};

Result<std::shared_ptr<QuorlWebAmbient>> QuorlWebAmbient::build(const QuorlWebAmbientInputs& inputs)
{
    return WebAmbientBuilder(inputs).build();
}

QString QuorlWebAmbient::widestSizeClass(const Breakpoints& breakpoints)
{
    // The same name that the default breakpoints would give, so an empty list and the defaults
    // agree.
    if (breakpoints.empty())
        return QStringLiteral("expanded");
    // Goes by the numbers and not by the order of entry. When two classes share the highest
    // number, the one listed later wins.
    return ascending(breakpoints).back().first;
}

// Gives the stylesheet for one page. Fonts, own colours, typography, sizes and bands stay whole;
// only scheme roles that the page text does not name are left out.
QString QuorlWebAmbient::cssFor(QStringView pageText) const
{
    if (!m_cssParts)
        return m_css;
    // One pass over the page finds every property it reads; the roles are many and the page
    // text is long.
    const QSet<QString> read = cssPropertiesRead(pageText);
    return WebAmbientBuilder::stylesheet(*m_cssParts, [pageText, &read](const QString& role) {
        // The page's body rule names its text and page colours itself.
        if (role == u"onSurface" || role == u"backgroundPage")
            return true;
        // The scan collects names made of these characters only, so its set can answer for such a
        // role. Any other name would be missing from the set and is searched for in the text
        // directly.
        if (std::all_of(role.begin(), role.end(), isCssNameChar))
            return read.contains(role);
        return pageText.contains(QString(QStringLiteral("var(--") + role + u')')) ||
               pageText.contains(QString(QStringLiteral("var(--") + role + u','));
    });
}

// Writes the default font's rules only for the character ranges that occur in the page text. A
// character in ranges of several chunks marks each of them, and every marked chunk is written for
// every face.
QString QuorlWebAmbient::defaultFontCss(QStringView pageText) const
{
    if (m_defaultFontFaces.empty())
        return {};
    // The chunks the page's characters fall in; Latin always (digits and punctuation).
    const std::vector<WebFontRange>& chunks = webFontRanges();
    // One flag per chunk, with the same index as in webFontRangesCss(); the two lists have to stay
    // in the same order.
    std::vector<bool> needed(chunks.size(), false);
    needed[0] = true;
    // Walked in place rather than through toUcs4(): pages are mostly ASCII, and the copy of a
    // long page cost more than the walk.
    for (qsizetype at = 0; at < pageText.size(); ++at) {
        const char16_t unit = pageText[at].unicode();
        // ASCII falls under the first chunk, which is already marked, so the search through the
        // ranges is skipped for it.
        if (unit < 0x80)
            continue;
        // May move `at` onto the second half of a pair, so the loop does not read that half as a
        // character of its own.
        const char32_t code = codePointAt(pageText, at);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (needed[i])
                continue;
            for (const auto& [first, last] : chunks[i].ranges) {
                if (code >= first && code <= last) {
                    needed[i] = true;
                    break;
                }
            }
        }
    }
    QString css;
    for (const QuorlWebFontFace& face : m_defaultFontFaces) {
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (!needed[i])
                continue;
            // The slash before the path is added here, so a face's path is expected without one.
            css += QStringLiteral("@font-face { font-family: '") + face.family +
                   QStringLiteral("'; src: url('/") + face.path +
                   QStringLiteral("') format('opentype'); font-weight: ") + intToText(face.weight) +
                   QStringLiteral("; font-display: swap; unicode-range: ") + webFontRangesCss()[i] +
                   QStringLiteral("; }\n");
        }
    }
    return css;
}

QString QuorlWebAmbient::localePrefix() const
{
    // A prefix needs a current locale, at least two locales to tell apart, and prefixed addresses
    // switched on. With "en" current it is then "/en", otherwise empty.
    if (!m_locale || m_locales.size() < 2 || !m_localePrefixed)
        return {};
    return u'/' + *m_locale;
}

// Returns the script text that sets the prefix and the locale list as globals and then adds the
// shared locale script. Without locales there is nothing to switch, and the result is empty.
QString QuorlWebAmbient::localeRuntime() const
{
    if (m_locales.isEmpty())
        return {};
    QStringList quoted;
    // The codes stand in single quotes without escaping; checkLocales lets in only codes of the
    // accepted form, which has no quote or backslash.
    for (const QString& code : m_locales)
        quoted.append(u'\'' + code + u'\'');
    // quorlSetLocale reloads the present path under another locale, without a prefix for the
    // default one.
    QString setLocale = webScript(QStringLiteral("locale_runtime.js"));
    // Trailing newlines are removed so that the result ends with the script's last line, whatever
    // the resource file ends with.
    while (setLocale.endsWith(u'\n'))
        setLocale.chop(1);
    return QStringLiteral("window.QUORL_PREFIX = '") + localePrefix() + QStringLiteral("';\n") +
           QStringLiteral("window.QUORL_LOCALES = { list: [") + quoted.join(QStringLiteral(", ")) +
           QStringLiteral("], default: '") + m_defaultLocale.value_or(QString()) +
           QStringLiteral("' };\n") + setLocale;
}

// Accepts two to eight letters, then any number of parts of one to eight letters or digits, each
// after "-" or "_". "en", "pt-BR" and "zh_Hans_CN" pass; "e" and "en-" do not. The check is on
// form only, not on whether the language exists.
bool isLocaleCode(const QString& code)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z]{2,8}([-_][A-Za-z0-9]{1,8})*$"));
    return pattern.match(code).hasMatch();
}

} // namespace quorl
