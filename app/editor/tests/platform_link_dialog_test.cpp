// The platform link dialog in a headless window over the in-memory platform: a new project whose
// slug is taken gets the next one offered and links with it; Cancel answers false.

#include "editor/platform_link_dialog.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "fs/files.h"
#include "platform_client/fake/fake_platform.h"
#include "watch/fake_folder_watch.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

Task<> storeAnswer(Task<std::optional<bool>> dialog, std::optional<std::optional<bool>>* out)
{
    *out = co_await std::move(dialog);
}

class PlatformLinkDialogTest : public ::testing::Test {
protected:
    PlatformLinkDialogTest()
    {
        platform->addOrganization({.orgId = u"org-1"_qs, .slug = u"acme"_qs, .name = u"Acme"_qs});
        platform->addProject({.projectId = u"prj-taken"_qs,
                              .orgId = u"org-1"_qs,
                              .slug = u"acme-shop"_qs,
                              .name = u"Someone's shop"_qs});
        root = workspace.path() + u"/acme-shop"_qs;
        QDir().mkpath(root);
        EXPECT_TRUE(writeFileAtomically(root + u"/project.json"_qs,
                                        R"({"title": "Acme shop", "configurations": []})"));
        bool opened = false;
        auto opening = [](auto task, bool* done) -> Task<> {
            (void)co_await std::move(task);
            *done = true;
        }(state.setProjectRoot(root, RememberProject::No), &opened);
        EXPECT_TRUE(settle([&] { return opened && projects.isProject(); }));
    }
    ~PlatformLinkDialogTest() override { workers.waitForDone(); }

    // Frames on the tester's fake time and the file workers' answers until `done`.
    bool settle(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20'000);
        while (!done() && !deadline.hasExpired()) {
            tester.pump(Duration::fromMilliseconds(50));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    void openDialog()
    {
        auto home = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [](tk::BuildContext&, const tk::AnimationPtr&) {
                return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"home"_qs))});
            }});
        tester.pumpView(EditorThemeScope::wrap(
                            QuorlEditorTheme::dark(),
                            tk::make<EditorLocalizationsScope>(
                                {.texts = &EditorLocalizations::english(),
                                 .child = tk::make<tk::AppRoot>({.child = tk::make<tk::Navigator>(
                                                                     {.initialRoutes = {home}})})})),
                        tk::Size{1200, 900});
        tk::BuildContext& at = *tester.element(tk::Finder::byKey(Value(u"home"_qs)));
        answer.reset();
        m_runner.emplace(storeAnswer(showPlatformLinkDialog(at, sync), &answer));
        settle([this] { return shows(u"Create a new project"_qs); });
    }
    bool shows(const QString& text) { return !tester.findAll(tk::Finder::byText(text)).empty(); }
    void tap(const QString& key)
    {
        tester.tap(tk::Finder::byKey(Value(key)));
        tester.pump();
    }

    tk::ViewTester tester;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    FixedPlatformAccount account{u"http://127.0.0.1:9911"_qs, FakePlatform::bundle(platform)};
    QTemporaryDir home;
    QTemporaryDir workspace;
    QString root;
    ProjectHistory history{{home.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService projects{state, files, watcher};
    QThreadPool workers;
    PlatformSyncService sync{account, projects, state, files, {.fileWorkers = &workers}};
    std::optional<std::optional<bool>> answer;

private:
    std::optional<Task<>> m_runner;
};

TEST_F(PlatformLinkDialogTest, ATakenSlugIsOfferedItsNextAndTheDialogAnswersTrueOnceLinked)
{
    openDialog();
    EXPECT_TRUE(shows(u"Acme (acme)"_qs));
    EXPECT_TRUE(shows(u"Someone's shop"_qs));
    tap(u"link-new-project"_qs);
    EXPECT_TRUE(shows(u"Address: acme-shop · cannot be changed later"_qs)) << "from the folder";
    tap(u"link-create"_qs);
    ASSERT_TRUE(settle([this] { return shows(u"A project with this slug already exists"_qs); }));
    tap(u"link-take-suggestion"_qs);
    EXPECT_FALSE(shows(u"A project with this slug already exists"_qs));
    EXPECT_TRUE(shows(u"acme-shop-2"_qs)) << "the slug field took it";
    tap(u"link-create"_qs);
    ASSERT_TRUE(settle([this] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional<bool>(true));
    const std::optional<ProjectRemote> remote = sync.openRemote();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->slug, u"acme-shop-2");
}

TEST_F(PlatformLinkDialogTest, CancelAnswersFalseAndLinksNothing)
{
    openDialog();
    tap(u"link-cancel"_qs);
    ASSERT_TRUE(settle([this] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional<bool>(false));
    EXPECT_FALSE(sync.isLinked());
    EXPECT_EQ(platform->calls(FakePlatformOp::createProject), 0);
}

} // namespace
} // namespace quorl::testing
