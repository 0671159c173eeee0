/*
 * Covers the builds window from its action strings down to the artifact saved on disk. The first
 * fixture sends strings such as "builds:filter:site" to a session with no sync service and watches
 * the fields, callbacks and notices they change. Plain tests check the functions that derive the
 * pre-publish checks, the build titles and the store configuration. The second fixture puts a
 * controller over the sync service and the fake platform: a start uploads the folder if it
 * changed, enqueues a build and polls it on fake time, and the operations carry the result into
 * the session.
 */
#include "editor_core/project_builds_actions.h"
#include "editor_core/store_configuration.h"

#include "editor_core/platform_builds_controller.h"
#include "editor_core/platform_sync_service.h"

#include "platform_sync_test_support.h"

#include <QFile>
#include <QStringList>

namespace quorl {
namespace {

using editor_core_test::finish;
using editor_core_test::runUntil;

// Kind and artifact keep their defaults here; a test that depends on them sets them itself.
BuildConfiguration configuration(const QString& name, const QString& target)
{
    BuildConfiguration c;
    c.name = name;
    c.target = target;
    return c;
}

// ---- The screen's actions, over a session with no cloud behind it

class ProjectBuildsActionTest : public editor_core_test::EngineTest {
protected:
    // One of the two configurations is chosen and both checks need consent, so publishing is
    // blocked at first. The check ids contain colons, commas and a space, which an action parser
    // must not split or trim away.
    ProjectBuildsActionTest()
    {
        session->sync.configurations = {configuration(u"release"_qs, u"android"_qs),
                                        configuration(u"site"_qs, u"web"_qs)};
        session->chosen = {u"release"_qs};
        session->checklist.checks = {{.id = u"runtime-rise:2"_qs, .needsConsent = true},
                                     {.id = u"domains-over-cap:f.ru, g.ru"_qs,
                                      .needsConsent = true}};
        listening = session->addListener([this] { ++notices; });
    }

    // The result tells whether the string was recognized as a builds action, not whether it
    // changed anything.
    bool act(const QString& action)
    {
        return handleProjectBuildsAction(operations, {}, action, callbacks);
    }

