// "BrandKitDraftData" in a small markup document: what it publishes of the draft (rows with
// their action strings, numbers read from typed texts, fallbacks without a draft), which slot
// it shows, which values notify, and how it follows the draft its source gives.

#include "ai_ui/data/brand_kit_draft_data.h"

#include "editor_builders/tests/data_element_harness.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace quorl::testing {
namespace {

// Every binding of the element, each declared under its own name.
const QString kAllBindings =
    u"BrandKitDraftData name:@name flags:@flags colors:@colors typography:@typography "
    "styles:@styles components:@components autoMacros:@autoMacros iconSets:@iconSets "
    "spacing:@spacing radii:@radii shadows:@shadows breakpoints:@breakpoints usage:@usage "
    "usageState:@usageState loading:@loading"_qs;

// Comparing the encoded text pins the order of the keys and the kind of each number: 600.0 and 16
// are written differently. A value that cannot be encoded becomes a text that matches none of the
// expected ones.
QString draftJsonOf(const Value& value)
{
    return encodeJson(value).value_or(u"<unencodable>"_qs);
}

// A value that is not a list, or an index past its end, gives an empty value. draftFieldOf passes
// that on in the same way, so a chain of both ends in a failed comparison and not in a read out of
// range.
Value draftEntryOf(const Value& list, std::size_t index)
{
    return list.isList() && index < list.toList()->size() ? list.toList()->at(index) : Value();
}

Value draftFieldOf(const Value& map, const QString& key)
{
    return map.isMap() ? map.toMap()->value(Value(key)) : Value();
}

// Small, but with the gaps that need fallbacks: the first colour has no dark value, and the text
// style has no tracking, family or colour of its own. The single spacing token holds one number
// for all classes, until a test toggles it.
BrandKitView smallKit()
{
    BrandKitView view;
    view.name = u"Acme"_qs;
    view.colors = {{.token = u"primary"_qs,
                    .light = u"#FF3366CC"_qs,
                    .dark = std::nullopt,
                    .role = u"primary"_qs},
                   {.token = u"ok"_qs,
                    .light = u"#FF00AA00"_qs,
                    .dark = u"#FF00CC00"_qs,
                    .role = u"success"_qs}};
    view.fontFamily = u"Inter"_qs;
    view.textStyles = {{.name = u"body"_qs,
                        .size = 16,
                        .weight = 400,
                        .lineHeight = 1.5,
                        .letterSpacing = std::nullopt,
                        .fontFamily = std::nullopt,
                        .color = std::nullopt}};
    view.spacing = {{u"sp-1"_qs, Value(4)}};
    view.shadows = {
        {u"card"_qs, {.blur = 4, .color = u"#33000000"_qs, .spread = 0, .x = 0, .y = 2}}};
    view.components = {
        {.name = u"Card"_qs, .source = u"@Card child\n  Box"_qs, .generated = false}};
    view.iconSets = {{.family = u"Phosphor"_qs,
                      .path = u"icons/phosphor.ttf"_qs,
                      .slug = u"phosphor"_qs,
                      .styled = true}};
    return view;
}

class BrandKitDraftDataTest : public DataElementHarness {
protected:
    // The source reads the fixture's pointer at the time of each call. A test can thus exchange
    // the draft or take it away after the builder is registered, and the element gets the new one
    // when it asks again.
    BrandKitDraftDataTest()
    {
        registerBuilder(std::make_shared<BrandKitDraftDataBuilder>([this] { return draft; }));
    }

    // The element with every binding, a rebuild trigger "tick" and its two slots.
    void showElement()
    {
        // The tick is passed as an expression, so changing it rebuilds the element without
        // touching the draft. The slots print usageState and name, which lets one look at the
        // shown text check both the choice of slot and a published value.
        show(u"@tick:0\n"_qs + kAllBindings +
             u" tick:{tick}\n"
             "  Text {'waiting ' + usageState} id:'loading'\n"
             "  Text {'ready ' + name} id:'ready'\n"
             "  Text 'failed' id:'error'\n"_qs);
    }

