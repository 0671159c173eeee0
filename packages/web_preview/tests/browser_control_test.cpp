/*
 * Exercises the browser tool from its address filter up to a live page. Two plain tests check
 * refused addresses and viewport limits without starting a browser. The fixture writes a test page
 * into a temporary project, and its run method sends an operation to BrowserControl and serves the
 * engine until the coroutine has answered. The tests built on it click, type, take a screenshot,
 * kill the browser and start executables that fail at once. Profiles go to a folder of their own,
 * so an empty folder shows that cleaning up worked.
 */
#include "web_preview/browser_control.h"
#include "web_preview/web_page_keys.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "http_test_client.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {
using namespace value_fields;
using testing::serveUntil;

// The port matters: 4711 is the preview and passes, while 4712 on the same host is refused. The
// path ending in /../x begins with the project root as text but leaves it once resolved, so
// comparing prefixes alone would not satisfy this table. Literal private addresses are refused,
// whereas a name such as intranet.test is let through.
TEST(BrowserUrlRefusal, AllowsPublicSitesThePreviewAndProjectFilesOnly)
{
    QTemporaryDir project;
    const QString root = project.path();
    QDir(root).mkpath(QStringLiteral("pages"));
    const QString preview = QStringLiteral("http://localhost:4711");
    struct Case {
        QString address;
        std::optional<QString> root;
        QString refusalStart;  // empty: allowed
    };
    const std::vector<Case> cases = {
        {u"https://example.com/a"_qs, root, {}},
        {u"http://localhost:4711/_quorl_open?key=x"_qs, root, {}},
        {u"http://localhost:4712/"_qs, root, u"`localhost` is a local or private address"_qs},
        {u"http://127.0.0.1:8080/"_qs, root, u"`127.0.0.1` is a local"_qs},
        {u"http://192.168.1.1/"_qs, root, u"`192.168.1.1` is a local"_qs},
        {u"http://169.254.169.254/latest"_qs, root, u"`169.254.169.254` is a local"_qs},
        {u"http://[::1]/"_qs, root, u"`::1` is a local"_qs},
        {u"http://intranet.test/"_qs, root, {}},
        {u"http://allowed.lan/"_qs, root, {}},
        {u"file://"_qs + root + u"/pages"_qs, root, {}},
        {u"file://"_qs + root, root, {}},
        {u"file:///etc/passwd"_qs, root, u"file:// outside the project is refused: /etc/passwd"_qs},
        {u"file://"_qs + root + u"/../x"_qs, root, u"file:// outside the project is refused"_qs},
        {u"file:///etc/passwd"_qs, std::nullopt, u"file:// needs an open project"_qs},
        {u"javascript:alert(1)"_qs, root, u"the `javascript:` scheme is not allowed here"_qs},
        {u"example"_qs, root, u"not an address: `example` — use https://… or file:///…"_qs},
    };
    for (const Case& entry : cases) {
        // The last argument lists extra permitted hosts and covers the allowed.lan row.
        const std::optional<QString> refusal =
            browserUrlRefusal(entry.address, entry.root, preview, {u"allowed.lan"_qs});
        if (entry.refusalStart.isEmpty()) {
            EXPECT_EQ(refusal, std::nullopt) << entry.address.toStdString();
        } else {
            ASSERT_TRUE(refusal.has_value()) << entry.address.toStdString();
            EXPECT_TRUE(refusal->startsWith(entry.refusalStart))
                << entry.address.toStdString() << ": " << refusal->toStdString();
        }
    }
    EXPECT_TRUE(browserUrlRefusal(u"http://10.0.0.2/"_qs, root)->contains(u"QUORL_BROWSER_ALLOW_HOSTS"));
}

// Numbers are held to the range 100 to 7680. The fraction of 640.9 is dropped, where rounding
// would give 641, and text or a null value falls back to the second argument.
TEST(BrowserControlSizes, ClampsViewportArguments)
{
    EXPECT_EQ(BrowserControl::viewportSize(Value(50), 1280), 100);
    EXPECT_EQ(BrowserControl::viewportSize(Value(10000), 1280), 7680);
    EXPECT_EQ(BrowserControl::viewportSize(Value(640.9), 1280), 640);
    EXPECT_EQ(BrowserControl::viewportSize(Value(u"wide"_qs), 1280), 1280);
    EXPECT_EQ(BrowserControl::viewportSize(Value(), 900), 900);
}

