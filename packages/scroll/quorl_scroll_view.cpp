#include "scroll/quorl_scroll_view.h"

#include "scroll/scroll_animators.h"
#include "scroll/scroll_item_manager.h"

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

// The scroll views nested one level inside the items of an outermost view, by the item that
// holds them: the outermost view hands the keyboard focus into a row across its axis, and the row
// hands it back at its ends. A view nested deeper runs on its own.
struct QuorlScrollNesting {
    struct Child {
        tk::FocusNode* node = nullptr;
        tk::Axis axis = tk::Axis::vertical;
    };
    tk::FocusNode* root = nullptr;
    std::map<int, Child> children;
};

class QuorlScrollCoordinatorScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlScrollNesting> nesting{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlScrollCoordinatorScope)
    TK_VIEW_FACTORY(QuorlScrollCoordinatorScope)
    explicit QuorlScrollCoordinatorScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_nesting(std::move(props.nesting))
    {}
    const std::shared_ptr<QuorlScrollNesting>& nesting() const { return m_nesting; }
    // The registry lives as long as the outermost view; replacing the scope tells no one.
    bool updateShouldNotify(const tk::InheritedView&) const override { return false; }

private:
    std::shared_ptr<QuorlScrollNesting> m_nesting;
};

namespace {

constexpr double kRubberBand = 0.35;
constexpr double kMinFlingVelocity = 50;
constexpr double kMouseDragSlop = 4;
constexpr double kTouchDragSlop = 18;
constexpr Duration kTrackpadSettle = Duration::fromMilliseconds(100);

void logScroll(const QString& line)
{
    logEvent(LogLevel::Debug, u"SCROLL", line);
}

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

class QuorlScrollViewState final : public tk::TickerProviderState {
public:
    void initState() override
    {
        m_focusNode = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = u"QuorlScrollView"_qs});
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
        registerNesting();
        const bool nested = context().find<QuorlScrollItemScope>() != nullptr;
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
            m_pageKeyDown = false;
        }
        if (old.itemCount != props().itemCount) {
            const ScrollState state = m_manager->update(props().itemCount, m_animator->offset());
            syncHolder();
            m_animator->syncOffset(state.offset);
            m_selector->jumpTo(selectorTarget(state.focusedIndex));
            m_scrollState = state;
        }
    }

    void dispose() override
    {
        unregisterNesting();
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
        tk::ViewPtr lazy = tk::make<LazyQuorlScrollWidget>(
            {.config = m_resolved,
             .itemCount = m_manager->itemCount(),
             .state = m_scrollState,
             .hasFocus = hasFocus,
             .selectorOffset = m_selector->current(),
             .builders = props().builders,
             .onItemMeasured = [this](int index, tk::Size size) { onItemMeasured(index, size); },
             .onViewportChanged = [this](tk::Size size) { onViewportChanged(size); },
             .onRenderObject = [this](RenderQuorlScroll* render) { m_render = render; }});
        tk::ViewPtr pointer = tk::make<tk::Listener>(
            {.callbacks = {
                 .onPointerDown = [this](const tk::PointerEvent& e) { pointerDown(e); },
                 .onPointerMove = [this](const tk::PointerEvent& e) { pointerMove(e); },
                 .onPointerUp = [this](const tk::PointerEvent& e) { pointerUp(e); },
                 .onPointerCancel = [this](const tk::PointerEvent&) { m_press.reset(); },
                 .onPointerHover = [this](const tk::PointerEvent& e) { onHover(e.localPosition); },
                 .onPointerSignal = [this](const tk::PointerEvent& e) { onSignal(e); }},
             .behavior = tk::HitTestBehavior::translucent,
             .child = lazy});
        tk::ViewPtr region = tk::make<tk::MouseRegion>(
            {.onEnter = [this](const tk::PointerEvent&) { m_focusNode->requestFocus(); },
             .cursor = m_resolved->itemMouseCursor,
             .opaque = false,
             .child = pointer});
        tk::ViewPtr focus = tk::make<tk::Focus>(
            {.child = region,
             .focusNode = m_focusNode,
             .autofocus = props().autofocus,
             .onFocusChange = [this](bool focused) { onFocusChange(focused); },
             .onKeyEvent = [this](tk::FocusNode&,
                                  const tk::KeyEvent& event) { return onKeyEvent(event); }});
        if (!m_ownNesting)
            return focus;
        return tk::make<QuorlScrollCoordinatorScope>({.nesting = m_ownNesting, .child = focus});
    }

