/*
 * Exercises the guest engine, its bridge and the router between them against a fake plug-in, so
 * that a test sees both the calls sent out and the effect of the calls that come in. Outgoing
 * calls follow one path: a reply is set by method name, the task runs to its end on the fake
 * clock, and the recorded arguments are read back. Incoming calls name an engine handle, and the
 * bridge made for that handle passes them to its engine or to its event listeners. Tests that
 * count events flush the clock before they look.
 */
#include "fake_guest_plugin.h"
#include "guest_view_test_support.h"

#include "guest_view/bridge_router.h"
#include "guest_view/guest_view_bridge.h"
#include "guest_view/guest_view_channel.h"
#include "guest_view/guest_view_engine.h"

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::fieldOf;
using testing::finishNow;
using testing::jsonOf;
using testing::mapOf;

class GuestViewEngineTest : public ::testing::Test {
protected:
    // Sets the reply before the task starts, because finishNow runs only what is due and lets no
    // time pass. The one entry argument is fixed, and the first test reads it back as "entryArgs".
    Result<std::shared_ptr<GuestViewEngine>> create(Value reply)
    {
        plugin.answer(u"createEngine"_qs, MethodResponse::success(std::move(reply)));
        return finishNow(tester.clock(), GuestViewEngine::create({{u"--preview"_qs}}));
    }

    // Declared before the plug-in, so the tester exists when the plug-in is made and is still
    // there when the plug-in goes.
    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
};

TEST_F(GuestViewEngineTest, CreateSendsTheFirstSizeAndReadsTheReplyLeniently)
{
    auto made = create(mapOf({{u"engineHandle"_qs, 7}, {u"textureId"_qs, 3}}));
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)->handle(), 7);
    EXPECT_EQ((*made)->textureId(), 3);
    EXPECT_EQ((*made)->viewId(), std::nullopt);
    EXPECT_FALSE((*made)->nativeChild()) << "no \"nativeChild\" reads as false";

    // No view has been pumped, so 800 x 600 at ratio 1 is what goes out before any layout has
    // given the guest a rectangle.
    const Value sent = plugin.argumentsOf(u"createEngine"_qs).at(0);
    EXPECT_EQ(jsonOf(fieldOf(sent, u"entryArgs"_qs)), u"[\"--preview\"]"_qs);
    EXPECT_EQ(fieldOf(sent, u"width"_qs), Value(800.0));
    EXPECT_EQ(fieldOf(sent, u"height"_qs), Value(600.0));
    EXPECT_EQ(fieldOf(sent, u"dpr"_qs), Value(1.0));
}

TEST_F(GuestViewEngineTest, CreateFailsOnARefusalOrAReplyWithoutAnIntegerHandle)
{
    // The handle is the text "7", not the integer 7. It is not converted, so creation fails just
    // as it does for the empty reply below.
    EXPECT_FALSE(create(mapOf({{u"engineHandle"_qs, u"7"_qs}})));
    EXPECT_FALSE(create(Value()));
    // The plug-in's own words must survive inside the error message, since they carry the cause of
    // the refusal to the caller.
    plugin.answer(u"createEngine"_qs,
                  MethodResponse::error({u"CREATE_FAILED"_qs, u"no guest executable"_qs, {}}));
    auto refused = finishNow(tester.clock(), GuestViewEngine::create({}));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains(u"no guest executable"_qs));
}

TEST_F(GuestViewEngineTest, SetVisibleIsSentOnlyForANativeWindowGuest)
{
    auto texture = create(mapOf({{u"engineHandle"_qs, 1}, {u"textureId"_qs, 2}}));
    ASSERT_TRUE(texture);
    EXPECT_TRUE(finishNow(tester.clock(), (*texture)->setVisible(false)));
    EXPECT_TRUE(plugin.argumentsOf(u"setVisible"_qs).empty());

    auto window = create(mapOf({{u"engineHandle"_qs, 2}, {u"nativeChild"_qs, true}}));
    ASSERT_TRUE(window);
    EXPECT_TRUE(finishNow(tester.clock(), (*window)->setVisible(false)));
    ASSERT_EQ(plugin.argumentsOf(u"setVisible"_qs).size(), 1u);
    EXPECT_EQ(fieldOf(plugin.argumentsOf(u"setVisible"_qs)[0], u"visible"_qs), Value(false));
}

// An engine that ends takes its slots (the channel among them) before its view tree, whose guest
// views then hide and end their guests: those calls end at once and make no channel anew, whose
// messenger would never answer them.
TEST(GuestViewEngineEndingTest, WithoutAChannelCallsEndAtOnceAndMakeNone)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext ending({.clock = clock, .name = u"ending"_qs});
    // Makes `ending` the current context for the calls below. Nothing has put a channel in its
    // slots, which is the state of an engine that has already dropped them.
    EngineContext::Scope current(ending);
    // The last argument makes this a native window guest, the kind whose setVisible has a call to
    // send.
    GuestViewEngine window(2, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(finishNow(*clock, window.setVisible(false)));
    EXPECT_TRUE(finishNow(*clock, window.dispose()));
    window.resize(100, 50, 1, std::nullopt);
    // Hiding and disposing count as done without a channel, but a message that cannot be delivered
    // has to come back as a failure.
    EXPECT_FALSE(finishNow(*clock, window.sendMessage(u"ping"_qs, std::nullopt)));
    EXPECT_EQ(ending.findSlot<GuestViewChannel>(), nullptr);
}

