/*
 * Checks which helper scripts a compiled page gets and in what order. The node tree and the page's
 * own script are searched for marks such as a class name, an attribute or an id, and each mark
 * brings its piece of script. The page's script stays in front of the ripple, toggle, anchor and
 * fit pieces, and a helper it already names is not added again. The last tests cover the lines
 * that start the code tools and the language of their labels.
 */
#include "web_render/page_scripts.h"

#include "web_render/code_runtime.h"
#include "web_render/code_words.h"

#include "web_render/web_node.h"
#include "web_render/web_scripts.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(PageScriptsTest, EachScriptFollowsWhatThePageUses)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
    // A tree without marks and an empty script give an empty text, so a plain page carries no
    // script at all.
    EXPECT_EQ(withPageUtilityScripts(*root, QString(), false), QString());

    WebNode* field = nodes.make(u"input"_qs);
    field->attributes.set(u"enterkeyhint"_qs, u"next"_qs);
    root->children = {field};
    EXPECT_EQ(withPageUtilityScripts(*root, QString(), false), webScript(u"enter_key.js"_qs));

    WebNode* ink = nodes.make(u"button"_qs);
    ink->addClass(u"rink"_qs);
    WebNode* toggle = nodes.make(u"input"_qs);
    toggle->addClass(u"rctl-in"_qs);
    WebNode* fit = nodes.make(u"div"_qs);
    fit->addClass(u"fbox"_qs);
    // The new list drops `field` from the tree. It still lives in the arena, but only nodes
    // reached from the root count, so the enter key script must be gone below.
    root->children = {ink, toggle, fit};
    const QString all = withPageUtilityScripts(*root, u"var a;"_qs, true);
    const qsizetype ripple = all.indexOf(u"rink-ripple");
    const qsizetype toggles = all.indexOf(u"function _rsync");
    const qsizetype anchor = all.indexOf(u"function _anchor");
    const qsizetype fitBoxes = all.indexOf(u".fbox");
    EXPECT_TRUE(all.startsWith(u"var a;\n"));
    // `indexOf` gives -1 for a missing piece, so the chain proves that each piece is there as well
    // as its place.
    EXPECT_TRUE(0 < ripple && ripple < toggles && toggles < anchor && anchor < fitBoxes);
    EXPECT_FALSE(all.contains(u"\n// ")) << "lean pieces drop their comment lines";
    EXPECT_FALSE(all.contains(u"enterkeyhint"));
}

TEST(PageScriptsTest, NoSecondAnchorFunction)
{
    WebNodeArena nodes;
    const WebNode* root = nodes.make(u"div"_qs);
    // The script already names `_anchor`, so it comes back unchanged although the anchor piece is
    // asked for.
    const QString once = withPageUtilityScripts(*root, u"_anchor();"_qs, true);
    EXPECT_EQ(once, u"_anchor();");
    EXPECT_TRUE(withPageUtilityScripts(*root, u"el.className='rctl-in'"_qs, false)
                    .contains(u"function _rsync"));
}

TEST(PageScriptsTest, CodeToolsComeFirstAndTheAspectFixerOnce)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
    WebNode* copy = nodes.make(u"button"_qs);
    copy->attributes.set(u"id"_qs, u"_rcode0k"_qs);
    WebNode* run = nodes.make(u"button"_qs);
    run->attributes.set(u"id"_qs, u"_rcode0r"_qs);
    WebNode* ink = nodes.make(u"button"_qs);
    ink->addClass(u"rink"_qs);
    // The run button stands before the copy button on purpose: both ids share the prefix
    // `_rcode0`, and the two give one call for that block.
    root->children = {ink, run, copy};

    const QString script = withPageUtilityScripts(*root, QString(), false, true, u"ru_RU"_qs);
    EXPECT_TRUE(script.startsWith(u"function R$code(id, live, words) {"));
    EXPECT_TRUE(script.contains(u"\nR$code(\"_rcode0\", true, _rcodeWords);\n"));
    EXPECT_TRUE(script.contains(u"\"copy\":\"Скопировать\""));
    EXPECT_LT(script.indexOf(u"_rcodeWords);"), script.indexOf(u"rink-ripple"));
    EXPECT_LT(script.indexOf(u"rink-ripple"), script.indexOf(u"function _aspect"));
    EXPECT_FALSE(script.contains(u"\n// ")) << "the runtime is written lean";

    EXPECT_EQ(withPageUtilityScripts(*nodes.make(u"div"_qs), u"_aspect();"_qs, false, true),
              u"_aspect();");
    EXPECT_EQ(withPageUtilityScripts(*nodes.make(u"div"_qs), QString(), false, false), QString());
}

TEST(CodeToolsCallsTest, WordsLineThenOneCallPerBlock)
{
    const QString lines = codeToolsCalls({{u"_rcode0"_qs, true}, {u"_rcode1"_qs, false}},
                                         WebCodeWords::of(std::nullopt));
    const QStringList parts = lines.split(u'\n');
    // Three parts also prove that the text has no line break at its end, which would add an empty
    // fourth part.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].startsWith(
        u"var _rcodeWords = {\"copy\":\"Copy\",\"copied\":\"Copied\",\"notes\":{\"consent\":"));
    EXPECT_TRUE(parts[0].endsWith(u"\"failed\":\"Could not run the example.\"}};"));
    EXPECT_EQ(parts[1], u"R$code(\"_rcode0\", true, _rcodeWords);");
    EXPECT_EQ(parts[2], u"R$code(\"_rcode1\", false, _rcodeWords);");
}

TEST(CodeWordsTest, LanguageOfTheLocale)
{
    for (const char16_t* russian : {u"ru", u"ru-RU", u"ru_RU"})
        EXPECT_EQ(WebCodeWords::of(QString::fromUtf16(russian)).runLabel, u"Запустить");
    // The match is on lower case, so `RU` gets the English labels, as do other languages and an
    // empty locale.
    for (const char16_t* english : {u"RU", u"de", u"en-GB", u""})
        EXPECT_EQ(WebCodeWords::of(QString::fromUtf16(english)).runLabel, u"Run");
    EXPECT_EQ(WebCodeWords::of(std::nullopt).resultTitle, u"Result");
}

} // namespace
} // namespace quorl
