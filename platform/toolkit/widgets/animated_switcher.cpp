/*
 * Animates a view's change of child or of size in three ways. The switcher gives each child its
 * own controller and keeps replaced children until their exit has run. The animated size box
 * drives a controller from layout: a new child size starts it, and its ticks ask for layout again
 * until the size is reached. The cross fade keeps both children in the tree, fades them in
 * opposite directions from one controller, and puts them inside an animated size so that the room
 * changes along with them.
 */
#include "toolkit/widgets/animated_switcher.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <algorithm>

namespace tk {

// AnimatedSwitcher ------------------------------------------------------------------------------

namespace {

// Holds at most one current entry and any number of outgoing ones, since children can be replaced
// faster than they fade out. An entry moves from current to outgoing and never back: a child that
// returns gets a new entry.
class AnimatedSwitcherState final : public AnimatedState<AnimatedSwitcher> {
public:
    void initState() override
    {
        // The first child is shown in full at once, as there is nothing to switch from.
        if (view().props().child)
            addEntry(view().props().child, /*animate=*/false);
    }

    void didUpdateView(const View&) override
    {
        const ViewPtr& child = view().props().child;
        const bool hasOld = m_current != nullptr;
        // A switch happens when a child appears, disappears or can't update the one before it.
        // Going from a child to none only starts an exit; going from none to a child only starts
        // an entrance.
        if (hasOld != bool(child) || (child && !canUpdate(*m_current->child, *child))) {
            if (m_current) {
                m_current->controller->reverse();
                m_outgoing.push_back(std::move(m_current));
            }
            if (child)
                addEntry(child, /*animate=*/true);
        } else if (m_current && child) {
            // The new child can update the old one, so it takes its place in the same entry. The
            // id and animation stay as they are, so the child keeps its state and a running
            // entrance goes on.
            m_current->child = child;
            m_current->transition = transitionFor(*m_current);
        }
    }

    ViewPtr build(BuildContext&) override
    {
        // Entries that finished going out leave here, outside their controller's callbacks.
        std::erase_if(m_outgoing, [](const std::unique_ptr<Entry>& e) { return e->gone; });
        // Entries are appended as they are replaced, so this list runs from the oldest to the
        // newest. Each uses the transition it last had as the current child.
        std::vector<ViewPtr> previous;
        for (const auto& entry : m_outgoing)
            previous.push_back(entry->transition);
        const ViewPtr current = m_current ? m_current->transition : nullptr;
        const auto& layout = view().props().layoutBuilder;
        return layout ? layout(current, previous)
                      : AnimatedSwitcher::defaultLayout(current, previous);
    }

private:
    // Allocated on its own and held by pointer, so the address the status listener keeps stays
    // valid when the entry moves to the outgoing list.
    struct Entry {
        std::int64_t id = 0;
        ViewPtr child;
        AnimationControllerPtr controller;
        AnimationPtr animation;
        ViewPtr transition;
        quorl::Subscription status;
        // Set by the status listener and read by the next build, which drops the entry.
        bool gone = false;
    };

    // Any current entry must have been moved to the outgoing list before this call, because the
    // assignment at the end would destroy it. Durations and curves are read here once, so an entry
    // keeps them even if the view's properties change later.
    void addEntry(const ViewPtr& child, bool animate)
    {
        const auto& p = view().props();
        auto entry = std::make_unique<Entry>();
        entry->id = m_nextId++;
        entry->child = child;
        entry->controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = p.duration,
                                                .reverseDuration = p.reverseDuration});
        entry->animation =
            std::make_shared<CurvedAnimation>(entry->controller, p.switchInCurve, p.switchOutCurve);
        Entry* raw = entry.get();
        // Being dismissed means the end only for an entry that has been replaced. The listener
        // just marks it and asks for a build, since erasing it here would destroy the controller
        // that is calling.
        entry->status = entry->controller->addStatusListener([this, raw](AnimationStatus s) {
            if (s == AnimationStatus::dismissed && raw != m_current.get()) {
                raw->gone = true;
                setState();
            }
        });
        entry->transition = transitionFor(*entry);
        if (animate)
            entry->controller->forward();
        else
            entry->controller->setValue(1.0);
        m_current = std::move(entry);
    }

