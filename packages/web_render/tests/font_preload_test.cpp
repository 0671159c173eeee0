#include "web_render/font_preload.h"

#include "web_render/web_node.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(FontPreloadTest, FirstFamilyOfAList)
{
    EXPECT_EQ(firstFontFamily(u"'Inter', sans-serif"_qs), u"Inter");
    EXPECT_EQ(firstFontFamily(u" \"Open Sans\" "_qs), u"Open Sans");
    EXPECT_EQ(firstFontFamily(u"serif"_qs), u"serif");
}

TEST(FontPreloadTest, FontsOfUsedFamiliesInTheSitesOrder)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
    WebNode* heading = nodes.make(u"h1"_qs);
    heading->styles.set(u"font-family"_qs, u"'Lora', serif"_qs);
    WebNode* other = nodes.make(u"p"_qs);
    other->styles.set(u"font-family"_qs, u"'Missing', serif"_qs);
    root->children = {heading, other};
    const std::vector<std::pair<QString, QString>> fonts = {{u"Inter"_qs, u"/fonts/inter.ttf"_qs},
                                                            {u"Lora"_qs, u"fonts/lora.ttf"_qs},
                                                            {u"Mono"_qs, u"fonts/mono.ttf"_qs}};
    EXPECT_EQ(preloadFonts(*root, fonts, u"Inter"_qs),
              (QStringList{u"/fonts/inter.ttf"_qs, u"/fonts/lora.ttf"_qs}));
    EXPECT_EQ(preloadFonts(*root, fonts, std::nullopt), (QStringList{u"/fonts/lora.ttf"_qs}));
    EXPECT_EQ(preloadFonts(*root, {}, u"Lora"_qs), QStringList());
}

} // namespace
} // namespace quorl
