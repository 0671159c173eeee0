/*
 * Pins down, as whole strings, the HTML and CSS written for small trees of WebNode, after testing
 * the class names, the address filter and the escaping on their own. A fixture test builds a tree
 * with node(), sets styles, attributes and bindings on it and passes the root to emitPage(), which
 * settles the style classes first and writes the elements second, both on one style sheet text.
 * The comparisons are exact, so attribute order and line breaks between blocks count as part of
 * the result.
 */
#include "web_render/html_emitter.h"

#include "web_render/css_class_names.h"
#include "web_render/html_text.h"
#include "web_render/web_node.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(StyleClassNamesTest, RunsThroughLongerTailsAndSkipsReservedNames)
{
    StyleClassNames names;
    QStringList first;
    for (int i = 0; i < 30; ++i)
        first.append(names.next());
    EXPECT_EQ(first.at(0), u"ra");
    EXPECT_EQ(first.at(25), u"rz");
    EXPECT_EQ(first.at(26), u"raa");
    EXPECT_EQ(first.at(27), u"rab");

    StyleClassNames more;
    QString previous;
    bool sawTao = false;
    // The bound is 26 + 676 + 17576 = 18278 calls, the number of tails with one to three letters.
    // The four names refused below have three-letter tails, so a shorter run could stop before
    // reaching them.
    for (int i = 0; i < 26 + 26 * 26 + 26 * 26 * 26; ++i) {
        const QString name = more.next();
        EXPECT_NE(name, u"rtap");
        EXPECT_NE(name, u"rctl");
        EXPECT_NE(name, u"rink");
        EXPECT_NE(name, u"rbtn");
        // The name after rtao is rtaq: a reserved name is passed over and the count goes on.
        // sawTao proves that this branch ran.
        if (previous == u"rtao") {
            EXPECT_EQ(name, u"rtaq");
            sawTao = true;
        }
        previous = name;
    }
    EXPECT_TRUE(sawTao);
}

