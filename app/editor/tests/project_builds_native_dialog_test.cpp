// The builds window without its markup document, in a headless window over the in-memory
// platform: the native two-pane dialog a person then meets. A linked project builds, its builds
// list, filter and select; the details download the artifact; checks wait for consent; the
// access and link states replace the panes; and the dialog works by keyboard alone.

#include "editor/project_builds_dialog.h"
#include "editor/project_builds_native_dialog.h"
#include "platform_dialog_fixture.h"

#include "editor_core/platform_builds_controller.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/project_builds_actions.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "platform_client/fake/fake_platform.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dropdown_button.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Two configurations are what makes the filter appear. The first names no artifact, so its label
// shows the default, apk. The project and organization ids must match those the fixture adds to
// the platform.
constexpr const char* kTwoConfigurations =
    R"({"title": "Shop", "remote": {"projectId": "prj-1", "orgId": "org-1", "host": "http://127.0.0.1:9911", "slug": "acme-shop"}, "configurations": [{"name": "release", "target": "android"}, {"name": "site", "target": "web", "kind": "website"}]})";

// Takes the dialog's task by value, so this coroutine owns it until the dialog ends. The flag is
// written after that, so it must outlive the task; the fixture holds both.
Task<> noteBuildsWindowClosed(Task<> dialog, bool* closed)
{
    co_await std::move(dialog);
    *closed = true;
}

// Joins the real controller, session and dialog to the fake platform. Tests steer it through plain
// fields: the callbacks given to the window read saveTo and stamp when they are called, and count
// or record what was asked. A typical test opens a project, then the window, then taps keys and
// settles until the expected state is on screen.
class ProjectBuildsNativeDialogTest : public PlatformDialogFixture {
protected:
    ProjectBuildsNativeDialogTest()
    {
        platform->addOrganization({.orgId = u"org-1"_qs, .slug = u"acme"_qs, .name = u"Acme"_qs});
        platform->addProject({.projectId = u"prj-1"_qs,
                              .orgId = u"org-1"_qs,
                              .slug = u"acme-shop"_qs,
                              .name = u"Shop"_qs});
        platform->setArtifact(u"prj-1"_qs, QByteArray("APK\x00bytes", 9));
    }
    // The window goes first, while the fields that its callbacks reach through this are still
    // alive.
    ~ProjectBuildsNativeDialogTest() override { closeWindow(); }

    void openProject(const QByteArray& manifest, const QString& folder = u"shop"_qs)
    {
        PlatformDialogFixture::openProject(manifest, folder);
    }

