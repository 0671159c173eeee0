/*
 * Drives the page compiler from markup text to render plan and compares the resulting node tree,
 * warnings, CSS, script and HTML with literal expectations. The fixture prepares one web ambient
 * per test and makes the compiler on first use, so several compiles in a test share that compiler
 * and show what must not carry over from page to page. The parsed root is kept in the fixture and
 * replaced by the next compile. The budget and hook tests prepare the root by hand, to preset its
 * expansion count or to reach a compile that fails. The last two tests compare whole fixture pages
 * with golden files.
 */
#include "web_render/compile.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/markup/ambient_resolver.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/expansion_budget.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "testing/support/golden_file.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class WebCompilerTest : public WebTest {
protected:
    WebCompilerTest()
    {
        // With ru active, locale prefixes on and the alias from about to /about-us, the link tests
        // expect 'about' to become /ru/about-us.
        QuorlWebAmbientInputs inputs = inputsWithPrimaryColour();
        inputs.locales = {u"en"_qs, u"ru"_qs};
        inputs.locale = u"ru"_qs;
        inputs.defaultLocale = u"en"_qs;
        inputs.localePrefixed = true;
        inputs.aliasOfPage.insert(u"about"_qs, u"/about-us"_qs);
        m_ambient = QuorlWebAmbient::build(inputs).value();
    }

    // Parses and compiles a page; fails the test when the compile fails.
    RenderPlan compile(const QString& markup)
    {
        Result<RenderPlan> plan = compileResult(markup);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        // EXPECT_TRUE records a failure without ending the test, so a default plan is returned and
        // the caller's later checks still run.
        return plan ? std::move(*plan) : RenderPlan();
    }

    Result<RenderPlan> compileResult(const QString& markup)
    {
        // The root is stored in the fixture, not in a local, so it is still alive while the caller
        // inspects the plan.
        m_root = QuorlElementParser::fromString(markup);
        return compiler().compilePlanRoot(m_root);
    }

    WebCompiler& compiler()
    {
        // Later calls return the same compiler. A test that compiles twice therefore also checks
        // that warnings and anchors of the first page do not affect the second.
        if (!m_compiler) {
            WebCompilerOptions options;
            options.ambient = m_ambient;
            m_compiler = std::make_unique<WebCompiler>(std::move(options));
        }
        return *m_compiler;
    }

    // Joins code and text as "code: message" in the order the plan lists them, so one list
    // comparison covers wording, order and number of warnings.
    static QStringList messages(const RenderPlan& plan)
    {
        QStringList texts;
        for (const CompileWarning& warning : plan.warnings)
            texts.append(warning.code + u": " + warning.message);
        return texts;
    }

    // A plan without a root gives an empty string, which differs from the "main\n" of a page that
    // compiled to nothing visible.
    static QString tree(const RenderPlan& plan)
    {
        return plan.root ? dumpWebTree(*plan.root) : QString();
    }

    std::shared_ptr<QuorlWebAmbient> m_ambient;
    // Stays null until compiler() is first called.
    std::unique_ptr<WebCompiler> m_compiler;
};

TEST_F(WebCompilerTest, RootOfThePage)
{
    // A definition with its body and an import add no nodes, so just the main landmark is left.
    EXPECT_EQ(tree(compile(u"@Card $x\n  Tooltip\nimport 'other.quorl'"_qs)), u"main\n"_qs);
    // A lone top-level element becomes the main landmark itself and keeps its own styles, with no
    // wrapper around it.
    EXPECT_EQ(tree(compile(u"AnimatedOpacity opacity:0.5"_qs)),
              u"main {opacity: 0.5; transition: opacity 300ms ease}\n"_qs);
    // Two top-level elements cannot both be the landmark, so they become divs inside a main that
    // has no styles.
    EXPECT_EQ(tree(compile(u"RotationTransition\nScaleTransition"_qs)),
              u"main\n  div {display: inline-block; transform: rotate(0turn)}\n  div {transform: "
              u"scale(1)}\n"_qs);
}

