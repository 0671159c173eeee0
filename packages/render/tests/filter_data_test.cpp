// "FilterData": the kept items and their count, where the list comes from, the reports of an
// unusable "from" or "where", the rejected outputs and the writes counted by listener calls.

#include "element_test_support.h"

#include "render/builders/filter_data.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "base/value_map.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// An empty brace list gives an empty list value, not null, so the rows below can dereference the
// expected list even where nothing is kept.
Value listOf(std::initializer_list<Value> items)
{
    return Value::list(ValueList(items));
}

class FilterDataTest : public ElementsTest {
protected:
    // Finds the variable through the root's parameters, where the document's "@name" lines end up.
    // The callers dereference the result at once, so the name must be declared in the markup shown
    // last.
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
    // Counts the listener calls of the variable from now on into `calls`.
    void countCalls(const std::shared_ptr<QuorlSubscribeVariable>& variable, int& calls)
    {
        // The listener holds a reference to the caller's counter, so that int must outlive every
        // later write to the variable.
        m_counters.push_back(makeQuorlListener([&calls] { ++calls; }));
        variable->addListener(m_counters.back());
    }
    // Gathers the plain text of the paragraphs on screen, which is how the tests tell a rendered
    // child from a rejected element.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }

private:
    std::vector<QuorlListener> m_counters;
};

TEST_F(FilterDataTest, KeepsTheItemsThePredicateAnswersTrueFor)
{
    // `data` is the list expected in the output, and its length is also the expected count.
    // `reported` is the comma-joined names of the reported parameters, empty when nothing may be
    // reported.
    struct Case {
        const char* name;
        const char* markup;
        Value data;
        const char* reported;
    };
    // With the items 1 to 4, `item > 2` keeps 3 and 4, so the count is 2. The text 'true' keeps
    // nothing because only the boolean counts as an answer, and this is not reported. An unusable
    // source or predicate is reported under "from" and also gives an empty list.
    const Case cases[] = {
        {"items above two", "FilterData from:$items where:(item){ item > 2 }",
         listOf({Value(3), Value(4)}), ""},
        {"the text true is no answer", "FilterData from:$items where:(item){ 'true' }", listOf({}),
         ""},
        {"a literal list", "FilterData from:[5, 1, 7] where:(x){ x > 2 }",
         listOf({Value(5), Value(7)}), ""},
        {"an expression", "FilterData from:{items} where:(item){ item < 2 }", listOf({Value(1)}),
         ""},
        {"a member path", "FilterData from:$state.rows where:(row){ row != 'b' }",
         listOf({Value(u"a"_qs), Value(u"c"_qs)}), ""},
        {"a predicate without an argument runs for every item",
         "FilterData from:$items where:(){ true }",
         listOf({Value(1), Value(2), Value(3), Value(4)}), ""},
        {"a map is no list source", "FilterData from:[k: 1] where:(item){ true }", listOf({}),
         "from"},
        {"a text is no list source", "FilterData from:'abc' where:(item){ true }", listOf({}),
         "from"},
        {"a where that is no callback counts as absent", "FilterData from:$items where:5",
         listOf({}), "from"},
        {"no where at all", "FilterData from:$items", listOf({}), "from"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        reports.clear();
        // The outputs start as null and -1, values no row expects. A row with an unusable source
        // therefore passes only if the element really wrote an empty list and 0.
        show(u"@items:[1, 2, 3, 4]\n@state:[rows: ['a', 'b', 'c']]\n@data:null\n@count:-1\n"_qs +
             QString::fromUtf8(row.markup) + u" data:$data count:$count\n  Text 'child'"_qs);
        const Value data = variable(u"data"_qs)->value();
        // Stops the test here if the output is no list, since the next line dereferences it.
        ASSERT_TRUE(data.isList());
        EXPECT_EQ(*data.toList(), *row.data.toList());
        EXPECT_EQ(variable(u"count"_qs)->value(), Value(std::int64_t(row.data.toList()->size())));
        EXPECT_EQ(takeReportedParams().join(u','), QString::fromUtf8(row.reported));
        // The child is shown in every row: an unusable source empties the outputs but does not
        // take the child away.
        EXPECT_EQ(shownTexts(), (QStringList{u"child"_qs}));
    }
}

TEST_F(FilterDataTest, ReportsNameWhatFromOrWhereMustBe)
{
    show(u"FilterData from:'abc' where:(item){ true }\n  Text 'child'"_qs);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expectedType, u"list variable or expression"_qs);
    EXPECT_EQ(reports[0].value, Value(u"abc"_qs));
    EXPECT_EQ(reports[0].element, u"FilterData"_qs);

    reports.clear();
    show(u"@items:[1]\nFilterData from:$items where:5\n  Text 'child'"_qs);
    ASSERT_EQ(reports.size(), 1u);
    // The report is filed under "from" although the wrong value, 5, was given to "where"; the
    // expected type spells out the form "where" must have.
    EXPECT_EQ(reports[0].param, Value(u"from"_qs));
    EXPECT_EQ(reports[0].expectedType, u"where:(item){…}"_qs);
    EXPECT_EQ(reports[0].value, Value(5));
}

