/*
 * Checks how heading texts turn into anchors and how those anchors are then made unique across a
 * page. The first test maps texts to anchors one at a time. The second builds a small node tree by
 * hand, runs settleMarkdownAnchors over it once and reads the ids back from the same nodes.
 */
#include "web_render/markdown_anchor.h"

#include "web_render/web_node.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(MarkdownAnchorTest, AnchorsOfHeadingTexts)
{
    // Runs of spaces and hyphens collapse into one hyphen, so "a\t\tb -- c" gives a-b-c. Outer
    // spaces are trimmed, but outer hyphens stay. Letters outside the basic plane survive, while
    // the emoji and the combining accent are dropped.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Getting Started!", u"getting-started"},
        {u"API — v2", u"api-v2"},
        {u"Привет, мир", u"привет-мир"},
        {u"  a\t\tb -- c  ", u"a-b-c"},
        {u"!!!", u""},
        {u"snake_case 2", u"snake_case-2"},
        {u"- Lead - and trail -", u"-lead-and-trail-"},
        {u"\U0001F680 Launch \U0001D49C\U0001D4B7", u"launch-\U0001D49C\U0001D4B7"},
        {u"Cafe\u0301 \u00C9T\u00C9", u"cafe-\u00E9t\u00E9"},
        {u"\u0130stanbul", u"istanbul"},
    };
    for (const auto& [text, anchor] : cases)
        EXPECT_EQ(markdownHeadingAnchor(QString::fromUtf16(text)), QString::fromUtf16(anchor));
}

TEST(MarkdownAnchorTest, HeadingIdsBecomeUniqueAndAvoidReservedOnes)
{
    WebNodeArena nodes;
    const auto heading = [&](const QString& id) {
        WebNode* node = nodes.make(u"h2"_qs);
        node->attributes.set(u"id"_qs, id);
        return node;
    };
    WebNode* markdown = nodes.make(u"div"_qs);
    markdown->attributes.set(u"class"_qs, u"quorl-md"_qs);
    WebNode* intro1 = heading(u"intro"_qs);
    WebNode* intro2 = heading(u"intro"_qs);
    WebNode* intro3 = heading(u"intro"_qs);
    WebNode* taken = heading(u"pricing"_qs);
    WebNode* compilerLike = heading(u"r2"_qs);
    WebNode* analytics = heading(u"gtag"_qs);
    // The ids here clash with each other, with nodes outside this block, or with reserved names.
    markdown->children = {intro1, intro2, intro3, taken, compilerLike, analytics};
    WebNode* other = nodes.make(u"section"_qs);
    other->attributes.set(u"id"_qs, u"pricing"_qs);
    WebNode* prose = nodes.make(u"div"_qs);
    // This class is not exactly quorl-md, so the heading below keeps its id and counts as taken.
    prose->attributes.set(u"class"_qs, u"prose quorl-md"_qs);
    WebNode* notMarkdown = heading(u"intro"_qs);
    prose->children = {notMarkdown};
    WebNode* root = nodes.make(u"main"_qs);
    root->children = {markdown, other, prose};
    settleMarkdownAnchors(*root);
    // Even the first intro is renamed, because the heading outside already holds that id;
    // numbering starts at 2.
    EXPECT_EQ(intro1->attributes.value(u"id"), u"intro-2");
    EXPECT_EQ(intro2->attributes.value(u"id"), u"intro-3");
    EXPECT_EQ(intro3->attributes.value(u"id"), u"intro-4");
    EXPECT_EQ(taken->attributes.value(u"id"), u"pricing-2");
    EXPECT_EQ(compilerLike->attributes.value(u"id"), u"r2-2");
    EXPECT_EQ(analytics->attributes.value(u"id"), u"gtag-2");
    EXPECT_EQ(notMarkdown->attributes.value(u"id"), u"intro");
}

} // namespace
} // namespace quorl