    ViewPtr transitionFor(const Entry& entry) const
    {
        const auto& builder = view().props().transitionBuilder;
        ViewPtr transition =
            builder ? builder(entry.child, entry.animation)
                    : AnimatedSwitcher::defaultTransition(entry.child, entry.animation);
        // The key comes from the entry, not the child. If a child is replaced and then comes back
        // during its own exit, its entries have ids 1 and 3, so both can stand side by side in the
        // layout without clashing.
        return make<KeyedSubtree>(
            {.key = valueKey(quorl::Value(entry.id)), .child = std::move(transition)});
    }

    std::unique_ptr<Entry> m_current;
    std::vector<std::unique_ptr<Entry>> m_outgoing;
    std::int64_t m_nextId = 1;
};

} // namespace

std::unique_ptr<StateBase> AnimatedSwitcher::createState() const
{
    return std::make_unique<AnimatedSwitcherState>();
}

ViewPtr AnimatedSwitcher::defaultTransition(const ViewPtr& child, const AnimationPtr& animation)
{
    // The same animation serves both ways: it runs forward to fade the child in and in reverse to
    // fade it out.
    return make<FadeTransition>({.opacity = animation, .child = child});
}

ViewPtr AnimatedSwitcher::defaultLayout(const ViewPtr& current,
                                        const std::vector<ViewPtr>& previous)
{
    // The current child goes last, which puts it on top of those still fading out.
    std::vector<ViewPtr> children = previous;
    if (current)
        children.push_back(current);
    return make<Stack>({.alignment = Alignment::center(), .children = std::move(children)});
}

// AnimatedSize ----------------------------------------------------------------------------------

namespace {

// Lays out its child at the size the child wants and gives itself a size on the way there. The
// controller's value picks the point between two remembered sizes, m_begin and m_end, and each
// tick outside layout asks for another layout.
class RenderAnimatedSize final : public RenderAligningShiftedBox {
public:
    explicit RenderAnimatedSize(TickerProvider& provider)
        : m_controller(std::make_shared<AnimationController>(
              provider, AnimationController::Options{.behavior = AnimationBehavior::preserve}))
        , m_curved(std::make_shared<CurvedAnimation>(m_controller, nullptr))
    {
        // Starting the controller inside performLayout can call this listener at once. The flag
        // keeps the box from marking itself for layout in the middle of its own layout.
        m_tick = m_controller->addListener([this] {
            if (!m_inLayout)
                markNeedsLayout();
        });
    }
    // Ends the ticking before the members the listener uses are destroyed.
    ~RenderAnimatedSize() override { m_controller->stop(); }

    void setDuration(Duration duration, std::optional<Duration> reverse)
    {
        m_controller->setDuration(duration);
        m_controller->setReverseDuration(reverse);
    }
    void setCurve(CurvePtr curve)
    {
        if (curve == m_curve)
            return;
        // The new curve is put over the same controller, so a running change keeps its progress
        // and follows the new curve from the next layout on.
        m_curve = std::move(curve);
        m_curved = std::make_shared<CurvedAnimation>(m_controller, m_curve);
    }
    void setClip(bool clip)
    {
        if (clip == m_clip)
            return;
        m_clip = clip;
        // Clipping changes no sizes, so painting again is enough.
        markNeedsPaint();
    }

    QString typeName() const override { return QStringLiteral("RenderAnimatedSize"); }

