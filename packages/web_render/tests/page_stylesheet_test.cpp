/*
 * Checks the stylesheet of a page piece by piece: media bands, shared blocks, the base reset, the
 * rules of single nodes and switchers, and the order of what follows the tree. Blocks and reset
 * rules are chosen by searching the page's own texts for marks, so most tests pair a small page
 * with rules it must keep and rules it must lack. Node, switcher and keyframe rules are appended
 * to one `css` text, so the order of the calls is the order of the rules. That order matters in
 * CSS, where a later rule of equal weight wins.
 */
#include "web_render/page_stylesheet.h"

#include "web_render/page_css_blocks.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Checks that a page's stylesheet holds every rule of `kept` and none of `left`.
void expectRules(const QString& css, const QString& page, const QStringList& kept,
                 const QStringList& left)
{
    // The rules are matched as plain text, so a list may hold just the start of a rule.
    for (const QString& rule : kept)
        EXPECT_TRUE(css.contains(rule)) << page.toStdString() << " lacks " << rule.toStdString();
    for (const QString& rule : left)
        EXPECT_FALSE(css.contains(rule)) << page.toStdString() << " has " << rule.toStdString();
}

// Writes each band as its class, a space and its media query, so that a whole list of bands
// compares at once.
QStringList queries(const std::vector<MediaBand>& bands)
{
    QStringList out;
    for (const MediaBand& band : bands)
        out.append(band.cls + u" " + band.query);
    return out;
}

TEST(MediaBandsTest, OneBandBelowEachWiderClass)
{
    // The classes come in unsorted and the bands go out by width. Each band ends 0.02px below the
    // next start, 600 giving 599.98, so two bands never match the same width. A start of 0 needs
    // no `min-width`, and the widest class gets no band because it is the default.
    EXPECT_EQ(queries(mediaBands({{u"expanded"_qs, 840}, {u"compact"_qs, 0}, {u"medium"_qs, 600}})),
              (QStringList{u"compact @media (max-width: 599.98px)"_qs,
                           u"medium @media (min-width: 600px) and (max-width: 839.98px)"_qs}));
    // A single class is also the widest one, so no band is left.
    EXPECT_TRUE(mediaBands({{u"expanded"_qs, 0}}).empty());
    // The narrowest class starts at 320 here, so its band keeps a `min-width`. A fractional start
    // works the same way: 600.5 - 0.02 = 600.48.
    EXPECT_EQ(queries(mediaBands({{u"small"_qs, 320}, {u"large"_qs, 600.5}, {u"xl"_qs, 1200}})),
              (QStringList{u"small @media (min-width: 320px) and (max-width: 600.48px)"_qs,
                           u"large @media (min-width: 600.5px) and (max-width: 1199.98px)"_qs}));
}

TEST(PageCssBlocksTest, BlocksFollowTheMarksThePageUses)
{
    // The class `ra` is styled by the page's own CSS and is no mark of a shared block, so nothing
    // is added.
    EXPECT_EQ(pageCssBlocks(u"<div class=\"ra\"></div>"_qs, QString(), u".ra { x: 1 }"_qs),
              QString());
    // One checkbox label brings the rules shared by all controls and those of the checkbox, but
    // not the radio button's own box. The shared ones must come first so that the specific ones
    // can override them.
    const QString checkbox =
        pageCssBlocks(u"<label class=\"rctl rctl-cb\"></label>"_qs, QString(), QString());
    EXPECT_TRUE(checkbox.startsWith(u".rctl { position: relative;"));
    EXPECT_TRUE(checkbox.contains(u".rctl-cb > .rctl-box { width: 18px;"));
    EXPECT_LT(checkbox.indexOf(u".rctl-in {"), checkbox.indexOf(u".rctl-cb, .rctl-rd {"));
    EXPECT_FALSE(checkbox.contains(u".rctl-rd > .rctl-box"));
    // A mark counts in the script too, since the script may set the class after the page has
    // loaded.
    const QString fromScript = pageCssBlocks(QString(), u"el.className='rfadein'"_qs, QString());
    EXPECT_EQ(fromScript, u"@keyframes quorl-fade-in { from { opacity: 0; } to { opacity: 1; } }\n"
                          ".rfadein { animation: quorl-fade-in .3s ease both; }\n");

    // Marks at either end, across the seams of the three texts, or cut short by the end.
    const QString spin = u"@keyframes quorl-spin { to { transform: rotate(360deg); } }\n"_qs;
    const QString button = pageCssBlocks(u"<b class=\"rbtn\">"_qs, {}, {});
    // `button` comes from the function under test and serves as an expected value below. Were it
    // empty, those cases would pass without proving anything.
    ASSERT_FALSE(button.isEmpty());
    // The three texts are searched as if joined: `rb` at the end of the HTML and `tn` at the start
    // of the script make `rbtn`. In `quorl-spi` followed by `r` no mark is completed. A mark met
    // twice gives its block once.
    const struct {
        QString html, script, css, expected;
    } cases[] = {
        {u"quorl-spin"_qs, {}, {}, spin},
        {u"<i class=\""_qs, {}, u"quorl-spin"_qs, spin},
        {u"<b class=\"rb"_qs, u"tn\">"_qs, {}, button},
        {u"<b class=\"rbt"_qs, {}, {}, QString()},
        {u"quorl-spi"_qs, {}, u"r"_qs, QString()},
        {u"rbtn rbtn quorl-spin"_qs, {}, {}, button + spin},
    };
    for (const auto& page : cases)
        EXPECT_EQ(pageCssBlocks(page.html, page.script, page.css), page.expected)
            << page.html.toStdString() << " | " << page.script.toStdString();
}

