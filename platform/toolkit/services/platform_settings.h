#pragma once

// What the desktop says about the user's preferences, as the engine sees it: colour scheme,
// reduced motion, text size and language. The window host reads them (from the desktop portal
// where one runs) and sends them to the engine; without a portal the defaults stand.

#include "toolkit/foundation/brightness.h"

#include <QString>

namespace tk {

struct PlatformSettings {
    Brightness platformBrightness = Brightness::light;
    // The user asked for less animation.
    bool reducedMotion = false;
    double textScaleFactor = 1.0;
    bool alwaysUse24HourFormat = false;
    // A BCP 47 language tag ("en-US", "ru-RU").
    QString locale = QStringLiteral("en-US");

    friend bool operator==(const PlatformSettings&, const PlatformSettings&) = default;
};

} // namespace tk
