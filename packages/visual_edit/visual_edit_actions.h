#pragma once

// VisualEditActions: the preview panel's side of the layout overlay's intents. Each intent
// becomes one edit command run through the panel's EditController (a transient preview while a
// gesture runs, a written and undoable edit at its end); an in-place text edit is prepared from
// the element's text literal or translation key and written back into the markup, or into the
// project's translation file "data/strings/<locale>.arb". Also the undo and redo keys of the edit
// board, and the callbacks one overlay is given (overlayCallbacks).
//
// No edit fails silently: a command error, an unreadable source, a translation file that is
// missing or no JSON object, or a failed write is logged as an "[edit] " line and reported to
// the user (English and Russian); nothing then enters the history and the transient preview is
// dropped.
//
// Owned by the preview panel, which outlives it; UI event loop only. Operations still running
// when it is destroyed end without touching it.

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"
#include "editing/inspector_records.h"
#include "editing/padding_directive.h"
#include "visual_edit/layout_overlay_state.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditCommand;
class EditController;

struct VisualEditServices {
    // Required: the panel's controller.
    EditController* controller = nullptr;
    // The text of a markup file as the panel sees it; nothing when unreadable.
    std::function<Task<std::optional<QString>>(QString path)> baseContent;
    std::function<std::optional<QString>()> projectRoot;
    // The effective locale of the project's strings; empty means "en".
    std::function<QString()> effectiveLocale;
    // Reads the translation file (an open editor buffer first, then the disk); nothing when it
    // is missing or unreadable. Empty: reads the disk.
    std::function<Task<std::optional<QString>>(QString path)> readTranslation;
    // Writes it (through the open editor buffer when there is one). Empty: an atomic write
    // inside the project.
    std::function<Task<Result<void>>(QString path, QString text)> writeTranslation;
    // Reloads the locale sources, so that the preview shows the new text.
    std::function<void()> refreshLocaleSources;
    // Rebuilds the edit board's artboards, when a board is shown.
    std::function<void()> rebuildBoard;
    // Drops the transient preview of the surface (nothing: the live preview).
    std::function<void(std::optional<QString> artboardId)> clearTransient;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void(QString file, int line)> openSource;
    // What the user is told when an edit failed.
    std::function<void(QString english, QString russian)> reportFailure;
};

class VisualEditActions {
public:
    explicit VisualEditActions(VisualEditServices services);
    ~VisualEditActions();
    VisualEditActions(const VisualEditActions&) = delete;
    VisualEditActions& operator=(const VisualEditActions&) = delete;

    // ---- Apply operations (artboard id: nothing for the live preview)

    Task<> applyStackMove(InspectorNodeSource source, QPointF position, bool commit,
                          std::optional<QString> artboardId = std::nullopt);
    Task<> applySetPadding(InspectorNodeSource source, EdgeInsets change, bool commit,
                           std::optional<QString> artboardId = std::nullopt);
    // Always written at once.
    Task<> applyDelete(InspectorNodeSource source, std::optional<QString> artboardId = std::nullopt);
    Task<> applyDuplicate(InspectorNodeSource source,
                          std::optional<QString> artboardId = std::nullopt);
    // Nothing happens when the element and the new parent lie in different files.
    Task<> applyReparent(InspectorNodeSource source, InspectorNodeSource parent, int index,
                         bool commit, std::optional<QString> artboardId = std::nullopt);
    Task<> applyReorder(InspectorNodeSource parent, int from, int to, bool commit,
                        std::optional<QString> artboardId = std::nullopt);
    Task<> applyDuplicateInto(InspectorNodeSource source, InspectorNodeSource parent, int index,
                              bool commit, std::optional<QString> artboardId = std::nullopt);

    // ---- In-place text

    // The text to edit: the element's literal, or its translation key's value in the current
    // locale's translation file (with a hint of key and locale, "greeting · en"); nothing
    // otherwise.
    Task<std::optional<EditTarget>> beginEdit(InspectorNodeSource source);
    // Writes the new text; true when it was written.
    Task<bool> commitText(InspectorNodeSource source, QString text,
                          std::optional<QString> artboardId = std::nullopt);
    // Where the current locale's translation file is; nothing without a project root, or when
    // the locale would lead outside the project.
    std::optional<QString> translationFilePath() const;
    QString locale() const;

    // ---- Keys and wiring

    // The edit board's undo and redo keys: Ctrl or Meta with Z (Shift: redo). True when handled.
    bool onBoardKey(OverlayKey key, OverlayModifiers modifiers);
    // The callbacks of one overlay: the live preview's (no artboard id; no duplicate-into) or an
    // artboard's.
    LayoutOverlayCallbacks overlayCallbacks(std::optional<QString> artboardId);

private:
    Task<> run(std::shared_ptr<const EditCommand> command, bool commit);
    Task<std::optional<QString>> readTranslation(QString path);
    Task<Result<void>> writeTranslation(QString path, QString text);
    void reportFailure(const QString& english, const QString& russian);

    VisualEditServices m_services;
    LifetimeToken m_lifetime;
};

} // namespace quorl
