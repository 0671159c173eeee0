/*
 * Decides which theme files apply to each mode of a project and tells which of them defines a
 * token. Paths are taken from one source, checked against the project root, and then combined with
 * the brand kit's layers into an ordered list per mode. The later functions rely on that order:
 * the last file of a mode is the project's and the first of several is the kit's. Layer files are
 * read again on each call, and one that cannot be used counts as defining nothing.
 */
#include "workspace/theme_sources.h"

#include "analyzer/catalogue_fillers.h"
#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "project/brand_kit_theme_layers.h"
#include "project/build_configuration.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "project/project_theme.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// Light always comes before dark, and a mode without a file gets no entry.
NamedEntries<QString> filesOfTheme(const ProjectTheme& theme)
{
    NamedEntries<QString> files;
    if (theme.light)
        files.emplace_back(u"light"_qs, *theme.light);
    if (theme.dark)
        files.emplace_back(u"dark"_qs, *theme.dark);
    return files;
}

// The ".json" files directly in "data/theme" by key, in name order; a later file of a key
// replaces the earlier one's path in its place.
NamedEntries<QString> scannedThemeFiles(const QString& root)
{
    NamedEntries<QString> files;
    const QDir folder(root + u"/data/theme"_qs);
    for (const QString& name : folder.entryList({u"*.json"_qs}, QDir::Files, QDir::Name)) {
        // Drops ".json" and then everything up to the last underscore: app_dark.json gives "dark",
        // and light.json stays "light". A name such as app_.json leaves no key and is skipped.
        QString key = name.chopped(5);
        if (const qsizetype underscore = key.lastIndexOf(u'_'); underscore >= 0)
            key = key.mid(underscore + 1);
        if (key.isEmpty())
            continue;
        const QString path = u"data/theme/"_qs + name;
        // With a_light.json and b_light.json the second path wins but keeps the first one's
        // position, so each key appears once.
        auto same = std::find_if(files.begin(), files.end(),
                                 [&](const auto& entry) { return entry.first == key; });
        if (same != files.end())
            same->second = path;
        else
            files.emplace_back(key, path);
    }
    return files;
}

// Absolute paths are refused even if they point into the project. The backslash is tested
// separately because Qt does not treat it as absolute on every platform. Climbing paths and links
// are left to resolveInside.
bool staysInside(const QString& root, const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(u'\\'))
        return false;
    return resolveInside(root, path).has_value();
}

} // namespace

// The first source that names at least one file is used alone; sources are not merged. A
// configuration with only a light file therefore hides the manifest's dark one.
ProjectThemeSources projectThemeSources(const QString& root,
                                        const std::optional<ProjectTheme>& configurationTheme,
                                        const std::optional<ProjectTheme>& manifestTheme,
                                        bool hasBrandKit)
{
    ProjectThemeSources sources;
    if (root.isEmpty())
        return sources;
    NamedEntries<QString> named;
    if (configurationTheme && (configurationTheme->light || configurationTheme->dark))
        named = filesOfTheme(*configurationTheme);
    else if (manifestTheme && (manifestTheme->light || manifestTheme->dark))
        named = filesOfTheme(*manifestTheme);
    else
        named = scannedThemeFiles(root);

    NamedEntries<QString> inside;
    for (auto& [mode, path] : named) {
        if (!staysInside(root, path)) {
            // One file may serve both modes, and is then listed and warned about only once.
            if (!sources.outside.contains(path)) {
                sources.outside << path;
                qWarning("[theme] %s leads outside the project and is not layered",
                         qPrintable(path));
            }
            continue;
        }
        // Cleaned only after the check, so the refused list keeps the original spelling while
        // layers hold the normal form.
        inside.emplace_back(mode, QDir::cleanPath(path));
    }
    // Runs even when no path was accepted, because a brand kit can add layers for modes the
    // project has no file for.
    for (auto& [mode, layers] : brandKitThemeLayers(inside, hasBrandKit))
        sources.layers.emplace_back(mode, layers);
    return sources;
}

ProjectThemeSources projectThemeSourcesOf(const QString& root, const QString& selectedConfiguration)
{
    const Result<std::optional<ProjectManifest>> read = readProjectManifest(root);
    // A manifest that is missing or cannot be read leads to the theme folder, without a brand kit.
    if (!read || !*read)
        return projectThemeSources(root, std::nullopt, std::nullopt, false);
    const ProjectManifest& manifest = **read;
    const BuildConfiguration* configuration = nullptr;
    for (const BuildConfiguration& candidate : manifest.configurations) {
        if (candidate.name == selectedConfiguration) {
            configuration = &candidate;
            break;
        }
    }
    // An empty or unknown name selects the first configuration. If that one has no theme, the
    // manifest's theme applies.
    if (!configuration && !manifest.configurations.empty())
        configuration = &manifest.configurations.front();
    return projectThemeSources(root, configuration ? configuration->theme : std::nullopt,
                               manifest.theme, manifest.brandKit.has_value());
}

ThemeLayerPaths themeLayerPaths(const QuorlThemeLayers& layers, const QString& mode)
{
    ThemeLayerPaths paths;
    for (const auto& [name, files] : layers) {
        // An entry without files is passed over like one for another mode, and both paths stay
        // unset.
        if (name != mode || files.isEmpty())
            continue;
        paths.project = files.last();
        // A single file is already the project's, so it must not be reported as the kit's as well.
        if (files.size() >= 2)
            paths.kit = files.first();
        break;
    }
    return paths;
}

// Returns null for each kind of failure, so callers cannot tell a missing layer from a broken one.
MapRef readThemeLayerFile(const QString& root, const QString& path)
{
    const Result<QString> resolved = resolveInside(root, path);
    if (!resolved)
        return nullptr;
    const QFileInfo info(*resolved);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    // Folders are refused here too.
    if (!info.isFile() || info.size() > kMaxThemeLayerBytes)
        return nullptr;
    const Result<QByteArray> bytes = readFileBytes(*resolved);
    if (!bytes)
        return nullptr;
    const Result<Value> layer = decodeJsonUtf8(*bytes);
    if (!layer || !layer->isMap())
        return nullptr;
    return layer->toMap();
}

QSet<QString> themeLayerFileLeaves(const QString& root, const QString& path)
{
    const MapRef layer = readThemeLayerFile(root, path);
    return layer ? themeLayerLeaves(Value(layer)) : QSet<QString>();
}

// Gives no result at all if the mode has no project layer, which differs from a result where every
// name is "base".
std::optional<QHash<QString, QString>> tokenProvenance(const QString& root,
                                                       const QuorlThemeLayers& layers,
                                                       const QString& mode,
                                                       const QStringList& names)
{
    const ThemeLayerPaths paths = themeLayerPaths(layers, mode);
    if (!paths.project)
        return std::nullopt;
    const QSet<QString> project = themeLayerFileLeaves(root, *paths.project);
    const QSet<QString> kit = paths.kit ? themeLayerFileLeaves(root, *paths.kit) : QSet<QString>();
    QHash<QString, QString> provenance;
    for (const QString& name : names) {
        // The project is asked first because its layer lies over the kit's: a token defined in
        // both belongs to the project. Names found in neither still get an entry, so each
        // requested name has an answer.
        if (project.contains(name))
            provenance.insert(name, u"project"_qs);
        else if (kit.contains(name))
            provenance.insert(name, u"kit"_qs);
        else
            provenance.insert(name, u"base"_qs);
    }
    return provenance;
}

} // namespace quorl
