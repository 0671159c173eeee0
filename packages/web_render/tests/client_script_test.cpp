#include "web_render/compile.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "web_render/compiled_page.h"
#include "web_render/web_ambient.h"

#include "web_test_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Whether acorn reads the script as ES2020 (the version the pages are held to); the failure
// message otherwise. acorn comes from the web tools folder that scripts/install-deps.sh fills.
std::optional<QString> clientScriptSyntaxProblem(const QString& script)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"page.js"_qs);
    if (!writeTextFileAtomically(path, script))
        return u"cannot write "_qs + path;
    const QString tools = qEnvironmentVariable("QUORL_WEB_TOOLS", u"/opt/quorl/webcheck"_qs);
    QProcess node;
    node.start(QStandardPaths::findExecutable(u"node"_qs),
               {u"-e"_qs,
                u"const acorn = require(require('module').createRequire(process.argv[1] + "
                "'/package.json').resolve('acorn')); acorn.parse(require('fs').readFileSync("
                "process.argv[2], 'utf8'), {ecmaVersion: 2020});"_qs,
                tools, path});
    if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit)
        return u"node did not finish"_qs;
    if (node.exitCode() != 0)
        return QString::fromUtf8(node.readAllStandardError());
    return std::nullopt;
}

class ClientScriptTest : public WebTest {
protected:
    ClientScriptTest() { m_ambient = QuorlWebAmbient::build(inputsWithPrimaryColour()).value(); }

    RenderPlan compiled(const QString& markup)
    {
        m_root = QuorlElementParser::fromString(markup);
        WebCompilerOptions options;
        options.ambient = m_ambient;
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    std::shared_ptr<QuorlWebAmbient> m_ambient;
    std::unique_ptr<WebCompiler> m_compiler;
};

TEST_F(ClientScriptTest, AStaticPageHasNoScript)
{
    EXPECT_EQ(compiled(u"Column\n  Text 'Hello'\n  Text 'World'"_qs).js, QString());
}

TEST_F(ClientScriptTest, ACounterFollowsItsVariable)
{
    const RenderPlan plan =
        compiled(u"Column @count:0\n  Text {'Count: ' + count}\n"
                 "  ElevatedButton onPressed:() {count = count + 1}\n    Text 'Add'"_qs);
    const QString& js = plan.js;
    EXPECT_TRUE(js.startsWith(u"(function () {\n"_qs)) << js.toStdString();
    EXPECT_TRUE(js.contains(u"const state = new Proxy({\ncount_0: 0\n}"_qs)) << js.toStdString();
    EXPECT_TRUE(js.contains(u"textContent = ('Count: ' + state.count_0)"_qs)) << js.toStdString();
    EXPECT_TRUE(js.contains(u"state.count_0 = R$op.add(state.count_0, 1);"_qs)) << js.toStdString();
    // Only what the page uses: the operators it calls, no runtime table, theme or navigation.
    EXPECT_TRUE(js.contains(u"const R$op = {"_qs));
    EXPECT_TRUE(js.contains(u"\nadd: function"_qs) && js.contains(u"\nn: function"_qs));
    EXPECT_FALSE(js.contains(u"\nsub: function"_qs) || js.contains(u"\nlt: function"_qs));
    EXPECT_FALSE(js.contains(u"const R$ = {"_qs) || js.contains(u"R$theme"_qs) ||
                 js.contains(u"R$nav"_qs) || js.contains(u"QUORL_DATA"_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(js), std::nullopt);
}

// Members read after an index, a call or of a callback argument: written into the page at build
// time, and read again by the page script in Chromium when the index changes.
TEST_F(ClientScriptTest, MemberReadsAreShownOnThePageAndFollowedByItsScript)
{
    const RenderPlan plan = compiled(
        u"Column @people:{[[name: 'Ann', tags: ['a', 'b']], [name: 'Bo', tags: ['c', 'd']]]} "
        "@i:0 @rows:{[[cells: [[v: 7]]]]}\n"
        "  Text {'Name: ' + people[i].name}\n"
        "  Text {'Tag: ' + people[i].tags[1]}\n"
        "  Text {'Cell: ' + rows[0].cells.0.v}\n"
        "  Text {'First: ' + first(people).name}\n"
        "  Text {'Names: ' + join(map(people, (p) {p.name}), ', ')}\n"
        "  ElevatedButton onPressed:() {i = 1}\n    Text 'Next'"_qs);
    for (const char16_t* shown :
         {u"Name: Ann", u"Tag: b", u"Cell: 7", u"First: Ann", u"Names: Ann, Bo"})
        EXPECT_TRUE(plan.html.contains(QString::fromUtf16(shown))) << plan.html.toStdString();
    EXPECT_FALSE(plan.html.contains(u".name"_qs)) << plan.html.toStdString();
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt) << plan.js.toStdString();

    QTemporaryDir folder;
    const QString pagePath = folder.filePath(u"members.html"_qs);
    ASSERT_TRUE(writeTextFileAtomically(pagePath, plan.toPage().toDocument({})));
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStandardPaths::findExecutable(u"node"_qs),
                {QStringLiteral(WEB_RENDER_TEST_DATA "/../js/member_reads_browser.cjs"), pagePath});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString() << plan.js.toStdString();
}