private:
    void registerNesting()
    {
        const QuorlScrollCoordinatorScope* scope = context().find<QuorlScrollCoordinatorScope>();
        if (!scope) {
            if (!m_ownNesting) {
                m_ownNesting = std::make_shared<QuorlScrollNesting>();
                m_ownNesting->root = m_focusNode.get();
            }
            return;
        }
        const QuorlScrollItemScope* item = context().find<QuorlScrollItemScope>();
        if (!item || item->depth() != 1) {
            unregisterNesting();
            return;
        }
        if (m_nesting.lock() == scope->nesting() && m_nestedIndex == item->index())
            return;
        unregisterNesting();
        m_nesting = scope->nesting();
        m_nestedIndex = item->index();
        scope->nesting()->children[item->index()] = {m_focusNode.get(), props().config->direction};
    }

    void unregisterNesting()
    {
        if (auto nesting = m_nesting.lock()) {
            const auto found = nesting->children.find(m_nestedIndex);
            if (found != nesting->children.end() && found->second.node == m_focusNode.get())
                nesting->children.erase(found);
        }
        m_nesting.reset();
    }

    // The root hands the focus into the row of its focused item across its own axis.
    bool enterNestedRow(ScrollAxisDirection direction)
    {
        // Only the arrow that moves forward across the list enters, so that the arrow which left
        // the row at its start does not enter it again.
        const ScrollAxisDirection forward = !config().isVertical() ? ScrollAxisDirection::down
                                            : config().textDirection == tk::TextDirection::rtl
                                                ? ScrollAxisDirection::left
                                                : ScrollAxisDirection::right;
        if (!m_ownNesting || direction != forward)
            return false;
        const auto found = m_ownNesting->children.find(m_manager->focusedIndex());
        if (found == m_ownNesting->children.end() || found->second.axis == config().direction)
            return false;
        logScroll(u"ROOT enters the row of idx="_qs + QString::number(m_manager->focusedIndex()) +
                  u" dir=" + toString(direction));
        found->second.node->requestFocus();
        return true;
    }

    // A row at its end along its axis gives the focus back to the root.
    bool leaveToRoot(ScrollAxisDirection direction)
    {
        const auto nesting = m_nesting.lock();
        if (!nesting || !nesting->root || isCrossArrow(direction))
            return false;
        logScroll(u"child(p="_qs + QString::number(m_nestedIndex) + u") returns the focus dir=" +
                  toString(direction));
        nesting->root->requestFocus();
        return true;
    }

    const QuorlScrollView::Props& props() const
    {
        return static_cast<const QuorlScrollView&>(viewBase()).props();
    }
    const ScrollConfig& config() const { return *m_resolved; }

    ScrollConfigRef resolvedConfig() const
    {
        const ScrollConfigRef& given = props().config;
        if (given->shrinkWrap)
            return given;
        return given->copyWith({.shrinkWrap = m_nested});
    }

    void warnShrinkWrapBound()
    {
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
        m_resolved = resolvedConfig();
        warnShrinkWrapBound();
        m_manager->setConfig(m_resolved);
        m_holder->clampEdges = m_resolved->clampEdges;
        syncHolder();
        m_animator->setConfig(m_resolved->animationConfig);
        m_selector->setConfig(m_resolved->animationConfig);
        makeAccelerators();
    }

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
        m_holder->maxOffset = std::max(0.0, m_manager->totalContentSize() -
                                                config().mainOf(m_manager->viewportSize()));
    }

    double currentOffset() const { return m_animator ? m_animator->offset() : 0; }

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
    }

    tk::Offset selectorTarget(int index) const
    {
        if (index < 0)
            return {};
        const double target = m_manager->computeTargetOffset(index, currentOffset());
        const tk::Rect rect = m_manager->computeItemRect(index, target);
        return {rect.left, rect.top};
    }

    void retargetOrAnimate(double target, std::optional<AnimationConfig> callConfig = {})
    {
        const bool animating = m_animator->isAnimating();
        logScroll(u"ROOT _retargetOrAnimate target="_qs + scrollNumber(target) + u" current=" +
                  scrollNumber(currentOffset()) + u" isAnimating=" +
                  (animating ? u"true"_qs : u"false"_qs) + u" → " +
                  (animating ? u"retarget"_qs : u"animateTo"_qs));
        if (animating && !callConfig)
            m_animator->retarget(target);
        else
            m_animator->animateTo(target, std::move(callConfig));
    }

    // One local step; false at a boundary.
    bool navigateStep(ScrollAxisDirection direction)
    {
        const int old = m_manager->focusedIndex();
        const std::optional<int> next = m_manager->navigate(keyOf(direction));
        if (!next) {
            logScroll(u"ROOT _navigateParentStep BOUNDARY dir="_qs + toString(direction) +
                      u" idx=" + QString::number(old));
            return false;
        }
        m_manager->setFocusedIndex(*next);
        if (m_ownNesting && !m_focusNode->hasPrimaryFocus())
            m_focusNode->requestFocus(); // a key that a row passed on moves the root
        const double target = m_manager->computeTargetOffset(*next, currentOffset());
        logScroll(u"ROOT _navigateParentStep dir="_qs + toString(direction) + u" idx=" +
                  QString::number(old) + u"→" + QString::number(*next) + u" offset=" +
                  scrollNumber(currentOffset()) + u"→target=" + scrollNumber(target));
        retargetOrAnimate(target);
        m_selector->animateTo(selectorTarget(*next));
        applyState(m_manager->buildState(currentOffset()), true, old);
        return true;
    }

    bool isCrossArrow(ScrollAxisDirection direction) const
    {
        const bool horizontalKey =
            direction == ScrollAxisDirection::left || direction == ScrollAxisDirection::right;
        return config().isVertical() ? horizontalKey : !horizontalKey;
    }

    tk::KeyEventResult onKeyEvent(const tk::KeyEvent& event)
    {
        const std::optional<ScrollAxisDirection> arrow = arrowOf(event.logical);
        if (arrow && event.kind == tk::KeyEventKind::down && enterNestedRow(*arrow))
            return tk::KeyEventResult::handled;
        if (arrow && std::holds_alternative<SingleAxisDelegate>(config().gridDelegate) &&
            isCrossArrow(*arrow))
            return tk::KeyEventResult::ignored;
        const bool ours = arrow || event.logical == kPageUp || event.logical == kPageDown ||
                          event.logical == tk::LogicalKeyboardKey::enter ||
                          event.logical == tk::LogicalKeyboardKey::numpadEnter ||
                          event.logical == kSelect ||
                          event.logical == tk::LogicalKeyboardKey::space;
        if (event.kind == tk::KeyEventKind::repeat)
            return ours ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
        if (event.kind == tk::KeyEventKind::up) {
            m_heldKey->onKeyUp();
            m_heldPageKey->onKeyUp();
            m_pageKeyDown = false;
            return ours ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
        }
        if (arrow) {
            m_ignoreNextHover = true;
            if (!m_heldKey->onKeyDown(*arrow))
                return tk::KeyEventResult::handled; // debounced
            m_heldAccumulator = 0;
            if (!navigateStep(*arrow)) {
                m_heldKey->onKeyUp();
                return leaveToRoot(*arrow) ? tk::KeyEventResult::handled
                                           : tk::KeyEventResult::ignored;
            }
            return tk::KeyEventResult::handled;
        }
        if (event.logical == kPageUp || event.logical == kPageDown) {
            m_ignoreNextHover = true;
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
        const int old = m_manager->focusedIndex();
        const int target = forward ? m_manager->pageForward() : m_manager->pageBackward();
        if (target == old)
            return;
        m_manager->setFocusedIndex(target);
        m_animator->animateTo(m_manager->computeTargetOffset(target, currentOffset()),
                              AnimationConfig{config().pageAnimationConfig});
        m_selector->animateTo(selectorTarget(target));
        applyState(m_manager->buildState(currentOffset()), true, old);
    }

    void onHeld(ScrollAxisDirection direction, double distance, double& accumulator,
                HeldKeyAccelerator& accelerator)
    {
        if (!m_focusNode->hasPrimaryFocus()) {
            accelerator.onKeyUp();
            return;
        }
        const bool vertical =
            direction == ScrollAxisDirection::up || direction == ScrollAxisDirection::down;
        const double step =
            vertical ? config().estimatedItemSize.height : config().estimatedItemSize.width;
        if (!(step > 0))
            return;
        accumulator += distance;
        while (accumulator >= step) {
            accumulator -= step;
            if (!navigateStep(direction)) {
                accumulator = 0;
                accelerator.onKeyUp();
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

    void jumpFocusTo(int index, double offset)
    {
        const int old = m_manager->focusedIndex();
        m_manager->setFocusedIndex(index);
        const tk::Rect rect = m_manager->computeItemRect(index, offset);
        m_selector->jumpTo({rect.left, rect.top});
        applyState(m_manager->buildState(offset), true, old);
    }

    void onHover(tk::Offset position)
    {
        if (m_ignoreNextHover) {
            m_ignoreNextHover = false;
            return;
        }
        if (m_press)
            return;
        const int index = indexAt(position, currentOffset());
        if (index >= 0 && index != m_manager->focusedIndex())
            jumpFocusTo(index, currentOffset());
    }

    void onTap(tk::Offset position)
    {
        const int index = indexAt(position, currentOffset());
        if (index < 0)
            return;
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
            m_dragRaw = *m_dragRaw - mainOf(event.localPosition - m_press->start) + mainOf(delta);
        }
        *m_dragRaw -= mainOf(delta);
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
        Press press = std::move(*m_press);
        m_press.reset();
        if (!press.dragging) {
            onTap(event.localPosition);
            return;
        }
        m_dragRaw.reset();
        const double offset = currentOffset();
        if (offset < 0 || offset > m_holder->maxOffset) {
            m_animator->snapBackToBounds();
            return;
        }
        const auto estimate = press.tracker.velocityEstimateAt(event.timeStamp);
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
        const double offset = std::clamp(currentOffset() + delta, 0.0, m_holder->maxOffset);
        m_animator->syncOffset(offset);
        focusUnderPointer(event.localPosition, offset);
    }

    void trackpadScroll(tk::Offset position, double delta)
    {
        double raw = m_trackpadRaw.value_or(std::clamp(currentOffset(), 0.0, m_holder->maxOffset));
        raw += delta;
        if (raw < 0 || raw > m_holder->maxOffset) {
            m_trackpadRaw = raw;
            const double offset = rubberBand(raw);
            m_animator->syncOffsetUnclamped(offset);
            applyState(m_manager->buildState(offset), false);
            m_settleTimer = Timer::singleShot(kTrackpadSettle, [this] {
                m_trackpadRaw.reset();
                const double offset = currentOffset();
                if (offset < 0 || offset > m_holder->maxOffset)
                    m_animator->snapBackToBounds();
            });
            return;
        }
        m_trackpadRaw.reset();
        m_settleTimer.cancel();
        const double offset = std::clamp(raw, 0.0, m_holder->maxOffset);
        m_animator->syncOffset(offset);
        focusUnderPointer(position, offset);
    }

    void focusUnderPointer(tk::Offset position, double offset)
    {
        const int index = indexAt(position, offset);
        if (index >= 0 && index != m_manager->focusedIndex()) {
            jumpFocusTo(index, offset);
            return;
        }
        applyState(m_manager->buildState(offset), false);
    }

    void onFocusChange(bool focused)
    {
        if (!focused) {
            m_heldKey->onKeyUp();
            m_heldPageKey->onKeyUp();
        }
        setState();
        if (m_manager->focusedIndex() >= 0 && props().onIndexChanged)
            props().onIndexChanged(m_manager->focusedIndex(), m_focusNode->hasFocus());
    }

    void onAnimatorTick() { applyState(m_manager->buildState(m_holder->offset), false); }

    void onViewportChanged(tk::Size size)
    {
        if (size == m_scrollState.viewportSize)
            return;
        m_manager->updateViewport(size);
        syncHolder();
        double offset = m_scrollState.offset;
        if (m_manager->focusedIndex() >= 0) {
            offset =
                m_manager->computeTargetOffset(m_manager->focusedIndex(), m_scrollState.offset);
            m_animator->syncOffset(offset);
        }
        m_scrollState = m_manager->buildState(offset);
        m_selector->syncOffset(selectorTarget(m_manager->focusedIndex()));
        if (m_render) {
            m_render->setScrollState(m_scrollState);
            m_render->setSelectorPaintOffset(m_selector->current());
        }
    }

    void onItemMeasured(int index, tk::Size size)
    {
        const double correction = m_manager->reportMeasuredSize(index, size);
        syncHolder();
        if (std::abs(correction) < 0.5)
            return;
        m_pendingCorrection += correction;
        if (m_correctionScheduled)
            return;
        m_correctionScheduled = true;
        postFrame([this] {
            m_correctionScheduled = false;
            const double pending = m_pendingCorrection;
            m_pendingCorrection = 0;
            if (std::abs(pending) > 0.5)
                m_animator->correct(pending);
        });
    }

    std::shared_ptr<ScrollStateHolder> m_holder = std::make_shared<ScrollStateHolder>();
    tk::FocusNodePtr m_focusNode;
    ScrollConfigRef m_resolved;
    std::unique_ptr<ScrollItemManager> m_manager;
    std::unique_ptr<ScrollAnimator> m_animator;
    std::unique_ptr<SelectorAnimator> m_selector;
    std::unique_ptr<HeldKeyAccelerator> m_heldKey;
    std::unique_ptr<HeldKeyAccelerator> m_heldPageKey;
    RenderQuorlScroll* m_render = nullptr;
    ScrollState m_scrollState{};
    bool m_nested = false;
    std::shared_ptr<QuorlScrollNesting> m_ownNesting;
    std::weak_ptr<QuorlScrollNesting> m_nesting;
    int m_nestedIndex = -1;
    bool m_shrinkWrapWarned = false;
    bool m_ignoreNextHover = false;
    double m_heldAccumulator = 0;
    double m_heldPageAccumulator = 0;
    bool m_pageKeyDown = false;
    std::optional<Press> m_press;
    std::optional<double> m_dragRaw;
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
TK_DEFINE_VIEW_FACTORY(quorl::QuorlScrollCoordinatorScope)
