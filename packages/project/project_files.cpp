#include "project/project_files.h"

#include "fs/path_guard.h"
#include "project/project_manifest.h"

#include <QFileInfo>

namespace quorl {

QString entryDocumentOf(const ProjectManifest& manifest, const BuildConfiguration* configuration)
{
    if (configuration && configuration->entry)
        return *configuration->entry;
    return manifest.entry.value_or(QStringLiteral("quorl/main.quorl"));
}

Result<QString> resolveProjectDocument(const QString& root, const QString& path)
{
    Result<QString> resolved = resolveInside(root, path);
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
    for (const auto& [key, path] : configuration.pages) {
        if (key == pageKey)
            return resolveProjectDocument(root, path);
    }
    return fail(QStringLiteral("project.missing"),
                QStringLiteral("Configuration \"") + configuration.name +
                    QStringLiteral("\" has no page \"") + pageKey + QStringLiteral("\"."));
}

} // namespace quorl
