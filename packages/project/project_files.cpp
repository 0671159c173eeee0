/*
 * Finds the documents a manifest names and rewrites those names when files move. The resolve
 * functions first pick a project-relative path, from an entry or a page, and all end in
 * resolveProjectDocument(), which confines it to the root and checks that it exists.
 * manifestAfterMove() works on paths alone, without touching the disk, and passes each path field
 * of a copy through the followMove() overloads.
 */
#include "project/project_files.h"

#include "fs/path_guard.h"
#include "project/project_manifest.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// Rewrites one document path that lies at `from` or inside it; true when it did.
bool followMove(QString& path, const QString& from, const QString& to)
{
    // Cleaning lets "./quorl//main.quorl" match "quorl/main.quorl". `from` is compared as it
    // stands, so the caller must have cleaned it already.
    const QString clean = QDir::cleanPath(path);
    if (clean == from) {
        path = to;
        return true;
    }
    // The added slash stops a move of "pages" from catching "pages2/home.quorl". The remainder
    // keeps its own slash: moving "pages" to "site" turns "pages/a.quorl" into "site/a.quorl".
    if (clean.startsWith(from + u'/')) {
        path = to + clean.mid(from.size());
        return true;
    }
    return false;
}

bool followMove(std::optional<QString>& path, const QString& from, const QString& to)
{
    return path && followMove(*path, from, to);
}

bool followMove(std::optional<ProjectTheme>& theme, const QString& from, const QString& to)
{
    if (!theme)
        return false;
    // Both calls run before the results are combined; joined directly with ||, a moved light file
    // would leave the dark one unrewritten.
    const bool light = followMove(theme->light, from, to);
    const bool dark = followMove(theme->dark, from, to);
    return light || dark;
}

} // namespace

QString entryDocumentOf(const ProjectManifest& manifest, const BuildConfiguration* configuration)
{
    // A null configuration is allowed and means the manifest's own entry.
    if (configuration && configuration->entry)
        return *configuration->entry;
    return manifest.entry.value_or(QStringLiteral("quorl/main.quorl"));
}

Result<QString> resolveProjectDocument(const QString& root, const QString& path)
{
    Result<QString> resolved = resolveInside(root, path);
    // Only this error kind is translated into a project error; other failures are passed on
    // unchanged below.
    if (!resolved && resolved.error().kind == u"fs.outside")
        return fail(QStringLiteral("project.outside"),
                    QStringLiteral("\"") + path +
                        QStringLiteral("\" lies outside the project folder and is treated as "
                                       "missing."));
    if (!resolved)
        return tl::unexpected<Error>(std::move(resolved).error());
    if (!QFileInfo::exists(*resolved))
        return fail(QStringLiteral("project.missing"),
                    QStringLiteral("\"") + path +
                        QStringLiteral("\" does not exist in the project."));
    return resolved;
}

Result<QString> resolveEntryDocument(const QString& root, const ProjectManifest& manifest,
                                     const BuildConfiguration* configuration)
{
    return resolveProjectDocument(root, entryDocumentOf(manifest, configuration));
}

Result<QString> resolvePageDocument(const QString& root, const BuildConfiguration& configuration,
                                    const QString& pageKey)
{
    // The first page with the key wins if a key occurs twice.
    for (const auto& [key, path] : configuration.pages) {
        if (key == pageKey)
            return resolveProjectDocument(root, path);
    }
    return fail(QStringLiteral("project.missing"),
                QStringLiteral("Configuration \"") + configuration.name +
                    QStringLiteral("\" has no page \"") + pageKey + QStringLiteral("\"."));
}

std::optional<ProjectManifest> manifestAfterMove(const ProjectManifest& manifest,
                                                 const QString& fromPath, const QString& toPath)
{
    const QString from = QDir::cleanPath(fromPath);
    const QString to = QDir::cleanPath(toPath);
    // An empty path, the project folder itself and a move onto the same place change nothing.
    if (from.isEmpty() || from == u"." || from == to)
        return std::nullopt;
    ProjectManifest moved = manifest;
    bool changed = false;
    // The implied entry is filled in so that moving "quorl/main.quorl" is noticed. If the move
    // does not touch it, the original value is put back below, so a manifest without an entry does
    // not gain one because some other path changed.
    if (!moved.entry)
        moved.entry = entryDocumentOf(manifest, nullptr);
    if (followMove(moved.entry, from, to))
        changed = true;
    else
        moved.entry = manifest.entry;
    // Unlike ||, |= evaluates its right side even when `changed` is already true, so later paths
    // are still rewritten.
    changed |= followMove(moved.theme, from, to);
    for (BuildConfiguration& configuration : moved.configurations) {
        changed |= followMove(configuration.entry, from, to);
        changed |= followMove(configuration.theme, from, to);
        for (auto& page : configuration.pages)
            changed |= followMove(page.second, from, to);
    }
    if (!changed)
        return std::nullopt;
    return moved;
}

} // namespace quorl