// The product keeps Chromium's sandbox; the sandbox cannot start as root (CI), so there the tests
// start it through a wrapper that turns it off, as the site checks do.
QString browserForTests(const QTemporaryDir& dir)
{
    const QString chromium = qEnvironmentVariable("QUORL_CHROMIUM", u"/usr/bin/chromium"_qs);
    if (::getuid() != 0)
        return chromium;
    const QString wrapper = dir.filePath(u"chromium-no-sandbox"_qs);
    QFile file(wrapper);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The exec replaces the shell, so the process id that BrowserControl sees is not that of a
    // waiting shell, and the SIGKILL in DrivesARealPage does not stop at the wrapper. The quoted
    // $@ keeps arguments with spaces whole.
    file.write("#!/bin/sh\nexec " + chromium.toUtf8() + " --no-sandbox \"$@\"\n");
    file.close();
    // The execute bit is needed because the file is started directly as a program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return wrapper;
}

// Gives each test its own project, profile folder and BrowserControl. Members are destroyed in
// reverse order, so control goes first, while the temporary folders, the engine scope and the
// clock still exist; keep it declared last.
class BrowserControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here applies to the whole fixture, including the test that starts other
        // executables instead of Chromium.
        if (!QFile::exists(qEnvironmentVariable("QUORL_CHROMIUM", u"/usr/bin/chromium"_qs)))
            GTEST_SKIP() << "Chromium is not installed (scripts/install-deps.sh installs it)";
        QDir(project.path()).mkpath(u"pages"_qs);
        QFile page(project.filePath(u"pages/tall.html"_qs));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // The click handler changes the title so that a click can be observed from outside, and
        // the 20,000 px block makes the page taller than the screenshot's limit.
        page.write("<!doctype html><title>Tall</title><body style='margin:0'>"
                   "<button id=go onclick=\"document.title='clicked'\">Go</button>"
                   "<div style='height:20000px'></div></body>");
        page.close();
        BrowserControl::Options options;
        options.projectRoot = [this] { return std::optional<QString>(project.path()); };
        // The wrapper lives in tools because a file in profiles would spoil the checks for an
        // empty profile folder.
        options.browser.executable = browserForTests(tools);
        options.browser.temporaryFolder = profiles.path();
        control = std::make_unique<BrowserControl>(options);
    }

    // Starts the operation and blocks until it has answered or 60 seconds have passed. A time-out
    // is recorded as a test failure and gives null, the same value as an operation that answers
    // nothing, so the caller goes on either way.
    Value run(const QString& operation, Value arguments = Value::map())
    {
        // The outer optional tells whether the coroutine has finished, the inner one whether the
        // operation had an answer.
        std::optional<std::optional<Value>> answer;
        auto task = [&]() -> Task<> {
            auto handling = control->handle(operation, arguments);
            answer = co_await std::move(handling);
        };
        (void)task();
        EXPECT_TRUE(serveUntil([&] { return answer.has_value(); }, 60'000)) << operation.toStdString();
        return answer && *answer ? **answer : Value();
    }
    static Value args(std::initializer_list<std::pair<QString, Value>> entries)
    {
        auto map = std::make_shared<ValueMap>();
        for (const auto& [key, value] : entries)
            map->insert(key, value);
        return Value(std::move(map));
    }
    // An answer that is no map gives the same empty string as a success, which is why
    // DrivesARealPage checks isMap before it takes an empty error for a success.
    QString error(const Value& answer) const
    {
        return answer.isMap() ? textOr(field(*answer.toMap(), u"error"), QString()) : QString();
    }

    // Real time, because the tests wait for an outside process that does not follow a fake clock.
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("browser")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    QTemporaryDir tools;
    QTemporaryDir profiles;
    std::unique_ptr<BrowserControl> control;
};

// The steps share one browser session and build on each other: the width of 50 is raised to 100 at
// the open and comes back in the screenshot, and the profile folder must be seen filled before
// finding it empty at the end proves anything.
TEST_F(BrowserControlTest, DrivesARealPage)
{
    EXPECT_TRUE(run(u"text"_qs).isNull()) << "no session before open";
    EXPECT_EQ(error(run(u"fly"_qs)), u"unknown browser op `fly`"_qs);

    const QString address = QUrl::fromLocalFile(project.filePath(u"pages/tall.html"_qs)).toString();
    const Value opened = run(u"open"_qs, args({{u"url"_qs, address}, {u"width"_qs, 50}}));
    ASSERT_TRUE(opened.isMap()) << "open answered nothing";
    ASSERT_EQ(error(opened), QString());
    EXPECT_EQ(field(*opened.toMap(), u"title"), Value(u"Tall"_qs));
    EXPECT_EQ(field(*opened.toMap(), u"width"), Value(100));
    // At least, not exactly, since the button adds to the height of the 20,000 px block.
    EXPECT_GE(numberOf(field(*opened.toMap(), u"documentHeight")).value_or(0), 20000);
    EXPECT_FALSE(QDir(profiles.path()).isEmpty());

    // The Russian text says that the page has no element for the selector. The one after it says
    // that a click needs a selector or an x/y pair; there y is missing.
    EXPECT_EQ(error(run(u"click"_qs, args({{u"selector"_qs, u"#nothing"_qs}}))),
              u"CDP Input.dispatchMouseEvent failed: на странице нет элемента по селектору #nothing"_qs);
    EXPECT_EQ(error(run(u"click"_qs, args({{u"x"_qs, 5}}))),
              u"CDP Input.dispatchMouseEvent failed: нажатию нужен selector или пара x/y"_qs);
    const Value clicked = run(u"click"_qs, args({{u"selector"_qs, u"#go"_qs}}));
    EXPECT_EQ(field(*clicked.toMap(), u"title"), Value(u"clicked"_qs));
    // The first 32 characters end inside the word "refused", enough to show that navigate applies
    // the file rule too.
    EXPECT_EQ(error(run(u"navigate"_qs, args({{u"url"_qs, u"file:///etc/hostname"_qs}}))).left(32),
              u"file:// outside the project is r"_qs);

    const Value shot = run(u"screenshot"_qs, args({{u"fullPage"_qs, true}}));
    const QByteArray png =
        QByteArray::fromBase64(textOr(field(*shot.toMap(), u"png"), QString()).toLatin1());
    // Guards the reads below, which reach index 23.
    ASSERT_GT(png.size(), 24);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    // A PNG stores its size big-endian in the first chunk: after the 8-byte signature, the 4-byte
    // length and the 4-byte type, the width is at 16 and the height at 20. The cast to quint8
    // stops a negative char from spreading its sign bits. The bytes 00 00 1F 40 give 8000.
    const auto be32 = [&png](int at) {
        return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
               (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 100u) << "the viewport's width";
    EXPECT_EQ(be32(20), 8000u) << "a 20,000 px page is captured at 8,000";

    // A browser that dies answers every later operation with its going away.
    ::kill(pid_t(control->browser()->processId()), SIGKILL);
    EXPECT_EQ(error(run(u"text"_qs)), u"CDP connection failed: the browser went away"_qs);
    // Closing must still succeed with the process already dead.
    const Value closed = run(u"close"_qs);
    EXPECT_EQ(field(*closed.toMap(), u"closed"), Value(true));
    EXPECT_TRUE(QDir(profiles.path()).isEmpty()) << "no profile is left behind";
}

// The panel's page view hands its keys over as these DevTools events; a real page must see typing,
// editing, focus moves and a form's Enter as it would from a keyboard.
TEST_F(BrowserControlTest, KeysReachThePageAsAKeyboardsDo)
{
    QFile page(project.filePath(u"pages/form.html"_qs));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // Returning false from onsubmit cancels the navigation, so the field values are still there to
    // read, and the title records that the submit happened. The script puts the focus into the
    // first field, where typing starts.
    page.write("<!doctype html><title>Form</title><form onsubmit=\"document.title='sent';"
               "return false\"><input id=a><input id=b><button>Send</button></form>"
               "<script>document.getElementById('a').focus()</script>");
    page.close();
    const QString address = QUrl::fromLocalFile(page.fileName()).toString();
    ASSERT_EQ(error(run(u"open"_qs, args({{u"url"_qs, address}}))), QString());

    using Keys = tk::LogicalKeyboardKey;
    // Sends a key as a down and an up event and waits for each answer before the next, which keeps
    // the keys in order. A failed ASSERT returns from this lambda only, so the test carries on
    // with the next key.
    const auto press = [this](std::uint64_t logical, QString character = {}, int modifiers = 0) {
        for (const tk::KeyEventKind kind : {tk::KeyEventKind::down, tk::KeyEventKind::up}) {
            const std::optional<Value> params = cdpKeyEventParams(
                {.kind = kind, .logical = logical, .character = character, .modifiers = modifiers});
            ASSERT_TRUE(params);
            std::optional<Result<Value>> sent;
            auto sending = [&]() -> Task<> {
                auto command = control->session()->command(u"Input.dispatchKeyEvent"_qs, *params);
                sent = co_await std::move(command);
            };
            (void)sending();
            ASSERT_TRUE(serveUntil([&] { return sent.has_value(); }, 30'000));
            ASSERT_TRUE(*sent) << sent->error().message.toStdString();
        }
    };
    // The first field goes from H to Hi, back to H with Backspace, and ends as H! before Tab
    // leaves it.
    press(Keys::letter(u'h'), u"H"_qs, tk::kShiftModifier);
    press(Keys::letter(u'i'), u"i"_qs);
    press(Keys::backspace);
    // The logical key is the unshifted 1; the character carries what is typed.
    press(u'1', u"!"_qs, tk::kShiftModifier);
    press(Keys::tab);
    press(Keys::letter(u'x'), u"x"_qs);
    press(Keys::letter(u'y'), u"y"_qs);
    // Control with A comes with the control character 1, which must select the typed xy and not be
    // entered; the z then replaces the selection.
    press(Keys::letter(u'a'), u"\x01"_qs, tk::kControlModifier);
    press(Keys::letter(u'z'), u"z"_qs);
    press(Keys::enter);

    std::optional<Result<Value>> read;
    auto reading = [&]() -> Task<> {
        // The fields can be named a and b because browsers expose elements with an id as globals.
        auto evaluating = control->session()->evaluate(
            u"JSON.stringify([a.value, b.value, document.activeElement.id, document.title])"_qs);
        read = co_await std::move(evaluating);
    };
    (void)reading();
    ASSERT_TRUE(serveUntil([&] { return read.has_value(); }, 30'000));
    ASSERT_TRUE(*read) << read->error().message.toStdString();
    EXPECT_EQ(textOr(read->value(), QString()), u"[\"H!\",\"z\",\"b\",\"sent\"]"_qs)
        << "typed text, Backspace, Tab to the next field, Ctrl+A selecting (z replaces it), Enter "
           "submitting";
}

// The error says what the browser said last, when it said anything.
TEST_F(BrowserControlTest, ABrowserThatCannotStartFailsTheOpen)
{
    const QString complaining = project.filePath(u"complaining-browser"_qs);
    {
        // The file object ends with this block, which closes and flushes the script before it is
        // run.
        QFile script(complaining);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Of this output the last line with text is to be reported: the first line and the closing
        // blank one are dropped, and the bracketed log prefix and the trailing spaces are cut off.
        script.write("#!/bin/sh\necho 'a first line' >&2\n"
                     "echo '[2:2:1231/180732.424778:ERROR:content/browser/zygote_host/"
                     "zygote_host_impl_linux.cc:103] Running as root without --no-sandbox is not "
                     "supported.  ' >&2\n"
                     "echo >&2\nexit 1\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The first program exits with 1 and prints nothing, so its message ends without the colon and
    // the text that the second row expects.
    const struct {
        QString executable;
        QString error;
    } cases[] = {
        {u"/bin/false"_qs,
         u"CDP launch failed: the browser exited with code 1 before announcing DevTools"_qs},
        {complaining,
         u"CDP launch failed: the browser exited with code 1 before announcing DevTools: Running "
         u"as root without --no-sandbox is not supported."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.toStdString());
        BrowserControl::Options options;
        options.projectRoot = [this] { return std::optional<QString>(project.path()); };
        options.browser.executable = c.executable;
        options.browser.temporaryFolder = profiles.path();
        control = std::make_unique<BrowserControl>(options);
        const QString address =
            QUrl::fromLocalFile(project.filePath(u"pages/tall.html"_qs)).toString();
        // The page lies inside the project, so the address passes the filter and the failure comes
        // from the launch.
        EXPECT_EQ(error(run(u"open"_qs, args({{u"url"_qs, address}}))), c.error);
        EXPECT_TRUE(QDir(profiles.path()).isEmpty());
    }
}

} // namespace
} // namespace quorl
