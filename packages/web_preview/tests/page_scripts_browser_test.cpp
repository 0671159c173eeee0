// The page scripts in real Chromium: the web preview server serves the fixture site, the agents'
// browser opens it through the one-time address, and the page speaks over the bridge.
#include "web_preview/browser_control.h"
#include "web_preview/web_preview_server.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "http_test_client.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {
using namespace value_fields;
using testing::serveUntil;

// Chromium refuses to start its sandbox as root, which is how containers often run tests. For any
// other user the executable is returned unchanged; for root the result is a small shell script
// written into dir that adds --no-sandbox. The script lives in dir, so dir must outlast every
// browser started from the returned path.
QString chromiumForTests(const QTemporaryDir& dir)
{
    const QString chromium = qEnvironmentVariable("QUORL_CHROMIUM", u"/usr/bin/chromium"_qs);
    if (::getuid() != 0)
        return chromium;
    const QString wrapper = dir.filePath(u"chromium-no-sandbox"_qs);
    QFile file(wrapper);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // exec replaces the shell with Chromium, so the process that was started is the browser itself
    // and a signal sent to it lands there. The quoted "$@" passes each argument on whole, even one
    // with spaces.
    file.write("#!/bin/sh\nexec " + chromium.toUtf8() + " --no-sandbox \"$@\"\n");
    // Closing flushes the buffered script to disk; it must be complete before anything runs it.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return wrapper;
}

Value args(std::initializer_list<std::pair<QString, Value>> entries)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : entries)
        map->insert(key, value);
    return Value(std::move(map));
}

