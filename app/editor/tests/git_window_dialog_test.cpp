// The git window dialog in a headless window: without its markup document it shows the native
// screen (in English and Russian) with a Close that closes it; maximised it fills the screen less
// 32, and opened again after closing it is back at its normal 980 × 640. With its document from
// the source tree, a Russian studio gets the document in Russian.

#include "async/event_waits.h"
#include "editor/git_window_dialog.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/git_lanes_builder.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "git_session/git_collaborators.h"
#include "git_session/git_data_element.h"
#include "git_session/git_session.h"
#include "git_session/testing/no_git_access.h"
#include "panels_plugins/panel_layout.h"
#include "render/element_register.h"

#include "toolkit/material/buttons.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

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

    // The studio's page, in its language and theme, on the window's navigator: as in the window,
    // the scopes stand inside the route, below the overlay the dialog opens in.
    void mount(const EditorLocalizations& texts)
    {
        auto home = std::make_shared<tk::PageRoute>(
            tk::PageRoute::Options{.builder = [&texts](tk::BuildContext&, const tk::AnimationPtr&) {
                return EditorThemeScope::wrap(QuorlEditorTheme::dark(),
                                              tk::make<EditorLocalizationsScope>(
                                                  {.texts = &texts,
                                                   .child = tk::make<tk::SizedBox>(
                                                       {.key = tk::valueKey(Value(u"home"_qs))})}));
            }});
        tester.pumpView(
            tk::make<tk::AppRoot>({.child = tk::make<tk::Navigator>({.initialRoutes = {home}})}),
            kScreen);
    }

    // Opens the window over a loader that has no documents (the fallback is what it can show)
    // unless given another.
    void open(const QString& title, ChromeMarkupLoader loader = {})
    {
        tk::BuildContext& at = *tester.element(tk::Finder::byKey(Value(u"home"_qs)));
        closed = false;
        if (!loader) {
            loader = [](QString) -> Task<std::optional<QString>> { co_return std::nullopt; };
        }
        m_runner.emplace(markClosed(showGitWindowDialog(at, loader, {}, false, session), &closed));
        ASSERT_TRUE(settle([&] { return shows(title); })) << tester.dumpElements().toStdString();
    }

    // The studio's documents as they are in the source tree, with the elements the git window's
    // document needs registered over this test's session. The register outlives the test, so
    // its GitData holds the session weakly.
    ChromeMarkupLoader sourceDocuments()
    {
        QuorlRegister::instance().addAllBuilders(
            {makeGitDataElementBuilder(
                 [weak = std::weak_ptr<GitSession>(session)] { return weak.lock(); }),
             makeGitLanesBuilder()});
        registerPanelLayoutBuilder();
        return [](QString key) -> Task<std::optional<QString>> {
            QFile file(QStringLiteral(EDITOR_CHROME_DIR) + key.mid(key.indexOf(u'/')) +
                       u".quorl"_qs);
            if (!file.open(QIODevice::ReadOnly))
                co_return std::nullopt;
            co_return QString::fromUtf8(file.readAll());
        };
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
        return texts;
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

// The document itself in a Russian studio, over a session without a repository: the main view,
// then the connect view and the maximised title bar. Sections that need a repository (changes,
// conflicts, history rows, questions, outcomes) cannot be reached over this session.
TEST_F(GitWindowDialogTest, TheDocumentSpeaksRussianInARussianStudio)
{
    mount(EditorLocalizations::russian());
    open(u"Вести версии"_qs, sourceDocuments());
    // The document, not the native screen.
    EXPECT_FALSE(shows(u"Версии проекта"_qs));

    struct Step {
        const char* name;
        std::function<void()> enter;
        std::vector<std::pair<QString, QString>> texts; // Russian, and the English it replaces
    };
    const std::vector<Step> steps{
        {"main view",
         [] {},
         {{u"Версии"_qs, u"Versions"_qs},
          {u"Обновить"_qs, u"Refresh"_qs},
          {u"Развернуть"_qs, u"Maximise"_qs},
          {u"Закрыть"_qs, u"Close"_qs},
          {u"Версии этого проекта пока не ведутся."_qs,
           u"This project is not under version control yet."_qs},
          {u"Изменений нет"_qs, u"No changes"_qs},
          {u"История (0)"_qs, u"History (0)"_qs},
          {u"Ветки · ↑0 ↓0"_qs, u"Branches · ↑0 ↓0"_qs},
          {u"Подключить удалённый репозиторий…"_qs, u"Connect a remote…"_qs},
          {u"Коммит"_qs, u"Commit"_qs},
          {u"Зафиксировать"_qs, u"Commit"_qs}}},
        {"connect view",
         [this] { session->openConnect(); },
         {{u"Подключение удалённого репозитория"_qs, u"Connect a remote repository"_qs},
          {u"Проверить"_qs, u"Test"_qs},
          {u"Подключить"_qs, u"Connect"_qs},
          {u"Создать SSH-ключ"_qs, u"Make SSH key"_qs},
          {u"Позже"_qs, u"Later"_qs}}},
        {"maximised",
         [this] { session->toggleWindowSize(); },
         {{u"Вернуть размер"_qs, u"Restore"_qs}}},
    };
    // Git's own words and the placeholders' addresses stay as they are; any other Latin word in
    // what the window shows is a text left untranslated.
    const QRegularExpression latinWord(u"[A-Za-z]+"_qs);
    const QStringList kept{u"main"_qs, u"https"_qs, u"host"_qs, u"owner"_qs,   u"project"_qs,
                           u"git"_qs,  u"SSH"_qs,   u"you"_qs,  u"example"_qs, u"org"_qs};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.enter();
        ASSERT_TRUE(settle([&] { return shows(step.texts.front().first); }))
            << shownTexts().join(u'|').toStdString();
        const QStringList texts = shownTexts();
        for (const auto& [russian, english] : step.texts) {
            EXPECT_TRUE(texts.contains(russian))
                << russian.toStdString() << " in " << texts.join(u'|').toStdString();
            EXPECT_FALSE(texts.contains(english)) << english.toStdString();
        }
        for (const QString& text : texts) {
            for (const QRegularExpressionMatch& word : latinWord.globalMatch(text)) {
                EXPECT_TRUE(kept.contains(word.captured())) << text.toStdString();
            }
        }
    }
    // The document's own Close closes the window.
    tester.tap(tk::Finder::byPaintedText(u"Закрыть"_qs));
    EXPECT_TRUE(settle([&] { return closed; }));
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
