/*
 * Drives the scroll coordinator without real views: registrations are made by hand, and a nested
 * list is played by three callbacks. Tests send steps, pages and root focus changes, then check
 * the returned result, the registration's fields, the recorded jumps and the log. Many log checks
 * read only the last message, so they must directly follow the call they describe. Each test, and
 * each table case, builds its own fixture because the coordinator carries state from call to call.
 */
#include "scroll/quorl_scroll_coordinator.h"

#include "testing/support/log_capture.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A coordinator with a vertical root of 20 items and a fake nested view of 5 items at item 3
// whose moves are recorded.
struct CoordinatorFixture {
    QuorlScrollCoordinatorState coordinator;
    testing::LogCapture log{u"SCROLL"_qs};
    std::vector<int> jumps;
    // The fake list's own position: jumpToIndex writes it and navigate reads it. All children of
    // one fixture share it, as they share the jump record.
    int childFocus = 0;

    // The coordinator's identity is part of every id, so ids must come from the fixture's own
    // coordinator. A parent of -1 marks the root.
    ScrollId id(int parent) const { return {coordinator.identity(), parent}; }

    ScrollRegistrationPtr registerRoot(tk::Axis axis = tk::Axis::vertical)
    {
        return coordinator.registerScroll(axis, 0, nullptr, id(-1), 20, -1);
    }

    ScrollRegistrationPtr registerChild(tk::Axis axis = tk::Axis::vertical, int parent = 3)
    {
        ScrollRegistrationPtr child =
            coordinator.registerScroll(axis, 1, nullptr, id(parent), 5, parent);
        // The callbacks are attached after registerScroll returns, so they are still unset during
        // registration itself. They capture the fixture, which must outlive their use.
        child->jumpToIndex = [this](int index) {
            jumps.push_back(index);
            childFocus = index;
        };
        // Only proposes the next index; the position moves when jumpToIndex is called with it.
        // From 4, down gives 5, which is outside 0..4, so the result is nullopt and the step
        // leaves the child. Any direction other than down counts as a step back.
        child->navigate = [this](ScrollAxisDirection direction) -> std::optional<int> {
            const int next = childFocus + (direction == ScrollAxisDirection::down ? 1 : -1);
            return next >= 0 && next < 5 ? std::optional<int>(next) : std::nullopt;
        };
        // The target does not depend on the current position, so a second forward page from 4
        // yields 4 again. That is the standstill the page test relies on.
        child->page = [](bool forward) { return forward ? 4 : 0; };
        return child;
    }
};

TEST(QuorlScrollCoordinatorTest, IdsAndOutcomesPrintTheirTextForms)
{
    EXPECT_EQ(toString(ScrollId{7, 3}), u"ScrollId(coordinator: 7, parent: 3)");
    EXPECT_EQ(toString(DelegationResult::enteredChild), u"DelegationResult.enteredChild");
    EXPECT_EQ(toString(DelegationResult::notDelegated), u"DelegationResult.notDelegated");
    EXPECT_EQ((ScrollId{7, 3}), (ScrollId{7, 3}));
    EXPECT_NE((ScrollId{7, 3}), (ScrollId{7, -1}));
}

TEST(QuorlScrollCoordinatorTest, ViewsOnTheRootsAxisAreDelegatedAlsoWhenTheyRegisteredFirst)
{
    CoordinatorFixture f;
    int rebuilds = 0;
    ScrollRegistrationPtr early = f.registerChild(tk::Axis::vertical, 3);
    // Set before the root exists, so the count catches the change that the root's registration
    // causes in a view already registered.
    early->onDelegatedChanged = [&] { ++rebuilds; };
    ScrollRegistrationPtr row = f.registerChild(tk::Axis::horizontal, 5);
    EXPECT_FALSE(early->delegated); // no root yet
    ScrollRegistrationPtr root = f.registerRoot();
    EXPECT_TRUE(early->delegated);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(row->delegated);
    EXPECT_FALSE(root->delegated);
    EXPECT_TRUE(f.registerChild(tk::Axis::vertical, 8)->delegated);
    EXPECT_EQ(f.coordinator.root(), root.get());
    EXPECT_EQ(f.coordinator.childAt(5), row.get());
    // The count of 4 covers the list at 3, the row at 5, the root and the list at 8.
    EXPECT_EQ(f.log.messages().last(),
              u"coordinator.register id=ScrollId(coordinator: " +
                  QString::number(f.coordinator.identity()) +
                  u", parent: 8) axis=Axis.vertical depth=1 delegated=true "
                  u"regCount=4");
}

