/*
 * Checks how a StreamController hands events to its listeners. By default add only queues an event
 * and the listeners hear it when the engine's queue is flushed, which settle does; with
 * Delivery::Sync they run inside add. A Subscription keeps its listener registered until it is
 * cancelled or destroyed, and the tests place cancelling, closing and destroying between add and
 * settle to pin down what becomes of events on their way.
 */
#include "async/stream.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

class StreamTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};

    void settle() { clock->flush(); }
};

TEST_F(StreamTest, AsyncDeliveryComesAfterAddInOrder)
{
    StreamController<int> controller;
    std::vector<int> heard;
    Subscription sub = controller.stream().listen([&](const int& v) { heard.push_back(v); });
    controller.add(1);
    controller.add(2);
    EXPECT_TRUE(heard.empty()) << "no listener runs inside add()";
    settle();
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST_F(StreamTest, ListenersHearOnlyEventsAddedAfterTheySubscribed)
{
    StreamController<int> controller;
    std::vector<int> early, late;
    Subscription a = controller.stream().listen([&](const int& v) { early.push_back(v); });
    controller.add(1);
    // Subscribed between the two adds, while 1 is still undelivered. Both listeners are present at
    // delivery, so the audience of an event is fixed when it is added.
    Subscription b = controller.stream().listen([&](const int& v) { late.push_back(v); });
    controller.add(2);
    settle();
    EXPECT_EQ(early, (std::vector<int>{1, 2}));
    EXPECT_EQ(late, (std::vector<int>{2}));
}

TEST_F(StreamTest, CancellingBeforeDeliveryDropsEventsOnTheirWay)
{
    StreamController<QString> controller;
    QStringList log;
    // Declared before the first listener so that its callback can refer to it; it is filled in
    // afterwards, before any event is added.
    Subscription second;
    Subscription first = controller.stream().listen([&](const QString& v) {
        log << u"first " + v;
        second.cancel(); // cancels the next listener while this event is being delivered
    });
    second = controller.stream().listen([&](const QString& v) { log << u"second " + v; });
    Subscription dropped =
        controller.stream().listen([&](const QString& v) { log << u"dropped " + v; });
    controller.add(QStringLiteral("a"));
    // The event was added while this listener was active, so a subscription has to be checked
    // again at delivery.
    dropped.cancel();
    settle();
    EXPECT_EQ(log, QStringList{QStringLiteral("first a")});
}

TEST_F(StreamTest, DestroyingTheSubscriptionCancelsIt)
{
    StreamController<int> controller;
    int heard = 0;
    {
        Subscription sub = controller.stream().listen([&](const int&) { ++heard; });
        // The event is still queued when the subscription leaves the block.
        controller.add(1);
    }
    settle();
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(controller.hasListener());
}

TEST_F(StreamTest, SyncDeliveryRunsInsideAdd)
{
    StreamController<int> controller(Delivery::Sync);
    int last = 0;
    Subscription sub = controller.stream().listen([&](const int& v) { last = v; });
    // No settle here: the value must have arrived by the time add returns.
    controller.add(5);
    EXPECT_EQ(last, 5);
}

TEST_F(StreamTest, CloseDeliversDoneAfterPendingEventsAndLateListenersGetDoneOnly)
{
    StreamController<int> controller;
    QStringList log;
    Subscription sub = controller.stream().listen([&](const int& v) { log << QString::number(v); },
                                                  [&](const Error& e) { log << e.message; },
                                                  [&] { log << QStringLiteral("done"); });
    controller.add(1);
    // An error takes its place in the queue like a value and does not end the stream, so done
    // still follows it.
    controller.addError(Error(QStringLiteral("test"), QStringLiteral("oops")));
    controller.close();
    controller.add(2); // ignored after close
    settle();
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("1"), QStringLiteral("oops"), QStringLiteral("done")}));

    bool lateDone = false;
    // Listening after the close brings neither the old value nor the old error, only done, and
    // that too is awaited through settle. The empty argument leaves out the error handler.
    Subscription late = controller.stream().listen([](const int&) {}, {}, [&] { lateDone = true; });
    settle();
    EXPECT_TRUE(lateDone);
}

TEST_F(StreamTest, FirstAndLastListenerHooksAndStreamsOutlivingTheController)
{
    auto controller = std::make_unique<StreamController<int>>();
    QStringList log;
    // The hooks mark the change between no listener and some: b joining and a leaving log nothing,
    // because another listener is there each time.
    controller->setOnFirstListener([&] { log << QStringLiteral("first"); });
    controller->setOnLastListenerGone([&] { log << QStringLiteral("last gone"); });
    Stream<int> stream = controller->stream();
    Subscription a = stream.listen([](const int&) {});
    Subscription b = stream.listen([](const int&) {});
    a.cancel();
    b.cancel();
    EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("last gone")}));

    int heard = 0;
    Subscription c = stream.listen([&](const int&) { ++heard; });
    controller->add(1);
    // The event for c is still queued when the controller goes. The stream object stays usable, so
    // listening to it and cancelling afterwards must also run through.
    controller.reset();
    settle();
    EXPECT_EQ(heard, 0) << "a destroyed controller's pending events are dropped";
    Subscription d = stream.listen([&](const int&) { ++heard; });
    c.cancel();
    d.cancel();
}

} // namespace
} // namespace quorl