    // Rebuilds the element from its parameters, as a rebuilt screen does.
    void rebuildElement()
    {
        const std::shared_ptr<QuorlSubscribeVariable> tick = variable(u"tick"_qs);
        ASSERT_TRUE(tick);
        // Counting up gives the variable a value it did not have before, so each call is a real
        // change.
        tick->setValue(Value(tick->value().toInt() + 1));
        tester.pump();
    }

    // Present but not seeded: tests that need content seed it, and the one about a missing draft
    // sets it to null. These are different states with different fallbacks.
    std::shared_ptr<BrandKitDraft> draft = std::make_shared<BrandKitDraft>();
};

// Characters outside the set are dropped, not replaced, and case is kept. Different names can
// therefore meet in one macro name: "h1_title-2" and "h1_title2" both give h1_title2. A name with
// none of the allowed characters gives an empty text, which callers have to expect.
TEST(BrandKitDraftDataRules, MacroSafeNamesKeepLettersDigitsAndUnderscores)
{
    EXPECT_EQ(brandKitMacroSafe(u"  Display XL!  "_qs), u"DisplayXL");
    EXPECT_EQ(brandKitMacroSafe(u"h1_title-2"_qs), u"h1_title2");
    EXPECT_EQ(brandKitMacroSafe(u"Überschrift"_qs), u"berschrift") << "only ASCII letters";
    EXPECT_EQ(brandKitMacroSafe(u" !? "_qs), u"");
}

TEST_F(BrandKitDraftDataTest, BeforeSeedingTheLoadingSlotShowsWithTheDefaultTables)
{
    // The draft exists but has not been seeded, and that alone keeps the element in its loading
    // slot.
    showElement();
    EXPECT_EQ(shownTexts(), QStringList{u"waiting loading"_qs});
    EXPECT_EQ(value(u"loading"_qs), Value(true));
    EXPECT_EQ(value(u"usageState"_qs), Value(u"loading"_qs));
    EXPECT_EQ(draftJsonOf(value(u"flags"_qs)), u"{\"dirty\":false,\"saving\":false,\"problem\":"
                                               u"\"\",\"loaded\":false,\"canDelete\":false}");
    EXPECT_EQ(draftJsonOf(value(u"typography"_qs)),
              u"{\"defaultFamily\":\"\",\"pickAction\":\"bk.font.pick\"}");
    // These widths and factors come from the unseeded draft. Without any draft the rows look
    // different: there the medium class has width 0.0 and factor 1.0 instead of 600.0 and 0.95.
    EXPECT_EQ(draftJsonOf(value(u"breakpoints"_qs)),
              u"[{\"class\":\"compact\",\"width\":0.0,\"factor\":0.9,"
              "\"setWidthAction\":\"bk.num:breakpoints.compact.width:\","
              "\"setFactorAction\":\"bk.num:breakpoints.compact.factor:\"},"
              "{\"class\":\"medium\",\"width\":600.0,\"factor\":0.95,"
              "\"setWidthAction\":\"bk.num:breakpoints.medium.width:\","
              "\"setFactorAction\":\"bk.num:breakpoints.medium.factor:\"},"
              "{\"class\":\"expanded\",\"width\":1240.0,\"factor\":1.0,"
              "\"setWidthAction\":\"bk.num:breakpoints.expanded.width:\","
              "\"setFactorAction\":\"bk.num:breakpoints.expanded.factor:\"}]"_qs);

    // Seeded while the element is on screen: the draft notifies it, and the next frame moves from
    // one slot to the other. With the id bk_1 the kit can also be deleted.
    draft->seedFrom(smallKit(), u"bk_1"_qs);
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"ready Acme"_qs});
    EXPECT_EQ(value(u"loading"_qs), Value(false));
    EXPECT_EQ(draftFieldOf(value(u"flags"_qs), u"canDelete"_qs), Value(true));
    // Loading the kit and loading its usage are separate: the first is done, while usageState
    // waits for setUsage.
    EXPECT_EQ(value(u"usageState"_qs), Value(u"loading"_qs)) << "the usage is not known yet";
}

