#pragma once

// PreviewVisualEditing: the live preview panel's visual editing. In edit mode it lays the layout
// overlay over the framed guest, fed with the element tree the guest reports through the
// inspector bus, and turns the overlay's intents into edits: a transient text rendered while a
// gesture runs, one written and undoable edit when it ends. Edits of a file open in the code
// editor go through its buffer (one undo step there) and are saved; other files are written
// atomically inside the project. A selection made on the overlay is shown in the guest, told to
// the inspector bus and opens the element's source in the code editor.
//
// Owned by the preview panel's view state next to its core, which outlives it (the state
// disposes it first); `changed` asks the panel to build again. Engine thread only.

#include "preview/preview_panel_core.h"

#include "async/subscription.h"
#include "editing/inspector_records.h"
#include "toolkit/widgets/view.h"
#include "visual_edit/layout_overlay_painter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditController;
class EditSelectionController;
class GuestInspectorBus;
class PreviewEditHost;
class VisualEditActions;

class PreviewVisualEditing {
public:
    // `bus` and `selection` are the ones the core was given; both outlive this.
    PreviewVisualEditing(PreviewPanelCore& core, GuestInspectorBus& bus,
                         EditSelectionController& selection, std::function<void()> changed);
    ~PreviewVisualEditing();
    PreviewVisualEditing(const PreviewVisualEditing&) = delete;
    PreviewVisualEditing& operator=(const PreviewVisualEditing&) = delete;

    // The inputs the core renders with: the parent's, with the previewed file's text replaced
    // by a running gesture's transient text or by a write the editor has not shown yet.
    [[nodiscard]] PreviewPanelInputs renderedInputs(PreviewPanelInputs parentInputs) const;
    // The parent gave new inputs (the previewed file's text may have changed).
    void inputsChanged(const PreviewPanelInputs& parentInputs);

    // The overlay over the guest shown at `shown` (zero: the panel's own size, `areaSize`).
    [[nodiscard]] tk::ViewPtr liveOverlay(PreviewSize shown, const OverlayPalette& palette);
    // The edit board in place of the guest while edit mode is on and the previewed app has
    // screens to show side by side (routes, variants); nothing otherwise.
    [[nodiscard]] tk::ViewPtr board(const OverlayPalette& palette);
    [[nodiscard]] bool showsBoard() const;
    // The core changed: entering edit mode builds the board, leaving it forgets the board.
    void coreChanged();

    [[nodiscard]] EditController& controller() { return *m_controller; }
    [[nodiscard]] PreviewEditHost& host() { return *m_host; }

private:
    void onBusChanged();
    void onSelectionChanged();
    void openSource(const QString& file, int line, int column);
    void reportFailure(const QString& english, const QString& russian);
    [[nodiscard]] Task<> reportHistory(Task<std::optional<QString>> running);
    [[nodiscard]] Task<Result<void>> writeSource(QString path, QString text);
    [[nodiscard]] Task<Result<QString>> readSource(QString path);
    // The text the inspector reads of a file (a project-relative name, as the guest reports
    // it, or a full path); none when it cannot be read.
    [[nodiscard]] Task<std::optional<QString>> readForInspector(QString path);

    PreviewPanelCore& m_core;
    GuestInspectorBus& m_bus;
    EditSelectionController& m_selection;
    std::function<void()> m_changed;
    PreviewPanelInputs m_parentInputs;
    InspectorNodeList m_nodes;
    std::optional<QString> m_lastLiveSelection;
    bool m_boardEntered = false;
    std::unique_ptr<PreviewEditHost> m_host;
    std::unique_ptr<EditController> m_controller;
    std::unique_ptr<VisualEditActions> m_actions;
    Subscription m_busListener;
    Subscription m_selectionListener;
    LifetimeToken m_lifetime;
};

} // namespace quorl
