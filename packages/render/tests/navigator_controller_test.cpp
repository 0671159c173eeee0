// The ambient "navigator" API: where show() sends a target (anchor, outside address, route),
// dialogs declared by "Dialog" elements shown, replaced, forgotten and closed, their actions
// reaching the page, and the dialogs of one runtime scope kept from another's calls.

#include "overlay_test_support.h"

#include "render/ambient_scope.h"
#include "render/components/navigator_controller.h"
#include "render/document_render.h"

#include "toolkit/material/dialog.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_views.h"

namespace quorl::testing {
namespace {

// Checks how navigator targets are sorted and what each call leaves behind. After a plain test of
// the address rule, the tests call the API as a document would and look at what the installed
// hooks recorded, at the scroll offset, or at the routes on the toolkit's Navigator. A Dialog
// element declares its name while it is on the page; showDialog looks the name up and pushes a
// route, and close pops it again. Hooks and declarations are reached through static functions of
// the controller, so they do not belong to one page. Route changes need settleRoute before their
// result is checked.
TEST(QuorlNavigatorIsExternalTest, AWebMailOrTelephoneAddressIsExternalARouteIsNot)
{
    struct Case {
        const char* target;
        bool external;
    };
    // The scheme is matched without regard to case, at the start of the target and with its colon:
    // 'hotel:lobby' contains "tel:" but does not begin with it, and 'telephone' and 'mailto' lack
    // the colon. An anchor and an empty target are not external either.
    for (const Case& row :
         {Case{"https://example.org", true}, Case{"//cdn.example.org/a", true},
          Case{"ftp://host", true}, Case{"mailto:ada@example.org", true},
          Case{"MAILTO:ada@example.org?subject=Hi", true}, Case{"tel:+44 20 7946 0000", true},
          Case{"Tel:112", true}, Case{"settings", false}, Case{"/settings", false},
          Case{"mailto", false}, Case{"telephone", false}, Case{"hotel:lobby", false},
          Case{"#top", false}, Case{"", false}}) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(QuorlNavigatorController::isExternal(QString::fromUtf8(row.target)),
                  row.external);
    }
}

// Installs both hooks for each test and records what they receive. The installation handles are
// kept because clearing a hook asks for the handle of the installation to be cleared.
class NavigatorApiTest : public OverlayPageTest {
protected:
    NavigatorApiTest()
    {
        routeHook = QuorlNavigatorController::installRouteHook(
            [this](const QString& target, const Value& argument) {
                routes.push_back({target, argument});
            });
        externalHook = QuorlNavigatorController::installExternalHook(
            [this](const QString& address) { addresses << address; });
    }
    std::size_t dialogsShown() const { return viewsOf<tk::Dialog>().size(); }
    // The page itself is a route, so a count of 1 means no dialog is open.
    std::size_t routeCount() const
    {
        return tester.state<tk::NavigatorState>(tk::Finder::byType<tk::Navigator>())
            ->routes()
            .size();
    }

