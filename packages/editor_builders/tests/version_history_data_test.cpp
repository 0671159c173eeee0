/*
 * Checks how the state of a version history session becomes the values that markup reads. The
 * plain tests fill a session by hand, pass it to versionHistoryOutputs and read single outputs by
 * name, with no element involved. The element test shares one session with the builder through a
 * lambda, changes its fields, calls notifyListeners and pumps a frame before looking at the
 * screen. That order matters because the fields are plain data and announce nothing themselves.
 */
#include "data_element_harness.h"

#include "editor_builders/version_history_data.h"
#include "editor_core/version_history_session.h"

#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

Value cell(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(QString::fromUtf16(key)));
}

TEST(VersionHistoryOutputsTest, RowsLabelsDatesAndRestoreActions)
{
    VersionHistorySession session;
    session.linked = true;
    session.loadedOnce = true;
    // Each revision gives its id, number, file count and time. The middle one lacks both numbers
    // and has a time that is no date, which leads to its empty cells below.
    session.revisions = {{u"r3"_qs, 3, 12, u"2026-03-05T10:00:00Z"_qs},
                         {u"r2"_qs, std::nullopt, std::nullopt, u"yesterday"_qs},
                         {u"r1"_qs, 1, 4, u"2026-12-31T23:30:00-05:00"_qs}};
    session.syncedRevisionId = u"r3"_qs;
    DataOutputs outputs = versionHistoryOutputs(session);
    ASSERT_EQ(outputs.size(), 11U);
    ListRef items = outputValue(outputs, u"items").toList();
    ASSERT_EQ(items->size(), 3U);
    EXPECT_EQ(cell((*items)[0], u"date"), Value(u"5.3.2026"_qs));
    EXPECT_EQ(cell((*items)[0], u"isCurrent"), Value(true));
    // The synced revision is the current one, so there is nothing to restore and its action is
    // empty.
    EXPECT_EQ(cell((*items)[0], u"restoreAction"), Value(u""_qs));
    EXPECT_EQ(cell((*items)[0], u"files"), Value(u"12"_qs));
    EXPECT_EQ(cell((*items)[1], u"label"), Value(u"r2"_qs)) << "no number: the id";
    EXPECT_EQ(cell((*items)[1], u"date"), Value(u""_qs));
    EXPECT_EQ(cell((*items)[1], u"files"), Value(u""_qs));
    EXPECT_EQ(cell((*items)[1], u"restoreAction"), Value(u"history:restore:r2"_qs));
    // 23:30 on 31 December at five hours behind UTC is 04:30 on 1 January 2027.
    EXPECT_EQ(cell((*items)[2], u"date"), Value(u"1.1.2027"_qs)) << "an offset is read in UTC";
    EXPECT_EQ(outputValue(outputs, u"listState"), Value(u"ready"_qs));

    session.restoring = true;
    session.awaiting = u"r1"_qs;
    session.outcome = RestoreOutcome::failed;
    session.outcomeLabel = u"2"_qs;
    outputs = versionHistoryOutputs(session);
    items = outputValue(outputs, u"items").toList();
    // While one restore runs, no row may offer another, not even r1 and r2, which are not current.
    for (const Value& row : *items)
        EXPECT_EQ(cell(row, u"restoreAction"), Value(u""_qs));
    EXPECT_EQ(outputValue(outputs, u"restoring"), Value(true));
    // The awaited id r1 is looked up among the revisions and shown by its number, 1.
    EXPECT_EQ(outputValue(outputs, u"pendingLabel"), Value(u"1"_qs));
    EXPECT_EQ(outputValue(outputs, u"outcome"), Value(u"failed"_qs));
    EXPECT_EQ(outputValue(outputs, u"outcomeLabel"), Value(u"2"_qs));
}

// The state is decided in order: an unlinked session is notLinked whatever else is set, then a
// running or never finished load is loading, and only after a first load does a list without
// revisions count as empty.
TEST(VersionHistoryOutputsTest, ListStateNotLinkedEvenWhileLoading)
{
    VersionHistorySession session;
    session.loading = true;
    EXPECT_EQ(outputValue(versionHistoryOutputs(session), u"listState"), Value(u"notLinked"_qs));
    session.linked = true;
    EXPECT_EQ(outputValue(versionHistoryOutputs(session), u"listState"), Value(u"loading"_qs));
    session.loading = false;
    EXPECT_EQ(outputValue(versionHistoryOutputs(session), u"listState"), Value(u"loading"_qs))
        << "not loaded once yet";
    session.loadedOnce = true;
    EXPECT_EQ(outputValue(versionHistoryOutputs(session), u"listState"), Value(u"empty"_qs));
}

class VersionHistoryElementTest : public testing::DataElementHarness {
protected:
    VersionHistoryElementTest()
    {
        registerBuilder(makeVersionHistoryDataBuilder([this] { return session; }));
    }
    std::shared_ptr<VersionHistorySession> session = std::make_shared<VersionHistorySession>();
};

TEST_F(VersionHistoryElementTest, LoadingUntilTheFirstLoadThenReady)
{
    session->linked = true;
    // The children's ids name list states: only the child whose id matches the current state is
    // shown, so "loading" gives way to "ready 1".
    show(u"VersionHistoryData listState:@state count:@count\n"
         u"  Text 'loading' id:'loading'\n"
         u"  Text {state + ' ' + count} id:'ready'\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    EXPECT_EQ(value(u"state"_qs), Value(u"loading"_qs)) << "published silently at mount";
    session->loadedOnce = true;
    session->revisions = {{u"r1"_qs, 1, 2, std::nullopt}};
    session->notifyListeners();
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"ready 1"_qs});
}

} // namespace
} // namespace quorl
