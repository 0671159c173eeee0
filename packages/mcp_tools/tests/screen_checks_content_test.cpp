// The screen checks that read what a screen shows and how it was laid out: empty and raw texts,
// elements that never got a size or collapsed to zero, flexes and pages that overflow, and the
// web page's layout loops, shaking elements and script errors.

#include "mcp_test_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

#include "diagnostics/diagnostic.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorl {
namespace {

using testing::json;

using ScreenCheckFn = std::vector<Finding> (*)(const ScreenModel&);

// Turns the short JSON facts of a table row into the model a check takes. On bad facts it records
// a failure and still hands back an empty model, so the caller needs no error path and the
// remaining rows of its loop can go on. Both tests build their models here, a fresh one per row,
// so nothing one row sets up can reach the next.
ScreenModel readFacts(const char* facts)
{
    // The facts go through fromWire rather than being set field by field, so a change to the wire
    // keys it reads also shows up here, as failing rows.
    Result<ScreenModel> model = ScreenModel::fromWire(json(facts));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a model. This line also guards the rows that expect no finding: with
    // mistyped facts the check would get an empty model, find nothing and seem to agree, if the
    // failed parse were not recorded here. The error is read only when there is no model.
    EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message.toStdString());
    // Inside a conditional expression *model is an lvalue, so without std::move this would ask for
    // a copy instead of a move. The test on model has to stay, since there is nothing to
    // dereference after a failed parse.
    return model ? std::move(*model) : ScreenModel();
}

// One line per finding: "<check> <severity> e<id>: <English text>".
QStringList findingLines(const std::vector<Finding>& findings)
{
    QStringList lines;
    // Lines keep the order in which the check returned its findings, so that order is part of what
    // the content test compares. Sorting here would hide a change such as the page-wide overflow
    // coming after the flexes.
    for (const Finding& finding : findings) {
        // A finding on node 1 with warning severity becomes "empty_text warning e1: ...". Check
        // name, severity, node id and English text all end up in one string, so a change to one of
        // them breaks the row, and every expected line must be edited when this format changes.
        // The Russian text is left out; kRussianCases covers it.
        lines << finding.check + u" "_qs + severityName(finding.severity) + u" e"_qs +
                     QString::number(finding.node.id) + u": "_qs + finding.message;
    }
    return lines;
}

// One row runs one check on one set of facts. Other checks might well report the same screen: the
// text nodes in the emptyText rows have no size, which notLaidOut would name, but only the check
// given in the row is called. Facts can therefore stay as small as that one rule needs.
struct ContentCase {
    // Shown through SCOPED_TRACE when the row fails. It is the only label a row has there, so keep
    // it distinct from the others.
    const char* name;
    // A plain function pointer, so a check fits in the table only while it takes a const
    // ScreenModel& and returns its findings by value.
    ScreenCheckFn check;
    // The expected lines rest on a node without "p" being the child of the node before it: in the
    // first overflow row Text e1 gives no parent and is still the child that Row e0 has no room
    // for. Take care when inserting a node, as it can silently become the parent of the next one.
    // A "p" that matches no node, such as 99, makes a lost parent and not a root.
    const char* facts;
    // Complete lines in the format of findingLines, in the order the check returns them. An empty
    // list is a real expectation too: the check must stay silent. The pointers refer to string
    // literals, so the table owns no text.
    std::vector<const char*> expected;
};

