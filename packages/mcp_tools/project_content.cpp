/*
 * Lists, reads, writes and looks up the project's sources, putting a content provider ahead of the
 * disk where there is one. loadProjectContents joins the listing and the reading into pairs of
 * relative path and text, and projectImportLoader turns such pairs into a lookup by stem. Paths go
 * to the provider in its own spelling, while the keys are relative paths, so the two forms must
 * not be mixed up.
 */
#include "mcp_tools/project_content.h"

#include "fs/files.h"
#include "plugin_manager/quorl_content_provider.h"

namespace quorl {

QString quorlStem(const QString& path)
{
    QString stem = path;
    stem.replace(u'\\', u'/');
    if (stem.startsWith(u"./"))
        stem.remove(0, 2);
    if (stem.endsWith(u".quorl"))
        stem.chop(6);
    return stem;
}

QStringList projectQuorlFilesAsListed(const ContentProviderRef& provider, const QString& root,
                                      SourceReadLimits limits)
{
    const ProjectFiles project(root, provider, limits);
    if (!provider)
        return project.quorlFiles();
    QStringList files;
    for (const QString& file : provider->projectFiles()) {
        const std::optional<QString> resolved = project.inside(file);
        // The resolved path serves only for the checks; the provider's own spelling is what is
        // returned, so later calls can hand it back unchanged.
        if (resolved && !isToolingPath(project.relative(*resolved)))
            files.append(file);
    }
    return files;
}

std::optional<QString> readQuorlFile(const ContentProviderRef& provider, const QString& path,
                                     SourceReadLimits limits)
{
    if (provider) {
        // An empty unsaved document is still a value and is returned as empty text; only the
        // absence of a value leads to the disk.
        if (std::optional<QString> unsaved = provider->getFileContent(path))
            return unsaved;
    }
    Result<QString> text = readTextFile(path, limits.forPath(path));
    if (!text)
        return std::nullopt;
    return *text;
}

Task<Result<void>> writeQuorlFile(ContentProviderRef provider, QString path, QString text)
{
    if (provider) {
        auto writing = provider->writeFileContent(path, text);
        Result<bool> written = co_await std::move(writing);
        // An error from the provider ends the write without touching the disk. Only an answer of
        // false goes on to the atomic write below.
        if (!written)
            co_return tl::unexpected(written.error());
        if (*written)
            co_return Result<void>();
    }
    co_return writeTextFileAtomically(path, text);
}

ProjectContents loadProjectContents(const ContentProviderRef& provider, const QString& root,
                                    SourceReadLimits limits)
{
    const ProjectFiles project(root, provider, limits);
    ProjectContents contents;
    for (const QString& file : projectQuorlFilesAsListed(provider, root, limits)) {
        const std::optional<QString> resolved = project.inside(file);
        if (!resolved)
            continue;
        std::optional<QString> text = readQuorlFile(provider, file, limits);
        // A source that cannot be read is left out rather than failing the whole load.
        if (text)
            contents.emplace_back(project.relative(*resolved), std::move(*text));
    }
    return contents;
}

// The loader owns its copy of the texts, so later edits do not show in them; only the final
// fallback reads afresh.
ProjectSourceLoader projectImportLoader(ProjectContents contents, ContentProviderRef provider,
                                        QString root, SourceReadLimits limits)
{
    std::vector<std::pair<QString, QString>> byStem;
    byStem.reserve(contents.size());
    for (auto& [path, text] : contents)
        byStem.emplace_back(quorlStem(path), std::move(text));
    return [byStem = std::move(byStem), provider = std::move(provider), root = std::move(root),
            limits](const QString& importPath) -> std::optional<QString> {
        const QString stem = quorlStem(importPath);
        for (const auto& [entryStem, text] : byStem) {
            if (entryStem == stem)
                return text;
        }
        // The slash keeps the match on whole path parts: "Button" finds "lib/Button" but not
        // "lib/MyButton". When several entries match, the first in list order wins.
        const QString tail = u'/' + stem;
        for (const auto& [entryStem, text] : byStem) {
            if (entryStem.endsWith(tail))
                return text;
        }
        // Without a root, or for an absolute import, the lookup ends with the contents already
        // loaded.
        if (root.isEmpty() || importPath.startsWith(u'/'))
            return std::nullopt;
        const ProjectFiles project(root, provider, limits);
        const std::optional<QString> file = project.inside(importPath);
        if (!file)
            return std::nullopt;
        return readQuorlFile(provider, *file, limits);
    };
}

} // namespace quorl
