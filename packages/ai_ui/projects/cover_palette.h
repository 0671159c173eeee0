#pragma once

// The two-colour covers of project and template cards, picked by a hash of a key text so that a
// project keeps its colours between runs and on every screen that shows it, and the date label
// of the studio's cards.
//
// Pure functions.

#include "toolkit/foundation/color.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace quorl {

struct CoverGradient {
    // Drawn from the top left to the bottom right corner.
    tk::Color from;
    tk::Color to;
};

// A hash over the text's UTF-16 code units in unsigned 32-bit arithmetic, kept to its low 30
// bits; never 0.
[[nodiscard]] std::uint32_t coverStringHash(const QString& key);

// One of six gradients, for projects.
[[nodiscard]] CoverGradient coverPalette(const QString& key);
// One of twelve gradients (the first six are the projects'), for templates by their id.
[[nodiscard]] CoverGradient templateCoverPalette(const QString& templateId);

// Day, month and year without leading zeros, joined by ".": "7.3.2025", in local time.
[[nodiscard]] QString catalogDateLabel(const QDateTime& time);

} // namespace quorl
