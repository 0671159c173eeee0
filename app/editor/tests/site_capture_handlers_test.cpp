// The served website captured the way a visitor's browser shows it, with Debian's Chromium as
// the component browser: the whole of a 3,000 px page, one component alone on its own page, and
// every path leaving the browser closed and the component's page removed.

#include "editor/site_capture_handlers.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "engine_host/bytes_value.h"
#include "web_preview/web_preview_server.h"
#include "testing/support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

using namespace value_fields;

// The same colour as '#FF2E8B57' in the markup the tests draw. qRgb sets full opacity, so captured
// pixels can be compared with it exactly.
constexpr QRgb kPageGreen = qRgb(0x2E, 0x8B, 0x57);

// Runs the event loop until the task has answered, since the browser and the server both need it
// to make progress. After 60 seconds it records a failure and returns a null Value, so a test goes
// on to its own checks and never reads an empty optional.
Value waitFor(Task<Value> task)
{
    std::optional<Value> result;
    auto done = std::move(task).then([&](Value value) { result = std::move(value); });
    QElapsedTimer waited;
    waited.start();
    while (!result && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_TRUE(result) << "no answer within a minute";
    return result.value_or(Value());
}

// Gives a null Value when the answer is not a map. The tests rely on a missing key reading as null
// too: comparing the "error" entry with Value() is how they assert that a capture succeeded.
Value entry(const Value& answer, QStringView key)
{
    const ValueMap* map = mapOf(answer);
    return map ? field(*map, key) : Value();
}

Value mapOfEntries(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

class SiteCaptureHandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets the null
        // handlers pointer.
        if (!QFile::exists(chromium()))
            GTEST_SKIP() << "Chromium is not installed (scripts/install-deps.sh installs it)";
        writeTestFile(project.filePath(u"project.json"_qs),
                      R"({"title": "Tall", "configurations": [{"name": "site", "target": "web",)"
                      R"( "kind": "website"}]})");
        // One block taller than any window used here, so a picture that reaches its lower end must
        // have gone past the visible part.
        writeTestFile(project.filePath(u"quorl/main.quorl"_qs),
                      "Container height:3000 color:'#FF2E8B57'\n");
        ASSERT_TRUE(server.start(project.path(), u"site"_qs).has_value());
        handlers = makeHandlers(browserForTests());
    }

    static QString chromium()
    {
        return qEnvironmentVariable("QUORL_CHROMIUM", u"/usr/bin/chromium"_qs);
    }

    // The product keeps Chromium's sandbox, which cannot start as root (CI): there the browser is
    // started through a wrapper that turns it off.
    QString browserForTests()
    {
        if (::getuid() != 0)
            return chromium();
        // exec replaces the shell with the browser, so the process the handlers started is the
        // browser itself and ending it leaves no child behind. "$@" passes each argument on
        // unchanged, even one with spaces.
        return script(u"chromium-no-sandbox"_qs,
                      "exec " + chromium().toUtf8() + " --no-sandbox \"$@\"\n");
    }

    // Writes a small shell program into the tools folder and returns its full path. The execute
    // permission is needed because the handlers start the file directly as their browser.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = tools.filePath(name);
        writeTestFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The preview's control operations over the real server, as the panel answers them.
    std::shared_ptr<SiteCaptureHandlers> makeHandlers(const QString& browser)
    {
        // The callbacks read the fixture's members when they are called, so a test can change
        // serving or shownWidth after the handlers exist. They hold a plain this pointer, so they
        // must not be called once the fixture is gone.
        SiteCaptureHandlers::Options options;
        options.projectRoot = [this] { return std::optional<QString>(project.path()); };
        options.browser.executable = browser;
        options.browser.temporaryFolder = profiles.path();
        options.previewControl = [this](QString op, Value args) -> Task<std::optional<Value>> {
            // Recorded before the serving check, so refused operations are listed as well.
            operations << op;
            if (!serving)
                co_return mapOfEntries({{u"error"_qs, Value(u"the web preview is not running"_qs)}});
            if (op == u"web_url")
                co_return mapOfEntries({{u"url"_qs, Value(*server.baseUrl())}});
            if (op == u"web_open_url")
                co_return mapOfEntries(
                    {{u"url"_qs, Value(*server.openUrl(textOr(entry(args, u"url"), QString())))}});
            // With no width set the answer is an empty map, not an error, which stands for a
            // preview that does not report its width.
            if (op == u"get")
                co_return shownWidth ? mapOfEntries({{u"width"_qs, Value(*shownWidth)}})
                                     : Value::map();
            if (op == u"virtual_page") {
                // One operation both adds and removes the page: a source registers it under the
                // name, and a missing source passes an empty optional, which takes it away.
                // pageRegistered follows the last call.
                const std::optional<QString> source = textOf(entry(args, u"source"));
                server.setVirtualPage(textOr(entry(args, u"name"), QString()), source);
                pageRegistered = source.has_value();
                co_return mapOfEntries({{u"ok"_qs, Value(true)}});
            }
            // An operation not listed above gets an empty optional, which is distinct from the
            // error map given when nothing is served.
            co_return std::nullopt;
        };
        return std::make_shared<SiteCaptureHandlers>(std::move(options));
    }

    static QImage imageOf(const Value& answer)
    {
        const QByteArray* png = bytesOf(entry(answer, u"png"));
        return png ? QImage::fromData(*png, "PNG") : QImage();
    }

    // Order matters for teardown: the handlers pointer is released before the server and the
    // temporary folders, and the engine scope is left after them.
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("capture")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    QTemporaryDir tools;
    QTemporaryDir profiles;
    WebPreviewServer server;
    std::shared_ptr<SiteCaptureHandlers> handlers;
    QStringList operations;
    bool serving = true;
    bool pageRegistered = false;
    std::optional<int> shownWidth = 800;
};

