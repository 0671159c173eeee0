/*
 * Pins the text that comes back when SVG markup is sanitised, and how that step is used for
 * project files. A table pairs inputs with the exact rebuilt markup, or with nullptr for a
 * refusal, and one loop runs it. Later tests cover input that is easier to build in code, tighten
 * the limits one field at a time, and pass asset text through a reader hook before it is
 * sanitised. Comparisons are on whole strings, so attribute order, escaping and the self-closed
 * form of empty elements are part of what is pinned.
 */
#include "web_render/svg_sanitizer.h"

#include "web_render/svg_markup.h"
#include "web_render/web_asset_hooks.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One row of the table. The name takes no part in the check and only labels a failure; both
// strings are UTF-16 literals that the loop turns into QString.
struct SanitizeCase {
    const char* name;
    const char16_t* input;
    // The rebuilt markup; nullptr when the input is refused.
    const char16_t* expected;
};

// Two outcomes are kept apart: a disallowed part under an svg root is left out and the rest
// survives, while a wrong root or text that does not parse as XML refuses the whole input. An
// element left without content is written self-closed, so the CDATA row ends as a bare svg. In the
// xlink row the reference 9 decodes to a tab inside the scheme name, so the address has to be
// judged after decoding and without its blanks. A javascript link on an a element becomes
// about:blank, whereas use and image lose the address attribute altogether.
const SanitizeCase kCases[] = {
    {"plain drawing kept with its attributes in order",
     u"<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
     u"viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24H0z\" fill=\"currentColor\"/></svg>",
     u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24H0z\" "
     u"fill=\"currentColor\"/></svg>"},
    {"script element dropped with its content",
     u"<svg><script>alert(1)</script><circle r=\"2\"/></svg>", u"<svg><circle r=\"2\"/></svg>"},
    {"script in CDATA dropped", u"<svg><script><![CDATA[alert(1)]]></script></svg>", u"<svg/>"},
    {"foreignObject dropped with its HTML",
     u"<svg><foreignObject><body xmlns=\"http://www.w3.org/1999/xhtml\"><img src=\"x\" "
     u"onerror=\"alert(1)\"/></body></foreignObject><rect width=\"1\"/></svg>",
     u"<svg><rect width=\"1\"/></svg>"},
    {"event handlers dropped in any case",
     u"<svg onload=\"alert(1)\"><g OnClick=\"x()\" onmouseover=\"y()\" fill=\"red\"/></svg>",
     u"<svg><g fill=\"red\"/></svg>"},
    {"javascript link made harmless",
     u"<svg><a href=\"javascript:alert(1)\"><text>go</text></a></svg>",
     u"<svg><a href=\"about:blank\"><text>go</text></a></svg>"},
    {"xlink javascript link with hidden blanks made harmless",
     u"<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><a xlink:href=\"java&#9;script:x\">"
     u"<rect/></a></svg>",
     u"<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><a xlink:href=\"about:blank\"><rect/>"
     u"</a></svg>"},
    {"local references kept",
     u"<svg><defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
     u"</linearGradient></defs><use href=\"#shape\"/><rect fill=\"url(#g)\"/></svg>",
     u"<svg><defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
     u"</linearGradient></defs><use href=\"#shape\"/><rect fill=\"url(#g)\"/></svg>"},
    {"outside references in paint and style dropped",
     u"<svg><rect fill=\"url(https://x.test/p.svg#g)\" style=\"background:url('//x.test/t')\" "
     u"stroke=\"blue\"/></svg>",
     u"<svg><rect stroke=\"blue\"/></svg>"},
    {"escaped style dropped", u"<svg><rect style=\"b\\61 ckground: u\\72l(x)\"/></svg>",
     u"<svg><rect/></svg>"},
    {"style element dropped (it would restyle the whole page)",
     u"<svg><style>body{display:none}</style><g/></svg>", u"<svg><g/></svg>"},
    {"unknown elements dropped with their content",
     u"<svg><iframe src=\"x\"><p>hi</p></iframe><svg:script>x</svg:script><g/></svg>",
     u"<svg><g/></svg>"},
    {"animation of an address dropped, of a colour kept",
     u"<svg><a><set attributeName=\"href\" to=\"javascript:alert(1)\"/>"
     u"<animate attributeName=\"xlink:href\" values=\"javascript:x\"/>"
     u"<animate attributeName=\"fill\" values=\"red;blue\" dur=\"1s\"/></a></svg>",
     u"<svg><a><animate attributeName=\"fill\" values=\"red;blue\" dur=\"1s\"/></a></svg>"},
    {"animation of a handler or a style dropped",
     u"<svg><set attributeName=\"onclick\" to=\"x()\"/><set attributeName=\"style\" "
     u"to=\"x\"/></svg>",
     u"<svg/>"},
    {"text and attribute values escaped again",
     u"<svg aria-label=\"a &quot;b&quot; &lt;c&gt;\"><title>1 &lt; 2 &amp;&amp; "
     u"&lt;/title&gt;&lt;script&gt;</title></svg>",
     u"<svg aria-label=\"a &quot;b&quot; <c>\"><title>1 &lt; 2 &amp;&amp; "
     u"&lt;/title&gt;&lt;script&gt;</title></svg>"},
    {"foreign namespaces and unknown attributes dropped",
     u"<svg xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ev=\"http://www.w3.org/2001/xml-events\" "
     u"ev:event=\"click\" data-x=\"1\" width=\"3\"/>",
     u"<svg width=\"3\"/>"},
    {"the page's own ids are not taken",
     u"<svg id=\"quorl-data\"><g id=\"r12\"/><g id=\"_rcode0k\"/><g id=\"logo\"/></svg>",
     u"<svg><g/><g/><g id=\"logo\"/></svg>"},
    {"image data addresses other than images made harmless",
     u"<svg><image href=\"data:text/html,%3Cb%3Ex\"/><image href=\"data:image/png;base64,AA\"/>"
     u"</svg>",
     u"<svg><image/><image href=\"data:image/png;base64,AA\"/></svg>"},
    {"outside addresses of use and image dropped, of a link kept",
     u"<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use href=\"http://x.test/s.svg#a\"/>"
     u"<use xlink:href=\"//x.test/s.svg#a\"/><image href=\"https://x.test/p.png\"/>"
     u"<image xlink:href=\"p.png\"/><mpath href=\"#track\"/>"
     u"<a href=\"https://x.test/\"><text>go</text></a></svg>",
     u"<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use/><use/><image/><image/>"
     u"<mpath href=\"#track\"/><a href=\"https://x.test/\"><text>go</text></a></svg>"},
    {"positioning and stacking dropped from styles",
     u"<svg><a href=\"https://x.test/\"><rect style=\"position:fixed; width:100vw; "
     u"height:100vh; Z-Index:2147483647; inset:0; top:0;left:0; right:0; bottom:0\" "
     u"fill=\"red\"/><g style=\"position: absolute\"/></a></svg>",
     u"<svg><a href=\"https://x.test/\"><rect style=\"width:100vw; height:100vh\" "
     u"fill=\"red\"/><g/></a></svg>"},
    {"root that is not svg refused", u"<html><svg/></html>", nullptr},
    {"prefixed svg root refused", u"<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"/>", nullptr},
    {"malformed XML refused", u"<svg><g></svg>", nullptr},
    {"HTML entity without declaration refused", u"<svg><text>&nbsp;</text></svg>", nullptr},
    {"not XML at all refused", u"<svg width=3>", nullptr},
    {"empty text refused", u"", nullptr},
};

// Runs the table with the default limits, since no limits argument is passed.
TEST(SvgSanitizerTest, RebuildsOnlyTheAllowedParts)
{
    for (const SanitizeCase& row : kCases) {
        // The checks below do not mention the row, so this trace is what ties a failure to its
        // name.
        SCOPED_TRACE(row.name);
        const std::optional<QString> result = sanitizeSvg(QString::fromUtf16(row.input));
        // A refusal row has no expected string to compare, hence the continue. If markup does come
        // back, value_or prints it in the failure message, and prints an empty string when there
        // is none.
        if (!row.expected) {
            EXPECT_FALSE(result.has_value()) << result.value_or(QString()).toStdString();
            continue;
        }
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when it is empty. The cost is that the first row wrongly refused ends the test and the
        // rows after it do not run.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QString::fromUtf16(row.expected));
    }
}

// Three kinds of input are tried: a small entity that must expand, nested entities that multiply,
// and one long entity used many times.
TEST(SvgSanitizerTest, EntityDeclarationsExpandOnlyWithinTheBudget)
{
    // Editors declare namespaces as entities; these expand and stay text.
    EXPECT_EQ(sanitizeSvg(u"<!DOCTYPE svg [<!ENTITY w \"4\">]><svg width=\"&w;\"><text>&w;</text>"
                          u"</svg>"_qs),
              u"<svg width=\"4\"><text>4</text></svg>");
    // Entities that grow without bound are refused rather than expanded.
    QString bomb =
        u"<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"_qs;
    // Holds the name of the entity that the next level repeats ten times. Level 0 makes e0 out of
    // ten a, level 1 makes e1 out of ten e0, and so on up to e8, which stands for 10 to the power
    // 9 copies of a, from a source text of well under a thousand characters.
    QString previous = u"a"_qs;
    for (int level = 0; level < 9; ++level) {
        const QString name = u"e"_qs + QString::number(level);
        bomb += u"<!ENTITY "_qs + name + u" \""_qs;
        for (int copy = 0; copy < 10; ++copy)
            bomb += u'&' + previous + u';';
        bomb += u"\">"_qs;
        // Without this step the levels would not nest, and the growth would be ten times per
        // entity instead of ten times per level.
        previous = name;
    }
    // Using just the last entity is enough, because expanding e8 pulls in the whole chain below
    // it.
    bomb += u"]><svg><text>&"_qs + previous + u";</text></svg>"_qs;
    EXPECT_FALSE(sanitizeSvg(bomb).has_value());
    // One entity under the reader's own limit, used often enough that the text it expands to
    // passes the size of markup the sanitiser takes, in text or in attribute values.
    for (const QString& use : {u"<text>&e;</text>"_qs, u"<g aria-label=\"&e;\"/>"_qs}) {
        // The entity is 4000 characters long and is used 70 times, so the expanded text is 280000
        // characters while the source stays under 6000.
        QString wide = u"<!DOCTYPE svg [<!ENTITY e \""_qs + QString(4000, u'x') + u"\">]><svg>"_qs;
        for (int copy = 0; copy < 70; ++copy)
            wide += use;
        wide += u"</svg>"_qs;
        SCOPED_TRACE(use.toStdString());
        // Guards the meaning of the next check: the source itself is shorter than maxChars, so a
        // refusal cannot be put down to the length of the input and must come from what it expands
        // to.
        EXPECT_LT(wide.size(), SvgSanitizerLimits().maxChars);
        EXPECT_FALSE(sanitizeSvg(wide).has_value());
    }
}

// Each limit is tested with the other fields at their defaults, so a refusal can be traced to one
// field.
TEST(SvgSanitizerTest, RefusesMarkupPastItsLimits)
{
    SvgSanitizerLimits limits;
    // The root counts as an element and the limit is inclusive: svg with two g is 3 and passes, a
    // third g makes 4 and is refused.
    limits.maxElements = 3;
    EXPECT_TRUE(sanitizeSvg(u"<svg><g/><g/></svg>"_qs, limits).has_value());
    EXPECT_FALSE(sanitizeSvg(u"<svg><g/><g/><g/></svg>"_qs, limits).has_value());

    // Back to the defaults, or the element limit set above would still apply to the depth checks.
    limits = {};
    // The root is depth 1, so a g inside it reaches 2 and passes, while a g inside that g reaches
    // 3.
    limits.maxDepth = 2;
    EXPECT_TRUE(sanitizeSvg(u"<svg><g/></svg>"_qs, limits).has_value());
    EXPECT_FALSE(sanitizeSvg(u"<svg><g><g/></g></svg>"_qs, limits).has_value());

    limits = {};
    // The markup below is 15 characters long, over this limit of 10.
    limits.maxChars = 10;
    EXPECT_FALSE(sanitizeSvg(u"<svg><g/></svg>"_qs, limits).has_value());
}

TEST(SvgMarkupTest, ProjectSvgFilesAreReadAndSanitised)
{
    // This has to run before the scope further down is created, because from then on the reader
    // would answer for this same path.
    EXPECT_EQ(svgMarkup(u"icons/a.svg"_qs), std::nullopt) << "no reader installed";
    WebAssetHooks hooks;
    // The reader compares exact paths without a leading slash. The later call with a slash before
    // icons/b.SVG can succeed only because svgMarkup takes the slash off first and keeps the
    // upper-case extension as it is.
    hooks.readAssetText = [](const QString& path) -> std::optional<QString> {
        if (path == u"icons/a.svg")
            return u"\n  <svg viewBox=\"0 0 1 1\" onload=\"x()\"><script>x()</script><g/></svg>"_qs;
        if (path == u"icons/b.SVG")
            return u"<?xml version=\"1.0\"?><svg/>"_qs;
        if (path == u"icons/c.svg")
            return u"<html><script>x()</script></html>"_qs;
        return std::nullopt;
    };
    // A named object, so that it lives until the test ends and covers the calls below. The hooks
    // variable is moved from here and must not be used again.
    const WebAssetHooksScope scope(std::move(hooks));
    // The stored text starts with a line break and two spaces; neither reaches the result.
    EXPECT_EQ(svgMarkup(u"icons/a.svg"_qs), u"<svg viewBox=\"0 0 1 1\"><g/></svg>");
    EXPECT_EQ(svgMarkup(u"/icons/b.SVG"_qs), u"<svg/>");
    // The first path has text, but its root is html. The path with two dots must not be shortened
    // to icons/a.svg, which the reader does know and would answer.
    for (const char16_t* refused : {u"icons/c.svg", u"icons/missing.svg", u"icons/a.png",
                                    u"../icons/a.svg", u"https://x.test/a.svg"})
        EXPECT_EQ(svgMarkup(QString::fromUtf16(refused)), std::nullopt);
}

// With a viewBox, the fixed width and height give way to 100% values placed ahead of it, and the
// drawing scales through the viewBox. Without one, SVG content does not scale with its box, so the
// markup comes back unchanged.
TEST(SvgMarkupTest, SizedToItsBoxOnlyWithAViewBox)
{
    EXPECT_EQ(sizedSvg(u"<svg width=\"24\" viewBox=\"0 0 24 24\" height=\"24\"><g/></svg>"_qs),
              u"<svg width=\"100%\" height=\"100%\" viewBox=\"0 0 24 24\"><g/></svg>");
    EXPECT_EQ(sizedSvg(u"<svg width=\"24\" height=\"24\"><g/></svg>"_qs),
              u"<svg width=\"24\" height=\"24\"><g/></svg>");
}

} // namespace
} // namespace quorl
