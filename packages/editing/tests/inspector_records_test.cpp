/*
 * Checks the records an inspector reads out of decoded JSON and the bus that holds them for its
 * listeners. The record tests pass JSON text through the reader functions and compare whole
 * values, so they pin the defaults for missing or mistyped fields too. The bus tests share a
 * fixture whose listener counts notifications, and they stand in for the preview with small
 * coroutines run against a test clock. That count adds up through a test, so an expected number
 * includes the steps before it.
 */
#include "editing/guest_inspector_bus.h"
#include "editing/inspector_records.h"

#include "base/json.h"
#include "editing_test_support.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorl {
namespace {

using testing::EngineTest;
using testing::finish;

// Takes the value straight out of the result, so the text must be valid JSON; bad records are
// written as valid JSON of the wrong shape.
Value json(const char* text)
{
    return decodeJson(QString::fromUtf8(text)).value();
}

TEST(InspectorNodeSource, FromMapNeedsFileLineAndColumn)
{
    EXPECT_EQ(
        InspectorNodeSource::fromMap(json(
            R"({"file": "a.quorl", "line": 3.7, "column": 2, "endLine": 5, "endColumn": "x"})")),
        (InspectorNodeSource{QStringLiteral("a.quorl"), 3, 2, 5, std::nullopt}));
    EXPECT_EQ(InspectorNodeSource::fromMap(json(R"({"file": "a.quorl", "line": 3})")),
              std::nullopt);
    EXPECT_EQ(InspectorNodeSource::fromMap(json(R"({"file": 1, "line": 3, "column": 0})")),
              std::nullopt);
    EXPECT_EQ(InspectorNodeSource::fromMap(json("[]")), std::nullopt);
}

TEST(InspectorTreeReport, ReadsTheWireFormWithItsDefaults)
{
    const InspectorTreeReport report = readInspectorTreeReport(json(R"({
        "tree": [{"id": "1", "name": "Column", "depth": 0, "width": 300, "height": 200.5,
                  "left": 0, "top": 0, "source": {"file": "m", "line": 1, "column": 0}},
                 {"depth": 1.9, "resolvedText": "hi"}, "junk"],
        "variables": [{"id": "v", "name": "count", "runtimeType": "int", "value": 3}, {}],
        "root": {"width": 300, "height": 600}})"));
    // Three entries give two nodes: the bare string is skipped, while the object without id or
    // name stays and gets defaults.
    ASSERT_EQ(report.nodes.size(), 2u);
    EXPECT_EQ(report.nodes[0].rect(), (InspectorRect{0, 0, 300, 200.5}));
    EXPECT_EQ(report.nodes[1].id, QString());
    EXPECT_EQ(report.nodes[1].name, QStringLiteral("?"));
    EXPECT_EQ(report.nodes[1].depth, 1);
    EXPECT_EQ(report.nodes[1].rect(), std::nullopt);
    EXPECT_EQ(report.nodes[1].resolvedText, QStringLiteral("hi"));
    ASSERT_EQ(report.variables.size(), 2u);
    EXPECT_EQ(report.variables[0].value, Value(3));
    EXPECT_EQ(report.variables[1].name, QStringLiteral("?"));
    EXPECT_EQ(report.rootSize, (InspectorSize{300, 600}));
    // A root with a width but no height gives no size at all, not a height of zero.
    EXPECT_EQ(readInspectorTreeReport(json(R"({"root": {"width": 1}})")).rootSize, std::nullopt);

    const std::vector<InspectorStorageRow> storage =
        readInspectorStorageRows(json(R"([{"key": "k", "value": 2}, {"value": "v"}, 1])"));
    // The number 2 is kept as text, a missing key reads as the text "null", and the bare 1 is
    // skipped.
    EXPECT_EQ(storage,
              (std::vector<InspectorStorageRow>{{QStringLiteral("k"), QStringLiteral("2")},
                                                {QStringLiteral("null"), QStringLiteral("v")}}));
    const std::vector<InspectorCollectionRow> collections =
        readInspectorCollectionRows(json(R"([{"name": "todos", "count": 4}, {}])"));
    EXPECT_EQ(collections, (std::vector<InspectorCollectionRow>{{QStringLiteral("todos"), 4},
                                                                {QStringLiteral("null"), 0}}));
}

TEST(InspectorRecords, EqualRecordsHashAlike)
{
    InspectorTreeNode a;
    a.id = QStringLiteral("1");
    a.source = InspectorNodeSource{QStringLiteral("m"), 1, 0, {}, {}};
    InspectorTreeNode b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.source->endLine = 4;
    EXPECT_NE(a, b);
    // The third entry equals the first, so three inserts leave two; the end line alone keeps the
    // other one apart.
    std::unordered_set<InspectorNodeSource> sources{*a.source, *b.source, *a.source};
    EXPECT_EQ(sources.size(), 2u);
}

// ---- Bus

class GuestInspectorBusTest : public EngineTest {
protected:
    GuestInspectorBus bus;
    int told = 0;
    // Declared last so that it is destroyed first, while the counter its listener writes to still
    // exists.
    Subscription subscription = bus.addListener([this] { ++told; });
};

TEST_F(GuestInspectorBusTest, SetDataTellsOnlyAboutChanges)
{
    InspectorTreeNode node;
    node.id = QStringLiteral("1");
    bus.setData({node}, {}, InspectorSize{10, 20});
    EXPECT_EQ(told, 1);
    // No size means "keep the old one", so neither this call nor the next changes anything and the
    // count stays at 1.
    bus.setData({node}, {}, std::nullopt);
    bus.setData({node}, {}, InspectorSize{10, 20});
    EXPECT_EQ(told, 1);
    bus.setData({}, {}, std::nullopt);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(bus.rootSize(), (InspectorSize{10, 20})) << "kept when none is given";
}

TEST_F(GuestInspectorBusTest, RefreshDataLoadsOnceAtATime)
{
    int loads = 0;
    // The loader captures this by reference, so resetting it later changes what the next load
    // returns.
    std::optional<GuestInspectorBus::SavedData> answer =
        GuestInspectorBus::SavedData{{{QStringLiteral("todos"), 2}}, {}};
    bus.onLoadData = [&]() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
        ++loads;
        // Holds the first load open until the clock moves, which leaves room for the overlapping
        // second call.
        auto loading = delay(Duration::fromMilliseconds(5));
        co_await std::move(loading);
        co_return answer;
    };
    // Loading begins with the call itself: dataLoading() is already true before the task is
    // finished.
    auto first = bus.refreshData();
    EXPECT_TRUE(bus.dataLoading());
    EXPECT_TRUE(finish(bus.refreshData(), *clock).has_value());
    EXPECT_EQ(loads, 1) << "a second call while one runs returns at once";
    finish(std::move(first), *clock);
    EXPECT_FALSE(bus.dataLoading());
    EXPECT_TRUE(bus.dataLoaded());
    EXPECT_EQ(bus.collections().size(), 1u);

