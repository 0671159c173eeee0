// The quick-open search element over a fake search controller.

#include "data_element_harness.h"
#include "fake_services.h"

#include "editor_builders/search_panel_data.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl::testing {
namespace {

// Keeps a fake panel that stands in for the real search, and a separate pointer saying which
// controller the document gets. A test changes that pointer before showing or reshowing, so the
// same markup can run against the fake, another controller or none.
class SearchPanelDataTest : public DataElementHarness {
protected:
    SearchPanelDataTest()
    {
        registerBuilder(std::make_shared<SearchPanelDataBuilder>());
        // The lambda reads controller when it runs, not when it is stored, so a reshow after
        // changing the pointer puts the new controller into the scope.
        wrap = [this](tk::ViewPtr document) {
            return tk::make<SearchPanelScope>(
                {.controller = controller, .child = std::move(document)});
        };
        // The ":12" query answers with one row and "main" with two, so the tests can tell by the
        // count alone which query was answered.
        panel.answers.insert(u":12"_qs, {{u"line"_qs, u"12"_qs, u""_qs}});
        panel.answers.insert(u"main"_qs, {{u"file"_qs, u"main.quorl"_qs, u"quorl/main.quorl"_qs},
                                          {u"content"_qs, u"Main"_qs, u"quorl/home.quorl"_qs}});
    }

    void showPanel()
    {
        show(u"@q:''\n"
             u"SearchPanelData query:{q} rows:@rows count:@count hasCommands:@commands "
             u"hasLine:@line\n"
             u"  Text 'results'\n"_qs);
        tester.pumpAndSettle();
    }
    void type(const QString& query)
    {
        // The element's query parameter is bound to q, so setting the variable acts like typing.
        // Settling then lets the search run, as it waits for the frame to end.
        variable(u"q"_qs)->setValue(Value(query));
        tester.pumpAndSettle();
    }

    FakeSearchPanel panel;
    SearchPanelController* controller = &panel;
};

TEST_F(SearchPanelDataTest, QueriesRunAfterTheFrameAndPublishTheRows)
{
    showPanel();
    // Mounting alone already searches once, with the empty query.
    EXPECT_EQ(panel.searches, QStringList{u""_qs});
    EXPECT_EQ(value(u"count"_qs), Value(0));
    EXPECT_EQ(value(u"line"_qs), Value(true));
    EXPECT_EQ(value(u"commands"_qs), Value(true));

    type(u":12"_qs);
    EXPECT_EQ(panel.searches.last(), u":12"_qs);
    // The first row is selected without any highlight having been set, and its action ends in its
    // index, 0.
    EXPECT_EQ(encodeJson(value(u"rows"_qs)).value_or(QString()),
              u"[{\"kind\":\"line\",\"title\":\"12\",\"subtitle\":\"\",\"selected\":true,"
              u"\"selectAction\":\"search:select:0\"}]"_qs);
    type(u"main"_qs);
    EXPECT_EQ(value(u"count"_qs), Value(2));
    const ListRef rows = value(u"rows"_qs).toList();
    // The index in the action is the row's place in the answer, so the second of the two rows gets
    // 1.
    EXPECT_EQ(rows->at(1).toMap()->value(Value(u"selectAction"_qs)), Value(u"search:select:1"_qs));
    // A moved highlight marks its row, and only it.
    panel.highlightRow(1);
    tester.pumpAndSettle();
    const ListRef marked = value(u"rows"_qs).toList();
    EXPECT_EQ(marked->at(0).toMap()->value(Value(u"selected"_qs)), Value(false));
    EXPECT_EQ(marked->at(1).toMap()->value(Value(u"selected"_qs)), Value(true));
    // Clearing the query empties the rows.
    type(u""_qs);
    EXPECT_EQ(value(u"count"_qs), Value(0));
    EXPECT_EQ(shownTexts(), QStringList{u"results"_qs});
}

TEST_F(SearchPanelDataTest, WithoutAControllerNothingIsSearched)
{
    controller = nullptr;
    showPanel();
    // The fake still exists here, but the scope carries null, so it is never asked and the outputs
    // fall back to 0 and false.
    EXPECT_TRUE(panel.searches.isEmpty());
    EXPECT_EQ(value(u"count"_qs), Value(0));
    EXPECT_EQ(value(u"line"_qs), Value(false));
    EXPECT_EQ(value(u"commands"_qs), Value(false));
}

TEST_F(SearchPanelDataTest, AnotherControllerIsAskedForTheCurrentQuery)
{
    showPanel();
    type(u"main"_qs);
    FakeSearchPanel other;
    other.commands = false;
    other.answers.insert(u"main"_qs, {{u"file"_qs, u"main.quorl"_qs, u""_qs}});
    // Taken before the swap, so that the change of count from 2 to 1 is heard.
    NotificationCount& count = notifications(u"count"_qs);
    controller = &other;
    reshow();
    tester.pumpAndSettle();
    // The new controller gets the query already typed, as its only search, without a first empty
    // one.
    EXPECT_EQ(other.searches, QStringList{u"main"_qs});
    EXPECT_EQ(value(u"count"_qs), Value(1));
    EXPECT_EQ(value(u"commands"_qs), Value(false));
    EXPECT_GE(count.count, 1);
    // The old controller is no longer heard.
    panel.current = {};
    panel.notifyListeners();
    EXPECT_EQ(value(u"count"_qs), Value(1));
}

} // namespace
} // namespace quorl::testing