    void paint(PaintingContext& context, Offset offset) override
    {
        // Without an overflow there is nothing to cut off, so the clip is skipped. The flag dates
        // from the last layout that had a child.
        if (m_clip && m_overflows) {
            context.pushClipRect(
                offset, Rect::fromOffsetAndSize({}, size()), Clip::hardEdge,
                [this](PaintingContext& c, Offset o) { RenderAligningShiftedBox::paint(c, o); });
            return;
        }
        RenderAligningShiftedBox::paint(context, offset);
    }

protected:
    void performLayout() override
    {
        const BoxConstraints& c = constraints();
        RenderBox* box = child();
        if (!box) {
            setSize(c.smallest());
            return;
        }
        m_inLayout = true;
        // The loosened constraints let the child choose a size below the minimum this box must
        // keep. Its size is read right after, hence the Yes.
        box->layout(c.loosen(), ParentUsesSize::Yes);
        const Size childSize = box->size();
        // The first size is taken as it is, so the box doesn't grow from nothing when it first
        // appears.
        if (!m_begin) {
            m_begin = m_end = childSize;
        } else if (!(childSize == *m_end)) {
            // From what is shown now to the child's new size.
            m_begin = shownSize();
            m_end = childSize;
            m_controller->forward(0.0);
        }
        m_inLayout = false;
        // The parent's constraints still apply, so the box can differ from the size the animation
        // asks for.
        setSize(c.constrain(shownSize()));
        // Follows setSize because the alignment depends on the box's own size.
        alignChild();
        // A growing child is already at its full size: 200 wide in a box showing 150 overflows. A
        // shrinking one, 50 wide in the same box, does not.
        m_overflows = childSize.width > size().width || childSize.height > size().height;
    }

private:
    Size shownSize() const
    {
        if (!m_begin)
            return {};
        // At rest the target is returned as it is, so the final size doesn't depend on the curve's
        // last value.
        return m_controller->isAnimating() ? lerp(*m_begin, *m_end, m_curved->value()) : *m_end;
    }

    AnimationControllerPtr m_controller;
    CurvePtr m_curve;
    std::shared_ptr<CurvedAnimation> m_curved;
    quorl::Subscription m_tick;
    std::optional<Size> m_begin, m_end;
    bool m_inLayout = false;
    bool m_clip = true;
    bool m_overflows = false;
};

// Carries the properties of AnimatedSize to the render object, together with the ticker provider
// that its controller needs.
class AnimatedSizeBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        // Must be set, since createRenderObject dereferences it, and must outlive the render
        // object. It is read only on creation: an update doesn't pass a new one on.
        TickerProvider* provider = nullptr;
        AnimatedSize::Props size{};
    };
    TK_VIEW_CLASS(AnimatedSizeBox)
    explicit AnimatedSizeBox(Props props)
        : SingleChildRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.size.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        auto box = std::make_unique<RenderAnimatedSize>(*m_props.provider);
        // Creation uses the same setters as an update, so a new property needs only one place.
        updateRenderObject(context, *box);
        return box;
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        auto& box = renderObjectAs<RenderAnimatedSize>(object);
        box.setAlignment(m_props.size.alignment);
        box.setDuration(m_props.size.duration, m_props.size.reverseDuration);
        box.setCurve(m_props.size.curve);
        box.setClip(m_props.size.clip);
    }

private:
    Props m_props;
};

// Exists to be the ticker provider for the render object's controller; the animation itself lives
// there.
class AnimatedSizeState final : public AnimatedState<AnimatedSize> {
public:
    ViewPtr build(BuildContext&) override
    {
        return make<AnimatedSizeBox>({.provider = this, .size = view().props()});
    }
};

} // namespace

std::unique_ptr<StateBase> AnimatedSize::createState() const
{
    return std::make_unique<AnimatedSizeState>();
}

// AnimatedCrossFade -----------------------------------------------------------------------------

