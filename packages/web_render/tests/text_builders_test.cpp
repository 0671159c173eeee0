/*
 * Compares what the text builders produce, as whole strings, with what the page should carry. The
 * fixture tests build a node tree from markup and dump it, so tag, style order, text and bindings
 * are checked in one comparison. The later tests need no fixture: they call the Material text
 * helpers on nodes from a local arena, and the function that turns an action text into an onclick
 * script.
 */
#include "web_render/action_script.h"
#include "web_render/material_text.h"
#include "web_render/text_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using TextBuildersTest = BuilderTest;

// A markup source and the dump it must give. The name is printed when the two differ.
struct TextCase {
    const char* name;
    const char16_t* markup;
    const char16_t* dump;
};

// Clamping depends on overflow being clip or ellipsis: maxLines alone, or together with fade,
// writes nothing. Without maxLines the text is held to one line by nowrap; with it the line-clamp
// group of properties is written. The count is cut to a whole number, 2.7 becoming 2, and is held
// at 1000000 for a value such as 1e300.
TEST_F(TextBuildersTest, TextStylesTextAndClamping)
{
    // Setting a style again replaces its value but keeps its place: text-align is first set to
    // center on the element, then to right in the style block after fontSize, and still comes
    // before font-size. For the same reason nowrap stands where pre-line was. A stroke takes the
    // text colour when one is set, otherwise currentColor, and a width of 0 writes neither
    // property. A font size holding a semicolon is dropped whole, since it would start a second
    // declaration.
    const TextCase cases[] = {
        {"noText", u"Text", u"span text=\"\"\n"},
        {"styled", u"Text 'Hello'\n  #style fontSize:20 color:0xFF2196F3 fontWeight:bold",
         u"span {font-size: 20px; color: #2196f3; font-weight: 700} text=\"Hello\"\n"},
        {"lineBreak", u"Text 'Line 1\\nLine 2'",
         u"span {white-space: pre-line} text=\"Line 1\nLine 2\"\n"},
        {"ellipsisOneLine", u"Text 'x' overflow:ellipsis",
         u"span {overflow: hidden; text-overflow: ellipsis; display: block; white-space: nowrap} "
         u"text=\"x\"\n"},
        {"clipThreeLines", u"Text 'x' overflow:clip maxLines:3",
         u"span {overflow: hidden; display: -webkit-box; -webkit-line-clamp: 3; "
         u"-webkit-box-orient: vertical} text=\"x\"\n"},
        {"fractionalLines", u"Text 'x' overflow:ellipsis maxLines:2.7",
         u"span {overflow: hidden; text-overflow: ellipsis; display: -webkit-box; "
         u"-webkit-line-clamp: 2; -webkit-box-orient: vertical} text=\"x\"\n"},
        {"hugeLines", u"Text 'x' overflow:clip maxLines:1e300",
         u"span {overflow: hidden; display: -webkit-box; -webkit-line-clamp: 1000000; "
         u"-webkit-box-orient: vertical} text=\"x\"\n"},
        {"linesWithoutOverflow", u"Text 'x' maxLines:2", u"span text=\"x\"\n"},
        {"fadeOverflow", u"Text 'x' overflow:fade maxLines:2", u"span text=\"x\"\n"},
        {"pre-lineReplacedByNowrap", u"Text 'a\\nb' overflow:clip",
         u"span {white-space: nowrap; overflow: hidden; display: block} text=\"a\nb\"\n"},
        {"noStroke", u"Text 'x'\n  #style strokeWidth:0", u"span text=\"x\"\n"},
        {"strokeCurrentColor", u"Text 'x'\n  #style strokeWidth:2",
         u"span {-webkit-text-stroke-width: 2px; -webkit-text-stroke-color: currentColor} "
         u"text=\"x\"\n"},
        {"strokeTakesTextColour", u"Text 'x'\n  #style color:'#ff0000' strokeWidth:1.5",
         u"span {color: #ff0000; -webkit-text-stroke-width: 1.5px; -webkit-text-stroke-color: "
         u"#ff0000} text=\"x\"\n"},
        {"families",
         u"Text 'x'\n  #style fontFamily:Inter\n    #fontFamilyFallback Roboto monospace",
         u"span {font-family: 'Inter', 'Roboto', monospace, sans-serif} text=\"x\"\n"},
        {"sizes", u"Text 'x'\n  #style height:1.5 letterSpacing:0.5 fontSize:'1.2rem'",
         u"span {font-size: 1.2rem; line-height: 1.5; letter-spacing: 0.5px} text=\"x\"\n"},
        {"unsafeSizeText", u"Text 'x'\n  #style fontSize:'1px;color:red'", u"span text=\"x\"\n"},
        {"ignoredWords", u"Text 'x'\n  #style textTransform:capitalize decoration:none",
         u"span text=\"x\"\n"},
        {"wordsWritten",
         u"Text 'x'\n  #style textTransform:uppercase decoration:lineThrough "
         u"fontStyle:italic",
         u"span {text-transform: uppercase; font-style: italic; text-decoration: line-through} "
         u"text=\"x\"\n"},
        {"alignReplacedInPlace", u"Text 'x' textAlign:center\n  #style fontSize:12 textAlign:right",
         u"span {text-align: right; font-size: 12px} text=\"x\"\n"},
        {"weightWord", u"Text 'x'\n  #style fontWeight:w600",
         u"span {font-weight: 600} text=\"x\"\n"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each row that differs.
    for (const TextCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup))),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
}

