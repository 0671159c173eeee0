/*
 * Runs Markdown markup through MarkdownWebBuilder and compares the resulting node tree as text.
 * The fixture's built() parses, builds and dumps in one step, and keeps the last root for checks
 * that need the nodes themselves. Tests that depend on highlighting or asset files first install
 * hooks through a scope object, which has to stay alive during the builds. The last test checks
 * the colour helpers without building a tree.
 */
#include "web_render/markdown_builder.h"

#include "web_render/code_highlight.h"
#include "web_render/web_asset_hooks.h"
#include "web_render/web_node.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class MarkdownBuilderTest : public WebTest {
protected:
    // The tree of the first top-level element of the markup, built by the Markdown builder.
    QString built(const QString& markup)
    {
        // Each call parses new markup and replaces m_last, so anything read from the previous tree
        // must be read before the next call.
        parse(markup);
        const MarkdownWebBuilder builder(u"Markdown"_qs);
        m_last = builder.build(m_nodes, *top(), nullptr);
        const QString tree = dumpWebTree(*m_last);
        // A trace local to this function would end on return. Storing it in the fixture keeps it
        // active for the checks the test makes afterwards.
        m_traces.push_back(
            std::make_unique<::testing::ScopedTrace>(__FILE__, __LINE__, tree.toStdString()));
        return tree;
    }

    WebNode* m_last = nullptr;
    // Every built tree is shown with a failure of the test that built it.
    std::vector<std::unique_ptr<::testing::ScopedTrace>> m_traces;
};

// The look is the page's (markdown_look.h): a node carries only what differs from it, and a
// block's leading plain run is its own text.
TEST_F(MarkdownBuilderTest, ListsSplitByKindAndTaskBoxesAreNamedByTheirText)
{
    // The doubled backslash leaves \n for the markup parser, which turns it into a line break.
    // Changing from bullets to numbers and back starts a new list each time, giving three. The
    // item indented by four spaces is not nested: it gets a 32px margin and shares its list with
    // the task items. The bold text in the first task is flattened to "Ship it" for the label of
    // the box.
    const QString tree = built(u"Markdown '- a\\n- b\\n1. c\\n2. d\\n    - deep\\n"
                               u"- [x] Ship **it**\\n- [ ] later'"_qs);
    EXPECT_EQ(tree,
              u"div [class=quorl-md]\n"
              u"  ul\n    li text=\"a\"\n    li text=\"b\"\n"
              u"  ol\n    li text=\"c\"\n    li text=\"d\"\n"
              u"  ul\n    li {margin-left: 32px} text=\"deep\"\n"
              u"    li {list-style: none}\n"
              u"      input [type=checkbox; disabled=disabled; checked=checked; aria-label=Ship "
              u"it] {margin-right: 6px}\n"
              u"      span text=\"Ship \"\n      strong text=\"it\"\n"
              u"    li {list-style: none}\n"
              u"      input [type=checkbox; disabled=disabled; aria-label=later] "
              u"{margin-right: 6px}\n"
              u"      span text=\"later\"\n"_qs)
        << "a box comes before the item's text, so the text stays a span after it";
}

TEST_F(MarkdownBuilderTest, HeadingsTablesAndSpans)
{
    // The separator row sets the alignment of each column: centre and right print a style on both
    // th and td, while left and unset print nothing. The last paragraph starts with a strong
    // element, so it has no leading plain run and each space between the marks becomes a span.
    const QString tree =
        built(u"Markdown '###### Hello, World!\\n## ?!\\n| a | b | c | d |\\n|:--|:-:|--:|---|\\n"
              u"| 1 | 2 | 3 | 4 |\\n**a** *b* ***c*** `d` [e](f)' linkColor:#ff0000"_qs);
    EXPECT_EQ(tree, u"div [class=quorl-md]\n"
                    u"  h6 [id=hello-world] text=\"Hello, World!\"\n"
                    u"  h2 text=\"?!\"\n"
                    u"  div {overflow-x: auto}\n    table\n      thead\n        tr\n"
                    u"          th text=\"a\"\n          th {text-align: center} text=\"b\"\n"
                    u"          th {text-align: right} text=\"c\"\n          th text=\"d\"\n"
                    u"      tbody\n        tr\n"
                    u"          td text=\"1\"\n          td {text-align: center} text=\"2\"\n"
                    u"          td {text-align: right} text=\"3\"\n          td text=\"4\"\n"
                    u"  p\n    strong text=\"a\"\n    span text=\" \"\n    em text=\"b\"\n"
                    u"    span text=\" \"\n    strong\n      em text=\"c\"\n    span text=\" \"\n"
                    u"    code text=\"d\"\n    span text=\" \"\n"
                    u"    a [href=f] {color: #ff0000} text=\"e\"\n"_qs)
        << "a heading without letters has no id; a column without alignment is left";
}

