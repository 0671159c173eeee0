/*
 * Checks how the state of a project's builds becomes the values that its screen reads. Most tests
 * change the session, its controller or its transfers directly and then ask for an output; the
 * outputs are computed anew on each request, so no notification or frame is needed. The last
 * fixture goes through the element instead, where a change shows only after the controller
 * notifies its listeners and a frame is pumped. Times are measured from a fixed moment, which
 * keeps durations the same on each run.
 */
#include "data_element_harness.h"

#include "editor_builders/project_builds_data.h"
#include "editor_builders/project_builds_outputs.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"
#include "project/project_domains.h"

#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

Value at(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(QString::fromUtf16(key)));
}

// Passed in as the current time, so an unfinished build has a duration that a test can state
// exactly.
const QDateTime kNow = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0), Qt::UTC);

BuildConfiguration configuration(const char16_t* name, const char16_t* target,
                                 std::optional<QString> artifact = std::nullopt)
{
    BuildConfiguration made;
    made.name = QString::fromUtf16(name);
    made.target = QString::fromUtf16(target);
    made.artifact = std::move(artifact);
    return made;
}

// The error and the times stay unset for the caller to fill in; a build without a revision falls
// into a group of its own with an empty revision text.
ProjectBuild build(const char16_t* taskId, ProjectBuildStatus status, const char16_t* name,
                   const char16_t* target, std::optional<std::int64_t> revision)
{
    ProjectBuild made;
    made.taskId = QString::fromUtf16(taskId);
    made.status = status;
    made.configurationName = QString::fromUtf16(name);
    made.target = QString::fromUtf16(target);
    made.revision = revision;
    return made;
}

class ProjectBuildsOutputsTest : public ::testing::Test {
protected:
    // A linked project with three configurations, phone being the chosen one. A test that needs
    // another state starts from this one.
    ProjectBuildsOutputsTest()
    {
        session.sync.linked = true;
        session.sync.configurations = {configuration(u"site", u"web"),
                                       configuration(u"phone", u"android"),
                                       configuration(u"desk", u"linux")};
        session.chosen = {u"phone"_qs};
    }
    // Builds the whole set on each call, so a change to a member shows in the next output without
    // further steps.
    DataOutputs publish() const { return projectBuildsOutputs(session, kNow); }
    Value output(const char16_t* key) const { return outputValue(publish(), key); }

    std::shared_ptr<PlatformBuildsController> controller =
        std::make_shared<PlatformBuildsController>();
    std::shared_ptr<Transfers> transfers = std::make_shared<Transfers>();
    // Built from the two objects above and so declared after them; tests change those objects
    // directly and the session sees it.
    ProjectBuildsSession session{controller, transfers};
};

TEST_F(ProjectBuildsOutputsTest, PublishesThirtyThreeKeysInOrderWithThePayAction)
{
    const DataOutputs outputs = publish();
    // The count and the order are both fixed: a key added to the outputs needs the same place in
    // projectBuildsDataKeys and a higher number here.
    ASSERT_EQ(outputs.size(), 33U);
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].first, projectBuildsDataKeys()[qsizetype(i)]);
    // Both kinds of literal decay to the same pointer type inside std::pair, which lets the cases
    // share one list. Only the last two states offer the pay action.
    for (const auto& [access, pay] : {std::pair{BuildsAccess::ok, u""},
                                      std::pair{BuildsAccess::signedOut, u""},
                                      std::pair{BuildsAccess::forbidden, u""},
                                      std::pair{BuildsAccess::subscriptionRequired, u"builds:pay"},
                                      std::pair{BuildsAccess::publicationLimitReached,
                                                u"builds:pay"}}) {
        controller->access = access;
        EXPECT_EQ(output(u"payAction"), Value(QString::fromUtf16(pay)))
            << buildsAccessName(access).toStdString();
    }
    EXPECT_EQ(output(u"language"), Value(u"en"_qs));
    session.russian = true;
    EXPECT_EQ(output(u"language"), Value(u"ru"_qs)) << "the screen's texts follow the window's";
}

