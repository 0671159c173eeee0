// The build-time data generators: JsonData loads through the page's data loader, FilterData
// filters at build time unless its predicate reads what the browser changes, MapValue looks its
// table up by the text of its key, TimeData takes the injected clock and GeoData reports nothing.

#include "web_render/builders/data/data_generators.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Runs the generators directly on a parsed page, with no compiler involved. Results are read from
// two places: the variables of m_root, which the generators overwrite, and the runner, which keeps
// the published datasets and the filters left to the browser.
class DataGeneratorsTest : public WebTest {
protected:
    // Runs the generators over the page with two data files, "data/items.json" and
    // "data/rows.jsonl", and a broken "data/broken.json".
    GeneratorRunner run(const QString& markup, GeneratorRunner::Clock clock = {})
    {
        // Has to come first: the runner works on m_root, and `value` later reads its variables
        // from the same tree.
        parse(markup);
        // The loader captures the fixture. The runner it goes into is a local of the test body and
        // so ends before the fixture does.
        GeneratorRunner runner(
            [this](const QString& path) -> std::optional<QString> {
                // Recorded before the path is compared, so a request for a file that does not
                // exist counts as well.
                m_asked.append(path);
                if (path == u"data/items.json")
                    return u"[{\"n\": 1, \"done\": true}, {\"n\": 2, \"done\": false}]"_qs;
                // The blank line in the middle is deliberate: it must be skipped and not decoded
                // as a value.
                if (path == u"data/rows.jsonl")
                    return u"{\"n\": 1}\n\n{\"n\": 2}\n"_qs;
                if (path == u"data/broken.json")
                    return u"[1, 2"_qs;
                return std::nullopt;
            },
            std::move(clock));
        runner.run(*m_root);
        return runner;
    }

    // Reads a page variable after the run. An unknown name gives a marker text instead of null, so
    // a misspelled name can't pass for a variable that was set to null.
    Value value(const QString& name) const
    {
        const auto variable = ElementRead::varAt(*m_root, name);
        return variable ? variable->value() : Value(u"<no variable>"_qs);
    }

    QStringList m_asked;
};

// Six JsonData elements on one page cover a good file, JSON Lines, a broken file, a missing file,
// no source and a climbing path.
TEST_F(DataGeneratorsTest, JsonDataPublishesTheDecodedFileOrTheError)
{
    // Several starting values are picked so that a write is visible: `broken` starts as 'unset'
    // and must end as null, and `bcount` starts at -1 and must end at 0.
    GeneratorRunner runner = run(
        u"@items:null\n@count:-1\n@loaded:false\n@error:null\n@rows:null\n@broken:'unset'\n"
        "@bcount:-1\n@missing:null\n@mloaded:false\n@merror:null\n@untouched:'kept'\n"
        "@climbed:null\n@cerror:null\n"
        "JsonData src:'data/items.json' data:$items count:$count loaded:$loaded error:$error\n"
        "JsonData src:'data/rows.jsonl' data:$rows\n"
        "JsonData src:'data/broken.json' data:$broken count:$bcount\n"
        "JsonData src:'data/none.json' data:$missing loaded:$mloaded error:$merror\n"
        "JsonData data:$untouched\n"
        "JsonData src:'data/../data/items.json' data:$climbed error:$cerror\n"_qs);
    // Fatal where a list is expected, since toList() is dereferenced further down for its size.
    ASSERT_TRUE(value(u"items"_qs).isList());
    EXPECT_EQ(value(u"count"_qs), Value(2));
    EXPECT_EQ(value(u"loaded"_qs), Value(true));
    EXPECT_EQ(value(u"error"_qs), Value());
    // JSON Lines: one value per non-blank line.
    ASSERT_TRUE(value(u"rows"_qs).isList());
    EXPECT_EQ(value(u"rows"_qs).toList()->size(), 2u);
    // A file that does not decode gives no data and no error.
    EXPECT_EQ(value(u"broken"_qs), Value());
    EXPECT_EQ(value(u"bcount"_qs), Value(0));
    // A missing file sets only the error and the loaded flag.
    EXPECT_EQ(value(u"missing"_qs), Value());
    // `loaded` means that the attempt is over, not that it succeeded: it is true here together
    // with an error.
    EXPECT_EQ(value(u"mloaded"_qs), Value(true));
    EXPECT_EQ(value(u"merror"_qs), Value(u"JsonData: not found: data/none.json"_qs));
    // Without a source nothing is read or set.
    EXPECT_EQ(value(u"untouched"_qs), Value(u"kept"_qs));
    // A path that climbs out of its folder is not even asked for.
    EXPECT_EQ(value(u"climbed"_qs), Value());
    EXPECT_EQ(value(u"cerror"_qs), Value(u"JsonData: not found: data/../data/items.json"_qs));
    // Four requests for six elements: items, rows, broken and none. The loader would refuse the
    // climbing path too, so this count is what shows that it was never asked.
    EXPECT_EQ(m_asked.size(), 4);
    // Every dataset is published under its data variable's page number, the broken one as null.
    const ValueMap& published = runner.published();
    // The missing file, the element without a source and the climbing path publish nothing. The
    // keys follow the published datasets and not the declarations: `rows` is the fifth variable on
    // the page and still gets v1.
    EXPECT_EQ(published.size(), 3u);
    EXPECT_TRUE(published.value(Value(u"v0"_qs)).isList());
    EXPECT_TRUE(published.value(Value(u"v1"_qs)).isList());
    // Checked apart from the null below, to tell an entry that holds null from one that is absent.
    EXPECT_TRUE(published.contains(Value(u"v2"_qs)));
    EXPECT_TRUE(published.value(Value(u"v2"_qs)).isNull());
}

