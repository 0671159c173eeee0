/*
 * Checks the passes that rework a finished node tree before it becomes a page: choosing headings
 * and landmarks, turning navigation clicks into links, loading the first images eagerly and moving
 * scrolling to the document. Each test builds a small tree by hand, runs a pass on its root and
 * reads the tags, attributes and styles that the pass changed in place. inferSemanticTags also
 * returns the text of the main heading, or nullopt when the page has none. settleDocumentScroller
 * returns true when a scroller remains that it could not settle.
 */
#include "web_render/document_passes.h"

#include "web_render/web_node.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The arena makes the nodes and the trees link them by plain pointers, so a node may be used as
// long as the fixture lives and must not be deleted.
class DocumentPassesTest : public ::testing::Test {
protected:
    // Makes a span that has only a size and perhaps a weight, the styles that the heading rules
    // look at. An empty weight sets no style at all, which differs from setting a normal one.
    WebNode* text(const QString& content, const QString& size, const QString& weight = {})
    {
        WebNode* node = m_nodes.make(u"span"_qs);
        node->text = content;
        node->styles.set(u"font-size"_qs, size);
        if (!weight.isEmpty())
            node->styles.set(u"font-weight"_qs, weight);
        return node;
    }

    // A flex column is the kind of parent whose texts may become headings; the rows test below
    // shows a plain div with two texts giving none.
    WebNode* column(std::vector<WebNode*> children, const QString& tag = u"div"_qs)
    {
        WebNode* node = m_nodes.make(tag);
        node->styles.set(u"display"_qs, u"flex"_qs);
        node->styles.set(u"flex-direction"_qs, u"column"_qs);
        node->children = std::move(children);
        return node;
    }

    // The address mapping for tests that do not care about links: it returns each path as it came.
    static QString same(const QString& address) { return address; }

    WebNodeArena m_nodes;
};

TEST_F(DocumentPassesTest, HeadingsFromTextSizesAndWeights)
{
    // The same 24px text is tried with two weights: at 600 it becomes an h2, at 500 it stays a
    // span. The title has no weight and needs none at 32px.
    for (const auto& [weight, secondTag] :
         {std::pair{u"600"_qs, u"h2"_qs}, {u"500"_qs, u"span"_qs}}) {
        WebNode* title = text(u"Welcome"_qs, u"32px"_qs);
        WebNode* subtitle = text(u"Plans"_qs, u"24px"_qs, weight);
        // The subtitle stands first on purpose: the h1 goes to the larger text and not to the
        // earlier one.
        WebNode* root = column({subtitle, title});
        EXPECT_EQ(inferSemanticTags(*root, same), u"Welcome"_qs);
        EXPECT_EQ(title->tag, u"h1");
        EXPECT_EQ(subtitle->tag, secondTag);
        EXPECT_EQ(root->tag, u"main");
    }
    // At 17px even the largest text on the page is too small for a heading.
    WebNode* small = text(u"Fine print"_qs, u"17px"_qs);
    EXPECT_EQ(inferSemanticTags(*column({small}), same), std::nullopt);
    EXPECT_EQ(small->tag, u"span");

    // Digits only, icons, phrasing-only parents and pages with a heading give no candidates.
    WebNode* digits = text(u"2026"_qs, u"40px"_qs);
    WebNode* icon = text(u"home"_qs, u"40px"_qs);
    icon->attributes.set(u"data-icon"_qs, u"home"_qs);
    WebNode* inButton = text(u"Buy now"_qs, u"40px"_qs);
    WebNode* button = m_nodes.make(u"button"_qs);
    // A button may hold only phrasing content in HTML, so a heading inside it would be invalid,
    // however large its text.
    button->children = {inButton};
    EXPECT_EQ(inferSemanticTags(*column({digits, icon, button}), same), std::nullopt);
    EXPECT_EQ(inButton->tag, u"span");

    // With no text that stands out, the one that reads as the page's title names the page.
    WebNode* intro = text(u"Compare the plans"_qs, u"14px"_qs);
    WebNode* named = text(u"Plans"_qs, u"14px"_qs);
    // The title is given with spaces around it and still matches, so it is trimmed before the
    // comparison. Both texts are 14px, so size can't decide.
    EXPECT_EQ(inferSemanticTags(*column({intro, named}), same, u" Plans "_qs), u"Plans"_qs);
    EXPECT_EQ(named->tag, u"h1");
    EXPECT_EQ(intro->tag, u"span");
    WebNode* large = text(u"Welcome"_qs, u"32px"_qs);
    WebNode* alsoNamed = text(u"Plans"_qs, u"14px"_qs);
    // Size goes before the title: the 32px text wins although another text equals the title
    // exactly.
    EXPECT_EQ(inferSemanticTags(*column({large, alsoNamed}), same, u"Plans"_qs), u"Welcome"_qs);
    EXPECT_EQ(alsoNamed->tag, u"span");
}