TEST(QuorlScrollCoordinatorTest, AStaleUnregisterLeavesTheNewRegistrationInPlace)
{
    CoordinatorFixture f;
    f.registerRoot();
    ScrollRegistrationPtr old = f.registerChild();
    ScrollRegistrationPtr replacement = f.registerChild();
    // Both registrations carry the same id, so only the pointer tells the old one from its
    // replacement. A view torn down late must not remove its successor.
    f.coordinator.unregister(f.id(3), old);
    EXPECT_TRUE(f.log.messages().last().startsWith(u"coordinator.unregister SKIP id=ScrollId("));
    EXPECT_TRUE(f.log.messages().last().endsWith(u" (stale caller)"));
    EXPECT_EQ(f.coordinator.childAt(3), replacement.get());
    // The root and the replacement: the second registration took the place of the first instead of
    // adding to it.
    EXPECT_EQ(f.coordinator.registrationCount(), 2);

    replacement->lastKnownIndex = 4;
    f.coordinator.unregister(f.id(3), replacement);
    EXPECT_TRUE(f.log.messages().last().endsWith(u" lastIdx=4 regCount=1"));
    EXPECT_EQ(f.coordinator.childAt(3), nullptr);
}

TEST(QuorlScrollCoordinatorTest, EntryIndexesComeFromThePreservedIndexOrTheDirection)
{
    struct Case {
        const char* name;
        tk::Axis axis;
        std::optional<ScrollAxisDirection> lastDirection;
        std::optional<int> preserved;
        int itemCount;
        int expected;
    };
    // The cases fix an order of precedence. With no items the passed index stands, even against a
    // preserved one; next comes the preserved index, clamped to the items (9 of 5 gives 4); then a
    // direction along the axis picks the first or last item; otherwise the passed index is kept.
    const Case cases[] = {
        {"no direction keeps the index", tk::Axis::vertical, {}, {}, 5, 2},
        {"up enters at the end", tk::Axis::vertical, ScrollAxisDirection::up, {}, 5, 4},
        {"down enters at the start", tk::Axis::vertical, ScrollAxisDirection::down, {}, 5, 0},
        {"left enters a row at its end", tk::Axis::horizontal, ScrollAxisDirection::left, {}, 5, 4},
        {"right enters a row at its start",
         tk::Axis::horizontal,
         ScrollAxisDirection::right,
         {},
         5,
         0},
        {"a cross direction keeps the index",
         tk::Axis::vertical,
         ScrollAxisDirection::left,
         {},
         5,
         2},
        {"the preserved index wins", tk::Axis::vertical, ScrollAxisDirection::down, 3, 5, 3},
        {"the preserved index is clamped", tk::Axis::vertical, {}, 9, 5, 4},
        {"no items keep the index", tk::Axis::vertical, ScrollAxisDirection::up, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinatorFixture f;
        if (c.lastDirection)
            f.coordinator.setLastDirection(*c.lastDirection);
        // An index is preserved by unregistering a view that had one: the coordinator keeps its
        // lastKnownIndex under the id, and the lookup below uses that same id.
        if (c.preserved) {
            ScrollRegistrationPtr gone = f.registerChild(c.axis);
            gone->lastKnownIndex = *c.preserved;
            f.coordinator.unregister(f.id(3), gone);
        }
        // The 2 is the index passed in for each case, so an expected 2 means that nothing overrode
        // it.
        EXPECT_EQ(f.coordinator.resolveEntryIndex(c.axis, 2, f.id(3), c.itemCount), c.expected);
    }
}

TEST(QuorlScrollCoordinatorTest, DelegatedStepsEnterWalkAndLeaveTheChild)
{
    CoordinatorFixture f;
    // The returned pointers are dropped here and below; the coordinator's own hold keeps both
    // registrations alive.
    f.registerRoot();
    f.registerChild();
    // Item 2 hosts no child, so the step is left to the root.
    EXPECT_EQ(f.coordinator.tryDelegatedNavigation(2, ScrollAxisDirection::down),
              DelegationResult::notDelegated);
    EXPECT_TRUE(f.log.messages().last().endsWith(
        u"→ notDelegated (child=false, delegated=null, jumpToIndex=false)"));

    EXPECT_EQ(f.coordinator.tryDelegatedNavigation(3, ScrollAxisDirection::down),
              DelegationResult::enteredChild);
    EXPECT_TRUE(f.coordinator.insideChild());
    EXPECT_EQ(f.log.messages().last(),
              u"coordinator.tryDelegatedNavigation pIdx=3 dir=AxisDirection.down "
              u"→ enteredChild entryIdx=0 itemCount=5");
    // Entering already used one press to reach index 0; these four presses move through 1 to 4.
    for (int step = 1; step < 5; ++step)
        EXPECT_EQ(f.coordinator.tryDelegatedNavigation(3, ScrollAxisDirection::down),
                  DelegationResult::navigated);
    EXPECT_EQ(f.log.messages().last(),
              u"coordinator.tryDelegatedNavigation pIdx=3 dir=AxisDirection.down "
              u"→ navigated idx=3→4");
    EXPECT_EQ(f.coordinator.tryDelegatedNavigation(3, ScrollAxisDirection::down),
              DelegationResult::exitedChild);
    EXPECT_FALSE(f.coordinator.insideChild());
    EXPECT_TRUE(f.log.messages().last().endsWith(u"→ exitedChild (was at idx=4)"));
    // Entry and each inner step jump once; the exit adds no jump.
    EXPECT_EQ(f.jumps, (std::vector<int>{0, 1, 2, 3, 4}));

    // Coming back up enters at the end.
    EXPECT_EQ(f.coordinator.tryDelegatedNavigation(3, ScrollAxisDirection::up),
              DelegationResult::enteredChild);
    EXPECT_EQ(f.jumps.back(), 4);
}

TEST(QuorlScrollCoordinatorTest, PagesInsideTheChildLeaveItWhenThePageTargetStandsStill)
{
    CoordinatorFixture f;
    f.registerRoot();
    ScrollRegistrationPtr child = f.registerChild();
    // The first page only enters, at index 0 as a down step would; the child's page callback
    // decides from the second call on.
    EXPECT_EQ(f.coordinator.tryDelegatedPageNavigation(3, true), DelegationResult::enteredChild);
    EXPECT_EQ(child->lastKnownIndex, 0);
    EXPECT_EQ(f.coordinator.tryDelegatedPageNavigation(3, true), DelegationResult::navigated);
    EXPECT_EQ(child->lastKnownIndex, 4);
    EXPECT_TRUE(f.log.messages().last().endsWith(u"forward=true → navigated idx=0→4"));
    // The page target is 4 and the child already stands at 4, so the page leaves the child.
    EXPECT_EQ(f.coordinator.tryDelegatedPageNavigation(3, true), DelegationResult::exitedChild);
    EXPECT_FALSE(f.coordinator.insideChild());
    EXPECT_EQ(f.coordinator.tryDelegatedPageNavigation(7, true), DelegationResult::notDelegated);
}

TEST(QuorlScrollCoordinatorTest, TheRootsFocusGoesIntoTheChildAtItsItem)
{
    CoordinatorFixture f;
    f.registerRoot();
    f.registerChild(tk::Axis::vertical, 3);
    EXPECT_FALSE(f.coordinator.notifyParentIndexChanged(3, false)); // held run: nothing
    EXPECT_FALSE(f.coordinator.insideChild());
    EXPECT_TRUE(f.coordinator.notifyParentIndexChanged(3, true));
    EXPECT_TRUE(f.coordinator.insideChild());
    // Item 4 hosts no child, so moving there also ends the stay inside the one at item 3.
    EXPECT_FALSE(f.coordinator.notifyParentIndexChanged(4, true));
    EXPECT_FALSE(f.coordinator.insideChild());

    // The focused child goes (its item scrolled away and back) and is built again: the root's
    // keys go into it again.
    f.coordinator.root()->lastKnownIndex = 3;
    EXPECT_TRUE(f.coordinator.notifyParentIndexChanged(3, true));
    // The inner call registers a new view under the same id and hands its pointer straight to
    // unregister. It is therefore the current registration, and the removal is not skipped as
    // stale.
    f.coordinator.unregister(
        f.id(3), f.coordinator.registerScroll(tk::Axis::vertical, 1, nullptr, f.id(3), 5, 3));
    EXPECT_FALSE(f.coordinator.insideChild());
    // No notification follows: registering at item 3, where the root's lastKnownIndex was set by
    // hand, is enough to be inside the child again.
    f.registerChild();
    EXPECT_TRUE(f.coordinator.insideChild());
}

} // namespace
} // namespace quorl