TEST_F(DataGeneratorsTest, FilterDataFiltersAtBuildTimeOrLeavesItToTheBrowser)
{
    // `kept` is the size of the list and also the expected `count`. `clientFilter` says whether
    // the runner must hand the predicate over to the browser.
    struct Case {
        const char* name;
        const char* markup;
        int kept;
        bool clientFilter;
    };
    // Only a real boolean true keeps an item: of 1 to 4, `item > 2` keeps 3 and 4, while the text
    // 'true' and the number 1 keep none.
    const Case cases[] = {
        {"a plain predicate filters now", "FilterData from:$items where:(item){ item > 2 }", 2,
         false},
        {"a truthy text is no answer", "FilterData from:$items where:(item){ 'true' }", 0, false},
        {"a truthy number is no answer", "FilterData from:$items where:(x){ 1 }", 0, false},
        {"a predicate without arguments gets the item as item",
         "FilterData from:$items where:(){ true }", 4, false},
        {"a predicate reading a text field's variable is left to the browser",
         "FilterData from:$items where:(item){ item > query }", 4, true},
        {"a predicate reading what a handler writes is left to the browser",
         "FilterData from:$items where:(item){ item > limit }", 4, true},
        {"a text is no list: an empty list", "FilterData from:'abc' where:(item){ true }", 0,
         false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row's page has the text field that writes `query` and the button that writes
        // `limit`. So it is what the predicate reads that decides, not the mere presence of
        // something that changes.
        GeneratorRunner runner =
            run(u"@items:[1, 2, 3, 4]\n@query:0\n@limit:0\n@data:null\n@count:-1\n"_qs +
                QString::fromUtf8(row.markup) +
                u" data:$data count:$count\nTextField value:$query\n"
                "ElevatedButton onPressed:() {limit = 3}\n  Text 'More'\n"_qs);
        ASSERT_TRUE(value(u"data"_qs).isList());
        EXPECT_EQ(value(u"data"_qs).toList()->size(), std::size_t(row.kept));
        EXPECT_EQ(value(u"count"_qs), Value(row.kept));
        // Fatal, because front() on an empty list is undefined behaviour.
        ASSERT_EQ(runner.clientFilters().size(), row.clientFilter ? 1u : 0u);
        if (row.clientFilter) {
            EXPECT_EQ(runner.clientFilters().front().dataKey, u"v0"_qs);
            // The whole list is published for the browser to filter.
            EXPECT_EQ(runner.published().value(Value(u"v0"_qs)).toList()->size(), 4u);
        }
    }
}

// The generators depend on page order: JsonData has to fill `items` before FilterData reads it. Of
// the two loaded items only the first has `done` set to true, so one is left.
TEST_F(DataGeneratorsTest, FilterDataAfterJsonDataFiltersTheLoadedItems)
{
    run(u"@items:null\n@done:null\n"
        "JsonData src:'data/items.json' data:$items\n"
        "FilterData from:$items where:(item){ item['done'] } data:$done\n"_qs);
    ASSERT_TRUE(value(u"done"_qs).isList());
    ASSERT_EQ(value(u"done"_qs).toList()->size(), 1u);
}

// Keys are compared as text, and the order of the table matters, since its first value is the
// fallback when no default is given.
TEST_F(DataGeneratorsTest, MapValueLooksTheKeyUpByItsText)
{
    struct Case {
        const char* name;
        const char* markup;
        Value written;
    };
    // The fallback in steps: 'c' is not in the table, so with "a":1 and "b":2 the result is 1;
    // with `default:'none'` it is 'none'. An entry that is found but null counts as missing and
    // takes the default too.
    const Case cases[] = {
        {"the number 2 finds the quoted key \"2\"", "MapValue value:$two to:$out \"1\":'one' \"2\":'two'",
         Value(u"two"_qs)},
        {"positional input and target", "MapValue $two $out '2':'two'", Value(u"two"_qs)},
        {"an empty table without default sets null", "MapValue 9 to:$out", Value()},
        {"a missing key takes the first value", "MapValue 'c' to:$out \"a\":1 \"b\":2", Value(1)},
        {"a given default wins over the first value",
         "MapValue 'c' to:$out \"a\":1 default:'none'", Value(u"none"_qs)},
        {"a null entry takes the default", "MapValue 1 to:$out \"1\":@nothing default:'d'",
         Value(u"d"_qs)},
        {"a key of the map object replaces the same key on the element",
         "MapValue 1 to:$out \"1\":'one'\n  #map \"1\":'uno'", Value(u"uno"_qs)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // `out` starts as 'unset', so the row that expects null shows that null was really
        // written.
        run(u"@out:'unset'\n@two:2\n@nothing:null\n"_qs + QString::fromUtf8(row.markup) + u'\n');
        EXPECT_EQ(value(u"out"_qs), row.written);
    }
}

TEST_F(DataGeneratorsTest, TimeDataTakesTheClockOnceAndCountsSundayAsSeven)
{
    // Sunday, 20 December 2026, 07:08:09.
    const QDateTime sunday(QDate(2026, 12, 20), QTime(7, 8, 9, 500));
    // No field of a date can be -1, so each variable that the generator skipped would show.
    // `supported` starts as true for the same reason, as GeoData has to turn it to false.
    run(u"@hour:-1\n@minute:-1\n@second:-1\n@weekday:-1\n@day:-1\n@month:-1\n@year:-1\n@ts:-1\n"
        "@supported:true\n@status:'x'\n"
        "TimeData hour:$hour minute:$minute second:$second weekday:$weekday day:$day "
        "month:$month year:$year timestamp:$ts\n"
        "GeoData supported:$supported status:$status\n"_qs,
        [sunday] { return sunday; });
    // Weekdays run from Monday as 1 to Sunday as 7, as in QDate::dayOfWeek, so Sunday is not 0.
    EXPECT_EQ(value(u"weekday"_qs), Value(7));
    EXPECT_EQ(value(u"hour"_qs), Value(7));
    EXPECT_EQ(value(u"minute"_qs), Value(8));
    // The clock stands at 9.5 seconds: the second is cut to 9 and not rounded to 10, while the
    // timestamp keeps the 500 milliseconds.
    EXPECT_EQ(value(u"second"_qs), Value(9));
    EXPECT_EQ(value(u"day"_qs), Value(20));
    EXPECT_EQ(value(u"month"_qs), Value(12));
    EXPECT_EQ(value(u"year"_qs), Value(2026));
    // The expected number comes from the same QDateTime, so the test does not depend on the time
    // zone of the machine.
    EXPECT_EQ(value(u"ts"_qs), Value(std::int64_t(sunday.toMSecsSinceEpoch())));
    EXPECT_EQ(value(u"supported"_qs), Value(false));
    EXPECT_EQ(value(u"status"_qs), Value(u"unavailable"_qs));
}

} // namespace
} // namespace quorl::testing