TEST_F(TextBuildersTest, TextFollowsVariablesAndReactiveExpressions)
{
    // A variable's text keeps its line breaks without "pre-line": the browser writes it again.
    EXPECT_EQ(dump(build(u"@t:'a\\nb'\nText $t"_qs)), u"span text=\"a\nb\" bind(text )\n"_qs);
    // A reactive expression is printed at build time by the page emitter, not by the builder.
    EXPECT_EQ(dump(build(u"@n:2\nText {n * 2}"_qs)), u"span bind(text )\n"_qs);
    // With no variable in the expression the result is plain text, 1 + 2 giving 3, and no binding
    // is made.
    EXPECT_EQ(dump(build(u"Text {1 + 2}"_qs)), u"span text=\"3\"\n"_qs);
}

// A font size on the RichText itself leaves no trace on its div, whereas alignment and text
// transform are written. The children are handed in as ready nodes and keep their order.
TEST_F(TextBuildersTest, RichTextWritesOnlyAlignmentAndTransform)
{
    EXPECT_EQ(dump(buildMulti(u"RichText\n  #style fontSize:20"_qs, {})), u"div\n"_qs);
    EXPECT_EQ(dump(buildMulti(u"RichText textAlign:end\n  #style textTransform:lowercase"_qs,
                              {child(), child()})),
              u"div {text-align: end; text-transform: lowercase}\n  span\n  span\n"_qs);
}

// Each result is a CSS variable named after the role and the property, followed by the fallback
// that CSS uses when the page does not define that variable.
TEST(MaterialTextTest, RoleVariables)
{
    EXPECT_EQ(m3TextVar(u"bodyMedium"_qs, u"size"_qs), u"var(--text-bodyMedium-size, 14px)"_qs);
    EXPECT_EQ(m3TextVar(u"displayLarge"_qs, u"spacing"_qs),
              u"var(--text-displayLarge-spacing, -0.25px)"_qs);
    // A spacing of zero is still written with its unit, as 0px.
    EXPECT_EQ(m3TextVar(u"titleLarge"_qs, u"spacing"_qs),
              u"var(--text-titleLarge-spacing, 0px)"_qs);
    EXPECT_EQ(m3TextVar(u"labelSmall"_qs, u"weight"_qs), u"var(--text-labelSmall-weight, 500)"_qs);
    // Here nothing follows the comma. CSS accepts an empty fallback, so the text is still a valid
    // var().
    EXPECT_EQ(m3TextVar(u"bodyMedium"_qs, u"height"_qs), u"var(--text-bodyMedium-height, )"_qs);

    WebNodeArena nodes;
    WebNode* node = nodes.make(u"span"_qs);
    // Set before the role is applied, to show that applyM3Text leaves an existing font-size alone
    // and adds only the weight and spacing that are missing.
    node->styles.set(u"font-size"_qs, u"20px"_qs);
    applyM3Text(*node, u"labelLarge"_qs);
    EXPECT_EQ(dumpWebTree(*node),
              u"span {font-size: 20px; font-weight: var(--text-labelLarge-weight, 500); "
              u"letter-spacing: var(--text-labelLarge-spacing, 0.1px)}\n"_qs);
    // For this role name applyM3Text writes nothing, so the node ends with no styles.
    WebNode* other = nodes.make(u"span"_qs);
    applyM3Text(*other, u"subtitle1"_qs);
    EXPECT_TRUE(other->styles.empty());
}

// The prefix of the action picks the script. A navigate action sets the address with exactly one
// leading slash, and a quote in its path is removed. A form action goes to the form handler. Other
// texts are looked up by name and called only if something is registered there.
TEST(ActionScriptTest, OnclickOfActionTexts)
{
    // Backslashes and quotes in a name are escaped so that they stay inside the script's string
    // literal. In the last row the opening angle bracket becomes an escape because a literal
    // closing script tag would end a script element early, and the line break is escaped because a
    // quoted JavaScript string cannot span lines.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"navigate:/about", u"location.href=(window.QUORL_PREFIX||'')+'/about'"},
        {u"navigate:about", u"location.href=(window.QUORL_PREFIX||'')+'/about'"},
        {u"navigate:it's", u"location.href=(window.QUORL_PREFIX||'')+'/its'"},
        {u"navigate:/a\\b", u"location.href=(window.QUORL_PREFIX||'')+'/a\\\\b'"},
        {u"form:submit", u"R$form.act(this, 'form:submit')"},
        {u"save", u"var _a=window.R$act&&window.R$act['save'];if(_a)_a()"},
        {u"it's", u"var _a=window.R$act&&window.R$act['it\\'s'];if(_a)_a()"},
        {u"a\\b", u"var _a=window.R$act&&window.R$act['a\\\\b'];if(_a)_a()"},
        {u"</script>\n", u"var _a=window.R$act&&window.R$act['\\x3C/script>\\n'];if(_a)_a()"},
    };
    for (const auto& [action, onclick] : cases)
        EXPECT_EQ(stringActionOnclick(QString::fromUtf16(action)), QString::fromUtf16(onclick))
            << QString::fromUtf16(action).toStdString();
    // Paths the browser would read as another host are refused.
    for (const char16_t* action : {u"navigate://evil.example", u"navigate:/\\evil.example"})
        EXPECT_EQ(stringActionOnclick(QString::fromUtf16(action)), std::nullopt);
}

} // namespace
} // namespace quorl::testing