// Spills are measured per side. Text 340 wide in a Row 300 wide gives 40px; Image at y 30 with
// height 60 ends at 90 in a Row 50 high, also 40px, and on a tie the earlier child is named. In
// the Column at 20,20 one Text starts at x 19, 1px out, and another at y 8, 12px out: the 12px one
// is named, but both are counted. For the page, 1300 minus 1280 gives 20px, and even 1281 is
// reported.
const ContentCase kContentCases[] = {
    // empty_text
    {"an empty bound text warns",
     screen_checks::emptyText,
     R"({"n": [{"i": 0, "n": "Column"}, {"i": 1, "n": "Text", "t": ""}]})",
     {"empty_text warning e1: Text renders an empty string — the binding produced nothing"}},
    {"an empty literal text is meant",
     screen_checks::emptyText,
     R"({"n": [{"i": 0, "n": "Text", "t": "", "f": "l"}]})",
     {}},
    {"the word null with spaces is an error",
     screen_checks::emptyText,
     R"({"n": [{"i": 0, "n": "Text", "t": " null "}]})",
     {"empty_text error e0: Text shows the text \"null\" — a binding with no fallback"}},
    {"a text that only contains null is fine",
     screen_checks::emptyText,
     R"({"n": [{"i": 0, "n": "Text", "t": "nullable"}, {"i": 1, "n": "Text", "t": "null",
        "f": "l"}]})",
     {}},
    {"icons, nodes without text and hidden texts are skipped",
     screen_checks::emptyText,
     R"({"n": [{"i": 0, "n": "Icon", "ic": true, "t": ""}, {"i": 1, "n": "Box", "p": 0},
        {"i": 2, "n": "Column", "p": 0, "f": "h"}, {"i": 3, "n": "Text", "t": "null"}]})",
     {}},

    // raw_expression_text
    {"an interpolation hole in a plain string",
     screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": "Hello ${user}"}, {"i": 1, "n": "Text", "p": 0,
        "t": "{ count } left"}]})",
     {"raw_expression_text error e0: Text shows the expression itself — braces are evaluated in a "
      "template literal ($\"…${x}…\") or bare, never inside a plain string, so this reached the "
      "screen as characters",
      "raw_expression_text error e1: Text shows the expression itself — braces are evaluated in a "
      "template literal ($\"…${x}…\") or bare, never inside a plain string, so this reached the "
      "screen as characters"}},
    {"a namespace method call, trimmed",
     screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": " records.add "}, {"i": 1, "n": "Text", "p": 0,
        "t": "theme.toggle"}]})",
     {"raw_expression_text error e0: Text renders the call \"records.add\" as text — the "
      "expression was never evaluated",
      "raw_expression_text error e1: Text renders the call \"theme.toggle\" as text — the "
      "expression was never evaluated"}},
    {"a catalogue path",
     screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": "strings.home.title"}, {"i": 1, "n": "Text", "p": 0,
        "t": "theme.colors.primary"}]})",
     {"raw_expression_text error e0: Text shows the path \"strings.home.title\" instead of its "
      "value — the key is not in the catalog",
      "raw_expression_text error e1: Text shows the path \"theme.colors.primary\" instead of its "
      "value — the key is not in the catalog"}},
    {"file names and near misses are ordinary text",
     screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": "strings.json"}, {"i": 1, "p": 0, "t": "theme.png"},
        {"i": 2, "p": 0, "t": "strings.home.CPP"}, {"i": 3, "p": 0, "t": "records.add.more"},
        {"i": 4, "p": 0, "t": "records."}, {"i": 5, "p": 0, "t": "records.nothing"},
        {"i": 6, "p": 0, "t": "strings"}, {"i": 7, "p": 0, "t": "Hello {}"},
        {"i": 8, "p": 0, "t": "Records.add"}, {"i": 9, "p": 0, "t": "see strings.home"},
        {"i": 10, "p": 0, "t": "   "}]})",
     {}},
    {"icons and hidden texts are skipped",
     screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Icon", "ic": true, "t": "${x}"},
        {"i": 1, "n": "Text", "p": 0, "f": "h", "t": "records.add"}]})",
     {}},

    // not_laid_out
    {"only the top of an unlaid subtree is named",
     screen_checks::notLaidOut,
     R"({"n": [{"i": 0, "n": "Column", "w": 390, "h": 844}, {"i": 1, "n": "Padding"},
        {"i": 2, "n": "Row"}, {"i": 3, "n": "Text"}]})",
     {"not_laid_out error e1: Padding was never laid out — it takes up no space and paints "
      "nothing"}},
    {"a size without a position is not an unlaid node",
     screen_checks::notLaidOut,
     R"({"n": [{"i": 0, "n": "Column", "w": 390, "h": 844}, {"i": 1, "n": "Box", "f": "x"}]})",
     {}},
    {"an unlaid root, a half size and a lost parent",
     screen_checks::notLaidOut,
     R"({"n": [{"i": 0, "n": "Column"}, {"i": 1, "n": "Box", "p": 99},
        {"i": 2, "n": "Stack", "w": 10, "h": 10}, {"i": 3, "n": "Text", "w": 10}]})",
     {"not_laid_out error e0: Column was never laid out — it takes up no space and paints nothing",
      "not_laid_out error e1: Box was never laid out — it takes up no space and paints nothing",
      "not_laid_out error e3: Text was never laid out — it takes up no space and paints nothing"}},

    // zero_size
    {"a line along one side is drawn",
     screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "*Line", "w": 100, "h": 0, "f": "g"}]})",
     {}},
    {"a line without either side that draws a picture",
     screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "*Line", "w": 0, "h": 0, "f": "g"}]})",
     {"zero_size error e0: *Line has both axes but something to show — it paints nothing"}},
    {"a collapsed side with a fill or a text",
     screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "Column", "w": 390, "h": 844, "bg": "#FFFFFF"},
        {"i": 1, "n": "Container", "w": 0, "h": 20, "bg": "#FF0000"},
        {"i": 2, "n": "Text", "p": 0, "w": 50, "h": 0, "t": "Hi"}]})",
     {"zero_size error e1: Container has zero width but something to show — it paints nothing",
      "zero_size error e2: Text has zero height but something to show — it paints nothing"}},
    {"nothing to show, non-visual or hidden",
     screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "Column", "w": 390, "h": 844, "bg": "#FFFFFF"},
        {"i": 1, "n": "SizedBox", "w": 0, "h": 0},
        {"i": 2, "n": "Container", "p": 0, "w": 0, "h": 8, "bg": "#FFFFFF"},
        {"i": 3, "n": "Text", "p": 0, "w": 0, "h": 0, "t": "Hi", "f": "v"},
        {"i": 4, "n": "Text", "p": 0, "w": 0, "h": 0, "t": "Hi", "f": "o"},
        {"i": 5, "n": "Text", "p": 0, "w": 0, "t": "Hi"}]})",
     {}},

    // overflow
    {"a row with a child reaching past its end",
     screen_checks::overflow,
     R"({"n": [{"i": 0, "n": "Row", "w": 300, "h": 50, "f": "F"},
        {"i": 1, "n": "Text", "w": 340, "h": 20}]})",
     {"overflow error e0: Row has no room for Text e1, which spills 40px outside it"}},
    {"two equal spills name the first and count both",
     screen_checks::overflow,
     R"({"n": [{"i": 0, "n": "Row", "w": 300, "h": 50, "f": "F"},
        {"i": 1, "n": "Text", "w": 340, "h": 20}, {"i": 2, "n": "Image", "p": 0, "y": 30,
        "w": 20, "h": 60}, {"i": 3, "n": "Box", "p": 0, "w": 10, "h": 10}]})",
     {"overflow error e0: Row has no room for Text e1, which spills 40px outside it, and 2 of its "
      "children in all"}},
    {"the worst spill on any side wins",
     screen_checks::overflow,
     R"({"n": [{"i": 0, "n": "Column", "x": 20, "y": 20, "w": 100, "h": 100, "f": "F"},
        {"i": 1, "n": "Text", "x": 19, "y": 20, "w": 50, "h": 20},
        {"i": 2, "n": "Text", "p": 0, "x": 20, "y": 8, "w": 50, "h": 20}]})",
     {"overflow error e0: Column has no room for Text e2, which spills 12px outside it, and 2 of "
      "its children in all"}},
    {"clipping or scrolling flexes, hidden and unsized children",
     screen_checks::overflow,
     R"({"n": [{"i": 0, "n": "Column", "w": 300, "h": 900},
        {"i": 1, "n": "Row", "w": 300, "h": 50, "f": "CF"}, {"i": 2, "n": "Text", "w": 340, "h": 20},
        {"i": 3, "n": "ListView", "p": 0, "w": 300, "h": 50, "f": "FV"},
        {"i": 4, "n": "Text", "w": 340, "h": 20},
        {"i": 5, "n": "Row", "p": 0, "w": 300, "h": 50, "f": "F"},
        {"i": 6, "n": "Text", "w": 340, "h": 20, "f": "o"},
        {"i": 7, "n": "Text", "p": 5, "w": 340},
        {"i": 8, "n": "Text", "p": 5, "w": 300, "h": 50},
        {"i": 9, "n": "Row", "p": 0, "w": 300, "f": "F"}, {"i": 10, "n": "Text", "w": 340, "h": 20}]})",
     {}},
    {"a page wider than its viewport comes before the flexes",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "n": [
        {"i": 0, "n": "Row", "w": 1280, "h": 50, "f": "F"}, {"i": 1, "n": "Text", "w": 1300,
        "h": 20}]})",
     {"overflow error e0: The page is 20px wider than its 1280px viewport — a horizontal scroll "
      "for every visitor",
      "overflow error e0: Row has no room for Text e1, which spills 20px outside it"}},
    {"one pixel too wide still scrolls",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1281, "n": [{"i": 0, "n": "Column"}]})",
     {"overflow error e0: The page is 1px wider than its 1280px viewport — a horizontal scroll for "
      "every visitor"}},
    {"the widest element is named when the page script found it",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "dwn": 2, "n": [{"i": 0, "n": "Column"},
        {"i": 1, "n": "Row"}, {"i": 2, "n": "Image"}]})",
     {"overflow error e2: The page is 20px wider than its 1280px viewport — a horizontal scroll "
      "for every visitor; the widest element is Image e2"}},
    {"a widest id that names no node falls back to the first root",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "dwn": 42, "n": [{"i": 3, "n": "Body"},
        {"i": 4, "n": "Main"}]})",
     {"overflow error e3: The page is 20px wider than its 1280px viewport — a horizontal scroll "
      "for every visitor"}},
    {"a page whose nodes have no root has nothing to attach to",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "n": [{"i": 3, "n": "Main", "p": 7}]})",
     {}},
    {"no document width",
     screen_checks::overflow,
     R"({"root": [1280, 900], "n": [{"i": 0, "n": "Column"}]})",
     {}},
    {"a document as wide as the viewport",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1280, "n": [{"i": 0, "n": "Column"}]})",
     {}},
    {"a page without nodes has nothing to attach to",
     screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "dwn": 0})",
     {}},

    // layout_loop
    {"a layout loop at the enclosing element",
     screen_checks::layoutLoop,
     R"({"lp": 7, "lpn": 2, "n": [{"i": 0, "n": "Column"}, {"i": 1, "n": "Row"},
        {"i": 2, "n": "LayoutBuilder"}]})",
     {"layout_loop error e2: A LayoutBuilder (#7) never settles: something below it sizes itself "
      "from the value it publishes, so the box grows and is measured again. Its size observer was "
      "stopped — the page shows the last value, not a live one. Size the child from the parent, "
      "not from the builder's own height (a viewport height is the root builder's to give)."}},
    {"a layout loop whose element is unknown goes to the first node",
     screen_checks::layoutLoop,
     R"({"lp": 3, "lpn": 40, "n": [{"i": 0, "n": "Column"}, {"i": 1, "n": "Row"}]})",
     {"layout_loop error e0: A LayoutBuilder (#3) never settles: something below it sizes itself "
      "from the value it publishes, so the box grows and is measured again. Its size observer was "
      "stopped — the page shows the last value, not a live one. Size the child from the parent, "
      "not from the builder's own height (a viewport height is the root builder's to give)."}},
    {"no layout loop", screen_checks::layoutLoop, R"({"lpn": 0, "n": [{"i": 0}]})", {}},
    {"a layout loop without nodes", screen_checks::layoutLoop, R"({"lp": 3})", {}},

    // render_shake
    {"one shaking element",
     screen_checks::renderShake,
     R"({"sh": 1, "shn": 1, "n": [{"i": 0, "n": "Column"}, {"i": 1, "n": "Row"}]})",
     {"render_shake error e1: An element move back and forth four or more times a second with "
      "nobody touching the page: the layout is fighting itself — a value that sizes the thing "
      "that measures it, or two animations pulling one box. Drive one property from one source, "
      "and size a child from its parent, not from a value the child publishes."}},
    {"several shaking elements, the named one unknown",
     screen_checks::renderShake,
     R"({"sh": 3, "shn": 9, "n": [{"i": 0, "n": "Column"}, {"i": 1, "n": "Row"}]})",
     {"render_shake error e0: 3 elements move back and forth four or more times a second with "
      "nobody touching the page: the layout is fighting itself — a value that sizes the thing "
      "that measures it, or two animations pulling one box. Drive one property from one source, "
      "and size a child from its parent, not from a value the child publishes."}},
    {"a shake count of 0", screen_checks::renderShake, R"({"sh": 0, "n": [{"i": 0}]})", {}},
    {"shaking without nodes", screen_checks::renderShake, R"({"sh": 2, "shn": 0})", {}},

    // web_script_error
    {"a resize observer loop is benign",
     screen_checks::webScriptError,
     R"({"err": ["ResizeObserver loop limit exceeded"], "n": [{"i": 0, "n": "Column"}]})",
     {}},
    {"two errors name the first and count the other",
     screen_checks::webScriptError,
     R"({"err": ["TypeError: x is undefined", "promise: boom"], "n": [{"i": 3, "n": "Body"},
        {"i": 4, "n": "Column"}]})",
     {"web_script_error error e3: The page's script threw: TypeError: x is undefined (+1 more). "
      "Nothing reactive runs after that — the frame shows the server seed (the widest band, every "
      "conditional as it was written), not the live page. Fix the error before reading anything "
      "else off this frame."}},
    {"the benign errors are not counted",
     screen_checks::webScriptError,
     R"({"err": ["ResizeObserver loop completed with undelivered notifications.",
        "promise: boom", "ResizeObserver loop limit exceeded"], "n": [{"i": 0, "n": "Body"}]})",
     {"web_script_error error e0: The page's script threw: promise: boom. Nothing reactive runs "
      "after that — the frame shows the server seed (the widest band, every conditional as it was "
      "written), not the live page. Fix the error before reading anything else off this frame."}},
    {"a script error without nodes", screen_checks::webScriptError, R"({"err": ["boom"]})", {}},
};

