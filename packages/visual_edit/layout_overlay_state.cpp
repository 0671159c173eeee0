/*
 * Turns pointer, key and text-field input on a scaled element tree into a selection, drop targets
 * and host callbacks. A press in panStart picks one of three gestures (padding, stack move, or a
 * pending element drag); panUpdate advances it, and panEnd commits it or cancelDrag drops it. An
 * element drag works on the tree captured at the press, so a rebuild through update() leaves its
 * indices valid, while hover and selection follow the current tree. Changes made here are
 * published to the selection controller, and its requests come back through onSelectionChanged.
 * Coordinates are view pixels, divided by the scale only where values go to the host.
 */
#include "visual_edit/layout_overlay_state.h"

#include "editing/live_selection.h"
#include "visual_edit/overlay_geometry.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// How far from the middle of an edge a press still grabs a padding handle.
constexpr double kHandleReach = 11;
// How far a pressed element must move before it is dragged.
constexpr double kDragStartDistance = 4;
// How far a second tap may land from the first and still walk outward.
constexpr double kTapWalkReach = 6;
// How far an insertion midpoint moves away from the current slot, so that a pointer resting
// on a midpoint does not flip between two slots.
constexpr double kHysteresis = 7;
constexpr double kToolbarHeight = 34;
constexpr double kToolbarWidth = 84;
// The toolbar stands above the label that names the selection (8 px text on its box, 3 px above
// the element), which it would otherwise cover; without room there, below the element.
constexpr double kSelectionLabelBand = 18;
// 34 + 18 = 52 px from the top of the element up to the top of the toolbar, so the label band
// stays free between them.
constexpr double kToolbarGap = kToolbarHeight + kSelectionLabelBand;
constexpr double kToolbarGapBelow = 6;
constexpr double kEditorMinWidth = 60;
constexpr double kHintHeight = 20;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool isFlexName(const QString& name)
{
    return name == QLatin1String("Row") || name == QLatin1String("Column");
}

// `value` kept inside [low, high]; an empty range (high below low) keeps it at `low`.
double clampTo(double value, double low, double high)
{
    // The inner max turns an inverted range into [low, low]; std::clamp would be undefined there.
    // In a view 50 px wide, the toolbar's left range is [0, -34] and the result is 0.
    return std::max(low, std::min(value, std::max(low, high)));
}

} // namespace

LayoutOverlayState::LayoutOverlayState(LayoutOverlayConfig config, LayoutOverlayHooks hooks)
    : m_config(std::move(config))
    , m_hooks(std::move(hooks))
{
    // nodes() dereferences the list without a check, so a null list is replaced here and in
    // update().
    if (!m_config.nodes)
        m_config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>();
    listen();
    publishAfterFrame();
}

// Members are destroyed in reverse order of declaration. m_lifetime is declared last and so goes
// first, which ends the watches bound to it before the state their callbacks use is gone.
LayoutOverlayState::~LayoutOverlayState() = default;

double LayoutOverlayState::scale() const
{
    return overlayScale(m_config.guestSize, m_config.viewSize);
}

// ---- Inputs

void LayoutOverlayState::update(LayoutOverlayConfig config)
{
    if (!config.nodes)
        config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>();
    // The comparisons and the old scale have to be taken before the new config is moved in, as
    // scale() is worked out from m_config on every call.
    const bool controllerChanged = config.editSelection != m_config.editSelection;
    const bool sameNodes = config.nodes == m_config.nodes;
    const double oldScale = scale();
    m_config = std::move(config);
    if (controllerChanged)
        listen();
    // The index refers to the former tree and must stay inside the new list.
    if (m_hoverIndex && *m_hoverIndex >= int(nodes().size()))
        m_hoverIndex.reset();
    // Lists are compared by identity, not by content: an equal tree in a new list is re-anchored
    // and published again.
    if (sameNodes) {
        // The same tree shown at another size: the selected box follows the new scale.
        if (m_selected && oldScale != scale()) {
            if (const InspectorTreeNode* node = nodeById(m_selected->id))
                if (const std::optional<QRectF> rect = scaledRect(*node, scale()))
                    m_selected->rect = *rect;
        }
        return;
    }
    // An empty list leaves the selection as it is, so a tree that comes back later can still
    // re-anchor it.
    if (m_selected && !nodes().empty()) {
        const std::optional<QString> id =
            reanchorSelectedId(m_selected->id, m_selected->source, nodes());
        const InspectorTreeNode* node = id ? nodeById(id) : nullptr;
        // An element that cannot be found again loses the selection. One that is found, but has no
        // source or no box, keeps the former id, source and box.
        if (!node) {
            m_selected.reset();
        } else if (node->source) {
            if (const std::optional<QRectF> rect = scaledRect(*node, scale()))
                m_selected = SelectedElement{node->id, *node->source, *rect, node->name};
        }
    }
    repaint();
    publishAfterFrame();
}