TEST(SafeUrlTest, ScriptAndNonImageDataAddressesBecomeBlank)
{
    // The scheme is judged without regard to case, leading blanks or a tab inside it, since
    // browsers drop those too. A colon after a slash, question mark or hash belongs to no scheme,
    // so /a:b passes. An accepted address comes back exactly as given, capitals included.
    const struct {
        const char16_t* url;
        const char16_t* expected;
    } cases[] = {
        {u"JavaScript:alert(1)", u"about:blank"},
        {u" javascript:alert(1)", u"about:blank"},
        {u"java\tscript:alert(1)", u"about:blank"},
        {u"vbscript:msgbox", u"about:blank"},
        {u"data:image/png;base64,AAAA", u"data:image/png;base64,AAAA"},
        {u"DATA:IMAGE/svg+xml,x", u"DATA:IMAGE/svg+xml,x"},
        {u"data:text/html,<script>x</script>", u"about:blank"},
        {u"/a:b", u"/a:b"},
        {u"?x=a:b", u"?x=a:b"},
        {u"#a:b", u"#a:b"},
        {u":x", u":x"},
        {u"https://example.com/a", u"https://example.com/a"},
        {u"mailto:a@b.c", u"mailto:a@b.c"},
        {u"page", u"page"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(safeUrl(QString::fromUtf16(row.url)), QString::fromUtf16(row.expected))
            << QString::fromUtf16(row.url).toStdString();
}

TEST(HtmlTextTest, EscapesPerContext)
{
    EXPECT_EQ(escapeHtmlText(u"a < b & c > \"d\""), u"a &lt; b &amp; c &gt; \"d\"");
    EXPECT_EQ(escapeHtmlAttribute(u"say \"hi\" & <go>"), u"say &quot;hi&quot; &amp; <go>");
    EXPECT_EQ(escapeHeadText(u"A & \"B\" <C>"), u"A &amp; &quot;B&quot; &lt;C&gt;");
    EXPECT_EQ(scriptSafeJson(u"{\"a\":\"</script><!--\"}"),
              u"{\"a\":\"\\u003c/script>\\u003c!--\"}");
}

class HtmlEmitterTest : public ::testing::Test {
protected:
    // The arena owns the nodes, so the raw pointers in a tree stay valid until the fixture is
    // destroyed.
    WebNode* node(const QString& tag, std::vector<WebNode*> children = {})
    {
        WebNode* made = m_nodes.make(tag);
        made->children = std::move(children);
        return made;
    }

    QString emitPage(WebNode* root)
    {
        // Classes have to be settled before emit(), because an element's class attribute depends
        // on whether another element in the tree has the same styles.
        HtmlEmitter emitter(m_nextId, nullptr);
        emitter.buildStyleClasses(*root, m_css);
        return emitter.emit(*root, m_css);
    }

    WebNodeArena m_nodes;
    std::int64_t m_nextId = 0;
    QString m_css;
};

// The first two nodes hold the same declarations set in opposite order and still share ra, which
// is added after the class a node already has. The span's style occurs once, so it stays inline
// instead of costing a rule.
TEST_F(HtmlEmitterTest, RepeatedStylesShareAClassAndSingleStylesStayInline)
{
    WebNode* a = node(u"div"_qs);
    a->styles.set(u"color"_qs, u"red"_qs);
    a->styles.set(u"padding"_qs, u"4px"_qs);
    WebNode* b = node(u"div"_qs);
    b->styles.set(u"padding"_qs, u"4px"_qs);
    b->styles.set(u"color"_qs, u"red"_qs);
    b->attributes.set(u"class"_qs, u"own"_qs);
    WebNode* c = node(u"p"_qs);
    c->styles.set(u"margin"_qs, u"0"_qs);
    WebNode* d = node(u"p"_qs);
    d->styles.set(u"margin"_qs, u"0"_qs);
    WebNode* once = node(u"span"_qs);
    once->styles.set(u"font-weight"_qs, u"700"_qs);
    once->text = u"x"_qs;
    const QString html = emitPage(node(u"main"_qs, {a, b, c, d, once}));
    EXPECT_EQ(m_css, u".ra { color: red; padding: 4px }\n.rb { margin: 0 }\n");
    EXPECT_EQ(html, u"<main><div class=\"ra\"></div><div class=\"own ra\"></div>"
                    "<p class=\"rb\"></p><p class=\"rb\"></p>"
                    "<span style=\"font-weight: 700\">x</span></main>");
}

TEST_F(HtmlEmitterTest, MediaStylesForceAClassAndAnIdRule)
{
    // An inline width would beat the width in a media rule, so this style moves into a class
    // although just one element uses it. The element had no id; it gets number 0, written as r0,
    // for the media rule to select.
    WebNode* ruled = node(u"div"_qs);
    ruled->styles.set(u"width"_qs, u"50%"_qs);
    ruled->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"width"_qs, u"100%"_qs);
    const QString html = emitPage(ruled);
    EXPECT_EQ(html, u"<div id=\"r0\" class=\"ra\"></div>");
    EXPECT_EQ(m_css, u".ra { width: 50% }\n");
    EXPECT_EQ(ruled->rid, 0);
}

TEST_F(HtmlEmitterTest, AnAnchorIdStaysTheIdAndRulesSelectTheDataAttribute)
{
    WebNode* anchored = node(u"section"_qs);
    anchored->attributes.set(u"id"_qs, u"pricing"_qs);
    anchored->styles.set(u"width"_qs, u"50%"_qs);
    anchored->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"width"_qs, u"100%"_qs);
    // The anchor must survive for links to #pricing, so the number moves to a data attribute. An
    // attribute selector weighs no more than a class, unlike #r0, so at equal importance a rule
    // using it beats .ra only by standing later.
    const QString html = emitPage(anchored);
    EXPECT_EQ(html, u"<section id=\"pricing\" data-quorl-id=\"r0\" class=\"ra\"></section>");
    EXPECT_EQ(HtmlEmitter::nodeSelector(*anchored), u"[data-quorl-id=\"r0\"]");
}

TEST_F(HtmlEmitterTest, DisplayBindingKeepsInlineStylesAndHoistsRuledOnes)
{
    WebNode* toggled = node(u"div"_qs);
    toggled->rid = 7;
    toggled->styles.set(u"display"_qs, u"flex"_qs);
    toggled->styles.set(u"width"_qs, u"50%"_qs);
    Binding display;
    display.target = BindTarget::style;
    display.name = u"display"_qs;
    toggled->bindings.push_back(display);
    toggled->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"width"_qs, u"100%"_qs);
    WebNode* twin = node(u"div"_qs);
    twin->styles.set(u"display"_qs, u"flex"_qs);
    twin->styles.set(u"width"_qs, u"50%"_qs);
    // The bound display stays inline, while width, which a media rule also sets, moves to an id
    // rule so that the media rule can win. The twin has equal styles but gets no shared class: the
    // toggled node does not count as a second user.
    const QString html = emitPage(node(u"section"_qs, {toggled, twin}));
    EXPECT_EQ(html, u"<section>\n<div id=\"r7\" style=\"display: flex\"></div>\n"
                    "<div style=\"display: flex; width: 50%\"></div>\n</section>");
    EXPECT_EQ(m_css, u"#r7 { width: 50%; }\n");
}

