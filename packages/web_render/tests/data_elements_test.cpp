// The data, session and sensor elements on a compiled page: what each leaves in the HTML, the
// page script and the data island, and the warnings and failures of bad parameters.

#include "web_render/compile.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/web_ambient.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Fixture that compiles whole pages and keeps the resulting RenderPlan for text checks on its
// HTML, script, data island and warnings. Tests that expect a page to compile go through
// `compiled`; a test that expects a failure calls `compileResult` and reads the error itself.
class DataElementsTest : public WebTest {
protected:
    // gtest makes a fresh fixture object for each test, so each test gets its own ambient. A test
    // that compiles two pages, like the MapValue one, shares it between both.
    DataElementsTest() { m_ambient = QuorlWebAmbient::build(inputsWithPrimaryColour()).value(); }

    // Parses the markup into m_root, sets up the options, and hands back the Result untouched so
    // that a caller can inspect either the plan or the error.
    Result<RenderPlan> compileResult(const QString& markup)
    {
        m_root = QuorlElementParser::fromString(markup);
        WebCompilerOptions options;
        // Copies the shared pointer instead of moving it, because the options are moved into the
        // compiler below and the fixture needs its own reference for the next call.
        options.ambient = m_ambient;
        // Stands in for the disk and knows a single path. Any other path yields nullopt, which is
        // how the "data/none.json" case below reaches its error slot.
        options.dataLoader = [](const QString& path) -> std::optional<QString> {
            if (path == u"data/items.json")
                return u"[{\"title\": \"a\", \"done\": true}, {\"title\": \"b\"}]"_qs;
            return std::nullopt;
        };
        // This origin comes back in the script as the `_rhdrOrigins` list, which the HttpData test
        // compares literally. Change both together.
        options.headerOrigins = {u"https://api.example.com"_qs};
        // A second call in one test replaces the compiler of the first, so nothing may be kept
        // that refers to the earlier one. Plans are returned by value.
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        return m_compiler->compilePlanRoot(m_root);
    }

    // Compiles a page that is expected to succeed, and checks in passing that its script parses as
    // ES2020. So each test that uses it also covers the syntax of the script it generates.
    RenderPlan compiled(const QString& markup)
    {
        Result<RenderPlan> plan = compileResult(markup);
        // EXPECT and not ASSERT: the fatal macros return without a value and so can't be used in a
        // function that returns a plan. The test runs on after a failure here.
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        if (plan) {
            // An engaged optional holds the description of a syntax problem; nullopt means that
            // the script passed. On failure the whole script is printed after the problem.
            const std::optional<QString> problem = es2020SyntaxProblem(plan->js);
            EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString() << "\n"
                                  << plan->js.toStdString();
        }
        // A failed compile yields an empty plan, so the caller's own text checks report failures
        // instead of dereferencing an empty Result.
        return plan ? std::move(*plan) : RenderPlan();
    }

    // Flattens each warning to "code: message", so that a test can compare code and wording as one
    // string. QStringList::contains then matches a complete entry, not a part of one.
    static QStringList messages(const RenderPlan& plan)
    {
        QStringList texts;
        for (const CompileWarning& warning : plan.warnings)
            texts.append(warning.code + u": " + warning.message);
        return texts;
    }

    std::shared_ptr<QuorlWebAmbient> m_ambient;
    std::unique_ptr<WebCompiler> m_compiler;
};

// The inner Actions writes its name quoted and the outer one bare, yet both mean the same action.
// The inner, later body wins, while 'other' has no rival and survives from the outer element.
TEST_F(DataElementsTest, TwoActionsWithOneNameKeepTheLater)
{
    const RenderPlan plan =
        compiled(u"@n:0\nColumn\n  Actions save:() {n = 1} 'other':() {n = 5}\n    Text 'a'\n"
                 "  Actions \"save\":() {n = 2}\n    Text 'b'\n  Text {n}"_qs);
    // Counting, and not just searching, shows that the earlier body is dropped from the script and
    // not merely overridden by a later key in the same object.
    EXPECT_EQ(plan.js.count(u"'save':"_qs), 1) << plan.js.toStdString();
    // Script variables carry their name and a number counted from zero: `n` is the first variable
    // here and becomes `n_0`, and `busy`, the second one in a test below, becomes `busy_1`.
    EXPECT_TRUE(plan.js.contains(u"'save': function () { state.n_0 = 2; }"_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"'other': function () { state.n_0 = 5; }"_qs));
}