void LayoutOverlayState::listen()
{
    // The former subscription is dropped first, so that nothing stays subscribed when the new
    // config has no controller.
    m_subscription = Subscription();
    m_requestSeen = 0;
    if (!m_config.editSelection)
        return;
    // Requests made before this overlay began to listen count as already seen; only a serial that
    // differs from this one is acted on.
    m_requestSeen = m_config.editSelection->requestSerial();
    m_subscription = m_config.editSelection->addListener(
        m_lifetime.watch().bind([this] { onSelectionChanged(); }));
}

void LayoutOverlayState::onSelectionChanged()
{
    EditSelectionController* controller = m_config.editSelection;
    if (!controller)
        return;
    // Another surface now holds the selection. This one clears its own without publishing, since a
    // publish would put this surface's id back into the controller.
    if (controller->surfaceId() && *controller->surfaceId() != m_config.surfaceId && m_selected) {
        m_selected.reset();
        repaint();
    }
    if (controller->requestSerial() == m_requestSeen)
        return;
    // Recorded before the surface check, so a request for another surface also counts as handled,
    // and before publishing, so a notification caused by that publish stops at the serial check
    // above.
    m_requestSeen = controller->requestSerial();
    if (controller->requestSurfaceId() != m_config.surfaceId)
        return;
    // A request can be met only if the node exists, has a source and has a box. Otherwise the
    // selection is cleared, and the publish below reports that to the controller.
    const InspectorTreeNode* node = nodeById(controller->requestedId());
    std::optional<QRectF> rect = node ? scaledRect(*node, scale()) : std::nullopt;
    if (node && node->source && rect)
        m_selected = SelectedElement{node->id, *node->source, *rect, node->name};
    else
        m_selected.reset();
    repaint();
    if (m_selected)
        requestFocus();
    publishSelection();
}

void LayoutOverlayState::publishSelection()
{
    if (!m_config.editSelection)
        return;
    // An empty id tells the controller that nothing is selected here; the node list goes along in
    // either case.
    m_config.editSelection->publish(m_config.surfaceId, m_config.nodes,
                                    m_selected ? std::optional<QString>(m_selected->id)
                                               : std::nullopt);
}

void LayoutOverlayState::publishAfterFrame()
{
    // Bound to the lifetime because the frame may come after the overlay is gone. What is
    // published is the selection at the time the callback runs, not at the time of this call.
    auto publish = m_lifetime.watch().bind([this] { publishSelection(); });
    if (m_hooks.afterFrame)
        m_hooks.afterFrame(std::move(publish));
    else
        publish();
}

// ---- Pointer

