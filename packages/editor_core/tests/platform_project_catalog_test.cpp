/*
 * Checks how the project list is joined from folders on disk and the projects a platform account
 * can see. The fixture writes four folders and fills the fake platform; its tests load the catalog
 * through the sync service and compare the rows, first with a working cloud, then with a failing
 * one and with nobody signed in. The last test calls the join directly with hand-made
 * organizations, so it needs neither a folder nor a platform.
 */
#include "editor_core/platform_project_catalog.h"

#include "platform_sync_test_support.h"

namespace quorl {
namespace {

using editor_core_test::finish;
using editor_core_test::kFakeServer;

class PlatformProjectCatalogTest : public editor_core_test::PlatformSyncTest {
protected:
    // The four folders differ in their remote: linked names prj-1, local has none, gone names an
    // id the platform was not given, and elsewhere names another host. prj-3 has no folder, which
    // makes it the cloud-only row.
    void SetUp() override
    {
        linked = workspace.path() + u"/linked"_qs;
        local = workspace.path() + u"/local"_qs;
        gone = workspace.path() + u"/gone"_qs;
        elsewhere = workspace.path() + u"/elsewhere"_qs;
        put(linked, u"project.json"_qs, linkedManifest(u"prj-1"_qs));
        put(local, u"project.json"_qs, R"({"title": "Local", "configurations": []})");
        put(gone, u"project.json"_qs, linkedManifest(u"prj-gone"_qs));
        put(elsewhere, u"project.json"_qs, linkedManifest(u"prj-2"_qs, u"https://other.example"_qs));
        platform->addOrganization({.orgId = u"org-1"_qs, .slug = u"s"_qs, .name = u"Studio"_qs});
        platform->addProject({.projectId = u"prj-1"_qs, .orgId = u"org-1"_qs, .slug = u"shop"_qs,
                              .name = u"Shop in the cloud"_qs, .defaultDomain = std::nullopt,
                              .updatedAt = u"2024-05-01T10:00:00Z"_qs});
        platform->addProject({.projectId = u"prj-3"_qs, .orgId = u"org-1"_qs, .slug = u"quiz"_qs,
                              .name = u"Quiz"_qs, .defaultDomain = std::nullopt,
                              .updatedAt = u"yesterday"_qs});
    }

    // The tests index the rows by this order: items[0] to items[3] are these four folders, and
    // cloud-only rows follow them.
    QStringList paths() const { return {linked, local, gone, elsewhere}; }

    QString linked, local, gone, elsewhere;
};

TEST_F(PlatformProjectCatalogTest, JoinsLinkedLocalAndCloudProjectsInTheirOrder)
{
    // Four folders and two cloud projects give five rows, because prj-1 is merged into the row of
    // its folder.
    const std::vector<ProjectListItem> items = finish(*clock, sync.loadProjectCatalog(paths()));
    ASSERT_EQ(items.size(), 5u);

    EXPECT_EQ(items[0].state, ProjectListItemState::downloaded);
    // The manifest's title is "Shop" and the cloud's name is "Shop in the cloud", yet the row
    // carries the folder's name.
    EXPECT_EQ(items[0].name, u"linked"_qs) << "the local name stays";
    EXPECT_EQ(items[0].path, linked);
    EXPECT_EQ(items[0].kind, u"website"_qs);
    EXPECT_EQ(items[0].slug, u"shop"_qs);
    EXPECT_EQ(items[0].workspaceName, u"Studio"_qs);
    EXPECT_EQ(items[0].modifiedAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(items[0].contentBaseUrl) << "an own server serves its own content";

    // The state follows the id in the manifest on the account's own server, so the row stays
    // downloaded and just lacks the cloud's fields.
    EXPECT_EQ(items[1].state, ProjectListItemState::downloaded) << "a linked id the cloud lost";
    EXPECT_EQ(items[1].id, u"prj-gone"_qs);
    EXPECT_FALSE(items[1].workspaceName);

    EXPECT_EQ(items[2].state, ProjectListItemState::localOnly);
    EXPECT_EQ(items[2].kind, u"app"_qs) << "no configurations";
    EXPECT_EQ(items[3].state, ProjectListItemState::localOnly) << "a remote on another server";
    EXPECT_EQ(items[3].path, elsewhere);

    EXPECT_EQ(items[4].state, ProjectListItemState::cloudOnly);
    EXPECT_EQ(items[4].name, u"Quiz"_qs);
    EXPECT_EQ(items[4].id, u"prj-3"_qs);
    EXPECT_EQ(items[4].orgId, u"org-1"_qs);
    EXPECT_FALSE(items[4].modifiedAt) << "an update time that does not parse";
    EXPECT_FALSE(items[4].path);
    for (const ProjectListItem& item : items)
        EXPECT_FALSE(item.hasChanges);
}

TEST_F(PlatformProjectCatalogTest, AFailingCloudGivesTheLocalItemsAndIsLoggedOncePerKind)
{
    // The failure is armed for two calls, one for each round below.
    platform->fail(FakePlatformOp::organizations, {.status = 500}, 2);
    for (int round = 0; round < 2; ++round) {
        const std::vector<ProjectListItem> items = finish(*clock, sync.loadProjectCatalog(paths()));
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].path, linked);
        EXPECT_FALSE(items[0].slug);
    }
    // Both rounds failed but one message was logged, so repeating the same kind of failure adds
    // nothing to the log.
    EXPECT_EQ(loggedMessages().filter(u"could not be listed"_qs).size(), 1);

    // Without an account there is no server to match a remote against, so even the linked folder
    // counts as local.
    account.setSignedIn(false);
    const std::vector<ProjectListItem> signedOut = finish(*clock, sync.loadProjectCatalog(paths()));
    ASSERT_EQ(signedOut.size(), 4u);
    for (const ProjectListItem& item : signedOut)
        EXPECT_EQ(item.state, ProjectListItemState::localOnly) << "nobody is signed in";
}

TEST(ProjectCatalogJoin, TheProductsPlatformGivesTheHostedContentAddress)
{
    const std::vector<CloudCatalogOrganization> cloud{
        {{.orgId = u"o"_qs, .slug = u"o"_qs, .name = u"O"_qs},
         {{.projectId = u"p"_qs, .orgId = u"o"_qs, .slug = u"shop"_qs, .name = u"Shop"_qs}}}};
    const CatalogAccount account{
        .signedIn = true, .server = std::nullopt, .contentBaseUrlFor = [](const QString& slug) {
            return std::optional<QString>(u"https://"_qs + slug + u".content.example"_qs);
        }};
    // No local entries are passed, so the single row comes from the cloud alone.
    const auto items = joinProjectCatalog({}, cloud, account);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].contentBaseUrl, u"https://shop.content.example"_qs);
    FixedPlatformAccount own(kFakeServer, {});
    EXPECT_FALSE(own.contentBaseUrlFor(u"shop"_qs));
    FixedPlatformAccount product(std::nullopt, {});
    EXPECT_EQ(product.contentBaseUrlFor(u"shop"_qs), u"https://shop."_qs + product.hostedContentHost());
    // An empty slug gives no address at all, not one with an empty host label.
    EXPECT_FALSE(product.contentBaseUrlFor(QString()));
}

} // namespace
} // namespace quorl