    QuorlNavigatorController::HookInstallation routeHook = 0;
    QuorlNavigatorController::HookInstallation externalHook = 0;
    // Target and argument of each route call, in the order of the calls.
    std::vector<std::pair<QString, Value>> routes;
    QStringList addresses;
};

TEST_F(NavigatorApiTest, TheOperationsComeInTheirOrder)
{
    (void)QuorlRegister::instance();
    const Value api = QuorlAmbient::peek(u"navigator"_qs);
    ASSERT_TRUE(api.isMap());
    QStringList names;
    // Comparing lists makes the order part of the check: the same three names in another order
    // would fail.
    for (const auto& [name, function] : *api.toMap())
        names << name.toString();
    EXPECT_EQ(names, (QStringList{u"show"_qs, u"showDialog"_qs, u"close"_qs}));
}

TEST_F(NavigatorApiTest, ShowSendsOutsideAddressesAndRoutesToTheirHooks)
{
    showPage(u"Text 'page'"_qs);
    auto argument = std::make_shared<ValueMap>();
    argument->insert(Value(u"tab"_qs), Value(2));
    // Of the ten calls, four reach the external hook, two the route hook and four neither: the
    // empty target, the bare '#', an anchor no view carries, and the number 42 at the end.
    callNavigator(u"show"_qs, {Value(u""_qs)});
    callNavigator(u"show"_qs, {Value(u"#"_qs)});
    callNavigator(u"show"_qs, {Value(u"#nowhere"_qs)});
    callNavigator(u"show"_qs, {Value(u"https://example.org/a?b=1"_qs)});
    callNavigator(u"show"_qs, {Value(u"//cdn.example.org/x"_qs)});
    callNavigator(u"show"_qs, {Value(u"mailto:hello@example.org"_qs)});
    callNavigator(u"show"_qs, {Value(u"tel:+15550100"_qs)});
    callNavigator(u"show"_qs, {Value(u"settings"_qs)});
    // The same route a second time, now with an argument; it is handed on again although the
    // target did not change.
    callNavigator(u"show"_qs, {Value(u"settings"_qs), Value(argument)});
    callNavigator(u"show"_qs, {Value(42)});

    EXPECT_EQ(addresses, (QStringList{u"https://example.org/a?b=1"_qs, u"//cdn.example.org/x"_qs,
                                      u"mailto:hello@example.org"_qs, u"tel:+15550100"_qs}));
    // Asserted before the elements are read by index.
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].first, u"settings"_qs);
    // An omitted argument reaches the hook as a null value.
    EXPECT_TRUE(routes[0].second.isNull());
    EXPECT_EQ(routes[1].first, u"settings"_qs);
    ASSERT_TRUE(routes[1].second.isMap());
    EXPECT_EQ(routes[1].second.toMap()->value(Value(u"tab"_qs)), Value(2));
}

// A link button as a page writes it: its tap hands the mail address to the desktop's handler
// and never to the router, where it would be taken for a page of the app.
TEST_F(NavigatorApiTest, ALinkButtonToAMailOrTelephoneAddressOpensItOutsideTheApp)
{
    showPage(uR"(Column
  TextButton onPressed:{navigator.show('mailto:hello@lumen.example')} key:'mail'
    Text 'Write to us'
  TextButton onPressed:{navigator.show('tel:+15550100')} key:'call'
    Text 'Call us'
)"_qs);
    tester.tap(tk::Finder::byKey(Value(u"mail"_qs)));
    tester.pump(Duration::fromMilliseconds(500));
    tester.tap(tk::Finder::byKey(Value(u"call"_qs)));
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_EQ(addresses, (QStringList{u"mailto:hello@lumen.example"_qs, u"tel:+15550100"_qs}));
    // Both taps were taken as addresses; a route entry would mean the router saw one of them.
    EXPECT_TRUE(routes.empty());
}

TEST_F(NavigatorApiTest, WithoutHooksRoutesAndAddressesGoNowhereAndOnlyTheOwnInstallationClears)
{
    showPage(u"Text 'page'"_qs);
    // Installing again replaces the hook. The "later:" prefix tells in the shared list which of
    // the two was called.
    const auto later = QuorlNavigatorController::installExternalHook(
        [this](const QString& address) { addresses << u"later:"_qs + address; });
    // The earlier installation is no longer the hook's: clearing it leaves the later one.
    QuorlNavigatorController::clearExternalHook(externalHook);
    callNavigator(u"show"_qs, {Value(u"https://a.example"_qs)});
    // One entry, so the earlier hook was not called as well.
    EXPECT_EQ(addresses, QStringList{u"later:https://a.example"_qs});

    QuorlNavigatorController::clearExternalHook(later);
    QuorlNavigatorController::clearRouteHook(routeHook);
    // With both hooks cleared the calls are dropped without an error. The external hook installed
    // first does not come back when the later one is cleared, so addresses keeps its single entry.
    callNavigator(u"show"_qs, {Value(u"https://b.example"_qs)});
    callNavigator(u"show"_qs, {Value(u"settings"_qs)});
    EXPECT_EQ(addresses.size(), 1);
    EXPECT_TRUE(routes.empty());
}