TEST_F(FilterDataTest, AnOutputThatIsNoVariableRejectsTheElement)
{
    // Each pass gives just one output, a literal that cannot be written to, so either one alone is
    // enough to reject the element.
    for (const char* outputs : {"data:'d'", "count:3"}) {
        SCOPED_TRACE(outputs);
        show(u"@items:[1]\nFilterData from:$items where:(item){ true } "_qs +
             QString::fromUtf8(outputs) + u"\n  Text 'child'"_qs);
        EXPECT_FALSE(shownTexts().contains(u"child"_qs));
    }
}

TEST_F(FilterDataTest, NotifiesWhenTheListOrWhatThePredicateReadsChanges)
{
    // With the limit at 2, the items 3 and 4 are kept, which is the starting count of 2.
    show(u"@items:[1, 2, 3, 4]\n@limit:2\n@data:null\n@count:-1\n"
         "FilterData from:$items where:(item){ item > limit } data:$data count:$count\n"
         "  Text 'child'"_qs);
    int dataCalls = 0;
    int countCalls = 0;
    // The local int `countCalls` hides the method of that name, so the call needs `this->`.
    // Counting starts after the document is shown, which leaves the writes of the first build out.
    this->countCalls(variable(u"data"_qs), dataCalls);
    this->countCalls(variable(u"count"_qs), countCalls);
    EXPECT_EQ(variable(u"count"_qs)->value(), Value(2));

    // Raising the limit to 3 keeps only 4, so the list changes and the count goes from 2 to 1. The
    // checks run before the next frame: the outputs are written and notified within this call.
    variable(u"limit"_qs)->setValue(Value(3));
    EXPECT_EQ(*variable(u"data"_qs)->value().toList(), ValueList{Value(4)});
    EXPECT_EQ(dataCalls, 1);
    EXPECT_EQ(countCalls, 1);
    tester.pump();

    // A new list with as many kept items: "data" gets the new list, "count" stays quiet.
    variable(u"items"_qs)->setValue(listOf({Value(9), Value(0)}));
    // The limit is still 3, so of 9 and 0 only 9 stays and the count is 1 as before.
    EXPECT_EQ(*variable(u"data"_qs)->value().toList(), ValueList{Value(9)});
    EXPECT_EQ(dataCalls, 2);
    EXPECT_EQ(countCalls, 1);
}

// The view itself, rebuilt with another configuration: silent writes, then both outputs notified
// after the frame, whether or not their values changed.
TEST_F(FilterDataTest, ARebuildWithAnotherListNotifiesBothOutputsAfterTheFrame)
{
    auto data = QuorlSubscribeVariable::create();
    auto count = QuorlSubscribeVariable::create();
    int dataCalls = 0;
    int countCalls = 0;
    this->countCalls(data, dataCalls);
    this->countCalls(count, countCalls);
    // Answers true for every item, so the output equals the source and what is counted depends on
    // the configuration alone.
    auto keepAll = std::make_shared<QuorlCallbackVariable>(
        QStringList{u"item"_qs}, std::vector<QuorlCallbackVariable::Handler>{
                                     [](const MapRef&) { return Result<Value>(Value(true)); }});
    // Predicate and outputs are the same objects in each build; only `from` can make one
    // configuration differ from another.
    auto filterOf = [&](Value from) {
        return tk::make<QuorlFilterDataWidget>(
            {.from = std::move(from), .predicate = keepAll, .data = data, .count = count});
    };
    const Value first = listOf({Value(1), Value(2)});
    tester.pumpView(filterOf(first));
    EXPECT_EQ(count->value(), Value(2));
    EXPECT_EQ(dataCalls + countCalls, 0);

    // Pumping an equal configuration again must not notify, or every rebuild of a parent would
    // wake the listeners.
    tester.pumpView(filterOf(first));
    EXPECT_EQ(dataCalls + countCalls, 0);

    // Two items again: the count stays 2 and its listener is still called once, unlike a change
    // that comes through a variable.
    tester.pumpView(filterOf(listOf({Value(3), Value(4)})));
    EXPECT_EQ(*data->value().toList(), (ValueList{Value(3), Value(4)}));
    EXPECT_EQ(dataCalls, 1);
    EXPECT_EQ(countCalls, 1);
}

} // namespace
} // namespace quorl::testing