void LayoutOverlayState::tapUp(QPointF point)
{
    if (m_textEdit) {
        // A click outside the open editor commits it; the task ends on its own.
        (void)commitTextEdit(m_textEdit->text);
        return;
    }
    // Collects the elements under the point that have a source, the only ones that can be
    // selected.
    std::vector<int> hits;
    for (int i = 0; i < int(nodes().size()); ++i) {
        const std::optional<QRectF> rect = viewRect(i);
        if (rect && containsHalfOpen(*rect, point))
            hits.push_back(i);
    }
    // Deepest first; nodes of one depth keep their tree order.
    std::stable_sort(hits.begin(), hits.end(), [this](int a, int b) {
        return nodes()[std::size_t(a)].depth > nodes()[std::size_t(b)].depth;
    });
    if (hits.empty()) {
        // A tap on empty space ends the outward walk, so the next tap starts at the deepest
        // element again.
        m_lastTapPoint.reset();
        m_tapDepth = 0;
        deselect();
        return;
    }
    int k = 0;
    // Each further tap on the same spot selects the next element outward and stops at the
    // outermost: with three hits, four taps pick positions 0, 1, 2, 2. Without a selection, or
    // more than 6 px away, the walk restarts at 0.
    if (m_selected && m_lastTapPoint && distance(point, *m_lastTapPoint) <= kTapWalkReach)
        k = std::clamp(m_tapDepth + 1, 0, int(hits.size()) - 1);
    // A position in the sorted hits, not a depth in the tree.
    m_tapDepth = k;
    m_lastTapPoint = point;
    select(hits[std::size_t(k)]);
    requestFocus();
}

void LayoutOverlayState::hover(QPointF point)
{
    if (dragging())
        return;
    std::optional<int> candidate;
    for (int i = 0; i < int(nodes().size()); ++i) {
        const std::optional<QRectF> rect = viewRect(i);
        if (!rect || !containsHalfOpen(*rect, point))
            continue;
        // Strictly deeper wins, so among elements of equal depth the first in tree order is kept,
        // as in tapUp.
        if (!candidate || nodes()[std::size_t(i)].depth > nodes()[std::size_t(*candidate)].depth)
            candidate = i;
    }
    // Repaints only when the hovered element changes, since hover runs for every pointer move.
    if (candidate != m_hoverIndex) {
        m_hoverIndex = candidate;
        repaint();
    }
}

void LayoutOverlayState::exit()
{
    if (m_hoverIndex) {
        m_hoverIndex.reset();
        repaint();
    }
}

void LayoutOverlayState::panStart(QPointF point)
{
    requestFocus();
    // Padding handles are tested before anything else and reach 11 px to either side of the edge,
    // so a press just outside the box still grabs one.
    if (m_selected && m_selected->name == QLatin1String("Padding")) {
        const QRectF& r = m_selected->rect;
        const std::pair<PaddingSide, QPointF> handles[] = {
            {PaddingSide::top, QPointF(r.center().x(), r.top())},
            {PaddingSide::bottom, QPointF(r.center().x(), r.bottom())},
            {PaddingSide::left, QPointF(r.left(), r.center().y())},
            {PaddingSide::right, QPointF(r.right(), r.center().y())},
        };
        for (const auto& [side, handle] : handles) {
            if (distance(point, handle) <= kHandleReach) {
                m_paddingDrag = PaddingDrag{m_selected->source, side, r, QPointF()};
                repaint();
                return;
            }
        }
    }
    const std::vector<int> parents = parentIndices(nodes());
    std::optional<int> flex;
    std::optional<int> stack;
    for (int i = 0; i < int(nodes().size()); ++i) {
        const int parent = parents[std::size_t(i)];
        const std::optional<QRectF> rect = viewRect(i);
        // viewRect is empty for a node without a source, so every candidate that passes has one;
        // the dereferences of source further down rely on this.
        if (parent < 0 || !rect || !containsHalfOpen(*rect, point))
            continue;
        const InspectorTreeNode& parentNode = nodes()[std::size_t(parent)];
        const int depth = nodes()[std::size_t(i)].depth;
        // The container's source is required here because reorder and reparent intents name the
        // container; a stack move names the child alone.
        if (isFlexName(parentNode.name) && parentNode.source) {
            if (!flex || depth > nodes()[std::size_t(*flex)].depth)
                flex = i;
        } else if (parentNode.name == QLatin1String("Stack")) {
            if (!stack || depth > nodes()[std::size_t(*stack)].depth)
                stack = i;
        }
    }
    // The deeper candidate wins, and a tie goes to the stack. If either box is missing, the press
    // falls through to the flex candidate.
    if (stack && (!flex || nodes()[std::size_t(*stack)].depth >= nodes()[std::size_t(*flex)].depth)) {
        const InspectorTreeNode& child = nodes()[std::size_t(*stack)];
        const std::optional<InspectorRect> childRect = child.rect();
        const std::optional<InspectorRect> stackRect =
            nodes()[std::size_t(parents[std::size_t(*stack)])].rect();
        if (childRect && stackRect) {
            // The start position is relative to the stack and in the tree's own unscaled units.
            // Travel is kept in view pixels and converted in stackPos.
            m_stackDrag = StackDrag{*child.source, childRect->left - stackRect->left,
                                    childRect->top - stackRect->top, QPointF()};
            repaint();
            return;
        }
    }
    if (!flex)
        return;
    const int k = *flex;
    const InspectorTreeNode& node = nodes()[std::size_t(k)];
    // Holds the node list and its parent indices together, so the subtree range and parent index
    // keep their meaning when update() brings another tree during the drag.
    DragSession session{*node.source, k, subtreeEnd(nodes(), k), parents[std::size_t(k)],
                        node.id, m_config.nodes, parents};
    // Nothing is previewed yet: the session waits until the pointer has moved far enough, so a
    // shaky press does not reorder anything.
    m_pending = PendingDrag{point, std::move(session), viewRect(k).value_or(QRectF()), node.name};
}

