// The synthetic text input of the debug control drives the toolkit's real text field: injected
// text is the user's edit (the field's change handler hears it) and a submit reaches the field's
// onSubmitted. Laying text out needs a QGuiApplication, hence a binary of its own.

#include "editing/synthetic_text.h"
#include "editing/toolkit_input_target.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::make;

TEST(SyntheticTextField, InjectedTextAndSubmitDriveARealTextField)
{
    tk::TextEditingController controller(u"hello"_qs);
    const auto node = std::make_shared<tk::FocusNode>();
    std::vector<QString> changed;
    std::vector<QString> submitted;
    // Last, so its views let go of the controller and the node before they go.
    tk::ViewTester t;
    t.pumpView(make<tk::EditableText>(
        {.controller = &controller,
         .focusNode = node,
         .onChanged = [&](const QString& text) { changed.push_back(text); },
         .onSubmitted = [&](const QString& text) { submitted.push_back(text); }}));
    node->requestFocus();
    t.pump();
    ToolkitInputTarget target(t.binding());
    controller.setSelection(2, 2);
    EXPECT_TRUE(injectText(target, u"XY"_qs, false));
    t.pump();
    EXPECT_EQ(controller.text(), u"heXYllo");
    EXPECT_EQ(controller.value().selectionExtent, 4);
    EXPECT_TRUE(injectText(target, u"new"_qs, true));
    t.pump();
    EXPECT_EQ(controller.text(), u"new");
    EXPECT_EQ(changed, (std::vector<QString>{u"heXYllo"_qs, u"new"_qs}))
        << "synthetic typing is the user's edit";
    EXPECT_TRUE(injectSubmit(target, TextInputAction::done));
    EXPECT_EQ(submitted, (std::vector<QString>{u"new"_qs}));
}

} // namespace
} // namespace quorl