    answer.reset();
    EXPECT_TRUE(finish(bus.refreshData(), *clock).has_value());
    EXPECT_EQ(bus.collections().size(), 1u) << "no preview to ask: the lists stay";
}

TEST_F(GuestInspectorBusTest, AFailingLoadIsPassedOn)
{
    bus.onLoadData = []() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
        co_return fail(QStringLiteral("bridge"), QStringLiteral("gone"));
    };
    const Result<void> result = finish(bus.refreshData(), *clock);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, QStringLiteral("gone"));
    EXPECT_FALSE(bus.dataLoading());
    EXPECT_FALSE(bus.dataLoaded());
    EXPECT_EQ(told, 2);
}

TEST_F(GuestInspectorBusTest, ClearCollectionAsksThePreviewThenReloads)
{
    QStringList cleared;
    bus.onClearCollection = [&](QString name) -> Task<> {
        cleared << name;
        co_return;
    };
    bus.onLoadData = []() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
        co_return std::optional<GuestInspectorBus::SavedData>(GuestInspectorBus::SavedData{});
    };
    EXPECT_TRUE(finish(bus.clearCollection(QStringLiteral("todos")), *clock).has_value());
    EXPECT_EQ(cleared, QStringList{QStringLiteral("todos")});
    // Nothing but the reload calls onLoadData here, so this shows that clearing went on to load.
    EXPECT_TRUE(bus.dataLoaded());
}

TEST_F(GuestInspectorBusTest, GuestGoneTellsInAMicrotaskAndOnlyAboutVisibleChanges)
{
    bus.guestGone();
    clock->flush();
    EXPECT_EQ(told, 0) << "an empty bus tells nobody";

    bus.setSelectedId(QStringLiteral("1"));
    // Set so that guestGone() has a callback to drop; the drop is visible at once, the
    // notification after the flush.
    bus.onHighlight = [](QString) -> Task<> { co_return; };
    bus.guestGone();
    EXPECT_EQ(told, 0) << "not while the call runs";
    EXPECT_FALSE(bus.onHighlight);
    EXPECT_EQ(bus.selectedId(), std::nullopt);
    clock->flush();
    EXPECT_EQ(told, 1);
}

} // namespace
} // namespace quorl
