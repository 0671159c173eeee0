/*
 * Holds the texts that stand in for files while a gesture runs or a write has not yet come back as
 * input, and tells the panel when they change. For the previewed file the transient text is what
 * gets rendered, while the pending write is the base for the next edit; inputTextChanged ends
 * both. Edits that name an artboard go to a separate pair of board members as long as a board
 * exists. Building the board waits on other tasks, so it checks a lifetime watch after each wait
 * before going on.
 */
#include "visual_edit/preview_edit_host.h"

#include "assets/paths.h"
#include "fs/files.h"
#include "visual_edit/edit_log.h"

#include <QSet>

namespace quorl {

PreviewEditHost::PreviewEditHost(PreviewEditHostHooks hooks)
    : m_hooks(std::move(hooks))
{}

PreviewEditHost::~PreviewEditHost() = default;

// ---- What the edit controller asks

Task<std::optional<QString>> PreviewEditHost::baseContent(QString path)
{
    // The previewed file is answered from memory. The pending write comes first because the
    // panel's input may still hold the older text, and an edit based on that would undo the one
    // just written. The transient text is not offered as a base, since it may belong to a gesture
    // that was never written.
    if (isPreviewed(path)) {
        // A copy: the task's promise moves from what it is given by name.
        if (m_pendingWrite)
            co_return std::optional<QString>(m_pendingWrite);
        co_return m_hooks.inputText ? m_hooks.inputText() : QString();
    }
    auto reading = readOrNull(resolveSourcePath(path));
    co_return co_await std::move(reading);
}

Task<Result<void>> PreviewEditHost::writeFile(QString path, QString text)
{
    const QString resolved = resolveSourcePath(path);
    Result<void> written;
    if (m_hooks.writeFile) {
        auto writing = m_hooks.writeFile(resolved, text);
        written = co_await std::move(writing);
    } else {
        const std::optional<QString> root =
            m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
        written = root && !root->isEmpty() ? writeTextFileAtomicallyInside(*root, resolved, text)
                                           : writeTextFileAtomically(resolved, text);
    }
    // The failure is logged here and still returned, so the caller can react to it.
    if (!written)
        logEditLine(QStringLiteral("write failed: ") + written.error().message);
    co_return written;
}

void PreviewEditHost::refreshAfterWrite(const std::optional<QString>& artboardId,
                                        const QString& path, bool fromHistory,
                                        const QString& text)
{
    if (!mounted())
        return;
    const bool previewed = isPreviewed(path);
    // Only a fresh edit made on an artboard of an existing board takes the short way at the end.
    // History steps and edits made elsewhere update the main preview and rebuild the board.
    if (!artboardId || !m_boardSpecs || fromHistory) {
        if (previewed) {
            // Both are needed: the pending write feeds baseContent, the transient text feeds the
            // rendering.
            m_pendingWrite = text;
            m_transient = text;
            changed();
            render();
        } else {
            dropTransient();
        }
        if (m_boardSpecs) {
            // The rebuild is not awaited; the previous specs stay in place until the new ones are
            // complete.
            dropBoardTransient();
            (void)buildBoardSpecs();
        }
        return;
    }
    // The board is not rebuilt here; the artboard shows the written text through the transient
    // pair. The pending write is remembered so that inputTextChanged later triggers the rebuild.
    if (previewed)
        m_pendingWrite = text;
    m_boardTransientId = artboardId;
    m_boardTransientText = text;
    changed();
}

void PreviewEditHost::previewTransient(const std::optional<QString>& artboardId,
                                       const QString& path, const QString& text)
{
    if (!mounted())
        return;
    // Without an artboard or a board, only a text for the previewed file can be shown; for another
    // path the call has no effect.
    if (!artboardId || !m_boardSpecs) {
        if (!isPreviewed(path))
            return;
        m_transient = text;
        changed();
        render();
        return;
    }
    m_boardTransientId = artboardId;
    m_boardTransientText = text;
    changed();
}

void PreviewEditHost::clearTransient(const std::optional<QString>& artboardId)
{
    // Chooses its target by the same condition as previewTransient, so it clears the text that
    // call has set.
    if (!artboardId || !m_boardSpecs)
        dropTransient();
    else
        dropBoardTransient();
}

// ---- What the panel asks

bool PreviewEditHost::rendersMainPreview() const
{
    return !(m_boardSpecs && m_hooks.editMode && m_hooks.editMode());
}

void PreviewEditHost::inputTextChanged()
{
    // Has to be read before the reset, which would lose the reason for rebuilding the board.
    const bool hadPendingWrite = m_pendingWrite.has_value();
    m_pendingWrite.reset();
    m_transient.reset();
    if (hadPendingWrite && m_boardSpecs)
        (void)buildBoardSpecs();
}

void PreviewEditHost::leaveBoard()
{
    // Leaves without notifying the panel when there is nothing to forget.
    if (!m_boardSpecs && !m_boardTransientId && !m_boardTransientText)
        return;
    m_boardSpecs.reset();
    m_boardTransientId.reset();
    m_boardTransientText.reset();
    changed();
}

Task<> PreviewEditHost::buildBoardSpecs(std::optional<QStringList> changedPaths)
{
    LifetimeWatch alive = m_lifetime.watch();
    auto resolving = boardEntry();
    const std::optional<QString> entry = co_await std::move(resolving);
    if (!alive.alive() || !entry || entry->isEmpty())
        co_return;
    // The filter needs an existing board to compare with, so a first build goes ahead whatever
    // paths are given.
    if (changedPaths && m_boardSpecs) {
        // Last path segments are compared, not whole paths. A change to a/home.quorl also rebuilds
        // for an artboard from b/home.quorl, which costs a needless rebuild but does not depend on
        // how the paths are spelled.
        QSet<QString> names{paths::lastSegment(*entry)};
        for (const ArtboardSpec& spec : *m_boardSpecs)
            names.insert(paths::lastSegment(spec.path));
        bool touches = false;
        for (const QString& changedPath : *changedPaths)
            touches = touches || names.contains(paths::lastSegment(changedPath));
        if (!touches)
            co_return;
    }
    std::optional<QString> entryText;
    if (isPreviewed(*entry)) {
        entryText = m_pendingWrite ? m_pendingWrite
                                   : (m_hooks.inputText ? m_hooks.inputText() : QString());
    } else {
        auto reading = readOrNull(*entry);
        entryText = co_await std::move(reading);
        if (!alive.alive())
            co_return;
    }
    if (!entryText)
        co_return;
    // If a route leads to the previewed file, its text comes from memory: transient first, then
    // pending write, then the panel's input. Other files go through readOrNull.
    BoardFileReader reader = [this, alive](QString path) -> Task<std::optional<QString>> {
        if (!alive.alive())
            co_return std::nullopt;
        if (isPreviewed(path)) {
            if (m_transient)
                co_return std::optional<QString>(m_transient);
            if (m_pendingWrite)
                co_return std::optional<QString>(m_pendingWrite);
            co_return m_hooks.inputText ? m_hooks.inputText() : QString();
        }
        auto reading = readOrNull(path);
        co_return co_await std::move(reading);
    };
    const std::optional<QString> root = m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
    auto building = buildRouteBoard(*entryText, *entry, reader,
                                    root && !root->isEmpty() ? root : std::nullopt);
    std::vector<ArtboardSpec> specs = co_await std::move(building);
    // The panel may have been hidden or edit mode ended while files were read. Storing the result
    // then would bring back a board that leaveBoard had removed.
    if (!alive.alive() || !mounted() || !(m_hooks.editMode && m_hooks.editMode()))
        co_return;
    m_boardSpecs = std::move(specs);
    m_boardTransientId.reset();
    m_boardTransientText.reset();
    changed();
}

QString PreviewEditHost::resolveSourcePath(const QString& path) const
{
    const std::optional<QString> root = m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
    if (!root || root->isEmpty())
        return path;
    return paths::absoluteFrom(path, root);
}

// ---- Helpers

bool PreviewEditHost::mounted() const
{
    // Without a hook the panel counts as shown.
    return !m_hooks.mounted || m_hooks.mounted();
}

bool PreviewEditHost::isPreviewed(const QString& path) const
{
    if (!m_hooks.previewedPath)
        return false;
    const QString previewed = m_hooks.previewedPath();
    // Comparing resolved paths as well makes both spellings match: with the root /p, lib/a.quorl
    // equals /p/lib/a.quorl. An empty previewed path matches nothing.
    return !previewed.isEmpty() &&
           (path == previewed || resolveSourcePath(path) == resolveSourcePath(previewed));
}

void PreviewEditHost::changed()
{
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

void PreviewEditHost::render()
{
    if (m_hooks.requestRender)
        m_hooks.requestRender();
}

void PreviewEditHost::dropTransient()
{
    if (!m_transient)
        return;
    // Cleared before the mounted check, so a hidden panel forgets the text as well but is not
    // asked to render.
    m_transient.reset();
    if (!mounted())
        return;
    changed();
    render();
}

void PreviewEditHost::dropBoardTransient()
{
    if ((!m_boardTransientId && !m_boardTransientText) || !mounted())
        return;
    m_boardTransientId.reset();
    m_boardTransientText.reset();
    changed();
}

Task<std::optional<QString>> PreviewEditHost::readOrNull(QString path)
{
    Result<QString> text;
    if (m_hooks.readFile) {
        // Only this branch suspends, so only here can the host disappear before the result
        // arrives.
        LifetimeWatch alive = m_lifetime.watch();
        auto reading = m_hooks.readFile(path);
        text = co_await std::move(reading);
        if (!alive.alive())
            co_return std::nullopt;
    } else {
        text = readTextFile(path);
    }
    if (!text) {
        logEditLine(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                text.error().message);
        co_return std::nullopt;
    }
    co_return *text;
}

Task<std::optional<QString>> PreviewEditHost::boardEntry()
{
    if (m_hooks.boardEntryPath) {
        auto resolving = m_hooks.boardEntryPath();
        std::optional<QString> entry = co_await std::move(resolving);
        // An absent or empty entry falls back to the previewed path. That may be empty too, in
        // which case buildBoardSpecs stops.
        if (entry && !entry->isEmpty())
            co_return entry;
    }
    co_return m_hooks.previewedPath ? std::optional<QString>(m_hooks.previewedPath())
                                    : std::nullopt;
}

} // namespace quorl
