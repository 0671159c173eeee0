// "PanelLayout" from markup: how the children's parameters become panes, a drag of a separator,
// the busy flags' 100 ms hold on the fake clock, and the refusals of bad panels.

#include "panels_plugins/panel_layout.h"

#include "render/pipeline.h"
#include "render/quorl_builder.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/split_view.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace panel_layout_test {

// The view is 806 wide. The drag test counts 800 of it as room for the panes, so two equal panels
// start at 400 each.
class PanelLayoutTest : public ::testing::Test {
protected:
    void show(const QString& markup)
    {
        // The element has to be in the register before the builder below meets it in the markup.
        registerPanelLayoutBuilder();
        root = QuorlElementParser::fromString(markup);
        tester.pumpView(tk::make<QuorlBuilder>({.root = root}), tk::Size{806, 400});
    }
    const tk::SplitView* split() const
    {
        // Null when no split view is mounted. The pointer refers to the mounted view, so a test
        // takes what it needs from it before it pumps another tree.
        const auto found = tester.findAll(tk::Finder::byType<tk::SplitView>());
        return found.empty() ? nullptr : &static_cast<const tk::SplitView&>(found.front()->view());
    }
    tk::Rect paneRect(const QString& id) const
    {
        return tester.globalRect(tk::Finder::byKey(Value(u"pane:"_qs + id)));
    }

    tk::ViewTester tester;
    std::shared_ptr<QuorlRootElement> root;
};

TEST_F(PanelLayoutTest, ChildrenBecomePanesWithTheirSizesAndLimits)
{
    // The capital V is deliberate: the direction is matched by exact spelling, so this layout
    // stays horizontal. The first panel has both sizes, the second neither, and the third has no
    // id.
    show(u"PanelLayout direction:'Vertical'\n"
         "  Panel id:'tree' pixel:200 fraction:0.5 minPixel:120 maxFraction:0.4\n"
         "    Text 'Files'\n"
         "  Panel id:'main'\n"
         "    Text 'Editor'\n"
         "    Text 'not shown'\n"
         "  Panel visible:false autoHide:true\n"
         "    Text 'Hidden'\n"_qs);
    ASSERT_NE(split(), nullptr);
    EXPECT_EQ(split()->props().axis, tk::Axis::horizontal) << "only \"vertical\" stacks";
    const std::vector<tk::SplitPane>& panes = split()->props().controller->panes();
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0].size, tk::SplitSize::pixel(200)) << "pixel over fraction";
    EXPECT_EQ(panes[0].minimum, tk::SplitSize::pixel(120));
    EXPECT_EQ(panes[0].maximum, tk::SplitSize::fraction(0.4));
    EXPECT_EQ(panes[1].size, tk::SplitSize::fraction(1)) << "neither size: fraction 1";
    // A panel without an id gets the text "null" as its id.
    EXPECT_EQ(panes[2].id, u"null"_qs);
    EXPECT_FALSE(panes[2].visible);
    EXPECT_TRUE(panes[2].autoHide);
    EXPECT_EQ(paneRect(u"tree"_qs).width(), 200);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Editor"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"not shown"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"Hidden"_qs)).empty());
}

TEST_F(PanelLayoutTest, DraggingKeepsTheFlagBusyUntil100MsAfterTheLastChange)
{
    show(u"PanelLayout\n"
         "  Panel id:'a'\n"
         "    Text 'A'\n"
         "  Panel id:'b'\n"
         "    Text 'B'\n"_qs);
    ValueNotifier<bool>& busy = panelResizeDragNotifier();
    auto controller = split()->props().controller;
    EXPECT_FALSE(busy.value());
    // The changes come at 0, 50 and 100 ms, each within the hold of the one before, so the flag
    // never drops in between. Every step moves the separator by 10, and 400 + 3 * 10 gives the 430
    // checked below.
    for (int i = 0; i < 3; ++i) {
        controller->dragSeparator(0, 10, 800);
        EXPECT_TRUE(busy.value());
        tester.pump(Duration::fromMilliseconds(50));
    }
    EXPECT_EQ(paneRect(u"a"_qs).width(), 430);
    EXPECT_TRUE(busy.value()) << "50 ms after the third change";
    // 50 ms have passed since the last change, so 60 more make 110, which is past the hold of 100.
    tester.pump(Duration::fromMilliseconds(60));
    EXPECT_FALSE(busy.value());

    // A drag by the pointer moves the separator too.
    tester.drag(tk::Finder::byKey(Value(u"separator:a"_qs)), {-130, 0}, 10);
    tester.pump();
    // A full move would give 430 - 130 = 300; the bound leaves a margin of 30.
    EXPECT_LT(paneRect(u"a"_qs).width(), 330);
    EXPECT_TRUE(busy.value());
    // Taking the layout out of the tree has to clear the flag by itself, as the test does not wait
    // out the hold here.
    tester.pumpView(tk::SizedBox::shrink());
    EXPECT_FALSE(busy.value()) << "a layout that goes clears the flag";
}

TEST_F(PanelLayoutTest, TheStudiosHoldClearsOnlyAFlagItSet)
{
    ValueNotifier<bool>& busy = previewLayoutBusyNotifier();
    {
        BusyFlagHold hold(&previewLayoutBusyNotifier);
        hold.changed();
        tester.pump(Duration::fromMilliseconds(99));
        // This change restarts the wait. Had the first one's timer gone on, the flag would drop 1
        // ms into the next pump instead of 100 ms after this call.
        hold.changed();
        tester.pump(Duration::fromMilliseconds(99));
        EXPECT_TRUE(busy.value()) << "99 ms after the second change";
        tester.pump(Duration::fromMilliseconds(1));
        EXPECT_FALSE(busy.value());
        // Held again, so that the end of the scope has something to let go of.
        hold.changed();
    }
    EXPECT_FALSE(busy.value()) << "a hold that goes lets go";

    // Set from outside the hold. Neither the explicit release nor the destructor may clear it,
    // because that hold never called changed().
    busy.setValue(true);
    {
        BusyFlagHold idle(&previewLayoutBusyNotifier);
        idle.release();
    }
    EXPECT_TRUE(busy.value()) << "a hold that never held leaves the flag alone";
    busy.setValue(false);
}

TEST_F(PanelLayoutTest, BadPanelsAreRefusedWithAClearMessage)
{
    struct Case {
        QString markup;
        std::string message;
    };
    const std::vector<Case> cases = {
        {u"PanelLayout\n  Panel id:'empty'\n"_qs, "the panel \"empty\" has no content"},
        {u"PanelLayout\n  Panel id:'neg' fraction:-0.5\n    Text 'x'\n"_qs,
         "the panel \"neg\" has fraction -0.5"},
    };
    for (const Case& c : cases) {
        registerPanelLayoutBuilder();
        const auto bad = QuorlElementParser::fromString(c.markup);
        // The layout is the child of the parsed root, and its own children are the panels. They
        // are read directly, without building a view, so the exception reaches the catch below.
        const QuorlElementRef layout = quorlIncludedChild(*bad);
        ASSERT_NE(layout, nullptr);
        std::vector<QuorlElementRef> children = quorlIncludedChildren(*layout);
        try {
            (void)readPanelEntries(children);
            ADD_FAILURE() << c.message;
        } catch (const std::exception& e) {
            // Only a part of the text is compared, so the message may say more around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace panel_layout_test
} // namespace quorl::testing