TEST_F(ProjectBuildsOutputsTest, ListStateFirstMatchWins)
{
    // A build, an error and a missing link are set together and then taken away one at a time, so
    // each expectation shows which condition wins over those still present.
    controller->builds = {build(u"t1", ProjectBuildStatus::succeeded, u"phone", u"android", 3)};
    controller->error = u"boom"_qs;
    session.sync.linked = false;
    EXPECT_EQ(output(u"listState"), Value(u"needsLink"_qs)) << "whatever the list holds";
    session.sync.linkedElsewhere = true;
    EXPECT_EQ(output(u"listState"), Value(u"linkedElsewhere"_qs));
    // linkedElsewhere is still true here: it counts only while the project is not linked, and the
    // error is what shows now.
    session.sync.linked = true;
    EXPECT_EQ(output(u"listState"), Value(u"failed"_qs));
    controller->error.reset();
    controller->historyUnavailable = true;
    EXPECT_EQ(output(u"listState"), Value(u"unavailable"_qs));
    controller->historyUnavailable = false;
    EXPECT_EQ(output(u"listState"), Value(u"ready"_qs));
    controller->builds.clear();
    EXPECT_EQ(output(u"listState"), Value(u"empty"_qs));
    // The list is empty at this point, so loading wins over empty.
    controller->loading = true;
    EXPECT_EQ(output(u"listState"), Value(u"loading"_qs));
}

TEST_F(ProjectBuildsOutputsTest, HistoryRowsGroupByRevisionAndExpandOnlyTheSelectedOne)
{
    // The revisions are 7, 6, 7 and none. Build c joins a's group although b stands between them,
    // so four builds give three rows.
    controller->builds = {build(u"a", ProjectBuildStatus::succeeded, u"phone", u"android", 7),
                          build(u"b", ProjectBuildStatus::running, u"site", u"web", 6),
                          build(u"c", ProjectBuildStatus::failed, u"phone", u"android", 7),
                          build(u"d", ProjectBuildStatus::queued, u"desk", u"linux", std::nullopt)};
    ListRef items = output(u"items").toList();
    ASSERT_EQ(items->size(), 3U) << "revision rows only";
    EXPECT_EQ(at((*items)[0], u"revision"), Value(u"7"_qs));
    EXPECT_EQ(at((*items)[0], u"count"), Value(2));
    // One succeeded and one failed build make the group failed, although the succeeded one comes
    // first.
    EXPECT_EQ(at((*items)[0], u"statusName"), Value(u"failed"_qs));
    EXPECT_EQ(at((*items)[1], u"statusName"), Value(u"running"_qs));
    EXPECT_EQ(at((*items)[2], u"revision"), Value(u""_qs));
    // Without a revision the action ends right after its colon.
    EXPECT_EQ(at((*items)[2], u"toggleAction"), Value(u"builds:revision:"_qs));
    EXPECT_TRUE(output(u"selectedBuilds").toList()->empty());

    // Selecting revision 7 puts its two builds right under its row: three revision rows and two
    // task rows make five, and revision 6 moves from index 1 to 3.
    session.selectedRevision = u"7"_qs;
    session.filter = u"phone"_qs;
    items = output(u"items").toList();
    ASSERT_EQ(items->size(), 5U);
    EXPECT_EQ(at((*items)[0], u"isExpanded"), Value(true));
    EXPECT_EQ(at((*items)[1], u"isTask"), Value(true));
    EXPECT_EQ(at((*items)[1], u"taskId"), Value(u"a"_qs));
    EXPECT_EQ(at((*items)[2], u"taskId"), Value(u"c"_qs));
    EXPECT_EQ(at((*items)[3], u"revision"), Value(u"6"_qs)) << "the filter does not apply to items";
    EXPECT_EQ(output(u"selectedCount"), Value(2));
}