TEST_F(NavigatorApiTest, AnAnchorScrollsItsViewIntoSightOver240Milliseconds)
{
    tk::ScrollController controller;
    // The target lies below 1000 pixels of space, so its top meets the viewport's top at offset
    // 1000. The space after it leaves enough to scroll that far. The key's name is the anchor
    // without its '#'.
    showRouteView(tk::make<tk::SingleChildScrollView>({
        .options = {.controller = &controller},
        .child = tk::make<tk::Column>({.children =
                                           {
                                               tk::make<tk::SizedBox>({.height = 1000.0}),
                                               tk::make<tk::SizedBox>({
                                                   .key = tk::globalValueKey(u"pricing"_qs),
                                                   .height = 100.0,
                                               }),
                                               tk::make<tk::SizedBox>({.height = 1000.0}),
                                           }}),
    }));
    QuorlNavigatorController::showRoute(u"#pricing"_qs);
    // A pump without a duration lets the scroll begin before the 120 milliseconds are counted.
    tester.pump();
    tester.pump(Duration::fromMilliseconds(120));
    // Ease-out cubic: well past half way at half the time.
    EXPECT_GT(controller.offset(), 700.0);
    EXPECT_LT(controller.offset(), 1000.0);
    tester.pump(Duration::fromMilliseconds(120));
    tester.pump();
    EXPECT_DOUBLE_EQ(controller.offset(), 1000.0);

    // Neither target names a view. The wait is longer than a scroll's 240 milliseconds, so one
    // started by mistake would show in the offset.
    QuorlNavigatorController::showRoute(u"#missing"_qs);
    QuorlNavigatorController::showRoute(u"#"_qs);
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_DOUBLE_EQ(controller.offset(), 1000.0);
}

// The id is the name showDialog looks up, and the "if" lets a test withdraw the declaration by
// setting shown to false. The button's onPressed is a plain string, which arrives in pageActions
// as an action name.
const char* const kConfirmPage = R"(@shown:true
Column
  Dialog id:'confirm' if:{shown}
    Column
      Text 'Really delete?'
      TextButton onPressed:'delete' key:'yes'
        Text 'Delete'
  Text 'below' key:'below'
)";

TEST_F(NavigatorApiTest, ADeclaredDialogTakesNoRoomAndItsButtonReachesThePage)
{
    showPage(QString::fromUtf8(kConfirmPage));
    // 'below' follows the Dialog in the Column and still starts at 0, so the declaration adds no
    // height.
    EXPECT_EQ(rectOf(u"below"_qs).top, 0.0);
    EXPECT_FALSE(shows(u"Really delete?"_qs));
    EXPECT_EQ(QuorlNavigatorController::declaredNames(), QStringList{u"confirm"_qs});

    callNavigator(u"showDialog"_qs, {Value(u"confirm"_qs)});
    settleRoute();
    EXPECT_TRUE(shows(u"Really delete?"_qs));
    EXPECT_EQ(dialogsShown(), 1u);
    tester.tap(tk::Finder::byKey(Value(u"yes"_qs)));
    tester.pump(Duration::fromMilliseconds(500));
    // The button sits on the dialog's own route, yet its action reaches the page that declared it.
    EXPECT_EQ(pageActions, QStringList{u"delete"_qs});

    callNavigator(u"close"_qs, {});
    settleRoute();
    EXPECT_FALSE(shows(u"Really delete?"_qs));
    // Nothing left to pop but the page: close does nothing.
    callNavigator(u"close"_qs, {});
    settleRoute();
    EXPECT_EQ(routeCount(), 1u);
    EXPECT_TRUE(shows(u"below"_qs));
}

// The dialog stays open when its declaring element leaves the page (a variable behind an "if"
// changed); its buttons' actions are dropped then, and it still closes.
TEST_F(NavigatorApiTest, ActionsOfADialogWhoseDeclarationWentAreDropped)
{
    showPage(QString::fromUtf8(kConfirmPage));
    callNavigator(u"showDialog"_qs, {Value(u"confirm"_qs)});
    settleRoute();
    ASSERT_TRUE(shows(u"Really delete?"_qs));

    set(u"shown"_qs, Value(false));
    settleRoute();
    // The name is forgotten at once with its element, while the route already pushed lives on by
    // itself.
    EXPECT_TRUE(QuorlNavigatorController::declaredNames().isEmpty());
    ASSERT_TRUE(shows(u"Really delete?"_qs)) << "the route shown keeps its dialog";
    tester.tap(tk::Finder::byKey(Value(u"yes"_qs)));
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_TRUE(pageActions.isEmpty());

    // No mounted declaration is left for close(); the barrier still closes the dialog.
    callNavigator(u"close"_qs, {});
    settleRoute();
    EXPECT_TRUE(shows(u"Really delete?"_qs));
    // The corner at 5, 5 lies outside the dialog, so the tap lands on the barrier.
    tester.tapAt({5, 5});
    settleRoute();
    EXPECT_FALSE(shows(u"Really delete?"_qs));
}

