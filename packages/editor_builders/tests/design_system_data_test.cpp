/*
 * Tests the design token table from three sides: the functions that turn catalogues into rows and
 * check typed values, the data element that publishes those rows, and the router for `design:`
 * actions. Catalogues map a mode to token paths, and each path to a value and the name of its
 * source. The function tests call straight in with one shared sample. The element fixture serves
 * the same sample through a controller whose read takes time, so results appear only after enough
 * time is pumped. The action fixture replaces the controller's writer and the kit callbacks with
 * recorders, and edits are pumped before their effects are compared.
 */
#include "data_element_harness.h"

#include "editor_builders/design_system_actions.h"
#include "editor_builders/design_system_data.h"

#include "async/task.h"
#include "editing/guest_inspector_bus.h"
#include "base/value_map.h"
#include "element_parser/expressions/subscribe_variable.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The map is dereferenced unchecked, so `row` must hold a map.
Value part(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(QString::fromUtf16(key)));
}

// Group rows get a `#` in front, so one list comparison pins both the order and the kind of each
// row: the group `colors` reads `#colors`, while a token reads as its bare path.
QStringList pathsOf(const Value& rows)
{
    QStringList paths;
    for (const Value& row : *rows.toList())
        paths << (part(row, u"isGroup").toBool() ? u"#"_qs : QString()) +
                     part(row, u"path").toString();
    return paths;
}

// The modes share only `colors.primary`; `radius` exists only in dark. Together they hold five
// distinct tokens in one group, which gives six rows with the group header. Several expected
// counts below rest on that six, so adding a token here changes them.
DesignTokenCatalogues sampleCatalogues()
{
    DesignTokenCatalogues catalogues;
    catalogues[u"light"_qs] = {{u"spacing"_qs, {u"1.25000"_qs, u"base"_qs}},
                               {u"colors.primary"_qs, {u"#ff0000"_qs, u"project"_qs}},
                               {u"colors.accent"_qs, {u"#ff00"_qs, u"kit"_qs}},
                               {u"mode"_qs, {u"light"_qs, u"builtin"_qs}}};
    catalogues[u"dark"_qs] = {{u"colors.primary"_qs, {u"#00ff00"_qs, u"base"_qs}},
                              {u"radius"_qs, {u"12"_qs, u"base"_qs}}};
    return catalogues;
}

const QStringList kModes{u"light"_qs, u"dark"_qs};

TEST(DesignTokenRowsTest, UngroupedFirstThenGroupsInNameOrder)
{
    const Value rows = designTokenRows(sampleCatalogues(), u"light"_qs, kModes, {}, {});
    // `radius` is listed although light lacks it: the rows are the union of the modes, not just
    // the viewed one.
    EXPECT_EQ(pathsOf(rows), (QStringList{u"mode"_qs, u"radius"_qs, u"spacing"_qs, u"#colors"_qs,
                                         u"colors.accent"_qs, u"colors.primary"_qs}));
    const ListRef list = rows.toList();
    // Index 5 follows from the order compared above. This is a reference into the list, so `list`
    // has to stay in scope while it is used.
    const Value& primary = (*list)[5];
    EXPECT_EQ(part(primary, u"name"), Value(u"primary"_qs));
    EXPECT_EQ(part(primary, u"depth"), Value(1));
    EXPECT_EQ(part(primary, u"isColor"), Value(true));
    EXPECT_EQ(part(primary, u"swatch"), Value(u"#ff0000"_qs));
    EXPECT_EQ(part(primary, u"isSet"), Value(true));
    // The action ends in a colon so that the typed text can be appended: adding `ff00aa` gives the
    // form that the router test below sends.
    EXPECT_EQ(part(primary, u"setAction"), Value(u"design:set:light:colors.primary:"_qs));
    EXPECT_EQ(part(primary, u"unsetAction"), Value(u"design:unset:light:colors.primary"_qs));
    EXPECT_EQ(part(primary, u"dark"), Value(u"#00ff00"_qs)) << "the value in every mode";
    EXPECT_EQ(part((*list)[4], u"isColor"), Value(false)) << "#ff00 is no colour";
    // Accent comes from `kit` and has nothing to unset, so its action is empty; primary comes from
    // `project` and has one.
    EXPECT_EQ(part((*list)[4], u"unsetAction"), Value(u""_qs));
    // `1.25000` has five digits after the point, yet the result is 3: neither all the written
    // digits nor just the two that matter.
    EXPECT_EQ(part((*list)[2], u"decimals"), Value(3));
    EXPECT_EQ(part((*list)[2], u"number"), Value(1.25));
    EXPECT_EQ(part((*list)[1], u"value"), Value(u""_qs)) << "radius has no light entry";
    EXPECT_EQ(part((*list)[3], u"toggleAction"), Value(u"design:toggle:colors"_qs));
    EXPECT_EQ(part((*list)[3], u"number"), Value());
}

