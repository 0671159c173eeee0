/*
 * Checks ChildProcesses against real processes: each test that tracks a child files it under
 * engine numbers of its own, because the tracking calls are static and share one record for the
 * whole process. A sweep then signals the children, and the test reads from reap which signal
 * ended each one. That works because the sweep leaves ended children unreaped; reap would answer
 * -1 otherwise. The last test follows a grandchild through /proc, as only a parent can wait for a
 * process.
 */
#include "engine_host/child_processes.h"

#include "child_spawn.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorl {
namespace {

using testing::childRuns;
using testing::reap;
using testing::spawnChild;

TEST(ChildProcesses, ASweepStopsOnlyTheChildrenOfItsEngine)
{
    const pid_t mine = spawnChild(false);
    const pid_t stubborn = spawnChild(true);
    const pid_t others = spawnChild(false);
    ASSERT_GT(mine, 0);
    ASSERT_GT(stubborn, 0);
    ASSERT_GT(others, 0);
    // The trap comes before the exec, so seeing the name sleep proves that the trap is set. A
    // sweep before that would end the shell with the plain terminate signal.
    ASSERT_TRUE(testing::waitForImage(stubborn, QStringLiteral("sleep")))
        << "the shell set its trap and became sleep";
    ASSERT_TRUE(ChildProcesses::track(mine, 101));
    ASSERT_TRUE(ChildProcesses::track(stubborn, 101));
    ASSERT_TRUE(ChildProcesses::track(others, 102));
    // The comparison includes the order, which the indexes into swept rely on below.
    EXPECT_EQ(ChildProcesses::tracked(101), (std::vector<pid_t>{mine, stubborn}));

    const std::vector<ChildProcesses::Swept> swept = ChildProcesses::sweep(
        EngineId(101), {Duration::fromMilliseconds(150), Duration::fromMilliseconds(10)});
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[0].pid, mine);
    EXPECT_EQ(swept[0].name, QStringLiteral("sleep"));
    EXPECT_FALSE(swept[0].killed);
    EXPECT_EQ(swept[1].pid, stubborn);
    EXPECT_TRUE(swept[1].killed) << "a child that ignores the terminate signal is killed";
    EXPECT_EQ(reap(mine), SIGTERM);
    EXPECT_EQ(reap(stubborn), SIGKILL);

    EXPECT_TRUE(childRuns(others)) << "another engine's child is left alone";
    EXPECT_TRUE(ChildProcesses::tracked(101).empty());
    // Without an engine the sweep takes whatever is still tracked; one entry shows that the first
    // sweep dropped its two.
    const std::vector<ChildProcesses::Swept> rest = ChildProcesses::sweep(std::nullopt);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(reap(others), SIGTERM);
}

TEST(ChildProcesses, ChildrenThatEndedAreNotSignalled)
{
    const pid_t child = spawnChild(false);
    ASSERT_TRUE(ChildProcesses::track(child, 103));
    ::kill(child, SIGKILL);
    // childRuns does not reap, so the ended child stays a zombie and its pid cannot pass to
    // another process before the sweep.
    while (childRuns(child))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ChildProcesses::sweep(EngineId(103)).empty());
    EXPECT_EQ(reap(child), SIGKILL);
}

TEST(ChildProcesses, OnlyOurOwnChildrenCanBeTracked)
{
    EXPECT_FALSE(ChildProcesses::track(1, 104)) << "init is not our child";
    EXPECT_FALSE(ChildProcesses::track(::getpid(), 104));
    EXPECT_TRUE(ChildProcesses::tracked(104).empty());
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// The pids of `parent`'s children, from /proc.
std::vector<pid_t> childrenOf(pid_t parent)
{
    QFile list(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    std::vector<pid_t> pids;
    if (!list.open(QIODevice::ReadOnly))
        return pids;
    // Splitting an empty list still gives one empty field, which would otherwise become pid 0.
    for (const QByteArray& field : list.readAll().trimmed().split(' ')) {
        if (!field.isEmpty())
            pids.push_back(pid_t(field.toInt()));
    }
    return pids;
}

bool processRuns(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself contain blanks or a parenthesis, so the last one counts.
    // In "42 (sleep) S 41" it is at 9 and the state at 11; Z is a zombie.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}

TEST(ChildProcesses, ASweepAlsoStopsWhatItsChildrenStarted)
{
    // A shell that starts a sleep of its own and waits for it, ignoring nothing.
    pid_t shell = 0;
    char* args[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("sleep 30 & wait"), nullptr};
    ASSERT_EQ(::posix_spawnp(&shell, "sh", nullptr, nullptr, args, environ), 0);
    std::vector<pid_t> grandchildren;
    for (int i = 0; i < 500 && grandchildren.empty(); ++i) {
        ::usleep(10000);
        grandchildren = childrenOf(shell);
    }
    ASSERT_EQ(grandchildren.size(), 1u) << "the shell started its sleep";
    // The shell's fork shows up before it becomes the sleep.
    ASSERT_TRUE(testing::waitForImage(grandchildren[0], QStringLiteral("sleep")));
    // Only the shell is tracked; the sweep has to find the sleep by itself.
    ASSERT_TRUE(ChildProcesses::track(shell, 201));

    const std::vector<ChildProcesses::Swept> swept = ChildProcesses::sweep(
        EngineId(201), {Duration::fromMilliseconds(300), Duration::fromMilliseconds(10)});
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[0].pid, shell);
    EXPECT_EQ(swept[1].pid, grandchildren[0]);
    EXPECT_EQ(swept[1].name, QStringLiteral("sleep"));
    EXPECT_EQ(reap(shell), SIGTERM);
    // The grandchild cannot be reaped here, so its end is polled for up to a second.
    for (int i = 0; i < 100 && processRuns(grandchildren[0]); ++i)
        ::usleep(10000);
    EXPECT_FALSE(processRuns(grandchildren[0])) << "the grandchild was stopped too";
}

} // namespace
} // namespace quorl