TEST_F(HtmlEmitterTest, HoverBackgroundNeedsAnIdAndNeverPrintsItsAttribute)
{
    Binding hover;
    hover.target = BindTarget::style;
    hover.name = u"background"_qs;
    hover.state = u"hover"_qs;
    hover.placement = Placement::css;
    WebNode* withId = node(u"a"_qs);
    withId->rid = 3;
    withId->attributes.set(u"data-hover-bg"_qs, u"#eee"_qs);
    withId->bindings.push_back(hover);
    WebNode* withoutId = node(u"a"_qs);
    withoutId->attributes.set(u"data-hover-bg"_qs, u"#ddd"_qs);
    withoutId->bindings.push_back(hover);
    // A hover state cannot be written in a style attribute, so it needs a rule and thus an id to
    // select. Without a rid the second link gets no rule, and its attribute is dropped all the
    // same.
    const QString html = emitPage(node(u"div"_qs, {withId, withoutId}));
    EXPECT_EQ(m_css, u"#r3:hover { background: #eee; }\n");
    EXPECT_FALSE(html.contains(u"data-hover-bg"));
}

TEST_F(HtmlEmitterTest, ShapesOfElementsAndTheirContent)
{
    WebNode* image = node(u"img"_qs);
    image->attributes.set(u"src"_qs, u"javascript:alert(1)"_qs);
    image->attributes.set(u"alt"_qs, u"a \"quoted\" & <b>"_qs);
    WebNode* empty = node(u"div"_qs);
    WebNode* first = node(u"span"_qs);
    first->text = u"1 < 2"_qs;
    WebNode* second = node(u"span"_qs);
    second->text = u"b"_qs;
    WebNode* paragraph = node(u"p"_qs, {first, second});
    WebNode* preText = node(u"code"_qs);
    preText->text = u"x"_qs;
    WebNode* pre = node(u"pre"_qs, {preText});
    pre->text = u"line"_qs;
    WebNode* svg = node(u"span"_qs);
    svg->html = u"<svg viewBox=\"0 0 1 1\"><path d=\"M0 0\"/></svg>"_qs;
    const QString html = emitPage(node(u"div"_qs, {image, empty, paragraph, pre, svg}));
    // Running text (an image and a span among the children) is written as one run.
    EXPECT_EQ(html, u"<div><img src=\"about:blank\" alt=\"a &quot;quoted&quot; &amp; <b>\">"
                    "<div></div><p><span>1 &lt; 2</span><span>b</span></p>"
                    "<pre>line<code>x</code></pre>"
                    "<span><svg viewBox=\"0 0 1 1\"><path d=\"M0 0\"/></svg></span></div>");

    // Blocks go on lines of their own; a link before punctuation gains no blank ("journal .").
    WebNode* link = node(u"a"_qs);
    link->attributes.set(u"href"_qs, u"/blog/journal"_qs);
    link->text = u"journal"_qs;
    WebNode* stop = node(u"span"_qs);
    stop->text = u"."_qs;
    WebNode* sentence = node(u"p"_qs, {link, stop});
    EXPECT_EQ(emitPage(node(u"section"_qs, {node(u"h2"_qs), sentence})),
              u"<section>\n<h2></h2>\n<p><a href=\"/blog/journal\">journal</a><span>.</span></p>\n"
              "</section>");
}

TEST_F(HtmlEmitterTest, TextBindingsShowTheirBuildTimeText)
{
    Binding toVariable;
    toVariable.target = BindTarget::text;
    WebNode* bound = node(u"span"_qs);
    bound->text = u"<3"_qs;
    bound->html = u"<b>ignored</b>"_qs;
    bound->bindings.push_back(toVariable);
    // The node's own text wins over its html and is escaped, so the markup in html does not reach
    // the page.
    const QString html = emitPage(node(u"div"_qs, {bound}));
    EXPECT_EQ(html, u"<div><span>&lt;3</span></div>");

    Binding toExpression;
    toExpression.target = BindTarget::text;
    WebNode* frozen = node(u"span"_qs);
    frozen->bindings.push_back(toExpression);
    // This node has no text, so the function given to the emitter supplies it. Its result is
    // escaped like any other text: a&b becomes a&amp;b.
    HtmlEmitter emitter(m_nextId, [](const Binding&) { return std::optional<QString>(u"a&b"_qs); });
    EXPECT_EQ(emitter.emit(*frozen, m_css), u"<span>a&amp;b</span>");
}

} // namespace
} // namespace quorl
