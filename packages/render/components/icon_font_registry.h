#pragma once

// The icon fonts the "Icon" element draws from, by name, and the rule that turns an icon name
// into the ligature text of a font.
//
// A styled font names its glyphs "<snake_name>_<style>" (home_baseline, home_outlined,
// home_rounded, home_sharp); an unstyled one by the snake name alone (heart_fill). The registry
// starts with the Material icon font (styled, default style "baseline") under "material" and the
// Cupertino icon font (unstyled) under "cupertino"; the project's icon font registrar adds more.
//
// One registry per engine (instance()); engine thread only.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// The description of one icon font.
struct IconFontSpec {
    // The font family the glyphs are drawn in.
    QString family;
    // Whether the font's ligature names carry a style suffix.
    bool styled = false;
    // The style of a name that gives none.
    QString defaultStyle = QStringLiteral("baseline");

    friend bool operator==(const IconFontSpec&, const IconFontSpec&) = default;
};

class IconFontRegistry {
public:
    // The registry of the current engine, created with the two built-in fonts on first use.
    static IconFontRegistry& instance();

    IconFontRegistry();

    // Sets the font under the name (an existing entry is replaced in place) and returns it.
    const IconFontSpec& registerFont(const QString& name, IconFontSpec spec);
    // The spec of the name ("material" when absent); none when it is not registered.
    [[nodiscard]] std::optional<IconFontSpec> specFor(const std::optional<QString>& name) const;
    // The "material" spec.
    [[nodiscard]] IconFontSpec defaultSpec() const;
    // The family names of every registered font, in registration order, each once.
    [[nodiscard]] QStringList families() const;

    // The ligature text of the icon in the font registered under `family` (the Material font
    // when absent or unknown), in `style` (the font's default style when absent or empty).
    [[nodiscard]] QString ligature(const QString& name, const std::optional<QString>& family = {},
                                   const std::optional<QString>& style = {}) const;

    // arrowBack -> arrow_back: each ASCII capital becomes "_" and its lower-case form.
    [[nodiscard]] static QString snakeName(const QString& name);

private:
    std::vector<std::pair<QString, IconFontSpec>> m_fonts;
};

} // namespace quorl