TEST_F(WebCompilerTest, BuildTimeConditions)
{
    // A false condition drops the element before its values are checked.
    RenderPlan dropped = compile(u"AnimatedOpacity if:false width:wide"_qs);
    EXPECT_EQ(tree(dropped), u"main\n"_qs);
    EXPECT_TRUE(dropped.warnings.empty());
    // An expression made of constants is settled during the compile: 1 > 2 is false, so the
    // element is dropped just as with a literal false.
    EXPECT_EQ(tree(compile(u"AnimatedOpacity if:{1 > 2}"_qs)), u"main\n"_qs);
    // A condition that reads a variable stays for the browser.
    EXPECT_NE(tree(compile(u"@on:false\nAnimatedOpacity if:$on"_qs)), u"main\n"_qs);
    // A constant true leaves the element in place, so the tree must differ from the bare main of a
    // dropped one.
    EXPECT_NE(tree(compile(u"AnimatedOpacity if:true"_qs)), u"main\n"_qs);
}

TEST_F(WebCompilerTest, UnsupportedElementsAreReportedOncePerPage)
{
    // The second Gizmo adds no warning, and the two names are listed in the order they first
    // appear. Column and Text are supported and stay silent.
    RenderPlan plan = compile(u"Column\n  Gizmo\n  Gizmo\n  Sprocket\n  Text 'a'"_qs);
    EXPECT_EQ(messages(plan),
              (QStringList{u"web_unsupported_element: unsupported widget: Gizmo"_qs,
                           u"web_unsupported_element: unsupported widget: Sprocket"_qs}));
    // An app bar shows only its slots: a child without an id leaves it empty.
    RenderPlan inner = compile(u"Tooltip\n  Gizmo\nTooltip\n  Gizmo\nAppBar\n  Text 'x'"_qs);
    // Gizmo sits under two different parents here and is still reported once. It is reported
    // although the previous compile already named it, so the record of reported names starts
    // afresh with the page.
    EXPECT_EQ(
        messages(inner),
        (QStringList{u"web_unsupported_element: unsupported widget: Gizmo"_qs,
                     u"web_unsupported_element: empty render: AppBar (dropped children?)"_qs}));
    // A slot whose text the browser keeps current is content, though the builder wrote none.
    RenderPlan reactive = compile(u"Column @size:'small'\n  ListTile\n    Text {'Size: ' + size} "
                                  u"id:title"_qs);
    EXPECT_TRUE(messages(reactive).isEmpty()) << messages(reactive).join(u'\n').toStdString();
}

TEST_F(WebCompilerTest, EmbedAndBlurProblemsAreWarnedAndTheRestCompiles)
{
    // The two faults end differently: the embed is left out whole, while the blur is kept with
    // sigmaX, so 3 and 5 give blur(3px).
    RenderPlan plan = compile(u"Column\n  HtmlEmbed src:'/etc/passwd'\n  ImageFiltered sigmaX:3 "
                              u"sigmaY:5\n    Text 'blurred'\n  Text 'after'"_qs);
    EXPECT_EQ(messages(plan),
              (QStringList{u"web_unsupported_value: HtmlEmbed: «/etc/passwd» — абсолютный путь, "
                           u"нужен путь от корня проекта: `data/web/html/…`; элемент пропущен"_qs,
                           u"web_unsupported_value: ImageFiltered: sigmaX 3 and sigmaY 5 differ — "
                           u"CSS blur() takes one radius, sigmaX is used"_qs}));
    // The refused path is quoted in the warning but must not appear in the page itself.
    EXPECT_FALSE(plan.html.contains(u"passwd"_qs));
    EXPECT_TRUE(plan.html.contains(u">after</span>"_qs)) << plan.html.toStdString();
    EXPECT_TRUE(plan.html.contains(u"blur(3px)"_qs));
}

