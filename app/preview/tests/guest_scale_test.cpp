// The design width the host sets and the scene clock, as the guest's content meets them.

#include "preview/testing/guest_driver.h"

#include "preview/tests/guest_project.h"

#include "shell/design_scale_scope.h"

#include "engine/engine_context.h"

#include "toolkit/hosts/engine_connection.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Scaling divides the lengths and multiplies the pixel ratio by the same factor, so the window
// keeps its physical size: 800 x 2 before and 400 x 4 after are both 1600 pixels. The three insets
// start from different values, so one copied into another's place would show.
TEST(DesignScale, MetricsInDesignUnits)
{
    const tk::MediaQueryData window{.size = {800, 600},
                                    .devicePixelRatio = 2,
                                    .padding = tk::EdgeInsets::all(10),
                                    .viewInsets = tk::EdgeInsets::only(0, 0, 0, 40),
                                    .viewPadding = tk::EdgeInsets::all(20)};
    const tk::MediaQueryData scaled = scaleViewMediaQueryData(window, 2);
    EXPECT_EQ(scaled.size, (tk::Size{400, 300}));
    EXPECT_EQ(scaled.devicePixelRatio, 4);
    EXPECT_EQ(scaled.padding, tk::EdgeInsets::all(5));
    EXPECT_EQ(scaled.viewInsets, tk::EdgeInsets::only(0, 0, 0, 20));
    EXPECT_EQ(scaled.viewPadding, tk::EdgeInsets::all(10));
    EXPECT_EQ(scaleViewMediaQueryData(window, 0), window) << "no scale leaves the metrics alone";
}

TEST(DesignScale, APointerArrivesInDesignUnits)
{
    tk::ViewTester tester;
    // Empty until the listener runs, which tells a tap that never arrived from one at the origin.
    std::optional<tk::Offset> seen;
    tester.pumpView(tk::make<tk::MediaQuery>(
        {.data = {.size = {800, 600}, .devicePixelRatio = 2},
         .child =
             tk::make<DesignScaleScope>({.designWidth = 400.0,
                                         .child = tk::make<tk::Listener>(
                                             {.callbacks = {.onPointerDown =
                                                                [&](const tk::PointerEvent& event) {
                                                                    seen = event.localPosition;
                                                                }},
                                              .behavior = tk::HitTestBehavior::opaque,
                                              .child = tk::SizedBox::expand()})})}));
    // A design width of 400 in a window 800 wide gives 800 / 400 = 2. The scale is read here
    // without naming the scope or the tester.
    EXPECT_EQ(currentDesignScale(), 2.0);
    // Physical x 800 of a window 1600 pixels wide at ratio 2 is logical x 400.
    tester.tapAt({400, 100});
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(seen->dx, 200);
    // The height follows the scale of the width: 100 / 2 = 50.
    EXPECT_DOUBLE_EQ(seen->dy, 50);
}

TEST(DesignScale, TheHostsWidthScalesTheContentAndZeroRemovesIt)
{
    GuestDriver guest({.size = {800, 600}, .devicePixelRatio = 2});
    guest.send(u"updateContent"_qs, guestArguments({{u"quorl"_qs, u"Text 'Scaled'\n"_qs}}));
    guest.settle();
    // Starting without a scale ties the 2.0 below to the message.
    ASSERT_FALSE(currentDesignScale());

    guest.send(u"setEnvironment"_qs, guestArguments({{u"width"_qs, 400}}));
    guest.settle();
    EXPECT_EQ(currentDesignScale(), 2.0);
    // Counted after settling, so the frames of the first change are already in the number.
    const int frames = guest.framesDrawn();
    // The width was an integer before and is a double now; the two must count as the same value.
    guest.send(u"setEnvironment"_qs, guestArguments({{u"width"_qs, 400.0}}));
    guest.settle();
    EXPECT_EQ(guest.framesDrawn(), frames) << "the same width again changes nothing";

    for (const Value& none : {Value(0), Value(-5), Value(std::nan("")), Value()}) {
        // The width is set anew in each round, so the scale has to go from 2 to none. Without
        // this, the rounds after the first would pass with no scale to remove.
        guest.send(u"setEnvironment"_qs, guestArguments({{u"width"_qs, 400}}));
        guest.settle();
        guest.send(u"setEnvironment"_qs, guestArguments({{u"width"_qs, none}}));
        guest.settle();
        EXPECT_FALSE(currentDesignScale());
    }
}

