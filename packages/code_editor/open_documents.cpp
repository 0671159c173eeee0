/*
 * Keeps the open entries in a list and the active one as a path that is looked up on each use, so
 * a path without an entry falls back to the placeholder. Switching files runs in a fixed order:
 * leave the old file, load the new one if needed, make it active, wake its watch and reconcile it.
 * Other operations can run at each wait, so the code copies the entries it works on beforehand and
 * looks things up again afterwards. Entries are shared pointers, and a copy keeps one alive after
 * it has left the list.
 */
#include "code_editor/open_documents.h"

#include "code_editor/editor_document.h"
#include "code_editor/fold_state.h"
#include "code_editor/syntax_highlighter.h"

#include <algorithm>

namespace quorl {

// ---- OpenFileState

OpenFileState::OpenFileState(std::unique_ptr<EditorDocument> document, QString path)
    : path(std::move(path))
    , document(std::move(document))
    , foldState(std::make_unique<FoldState>())
    , highlighter(std::make_unique<SyntaxHighlighter>())
{
    // The plain name document means the constructor's parameter here, which has been moved from
    // and is null; the member needs this->. The highlighter's callback keeps a raw pointer to the
    // document, which the same entry owns.
    EditorDocument* followed = this->document.get();
    highlighter->followText([followed] { return followed->text(); });
    followingText = followed->addTextListener(
        [highlighting = highlighter.get()] { highlighting->invalidate(); });
}

OpenFileState::~OpenFileState() = default;

Task<> OpenFileState::release()
{
    // The entry may be the last owner of itself: keep the document while its write runs.
    EditorDocument* releasing = document.get();
    // The write has to finish before discard(), which disposes the document without writing.
    auto flushing = releasing->flushAutosave();
    co_await std::move(flushing);
    discard();
}

void OpenFileState::discard()
{
    // Ends the listener first, so that nothing the document does while being disposed reaches the
    // highlighter through it.
    followingText.cancel();
    document->dispose();
    // Replaced, not reset to null, so foldState can still be dereferenced after a discard.
    foldState = std::make_unique<FoldState>();
}

// ---- OpenDocuments

OpenDocuments::OpenDocuments(DocumentFactory createDocument)
    : m_createDocument(std::move(createDocument))
    , m_placeholder(std::make_shared<OpenFileState>(m_createDocument(), QString()))
{}

OpenDocuments::~OpenDocuments() = default;

OpenDocuments::Entry OpenDocuments::active() const
{
    if (m_activePath) {
        if (Entry entry = find(*m_activePath))
            return entry;
    }
    return m_placeholder;
}

OpenDocuments::Entry OpenDocuments::find(const QString& path) const
{
    const auto found = std::find_if(m_files.begin(), m_files.end(),
                                    [&path](const Entry& entry) { return entry->path == path; });
    return found == m_files.end() ? nullptr : *found;
}

QStringList OpenDocuments::paths() const
{
    QStringList paths;
    for (const Entry& entry : m_files)
        paths << entry->path;
    return paths;
}

Task<Result<OpenDocuments::Entry>> OpenDocuments::activate(QString path)
{
    // The file is already active: it is neither loaded nor reconciled again.
    if (m_activePath == path)
        co_return active();
    const Entry left = m_activePath ? find(*m_activePath) : nullptr;
    // An open file becomes active before the wait, so active() answers it while the old file is
    // still being written. A file not yet open has no entry to show and becomes active only after
    // its load.
    const bool wasOpen = find(path) != nullptr;
    if (wasOpen)
        m_activePath = path;
    if (left) {
        auto leaving = m_lifetime.guard(leave(left));
        if (!co_await std::move(leaving))
            co_return active();
    }
    if (!wasOpen) {
        auto loading = m_lifetime.guard(load(path));
        std::optional<Result<Entry>> loaded = co_await std::move(loading);
        if (!loaded)
            co_return Entry();
        if (!*loaded)
            co_return tl::unexpected<Error>(loaded->error());
    }
    // Looked up again because retain or releaseWithoutWriting may have removed the entry during a
    // wait, and because a load can end without adding one.
    const Entry entry = find(path);
    if (!entry)
        co_return active();
    // Set here for newly loaded files, and again for open ones, since an overlapping activation
    // may have changed it meanwhile. The last activation to get here wins.
    m_activePath = path;
    // The watch was muted by leave() or loadOnce(); reconciling then catches up with what changed
    // on disk in the meantime.
    entry->document->resumeWatch();
    auto reconciling = m_lifetime.guard(entry->document->reconcileWithDisk());
    if (!co_await std::move(reconciling))
        co_return entry;
    co_return entry;
}

Task<> OpenDocuments::deactivate()
{
    // Fetched before the path is reset, because the path is the way to the entry. During the write
    // below, active() already answers the placeholder.
    const Entry left = m_activePath ? find(*m_activePath) : nullptr;
    m_activePath.reset();
    if (left) {
        auto leaving = leave(left);
        co_await std::move(leaving);
    }
}

void OpenDocuments::rename(const QString& oldPath, const QString& newPath)
{
    // The entry is taken out and appended again, so paths() lists a renamed file last. A path that
    // is not open changes nothing.
    const Entry entry = takeEntry(oldPath);
    if (!entry)
        return;
    entry->path = newPath;
    m_files.push_back(entry);
    if (m_activePath == oldPath)
        m_activePath = newPath;
    // Last: the document tells its listeners, who look the active file up by its new path.
    entry->document->updatePathAfterRename(newPath);
}

Task<> OpenDocuments::retain(QStringList paths)
{
    // Iterates over a copy, since takeEntry changes m_files inside the loop and other operations
    // may do so during the waits.
    const std::vector<Entry> entries = m_files;
    for (const Entry& entry : entries) {
        // The condition also does the removal: takeEntry answers null when another operation took
        // the entry during an earlier wait, so it is not released twice.
        if (paths.contains(entry->path) || !takeEntry(entry->path))
            continue;
        if (m_activePath == entry->path)
            m_activePath.reset();
        auto releasing = m_lifetime.guard(entry->release());
        if (!co_await std::move(releasing))
            co_return;
    }
}

void OpenDocuments::releaseWithoutWriting(const QString& path)
{
    const Entry entry = takeEntry(path);
    if (!entry)
        return;
    if (m_activePath == path)
        m_activePath.reset();
    entry->discard();
}

Task<> OpenDocuments::disposeAll()
{
    // The local copy is used after the guarded wait, whose answer is ignored, so the placeholder
    // is released in either case.
    const Entry placeholder = m_placeholder;
    auto retaining = m_lifetime.guard(retain({}));
    (void)co_await std::move(retaining);
    auto releasing = placeholder->release();
    co_await std::move(releasing);
}

Task<> OpenDocuments::flushAll()
{
    // A copy, because m_files may change during the waits; a file loaded meanwhile is not visited.
    const std::vector<Entry> entries = m_files;
    for (const Entry& entry : entries) {
        auto flushing = entry->document->flushAutosave();
        co_await std::move(flushing);
    }
}

Task<> OpenDocuments::reconcileAll()
{
    const std::vector<Entry> entries = m_files;
    for (const Entry& entry : entries) {
        auto reconciling = entry->document->reconcileWithDisk();
        co_await std::move(reconciling);
    }
}

Task<> OpenDocuments::leave(Entry entry)
{
    // Writes first and mutes the watch afterwards. The entry is passed by value, so the coroutine
    // keeps it alive across the wait.
    auto flushing = entry->document->flushAutosave();
    co_await std::move(flushing);
    entry->document->suspendWatch();
}

Task<Result<OpenDocuments::Entry>> OpenDocuments::load(QString path)
{
    // A second caller for the same path waits for the first load's outcome and gets the same entry
    // or error.
    if (const auto pending = m_loading.find(path); pending != m_loading.end()) {
        auto waiting = pending->second.wait();
        co_return co_await std::move(waiting);
    }
    SharedOutcome<Result<Entry>> outcome;
    // The map holds a copy of the outcome: later callers wait on that copy, and set() on the local
    // one answers them.
    m_loading.emplace(path, outcome);
    auto loading = m_lifetime.guard(loadOnce(path));
    std::optional<Result<Entry>> loaded = co_await std::move(loading);
    // A load cut short answers a null entry, not an error. The map is a member, so it is touched
    // below only if the guard gave an answer.
    const Result<Entry> result = loaded ? std::move(*loaded) : Result<Entry>(Entry());
    outcome.set(result);
    if (loaded)
        m_loading.erase(path);
    co_return result;
}

Task<Result<OpenDocuments::Entry>> OpenDocuments::loadOnce(QString path)
{
    Entry entry = std::make_shared<OpenFileState>(m_createDocument(), path);
    // Loaded documents start muted; activation wakes the one it shows.
    entry->document->suspendWatch();
    auto loading = m_lifetime.guard(entry->document->loadFile(path));
    const std::optional<Result<void>> loaded = co_await std::move(loading);
    // The entry has not joined m_files yet, so discarding it here leaves the open files as they
    // were.
    if (!loaded || !*loaded) {
        entry->discard();
        if (!loaded)
            co_return Entry();
        co_return tl::unexpected<Error>(loaded->error());
    }
    // A load may succeed and still leave the document without a path. The null entry answered here
    // adds nothing to the list, so activate() falls back to active().
    if (!entry->document->path()) {
        entry->discard();
        co_return Entry();
    }
    entry->highlighter->invalidate();
    // From here on find() sees the entry; until now it was known to this coroutine alone.
    m_files.push_back(entry);
    co_return entry;
}

OpenDocuments::Entry OpenDocuments::takeEntry(const QString& path)
{
    const auto found = std::find_if(m_files.begin(), m_files.end(),
                                    [&path](const Entry& entry) { return entry->path == path; });
    if (found == m_files.end())
        return nullptr;
    // Copied before the erase, which destroys the list's own pointer.
    Entry entry = *found;
    m_files.erase(found);
    return entry;
}

} // namespace quorl