TEST_F(SiteCaptureHandlersTest, TheWholePageAtThePreviewsWidth)
{
    // No width is passed, so the handlers take the 800 that the preview's "get" operation reports.
    const Value answer = waitFor(handlers->screenshotFullPage(std::nullopt));
    ASSERT_EQ(entry(answer, u"error"), Value()) << textOr(entry(answer, u"error"), {}).toStdString();
    EXPECT_EQ(entry(answer, u"width"), Value(800)) << "the width the preview shows";
    const QImage page = imageOf(answer);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 800);
    EXPECT_GE(page.height(), 3000) << "the whole page, not the 900 px window";
    // The bound leaves some room above the 3000 px container but still catches a picture padded
    // far beyond the page.
    EXPECT_LT(page.height(), 3100);
    // Row 2900 lies 100 px above the container's end and far below a 900 px window, so a capture
    // of the window alone could not contain it.
    EXPECT_EQ(page.pixel(400, 2900), kPageGreen) << "the page's end is in the picture";
    EXPECT_FALSE(handlers->browserOpen()) << "the component browser is closed after the capture";
    EXPECT_TRUE(QDir(profiles.path()).isEmpty()) << "and its profile is gone";

    // A preview that reports no width: the browser's default, answered as 1280.
    shownWidth.reset();
    // Neither the call nor the preview gives a width now, so both the answer and the picture must
    // show the same default.
    const Value wide = waitFor(handlers->screenshotFullPage(std::nullopt));
    EXPECT_EQ(entry(wide, u"width"), Value(1280));
    EXPECT_EQ(imageOf(wide).width(), 1280);
}

TEST_F(SiteCaptureHandlersTest, AComponentAloneOnItsOwnPage)
{
    // The requested height of 300 is less than the component's 1200, so the checks below can tell
    // a whole-component capture from one cut at the window.
    const Value answer = waitFor(handlers->previewComponent(mapOfEntries(
        {{u"name"_qs, Value(u"_component_preview"_qs)},
         {u"source"_qs, Value(u"Container height:1200 color:'#FF2E8B57'\n"_qs)},
         {u"width"_qs, Value(400)},
         {u"height"_qs, Value(300)}})));
    ASSERT_EQ(entry(answer, u"error"), Value()) << textOr(entry(answer, u"error"), {}).toStdString();
    // The base address already ends in a slash, so the page's name is appended directly.
    EXPECT_EQ(entry(answer, u"url"), Value(*server.baseUrl() + u"_component_preview"_qs))
        << "one slash between the site and the page";
    const QImage shot = imageOf(answer);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), 400);
    EXPECT_GE(shot.height(), 1200) << "the component's whole height";
    // Row 1100 is drawn only if the capture went past the 300 px that were asked for.
    EXPECT_EQ(shot.pixel(100, 1100), kPageGreen);
    EXPECT_FALSE(pageRegistered) << "the component's page is removed after the capture";
    EXPECT_FALSE(handlers->browserOpen());
}

TEST_F(SiteCaptureHandlersTest, FailuresSayWhyAndLeaveNothingBehind)
{
    serving = false;
    // The width is given here, so the failure comes from the missing site and not from an unknown
    // width.
    EXPECT_EQ(entry(waitFor(handlers->screenshotFullPage(800)), u"error"),
              Value(u"No website is being served: open a `kind:website` configuration in the web "
                    u"preview first."_qs));
    EXPECT_EQ(entry(waitFor(handlers->previewComponent(
                        mapOfEntries({{u"name"_qs, Value(u"_component_preview"_qs)}}))),
                    u"error"),
              Value(u"No site is being served: open a `kind:website` configuration in the web "
                    u"preview first."_qs));
    // The list has grown since the start of the test, so this covers both refused calls: the
    // handlers must find the site before they register a page.
    EXPECT_FALSE(operations.contains(u"virtual_page"_qs)) << "no page without a site";

    // A browser that ends at once: the page registered for it is removed again.
    serving = true;
    // The script ignores its arguments and ends with status 3, so the handlers meet a browser that
    // starts but never becomes usable. The new handlers use the same server and the same recorded
    // operations.
    handlers = makeHandlers(script(u"gone"_qs, "exit 3\n"));
    const Value failed = waitFor(handlers->previewComponent(
        mapOfEntries({{u"name"_qs, Value(u"_component_preview"_qs)},
                      {u"source"_qs, Value(u"Text 'a'"_qs)}})));
    // Only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(textOr(entry(failed, u"error"), QString()).isEmpty());
    EXPECT_TRUE(entry(failed, u"png").isNull());
    // Needed for the next check to mean anything: the page was registered at some point, so
    // pageRegistered being false shows a removal and not a step that never ran.
    EXPECT_TRUE(operations.contains(u"virtual_page"_qs));
    EXPECT_FALSE(pageRegistered) << "the page is gone after the failure";
    EXPECT_FALSE(handlers->browserOpen());
    EXPECT_TRUE(QDir(profiles.path()).isEmpty());
}

} // namespace
} // namespace quorl