TEST_F(GuestViewEngineTest, InputCarriesPhysicalPixelsAndNeverANullCharacter)
{
    GuestViewEngine engine(5, std::nullopt, 1, false);
    // The position is given in logical pixels and multiplied by the ratio: 10 x 1.5 = 15 and 20 x
    // 1.5 = 30. The modifiers pass through unchanged.
    engine.sendPointer(10, 20, 1, u"down"_qs, 1.5, 0, tk::kShiftModifier);
    // The missing character still goes out as text, so the field keeps one type whether or not a
    // key has a character.
    engine.sendKey(std::nullopt, u"up"_qs, 116);
    const Value pointer = plugin.argumentsOf(u"sendPointer"_qs).at(0);
    EXPECT_EQ(fieldOf(pointer, u"x"_qs), Value(15.0));
    EXPECT_EQ(fieldOf(pointer, u"y"_qs), Value(30.0));
    EXPECT_EQ(fieldOf(pointer, u"modifiers"_qs), Value(tk::kShiftModifier));
    const Value key = plugin.argumentsOf(u"sendKey"_qs).at(0);
    EXPECT_EQ(fieldOf(key, u"character"_qs), Value(u""_qs));
    EXPECT_EQ(fieldOf(key, u"virtualKey"_qs), Value(116));
}

TEST_F(GuestViewEngineTest, TeardownTreatsTheMissingPlugInAsDoneAndPassesOtherErrorsOn)
{
    plugin.answer(u"shutdownAll"_qs, MethodResponse::notImplemented());
    EXPECT_TRUE(finishNow(tester.clock(), GuestViewEngine::shutdownAll()));
    // A real error must stay an error: only the "not implemented" reply, the sign that nobody
    // handles the call, is turned into success.
    plugin.answer(u"shutdownAll"_qs, MethodResponse::error({u"BUSY"_qs, u"busy"_qs, {}}));
    EXPECT_FALSE(finishNow(tester.clock(), GuestViewEngine::shutdownAll()));
    // Built directly with handle 5, so no "createEngine" reply is needed. Even when the plug-in is
    // missing, dispose first sends the call with that handle.
    GuestViewEngine engine(5, std::nullopt, 1, false);
    plugin.answer(u"shutdownEngine"_qs, MethodResponse::notImplemented());
    EXPECT_TRUE(finishNow(tester.clock(), engine.dispose()));
    EXPECT_EQ(fieldOf(plugin.argumentsOf(u"shutdownEngine"_qs).at(0), u"engineHandle"_qs),
              Value(5));
}

// ---- The router

TEST_F(GuestViewEngineTest, SurfaceChangedSwitchesATextureEngineToAWindowOnce)
{
    auto engine = std::make_shared<GuestViewEngine>(4, std::nullopt, 9, false);
    // The bridge ties handle 4 to this engine, so it has to be alive while the calls below are
    // delivered.
    GuestViewBridge bridge(engine);
    int notified = 0;
    Subscription listening = engine->nativeChildNotifier().addListener([&] { ++notified; });

    plugin.deliver(u"surfaceChanged"_qs,
                   mapOf({{u"engineHandle"_qs, 4}, {u"nativeChild"_qs, false}}));
    EXPECT_FALSE(engine->nativeChild());
    plugin.deliver(u"surfaceChanged"_qs,
                   mapOf({{u"engineHandle"_qs, 99}, {u"nativeChild"_qs, true}}));
    EXPECT_FALSE(engine->nativeChild()) << "another handle";
    // The first delivery switches the engine and the second finds it switched already. With the
    // two ignored calls above, four deliveries give one notification.
    for (int i = 0; i < 2; ++i)
        plugin.deliver(u"surfaceChanged"_qs,
                       mapOf({{u"engineHandle"_qs, 4}, {u"nativeChild"_qs, true}}));
    EXPECT_TRUE(engine->nativeChild());
    EXPECT_EQ(notified, 1);
}

