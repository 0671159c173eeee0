#pragma once

// The Material 3 type scale: fifteen named text styles from display (largest) to label
// (smallest), each with its size, line height, weight and letter spacing.

#include "toolkit/foundation/color.h"
#include "toolkit/text/text_style.h"

#include <QString>

namespace tk {

struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    // The 2021 type scale in the given colour and font family.
    static TextTheme material3(Color color, const QString& fontFamily);

    // `style` merged over every slot (only its set fields change them).
    [[nodiscard]] TextTheme apply(const TextStyle& style) const;

    friend bool operator==(const TextTheme&, const TextTheme&) = default;
};

} // namespace tk