void LayoutOverlayState::panUpdate(QPointF point, QPointF delta)
{
    if (m_paddingDrag) {
        // Travel adds up from the press, so each callback carries the whole change so far and not
        // just the last step.
        m_paddingDrag->travel += delta;
        if (m_config.callbacks.onSetPadding)
            m_config.callbacks.onSetPadding(m_paddingDrag->source, padDelta(*m_paddingDrag), false);
        return;
    }
    if (m_stackDrag) {
        m_stackDrag->travel += delta;
        if (m_config.callbacks.onStackMove)
            m_config.callbacks.onStackMove(m_stackDrag->source, stackPos(*m_stackDrag), false);
        return;
    }
    if (m_pending) {
        // Measured in a straight line from the press: an offset of (3, 0) keeps waiting, (0, 4)
        // starts the drag.
        if (distance(point, m_pending->pressPoint) >= kDragStartDistance)
            startDrag(point);
        return;
    }
    if (!m_session)
        return;
    // Resolved into a local first, because resolveDropTarget reads the previous m_target to find
    // the current slot.
    std::optional<DropTarget> target = resolveDropTarget(point, *m_session);
    // The host hears only about a new container, index or same-parent flag. The rectangles are
    // refreshed regardless, for painting.
    const bool changed = target != m_target;
    m_target = std::move(target);
    m_ghostOffset = point - m_dragStartPoint;
    repaint();
    if (changed)
        fire(false);
}

void LayoutOverlayState::startDrag(QPointF point)
{
    // Moved out before m_pending is reset, since the session, box and name are still needed below.
    PendingDrag pending = std::move(*m_pending);
    m_pending.reset();
    m_session = std::move(pending.session);
    m_dragStartPoint = point;
    m_ghostRect = pending.rect;
    m_ghostOffset = point - pending.pressPoint;
    m_ghostLabel = pending.name;
    m_target = resolveDropTarget(point, *m_session);
    repaint();
    fire(false);
}

void LayoutOverlayState::panEnd()
{
    if (m_paddingDrag) {
        // Copied and reset before the callback, so that dragging() is already false if the host
        // reaches back into the overlay.
        const PaddingDrag drag = *m_paddingDrag;
        m_paddingDrag.reset();
        if (m_config.callbacks.onSetPadding)
            m_config.callbacks.onSetPadding(drag.source, padDelta(drag), true);
    } else if (m_stackDrag) {
        const StackDrag drag = *m_stackDrag;
        m_stackDrag.reset();
        if (m_config.callbacks.onStackMove)
            m_config.callbacks.onStackMove(drag.source, stackPos(drag), true);
    } else if (!m_session) {
        // The press did not travel far enough to become a drag, so no intent is sent.
        m_pending.reset();
    } else {
        // Has to come before the clearing, as fire reads the session and target that
        // clearDragFields empties.
        fire(true);
        clearDragFields();
    }
    repaint();
}