TEST_F(BrandKitDraftDataTest, RowsCarryTheirValuesAndActionStrings)
{
    draft->seedFrom(smallKit(), u"bk_1"_qs);
    showElement();
    // The second colour is used because it has both light and dark. Its role, success, is not a
    // field of the row; the row has the group "semantic". Actions address the colour by position,
    // "colors.1", not by token, so they fit the row order they were published with.
    EXPECT_EQ(draftJsonOf(draftEntryOf(value(u"colors"_qs), 1)),
              u"{\"index\":1,\"token\":\"ok\",\"light\":\"#FF00AA00\",\"dark\":\"#FF00CC00\","
              "\"group\":\"semantic\",\"setTokenAction\":\"bk.set:colors.1.token:\","
              "\"setLightAction\":\"bk.color:colors.1.light:\","
              "\"setDarkAction\":\"bk.color:colors.1.dark:\",\"copyAction\":\"bk.color.copy:1\","
              "\"removeAction\":\"bk.color.remove:1\"}"_qs);
    // Each number appears twice, as the text for the input field and as a number for drawing. The
    // missing tracking becomes an empty text and 0. The style has no family of its own, so the row
    // shows the kit's Inter with overridden false. Actions that set a value end in a colon, while
    // those that pick, clear or remove do not.
    EXPECT_EQ(draftJsonOf(draftEntryOf(value(u"styles"_qs), 0)),
              u"{\"index\":0,\"name\":\"body\",\"size\":\"16\",\"weight\":\"400\","
              "\"lineHeight\":\"1.5\",\"tracking\":\"\",\"sizeNum\":16,\"weightNum\":400,"
              "\"lineHeightNum\":1.5,\"trackingNum\":0,\"weightToken\":\"w400\",\"color\":\"\","
              "\"family\":\"Inter\",\"overridden\":false,"
              "\"setNameAction\":\"bk.set:styles.0.name:\","
              "\"setSizeAction\":\"bk.num:styles.0.size:\","
              "\"setWeightAction\":\"bk.num:styles.0.weight:\","
              "\"setLineHeightAction\":\"bk.num:styles.0.lineHeight:\","
              "\"setTrackingAction\":\"bk.num:styles.0.tracking:\","
              "\"setColorAction\":\"bk.color:styles.0.color:\","
              "\"pickFontAction\":\"bk.font.pick.style:0\","
              "\"clearFontAction\":\"bk.style.font.clear:0\","
              "\"removeAction\":\"bk.style.remove:0\"}"_qs);
    EXPECT_EQ(draftJsonOf(value(u"components"_qs)),
              u"[{\"index\":0,\"source\":\"@Card child\\n  Box\",\"macroName\":\"Card\","
              "\"valid\":true,\"setSourceAction\":\"bk.set:components.0.source:\","
              "\"removeAction\":\"bk.component.remove:0\"}]"_qs);
    // Icon sets can be removed but not edited here, so the row has a single action.
    EXPECT_EQ(draftJsonOf(value(u"iconSets"_qs)),
              u"[{\"index\":0,\"slug\":\"phosphor\",\"family\":\"Phosphor\","
              "\"path\":\"icons/phosphor.ttf\",\"styled\":true,"
              "\"removeAction\":\"bk.icon.remove:0\"}]"_qs);
    // The macro is the prefix "Shadow." followed by the name. The offsets and sizes are plain
    // numbers, without the text twins that text styles have.
    EXPECT_EQ(draftJsonOf(draftEntryOf(value(u"shadows"_qs), 0)),
              u"{\"index\":0,\"name\":\"card\",\"x\":0.0,\"y\":2.0,\"blur\":4.0,\"spread\":0.0,"
              "\"color\":\"#33000000\",\"macro\":\"Shadow.card\","
              "\"setNameAction\":\"bk.set:shadows.0.name:\","
              "\"setXAction\":\"bk.num:shadows.0.x:\",\"setYAction\":\"bk.num:shadows.0.y:\","
              "\"setBlurAction\":\"bk.num:shadows.0.blur:\","
              "\"setSpreadAction\":\"bk.num:shadows.0.spread:\","
              "\"setColorAction\":\"bk.color:shadows.0.color:\","
              "\"removeAction\":\"bk.token.remove:shadows:0\"}"_qs);
    // A single-value token: empty class texts, 0 for their numbers.
    EXPECT_EQ(draftJsonOf(draftEntryOf(value(u"spacing"_qs), 0)),
              u"{\"index\":0,\"name\":\"sp-1\",\"value\":\"4\",\"numValue\":4,"
              "\"isPerClass\":false,\"compact\":\"\",\"medium\":\"\",\"expanded\":\"\","
              "\"compactValue\":0,\"mediumValue\":0,\"expandedValue\":0,"
              "\"setNameAction\":\"bk.set:spacing.0.name:\","
              "\"setValueAction\":\"bk.num:spacing.0.value:\","
              "\"setcompactAction\":\"bk.num:spacing.0.compact:\","
              "\"setmediumAction\":\"bk.num:spacing.0.medium:\","
              "\"setexpandedAction\":\"bk.num:spacing.0.expanded:\","
              "\"toggleAction\":\"bk.token.perclass:spacing:0\","
              "\"removeAction\":\"bk.token.remove:spacing:0\"}"_qs);
    // Macros are listed for text styles, not for the shadow "card", although its row names a
    // macro.
    EXPECT_EQ(draftJsonOf(value(u"autoMacros"_qs)), u"[\"Text.body\"]");
    EXPECT_EQ(draftJsonOf(value(u"usage"_qs)), u"[]") << "an empty list while unknown";
}

