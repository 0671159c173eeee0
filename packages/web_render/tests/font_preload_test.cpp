/*
 * Checks which font files a page should preload. One function walks a node tree and picks the site
 * fonts whose families the styles name; the other works out the weight each piece of text is drawn
 * with and picks the matching faces of the product's font from the ambient. Pages are built by
 * hand from arena nodes, and the expected lists follow the order in which the fonts were declared,
 * not the order of use.
 */
#include "web_render/font_preload.h"

#include "base/json.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include <gtest/gtest.h>

#include <functional>

#include "web_test_support.h"

namespace quorl {
namespace {

TEST(FontPreloadTest, FirstFamilyOfAList)
{
    // Quotes and outer spaces are stripped, and a generic name such as serif is returned like any
    // other family.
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
    // Children are raw pointers into the arena, so the arena must outlive the tree.
    root->children = {heading, other};
    const std::vector<std::pair<QString, QString>> fonts = {{u"Inter"_qs, u"/fonts/inter.ttf"_qs},
                                                            {u"Lora"_qs, u"fonts/lora.ttf"_qs},
                                                            {u"Mono"_qs, u"fonts/mono.ttf"_qs}};
    // Inter comes from the default family and Lora from the heading. Missing has no file and Mono
    // has no user, so neither adds a path. Inter stands first because the font list puts it first,
    // and Lora's relative path gains a leading slash.
    EXPECT_EQ(preloadFonts(*root, fonts, u"Inter"_qs),
              (QStringList{u"/fonts/inter.ttf"_qs, u"/fonts/lora.ttf"_qs}));
    EXPECT_EQ(preloadFonts(*root, fonts, std::nullopt), (QStringList{u"/fonts/lora.ttf"_qs}));
    EXPECT_EQ(preloadFonts(*root, {}, u"Lora"_qs), QStringList());
}

// The product's text font in three weights; the theme gives its "title" style a weight of its own.
std::shared_ptr<QuorlWebAmbient> productFontAmbient(const char16_t* lightJson = nullptr)
{
    QuorlWebAmbientInputs inputs;
    inputs.defaultFontFaces = {{u"Inter"_qs, 400, u"_quorl/fonts/Inter-Regular.otf"_qs},
                               {u"Inter"_qs, 500, u"_quorl/fonts/Inter-Medium.otf"_qs},
                               {u"Inter"_qs, 700, u"/_quorl/fonts/Inter-Bold.otf"_qs}};
    // Without JSON the light theme stays unset, so theme variables in the styles resolve to their
    // fallbacks.
    if (lightJson)
        inputs.light = decodeJson(QString::fromUtf16(lightJson)).value();
    return QuorlWebAmbient::build(inputs).value();
}

const QString kRegular = u"/_quorl/fonts/Inter-Regular.otf"_qs;
const QString kMedium = u"/_quorl/fonts/Inter-Medium.otf"_qs;
const QString kBold = u"/_quorl/fonts/Inter-Bold.otf"_qs;

// Builds a node: a tag, its text (none when empty) and inline declarations.
struct NodeMaker {
    // The maker owns the nodes it hands out, so a page is valid only while its maker lives.
    WebNodeArena arena;
    WebNode*
    operator()(const char16_t* tag, const char16_t* text = u"",
               std::initializer_list<std::pair<const char16_t*, const char16_t*>> styles = {},
               std::initializer_list<WebNode*> children = {})
    {
        WebNode* node = arena.make(QString::fromUtf16(tag));
        if (*text)
            node->text = QString::fromUtf16(text);
        for (const auto& [name, value] : styles)
            node->styles.set(QString::fromUtf16(name), QString::fromUtf16(value));
        node->children = children;
        return node;
    }
};

// The faces a page preloads are those the browser picks for its text, by the weight each text
// is drawn with.
// The ambient's variables live in an engine.
class ProductFontPreloadTest : public testing::WebTest {};

TEST_F(ProductFontPreloadTest, TheFacesThatThePagesTextIsDrawnWith)
{
    const std::shared_ptr<QuorlWebAmbient> ambient = productFontAmbient();
    struct Case {
        const char* what;
        // A function rather than a finished node, because the nodes must be created in the arena
        // of the maker that the loop sets up for this case.
        std::function<WebNode*(NodeMaker&)> page;
        QStringList faces;
    };
    const std::vector<Case> cases = {
        {"body text",
         [](NodeMaker& n) { return n(u"main", u"", {}, {n(u"p", u"Hello")}); },
         {kRegular}},
        {"no text at all",
         [](NodeMaker& n) {
             // Text made of spaces alone draws no letters, so it asks for no face.
             return n(u"main", u"", {}, {n(u"div"), n(u"p", u"  ")});
         },
         {}},
        {"strong text in a paragraph: one step bolder",
         [](NodeMaker& n) {
             // The paragraph's weight is 400, and one step bolder from 400 is 700, which adds the
             // bold face.
             return n(u"p", u"", {}, {n(u"span", u"Plain "), n(u"strong", u"loud")});
         },
         {kRegular, kBold}},
        {"only bold text: no regular face",
         [](NodeMaker& n) {
             // The parent has the normal weight but no text of its own, so the regular face is not
             // needed.
             return n(u"main", u"", {}, {n(u"h1", u"Gone", {{u"font-weight", u"700"}})});
         },
         {kBold}},
        {"a heading outside a Markdown text keeps its parent's weight",
         [](NodeMaker& n) { return n(u"main", u"", {}, {n(u"h2", u"Title")}); },
         {kRegular}},
        {"a Markdown heading takes the look's weight; its code is monospace",
         [](NodeMaker& n) {
             WebNode* text = n(u"div", u"", {},
                               {n(u"h1", u"Post"), n(u"pre", u"", {}, {n(u"code", u"x = 1")})});
             // This class is what separates the case from the previous one: beneath it h1 is drawn
             // bold, where the plain h2 kept its parent's weight.
             text->addClass(u"quorl-md"_qs);
             return text;
         },
         {kBold}},
        {"weights between faces match as browsers match them",
         [](NodeMaker& n) {
             // CSS matching with faces 400, 500 and 700: 300 looks for lighter faces first, finds
             // none and goes up to 400. 450 first tries upward as far as 500 and stops there. 600
             // tries heavier faces first and takes 700.
             return n(u"div", u"", {},
                      {n(u"span", u"a", {{u"font-weight", u"300"}}),
                       n(u"span", u"b", {{u"font-weight", u"450"}}),
                       n(u"span", u"c", {{u"font-weight", u"600"}})});
         },
         {kRegular, kMedium, kBold}},
        {"a theme variable the theme leaves unset reads as its fallback",
         [](NodeMaker& n) {
             return n(u"button", u"Go", {{u"font-weight", u"var(--text-labelLarge-weight, 500)"}});
         },
         {kMedium}},
        {"weights this pass cannot read ask for nothing",
         [](NodeMaker& n) {
             // A variable with neither value nor fallback, and a weight inside the font shorthand,
             // are skipped instead of being treated as 400, so no face is preloaded on a guess.
             return n(u"div", u"", {},
                      {n(u"span", u"a", {{u"font-weight", u"var(--unknown)"}}),
                       n(u"span", u"b", {{u"font", u"italic 700 12px serif"}})});
         },
         {}},
        {"text in another family, children too, is not drawn with these faces",
         [](NodeMaker& n) {
             // The family is set on the parent and inherited by the paragraph, so the walk has to
             // carry it down.
             return n(u"div", u"", {{u"font-family", u"'Lora', serif"}}, {n(u"p", u"Serif")});
         },
         {}},
        {"an inline picture draws letters only in its text elements",
         [](NodeMaker& n) {
             // A path is a shape and needs no font. The second picture has a text element, which
             // inherits weight 700 from its span.
             WebNode* icon = n(u"span");
             icon->html = u"<svg viewBox=\"0 0 24 24\"><path d=\"M0 0h24\"/></svg>"_qs;
             WebNode* label = n(u"span", u"", {{u"font-weight", u"700"}});
             label->html = u"<svg><text x=\"0\" y=\"9\">A</text></svg>"_qs;
             return n(u"div", u"", {}, {icon, label});
         },
         {kBold}},
        {"text a binding fills counts before it has any",
         [](NodeMaker& n) {
             // The node's own text is empty; the binding's text target is what makes it count.
             // Bolder than the inherited 400 gives 700.
             WebNode* count = n(u"span", u"", {{u"font-weight", u"bolder"}});
             count->bindings.push_back(Binding{});
             count->bindings.back().target = BindTarget::text;
             return count;
         },
         {kBold}},
    };
    for (const Case& item : cases) {
        NodeMaker maker;
        EXPECT_EQ(preloadTextFontFaces(*item.page(maker), *ambient), item.faces) << item.what;
    }
}

TEST_F(ProductFontPreloadTest, AThemeWeightAndAThemeFont)
{
    NodeMaker n;
    WebNode* title = n(u"span", u"Title", {{u"font-weight", u"var(--text-title-weight, 400)"}});
    // The theme's 700 replaces the fallback of 400 written in the style, so bold is chosen. The
    // temporary ambient lives until the end of the full expression, which covers the call.
    EXPECT_EQ(
        preloadTextFontFaces(
            *title, *productFontAmbient(u"{\"textStyle\": {\"title\": {\"fontWeight\": 700}}}")),
        QStringList{kBold});
    // A theme that names its own font draws nothing with the product's.
    EXPECT_EQ(
        preloadTextFontFaces(
            *title, *productFontAmbient(u"{\"typography\": {\"fontFamily\": \"Brand Sans\"}}")),
        QStringList());
}

} // namespace
} // namespace quorl