TEST(DesignTokenRowsTest, NumbersAndColours)
{
    struct Case {
        const char16_t* value;
        bool colour;
        Value number;
        std::int64_t decimals;
    };
    // A colour needs the `#` and six or eight hex digits in either case. A number has to parse as
    // a whole, so `1.x` yields a null value rather than 1, and text that is not a number reports 0
    // decimals.
    const Case cases[] = {
        {u"#ff0000", true, Value(), 0},  {u"#FF0000AA", true, Value(), 0},
        {u"#ff00", false, Value(), 0},   {u"ff0000", false, Value(), 0},
        {u"1.25000", false, Value(1.25), 3}, {u"12", false, Value(12.0), 0},
        {u"1.x", false, Value(), 0},     {u"0.5", false, Value(0.5), 1},
    };
    for (const Case& row : cases) {
        DesignTokenCatalogues catalogues;
        catalogues[u"light"_qs] = {{u"t"_qs, {QString::fromUtf16(row.value), u"base"_qs}}};
        // The path `t` has no dot, so no group header precedes it and the front row is the token
        // itself. It is copied out because the returned list is a temporary.
        const Value token =
            designTokenRows(catalogues, u"light"_qs, {u"light"_qs}, {}, {}).toList()->front();
        SCOPED_TRACE(QString::fromUtf16(row.value).toStdString());
        EXPECT_EQ(part(token, u"isColor"), Value(row.colour));
        EXPECT_EQ(part(token, u"number"), row.number);
        EXPECT_EQ(part(token, u"decimals"), Value(row.decimals));
    }
}

TEST(DesignTokenRowsTest, ACollapsedGroupOpensForAFilterWithAMatch)
{
    const QSet<QString> collapsed{u"colors"_qs};
    Value rows = designTokenRows(sampleCatalogues(), u"light"_qs, kModes, {}, collapsed);
    // Collapsing hides the tokens of a group but keeps its header, which is what lets it be opened
    // again.
    EXPECT_EQ(pathsOf(rows),
              (QStringList{u"mode"_qs, u"radius"_qs, u"spacing"_qs, u"#colors"_qs}));
    EXPECT_EQ(part(rows.toList()->back(), u"collapsed"), Value(true));
    // The filter is trimmed and ignores case, so ` PRIM ` finds `colors.primary`. `colors` is
    // still in the collapsed set, but the match shows the group as open.
    rows = designTokenRows(sampleCatalogues(), u"light"_qs, kModes, u" PRIM "_qs, collapsed);
    EXPECT_EQ(pathsOf(rows), (QStringList{u"#colors"_qs, u"colors.primary"_qs}));
    EXPECT_EQ(part(rows.toList()->front(), u"collapsed"), Value(false));
    rows = designTokenRows(sampleCatalogues(), u"light"_qs, kModes, u"ff00"_qs, {});
    EXPECT_EQ(pathsOf(rows), (QStringList{u"#colors"_qs, u"colors.accent"_qs,
                                         u"colors.primary"_qs}))
        << "values match too";
}

TEST(DesignTokenRowsTest, TheViewModeFallsBack)
{
    // The first argument wins if it is a known mode, then the second, then the first entry of the
    // list. With no modes the result is empty even for plausible names.
    EXPECT_EQ(designViewMode(u"dark"_qs, u"light"_qs, kModes), u"dark"_qs);
    EXPECT_EQ(designViewMode(u"sepia"_qs, u"dark"_qs, kModes), u"dark"_qs);
    EXPECT_EQ(designViewMode(u"sepia"_qs, u"sepia"_qs, kModes), u"light"_qs);
    EXPECT_EQ(designViewMode(u"dark"_qs, u"light"_qs, {}), u""_qs);
}

// Members are initialised before the constructor body runs, so the controller exists by the time
// the builder and the reader are set up.
class DesignSystemElementTest : public testing::DataElementHarness {
protected:
    DesignSystemElementTest()
    {
        registerBuilder(makeDesignSystemDataBuilder([this] { return controller; }));
        // The delay is taken when the body starts, but `catalogues` is copied only after it has
        // passed, so a read returns the contents at its end. The captured `this` lives in the
        // closure, so `readTokens` must not be replaced while a read is suspended.
        controller->readTokens = [this]() -> Task<DesignTokenCatalogues> {
            ++reads;
            auto reading = delay(Duration::fromMilliseconds(readMilliseconds));
            co_await std::move(reading);
            co_return DesignTokenCatalogues(catalogues);
        };
    }
    std::shared_ptr<DesignSystemController> controller =
        std::make_shared<DesignSystemController>();
    DesignTokenCatalogues catalogues = sampleCatalogues();
    int reads = 0;
    std::int64_t readMilliseconds = 5;
};

