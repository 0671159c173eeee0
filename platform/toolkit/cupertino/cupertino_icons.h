#pragma once

// Icons of the "Cupertino Icons" font: iOS-style glyphs chosen by their snake_case ligature name
// ("heart_fill"). The font's names carry no style suffix. The names the Cupertino components draw
// are listed here, so a test can check that the installed font has every one of them.

#include "toolkit/widgets/icon.h"

#include <QStringList>

namespace tk {

struct CupertinoIcons {
    // The icon of a ligature name; an unknown name shapes into no single glyph and shows its
    // letters in the icon font's fallback.
    [[nodiscard]] static IconData named(const QString& name);

    // The navigation bar's back button.
    static QString back() { return QStringLiteral("chevron_left"); }
    // The disclosure arrow of a list tile that opens a page.
    static QString forward() { return QStringLiteral("chevron_right"); }
    static QString checkmark() { return QStringLiteral("checkmark"); }

    // Every name the components use.
    [[nodiscard]] static QStringList componentNames();
};

} // namespace tk
