/*
 * Turns a normalised import path into document text by building an ordered list of candidate files
 * and reading the first one that resolves inside the project and is a regular file. The
 * synchronous and asynchronous forms both end in load, so they follow the same search order and
 * limits.
 */
#include "element_parser/markup/project_import_loader.h"

#include "async/task.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace quorl {

namespace {

// With root "/p", entry folder "/p/pages" and path "a", the order is "/p/a", "/p/a.quorl",
// "/p/pages/a", "/p/pages/a.quorl".
QStringList importCandidates(const QString& projectRoot, const QString& entryDirectory,
                             const QString& path)
{
    QStringList bases;
    if (QDir::isAbsolutePath(path)) {
        // The empty base stands for "use the path as it is"; the loop below then adds no folder in
        // front.
        bases.append(QString());
    } else {
        bases.append(projectRoot);
        if (!entryDirectory.isEmpty())
            bases.append(entryDirectory);
    }
    QStringList candidates;
    for (const QString& base : bases) {
        QString joined = base.isEmpty() ? path : base + u'/' + path;
        candidates.append(joined);
        candidates.append(joined + QStringLiteral(".quorl"));
    }
    return candidates;
}

// Takes both arguments by value so that the coroutine owns them; references could outlive the
// lambda that started it.
QCoro::Task<Result<std::optional<QString>>> loadAsTask(ProjectImportLoader loader, QString path)
{
    co_return loader.load(path);
}

} // namespace

ProjectImportLoader::ProjectImportLoader(QString projectRoot)
    : ProjectImportLoader(std::move(projectRoot), Options{})
{}

ProjectImportLoader::ProjectImportLoader(QString projectRoot, Options options)
    : m_projectRoot(std::move(projectRoot))
    , m_options(std::move(options))
{
    if (!m_options.entryDirectory.isEmpty() && QDir::isRelativePath(m_options.entryDirectory))
        m_options.entryDirectory = m_projectRoot + u'/' + m_options.entryDirectory;
}

Result<std::optional<QString>> ProjectImportLoader::load(const QString& normalizedPath) const
{
    if (normalizedPath.isEmpty())
        return std::optional<QString>();
    for (const QString& candidate :
         importCandidates(m_projectRoot, m_options.entryDirectory, normalizedPath)) {
        // Refused candidates (outside the project, through ".." or a symlink) are as good as
        // missing.
        Result<QString> resolved = resolveInside(m_projectRoot, candidate);
        if (!resolved || !QFileInfo(*resolved).isFile())
            continue;
        // An unreadable file ends the search with its error; later candidates are not tried.
        TRY_ASSIGN(text, readTextFile(*resolved, m_options.maxBytes));
        return std::optional<QString>(std::move(text));
    }
    return std::optional<QString>();
}

QuorlElementParser::ImportLoader ProjectImportLoader::syncLoader() const
{
    return [loader = *this](const QString& path) { return loader.load(path); };
}

QuorlElementParser::AsyncImportLoader ProjectImportLoader::asyncLoader() const
{
    return [loader = *this](QString path) { return loadAsTask(loader, std::move(path)); };
}

} // namespace quorl
