#pragma once

// LayoutOverlayState: the state and input logic of the layout overlay laid over one rendered
// screen (the live preview, or one artboard of the edit board). It reads the screen's flat
// element tree and turns taps, hover, press-and-move, keys and the in-place text editor into
// selection changes and edit intents, which it hands to its host through callbacks: `commit`
// false on every step of a running gesture (the host shows an unsaved preview), true once when
// the gesture ends. It never edits a source itself.
//
// Owned by the overlay view that shows it (one per surface); the view forwards its pointer and
// key events and paints what paintInput() gives. Publishes its selection to the shared
// EditSelectionController under its surface id and follows the requests addressed to it. UI
// event loop only.

#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "editing/edit_selection_controller.h"
#include "editing/inspector_records.h"
#include "editing/padding_directive.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// What an in-place text edit starts from: the editor's text, and for a translated text its
// translation key and locale ("greeting · en"), which the field shows above it as a translation;
// absent for a text literal.
struct EditTarget {
    QString text;
    std::optional<QString> hint;
    friend bool operator==(const EditTarget&, const EditTarget&) = default;
};

// What the host does with the overlay's intents. Optional callbacks may stay empty.
struct LayoutOverlayCallbacks {
    std::function<void(InspectorNodeSource parent, int from, int to, bool commit)> onReorder;
    std::function<void(InspectorNodeSource element, InspectorNodeSource parent, int index,
                       bool commit)>
        onReparent;
    // Given on edit-board cells only: Alt held turns a move into a copy.
    std::function<void(InspectorNodeSource element, InspectorNodeSource parent, int index,
                       bool commit)>
        onDuplicateInto;
    std::function<void()> onClearTransient;
    std::function<void(InspectorNodeSource element)> onDuplicate;
    std::function<void(InspectorNodeSource element)> onDelete;
    std::function<void(InspectorNodeSource element, EdgeInsets change, bool commit)> onSetPadding;
    std::function<void(InspectorNodeSource element, QPointF position, bool commit)> onStackMove;
    // Yields whether the text was written; when it was not, the editor stays open with it.
    std::function<Task<bool>(InspectorNodeSource element, QString text)> onCommitText;
    std::function<Task<std::optional<EditTarget>>(InspectorNodeSource element)> onBeginEdit;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void(QString file, int line)> onOpenSource;
};

// What the overlay's view supplies besides the callbacks.
struct LayoutOverlayHooks {
    // Something shown changed: repaint (and rebuild the toolbar and text editor).
    std::function<void()> repaint;
    // The overlay wants the keyboard focus.
    std::function<void()> requestFocus;
    // Runs the callback after the next frame; empty: runs it at once.
    std::function<void(std::function<void()>)> afterFrame;
};

// The overlay's inputs, given again whenever the host rebuilds it.
struct LayoutOverlayConfig {
    InspectorNodeList nodes = std::make_shared<const std::vector<InspectorTreeNode>>();
    // Logical size of the screen the node boxes are measured in.
    std::optional<QSizeF> guestSize;
    QSizeF viewSize;
    std::optional<QString> highlightedId;
    // "live" for the preview, the artboard id on the board.
    QString surfaceId = QStringLiteral("live");
    EditSelectionController* editSelection = nullptr;
    LayoutOverlayCallbacks callbacks;
};

enum class PaddingSide { top, right, bottom, left };

// Where a running element drag would drop. Equal by container source, index and same-parent
// flag; the rectangles take no part.
struct DropTarget {
    InspectorNodeSource source;
    QRectF rect;
    std::vector<QRectF> childRects;
    bool horizontal = false;
    int index = 0;
    bool sameParent = false;
    int fromIndex = -1;
    friend bool operator==(const DropTarget& a, const DropTarget& b)
    {
        return a.source == b.source && a.index == b.index && a.sameParent == b.sameParent;
    }
};

struct SelectedElement {
    QString id;
    InspectorNodeSource source;
    QRectF rect;
    QString name;
};

struct DragSession {
    InspectorNodeSource source;
    int subtreeStart = 0;
    int subtreeEnd = 0;
    int parentIndex = -1;
    QString id;
    InspectorNodeList nodes;
    std::vector<int> parents;
};

struct PendingDrag {
    QPointF pressPoint;
    DragSession session;
    QRectF rect;
    QString name;
};

struct PaddingDrag {
    InspectorNodeSource source;
    PaddingSide side = PaddingSide::top;
    QRectF rect;
    QPointF travel;
};

struct StackDrag {
    InspectorNodeSource source;
    double left = 0;
    double top = 0;
    QPointF travel;
};

struct TextEditSession {
    InspectorNodeSource source;
    QRectF rect;
    QString text;
    std::optional<QString> hint;
};

// Everything the overlay's painter draws, in view pixels.
struct OverlayPaintInput {
    std::optional<DropTarget> dropTarget;
    double scale = 1;
    std::optional<QRectF> highlightedRect;
    std::optional<QRectF> hoverRect;
    std::optional<QString> hoverLabel;
    std::optional<QRectF> selectedRect;
    std::optional<QString> selectedLabel;
    std::optional<QRectF> paddingRect;
    std::optional<QRectF> ghostRect;
    std::optional<QString> ghostLabel;
};

