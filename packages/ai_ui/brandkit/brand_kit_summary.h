#pragma once

// What the studio's brand kit list shows of one kit of the library (the list screen's card and
// the "BrandKitsData" rows), made from the kit's "brandkit.json" model by brandKitToViewModel.
//
// Immutable values; any thread.

#include "toolkit/foundation/color.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct BrandKit;

// Where a kit came from; every kit of the library is `manual`.
enum class BrandKitSource { figma, json, manual, instagram };

// "Figma", "JSON", "Manual" (Russian "Вручную"), "Instagram".
[[nodiscard]] QString brandKitSourceLabel(BrandKitSource source, bool russian);
// "figma", "json", "manual", "instagram".
[[nodiscard]] QString brandKitSourceName(BrandKitSource source);

struct BrandFont {
    QString family;
    // At most one, from the library.
    std::vector<std::int64_t> weights;
    // "heading", "body" or "mono".
    QString usage;
    friend bool operator==(const BrandFont&, const BrandFont&) = default;
};

struct BrandKitSummary {
    QString id;
    // The kit's name, or its uid when the stored name is empty.
    QString name;
    QString description;
    // Token name and colour, for the colours whose light (else dark) value reads as a colour.
    std::vector<std::pair<QString, tk::Color>> colors;
    std::vector<BrandFont> fonts;
    QStringList logos;
    BrandKitSource source = BrandKitSource::manual;
    QString updatedAgo;
    bool isActive = false;
    std::int64_t usageCount = 0;
    // The smallest positive spacing value and "px base" ("4px base"); none without one.
    std::optional<QString> spacingToken;
};

// The summary of the library kit `kit` stored under `uid`.
[[nodiscard]] BrandKitSummary brandKitToViewModel(const BrandKit& kit, const QString& uid);

} // namespace quorl