// Findings about the whole page still need a node to sit on, and the rows pin down which. Layout
// loop and shake use the node the facts name, or the first node when that id is unknown: id 40
// falls back to e0. Page overflow falls back to the first root instead, so id 42 ends at e3, and a
// page whose only node has a lost parent yields nothing. With no nodes at all, each of these
// checks stays silent, as does the one for script errors.
TEST(ScreenChecksContentTest, EachCheckFindsWhatItsFactsShow)
{
    // Rows with an empty expectation mark the far edge of a rule, so read them together with their
    // neighbours before changing a check. "records.add" is reported even with spaces around it,
    // while "records.add.more", "records." and "Records.add" pass as ordinary text.
    // "strings.home.title" is a path, but "strings.json" and "strings.home.CPP" count as file
    // names, whatever the letter case. A collapsed red Container on a white Column is reported, a
    // white one on the same white is not.
    for (const ContentCase& row : kContentCases) {
        // Stands before readFacts so that a failed parse is reported with the row's name as well,
        // not only a failed comparison.
        SCOPED_TRACE(row.name);
        // Kept in a local so that the model outlives the findings while findingLines reads their
        // nodes.
        const ScreenModel model = readFacts(row.facts);
        QStringList expected;
        // The expected lines hold dashes and ellipses outside ASCII, so the bytes are decoded
        // explicitly as UTF-8. A Latin-1 conversion would turn each such character into several
        // and no line holding one would match.
        for (const char* line : row.expected)
            expected << QString::fromUtf8(line);
        // Compares the whole list, so a missing, extra or reordered finding fails as surely as a
        // changed word. As an EXPECT it lets the loop go on, and one run shows every row that is
        // off.
        EXPECT_EQ(findingLines(row.check(model)), expected);
    }
}