std::optional<DropTarget> LayoutOverlayState::resolveDropTarget(QPointF point,
                                                                const DragSession& session) const
{
    if (!session.nodes)
        return std::nullopt;
    const std::vector<InspectorTreeNode>& tree = *session.nodes;
    const double s = scale();
    std::optional<int> container;
    for (int i = 0; i < int(tree.size()); ++i) {
        // The dragged element and its descendants are left out, so that it cannot be dropped into
        // itself.
        if (i >= session.subtreeStart && i < session.subtreeEnd)
            continue;
        const InspectorTreeNode& node = tree[std::size_t(i)];
        if (!isFlexName(node.name) || !node.source)
            continue;
        const std::optional<QRectF> rect = scaledRect(node, s);
        if (!rect || !containsHalfOpen(*rect, point))
            continue;
        // The innermost Row or Column under the pointer receives the drop.
        if (!container || node.depth > tree[std::size_t(*container)].depth)
            container = i;
    }
    if (!container)
        return std::nullopt;
    const InspectorTreeNode& parent = tree[std::size_t(*container)];
    DropTarget target;
    target.source = *parent.source;
    target.rect = scaledRect(parent, s).value_or(QRectF());
    target.horizontal = parent.name == QLatin1String("Row");
    std::vector<int> children;
    for (int j = 0; j < int(tree.size()) && j < int(session.parents.size()); ++j) {
        if (session.parents[std::size_t(j)] == *container) {
            children.push_back(j);
            // A child without a box gets an empty rectangle, which keeps childRects in step with
            // children and the index counting real child positions.
            target.childRects.push_back(scaledRect(tree[std::size_t(j)], s).value_or(QRectF()));
        }
    }
    const double c = target.horizontal ? point.x() : point.y();
    std::optional<int> s0;
    // Hysteresis applies only while the pointer stays in the container it was already over; on
    // entering another one the plain midpoints decide.
    if (m_target && m_target->source == target.source)
        s0 = m_target->index;
    int index = 0;
    for (int j = 0; j < int(target.childRects.size()); ++j) {
        const QRectF& rect = target.childRects[std::size_t(j)];
        double m = target.horizontal ? (rect.left() + rect.right()) / 2
                                     : (rect.top() + rect.bottom()) / 2;
        // Midpoints before the current slot move back and the others forward. With midpoints 20,
        // 60 and 100 and slot 1, the limits are 13, 67 and 107: a pointer at 64 stays in slot 1,
        // where plain midpoints would give 2. From slot 2 the middle limit is 53.
        if (s0)
            m += j < *s0 ? -kHysteresis : kHysteresis;
        if (c > m)
            ++index;
    }
    // Counts the midpoints passed, with the dragged element itself still among the children; fire
    // corrects for that.
    target.index = index;
    target.sameParent = *container == session.parentIndex;
    if (target.sameParent) {
        for (int j = 0; j < int(children.size()); ++j) {
            if (tree[std::size_t(children[std::size_t(j)])].id == session.id) {
                target.fromIndex = j;
                break;
            }
        }
    }
    return target;
}

// ---- Decisions

