#include "web_render/page_scripts.h"

#include "web_render/web_node.h"
#include "web_render/web_scripts.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(PageScriptsTest, EachScriptFollowsWhatThePageUses)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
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
    root->children = {ink, toggle, fit};
    const QString all = withPageUtilityScripts(*root, u"var a;"_qs, true);
    const qsizetype ripple = all.indexOf(u"rink-ripple");
    const qsizetype toggles = all.indexOf(u"function _rsync");
    const qsizetype anchor = all.indexOf(u"function _anchor");
    const qsizetype fitBoxes = all.indexOf(u".fbox");
    EXPECT_TRUE(all.startsWith(u"var a;\n"));
    EXPECT_TRUE(0 < ripple && ripple < toggles && toggles < anchor && anchor < fitBoxes);
    EXPECT_FALSE(all.contains(u"\n// ")) << "lean pieces drop their comment lines";
    EXPECT_FALSE(all.contains(u"enterkeyhint"));
}

TEST(PageScriptsTest, NoSecondAnchorFunction)
{
    WebNodeArena nodes;
    const WebNode* root = nodes.make(u"div"_qs);
    const QString once = withPageUtilityScripts(*root, u"_anchor();"_qs, true);
    EXPECT_EQ(once, u"_anchor();");
    EXPECT_TRUE(withPageUtilityScripts(*root, u"el.className='rctl-in'"_qs, false)
                    .contains(u"function _rsync"));
}

} // namespace
} // namespace quorl