TEST_F(MarkdownBuilderTest, CodeBlocksAreColouredAndGetToolbars)
{
    WebAssetHooks hooks;
    // The stand-alone colours are given as dark background, dark text, light background and light
    // text, and each token also puts dark before light. CSS light-dark() takes the light colour
    // first, so the expected strings show the pairs swapped. The second token has no colours and
    // prints as a plain span.
    hooks.highlighter = [](const QString& language,
                           const QString& code) -> std::optional<WebHighlightedCode> {
        if (language.toLower() != u"quorl")
            return std::nullopt;
        return WebHighlightedCode{0xFF1E1E1E,
                                  0xFFD4D4D4,
                                  0xFFF6F6F8,
                                  0xFF1F1F1F,
                                  {{code, 0xFF569CD6, 0xFF0451A5}, {u"!"_qs, {}, {}}}};
    };
    hooks.codeLocale = u"ru-RU"_qs;
    // The hooks are moved into the scope, so the local variable must not be used after this line.
    const WebAssetHooksScope scope(std::move(hooks));

    const QString tree = built(u"Markdown '```QUORL live\\nText\\n```\\n```js live\\nx\\n```'"_qs);
    // padding-top comes after the padding shorthand and therefore wins, leaving 40px at the top
    // and 12px at the bottom.
    EXPECT_TRUE(
        tree.contains(u"    pre [id=_rcode0p] {background: light-dark(#f6f6f8, #1e1e1e); color: "
                      u"light-dark(#1f1f1f, #d4d4d4); padding: 12px 14px; margin: 0; padding-top: "
                      u"40px; cursor: text}\n"));
    EXPECT_TRUE(tree.contains(u"span {color: light-dark(#0451a5, #569cd6)} text=\"Text\"\n"
                              u"        span text=\"!\"\n"));
    // The button text is Russian because codeLocale was set to ru-RU above.
    EXPECT_TRUE(tree.contains(u"button [type=button; id=_rcode0r] {") &&
                tree.contains(u"text=\"▶ Запустить\""));
    EXPECT_TRUE(tree.contains(u"iframe [id=_rcode0f; sandbox=allow-scripts; title=Результат]"));
    EXPECT_TRUE(tree.contains(u"\n  pre\n    code [class=language-js] text=\"x\"\n"))
        << "a js block without copyable stays plain";
    EXPECT_TRUE(tree.contains(u"textarea [id=_rcode0t;"));
    EXPECT_TRUE(tree.contains(u"background: light-dark(#f6f6f8, #1e1e1e); padding: 12px 14px; "
                              u"border-radius: 8px}\n"))
        << "the live editor takes the block's own colours and padding, and the plain look's "
           "corners";
    // The js block gets no controls and so uses up no number.
    EXPECT_FALSE(tree.contains(u"_rcode1"));
    // The flag is true for a live block. This has to be checked before the next build, which
    // replaces m_last.
    EXPECT_EQ(WebCode::blocksOf(*m_last), (std::vector<WebCodeBlock>{{u"_rcode0"_qs, true}}));

    // Numbering goes on from the previous build, so these blocks are _rcode1 and _rcode2. Both get
    // an id, even the fence without a language, but neither gets a run button.
    const QString copyable = built(u"Markdown '```js\\nx\\n```\\n```\\ny\\n```' copyable:true"_qs);
    EXPECT_TRUE(copyable.contains(u"code [class=language-js; id=_rcode1c] text=\"x\""));
    EXPECT_FALSE(copyable.contains(u"_rcode1r"));
    EXPECT_EQ(WebCode::blocksOf(*m_last),
              (std::vector<WebCodeBlock>{{u"_rcode1"_qs, false}, {u"_rcode2"_qs, false}}));
}