void LayoutOverlayState::fire(bool commit)
{
    const LayoutOverlayCallbacks& callbacks = m_config.callbacks;
    auto clearTransient = [&callbacks] {
        if (callbacks.onClearTransient)
            callbacks.onClearTransient();
    };
    // Without a target there is nothing to preview or commit, so a preview from an earlier step is
    // withdrawn.
    if (!m_session || !m_target) {
        clearTransient();
        return;
    }
    const DragSession& session = *m_session;
    const DropTarget& target = *m_target;
    // Comes before the same-parent test, so Alt also copies within the element's own container.
    // The modifiers are read when this runs: pressing Alt on a resting pointer shows at the next
    // target change or at the release.
    if (m_modifiers.alt && callbacks.onDuplicateInto) {
        callbacks.onDuplicateInto(session.source, target.source, target.index, commit);
        return;
    }
    if (!target.sameParent) {
        if (callbacks.onReparent)
            callbacks.onReparent(session.source, target.source, target.index, commit);
        return;
    }
    if (target.fromIndex >= 0) {
        // Taking the element out shifts later slots down by one. From position 1, slot 3 becomes
        // 2, while slots 1 and 2 both give 1, which is no move and ends in clearTransient.
        const int to = target.fromIndex < target.index ? target.index - 1 : target.index;
        if (to != target.fromIndex) {
            if (callbacks.onReorder)
                callbacks.onReorder(target.source, target.fromIndex, to, commit);
            return;
        }
    }
    clearTransient();
}

QPointF LayoutOverlayState::stackPos(const StackDrag& drag) const
{
    // Travel is in view pixels, positions in the screen's units: with a divisor of 0.5, a left of
    // 10 and 15 px of travel give 40.
    const double s = unitDivisor(scale());
    return QPointF(drag.left + drag.travel.x() / s, drag.top + drag.travel.y() / s);
}

EdgeInsets LayoutOverlayState::padDelta(const PaddingDrag& drag) const
{
    const double s = unitDivisor(scale());
    const double dx = drag.travel.x() / s;
    const double dy = drag.travel.y() / s;
    EdgeInsets change;
    switch (drag.side) {
    case PaddingSide::top: change.top = dy; break;
    // A drag inward enlarges the padding on every side, so right and bottom flip the sign: the
    // right handle moved 10 px to the left with a divisor of 0.5 gives +20.
    case PaddingSide::right: change.right = -dx; break;
    case PaddingSide::bottom: change.bottom = -dy; break;
    case PaddingSide::left: change.left = dx; break;
    }
    return change;
}

// ---- Keys

bool LayoutOverlayState::keyDown(OverlayKey key, OverlayModifiers modifiers)
{
    m_modifiers = modifiers;
    if (m_textEdit) {
        // While the editor is open only Escape is taken; other keys are reported as unhandled, so
        // typing, Delete and undo do not act on the element.
        if (key != OverlayKey::escape)
            return false;
        closeTextEdit();
        return true;
    }
    // Escape undoes one layer at a time: first the editor, then a running gesture, then the
    // selection.
    if (key == OverlayKey::escape && (m_session || m_pending || m_paddingDrag || m_stackDrag)) {
        cancelDrag();
        return true;
    }
    // Checked before the selection, as undo and redo need none. The key counts as handled even
    // when the host gave no callback.
    if (key == OverlayKey::z && (modifiers.meta || modifiers.control)) {
        const auto& callback = modifiers.shift ? m_config.callbacks.onRedo
                                               : m_config.callbacks.onUndo;
        if (callback)
            callback();
        return true;
    }
    if (!m_selected)
        return false;
    // A copy, because a callback that reaches back into the overlay may replace or clear
    // m_selected.
    const InspectorNodeSource source = m_selected->source;
    switch (key) {
    case OverlayKey::escape:
        deselect();
        return true;
    case OverlayKey::deleteKey:
    case OverlayKey::backspace:
        if (m_config.callbacks.onDelete)
            m_config.callbacks.onDelete(source);
        deselect();
        return true;
    case OverlayKey::d:
        if (!modifiers.control)
            return false;
        if (m_config.callbacks.onDuplicate)
            m_config.callbacks.onDuplicate(source);
        deselect();
        return true;
    default:
        return false;
    }
}

