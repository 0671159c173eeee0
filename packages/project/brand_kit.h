#pragma once

// The typed model of a brand kit's "brandkit.json": colour tokens with light and dark values,
// typography with named text styles, spacing and radius tokens, shadows, breakpoints, logos, a
// writing voice, authored markup components and icon fonts.
//
// Reading is lenient (malformed entries are dropped, not reported) except for the few mistakes
// listed at BrandKit::fromJson; writing is compact (empty values are left out) and keeps the
// order in which entries were read. All records are immutable values. Numbers stay as they came
// from JSON: an integer is written back as an integer.

#include "base/result.h"
#include "base/value_map.h"
#include "project/brand_logo.h"
#include "project/brand_text_style.h"
#include "project/named_entries.h"

#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace quorl {

// A colour token. Colours are texts as the kit wrote them ("#AARRGGBB" in the default kit).
struct BrandColor {
    QString token;
    std::optional<QString> role;
    std::optional<QString> light;
    std::optional<QString> dark;

    [[nodiscard]] static Result<BrandColor> fromJson(const ValueMap& map);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const BrandColor&, const BrandColor&) = default;
};

struct BrandKitTypography {
    std::optional<QString> fontFamily;
    std::optional<QString> fontFamilyMono;
    // Name to number.
    ValueMap scale;
    NamedEntries<BrandTextStyle> styles;
    // Name to the path of a font file.
    NamedEntries<QString> fontAssets;

    [[nodiscard]] static Result<BrandKitTypography> fromJson(const ValueMap& map);
    [[nodiscard]] Value toJson() const;
    [[nodiscard]] bool isEmpty() const;
};

struct BrandShadowSpec {
    Value x = 0;
    Value y = 0;
    Value blur = 0;
    Value spread = 0;
    // Never empty.
    QString color;

    // Nothing unless the value is an object with a non-empty "color"; a missing number is 0.
    [[nodiscard]] static std::optional<BrandShadowSpec> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const BrandShadowSpec&, const BrandShadowSpec&) = default;
};

[[nodiscard]] std::size_t qHash(const BrandShadowSpec& shadow, std::size_t seed = 0);

struct BrandVoice {
    QString tone;
    QStringList forbidden;
    QStringList keywords;
    QStringList good;
    QStringList bad;

    [[nodiscard]] static BrandVoice fromJson(const ValueMap& map);
    [[nodiscard]] Value toJson() const;
    [[nodiscard]] bool isEmpty() const;

    friend bool operator==(const BrandVoice&, const BrandVoice&) = default;
};

// An authored markup component, pasted into the kit's macro file.
struct BrandComponent {
    // Never empty.
    QString name;
    QString source;

    // Nothing unless the value is an object with a non-empty "name" and a text "source".
    [[nodiscard]] static std::optional<BrandComponent> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const BrandComponent&, const BrandComponent&) = default;
};

struct BrandIconFont {
    QString slug;
    QString family;
    QString path;
    bool styled = false;

    // Nothing unless "slug", "family" and "path" are non-empty texts; styled only for JSON true.
    [[nodiscard]] static std::optional<BrandIconFont> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const BrandIconFont&, const BrandIconFont&) = default;
};

struct BrandKit {
    std::int64_t schemaVersion = 1;
    // Never empty.
    QString uid;
    QString name;
    std::vector<BrandColor> colors;
    std::optional<BrandKitTypography> typography;
    // Size tokens: name to a number, or to an object of numbers per window class
    // ("expanded", "medium", "compact").
    ValueMap spacing;
    ValueMap radii;
    NamedEntries<BrandShadowSpec> shadows;
    // Name to number.
    ValueMap breakpoints;
    ValueMap responsive;
    std::vector<BrandLogo> logos;
    QStringList voiceTone;
    std::optional<BrandVoice> voice;
    std::vector<BrandComponent> components;
    std::vector<BrandIconFont> icons;

    // Fails with a "project.format" error when "uid" is not a non-empty text, and with a
    // "project.type" error when "colors", "logos", "voiceTone", "components" or "icons" is neither
    // a list nor null, or when a colour's "role", "light" or "dark", a font family or a logo's
    // tint is neither text nor null.
    [[nodiscard]] static Result<BrandKit> fromJson(const ValueMap& map);
    [[nodiscard]] Value toJson() const;

    // What the studio saves: everything but uid and schema version replaced; the voice only when
    // given; voiceTone always empty in the copy.
    struct Edit {
        QString name{};
        std::vector<BrandColor> colors{};
        std::optional<BrandKitTypography> typography{};
        ValueMap spacing{};
        ValueMap radii{};
        NamedEntries<BrandShadowSpec> shadows{};
        ValueMap breakpoints{};
        ValueMap responsive{};
        std::vector<BrandLogo> logos{};
        std::vector<BrandComponent> components{};
        std::vector<BrandIconFont> icons{};
        // Replaces the voice when given; without one the current voice remains.
        std::optional<BrandVoice> voice{};
    };
    [[nodiscard]] BrandKit copyWith(Edit edit) const;
};

} // namespace quorl