TEST_F(ProjectBuildsOutputsTest, TaskMapsNameResultsErrorsAndSpans)
{
    // This error code marks a takedown that was replaced: the row gets a flag of its own, and its
    // error text stays empty even though a message is set.
    ProjectBuild superseded = build(u"s", ProjectBuildStatus::failed, u"site", u"web", 1);
    superseded.errorCode = u"unpublish_superseded"_qs;
    superseded.errorMessage = u"replaced"_qs;
    ProjectBuild failed = build(u"f", ProjectBuildStatus::failed, u"phone", u"android", 1);
    failed.errorCode = u"gradle"_qs;
    failed.errorMessage = u"Build failed"_qs;
    // Created 3660 s, started 3600 s and finished 1 s before now: 60 s in the queue give 1:00, and
    // 3599 s of work give 59:59.
    failed.createdAt = kNow.addSecs(-3600 - 60);
    failed.startedAt = kNow.addSecs(-3600);
    failed.finishedAt = kNow.addSecs(-1);
    ProjectBuild running = build(u"r", ProjectBuildStatus::running, u"phone", u"android", 1);
    running.startedAt = kNow.addSecs(-3599);
    // The rows below keep this order, so index 0 is the superseded build and index 5 the finished
    // android one.
    controller->builds = {superseded,
                          failed,
                          running,
                          build(u"w", ProjectBuildStatus::succeeded, u"site", u"web", 1),
                          build(u"p", ProjectBuildStatus::succeeded, u"phone", u"app_content", 1),
                          build(u"x", ProjectBuildStatus::succeeded, u"phone", u"android", 1)};
    session.selectedRevision = u"1"_qs;
    const ListRef tasks = output(u"selectedBuilds").toList();
    ASSERT_EQ(tasks->size(), 6U);
    EXPECT_EQ(at((*tasks)[0], u"error"), Value(u""_qs));
    EXPECT_EQ(at((*tasks)[0], u"supersededTakedown"), Value(true));
    EXPECT_EQ(at((*tasks)[1], u"error"), Value(u"gradle — Build failed"_qs));
    EXPECT_EQ(at((*tasks)[1], u"duration"), Value(u"59:59"_qs));
    EXPECT_EQ(at((*tasks)[1], u"queued"), Value(u"1:00"_qs));
    // Start times are shown in local time, so the expected text is converted in the same way and
    // the test passes in any time zone.
    EXPECT_EQ(at((*tasks)[1], u"startedAt"),
              Value(kNow.addSecs(-3600).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs)));
    EXPECT_EQ(at((*tasks)[1], u"resultKind"), Value(u"none"_qs));
    EXPECT_EQ(at((*tasks)[2], u"duration"), Value(u"59:59"_qs)) << "unfinished: up to now";
    EXPECT_EQ(at((*tasks)[2], u"isRunning"), Value(true));
    EXPECT_EQ(at((*tasks)[2], u"finishedAt"), Value(u""_qs));
    // The target decides the kind of result: web is published and has nothing to download,
    // app_content is published content, and android gives an artifact with a download action.
    EXPECT_EQ(at((*tasks)[3], u"resultKind"), Value(u"published"_qs));
    EXPECT_EQ(at((*tasks)[3], u"downloadAction"), Value(u""_qs));
    EXPECT_EQ(at((*tasks)[3], u"artifact"), Value(u"site"_qs));
    EXPECT_EQ(at((*tasks)[4], u"resultKind"), Value(u"contentPublished"_qs));
    EXPECT_EQ(at((*tasks)[4], u"isContent"), Value(true));
    EXPECT_EQ(at((*tasks)[5], u"resultKind"), Value(u"artifact"_qs));
    EXPECT_EQ(at((*tasks)[5], u"downloadAction"), Value(u"builds:download:x"_qs));
    EXPECT_EQ(at((*tasks)[5], u"artifact"), Value(u"apk"_qs));

    // Hours appear from 3600 s on, and the minutes are then padded: 3723 s is 1 h, 2 min and 3 s.
    // Below an hour the minutes are not padded, and a negative span gives an empty text.
    EXPECT_EQ(buildSpanText(3600), u"1:00:00"_qs);
    EXPECT_EQ(buildSpanText(3723), u"1:02:03"_qs);
    EXPECT_EQ(buildSpanText(5), u"0:05"_qs);
    EXPECT_EQ(buildSpanText(-1), u""_qs);
}