namespace {

// One controller stands for the whole state: 0 shows the first child, 1 the second, and values
// between are the cross fade. Its status decides which child lies on top.
class AnimatedCrossFadeState final : public AnimatedState<AnimatedCrossFade> {
public:
    void initState() override
    {
        const auto& p = view().props();
        m_controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = p.duration,
                                                .reverseDuration = p.reverseDuration});
        // Jumps to the end without a fade. It comes before the status listener is added, so it
        // can't ask for a rebuild during initState.
        if (p.crossFadeState == CrossFadeState::showSecond)
            m_controller->setValue(1.0);
        makeAnimations();
        // Which child is on top and whether the hidden one's tickers run both depend on the
        // status, so a change of it needs a build.
        m_status = m_controller->addStatusListener([this](AnimationStatus) { setState(); });
    }

    void didUpdateView(const View& oldView) override
    {
        const auto& p = view().props();
        const auto& old = static_cast<const AnimatedCrossFade&>(oldView).props();
        m_controller->setDuration(p.duration);
        m_controller->setReverseDuration(p.reverseDuration);
        // New animation objects are made only for changed curves. They sit on the same controller,
        // so a running fade keeps its progress.
        if (p.firstCurve != old.firstCurve || p.secondCurve != old.secondCurve)
            makeAnimations();
        if (p.crossFadeState != old.crossFadeState) {
            if (p.crossFadeState == CrossFadeState::showSecond)
                m_controller->forward();
            else
                m_controller->reverse();
        }
    }

    void dispose() override
    {
        // Cancelled before the stop, so that a status change from stopping can't call setState on
        // a state being disposed.
        m_status.cancel();
        m_controller->stop();
    }

    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        static const KeyPtr firstKey = valueKey(quorl::Value(QStringLiteral("first")));
        static const KeyPtr secondKey = valueKey(quorl::Value(QStringLiteral("second")));
        const AnimationStatus status = m_controller->status();
        // The child being faded to counts as shown from the start of the change, not from its end:
        // in reverse the first child is already on top while it is still fading in.
        const bool showFirst =
            status == AnimationStatus::dismissed || status == AnimationStatus::reverse;
        // The hidden child's tickers keep running until the fade is over, so its own animations
        // don't freeze while it can still be seen.
        const bool transitioning = m_controller->isAnimating();

        auto faded = [](const ViewPtr& child, const AnimationPtr& opacity) {
            // A missing child becomes an empty box, so both places in the stack are filled.
            return make<FadeTransition>(
                {.opacity = opacity, .child = child ? child : SizedBox::shrink()});
        };
        const ViewPtr first = faded(p.firstChild, m_firstOpacity);
        const ViewPtr second = faded(p.secondChild, m_secondOpacity);
        const ViewPtr top = showFirst ? first : second;
        const ViewPtr bottom = showFirst ? second : first;
        // The keys belong to the children, not to the places. When top and bottom swap, each child
        // is matched by its key and keeps its state.
        const KeyPtr& topKey = showFirst ? firstKey : secondKey;
        const KeyPtr& bottomKey = showFirst ? secondKey : firstKey;

        // The hidden child lies under the shown one, at its size, untouchable and still.
        const ViewPtr stack = make<Stack>(
            {.clipBehavior = Clip::none,
             .children = {
                 make<Positioned>({.key = bottomKey,
                                   .left = 0.0,
                                   .top = 0.0,
                                   .right = 0.0,
                                   .bottom = 0.0,
                                   .child = make<IgnorePointer>(
                                       {.child = make<TickerMode>(
                                            {.enabled = transitioning, .child = bottom})})}),
                 make<Positioned>({.key = topKey,
                                   .child = make<TickerMode>({.enabled = true, .child = top})})}});
        // The stack takes its size from the top child, so a swap changes that size in one step.
        // AnimatedSize spreads the step over the fade's durations, and the outer clip cuts off
        // what reaches past the box meanwhile, as the stack itself doesn't clip.
        return make<ClipRect>(
            {.child = make<AnimatedSize>({.child = stack,
                                          .alignment = p.alignment,
                                          .curve = p.sizeCurve,
                                          .duration = p.duration,
                                          .reverseDuration = p.reverseDuration})});
    }

private:
    // Reads the controller and the curves, so the controller must exist first. With linear curves
    // and the controller at 0.25, the second child has opacity 0.25 and the first 0.75.
    void makeAnimations()
    {
        const auto& p = view().props();
        m_firstOpacity = std::make_shared<ReverseAnimation>(
            std::make_shared<CurvedAnimation>(m_controller, p.firstCurve));
        m_secondOpacity = std::make_shared<CurvedAnimation>(m_controller, p.secondCurve);
    }

    AnimationControllerPtr m_controller;
    AnimationPtr m_firstOpacity;
    AnimationPtr m_secondOpacity;
    quorl::Subscription m_status;
};

} // namespace

std::unique_ptr<StateBase> AnimatedCrossFade::createState() const
{
    return std::make_unique<AnimatedCrossFadeState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::KeyedSubtree)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedSwitcher)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedCrossFade)
TK_DEFINE_VIEW_FACTORY(tk::AnimatedSize)