TEST_F(WebCompilerTest, BoundTextPrintsItsBuildTimeValue)
{
    // The expression is evaluated with the starting value of n, so 2 * 21 is already printed as 42
    // in the HTML before a script runs.
    RenderPlan plan = compile(u"@n:2\nText {n * 21}"_qs);
    EXPECT_TRUE(plan.html.contains(u">42</span>"_qs)) << plan.html.toStdString();
}

TEST_F(WebCompilerTest, ASingleChildBuilderCompilesOnlyItsFirstChild)
{
    // Tooltip adds no node of its own, so its first child becomes main. Gizmo would raise an
    // unsupported-element warning if it were compiled; the empty warning list shows that the later
    // children are not visited.
    RenderPlan plan = compile(u"Tooltip\n  RotationTransition\n  Gizmo\n  Other"_qs);
    EXPECT_EQ(tree(plan), u"main {display: inline-block; transform: rotate(0turn)}\n"_qs);
    EXPECT_TRUE(plan.warnings.empty());
}

TEST_F(WebCompilerTest, ValueProblemsBecomeWarnings)
{
    // One warning is expected for the width that is no length, one for the colour with CSS
    // punctuation, and one for the gradient with three colours but two stops.
    RenderPlan plan = compile(u"AnimatedContainer width:wide color:'red;}x{'\nAnimatedContainer\n"
                              u"  #decoration\n    #gradient\n      #colors #f00 #0f0 #00f\n"
                              u"      #stops 0 1"_qs);
    EXPECT_EQ(plan.warnings.size(), 3u);
    for (const CompileWarning& warning : plan.warnings)
        EXPECT_EQ(warning.code, u"web_unsupported_value"_qs);
    // The colour must be refused as a whole; keeping its start, "red;", would already end the
    // declaration.
    EXPECT_FALSE(tree(plan).contains(u"red;"));
}

TEST_F(WebCompilerTest, Anchors)
{
    // A key of '#' alone names nothing and gives no id, while '#a' gives id=a. Both elements keyed
    // '#top' keep their id, and the clash is reported once.
    RenderPlan plan = compile(u"Tooltip key:'#'\n  RotationTransition\nScaleTransition key:'#a'\n"
                              u"ScaleTransition key:'#top'\nScaleTransition key:'#top'"_qs);
    EXPECT_EQ(tree(plan), u"main\n  div {display: inline-block; transform: rotate(0turn)}\n"
                          u"  div [id=a] {transform: scale(1)}\n  div [id=top] {transform: "
                          u"scale(1)}\n  div [id=top] {transform: scale(1)}\n"_qs);
    // Asserted, not merely expected, because the next lines index the first warning.
    ASSERT_EQ(plan.warnings.size(), 1u);
    EXPECT_EQ(plan.warnings[0].code, u"web_duplicate_id"_qs);
    EXPECT_TRUE(plan.warnings[0].message.startsWith(u"Имя «top» занято дважды"));
    // The next page starts without the anchors of the last.
    EXPECT_TRUE(compile(u"ScaleTransition key:'#top'"_qs).warnings.empty());
}

TEST_F(WebCompilerTest, NavigationLinks)
{
    // The alias and locale prefix apply to 'about'; '#faq' stays within the page; the outside
    // address opens a new tab. With tag:button the element stays a button and gets no href for
    // 'pricing'.
    RenderPlan plan =
        compile(u"ScaleTransition onTap:() {navigator.show('about')}\n"
                u"ScaleTransition onTap:() {navigator.show('#faq')}\n"
                u"ScaleTransition onPressed:() {navigator.show('https://example.com/x')}\n"
                u"ScaleTransition onTap:() {navigator.show('pricing')}\n  #web tag:button"_qs);
    // In these dumps the ! follows a tag that the #web block settled, here through tag:button and
    // in the WebHints test through href.
    EXPECT_EQ(tree(plan), u"main\n  a [href=/ru/about-us] {transform: scale(1)}\n"
                          u"  a [href=#faq] {transform: scale(1)}\n"
                          u"  a [href=https://example.com/x; target=_blank; rel=noopener] "
                          u"{transform: scale(1)}\n"
                          u"  button! {transform: scale(1)}\n"_qs);
}