// A guest on its own, as "quorl --preview PAGE" starts it, has no host to tell it the width: it
// takes the project's; the host's word, once given, wins, also for the documents after.
TEST(DesignScale, AGuestOnItsOwnTakesTheProjectsDesignWidthUntilTheHostSetsOne)
{
    // Declared before the guests, so the folder outlives them: locals are destroyed in reverse
    // order.
    const GuestProject project;
    // Replaces the manifest that the constructor of GuestProject wrote, which has no design width.
    project.write(u"project.json"_qs, u"{\"name\": \"Wide\", \"designWidth\": 400}"_qs);
    const QString entry = project.write(u"quorl/main.quorl"_qs, u"Text 'Scaled'\n"_qs);
    GuestDriver guest({.arguments = {u"--preview"_qs, entry}, .size = {800, 600}});
    guest.settle();
    ASSERT_TRUE(guest.shows(u"Scaled"_qs));
    EXPECT_EQ(currentDesignScale(), 2.0);

    // A width of 0 is still an answer from the host, unlike never having sent one, so the
    // project's 400 must not come back.
    guest.send(u"setEnvironment"_qs, guestArguments({{u"width"_qs, 0}}));
    guest.settle();
    EXPECT_FALSE(currentDesignScale()) << "the host's none wins over the project's width";
    // The same page is opened again while its project still asks for 400, so falling back to the
    // project would show as a scale of 2.
    guest.send(u"openDocument"_qs, guestArguments({{u"path"_qs, entry}}));
    guest.settle();
    EXPECT_FALSE(currentDesignScale()) << "and stays with the next document";

    // A manifest that is not an object, or one without a width: no scaling.
    for (const QString& manifest : {u"[1, 2]"_qs, u"{\"name\": \"Plain\"}"_qs}) {
        // Written before the guest is made, as the manifest has to be in place when the guest
        // opens the page. Each round takes a fresh guest because the one above already has its
        // width from the host.
        project.write(u"project.json"_qs, manifest);
        GuestDriver plain({.arguments = {u"--preview"_qs, entry}, .size = {800, 600}});
        plain.settle();
        EXPECT_TRUE(plain.shows(u"Scaled"_qs));
        EXPECT_FALSE(currentDesignScale()) << manifest.toStdString();
    }
}

TEST(SceneClock, PinsEveryFrameUntilClearedAndClearingForcesNone)
{
    GuestDriver guest({});
    tk::Binding& binding = guest.host().binding();
    tk::Scheduler& scheduler = binding.scheduler();
    guest.settle();
    // The guest must be idle here, or a frame still pending would satisfy the next check without
    // the scene clock.
    ASSERT_FALSE(guest.host().frameRequested());

    binding.setSceneClock(Duration::fromSeconds(2));
    EXPECT_TRUE(guest.host().frameRequested()) << "a new scene time forces a frame";
    guest.settle();
    EXPECT_EQ(scheduler.currentFrameTimeStamp(), Duration::fromSeconds(2));
    // Host time moves on by half a second, and the forced frame gives the scheduler a new time
    // stamp to take. It must remain at 2 s rather than follow the host.
    guest.advanceMillis(500);
    scheduler.scheduleForcedFrame();
    guest.settle();
    EXPECT_EQ(scheduler.currentFrameTimeStamp(), Duration::fromSeconds(2));

    binding.setSceneClock(std::nullopt);
    // Checked before any settling, which could draw a requested frame and hide the request.
    EXPECT_FALSE(guest.host().frameRequested());
    EXPECT_FALSE(binding.sceneClock());
}

} // namespace
} // namespace quorl
