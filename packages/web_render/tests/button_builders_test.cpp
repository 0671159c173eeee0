/*
 * Builds single buttons from markup and compares the resulting nodes with expected attribute and
 * style text. Each case goes through the fixture's build(), which parses the markup, finds the
 * builder by the element's name and hands it an optional hand-made child; dump() then turns the
 * node into the text that is matched. The cases follow three questions: what the press parameter
 * leaves on the node, which styles a variant or a style child changes, and what happens to the
 * tags of the content inside.
 */
#include "web_render/button_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using ButtonBuildersTest = BuilderTest;

// Order matters here, because the filled button's dump is compared as one string. The beveled case
// below spells the same run out, as there the radius is 0 instead of 999px.
const QString kBase = u"border: none; border-radius: 999px; padding: 8px 16px; font: inherit; "
                      u"display: inline-flex; align-items: center; justify-content: center; "
                      u"gap: 8px"_qs;
// Each value is a theme variable with a fixed fallback, such as 14px for the size. The run comes
// last in the filled button's dump, after the colours.
const QString kLabel = u"font-size: var(--text-labelLarge-size, 14px); font-weight: "
                       u"var(--text-labelLarge-weight, 500); letter-spacing: "
                       u"var(--text-labelLarge-spacing, 0.1px)"_qs;

TEST_F(ButtonBuildersTest, ActionsAreWiredByTheirForm)
{
    // `attributes` includes both brackets, so a match covers the full attribute list and an extra
    // attribute fails the case.
    struct ActionCase {
        const char* name;
        const char16_t* markup;
        const char16_t* attributes;
        std::size_t bindings;
    };
    // {'sa' + 've'} works out to the text save and gives the same onclick as onTap:save. {a} also
    // works out to an empty text, yet it is not disabled like the literal '': it reads a variable
    // and keeps one binding.
    const ActionCase cases[] = {
        {"navigate", u"TextButton onPressed:'navigate:/about'",
         u"[class=rbtn; onclick=location.href=(window.QUORL_PREFIX||'')+'/about']", 0},
        {"form", u"TextButton onPressed:'form:submit'",
         u"[class=rbtn; onclick=R$form.act(this, 'form:submit'); type=button]", 0},
        {"pageAction", u"TextButton onTap:save",
         u"[class=rbtn; onclick=var _a=window.R$act&&window.R$act['save'];if(_a)_a()]", 0},
        {"expressionWithText", u"TextButton onPressed:{'sa' + 've'}",
         u"[class=rbtn; onclick=var _a=window.R$act&&window.R$act['save'];if(_a)_a()]", 0},
        {"expressionWithoutText", u"@a:''\nTextButton onPressed:{a}", u"[class=rbtn; type=button]",
         1},
        {"callback", u"@n:0\nTextButton onPressed:() {n = n + 1}", u"[class=rbtn]", 1},
        {"emptyText", u"TextButton onPressed:''", u"[class=rbtn; disabled=disabled]", 0},
        {"none", u"TextButton", u"[class=rbtn; disabled=disabled]", 0},
        {"leavesTheSite", u"TextButton onPressed:'navigate://evil.example'",
         u"[class=rbtn; disabled=disabled]", 0},
    };
    for (const ActionCase& testCase : cases) {
        WebNode* node = build(QString::fromUtf16(testCase.markup));
        // A null node ends the whole test here, since the lines below dereference it; the EXPECT
        // checks let the remaining cases run.
        ASSERT_NE(node, nullptr) << testCase.name;
        const QString line = dump(node);
        EXPECT_TRUE(line.contains(QString::fromUtf16(testCase.attributes)))
            << testCase.name << ": " << line.toStdString();
        EXPECT_EQ(node->bindings.size(), testCase.bindings) << testCase.name;
    }
}