TEST_F(NavigatorApiTest, UndeclaredAndRemovedDialogsShowNothing)
{
    showPage(QString::fromUtf8(kConfirmPage));
    // A name nobody declared, then a value that is no string; both leave the page as the single
    // route.
    callNavigator(u"showDialog"_qs, {Value(u"other"_qs)});
    callNavigator(u"showDialog"_qs, {Value(7)});
    settleRoute();
    EXPECT_EQ(routeCount(), 1u);

    set(u"shown"_qs, Value(false));
    EXPECT_TRUE(QuorlNavigatorController::declaredNames().isEmpty());
    // The name was valid until its element left the page, so it now counts as undeclared.
    callNavigator(u"showDialog"_qs, {Value(u"confirm"_qs)});
    settleRoute();
    EXPECT_EQ(routeCount(), 1u);
    EXPECT_FALSE(shows(u"Really delete?"_qs));
}

// The dialog's id is none of the Scaffold's slot names. Its button assigns name and then closes,
// and the body shows name, so one tap proves that the handler writes the page's variable and
// reaches the navigator from inside the dialog.
const char* const kScaffoldDialogPage = R"(@name:'report.pdf'
@renaming:true
Scaffold
  AppBar id:appBar
    Text 'Files' id:title
  Text {'File: ' + name} id:body key:'file'
  Dialog id:'rename' if:{renaming}
    TextButton onPressed:() {name = 'summary.pdf'; navigator.close()} key:'rename'
      Text 'Call it summary.pdf'
)";

// A Dialog written among a Scaffold's slots, in none of them, is declared as it is anywhere else
// and takes no room from the page.
TEST_F(NavigatorApiTest, ADialogDeclaredInAScaffoldOutsideItsSlotsOpensByItsId)
{
    showPage(QString::fromUtf8(kScaffoldDialogPage));
    // The body starts right below the app bar, at the page's left edge.
    EXPECT_EQ(rectOf(u"file"_qs).topLeft(), (tk::Offset{0, 56}));
    EXPECT_EQ(QuorlNavigatorController::declaredNames(), QStringList{u"rename"_qs});
    EXPECT_FALSE(shows(u"Call it summary.pdf"_qs));

    callNavigator(u"showDialog"_qs, {Value(u"rename"_qs)});
    settleRoute();
    ASSERT_TRUE(shows(u"Call it summary.pdf"_qs));
    tester.tap(tk::Finder::byKey(Value(u"rename"_qs)));
    settleRoute();
    EXPECT_FALSE(shows(u"Call it summary.pdf"_qs));
    // The body was built with 'report.pdf' and now shows the name assigned in the dialog.
    EXPECT_TRUE(shows(u"File: summary.pdf"_qs));
}

// Leaving the page (by its "if") forgets the dialog; the Scaffold and its page stay the same
// views with the same state meanwhile.
TEST_F(NavigatorApiTest, AScaffoldKeepsItsStateWhileItsDeclaredDialogComesAndGoes)
{
    showPage(QString::fromUtf8(kScaffoldDialogPage));
    // Kept for comparing identity only. A Scaffold built anew would have another state object, and
    // with it would lose whatever that state held.
    const tk::StateBase* scaffold =
        tester.state<tk::ScaffoldState>(tk::Finder::byType<tk::Scaffold>());

    set(u"renaming"_qs, Value(false));
    settleRoute();
    EXPECT_TRUE(QuorlNavigatorController::declaredNames().isEmpty());
    EXPECT_EQ(tester.state<tk::ScaffoldState>(tk::Finder::byType<tk::Scaffold>()), scaffold);
    // With the declaration withdrawn, the call must not push a route.
    callNavigator(u"showDialog"_qs, {Value(u"rename"_qs)});
    settleRoute();
    EXPECT_EQ(routeCount(), 1u);

    set(u"renaming"_qs, Value(true));
    settleRoute();
    EXPECT_EQ(QuorlNavigatorController::declaredNames(), QStringList{u"rename"_qs});
    EXPECT_EQ(tester.state<tk::ScaffoldState>(tk::Finder::byType<tk::Scaffold>()), scaffold);
}

