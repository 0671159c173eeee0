/*
 * Drives the guest view bridge against a fake plug-in and a fake clock, checking how requests are
 * paired with replies and how they end without one. A test starts a request, lets the pending work
 * run so that the command is recorded, reads its request id from the recording and sends an event
 * carrying that id back. Time-outs are reached by advancing the clock, not by waiting. The tests
 * also cover the shared settle of renders, film progress, and what waiting callers receive when
 * the bridge is disposed or the guest restarts or is lost.
 */
#include "fake_guest_plugin.h"
#include "guest_view_test_support.h"

#include "guest_view/guest_view_bridge.h"
#include "guest_view/guest_view_engine.h"

#include "base/value_map.h"

#include "engine/fake_clock.h"
#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::fieldOf;
using testing::finishNow;
using testing::jsonOf;
using testing::mapOf;
using testing::start;

// Members are built in the order declared and destroyed in reverse: the tester with its clock
// first, then the plug-in, so its transport is in place before the engine and bridge exist and
// outlives them both.
class GuestViewBridgeTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kHandle = 3;

    FakeClock& clock() { return tester.clock(); }
    void event(const QString& name, Value data)
    {
        // The event is addressed to the fixture's own engine handle, and the flush lets callers
        // waiting on it resume before the test looks.
        plugin.guestEvent(kHandle, name, std::move(data));
        clock().flush();
    }
    // The request id of the last command named `command`.
    Value lastIdOf(const QString& command)
    {
        // Later matches overwrite earlier ones, so the newest command wins; without a match the id
        // stays a default Value. The command must already have been sent, which is why tests flush
        // or advance the clock first.
        Value id;
        for (const auto& call : plugin.commands())
            if (call.method == command)
                id = fieldOf(call.arguments, u"requestId"_qs);
        return id;
    }

    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
    std::shared_ptr<GuestViewEngine> engine =
        std::make_shared<GuestViewEngine>(kHandle, std::nullopt, 1, false);
    GuestViewBridge bridge{engine};
};

TEST_F(GuestViewBridgeTest, OverlappingRendersShareOneSettleThatTheNewestRenderCompletes)
{
    EXPECT_FALSE(bridge.settled());
    ASSERT_TRUE(finishNow(clock(), bridge.renderPreview(u"/p/quorl/main.quorl"_qs, {})));
    // Taken after the first render and kept, so the test can watch this same outcome while a
    // second render joins it.
    const std::optional<SharedOutcome<bool>> first = bridge.settled();
    ASSERT_TRUE(
        finishNow(clock(), bridge.renderPreview(u"/p/quorl/main.quorl"_qs,
                                                {{u"/p/quorl/main.quorl"_qs, u"Text"_qs}})));
    ASSERT_TRUE(first);
    const std::vector<testing::RecordedCall> renders = plugin.commands();
    EXPECT_EQ(fieldOf(renders[0].arguments, u"requestId"_qs), Value(1));
    EXPECT_EQ(fieldOf(fieldOf(renders[1].arguments, u"overrides"_qs), u"/p/quorl/main.quorl"_qs),
              Value(u"Text"_qs));

    std::vector<BridgeEvent> published;
    Subscription listening =
        bridge.events().listen([&](const BridgeEvent& e) { published.push_back(e); });
    // Request 2 is the newest, so the reply to 1 leaves the settle open and the reply to 2
    // completes it. After that settled() is empty again, because no render is outstanding.
    event(u"rendered"_qs, mapOf({{u"requestId"_qs, 1}}));
    EXPECT_FALSE(first->isSet()) << "an older render does not settle";
    event(u"rendered"_qs, mapOf({{u"requestId"_qs, 2}}));
    EXPECT_TRUE(first->isSet());
    EXPECT_FALSE(bridge.settled());
    EXPECT_TRUE(published.empty()) << "\"rendered\" is never published";

    ASSERT_TRUE(finishNow(clock(), bridge.renderPreview(u"/p/quorl/main.quorl"_qs, {})));
    event(u"ready"_qs, mapOf({}));
    EXPECT_FALSE(bridge.settled()) << "\"ready\" settles too";
    // The listener has been on since before the "rendered" events, so a count of one shows that
    // only "ready" came through.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].type, BridgeEventType::ready);
}