TEST_F(ClientScriptTest, HostileTextsMakeScriptsThatStillParse)
{
    const RenderPlan plan = compiled(
        u"Column @label:'a'\n  Text {label + '</script><!-- \\' \\\\ \u2028'}\n"
        "  ElevatedButton onPressed:() {label = '</script>\\'); alert(1); (\\''}\n    Text 'Go'"_qs);
    EXPECT_FALSE(plan.js.contains(u"</script"_qs, Qt::CaseInsensitive)) << plan.js.toStdString();
    EXPECT_FALSE(plan.js.contains(u"<!--"_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt) << plan.js.toStdString();
}

TEST_F(ClientScriptTest, StorageVariablesAreReadAndWrittenBack)
{
    const RenderPlan plan =
        compiled(u"Column @visits:0\n  Storage keep:$visits\n    Text {'Visits: ' + visits}\n"
                 "  ElevatedButton onPressed:() {visits = visits + 1}\n    Text 'Visit'"_qs);
    EXPECT_TRUE(plan.js.contains(u"_rstoreGet('"_qs)) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"_rstoreSet('"_qs));
    EXPECT_TRUE(plan.js.contains(u"function _rstoreGet("_qs));
    // The page names its keys for a reset on any page of the site.
    EXPECT_TRUE(plan.js.contains(u"R$store._declare();"_qs));
    EXPECT_TRUE(plan.js.contains(u"\n_declare: function"_qs) &&
                plan.js.contains(u"\n_reg: function"_qs));
    // Nothing resets here: the reset members stay out.
    EXPECT_FALSE(plan.js.contains(u"\nreset: function"_qs) ||
                 plan.js.contains(u"\nclear: function"_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt);
    const RenderPlan reset =
        compiled(u"Column @visits:0\n  Storage keep:$visits\n    Text {'Visits: ' + visits}\n"
                 "  ElevatedButton onPressed:() {storage.reset()}\n    Text 'Reset'"_qs);
    EXPECT_TRUE(reset.js.contains(u"const R$store = _rstoreReset("_qs)) << reset.js.toStdString();
    EXPECT_TRUE(reset.js.contains(u"R$store.reset()"_qs));
    // The reset brings the members it calls.
    EXPECT_TRUE(reset.js.contains(u"\nreset: function"_qs) &&
                reset.js.contains(u"\nclear: function"_qs))
        << reset.js.toStdString();
    EXPECT_EQ(clientScriptSyntaxProblem(reset.js), std::nullopt);
}