TEST_F(NavigatorApiTest, TheLaterOfTwoSameNamedDeclarationsWinsAndRemovingEitherForgetsIt)
{
    // Both 'help' dialogs are on the page at the start, with 'about' between them, so that the
    // order of the names shows whether a replacement moves its entry.
    showPage(uR"(@first:true
@second:true
Column
  Dialog id:'help' if:{first}
    Text 'first help'
  Dialog id:'about'
    Text 'about'
  Dialog id:'help' if:{second}
    Text 'second help'
)"_qs);
    // Replaced in place: the name keeps its first position.
    EXPECT_EQ(QuorlNavigatorController::declaredNames(), (QStringList{u"help"_qs, u"about"_qs}));
    callNavigator(u"showDialog"_qs, {Value(u"help"_qs)});
    settleRoute();
    EXPECT_TRUE(shows(u"second help"_qs));
    EXPECT_FALSE(shows(u"first help"_qs));
    callNavigator(u"close"_qs, {});
    settleRoute();

    set(u"first"_qs, Value(false));
    // The first declaration was already replaced, yet its leaving removes the name although the
    // second is still on the page. 'help' cannot be opened until a declaration is made again.
    EXPECT_EQ(QuorlNavigatorController::declaredNames(), QStringList{u"about"_qs});
    callNavigator(u"showDialog"_qs, {Value(u"help"_qs)});
    settleRoute();
    EXPECT_EQ(routeCount(), 1u);

    // Declared again: it moves to the end.
    set(u"first"_qs, Value(true));
    EXPECT_EQ(QuorlNavigatorController::declaredNames(), (QStringList{u"about"_qs, u"help"_qs}));
}

TEST_F(NavigatorApiTest, ADocumentOfARuntimeScopeNeitherOpensNorClosesTheApplicationsDialogs)
{
    showPage(uR"(Column
  Dialog id:'settings'
    Text 'editor settings'
)"_qs);
    QuorlAmbientScope projectScope;
    // Gives the scope a navigator of its own, tied to the id 'project'. The dialog above was
    // declared without that id, so the list for 'project' is empty.
    QuorlNavigatorController::registerApi(&projectScope, u"project"_qs);
    EXPECT_TRUE(QuorlNavigatorController::declaredNames(u"project"_qs).isEmpty());

    // The name exists, but not for this scope, so the call opens nothing.
    callNavigator(u"showDialog"_qs, {Value(u"settings"_qs)}, &projectScope);
    settleRoute();
    EXPECT_FALSE(shows(u"editor settings"_qs));

    callNavigator(u"showDialog"_qs, {Value(u"settings"_qs)});
    settleRoute();
    EXPECT_TRUE(shows(u"editor settings"_qs));
    // The open dialog belongs to the application, so the project's close leaves it; the same call
    // without the scope closes it below.
    callNavigator(u"close"_qs, {}, &projectScope);
    settleRoute();
    EXPECT_TRUE(shows(u"editor settings"_qs));
    callNavigator(u"close"_qs, {});
    settleRoute();
    EXPECT_FALSE(shows(u"editor settings"_qs));
}

TEST_F(NavigatorApiTest, ADocumentOfARuntimeScopeOpensItsOwnDialogs)
{
    parse(uR"(Column
  Dialog id:'help'
    Text 'project help'
)"_qs);
    // The id on the root is the link: the document's dialogs are listed under it, and the API
    // registered with the same id finds them there.
    root->setScopeId(u"project"_qs);
    showRouteView(quorlDocumentView(root));
    QuorlAmbientScope projectScope;
    // Registered after the document is on the screen and still able to open its dialog, because
    // declarations are looked up by id and not by scope object.
    QuorlNavigatorController::registerApi(&projectScope, u"project"_qs);
    EXPECT_EQ(QuorlNavigatorController::declaredNames(u"project"_qs), QStringList{u"help"_qs});
    EXPECT_TRUE(QuorlNavigatorController::declaredNames(u"other"_qs).isEmpty());

    callNavigator(u"showDialog"_qs, {Value(u"help"_qs)}, &projectScope);
    settleRoute();
    EXPECT_TRUE(shows(u"project help"_qs));
    // Through the scope that opened it, close does pop the dialog.
    callNavigator(u"close"_qs, {}, &projectScope);
    settleRoute();
    EXPECT_FALSE(shows(u"project help"_qs));
}

} // namespace
} // namespace quorl::testing