// A page with a Markdown text carries the rules of the blocks its HTML holds, before its own
// classes; a script that may build one later takes them all.
TEST(PageCssBlocksTest, AMarkdownTextCarriesTheLookOfTheBlocksItHolds)
{
    // These texts are the starts or selectors of rules. Each one stands in some case's `kept`
    // list, which shows that the text still matches a real rule; without that, a `left` check
    // would pass for a text that matches nothing.
    const QString root = u".quorl-md { min-width: 0;"_qs;
    const QString h2 = u".quorl-md > :where(h2) {"_qs;
    const QString h3 = u".quorl-md > :where(h3) {"_qs;
    const QString inlineCode = u":where(:not(pre) > code)"_qs;
    const QString pre = u".quorl-md :where(pre) {"_qs;
    const QString cells = u":where(th, td)"_qs;
    // In the second page `code` stands inside `pre`, so the inline code rule stays out; the third
    // has one `code` of each kind and gets both rules. The last page has no Markdown in its HTML,
    // but its script names the class.
    const struct {
        QString html, script;
        QStringList kept, left;
    } cases[] = {
        {u"<div class=\"quorl-md\"><h2 id=\"a\">A</h2><p>x</p></div>"_qs,
         {},
         {root, h2, u":where(p)"_qs},
         {h3, inlineCode, pre, cells}},
        {u"<div class=\"quorl-md\"><pre><code class=\"language-js\">x</code></pre></div>"_qs,
         {},
         {root, pre},
         {inlineCode, h2}},
        {u"<div class=\"quorl-md\"><pre id=\"p\"><code>x</code></pre><p>a "
         u"<code>b</code></p></div>"_qs,
         {},
         {pre, inlineCode},
         {cells}},
        {u"<main></main>"_qs,
         u"el.className = 'quorl-md'"_qs,
         {root, h3, inlineCode, pre, cells},
         {}},
    };
    for (const auto& page : cases)
        expectRules(pageCssBlocks(page.html, page.script, QString()), page.html, page.kept,
                    page.left);
    // The same tags outside a `quorl-md` element bring no rules.
    EXPECT_EQ(pageCssBlocks(u"<h2>A</h2><pre>x</pre>"_qs, {}, {}), QString())
        << "no Markdown text, no look";
}

TEST(BaseResetTest, BodyFontGoesBeforeTheSystemStack)
{
    // Without a font of its own the body starts with the system stack, and its size and spacing
    // come from variables with fallback values.
    const QString plain = baseResetCss(std::nullopt);
    EXPECT_TRUE(plain.startsWith(u"*, *::before, *::after { box-sizing: border-box;"));
    EXPECT_TRUE(plain.contains(u"body { font-family: system-ui, -apple-system, 'Segoe UI', Roboto, "
                               "Helvetica, Arial, sans-serif; font-size: "
                               "var(--text-bodyMedium-size, 14px); letter-spacing: "
                               "var(--text-bodyMedium-spacing, 0.25px);"));
    EXPECT_TRUE(plain.endsWith(u"}\n"));
    // The page's font is quoted and put in front, so the system stack remains as the fallback.
    EXPECT_TRUE(baseResetCss(u"Inter"_qs).contains(u"font-family: 'Inter', system-ui,"));
}