// A page has one "h1" and a "main": headings that start lower start with one, later "h1"s
// become "h2"s, and headings already there keep the largest text from becoming more.
TEST_F(DocumentPassesTest, APageHasExactlyOneMainHeadingAndAMainLandmark)
{
    WebNode* section = m_nodes.make(u"h2"_qs);
    section->text = u"Features"_qs;
    WebNode* big = text(u"Big"_qs, u"40px"_qs);
    // The h2 comes before the 40px text. It is raised to h1, and the larger text stays a span.
    WebNode* root = column({section, big});
    EXPECT_EQ(inferSemanticTags(*root, same), u"Features"_qs);
    EXPECT_EQ(section->tag, u"h1");
    EXPECT_EQ(big->tag, u"span");
    EXPECT_EQ(root->tag, u"main");

    WebNode* laterSection = m_nodes.make(u"h3"_qs);
    WebNode* title = text(u"Welcome"_qs, u"32px"_qs);
    WebNode* header = m_nodes.make(u"header"_qs);
    // The order is turned round here: the large text comes before the h3. The text becomes the h1
    // and the h3 keeps its level.
    WebNode* withHeader = column({header, title, laterSection});
    EXPECT_EQ(inferSemanticTags(*withHeader, same), u"Welcome"_qs);
    EXPECT_EQ(title->tag, u"h1");
    EXPECT_EQ(laterSection->tag, u"h3");
    // Other landmarks stand inside the page's main landmark.
    EXPECT_EQ(withHeader->tag, u"main");

    WebNode* first = m_nodes.make(u"h1"_qs);
    first->text = u"One"_qs;
    WebNode* second = m_nodes.make(u"h1"_qs);
    WebNode* pinned = m_nodes.make(u"h1"_qs);
    // A pinned tag is left alone, so this h1 remains one even though an unpinned second h1 is
    // lowered to h2.
    pinned->tagPinned = true;
    WebNode* hosted = m_nodes.make(u"div"_qs);
    WebNode* main = m_nodes.make(u"main"_qs);
    // The tree already holds a main element, so the root must stay a div: a page has one main
    // landmark.
    hosted->children = {main, first, second, pinned};
    EXPECT_EQ(inferSemanticTags(*hosted, same), u"One"_qs);
    EXPECT_EQ(first->tag, u"h1");
    EXPECT_EQ(second->tag, u"h2");
    EXPECT_EQ(pinned->tag, u"h1");
    EXPECT_EQ(hosted->tag, u"div");

    // A heading reads as all of its text, its emphasised runs too.
    WebNode* styled = m_nodes.make(u"h2"_qs);
    // The trailing space belongs to the result: the node's own text comes first and its child's
    // text is appended, giving "Release notes".
    styled->text = u"Release "_qs;
    WebNode* strong = m_nodes.make(u"strong"_qs);
    strong->text = u"notes"_qs;
    styled->children = {strong};
    EXPECT_EQ(inferSemanticTags(*column({styled}), same), u"Release notes"_qs);
    EXPECT_EQ(styled->tag, u"h1");
}

// A div without the column style may lay its children side by side, where two equal texts are no
// title. With one child left the direction no longer matters, and "One" becomes the heading.
TEST_F(DocumentPassesTest, RowsNeedASingleTextChild)
{
    WebNode* row = m_nodes.make(u"div"_qs);
    row->children = {text(u"One"_qs, u"30px"_qs), text(u"Two"_qs, u"30px"_qs)};
    EXPECT_EQ(inferSemanticTags(*row, same), std::nullopt);
    row->children.pop_back();
    EXPECT_EQ(inferSemanticTags(*row, same), u"One"_qs);
}

