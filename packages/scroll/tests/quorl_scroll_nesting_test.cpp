#include "scroll/quorl_scroll_view.h"

#include "testing/support/log_capture.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorl {
namespace {

using tk::KeyEventKind;
using tk::LogicalKeyboardKey;

constexpr std::uint64_t kPageDown = tk::platformKey(Qt::Key_PageDown);

// A vertical root of 20 items of 100 px in a 400 by 300 window. The items in `lists` host a
// vertical list of 5 items of 60 px (delegated: the root's keys drive it); those in `rows` a
// horizontal row of 4 tiles (it takes the keyboard focus). Every view's reports are recorded.
struct NestingFixture {
    std::set<int> lists;
    std::set<int> rows;
    std::vector<int> root;
    // Per host item: (index, focused) as the nested view reported them.
    std::map<int, std::vector<std::pair<int, bool>>> nested;
    testing::LogCapture log{u"SCROLL"_qs};
    tk::ViewTester tester;

    tk::ViewPtr nestedView(int host, tk::Axis axis)
    {
        auto builders = std::make_shared<QuorlScrollBuilders>();
        const bool vertical = axis == tk::Axis::vertical;
        builders->item = [vertical](tk::BuildContext&, int, bool) {
            return vertical ? tk::make<tk::SizedBox>({.height = 60})
                            : tk::make<tk::SizedBox>({.width = 80});
        };
        ScrollConfig config;
        config.direction = axis;
        config.estimatedItemSize = vertical ? tk::Size{400, 60} : tk::Size{80, 60};
        return tk::make<QuorlScrollView>({.itemCount = vertical ? 5 : 4,
                                          .builders = builders,
                                          .config = std::make_shared<ScrollConfig>(config),
                                          .onIndexChanged = [this, host](int i, bool focused) {
                                              nested[host].emplace_back(i, focused);
                                          }});
    }

    void show()
    {
        auto builders = std::make_shared<QuorlScrollBuilders>();
        builders->item = [this](tk::BuildContext&, int index, bool) -> tk::ViewPtr {
            if (lists.contains(index))
                return nestedView(index, tk::Axis::vertical);
            if (rows.contains(index))
                return tk::make<tk::SizedBox>(
                    {.height = 60, .child = nestedView(index, tk::Axis::horizontal)});
            return tk::make<tk::SizedBox>({.height = 100});
        };
        tester.pumpView(tk::make<QuorlScrollView>(
                            {.itemCount = 20,
                             .builders = builders,
                             .config = std::make_shared<ScrollConfig>(),
                             .autofocus = true,
                             .onIndexChanged = [this](int i, bool) { root.push_back(i); }}),
                        tk::Size{400, 300});
        frame();
    }

    void frame() { tester.pump(Duration::fromMilliseconds(16)); }
    void frames(int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 16)
            frame();
    }

    // Down and up, then a frame; whether the press was handled.
    bool press(std::uint64_t key)
    {
        const bool handled = tester.sendKeyEvent({.kind = KeyEventKind::down, .logical = key});
        tester.sendKeyEvent({.kind = KeyEventKind::up, .logical = key});
        frame();
        return handled;
    }

    int rootFocus() const { return root.empty() ? -1 : root.back(); }
    std::pair<int, bool> nestedLast(int host) const
    {
        const auto found = nested.find(host);
        return found == nested.end() || found->second.empty() ? std::pair{-1, false}
                                                              : found->second.back();
    }
    bool logged(const QString& line) const { return log.messages().contains(line); }
    bool loggedStart(const QString& head) const
    {
        const QStringList lines = log.messages();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.startsWith(head); });
    }
};

TEST(QuorlScrollNestingTest, TheRootsArrowsWalkThroughADelegatedListAndOutAtItsEnds)
{
    NestingFixture f;
    f.lists = {3};
    f.show();
    f.press(LogicalKeyboardKey::arrowDown);
    f.press(LogicalKeyboardKey::arrowDown);
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(f.rootFocus(), 3); // the root stands on the list and its keys go into it
    EXPECT_EQ(f.nestedLast(3).first, 0);
    for (int step = 1; step < 5; ++step) {
        EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown));
        EXPECT_EQ(f.nestedLast(3), (std::pair{step, false})); // a delegated list never has focus
        EXPECT_EQ(f.rootFocus(), 3);
    }
    EXPECT_TRUE(f.logged(u"coordinator.tryDelegatedNavigation pIdx=3 dir=AxisDirection.down → "
                         u"navigated idx=3→4"_qs));

    f.log.clear();
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown)); // past its last item: out, to root item 4
    EXPECT_EQ(f.rootFocus(), 4);
    EXPECT_TRUE(f.loggedStart(u"ROOT _exitChildAndMoveParent dir=AxisDirection.down idx=3→4 "_qs));
    EXPECT_TRUE(f.logged(
        u"ROOT scheduling post-frame _centerParentOnDelegatedChild(isEntry:true) for idx=4"_qs));
    EXPECT_TRUE(f.loggedStart(u"ROOT post-frame callback firing, offset="_qs));
    EXPECT_TRUE(f.loggedStart(u"ROOT _centerParentOnDelegatedChild SKIP — child=false"_qs));

    // Back up: the list's focus stands where it was left.
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowUp));
    EXPECT_EQ(f.rootFocus(), 3);
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowUp));
    EXPECT_EQ(f.nestedLast(3).first, 3);
    EXPECT_EQ(f.rootFocus(), 3);
}