// A control that became a link navigates through its href alone: a click handler kept beside it
// would navigate a second time. Mail and phone addresses are outside addresses; a handler that
// does more than navigate stays a handler.
TEST_F(WebCompilerTest, LinksCarryNoClickHandler)
{
    // One control with the element it must become. The rows go through the same checks, so a new
    // kind of address needs just a new row.
    struct Case {
        const char16_t* markup;
        const char16_t* tag;
        // The link's attributes as the tree prints them; empty for no link.
        const char16_t* link;
        // Says whether a click handler must exist, both as a binding in the tree and as a listener
        // in the script.
        bool clickBound;
    };
    // The first four handlers do nothing but navigate and become links. The last one also runs
    // n++, which an href cannot express, so it stays a button with its handler.
    for (const Case& row : {
             Case{u"ElevatedButton onPressed:() {navigator.show('about')}", u"a",
                  u"href=/ru/about-us]", false},
             Case{u"InkWell onTap:() {navigator.show('https://example.com')}", u"a",
                  u"href=https://example.com; target=_blank; rel=noopener]", false},
             Case{u"TextButton onPressed:() {navigator.show('mailto:ada@example.org')}", u"a",
                  u"href=mailto:ada@example.org]", false},
             Case{u"TextButton onPressed:() {navigator.show('tel:+15550100')}", u"a",
                  u"href=tel:+15550100]", false},
             Case{u"ElevatedButton @n:0 onPressed:() {n++; navigator.show('about')}", u"button",
                  u"", true},
         }) {
        // The child line is appended here, indented by two spaces so that it belongs to the
        // control in the row.
        const QString markup = QString::fromUtf16(row.markup) + u"\n  Text 'Go'"_qs;
        SCOPED_TRACE(markup.toStdString());
        const RenderPlan plan = compile(markup);
        const QString dump = tree(plan);
        // The control itself: the page's root, or the first node inside the main landmark.
        const int line = dump.startsWith(u"main\n"_qs) ? 1 : 0;
        // For a dump of "main" followed by "  a [href=...", line is 1 and the trimmed text starts
        // with "a". If the control itself is the root, line is 0.
        const QString first = dump.section(u'\n', line, line).trimmed();
        EXPECT_EQ(first.section(u' ', 0, 0), QString::fromUtf16(row.tag)) << dump.toStdString();
        const QString link = QString::fromUtf16(row.link);
        // An empty link means that no href may be present at all, not that its value is empty.
        EXPECT_EQ(first.contains(u"href="_qs), !link.isEmpty()) << dump.toStdString();
        if (!link.isEmpty()) {
            // The expected texts end with the closing bracket, so an extra attribute after the
            // last one would fail the row.
            EXPECT_TRUE(first.contains(link)) << dump.toStdString();
        }
        EXPECT_EQ(dump.contains(u"bind(event click)"_qs), row.clickBound) << dump.toStdString();
        // The script is checked apart from the tree, since a listener could be written without a
        // binding showing in the dump, or the other way round.
        EXPECT_EQ(plan.js.contains(u"addEventListener('click'"_qs), row.clickBound)
            << plan.js.toStdString();
    }
}

