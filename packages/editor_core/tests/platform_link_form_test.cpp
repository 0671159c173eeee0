/*
 * Drives the form that links an open project folder to a platform project, against a fake platform
 * in memory. The usual path is start(), which loads the organisations and the projects of the
 * first one, then either link() with a listed project or startCreating(), a name and a slug, and
 * create(). The tests read the form's public fields after each step, and after a link also the
 * sync service and project.json on disk. Failures are armed on the fake before the call that
 * should meet them.
 */
#include "editor_core/platform_link_form.h"

#include "editor_core/platform_sync_service.h"

#include "platform_sync_test_support.h"

#include <QDir>

namespace quorl {
namespace {

using editor_core_test::finish;

// Seeds two organisations with one project each and opens an unlinked folder, so that a test can
// begin with form.start().
class PlatformLinkFormTest : public editor_core_test::PlatformSyncTest {
protected:
    // The members, form among them, are built before this body runs. That works because the form
    // loads its lists in start() and not when it is constructed.
    PlatformLinkFormTest()
    {
        platform->addOrganization({.orgId = u"org-1"_qs, .slug = u"acme"_qs, .name = u"Acme"_qs});
        platform->addOrganization({.orgId = u"org-2"_qs, .slug = u"lab"_qs, .name = u"Lab"_qs});
        // This slug is taken from the outset, which the test of a taken slug relies on.
        platform->addProject({.projectId = u"prj-1"_qs,
                              .orgId = u"org-1"_qs,
                              .slug = u"acme-shop"_qs,
                              .name = u"Acme shop"_qs,
                              .defaultDomain = u"acme-shop.example.net"_qs});
        platform->addProject({.projectId = u"prj-2"_qs,
                              .orgId = u"org-2"_qs,
                              .slug = u"lab-notes"_qs,
                              .name = u"Lab notes"_qs});
        put(root, u"project.json"_qs, R"({"title": "Shop", "configurations": []})");
        open(root);
    }

    // A project folder of that name, opened.
    void openFolder(const QString& name)
    {
        // The folder's name matters, not its title: startCreating() takes the project name from
        // it. The manifest has to be written before the folder is opened.
        const QString folder = workspace.path() + u'/' + name;
        QDir().mkpath(folder);
        put(folder, u"project.json"_qs, R"({"title": "Other", "configurations": []})");
        open(folder);
    }