    // The builds window over a loader without documents, in a window of the given language.
    void openWindow(const EditorLocalizations& texts = EditorLocalizations::english())
    {
        ProjectBuildsServices services = projectBuildsServicesOf(sync);
        // Stands in for the system's save dialog. An empty saveTo acts as a cancelled dialog, and
        // a test can set a path later without reopening the window.
        services.chooseSaveLocation = [this](QString suggested) -> Task<std::optional<QString>> {
            suggestions << suggested;
            co_return std::optional<QString>(saveTo);
        };
        services.runtimeStamp = [this] { return stamp; };
        // Every opening gets a new session over the same controller and transfers. That is why
        // finished builds are still there after reopening while given consents are gone. The
        // services are moved in here, so the callbacks must be set before this.
        operations = std::make_shared<ProjectBuildsOperations>(
            std::make_shared<ProjectBuildsSession>(controller, transfers), std::move(services));
        // An empty keyed box serves as the page underneath; its element supplies the context the
        // dialog is opened from.
        showWindow([] { return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"home"_qs))}); },
                   tk::Size{1400, 900}, texts);
        tk::BuildContext& at = *tester.element(tk::Finder::byKey(Value(u"home"_qs)));
        // Finding no markup document is what makes the dialog fall back to its native form.
        ChromeMarkupLoader missing = [](QString) -> Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        ProjectBuildsWindowOpeners openers{.link = [this](tk::BuildContext&) -> Task<> {
                                               ++linkOpened;
                                               co_return;
                                           },
                                           .plans = [this] { ++plansOpened; }};
        // Some tests open the window twice, and the flag would still be true from the first time.
        closed = false;
        // The task is kept in a field because the dialog stays open long after this method
        // returns. A second opening replaces the earlier task, so the earlier window should be
        // closed by then.
        m_runner.emplace(noteBuildsWindowClosed(
            showProjectBuildsDialog(at, missing, operations, openers), &closed));
        // Waits for the first load as well as the window, so tests start from a settled list. A
        // failed assertion here leaves this helper, not the test that called it.
        ASSERT_TRUE(settle([&] { return showsKey(u"builds-close"_qs) && !controller->loading; }))
            << tester.dumpElements().toStdString();
    }

    // The Text views of the text (byText also finds the RichText each of them builds).
    static tk::Finder textView(const QString& text)
    {
        return tk::Finder::byPredicate(
            u"Text \""_qs + text + u"\""_qs, [text](const tk::Element& e) {
                return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
            });
    }
    // Whether the button under the key has a press handler.
    template <class Button> bool enabled(const QString& key)
    {
        tk::Element* button = tester.element(tk::Finder::byKey(Value(key)));
        // The cast also tests the kind of button: a missing key or another button type gives
        // false. Tests use this to tell the filled main form from the quieter text form.
        const auto* view = button ? dynamic_cast<const Button*>(&button->view()) : nullptr;
        return view && bool(view->props().onPressed);
    }
    // The texts shown, one a line.
    std::string dump()
    {
        QStringList texts;
        for (tk::Element* e : tester.findAll(tk::Finder::byType<tk::Text>()))
            texts << e->view().shownText().value_or(QString());
        return texts.join(u"\n"_qs).toStdString();
    }

    // Starts a build from the new-build pane and waits for it to succeed.
    void buildOnce()
    {
        // Either form will do, since the start button is a text button once the revision has been
        // built.
        ASSERT_TRUE(settle([&] {
            return enabled<tk::FilledButton>(u"builds-start"_qs) ||
                   enabled<tk::TextButton>(u"builds-start"_qs);
        })) << dump();
        tap(u"builds-start"_qs);
        // The controller may know of the success before the window has drawn it, so both are
        // awaited.
        ASSERT_TRUE(settle([&] {
            return !controller->busy && !controller->builds.empty() &&
                   controller->builds.front().status == ProjectBuildStatus::succeeded &&
                   shows(u"Succeeded"_qs);
        })) << dump();
    }

    // The short poll interval lets a build reach its end quickly in tests. The controller refers
    // to the base fixture's sync, which is constructed earlier.
    std::shared_ptr<PlatformBuildsController> controller =
        std::make_shared<PlatformBuildsController>(
            sync,
            PlatformBuildsController::Options{.pollInterval = Duration::fromMilliseconds(200)});
    std::shared_ptr<Transfers> transfers = std::make_shared<Transfers>();
    std::shared_ptr<ProjectBuildsOperations> operations;
    std::optional<ProjectRuntimeStamp> stamp;
    std::optional<QString> saveTo;
    QStringList suggestions;
    int linkOpened = 0;
    int plansOpened = 0;
    bool closed = false;

private:
    // Declared last and therefore destroyed first, before the closed flag it writes to and the
    // operations the dialog uses.
    std::optional<Task<>> m_runner;
};

TEST_F(ProjectBuildsNativeDialogTest, ABuildRunsToItsDetailsAndItsArtifactDownloads)
{
    openProject(kTwoConfigurations);
    openWindow();
    EXPECT_TRUE(shows(u"Project builds"_qs));
    EXPECT_TRUE(shows(u"No builds yet"_qs));
    EXPECT_TRUE(shows(u"release · android · apk"_qs)) << dump();
    ASSERT_TRUE(settle([&] { return shows(u"Local changes will be uploaded first"_qs); }))
        << dump();
    EXPECT_TRUE(shows(u"Upload and build"_qs));
    // With no build to select, the new-build pane is already showing, so there is no button
    // leading to it.
    EXPECT_FALSE(showsKey(u"builds-new"_qs));

    buildOnce();
    // The new build's details: title, status, revision, and its artifact.
    EXPECT_TRUE(shows(u"release · android"_qs));
    EXPECT_TRUE(shows(u"Revision 1"_qs)) << dump();
    EXPECT_TRUE(showsKey(u"builds-row:"_qs + controller->builds.front().taskId));
    ASSERT_TRUE(showsKey(u"builds-new"_qs));

    // A cancelled save dialog starts nothing and keeps the first form of the button.
    const QString taskId = controller->builds.front().taskId;
    tap(u"builds-download:"_qs + taskId);
    // Waiting for the recorded suggestion proves that the save dialog was really asked, so the
    // empty transfer list below is the result of cancelling and not of a tap that missed.
    ASSERT_TRUE(settle([&] { return suggestions.size() == 1; }));
    tester.pump();
    EXPECT_TRUE(transfers->byTask.isEmpty());
    EXPECT_TRUE(enabled<tk::FilledButton>(u"builds-download:"_qs + taskId));

    saveTo = workspace.path() + u"/saved.apk"_qs;
    tap(u"builds-download:"_qs + taskId);
    // The file may exist before the download has finished, so the transfer must be gone too before
    // its bytes are compared.
    ASSERT_TRUE(settle([&] { return QFile::exists(*saveTo) && transfers->byTask.isEmpty(); }));
    QFile saved(*saveTo);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("APK\x00bytes", 9));

    // Back to a new build: this revision is built, "Build again" beside its download.
    tap(u"builds-new"_qs);
    ASSERT_TRUE(settle([&] { return shows(u"Revision 1 is already built"_qs); })) << dump();
    // Building the same revision twice is allowed but not urged, hence the text form of the
    // button.
    EXPECT_TRUE(enabled<tk::TextButton>(u"builds-start"_qs));
    EXPECT_TRUE(showsKey(u"builds-download:"_qs + taskId));

    tap(u"builds-close"_qs);
    EXPECT_TRUE(settle([&] { return closed; }));
}