// A static page gets the reset's rules for what it holds and no other; what it leaves out of the
// full reset is exactly the rules of the elements and classes it does not have.
TEST(BaseResetTest, AStaticPageKeepsTheRulesOfWhatItHolds)
{
    const QString full = baseResetCss(u"Inter"_qs);
    // Only the start of each rule is given. Each of these texts is kept by at least one page
    // below, so a reworded rule fails there instead of slipping through the `left` lists of the
    // others.
    const QString table = u"table { border-collapse"_qs;
    const QString controls = u"button, input, select, textarea { font: inherit; }"_qs;
    const QString picture = u"img { display: block;"_qs;
    const QString lists = u"ul, ol, li { list-style: none; }"_qs;
    const QString link = u"a { color: inherit;"_qs;
    const QString ripple = u"@keyframes quorl-ripple"_qs;
    const QString tapCursor = u".rink, button.rbtn, .rtap { cursor: pointer;"_qs;
    const QString motion = u"@media (prefers-reduced-motion: reduce) {"_qs;
    struct Case {
        QString html;
        QString css;
        QStringList kept;
        QStringList left;
    };
    // The `css` text counts as well: the fourth page has no control and no ripple, and its
    // `transition` alone keeps the reduced motion rule. A lone checkbox in the last page brings
    // the control rules but no tap cursor.
    const Case cases[] = {
        {u"<main class=\"quorl-md\"><h1>T</h1><p>x <a href=\"/y/\">y</a></p><ul><li>z</li></ul>"
         u"</main>"_qs,
         {},
         {link, lists},
         {table, controls, picture, ripple, tapCursor, motion}},
        {u"<main><table><tr><td>1</td></tr></table><img src=\"/a.png\" alt=\"\"></main>"_qs,
         {},
         {table, picture},
         {controls, lists, link, ripple, motion}},
        {u"<main><button class=\"rbtn rink\">Go</button></main>"_qs,
         {},
         {controls, ripple, tapCursor, motion, u"button.rbtn:disabled"_qs},
         {table, picture, lists}},
        {u"<main><div class=\"ra\">moving</div></main>"_qs,
         u".ra { transition: opacity .2s }"_qs,
         {motion},
         {table, controls, ripple}},
        {u"<main><input type=\"checkbox\"></main>"_qs,
         {},
         {controls, u"input[type=\"checkbox\"]"_qs, u"input:disabled"_qs},
         {tapCursor}},
    };
    // The box sizing, body and heading rules are checked for each page, including those that have
    // no heading.
    for (const Case& page : cases) {
        const QString trimmed = baseResetCssFor(u"Inter"_qs, resetUseOf({page.html, page.css}));
        EXPECT_TRUE(trimmed.startsWith(u"*, *::before, *::after { box-sizing: border-box;"));
        EXPECT_TRUE(trimmed.contains(u"body { font-family: 'Inter', system-ui,"));
        EXPECT_TRUE(trimmed.contains(u"h1, h2, h3, h4, h5, h6 { font: inherit; }"));
        expectRules(trimmed, page.html, page.kept, page.left);
    }
    // A page that holds everything the rules select keeps the whole reset, byte for byte.
    const QString everything = u"<main class=\"rpage\"><table></table><button class=\"rbtn rink "
                               u"rtap\"></button><input><select></select><textarea></textarea>"
                               u"<img><a href=\"/\"></a><ul></ul><div data-quorl-wait></div>"
                               u"</main>"_qs;
    // This guards against a rule that the trimmed reset drops for every page: with all marks
    // present the result must equal the full text.
    EXPECT_EQ(baseResetCssFor(u"Inter"_qs, resetUseOf({everything, {}})), full);
    // Text between the tags is not markup.
    EXPECT_EQ(resetUseOf({u"<p>a &lt;table&gt; of &lt;img&gt; \"rink\"</p>"_qs, {}}).key(),
              resetUseOf({u"<p>plain</p>"_qs, {}}).key());
}

