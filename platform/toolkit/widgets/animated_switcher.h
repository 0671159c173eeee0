#pragma once

// Views that swap one child for another with a transition.
//
// AnimatedSwitcher: when its child is replaced by one that cannot update it (another class or
// key), the new child comes in through `transitionBuilder` (a fade by default) over `duration`
// while the old one goes out the same way in reverse (`reverseDuration` when given), both in a
// centred stack. A child that can update the current one just updates it.
//
// AnimatedCrossFade: shows `firstChild` or `secondChild` and fades between them, the first
// through `firstCurve`, the second through `secondCurve`, while its size moves from one child's
// to the other's through `sizeCurve`. The hidden child stays built but takes no pointers and its
// animations stand still.
//
// KeyedSubtree gives a child a key without changing it.

#include "toolkit/animation/animation.h"
#include "toolkit/foundation/alignment.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

using quorl::Duration;

class KeyedSubtree final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(KeyedSubtree)
    TK_VIEW_FACTORY(KeyedSubtree)
    explicit KeyedSubtree(Props props)
        : StatelessView(props.key)
        , m_child(std::move(props.child))
    {}
    ViewPtr build(BuildContext&) const override { return m_child; }

private:
    ViewPtr m_child;
};

class AnimatedSwitcher final : public StatefulView {
public:
    using TransitionBuilder = std::function<ViewPtr(const ViewPtr& child, const AnimationPtr&)>;
    using LayoutBuilder =
        std::function<ViewPtr(const ViewPtr& current, const std::vector<ViewPtr>& previous)>;

    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        Duration duration = Duration::fromMilliseconds(300);
        std::optional<Duration> reverseDuration{};
        CurvePtr switchInCurve{};
        CurvePtr switchOutCurve{};
        // A fade when absent.
        TransitionBuilder transitionBuilder{};
        // A stack centring the previous children under the current one when absent.
        LayoutBuilder layoutBuilder{};
    };
    TK_VIEW_CLASS(AnimatedSwitcher)
    TK_VIEW_FACTORY(AnimatedSwitcher)
    explicit AnimatedSwitcher(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    static ViewPtr defaultTransition(const ViewPtr& child, const AnimationPtr& animation);
    static ViewPtr defaultLayout(const ViewPtr& current, const std::vector<ViewPtr>& previous);

private:
    Props m_props;
};

enum class CrossFadeState { showFirst, showSecond };

class AnimatedCrossFade final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr firstChild{};
        ViewPtr secondChild{};
        CrossFadeState crossFadeState = CrossFadeState::showFirst;
        Duration duration = Duration::fromMilliseconds(300);
        std::optional<Duration> reverseDuration{};
        CurvePtr firstCurve{};
        CurvePtr secondCurve{};
        CurvePtr sizeCurve{};
        Alignment alignment = Alignment::topCenter();
    };
    TK_VIEW_CLASS(AnimatedCrossFade)
    TK_VIEW_FACTORY(AnimatedCrossFade)
    explicit AnimatedCrossFade(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// Animates its own size towards its child's size whenever the child's size changes; the child is
// aligned within and clipped while it overflows.
class AnimatedSize final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        Alignment alignment = Alignment::center();
        CurvePtr curve{};
        Duration duration = Duration::fromMilliseconds(300);
        std::optional<Duration> reverseDuration{};
        bool clip = true;
    };
    TK_VIEW_CLASS(AnimatedSize)
    TK_VIEW_FACTORY(AnimatedSize)
    explicit AnimatedSize(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