TEST_F(ClientScriptTest, AnUntranslatableHandlerIsWarnedAndDropped)
{
    const RenderPlan plan = compiled(
        u"Column @n:0 @cb:() {n = 1}\n  ElevatedButton onPressed:() {cb(n)}\n    Text 'Go'"_qs);
    bool warned = false;
    for (const CompileWarning& warning : plan.warnings)
        warned = warned || (warning.code == u"web_noop_action"_qs &&
                            warning.message.contains(u"позиционным аргументом"_qs));
    EXPECT_TRUE(warned);
    EXPECT_FALSE(plan.js.contains(u"addEventListener('click'"_qs)) << plan.js.toStdString();
}

TEST_F(ClientScriptTest, ReactiveIgnorePointerFollowsItsVariable)
{
    const RenderPlan plan = compiled(
        u"Column @busy:false\n  IgnorePointer ignoring:$busy\n    ElevatedButton onPressed:() "
        "{busy = true}\n      Text 'Go'"_qs);
    EXPECT_TRUE(plan.js.contains(
        u"setProperty('pointer-events', (R$op.t(state.busy_0) ? 'none' : 'auto'))"_qs))
        << plan.js.toStdString();
}

// Chips and segmented buttons are buttons that call their handlers with the choice the click
// asks for, and show the page's selection as it changes.
TEST_F(ClientScriptTest, ChoiceControlsCallTheirHandlersAndFollowTheSelection)
{
    const RenderPlan plan = compiled(
        u"Column @filter:'all' @tags:'a'\n"
        "  ChoiceChip selected:{filter == 'done'} onSelected:(on) {filter = on ? 'done' : 'all'}\n"
        "    Text 'Done' id:label\n"
        "  FilterChip selected:{filter == 'done'} onSelected:(on) {filter = 'x'}\n"
        "    Text 'Only done' id:label\n"
        "  ActionChip onPressed:() {filter = 'all'}\n    Text 'Reset' id:label\n"
        "  SegmentedButton selected:$filter onSelectionChanged:(value) {filter = value}\n"
        "    Text 'All' id:segment value:all\n    Text 'Done' id:segment value:done\n"
        "  SegmentedButton selected:$tags multiSelectionEnabled:true "
        "onSelectionChanged:(value) {tags = value}\n"
        "    Text 'A' id:segment value:a\n    Text 'B' id:segment value:b\n"
        "  ToggleButtons isSelected:'true,false' onPressed:(i) {filter = 'all'}\n"
        "    Text 'L'\n    Text 'R'\n"
        "  Text $filter"_qs);
    const QString& html = plan.html;
    const QString& js = plan.js;
    EXPECT_EQ(html.count(u"<button "_qs), 9) << html.toStdString();
    EXPECT_EQ(html.count(u"aria-pressed=\"false\""_qs), 5) << html.toStdString();
    EXPECT_EQ(html.count(u"aria-pressed=\"true\""_qs), 3) << html.toStdString();
    EXPECT_TRUE(html.contains(u"<button data-quorl-choice=\"all\" class=\"rseg"_qs))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"data-quorl-choice=\"done\""_qs));
    EXPECT_TRUE(html.contains(u"data-quorl-choice=\"1\""_qs));
    // The chip asks for the state it does not have; a segment for its value, or for the values
    // pressed once its own is toggled; a toggle for its place.
    EXPECT_TRUE(js.contains(u"var on = (ev && ev.target) ? !(ev.target.closest('[aria-pressed]') "
                            "&& ev.target.closest('[aria-pressed]').getAttribute('aria-pressed') "
                            "=== 'true') : undefined;"_qs))
        << js.toStdString();
    EXPECT_TRUE(js.contains(u"var value = (ev && ev.target) ? (ev.target.closest("_qs));
    EXPECT_TRUE(js.contains(u"return _v.join("_qs));
    EXPECT_TRUE(js.contains(u"var i = (ev && ev.target) ? (ev.target.closest("_qs));
    // The looks follow the selection.
    EXPECT_TRUE(js.contains(u"'aria-pressed', (R$op.t((state.filter_0 === 'done')) ? 'true' : "
                            "'false')"_qs))
        << js.toStdString();
    // Their colours follow "aria-pressed" by the page's rules: the script sets no style of theirs.
    EXPECT_EQ(html.count(u"class=\"rchip"_qs), 2) << html.toStdString();
    EXPECT_TRUE(plan.css.contains(u".rchip[aria-pressed=\"true\"] { background: var(--rchip-on, "
                                  "var(--secondaryContainer"_qs));
    EXPECT_TRUE(plan.css.contains(u".rseg[aria-pressed=\"true\"] { background: "_qs));
    EXPECT_TRUE(plan.css.contains(u"[aria-pressed=\"false\"] > .rchip-check { display: none; }"_qs));
    EXPECT_FALSE(js.contains(u"secondaryContainer"_qs)) << js.toStdString();
    EXPECT_FALSE(js.contains(u"setProperty"_qs)) << js.toStdString();
    EXPECT_EQ(clientScriptSyntaxProblem(js), std::nullopt);
}