TEST_F(ProjectBuildsOutputsTest, ConfigurationsCarryTheirLatestArtifactAndItsDownload)
{
    // phone has a running build at revision 4 and a succeeded one at revision 3: its state comes
    // from the first, its artifact and download from the second.
    controller->builds = {build(u"w", ProjectBuildStatus::succeeded, u"site", u"web", 4),
                          build(u"new", ProjectBuildStatus::running, u"phone", u"android", 4),
                          build(u"old", ProjectBuildStatus::succeeded, u"phone", u"android", 3)};
    transfers->byTask.insert(u"old"_qs, Transfer{.bytesDone = 50, .totalBytes = std::nullopt});
    // A saved path for the task is what gives the row its reveal action.
    session.savedPaths.insert(u"old"_qs, u"/tmp/phone.apk"_qs);
    ListRef rows = output(u"configurations").toList();
    ASSERT_EQ(rows->size(), 3U);
    const Value& site = (*rows)[0];
    EXPECT_EQ(at(site, u"artifact"), Value(u"site"_qs));
    EXPECT_EQ(at(site, u"taskId"), Value(u""_qs)) << "a site is no artifact";
    EXPECT_EQ(at(site, u"downloadPercent"), Value(-1));
    const Value& phone = (*rows)[1];
    EXPECT_EQ(at(phone, u"isCurrent"), Value(true));
    EXPECT_EQ(at(phone, u"stateName"), Value(u"building"_qs));
    EXPECT_EQ(at(phone, u"taskId"), Value(u"old"_qs));
    EXPECT_EQ(at(phone, u"artifactRevision"), Value(u"3"_qs));
    EXPECT_EQ(at(phone, u"downloadPercent"), Value(-1)) << "total unknown";
    EXPECT_EQ(at(phone, u"revealAction"), Value(u"builds:reveal:old"_qs));
    // desk has no builds: its artifact name still follows from the target, but its state is
    // unknown.
    EXPECT_EQ(at((*rows)[2], u"artifact"), Value(u"linux"_qs));
    EXPECT_EQ(at((*rows)[2], u"stateName"), Value(u"unknown"_qs));
    // Readiness is that of the chosen configuration, here phone with its running build.
    EXPECT_EQ(output(u"readiness"), Value(u"building"_qs));

    // With a known total the share can be computed: 50 of 200 bytes are 25 percent.
    transfers->byTask[u"old"_qs].totalBytes = 200;
    // From here on rows is indexed again, because site and phone above refer into the list that
    // this replaces.
    rows = output(u"configurations").toList();
    EXPECT_EQ(at((*rows)[1], u"downloadPercent"), Value(25));
    // A failed transfer has no percentage even though both byte counts are known; the separate
    // flag reports it.
    transfers->byTask[u"old"_qs].phase = TransferPhase::failed;
    rows = output(u"configurations").toList();
    EXPECT_EQ(at((*rows)[1], u"downloadPercent"), Value(-1));
    EXPECT_EQ(at((*rows)[1], u"downloadFailed"), Value(true));

    // Without app builds the phone row stays in the list but can no longer be selected, while the
    // web configuration still can.
    session.sync.appBuildsOffered = false;
    rows = output(u"configurations").toList();
    EXPECT_EQ(at((*rows)[1], u"offered"), Value(false));
    EXPECT_EQ(at((*rows)[1], u"selectAction"), Value(u""_qs));
    EXPECT_EQ(at((*rows)[0], u"selectAction"), Value(u"builds:configuration:site"_qs));
    EXPECT_EQ(output(u"configuration"), Value(u""_qs)) << "a chosen name no longer offered";
}