TEST_F(WebCompilerTest, WebHints)
{
    // An outside href opens a new tab by default; newTab:false removes both target and rel. The
    // download flag becomes an attribute with an empty value.
    RenderPlan plan = compile(
        u"ScaleTransition\n  #web href:'https://example.com' ariaLabel:Go pageTitle:' First '\n"
        u"ScaleTransition\n  #web href:'https://example.com' newTab:false pageTitle:Second\n"
        u"ScaleTransition\n  #web href:'/data/file.pdf' download:true pageDescription:About "
        u"jsonld:' {\"@type\": \"Thing\"} '"_qs);
    EXPECT_EQ(tree(plan), u"main\n  a! [aria-label=Go; href=https://example.com; target=_blank; "
                          u"rel=noopener noreferrer] {transform: scale(1)}\n"
                          u"  a! [href=https://example.com] {transform: scale(1)}\n"
                          u"  a! [href=/data/file.pdf; download=] {transform: scale(1)}\n"_qs);
    // The first pageTitle wins over the later 'Second' and loses its outer spaces.
    EXPECT_EQ(plan.title, u"First"_qs);
    EXPECT_EQ(plan.description, u"About"_qs);
    // The JSON-LD text is trimmed at its ends but otherwise kept as written, including the space
    // after the colon.
    EXPECT_EQ(plan.jsonLdBlocks, QStringList{u"{\"@type\": \"Thing\"}"_qs});

    // Only flow and phrasing elements may be chosen; the others would change how the browser
    // reads the rest of the page.
    for (const QString& refused :
         {u"'div onclick=x'"_qs, u"script"_qs, u"SCRIPT"_qs, u"style"_qs, u"plaintext"_qs,
          u"xmp"_qs, u"textarea"_qs, u"title"_qs, u"iframe"_qs, u"object"_qs, u"embed"_qs,
          u"template"_qs, u"noscript"_qs, u"base"_qs, u"link"_qs, u"meta"_qs, u"blink"_qs,
          u"my-widget"_qs}) {
        SCOPED_TRACE(refused.toStdString());
        // The name goes into the markup as listed; the first entry carries its own quotes because
        // it contains a space and an attribute.
        RenderPlan bad = compile(u"ScaleTransition\n  #web tag:"_qs + refused);
        // A refused tag does not drop the element: it falls back to the tag it would have had
        // without the hint, which for a lone root is main.
        EXPECT_EQ(tree(bad), u"main {transform: scale(1)}\n"_qs);
        ASSERT_EQ(bad.warnings.size(), 1u);
        EXPECT_EQ(bad.warnings[0].code, u"web_unsupported_value"_qs);
    }
    // An accepted tag is written in lower case. Because the element must stay a section, it cannot
    // become main itself and is wrapped in one; display: contents keeps that wrapper from adding a
    // box.
    EXPECT_EQ(tree(compile(u"ScaleTransition\n  #web tag:Section"_qs)),
              u"main {display: contents}\n  section! {transform: scale(1)}\n"_qs);
}

TEST_F(WebCompilerTest, ScriptElementsBecomeAuthorScripts)
{
    // A path from the project root is accepted and gets a leading slash in the output. The empty
    // path and the one that already starts with a slash are skipped with a warning, so one script
    // remains.
    RenderPlan plan = compile(u"Script src:'data/web/scripts/a.js' defer:true\n"
                              u"Script src:''\nScript src:'/data/web/scripts/b.js'"_qs);
    EXPECT_EQ(tree(plan), u"main\n"_qs);
    ASSERT_EQ(plan.authorScripts.size(), 1u);
    EXPECT_EQ(plan.authorScripts[0].src, u"/data/web/scripts/a.js"_qs);
    // QStringList::value gives an empty string when the index is out of range, so a missing
    // warning fails the comparison instead of ending the run.
    EXPECT_EQ(messages(plan).value(0),
              u"web_unsupported_value: Script: путь пуст; скрипт пропущен"_qs);
    EXPECT_TRUE(messages(plan).value(1).contains(u"абсолютный путь"));
}

TEST_F(WebCompilerTest, RootSizingAndBodyBackground)
{
    // A root container with both sizes fills the page: html and body get full-height grid rules,
    // and the node is given 100% both ways. Its plain colour is repeated on body.
    RenderPlan sized = compile(u"AnimatedContainer width:10 height:20 color:#abcdef"_qs);
    EXPECT_EQ(sized.pageCss, u"html, body { height: 100%; } body { display: grid; "
                             u"grid-template-columns: minmax(0, 1fr); place-items: stretch; }\n"
                             u"body { background: #abcdef; }\n"_qs);
    EXPECT_TRUE(tree(sized).contains(u"width: 100%; height: 100%"));
    EXPECT_TRUE(sized.baseCss.contains(u"--primary: #6750A4;"));
    RenderPlan gradient = compile(u"AnimatedContainer\n  #decoration\n    #gradient\n      #colors "
                                  u"#f00 #0f0"_qs);
    // Without sizes and with a gradient in place of a plain colour, neither page rule applies and
    // the page CSS stays empty.
    EXPECT_EQ(gradient.pageCss, QString());
    EXPECT_EQ(gradient.language, u"ru"_qs);
    EXPECT_TRUE(gradient.localeRuntime.startsWith(u"window.QUORL_PREFIX = '/ru';"));
}

