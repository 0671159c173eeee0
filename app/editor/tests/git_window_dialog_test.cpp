// The git window dialog in a headless window: without its markup document it shows the native
// screen (in English and Russian) with a Close that closes it; maximised it fills the screen less
// 32, and opened again after closing it is back at its normal 980 × 640.

#include "async/event_waits.h"
#include "editor/git_window_dialog.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "git_session/git_collaborators.h"
#include "git_session/git_session.h"
#include "git_session/testing/no_git_access.h"

#include "toolkit/material/buttons.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using git_testing::NoProjectAccess;
using git_testing::NoSshAccess;

Task<> markClosed(Task<> dialog, bool* closed)
{
    co_await std::move(dialog);
    *closed = true;
}

class GitWindowDialogTest : public ::testing::Test {
protected:
    ~GitWindowDialogTest() override
    {
        // A window a test leaves open is closed as a person closes it, so that the task waiting
        // for it ends and lets go of the route and the session.
        if (m_runner && !closed) {
            tester.tap(tk::Finder::byType<tk::TextButton>());
            EXPECT_TRUE(settle([&] { return closed; }));
        }
        session->dispose();
    }

    bool settle(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20'000);
        while (!done() && !deadline.hasExpired()) {
            tester.pump(Duration::fromMilliseconds(50));
            processEventsOrWait(5);
        }
        return done();
    }

    void mount(const EditorLocalizations& texts)
    {
        auto home = std::make_shared<tk::PageRoute>(
            tk::PageRoute::Options{.builder = [](tk::BuildContext&, const tk::AnimationPtr&) {
                return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"home"_qs))});
            }});
        tester.pumpView(
            EditorThemeScope::wrap(
                QuorlEditorTheme::dark(),
                tk::make<EditorLocalizationsScope>(
                    {.texts = &texts,
                     .child = tk::make<tk::AppRoot>(
                         {.child = tk::make<tk::Navigator>({.initialRoutes = {home}})})})),
            kScreen);
    }

    // Opens the window over a loader that has no documents: the fallback is what it can show.
    void open(const QString& title)
    {
        tk::BuildContext& at = *tester.element(tk::Finder::byKey(Value(u"home"_qs)));
        closed = false;
        ChromeMarkupLoader missing = [](QString) -> Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        m_runner.emplace(markClosed(showGitWindowDialog(at, missing, {}, false, session), &closed));
        ASSERT_TRUE(settle([&] { return shows(title); })) << tester.dumpElements().toStdString();
    }

    bool shows(const QString& text) { return !tester.findAll(tk::Finder::byText(text)).empty(); }

    tk::Size surfaceSize() const
    {
        return tester.renderBox(tk::Finder::byType<ChromeSurface>())->size();
    }

    static constexpr tk::Size kScreen{1400, 900};
    tk::ViewTester tester;
    std::shared_ptr<GitSession> session = GitSession::create({
        nullptr,
        [buffers = std::make_shared<NoWorktreeBuffers>()]() -> std::shared_ptr<WorktreeBuffers> {
            return buffers;
        },
        std::make_shared<SecureGitCredentialStore>(std::nullopt),
        [] { return std::shared_ptr<SidecarGitEngine>(); },
        std::make_shared<NoProjectAccess>(),
        std::make_shared<NoSshAccess>(),
    });
    bool closed = false;

private:
    std::optional<Task<>> m_runner;
};

TEST_F(GitWindowDialogTest, WithoutItsDocumentTheNativeScreenShowsTheStateAndClosesTheWindow)
{
    mount(EditorLocalizations::english());
    open(u"Project versions"_qs);
    EXPECT_TRUE(shows(u"Git: noRepo · branch "_qs)) << tester.dumpElements().toStdString();
    EXPECT_EQ(surfaceSize(), (tk::Size{980, 640}));
    tester.tap(tk::Finder::byType<tk::TextButton>());
    EXPECT_TRUE(settle([&] { return closed; }));
    // Gone once its closing fade has run.
    EXPECT_TRUE(settle([&] { return !shows(u"Project versions"_qs); }));
}

TEST_F(GitWindowDialogTest, TheNativeScreenSpeaksRussianInARussianStudio)
{
    mount(EditorLocalizations::russian());
    open(u"Версии проекта"_qs);
    EXPECT_TRUE(shows(u"Закрыть"_qs));
    EXPECT_TRUE(shows(u"Git: noRepo · ветка "_qs)) << tester.dumpElements().toStdString();
}

TEST_F(GitWindowDialogTest, MaximisedItFillsTheScreenLess32AndOpensAgainAtNormalSize)
{
    mount(EditorLocalizations::english());
    open(u"Project versions"_qs);
    // What the screen's "git:window" action does.
    session->toggleWindowSize();
    ASSERT_TRUE(settle([&] {
        return surfaceSize() == tk::Size{kScreen.width - 32, kScreen.height - 32};
    })) << surfaceSize().width
        << " x " << surfaceSize().height;
    tester.tap(tk::Finder::byType<tk::TextButton>());
    ASSERT_TRUE(settle([&] { return closed && !shows(u"Project versions"_qs); }));

    open(u"Project versions"_qs);
    EXPECT_FALSE(session->maximized());
    EXPECT_EQ(surfaceSize(), (tk::Size{980, 640}));
}

} // namespace
} // namespace quorl::testing
