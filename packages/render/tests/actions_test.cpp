/*
 * Tests how actions raised in a view tree or by a document's callback find the views that handle
 * them. Intents start from a view's context and climb to the nearest handler; the markup action
 * function has no context and goes through the handlers registered for the document's scope. Most
 * tests pump a tree of recording views, raise actions and compare the order in which they were
 * heard.
 */
#include "render_test_support.h"

#include "render/action_intents.h"
#include "render/quorl_actions.h"

#include "element_parser/expressions/callback_variable.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class ActionsTest : public RenderTest {
protected:
    // A QuorlActions that records what it hears as "<name>:<action>" and handles what `handles`
    // accepts.
    tk::ViewPtr actions(const QString& name, tk::ViewPtr child, QString scopeId = {},
                        std::function<bool(const QString&)> handles = {})
    {
        return tk::make<QuorlActions>({.onAction =
                                           [this, name, handles](const QString& action) {
                                               // Recorded before the answer is worked out, so a
                                               // view that refuses an action still shows up in the
                                               // list.
                                               heard << name + u':' + action;
                                               return !handles || handles(action);
                                           },
                                       .scopeId = std::move(scopeId),
                                       .child = std::move(child)});
    }

    static tk::ViewPtr leaf(const QString& key)
    {
        // The key is wrapped the same way as in contextOf(), which finds the leaf by it.
        return tk::SizedBox::shrink(nullptr, tk::valueKey(Value(key)));
    }

    tk::BuildContext& contextOf(const QString& key) const
    {
        return *tester.element(tk::Finder::byKey(Value(key)));
    }

    // Calls the callback "go" of the first top-level element of the last parsed document.
    void callGo()
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The parameters are
        // read afresh on each call, so a test may change the document's root between parsing and
        // calling.
        ASSERT_TRUE(top()->setMountedToWidgetTree().has_value());
        auto go = QuorlParams::fromElement(top())->getCallbackVariable(Value(u"go"_qs));
        ASSERT_TRUE(go);
        EXPECT_TRUE(go->call().has_value());
    }

    QStringList heard;
};

TEST_F(ActionsTest, AnActionOutsideAnyActionsViewDoesNothing)
{
    tester.pumpView(leaf(u"button"_qs));
    // Having no handler gives an empty result, which differs from a handler's answer of true or
    // false.
    EXPECT_EQ(QuorlActionIntent::invoke(contextOf(u"button"_qs), u"navigate:/home"_qs),
              std::nullopt);
    EXPECT_EQ(QuorlFormSaveActionIntent::invoke(contextOf(u"button"_qs), u"a"_qs, u"b"_qs),
              std::nullopt);
}

TEST_F(ActionsTest, AnIntentReachesTheNearestActionsView)
{
    tester.pumpView(actions(
        u"outer"_qs, tk::make<tk::Column>({.children = {actions(u"inner"_qs, leaf(u"deep"_qs)),
                                                        leaf(u"shallow"_qs)}})));
    // With no filter given, the recording view accepts everything, hence the true. The outer view
    // hears nothing of "a", because the inner one is nearer.
    EXPECT_EQ(QuorlActionIntent::invoke(contextOf(u"deep"_qs), u"a"_qs), Value(true));
    QuorlActionIntent::invoke(contextOf(u"shallow"_qs), u"b"_qs);
    EXPECT_EQ(heard, (QStringList{u"inner:a"_qs, u"outer:b"_qs}));
}

TEST_F(ActionsTest, TheActionFunctionReachesTheNewestActionsViewFirstAndFallsThrough)
{
    // The inner view accepts only "save". So "save" stops there, while "quit" is heard by the
    // inner view, refused, and passed on to the outer one.
    auto onlySave = [](const QString& action) { return action == u"save"; };
    tester.pumpView(actions(u"outer"_qs, actions(u"inner"_qs, leaf(u"x"_qs), {}, onlySave)));
    parse(u"Box go:() {action('save'); action('quit')}"_qs);
    callGo();
    EXPECT_EQ(heard, (QStringList{u"inner:save"_qs, u"inner:quit"_qs, u"outer:quit"_qs}));

    // Removed views hear nothing more.
    heard.clear();
    // The new tree has no actions view, so both earlier ones are unmounted; the same parsed
    // document is then called again.
    tester.pumpView(leaf(u"x"_qs));
    callGo();
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(ActionsTest, ADocumentReachesOnlyTheHandlersOfItsOwnScope)
{
    // The editor's own screens render in no scope; a project renders in a scope of its own.
    tester.pumpView(
        tk::make<tk::Column>({.children = {actions(u"editor"_qs, leaf(u"a"_qs)),
                                           actions(u"project"_qs, leaf(u"b"_qs), u"project"_qs)}}));
    parse(u"Box go:() {action('git:commit')}"_qs);
    // The id must be on the root before callGo() builds the parameters. The expected text is the
    // view's name, a colon and the whole action, which has a colon of its own.
    root->setScopeId(u"project"_qs);
    callGo();
    EXPECT_EQ(heard, (QStringList{u"project:git:commit"_qs}));

    heard.clear();
    // A freshly parsed document carries no scope id, so the call goes to the view created without
    // one.
    parse(u"Box go:() {action('git:commit')}"_qs);
    callGo();
    EXPECT_EQ(heard, (QStringList{u"editor:git:commit"_qs}));
}

TEST_F(ActionsTest, TheActionFunctionDoesNothingWhileViewsAreBuilt)
{
    parse(u"Box go:() {action('during build')}"_qs);
    tester.pumpView(
        actions(u"host"_qs, tk::make<tk::Builder>({.builder = [this](tk::BuildContext&) {
                    // This runs inside the host's own build. The call itself must still succeed,
                    // as callGo() checks; only the delivery is left out.
                    callGo();
                    return tk::SizedBox::shrink();
                }})));
    EXPECT_TRUE(heard.isEmpty());
    // The same call after the build is delivered, which shows that the silence came from the
    // timing and not from the document or the handler.
    callGo();
    EXPECT_EQ(heard, (QStringList{u"host:during build"_qs}));
}

TEST_F(ActionsTest, ExtraIntentHandlersOfTheHost)
{
    QStringList saved;
    // The view gets a handler for the save intent beside its onAction. The clear intent has none,
    // so it comes back empty even though onAction accepts every action.
    tester.pumpView(tk::make<QuorlActions>(
        {.onAction = [](const QString&) { return true; },
         .actions = {tk::bindAction<QuorlFormSaveActionIntent>(
             [&saved](const QuorlFormSaveActionIntent& intent) -> std::optional<Value> {
                 saved << intent.name() + u'=' + intent.value();
                 return Value(true);
             })},
         .child = leaf(u"field"_qs)}));
    EXPECT_EQ(QuorlFormSaveActionIntent::invoke(contextOf(u"field"_qs), u"email"_qs, u"a@b"_qs),
              Value(true));
    EXPECT_EQ(QuorlFormClearActionIntent::invoke(contextOf(u"field"_qs), u"email"_qs),
              std::nullopt);
    EXPECT_EQ(saved, (QStringList{u"email=a@b"_qs}));
}

} // namespace
} // namespace quorl::testing