    std::shared_ptr<ProjectBuildsSession> session = std::make_shared<ProjectBuildsSession>(
        std::make_shared<PlatformBuildsController>(), std::make_shared<Transfers>());
    ProjectBuildsOperations operations{session, {}};
    QStringList called;
    // Each callback notes its name and argument in called, so a test can compare exactly what was
    // invoked.
    ProjectBuildsCallbacks callbacks{
        .onClose = [this] { called << u"close"_qs; },
        .onDownload = [this](const QString& id) { called << u"download "_qs + id; },
        .onLink = [this] { called << u"link"_qs; },
        .onPay = [this] { called << u"pay"_qs; }};
    int notices = 0;
    // Declared last and therefore destroyed first, while the session and the counter its listener
    // uses still exist.
    Subscription listening;
};

TEST_F(ProjectBuildsActionTest, ActionsAreTakenByVerbAndTheirWholeArgument)
{
    // Being handled and having an effect are separate. An unknown verb or another prefix is not
    // handled, while a known verb with a missing argument is handled and does nothing:
    // "builds:download:" is taken, but just "builds:download:task-7" reaches the callback, with
    // "task-7".
    const struct {
        const char16_t* action;
        bool handled;
        const char16_t* called;
    } cases[] = {
        {u"git:open", false, nullptr},
        {u"builds", false, nullptr},
        {u"builds:", false, nullptr},
        {u"builds:unknown", false, nullptr},
        {u"builds:close", true, u"close"},
        {u"builds:link", true, u"link"},
        {u"builds:pay", true, u"pay"},
        {u"builds:download", true, nullptr},
        {u"builds:download:", true, nullptr},
        {u"builds:download:task-7", true, u"download task-7"},
        {u"builds:revision", true, nullptr},
        {u"builds:reveal:task-unknown", true, nullptr},
    };
    for (const auto& c : cases) {
        called.clear();
        EXPECT_EQ(act(QString::fromUtf16(c.action)), c.handled) << qPrintable(QString::fromUtf16(c.action));
        EXPECT_EQ(called, c.called ? QStringList{QString::fromUtf16(c.called)} : QStringList())
            << qPrintable(QString::fromUtf16(c.action));
    }
}

TEST_F(ProjectBuildsActionTest, AConsentIdKeepsItsColons)
{
    // What follows the verb is one argument: "builds:consent:runtime-rise:2" is the verb consent
    // with the id "runtime-rise:2".
    EXPECT_TRUE(act(u"builds:consent:runtime-rise:2"_qs));
    EXPECT_TRUE(session->checklist.consented.contains(u"runtime-rise:2"_qs));
    EXPECT_TRUE(act(u"builds:consent:domains-over-cap:f.ru, g.ru"_qs));
    // Publishing opens once both checks have consent. Sending a consent again withdraws it and
    // closes publishing.
    EXPECT_TRUE(session->canPublish());
    EXPECT_TRUE(act(u"builds:consent:runtime-rise:2"_qs));
    EXPECT_FALSE(session->checklist.consented.contains(u"runtime-rise:2"_qs)) << "withdrawn";
    EXPECT_FALSE(session->canPublish());
}

TEST_F(ProjectBuildsActionTest, FilterRevisionAndConfigurationToggles)
{
    EXPECT_TRUE(act(u"builds:filter:site"_qs));
    EXPECT_TRUE(act(u"builds:filter:site"_qs));
    EXPECT_EQ(session->filter, u"site"_qs);
    EXPECT_EQ(notices, 1) << "the same filter twice notifies once";
    // An empty argument and a missing one both clear the filter, unlike a name sent twice, which
    // leaves it set.
    EXPECT_TRUE(act(u"builds:filter:"_qs));
    EXPECT_FALSE(session->filter);
    EXPECT_TRUE(act(u"builds:filter:site"_qs));
    EXPECT_TRUE(act(u"builds:filter"_qs));
    EXPECT_FALSE(session->filter);

    EXPECT_TRUE(act(u"builds:revision:12"_qs));
    EXPECT_EQ(session->selectedRevision, u"12"_qs);
    // A revision works as a toggle, so choosing the selected one again clears it.
    EXPECT_TRUE(act(u"builds:revision:12"_qs));
    EXPECT_FALSE(session->selectedRevision);
    notices = 0;
    EXPECT_TRUE(act(u"builds:new"_qs));
    EXPECT_EQ(notices, 0) << "nothing was selected";

    // At least one configuration stays chosen. Release cannot be dropped while it is alone, but
    // can be once site has joined it; an unknown name is accepted and changes nothing.
    EXPECT_TRUE(act(u"builds:configuration:release"_qs));
    EXPECT_EQ(session->chosen, QStringList{u"release"_qs}) << "the only chosen one stays";
    EXPECT_TRUE(act(u"builds:configuration:site"_qs));
    EXPECT_EQ(session->chosen, (QStringList{u"release"_qs, u"site"_qs}));
    EXPECT_TRUE(act(u"builds:configuration:release"_qs));
    EXPECT_EQ(session->chosen, QStringList{u"site"_qs});
    EXPECT_TRUE(act(u"builds:configuration:missing"_qs));
    EXPECT_EQ(session->chosen, QStringList{u"site"_qs});
}

TEST_F(ProjectBuildsActionTest, TheWindowSizeToggleNotifiesAndTheResetDoesNot)
{
    EXPECT_TRUE(act(u"builds:window"_qs));
    EXPECT_TRUE(session->maximized);
    EXPECT_EQ(notices, 1);
    // The reset changes the flag silently, so the count stays at the one notice from the toggle.
    operations.resetWindowSize();
    EXPECT_FALSE(session->maximized);
    EXPECT_EQ(notices, 1);
}

TEST(ProjectBuildsChecks, DomainChecksByWebsiteAndCount)
{
    // The domain checks depend on whether a configuration of the website kind exists: app has
    // none, and site is one.
    const std::vector<BuildConfiguration> app = {configuration(u"a"_qs, u"android"_qs)};
    BuildConfiguration site = configuration(u"s"_qs, u"web"_qs);
    site.kind = u"website"_qs;
    EXPECT_TRUE(domainChecksFor({}, app, false).empty());
    // With no website there is one check for the lot, and its id lists every domain, joined by a
    // comma and a space.
    const auto without = domainChecksFor({u"a.ru"_qs, u"b.ru"_qs}, app, false);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].id, u"domains-without-a-site:a.ru, b.ru"_qs);
    EXPECT_TRUE(domainChecksFor({u"a.ru"_qs, u"b.ru"_qs, u"c.ru"_qs, u"d.ru"_qs, u"e.ru"_qs},
                                {site}, false)
                    .empty());
    // Five domains pass for a project with a website. Of these seven the first five fit, and the
    // id names the two beyond them, f.ru and g.ru.
    const auto over = domainChecksFor(
        {u"a.ru"_qs, u"b.ru"_qs, u"c.ru"_qs, u"d.ru"_qs, u"e.ru"_qs, u"f.ru"_qs, u"g.ru"_qs},
        {site}, true);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].id, u"domains-over-cap:f.ru, g.ru"_qs);

    // New checks keep a consent whose id is still among them and drop the others, so "gone"
    // disappears.
    PrePublishChecklist old{.checks = without, .consented = {without[0].id, u"gone"_qs}};
    const PrePublishChecklist replaced = replacingChecks(old, without);
    EXPECT_EQ(replaced.consented, QSet<QString>{without[0].id});
}