TEST_F(MarkdownBuilderTest, TextComesFromTheFileOnlyWhenNoneIsGiven)
{
    WebAssetHooks hooks;
    // The hook knows a single path and answers nullopt for others, which stands for a file that
    // cannot be read.
    hooks.readAssetText = [](const QString& path) -> std::optional<QString> {
        return path == u"docs/a.md" ? std::optional<QString>(u"file"_qs) : std::nullopt;
    };
    const WebAssetHooksScope scope(std::move(hooks));
    EXPECT_TRUE(built(u"Markdown 'given' src:'docs/a.md'"_qs).contains(u"text=\"given\""));
    EXPECT_TRUE(built(u"Markdown '' src:'docs/a.md'"_qs).contains(u"text=\"file\""));
    // Without a readable file the builder still returns its wrapper, with no children and no
    // error.
    EXPECT_EQ(built(u"Markdown src:'docs/../x.md'"_qs), u"div [class=quorl-md]\n");
}

TEST_F(MarkdownBuilderTest, BaseStyleOfTheText)
{
    // A numeric fontSize gets px, while height stays a bare multiplier of the font size. linkColor
    // also colours the bar of a quote.
    EXPECT_EQ(
        built(u"Markdown '> q' linkColor:#00ff00\n  #style fontSize:15 color:#112233 height:1.5 "
              u"fontFamily:Inter"_qs),
        u"div [class=quorl-md] {font-size: 15px; color: #112233; line-height: 1.5; "
        u"font-family: 'Inter', sans-serif}\n"
        u"  blockquote {border-left-color: #00ff00} text=\"q\"\n"_qs);
    // A size given as text keeps its own unit. The closing brace right after it shows that the
    // height given as text was left out.
    EXPECT_TRUE(built(u"Markdown 'x'\n  #style fontSize:'1.2rem' height:'2'"_qs)
                    .startsWith(u"div [class=quorl-md] {font-size: 1.2rem}\n"));
}

TEST_F(MarkdownBuilderTest, BadInputGivesPlainBlocks)
{
    // Seven number signs are no heading; an unclosed fence runs to the end; a very long line
    // stays one paragraph.
    const QString tree = built(u"Markdown '####### seven\\n\\n```quorl live\\nText'"_qs);
    EXPECT_FALSE(tree.contains(u"h7"));
    // Children of the root are indented by two spaces, so this rules out a heading of any level at
    // the top.
    EXPECT_FALSE(tree.contains(u"  h"));
    EXPECT_TRUE(tree.contains(u"text=\"####### seven\""_qs)) << tree.toStdString();
    EXPECT_TRUE(tree.contains(u"pre"_qs));
    const QString longLine(200000, u'x');
    const QString big = built(u"Markdown '"_qs + longLine + u"'"_qs);
    // The count covers paragraphs directly under the root, so a line of 200000 characters must not
    // be split.
    EXPECT_EQ(big.count(u"\n  p "), 1);
}

TEST(WebCodeTest, ColourTexts)
{
    // css() drops the alpha byte, so 0x80123456 gives #123456, and it pads with zeros to six
    // digits.
    EXPECT_EQ(WebCode::css(0x80123456), u"#123456");
    EXPECT_EQ(WebCode::css(0xFF000001), u"#000001");
    // The arguments are dark, then light. Equal colours, or a missing light one, collapse to a
    // single value.
    EXPECT_EQ(WebCode::themed(0xFF569CD6, 0xFF0451A5), u"light-dark(#0451a5, #569cd6)");
    EXPECT_EQ(WebCode::themed(0xFF569CD6, 0xFF569CD6), u"#569cd6");
    EXPECT_EQ(WebCode::themed(0xFF569CD6, std::nullopt), u"#569cd6");
}

} // namespace
} // namespace quorl::testing