TEST_F(BrandKitDraftDataTest, TypedNumbersAndNamesArePublishedWithFallbacks)
{
    draft->seedFrom(smallKit(), u"bk_1"_qs);
    showElement();
    // What is typed for a new style, and the size, weight and weight token expected for it, joined
    // by blanks.
    struct StyleCase {
        const char16_t* size;
        const char16_t* weight;
        const char16_t* name;
        const char16_t* published;
    };
    // An empty size falls back to 16 and "bold", not being a number, to 400. Blanks around a
    // number are ignored. The weight 650.6 is published as it is, but its token is rounded to a
    // whole number, w651.
    const std::vector<StyleCase> cases = {
        {u"", u"bold", u"Display XL!", u"16 400 w400"},
        {u" 18.5 ", u"650.6", u" h1_x ", u"18.5 650.6 w651"},
        {u"12", u" 500 ", u"!!!", u"12 500 w500"},
    };
    for (const StyleCase& c : cases) {
        draft->addStyle();
        // addStyle appends, so the new style has the last index: the first case edits styles.1,
        // since body is styles.0.
        const QString at = u"styles."_qs + QString::number(draft->styles().size() - 1);
        draft->setField(at + u".size", QString::fromUtf16(c.size));
        draft->setField(at + u".weight", QString::fromUtf16(c.weight));
        draft->setField(at + u".name", QString::fromUtf16(c.name));
    }
    tester.pump();
    const Value styles = value(u"styles"_qs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Shifted by one for the style "body" that the kit brought along.
        const Value row = draftEntryOf(styles, i + 1);
        const QString published = draftJsonOf(draftFieldOf(row, u"sizeNum"_qs)) + u' ' +
                                  draftJsonOf(draftFieldOf(row, u"weightNum"_qs)) + u' ' +
                                  draftFieldOf(row, u"weightToken"_qs).toString();
        EXPECT_EQ(published, QString::fromUtf16(cases[i].published)) << i;
    }
    // "Display XL!" becomes DisplayXL and " h1_x " becomes h1_x, while "!!!" leaves nothing and is
    // skipped, so that no bare "Text." gets into the list.
    EXPECT_EQ(draftJsonOf(value(u"autoMacros"_qs)),
              u"[\"Text.body\",\"Text.DisplayXL\",\"Text.h1_x\"]")
        << "a name without letters, digits or underscores gives no macro";

    // A shadow with a blank name; a per-class token with only compact 4.
    draft->addToken(u"shadows");
    // A blank shadow name is treated differently from a blank style name: the row keeps its macro
    // field, which is then just the prefix.
    draft->setField(u"shadows.1.name"_qs, u"  "_qs);
    // Makes the token hold one text per class. All three are then set by hand, so the result does
    // not rest on what the toggle itself puts into them.
    draft->toggleTokenPerClass(u"spacing", 0);
    draft->setField(u"spacing.0.compact"_qs, u"4"_qs);
    draft->setField(u"spacing.0.medium"_qs, u""_qs);
    draft->setField(u"spacing.0.expanded"_qs, u"wide"_qs);
    tester.pump();
    EXPECT_EQ(draftFieldOf(draftEntryOf(value(u"shadows"_qs), 1), u"macro"_qs),
              Value(u"Shadow."_qs));
    const Value token = draftEntryOf(value(u"spacing"_qs), 0);
    // The typed text is kept even if it is no number: "wide" is published as typed, with 0 as its
    // number. This lets an input field go on showing what the user wrote.
    QStringList classes;
    for (const char16_t* key : {u"isPerClass", u"compact", u"compactValue", u"medium",
                                u"mediumValue", u"expanded", u"expandedValue"})
        classes << draftJsonOf(draftFieldOf(token, QString::fromUtf16(key)));
    EXPECT_EQ(classes.join(u' '), u"true \"4\" 4 \"\" 0 \"wide\" 0");
}