// Sets nearly all parameters of HttpData at once. The address reads `q`, which the TextField
// writes, so the client has to watch it; `immediate:false` is what puts `immediate: false` into
// the script.
TEST_F(DataElementsTest, HttpDataBecomesAFetchClientWithItsSlots)
{
    const RenderPlan plan =
        compiled(u"@q:''\n@rows:null\n@loaded:false\n@error:null\n@busy:false\n@again:null\n"
                 "Column\n  TextField value:$q\n"
                 "  HttpData url:{'/api/find?q=' + q} method:'post' body:[q: 1] debounceMs:'120' "
                 "immediate:false cache:true data:$rows loaded:$loaded error:$error pending:$busy "
                 "refresh:$again\n"
                 "    Text 'Loading' id:'loading'\n    Text {rows} id:'ready'\n"
                 "    Text 'Failed' id:'error'\n"_qs);
    const QString& js = plan.js;
    EXPECT_TRUE(js.contains(u"function _hclient("_qs)) << js.toStdString();
    EXPECT_TRUE(js.contains(u"var _rhdrOrigins = ['https://api.example.com'];"_qs));
    // The markup gives the method in lower case and the script must carry it in upper case.
    EXPECT_TRUE(js.contains(u"method: 'POST'"_qs));
    // The markup gives the delay as the text '120'; the script must hold the number 120, without
    // quotes.
    EXPECT_TRUE(js.contains(u"ms: 120, immediate: false"_qs));
    EXPECT_TRUE(js.contains(u"cache: true"_qs));
    // The cache object belongs to the page and not to one request: the session test below expects
    // it as well, where signing out of date data is purged through it.
    EXPECT_TRUE(js.contains(u"var R$hcache"_qs));
    // The watch follows the address's variable; the refresh variable receives the fetch.
    EXPECT_TRUE(js.contains(u".changed(); });"_qs));
    EXPECT_TRUE(js.contains(u" = _hfetch_0;"_qs));
    // Loading shows first; the ready and error slots wait hidden for the toggle.
    EXPECT_TRUE(plan.html.contains(u">Loading<"_qs)) << plan.html.toStdString();
    // The ids start at r1 here and at r0 in the next test, whose page has no TextField ahead of
    // the data. An element added before the slots may shift these numbers.
    EXPECT_TRUE(
        plan.html.contains(u"<span id=\"r1\">Loading</span><span id=\"r2\" style=\"display: "
                           "none\">"_qs))
        << plan.html.toStdString();
    EXPECT_TRUE(js.contains(u"var _ok = "_qs));
}

// Without `loaded:` and `error:` the request's own state switches the slots: the loading slot
// does not stay up forever.
TEST_F(DataElementsTest, HttpDataWithoutOutputsSwitchesItsSlotsOnItsOwnState)
{
    // Only `data` is bound, so no page variable can tell the slots when loading ends or fails.
    const RenderPlan plan = compiled(
        u"@rows:null\nHttpData url:'/api/rows' data:$rows\n    Text 'Loading' id:'loading'\n"
        "    Text {rows} id:'ready'\n    Text 'Failed' id:'error'\n"_qs);
    EXPECT_TRUE(plan.html.contains(u"<span id=\"r0\">Loading</span><span id=\"r1\" style=\""
                                   "display: none\">"_qs))
        << plan.html.toStdString();
    EXPECT_TRUE(plan.js.contains(u"var _ok = "_qs)) << plan.js.toStdString();
    // Outputs that the markup leaves out must be absent from the script, not written as null
    // entries.
    EXPECT_FALSE(plan.js.contains(u"loaded: null"_qs)) << plan.js.toStdString();
    EXPECT_FALSE(plan.js.contains(u"error: null"_qs));
}

// With `watch:false` and a constant address nothing triggers a second request: the script calls
// the fetch once at start and registers no change callback.
TEST_F(DataElementsTest, HttpDataWithoutWatchFetchesOnceAndPendingStartsAsImmediate)
{
    const RenderPlan plan =
        compiled(u"@rows:null\n@busy:true\nHttpData url:'/api/rows' watch:false data:$rows "
                 "pending:$busy\n  Text {rows}"_qs);
    EXPECT_TRUE(plan.js.contains(u"_hfetch_0();"_qs)) << plan.js.toStdString();
    EXPECT_FALSE(plan.js.contains(u".changed();"_qs));
    // Even a constant address is wrapped in a function, the same shape that an address with an
    // expression needs.
    EXPECT_TRUE(plan.js.contains(u"url: function () { return '/api/rows'; }"_qs));
    // `immediate` is not given, so the request starts with the page and `busy` has to be true from
    // the first moment.
    EXPECT_TRUE(plan.js.contains(u"busy_1: true"_qs)) << plan.js.toStdString();
}