    // The flag chooses the language of the texts: false for English, true for Russian.
    PlatformLinkForm form{sync, false};
};

TEST_F(PlatformLinkFormTest, StartsOnTheFirstOrganisationWithItsProjects)
{
    finish(*clock, form.start());
    EXPECT_FALSE(form.loading);
    EXPECT_FALSE(form.error);
    ASSERT_EQ(form.organizations.size(), 2u);
    ASSERT_TRUE(form.selectedOrganization);
    EXPECT_EQ(form.selectedOrganization->orgId, u"org-1");
    // Only the project of the selected organisation is listed, not all that the platform has.
    ASSERT_EQ(form.projects.size(), 1u);
    EXPECT_EQ(form.projects.front().slug, u"acme-shop");

    form.startCreating();
    ASSERT_TRUE(form.creating);
    // Selecting also loads the projects of that organisation, so the list is already the new one
    // when the task ends.
    finish(*clock, form.selectOrganization(u"org-2"_qs));
    EXPECT_FALSE(form.creating) << "another organisation closes the create form";
    ASSERT_EQ(form.projects.size(), 1u);
    EXPECT_EQ(form.projects.front().slug, u"lab-notes");
}

TEST_F(PlatformLinkFormTest, FailedListsShowTheirLoadTextsAndNeverHang)
{
    // The text depends on which list failed and not on the status, so 0, 401 and 500 read alike.
    // When the projects fail, the organisations loaded before them stay visible.
    const struct {
        FakePlatformOp op;
        FakeFailure failure;
        const char16_t* text;
        bool organisationsShown;
    } cases[] = {
        {FakePlatformOp::organizations, {.status = 500}, u"Failed to load organizations", false},
        {FakePlatformOp::organizations, {.status = 0}, u"Failed to load organizations", false},
        {FakePlatformOp::organizations, {.status = 401}, u"Failed to load organizations", false},
        {FakePlatformOp::projects, {.status = 403}, u"Failed to load projects", true},
        {FakePlatformOp::projects, {.status = 0}, u"Failed to load projects", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // A new form for each row, so no error or list is carried over from the row before.
        PlatformLinkForm attempt(sync, false);
        // An armed failure does not last: the project rows come after the organisation rows and
        // need the organisation list to load again.
        platform->fail(c.op, c.failure);
        finish(*clock, attempt.start());
        // A failure has to clear the flag as well, or the form would look busy for good.
        EXPECT_FALSE(attempt.loading);
        EXPECT_EQ(attempt.error, QString::fromUtf16(c.text));
        EXPECT_EQ(!attempt.organizations.empty(), c.organisationsShown);
        EXPECT_TRUE(attempt.projects.empty());
    }
}

TEST_F(PlatformLinkFormTest, AnAccountWithoutOrganisationsIsToldWhereToCreateOne)
{
    // A second platform without organisations, reached through a sync service of its own that
    // shares the fixture's projects, state, files and workers.
    auto empty = std::make_shared<FakePlatform>();
    // The address has a scheme and a port; the text below must show the host alone.
    FixedPlatformAccount bare{u"https://platform.example.org:8443"_qs, FakePlatform::bundle(empty)};
    PlatformSyncService bareSync{bare, projects, state, files, {.fileWorkers = &workers}};
    PlatformLinkForm english(bareSync, false);
    finish(*clock, english.start());
    EXPECT_TRUE(english.organizations.empty());
    EXPECT_FALSE(english.selectedOrganization);
    // An empty list is a valid answer and has its own text, so it does not set the error.
    EXPECT_FALSE(english.error);
    EXPECT_EQ(english.noOrganizationsText(),
              u"No organizations available. Create one in the platform.example.org web console.");
    // This form is not started: the text needs only the account's address and the language.
    EXPECT_EQ(PlatformLinkForm(bareSync, true).noOrganizationsText(),
              u"Нет доступных организаций. Создайте организацию в веб-консоли "
              u"platform.example.org.");
}

TEST_F(PlatformLinkFormTest, TheSlugFollowsTheNameUntilEdited)
{
    // The name is trimmed, written in latin letters and lowercased, and the inner space becomes a
    // dash.
    form.setName(u"  Мой Магазин "_qs);
    EXPECT_EQ(form.slug, u"moy-magazin");
    EXPECT_FALSE(form.slugEdited) << "following the name is no edit";
    // From the first edit by hand the slug no longer follows the name, and the next setName leaves
    // it alone.
    form.setSlug(u"moy-magazin-1"_qs);
    form.setName(u"Other"_qs);
    EXPECT_EQ(form.slug, u"moy-magazin-1");
    EXPECT_TRUE(form.slugEdited);
}

TEST_F(PlatformLinkFormTest, TheCreateFormIsPrefilledFromTheFolderName)
{
    const struct {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* slug;
    } cases[] = {{u"my_app", u"my_app", u"my-app"}, {u"ab", u"ab", u"ab-app"}};
    for (const auto& c : cases) {
        openFolder(QString::fromUtf16(c.folder));
        PlatformLinkForm fresh(sync, false);
        fresh.startCreating();
        EXPECT_TRUE(fresh.creating);
        EXPECT_EQ(fresh.name, QString::fromUtf16(c.name));
        EXPECT_EQ(fresh.slug, QString::fromUtf16(c.slug));
    }
    // A name and a slug typed earlier survive the opening of the create form; the folder name does
    // not replace them.
    PlatformLinkForm typed(sync, false);
    typed.setName(u"Typed"_qs);
    typed.setSlug(u"kept-slug"_qs);
    typed.startCreating();
    EXPECT_EQ(typed.name, u"Typed");
    EXPECT_EQ(typed.slug, u"kept-slug");
}

TEST_F(PlatformLinkFormTest, TheSlugFieldShowsTheIssueOfItsTrimmedText)
{
    const struct {
        QString slug;
        std::optional<QString> error;
        bool address;
    } cases[] = {
        {u""_qs, std::nullopt, false},
        {u"   "_qs, u"Provide a slug and project name"_qs, false},
        {u"-shop"_qs, u"Cannot start or end with a dash"_qs, false},
        {u"Shop"_qs, u"Only lowercase latin letters, digits and dashes"_qs, false},
        {u"api"_qs, u"This slug is reserved"_qs, false},
        {u"ab"_qs, u"At least 3 characters"_qs, false},
        {QString(41, u'a'), u"At most 40 characters"_qs, false},
        {u" acme-shop "_qs, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slug.toStdString());
        form.setSlug(c.slug);
        EXPECT_EQ(form.slugFieldError(), c.error);
        // The address line appears for a valid slug only, so the empty field shows neither an
        // error nor an address.
        EXPECT_EQ(form.addressLine().has_value(), c.address);
    }
    // The slug of the last row is still set, and the address shows it without its spaces.
    EXPECT_EQ(form.addressLine(), u"Address: acme-shop · cannot be changed later");
}

TEST_F(PlatformLinkFormTest, ATakenSlugOffersTheNextAndLinksWithIt)
{
    finish(*clock, form.start());
    form.startCreating();
    // Opening the form filled in a name from the folder, so it has to be cleared. The slug is set
    // after the name, because a slug that is not yet edited follows each change of the name.
    form.setName(u""_qs);
    form.setSlug(u"acme-shop"_qs);
    EXPECT_FALSE(finish(*clock, form.create()));
    EXPECT_EQ(form.error, u"Provide a slug and project name") << "an empty name, a valid slug";
    // The empty name is caught in the form, before any request is sent.
    EXPECT_EQ(platform->calls(FakePlatformOp::createProject), 0);

    form.setName(u"Acme shop"_qs);
    // The name is now filled and the edited slug has stayed acme-shop, so this request reaches the
    // platform and is refused as a duplicate. The form proposes the slug with "-2" added.
    EXPECT_FALSE(finish(*clock, form.create()));
    EXPECT_FALSE(form.loading);
    EXPECT_EQ(form.error, u"A project with this slug already exists");
    EXPECT_EQ(form.suggestedSlug, u"acme-shop-2");

    form.takeSuggestion();
    EXPECT_EQ(form.slug, u"acme-shop-2");
    EXPECT_FALSE(form.error);
    EXPECT_FALSE(form.suggestedSlug);
    // Taking the suggestion counts as an edit, so a later change of the name does not overwrite
    // it.
    EXPECT_TRUE(form.slugEdited);

    EXPECT_TRUE(finish(*clock, form.create()));
    EXPECT_TRUE(form.linked);
    ASSERT_TRUE(sync.isLinked());
    const std::optional<ProjectRemote> remote = sync.openRemote();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->orgId, u"org-1");
    EXPECT_EQ(remote->slug, u"acme-shop-2");
    // The link is also written to project.json in the folder, so the file is read back from disk.
    const QString manifest = QString::fromUtf8(bytesAt(root, u"project.json"_qs));
    EXPECT_TRUE(manifest.contains(u"\"slug\": \"acme-shop-2\""_qs)) << manifest.toStdString();
    EXPECT_TRUE(manifest.contains(u"\"name\": \"Acme shop\""_qs));
}

TEST_F(PlatformLinkFormTest, RefusedCreatesGiveTheTextOfTheirCode)
{
    finish(*clock, form.start());
    form.startCreating();
    form.setName(u"New shop"_qs);
    // A known code chooses the text: reserved_slug gives the same words as the check in the slug
    // field. A refusal without a code, or with status 0, gives the general text.
    const struct {
        FakeFailure failure;
        const char16_t* english;
        const char16_t* russian;
    } cases[] = {
        {{.status = 422, .code = u"reserved_slug"_qs}, u"This slug is reserved",
         u"Этот slug зарезервирован"},
        {{.status = 500}, u"Failed to create project", u"Не удалось создать проект"},
        {{.status = 0}, u"Failed to create project", u"Не удалось создать проект"},
    };
    PlatformLinkForm russian(sync, true);
    finish(*clock, russian.start());
    russian.setName(u"New shop"_qs);
    // The failure is armed anew before each create(), once for the English form and once for the
    // Russian one, since both make their own request.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.english).toStdString());
        platform->fail(FakePlatformOp::createProject, c.failure);
        EXPECT_FALSE(finish(*clock, form.create()));
        EXPECT_EQ(form.error, QString::fromUtf16(c.english));
        // None of these refusals is about a taken slug, so no other slug is proposed.
        EXPECT_FALSE(form.suggestedSlug);
        EXPECT_FALSE(form.loading);
        platform->fail(FakePlatformOp::createProject, c.failure);
        EXPECT_FALSE(finish(*clock, russian.create()));
        EXPECT_EQ(russian.error, QString::fromUtf16(c.russian));
    }
    EXPECT_FALSE(sync.isLinked());
}

TEST_F(PlatformLinkFormTest, PickingAnExistingProjectLinksIt)
{
    finish(*clock, form.start());
    // The project comes from the loaded list, and the remote keeps its id prj-1: picking links the
    // existing project and creates no new one.
    EXPECT_TRUE(finish(*clock, form.link(form.projects.front())));
    const std::optional<ProjectRemote> remote = sync.openRemote();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->projectId, u"prj-1");
    EXPECT_EQ(remote->slug, u"acme-shop");
}

} // namespace
} // namespace quorl