TEST(NodeRulesTest, RulesSelectNodesWithIdsOnly)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
    WebNode* withId = nodes.make(u"div"_qs);
    withId->rid = 4;
    // `at` makes the entry for a query on first use and finds it again on the next line, so both
    // styles end up in one rule.
    withId->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"width"_qs, u"100%"_qs);
    withId->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"gap"_qs, u"8px"_qs);
    withId->containerStyles.at(u"min-width: 400px"_qs).set(u"display"_qs, u"flex"_qs);
    // An entry with an empty query and no styles must leave no trace in the output.
    withId->containerStyles.at(QString());
    // This node has no `rid`, so no selector could reach it, and its `1px` must not appear in the
    // CSS.
    WebNode* withoutId = nodes.make(u"div"_qs);
    withoutId->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"width"_qs, u"1px"_qs);
    WebNode* anchored = nodes.make(u"div"_qs);
    anchored->rid = 5;
    // The element's `id` is already taken by the page's own `top`, so its rule selects by
    // `data-quorl-id` instead of `#r5`.
    anchored->attributes.set(u"id"_qs, u"top"_qs);
    anchored->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"gap"_qs, u"0"_qs);
    root->children = {withId, withoutId, anchored};
    QString css;
    // Both functions append to `css`, so the container rule stands first because it is emitted
    // first.
    emitContainerStyleCss(nodesWithContainerStyles(*root), css);
    emitMediaStyleCss(nodesWithMediaStyles(*root), css);
    EXPECT_EQ(css, u"@container (min-width: 400px) { #r4 { display: flex; } }\n"
                   "@media (max-width: 599.98px) { #r4 { width: 100%; gap: 8px; } }\n"
                   "@media (max-width: 599.98px) { [data-quorl-id=\"r5\"] { gap: 0; } }\n"_qs);
}

// Two bands follow from these classes, up to 599.98px and from 600px to 839.98px. `expanded` is
// the widest and has none.
const QuorlWebAmbient::Breakpoints kThreeClasses = {
    {u"compact"_qs, 0}, {u"medium"_qs, 600}, {u"expanded"_qs, 840}};

TEST(MediaSwitcherCssTest, WidestCaseByDefaultAndEachBandItsOwn)
{
    QString css;
    // The display list is shorter than the case list: `compact` gets `flex`, and `expanded` falls
    // back to `block`. No case is named `medium`, so that band shows the nearest narrower one,
    // `compact`.
    emitMediaSwitcherCss({{{u"compact"_qs, u"expanded"_qs}, {u"flex"_qs}, 3}}, kThreeClasses, css);
    EXPECT_EQ(css,
              u"[data-quorl-switch=\"3\"] > [data-quorl-case] { display: none; }\n"
              "[data-quorl-switch=\"3\"] > [data-quorl-case=\"expanded\"] { display: block; }\n"
              "@media (max-width: 599.98px) {\n"
              "  [data-quorl-switch=\"3\"] > [data-quorl-case] { display: none; }\n"
              "  [data-quorl-switch=\"3\"] > [data-quorl-case=\"compact\"] { display: flex; }\n"
              "}\n"
              "@media (min-width: 600px) and (max-width: 839.98px) {\n"
              "  [data-quorl-switch=\"3\"] > [data-quorl-case] { display: none; }\n"
              "  [data-quorl-switch=\"3\"] > [data-quorl-case=\"compact\"] { display: flex; }\n"
              "}\n"_qs);
}