TEST_F(BrandKitDraftDataTest, ListsNotifyOnEveryChangeTextsAndTheUsageOnlyWhenTheyChange)
{
    draft->seedFrom(smallKit(), u"bk_1"_qs);
    showElement();
    // These are references, so they follow the counters as the test goes on; usageAfterChange
    // further down is a copy and keeps the count of its moment. Counting starts after the element
    // is shown, so the first publication is not included.
    const int& name = notifications(u"name"_qs).count;
    const int& colors = notifications(u"colors"_qs).count;
    const int& usage = notifications(u"usage"_qs).count;
    const int& usageState = notifications(u"usageState"_qs).count;

    // An empty list is an answer, unlike having none. It takes usageState from loading to ready,
    // and that is one notification.
    draft->setUsage({});
    tester.pump();
    EXPECT_EQ(value(u"usageState"_qs), Value(u"ready"_qs)) << "known, even though empty";
    EXPECT_EQ(usageState, 1);

    draft->setUsage({u"site"_qs, u"shop"_qs});
    tester.pump();
    EXPECT_EQ(draftJsonOf(value(u"usage"_qs)), u"[\"site\",\"shop\"]");
    const int usageAfterChange = usage;
    // The repeated usage is paired with a change of the saving flag, so the draft does publish
    // here. The usage still must not notify, because its content is equal.
    draft->setUsage({u"site"_qs, u"shop"_qs});
    draft->setSaving(true);
    tester.pump();
    EXPECT_EQ(usage, usageAfterChange) << "the same usage list again";
    EXPECT_EQ(draftFieldOf(value(u"flags"_qs), u"saving"_qs), Value(true));

    draft->setField(u"colors.0.light"_qs, u"#FF000000"_qs);
    tester.pump();
    // Four frames with changes have passed, among them new usage, saving and a colour, but none
    // touched the name.
    EXPECT_EQ(name, 0) << "the name did not change";
    // One publication at least for each of the four frames drawn since counting began. It is a
    // lower bound, because two changes before one frame may be published together or apart.
    EXPECT_GE(colors, 4) << "every publication is a new list";
    EXPECT_EQ(draftFieldOf(draftEntryOf(value(u"colors"_qs), 0), u"light"_qs),
              Value(u"#FF000000"_qs));
    // The blanks stay in the published name; trimming it here would change the text under the
    // user's cursor.
    draft->setField(u"name"_qs, u" New "_qs);
    tester.pump();
    EXPECT_EQ(value(u"name"_qs), Value(u" New "_qs)) << "as typed";
    EXPECT_EQ(name, 1);
}