// The keys the overlay handles; the view maps its key events onto them.
enum class OverlayKey { escape, deleteKey, backspace, d, z, other };

struct OverlayModifiers {
    bool control = false;
    bool meta = false;
    bool shift = false;
    bool alt = false;
};

class LayoutOverlayState {
public:
    LayoutOverlayState(LayoutOverlayConfig config, LayoutOverlayHooks hooks);
    ~LayoutOverlayState();
    LayoutOverlayState(const LayoutOverlayState&) = delete;
    LayoutOverlayState& operator=(const LayoutOverlayState&) = delete;

    // ---- Inputs

    // The host rebuilt the overlay: follows a new selection controller and re-anchors the
    // selection on a new node list.
    void update(LayoutOverlayConfig config);
    const LayoutOverlayConfig& config() const { return m_config; }
    double scale() const;

    // ---- Pointer and keys (view pixels)

    void tapUp(QPointF point);
    void hover(QPointF point);
    void exit();
    void panStart(QPointF point);
    void panUpdate(QPointF point, QPointF delta);
    void panEnd();
    // The modifier keys held now; Alt decides between moving and duplicating into a container.
    void setModifiers(OverlayModifiers modifiers) { m_modifiers = modifiers; }
    // True when the key was handled.
    bool keyDown(OverlayKey key, OverlayModifiers modifiers);

    // ---- Context toolbar and in-place text editor

    // The toolbar's box while a Text element is selected, no drag runs and no edit is open.
    std::optional<QRectF> toolbarRect() const;
    // The toolbar's button: asks the host for the element's text, then opens the editor (or
    // opens the source when the text cannot be edited in place).
    Task<> beginTextEdit();
    const std::optional<TextEditSession>& textEdit() const { return m_textEdit; }
    // Where the in-place editor goes.
    std::optional<QRectF> textEditorRect() const;
    // Submitting the field, or a click outside it: hands the text on and closes the editor once
    // the host wrote it.
    Task<> commitTextEdit(QString text);
    // Escape in the field: closes without handing anything on.
    void closeTextEdit();

    // ---- What is shown

    OverlayPaintInput paintInput() const;
    bool dragging() const { return m_session || m_paddingDrag || m_stackDrag; }
    // The grabbing hand while dragging, the open hand over a node, else the cursor below.
    enum class Cursor { inherit, grab, grabbing };
    Cursor cursor() const;

    const std::optional<SelectedElement>& selected() const { return m_selected; }
    const std::optional<int>& hoverIndex() const { return m_hoverIndex; }
    const std::optional<DropTarget>& dropTarget() const { return m_target; }
    const std::optional<DragSession>& session() const { return m_session; }
    const std::optional<PendingDrag>& pending() const { return m_pending; }
    const std::optional<PaddingDrag>& paddingDrag() const { return m_paddingDrag; }
    const std::optional<StackDrag>& stackDrag() const { return m_stackDrag; }

    // ---- Decisions, exposed for the view and for tests

    // Hands the running element drag to the host by the intent choice.
    void fire(bool commit);
    QPointF stackPos(const StackDrag& drag) const;
    EdgeInsets padDelta(const PaddingDrag& drag) const;
    // The container and insertion index under `point` for the session.
    std::optional<DropTarget> resolveDropTarget(QPointF point, const DragSession& session) const;

private:
    const std::vector<InspectorTreeNode>& nodes() const { return *m_config.nodes; }
    std::optional<QRectF> viewRect(int index) const;
    const InspectorTreeNode* nodeById(const std::optional<QString>& id) const;
    void listen();
    void onSelectionChanged();
    void publishSelection();
    void publishAfterFrame();
    void select(int index);
    void deselect();
    void startDrag(QPointF point);
    void cancelDrag();
    void clearDragFields();
    void repaint();
    void requestFocus();

    LayoutOverlayConfig m_config;
    LayoutOverlayHooks m_hooks;
    Subscription m_subscription;
    std::optional<SelectedElement> m_selected;
    std::optional<int> m_hoverIndex;
    std::optional<QPointF> m_lastTapPoint;
    int m_tapDepth = 0;
    int m_requestSeen = 0;
    std::optional<PendingDrag> m_pending;
    std::optional<DragSession> m_session;
    std::optional<DropTarget> m_target;
    std::optional<PaddingDrag> m_paddingDrag;
    std::optional<StackDrag> m_stackDrag;
    std::optional<TextEditSession> m_textEdit;
    bool m_committingText = false;
    QPointF m_dragStartPoint;
    std::optional<QRectF> m_ghostRect;
    QPointF m_ghostOffset;
    std::optional<QString> m_ghostLabel;
    OverlayModifiers m_modifiers;
    LifetimeToken m_lifetime;
};

} // namespace quorl
