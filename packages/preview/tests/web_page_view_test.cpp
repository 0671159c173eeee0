// The web preview's page view in real Chromium: reached by Tab, it hands the keyboard to the
// page, and Ctrl+Tab takes the focus on out of it.
#include "preview/web_page_view.h"
#include "preview/web_preview_frame.h"

#include "web_preview/browser_control.h"
#include "web_preview/web_page_screencast.h"

#include "base/value_fields.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Keys = tk::LogicalKeyboardKey;

class WebPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString chromium = qEnvironmentVariable("QUORL_CHROMIUM", u"/usr/bin/chromium"_qs);
        if (!QFile::exists(chromium))
            GTEST_SKIP() << "Chromium is not installed (scripts/install-deps.sh installs it)";
        // As root Chromium runs only without its sandbox: the test's own wrapper says so.
        QString executable = chromium;
        if (::getuid() == 0) {
            executable = folder.filePath(u"chromium-no-sandbox"_qs);
            QFile wrapper(executable);
            ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
            wrapper.write("#!/bin/sh\nexec " + chromium.toUtf8() + " --no-sandbox \"$@\"\n");
            wrapper.close();
            wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_previousExecutable = qgetenv("CHROME_EXECUTABLE");
        qputenv("CHROME_EXECUTABLE", executable.toUtf8());
        QFile page(folder.filePath(u"form.html"_qs));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<!doctype html><input id=a><script>a.focus()</script>");
        page.close();
        m_address = QUrl::fromLocalFile(page.fileName()).toString();
    }
    void TearDown() override
    {
        // The page's view goes while the engine runs, so the browser's unanswered commands end
        // with the session and their work finishes here.
        t.pumpView(tk::SizedBox::shrink());
        t.pump();
        if (m_previousExecutable.isNull())
            qunsetenv("CHROME_EXECUTABLE");
        else
            qputenv("CHROME_EXECUTABLE", m_previousExecutable);
    }

    tk::ViewPtr screen()
    {
        return tk::make<tk::Material>(
            {.child = tk::make<tk::Column>(
                 {.children = {tk::make<tk::TextButton>(
                                   {.onPressed = [] {},
                                    .child = tk::make<tk::Text>({.data = u"Before"_qs})}),
                               tk::make<tk::SizedBox>(
                                   {.width = 400,
                                    .height = 300,
                                    .child = tk::make<WebPageView>(
                                        {.openAddress = [this] { return std::optional(m_address); },
                                         .onScreencast = [this](WebPageScreencast* running) {
                                             screencast = running;
                                         }})})}})});
    }

    // Waits for the browser on real time: the engine's clock stands still, so none of its limits
    // run out on a slow machine.
    bool pumpUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(60'000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            t.pump();
        }
        return done();
    }
    QString focused() const
    {
        const tk::FocusNode* node = t.binding().focusManager().primaryFocus();
        return node ? node->debugLabel() : QString();
    }
    QString pageValue() { return evaluate(u"a.value"_qs); }
    QString evaluate(const QString& expression)
    {
        std::optional<Result<Value>> read;
        auto reading = [&]() -> Task<> {
            auto evaluating = screencast->session()->evaluate(expression);
            read = co_await std::move(evaluating);
        };
        (void)reading();
        EXPECT_TRUE(pumpUntil([&] { return read.has_value(); }));
        return read && *read ? value_fields::textOr(read->value(), QString()) : u"?"_qs;
    }
    // The page is ours once its field holds the page's focus (the first frame may be the blank
    // page before it).
    bool pageLoaded()
    {
        return pumpUntil([this] {
            return evaluate(u"String(document.activeElement && document.activeElement.id)"_qs) ==
                   u"a"_qs;
        });
    }

    QTemporaryDir folder;
    tk::ViewTester t;
    WebPageScreencast* screencast = nullptr;

private:
    QByteArray m_previousExecutable;
    QString m_address;
};

TEST_F(WebPageViewTest, TabGivesThePageTheKeyboardAndCtrlTabTakesItBack)
{
    t.pumpView(screen());
    ASSERT_TRUE(pumpUntil([this] { return screencast && screencast->framesShown() > 0; }))
        << "the page's first frame";
    ASSERT_TRUE(pageLoaded());

    t.sendKey(Keys::tab);
    t.sendKey(Keys::tab);
    t.pump();
    ASSERT_EQ(focused(), u"web-page"_qs) << "Tab reaches the page after the button";
    for (const char16_t letter : u"hix")
        if (letter)
            t.sendKey(Keys::letter(letter));
    t.sendKey(Keys::backspace);
    t.sendKey(Keys::tab);
    t.pump();
    EXPECT_EQ(focused(), u"web-page"_qs) << "Tab inside the page is the page's";
    // The browser takes input and reads the page on separate ways: wait for the keys to land.
    EXPECT_TRUE(pumpUntil([this] { return pageValue() == u"hi"; })) << pageValue().toStdString();

    t.sendKey(Keys::tab, 0, tk::kControlModifier);
    t.pump();
    EXPECT_NE(focused(), u"web-page"_qs) << "Ctrl+Tab leaves the page";
    t.sendKey(Keys::letter(u'z'));
    EXPECT_EQ(pageValue(), u"hi"_qs) << "keys outside the page stay outside";
}

// A browser that cannot start is told to the owner, which shows the notice at its own size: the
// view lies inside the page's scaled frame, where its own text would be drawn as small.
TEST(WebPageViewFailureTest, ABrowserThatCannotStartIsToldToTheOwnerOnce)
{
    const QByteArray before = qgetenv("CHROME_EXECUTABLE");
    qputenv("CHROME_EXECUTABLE", "/bin/false");
    int failures = 0;
    QString reason;
    {
        tk::ViewTester t;
        t.pumpView(tk::make<tk::SizedBox>(
            {.width = 400,
             .height = 300,
             .child = tk::make<WebPageView>(
                 {.openAddress = [] { return std::optional<QString>(u"about:blank"_qs); },
                  .onFailed = [&](const QString& why) {
                      ++failures;
                      reason = why;
                  }})}));
        QDeadlineTimer deadline(30'000);
        while (failures == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            t.pump();
        }
        t.pump();
        EXPECT_EQ(failures, 1);
        EXPECT_TRUE(reason.contains(u"exited with code 1"_qs)) << reason.toStdString();
        EXPECT_TRUE(
            t.findAll(tk::Finder::byText(WebPreviewSurface::runtimeMissingNotice(false))).empty())
            << "the owner shows the notice";
        t.pumpView(tk::SizedBox::shrink());
        t.pump();
    }
    if (before.isNull())
        qunsetenv("CHROME_EXECUTABLE");
    else
        qputenv("CHROME_EXECUTABLE", before);
}

} // namespace
} // namespace quorl
