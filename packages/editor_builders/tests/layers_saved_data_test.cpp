/*
 * Checks what the layers and saved-data elements hand to markup, at two levels. Plain tests call
 * layersOutputs and handleLayersAction directly and compare the published rows, scalars and action
 * strings. Element tests register a builder, show a small markup document through the harness,
 * then change the controller or the bus and pump frames before reading the texts again. The
 * fixtures' lambdas capture this and read the members when they are called, so a test can prepare
 * or replace a controller or a preview before the document is shown.
 */
#include "data_element_harness.h"

#include "editor_builders/services/edit_selection_scope.h"
#include "editor_builders/layers_data.h"
#include "editor_builders/saved_data.h"

#include "async/task.h"
#include "base/value_map.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Row keys are Values too, so the literal is wrapped twice before the lookup; the row itself has
// to hold a map.
Value entry(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(QString::fromUtf16(key)));
}

// With withSource false the source stays unset, which is the case of a row without a file, a line
// or an open action.
InspectorTreeNode node(const char16_t* id, int depth, bool withSource = true)
{
    InspectorTreeNode made;
    made.id = QString::fromUtf16(id);
    made.name = u"Box"_qs;
    made.depth = depth;
    if (withSource)
        made.source = InspectorNodeSource{.file = u"/p/main.quorl"_qs, .line = 7, .column = 2, .endLine = {}, .endColumn = {}};
    return made;
}

TEST(LayersOutputsTest, RowsFlagChildrenSourcesAndTheSelection)
{
    EditSelectionController controller;
    // The list is flat and depth carries the tree: at depths 0, 1, 1, 0 only a is followed by a
    // deeper row, so only a has children.
    controller.publish(u"live"_qs,
                       std::make_shared<const std::vector<InspectorTreeNode>>(
                           std::vector{node(u"a", 0), node(u"b", 1), node(u"c", 1, false),
                                       node(u"d", 0)}),
                       u"c"_qs);
    DataOutputs outputs = layersOutputs(&controller);
    const ListRef rows = outputValue(outputs, u"nodes").toList();
    ASSERT_EQ(rows->size(), 4U);
    std::vector<bool> children;
    for (const Value& row : *rows)
        children.push_back(entry(row, u"hasChildren").toBool());
    EXPECT_EQ(children, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(entry((*rows)[0], u"openAction"), Value(u"layers:open:a"_qs));
    EXPECT_EQ(entry((*rows)[0], u"line"), Value(7));
    // Node c has no source: its file and open action become empty texts and its line an empty
    // Value, while selecting it still works because that needs only the id.
    EXPECT_EQ(entry((*rows)[2], u"file"), Value(u""_qs));
    EXPECT_EQ(entry((*rows)[2], u"line"), Value());
    EXPECT_EQ(entry((*rows)[2], u"openAction"), Value(u""_qs));
    EXPECT_EQ(entry((*rows)[2], u"action"), Value(u"layers:select:c"_qs));
    EXPECT_EQ(entry((*rows)[2], u"selected"), Value(true));
    EXPECT_EQ(outputValue(outputs, u"selectedIndex"), Value(2));

    // The same nodes with a selected id that none of them has: the id is passed on as it is, and
    // the index falls back to -1.
    controller.publish(u"live"_qs, controller.nodes(), u"elsewhere"_qs);
    outputs = layersOutputs(&controller);
    EXPECT_EQ(outputValue(outputs, u"selectedId"), Value(u"elsewhere"_qs));
    EXPECT_EQ(outputValue(outputs, u"selectedIndex"), Value(-1));

    // A null controller still publishes the keys, with an empty list and neutral scalars.
    outputs = layersOutputs(nullptr);
    EXPECT_TRUE(outputValue(outputs, u"nodes").toList()->empty());
    EXPECT_EQ(outputValue(outputs, u"count"), Value(0));
    EXPECT_EQ(outputValue(outputs, u"selectedId"), Value(u""_qs));
    EXPECT_EQ(outputValue(outputs, u"selectedIndex"), Value(-1));
}

TEST(LayersActionTest, OnlySelectAndOpenWithAVerbAreTaken)
{
    QStringList heard;
    const auto shell = [&heard](const QString& action) { heard << action; };
    // Each string breaks the form layers:verb:id in one way: no verb or id, an empty verb, no id
    // part, a verb that is not known, another prefix.
    for (const char16_t* refused :
         {u"layers:", u"layers::a", u"layers:select", u"layers:hide:a", u"design:select:a"})
        EXPECT_FALSE(handleLayersAction(QString::fromUtf16(refused), shell))
            << QString::fromUtf16(refused).toStdString();
    EXPECT_TRUE(handleLayersAction(u"layers:open:a"_qs, shell));
    EXPECT_TRUE(handleLayersAction(u"layers:select:b"_qs, shell));
    // The shell hears the whole action text, and the refused ones above left nothing in the list.
    EXPECT_EQ(heard, (QStringList{u"layers:open:a"_qs, u"layers:select:b"_qs}));
}

class LayersElementTest : public testing::DataElementHarness {
protected:
    LayersElementTest()
    {
        registerBuilder(makeLayersDataBuilder());
        // The controller is read each time the wrapper runs, so it may be null for the first show
        // and set before a reshow.
        wrap = [this](tk::ViewPtr document) {
            return tk::make<EditSelectionScope>({.controller = controller, .child = document});
        };
    }
    std::shared_ptr<EditSelectionController> controller;
};

TEST_F(LayersElementTest, LoadingWithoutAControllerThenFollowsTheOneFound)
{
    show(u"LayersData count:@count selectedIndex:@index\n"
         u"  Text 'no preview' id:'loading'\n"
         u"  Text {'' + count + ' ' + index} id:'ready'\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"no preview"_qs});
    EXPECT_EQ(value(u"index"_qs), Value(-1));

    // Nothing is published yet, but a controller is enough to leave the loading child: count 0 and
    // index -1 are shown.
    controller = std::make_shared<EditSelectionController>();
    reshow();
    EXPECT_EQ(shownTexts(), QStringList{u"0 -1"_qs});
    // No reshow this time: the element listens to the controller, so publishing and one pump bring
    // the new texts.
    controller->publish(u"live"_qs,
                        std::make_shared<const std::vector<InspectorTreeNode>>(
                            std::vector{node(u"a", 0), node(u"b", 1)}),
                        u"b"_qs);
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"2 1"_qs});
}