// The runtime-rise check comes only when the stamp rose: from none to a number or to a higher
// one, never for an unchanged, lowered or absent requirement.
TEST(ProjectBuildsChecks, ARuntimeRiseNeedsConsentAndNamesItsCauses)
{
    // The detail text comes from a function supplied by the caller, which gets the version and the
    // causes already joined into one string.
    const ProjectBuildsTexts texts{
        .russian = false,
        .runtimeRiseDetail = [](const QString& version, const QString& causes) -> QString {
            return version + u" because of "_qs + causes;
        }};
    const QStringList causes{u"Lottie (element)"_qs, u"blur (parameter)"_qs};
    // A check is expected for none to 82 and for 70 to 82. An equal number, a fall from 90 and a
    // missing stamp give none.
    const struct {
        std::optional<std::int64_t> previous;
        std::optional<std::int64_t> stamped;
        bool rises;
    } cases[] = {{std::nullopt, 82, true},      {70, 82, true},  {82, 82, false},
                 {90, 82, false},               {70, std::nullopt, false},
                 {std::nullopt, std::nullopt, false}};
    for (const auto& c : cases) {
        const auto checks = runtimeRiseChecksFor(
            ProjectRuntimeStamp{.previous = c.previous, .stamped = c.stamped, .decisive = causes},
            texts);
        // In the failure text -1 stands for an absent number.
        ASSERT_EQ(checks.size(), c.rises ? 1u : 0u)
            << c.previous.value_or(-1) << " -> " << c.stamped.value_or(-1);
        if (!c.rises)
            continue;
        // The id carries the stamped number, so a consent given for 82 does not count for a higher
        // one.
        EXPECT_EQ(checks[0].id, u"runtime-rise:82"_qs);
        EXPECT_TRUE(checks[0].needsConsent);
        EXPECT_EQ(checks[0].title, u"This build will need users to update the app"_qs);
        EXPECT_EQ(checks[0].detail, u"82 because of Lottie (element), blur (parameter)"_qs);
    }
    EXPECT_TRUE(runtimeRiseChecksFor(std::nullopt, texts).empty()) << "no project open";
    // No detail function is set here, and the check still comes with its title.
    const auto russian = runtimeRiseChecksFor(
        ProjectRuntimeStamp{.previous = std::nullopt, .stamped = 3, .decisive = {}},
        {.russian = true});
    ASSERT_EQ(russian.size(), 1u);
    EXPECT_EQ(russian[0].title, u"Эта сборка потребует от пользователей обновить приложение"_qs);
}