// Members are destroyed in reverse order, so the browser control goes before the server it talks
// to and before the folders that hold its profile and its wrapper script. The engine scope is
// declared ahead of the server, so that the server is built and torn down inside it.
class PageScriptsInChromium : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp returns at once and the test body does not run, so control may stay null
        // here.
        if (!QFile::exists(qEnvironmentVariable("QUORL_CHROMIUM", u"/usr/bin/chromium"_qs)))
            GTEST_SKIP() << "Chromium is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(server.start(QStringLiteral(WEB_PREVIEW_FIXTURES "/site"), u"site"_qs));
        BrowserControl::Options options;
        // Asked anew on each call, because an address from openUrl opens only once.
        options.previewSite = [this] { return server.openUrl(u"/"_qs); };
        options.browser.executable = chromiumForTests(tools);
        options.browser.temporaryFolder = profiles.path();
        control = std::make_unique<BrowserControl>(options);
        // Listening begins before any page is opened, so the tree that the page sends on its own
        // cannot be missed.
        listening = server.messages().listen([this](const Value& m) { messages.push_back(m); });
    }

    // Starts the operation as a coroutine and serves the event loop until it ends, for up to 60
    // seconds of real time, so a test can use the answer in a straight line. An operation that
    // ends without an answer gives an empty Value.
    Value run(const QString& operation, Value arguments)
    {
        // The outer optional tells that the coroutine has finished, the inner one whether it
        // brought a value.
        std::optional<std::optional<Value>> answer;
        auto task = [&]() -> Task<> {
            auto handling = control->handle(operation, arguments);
            answer = co_await std::move(handling);
        };
        (void)task();
        EXPECT_TRUE(serveUntil([&] { return answer.has_value(); }, 60'000));
        return answer && *answer ? **answer : Value();
    }
    // Gives the earliest message of that type still in the list. To wait for a second one of the
    // same type, clear messages first.
    std::optional<Value> message(const QString& type) const
    {
        for (const Value& m : messages)
            if (textOf(field(*m.toMap(), u"type")) == type)
                return m;
        return std::nullopt;
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("page-scripts")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir tools;
    QTemporaryDir profiles;
    WebPreviewServer server;
    std::unique_ptr<BrowserControl> control;
    std::vector<Value> messages;
    Subscription listening;
};

TEST_F(PageScriptsInChromium, TreeFactsAndPickMode)
{
    // The width of 600 puts the later click at x 300 in the middle of the page.
    const Value opened = run(u"open"_qs, args({{u"preview"_qs, true}, {u"width"_qs, 600}}));
    ASSERT_EQ(textOr(field(*opened.toMap(), u"error"), QString()), QString());
    // The page sends its tree when its bridge opens.
    ASSERT_TRUE(serveUntil([&] { return message(u"tree"_qs).has_value(); }, 20'000));
    const ValueList* nodes = listOf(field(*message(u"tree"_qs)->toMap(), u"nodes"));
    ASSERT_TRUE(nodes && !nodes->empty());
    EXPECT_TRUE(textOr(field(*(*nodes)[0].toMap(), u"src"), QString()).startsWith(u"quorl/main.quorl:"));

    std::optional<std::optional<Value>> facts;
    auto asking = [&]() -> Task<> {
        auto request = server.requestScreenFacts();
        facts = co_await std::move(request);
    };
    (void)asking();
    ASSERT_TRUE(serveUntil([&] { return facts.has_value(); }, 10'000));
    ASSERT_TRUE(facts->has_value()) << "the page answered its facts";
    const ValueMap& wire = *(**facts).toMap();
    EXPECT_EQ(field(wire, u"v"), Value(std::int64_t(1)));
    EXPECT_EQ(listOf(field(wire, u"root"))->size(), 2u);
    // The facts carry one entry for each node of the tree, so both views must agree on the count.
    ASSERT_EQ(listOf(field(wire, u"n"))->size(), nodes->size());
    const ValueMap& first = *(*listOf(field(wire, u"n")))[0].toMap();
    EXPECT_EQ(listOf(field(first, u"s"))->size(), 3u) << "path, start and end of the stamp";

    // Pick mode: a click on the heading selects the nearest stamped element.
    server.setSelectMode(true);
    // The condition never holds, so this just serves the event loop for 300 ms and lets the mode
    // reach the page before the click does.
    serveUntil([] { return false; }, 300);
    const Value clicked = run(u"click"_qs, args({{u"x"_qs, 300}, {u"y"_qs, 10}}));
    EXPECT_EQ(textOr(field(*clicked.toMap(), u"error"), QString()), QString());
    ASSERT_TRUE(serveUntil([&] { return message(u"selected"_qs).has_value(); }, 10'000));
    const ValueMap& selected = *message(u"selected"_qs)->toMap();
    EXPECT_TRUE(textOr(field(selected, u"id"), QString()).startsWith(u'e'));
    EXPECT_TRUE(textOr(field(selected, u"src"), QString()).startsWith(u"quorl/main.quorl:"));
    // The server keeps the picked id itself, besides passing the message on.
    EXPECT_EQ(server.highlightedId(), textOf(field(selected, u"id")));

    // The fixture's button has an empty handler, so the page draws it disabled: Chromium sends a
    // disabled control no click, yet a pick there still selects what was written there.
    const ValueMap* button = nullptr;
    for (const Value& node : *nodes)
        if (textOf(field(*node.toMap(), u"name")) == u"ElevatedButton")
            button = node.toMap().get();
    ASSERT_TRUE(button);
    // A field that is missing or not a number counts as 0.
    const auto number = [button](const char16_t* key) {
        return numberOf(field(*button, key)).value_or(0);
    };
    // The click goes to the button's centre: a left of 100 and a width of 80 would give x 140.
    // This is worked out before messages is cleared, because button is a plain pointer into the
    // tree.
    const double x = number(u"left") + number(u"width") / 2;
    const double y = number(u"top") + number(u"height") / 2;
    const std::optional<QString> headingId = textOf(field(selected, u"id"));
    // Without this, the wait below would find the heading's selection and end at once.
    messages.clear();
    run(u"click"_qs, args({{u"x"_qs, x}, {u"y"_qs, y}}));
    ASSERT_TRUE(serveUntil([&] { return message(u"selected"_qs).has_value(); }, 10'000))
        << "a pick on a disabled button";
    const QString src = textOr(field(*message(u"selected"_qs)->toMap(), u"src"), QString());
    EXPECT_TRUE(src.startsWith(u"quorl/main.quorl:"_qs)) << src.toStdString();
    EXPECT_NE(textOf(field(*message(u"selected"_qs)->toMap(), u"id")), headingId);
}

} // namespace
} // namespace quorl