TEST_F(GuestViewEngineTest, GuestEventsReachTheirBridgeWithAMapOfTheirData)
{
    auto engine = std::make_shared<GuestViewEngine>(4, std::nullopt, 9, false);
    GuestViewBridge bridge(engine);
    std::vector<BridgeEvent> events;
    Subscription listening =
        bridge.events().listen([&](const BridgeEvent& e) { events.push_back(e); });

    // Of these five calls only the first gives an event here. The others lack a method, name
    // handle 5, carry the handle as text, or use a method that matches no event type.
    plugin.deliver(u"guestEvent"_qs, mapOf({{u"engineHandle"_qs, 4}, {u"method"_qs, u"ready"_qs}}));
    plugin.deliver(u"guestEvent"_qs,
                   mapOf({{u"engineHandle"_qs, 4}, {u"data"_qs, mapOf({})}})); // no method
    plugin.deliver(u"guestEvent"_qs, mapOf({{u"engineHandle"_qs, 5}, {u"method"_qs, u"ready"_qs}}));
    plugin.deliver(u"guestEvent"_qs,
                   mapOf({{u"engineHandle"_qs, u"4"_qs}, {u"method"_qs, u"ready"_qs}}));
    plugin.guestEvent(4, u"noSuchMessage"_qs, mapOf({}));
    tester.clock().flush();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, BridgeEventType::ready);
    // The "ready" call had no "data" at all. The listener still gets an empty map, so it can read
    // fields without checking the type first.
    EXPECT_TRUE(events[0].data.isMap());
    EXPECT_TRUE(events[0].data.toMap()->empty());

    bridge.dispose();
    plugin.guestEvent(4, u"ready"_qs, mapOf({}));
    tester.clock().flush();
    EXPECT_EQ(events.size(), 1u) << "a disposed bridge is no longer routed to";
}

// A guest starts at once on its own thread: its "ready" can come before the program has read
// the answer to "createEngine" and made the bridge. Those calls wait for the bridge, reach the
// listener its maker subscribes right after making it, and keep their order with later ones.
TEST_F(GuestViewEngineTest, CallsBeforeTheBridgeReachItsListenerInTheirOrder)
{
    auto made = create(mapOf({{u"engineHandle"_qs, 6}, {u"textureId"_qs, 2}}));
    ASSERT_TRUE(made);
    plugin.guestEvent(6, u"ready"_qs, mapOf({}));
    plugin.guestEvent(6, u"warning"_qs, mapOf({{u"messages"_qs, Value::list({})}}));
    plugin.deliver(u"surfaceChanged"_qs,
                   mapOf({{u"engineHandle"_qs, 6}, {u"nativeChild"_qs, true}}));
    // Flushing while there is no bridge shows that the calls are really kept, and not just still
    // waiting on the clock.
    tester.clock().flush();

    GuestViewBridge bridge(*made);
    std::vector<BridgeEventType> events;
    Subscription listening =
        bridge.events().listen([&](const BridgeEvent& e) { events.push_back(e.type); });
    // Sent after the bridge exists but before the flush, so this call could overtake the kept
    // ones. The expected order below rules that out.
    plugin.guestEvent(6, u"error"_qs, mapOf({{u"clear"_qs, true}}));
    tester.clock().flush();
    EXPECT_EQ(events,
              (std::vector<BridgeEventType>{BridgeEventType::ready, BridgeEventType::warning,
                                            BridgeEventType::error}));
    EXPECT_TRUE((*made)->nativeChild()) << "the early surface change reached the engine";
}

// What is kept for handles that never get a bridge has a bound: the oldest handles go first,
// and each keeps only its first calls.
TEST_F(GuestViewEngineTest, CallsKeptForHandlesWithoutABridgeAreBounded)
{
    (void)BridgeRouter::current(); // as the first "createEngine" makes it
    // Runs from 100 to 100 + kEarlyHandles inclusive, one handle more than the bound, so exactly
    // the oldest one, 100, has to go.
    for (std::int64_t handle = 100; handle < 100 + std::int64_t(BridgeRouter::kEarlyHandles) + 1;
         ++handle)
        plugin.guestEvent(handle, u"ready"_qs, mapOf({}));
    // Handle 108 must be among the handles above, since a new one would push out 101 as well. It
    // already holds one "ready", so it is offered kEarlyCallsPerHandle + 6 calls and the last six
    // are dropped.
    for (std::size_t call = 0; call < BridgeRouter::kEarlyCallsPerHandle + 5; ++call)
        plugin.guestEvent(108, u"warning"_qs, mapOf({}));
    tester.clock().flush();

    // Makes a bridge for the handle and counts the events it yields. The listener subscribes
    // before the flush, because the kept calls are handed over during it. The bridge ends with the
    // lambda, so nothing stays tied to the handle.
    const auto heard = [&](std::int64_t handle) {
        auto engine = std::make_shared<GuestViewEngine>(handle, std::nullopt, 1, false);
        GuestViewBridge bridge(engine);
        std::size_t count = 0;
        Subscription listening = bridge.events().listen([&](const BridgeEvent&) { ++count; });
        tester.clock().flush();
        return count;
    };
    EXPECT_EQ(heard(100), 0u) << "the oldest handle was forgotten";
    EXPECT_EQ(heard(101), 1u);
    EXPECT_EQ(heard(108), BridgeRouter::kEarlyCallsPerHandle);
}

} // namespace
} // namespace quorl