TEST(ProjectBuildsTitles, ContentUpdatesTakeTheirLabel)
{
    // A title is normally the configuration name and the target; the app_content target replaces
    // both with the label passed in.
    ProjectBuild build{.configurationName = u"release"_qs, .target = u"android"_qs};
    EXPECT_EQ(buildTitle(build, u"Content update"_qs), u"release · android"_qs);
    build.target = u"app_content"_qs;
    EXPECT_EQ(buildTitle(build, u"Content update"_qs), u"Content update"_qs);
}

// ---- The controller and the session over the fake platform

class PlatformBuildsTest : public editor_core_test::PlatformSyncTest {
protected:
    // This manifest is written out here because the tests need two configurations, an android one
    // and a website, and a slug in the remote, from which the artifact's file name is built.
    void openLinked()
    {
        platform->addProject({.projectId = u"prj-1"_qs, .orgId = u"org-1"_qs,
                              .slug = u"acme-shop"_qs, .name = u"Shop"_qs});
        platform->setArtifact(u"prj-1"_qs, QByteArray("APK\x00bytes", 9));
        put(root, u"project.json"_qs,
            QStringLiteral(R"({"title": "Shop", "remote": {"projectId": "prj-1", "orgId": "org-1", "host": "%1", "slug": "acme-shop"}, "configurations": [{"name": "release", "target": "android"}, {"name": "site", "target": "web", "kind": "website"}]})")
                .arg(editor_core_test::kFakeServer)
                .toUtf8());
        put(root, u"quorl/main.quorl"_qs, "Text 'one'\n");
        open(root);
    }

    // Runs the task on fake time, moving the clock a second on whenever only timers are left
    // (no file work runs).
    template <class T> T runOnFakeTime(Task<T> task)
    {
        std::optional<T> result;
        auto runner = editor_core_test::detail::storeResult(std::move(task), &result);
        // The bound lets a task that never ends fail the test after at most 4000 fake seconds
        // instead of hanging it.
        for (int step = 0; step < 4000 && !result; ++step) {
            // The clock may move when a timer is pending and no worker is busy. Advancing while a
            // file is still being read could fire a poll or a time limit before the step it should
            // follow.
            runUntil(*clock, [&] {
                return result.has_value() ||
                       (clock->pendingTimers() > 0 && workers.activeThreadCount() == 0);
            });
            if (!result)
                clock->advance(Duration::fromSeconds(1));
        }
        EXPECT_TRUE(result.has_value());
        // A task that did not end gives a default value, so the failed expectation is reported
        // without dereferencing an empty optional. T must be default constructible.
        return result ? std::move(*result) : T{};
    }

    // The sync service belongs to the base class, so it exists before the controller is built and
    // is destroyed after it.
    std::shared_ptr<PlatformBuildsController> controller =
        std::make_shared<PlatformBuildsController>(sync);
};