TEST_F(GuestViewBridgeTest, RepliesMatchByTypeThenIdAndEndAtTheirTimeOuts)
{
    Task<> treeRunner;
    Task<> clearRunner;
    auto tree = start(bridge.inspectTree(), &treeRunner);
    auto cleared = start(bridge.clearHighlight(), &clearRunner);
    clock().flush();
    const Value clearId = lastIdOf(u"clearHighlight"_qs);
    const Value treeId = lastIdOf(u"inspectTree"_qs);
    EXPECT_NE(clearId, treeId);

    // A "state" event with the clear's id must not answer it, since the type is wrong. Had it done
    // so, the result would lack the `cleared` field checked below. The "bounds" event then fits in
    // both type and id.
    event(u"state"_qs, mapOf({{u"requestId"_qs, clearId}}));
    event(u"bounds"_qs, mapOf({{u"requestId"_qs, clearId}, {u"cleared"_qs, true}}));
    ASSERT_TRUE(cleared->has_value());
    // The first star reaches the slot that start() returned, the second the result in it, the
    // third the value of that result.
    EXPECT_EQ(fieldOf(***cleared, u"cleared"_qs), Value(true));
    EXPECT_FALSE(tree->has_value()) << "the clear's bounds leave the tree waiting";

    // Pins the limit at 5000 ms: still waiting after 4999, ended by one more. Running out of time
    // is a success holding null, not an error.
    clock().advanceMillis(4999);
    EXPECT_FALSE(tree->has_value());
    clock().advanceMillis(1);
    ASSERT_TRUE(tree->has_value());
    EXPECT_TRUE((**tree)->isNull());

    // A late reply after the time-out finds nobody.
    event(u"bounds"_qs, mapOf({{u"requestId"_qs, treeId}}));
}

TEST_F(GuestViewBridgeTest, RecordsWaitLongEnoughForAFillThatTakesSeconds)
{
    Task<> runner;
    auto filled = start(bridge.records(u"fill"_qs, u"notes"_qs, Value::list()), &runner);
    // 6000 ms is past the 5000 ms at which a tree request gives up, so this shows that records are
    // given longer.
    clock().advanceMillis(6000);
    EXPECT_FALSE(filled->has_value());
    event(u"records"_qs, mapOf({{u"requestId"_qs, lastIdOf(u"records"_qs)}, {u"written"_qs, 5}}));
    ASSERT_TRUE(filled->has_value());
    EXPECT_EQ(fieldOf(***filled, u"written"_qs), Value(5));
    const Value sent = plugin.commands().back().arguments;
    EXPECT_EQ(fieldOf(sent, u"collection"_qs), Value(u"notes"_qs));
}

TEST_F(GuestViewBridgeTest, ScreenshotsDecodeANonEmptyPngOnly)
{
    struct Case {
        const char* name;
        Value reply;
        std::optional<QByteArray> expected;
    };
    // An empty image and a reply with only an error both come out as a successful result without
    // bytes, so callers see "no picture" and not a failed call.
    const Case cases[] = {
        {"png", mapOf({{u"png"_qs, QString::fromLatin1(QByteArray("PNGDATA").toBase64())}}),
         QByteArray("PNGDATA")},
        {"empty png", mapOf({{u"png"_qs, u""_qs}}), std::nullopt},
        {"error only", mapOf({{u"error"_qs, u"no frame"_qs}}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task<> runner;
        auto shot = start(bridge.captureScreenshot(2), &runner);
        clock().flush();
        Value reply = c.reply;
        // The id is known only once the command has gone out, so it is added to the prepared reply
        // here.
        reply.toMap()->insert(Value(u"requestId"_qs), lastIdOf(u"captureScreenshot"_qs));
        event(u"screenshot"_qs, reply);
        ASSERT_TRUE(shot->has_value());
        ASSERT_TRUE(**shot);
        EXPECT_EQ(***shot, c.expected);
    }
    Task<> runner;
    auto late = start(bridge.captureScreenshot(1), &runner);
    // No reply comes at all; by 8000 ms the request has ended with the same empty value as a
    // failed picture.
    clock().advanceMillis(8000);
    ASSERT_TRUE(late->has_value());
    EXPECT_EQ(***late, std::nullopt);
}

TEST_F(GuestViewBridgeTest, FilmProgressIsTruncatedAndDisposingAnswersEveryRequestAtOnce)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    Task<> stateRunner, treeRunner;
    auto state = start(bridge.inspectState(), &stateRunner);
    auto tree = start(bridge.inspectTree(), &treeRunner);
    Task<> runner;
    auto film = start(bridge.renderRange({.from = Duration::fromMilliseconds(0),
                                          .to = Duration::fromMilliseconds(2000),
                                          .onProgress =
                                              [&](std::int64_t done, std::int64_t total) {
                                                  progress.push_back({done, total});
                                              }}),
                      &runner);
    clock().flush();
    const Value id = lastIdOf(u"renderRange"_qs);
    EXPECT_EQ(fieldOf(plugin.commands().back().arguments, u"toMs"_qs), Value(2000.0));
    // Only the first event counts: 3.7 is cut to 3 of 60. The second has no total and the third
    // carries the id 99 of no request, so neither reaches the callback.
    event(u"renderProgress"_qs,
          mapOf({{u"requestId"_qs, id}, {u"done"_qs, 3.7}, {u"total"_qs, 60}}));
    event(u"renderProgress"_qs, mapOf({{u"requestId"_qs, id}, {u"done"_qs, 4}}));
    event(u"renderProgress"_qs, mapOf({{u"requestId"_qs, 99}, {u"done"_qs, 5}, {u"total"_qs, 60}}));
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], std::make_pair(std::int64_t(3), std::int64_t(60)));

    // Without waiting for the requests' time-outs: a disposed bridge hears from no guest.
    bridge.dispose();
    clock().flush();
    ASSERT_TRUE(film->has_value());
    EXPECT_EQ(jsonOf(***film), jsonOf(GuestViewBridge::filmLostError()));
    ASSERT_TRUE(state->has_value() && tree->has_value());
    EXPECT_TRUE((**state)->isNull());
    EXPECT_TRUE((**tree)->isNull());
}

