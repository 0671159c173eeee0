/*
 * Tests ports that carry Values to a handler, the registry that gives port addresses names, and
 * the notices sent when an engine ends. The fixture keeps one engine in scope on the test's
 * thread. A send from there only queues the message, so a test sends first, then turns the event
 * loop with runUntil or processEvents, and only then looks at what its handler stored. Tests about
 * an engine's end build a second engine in an inner block, and leaving that block is what ends it.
 */
#include "engine_host/message_port.h"

#include "engine_host/bytes_value.h"
#include "engine_host/engine_ports.h"
#include "engine_host/port_registry.h"
#include "event_loop.h"

#include "base/value_text.h"

#include "engine/engine_context.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::runUntil;

// A host object that is neither bytes nor a port address, so a port must refuse a message holding
// it.
class Unsendable final : public HostObject {
public:
    QString typeName() const override { return QStringLiteral("Unsendable"); }
};

// One engine on the test's thread; ports deliver through its event loop.
class MessagePortTest : public ::testing::Test {
protected:
    EngineContext engine;
    // Declared after the engine, so it is left before the engine it refers to is destroyed.
    EngineContext::Scope scope{engine};
};

TEST_F(MessagePortTest, MessagesArriveInOrderAsCopies)
{
    MessagePort port;
    std::vector<Value> received;
    port.setHandler([&](const Value& message) { received.push_back(message); });
    Value list = Value::list({Value(1)});
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(port.address().send(Value::list({Value(i), list})));
    // No event loop has run since the sends, so nothing is delivered yet. If messages shared this
    // list, each would now read [1, 2] instead of [1].
    list.toList()->push_back(Value(2));
    ASSERT_TRUE(runUntil([&] { return received.size() == 100; }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(received[i].toList()->at(0), Value(i));
        EXPECT_EQ(valueToText(received[i].toList()->at(1)), QStringLiteral("[1]"))
            << "a message is a copy taken when it was sent";
    }
}

TEST_F(MessagePortTest, MessagesWaitForAHandler)
{
    MessagePort port;
    ASSERT_TRUE(port.address().send(Value(QStringLiteral("early"))));
    // Turns the loop while there is no handler, so the message has to be held, not dropped.
    QCoreApplication::processEvents();
    std::vector<QString> received;
    port.setHandler([&](const Value& message) { received.push_back(message.toString()); });
    // The loop does not run after setHandler, so the held message must be delivered within that
    // call.
    EXPECT_EQ(received, std::vector<QString>{QStringLiteral("early")});
}

TEST_F(MessagePortTest, BytesAndAddressesTravelAndOtherHostObjectsDoNot)
{
    MessagePort port;
    MessagePort other;
    Value received;
    port.setHandler([&](const Value& message) { received = message; });
    const Value payload = bytesValue(QByteArray("abc"));
    ASSERT_TRUE(port.address().send(Value::list({payload, other.address().toValue()})));
    ASSERT_TRUE(runUntil([&] { return received.isList(); }));
    EXPECT_EQ(received.toList()->at(0).toHost(), payload.toHost())
        << "an immutable payload is handed over, not copied";
    EXPECT_EQ(PortAddress::fromValue(received.toList()->at(1)), other.address());

    // The object sits inside a list, so the check has to look into containers. The refusal comes
    // back from send itself, before anything is queued for the handler.
    Result<void> refused =
        port.address().send(Value::list({Value(HostRef(std::make_shared<Unsendable>()))}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, QStringLiteral("port.unsendable"));
}

TEST_F(MessagePortTest, AClosedPortDropsWhatIsStillOnItsWay)
{
    MessagePort port;
    int received = 0;
    port.setHandler([&](const Value&) {
        // Closes the port from inside its own handler while two of the three messages are still
        // queued; those two must never reach it.
        if (++received == 1)
            port.close();
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(port.address().send(Value(i)));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 1);
    EXPECT_TRUE(port.address().isClosed());
    EXPECT_TRUE(port.address().send(Value(9))) << "sending to a closed port is not an error";
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 1);
}

TEST_F(MessagePortTest, NamesAreRegisteredOnlyWhenFree)
{
    const QString name = QStringLiteral("test.registry.free");
    // Held by pointer so that the test can destroy this port midway and see its name become free.
    auto first = std::make_unique<MessagePort>();
    MessagePort second;
    ASSERT_TRUE(PortRegistry::registerPort(first->address(), name));
    EXPECT_FALSE(PortRegistry::registerPort(second.address(), name));
    EXPECT_EQ(PortRegistry::lookup(name), first->address());

    EXPECT_TRUE(PortRegistry::remove(name));
    EXPECT_FALSE(PortRegistry::remove(name));
    EXPECT_FALSE(PortRegistry::lookup(name));
    ASSERT_TRUE(PortRegistry::registerPort(first->address(), name));

    // Destroying the port closes it, with no call to remove.
    first.reset();
    EXPECT_FALSE(PortRegistry::lookup(name)) << "a closed port frees its names";
    EXPECT_TRUE(PortRegistry::registerPort(second.address(), name));
    second.close();
    // Nothing holds this longer name, so the refusal can only come from the port being closed.
    EXPECT_FALSE(PortRegistry::registerPort(second.address(), name + u'2'))
        << "a closed port cannot take a name";
}

TEST_F(MessagePortTest, AnEnginesEndNotifiesItsExitListenersAndFreesItsNames)
{
    // Created under the fixture's engine, so it still receives after the inner engine has ended.
    MessagePort notices;
    std::vector<Value> received;
    notices.setHandler([&](const Value& message) { received.push_back(message); });
    const QString name = QStringLiteral("test.registry.ending");
    PortAddress control;
    std::unique_ptr<MessagePort> outlived;
    {
        EngineContext other;
        EngineContext::Scope otherScope(other);
        control = controlPort();
        ASSERT_TRUE(addExitListener(control, notices.address()));
        // The same listener may be added twice. Each entry sends its own message, in the order
        // added: null where none was given, then "bye".
        ASSERT_TRUE(addExitListener(control, notices.address(), Value(QStringLiteral("bye"))));
        // A port that outlives its engine still loses its name when the engine ends.
        outlived = std::make_unique<MessagePort>();
        ASSERT_TRUE(PortRegistry::registerPort(outlived->address(), name));
    }
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received[0].isNull());
    EXPECT_EQ(received[1], Value(QStringLiteral("bye")));
    EXPECT_FALSE(PortRegistry::lookup(name));

    // The kept address still stands for the ended engine, so no further event is needed to trigger
    // the notice.
    ASSERT_TRUE(addExitListener(control, notices.address()));
    ASSERT_TRUE(runUntil([&] { return received.size() == 3; }))
        << "a listener added after the end is told at once";
    EXPECT_FALSE(addExitListener(notices.address(), notices.address()))
        << "only control ports take exit listeners";
    EXPECT_FALSE(controlPort().send(Value(1))) << "a control port receives no messages";
}

TEST_F(MessagePortTest, RemovedExitListenersHearNothing)
{
    MessagePort notices;
    int received = 0;
    notices.setHandler([&](const Value&) { ++received; });
    {
        EngineContext other;
        EngineContext::Scope otherScope(other);
        ASSERT_TRUE(addExitListener(controlPort(), notices.address()));
        // Removal names the same control port and listener address as the add did, and must happen
        // before the block ends the engine.
        removeExitListener(controlPort(), notices.address());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

} // namespace
} // namespace quorl
