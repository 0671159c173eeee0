#pragma once

// Which file the preview shows: the active editor tab ("Active tab", no source) or the entry of
// one of the project's build configurations, and how that choice survives changes of
// project.json. Pure functions; the panel holds the choice.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorl {

struct PreviewTarget {
    // The page to show; empty: the site's first page.
    std::optional<QString> page;
    // The page to follow when the active tab changes.
    std::optional<QString> followPage;
    bool nothingToShow = false;
};

// The first non-empty of the two.
[[nodiscard]] std::optional<QString> previewEntryPath(const std::optional<QString>& configEntry,
                                                      const std::optional<QString>& filePath);
// "pages/about" for root/quorl/pages/about.quorl; none outside "quorl/".
[[nodiscard]] std::optional<QString> pageNameOf(const std::optional<QString>& path,
                                                const std::optional<QString>& projectRoot);
[[nodiscard]] PreviewTarget previewTarget(bool hasSource, const std::optional<QString>& pageName,
                                          const std::optional<QString>& filePath);
// What to tell an agent when the active tab is followed and no tab is open.
[[nodiscard]] QString previewNothingToShowHint(const QStringList& configurationNames);

// The source to switch to, and what to say, when the current source left project.json; none when
// the source still stands.
[[nodiscard]] std::optional<std::pair<std::optional<QString>, QString>>
previewSourceAfterManifestChange(const QStringList& configurationNames,
                                 const std::optional<QString>& source,
                                 const std::optional<QString>& selectedConfiguration);

// The status lines of a source that cannot be shown.
[[nodiscard]] QString missingConfigurationLine(const QString& source);
[[nodiscard]] QString standInConfigurationLine(const QString& source, const QString& shown);
[[nodiscard]] QString entryPointNotFoundLine(const QString& source);

} // namespace quorl
