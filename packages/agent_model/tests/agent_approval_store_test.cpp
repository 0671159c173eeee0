/*
 * Checks the store of "always allow" answers against real files in a temporary directory: how
 * projects are told apart, how the file is protected and shared between stores, and what happens
 * when its content cannot be parsed.
 */
#include "agent_model/agent_approval_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

TEST(AgentApprovalStore, AlwaysAnswersAreKeptPerResolvedProjectInAnOwnerOnlyFile)
{
    QTemporaryDir home;
    const QString project = home.path() + u"/project"_qs;
    const QString other = home.path() + u"/other"_qs;
    QDir().mkpath(project);
    QDir().mkpath(other);
    const QString link = home.path() + u"/link"_qs;
    ASSERT_EQ(
        ::symlink(QFile::encodeName(project).constData(), QFile::encodeName(link).constData()), 0);

    // The directories above the file do not exist yet, so the first answer has to create them.
    AgentApprovalStore store(home.path() + u"/.quorl/agent/trusted-tools.json"_qs);
    EXPECT_FALSE(store.isAlwaysAllowed(project, u"run_shell"_qs));
    // Answered through the symlink but asked for by the real path below, so both must lead to one
    // entry.
    ASSERT_TRUE(store.allowAlways(link, u"run_shell"_qs));
    ASSERT_TRUE(store.allowAlways(project, u"run_shell"_qs)) << "a second answer changes nothing";
    ASSERT_TRUE(store.allowAlways(project, u"edit_file"_qs));
    EXPECT_TRUE(store.isAlwaysAllowed(project, u"run_shell"_qs));
    // The order counts: edit_file was allowed last but is listed first.
    EXPECT_EQ(store.alwaysAllowed(link), (QStringList{u"edit_file"_qs, u"run_shell"_qs}));
    EXPECT_FALSE(store.isAlwaysAllowed(other, u"run_shell"_qs));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A second store (another window) sees the answers and adds its own without losing them.
    AgentApprovalStore again(store.filePath());
    ASSERT_TRUE(again.allowAlways(other, u"run_shell"_qs));
    // This store was opened before the other one wrote, so it must notice changes made to the file
    // after its own reads.
    EXPECT_TRUE(store.isAlwaysAllowed(project, u"run_shell"_qs));
    EXPECT_TRUE(store.isAlwaysAllowed(other, u"run_shell"_qs));
}

TEST(AgentApprovalStore, AnUnreadableFileIsNeverRewritten)
{
    QTemporaryDir home;
    const QString path = home.path() + u"/trusted-tools.json"_qs;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{oops");
    file.close();
    AgentApprovalStore store(path);
    EXPECT_FALSE(store.isAlwaysAllowed(home.path(), u"run_shell"_qs));
    // The answer must be reported as not kept, and the broken bytes must stay exactly as they
    // were.
    EXPECT_FALSE(store.allowAlways(home.path(), u"run_shell"_qs));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{oops");
}

} // namespace
} // namespace quorl
