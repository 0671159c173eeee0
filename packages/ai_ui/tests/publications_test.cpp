// The publications screen's actions: suggested file names, the download and its transfer, the
// reveal of a saved file, and which addresses reach the opener.

#include "ai_ui/publications/ai_publications_screen.h"
#include "ai_ui/publications/publications.h"

#include "editor_core/project_builds_session.h"

#include "async/shared_outcome.h"

#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Stands in for the platform: it logs the calls that change something and lets a test choose how a
// save ends and hold it halfway.
class FakePublications final : public PlatformPublicationsController {
public:
    const std::vector<Publication>& publications() const override { return list; }
    bool loading() const override { return false; }
    std::optional<QString> error() const override { return std::nullopt; }
    void load() override { calls << u"load"_qs; }
    void unpublish(const Publication& p) override { calls << u"unpublish "_qs + p.projectId; }
    // The app and path are taken by value, so they live in the coroutine frame and stay valid
    // while the save is suspended.
    Task<bool> saveArtifactTo(PublicationApp app, QString path, Progress progress) override
    {
        calls << u"save "_qs + app.id() + u" "_qs + path;
        // Progress is reported before the gate, so a held save is already visible at 5 of 10, a
        // fraction of 0.5.
        progress(5, 10);
        if (gate) {
            // The copy lives in the coroutine frame, so the wait does not depend on the member; a
            // later set() on the member still releases it.
            SharedOutcome<bool> waiting = *gate;
            auto waited = waiting.wait();
            (void)co_await std::move(waited);
        }
        co_return saves;
    }

    std::vector<Publication> list;
    QStringList calls;
    bool saves = true;
    // Left empty, a save runs straight through; when filled, it waits until the test sets the
    // outcome.
    std::optional<SharedOutcome<bool>> gate;
};

PublicationApp appOf(const QString& target, std::optional<QString> revision = std::nullopt,
                     const QString& slug = u"shop"_qs)
{
    return {.projectId = u"p1"_qs,
            .projectSlug = slug,
            .target = target,
            .active = true,
            .revision = std::move(revision),
            .buildTaskId = std::nullopt};
}

