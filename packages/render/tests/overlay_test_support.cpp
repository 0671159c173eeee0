/*
 * Mounts a page or view as the first route of a navigator under an app root, then drives it from a
 * test. The markup is parsed into the inherited root before the document view is made, and an
 * action handler around the page records what it hears. Setting a variable or calling the
 * navigator also pumps a frame, so the next check sees the result.
 */
#include "overlay_test_support.h"

#include "render/ambient_scope.h"
#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "element_parser/expressions/invocable.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

namespace quorl::testing {

void OverlayPageTest::showPage(const QString& markup, tk::Size size)
{
    parse(markup);
    showRouteView(quorlDocumentView(root), size);
}

void OverlayPageTest::showRouteView(tk::ViewPtr view, tk::Size size)
{
    // Made once and captured by value below, so each run of the route's builder hands back the
    // same page view.
    tk::ViewPtr page = tk::make<QuorlActions>({
        .onAction =
            [this](const QString& action) {
                pageActions << action;
                return true;
            },
        .child = std::move(view),
    });
    auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [page](tk::BuildContext&, const tk::AnimationPtr&) { return page; }});
    tester.pumpView(tk::make<tk::AppRoot>(
                        {.child = tk::make<tk::Navigator>({.initialRoutes = {std::move(route)}})}),
                    size);
}

std::shared_ptr<QuorlSubscribeVariable> OverlayPageTest::variable(const QString& name) const
{
    return quorlVariableOf(root->params().value(Value(name)));
}

// The variable is used without a null check, so the name must be one the page declares.
void OverlayPageTest::set(const QString& name, Value value)
{
    variable(name)->setValue(std::move(value));
    tester.pump();
}

void OverlayPageTest::callNavigator(const QString& operation, ValueList arguments,
                                    QuorlAmbientScope* scope)
{
    const Value api = scope ? scope->resolve(u"navigator"_qs) : QuorlAmbient::peek(u"navigator"_qs);
    // A failing ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(api.isMap());
    const Value* function = api.toMap()->find(Value(operation));
    ASSERT_TRUE(function);
    auto invocable = function->hostAs<QuorlInvocable>();
    ASSERT_TRUE(invocable);
    const Result<Value> result = invocable->invoke(arguments, {});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isNull());
    tester.pump();
}

void OverlayPageTest::settleRoute()
{
    tester.pump(Duration::fromMilliseconds(200));
    tester.pump(Duration::fromMilliseconds(200));
}

bool OverlayPageTest::shows(const QString& text) const
{
    return !tester.findAll(tk::Finder::byText(text)).empty();
}

} // namespace quorl::testing