TEST_F(DocumentPassesTest, NavigationClicksBecomeLinksAndImagesGetAlt)
{
    WebNode* button = m_nodes.make(u"button"_qs);
    // Only this form with the prefix is turned into a link. The direct assignment below has no
    // prefix and stays a button.
    button->attributes.set(u"onclick"_qs, u"location.href=(window.QUORL_PREFIX||'')+'/about'"_qs);
    WebNode* direct = m_nodes.make(u"button"_qs);
    direct->attributes.set(u"onclick"_qs, u"location.href='/about'"_qs);
    WebNode* image = m_nodes.make(u"img"_qs);
    WebNode* root = m_nodes.make(u"section"_qs);
    root->children = {button, direct, image};
    (void)inferSemanticTags(*root, [](const QString& path) -> QString { return u"/ru"_qs + path; });
    // The mapping is given the bare path '/about' and its answer becomes the href. The onclick
    // must go, or a click would navigate twice over.
    EXPECT_EQ(button->tag, u"a");
    EXPECT_EQ(button->attributes.value(u"href"), u"/ru/about");
    EXPECT_FALSE(button->attributes.contains(u"onclick"));
    EXPECT_EQ(direct->tag, u"button");
    EXPECT_TRUE(image->attributes.contains(u"alt"));
    // The root is a section, which has a meaning of its own, and is not renamed to main.
    EXPECT_EQ(root->tag, u"section");
}

TEST_F(DocumentPassesTest, OnlyTheFirstThreeImagesLoadEagerly)
{
    WebNode* root = m_nodes.make(u"div"_qs);
    // Four images, so that both sides of the limit are seen: index 2 is the last to lose
    // `loading`, and index 3 is the first to keep it.
    for (int i = 0; i < 4; ++i) {
        WebNode* image = m_nodes.make(u"img"_qs);
        image->attributes.set(u"loading"_qs, u"lazy"_qs);
        root->children.push_back(image);
    }
    eagerFirstImages(*root);
    EXPECT_FALSE(root->children[2]->attributes.contains(u"loading"));
    EXPECT_TRUE(root->children[3]->attributes.contains(u"loading"));
}

// When the document scrolls in place of an inner box, the box gives up its own overflow and takes
// the full width. An absolute box beside it becomes fixed, since it would otherwise scroll away
// with the page.
TEST_F(DocumentPassesTest, TheSingleScrollerBecomesTheDocumentScroll)
{
    WebNode* scroller = m_nodes.make(u"div"_qs);
    scroller->styles.set(u"overflow-y"_qs, u"auto"_qs);
    WebNode* floating = m_nodes.make(u"div"_qs);
    floating->styles.set(u"position"_qs, u"absolute"_qs);
    WebNode* root = m_nodes.make(u"div"_qs);
    root->children = {scroller, floating};
    // False means that nothing is left to report: the one scroller was settled.
    EXPECT_FALSE(settleDocumentScroller(*root));
    EXPECT_FALSE(scroller->styles.contains(u"overflow-y"));
    EXPECT_EQ(scroller->styles.value(u"width"), u"100%");
    EXPECT_EQ(floating->styles.value(u"position"), u"fixed");

    // A fixed-height root scrolls nothing; a scroller inside a positioned box is reported.
    WebNode* inner = m_nodes.make(u"div"_qs);
    inner->styles.set(u"overflow"_qs, u"auto"_qs);
    WebNode* positioned = m_nodes.make(u"div"_qs);
    positioned->styles.set(u"position"_qs, u"absolute"_qs);
    positioned->children = {inner};
    WebNode* fixedHeight = m_nodes.make(u"div"_qs);
    fixedHeight->styles.set(u"height"_qs, u"100vh"_qs);
    fixedHeight->children = {positioned};
    // The inner scroller sits in a positioned box and can't give its scrolling to the document, so
    // it keeps its style and the call returns true.
    EXPECT_TRUE(settleDocumentScroller(*fixedHeight));
    EXPECT_EQ(inner->styles.value(u"overflow"), u"auto");
    // The shorthand with two values sets the horizontal axis to hidden and the vertical one to
    // auto. This form is not reported, unlike the single `auto` above.
    inner->styles.set(u"overflow"_qs, u"hidden auto"_qs);
    EXPECT_FALSE(settleDocumentScroller(*fixedHeight));
}

} // namespace
} // namespace quorl