// A valid submit saves each named field into the Form's variable of that name, under the
// variable's own state key (a field named like the variable is no state key of the page).
TEST_F(ClientScriptTest, AFormSubmitSavesItsFieldsIntoTheFormVariables)
{
    const RenderPlan plan =
        compiled(u"Form @email:'' @nick:''\n  Column\n    TextFormField name:email\n"
                 "    TextFormField name:other\n    ElevatedButton onPressed:'form:submit'\n"
                 "      Text 'Send'\n    Text {'Saved: ' + email}"_qs);
    const QString& js = plan.js;
    EXPECT_EQ(js.count(u"addEventListener('quorl:save'"_qs), 1) << js.toStdString();
    EXPECT_TRUE(js.contains(u"addEventListener('quorl:save', function (ev) { state.email_0 = "
                            "ev.target.value; });"_qs))
        << js.toStdString();
    // The field keeps showing what the visitor typed: the binding marks a property of its own.
    EXPECT_FALSE(js.contains(u"_n['value'] = state.email_0"_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(js), std::nullopt);
}

// Only a text literal that is itself the first argument of navigator.show makes a link.
TEST_F(ClientScriptTest, OnlyALiteralNavigationTargetBecomesALink)
{
    const RenderPlan plan = compiled(
        u"Column @page:'/a' @id:3\n"
        "  ElevatedButton onPressed:() {print('x'); navigator.show(page)}\n    Text 'One'\n"
        "  ElevatedButton onPressed:() {navigator.show('/items/' + id)}\n    Text 'Two'\n"
        "  ElevatedButton onPressed:() {navigator.show('/pricing')}\n    Text 'Three'"_qs);
    EXPECT_FALSE(plan.html.contains(u"href=\"/x\""_qs)) << plan.html.toStdString();
    EXPECT_FALSE(plan.html.contains(u"href=\"/items/\""_qs)) << plan.html.toStdString();
    EXPECT_TRUE(plan.html.contains(u"href=\"/pricing\""_qs)) << plan.html.toStdString();
    // The handlers still navigate in the browser.
    EXPECT_TRUE(plan.js.contains(u"R$nav.show(state.page_0)"_qs)) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"R$nav.show(('/items/' + state.id_1))"_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt);
}

