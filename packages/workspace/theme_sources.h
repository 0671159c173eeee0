#pragma once

// Where the open project's theme comes from: the theme files of the selected build configuration,
// else the manifest's, else the ".json" files of "data/theme" (keyed by the name after their last
// "_": "app_dark.json" is "dark"), each mode layered over the brand kit's compiled theme when the
// project uses a kit. A theme file that a manifest names outside the project (absolute, "..", a
// link out) is not layered: a cloned project could otherwise have the editor read, and the
// design system write, any file of the user.
//
// Also which layer a token comes from ("project", "kit" or "base"), for the agents' token list.
//
// Pure functions of the files on disk; synchronous and small (a manifest and one folder listing).
// Thread-safe.

#include "render/theme_controller.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

class Value;
class ValueMap;
struct ProjectTheme;

// Theme layers are small documents; a bigger file is not read as one.
inline constexpr qint64 kMaxThemeLayerBytes = 4 * 1024 * 1024;

struct ProjectThemeSources {
    // Mode to its layer files (project-relative), in layer order: the kit layer first, the
    // project's own last.
    QuorlThemeLayers layers;
    // The theme files that were left out because they lead outside the project.
    QStringList outside;
};

// The layers of the project at `root`. `configurationTheme` and `manifestTheme` are the selected
// configuration's and the manifest's theme (none when absent); `hasBrandKit` whether the manifest
// names a brand kit.
[[nodiscard]] ProjectThemeSources
projectThemeSources(const QString& root, const std::optional<ProjectTheme>& configurationTheme,
                    const std::optional<ProjectTheme>& manifestTheme, bool hasBrandKit);
// The same, with the manifest and its selected configuration ("selectedConfiguration" of the
// project state's choice; the first configuration when empty or unknown) read from disk.
[[nodiscard]] ProjectThemeSources projectThemeSourcesOf(const QString& root,
                                                        const QString& selectedConfiguration = {});

// The layer files of a mode: the last is the project's own layer, the first (when there are at
// least two) the kit's. None for a mode without layers.
struct ThemeLayerPaths {
    std::optional<QString> project;
    std::optional<QString> kit;
};
[[nodiscard]] ThemeLayerPaths themeLayerPaths(const QuorlThemeLayers& layers, const QString& mode);

// The JSON object of a layer file inside the project; null when it is missing, outside,
// unreadable, too big or not a JSON object.
[[nodiscard]] std::shared_ptr<ValueMap> readThemeLayerFile(const QString& root,
                                                           const QString& path);

// The leaves (themeLayerLeaves) of a layer file inside the project; none when it is missing,
// unreadable or not a JSON object.
[[nodiscard]] QSet<QString> themeLayerFileLeaves(const QString& root, const QString& path);

// Each name to "project" when the mode's project layer defines it, else "kit" when the kit layer
// does, else "base". None when the mode has no project layer.
[[nodiscard]] std::optional<QHash<QString, QString>> tokenProvenance(const QString& root,
                                                                     const QuorlThemeLayers& layers,
                                                                     const QString& mode,
                                                                     const QStringList& names);

} // namespace quorl