// An output needs a variable to write to, and the literal 5 is none. This is an error for the
// whole page, not a warning, and its message names the element and the parameter.
TEST_F(DataElementsTest, AnOutputOfHttpDataThatIsNoVariableFailsThePage)
{
    const Result<RenderPlan> plan = compileResult(u"HttpData url:'/x' loaded:5\n  Text 'a'"_qs);
    // Fatal, because the next line reads the error, which exists only when there is no plan.
    ASSERT_FALSE(plan.has_value());
    EXPECT_TRUE(plan.error().message.contains(u"HttpData.loaded"_qs))
        << plan.error().message.toStdString();
}

// JsonData is settled while the page is built, so the slot that was not chosen is left out of the
// HTML altogether. HttpData differs: it keeps all its slots and hides some by style.
TEST_F(DataElementsTest, JsonDataShowsTheSlotItsDataChose)
{
    // `shown` carries the angle brackets to match the complete text of an element. `hidden` is the
    // bare word, so it must not turn up anywhere in the HTML.
    struct Case {
        const char* name;
        const char* markup;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        {"loaded data shows the ready slot",
         "JsonData src:'data/items.json' data:$items\n  Text 'Wait' id:'loading'\n"
         "  Text 'Ready' id:'ready'\n  Text 'Missing' id:'error'",
         ">Ready<", "Missing"},
        {"a missing file shows the error slot",
         "JsonData src:'data/none.json' data:$items\n  Text 'Ready' id:'ready'\n"
         "  Text 'Missing' id:'error'",
         ">Missing<", "Ready"},
        {"children without ids: only the first",
         "JsonData src:'data/items.json' data:$items\n"
         "  Text 'First'\n  Text 'Second'",
         ">First<", "Second"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The prefix declares the variable that `$items` in each row binds to.
        const RenderPlan plan = compiled(u"@items:null\n"_qs + QString::fromUtf8(row.markup));
        EXPECT_TRUE(plan.html.contains(QString::fromUtf8(row.shown))) << plan.html.toStdString();
        EXPECT_FALSE(plan.html.contains(QString::fromUtf8(row.hidden))) << plan.html.toStdString();
    }
}

// The predicate reads `q`, which the TextField changes in the browser, so the filter can't be
// finished at build time. The list has to reach the page as data for the script to filter again.
TEST_F(DataElementsTest, AClientFilterHidesTheItemsItRejects)
{
    const RenderPlan plan =
        compiled(u"@items:null\n@shown:null\n@q:''\nColumn\n  TextField value:$q\n"
                 "  JsonData src:'data/items.json' data:$items\n"
                 "    FilterData from:$items where:(item){ item['title'] == q } data:$shown\n"
                 "      Column\n        Repeat $shown\n          Text {item['title']}"_qs);
    // Two datasets are in play: the loaded items take the first key, v0, and the filter's list the
    // second, v1.
    EXPECT_TRUE(plan.data.contains(Value(u"v1"_qs))) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"QUORL_DATA['v1']"_qs)) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"const QUORL_DATA = "_qs));
}

// Three headers are given, and two reach the script: the expression and the plain text. `X-Bare`
// is a bare variable binding and is left out.
TEST_F(DataElementsTest, HttpHeadersTakeTextsAndExpressionsOnly)
{
    const RenderPlan plan = compiled(
        u"@token:'t'\n@rows:null\nHttpHeaders Authorization:{'Bearer ' + token} X-App:'quorl' "
        "X-Bare:$token\n  HttpData url:'/api' data:$rows\n    Text {rows}"_qs);
    // The text `_hset(` also occurs in the definition of the function, so definitions are
    // subtracted: three occurrences minus one definition leaves the two calls.
    EXPECT_EQ(plan.js.count(u"_hset("_qs) - plan.js.count(u"function _hset("_qs), 2)
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"_hset('X-App', 'quorl');"_qs));
    EXPECT_FALSE(plan.js.contains(u"_hset('X-Bare'"_qs));
}

