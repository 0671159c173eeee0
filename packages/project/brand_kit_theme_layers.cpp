/*
 * Lists for each theme mode the files that make up its theme, with the kit's compiled document
 * ahead of the project's own file.
 */
#include "project/brand_kit_theme_layers.h"

namespace quorl {

namespace {

// The first entry of a mode wins. The pointer refers into the given list, so it must not outlive
// it.
const QString* fileOf(const NamedEntries<QString>& files, const QString& mode)
{
    for (const auto& [fileMode, path] : files) {
        if (fileMode == mode)
            return &path;
    }
    return nullptr;
}

} // namespace

QString brandKitThemePath(const QString& mode)
{
    return QStringLiteral("data/theme/brandkit/") + mode + QStringLiteral(".json");
}

NamedEntries<QStringList> brandKitThemeLayers(const NamedEntries<QString>& files, bool hasBrandKit)
{
    NamedEntries<QStringList> layers;
    if (!hasBrandKit) {
        for (const auto& [mode, path] : files)
            layers.emplace_back(mode, QStringList{path});
        return layers;
    }
    // Each mode is kept once, in order of first appearance. With only "dark" in the files, the
    // result is dark with two layers, then light with the kit's document alone.
    QStringList modes;
    for (const auto& [mode, path] : files) {
        if (!modes.contains(mode))
            modes << mode;
    }
    for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        if (!modes.contains(mode))
            modes << mode;
    }
    for (const QString& mode : modes) {
        QStringList list{brandKitThemePath(mode)};
        if (const QString* own = fileOf(files, mode))
            list << *own;
        layers.emplace_back(mode, list);
    }
    return layers;
}

} // namespace quorl
