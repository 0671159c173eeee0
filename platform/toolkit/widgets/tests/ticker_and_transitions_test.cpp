// Tickers of states under TickerMode and reduced motion, and the transition views.

#include "toolkit/animation/animation_controller.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/platform_settings.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <gtest/gtest.h>

namespace tk {
namespace ticker_and_transitions_test {

using quorl::Value;

// Runs one controller forward from its first build and shows its value as an opacity.
class Spinner final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // With 100 ms, each millisecond of pumped time adds 0.01 to the opacity.
        Duration duration = Duration::fromMilliseconds(100);
    };
    TK_VIEW_CLASS(Spinner)
    explicit Spinner(Props props)
        : StatefulView(props.key)
        , m_props(props)
    {}
    std::unique_ptr<StateBase> createState() const override;
    // Public because SpinnerState reads the duration through view().
    Props m_props;
};

class SpinnerState final : public AnimatedState<Spinner> {
public:
    // The controller must exist before the first build, which hands it to the transition. Starting
    // it here and not in build() keeps a rebuild from starting the animation over.
    void initState() override
    {
        // The state passes itself as the ticker provider, which is how TickerMode and reduced
        // motion get at the controller.
        controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = view().m_props.duration});
        controller->forward();
    }
    ViewPtr build(BuildContext&) override
    {
        return make<FadeTransition>(
            {.opacity = controller, .child = make<SizedBox>({.width = 10, .height = 10})});
    }
    AnimationControllerPtr controller;
};

// Defined after SpinnerState because make_unique needs the complete class.
std::unique_ptr<StateBase> Spinner::createState() const
{
    return std::make_unique<SpinnerState>();
}

// Reads what is really painted and not the controller's value. The static_cast relies on Opacity
// being shown by a RenderOpacity.
double shownOpacity(ViewTester& t)
{
    return static_cast<RenderOpacity*>(t.renderBox(Finder::byType<Opacity>()))->opacity();
}

TEST(TickerMode, DisabledModeHoldsAnimationsAndResumesThem)
{
    ViewTester t;
    auto page = [](bool enabled) {
        return make<TickerMode>({.enabled = enabled, .child = make<Spinner>({})});
    };
    // This frame starts the animation, so the next 20 ms are 20 of 100 and show 0.2.
    t.pumpView(page(true));
    t.pump(Duration::fromMilliseconds(20));
    EXPECT_DOUBLE_EQ(shownOpacity(t), 0.2);
    // The tree keeps its shape, so the Spinner keeps its state and its controller; only the mode
    // changes.
    t.pumpView(page(false));
    EXPECT_FALSE(t.pump(Duration::fromMilliseconds(30)));
    EXPECT_DOUBLE_EQ(shownOpacity(t), 0.2);
    // Resumed, the ticker reports the time that passed meanwhile.
    t.pumpView(page(true));
    t.pump(Duration::fromMilliseconds(10));
    // 20 ms before the hold, 30 ms during it and 10 ms after make 60 of 100.
    EXPECT_DOUBLE_EQ(shownOpacity(t), 0.6);
}

TEST(TickerMode, NestedModesAndTheNotifier)
{
    ViewTester t;
    bool inner = true;
    quorl::ValueNotifier<bool>* notifier = nullptr;
    // The inner mode is enabled throughout, so a false seen by the builder can only come from the
    // outer one.
    auto page = [&](bool outerEnabled) {
        return make<TickerMode>(
            {.enabled = outerEnabled,
             .child = make<TickerMode>(
                 {.enabled = true, .child = make<Builder>({.builder = [&](BuildContext& c) {
                                       inner = TickerMode::of(c);
                                       notifier = TickerMode::notifierOf(c);
                                       return make<SizedBox>({});
                                   }})})});
    };
    t.pumpView(page(true));
    EXPECT_TRUE(inner);
    // The pointer is null until the builder runs, so this also proves that it ran.
    ASSERT_TRUE(notifier);
    std::vector<bool> heard;
    auto sub = notifier->addListener([&] { heard.push_back(notifier->value()); });
    t.pumpView(page(false));
    EXPECT_FALSE(inner);
    // Exactly one entry: the change of the outer mode notifies once, and the listener already
    // reads the new value.
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

TEST(TickerProviderState, ReducedMotionShortensTheStatesAnimations)
{
    ViewTester t;
    PlatformSettings settings;
    settings.reducedMotion = true;
    // Set before the first pump, so the setting is in force when the state creates and starts its
    // controller.
    t.binding().setPlatformSettings(settings);
    t.pumpView(
        make<MediaQueryFromView>({.child = make<Spinner>({.duration = Duration::fromSeconds(1)})}));
    t.pump(Duration::fromMilliseconds(25));
    // 5 % of 1000 ms leaves 50 ms, of which 25 have passed.
    EXPECT_DOUBLE_EQ(shownOpacity(t), 0.5); // 1 s at 5 %
}

TEST(Transitions, FixedValuesApplyToTheChild)
{
    ViewTester t({.size = {100, 100}});
    // An animation that stands still at `v`, so each transition can be checked without pumping
    // time.
    auto fixed = [](double v) { return std::make_shared<AlwaysStoppedAnimation>(v); };
    const auto probeKey = valueKey(Value(QStringLiteral("probe")));
    auto probe = [&] { return make<SizedBox>({.key = probeKey, .width = 20, .height = 10}); };

    t.pumpView(make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<SlideTransition>(
                                {.position = fixed(1), .end = Offset{0.5, 2}, .child = probe()})}));
    // The slide offset counts in sizes of the child: 0.5 of the width 20 is 10 and 2 times the
    // height 10 is 20, so the box runs from (10, 20) to (30, 30).
    EXPECT_EQ(t.globalRect(Finder::byKey(probeKey)), Rect::fromLTRB(10, 20, 30, 30));

    t.pumpView(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<ScaleTransition>({.scale = fixed(2), .child = probe()})}));
    // Scaling keeps the centre (10, 5) in place: 40 by 20 around it reaches from (-10, -5) to (30,
    // 15).
    EXPECT_EQ(t.globalRect(Finder::byKey(probeKey)), Rect::fromLTRB(-10, -5, 30, 15));

    t.pumpView(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<RotationTransition>({.turns = fixed(0.25), .child = probe()})}));
    // A quarter turn about the centre (10, 5) swaps the sides: 10 by 20 around it starts at (5,
    // -5). The rotation goes through sines and cosines, hence the tolerances.
    const Rect turned = t.globalRect(Finder::byKey(probeKey));
    EXPECT_NEAR(turned.left, 5, 1e-9);
    EXPECT_NEAR(turned.top, -5, 1e-9);
    EXPECT_NEAR(turned.width(), 10, 1e-9);
    EXPECT_NEAR(turned.height(), 20, 1e-9);

    t.pumpView(make<FadeTransition>({.opacity = fixed(0.3), .child = probe()}));
    EXPECT_DOUBLE_EQ(shownOpacity(t), 0.3);
}

} // namespace ticker_and_transitions_test
} // namespace tk