TEST_F(WebCompilerTest, ThemeStringsAndFadeDuringTheCompile)
{
    // A theme colour compiles to a CSS variable instead of a fixed value, so the browser can still
    // switch it. Fade must work on such a variable too, hence color-mix; 0.125 is 12.5%, printed
    // as 13%. The text records.add is passed through as it stands.
    RenderPlan plan = compile(u"AnimatedContainer color:{theme.primary}\n"
                              u"AnimatedContainer color:{fade('var(--accent)', 0.125)}\n"
                              u"AnimatedContainer color:{records.add}"_qs);
    EXPECT_EQ(
        tree(plan),
        u"main\n  div {transition: all 300ms ease; background: var(--primary)}\n"
        u"  div {transition: all 300ms ease; background: color-mix(in srgb, var(--accent) "
        u"13%, transparent)}\n  div {transition: all 300ms ease; background: records.add}\n"_qs);
}

TEST_F(WebCompilerTest, MacroBudget)
{
    // Presets the counter on the parsed root, so the limit is reached without a page that really
    // expands that much. The 99 stands for a failed compile, which neither expectation below
    // accepts.
    auto budgetWarnings = [this](std::int64_t used) {
        m_root = QuorlElementParser::fromString(u"ScaleTransition"_qs);
        m_root->expansionBudget()->used = used;
        Result<RenderPlan> plan = compiler().compilePlanRoot(m_root);
        return plan ? plan->warnings.size() : 99u;
    };
    // The two values sit on either side of the limit: 99999 is still silent and 100000 brings the
    // warning.
    EXPECT_EQ(budgetWarnings(99999), 0u);
    EXPECT_EQ(budgetWarnings(100000), 1u);
}

TEST_F(WebCompilerTest, HooksAreRestoredAfterAFailedCompile)
{
    // What the engine had before the compile (the compiler registers the built-in functions when
    // it is made).
    (void)compiler();
    // The test installs values it can recognise: a counting handler, a resolver answering "native
    // theme" and a counter of 7. If the compile left its own hooks behind, the checks after it
    // would see other values.
    int heard = 0;
    QuorlExpressionContext::setOnDegrade(
        [&heard](const QuorlExpressionDegradeWarning&) { ++heard; });
    QuorlAmbientResolver::set(
        [](const QString& name) { return name == u"theme" ? Value(u"native theme") : Value(); });
    const auto markupFade = QuorlExpressionContext::getFunction(u"fade"_qs);
    ASSERT_NE(markupFade, nullptr);
    WebAssetHooks before;
    before.codeBlockCounter = 7;
    // The scope lives to the end of the test, so current() has to show these hooks again after the
    // compile.
    WebAssetHooksScope assets(before);

    // A border side of the wrong kind fails the page while the decoration is translated.
    m_root = QuorlElementParser::fromString(u"AnimatedContainer\n  #decoration border:5"_qs);
    // compileToPlan is called directly here, so the root is mounted first. Asserting the mount
    // separately shows that the failure below comes from the compile.
    ASSERT_TRUE(mountSubtree(m_root).has_value());
    Result<RenderPlan> plan = compiler().compileToPlan(m_root, {});
    ASSERT_FALSE(plan.has_value());
    // The message must name the border: a failure for some other reason might come before the
    // hooks are installed and would prove nothing about restoring them.
    EXPECT_TRUE(plan.error().message.contains(u"border"));

    EXPECT_EQ(QuorlExpressionContext::getFunction(u"fade"_qs), markupFade);
    EXPECT_EQ(QuorlAmbientResolver::resolve(u"theme"_qs), Value(u"native theme"));
    EXPECT_EQ(WebAssetHooks::current().codeBlockCounter, 7);
    // Checked before the call on the next line, which needs a handler to be set.
    ASSERT_TRUE(QuorlExpressionContext::onDegrade());
    QuorlExpressionContext::onDegrade()(QuorlExpressionDegradeWarning{});
    // Exactly one call was made, so a count of 1 shows that the test's handler is back and that it
    // heard nothing during the compile.
    EXPECT_EQ(heard, 1);

    // A successful compile restores them too, the ambient resolver included.
    ASSERT_TRUE(compileResult(u"ScaleTransition"_qs).has_value());
    EXPECT_EQ(QuorlAmbientResolver::resolve(u"theme"_qs), Value(u"native theme"));
    EXPECT_EQ(QuorlExpressionContext::getFunction(u"fade"_qs), markupFade);
}