TEST_F(PlatformBuildsTest, LoadReadsTheHistoryAndRefusalsSetTheAccess)
{
    openLinked();
    // The wrapper gives finish a bool to wait for. The controller is passed as a parameter because
    // a coroutine keeps its parameters in its own frame while it is suspended.
    finish(*clock, [](auto c) -> Task<bool> {
        auto loading = c->load();
        co_await std::move(loading);
        co_return true;
    }(controller));
    EXPECT_TRUE(controller->builds.empty());
    EXPECT_EQ(controller->access, BuildsAccess::ok);

    // The status and the code together decide the access. A 404 marks the history as unavailable
    // and is not an error, and a 500 leaves the access as it was. The error text is the detail if
    // there is one, then the code, then "HTTP" and the status: the 402 case has both a code and a
    // detail and shows "limit".
    const struct {
        FakeFailure failure;
        BuildsAccess access;
        bool unavailable;
        std::optional<QString> error;
    } cases[] = {
        {{.status = 404}, BuildsAccess::ok, true, std::nullopt},
        {{.status = 401}, BuildsAccess::signedOut, false, u"HTTP 401"_qs},
        {{.status = 403, .code = u"subscription_required"_qs},
         BuildsAccess::subscriptionRequired, false, u"subscription_required"_qs},
        {{.status = 402, .code = u"publication_limit_reached"_qs, .detail = u"limit"_qs},
         BuildsAccess::publicationLimitReached, false, u"limit"_qs},
        {{.status = 500, .detail = u"down"_qs}, BuildsAccess::ok, false, u"down"_qs},
    };
    for (const auto& c : cases) {
        // One controller serves every case, so these are put back by hand; otherwise a value from
        // the case before could satisfy the next.
        controller->access = BuildsAccess::ok;
        controller->historyUnavailable = false;
        platform->fail(FakePlatformOp::buildHistory, c.failure);
        finish(*clock, [](auto ctl) -> Task<bool> {
            auto loading = ctl->load();
            co_await std::move(loading);
            co_return true;
        }(controller));
        EXPECT_EQ(controller->access, c.access) << c.failure.status;
        EXPECT_EQ(controller->historyUnavailable, c.unavailable) << c.failure.status;
        EXPECT_EQ(controller->error, c.error) << c.failure.status;
        EXPECT_FALSE(controller->loading);
    }
}

TEST_F(PlatformBuildsTest, AStartUploadsBuildsAndFollowsToTheEnd)
{
    openLinked();
    // The folder was never uploaded, so there is no revision that could have been built.
    EXPECT_EQ(runOnFakeTime(controller->readinessFor(u"release"_qs)).state, BuildReadiness::dirty);
    int notices = 0;
    const Subscription listening = controller->addListener([&notices] { ++notices; });
    // One call does the whole run: it uploads the folder, enqueues the build and polls until the
    // build ends, and then returns the last state.
    const std::optional<ProjectBuild> build = runOnFakeTime(controller->start(u"release"_qs));
    ASSERT_TRUE(build);
    EXPECT_EQ(build->status, ProjectBuildStatus::succeeded);
    EXPECT_EQ(build->revision, 1);
    EXPECT_FALSE(controller->busy);
    // Following updates the entry in place, so the polls leave one build in the list and not one
    // for each state.
    ASSERT_EQ(controller->builds.size(), 1u);
    EXPECT_EQ(controller->builds.front().status, ProjectBuildStatus::succeeded);
    EXPECT_GE(notices, 4) << "busy, enqueued, running, succeeded";
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 1) << "the folder was uploaded first";

    const ProjectBuildReadiness ready = runOnFakeTime(controller->readinessFor(u"release"_qs));
    EXPECT_EQ(ready.state, BuildReadiness::built);
    EXPECT_EQ(ready.attempts, 1);
    EXPECT_EQ(ready.syncedRevisionLabel, u"1"_qs);

    // Starting the same configuration at the same revision has to use a new idempotency key, since
    // a repeated key would mean the same request. The number of earlier attempts is appended: the
    // first key ends in "android", and the second, after one attempt, in "android#1".
    ASSERT_TRUE(runOnFakeTime(controller->start(u"release"_qs)));
    const QStringList keys = platform->idempotencyKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys[0].startsWith(u"prj-1:"_qs));
    EXPECT_TRUE(keys[0].endsWith(u":release:android"_qs)) << qPrintable(keys[0]);
    EXPECT_TRUE(keys[1].endsWith(u":release:android#1"_qs)) << qPrintable(keys[1]);
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 1) << "nothing changed since";
    // The name is built from the remote's slug, the revision and an extension: acme-shop, rev1,
    // apk.
    EXPECT_EQ(controller->artifactFileNameFor(controller->builds.front()),
              u"acme-shop.rev1.apk"_qs);
}