// Holds only the Russian message, because check name, severity and node id are already compared in
// kContentCases. A new wording in a check needs a row in both tables.
struct RussianCase {
    const char* name;
    ScreenCheckFn check;
    // Must lead to exactly one finding, as the test asserts the count before it reads the message.
    // That is why these screens are cut down to one problem each, for instance a lone Column that
    // was never laid out.
    const char* facts;
    // The full message, compared character by character, including the numbers and names put into
    // it.
    const char* messageRu;
};

// There is a row for each variant of a message, not just for each check, since the variants are
// worded differently: zero width, zero height and both axes, or one shaking element against five.
// The first page overflow row gives 0 as the widest element and expects Image e0 to be named,
// while the next leaves the id out and expects the shorter text. Node id 0 is thus a valid id and
// must not be treated as absent. Three script errors give the first one, "boom", plus a count of
// 2.
const RussianCase kRussianCases[] = {
    {"empty text", screen_checks::emptyText, R"({"n": [{"i": 0, "n": "Text", "t": ""}]})",
     "Text рисует пустую строку — привязка не дала значения"},
    {"null text", screen_checks::emptyText, R"({"n": [{"i": 0, "n": "Text", "t": "null"}]})",
     "Text показывает слово \"null\" — у привязки нет запасного значения"},
    {"interpolation hole", screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": "{x}"}]})",
     "Text показывает само выражение — оно вычисляется только в шаблоне (`$\"…${x}…\"`) или без "
     "кавычек, поэтому на экран уехали скобки, а не значение"},
    {"method call", screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": "records.add"}]})",
     "Text рисует вызов «records.add» текстом — выражение не вычислялось"},
    {"catalogue path", screen_checks::rawExpressionText,
     R"({"n": [{"i": 0, "n": "Text", "t": "strings.home.title"}]})",
     "Text показывает сам путь «strings.home.title» вместо значения — ключа нет в каталоге"},
    {"not laid out", screen_checks::notLaidOut, R"({"n": [{"i": 0, "n": "Column"}]})",
     "Column не прошёл разметку — не занимает места и ничего не рисует"},
    {"both axes", screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "*Line", "w": 0, "h": 0, "f": "g"}]})",
     "У *Line нулевые обе стороны, хотя есть что показать — на экране ничего не появится"},
    {"zero height", screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "Text", "w": 10, "h": 0, "t": "Hi"}]})",
     "У Text нулевая высота, хотя есть что показать — на экране ничего не появится"},
    {"zero width", screen_checks::zeroSize,
     R"({"n": [{"i": 0, "n": "Text", "w": 0, "h": 10, "t": "Hi"}]})",
     "У Text нулевая ширина, хотя есть что показать — на экране ничего не появится"},
    {"page overflow with the widest element", screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "dwn": 0, "n": [{"i": 0, "n": "Image"}]})",
     "Страница на 20px шире вьюпорта в 1280px — горизонтальная прокрутка у каждого "
     "посетителя; дальше всех вправо уходит Image e0"},
    {"page overflow", screen_checks::overflow,
     R"({"root": [1280, 900], "dw": 1300, "n": [{"i": 0, "n": "Body"}]})",
     "Страница на 20px шире вьюпорта в 1280px — горизонтальная прокрутка у каждого посетителя"},
    {"one child spills", screen_checks::overflow,
     R"({"n": [{"i": 0, "n": "Row", "w": 300, "h": 50, "f": "F"},
        {"i": 1, "n": "Text", "w": 340, "h": 20}]})",
     "Row не хватает места для Text e1: тот выходит за границы на 40px"},
    {"two children spill", screen_checks::overflow,
     R"({"n": [{"i": 0, "n": "Row", "w": 300, "h": 50, "f": "F"},
        {"i": 1, "n": "Text", "w": 340, "h": 20}, {"i": 2, "n": "Text", "p": 0, "w": 340,
        "h": 20}]})",
     "Row не хватает места для Text e1: тот выходит за границы на 40px, всего таких детей 2"},
    {"layout loop", screen_checks::layoutLoop, R"({"lp": 7, "n": [{"i": 0}]})",
     "LayoutBuilder (#7) не успокаивается: что-то под ним берёт размер из его же значения, "
     "коробка растёт и меряется снова. Наблюдатель размера остановлен — страница показывает "
     "последнее значение, а не живое. Размер ребёнку задаёт родитель, а не собственная высота "
     "билдера (высоту окна отдаёт корневой билдер)."},
    {"one shaking element", screen_checks::renderShake, R"({"sh": 1, "n": [{"i": 0}]})",
     "Элемент мечется туда-сюда четыре и больше раз в секунду, хотя страницу никто не трогает: "
     "раскладка дерётся сама с собой — значение задаёт размер тому, что его меряет, или две "
     "анимации тянут одну коробку. Одно свойство — из одного источника; размер ребёнку задаёт "
     "родитель, а не значение, которое ребёнок публикует."},
    {"five shaking elements", screen_checks::renderShake, R"({"sh": 5, "n": [{"i": 0}]})",
     "5 элементов мечется туда-сюда четыре и больше раз в секунду, хотя страницу никто не "
     "трогает: раскладка дерётся сама с собой — значение задаёт размер тому, что его меряет, или "
     "две анимации тянут одну коробку. Одно свойство — из одного источника; размер ребёнку "
     "задаёт родитель, а не значение, которое ребёнок публикует."},
    {"script errors", screen_checks::webScriptError,
     R"({"err": ["boom", "bang", "crash"], "n": [{"i": 0}]})",
     "Скрипт страницы упал: boom (+2 more). После этого ничего реактивного не работает — кадр "
     "показывает серверный сид (самую широкую полосу, каждое условие как написано), а не живую "
     "страницу. Сначала ошибка, потом всё остальное на этом кадре."},
};

// Works on the same path as the content test, from facts through readFacts to the check, but looks
// at messageRu alone.
TEST(ScreenChecksContentTest, EachFindingSaysTheSameInRussian)
{
    for (const RussianCase& row : kRussianCases) {
        // The trace matters more here than usual, because the first row with a wrong count ends
        // the test and its name tells where the loop stopped.
        SCOPED_TRACE(row.name);
        // The model is a temporary that is gone after this statement. Only the number of findings
        // and their messageRu are used below; code added here that needs the model, or anything
        // that might point into it, should first keep the model in a local, as the content test
        // does.
        const std::vector<Finding> findings = row.check(readFacts(row.facts));
        // Has to be ASSERT: calling front() on an empty vector is undefined behaviour, so the test
        // must leave before the next line. The price is that the rows after a wrong count are not
        // run.
        ASSERT_EQ(findings.size(), 1u);
        // A wrong wording is only recorded, so later rows are still checked. The expected bytes
        // are Cyrillic in UTF-8 and need the explicit decoding before they can equal a QString.
        EXPECT_EQ(findings.front().messageRu, QString::fromUtf8(row.messageRu));
    }
}

} // namespace
} // namespace quorl