TEST_F(WebCompilerTest, ACompileLeavesOtherEnginesAlone)
{
    (void)compiler();
    // A second engine with its own resolver and a counter of 3. The inner block ends before the
    // compile, so the compile runs with the test's own engine current.
    EngineContext other;
    {
        EngineContext::Scope otherScope(other);
        QuorlAmbientResolver::set([](const QString&) { return Value(u"other engine"); });
        WebAssetHooks::current().codeBlockCounter = 3;
    }
    // While the compile's resolver is installed, a page expression sees the web theme.
    RenderPlan plan = compile(u"AnimatedContainer color:{theme.primary}"_qs);
    EXPECT_TRUE(tree(plan).contains(u"var(--primary)"));
    // The other engine is made current again just to read its values. Had the compile changed
    // state shared by all engines, they would no longer be the ones set above.
    EngineContext::Scope otherScope(other);
    EXPECT_EQ(QuorlAmbientResolver::resolve(u"theme"_qs), Value(u"other engine"));
    EXPECT_EQ(WebAssetHooks::current().codeBlockCounter, 3);
}

TEST_F(WebCompilerTest, FixturePagesCompileToTheirNodeTrees)
{
    for (const char* page : {"static_page", "service_page", "markdown_page"}) {
        // The path has no suffix: the markup is read from .quorl and the expected dump is kept
        // beside it as .webtree.
        const QString base = QStringLiteral(WEB_RENDER_TEST_DATA "/") + QString::fromLatin1(page);
        Result<QString> source = readTextFile(base + u".quorl");
        ASSERT_TRUE(source.has_value()) << page;
        RenderPlan plan = compile(*source);
        // The section headings are written even when nothing follows them, so a page that gains a
        // warning or a script shows up as a difference in the golden file.
        QString dump = tree(plan) + u"-- warnings\n"_qs;
        for (const QString& message : messages(plan))
            dump += message + u'\n';
        dump += u"-- author scripts\n"_qs;
        for (const AuthorScript& script : plan.authorScripts)
            dump += authorScriptTag(script) + u'\n';
        expectGoldenText(base + u".webtree", dump);
    }
}

TEST_F(WebCompilerTest, FixturePagesPrintAsDocuments)
{
    for (const char* page : {"static_page", "service_page", "markdown_page"}) {
        const QString base = QStringLiteral(WEB_RENDER_TEST_DATA "/") + QString::fromLatin1(page);
        Result<QString> source = readTextFile(base + u".quorl");
        ASSERT_TRUE(source.has_value()) << page;
        const RenderPlan plan = compile(*source);
        CompiledPage::DocumentOptions options;
        // Printed just for a page that sets no title of its own.
        options.fallbackTitle = u"Fixture site"_qs;
        // The plan's scripts are passed on by hand, because the document takes script tags from
        // the options and not from the page.
        options.scripts = plan.authorScripts;
        expectGoldenText(base + u".html", plan.toPage().toDocument(options));
    }
}

} // namespace
} // namespace quorl::testing