TEST(QuorlScrollNestingTest, AListRebuiltAfterItsItemScrolledAwayKeepsItsIndex)
{
    NestingFixture f;
    f.lists = {3};
    f.show();
    for (int step = 0; step < 5; ++step)
        f.press(LogicalKeyboardKey::arrowDown); // root 3, list 0..2
    ASSERT_EQ(f.nestedLast(3).first, 2);
    // Far enough down that item 3 leaves the window, and back.
    for (int step = 0; step < 3; ++step)
        f.press(LogicalKeyboardKey::arrowDown);
    for (int step = 0; step < 10; ++step)
        f.press(LogicalKeyboardKey::arrowDown);
    EXPECT_TRUE(f.loggedStart(u"coordinator.unregister id=ScrollId("_qs));
    for (int step = 0; step < 10; ++step)
        f.press(LogicalKeyboardKey::arrowUp);
    ASSERT_EQ(f.rootFocus(), 4);
    f.press(LogicalKeyboardKey::arrowUp);
    EXPECT_EQ(f.rootFocus(), 3);
    f.press(LogicalKeyboardKey::arrowUp);
    EXPECT_EQ(f.nestedLast(3).first, 3); // from 4, where the list was left
}

TEST(QuorlScrollNestingTest, AHeldArrowRunsThroughADelegatedListAndOn)
{
    NestingFixture f;
    f.lists = {3};
    f.show();
    f.tester.sendKeyEvent({.kind = KeyEventKind::down, .logical = LogicalKeyboardKey::arrowDown});
    f.frames(2000);
    f.tester.sendKeyEvent({.kind = KeyEventKind::up, .logical = LogicalKeyboardKey::arrowDown});
    f.frame();
    EXPECT_TRUE(f.logged(u"coordinator.tryDelegatedNavigation pIdx=3 dir=AxisDirection.down → "
                         u"enteredChild entryIdx=0 itemCount=5"_qs));
    EXPECT_TRUE(f.logged(u"coordinator.tryDelegatedNavigation pIdx=3 dir=AxisDirection.down → "
                         u"exitedChild (was at idx=4)"_qs));
    EXPECT_TRUE(f.loggedStart(u"ROOT _exitChildAndMoveParent dir=AxisDirection.down idx=3→4 "_qs));
    EXPECT_GT(f.rootFocus(), 4); // and on past the list
}

TEST(QuorlScrollNestingTest, PageDownInsideAListPagesItThenLeavesItByOneItem)
{
    NestingFixture f;
    f.lists = {3};
    f.show();
    for (int step = 0; step < 3; ++step)
        f.press(LogicalKeyboardKey::arrowDown);
    ASSERT_EQ(f.rootFocus(), 3);
    EXPECT_TRUE(f.press(kPageDown));
    EXPECT_EQ(f.nestedLast(3).first, 4); // its own page: four lines of 60 after the first
    EXPECT_TRUE(f.logged(u"ROOT _onPage forward=true focusedIdx=3 "
                         u"delegation=DelegationResult.navigated"_qs));
    EXPECT_TRUE(f.press(kPageDown));
    EXPECT_EQ(f.rootFocus(), 4); // one item on, not a page
}

TEST(QuorlScrollNestingTest, ARowTakesTheFocusWithItsItemAndGivesItBackAtItsStart)
{
    NestingFixture f;
    f.rows = {0, 2};
    f.show();
    // The first item hosts a row: it has the focus right after the first frame.
    EXPECT_EQ(f.nestedLast(0), (std::pair{0, true}));
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowRight));
    EXPECT_EQ(f.nestedLast(0), (std::pair{1, true}));
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowLeft));
    EXPECT_FALSE(f.press(LogicalKeyboardKey::arrowLeft)); // at its start: back, not handled
    EXPECT_EQ(f.nestedLast(0), (std::pair{0, false}));
    EXPECT_FALSE(f.press(LogicalKeyboardKey::arrowRight)); // the plain list leaves Right alone

    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(f.rootFocus(), 1);
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(f.rootFocus(), 2);
    EXPECT_EQ(f.nestedLast(2), (std::pair{0, true})); // the next row takes it at once
    // Down in the row is passed up: the root moves and takes the focus back.
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(f.rootFocus(), 3);
    EXPECT_EQ(f.nestedLast(2), (std::pair{0, false}));
}

TEST(QuorlScrollNestingTest, AHeldRunGivesNoRowTheFocusUntilTheNextSingleStep)
{
    NestingFixture f;
    for (int index = 2; index < 20; ++index)
        f.rows.insert(index);
    f.show();
    f.tester.sendKeyEvent({.kind = KeyEventKind::down, .logical = LogicalKeyboardKey::arrowDown});
    f.frames(700);
    f.tester.sendKeyEvent({.kind = KeyEventKind::up, .logical = LogicalKeyboardKey::arrowDown});
    f.frame();
    const int stopped = f.rootFocus();
    ASSERT_GE(stopped, 3);
    for (const auto& [host, reports] : f.nested) {
        for (const auto& [index, focused] : reports)
            EXPECT_FALSE(focused) << "the row of item " << host << " took the focus";
    }
    EXPECT_TRUE(f.press(LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(f.rootFocus(), stopped + 1);
    EXPECT_EQ(f.nestedLast(stopped + 1), (std::pair{0, true}));
}

} // namespace
} // namespace quorl