TEST_F(ProjectBuildsNativeDialogTest, TheFilterNarrowsTheListAndAStaleSelectionShowsANewBuild)
{
    openProject(kTwoConfigurations);
    openWindow();
    buildOnce();
    const QString row = u"builds-row:"_qs + controller->builds.front().taskId;

    tap(u"builds-filter"_qs);
    ASSERT_TRUE(settle([&] { return shows(u"site"_qs) && shows(u"All configurations"_qs); }));
    // Tapping needs one target, so the finder matches the Text view and leaves out the RichText
    // inside it.
    tester.tap(textView(u"site"_qs));
    // The one build belongs to "release", so filtering by "site" empties the list.
    ASSERT_TRUE(settle([&] { return shows(u"No builds yet"_qs); })) << dump();
    EXPECT_TRUE(shows(u"site"_qs)) << "the menu's button names the filter";

    tap(u"builds-filter"_qs);
    // The button names "site" now: the menu holds the only "All configurations".
    ASSERT_TRUE(settle([&] { return shows(u"All configurations"_qs); }));
    tester.tap(textView(u"All configurations"_qs));
    ASSERT_TRUE(settle([&] { return showsKey(row); })) << dump();

    // The selected build leaves the list (another reload): the new-build pane, "New build" kept.
    controller->builds.clear();
    controller->notifyListeners();
    tester.pump();
    EXPECT_TRUE(showsKey(u"builds-configuration"_qs)) << dump();
    EXPECT_TRUE(showsKey(u"builds-new"_qs));
}

