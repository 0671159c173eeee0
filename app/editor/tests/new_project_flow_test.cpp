// The new-project link in a window: the studio's home where the window's router shows it, else a
// toast in the interface's language that says no project can be made here.

#include "editor/new_project_flow.h"

#include "common/app_logger.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/navigator_controller.h"
#include "render/components/toast.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class NewProjectFlowTest : public ::testing::Test {
protected:
    void showWindow(const EditorLocalizations& texts)
    {
        initializeAppLogger({false, {}});
        auto page = std::make_shared<tk::PageRoute>(
            tk::PageRoute::Options{.builder = [](tk::BuildContext&, const tk::AnimationPtr&) {
                return tk::make<tk::Text>({.data = u"page"_qs});
            }});
        // The scope holds a pointer to `texts`, so the localizations must live as long as the
        // window shows them.
        tester.pumpView(tk::make<EditorLocalizationsScope>(
            {.texts = &texts,
             .child = tk::make<tk::AppRoot>(
                 {.child = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}})})}));
    }

    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    tk::ViewTester tester{{.size = {800, 600}}};
};

TEST_F(NewProjectFlowTest, WithoutTheStudiosRouterThePersonIsToldInTheirLanguage)
{
    const EditorLocalizations& russian = resolveEditorLocalizations({u"ru"_qs});
    showWindow(russian);
    // The hook is reached through static functions and so is shared by the whole process. One left
    // over from another test would send the flow down the other branch, hence the check before the
    // call.
    ASSERT_FALSE(QuorlNavigatorController::hasRouteHook());
    openNewProjectFlow();
    // Moves the tester's time on by 200 ms, so that the toast's text is in the tree when it is
    // looked for.
    tester.pump(Duration::fromMilliseconds(200));
    EXPECT_TRUE(QuorlToast::isShowing());
    EXPECT_TRUE(shows(u"В этом окне новый проект пока не создать"_qs));
}

TEST_F(NewProjectFlowTest, TheStudiosRouterOpensItsHomeAndNothingIsSaid)
{
    showWindow(resolveEditorLocalizations({u"en"_qs}));
    QStringList routes;
    // The hook notes the target and drops the arguments. It refers to the local `routes`, so it
    // has to be cleared, by the token returned here, before the list goes out of scope.
    const auto installation = QuorlNavigatorController::installRouteHook(
        [&](const QString& target, const Value&) { routes << target; });
    openNewProjectFlow();
    tester.pump(Duration::fromMilliseconds(200));
    QuorlNavigatorController::clearRouteHook(installation);
    EXPECT_EQ(routes, QStringList{u"/home"_qs});
    EXPECT_FALSE(QuorlToast::isShowing());
    // This is the English wording of the toast, checked besides isShowing() so that the text
    // cannot turn up elsewhere in the window.
    EXPECT_FALSE(shows(u"A new project cannot be made from this window yet"_qs));
}

} // namespace
} // namespace quorl
