/*
 * Turns the gestures and text edits of a layout overlay into edit commands and file writes. Each
 * apply method builds one command and hands it to run(), which passes it to the controller, waits,
 * and deals with an error in one place. Text edits look for a literal at the element's position
 * first and turn to a translation key when there is none; beginEdit() finds the current text that
 * way, and commitText() locates it again before writing. The methods are coroutines that can still
 * be suspended when this object goes, so after a wait members are touched only once m_lifetime has
 * shown that it still exists.
 */
#include "visual_edit/visual_edit_actions.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editing/edit_command.h"
#include "editing/edit_controller.h"
#include "editing/structural_edit.h"
#include "editing/translation_arb.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "visual_edit/edit_log.h"

#include <QFileInfo>

namespace quorl {

VisualEditActions::VisualEditActions(VisualEditServices services)
    : m_services(std::move(services))
{}

// Members are destroyed in reverse order of declaration, so m_lifetime ends before m_services is
// torn down.
VisualEditActions::~VisualEditActions() = default;

// ---- Apply operations

Task<> VisualEditActions::applyStackMove(InspectorNodeSource source, QPointF position, bool commit,
                                         std::optional<QString> artboardId)
{
    auto running = run(std::make_shared<StackMoveCommand>(std::move(source), position.x(),
                                                          position.y(), std::move(artboardId)),
                       commit);
    co_await std::move(running);
}

Task<> VisualEditActions::applySetPadding(InspectorNodeSource source, EdgeInsets change,
                                          bool commit, std::optional<QString> artboardId)
{
    auto running = run(std::make_shared<SetPaddingCommand>(std::move(source), change,
                                                           std::move(artboardId)),
                       commit);
    co_await std::move(running);
}

Task<> VisualEditActions::applyDelete(InspectorNodeSource source,
                                      std::optional<QString> artboardId)
{
    // Commit is fixed at true: there is no preview step, so run() also tells the user about a
    // failure.
    auto running =
        run(std::make_shared<DeleteCommand>(std::move(source), std::move(artboardId)), true);
    co_await std::move(running);
}

Task<> VisualEditActions::applyDuplicate(InspectorNodeSource source,
                                         std::optional<QString> artboardId)
{
    auto running =
        run(std::make_shared<DuplicateCommand>(std::move(source), std::move(artboardId)), true);
    co_await std::move(running);
}

Task<> VisualEditActions::applyReparent(InspectorNodeSource source, InspectorNodeSource parent,
                                        int index, bool commit,
                                        std::optional<QString> artboardId)
{
    // Compared before the moves below, which leave both sources unusable. A mismatch ends here
    // with no command, log line or report.
    if (source.file != parent.file)
        co_return;
    auto running = run(std::make_shared<ReparentCommand>(std::move(source), std::move(parent),
                                                         index, std::move(artboardId)),
                       commit);
    co_await std::move(running);
}

Task<> VisualEditActions::applyReorder(InspectorNodeSource parent, int from, int to, bool commit,
                                       std::optional<QString> artboardId)
{
    auto running = run(std::make_shared<ReorderCommand>(std::move(parent), from, to,
                                                        std::move(artboardId)),
                       commit);
    co_await std::move(running);
}

Task<> VisualEditActions::applyDuplicateInto(InspectorNodeSource source,
                                             InspectorNodeSource parent, int index, bool commit,
                                             std::optional<QString> artboardId)
{
    // Same rule as in applyReparent(): one command edits one file, and the check has to precede
    // the moves.
    if (source.file != parent.file)
        co_return;
    auto running = run(std::make_shared<DuplicateIntoCommand>(std::move(source), std::move(parent),
                                                              index, std::move(artboardId)),
                       commit);
    co_await std::move(running);
}

Task<> VisualEditActions::run(std::shared_ptr<const EditCommand> command, bool commit)
{
    if (!m_services.controller)
        co_return;
    // Label and artboard id are copied out now, because the command pointer is moved into the
    // controller below and is null by the time an error has to be described.
    const QString label = command->label();
    const std::optional<QString> artboardId = command->artboardId();
    // Two optionals are nested here. The outer one is empty when this object went away during the
    // wait; the inner one is empty when the command succeeded and otherwise holds the error text.
    auto running = m_lifetime.guard(m_services.controller->run(std::move(command), commit));
    std::optional<std::optional<QString>> error = co_await std::move(running);
    // The outer test comes first and returns without reading a member, as this object may be gone.
    // Past this line it exists and there is an error to handle.
    if (!error || !*error)
        co_return;
    logEditLine(label + QStringLiteral(" failed: ") + **error);
    // Runs for previews and commits alike, so a failed step leaves no stale preview on the surface
    // the command was meant for.
    if (m_services.clearTransient)
        m_services.clearTransient(artboardId);
    // Only a commit is reported to the user. A preview can run many times during one gesture, so
    // its failures stay in the log.
    if (commit)
        reportFailure(label + QStringLiteral(" failed: ") + **error,
                      QStringLiteral("Правка не удалась: ") + **error);
}

// ---- In-place text

QString VisualEditActions::locale() const
{
    const QString locale = m_services.effectiveLocale ? m_services.effectiveLocale() : QString();
    return locale.isEmpty() ? QStringLiteral("en") : locale;
}

std::optional<QString> VisualEditActions::translationFilePath() const
{
    // A missing callback counts the same as no open project.
    const std::optional<QString> root =
        m_services.projectRoot ? m_services.projectRoot() : std::nullopt;
    const QString name = locale();
    // A locale names a file of the strings folder, never a path.
    if (!root || root->isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name.startsWith(u'.'))
        return std::nullopt;
    // With locale "de" this asks for "data/strings/de.arb" under the root. If resolveInside()
    // refuses the path, the caller gets nothing, just as for a rejected locale name.
    Result<QString> path =
        resolveInside(*root, QStringLiteral("data/strings/") + name + QStringLiteral(".arb"));
    if (!path)
        return std::nullopt;
    return *path;
}

Task<std::optional<EditTarget>> VisualEditActions::beginEdit(InspectorNodeSource source)
{
    if (!m_services.baseContent)
        co_return std::nullopt;
    auto reading = m_lifetime.guard(m_services.baseContent(source.file));
    std::optional<std::optional<QString>> base = co_await std::move(reading);
    if (!base || !*base)
        co_return std::nullopt;
    const QString& text = **base;
    // The offset is valid only for this very text, so both lookups below must use the same string.
    // It is a reference into base, which therefore has to stay in scope.
    const qint64 offset = offsetFromLineCol(text, source.line, source.column);
    const Result<std::optional<QString>> literal =
        QuorlStructuralEdit::readTextLiteral(text, offset);
    // An error ends the attempt here, while a successful read that found no literal goes on to the
    // translation key.
    if (!literal)
        co_return std::nullopt;
    // The optional is tested, not the string, so an empty literal that is present can still be
    // edited.
    if (*literal)
        co_return EditTarget{**literal, std::nullopt};
    const Result<std::optional<QString>> key =
        QuorlStructuralEdit::readTextTranslationKey(text, offset);
    if (!key || !*key)
        co_return std::nullopt;
    const std::optional<QString> path = translationFilePath();
    if (!path)
        co_return std::nullopt;
    // Path and hint are both taken from members before the wait; after it only locals are read, so
    // no lifetime check follows.
    const QString hint = **key + QStringLiteral(" · ") + locale();
    auto loading = readTranslation(*path);
    std::optional<QString> arb = co_await std::move(loading);
    // Stays empty unless the file decodes to an object with a string under the key. Editing still
    // opens then, with the hint naming the key.
    QString value;
    if (arb) {
        const Result<Value> decoded = decodeJson(*arb);
        if (decoded && decoded->isMap()) {
            const Value entry = decoded->toMap()->value(Value(**key));
            if (entry.isString())
                value = entry.toString();
        }
    }
    co_return EditTarget{value, hint};
}

Task<bool> VisualEditActions::commitText(InspectorNodeSource source, QString text,
                                         std::optional<QString> artboardId)
{
    // Shared exit for failures: logs, reports and yields false. It uses this, so it may be called
    // only after the lifetime check that follows the latest wait.
    auto failed = [this](const QString& english, const QString& russian) {
        logEditLine(QStringLiteral("commitText failed: ") + english);
        reportFailure(english, russian);
        return false;
    };
    if (!m_services.baseContent)
        co_return false;
    auto reading = m_lifetime.guard(m_services.baseContent(source.file));
    std::optional<std::optional<QString>> base = co_await std::move(reading);
    // An empty outer optional means this object is gone, so nothing is reported; an empty inner
    // one means the file could not be read.
    if (!base)
        co_return false;
    if (!*base)
        co_return failed(QStringLiteral("cannot read ") + source.file,
                         QStringLiteral("Не удалось прочитать ") + source.file);
    const QString& markup = **base;
    const qint64 offset = offsetFromLineCol(markup, source.line, source.column);
    // Literal before key, the same order as in beginEdit(), so the text goes back to where it came
    // from. Unlike there, a read error falls through to the key lookup.
    const Result<std::optional<QString>> literal =
        QuorlStructuralEdit::readTextLiteral(markup, offset);
    if (literal && *literal) {
        if (!m_services.controller)
            co_return false;
        auto command =
            std::make_shared<SetTextLiteralCommand>(source, text, std::move(artboardId));
        // The controller is called directly because run() returns no result, and the caller has to
        // learn whether the text was written.
        auto running = m_lifetime.guard(m_services.controller->run(std::move(command), true));
        std::optional<std::optional<QString>> error = co_await std::move(running);
        if (!error)
            co_return false;
        if (*error)
            co_return failed(**error, QStringLiteral("Правка не удалась: ") + **error);
        co_return true;
    }
    const Result<std::optional<QString>> key =
        QuorlStructuralEdit::readTextTranslationKey(markup, offset);
    if (!key || !*key)
        co_return failed(QStringLiteral("the element has no text to edit"),
                         QStringLiteral("У элемента нет текста для правки"));
    const std::optional<QString> path = translationFilePath();
    if (!path)
        co_return failed(QStringLiteral("no translation file for the locale ") + locale(),
                         QStringLiteral("Нет файла перевода для языка ") + locale());
    // Taken before the wait, since m_lifetime itself cannot be read once this object is gone. The
    // translation helpers are not guarded, so each wait on them is followed by a check of this
    // watch.
    LifetimeWatch alive = m_lifetime.watch();
    auto loading = readTranslation(*path);
    std::optional<QString> arb = co_await std::move(loading);
    if (!alive.alive())
        co_return false;
    // A missing file is an error and is not created, although beginEdit() accepts one and offers
    // an empty value.
    if (!arb)
        co_return failed(QStringLiteral("translation file missing: ") + *path,
                         QStringLiteral("Нет файла перевода: ") + *path);
    // Takes the whole file text and gives back the whole text with the one key set, which is then
    // written in full.
    const Result<QString> updated = setArbValue(*arb, **key, text);
    if (!updated)
        co_return failed(updated.error().message,
                         QStringLiteral("Файл перевода не разобран: ") + updated.error().message);
    auto writing = writeTranslation(*path, *updated);
    const Result<void> written = co_await std::move(writing);
    if (!alive.alive())
        co_return false;
    if (!written)
        co_return failed(QStringLiteral("write failed: ") + written.error().message,
                         QStringLiteral("Не удалось записать: ") + written.error().message);
    // The strings are reloaded before the board is rebuilt, so that the rebuild starts from the
    // new text.
    if (m_services.refreshLocaleSources)
        m_services.refreshLocaleSources();
    if (m_services.rebuildBoard)
        m_services.rebuildBoard();
    co_return true;
}

Task<std::optional<QString>> VisualEditActions::readTranslation(QString path)
{
    // The callback's answer is final: when it yields nothing, the disk is not tried.
    if (m_services.readTranslation) {
        auto reading = m_services.readTranslation(path);
        co_return co_await std::move(reading);
    }
    // Also turns away a directory at that path.
    if (!QFileInfo(path).isFile())
        co_return std::nullopt;
    Result<QString> text = readTextFile(path);
    if (!text)
        co_return std::nullopt;
    co_return *text;
}

Task<Result<void>> VisualEditActions::writeTranslation(QString path, QString text)
{
    if (m_services.writeTranslation) {
        auto writing = m_services.writeTranslation(path, text);
        co_return co_await std::move(writing);
    }
    // The root is asked for again, because the project may have closed since commitText() worked
    // out the path.
    const std::optional<QString> root =
        m_services.projectRoot ? m_services.projectRoot() : std::nullopt;
    if (!root)
        co_return fail(QStringLiteral("fs.outside"), QStringLiteral("no project is open"));
    co_return writeTextFileAtomicallyInside(*root, path, text);
}

void VisualEditActions::reportFailure(const QString& english, const QString& russian)
{
    // Without this callback a failure is still in the log, as both callers write their line first.
    if (m_services.reportFailure)
        m_services.reportFailure(english, russian);
}

// ---- Keys and wiring

bool VisualEditActions::onBoardKey(OverlayKey key, OverlayModifiers modifiers)
{
    if (key != OverlayKey::z || !(modifiers.control || modifiers.meta))
        return false;
    // Ctrl+Z picks undo and Ctrl+Shift+Z redo; Meta works like Ctrl.
    const auto& action = modifiers.shift ? m_services.redo : m_services.undo;
    if (action)
        action();
    // The key counts as handled even when no undo or redo callback is set.
    return true;
}

LayoutOverlayCallbacks VisualEditActions::overlayCallbacks(std::optional<QString> artboardId)
{
    // The callbacks below capture this, so they must not be called once this object is destroyed.
    // Each holds its own copy of the artboard id where it needs one.
    LayoutOverlayCallbacks c;
    // The task is discarded, so the overlay gets no result; a command error surfaces through
    // run().
    c.onReorder = [this, artboardId](InspectorNodeSource parent, int from, int to, bool commit) {
        (void)applyReorder(std::move(parent), from, to, commit, artboardId);
    };
    c.onReparent = [this, artboardId](InspectorNodeSource source, InspectorNodeSource parent,
                                      int index, bool commit) {
        (void)applyReparent(std::move(source), std::move(parent), index, commit, artboardId);
    };
    if (artboardId)
        c.onDuplicateInto = [this, artboardId](InspectorNodeSource source,
                                               InspectorNodeSource parent, int index,
                                               bool commit) {
            (void)applyDuplicateInto(std::move(source), std::move(parent), index, commit,
                                     artboardId);
        };
    c.onClearTransient = [this, artboardId] {
        if (m_services.clearTransient)
            m_services.clearTransient(artboardId);
    };
    c.onDuplicate = [this, artboardId](InspectorNodeSource source) {
        (void)applyDuplicate(std::move(source), artboardId);
    };
    c.onDelete = [this, artboardId](InspectorNodeSource source) {
        (void)applyDelete(std::move(source), artboardId);
    };
    c.onSetPadding = [this, artboardId](InspectorNodeSource source, EdgeInsets change,
                                        bool commit) {
        (void)applySetPadding(std::move(source), change, commit, artboardId);
    };
    c.onStackMove = [this, artboardId](InspectorNodeSource source, QPointF position, bool commit) {
        (void)applyStackMove(std::move(source), position, commit, artboardId);
    };
    // The two text callbacks return their task, because the overlay needs the outcome: whether the
    // text was written, and what to edit.
    c.onCommitText = [this, artboardId](InspectorNodeSource source, QString text) {
        return commitText(std::move(source), std::move(text), artboardId);
    };
    c.onBeginEdit = [this](InspectorNodeSource source) { return beginEdit(std::move(source)); };
    c.onUndo = [this] {
        if (m_services.undo)
            m_services.undo();
    };
    c.onRedo = [this] {
        if (m_services.redo)
            m_services.redo();
    };
    // Copied as it is, so it stays unset when the service is missing, whereas undo and redo are
    // always set and test theirs when called.
    if (m_services.openSource)
        c.onOpenSource = m_services.openSource;
    return c;
}

} // namespace quorl