TEST(MediaSwitcherCssTest, EdgeCases)
{
    // Cases that do not name the widest class show their first case by default.
    QString css;
    // Neither `a` nor `b` is a class name, so the first case is the default, with its own display
    // value `grid`.
    emitMediaSwitcherCss({{{u"a"_qs, u"b"_qs}, {u"grid"_qs, u"inline"_qs}, 0}},
                         {{u"compact"_qs, 0}, {u"expanded"_qs, 600}}, css);
    EXPECT_TRUE(css.startsWith(u"[data-quorl-switch=\"0\"] > [data-quorl-case] { display: none; }\n"
                               "[data-quorl-switch=\"0\"] > [data-quorl-case=\"a\"] { display: "
                               "grid; }\n@media (max-width: 599.98px) {\n"));
    // One breakpoint: the default case rules only.
    css.clear();
    emitMediaSwitcherCss({{{u"x"_qs}, {}, 1}}, {{u"expanded"_qs, 0}}, css);
    EXPECT_EQ(css, u"[data-quorl-switch=\"1\"] > [data-quorl-case] { display: none; }\n"
                   "[data-quorl-switch=\"1\"] > [data-quorl-case=\"x\"] { display: block; }\n"_qs);
    // Case keys from the markup cannot end the selector's string or the style element.
    css.clear();
    emitMediaSwitcherCss({{{u"a\"] { x: y } </style>\\"_qs}, {}, 4}}, {{u"expanded"_qs, 0}}, css);
    // The quote becomes `\22`, the `<` becomes `\3c` and the backslash `\5c`. Each escape ends in
    // a space, which CSS takes as the end of the hex digits, so a following character cannot be
    // read as one more digit.
    EXPECT_TRUE(css.endsWith(u"[data-quorl-case=\"a\\22 ] { x: y } \\3c /style>\\5c \"] { "
                             u"display: block; }\n"))
        << css.toStdString();
    // No breakpoints, or a switcher without cases: nothing.
    css.clear();
    emitMediaSwitcherCss({{{u"x"_qs}, {}, 1}}, {}, css);
    emitMediaSwitcherCss({{{}, {}, 2}}, kThreeClasses, css);
    EXPECT_EQ(css, QString());
}

TEST(PageRulesOrderTest, SwitchersContainersPropertiesMediaKeyframes)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
    root->rid = 1;
    // One sample of each kind of rule is set up here, in another order than the output's, so the
    // order checked below comes from `emitRulesAfterTree` alone.
    root->mediaStyles.at(u"@media (max-width: 599.98px)"_qs).set(u"gap"_qs, u"0"_qs);
    root->containerStyles.at(u"min-width: 400px"_qs).set(u"display"_qs, u"flex"_qs);
    WebPageState page;
    page.mediaSwitchers = {{{u"compact"_qs}, {}, 0}};
    page.cssValueVars = {u"count_3"_qs};
    page.cssFlagVars = {u"v_4"_qs};
    // A count of 2 stands for the slots `--s0` and `--s1`; the check for `--s2` at the end guards
    // the upper bound.
    page.slotVarCount = 2;
    page.keyframes = {{u"rk0"_qs, u"to { opacity: 0; }"_qs}, {u"rk1"_qs, u"50% { left: 0; }"_qs}};
    QString css = u".ra { color: red; }\n"_qs;
    emitRulesAfterTree(page, kThreeClasses, *root, css);

    const QStringList expectedInOrder = {
        u".ra { color: red; }"_qs,
        u"[data-quorl-switch=\"0\"] > [data-quorl-case=\"compact\"] { display: block; }"_qs,
        u"@container (min-width: 400px) { #r1 { display: flex; } }"_qs,
        u"@property --v-count_3 { syntax: \"*\"; inherits: false; }"_qs,
        u"@property --b-v_4 { syntax: \"*\"; inherits: false; }"_qs,
        u"@property --s0 { syntax: \"*\"; inherits: false; }"_qs,
        u"@property --s1 { syntax: \"*\"; inherits: false; }"_qs,
        u"@media (max-width: 599.98px) { #r1 { gap: 0; } }"_qs,
        u"@keyframes rk0 { to { opacity: 0; } }"_qs,
        u"@keyframes rk1 { 50% { left: 0; } }"_qs,
    };
    // Starting at -1 lets the first rule stand at position 0. A missing rule is found at -1 too,
    // which is never greater than `at`, so it fails the same check as a misplaced one.
    qsizetype at = -1;
    for (const QString& rule : expectedInOrder) {
        const qsizetype found = css.indexOf(rule + u'\n');
        EXPECT_GT(found, at) << rule.toStdString();
        at = found;
    }
    EXPECT_FALSE(css.contains(u"--s2"));
}

TEST(PageRulesOrderTest, NoPropertyRulesWithoutHoistedValues)
{
    QString css;
    // Empty lists and a slot count of 0 must append nothing, not even a line break.
    emitVarPropertyCss({}, {}, 0, css);
    emitKeyframesCss({}, css);
    EXPECT_EQ(css, QString());
}

} // namespace
} // namespace quorl