TEST_F(DesignSystemElementTest, LoadingUntilTheFirstReadThenFollowsTheFilterAndTheController)
{
    show(u"@query:''\n"
         u"DesignSystemData filter:$query viewMode:'dark' tokens:@tokens count:@count mode:@mode "
         u"canEdit:@canEdit kitsOffered:@offered\n"
         u"  Text 'reading' id:'loading'\n"
         u"  Text {mode + ' ' + count} id:'ready'\n"_qs);
    // Nothing has been pumped yet, so the 5 ms read is still pending and the first child stands in
    // for the rows.
    EXPECT_EQ(shownTexts(), QStringList{u"reading"_qs});
    tester.pump(Duration::fromMilliseconds(10));
    tester.pump();
    // The count covers group headers too: five tokens plus `colors`.
    EXPECT_EQ(shownTexts(), QStringList{u"dark 6"_qs});
    EXPECT_EQ(value(u"canEdit"_qs), Value(true));
    EXPECT_EQ(value(u"offered"_qs), Value(false));

    testing::NotificationCount& mode = notifications(u"mode"_qs);
    variable(u"query"_qs)->setValue(Value(u"prim"_qs));
    tester.pump(Duration::fromMilliseconds(10));
    tester.pump();
    // The header and `colors.primary` remain.
    EXPECT_EQ(shownTexts(), QStringList{u"dark 2"_qs});
    EXPECT_EQ(mode.count, 0) << "an equal value notifies nobody";

    // Two recomputes overlap: only the newer one writes.
    readMilliseconds = 50;
    // This read is meant to take 50 ms and the one started by the query change 5 ms, so the later
    // request finishes first.
    controller->toggleGroup(u"colors"_qs);
    readMilliseconds = 5;
    variable(u"query"_qs)->setValue(Value(u""_qs));
    tester.pump(Duration::fromMilliseconds(10));
    tester.pump();
    // Three ungrouped tokens and the closed header make four.
    EXPECT_EQ(shownTexts(), QStringList{u"dark 4"_qs}) << "colors collapsed";
    // The slow read is still waiting and will now copy an empty sample. If its result were
    // written, the count would drop from 4, so an unchanged text proves it was discarded.
    catalogues.clear();
    tester.pump(Duration::fromMilliseconds(60));
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"dark 4"_qs}) << "the older, slower read is dropped";
}

TEST_F(DesignSystemElementTest, WithoutAProjectNothingCanBeEdited)
{
    catalogues.clear();
    show(u"DesignSystemData tokens:@tokens mode:@mode canEdit:@canEdit error:@error\n"
         u"  Text {'[' + mode + ']'}\n"_qs);
    // The field is assigned directly, which tells nobody, so the listeners have to be notified by
    // hand.
    controller->error = u"Проект не открыт"_qs;
    controller->notifyListeners();
    tester.pump(Duration::fromMilliseconds(10));
    tester.pump();
    EXPECT_EQ(value(u"canEdit"_qs), Value(false));
    EXPECT_EQ(value(u"mode"_qs), Value(u""_qs));
    EXPECT_TRUE(value(u"tokens"_qs).toList()->empty());
    EXPECT_EQ(value(u"error"_qs), Value(u"Проект не открыт"_qs));
}

TEST(DesignTokenValueTest, ColoursAndNumbersAreCheckedOtherTextIsTrimmed)
{
    struct Case {
        const char16_t* path;
        std::optional<QString> base;
        const char16_t* text;
        Value stored;
        QString error;
    };
    // Either the path or the base value decides the kind. `colors.primary` is a colour without a
    // base, `brand.ink` is one because its base is `#112233`, and `spacing.md` is a number because
    // its base is `12`. Colours are stored in upper case with a `#`, added if absent.
    const Case cases[] = {
        {u"colors.primary", std::nullopt, u"ff00aa", Value(u"#FF00AA"_qs), {}},
        {u"colors.primary", std::nullopt, u" #80ff00aa ", Value(u"#80FF00AA"_qs), {}},
        {u"colors.primary", std::nullopt, u"red", Value(), u"Не цвет: red"_qs},
        {u"brand.ink", u"#112233"_qs, u"abc", Value(), u"Не цвет: abc"_qs},
        {u"spacing.md", u"12"_qs, u" 16.5 ", Value(16.5), {}},
        {u"spacing.md", u"12"_qs, u"wide", Value(), u"Не число: wide"_qs},
        {u"typography.fontFamily", u"Inter"_qs, u"  Roboto  ", Value(u"Roboto"_qs), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        const Result<Value> checked =
            checkDesignTokenValue(QString::fromUtf16(row.path), row.base, QString::fromUtf16(row.text));
        if (row.error.isEmpty()) {
            ASSERT_TRUE(checked);
            EXPECT_EQ(*checked, row.stored);
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error().message, row.error);
        }
    }
}