class SavedDataElementTest : public testing::DataElementHarness {
protected:
    SavedDataElementTest()
    {
        registerBuilder(makeSavedDataBuilder([this] { return bus; }));
    }
    // Setting the load handler is what makes a preview available; without it the element has
    // nothing to fetch from.
    void attachPreview()
    {
        bus->onLoadData = [this]() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
            ++loads;
            // The delay keeps the answer pending past the first frame, so a test can see the
            // loading child.
            auto answering = delay(Duration::fromMilliseconds(5));
            co_await std::move(answering);
            co_return GuestInspectorBus::SavedData{{{u"todos"_qs, 4}},
                                                   {{u"theme"_qs, u"dark"_qs},
                                                    {u"name"_qs, u"Ann"_qs}}};
        };
    }
    std::shared_ptr<GuestInspectorBus> bus = std::make_shared<GuestInspectorBus>();
    int loads = 0;
};

const QString kSavedScreen = u"SavedData count:@count available:@available loading:@loading "
                             u"loaded:@loaded storage:@storage collections:@collections\n"
                             u"  Text 'fetching' id:'loading'\n"
                             u"  Text {'' + count + ' ' + available} id:'ready'\n"_qs;

TEST_F(SavedDataElementTest, WithoutAPreviewNothingIsFetchedAndReadyShows)
{
    show(kSavedScreen);
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"0 false"_qs});
    EXPECT_EQ(loads, 0);
}

TEST_F(SavedDataElementTest, FetchesOnceAfterTheFirstFrameAndCountsEntriesAndCollections)
{
    attachPreview();
    show(kSavedScreen);
    // The first frame already shows the loading child, before an answer can have arrived.
    EXPECT_EQ(shownTexts(), QStringList{u"fetching"_qs});
    // Ten milliseconds outlast the handler's five; the second pump lets the arrived data reach the
    // texts.
    tester.pump(Duration::fromMilliseconds(10));
    tester.pump();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shownTexts(), QStringList{u"3 true"_qs});
    const ListRef collections = value(u"collections"_qs).toList();
    ASSERT_EQ(collections->size(), 1U);
    EXPECT_EQ(entry(collections->front(), u"clearAction"), Value(u"design:data:clear:todos"_qs));

    // A publication that leaves the scalars alone notifies only the two lists.
    testing::NotificationCount& count = notifications(u"count"_qs);
    testing::NotificationCount& loaded = notifications(u"loaded"_qs);
    testing::NotificationCount& storage = notifications(u"storage"_qs);
    testing::NotificationCount& lists = notifications(u"collections"_qs);
    // The counters were taken after loading ended, so they hold only what this one notification
    // causes.
    bus->notifyListeners();
    tester.pump();
    EXPECT_EQ(count.count, 0);
    EXPECT_EQ(loaded.count, 0);
    EXPECT_EQ(storage.count, 1);
    EXPECT_EQ(lists.count, 1);
}

TEST_F(SavedDataElementTest, AFetchAlreadyRunningIsNotStartedAgain)
{
    attachPreview();
    // The bus starts this load before the element exists, so loads has to stay 1 both during the
    // delay and after the answer, and the element still shows the result.
    auto running = bus->refreshData();
    show(kSavedScreen);
    tester.pump();
    EXPECT_EQ(loads, 1);
    tester.pump(Duration::fromMilliseconds(10));
    tester.pump();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shownTexts(), QStringList{u"3 true"_qs});
}

} // namespace
} // namespace quorl
