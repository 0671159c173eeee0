/*
 * Runs a scrolling list or grid: keys, hovers, wheel, drags and taps become a focused index and an
 * offset, which the lazy widget draws. The item manager works out where items stand, the animators
 * move offset and selector, and applyState stores the result, rebuilds and reports a changed
 * index. The outermost view makes a coordinator and registers as its root after a frame; a view
 * inside its items registers there too, and the root steps through delegated children before
 * moving itself. The shared scroll range has to be refreshed when item count, config, viewport or
 * a measured size changes.
 */
#include "scroll/quorl_scroll_view.h"

#include "scroll/quorl_scroll_coordinator.h"
#include "scroll/scroll_animators.h"
#include "scroll/scroll_item_manager.h"
#include "scroll/scroll_log.h"

#include "base/log_sink.h"
#include "engine/timer.h"

#include "toolkit/gestures/velocity_tracker.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quorl {

namespace {

// What one navigation step did.
enum class NavResult { navigated, boundary, sectionCrossed };

// Share of the distance past an end that is shown: 100 pixels beyond it move the content by 35.
constexpr double kRubberBand = 0.35;
// In pixels per second; a slower release of a drag leaves the content where it is.
constexpr double kMinFlingVelocity = 50;
constexpr double kMouseDragSlop = 4;
constexpr double kTouchDragSlop = 18;
// Quiet time after an overscrolling trackpad event before the content springs back.
constexpr Duration kTrackpadSettle = Duration::fromMilliseconds(100);

std::optional<ScrollAxisDirection> arrowOf(std::uint64_t logical)
{
    if (logical == tk::LogicalKeyboardKey::arrowUp)
        return ScrollAxisDirection::up;
    if (logical == tk::LogicalKeyboardKey::arrowDown)
        return ScrollAxisDirection::down;
    if (logical == tk::LogicalKeyboardKey::arrowLeft)
        return ScrollAxisDirection::left;
    if (logical == tk::LogicalKeyboardKey::arrowRight)
        return ScrollAxisDirection::right;
    return std::nullopt;
}

ScrollDirectionKey keyOf(ScrollAxisDirection direction)
{
    switch (direction) {
    case ScrollAxisDirection::up:
        return ScrollDirectionKey::up;
    case ScrollAxisDirection::down:
        return ScrollDirectionKey::down;
    case ScrollAxisDirection::left:
        return ScrollDirectionKey::left;
    case ScrollAxisDirection::right:
        break;
    }
    return ScrollDirectionKey::right;
}

constexpr std::uint64_t kPageUp = tk::platformKey(Qt::Key_PageUp);
constexpr std::uint64_t kPageDown = tk::platformKey(Qt::Key_PageDown);
constexpr std::uint64_t kSelect = tk::platformKey(Qt::Key_Select);

// The view has one of two roles. With m_ownCoordinator set it is outermost and lends that
// coordinator to its items; otherwise m_coordinator points at the one lent by the root above. The
// manager, animators and accelerators are made in initState and used unchecked by the input
// handlers, so those must not run before it or after dispose.
class QuorlScrollViewState final : public tk::TickerProviderState {
public:
    void initState() override
    {
        m_focusNode = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = u"QuorlScrollView"_qs});
        // The config comes first because the manager, both animators and the accelerators are
        // built from it. m_nested is still false here, so didChangeDependencies resolves the
        // config again for a nested view.
        m_resolved = resolvedConfig();
        m_holder->clampEdges = m_resolved->clampEdges;
        warnShrinkWrapBound();
        m_manager = std::make_unique<ScrollItemManager>(m_resolved, props().initialIndex,
                                                        props().itemCount);
        syncHolder();
        m_animator = std::make_unique<ScrollAnimator>(
            m_resolved->animationConfig, [this] { onAnimatorTick(); }, m_holder, *this);
        m_selector = std::make_unique<SelectorAnimator>(
            m_resolved->animationConfig,
            [this](tk::Offset offset) {
                // The selector moves without a rebuild: its offset goes straight to the render
                // object. While there is none the tick is dropped, and build() hands over the
                // current offset later.
                if (m_render)
                    m_render->setSelectorPaintOffset(offset);
            },
            *this);
        makeAccelerators();
        if (m_manager->focusedIndex() >= 0 && props().onIndexChanged)
            props().onIndexChanged(m_manager->focusedIndex(), false);
        m_scrollState = m_manager->buildState(0);
    }

    void didChangeDependencies() override
    {
        tk::TickerProviderState::didChangeDependencies();
        // May run again for the same coordinator: registerWithCoordinator then returns without
        // touching the registration.
        registerWithCoordinator();
        const bool nested = context().find<QuorlScrollItemScope>() != nullptr;
        // Nesting decides shrinkWrap, so a change calls for a fresh config, unless the caller has
        // settled shrinkWrap already.
        if (nested != m_nested) {
            m_nested = nested;
            if (!props().config->shrinkWrap)
                applyConfig();
        }
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlScrollView&>(oldView).props();
        if (old.config != props().config) {
            applyConfig();
            // applyConfig has replaced the accelerators, and the new ones have seen no key press,
            // so the page key is taken as up again.
            m_pageKeyDown = false;
        }
        if (old.itemCount != props().itemCount) {
            // The manager may move focus and offset to fit the new count. The range is refreshed
            // before the offset is taken over, so that both belong to the same item count.
            const ScrollState state = m_manager->update(props().itemCount, m_animator->offset());
            syncHolder();
            m_animator->syncOffset(state.offset);
            m_selector->jumpTo(selectorTarget(state.focusedIndex));
            // The coordinator clamps the entry index with this count, so the registration has to
            // follow.
            if (m_registration)
                m_registration->itemCount = m_manager->itemCount();
            applyState(state, true);
        }
    }

    void dispose() override
    {
        // Comes first because it reads the focused index from the manager and leaves it with the
        // coordinator. The timer is cancelled before m_animator goes, since its callback uses the
        // animator.
        unregisterFromCoordinator();
        m_render = nullptr;
        m_settleTimer.cancel();
        m_heldKey.reset();
        m_heldPageKey.reset();
        m_animator.reset();
        m_selector.reset();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const bool hasFocus = m_focusNode->hasFocus();
        const bool delegated = isDelegated();
        // Items of a view with its own coordinator get depth 1, those of a registered nested view
        // depth 2. registerWithCoordinator turns down the coordinator above for an item deeper
        // than 1, and that view then runs on its own.
        tk::ViewPtr lazy = tk::make<LazyQuorlScrollWidget>(
            {.config = m_resolved,
             .itemCount = m_manager->itemCount(),
             .state = m_scrollState,
             .hasFocus = hasFocus,
             .selectorOffset = m_selector->current(),
             .builders = props().builders,
             .onItemMeasured = [this](int index, tk::Size size) { onItemMeasured(index, size); },
             .onViewportChanged = [this](tk::Size size) { onViewportChanged(size); },
             .onRenderObject = [this](RenderQuorlScroll* render) { m_render = render; },
             .itemDepth = m_ownCoordinator ? 1 : 2});
        // A delegated view is driven by its root: no wheel, drags, keys or focus of its own.
        tk::PointerCallbacks pointerCallbacks{
            .onPointerDown = [this](const tk::PointerEvent& e) { pointerDown(e); },
            .onPointerMove = [this](const tk::PointerEvent& e) { pointerMove(e); },
            .onPointerUp = [this](const tk::PointerEvent& e) { pointerUp(e); },
            .onPointerCancel = [this](const tk::PointerEvent&) { m_press.reset(); },
            .onPointerHover = [this](const tk::PointerEvent& e) { onHover(e.localPosition); }};
        if (!delegated)
            pointerCallbacks.onPointerSignal = [this](const tk::PointerEvent& e) { onSignal(e); };
        tk::ViewPtr pointer = tk::make<tk::Listener>({.callbacks = std::move(pointerCallbacks),
                                                      .behavior = tk::HitTestBehavior::translucent,
                                                      .child = lazy});
        tk::MouseRegion::Props region{
            .cursor = m_resolved->itemMouseCursor, .opaque = false, .child = pointer};
        // Entering with the mouse takes the keyboard focus; a delegated view leaves the focus with
        // the root.
        if (!delegated)
            region.onEnter = [this](const tk::PointerEvent&) { m_focusNode->requestFocus(); };
        tk::Focus::Props focus{.child = tk::make<tk::MouseRegion>(std::move(region)),
                               .focusNode = m_focusNode,
                               .autofocus = props().autofocus && !delegated,
                               .onFocusChange = [this](bool focused) { onFocusChange(focused); },
                               .canRequestFocus = !delegated};
        if (!delegated)
            focus.onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                return onKeyEvent(event);
            };
        tk::ViewPtr wrapper = tk::make<tk::Focus>(std::move(focus));
        if (!m_ownCoordinator)
            return wrapper;
        // The flag keeps several builds before the next frame from scheduling the registration
        // twice; registerAsRoot clears it.
        if (!m_coordinator.lock() && !m_rootRegistrationScheduled) {
            m_rootRegistrationScheduled = true;
            postFrame([this] { registerAsRoot(); });
        }
        return tk::make<QuorlScrollCoordinatorScope>(
            {.coordinator = m_ownCoordinator, .child = wrapper});
    }

