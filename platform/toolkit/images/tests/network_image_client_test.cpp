#include "toolkit/images/network_image_client.h"

#include "engine/engine_context.h"
#include "http/http_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <optional>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace network_image_client_test {

using quorl::HttpRequest;
using quorl::HttpResponder;
using quorl::HttpServer;

QByteArray pngFixture()
{
    QFile file(QStringLiteral(TK_IMAGE_FIXTURES "/gradient.png"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

quorl::Task<> fetchInto(NetworkImageClient* client, QString url, HttpHeaders headers,
                        std::optional<quorl::Result<QByteArray>>* out)
{
    auto fetching = client->get(std::move(url), std::move(headers));
    *out = co_await std::move(fetching);
}

// A loopback server whose paths answer the way the cases need; nothing leaves the machine.
struct NetworkImageClientTest : ::testing::Test {
    quorl::EngineContext engine{{{}, QStringLiteral("network-images")}};
    quorl::EngineContext::Scope scope{engine};
    QByteArray png = pngFixture();
    std::vector<HttpRequest> requests;
    std::vector<HttpResponder> unanswered;
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<HttpServer> otherServer;
    std::vector<HttpRequest> otherRequests;
    NetworkImageClient client{
        {.maxBytes = 4096, .timeout = quorl::Duration::fromMilliseconds(400), .maxRedirects = 3}};

    void SetUp() override
    {
        server = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                requests.push_back(request);
                answer(request, responder);
            });
        ASSERT_TRUE(server->listen(0).has_value());
        otherServer = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                otherRequests.push_back(request);
                responder.send(200, png, "image/png");
            });
        ASSERT_TRUE(otherServer->listen(0).has_value());
    }

    QString url(const QString& path, HttpServer* on = nullptr) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg((on ? on : server.get())->port())
            .arg(path);
    }

    void answer(const HttpRequest& request, const HttpResponder& responder)
    {
        const QString path = request.path;
        if (path == u"/image.png")
            responder.send(200, png, "image/png");
        else if (path == u"/big")
            responder.send(200, QByteArray(4097, 'x'), "image/png");
        else if (path == u"/big-stream") {
            // No length announced: the cap holds while the bytes arrive.
            if (responder.startStream(200, "image/png"))
                for (int i = 0; i < 10; ++i)
                    responder.writeChunk(QByteArray(1024, 'x'));
            responder.finish();
        } else if (path == u"/slow")
            unanswered.push_back(responder);
        else if (path == u"/redirect")
            responder.send(302, {}, "text/plain", {{"Location", "/image.png"}});
        else if (path == u"/loop")
            responder.send(302, {}, "text/plain", {{"Location", "/loop"}});
        else if (path == u"/nowhere")
            responder.send(302, {});
        else if (path == u"/to-file")
            responder.send(302, {}, "text/plain", {{"Location", "file:///etc/passwd"}});
        else if (path == u"/elsewhere")
            responder.send(302, {}, "text/plain",
                           {{"Location", url(u"/image.png"_qs, otherServer.get()).toUtf8()}});
        else
            responder.send(404, "no such image");
    }

    quorl::Result<QByteArray> fetch(const QString& address, HttpHeaders headers = {})
    {
        std::optional<quorl::Result<QByteArray>> result;
        auto task = fetchInto(&client, address, std::move(headers), &result);
        QDeadlineTimer deadline(10'000);
        while (!result && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!result)
            return tl::unexpected(quorl::Error(QStringLiteral("test"), QStringLiteral("hung")));
        return *result;
    }
};

TEST_F(NetworkImageClientTest, FetchesTheBytesWithTheHeadersOfTheMarkup)
{
    const auto bytes = fetch(url(u"/image.png"_qs), {{u"X-Token"_qs, u"secret"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    EXPECT_EQ(*bytes, png);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("x-token"), QByteArray("secret"));
}

TEST_F(NetworkImageClientTest, FollowsARedirectWithinTheLimit)
{
    const auto bytes = fetch(url(u"/redirect"_qs), {{u"X-Token"_qs, u"secret"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    EXPECT_EQ(*bytes, png);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, u"/image.png"_qs);
    EXPECT_EQ(requests[1].header("x-token"), QByteArray("secret"));
}

TEST_F(NetworkImageClientTest, ARedirectToAnotherOriginDropsTheHeaders)
{
    const auto bytes = fetch(url(u"/elsewhere"_qs), {{u"Authorization"_qs, u"Bearer abc"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    ASSERT_EQ(otherRequests.size(), 1u);
    EXPECT_FALSE(otherRequests[0].header("authorization").has_value());
}

TEST_F(NetworkImageClientTest, AHeaderThatWouldSplitTheRequestIsNotSent)
{
    const auto bytes = fetch(url(u"/image.png"_qs), {{u"X-A"_qs, u"1\r\nX-Injected: 1"_qs},
                                                     {u"Bad Name"_qs, u"2"_qs},
                                                     {u"X-B"_qs, u"fine"_qs}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message.toStdString();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].header("x-injected").has_value());
    EXPECT_FALSE(requests[0].header("x-a").has_value());
    EXPECT_EQ(requests[0].header("x-b"), QByteArray("fine"));
}

struct FailureCase {
    const char* name;
    QString address; // a path on the server, or a whole address
    const char* message;
    std::size_t requestsMade;
};

TEST_F(NetworkImageClientTest, FailuresAreErrorValuesThatNameTheCause)
{
    const FailureCase cases[] = {
        {"not found", u"/missing"_qs, "HTTP 404 Not Found", 1},
        {"announced length over the cap", u"/big"_qs, "is larger than 4096 bytes", 1},
        {"streamed body over the cap", u"/big-stream"_qs, "is larger than 4096 bytes", 1},
        {"no answer in time", u"/slow"_qs, "did not load within 0.4 s", 1},
        {"redirect loop", u"/loop"_qs, "redirects more than 3 times", 4},
        {"redirect to a file", u"/to-file"_qs, "redirects to an address that is not http", 1},
        {"redirect without a target", u"/nowhere"_qs, "redirects without saying where", 1},
        {"file scheme", u"file:///etc/passwd"_qs, "must be an http or https address", 0},
        {"ftp scheme", u"ftp://127.0.0.1/a.png"_qs, "must be an http or https address", 0},
        {"empty", u""_qs, "must be an http or https address", 0},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        const QString address = c.address.startsWith(u'/') ? url(c.address) : c.address;
        const auto bytes = fetch(address);
        ASSERT_FALSE(bytes.has_value());
        EXPECT_EQ(bytes.error().kind, u"image.load"_qs);
        EXPECT_TRUE(bytes.error().message.contains(QLatin1String(c.message)))
            << bytes.error().message.toStdString();
        EXPECT_EQ(requests.size(), c.requestsMade);
    }
}

TEST_F(NetworkImageClientTest, MessagesLeaveOutCredentialsAndHeaders)
{
    const QString address =
        QStringLiteral("http://user:pw@127.0.0.1:%1/missing").arg(server->port());
    const auto bytes = fetch(address, {{u"Authorization"_qs, u"Bearer topsecret"_qs}});
    ASSERT_FALSE(bytes.has_value());
    EXPECT_FALSE(bytes.error().message.contains(u"pw"_qs)) << bytes.error().message.toStdString();
    EXPECT_FALSE(bytes.error().message.contains(u"topsecret"_qs));
}

} // namespace network_image_client_test
} // namespace tk