TEST_F(ProjectBuildsNativeDialogTest, AOneConfigurationProjectHasNoFilterAndChecksWaitForConsent)
{
    openProject(
        R"({"title": "Shop", "remote": {"projectId": "prj-1", "orgId": "org-1", "host": "http://127.0.0.1:9911", "slug": "acme-shop"}, "configurations": [{"name": "site", "target": "web", "kind": "website"}]})");
    // The runtime goes from 1 to 2, which raises the check. The consent's key ends in the new
    // number, 2, so agreeing to one rise is not agreeing to another.
    stamp = ProjectRuntimeStamp{.previous = 1, .stamped = 2, .decisive = {u"Map (element)"_qs}};
    openWindow();
    EXPECT_FALSE(showsKey(u"builds-filter"_qs));
    const QString consent = u"builds-consent:runtime-rise:2"_qs;
    ASSERT_TRUE(settle([&] { return showsKey(consent); })) << dump();
    EXPECT_TRUE(shows(u"Before building"_qs));
    EXPECT_TRUE(shows(u"This build will need users to update the app"_qs));
    // False here could also mean that the button has another form; the same check turning true
    // after the tap shows that the consent made the difference.
    EXPECT_FALSE(enabled<tk::FilledButton>(u"builds-start"_qs)) << "no consent yet";
    tap(consent);
    EXPECT_TRUE(enabled<tk::FilledButton>(u"builds-start"_qs));

    buildOnce();
    // A built site: no download, "Published as a site", and "Build again" even with the check
    // waiting again (a fresh opening forgets consents).
    tap(u"builds-close"_qs);
    ASSERT_TRUE(settle([&] { return closed; }));
    openWindow();
    ASSERT_TRUE(settle([&] { return shows(u"Revision 1 is already built"_qs); })) << dump();
    EXPECT_TRUE(showsKey(consent));
    EXPECT_TRUE(shows(u"Published as a site"_qs));
    // The waiting check holds back the filled button for a first build, but not this repeat of a
    // revision already built.
    EXPECT_TRUE(enabled<tk::TextButton>(u"builds-start"_qs));
}

TEST_F(ProjectBuildsNativeDialogTest, DownloadsShowWholePercentsOrARunningBar)
{
    openProject(kTwoConfigurations);
    openWindow();
    buildOnce();
    const QString taskId = controller->builds.front().taskId;
    // Drives the transfer by hand, with no real download, so each amount can be shown exactly.
    transfers->start(taskId);
    tester.pump(Duration::fromMilliseconds(200));
    // One of three is 33.3 percent, shown as 33. Further down, five of three would be 166 and is
    // held at 100, and with no total there is no percentage to show.
    transfers->progress(taskId, 1, 3);
    tester.pump(Duration::fromMilliseconds(200));
    EXPECT_TRUE(shows(u"33%"_qs)) << dump();
    transfers->progress(taskId, 5, 3);
    tester.pump(Duration::fromMilliseconds(200));
    EXPECT_TRUE(shows(u"100%"_qs)) << "capped at the whole";
    transfers->progress(taskId, 9, std::nullopt);
    tester.pump(Duration::fromMilliseconds(200));
    EXPECT_TRUE(shows(u"Download artifact"_qs)) << "no length: the label over a running bar";
    tk::Element* control =
        tester.element(tk::Finder::byKey(Value(u"builds-download:"_qs + taskId)));
    // While a transfer runs, the same key sits on a plain box, so it can't be pressed to start a
    // second one.
    EXPECT_TRUE(control && dynamic_cast<const tk::SizedBox*>(&control->view())) << "not a button";
    transfers->setPhase(taskId, TransferPhase::failed);
    tester.pump();
    EXPECT_TRUE(enabled<tk::FilledButton>(u"builds-download:"_qs + taskId)) << "the retry form";
}

TEST_F(ProjectBuildsNativeDialogTest, AnUnlinkedProjectOffersTheLinkInRussian)
{
    // No remote entry means the project is not linked, and that message takes the place of the
    // usual panes' contents.
    openProject(R"({"title": "Shop", "configurations": []})");
    openWindow(EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"Сборки проекта"_qs));
    // Both panes say so.
    EXPECT_EQ(tester.findAll(textView(u"Привяжите проект к облаку, чтобы собирать"_qs)).size(), 2u)
        << dump();
    tap(u"builds-link"_qs);
    // Asking for the link leaves the window open, as the close button still works afterwards;
    // opening the plans, in contrast, closes it.
    EXPECT_TRUE(settle([&] { return linkOpened == 1; }));
    tap(u"builds-close"_qs);
    ASSERT_TRUE(settle([&] { return closed; }));
}

TEST_F(ProjectBuildsNativeDialogTest, WithoutConfigurationsNothingBuildsAndARefusalOffersPlans)
{
    openProject(
        R"({"title": "Shop", "remote": {"projectId": "prj-1", "orgId": "org-1", "host": "http://127.0.0.1:9911", "slug": "acme-shop"}, "configurations": []})");
    openWindow(EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"Сборок пока нет"_qs)) << dump();
    EXPECT_TRUE(shows(u"Собрать"_qs));
    EXPECT_FALSE(enabled<tk::FilledButton>(u"builds-start"_qs));
    tk::Element* readiness = tester.element(tk::Finder::byKey(Value(u"builds-readiness"_qs)));
    ASSERT_TRUE(readiness);
    // The readiness line stays in place but empty, as there is no configuration to report on. The
    // unchecked cast relies on this key being on a Text view.
    EXPECT_TRUE(static_cast<const tk::Text&>(readiness->view()).props().data.isEmpty());
    tap(u"builds-close"_qs);
    ASSERT_TRUE(settle([&] { return closed; }));

    // A refused subscription replaces both panes; "Open plans" closes and opens the plans.
    platform->fail(FakePlatformOp::buildHistory,
                   {.status = 403, .code = u"subscription_required"_qs}, 10);
    openWindow(EditorLocalizations::russian());
    ASSERT_TRUE(settle([&] { return showsKey(u"builds-plans"_qs); })) << dump();
    EXPECT_FALSE(showsKey(u"builds-configuration"_qs));
    tap(u"builds-plans"_qs);
    EXPECT_TRUE(settle([&] { return closed && plansOpened == 1; }));
}