TEST_F(PlatformBuildsTest, FollowingEndsAtItsLimitWithTheBuildAsItStood)
{
    openLinked();
    // The limit of 2 seconds is shorter than the poll interval of 3, so following stops while the
    // build still runs. The caller gets that running build and not an empty result, and the
    // controller is free again.
    PlatformBuildsController limited(
        sync, {.pollInterval = Duration::fromSeconds(3), .followLimit = Duration::fromSeconds(2)});
    const std::optional<ProjectBuild> build = runOnFakeTime(limited.start(u"release"_qs));
    ASSERT_TRUE(build);
    EXPECT_EQ(build->status, ProjectBuildStatus::running);
    EXPECT_FALSE(limited.busy);
}

TEST_F(PlatformBuildsTest, ARefusedStartIsKeptAndAMissingConfigurationStartsNothing)
{
    openLinked();
    // The refusal has no detail, so its code becomes the error text. It strikes when the build is
    // enqueued, after the upload.
    platform->fail(FakePlatformOp::enqueueBuild,
                   {.status = 402, .code = u"publication_limit_reached"_qs});
    EXPECT_FALSE(runOnFakeTime(controller->start(u"release"_qs)));
    EXPECT_EQ(controller->access, BuildsAccess::publicationLimitReached);
    EXPECT_EQ(controller->error, u"publication_limit_reached"_qs);
    EXPECT_FALSE(controller->busy);
    EXPECT_FALSE(runOnFakeTime(controller->start(u"missing"_qs)));

    // A content update is published under the android configuration, release, but with the target
    // app_content.
    const std::optional<ProjectBuild> content = runOnFakeTime(controller->publishContent());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->target, u"app_content"_qs);
    EXPECT_EQ(content->configurationName, u"release"_qs);
    EXPECT_FALSE(controller->error) << "a new start clears the failure";
}

TEST_F(PlatformBuildsTest, AnUnlinkedProjectStartsAndPublishesNothingAndSaysWhy)
{
    put(root, u"project.json"_qs,
        R"({"title": "Shop", "configurations": [{"name": "release", "target": "android"}]})");
    put(root, u"quorl/main.quorl"_qs, "Text 'one'\n");
    open(root);
    EXPECT_FALSE(runOnFakeTime(controller->start(u"release"_qs)));
    EXPECT_EQ(controller->error, QString::fromUtf16(kNotLinkedError));
    // Cleared so that the second check shows publishContent setting the error itself.
    controller->error.reset();
    EXPECT_FALSE(runOnFakeTime(controller->publishContent()));
    EXPECT_EQ(controller->error, QString::fromUtf16(kNotLinkedError));
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 0) << "nothing was uploaded";
}

