// Which child a waiting element shows while loading, after an error and when ready.

#include "element_test_support.h"

#include "render/builders/lifecycle_slots.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class LifecycleSlotsTest : public ElementsTest {
protected:
    // The builder reads the state when it runs, so one registration serves each state a test sets.
    LifecycleSlotsTest()
    {
        // "Loader" shows the slot of the state the test sets.
        auto builder = std::make_shared<FunctionMultiBuilder>(
            u"Loader"_qs,
            [this](const QuorlParamsRef&, const std::vector<QuorlElementRef>& children) {
                return buildLifecycleSlot(QuorlLifecycleSlots::fromChildren(children), state);
            });
        QuorlRegister::instance().addAllBuilders({builder});
    }

    // The text shown for the state ("" for the empty box).
    QString shownIn(const QString& markup, QuorlAsyncState shownState)
    {
        // The state has to be set before show(), which runs the builder that reads it.
        state = shownState;
        show(markup);
        const auto paragraphs = viewsOf<tk::RichText>();
        // Only the first paragraph counts, and the empty box has none.
        return paragraphs.empty() ? QString() : paragraphs[0]->props().text.toPlainText();
    }

    QuorlAsyncState state = QuorlAsyncState::ready;
};

TEST_F(LifecycleSlotsTest, TheStatePicksTheSlot)
{
    struct Case {
        const char* name;
        const char* children;
        const char* loading;
        const char* error;
        const char* ready;
    };
    // With no slot ids, the first child serves all three states. Once a slot is named, a plain
    // child serves only the ready state and a slot that was not given stays empty. A child with an
    // unknown id such as other is neither a slot nor a plain child. The condition in the excluded
    // row drops the loading child before the choice, which leaves B as if no slot were named.
    const Case cases[] = {
        {"no children", "", "", "", ""},
        {"no slot ids", "\n  Text 'A'\n  Text 'B'", "A", "A", "A"},
        {"loading and a plain child", "\n  Text 'A' id:loading\n  Text 'B'", "A", "", "B"},
        {"every child has an id", "\n  Text 'A' id:loading\n  Text 'B' id:other", "A", "", ""},
        {"ready wins over the first plain child", "\n  Text 'A'\n  Text 'B' id:ready", "", "", "B"},
        {"an excluded slot does not count", "\n  Text 'A' id:loading if:{false}\n  Text 'B'", "B",
         "B", "B"},
        {"a macro template slot shows its body", "\n  @Macros id:error\n    Text 'E'\n  Text 'R'",
         "", "E", "R"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows begin with a line break and an indent, which makes their texts children of the
        // loader.
        const QString markup = u"Loader"_qs + QString::fromUtf8(row.children);
        EXPECT_EQ(shownIn(markup, QuorlAsyncState::loading), QString::fromUtf8(row.loading));
        EXPECT_EQ(shownIn(markup, QuorlAsyncState::error), QString::fromUtf8(row.error));
        EXPECT_EQ(shownIn(markup, QuorlAsyncState::ready), QString::fromUtf8(row.ready));
    }
}

} // namespace
} // namespace quorl::testing