TEST_F(BrandKitDraftDataTest, WithoutADraftFallbacksShowUntilTheElementIsRebuilt)
{
    // Keeps the seeded draft for later, as the fixture's pointer is about to be cleared and the
    // element is first shown without any.
    const std::shared_ptr<BrandKitDraft> later = draft;
    later->seedFrom(smallKit(), u"bk_1"_qs);
    draft = nullptr;
    showElement();
    EXPECT_EQ(shownTexts(), QStringList{u"waiting loading"_qs});
    EXPECT_EQ(value(u"name"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"loading"_qs), Value(true));
    EXPECT_EQ(draftJsonOf(value(u"colors"_qs)), u"[]");
    EXPECT_EQ(draftJsonOf(value(u"spacing"_qs)), u"[]");
    const Value breakpoints = value(u"breakpoints"_qs);
    // With no draft to ask, the medium class still has a row, but with neutral numbers: width 0.0
    // and factor 1.0, which scales nothing.
    EXPECT_EQ(draftJsonOf(draftFieldOf(draftEntryOf(breakpoints, 1), u"width"_qs)) + u' ' +
                  draftJsonOf(draftFieldOf(draftEntryOf(breakpoints, 1), u"factor"_qs)),
              u"0.0 1.0");

    // The edit screen sets its draft; the element follows at its next rebuild.
    draft = later;
    // Needed because exchanging the fixture's pointer notifies nobody. The element asks its source
    // again when it is rebuilt, and only then starts to listen to the draft it gets.
    rebuildElement();
    EXPECT_EQ(shownTexts(), QStringList{u"ready Acme"_qs});
    EXPECT_EQ(value(u"name"_qs), Value(u"Acme"_qs));
    EXPECT_EQ(draftJsonOf(draftFieldOf(draftEntryOf(value(u"colors"_qs), 0), u"token"_qs)),
              u"\"primary\"");
    draft->setField(u"name"_qs, u"Acme 2"_qs);
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"ready Acme 2"_qs}) << "it listens now";

    // Another draft: the old one is let go.
    const std::shared_ptr<BrandKitDraft> first = draft;
    draft = std::make_shared<BrandKitDraft>();
    // The new draft is not seeded, so following it means going back to the loading slot and an
    // empty name, not keeping Acme 2 on screen.
    rebuildElement();
    EXPECT_FALSE(first->hasListeners());
    EXPECT_EQ(shownTexts(), QStringList{u"waiting loading"_qs});
    EXPECT_EQ(value(u"name"_qs), Value(u""_qs));

    // Gone from the document: nothing listens any more.
    show(u"Text 'elsewhere'\n"_qs);
    // The fixture still owns the draft, so a listener left behind would show here.
    EXPECT_FALSE(draft->hasListeners());
}

TEST_F(BrandKitDraftDataTest, TheRegisteredElementShowsTheEnginesCurrentDraft)
{
    // This builder comes without a source of the test's own; the draft for it is the one named by
    // setCurrentDraft, which is why that is called before the element is shown.
    registerBuilder(brandKitDraftDataBuilder());
    draft->seedFrom(smallKit(), u"bk_1"_qs);
    setCurrentDraft(draft);
    showElement();
    EXPECT_EQ(shownTexts(), QStringList{u"ready Acme"_qs});
    // Takes the draft back out, so that it does not stay the current one after this test.
    setCurrentDraft(nullptr);
}

} // namespace
} // namespace quorl::testing
