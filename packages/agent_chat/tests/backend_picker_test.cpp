/*
 * Checks the back-end picker: the label for an id, and the callback that reports a choice. The
 * picker is drawn on a page inside a navigator, then its button and options are tapped by key,
 * with a pump after each tap so that the list can open or close before the next step.
 */
#include "agent_chat/backend_picker.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

TEST(BackendPickerTest, LabelsTheActiveBackEndAndReportsEveryChoice)
{
    EXPECT_EQ(agentBackendLabel(u"claude"_qs), u"Claude Code"_qs);
    EXPECT_EQ(agentBackendLabel(u"local"_qs), u"Local LLM"_qs);
    EXPECT_EQ(agentBackendLabel(u"openrouter"_qs), u"openrouter"_qs) << "an unknown id as it is";

    tk::ViewTester t;
    QStringList chosen;
    tk::ViewPtr picker =
        tk::make<ChatBackendPicker>({.active = u"claude"_qs,
                                     .backends = {u"claude"_qs, u"deepseek"_qs, u"openrouter"_qs},
                                     .onSelected = [&](const QString& id) { chosen << id; }});
    // The page's own transition is cut to 1 ms so that it does not hold up the first look at the
    // picker.
    t.pumpView(tk::make<tk::Navigator>(
        {.initialRoutes = {std::make_shared<tk::PageRoute>(
             tk::PageRoute::Options{.builder =
                                        [picker](tk::BuildContext&, const tk::AnimationPtr&) {
                                            return tk::make<tk::Material>(
                                                {.child = tk::make<tk::Center>({.child = picker})});
                                        },
                                    .transitionDuration = Duration::fromMilliseconds(1)})}}));
    t.pump();
    EXPECT_FALSE(t.findAll(Finder::byText(u"Claude Code"_qs)).empty());
    t.tap(Finder::byKey(Value(u"picker-button"_qs)));
    t.pump(Duration::fromMilliseconds(400));
    EXPECT_FALSE(t.findAll(Finder::byText(u"openrouter"_qs)).empty());
    t.tap(Finder::byKey(Value(u"picker-deepseek"_qs)));
    t.pump(Duration::fromMilliseconds(400));
    EXPECT_EQ(chosen, QStringList{u"deepseek"_qs});
    t.tap(Finder::byKey(Value(u"picker-button"_qs)));
    t.pump(Duration::fromMilliseconds(400));
    // The picker is never rebuilt with a new active id, so "claude" is still the active one here,
    // and choosing it must be reported like any other choice.
    t.tap(Finder::byKey(Value(u"picker-claude"_qs)));
    t.pump(Duration::fromMilliseconds(400));
    EXPECT_EQ(chosen, (QStringList{u"deepseek"_qs, u"claude"_qs})) << "the active one too";
}

} // namespace
} // namespace quorl
