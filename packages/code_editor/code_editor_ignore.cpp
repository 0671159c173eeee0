/*
 * Silences one issue by writing an ignore directive into the file it was found in. The path is
 * resolved inside the project root, the source comes from the open buffer or the disk, and the
 * changed text goes out through applyAgentWrite. After a successful write the diagnostics hub is
 * brought into line with the new text.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"

#include "analyzer/diagnostic_suppressions.h"
#include "editor_core/editor_file_system.h"

#include <QDir>

namespace quorl {

// ---- Ignoring an issue

Task<Result<void>> CodeEditorModel::ignoreIssue(QuorlIssue issue, QString reason)
{
    EditorFileSystem* files = m_options.documents.fileSystem;
    const QString root = m_options.documents.projectRoot.isEmpty()
                             ? workspaceRoot()
                             : m_options.documents.projectRoot;
    if (!files || root.isEmpty())
        co_return Result<void>(fail(u"fs.outside"_qs, u"no project folder is open"_qs));
    const QString wanted =
        QDir::isAbsolutePath(issue.file) ? issue.file : root + u'/' + issue.file;
    auto resolving = files->resolveInside(root, QDir::cleanPath(wanted));
    const Result<QString> path = co_await std::move(resolving);
    if (!path)
        co_return Result<void>(tl::unexpected(path.error()));
    // dispose may run while the path is being resolved; m_open is not consulted after that.
    if (m_disposed)
        co_return Result<void>(fail(u"editor.disposed"_qs, u"editor disposed"_qs));

    // The open buffer holds the text the user sees; else the disk.
    QString source;
    if (const OpenDocuments::Entry entry = m_open->find(*path)) {
        source = entry->document->text();
    } else {
        auto reading = files->readFile(*path);
        const Result<QString> read = co_await std::move(reading);
        if (!read)
            co_return Result<void>(tl::unexpected(read.error()));
        source = *read;
    }
    if (m_disposed)
        co_return Result<void>(fail(u"editor.disposed"_qs, u"editor disposed"_qs));

    // A finding of the rendered screen on the first line is about the whole file.
    const bool fileWide = issue.origin == IssueOrigin::screen && issue.range.start.line == 0;
    const std::optional<int> line =
        fileWide ? std::nullopt : std::optional<int>(issue.range.start.line);
    const Result<QString> ignored = insertIgnoreDirective(source, wireCode(issue.code), line, reason);
    if (!ignored)
        co_return Result<void>(tl::unexpected(ignored.error()));
    // An unchanged text needs no write and counts as success.
    if (*ignored == source)
        co_return Result<void>();
    // A directive on a line of its own raises the count of line feeds, say from 10 to 11, and the
    // findings below must move. One merged into an existing line leaves the count alone.
    const bool lineAdded = ignored->count(u'\n') > source.count(u'\n');

    auto writing = applyAgentWrite(*path, *ignored);
    const Result<void> written = co_await std::move(writing);
    if (!written)
        co_return written;
    if (DiagnosticsHub* hub = m_options.diagnosticsHub; hub && !m_disposed) {
        if (lineAdded)
            hub->lineInserted(issue.file, line.value_or(0));
        hub->reapplySuppressions();
    }
    co_return Result<void>();
}

} // namespace quorl