TEST_F(ProjectBuildsNativeDialogTest, AGooglePlayBuildTakesTheNextFreeNameAndIsChosen)
{
    // The name "release_store" is taken on purpose, by a web configuration, so the added one must
    // move on to "release_store2". The only Android configuration gives an apk, which is why the
    // button for a store build is offered.
    openProject(
        R"({"title": "Shop", "remote": {"projectId": "prj-1", "orgId": "org-1", "host": "http://127.0.0.1:9911", "slug": "acme-shop"}, "configurations": [{"name": "release", "target": "android"}, {"name": "release_store", "target": "web"}]})");
    openWindow();
    ASSERT_TRUE(showsKey(u"builds-add-store"_qs)) << dump();
    tap(u"builds-add-store"_qs);
    ASSERT_TRUE(settle([&] {
        return shows(u"Added \"release_store2\" — upload the project, then it can be built"_qs);
    })) << dump();
    EXPECT_TRUE(shows(u"release_store2 · android · aab"_qs)) << "chosen in the drop-down";
    EXPECT_FALSE(showsKey(u"builds-add-store"_qs)) << "an aab build exists now";
    // The addition reached the project itself, not just the window's drop-down.
    EXPECT_EQ(sync.configurations().size(), 3u);
}

TEST_F(ProjectBuildsNativeDialogTest, ByKeyboardTabReachesBuildAndSpaceStartsIt)
{
    openProject(kTwoConfigurations);
    openWindow();
    // Tabbing begins once the button can be pressed, so that a start button still disabled doesn't
    // decide the result.
    ASSERT_TRUE(settle([&] { return enabled<tk::FilledButton>(u"builds-start"_qs); }));
    tk::Element* start = tester.element(tk::Finder::byKey(Value(u"builds-start"_qs)));
    const auto focusedInStart = [&] {
        tk::FocusNode* focus = tk::Binding::current().focusManager().primaryFocus();
        // Focus may sit on a node inside the button, so the walk goes up through the parents until
        // it meets the button's element or runs out.
        for (tk::Element* at = focus ? focus->context() : nullptr; at; at = at->parent())
            if (at == start)
                return true;
        return false;
    };
    int presses = 0;
    // The limit of 12 presses makes a button that can't be reached a failed test instead of an
    // endless loop.
    while (!focusedInStart() && presses < 12) {
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        tester.pump();
        ++presses;
    }
    ASSERT_TRUE(focusedInStart()) << "Tab never reached the build button";
    tester.sendKey(tk::LogicalKeyboardKey::space);
    // A build in the list proves that Space pressed the button, with no tap involved.
    EXPECT_TRUE(settle([&] { return !controller->builds.empty() && !controller->busy; }));
}

TEST(ProjectBuildsNativeLabels, ConfigurationsReadNameTargetAndArtifact)
{
    // Leaving out the artifact makes the label fall back on the target's default.
    const auto config = [](const char16_t* target, std::optional<QString> artifact = {}) {
        BuildConfiguration c;
        c.name = u"c"_qs;
        c.target = QString::fromUtf16(target);
        c.artifact = std::move(artifact);
        return c;
    };
    EXPECT_EQ(configurationChoiceLabel(config(u"android")), u"c · android · apk"_qs);
    // An artifact that is named wins over the default: "aab" here, where plain android gives
    // "apk".
    EXPECT_EQ(configurationChoiceLabel(config(u"android", u"aab"_qs)), u"c · android · aab"_qs);
    EXPECT_EQ(configurationChoiceLabel(config(u"ios")), u"c · ios · ipa"_qs);
    EXPECT_EQ(configurationChoiceLabel(config(u"macos")), u"c · macos · dmg"_qs);
    EXPECT_EQ(configurationChoiceLabel(config(u"web")), u"c · web · site"_qs);
    // A target without an artifact name of its own repeats the target.
    EXPECT_EQ(configurationChoiceLabel(config(u"linux")), u"c · linux · linux"_qs);
}

} // namespace
} // namespace quorl::testing
