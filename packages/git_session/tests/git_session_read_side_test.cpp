// The read side the data elements see follows the session: its changes, history and state.

#include "git_session/git_session_read_side.h"

#include "git_session_fixture.h"

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;

// Runs a GitSessionReadSide over the fixture's session, so what it reports can be checked against
// a real repository.
class GitSessionReadSideTest : public GitSessionFixture {};

TEST_F(GitSessionReadSideTest, TheReadSideFollowsTheSessionAndPassesItsNotificationsOn)
{
    // Made before any repository exists, so this one view has to move from noRepo to ready along
    // with the session.
    GitSessionReadSide view(session);
    int heard = 0;
    const Subscription listening = view.addListener([&] { ++heard; });
    EXPECT_EQ(view.stateName(), u"noRepo"_qs);
    makeRepository();
    write(u"data/a.json"_qs, "{}\n");
    open();
    // The number of notifications is left open; one is enough.
    EXPECT_GT(heard, 0);
    EXPECT_TRUE(view.isRepository());
    EXPECT_EQ(view.stateName(), u"ready"_qs);
    EXPECT_EQ(view.branch(), u"main"_qs);
    ASSERT_EQ(view.changes().size(), 1u);
    // Written after the repository's first commit and never added, yet it is listed with status A.
    EXPECT_EQ(view.changes()[0].path, u"data/a.json"_qs);
    EXPECT_EQ(view.changes()[0].status, u"A"_qs);
    ASSERT_EQ(view.commits().size(), 1u);
    EXPECT_EQ(view.commits()[0].summary, u"first"_qs);
    EXPECT_EQ(view.branches(), QStringList{u"main"_qs});
    EXPECT_FALSE(view.busy());
}

} // namespace
} // namespace quorl