TEST(ArtifactFileName, SlugRevisionAndTheTargetsExtension)
{
    struct Case {
        PublicationApp app;
        const char16_t* name;
    };
    // The revision, when there is one, goes between slug and extension. Targets match by exact
    // case, so "IOS" gets no extension, just like "web", and an empty slug is replaced by
    // "artifact".
    const std::vector<Case> cases = {
        {appOf(u"ios"_qs, u"7"_qs), u"shop.rev7.ipa"},
        {appOf(u"android"_qs), u"shop.apk"},
        {appOf(u"aab"_qs), u"shop.aab"},
        {appOf(u"macos"_qs), u"shop.zip"},
        {appOf(u"windows"_qs), u"shop.zip"},
        {appOf(u"linux"_qs, u"3"_qs), u"shop.rev3.zip"},
        {appOf(u"tizen"_qs), u"shop.tpk"},
        {appOf(u"web"_qs), u"shop"},
        {appOf(u"IOS"_qs), u"shop"},
        {appOf(u"ios"_qs, std::nullopt, u""_qs), u"artifact.ipa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(artifactFileNameFor(c.app), QString::fromUtf16(c.name)) << c.app.target.toStdString();
    // The saved key carries the revision, with "?" when there is none, so each revision remembers
    // its own file. The transfer id leaves it out, so downloads of one project and target share a
    // single entry.
    EXPECT_EQ(appOf(u"ios"_qs).savedKey(), u"p1:ios:rev?");
    EXPECT_EQ(appOf(u"ios"_qs, u"7"_qs).savedKey(), u"p1:ios:rev7");
    EXPECT_EQ(appOf(u"ios"_qs).transferId(), u"publication:p1:ios");
}

// Wires the action handler to recording callbacks. The members below are initialised before the
// constructor body runs, so the body can hand them to the services.
class PublicationsActionsTest : public ::testing::Test {
protected:
    PublicationsActionsTest()
    {
        controller->list = {Publication{.projectId = u"p1"_qs,
                                        .projectSlug = u"shop"_qs,
                                        .name = u"Shop"_qs,
                                        .apps = {appOf(u"ios"_qs, u"7"_qs), appOf(u"web"_qs)}}};
        services->controller = controller;
        services->openUrl = [this](const QString& address) { opened << address; };
        // This lambda is itself a coroutine that reaches the fixture through its closure; the
        // closure stays alive because the services object stores it.
        services->chooseSaveLocation = [this](QString name) -> Task<std::optional<QString>> {
            suggested << name;
            co_return chosen;
        };
        services->transfers = transfers;
        services->reveal = [this](const QString& path) {
            revealed << path;
            return revealWorks;
        };
        services->savedFiles = saved;
    }
    // Returns whether the handler claimed the action. The download continues in coroutines, so
    // several pumps follow to let their steps run before the test looks at results.
    bool act(const QString& action)
    {
        const bool taken = handlePublicationsAction(services, action);
        for (int i = 0; i < 4; ++i)
            tester.pump();
        return taken;
    }

    tk::ViewTester tester;
    std::shared_ptr<FakePublications> controller = std::make_shared<FakePublications>();
    std::shared_ptr<Transfers> transfers = std::make_shared<Transfers>();
    std::shared_ptr<SavedFiles> saved = std::make_shared<SavedFiles>();
    std::shared_ptr<PublicationsServices> services = std::make_shared<PublicationsServices>();
    QStringList opened;
    QStringList suggested;
    QStringList revealed;
    // What the save dialog answers; an empty value plays the user cancelling.
    std::optional<QString> chosen = u"/tmp/out/shop.rev7.ipa"_qs;
    bool revealWorks = true;
};

TEST_F(PublicationsActionsTest, ADownloadAsksWhereSavesAndRecordsThePath)
{
    // Holds the save open so that the running transfer can be observed.
    controller->gate.emplace();
    EXPECT_TRUE(act(u"download-artifact:p1:ios"_qs));
    EXPECT_EQ(suggested, QStringList{u"shop.rev7.ipa"_qs});
    ASSERT_TRUE(transfers->byTask.contains(u"publication:p1:ios"_qs));
    EXPECT_EQ(transfers->fraction(u"publication:p1:ios"_qs), 0.5);
    controller->gate->set(true);
    // An action nobody handles, used only for its pumps, which let the released save finish.
    act(u"nothing"_qs);
    // Success removes the transfer entry and leaves the path under the revision's key.
    EXPECT_FALSE(transfers->byTask.contains(u"publication:p1:ios"_qs));
    EXPECT_EQ((*saved)[u"p1:ios:rev7"_qs], u"/tmp/out/shop.rev7.ipa");
}

TEST_F(PublicationsActionsTest, ACancelledDialogStartsNoTransferAndAFailedSaveStaysListed)
{
    chosen.reset();
    act(u"download-artifact:p1:ios"_qs);
    EXPECT_TRUE(transfers->byTask.isEmpty());
    // The dialog comes first: without a path the controller is not even asked to save.
    EXPECT_EQ(controller->calls.size(), 0);

    chosen = u"/tmp/x.ipa"_qs;
    controller->saves = false;
    act(u"download-artifact:p1:ios"_qs);
    ASSERT_TRUE(transfers->byTask.contains(u"publication:p1:ios"_qs));
    // A failed save keeps its entry, now marked as failed, and records no path.
    EXPECT_EQ(transfers->byTask.value(u"publication:p1:ios"_qs).phase, TransferPhase::failed);
    EXPECT_FALSE((*saved)[u"p1:ios:rev7"_qs]);
}

TEST_F(PublicationsActionsTest, IdsMustMatchExactlyAndUnknownOnesAreStillConsumed)
{
    // The prefix is recognised, so the action counts as handled although no app has the target
    // "IOS"; no dialog opens.
    EXPECT_TRUE(act(u"download-artifact:p1:IOS"_qs));
    EXPECT_TRUE(act(u"download-artifact:nothing"_qs));
    EXPECT_TRUE(suggested.isEmpty());
    EXPECT_TRUE(act(u"unpublish:P1"_qs));
    EXPECT_TRUE(act(u"unpublish:p1"_qs));
    // Only the exact id got through; "P1" was consumed without a call.
    EXPECT_EQ(controller->calls, QStringList{u"unpublish p1"_qs});
    EXPECT_FALSE(act(u"publish:p1"_qs));
}

TEST_F(PublicationsActionsTest, RevealShowsASavedFileAndForgetsOneThatCannotBeShown)
{
    // Nothing has been saved under this key yet, so the reveal callback is not reached.
    act(u"reveal-artifact:p1:ios"_qs);
    EXPECT_TRUE(revealed.isEmpty());
    saved->record(u"p1:ios:rev7"_qs, u"/tmp/out/shop.rev7.ipa"_qs);
    act(u"reveal-artifact:p1:ios"_qs);
    EXPECT_EQ(revealed, QStringList{u"/tmp/out/shop.rev7.ipa"_qs});
    EXPECT_TRUE((*saved)[u"p1:ios:rev7"_qs]);
    // The file was deleted meanwhile: nothing visible happens and the path is forgotten.
    revealWorks = false;
    act(u"reveal-artifact:p1:ios"_qs);
    EXPECT_FALSE((*saved)[u"p1:ios:rev7"_qs]);
}

TEST_F(PublicationsActionsTest, AddressesGoToTheOpenerAsWritten)
{
    for (const char16_t* address :
         {u"https://shop.example", u"file:///etc/passwd", u"javascript:x"})
        EXPECT_TRUE(act(u"open-url:"_qs + QString::fromUtf16(address)));
    EXPECT_EQ(opened, (QStringList{u"https://shop.example"_qs, u"file:///etc/passwd"_qs,
                                   u"javascript:x"_qs}));
}

} // namespace
} // namespace quorl::testing