class DesignSystemActionTest : public testing::DataElementHarness {
protected:
    DesignSystemActionTest()
    {
        // Records each write as mode, path and value. An absent value means removal, and a value
        // that is not a string is logged only as `number`.
        controller.writeLayer = [this](QString mode, QString path,
                                       std::optional<Value> value) -> Task<Result<void>> {
            written << mode + u' ' + path + u' ' +
                           (value ? (value->isString() ? value->toString() : u"number"_qs)
                                  : u"<removed>"_qs);
            co_return Result<void>{};
        };
        // Only `spacing` has a base, so it alone is checked as a number here.
        controller.baseValueOf = [](const QString&, const QString& path) -> std::optional<QString> {
            if (path == u"spacing")
                return u"4"_qs;
            return std::nullopt;
        };
        targets = {.controller = &controller,
                   .inspectorBus = &bus,
                   .applyKit = [this](const QString& id) { kits << u"apply "_qs + id; },
                   .detachKit = [this] { kits << u"detach"_qs; },
                   .refreshKit = [this] { kits << u"refresh"_qs; }};
    }
    DesignSystemController controller;
    GuestInspectorBus bus;
    DesignSystemActionTargets targets;
    QStringList written;
    QStringList kits;
};

TEST_F(DesignSystemActionTest, RoutesItsVerbsAndLeavesOthersToTheNextScope)
{
    // False leaves the action to another handler. `design:kit2` shows that the verb must match
    // whole, not merely begin with `kit`.
    for (const char16_t* other : {u"design:", u"design:paint:x", u"layers:select:a", u"design:kit2"})
        EXPECT_FALSE(handleDesignSystemAction(QString::fromUtf16(other), targets))
            << QString::fromUtf16(other).toStdString();

    EXPECT_TRUE(handleDesignSystemAction(u"design:set:dark:colors.primary:ff00aa"_qs, targets));
    // Only the first three colons separate parts, so the value keeps its own: `12:30` arrives
    // intact.
    EXPECT_TRUE(handleDesignSystemAction(u"design:set:light:font.time:12:30"_qs, targets));
    EXPECT_TRUE(handleDesignSystemAction(u"design:unset:dark:colors.primary"_qs, targets));
    tester.pump();
    EXPECT_EQ(written, (QStringList{u"dark colors.primary #FF00AA"_qs, u"light font.time 12:30"_qs,
                                    u"dark colors.primary <removed>"_qs}));
    EXPECT_EQ(controller.error, u""_qs);

    // True means the action was recognised, not that the edit succeeded; the refusal shows up in
    // `error`.
    EXPECT_TRUE(handleDesignSystemAction(u"design:set:light:spacing:lots"_qs, targets));
    tester.pump();
    EXPECT_EQ(controller.error, u"Не число: lots"_qs);
    EXPECT_EQ(written.size(), 3) << "a refused value is not written";
    EXPECT_TRUE(handleDesignSystemAction(u"design:clear-error"_qs, targets));
    EXPECT_EQ(controller.error, u""_qs);

    EXPECT_TRUE(handleDesignSystemAction(u"design:toggle:colors"_qs, targets));
    EXPECT_TRUE(controller.collapsed.contains(u"colors"_qs));
    EXPECT_TRUE(handleDesignSystemAction(u"design:kit:apply:acme"_qs, targets));
    EXPECT_TRUE(handleDesignSystemAction(u"design:kit:detach"_qs, targets));
    EXPECT_TRUE(handleDesignSystemAction(u"design:kit:refresh"_qs, targets));
    EXPECT_EQ(kits, (QStringList{u"apply acme"_qs, u"detach"_qs, u"refresh"_qs}));
    EXPECT_TRUE(handleDesignSystemAction(u"design:data:reload"_qs, targets));
}

TEST_F(DesignSystemActionTest, WithoutAProjectAnEditSaysSo)
{
    controller.writeLayer = nullptr;
    // The value is a valid colour, so the error can only come from the missing writer.
    EXPECT_TRUE(handleDesignSystemAction(u"design:set:light:colors.primary:#fff000"_qs, targets));
    tester.pump();
    EXPECT_EQ(controller.error, u"Проект не открыт"_qs);
}

} // namespace
} // namespace quorl