TEST_F(PlatformBuildsTest, TheSessionDownloadsIntoTheChosenFileOrLeavesItWhole)
{
    openLinked();
    const QString target = workspace.filePath(u"saved"_qs);
    // The save dialog's answer, captured by reference so the test can change it between downloads.
    // An empty value is a cancelled dialog.
    std::optional<QString> chosen = target;
    ProjectBuildsServices services = projectBuildsServicesOf(sync);
    services.chooseSaveLocation = [&chosen](QString) -> Task<std::optional<QString>> {
        const std::optional<QString> path = chosen;
        co_return path;
    };
    auto transfers = std::make_shared<Transfers>();
    auto session = std::make_shared<ProjectBuildsSession>(controller, transfers);
    ProjectBuildsOperations operations(session, services);
    // The operations are passed by reference, which holds because runOnFakeTime waits for the task
    // before it returns.
    runOnFakeTime([](ProjectBuildsOperations& ops) -> Task<bool> {
        auto opening = ops.open({});
        co_await std::move(opening);
        co_return true;
    }(operations));
    // Opening fills the session from the services: release is chosen without any action, and the
    // link state is read.
    EXPECT_EQ(session->chosen, QStringList{u"release"_qs});
    EXPECT_TRUE(session->sync.linked);
    runOnFakeTime([](ProjectBuildsOperations& ops) -> Task<bool> {
        auto starting = ops.start({});
        co_await std::move(starting);
        co_return true;
    }(operations));
    ASSERT_EQ(controller->builds.size(), 1u);
    // A start selects the revision it built, so the window shows the new build.
    EXPECT_EQ(session->selectedRevision, u"1"_qs);
    EXPECT_EQ(session->readinessOf(u"release"_qs)->state, BuildReadiness::built);
    const QString taskId = controller->builds.front().taskId;

    EXPECT_EQ(runOnFakeTime(operations.download(u"task-unknown"_qs)), ArtifactDownload::failed);
    // Cancelling is told apart from failing, and it happens before a transfer is recorded.
    chosen.reset();
    EXPECT_EQ(runOnFakeTime(operations.download(taskId)), ArtifactDownload::cancelled);
    EXPECT_TRUE(transfers->byTask.isEmpty()) << "no transfer for a cancelled save";

    chosen = target;
    ASSERT_EQ(runOnFakeTime(operations.download(taskId)), ArtifactDownload::saved);
    // The chosen path has no extension, so the artifact's own one is added: "saved" becomes
    // "saved.apk".
    const QString saved = target + u".apk"_qs;
    EXPECT_EQ(session->savedPathOf(taskId), saved);
    EXPECT_EQ(bytesAt(workspace.path(), u"saved.apk"_qs), QByteArray("APK\x00bytes", 9));
    EXPECT_TRUE(transfers->byTask.isEmpty());

    // The same target now holds other content. A failed download must leave it whole, so the file
    // may be replaced only after the bytes have arrived.
    put(workspace.path(), u"saved.apk"_qs, "earlier");
    platform->fail(FakePlatformOp::artifact, {.status = 500});
    EXPECT_EQ(runOnFakeTime(operations.download(taskId)), ArtifactDownload::failed);
    EXPECT_EQ(bytesAt(workspace.path(), u"saved.apk"_qs), QByteArray("earlier"));
    // A failed transfer stays listed with its phase, while the successful one above was removed.
    EXPECT_EQ(transfers->byTask.value(taskId).phase, TransferPhase::failed);
}

TEST(StoreConfiguration, TheFirstApkBuildOfAProjectWithoutAnAabOneUnderTheNextFreeName)
{
    // Without the third argument the artifact stays unset, which the function treats like an apk
    // for an android target.
    const auto config = [](const char16_t* name, const char16_t* target,
                           const char16_t* artifact = nullptr) {
        BuildConfiguration configuration;
        configuration.name = QString::fromUtf16(name);
        configuration.target = QString::fromUtf16(target);
        if (artifact)
            configuration.artifact = QString::fromUtf16(artifact);
        return configuration;
    };
    // The first android configuration is the model, unless one with an aab already exists, and the
    // new name is its name with "_store". Names are compared across all targets: a web
    // configuration called release_store leads to release_store2, and with that taken too, to
    // release_store3.
    const struct {
        std::vector<BuildConfiguration> configurations;
        std::optional<QString> added;
    } cases[] = {
        {{config(u"site", u"web"), config(u"release", u"android")}, u"release_store"_qs},
        {{config(u"debug", u"android", u"apk"), config(u"release", u"android")}, u"debug_store"_qs},
        {{config(u"release", u"android"), config(u"play", u"android", u"aab")}, std::nullopt},
        {{config(u"site", u"web"), config(u"phone", u"ios")}, std::nullopt},
        {{config(u"release", u"android"), config(u"release_store", u"web")}, u"release_store2"_qs},
        {{config(u"release", u"android"), config(u"release_store", u"web"),
          config(u"release_store2", u"ios")},
         u"release_store3"_qs},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<BuildConfiguration> added = storeConfigurationFor(c.configurations);
        EXPECT_EQ(added ? std::optional<QString>(added->name) : std::nullopt, c.added);
        if (added) {
            EXPECT_EQ(added->artifact, u"aab");
            EXPECT_EQ(added->target, u"android");
        }
    }
}

