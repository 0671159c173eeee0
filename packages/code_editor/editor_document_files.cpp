// EditorDocument and the disk: loading, reloading, writing, reconciling, watch events, imports.
// Every wait re-checks that the document is alive (the lifetime guard) and not disposed.

#include "code_editor/editor_document.h"

#include "code_editor/autosave_scheduler.h"
#include "code_editor/file_watcher.h"
#include "code_editor/undo_stack.h"
#include "editor_core/editor_file_system.h"

#include <QDir>

namespace quorl {

namespace {

Error noFileSystem(const QString& path)
{
    return Error(QStringLiteral("fs.read"),
                 QStringLiteral("cannot read ") + path + QStringLiteral(": no file access"));
}

} // namespace

// A leading U+FEFF is cut off and kept as a flag, so comparisons with the buffer and m_savedText
// work without it, and performSave() puts it back. After the wait this touches just its own
// locals; the callers learn from the guard whether the document still lives.
Task<Result<EditorDocument::DiskText>> EditorDocument::readCurrentFile(QString path)
{
    if (!m_context.fileSystem)
        co_return tl::unexpected<Error>(noFileSystem(path));
    auto reading = m_context.fileSystem->readFileUpTo(std::move(path), m_context.maxFileBytes);
    Result<QString> text = co_await std::move(reading);
    if (!text)
        co_return tl::unexpected<Error>(text.error());
    DiskText disk{std::move(*text), false};
    if (disk.text.startsWith(QChar(0xFEFF))) {
        disk.text.remove(0, 1);
        disk.byteOrderMark = true;
    }
    co_return disk;
}

Task<Result<void>> EditorDocument::loadFile(QString path)
{
    if (!m_context.fileSystem)
        co_return tl::unexpected<Error>(noFileSystem(path));
    auto checking = m_lifetime.guard(m_context.fileSystem->exists(path));
    const std::optional<bool> exists = co_await std::move(checking);
    // An empty optional means the document is gone, so it is tested before any member is read. A
    // missing file also ends here as success, with the open document unchanged.
    if (!exists || !*exists || m_disposed)
        co_return Result<void>{};
    // Pending edits belong to the file still open, so they are flushed while m_path and the text
    // are its own.
    if (m_path) {
        auto flushing = m_lifetime.guard(flushAutosave());
        if (!co_await std::move(flushing))
            co_return Result<void>{};
    }
    auto reading = m_lifetime.guard(readCurrentFile(path));
    std::optional<Result<DiskText>> disk = co_await std::move(reading);
    if (!disk)
        co_return Result<void>{};
    if (!*disk)
        co_return tl::unexpected<Error>(disk->error());
    if (m_disposed)
        co_return Result<void>{};

    // No wait follows, so path, text, saved text and dirty flag change together. The lines are
    // built before m_savedText takes the text by move.
    m_path = path;
    m_lines = DocumentLines::fromText((*disk)->text);
    m_savedText = std::move((*disk)->text);
    m_byteOrderMark = (*disk)->byteOrderMark;
    m_cursors = {CursorState()};
    m_dirty = false;
    m_fileLost = false;
    releaseAutosaveHold();
    // Undo must not bring the previous file's text back under the new path.
    historyStack().clear();
    if (!m_watchSuspended)
        watcher().watch(path);
    textChanged();
    notifyIfAlive();
    co_return Result<void>{};
}

// Unlike loadFile() this keeps cursors and undo history and adds a step, so the text before the
// reload can be brought back. The autosave is cancelled ahead of the read, so that a pending save
// does not replace the version about to be read.
Task<Result<void>> EditorDocument::reloadFile()
{
    if (!m_path)
        co_return Result<void>{};
    const QString path = *m_path;
    cancelAutosave();
    auto reading = m_lifetime.guard(readCurrentFile(path));
    std::optional<Result<DiskText>> disk = co_await std::move(reading);
    if (!disk)
        co_return Result<void>{};
    if (!*disk)
        co_return tl::unexpected<Error>(disk->error());
    // A load or rename during the wait changes m_path, and the text just read would then belong to
    // another path.
    if (m_disposed || m_path != path)
        co_return Result<void>{};

    pushUndo();
    m_lines = DocumentLines::fromText((*disk)->text);
    m_savedText = std::move((*disk)->text);
    m_byteOrderMark = (*disk)->byteOrderMark;
    for (CursorState& cursor : m_cursors) {
        cursor.position = clampPosition(cursor.position);
        cursor.anchor = clampPosition(cursor.anchor);
    }
    mergeCursors();
    m_dirty = false;
    m_fileLost = false;
    releaseAutosaveHold();
    textChanged();
    notifyIfAlive();
    co_return Result<void>{};
}

Task<bool> EditorDocument::saveFile()
{
    // This lambda coroutine has no captures, so it does not depend on the temporary closure, which
    // is destroyed when the return statement ends.
    if (!m_path)
        return []() -> Task<bool> { co_return false; }();
    return autosave().saveNow();
}

Task<bool> EditorDocument::flushAutosave()
{
    return autosave().flush();
}

void EditorDocument::cancelAutosave()
{
    if (m_autosave)
        m_autosave->cancel();
}

void EditorDocument::holdAutosave()
{
    cancelAutosave();
    autosave().setHeld(true);
}

void EditorDocument::releaseAutosaveHold()
{
    if (m_autosave)
        m_autosave->setHeld(false);
}

bool EditorDocument::isAutosaveHeld() const
{
    return m_autosave && m_autosave->isHeld();
}

// Writes the snapshot passed in while editing may go on, then settles the dirty flag by
// m_textVersion. Path and text are taken by value because both are needed after the wait.
Task<bool> EditorDocument::performSave(QString path, QString text)
{
    // Nothing to write: the file holds this text already as far as the document knows.
    if (m_savedText == text) {
        m_saveError.reset();
        m_dirty = false;
        notifyIfAlive();
        co_return true;
    }
    if (!m_context.fileSystem)
        co_return false;
    watcher().beginSuppress();
    const quint64 versionAtStart = m_textVersion;
    QString bytesToWrite = text;
    if (m_byteOrderMark)
        bytesToWrite.prepend(QChar(0xFEFF));
    // Kept without the byte order mark, like the texts from readCurrentFile(), so
    // handleWatcherEvent() can recognise this write on disk before m_savedText is updated.
    m_writingText = text;
    auto writing = m_lifetime.guard(
        m_context.fileSystem->writeFile(m_context.projectRoot, path, std::move(bytesToWrite)));
    const std::optional<Result<void>> written = co_await std::move(writing);
    if (!written)
        co_return false;
    m_writingText.reset();
    if (!*written) {
        m_saveError = written->error();
        if (onSaveError)
            onSaveError(written->error());
        notifyIfAlive();
        co_return false;
    }
    m_saveError.reset();
    // If m_path changed meanwhile, the write still counts as done, but the saved text and dirty
    // flag are left alone. With version 7 at the start and 8 now, the document stays dirty and
    // another save is scheduled.
    if (m_path == path) {
        m_fileLost = false;
        m_savedText = std::move(text);
        // Edits made while the write ran are still to be written.
        if (m_textVersion == versionAtStart)
            m_dirty = false;
        else if (!m_disposed)
            autosave().schedule();
    }
    notifyIfAlive();
    co_return true;
}

// Compares the file with the buffer, not with m_savedText. Unsaved edits are kept and
// onExternalChange() is called; a clean document is reloaded. A failed read changes nothing.
Task<> EditorDocument::reconcileWithDisk()
{
    if (!m_path)
        co_return;
    const QString path = *m_path;
    auto reading = m_lifetime.guard(readCurrentFile(path));
    const std::optional<Result<DiskText>> disk = co_await std::move(reading);
    if (!disk || !*disk || m_disposed || m_path != path)
        co_return;
    if ((*disk)->text == text())
        co_return;
    if (m_dirty) {
        if (onExternalChange)
            onExternalChange();
        co_return;
    }
    auto reloading = m_lifetime.guard(reloadFile());
    const std::optional<Result<void>> reloaded = co_await std::move(reloading);
    (void)reloaded;
}

Task<> EditorDocument::handleWatcherEvent()
{
    if (!m_path || m_watchSuspended)
        co_return;
    const QString path = *m_path;
    auto reading = m_lifetime.guard(readCurrentFile(path));
    const std::optional<Result<DiskText>> disk = co_await std::move(reading);
    if (!disk || m_disposed || m_watchSuspended || m_path != path)
        co_return;
    if (!*disk) {
        auto reporting = m_lifetime.guard(reportLostFile(path, disk->error()));
        (void)co_await std::move(reporting);
        co_return;
    }
    // The file is there again (a program that replaces files deletes them first).
    m_fileLost = false;
    // Three texts mean that nothing foreign came in: the last one saved, the buffer, and the one
    // performSave() is writing, which can reach the disk before m_savedText is set.
    if ((*disk)->text == m_savedText || (*disk)->text == text() || (*disk)->text == m_writingText)
        co_return;
    // Without the hold, a pending autosave could overwrite the outside version before anyone has
    // reacted to the callback.
    if (m_dirty)
        holdAutosave();
    if (onExternalChange)
        onExternalChange();
}

Task<> EditorDocument::reportLostFile(QString path, Error readError)
{
    if (m_fileLost)
        co_return;
    auto checking = m_lifetime.guard(m_context.fileSystem->exists(path));
    const std::optional<bool> exists = co_await std::move(checking);
    // Two watch events can both pass the first test of m_fileLost and wait here. The second to
    // wake finds the flag set and stops, so one loss is reported once.
    if (!exists || m_disposed || m_path != path || m_fileLost)
        co_return;
    m_fileLost = true;
    holdAutosave();
    // The buffer no longer matches a file: the next save writes all of it.
    m_savedText.reset();
    if (!m_dirty) {
        m_dirty = true;
        notifyIfAlive();
    }
    const Error lost = *exists ? std::move(readError)
                               : Error(QStringLiteral("fs.not_found"),
                                       path + QStringLiteral(" was deleted or moved"));
    if (onFileLost)
        onFileLost(lost);
}

void EditorDocument::suspendWatch()
{
    m_watchSuspended = true;
    if (m_watcher)
        m_watcher->stop();
}

void EditorDocument::resumeWatch()
{
    // Uses m_path as it is now, so a load or rename made during the suspension is picked up; both
    // skip watch() in that state.
    m_watchSuspended = false;
    if (m_path)
        watcher().watch(*m_path);
}

void EditorDocument::updatePathAfterRename(const QString& newPath)
{
    cancelAutosave();
    if (m_watcher)
        m_watcher->stop();
    m_path = newPath;
    if (!m_watchSuspended)
        watcher().watch(newPath);
    notifyIfAlive();
}

AnalysisScheduler::ResultRef EditorDocument::analyzeNow()
{
    return m_analysis->analyzeNow();
}

void EditorDocument::reanalyze()
{
    if (!m_disposed)
        m_analysis->schedule();
}

// Tries the path as given, then with .quorl added: "lib/a" imported from a document in /p/src
// gives /p/src/lib/a, then /p/src/lib/a.quorl. The first that resolves, exists and can be read
// wins; if none does, the result is an empty optional, not an error.
Task<Result<std::optional<QString>>> EditorDocument::loadImport(QString importPath)
{
    if (!m_path || !m_context.fileSystem || m_context.projectRoot.isEmpty())
        co_return std::optional<QString>();
    // Candidates stay inside the project: relative to the document's folder, or absolute inside
    // the project; never relative to the process's working folder.
    QStringList candidates;
    const QString joined =
        QDir::isAbsolutePath(importPath) ? importPath : parentOf(*m_path) + u'/' + importPath;
    candidates << QDir::cleanPath(joined) << QDir::cleanPath(joined + QStringLiteral(".quorl"));
    EditorFileSystem* files = m_context.fileSystem;
    const QString root = m_context.projectRoot;
    const qint64 maxBytes = m_context.maxFileBytes;
    for (const QString& candidate : candidates) {
        auto resolving = m_lifetime.guard(files->resolveInside(root, candidate));
        const std::optional<Result<QString>> inside = co_await std::move(resolving);
        if (!inside)
            co_return std::optional<QString>();
        if (!*inside)
            continue;
        // From here on the resolved path is used, not the candidate, so the file checked and read
        // is the one resolveInside() answered for.
        auto checking = m_lifetime.guard(files->exists(**inside));
        const std::optional<bool> exists = co_await std::move(checking);
        if (!exists)
            co_return std::optional<QString>();
        if (!*exists)
            continue;
        auto reading = m_lifetime.guard(files->readFileUpTo(**inside, maxBytes));
        const std::optional<Result<QString>> text = co_await std::move(reading);
        if (!text)
            co_return std::optional<QString>();
        if (*text) {
            QString imported = **text;
            if (imported.startsWith(QChar(0xFEFF)))
                imported.remove(0, 1);
            co_return std::optional<QString>(std::move(imported));
        }
    }
    co_return std::optional<QString>();
}

} // namespace quorl
