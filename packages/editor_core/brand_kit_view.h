#pragma once

// The studio's view of one kit of the brand-kit library (BrandKitView), made from the kit's
// "brandkit.json" model, and what the studio's edit screen hands back to be saved
// (BrandKitSaveRequest). Texts are as the kit stores them; numbers of sizes and tokens are
// Values (an int or a double, as the file had them).
//
// Immutable values; any thread.

#include "base/value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct BrandKit;

struct BrandKitColorToken {
    QString token{};
    std::optional<QString> light{};
    std::optional<QString> dark{};
    QString role{};
    friend bool operator==(const BrandKitColorToken&, const BrandKitColorToken&) = default;
};

struct BrandKitTextStyleSpec {
    QString name{};
    double size = 0;
    std::optional<std::int64_t> weight{};
    std::optional<double> lineHeight{};
    std::optional<double> letterSpacing{};
    std::optional<QString> fontFamily{};
    std::optional<QString> color{};
    friend bool operator==(const BrandKitTextStyleSpec&, const BrandKitTextStyleSpec&) = default;
};

struct BrandKitComponentSpec {
    QString name{};
    QString source{};
    // Made from a text style ("Text." and the style's identifier-safe name), not authored.
    bool generated = false;
    friend bool operator==(const BrandKitComponentSpec&, const BrandKitComponentSpec&) = default;
};

struct BrandKitShadowSpec {
    double blur = 0;
    QString color{};
    double spread = 0;
    double x = 0;
    double y = 0;
    friend bool operator==(const BrandKitShadowSpec&, const BrandKitShadowSpec&) = default;
};

struct BrandKitLogoSpec {
    QString name{};
    QString path{};
    std::optional<QString> tint{};
    friend bool operator==(const BrandKitLogoSpec&, const BrandKitLogoSpec&) = default;
};

struct BrandKitVoiceSpec {
    QStringList bad{};
    QStringList forbidden{};
    QStringList good{};
    QStringList keywords{};
    QString tone{};
    friend bool operator==(const BrandKitVoiceSpec&, const BrandKitVoiceSpec&) = default;
};

struct BrandKitIconSet {
    QString family{};
    // The icon font file inside the kit folder.
    QString path{};
    // The set's identifier in the icon library.
    QString slug{};
    bool styled = false;
    friend bool operator==(const BrandKitIconSet&, const BrandKitIconSet&) = default;
};

struct BrandKitView {
    // The kit's name, or its uid when it has none.
    QString name{};
    std::vector<BrandKitColorToken> colors{};
    std::optional<QString> fontFamily{};
    std::optional<QString> fontFamilyMono{};
    // Family to the path of its font file in the kit folder, in the kit's order.
    std::vector<std::pair<QString, QString>> fontAssets{};
    std::vector<BrandKitTextStyleSpec> textStyles{};
    // Name to a number, or to a map of size class to number; in the kit's order.
    std::vector<std::pair<QString, Value>> spacing{};
    std::vector<std::pair<QString, Value>> radii{};
    std::vector<std::pair<QString, BrandKitShadowSpec>> shadows{};
    // Size class to number.
    std::vector<std::pair<QString, double>> breakpoints{};
    std::vector<std::pair<QString, double>> responsive{};
    // The generated "Text.<style>" components first, then the authored ones.
    std::vector<BrandKitComponentSpec> components{};
    std::vector<BrandKitLogoSpec> logos{};
    BrandKitVoiceSpec voice;
    std::vector<BrandKitIconSet> iconSets{};
};

// The view of the kit with that uid: the name falls back to the uid; the voice's tone falls
// back to the kit's older tone lines joined by line feeds.
[[nodiscard]] BrandKitView brandKitViewOf(const BrandKit& kit, const QString& uid);

// What a save writes over the stored kit (the studio's draft makes it; the library writes it).
struct BrandKitSaveRequest {
    QString uid{};
    QString name{};
    std::vector<BrandKitColorToken> colors{};
    std::optional<QString> fontFamily{};
    std::optional<QString> fontFamilyMono{};
    std::vector<std::pair<QString, QString>> fontAssets{};
    std::vector<BrandKitTextStyleSpec> textStyles{};
    std::vector<BrandKitComponentSpec> components{};
    // Name to a number or to a map of size class to number.
    std::vector<std::pair<QString, Value>> spacing{};
    std::vector<std::pair<QString, Value>> radii{};
    std::vector<std::pair<QString, BrandKitShadowSpec>> shadows{};
    // Empty, or all three size classes.
    std::vector<std::pair<QString, double>> breakpoints{};
    std::vector<std::pair<QString, double>> responsive{};
    std::vector<BrandKitLogoSpec> logos{};
    std::optional<BrandKitVoiceSpec> voice{};
    std::vector<BrandKitIconSet> icons{};
    friend bool operator==(const BrandKitSaveRequest&, const BrandKitSaveRequest&) = default;
};

} // namespace quorl
