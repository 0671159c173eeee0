// The platform link dialog in a headless window over the in-memory platform: a new project whose
// slug is taken gets the next one offered and links with it; Cancel answers false.

#include "editor/platform_link_dialog.h"
#include "platform_dialog_fixture.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The outer optional tells whether the dialog has finished, the inner one what it answered. `out`
// must outlive the task, which writes to it only at the end.
Task<> storeAnswer(Task<std::optional<bool>> dialog, std::optional<std::optional<bool>>* out)
{
    *out = co_await std::move(dialog);
}

class PlatformLinkDialogTest : public PlatformDialogFixture {
protected:
    PlatformLinkDialogTest()
    {
        platform->addOrganization({.orgId = u"org-1"_qs, .slug = u"acme"_qs, .name = u"Acme"_qs});
        platform->addProject({.projectId = u"prj-taken"_qs,
                              .orgId = u"org-1"_qs,
                              .slug = u"acme-shop"_qs,
                              .name = u"Someone's shop"_qs});
        // The manifest has no remote, so the project starts unlinked. Its folder name equals the
        // slug of the project added above in the same organization, which sets up the conflict.
        openProject(R"({"title": "Acme shop", "configurations": []})", u"acme-shop"_qs);
    }

    void openDialog()
    {
        showWindow([] { return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"home"_qs))}); },
                   tk::Size{1200, 900});
        // The dialog needs a context below the window's navigator; the keyed empty box serves as
        // that place.
        tk::BuildContext& at = *tester.element(tk::Finder::byKey(Value(u"home"_qs)));
        answer.reset();
        // The dialog stays suspended until a tap answers it, so its task is kept in a member.
        m_runner.emplace(storeAnswer(showPlatformLinkDialog(at, sync), &answer));
        settle([this] { return shows(u"Create a new project"_qs); });
    }

    std::optional<std::optional<bool>> answer;

private:
    // Declared after `answer` and so destroyed first: a dialog still open at the end cannot write
    // into an answer that is gone.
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
    // Taking the suggestion only fills the field, acme-shop becoming acme-shop-2. The project is
    // created by the second tap on link-create.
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
    // Checks the platform's own count as well, since a project could have been created there
    // without the local folder being linked.
    EXPECT_EQ(platform->calls(FakePlatformOp::createProject), 0);
}

} // namespace
} // namespace quorl::testing