TEST_F(ProjectBuildsOutputsTest, TwoDnsRowsPerValidDomainOnlyWithAnOwnerOnTheProductsHosting)
{
    // The first name is put in lower case and loses its final dot, the second is no valid domain
    // and gives no rows, so two domains with two rows each make four.
    session.sync.customDomains = {u"Shop.Example.com."_qs, u"http://bad/"_qs, u"example.org"_qs};
    EXPECT_EQ(output(u"dnsDomainCount"), Value(0)) << "no owner user id";
    session.sync.ownerUserId = u""_qs;
    EXPECT_EQ(output(u"dnsDomainCount"), Value(0)) << "an empty owner user id";
    session.sync.ownerUserId = u"u42"_qs;
    // A domain counts as verified when it is in this set, so example.org does and shop.example.com
    // does not.
    session.sync.servedDomains = QSet<QString>{u"example.org"_qs};
    const ListRef rows = output(u"dnsDomains").toList();
    ASSERT_EQ(rows->size(), 4U);
    EXPECT_EQ(at((*rows)[0], u"domain"), Value(u"shop.example.com"_qs));
    EXPECT_EQ(at((*rows)[0], u"type"), Value(u"TXT"_qs));
    // The TXT record sits under a prefix of the domain and carries the owner's id as its value.
    // The short name leaves out the example.com part.
    EXPECT_EQ(at((*rows)[0], u"name"), Value(u"_quorl-verify.shop.example.com"_qs));
    EXPECT_EQ(at((*rows)[0], u"shortName"), Value(u"_quorl-verify.shop"_qs));
    EXPECT_EQ(at((*rows)[0], u"value"), Value(u"quorl-verify=u42"_qs));
    EXPECT_EQ(at((*rows)[0], u"verified"), Value(u"no"_qs));
    EXPECT_EQ(at((*rows)[1], u"type"), Value(u"A"_qs));
    // Only the first row of a pair names the domain; the address row leaves it empty.
    EXPECT_EQ(at((*rows)[1], u"domain"), Value(u""_qs));
    EXPECT_EQ(at((*rows)[1], u"shortName"), Value(u"shop"_qs));
    EXPECT_EQ(at((*rows)[1], u"value"), Value(hostingServiceAddress()));
    EXPECT_EQ(at((*rows)[2], u"verified"), Value(u"yes"_qs));
    // example.org has no part in front of it, so its short name is the @ sign used for the domain
    // itself.
    EXPECT_EQ(at((*rows)[3], u"shortName"), Value(u"@"_qs));

    session.sync.server = u"https://own.example"_qs;
    EXPECT_EQ(output(u"dnsDomainCount"), Value(0)) << "an own server has no hosting address";
}

TEST_F(ProjectBuildsOutputsTest, ChecksAndPublishing)
{
    // The last field says whether a check needs consent: runtime blocks publishing until its id is
    // among the consented ones, while note is only a warning and does not block.
    session.checklist.checks = {{u"runtime"_qs, u"Runtime rises"_qs, u"2.1"_qs, true},
                                {u"note"_qs, u"Note"_qs, u""_qs, false}};
    EXPECT_EQ(output(u"canPublish"), Value(false));
    session.checklist.consented.insert(u"runtime"_qs);
    EXPECT_EQ(output(u"canPublish"), Value(true));
    const ListRef checks = output(u"checks").toList();
    EXPECT_EQ(at((*checks)[0], u"consented"), Value(true));
    EXPECT_EQ(at((*checks)[0], u"toggleAction"), Value(u"builds:consent:runtime"_qs));
    EXPECT_EQ(at((*checks)[1], u"isWarning"), Value(true));
    EXPECT_EQ(output(u"canPublishContent"), Value(true));
    // Leaving only the web configuration, which also drops the chosen phone, takes the publishing
    // of content away.
    session.sync.configurations = {configuration(u"site", u"web")};
    EXPECT_EQ(output(u"canPublishContent"), Value(false));
}

class ProjectBuildsElementTest : public testing::DataElementHarness {
protected:
    ProjectBuildsElementTest()
    {
        // The session is handed over by a callback, so the builder asks for it when it needs it
        // and does not depend on the order of the members below.
        registerBuilder(makeProjectBuildsDataBuilder([this] { return session; }));
    }
    std::shared_ptr<PlatformBuildsController> controller =
        std::make_shared<PlatformBuildsController>();
    std::shared_ptr<ProjectBuildsSession> session =
        std::make_shared<ProjectBuildsSession>(controller, std::make_shared<Transfers>());
};

TEST_F(ProjectBuildsElementTest, ShowsLoadingWhileTheHistoryLoadsAndFollowsTheSession)
{
    // The state is set before the document is shown, so the first frame is already the loading
    // one.
    session->sync.linked = true;
    controller->loading = true;
    show(u"ProjectBuildsData listState:@state count:@count\n"
         u"  Text 'loading' id:'loading'\n"
         u"  Text {state + ' ' + count} id:'ready'\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    // Taken while loading is on screen, so the single count expected below is the change from
    // loading to ready.
    testing::NotificationCount& state = notifications(u"state"_qs);
    controller->loading = false;
    controller->builds = {build(u"a", ProjectBuildStatus::queued, u"phone", u"android", 1)};
    // The assignments above tell nobody. This one call on the controller has to reach the element
    // through the session, and the two changes arrive together.
    controller->notifyListeners();
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"ready 1"_qs}) << "the controller's change reaches it";
    EXPECT_EQ(state.count, 1);
}

} // namespace
} // namespace quorl