TEST_F(GuestViewBridgeTest, ARestartedGuestLosesTheFilmAndSceneAudioTimesOutWithItsMessage)
{
    Task<> filmRunner;
    auto film = start(bridge.renderRange({}), &filmRunner);
    clock().flush();
    // "ready" means the guest has started anew and will not finish the film, so the request ends
    // now with the film-lost error.
    event(u"ready"_qs, mapOf({}));
    ASSERT_TRUE(film->has_value());
    EXPECT_EQ(jsonOf(***film), jsonOf(GuestViewBridge::filmLostError()));

    Task<> audioRunner;
    auto audio =
        start(bridge.sceneAudio({}, u"/tmp/a.wav"_qs, Duration::fromSeconds(1)), &audioRunner);
    // 120 seconds is enough for the wait to run out for one second of audio. The result is a value
    // describing the time-out, not a failed call.
    clock().advanceMillis(120000);
    ASSERT_TRUE(audio->has_value());
    EXPECT_EQ(jsonOf(***audio), jsonOf(GuestViewBridge::sceneAudioTimeoutError()));
}

TEST_F(GuestViewBridgeTest, SceneTimeRoundsHalfAwayFromZero)
{
    // 0.0025 s is 2.5 ms and must give 3, where rounding half to even would give 2. The negative
    // case must give -3, where adding a half and rounding down would give -2. 1234.4 ms simply
    // drops to 1234.
    const std::pair<double, std::int64_t> cases[] = {{0.0025, 3}, {-0.0025, -3}, {1.2344, 1234}};
    for (const auto& [seconds, ms] : cases) {
        ASSERT_TRUE(finishNow(clock(), bridge.setSceneTime(seconds)));
        EXPECT_EQ(fieldOf(plugin.commands().back().arguments, u"ms"_qs), Value(ms)) << seconds;
    }
}

TEST_F(GuestViewBridgeTest, ALostGuestAnswersEveryWaitingRequestAtOnce)
{
    Task<> r1, r2, r3, r4;
    auto state = start(bridge.inspectState(), &r1);
    auto shot = start(bridge.captureScreenshot(1), &r2);
    auto film = start(bridge.renderRange({}), &r3);
    auto audio = start(bridge.sceneAudio({}, u"/tmp/a.wav"_qs, {}), &r4);
    ASSERT_TRUE(finishNow(clock(), bridge.renderPreview(u"/p/a.quorl"_qs, {})));
    // The outcome is fetched while the render is still open and kept, so it can be checked after
    // the loss has ended it.
    const std::optional<SharedOutcome<bool>> settle = bridge.settled();
    QString reason;
    Subscription listening = bridge.lost().listen([&](const QString& r) { reason = r; });

    // "guestLost" is a call of its own and not a guest event, so it goes through deliver() and
    // names the engine handle itself.
    plugin.deliver(u"guestLost"_qs,
                   mapOf({{u"engineHandle"_qs, kHandle}, {u"reason"_qs, u"exited with 9"_qs}}));
    clock().flush();
    // No time passes in this test, so the loss alone ends all four requests, each with the value
    // its kind uses for "no answer". Scene audio therefore reports its time-out error even though
    // no time-out ran.
    ASSERT_TRUE(state->has_value() && shot->has_value() && film->has_value() && audio->has_value());
    EXPECT_TRUE((**state)->isNull());
    EXPECT_EQ(***shot, std::nullopt);
    EXPECT_EQ(jsonOf(***film), jsonOf(GuestViewBridge::filmLostError()));
    EXPECT_EQ(jsonOf(***audio), jsonOf(GuestViewBridge::sceneAudioTimeoutError()));
    EXPECT_TRUE(settle->isSet());
    EXPECT_EQ(reason, u"exited with 9"_qs);
}

TEST_F(GuestViewBridgeTest, ARefusedCommandReachesItsCaller)
{
    plugin.answer(u"sendToGuest"_qs, MethodResponse::error({u"INVALID_ARGS"_qs, u"no"_qs, {}}));
    // The refusal has to surface both for a request that expects a reply event and for a plain
    // command: each returns a failed result, unlike a time-out, which yields a value.
    EXPECT_FALSE(finishNow(clock(), bridge.inspectState()));
    EXPECT_FALSE(finishNow(clock(), bridge.reloadDocument()));
}

} // namespace
} // namespace quorl