// Compares a constant input with one that a TextField writes. Both pages show their answer in the
// HTML; just the second needs the table in the browser.
TEST_F(DataElementsTest, MapValueMapsAgainOnlyWhenItsInputChangesInTheBrowser)
{
    const RenderPlan fixed =
        compiled(u"@out:''\nMapValue value:'b' to:$out \"a\":'A' \"b\":'B'\n  Text {out}"_qs);
    EXPECT_TRUE(fixed.html.contains(u">B<"_qs)) << fixed.html.toStdString();
    // `_mt` is the script's copy of the table. With the constant 'b' the lookup ends at build time
    // and the table must not be shipped.
    EXPECT_FALSE(fixed.js.contains(u"_mt"_qs));

    const RenderPlan live = compiled(u"@choice:'2'\n@out:''\nColumn\n  TextField value:$choice\n"
                                     "  MapValue value:$choice to:$out \"1\":'one' \"2\":'two'\n"
                                     "    Text {out}"_qs);
    // The starting value '2' is looked up at build time too, so the page shows "two" before the
    // script has run.
    EXPECT_TRUE(live.html.contains(u">two<"_qs)) << live.html.toStdString();
    EXPECT_TRUE(live.js.contains(u"var _mt = {\"1\":\"one\",\"2\":\"two\"}"_qs))
        << live.js.toStdString();
    // The markup has no default, so an unknown key falls back to the first value of the table,
    // 'one'. The build-time lookup keeps the same rule.
    EXPECT_TRUE(live.js.contains(u"_mv : 'one';"_qs));
}

// Session settings are written into the script as one literal object. Two of the slots are named
// by id, and the child without an id is the one for a signed-in user.
TEST_F(DataElementsTest, SessionIsConfiguredAtBuildTimeAndSwitchesItsSlots)
{
    const RenderPlan plan =
        compiled(u"@user:null\n@status:''\n@signIn:null\n@who:null\n"
                 "Session loginPath:'/auth/login' mePath:'/auth/me' refreshPath:'/auth/refresh' "
                 "signedOutRoute:'/login' user:$user status:$status signIn:$signIn\n"
                 "  Text 'Checking' id:'loading'\n  Text 'Please sign in' id:'signedOut'\n"
                 "  Text {user}\n"
                 "RouteData query:$who path:$user\n  Text {who}"_qs);
    const QString& js = plan.js;
    // Pins the complete call, defaults included: three paths and the route come from the markup,
    // while `logoutPath: null`, the field names and the bearer transport appear without being set.
    // A new setting or a changed default shows up here.
    EXPECT_TRUE(js.contains(
        u"var R$sess = _rsess({key: 'session', baseUrl: '', loginPath: '/auth/login', "
        "refreshPath: '/auth/refresh', mePath: '/auth/me', logoutPath: null, accessField: "
        "'access_token', refreshField: 'refresh_token', expiresField: 'expires_in', "
        "refreshRotates: true, signedOutRoute: '/login', transport: 'bearer', csrfCookie: 'csrf', "
        "purge: function () { R$hcache.drop(); }});"_qs))
        << js.toStdString();
    // The variable bound to `signIn` receives a function, and `_a || {}` lets a handler call it
    // without arguments.
    EXPECT_TRUE(js.contains(u".signIn(_a || {}); };"_qs));
    EXPECT_TRUE(js.contains(u"R$sess.start();"_qs));
    // The page has no HttpData, but the session's `purge` callback names the cache, so the cache
    // must be emitted regardless.
    EXPECT_TRUE(js.contains(u"var R$hcache"_qs));
    EXPECT_TRUE(js.contains(u"_st === 'signedOut'"_qs));
    EXPECT_TRUE(js.contains(u"new URLSearchParams(location.search)"_qs));
    // The loading slot shows first; the other two wait hidden.
    EXPECT_TRUE(plan.html.contains(u">Checking<"_qs));
    // Slots the script shows keep their display on the node, where the script can change it.
    EXPECT_TRUE(plan.html.contains(u"<span id=\"r0\">Checking</span><span id=\"r1\" "
                                   "style=\"display: none\">Please sign in</span>"_qs))
        << plan.html.toStdString();
    // `query` works on a web page, so only `path` is warned about, and the page still compiles.
    // The whole message is compared, so a change of its wording must be made here too.
    EXPECT_TRUE(messages(plan).contains(
        u"web_unsupported_value: RouteData path: у страницы сайта нет таблицы маршрутов — "
        "параметры пути, extra и fullscreen называет приложение. Адрес даёт только query"_qs))
        << messages(plan).join(u'\n').toStdString();
}

// With cookies the token pair never passes through the markup, so the settings that describe it
// have no effect. Each of the three gets a warning of its own, whether it is an input or an
// output.
TEST_F(DataElementsTest, CookieTransportWarnsOfTheTokenSettings)
{
    const RenderPlan plan = compiled(
        u"@status:''\n@token:null\nSession transport:'cookie' accessField:'t' refreshRotates:false "
        "accessToken:$token status:$status\n  Text {status}"_qs);
    const QStringList texts = messages(plan);
    // The literals differ in length and decay to pointers; fromUtf16 then reads each up to its
    // terminating zero.
    for (const char16_t* name : {u"accessField", u"refreshRotates", u"accessToken"}) {
        EXPECT_TRUE(texts.contains(u"web_unsupported_value: Session: `"_qs +
                                   QString::fromUtf16(name) +
                                   u"` в режиме `transport:\"cookie\"` не значит ничего — пару "
                                   "носит браузер, а не разметка"_qs))
            << texts.join(u'\n').toStdString();
    }
    EXPECT_TRUE(plan.js.contains(u"transport: 'cookie'"_qs));
}

