#pragma once

// One named build target of a project ("configurations" in project.json): what to build (target
// and kind), which document to start from, theme and locale, plug-ins and permissions, the page
// table of a web site and free-form per-kind settings.
//
// An immutable record: changed copies come from copyWith. Configurations compare by identity (no
// operator==); lookups go by name.

#include "base/result.h"
#include "base/value_map.h"
#include "project/project_locales.h"
#include "project/project_theme.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace quorl {

// A web site's pages: page key to document path, in file order.
using PageTable = std::vector<std::pair<QString, QString>>;

// A motion frame in pixels, as the settings state it.
struct FrameSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

struct BuildConfiguration {
    // The artifact format ("aab", ...); absent means the cloud derives it from the target.
    std::optional<QString> artifact;
    QString name;
    // "android", "ios", "macos", "web", "brandkit", ...
    QString target;
    // "app", "website", "motion" or "brandkit".
    QString kind = QStringLiteral("app");
    QStringList plugins;
    QStringList permissions;
    // Project-relative entry document; absent means the manifest's entry.
    std::optional<QString> entry;
    std::optional<ProjectTheme> theme;
    std::optional<ProjectLocales> locales;
    PageTable pages;
    // Per-kind options; keys the derived values do not read are carried through untouched.
    ValueMap settings;

    // Fails with a "project.format" error when "name" or "target" is not a non-empty text.
    [[nodiscard]] static Result<BuildConfiguration> fromJson(const ValueMap& map);
    // Keys in field order, each only when it says something ("kind" only when not "app").
    [[nodiscard]] Value toJson() const;

    struct Changes {
        std::optional<QString> name{};
        std::optional<ProjectLocales> locales{};
        std::optional<ValueMap> settings{};
    };
    // A copy in which each given change replaces its field; nothing can be cleared this way.
    [[nodiscard]] BuildConfiguration copyWith(Changes changes) const;

    // Settings "displayName", else "appName", when a non-empty text.
    [[nodiscard]] std::optional<QString> displayName() const;
    // Settings "origin" when it is an absolute URL with a host; trimmed, one trailing "/" removed.
    [[nodiscard]] std::optional<QString> siteOrigin() const;
    // Settings "frameSize", else "size": [width, height], both numbers above 0.
    [[nodiscard]] std::optional<FrameSize> frameSize() const;
    // Settings "fps" when a number above 0.
    [[nodiscard]] std::optional<double> fps() const;

    // "BuildConfiguration(name → target [kind])"
    [[nodiscard]] QString toString() const;
};

} // namespace quorl
