#pragma once

// QuorlWebAmbient: what a site's theme and locale give to the compiled pages of one locale and
// address mode: the theme's stylesheet (colour, text-style, spacing and radius variables, light
// and dark blocks, size-class bands, font faces), the `theme` and `strings` objects page
// expressions see while a page compiles, the breakpoints with the size-class and brightness
// variables, and the locale runtime script with the locale address prefix.
//
// Made only by build(); immutable afterwards, except that the compiler sets the two variables
// while a page compiles. Owned by the web compiler it was made for (shared with the site that
// made it); used on that compiler's engine thread only.
//
// Names and texts from the site's files that reach CSS or script are checked: a locale code or a
// theme name (colour, text role, spacing or radius key) that is no identifier, or a value holding
// characters CSS text must not carry, is left out and described in problems(), which the compiler
// reports as page warnings.

#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"
#include "web_render/icon_web_names.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;

// One file of a font the product ships, as the site serves it.
struct QuorlWebFontFace {
    QString family;
    int weight = 400;
    // Site-relative address of the file ("_quorl/fonts/Inter-Regular.otf").
    QString path;
};

struct QuorlWebAmbientInputs {
    std::optional<QString> locale;
    // The merged dark theme document (a JSON object), or none.
    std::optional<Value> dark;
    std::optional<QString> defaultLocale;
    // Font family to the project path of its font file, in the site's order.
    std::vector<std::pair<QString, QString>> fonts;
    // The site's custom icon font sets, passed through.
    std::vector<IconWebSet> iconSets;
    // The merged light theme document (a JSON object), or none.
    std::optional<Value> light;
    // Whether the page was addressed under a locale prefix.
    bool localePrefixed = false;
    QStringList locales;
    // Page name to alias address.
    QHash<QString, QString> aliasOfPage;
    // The locale's string catalogue, or none.
    std::optional<ValueMap> strings;
    // What the site left out of its theme files ("FILE: key: message"), reported with the pages.
    QStringList themeProblems;
    // The product's default text font: the page's text font when the theme names none of its
    // own, so the web shows the family the native renderer draws with. None: the system's fonts.
    std::vector<QuorlWebFontFace> defaultFontFaces;
};

class QuorlWebAmbient {
public:
    using Breakpoints = std::vector<std::pair<QString, double>>;

    // Fails (kind "TypeError") when a theme document holds a present value of the wrong kind
    // under "colors", "textStyle", "typography" (or its "textStyles" and their entries),
    // "spacing" or "radii", or a "fontFamily" that is not text.
    [[nodiscard]] static Result<std::shared_ptr<QuorlWebAmbient>>
    build(const QuorlWebAmbientInputs& inputs);

    // The name of the widest size class, "expanded" for no breakpoints.
    [[nodiscard]] static QString widestSizeClass(const Breakpoints& breakpoints);

    [[nodiscard]] const MapRef& theme() const { return m_theme; }
    [[nodiscard]] const MapRef& strings() const { return m_strings; }
    [[nodiscard]] const QString& css() const { return m_css; }
    // The stylesheet with only the colour roles of the scheme that the page's own text (its HTML,
    // style and script) names as "var(--role" (the theme's own colours are always kept): each
    // page carries the roles it uses, as it carries the font chunks it uses.
    [[nodiscard]] QString cssFor(QStringView pageText) const;
    // The font faces of the product's text font for the page (its rules for the Unicode chunks
    // the page's text falls in), when the theme names no font of its own; else empty.
    [[nodiscard]] QString defaultFontCss(QStringView pageText) const;
    // The faces of the product's text font that pages draw with, when the theme names no font of
    // its own; else empty.
    [[nodiscard]] const std::vector<QuorlWebFontFace>& defaultFontFaces() const
    {
        return m_defaultFontFaces;
    }
    // The value the stylesheet gives a text style's custom property ("--text-labelLarge-weight"),
    // or null when the theme sets none.
    [[nodiscard]] const QString* textStyleValue(const QString& property) const
    {
        const auto found = m_textStyleValues.constFind(property);
        return found == m_textStyleValues.constEnd() ? nullptr : &*found;
    }
    [[nodiscard]] const QStringList& locales() const { return m_locales; }
    [[nodiscard]] const std::optional<QString>& defaultLocale() const { return m_defaultLocale; }
    [[nodiscard]] const std::optional<QString>& locale() const { return m_locale; }
    [[nodiscard]] bool localePrefixed() const { return m_localePrefixed; }
    [[nodiscard]] const std::optional<QString>& fontFamily() const { return m_fontFamily; }
    // Size class to its smallest width in CSS px; never empty.
    [[nodiscard]] const Breakpoints& breakpoints() const { return m_breakpoints; }
    [[nodiscard]] const std::shared_ptr<QuorlSubscribeVariable>& sizeClass() const
    {
        return m_sizeClass;
    }
    [[nodiscard]] const std::shared_ptr<QuorlSubscribeVariable>& brightness() const
    {
        return m_brightness;
    }
    [[nodiscard]] const std::vector<IconWebSet>& iconSets() const { return m_iconSets; }
    [[nodiscard]] const std::vector<std::pair<QString, QString>>& fonts() const { return m_fonts; }
    [[nodiscard]] const QHash<QString, QString>& aliasOfPage() const { return m_aliasOfPage; }
    // The light colour names (custom properties without "--").
    [[nodiscard]] const QStringList& colorVarNames() const { return m_colorVarNames; }
    // "/" + locale when a locale is set, the site has two or more locales and the page was
    // addressed with a prefix; else the empty text.
    [[nodiscard]] QString localePrefix() const;
    // The locale runtime script, empty without locales.
    [[nodiscard]] QString localeRuntime() const;
    // Site values left out by the checks above, one text each.
    [[nodiscard]] const QStringList& problems() const { return m_problems; }

private:
    struct StylesheetParts;
    QuorlWebAmbient() = default;
    friend class WebAmbientBuilder;

    std::shared_ptr<const StylesheetParts> m_cssParts;
    std::vector<QuorlWebFontFace> m_defaultFontFaces;
    MapRef m_theme;
    MapRef m_strings;
    QString m_css;
    QStringList m_locales;
    std::optional<QString> m_defaultLocale;
    std::optional<QString> m_locale;
    bool m_localePrefixed = false;
    std::optional<QString> m_fontFamily;
    Breakpoints m_breakpoints;
    std::shared_ptr<QuorlSubscribeVariable> m_sizeClass;
    std::shared_ptr<QuorlSubscribeVariable> m_brightness;
    std::vector<IconWebSet> m_iconSets;
    std::vector<std::pair<QString, QString>> m_fonts;
    QHash<QString, QString> m_aliasOfPage;
    QHash<QString, QString> m_textStyleValues;
    QStringList m_colorVarNames;
    QStringList m_problems;
};

// Whether a text is a locale code ("en", "pt-BR", "zh_Hant_TW").
[[nodiscard]] bool isLocaleCode(const QString& code);

} // namespace quorl
