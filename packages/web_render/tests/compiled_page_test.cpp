/*
 * Checks how the parts of a compiled page are joined into one HTML document: their order, their
 * escaping, and which of them are left out when there is nothing to print. Pages are filled in by
 * hand, so no markup is parsed and no compiler runs. The page supplies the content, while the
 * options supply site choices such as the fallback title, stylesheet links and scripts. Two tests
 * compare a whole document, so a moved or altered piece fails them; the others look for fragments.
 */
#include "web_render/compiled_page.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorl {
namespace {

// The values are picked to need treatment: markup characters in the title, spaces around the
// description, and closing script tags inside the JSON.
CompiledPage fullPage()
{
    CompiledPage page;
    page.html = u"<main><h1>hi</h1></main>"_qs;
    // The data-theme rule matters: without one in the CSS the theme bootstrap is not written, even
    // when switchesTheme is on.
    page.css = u"body { color: red; }\n[data-theme=\"dark\"] { color: white; }"_qs;
    page.js = u"console.log(1);"_qs;
    page.title = u"A & \"B\" <C>"_qs;
    page.description = u"  About us  "_qs;
    page.lang = u"ru"_qs;
    page.jsonLd = {u"{\"name\":\"</script>\"}"_qs};
    page.preloadFonts = {u"/fonts/inter.woff2"_qs};
    page.localeRuntime = u"window.QUORL_PREFIX = '/ru';"_qs;
    page.data.insert(Value(u"note"), Value(u"</script><b>"));
    return page;
}

TEST(CompiledPageTest, DocumentFrameInItsFixedOrder)
{
    CompiledPage::DocumentOptions options;
    options.head = u"<link rel=\"icon\" href=\"/favicon.png\">"_qs;
    options.switchesTheme = true;
    options.fallbackTitle = u"Unused"_qs;
    const QString document = fullPage().toDocument(options);
    EXPECT_EQ(document,
              u"<!doctype html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><meta "
              "name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
              "<title>A &amp; &quot;B&quot; &lt;C&gt;</title>"
              "<meta name=\"description\" content=\"About us\">"
              "<link rel=\"icon\" href=\"/favicon.png\">"
              "\n<link rel=\"preload\" as=\"font\" type=\"font/woff2\" href=\"/fonts/inter.woff2\" "
              "crossorigin>"
              "\n<script>try{var _t=localStorage.getItem('quorl-theme');if(_t)document."
              "documentElement.dataset.theme=_t}catch(e){}</script>"
              "\n<style>\nbody { color: red; }\n[data-theme=\"dark\"] { color: white; }\n</style>"
              "\n<script>window.QUORL_PREFIX = '/ru';</script>"
              "\n<script type=\"application/ld+json\">{\"name\":\"\\u003c/script>\"}</script>"
              "</head>\n<body>\n<main><h1>hi</h1></main>"
              "\n<script type=\"application/json\" id=\"quorl-data\">"
              "{\"note\":\"\\u003c/script>\\u003cb>\"}</script>"
              "\n<script>\nconsole.log(1);\n</script>\n</body>\n</html>\n"_qs);
}

TEST(CompiledPageTest, OptionalPiecesAreLeftOut)
{
    CompiledPage page;
    page.html = u"<h1>x</h1>"_qs;
    // A description made of spaces counts as none, so no meta tag is printed for it.
    page.description = u"   "_qs;
    CompiledPage::DocumentOptions options;
    options.fallbackTitle = u"Home"_qs;
    options.switchesTheme = true;
    const QString bare = page.toDocument(options);
    // No language, description or script is set, so their tags are absent. Although switchesTheme
    // is on, a page without CSS gets no bootstrap either.
    EXPECT_EQ(bare, u"<!doctype html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                    "content=\"width=device-width, initial-scale=1\"><title>Home</title>"
                    "</head>\n<body>\n<h1>x</h1>\n</body>\n</html>\n"_qs);

    // A stylesheet without theme rules gets no theme bootstrap; links replace it, none give none.
    page.css = u"p { margin: 0; }"_qs;
    EXPECT_FALSE(page.toDocument(options).contains(u"quorl-theme"));
    // Setting the links replaces the inline style although page.css is still filled. Integrity is
    // looked up by address, so just /a.css gets it, and the & in the second address is escaped.
    options.cssLinks = QStringList{u"/a.css"_qs, u"/b.css?x=1&y=2"_qs};
    options.linkIntegrity.insert(u"/a.css"_qs, u"sha384-abc"_qs);
    const QString linked = page.toDocument(options);
    EXPECT_FALSE(linked.contains(u"<style>"));
    EXPECT_TRUE(
        linked.contains(u"<link rel=\"stylesheet\" href=\"/a.css\" integrity=\"sha384-abc\">"
                        "\n<link rel=\"stylesheet\" href=\"/b.css?x=1&amp;y=2\">"));
    // An empty list is still a set option, unlike one left unset: it turns off the inline style
    // too.
    options.cssLinks = QStringList();
    EXPECT_FALSE(page.toDocument(options).contains(u"stylesheet"));
    EXPECT_FALSE(page.toDocument(options).contains(u"<style>"));
}

TEST(CompiledPageTest, APageWithoutAHeadingIsNamedByItsTitleOffScreen)
{
    CompiledPage page;
    page.html = u"<main class=\"ra\"><p>x</p></main>"_qs;
    page.title = u"Prices & <plans>"_qs;
    const QString document = page.toDocument({});
    // The heading goes directly after the opening main tag, inside the landmark, and absolute
    // positioning takes it out of the layout.
    const qsizetype heading = document.indexOf(u"<main class=\"ra\"><h1 style=\"position:absolute;");
    ASSERT_GE(heading, 0) << document.toStdString();
    EXPECT_TRUE(document.contains(u">Prices &amp; &lt;plans&gt;</h1><p>x</p></main>"_qs))
        << document.toStdString();
    EXPECT_EQ(document.count(u"<h1"_qs), 1);

    // Without a main landmark it opens the body; a page with its own heading keeps just that.
    page.html = u"<div>x</div>"_qs;
    EXPECT_TRUE(page.toDocument({}).contains(u"</h1><div>x</div>"_qs));
    page.html = u"<main><h1>Own</h1></main>"_qs;
    EXPECT_EQ(page.toDocument({}).count(u"<h1"_qs), 1);
}

TEST(CompiledPageTest, InlineStylesCannotCloseTheirElement)
{
    CompiledPage page;
    // The closing tag is matched whatever its case. The added backslash changes nothing for CSS,
    // where \/ inside a string reads as /, but HTML no longer sees an end tag.
    page.css = u"a::after { content: \"</STYLE><script>x()</script>\"; }"_qs;
    const QString document = page.toDocument({});
    EXPECT_TRUE(document.contains(u"content: \"<\\/STYLE><script>x()</script>\";"));
    // The single match left is the tag that really ends the style element.
    EXPECT_EQ(document.count(u"</style>", Qt::CaseInsensitive), 1);
}

TEST(CompiledPageTest, AuthorScriptsAndTheEmbedRuntimeNeedAScriptList)
{
    CompiledPage page;
    page.html = u"<div data-quorl-html=\"/embeds/a.html\"></div>"_qs;
    CompiledPage::DocumentOptions options;
    EXPECT_FALSE(page.toDocument(options).contains(u"R$embed"));
    // A list that is set but empty is enough for the embed runtime; with the option unset, the
    // same page gets none.
    options.scripts = std::vector<AuthorScript>();
    const QString withRuntime = page.toDocument(options);
    EXPECT_TRUE(withRuntime.contains(u"var R$embed = (function () {"));
    EXPECT_FALSE(withRuntime.contains(u"\n// ")) << "comment lines are dropped";
    AuthorScript script;
    script.src = u"/data/web/scripts/a.js"_qs;
    options.scripts->push_back(script);
    const QString withTag = page.toDocument(options);
    // The author's script tag comes ahead of the runtime in the document.
    EXPECT_LT(withTag.indexOf(u"/data/web/scripts/a.js"), withTag.indexOf(u"R$embed"));
}

TEST(CompiledPageTest, JsonLdScriptEscapesOpeningBrackets)
{
    EXPECT_EQ(jsonLdScript(u"{\"a\":\"<b>\"}"_qs),
              u"\n<script type=\"application/ld+json\">{\"a\":\"\\u003cb>\"}</script>"_qs);
}

} // namespace
} // namespace quorl
