/*
 * Checks how a site is asked which domains it answers for, first the parsing of the reply and then
 * the whole request. The parsing tests hand bodies straight to siteFactsFromBody. The probe tests
 * run probeSiteFacts as a coroutine inside an engine context whose clock is fake, while real
 * sockets are served by the event loop. Network traffic therefore takes real time, but the time
 * limit passes only when a test advances the clock.
 */
#include "web_preview/site_facts_probe.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "http/http_server.h"
#include "http_test_client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {
using testing::serveUntil;

// Names are put in lower case, and entries that are empty or not strings are dropped, so the five
// entries here leave two domains: the 7 and the "" go, and both spellings of example.com become
// one.
TEST(SiteFactsBody, ReadsTheDomainsList)
{
    const std::optional<SiteFacts> facts =
        siteFactsFromBody(R"({"domains": ["Example.COM", 7, "", "www.Example.com", "example.com"]})");
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->domains, (QSet<QString>{u"example.com"_qs, u"www.example.com"_qs}));
    // An empty list is still a valid answer, unlike the bodies below, which give no facts at all:
    // a list at the top, domains that are no list, and text that is not JSON.
    ASSERT_TRUE(siteFactsFromBody(R"({"domains": []})").has_value());
    EXPECT_TRUE(siteFactsFromBody(R"({"domains": []})")->domains.isEmpty());
    EXPECT_EQ(siteFactsFromBody("[1]"), std::nullopt);
    EXPECT_EQ(siteFactsFromBody("{\"domains\": 3}"), std::nullopt);
    EXPECT_EQ(siteFactsFromBody("not json"), std::nullopt);
}

class SiteFactsProbeTest : public ::testing::Test {
protected:
    // The outer optional stays empty if the probe has not ended within 10 real seconds; the inner
    // one is the probe's own result. The fake clock stands still meanwhile, so the probe's time
    // limit cannot end it.
    std::optional<std::optional<SiteFacts>> probe(std::optional<QString> base)
    {
        std::optional<std::optional<SiteFacts>> answer;
        auto task = [&]() -> Task<> {
            auto probing = probeSiteFacts(base);
            answer = co_await std::move(probing);
        };
        (void)task();
        serveUntil([&] { return answer.has_value(); }, 10'000);
        return answer;
    }
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("probe")}};
    EngineContext::Scope scope{engine};
};

// A published site played by python's http.server over a folder.
TEST_F(SiteFactsProbeTest, AsksTheWellKnownAddress)
{
    QTemporaryDir site;
    QDir(site.path()).mkpath(u".well-known"_qs);
    QFile facts(site.filePath(u".well-known/quorl-site"_qs));
    ASSERT_TRUE(facts.open(QIODevice::WriteOnly));
    facts.write(R"({"domains": ["Shop.Example", "shop.example"]})");
    facts.close();
    // Listening without a port lets the system pick a free one. The socket is closed again so that
    // python can bind the same number.
    QTcpServer probePort;
    ASSERT_TRUE(probePort.listen(QHostAddress::LocalHost));
    const quint16 port = probePort.serverPort();
    probePort.close();
    QProcess python;
    python.setWorkingDirectory(site.path());
    python.start(u"python3"_qs, {u"-m"_qs, u"http.server"_qs, QString::number(port), u"--bind"_qs,
                                 u"127.0.0.1"_qs});
    ASSERT_TRUE(python.waitForStarted());
    const QString base = u"http://127.0.0.1:"_qs + QString::number(port);
    QTcpSocket ready;
    // waitForStarted only tells that the process runs, not that it listens yet. Each round drops
    // the last attempt and tries to connect for 100 ms, until python accepts.
    ASSERT_TRUE(serveUntil([&] {
        ready.abort();
        ready.connectToHost(QHostAddress::LocalHost, port);
        return ready.waitForConnected(100);
    }, 10'000));
    ready.abort();
    const auto found = probe(base);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->domains, QSet<QString>{u"shop.example"_qs});
    // The well-known path is looked up below the given base, and there is no such folder under
    // /nowhere.
    const auto missing = probe(base + u"/nowhere"_qs);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, std::nullopt) << "a 404 gives none";
    // http.server runs until it is stopped; waiting for its end keeps the process from outliving
    // its folder.
    python.kill();
    python.waitForFinished();
}

TEST_F(SiteFactsProbeTest, GivesUpAfterFourSecondsOnTheClock)
{
    // A server that takes the request and never answers.
    HttpServer silent([](const HttpRequest&, const HttpResponder&) {});
    // Port 0 lets the system choose a free port.
    const Result<quint16> port = silent.listen(0);
    ASSERT_TRUE(port.has_value());
    std::optional<std::optional<SiteFacts>> answer;
    auto task = [&]() -> Task<> {
        auto probing = probeSiteFacts(u"http://127.0.0.1:"_qs + QString::number(*port));
        answer = co_await std::move(probing);
    };
    (void)task();
    // Gives the request 100 ms of real time to get under way before the clock moves.
    serveUntil([] { return false; }, 100);
    // One millisecond short of the limit nothing may have ended; the next step makes it exactly
    // 4,000.
    clock->advanceMillis(3'999);
    EXPECT_FALSE(answer.has_value());
    clock->advanceMillis(1);
    ASSERT_TRUE(serveUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    // With no base, or an empty one, the probe ends with none although the clock is not moved.
    EXPECT_EQ(*probe(std::nullopt), std::nullopt);
    EXPECT_EQ(*probe(u""_qs), std::nullopt);
}

} // namespace
} // namespace quorl
