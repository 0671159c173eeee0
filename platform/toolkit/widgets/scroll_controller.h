#pragma once

// ScrollController: the handle code keeps to read and move the positions of the scrollables it
// is given to. It knows how many positions use it (a page controller of tab views, a "ScrollData"
// observer that follows the one view below it), and notifies its listeners whenever any of
// them moves.
//
// PrimaryScrollController offers a controller to the scroll views below it. A view that asks
// (primary: true) takes it; a view that says nothing takes it only on the platforms the scope
// names (by default the mobile ones, so never on the desktop).
//
// Controllers are owned by whoever made them (a state). A scrollable detaches when disposed; a
// controller destroyed before its scrollables is let go of without being reached. Engine thread
// only.

#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/scroll_position.h"

#include "async/lifetime.h"
#include "async/notifier.h"

#include <set>
#include <vector>

namespace tk {

enum class TargetPlatform { android, fuchsia, iOS, linux, macOS, windows };

// The platform this build runs on.
[[nodiscard]] TargetPlatform currentTargetPlatform();

class ScrollController : public quorl::ChangeNotifier {
public:
    explicit ScrollController(double initialScrollOffset = 0);
    ~ScrollController() override;

    double initialScrollOffset() const { return m_initialScrollOffset; }
    // Where a new position starts once its viewport's extent is known (page controllers start
    // on a page).
    virtual double initialPixelsFor(double viewportDimension) const
    {
        (void)viewportDimension;
        return m_initialScrollOffset;
    }
    const std::vector<ScrollPosition*>& positions() const { return m_positions; }
    bool hasClients() const { return !m_positions.empty(); }
    // The one position; null when none or several use this controller.
    ScrollPosition* position() const
    {
        return m_positions.size() == 1 ? m_positions.front() : nullptr;
    }
    // The pixels of the one position (the initial offset without one).
    double offset() const;
    // Moves every attached position.
    void jumpTo(double value);
    void animateTo(double value, Duration duration, CurvePtr curve);

    // Scrollables attach their positions while they use this controller.
    void attach(ScrollPosition& position);
    void detach(ScrollPosition& position);
    // Whether this controller still exists: a scrollable whose owner destroyed the controller
    // first (members declared in the other order) must not reach it.
    quorl::LifetimeWatch lifetime() const { return m_lifetime.watch(); }

private:
    double m_initialScrollOffset;
    std::vector<ScrollPosition*> m_positions;
    std::vector<quorl::Subscription> m_subscriptions;
    quorl::LifetimeToken m_lifetime;
};

class PrimaryScrollController final : public InheritedView {
public:
    static std::set<TargetPlatform> mobilePlatforms()
    {
        return {TargetPlatform::android, TargetPlatform::iOS, TargetPlatform::fuchsia};
    }
    struct Props {
        KeyPtr key{};
        ScrollController* controller = nullptr;
        // Where scroll views that do not say whether they are primary take the controller.
        std::set<TargetPlatform> automaticallyInheritForPlatforms = mobilePlatforms();
        ViewPtr child{};
    };
    TK_VIEW_CLASS(PrimaryScrollController)
    TK_VIEW_FACTORY(PrimaryScrollController)
    explicit PrimaryScrollController(Props props)
        : InheritedView(props.key, props.child)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool updateShouldNotify(const InheritedView& old) const override
    {
        return static_cast<const PrimaryScrollController&>(old).m_props.controller !=
               m_props.controller;
    }

    // The controller offered above `context` (null when none), with a dependency.
    static ScrollController* of(BuildContext& context);
    // Whether a scroll view that does not say whether it is primary takes the controller here.
    static bool shouldInherit(BuildContext& context);

private:
    Props m_props;
};

} // namespace tk
