// SelectableText: a drag selects the text it crosses, the keyboard extends and moves the
// selection once a tap gave the view focus, and the selection is painted behind the glyphs.

#include "layout_test_support.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using testing::atTopLeft;

class SelectableTextTest : public ::testing::Test {
protected:
    void show(bool showCursor = false)
    {
        tester.pumpView(atTopLeft(
            make<SelectableText>({.text = TextSpan{.text = kText},
                                  .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 20},
                                  .showCursor = showCursor,
                                  .selectionColor = Color(0xFF00FF00),
                                  .onSelectionChanged = [this](const TextSelectionRange& range) {
                                      ranges.push_back(range);
                                  }})));
    }
    Rect textRect() const { return tester.globalRect(Finder::byType<RichText>()); }
    // Whether the last frame drew a rectangle in the selection colour.
    bool selectionPainted() const
    {
        bool found = false;
        for (const DisplayOp& op : tester.binding().lastScene()->ops()) {
            if (const auto* rect = std::get_if<DrawRectOp>(&op))
                found = found || rect->paint.color == Color(0xFF00FF00);
        }
        return found;
    }

    static inline const QString kText = QStringLiteral("hello world");
    ViewTester tester{{.size = {400, 100}}};
    std::vector<TextSelectionRange> ranges;
};

TEST_F(SelectableTextTest, ADragSelectsTheTextItCrosses)
{
    show();
    const Rect rect = textRect();
    ASSERT_GT(rect.right - rect.left, 0);
    EXPECT_FALSE(selectionPainted());
    const double middle = (rect.top + rect.bottom) / 2;
    tester.dragFrom({rect.left + 1, middle}, {(rect.right - rect.left) / 2, 0});
    ASSERT_FALSE(ranges.empty());
    const TextSelectionRange last = ranges.back();
    EXPECT_EQ(last.base, 0);
    EXPECT_GT(last.extent, 3);
    EXPECT_LT(last.extent, int(kText.size()));
    EXPECT_TRUE(selectionPainted());
}

TEST_F(SelectableTextTest, TheKeyboardExtendsAndMovesTheSelectionOnceFocused)
{
    show(true);
    const Rect rect = textRect();
    tester.tapAt({rect.left + 1, (rect.top + rect.bottom) / 2});
    tester.pump();

    struct Step {
        const char* name;
        std::uint64_t key;
        int modifiers;
        TextSelectionRange after;
    };
    const int length = int(kText.size());
    const Step steps[] = {
        {"shift right", LogicalKeyboardKey::arrowRight, kShiftModifier, {0, 1}},
        {"shift right again", LogicalKeyboardKey::arrowRight, kShiftModifier, {0, 2}},
        {"shift end", LogicalKeyboardKey::end, kShiftModifier, {0, length}},
        {"left collapses and moves", LogicalKeyboardKey::arrowLeft, 0, {length - 1, length - 1}},
        {"home", LogicalKeyboardKey::home, 0, {0, 0}},
        {"control A selects everything", u'a', kControlModifier, {0, length}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(tester.sendKey(step.key, 0, step.modifiers));
        tester.pump();
        EXPECT_EQ(ranges.back(), step.after);
    }
    EXPECT_TRUE(selectionPainted());
}

TEST_F(SelectableTextTest, KeysAreNotTakenWithoutFocus)
{
    show();
    EXPECT_FALSE(tester.sendKey(LogicalKeyboardKey::end, 0, kShiftModifier));
    EXPECT_TRUE(ranges.empty());
}

} // namespace
} // namespace tk