// A page whose only live piece is a copy button still gets a script: the button's listener.
TEST_F(ClientScriptTest, ACopyButtonWritesTheClipboardAndShowsItsToast)
{
    const RenderPlan plan = compiled(
        u"Column @copy:0 @who:'Ada'\n  Clipboard copy:$copy text:{'Hi ' + who} message:'Copied' "
        "icon:'check'\n    ElevatedButton onPressed:$copy\n      Text 'Copy'"_qs);
    EXPECT_TRUE(
        plan.js.contains(u"state.copy_0 = function () { var _t = ('Hi ' + state.who_1);"_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"_rtoast('Copied', 'check_baseline', 2000, 'quorl-icon "
                                 "quorl-icon-material');"_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"function _rtoast("_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt);

    const RenderPlan quiet = compiled(
        u"Column @copy:0\n  Clipboard copy:$copy text:'x'\n    ElevatedButton onPressed:$copy\n"
        "      Text 'Copy'"_qs);
    EXPECT_FALSE(quiet.js.contains(u"_rtoast"_qs));
    EXPECT_TRUE(quiet.js.contains(u"state.copy_0 = function () { var _t = 'x';"_qs))
        << quiet.js.toStdString();
}

// Buttons that name an action call the page's action table; a page whose only script would be
// that table still gets it, and an action whose body cannot run in the browser is left out with
// a warning.
TEST_F(ClientScriptTest, NamedActionsBecomeThePagesActionTable)
{
    const RenderPlan plan =
        compiled(u"Column @n:0 @cb:() {n = 1}\n"
                 "  Actions save:() {navigator.show('/saved')} \"dark mode\":() {theme.toggle()} "
                 "broken:() {cb(n)}\n"
                 "    Column\n"
                 "      ElevatedButton onPressed:save\n        Text 'Save'\n"
                 "      TextButton onPressed:broken\n        Text 'Broken'"_qs);
    EXPECT_TRUE(plan.js.contains(u"window.R$act = {'save': function () { R$nav.show('/saved'); }, "
                                 "'dark mode': function () { R$theme.toggle(); }};"_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"R$nav = "_qs));
    EXPECT_TRUE(plan.js.contains(u"R$theme = "_qs));
    // Only the members the page calls, with those they call: no dialogs, no simulated theme.
    EXPECT_TRUE(plan.js.contains(u"\nshow: function"_qs) &&
                plan.js.contains(u"\ntoggle: function"_qs) &&
                plan.js.contains(u"\nset: function"_qs) &&
                plan.js.contains(u"\nclose: function"_qs))
        << plan.js.toStdString();
    EXPECT_FALSE(plan.js.contains(u"showDialog:"_qs) || plan.js.contains(u"simulate:"_qs) ||
                 plan.js.contains(u"\non: function"_qs));
    EXPECT_TRUE(plan.html.contains(u"window.R$act['save']"_qs)) << plan.html.toStdString();
    bool warned = false;
    for (const CompileWarning& warning : plan.warnings)
        warned = warned || warning.message == u"Actions \"broken\": тело не удалось перевести — "
                                              "действие не сработает"_qs;
    EXPECT_TRUE(warned);
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt);

    // Without Actions the same buttons leave no script behind.
    EXPECT_EQ(compiled(u"Column\n  ElevatedButton onPressed:save\n    Text 'Save'"_qs).js,
              QString());
}

TEST_F(ClientScriptTest, KeyedElementsAreFoundByTheAttributeThatKeepsTheirId)
{
    // Keyed nodes keep the author's id, so the script finds them by "data-quorl-id"; three equal
    // texts that would otherwise be fanned out by id each keep their own line.
    const RenderPlan plan = compiled(
        u"Column @n:0\n"
        "  ElevatedButton key:'#go' onPressed:() {n = n + 1}\n    Text 'Go'\n"
        "  Text key:'#a' {'n ' + n}\n  Text key:'#b' {'n ' + n}\n  Text key:'#c' {'n ' + n}"_qs);
    EXPECT_TRUE(plan.html.contains(u"id=\"go\" data-quorl-id=\"r0\""_qs))
        << plan.html.toStdString();
    for (const char16_t* id : {u"r0", u"r1", u"r2", u"r3"}) {
        const QString lookup =
            u"document.querySelector('[data-quorl-id=\""_qs + QStringView(id) + u"\"]')"_qs;
        EXPECT_TRUE(plan.js.contains(lookup)) << QStringView(id).toString().toStdString() << "\n"
                                              << plan.js.toStdString();
    }
    EXPECT_FALSE(plan.js.contains(u"getElementById('r"_qs)) << plan.js.toStdString();
    EXPECT_FALSE(plan.js.contains(u"_textAll"_qs));
    EXPECT_EQ(clientScriptSyntaxProblem(plan.js), std::nullopt);
}

} // namespace
} // namespace quorl::testing