void LayoutOverlayState::cancelDrag()
{
    // The pointer may still be down after this. Later panUpdate calls then find no gesture and
    // return, and panEnd sends no intent.
    if ((m_session || m_pending || m_paddingDrag || m_stackDrag) &&
        m_config.callbacks.onClearTransient)
        m_config.callbacks.onClearTransient();
    clearDragFields();
    m_paddingDrag.reset();
    m_stackDrag.reset();
    repaint();
}

void LayoutOverlayState::clearDragFields()
{
    // Covers the element drag only; padding and stack drags have their own fields, which
    // cancelDrag and panEnd reset.
    m_session.reset();
    m_target.reset();
    m_pending.reset();
    m_ghostRect.reset();
    m_ghostOffset = QPointF();
    m_ghostLabel.reset();
}

// ---- Toolbar and text editor

std::optional<QRectF> LayoutOverlayState::toolbarRect() const
{
    if (!m_selected || m_selected->name != QLatin1String("Text") || m_session || m_textEdit)
        return std::nullopt;
    const QRectF& r = m_selected->rect;
    const QSizeF& view = m_config.viewSize;
    const double above = r.top() - kToolbarGap;
    // An element at top 60 puts the toolbar at 8; at top 40 the result would be -12, so it goes 6
    // px below the element instead. The clamp then keeps it inside the view.
    const double top = clampTo(above >= 0 ? above : r.bottom() + kToolbarGapBelow, 0,
                               view.height() - kToolbarHeight);
    const double left = clampTo(r.left(), 0, view.width() - kToolbarWidth);
    return QRectF(left, top, kToolbarWidth, kToolbarHeight);
}

Task<> LayoutOverlayState::beginTextEdit()
{
    if (!m_selected)
        co_return;
    // Source and box are copied before the wait, since the selection can change until the host
    // answers.
    const InspectorNodeSource source = m_selected->source;
    const QRectF rect = m_selected->rect;
    std::optional<EditTarget> target;
    if (m_config.callbacks.onBeginEdit) {
        LifetimeWatch watch = m_lifetime.watch();
        auto asking = watch.guard(m_config.callbacks.onBeginEdit(source));
        // Two layers of optional: the outer one is empty when the overlay went away during the
        // wait, the inner one when the host offers no text to edit in place.
        std::optional<std::optional<EditTarget>> result = co_await std::move(asking);
        // No member may be touched past this point if the overlay is gone.
        if (!result)
            co_return;
        target = std::move(*result);
    }
    // Also reached when the host gave no onBeginEdit.
    if (!target) {
        if (m_config.callbacks.onOpenSource)
            m_config.callbacks.onOpenSource(source.file, source.line);
        co_return;
    }
    m_textEdit = TextEditSession{source, rect, target->text, target->hint};
    repaint();
}

std::optional<QRectF> LayoutOverlayState::textEditorRect() const
{
    if (!m_textEdit)
        return std::nullopt;
    const QRectF& r = m_textEdit->rect;
    const QSizeF& view = m_config.viewSize;
    const double left = clampTo(r.left(), 0, view.width() - kEditorMinWidth);
    // With a hint the box starts 20 px higher, leaving room for the translation line above the
    // text.
    const double top =
        clampTo(m_textEdit->hint ? r.top() - kHintHeight : r.top(), 0, view.height());
    // At least 60 px wide but not wider than the view: an element 30 px wide gets 60 in a view of
    // 400 and 50 in a view of 50.
    const double width =
        std::max(std::min(r.width(), view.width()), std::min(kEditorMinWidth, view.width()));
    return QRectF(left, top, std::max(0.0, width), r.height());
}

Task<> LayoutOverlayState::commitTextEdit(QString text)
{
    // Submitting the field and clicking outside it can both arrive for one edit; the flag lets
    // only the first start a write.
    if (!m_textEdit || m_committingText)
        co_return;
    // Kept in the session so that the editor still holds the submitted text if the host does not
    // write it.
    m_textEdit->text = text;
    const InspectorNodeSource source = m_textEdit->source;
    bool written = true;
    if (m_config.callbacks.onCommitText) {
        m_committingText = true;
        LifetimeWatch watch = m_lifetime.watch();
        auto writing = watch.guard(m_config.callbacks.onCommitText(source, text));
        std::optional<bool> result = co_await std::move(writing);
        // The overlay went away during the wait, so even the flag must not be reset.
        if (!result)
            co_return;
        m_committingText = false;
        written = *result;
    }
    // The editor stays open when nothing was written. It may also have been closed, or opened for
    // another element, during the wait, and that other edit must not be closed here.
    if (!written || !m_textEdit || m_textEdit->source != source)
        co_return;
    m_textEdit.reset();
    repaint();
}