TEST_F(PlatformBuildsTest, AddingAStoreConfigurationWritesTheManifestAndChoosesIt)
{
    openLinked();
    ProjectBuildsOperations operations(std::make_shared<ProjectBuildsSession>(
                                           controller, std::make_shared<Transfers>()),
                                       projectBuildsServicesOf(sync));
    const std::shared_ptr<ProjectBuildsSession> session = operations.session();
    runOnFakeTime([](ProjectBuildsOperations& ops) -> Task<bool> {
        auto opening = ops.open({});
        co_await std::move(opening);
        co_return true;
    }(operations));
    EXPECT_TRUE(session->sync.canAddStoreConfiguration);

    // The action returns true as soon as it is recognized, while the manifest is still to be
    // written and reloaded, so the test waits for the session to name the new configuration.
    EXPECT_TRUE(handleProjectBuildsAction(operations, {}, u"builds:add-store-configuration"_qs, {}));
    runUntil(*clock, [&] { return session->storeConfigurationAdded.has_value(); });
    EXPECT_EQ(session->storeConfigurationAdded, u"release_store");
    EXPECT_TRUE(session->chosen.contains(u"release_store"_qs));
    EXPECT_FALSE(session->sync.canAddStoreConfiguration) << "an aab build exists now";
    // Read through the sync service, which shows that the project was reloaded with the new
    // manifest; the check below looks at the file itself.
    const std::optional<BuildConfiguration> written = sync.configurationNamed(u"release_store"_qs);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->artifact, u"aab");
    EXPECT_TRUE(QString::fromUtf8(bytesAt(root, u"project.json"_qs)).contains(u"release_store"_qs));
    EXPECT_TRUE(sync.isLinked()) << "the remote is kept";
}

// Opening the window reads the stamp: a rise comes first in the checklist, before the domain
// checks, keeps its consent across a reopening while the number stays, and asks again for a
// higher number.
TEST_F(PlatformBuildsTest, OpeningRaisesTheRuntimeRiseCheckBeforeTheDomainChecks)
{
    openLinked();
    ProjectRuntimeStamp stamp{.previous = 70, .stamped = 82, .decisive = {u"Lottie (element)"_qs}};
    ProjectBuildsServices services = projectBuildsServicesOf(sync);
    // Six domains are one more than the five that fit, and openLinked's manifest has a website
    // configuration, so the check names the sixth, f.example.
    services.customDomains = [] {
        return QStringList{u"a.example"_qs, u"b.example"_qs, u"c.example"_qs,
                           u"d.example"_qs, u"e.example"_qs, u"f.example"_qs};
    };
    // The stamp is captured by reference, so a number changed by the test is seen at the next
    // opening.
    services.runtimeStamp = [&stamp]() -> std::optional<ProjectRuntimeStamp> { return stamp; };
    ProjectBuildsOperations operations(
        std::make_shared<ProjectBuildsSession>(controller, std::make_shared<Transfers>()),
        std::move(services));
    const std::shared_ptr<ProjectBuildsSession> session = operations.session();
    // Each call opens the same session again, which is what allows a consent to carry over.
    const auto openNow = [&] {
        runOnFakeTime([](ProjectBuildsOperations& ops) -> Task<bool> {
            auto opening = ops.open({});
            co_await std::move(opening);
            co_return true;
        }(operations));
    };
    const auto ids = [&] {
        QStringList listed;
        for (const PrePublishCheck& check : session->checklist.checks)
            listed << check.id;
        return listed;
    };
    openNow();
    EXPECT_EQ(ids(), (QStringList{u"runtime-rise:82"_qs, u"domains-over-cap:f.example"_qs}));
    EXPECT_FALSE(session->canPublish()) << "the rise waits for consent";
    EXPECT_TRUE(handleProjectBuildsAction(operations, {}, u"builds:consent:runtime-rise:82"_qs, {}));

    openNow();
    EXPECT_TRUE(session->checklist.consented.contains(u"runtime-rise:82"_qs)) << "kept";
    // The new number changes the check's id from runtime-rise:82 to runtime-rise:90, and the
    // consent for the old id does not cover it.
    stamp.stamped = 90;
    openNow();
    EXPECT_EQ(ids().first(), u"runtime-rise:90"_qs);
    EXPECT_FALSE(session->checklist.consented.contains(u"runtime-rise:90"_qs)) << "asked again";
}

} // namespace
} // namespace quorl