private:
    // --- Nesting: the link to the coordinator ---

    QuorlScrollCoordinatorState* coordinator() const { return m_coordinator.lock().get(); }
    // False until the registration exists, so in its first frame the outermost view is neither
    // root nor delegated and steps by itself.
    bool isRoot() const { return m_registration && m_registration->parentIndex == -1; }
    bool isDelegated() const { return m_registration && m_registration->delegated; }
    // "ROOT" for the root and for a view not registered yet, "child(p=3)" for a nested one.
    QString who() const
    {
        if (!m_registration || isRoot())
            return u"ROOT"_qs;
        return u"child(p="_qs + QString::number(m_registration->parentIndex) + u")";
    }

    // Finds the coordinator above and registers with it, once per coordinator. The outermost view
    // finds none (its own lies below it) and registers after its first frame instead.
    void registerWithCoordinator()
    {
        // There are three outcomes: without a usable coordinator above, the view becomes outermost
        // with one of its own; the same coordinator as before changes nothing; a new one replaces
        // the old link.
        QuorlScrollCoordinatorPtr found = QuorlScrollCoordinatorScope::maybeOf(context());
        const QuorlScrollItemScope* item = context().find<QuorlScrollItemScope>();
        if (found && (!item || item->depth() > 1)) {
            // Two levels deep (or outside any item): an index here is not one of the root's items.
            if (item && !m_depthWarned) {
                m_depthWarned = true;
                logEvent(LogLevel::Warning, u"SCROLL",
                         u"QuorlScroll: a scroll nested two levels deep runs on its own"_qs);
            }
            found = nullptr;
        }
        if (!found) {
            if (m_ownCoordinator)
                return; // the root keeps the coordinator it made
            // A view that was nested and is now outermost leaves its old coordinator first. Its
            // registration as root follows from build().
            unregisterFromCoordinator();
            m_ownCoordinator = std::make_shared<QuorlScrollCoordinatorState>();
            return;
        }
        if (found == m_coordinator.lock())
            return;
        unregisterFromCoordinator();
        m_ownCoordinator.reset();
        m_coordinator = found;
        // item is set here, since a coordinator found without one was dropped above.
        const int parentIndex = item->index();
        m_scrollId = ScrollId{found->identity(), parentIndex};
        // Registering comes before asking for the entry index: registerScroll looks for a
        // preserved index to tell that the root was inside this child, and resolveEntryIndex then
        // uses that index up.
        m_registration = found->registerScroll(config().direction, 1, m_focusNode, *m_scrollId,
                                               m_manager->itemCount(), parentIndex);
        fillRegistration();
        const int focused = m_manager->focusedIndex();
        const int entry = found->resolveEntryIndex(config().direction, focused, *m_scrollId,
                                                   m_manager->itemCount());
        if (entry != focused && m_manager->itemCount() > 0)
            focusWithoutAnimation(entry);
        // Once its focus node is in the focus tree.
        postFrame([this] {
            // Coordinator and registration are looked up again, as both may have changed by the
            // time the frame is done.
            const QuorlScrollCoordinatorState* c = coordinator();
            if (c && m_registration && c->takesFocusWhenShown(*m_registration) &&
                !m_focusNode->hasFocus())
                m_focusNode->requestFocus();
        });
        if (m_manager->itemCount() > 0) {
            // The centre is estimated as if the items stood in one line with equal extents: index
            // 2 with spacing 10 and extent 100 gives 2 * 110 + 50 = 270. A jump, or a hover over a
            // delegated view, replaces it with one taken from the item's rectangle.
            const double extent = config().mainOf(config().estimatedItemSize);
            m_registration->focusedItemCenterInLocal =
                m_manager->focusedIndex() * (config().spacing + extent) + extent / 2;
        }
    }

    // After the first frame in which the root's coordinator exists.
    void registerAsRoot()
    {
        m_rootRegistrationScheduled = false;
        // In the meantime the view may have joined a coordinator above it, which drops
        // m_ownCoordinator, or it may be registered already.
        if (!m_ownCoordinator || m_coordinator.lock())
            return;
        m_coordinator = m_ownCoordinator;
        m_scrollId = ScrollId{m_ownCoordinator->identity(), -1};
        m_registration = m_ownCoordinator->registerScroll(config().direction, 0, m_focusNode,
                                                          *m_scrollId, m_manager->itemCount(), -1);
        fillRegistration();
        // The root pages itself in page(); the coordinator calls this callback for delegated
        // children, and the root is not one.
        m_registration->page = nullptr;
        // Rows that register later compare their item with this index in takesFocusWhenShown. A
        // focused index below 0 is stored as 0.
        m_registration->lastKnownIndex = std::max(0, m_manager->focusedIndex());
        // On first show the focus goes straight into a row at the focused item.
        m_ownCoordinator->notifyParentIndexChanged(m_manager->focusedIndex(), true);
    }

    // Hands the coordinator the ways to move this view. The registration is shared and can outlive
    // the view, so each callback asks the anchor first. An unmounted view ignores a jump, answers
    // navigate() with nothing and page() with its last index; the coordinator reads both answers
    // as the child's end.
    void fillRegistration()
    {
        const tk::StateAnchor anchor = this->anchor();
        m_registration->jumpToIndex = [this, anchor](int index) {
            if (anchor.mounted())
                jumpToIndexExternal(index);
        };
        // navigate and page answer with an index; the move itself is made by jumpToIndex, to which
        // the coordinator passes that index.
        m_registration->navigate = [this, anchor](ScrollAxisDirection direction) {
            return anchor.mounted() ? m_manager->navigate(keyOf(direction)) : std::nullopt;
        };
        m_registration->page = [this, anchor](bool forward) {
            if (!anchor.mounted())
                return m_registration ? m_registration->lastKnownIndex : 0;
            return forward ? m_manager->pageForward() : m_manager->pageBackward();
        };
        m_registration->behavior = config().defaultBehavior;
        m_registration->estimatedItemSize = config().estimatedItemSize;
        m_registration->onDelegatedChanged = [this, anchor] {
            if (anchor.mounted())
                setState();
        };
    }

    void unregisterFromCoordinator()
    {
        if (QuorlScrollCoordinatorState* held = coordinator(); held && m_registration) {
            // unregister() preserves this index for the next view under the id, so it has to be
            // current. If the coordinator is gone already, just the links below are cleared.
            m_registration->lastKnownIndex = m_manager->focusedIndex();
            held->unregister(*m_scrollId, m_registration);
        }
        m_coordinator.reset();
        m_scrollId.reset();
        m_registration.reset();
    }

    void clearHeldSuppression()
    {
        // The suppression belongs to the root's held keys: onHeld sets it for the root alone, so a
        // nested view must not lift it.
        if (QuorlScrollCoordinatorState* c = coordinator(); c && isRoot())
            c->setHeldSuppression(false);
    }

    // Focuses `index` at once: offset and selector where the item will stand, no animation.
    void focusWithoutAnimation(int index)
    {
        // The old index is kept so that applyState can report the change. The selector target is
        // worked out after the offset has been set, because selectorTarget starts from the current
        // offset.
        const int old = m_manager->focusedIndex();
        m_manager->setFocusedIndex(index);
        m_animator->syncOffset(m_manager->computeTargetOffset(index, currentOffset()));
        m_selector->syncOffset(selectorTarget(index));
        if (m_render)
            m_render->setSelectorPaintOffset(m_selector->current());
        applyState(m_manager->buildState(currentOffset()), true, old);
    }

    // --- Nesting: moves asked for by the root ---

    void jumpToIndexExternal(int index)
    {
        // An index outside the items is dropped: focus and offset stay, and nothing is reported.
        if (index < 0 || index >= m_manager->itemCount())
            return;
        const int old = m_manager->focusedIndex();
        m_manager->setFocusedIndex(index);
        const double target = m_manager->computeTargetOffset(index, currentOffset());
        logScroll(who() + u" _jumpToIndexExternal idx=" + QString::number(index) + u" prev=" +
                  QString::number(old) + u" offset=" + scrollNumber(currentOffset()) + u"→" +
                  scrollNumber(target));
        retargetOrAnimate(target);
        m_selector->animateTo(selectorTarget(index));
        applyState(m_manager->buildState(currentOffset()), true, old);
        if (m_registration) {
            // Taken at the target offset, not the current one, as the scroll may just have begun.
            // The root reads this centre after the jump to scroll along with the child.
            m_registration->focusedItemCenterInLocal =
                mainCenterOf(m_manager->computeItemRect(index, target));
            logScroll(who() + u" focusedItemCenterInLocal=" +
                      scrollNumber(*m_registration->focusedItemCenterInLocal));
        }
    }

    double mainCenterOf(const tk::Rect& rect) const
    {
        return config().isVertical() ? (rect.top + rect.bottom) / 2 : (rect.left + rect.right) / 2;
    }

    // --- Nesting: the root's side ---

    bool isMainAxisDirection(ScrollAxisDirection direction) const
    {
        return !isCrossArrow(direction);
    }

    // Takes an arrow step, for a key press and a held key alike. The root first offers a step
    // along its axis to the delegated child of its focused item and moves itself when there is
    // none or the child is at its end. A nested view, or one not registered yet, steps directly.
    NavResult navigateWithDelegation(ScrollAxisDirection direction)
    {
        QuorlScrollCoordinatorState* c = coordinator();
        if (c)
            c->setLastDirection(direction);
        if (!c || !isRoot())
            return navigateParentStep(direction);
        const int focused = m_manager->focusedIndex();
        if (isMainAxisDirection(direction)) {
            const DelegationResult result = c->tryDelegatedNavigation(focused, direction);
            logScroll(u"ROOT _navigateWithDelegation dir="_qs + toString(direction) +
                      u" focusedIdx=" + QString::number(focused) + u" delegation=" +
                      toString(result) + u" offset=" + scrollNumber(currentOffset()) +
                      u" insideChild=" + scrollBool(c->insideChild()));
            switch (result) {
            case DelegationResult::navigated:
                centerParentOnDelegatedChild(false);
                return NavResult::navigated;
            case DelegationResult::enteredChild:
                centerParentOnDelegatedChild(true);
                return NavResult::navigated;
            case DelegationResult::exitedChild:
                return exitChildAndMoveParent(direction);
            case DelegationResult::notDelegated:
                break;
            }
            return navigateParentStep(direction);
        }
        // An arrow across the axis goes to the child while the root is inside it; otherwise it is
        // a step among the root's own items.
        if (!c->insideChild())
            return navigateParentStep(direction);
        // Across the root's axis inside a delegated grid: between its columns.
        ScrollRegistration* child = c->childAt(focused);
        const std::optional<int> next =
            child && child->navigate ? child->navigate(direction) : std::nullopt;
        if (!next || !child->jumpToIndex)
            return NavResult::boundary;
        const auto keepAlive = child->jumpToIndex; // the jump may end the child's registration
        keepAlive(*next);
        // Looked up afresh, since the jump may have removed the registration that child pointed
        // to.
        if (ScrollRegistration* still = c->childAt(focused))
            still->lastKnownIndex = *next;
        centerParentOnDelegatedChild(false);
        return NavResult::navigated;
    }

    // The root leaves its delegated child at the child's end and moves one item on.
    NavResult exitChildAndMoveParent(ScrollAxisDirection direction)
    {
        QuorlScrollCoordinatorState* c = coordinator();
        const int old = m_manager->focusedIndex();
        const std::optional<int> next = m_manager->navigate(keyOf(direction));
        if (!next) {
            logScroll(u"ROOT _exitChildAndMoveParent BOUNDARY dir="_qs + toString(direction) +
                      u" idx=" + QString::number(old));
            // The coordinator cleared its flag when the child reported its end. With no item
            // beyond, the root stays in the child, so the flag is set again and an arrow back
            // moves within the child.
            if (c)
                c->reenterDelegation();
            return NavResult::boundary;
        }
        m_manager->setFocusedIndex(*next);
        const bool forward =
            direction == ScrollAxisDirection::down || direction == ScrollAxisDirection::right;
        const double current = currentOffset();
        const double offset = m_manager->computeEdgeAlignedOffset(*next, forward, current);
        logScroll(u"ROOT _exitChildAndMoveParent dir="_qs + toString(direction) + u" idx=" +
                  QString::number(old) + u"→" + QString::number(*next) + u" offset=" +
                  scrollNumber(current) + u"→edgeAligned=" + scrollNumber(offset) + u" (jumpTo)");
        m_animator->jumpTo(offset);
        m_selector->animateTo(selectorTarget(*next));
        applyState(m_manager->buildState(currentOffset()), true, old);
        logScroll(
            u"ROOT scheduling post-frame _centerParentOnDelegatedChild(isEntry:true) for idx="_qs +
            QString::number(*next));
        // The child at the new item may be built and registered only with the coming frame, so the
        // root jumps now and centres on that child afterwards.
        postFrame([this] {
            logScroll(u"ROOT post-frame callback firing, offset="_qs +
                      scrollNumber(currentOffset()));
            centerParentOnDelegatedChild(true);
        });
        // Makes onHeld stop stepping until its next call, so that a held key does not run past an
        // item whose child is not there yet.
        return NavResult::sectionCrossed;
    }

    // Scrolls the root so that its delegated child's focused item stands centred, never against
    // the direction of travel while inside the child.
    void centerParentOnDelegatedChild(bool isEntry)
    {
        QuorlScrollCoordinatorState* c = coordinator();
        const int focused = m_manager->focusedIndex();
        const ScrollRegistration* child = c ? c->childAt(focused) : nullptr;
        if (!child || !child->delegated || !child->focusedItemCenterInLocal) {
            logScroll(u"ROOT _centerParentOnDelegatedChild SKIP — child="_qs +
                      scrollBool(child != nullptr) + u" centerInLocal=" +
                      (child && child->focusedItemCenterInLocal
                           ? scrollNumber(*child->focusedItemCenterInLocal)
                           : u"null"_qs) +
                      u" focusedIdx=" + QString::number(focused) + u" isEntry=" +
                      scrollBool(isEntry));
            return;
        }
        const double current = currentOffset();
        const double raw =
            m_manager->computeOffsetToCenterPointInItem(focused, *child->focusedItemCenterInLocal);
        double target = raw;
        // With a current offset of 200, moving down keeps 200 for a raw target of 180 and takes
        // 240; moving up keeps 200 for 240 and takes 150. The inner max keeps the upper bound of
        // the clamp from falling below 0 while the content is pulled past its start.
        if (!isEntry && c->lastDirection()) {
            const ScrollAxisDirection last = *c->lastDirection();
            if (last == ScrollAxisDirection::down || last == ScrollAxisDirection::right)
                target = std::max(raw, current);
            else
                target = std::clamp(raw, 0.0, std::max(0.0, current));
        }
        const bool moves = target != current;
        logScroll(u"ROOT _centerParentOnDelegatedChild isEntry="_qs + scrollBool(isEntry) +
                  u" childIdx=" + QString::number(child->lastKnownIndex) + u" centerInLocal=" +
                  scrollNumber(*child->focusedItemCenterInLocal) + u" behavior=" +
                  toString(child->behavior) + u" current=" + scrollNumber(current) +
                  u" rawTarget=" + scrollNumber(raw) + u" clampedTarget=" + scrollNumber(target) +
                  u" isAnimating=" + scrollBool(m_animator->isAnimating()) + u" → " +
                  (moves ? u"retargetOrAnimate"_qs : u"SKIP(same)"_qs));
        if (!moves)
            return;
        retargetOrAnimate(target);
        applyState(m_manager->buildState(currentOffset()), false);
    }

    const QuorlScrollView::Props& props() const
    {
        return static_cast<const QuorlScrollView&>(viewBase()).props();
    }
    const ScrollConfig& config() const { return *m_resolved; }

    // shrinkWrap is optional: a value given by the caller, true or false, wins. Otherwise a nested
    // view shrink-wraps and an outermost one does not.
    ScrollConfigRef resolvedConfig() const
    {
        const ScrollConfigRef& given = props().config;
        if (given->shrinkWrap)
            return given;
        return given->copyWith({.shrinkWrap = m_nested});
    }

    void warnShrinkWrapBound()
    {
        // Warns once per view; a count equal to kMaxShrinkWrapItems stays quiet. m_resolved has to
        // be set before the call.
        if (m_shrinkWrapWarned || !m_resolved->shrinkWrap.value_or(false) ||
            props().itemCount <= ScrollItemManager::kMaxShrinkWrapItems)
            return;
        m_shrinkWrapWarned = true;
        logEvent(
            LogLevel::Warning, u"SCROLL",
            QStringLiteral("QuorlScroll: a shrink-wrapped view of %1 items builds the first %2")
                .arg(props().itemCount)
                .arg(ScrollItemManager::kMaxShrinkWrapItems));
    }

    void applyConfig()
    {
        // Stored first because config() reads it in the calls that follow. The manager takes it
        // over before syncHolder, which computes the range from the manager's sizes.
        m_resolved = resolvedConfig();
        warnShrinkWrapBound();
        m_manager->setConfig(m_resolved);
        m_holder->clampEdges = m_resolved->clampEdges;
        syncHolder();
        m_animator->setConfig(m_resolved->animationConfig);
        m_selector->setConfig(m_resolved->animationConfig);
        makeAccelerators();
    }

    // Arrow and page keys have separate accelerators, which report a distance while a key is held;
    // onHeld turns it into item steps. Holding a page key thus moves one page at once and then
    // goes on item by item, faster than a fresh arrow would. Making the accelerators anew drops a
    // hold in progress.
    void makeAccelerators()
    {
        m_heldKey = std::make_unique<HeldKeyAccelerator>(
            config().heldKeyActivationDelay, config().keyDebounce,
            [this](ScrollAxisDirection d, double distance) {
                onHeld(d, distance, m_heldAccumulator, *m_heldKey);
            },
            *this, HeldKeyAccelerator::Speeds{});
        m_heldPageKey = std::make_unique<HeldKeyAccelerator>(
            Duration::fromMilliseconds(300), config().keyDebounce,
            [this](ScrollAxisDirection d, double distance) {
                onHeld(d, distance, m_heldPageAccumulator, *m_heldPageKey);
            },
            *this,
            HeldKeyAccelerator::Speeds{.minVelocity = 800,
                                       .maxVelocity = 4000,
                                       .rampDuration = Duration::fromMilliseconds(400)});
    }

    void syncHolder()
    {
        // The largest offset, or 0 when the content fits: content of 1000 in a viewport of 400
        // gives 600, content of 300 gives 0. It has to run after a change of content size or
        // viewport, or drags and wheel would be clamped to an old range.
        m_holder->maxOffset = std::max(0.0, m_manager->totalContentSize() -
                                                config().mainOf(m_manager->viewportSize()));
    }

    double currentOffset() const { return m_animator ? m_animator->offset() : 0; }

    // The common end of a move: stores the state, keeps a resting selector on its item, rebuilds
    // and, if notify is set and the index changed, tells the callback and the coordinator. Callers
    // that touch the animator after changing the index pass the old one, because a tick in between
    // would store the new index in m_scrollState and the change would go unnoticed.
    void applyState(const ScrollState& state, bool notify, std::optional<int> previous = {})
    {
        const int before = previous.value_or(m_scrollState.focusedIndex);
        m_scrollState = state;
        // A selector at rest stays on its item while the content moves under it (wheel, drag,
        // fling); a moving one is on its way to where the item will stand.
        if (state.focusedIndex >= 0 && !m_selector->isAnimating()) {
            const tk::Rect rect = m_manager->computeItemRect(state.focusedIndex, state.offset);
            if (tk::Offset{rect.left, rect.top} != m_selector->current())
                m_selector->jumpTo({rect.left, rect.top});
        }
        setState();
        if (!notify || before == state.focusedIndex)
            return;
        if (props().onIndexChanged)
            props().onIndexChanged(state.focusedIndex, m_focusNode->hasFocus());
        QuorlScrollCoordinatorState* c = coordinator();
        if (!c || !m_scrollId)
            return;
        // The last known index is stored before the rows are told, as the coordinator compares
        // rows with it. While a key is held the rows get no permission, so the root keeps the
        // focus and the hold can go on.
        c->updateLastKnownIndex(*m_scrollId, state.focusedIndex);
        if (isRoot())
            c->notifyParentIndexChanged(state.focusedIndex,
                                        !c->heldSuppression() && m_focusNode->hasFocus());
    }

    tk::Offset selectorTarget(int index) const
    {
        // Answers where the item will stand once the scroll has reached its target, so the
        // selector heads for the final place rather than the present one. An index below 0 gives
        // the origin.
        if (index < 0)
            return {};
        const double target = m_manager->computeTargetOffset(index, currentOffset());
        const tk::Rect rect = m_manager->computeItemRect(index, target);
        return {rect.left, rect.top};
    }

    void retargetOrAnimate(double target, std::optional<AnimationConfig> callConfig = {})
    {
        const bool animating = m_animator->isAnimating();
        logScroll(who() + u" _retargetOrAnimate target=" + scrollNumber(target) + u" current=" +
                  scrollNumber(currentOffset()) + u" isAnimating=" +
                  (animating ? u"true"_qs : u"false"_qs) + u" → " +
                  (animating ? u"retarget"_qs : u"animateTo"_qs));
        // A running animation is given the new target; a config passed by the caller asks for a
        // fresh animation even then.
        if (animating && !callConfig)
            m_animator->retarget(target);
        else
            m_animator->animateTo(target, std::move(callConfig));
    }

    // One step of this view's own focus.
    NavResult navigateParentStep(ScrollAxisDirection direction)
    {
        const int old = m_manager->focusedIndex();
        const std::optional<int> next = m_manager->navigate(keyOf(direction));
        if (!next) {
            logScroll(u"ROOT _navigateParentStep BOUNDARY dir="_qs + toString(direction) +
                      u" idx=" + QString::number(old));
            // A nested view at its end gives the focus back to the root. The boundary result also
            // makes onKeyEvent leave the key unhandled, so the root can take it as a step of its
            // own.
            if (QuorlScrollCoordinatorState* c = coordinator(); c && m_scrollId && !isRoot())
                c->onChildBoundary(direction);
            return NavResult::boundary;
        }
        m_manager->setFocusedIndex(*next);
        // A key that a row passed on moves the root, which takes the focus back from the row
        // (the row at the new item, if any, takes it again as the index changes below).
        if (isRoot() && !m_focusNode->hasPrimaryFocus())
            m_focusNode->requestFocus();
        const double target = m_manager->computeTargetOffset(*next, currentOffset());
        logScroll(u"ROOT _navigateParentStep dir="_qs + toString(direction) + u" idx=" +
                  QString::number(old) + u"→" + QString::number(*next) + u" offset=" +
                  scrollNumber(currentOffset()) + u"→target=" + scrollNumber(target));
        retargetOrAnimate(target);
        m_selector->animateTo(selectorTarget(*next));
        applyState(m_manager->buildState(currentOffset()), true, old);
        return NavResult::navigated;
    }

    // In a vertical view left and right run across the axis, in a horizontal one up and down.
    bool isCrossArrow(ScrollAxisDirection direction) const
    {
        const bool horizontalKey =
            direction == ScrollAxisDirection::left || direction == ScrollAxisDirection::right;
        return config().isVertical() ? horizontalKey : !horizontalKey;
    }

    tk::KeyEventResult onKeyEvent(const tk::KeyEvent& event)
    {
        const std::optional<ScrollAxisDirection> arrow = arrowOf(event.logical);
        const QuorlScrollCoordinatorState* c = coordinator();
        // A view along a single axis has no use for arrows across it and leaves them to a view
        // around it. Inside a delegated child they are kept, as the child may be a grid with
        // columns.
        if (arrow && std::holds_alternative<SingleAxisDelegate>(config().gridDelegate) &&
            isCrossArrow(*arrow) && !(c && c->insideChild()))
            return tk::KeyEventResult::ignored;
        const bool ours = arrow || event.logical == kPageUp || event.logical == kPageDown ||
                          event.logical == tk::LogicalKeyboardKey::enter ||
                          event.logical == tk::LogicalKeyboardKey::numpadEnter ||
                          event.logical == kSelect ||
                          event.logical == tk::LogicalKeyboardKey::space;
        // Repeats are swallowed, since the accelerators make the steps of a held key themselves.
        if (event.kind == tk::KeyEventKind::repeat)
            return ours ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
        if (event.kind == tk::KeyEventKind::up) {
            // The released key is not compared with the held one, so the release of another key
            // that gets this far ends a hold as well.
            m_heldKey->onKeyUp();
            m_heldPageKey->onKeyUp();
            clearHeldSuppression();
            m_pageKeyDown = false;
            return ours ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
        }
        if (arrow) {
            // A key step can move items under a resting pointer, and a hover event that follows
            // would take the focus to the item there.
            m_ignoreNextHover = true;
            if (!m_heldKey->onKeyDown(*arrow))
                return tk::KeyEventResult::handled; // debounced
            m_heldAccumulator = 0;
            // At the end the hold is stopped and the key left unhandled, so that a view around
            // this one can use it.
            if (navigateWithDelegation(*arrow) == NavResult::boundary) {
                m_heldKey->onKeyUp();
                return tk::KeyEventResult::ignored;
            }
            return tk::KeyEventResult::handled;
        }
        if (event.logical == kPageUp || event.logical == kPageDown) {
            m_ignoreNextHover = true;
            // A second press without a release in between does nothing: one press turns one page,
            // and what follows while holding is up to the accelerator.
            if (m_pageKeyDown)
                return tk::KeyEventResult::handled;
            m_pageKeyDown = true;
            const bool forward = event.logical == kPageDown;
            page(forward);
            m_heldPageAccumulator = 0;
            m_heldPageKey->onKeyDown(pageDirection(forward));
            return tk::KeyEventResult::handled;
        }
        if (ours) {
            select();
            return tk::KeyEventResult::handled;
        }
        return tk::KeyEventResult::ignored;
    }

    ScrollAxisDirection pageDirection(bool forward) const
    {
        if (config().isVertical())
            return forward ? ScrollAxisDirection::down : ScrollAxisDirection::up;
        return forward ? ScrollAxisDirection::right : ScrollAxisDirection::left;
    }

    void page(bool forward)
    {
        QuorlScrollCoordinatorState* c = coordinator();
        if (c)
            c->setLastDirection(pageDirection(forward));
        if (c && isRoot()) {
            const int focused = m_manager->focusedIndex();
            const DelegationResult result = c->tryDelegatedPageNavigation(focused, forward);
            logScroll(u"ROOT _onPage forward="_qs + scrollBool(forward) + u" focusedIdx=" +
                      QString::number(focused) + u" delegation=" + toString(result));
            switch (result) {
            case DelegationResult::enteredChild:
                centerParentOnDelegatedChild(true);
                return;
            case DelegationResult::navigated:
                centerParentOnDelegatedChild(false);
                return;
            case DelegationResult::exitedChild:
                exitChildAndMoveParent(pageDirection(forward)); // one item on, not one page
                return;
            case DelegationResult::notDelegated:
                break;
            }
        }
        const int old = m_manager->focusedIndex();
        const int target = forward ? m_manager->pageForward() : m_manager->pageBackward();
        // An unchanged index means the view is at its end, so there is nothing to animate or
        // report.
        if (target == old)
            return;
        m_manager->setFocusedIndex(target);
        // A page starts a fresh animation with its own settings, where an arrow step would
        // retarget a running one.
        m_animator->animateTo(m_manager->computeTargetOffset(target, currentOffset()),
                              AnimationConfig{config().pageAnimationConfig});
        m_selector->animateTo(selectorTarget(target));
        applyState(m_manager->buildState(currentOffset()), true, old);
    }

    // Turns the distance of a held key into item steps and keeps the rest for the next call. With
    // items of 100, a rest of 30 and a distance of 190, the sum of 220 gives two steps and leaves
    // 20.
    void onHeld(ScrollAxisDirection direction, double distance, double& accumulator,
                HeldKeyAccelerator& accelerator)
    {
        // Once a nested row or another view has the primary focus, the hold ends here instead of
        // moving this view further.
        if (!m_focusNode->hasPrimaryFocus()) {
            accelerator.onKeyUp();
            clearHeldSuppression();
            return;
        }
        const bool vertical =
            direction == ScrollAxisDirection::up || direction == ScrollAxisDirection::down;
        QuorlScrollCoordinatorState* c = coordinator();
        tk::Size estimate = config().estimatedItemSize;
        // Inside a delegated child a step is one of the child's items.
        if (const ScrollRegistration* child =
                c && c->insideChild() ? c->childAt(m_manager->focusedIndex()) : nullptr)
            estimate = child->estimatedItemSize;
        const double step = vertical ? estimate.height : estimate.width;
        // Written as a negation so that NaN is refused too; with a step of 0 the loop below would
        // not end.
        if (!(step > 0))
            return;
        accumulator += distance;
        // Set before the first step, so that rows passed on the way do not take the focus, which
        // would end the hold at the check above.
        if (c && isRoot())
            c->setHeldSuppression(true);
        while (accumulator >= step) {
            accumulator -= step;
            const NavResult result = navigateWithDelegation(direction);
            if (result == NavResult::boundary) {
                accumulator = 0;
                clearHeldSuppression();
                accelerator.onKeyUp();
                return;
            }
            if (result == NavResult::sectionCrossed) {
                accumulator = 0; // the next frame goes on from the new item
                return;
            }
        }
    }

    void select()
    {
        if (m_scrollState.focusedIndex >= 0 && props().onSelect)
            props().onSelect(m_scrollState.focusedIndex);
    }

    double mainOf(tk::Offset p) const { return config().isVertical() ? p.dy : p.dx; }
    double crossOf(tk::Offset p) const { return config().isVertical() ? p.dx : p.dy; }

    int indexAt(tk::Offset position, double offset) const
    {
        return m_manager->nearestIndexAtCursor(offset, mainOf(position), crossOf(position));
    }

    // Moves the focus at the given offset without scrolling the item to its target, because the
    // content should not slide away under the pointer that chose it.
    void jumpFocusTo(int index, double offset)
    {
        const int old = m_manager->focusedIndex();
        m_manager->setFocusedIndex(index);
        const tk::Rect rect = m_manager->computeItemRect(index, offset);
        m_selector->jumpTo({rect.left, rect.top});
        applyState(m_manager->buildState(offset), true, old);
    }

    // Hovering a delegated view also tells its root where its focused item stands.
    void hoverFocus(int index, double offset)
    {
        jumpFocusTo(index, offset);
        if (isDelegated())
            m_registration->focusedItemCenterInLocal =
                mainCenterOf(m_manager->computeItemRect(index, offset));
    }

    void onHover(tk::Offset position)
    {
        // Swallows one hover after a key step; onKeyEvent sets the flag.
        if (m_ignoreNextHover) {
            m_ignoreNextHover = false;
            return;
        }
        if (m_press)
            return;
        const int index = indexAt(position, currentOffset());
        if (index >= 0 && index != m_manager->focusedIndex())
            hoverFocus(index, currentOffset());
    }

    void onTap(tk::Offset position)
    {
        const int index = indexAt(position, currentOffset());
        if (index < 0)
            return;
        // A tap on the focused item skips the move but still selects. A tap on another item moves
        // the focus without scrolling, so the rectangle is taken at the present offset.
        if (index != m_manager->focusedIndex()) {
            const int old = m_manager->focusedIndex();
            m_manager->setFocusedIndex(index);
            const tk::Rect rect = m_manager->computeItemRect(index, currentOffset());
            if (m_focusNode->hasFocus())
                m_selector->animateTo({rect.left, rect.top});
            else
                m_selector->jumpTo({rect.left, rect.top});
            applyState(m_manager->buildState(currentOffset()), true, old);
        }
        if (props().onSelect)
            props().onSelect(index);
    }

    // Damps the part beyond either end: with a maximum of 600, 700 is shown at 600 + 0.35 * 100 =
    // 635 and -100 at -35. Values in between are unchanged.
    double rubberBand(double x) const
    {
        const double max = m_holder->maxOffset;
        if (x < 0)
            return kRubberBand * x;
        if (x > max)
            return max + kRubberBand * (x - max);
        return x;
    }

    // Drag: a press that moves past the slop scrolls; one released before is a tap.
    struct Press {
        int pointer = 0;
        tk::Offset start{};
        tk::Offset last{};
        bool dragging = false;
        tk::PointerDeviceKind kind = tk::PointerDeviceKind::mouse;
        tk::VelocityTracker tracker{};
    };

    void pointerDown(const tk::PointerEvent& event)
    {
        // A mouse has to press its primary button; other devices start a press without that check.
        if (event.deviceKind == tk::PointerDeviceKind::mouse &&
            !(event.buttons & tk::kPrimaryButton))
            return;
        m_press = Press{.pointer = event.pointer,
                        .start = event.localPosition,
                        .last = event.localPosition,
                        .kind = event.deviceKind};
        m_press->tracker.addPosition(event.timeStamp, event.position);
    }

    void pointerMove(const tk::PointerEvent& event)
    {
        if (!m_press || m_press->pointer != event.pointer)
            return;
        m_press->tracker.addPosition(event.timeStamp, event.position);
        const tk::Offset delta = event.localPosition - m_press->last;
        m_press->last = event.localPosition;
        if (!m_press->dragging) {
            const double slop =
                m_press->kind == tk::PointerDeviceKind::mouse ? kMouseDragSlop : kTouchDragSlop;
            if (!config().enableDragScroll ||
                (event.localPosition - m_press->start).distance() < slop)
                return;
            m_press->dragging = true;
            m_dragRaw = std::clamp(currentOffset(), 0.0, m_holder->maxOffset);
            // Counts the movement since the press without its last bit, which the line below
            // subtracts as it does for later moves. With offset 100, a press at 200, the last
            // point at 197 and the pointer now at 190, this gives 100 + 10 - 7 = 103 and the line
            // below 110, so the distance spent on the slop is not lost.
            m_dragRaw = *m_dragRaw - mainOf(event.localPosition - m_press->start) + mainOf(delta);
        }
        *m_dragRaw -= mainOf(delta);
        // m_dragRaw follows the pointer undamped and the shown offset is derived from it; starting
        // from the damped offset would damp the same distance again with further moves.
        const double offset = rubberBand(*m_dragRaw);
        m_animator->syncOffsetUnclamped(offset);
        applyState(m_manager->buildState(offset), false);
    }

    void pointerUp(const tk::PointerEvent& event)
    {
        if (!m_press || m_press->pointer != event.pointer)
            return;
        if (m_press->dragging && event.localPosition != m_press->last)
            pointerMove(event); // the release carries the last stretch of the drag
        // Taken out and cleared first, so that code run by a tap finds no press in progress.
        Press press = std::move(*m_press);
        m_press.reset();
        if (!press.dragging) {
            onTap(event.localPosition);
            return;
        }
        m_dragRaw.reset();
        const double offset = currentOffset();
        // Beyond an end the content springs back and the release velocity is ignored.
        if (offset < 0 || offset > m_holder->maxOffset) {
            m_animator->snapBackToBounds();
            return;
        }
        const auto estimate = press.tracker.velocityEstimateAt(event.timeStamp);
        // Negated because the offset grows as the pointer moves back along the axis: a finger
        // moving up at -800 gives an offset speed of +800. Without an estimate the speed is 0 and
        // no fling starts.
        const double velocity = estimate ? -mainOf(estimate->pixelsPerSecond) : 0;
        if (std::abs(velocity) >= kMinFlingVelocity)
            m_animator->fling(velocity);
    }

    void onSignal(const tk::PointerEvent& event)
    {
        if (event.kind != tk::PointerEventKind::scroll)
            return;
        const double main = mainOf(event.scrollDelta);
        if (main == 0)
            return;
        const double delta = main * config().scrollWheelSensitivity;
        if (event.deviceKind == tk::PointerDeviceKind::trackpad) {
            trackpadScroll(event.localPosition, delta);
            return;
        }
        // A wheel stops hard at the ends: 580 plus 50 with a maximum of 600 gives 600. The
        // trackpad path above can go past them.
        const double offset = std::clamp(currentOffset() + delta, 0.0, m_holder->maxOffset);
        m_animator->syncOffset(offset);
        focusUnderPointer(event.localPosition, offset);
    }

    void trackpadScroll(tk::Offset position, double delta)
    {
        // Past an end the undamped position is carried from event to event, since the shown offset
        // has lost part of the distance. With a maximum of 600, 590 plus 50 gives a raw 640, shown
        // at 614; a delta of -60 then gives 580, back in range.
        double raw = m_trackpadRaw.value_or(std::clamp(currentOffset(), 0.0, m_holder->maxOffset));
        raw += delta;
        if (raw < 0 || raw > m_holder->maxOffset) {
            m_trackpadRaw = raw;
            const double offset = rubberBand(raw);
            m_animator->syncOffsetUnclamped(offset);
            applyState(m_manager->buildState(offset), false);
            // A pause stands for the end of the gesture. The offset is checked again when the
            // timer fires, as the content may be back in range by then.
            m_settleTimer = Timer::singleShot(kTrackpadSettle, [this] {
                m_trackpadRaw.reset();
                const double offset = currentOffset();
                if (offset < 0 || offset > m_holder->maxOffset)
                    m_animator->snapBackToBounds();
            });
            return;
        }
        m_trackpadRaw.reset();
        // Back in range there is nothing left to settle.
        m_settleTimer.cancel();
        const double offset = std::clamp(raw, 0.0, m_holder->maxOffset);
        m_animator->syncOffset(offset);
        focusUnderPointer(position, offset);
    }

    void focusUnderPointer(tk::Offset position, double offset)
    {
        // Scrolling brings another item under a resting pointer, and the focus follows it. Over
        // the same item, or none, just the new offset is applied.
        const int index = indexAt(position, offset);
        if (index >= 0 && index != m_manager->focusedIndex()) {
            jumpFocusTo(index, offset);
            return;
        }
        applyState(m_manager->buildState(offset), false);
    }

    void onFocusChange(bool)
    {
        // The primary focus counts here: when a nested row takes it, this view still has the focus
        // in the wider sense, but its held keys must stop.
        if (!m_focusNode->hasPrimaryFocus()) {
            m_heldKey->onKeyUp();
            m_heldPageKey->onKeyUp();
            clearHeldSuppression();
        }
        setState();
        // The index is reported again although it is unchanged, because the callback also carries
        // the focus state.
        if (m_manager->focusedIndex() >= 0 && props().onIndexChanged)
            props().onIndexChanged(m_manager->focusedIndex(), m_focusNode->hasFocus());
    }

    // A tick changes the offset alone; the index was reported when the move began.
    void onAnimatorTick() { applyState(m_manager->buildState(m_holder->offset), false); }

    void onViewportChanged(tk::Size size)
    {
        if (size == m_scrollState.viewportSize)
            return;
        m_manager->updateViewport(size);
        syncHolder();
        double offset = m_scrollState.offset;
        // The focused item is brought to its target offset for the new size at once, without
        // animation. With nothing focused the offset stays as it was.
        if (m_manager->focusedIndex() >= 0) {
            offset =
                m_manager->computeTargetOffset(m_manager->focusedIndex(), m_scrollState.offset);
            m_animator->syncOffset(offset);
        }
        m_scrollState = m_manager->buildState(offset);
        m_selector->syncOffset(selectorTarget(m_manager->focusedIndex()));
        if (m_render) {
            // No rebuild is requested here, so the render object is given the new state and
            // selector offset directly.
            m_render->setScrollState(m_scrollState);
            m_render->setSelectorPaintOffset(m_selector->current());
        }
    }

    void onItemMeasured(int index, tk::Size size)
    {
        const double correction = m_manager->reportMeasuredSize(index, size);
        // The range follows a measurement even when the correction is too small to be applied.
        syncHolder();
        if (std::abs(correction) < 0.5)
            return;
        // Corrections are summed and applied together after the frame: three of 4 become one of
        // 12, and 10 with -10 cancel out.
        m_pendingCorrection += correction;
        if (m_correctionScheduled)
            return;
        m_correctionScheduled = true;
        postFrame([this] {
            m_correctionScheduled = false;
            const double pending = m_pendingCorrection;
            // Cleared before correct(), so that a correction reported meanwhile starts a new sum.
            m_pendingCorrection = 0;
            if (std::abs(pending) > 0.5)
                m_animator->correct(pending);
        });
    }

    // Shared with the animator: this view writes the range and clampEdges into it and reads the
    // offset back on a tick.
    std::shared_ptr<ScrollStateHolder> m_holder = std::make_shared<ScrollStateHolder>();
    tk::FocusNodePtr m_focusNode;
    ScrollConfigRef m_resolved;
    std::unique_ptr<ScrollItemManager> m_manager;
    std::unique_ptr<ScrollAnimator> m_animator;
    std::unique_ptr<SelectorAnimator> m_selector;
    std::unique_ptr<HeldKeyAccelerator> m_heldKey;
    std::unique_ptr<HeldKeyAccelerator> m_heldPageKey;
    // Not owned; handed over through the lazy widget's callback and set to null in dispose.
    RenderQuorlScroll* m_render = nullptr;
    // The state last applied. During a move its focused index can lag behind the manager's until
    // applyState runs.
    ScrollState m_scrollState{};
    bool m_nested = false;
    // The coordinator this view made as the outermost view, and the one it is registered with.
    QuorlScrollCoordinatorPtr m_ownCoordinator;
    // For the root this points to its own m_ownCoordinator; before registration it is empty, and
    // coordinator() then answers null.
    std::weak_ptr<QuorlScrollCoordinatorState> m_coordinator;
    std::optional<ScrollId> m_scrollId;
    ScrollRegistrationPtr m_registration;
    bool m_rootRegistrationScheduled = false;
    bool m_depthWarned = false;
    bool m_shrinkWrapWarned = false;
    bool m_ignoreNextHover = false;
    // Distance not yet turned into a step; a new arrow press starts it at 0 again.
    double m_heldAccumulator = 0;
    double m_heldPageAccumulator = 0;
    // Set by the press of a page key and cleared by the next key release handled here or by a new
    // config.
    bool m_pageKeyDown = false;
    std::optional<Press> m_press;
    // Undamped drag offset, set when a press passes the slop and cleared on release.
    std::optional<double> m_dragRaw;
    // Undamped trackpad offset; it has a value while the content is past an end.
    std::optional<double> m_trackpadRaw;
    Timer m_settleTimer;
    double m_pendingCorrection = 0;
    bool m_correctionScheduled = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlScrollView::createState() const
{
    return std::make_unique<QuorlScrollViewState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlScrollView)