void LayoutOverlayState::closeTextEdit()
{
    if (!m_textEdit)
        return;
    m_textEdit.reset();
    repaint();
}

// ---- What is shown

OverlayPaintInput LayoutOverlayState::paintInput() const
{
    OverlayPaintInput input;
    input.scale = scale();
    if (m_session)
        input.dropTarget = m_target;
    if (const InspectorTreeNode* node = nodeById(m_config.highlightedId))
        input.highlightedRect = scaledRect(*node, input.scale);
    // Hover is left out during a drag and for the selected element, which already has its own
    // outline and label.
    if (!dragging() && m_hoverIndex && *m_hoverIndex < int(nodes().size())) {
        const InspectorTreeNode& node = nodes()[std::size_t(*m_hoverIndex)];
        if (!m_selected || node.id != m_selected->id) {
            input.hoverRect = scaledRect(node, input.scale);
            input.hoverLabel = node.name;
        }
    }
    // An element drag hides the selection and shows the ghost instead; padding and stack drags
    // keep it visible.
    if (m_selected && !m_session) {
        input.selectedRect = m_selected->rect;
        input.selectedLabel = m_selected->name;
        // During a padding drag the box from the press is used, so the handles stay put while the
        // host's preview changes the layout.
        if (m_selected->name == QLatin1String("Padding"))
            input.paddingRect = m_paddingDrag ? m_paddingDrag->rect : m_selected->rect;
    }
    if (m_ghostRect) {
        input.ghostRect = m_ghostRect->translated(m_ghostOffset);
        input.ghostLabel = m_ghostLabel;
    }
    return input;
}

LayoutOverlayState::Cursor LayoutOverlayState::cursor() const
{
    // A pending press does not count as dragging, so the closed hand appears only once the element
    // moves.
    if (dragging())
        return Cursor::grabbing;
    if (m_hoverIndex && *m_hoverIndex < int(nodes().size()))
        return Cursor::grab;
    return Cursor::inherit;
}

// ---- Helpers

std::optional<QRectF> LayoutOverlayState::viewRect(int index) const
{
    // The index must be in range for the current list; there is no check here.
    const InspectorTreeNode& node = nodes()[std::size_t(index)];
    if (!node.source)
        return std::nullopt;
    return scaledRect(node, scale());
}

const InspectorTreeNode* LayoutOverlayState::nodeById(const std::optional<QString>& id) const
{
    if (!id)
        return nullptr;
    // The pointer returned refers into the current list and must not be kept across update().
    for (const InspectorTreeNode& node : nodes())
        if (node.id == *id)
            return &node;
    return nullptr;
}

void LayoutOverlayState::select(int index)
{
    const InspectorTreeNode& node = nodes()[std::size_t(index)];
    // The node must have a source. tapUp meets this by passing only indices for which viewRect
    // gave a box.
    m_selected = SelectedElement{node.id, *node.source, viewRect(index).value_or(QRectF()),
                                 node.name};
    repaint();
    publishSelection();
}

void LayoutOverlayState::deselect()
{
    // Publishes even when nothing was selected, so a tap on empty space also reports an empty
    // selection for this surface.
    m_selected.reset();
    repaint();
    publishSelection();
}

void LayoutOverlayState::repaint()
{
    if (m_hooks.repaint)
        m_hooks.repaint();
}

void LayoutOverlayState::requestFocus()
{
    if (m_hooks.requestFocus)
        m_hooks.requestFocus();
}

} // namespace quorl
