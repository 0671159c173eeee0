/*
 * Checks the DevTools transport against a peer that the test plays itself over a local socket
 * pair. Messages are JSON ended by a zero byte in both directions: the fixture decodes what the
 * transport writes into sent, and answer writes frames back. The tests start requests without
 * waiting for them, then reply out of order, drop the connection or close the transport, and look
 * at the results that collect has stored.
 */
#include "web_preview/cdp_transport.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "http_test_client.h"

#include <QLocalSocket>

#include <sys/socket.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {
using namespace value_fields;
using testing::serveUntil;

// The browser's end of the pipe, played by the test.
class CdpTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        // The transport gets one end of the pair and the test's socket the other, so no browser is
        // needed.
        transport = std::make_unique<CdpTransport>(ends[0]);
        ASSERT_TRUE(peer.setSocketDescriptor(ends[1]));
        QObject::connect(&peer, &QLocalSocket::readyRead, [this] {
            buffer += peer.readAll();
            qsizetype end;
            // One read can hold several messages or part of one; whole ones are taken out and the
            // rest waits in buffer for more.
            while ((end = buffer.indexOf('\0')) >= 0) {
                sent.push_back(*decodeJsonUtf8(buffer.left(end)));
                buffer.remove(0, end + 1);
            }
        });
    }
    void answer(const QByteArray& frame)
    {
        peer.write(frame + '\0');
        peer.flush();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("cdp")}};
    EngineContext::Scope scope{engine};
    std::unique_ptr<CdpTransport> transport;
    QLocalSocket peer;
    QByteArray buffer;
    std::vector<Value> sent;
};

template <class T> struct Collected {
    std::optional<T> value;
};

// Lets a test start a request and go on. The target must outlive the task, since it is written
// when the answer arrives.
Task<> collect(Task<Result<Value>> task, Collected<Result<Value>>* into)
{
    into->value = co_await std::move(task);
}

TEST_F(CdpTransportTest, MatchesAnswersByIdInAnyOrder)
{
    Collected<Result<Value>> first, second;
    (void)collect(transport->send(u"A.one"_qs), &first);
    (void)collect(transport->send(u"B.two"_qs, Value::map(), u"S1"_qs), &second);
    ASSERT_TRUE(serveUntil([&] { return sent.size() == 2; }));
    // Ids start at 1 and count up, which lets the answers below name their requests.
    EXPECT_EQ(field(*sent[0].toMap(), u"id"), Value(std::int64_t(1)));
    EXPECT_FALSE(sent[0].toMap()->contains(u"params"_qs));
    EXPECT_EQ(field(*sent[1].toMap(), u"id"), Value(std::int64_t(2)));
    EXPECT_EQ(field(*sent[1].toMap(), u"sessionId"), Value(u"S1"_qs));

    std::vector<QString> events;
    Subscription listening =
        transport->events().listen([&](const CdpEvent& event) { events.push_back(event.method); });
    // An unknown id, a frame with neither id nor method and broken JSON must be ignored without
    // disturbing the valid frames that follow.
    answer("{\"id\":99,\"result\":{}}");
    answer("{\"params\":{}}");
    answer("not json");
    answer("{\"method\":\"Page.loadEventFired\",\"sessionId\":\"S1\"}");
    answer("{\"id\":2,\"result\":{\"v\":2}}");
    answer("{\"id\":1,\"error\":{\"code\":-32000}}");
    ASSERT_TRUE(serveUntil([&] { return first.value && second.value; }));
    ASSERT_TRUE(second.value->has_value());
    EXPECT_EQ(field(*(*second.value)->toMap(), u"v"), Value(std::int64_t(2)));
    ASSERT_FALSE(first.value->has_value());
    EXPECT_EQ(first.value->error().message, u"CDP #1 failed: {\"code\":-32000}"_qs)
        << "an error without a message shows the error object";
    EXPECT_EQ(events, std::vector<QString>{u"Page.loadEventFired"_qs});
}

TEST_F(CdpTransportTest, AnEndFailsWhatWaits)
{
    Collected<Result<Value>> waiting, afterwards;
    (void)collect(transport->send(u"Page.navigate"_qs), &waiting);
    ASSERT_TRUE(serveUntil([&] { return sent.size() == 1; }));
    // Drops the connection while a request is open; that one and one sent afterwards must both
    // fail rather than hang.
    peer.abort();
    ASSERT_TRUE(serveUntil([&] { return waiting.value.has_value(); }));
    ASSERT_FALSE(waiting.value->has_value());
    EXPECT_EQ(waiting.value->error().message, u"CDP connection failed: the browser went away"_qs);
    (void)collect(transport->send(u"Page.reload"_qs), &afterwards);
    ASSERT_TRUE(serveUntil([&] { return afterwards.value.has_value(); }));
    EXPECT_FALSE(afterwards.value->has_value());
}

TEST_F(CdpTransportTest, ClosingFailsWhatWaits)
{
    Collected<Result<Value>> waiting;
    (void)collect(transport->send(u"Page.navigate"_qs), &waiting);
    // Here the near side closes, without first waiting for the request to reach the peer.
    transport->close();
    ASSERT_TRUE(serveUntil([&] { return waiting.value.has_value(); }));
    EXPECT_FALSE(waiting.value->has_value());
}

} // namespace
} // namespace quorl
