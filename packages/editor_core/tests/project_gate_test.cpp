/*
 * Plays two windows as two ProjectGate objects over one in-memory table of claims and checks which
 * of them ends up holding a project path. Each gate asks through its own TableClaims, which puts
 * the window's number in the shared table, and a refusal comes back through two callbacks that the
 * fixture records. A claim answers only after 10 ms of test time, so the clock has to move before
 * an admission has a result. A separate test at the end checks the wording of the notice in
 * English and Russian.
 */
#include "editor_core/project_gate.h"

#include "editor_core/tests/editor_core_test_support.h"

#include <QHash>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// The claims of several windows over one table, each answering after a delay so that two windows
// can ask at once.
struct ClaimTable {
    QHash<QString, std::int64_t> holders;
};

class TableClaims final : public ProjectClaims {
public:
    TableClaims(std::shared_ptr<ClaimTable> table, std::int64_t window)
        : m_table(std::move(table))
        , m_window(window)
    {}

    Task<std::optional<ProjectHolder>> claim(QString path) override
    {
        // The wait comes before the look at the table, so two claims started together are both
        // under way before either has written. The check and the insert below run with no
        // suspension between them, so the second to wake finds the first one's number.
        auto waiting = delay(Duration::fromMilliseconds(10));
        co_await std::move(waiting);
        const auto held = m_table->holders.constFind(path);
        // A window that holds the path already is not refused by its own claim; it goes on and
        // inserts the same number again.
        if (held != m_table->holders.constEnd() && *held != m_window)
            co_return ProjectHolder{*held, 4242};
        m_table->holders.insert(path, m_window);
        co_return std::nullopt;
    }
    Task<std::optional<ProjectHolder>> holder(QString path) override
    {
        const auto held = m_table->holders.constFind(path);
        if (held != m_table->holders.constEnd() && *held != m_window)
            co_return ProjectHolder{*held, 4242};
        co_return std::nullopt;
    }
    Task<> release(QString path) override
    {
        // Only the holder's release removes the entry. An absent path reads as -1, which is no
        // window's number in these tests.
        if (m_table->holders.value(path, -1) == m_window)
            m_table->holders.remove(path);
        co_return;
    }

private:
    std::shared_ptr<ClaimTable> m_table;
    std::int64_t m_window;
};

class ProjectGateTest : public EngineTest {
protected:
    ProjectGate gateFor(std::int64_t window)
    {
        return ProjectGate(
            {.claims = std::make_shared<TableClaims>(table, window),
             .letHolderForward = [this](const ProjectHolder& h) { raised.push_back(h); },
             .sayOpenElsewhere = [this](const QString& p) { told << p; }});
    }

    std::shared_ptr<ClaimTable> table = std::make_shared<ClaimTable>();
    std::vector<ProjectHolder> raised;
    QStringList told;
};

TEST_F(ProjectGateTest, TwoWindowsAdmittedTogetherLeaveOneHolding)
{
    ProjectGate first = gateFor(1);
    ProjectGate second = gateFor(2);
    std::optional<bool> a;
    std::optional<bool> b;
    auto asking = editor_core_test::detail::storeResult(first.admit(u"/p"_qs), &a);
    auto racing = editor_core_test::detail::storeResult(second.admit(u"/p"_qs), &b);
    clock->advanceMillis(10);
    ASSERT_TRUE(a && b);
    // Either window may win, so the expected values follow from a: if it is true, the table holds
    // 1 and the holder brought forward is 1, otherwise both are 2.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(table->holders.value(u"/p"_qs), *a ? 1 : 2);
    // The refused one brings the holder forward and tells the person, once.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].window, *a ? 1 : 2);
    EXPECT_EQ(told, QStringList{u"/p"_qs});
}

TEST_F(ProjectGateTest, ReleasingLetsAnotherWindowIn)
{
    ProjectGate first = gateFor(1);
    ProjectGate second = gateFor(2);
    auto claiming = first.admit(u"/p"_qs);
    clock->advanceMillis(10);
    // This refusal is the one that makes told 1. The permitted calls later on must leave it there.
    EXPECT_FALSE(finish(*clock, second.mayOpenWindowFor(u"/p"_qs)));
    EXPECT_EQ(told.size(), 1);

    // Going from one project to another keeps the claim; going to none releases it.
    finish(*clock, first.projectChanged(u"/p"_qs, u"/q"_qs));
    EXPECT_TRUE(table->holders.contains(u"/p"_qs));
    finish(*clock, first.projectChanged(u"/p"_qs, std::nullopt));
    EXPECT_FALSE(table->holders.contains(u"/p"_qs));
    EXPECT_TRUE(finish(*clock, second.mayOpenWindowFor(u"/p"_qs)));

    std::optional<bool> admitted;
    auto admitting = editor_core_test::detail::storeResult(second.admit(u"/p"_qs), &admitted);
    clock->advanceMillis(10);
    EXPECT_EQ(admitted, true);
    finish(*clock, second.abandon(u"/p"_qs));
    EXPECT_FALSE(table->holders.contains(u"/p"_qs));
    EXPECT_EQ(told.size(), 1);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST(ProjectOpenElsewhereNoticeTest, NamesTheProjectsFolderInBothLanguages)
{
    // The trailing slash must not give an empty folder name: "/work/Shop/" and "/work/Shop" both
    // give Shop.
    const ProjectOpenElsewhereNotice english = projectOpenElsewhereNotice(u"/work/Shop/"_qs, false);
    EXPECT_EQ(english.title, u"The project is already open"_qs);
    EXPECT_TRUE(english.message.startsWith(u"«Shop» is open in another copy of the editor."_qs));
    const ProjectOpenElsewhereNotice russian = projectOpenElsewhereNotice(u"/work/Shop"_qs, true);
    EXPECT_EQ(russian.title, u"Проект уже открыт"_qs);
    EXPECT_TRUE(russian.message.startsWith(u"«Shop» открыт в другой копии редактора."_qs));
}

} // namespace
} // namespace quorl