// Each kind of sensor counts from zero by itself, and the number links the attribute in the HTML
// to the call in the script.
TEST_F(DataElementsTest, SensorsMarkTheirChildAndNumberTheirKind)
{
    const RenderPlan plan = compiled(
        u"@a:false\n@b:false\n@seen:false\n@f:false\n@x:0\nColumn\n"
        "  Hovered hovered:$a\n    Text 'one'\n  Hovered\n    Text 'unbound'\n"
        "  Hovered hovered:$b\n    Text 'two'\n"
        "  InView threshold:0.5 once:true visible:$seen\n    Text 'seen'\n"
        "  Focus autofocus:true isFocused:$f\n    Column\n      TextField\n      TextField\n"
        "  PointerData x:$x\n    Text 'point'\n"
        "  Text {[a, b, seen, f, x]}"_qs);
    const QString& html = plan.html;
    EXPECT_TRUE(html.contains(u"data-quorl-hover=\"0\""_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"data-quorl-hover=\"1\""_qs));
    // There are three Hovered elements but two numbers: the middle one binds no variable and takes
    // none, which is why the third is number 1.
    EXPECT_FALSE(html.contains(u"data-quorl-hover=\"2\""_qs));
    // The Focus element wraps two text fields, and no more than one of them may receive the
    // attribute.
    EXPECT_EQ(html.count(u"autofocus=\"autofocus\""_qs), 1) << html.toStdString();
    EXPECT_TRUE(html.contains(u"data-quorl-inview=\"0\""_qs));
    EXPECT_TRUE(html.contains(u"data-quorl-focus=\"0\""_qs));
    EXPECT_TRUE(html.contains(u"data-quorl-pointer=\"0\""_qs));
    // The arguments follow the markup: sensor number 0, then `once:true`. The threshold of 0.5
    // comes last, after the callback, so the next check looks for it at the closing brace.
    EXPECT_TRUE(plan.js.contains(u"_inView(0, true, function (_v, _a) { "_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"}, 0.5);"_qs));
    EXPECT_TRUE(plan.js.contains(u"_hover(1, function (_h)"_qs));
}

// The address ends in a query and not in `.m3u8`, so the check for adaptive streams has to look at
// the path alone. The warning changes nothing in the output: the address stays whole, query
// included.
TEST_F(DataElementsTest, VideoWarnsOfAdaptiveStreamsAndKeepsTheAddress)
{
    const RenderPlan plan = compiled(
        u"@status:''\nVideo src:'https://cdn.example.com/live.m3u8?token=1' status:$status\n"
        "  #playback autoplay:true muted:true\n"
        "  Text 'Wait' id:'loading'\n  Text 'Broken' id:'error'\n  Text 'Overlay'"_qs);
    EXPECT_TRUE(plan.html.contains(u"src=\"https://cdn.example.com/live.m3u8?token=1\""_qs))
        << plan.html.toStdString();
    EXPECT_TRUE(plan.html.contains(u"data-quorl-video=\"0\""_qs));
    EXPECT_TRUE(plan.html.contains(u"data-quorl-video-slot=\"ready\""_qs));
    // Just the start of the message is pinned, so the list is joined and searched as one text;
    // `contains` on the list itself would need the full entry.
    EXPECT_TRUE(messages(plan).join(u'\n').contains(u"Video: `.m3u8`"_qs));
    EXPECT_TRUE(plan.js.contains(u"R$video(0"_qs));
    // The child without an id is the ready slot and shows first; loading and error wait hidden.
    EXPECT_TRUE(plan.html.contains(u"data-quorl-video-slot=\"ready\" id=\"r0\">Overlay<"_qs))
        << plan.html.toStdString();
    EXPECT_TRUE(plan.html.contains(
        u"data-quorl-video-slot=\"loading\" id=\"r1\" style=\"display: none\">Wait<"_qs));
    EXPECT_TRUE(plan.html.contains(
        u"data-quorl-video-slot=\"error\" id=\"r2\" style=\"display: none\">Broken<"_qs));
}

} // namespace
} // namespace quorl::testing