TEST_F(ButtonBuildersTest, VariantsAndStyles)
{
    // The action is looked up in window.R$act at click time, and the click does nothing when the
    // table or the name is absent.
    EXPECT_EQ(dump(build(u"FilledButton onPressed:save"_qs, child())),
              u"button [class=rbtn; onclick=var _a=window.R$act&&window.R$act['save'];if(_a)_a()] "
              u"{"_qs +
                  kBase +
                  u"; background: var(--primary, #6750a4); color: var(--onPrimary, #ffffff); "_qs +
                  kLabel + u"}\n  span\n"_qs);
    // mini:true takes the floating button from 56px to 40px. The beveled shape sets the radius to
    // 0 and cuts 10px corners with clip-path, while the other base declarations keep their place.
    const std::pair<const char16_t*, const char16_t*> styleCases[] = {
        {u"FloatingActionButton onPressed:save", u"border-radius: 50%; padding: 0; font: inherit"},
        {u"FloatingActionButton onPressed:save",
         u"width: 56px; height: 56px; box-shadow: 0 6px 12px rgba(0,0,0,0.2)"},
        {u"FloatingActionButton onPressed:save mini:true elevation:2",
         u"width: 40px; height: 40px"},
        {u"IconButton onPressed:save color:red", u"background: red"},
        {u"IconButton onPressed:save color:red", u"color: red"},
        {u"TextButton onPressed:save\n  #style\n    #shape beveled",
         u"border-radius: 0; padding: 8px 16px; font: inherit; display: inline-flex; align-items: "
         u"center; justify-content: center; gap: 8px; background: transparent; color: "
         u"var(--primary, #6750a4); clip-path: polygon(10px 0, calc(100% - 10px) 0, 100% 10px, "
         u"100% calc(100% - 10px), calc(100% - 10px) 100%, 10px 100%, 0 calc(100% - 10px), 0 "
         u"10px)"},
        {u"TextButton onPressed:save\n  #style\n    #shape stadium", u"border-radius: 999px"},
    };
    for (const auto& [markup, part] : styleCases) {
        // dump() takes a null node and returns "(no node)", so a builder that makes nothing fails
        // the match instead of crashing.
        const QString line = dump(build(QString::fromUtf16(markup)));
        EXPECT_TRUE(line.contains(QString::fromUtf16(part)))
            << QString::fromUtf16(markup).toStdString() << ": " << line.toStdString();
    }
}

TEST_F(ButtonBuildersTest, IconButtonShowsItsIconParameter)
{
    // No compiled child is passed, so the one child found below can come only from the icon
    // parameter.
    WebNode* node = build(u"IconButton icon:'refresh' tooltip:Refresh onPressed:save"_qs);
    EXPECT_EQ(node->attributes.value(u"aria-label"), u"Refresh"_qs);
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children[0]->attributes.value(u"data-icon"), u"refresh_baseline"_qs);
}

// A div inside a button is retagged as a span but keeps its flex display, since HTML allows no div
// in a button. A node with tagPinned keeps its tag, even below a retagged parent.
TEST_F(ButtonBuildersTest, FlexBoxesInsideAButtonBecomeSpans)
{
    WebNode* row = m_nodes.make(u"div"_qs);
    row->styles.set(u"display"_qs, u"flex"_qs);
    WebNode* pinned = m_nodes.make(u"section"_qs);
    pinned->tagPinned = true;
    row->children = {child(), pinned};
    WebNode* node = build(u"ElevatedButton onPressed:save"_qs, row);
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children[0]->tag, u"span"_qs);
    EXPECT_EQ(node->children[0]->styles.value(u"display"), u"flex"_qs);
    EXPECT_EQ(node->children[0]->children[1]->tag, u"section"_qs);
}

// Unlike a TextButton without an action, these get no disabled attribute when the markup names no
// handler.
TEST_F(ButtonBuildersTest, CupertinoButtonsAreTapDivs)
{
    EXPECT_EQ(dump(build(u"CupertinoButton variant:filled"_qs)),
              u"div [class=rtap] {display: inline-flex; align-items: center; justify-content: "
              u"center; padding: 8px 16px; border-radius: 8px; font-size: 17px; background: "
              u"#007aff; color: #ffffff}\n"_qs);
    EXPECT_EQ(
        dump(build(u"CupertinoDialogAction isDestructiveAction:true isDefaultAction:true"_qs)),
        u"div [class=rtap] {display: flex; align-items: center; justify-content: center; "
        u"min-height: 44px; padding: 0 12px; font-size: 17px; color: #ff3b30; font-weight: "
        u"600}\n"_qs);
}

} // namespace
} // namespace quorl::testing
