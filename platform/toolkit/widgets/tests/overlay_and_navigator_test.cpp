// Overlay entry order and visibility, portals, and the navigator's stack operations, results,
// pop scopes and dialog barriers.

#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/hero.h"
#include "toolkit/widgets/layer_link_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include "async/task.h"

#include <gtest/gtest.h>

namespace tk {
namespace overlay_and_navigator_test {

using quorl::Value;

// The key compares by value, so a key made afresh for a finder matches the one the view was built
// with.
KeyPtr key(const QString& name)
{
    return valueKey(Value(name));
}

// The type and size matter to the tests: shown() looks for SizedBox elements, and the LayerLink
// test counts on a height of 10 for its anchor.
ViewPtr labelled(const QString& name)
{
    return make<SizedBox>({.key = key(name), .width = 10, .height = 10});
}

// The builder keeps its own copy of the name, as it runs long after this call has returned.
OverlayEntryPtr entry(const QString& name, bool opaque = false, bool maintainState = false)
{
    return std::make_shared<OverlayEntry>(
        OverlayEntry::Options{.builder = [name](BuildContext&) { return labelled(name); },
                              .opaque = opaque,
                              .maintainState = maintainState});
}

// Names of the labelled boxes that are built, in paint order (offstage ones in brackets).
QStringList shown(ViewTester& t, const QStringList& names)
{
    QStringList out;
    std::vector<std::pair<Element*, QString>> found;
    // Collects the elements by name first. This pass yields them in the order of the names asked
    // for, so the next one goes through the tree to put them in paint order.
    for (const QString& name : names) {
        for (Element* e : t.findAll(Finder::byKey(key(name))))
            found.emplace_back(e, name);
    }
    // Tree order is paint order here.
    for (Element* e : t.findAll(Finder::byType<SizedBox>())) {
        // Elements are matched by identity. A SizedBox that carries none of the names matches
        // nothing and adds nothing to the result.
        for (const auto& [element, name] : found) {
            if (element != e)
                continue;
            bool offstage = false;
            // Goes all the way to the root, because an Offstage further up hides the box even when
            // a nearer one does not.
            for (Element* up = e; up; up = up->parent()) {
                // The class is compared before the cast, since static_cast does no check of its
                // own.
                if (&up->view().viewClass() == &Offstage::kViewClass)
                    offstage |= static_cast<const Offstage&>(up->view()).props().offstage;
            }
            // A box named a that is built but hidden comes out as [a], so one list tells hidden
            // boxes from those that are not built at all.
            out << (offstage ? u'[' + name + u']' : name);
        }
    }
    return out;
}

// Holds d as well as the three letters of its name. Names that are not built are left out of the
// result, so the tests can share the list.
const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                      QStringLiteral("d")};

TEST(Overlay, EntriesStackInInsertionOrderAndOpaqueOnesHideWhatIsBelow)
{
    ViewTester t;
    auto a = entry(QStringLiteral("a"));
    auto b = entry(QStringLiteral("b"), /*opaque=*/true);
    auto c = entry(QStringLiteral("c"));
    t.pumpView(make<Overlay>({.initialEntries = {a}}));
    OverlayState* overlay = t.state<OverlayState>(Finder::byType<Overlay>());
    ASSERT_TRUE(overlay);
    // c goes in before b, so placing b below c has something to get wrong: a plain append would
    // give a, c, b.
    overlay->insert(c);
    overlay->insert(b, /*below=*/c);
    t.pump();
    // b is opaque: a is not built; c lies above b.
    EXPECT_EQ(shown(t, abc), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    // With the opaque entry gone, a is built again although nothing was done to a itself.
    b->remove();
    t.pump();
    EXPECT_EQ(shown(t, abc), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    auto d = entry(QStringLiteral("d"));
    // The empty second argument leaves the lower bound unset. d lands right above a and under c,
    // not on top of the stack.
    overlay->insert(d, {}, /*above=*/a);
    t.pump();
    EXPECT_EQ(shown(t, abc),
              (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("c")}));
}

TEST(Overlay, EntriesThatMaintainStateStayBuiltOffstage)
{
    ViewTester t;
    // The same cover as in the test before, but a asks to keep its state: it is reported in
    // brackets where it was absent there.
    auto a = entry(QStringLiteral("a"), false, /*maintainState=*/true);
    auto b = entry(QStringLiteral("b"), /*opaque=*/true);
    t.pumpView(make<Overlay>({.initialEntries = {a, b}}));
    EXPECT_EQ(shown(t, abc), (QStringList{QStringLiteral("[a]"), QStringLiteral("b")}));
    // Opacity can change while the entry is in the overlay; after the next frame a loses its
    // brackets.
    b->setOpaque(false);
    t.pump();
    EXPECT_EQ(shown(t, abc), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(Overlay, EntryRebuildsOnRequestAndFillsTheOverlay)
{
    ViewTester t({.size = {300, 200}});
    int builds = 0;
    auto counted =
        std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [&](BuildContext&) {
            ++builds;
            return make<ColoredBox>(
                {.key = key(QStringLiteral("fill")), .color = Color(0xFF00FF00)});
        }});
    t.pumpView(make<Overlay>({.initialEntries = {counted}}));
    EXPECT_EQ(builds, 1);
    // The box is given no size by its builder, so a rect equal to the whole 300 by 200 view shows
    // that the overlay stretches its entry.
    EXPECT_EQ(t.globalRect(Finder::byKey(key(QStringLiteral("fill")))),
              Rect::fromLTRB(0, 0, 300, 200));
    // Marks the entry and leaves the rebuild to the next frame. A count of exactly 2 also shows
    // that one request gives one build.
    counted->markNeedsBuild();
    t.pump();
    EXPECT_EQ(builds, 2);
}

TEST(OverlayPortal, ShowsItsChildInTheOverlayWhileAskedTo)
{
    // The controller outlives the portal, which lets go of it as the tester unmounts it.
    OverlayPortalController controller;
    ViewTester t;
    // The label is copied into the nested builders, while the controller is captured by reference
    // and is the same object the test calls.
    auto page = [&](QString label) {
        return make<Overlay>(
            {.initialEntries = {std::make_shared<OverlayEntry>(
                 OverlayEntry::Options{.builder = [&controller, label](BuildContext&) {
                     return make<Center>(
                         {.child = make<OverlayPortal>(
                              {.controller = &controller,
                               .overlayChildBuilder =
                                   [label](BuildContext&) { return labelled(label); },
                               .child = labelled(QStringLiteral("anchor"))})});
                 }})}});
    };
    t.pumpView(page(QStringLiteral("panel")));
    // The portal is already mounted here, so a panel that does not show is its starting state and
    // not a missing portal.
    EXPECT_FALSE(controller.isShowing());
    controller.show();
    t.pump();
    EXPECT_TRUE(controller.isShowing());
    EXPECT_EQ(t.findAll(Finder::byKey(key(QStringLiteral("panel")))).size(), 1u);
    controller.hide();
    t.pump();
    // findAll also finds offstage elements, so an empty result means the panel has left the tree
    // and is not just hidden.
    EXPECT_TRUE(t.findAll(Finder::byKey(key(QStringLiteral("panel")))).empty());
}

TEST(LayerLink, FollowerTracksItsLeaderThroughATransform)
{
    ViewTester t({.size = {400, 400}});
    const auto link = std::make_shared<LayerLink>();
    const KeyPtr panel = key(QStringLiteral("panel"));
    // The anchor's builder reads both through references, so new values take effect when its entry
    // is next built.
    double scale = 1, dx = 30;
    auto anchorEntry =
        std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [&](BuildContext&) {
            Matrix4 transform = Matrix4::translation(dx, 50);
            // Scaling after the translation leaves the translation as it is: with a scale of 2 and
            // dx of 100 the anchor still starts at (100, 50).
            transform.scale(scale, scale);
            return make<Align>(
                {.alignment = Alignment::topLeft(),
                 .child = make<Transform>(
                     {.transform = transform,
                      .child = make<CompositedTransformTarget>(
                          {.link = link, .child = labelled(QStringLiteral("anchor"))})})});
        }});
    auto panelEntry =
        std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [&](BuildContext&) {
            // The alignment would put the panel at the bottom right, from 380 to 400 both ways. A
            // panel found near the anchor must therefore have been placed by the link.
            return make<Align>(
                {.alignment = Alignment::bottomRight(),
                 .child = make<CompositedTransformFollower>(
                     {.link = link,
                      .offset = {0, 4},
                      .targetAnchor = Alignment::bottomLeft(),
                      .child = make<SizedBox>(
                          {.key = panel,
                           .width = 20,
                           .height = 20,
                           .child = make<ColoredBox>({.color = Color(0xFF00FF00)})})})});
        }});
    t.pumpView(make<Overlay>({.initialEntries = {anchorEntry, panelEntry}}));
    // Below the anchor's bottom-left corner (30, 60), 4 further down.
    EXPECT_EQ(t.globalRect(Finder::byKey(panel)), Rect::fromLTRB(30, 64, 50, 84));
    // The leader moves and doubles in size: the follower goes along, scaled with it, although
    // only the leader's entry was rebuilt.
    scale = 2;
    dx = 100;
    anchorEntry->markNeedsBuild();
    t.pump();
    // The anchor, 10 high and doubled, ends at 50 + 20 = 70. The offset of 4 doubles to 8, giving
    // a top of 78, and the 20 by 20 panel becomes 40 by 40, ending at (140, 118).
    EXPECT_EQ(t.globalRect(Finder::byKey(panel)), Rect::fromLTRB(100, 78, 140, 118));
    EXPECT_TRUE(t.dumpDisplayList().contains(QStringLiteral("ff00ff00")));
    // Pointers find the follower's child where it is painted.
    BoxHitTestResult hits;
    // The point lies inside the painted panel, 100 to 140 across and 78 to 118 down, and far from
    // where the alignment alone would put it.
    t.binding().renderView().hitTest(hits, {120, 100});
    const RenderBox* painted =
        t.renderBox(Finder::descendant(Finder::byKey(panel), Finder::byType<ColoredBox>()));
    bool hitPanel = false;
    // The whole path is searched, as the hit test records more than one target for a point.
    for (const HitTestEntry& entry : hits.path())
        hitPanel |= entry.target == painted;
    EXPECT_TRUE(hitPanel);
}

TEST(LayerLink, AFollowerPaintedBeforeItsLeaderMovesInTheSameFrame)
{
    ViewTester t({.size = {200, 200}});
    const auto link = std::make_shared<LayerLink>();
    double dx = 20;
    // The follower's entry comes first, in a repaint boundary of its own that nothing changes.
    auto panelEntry =
        std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [&](BuildContext&) {
            return make<RepaintBoundary>(
                {.child = make<Align>(
                     {.alignment = Alignment::topLeft(),
                      .child = make<CompositedTransformFollower>(
                          {.link = link,
                           .child = make<SizedBox>(
                               {.width = 20,
                                .height = 20,
                                .child = make<ColoredBox>({.color = Color(0xFF00FF00)})})})})});
        }});
    auto anchorEntry =
        std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [&](BuildContext&) {
            return make<Align>(
                {.alignment = Alignment::topLeft(),
                 .child = make<Transform>(
                     {.transform = Matrix4::translation(dx, 100),
                      .child = make<CompositedTransformTarget>(
                          {.link = link, .child = make<SizedBox>({.width = 20, .height = 20})})})});
        }});
    // The list order is the paint order, so the follower comes before the leader it depends on.
    t.pumpView(make<Overlay>({.initialEntries = {panelEntry, anchorEntry}}));
    t.pump();
    // Takes a new capture at each call, so a result shows the latest frame. At a ratio of 1.0 the
    // image pixels equal the view's coordinates.
    const auto greenAt = [&t](int x, int y) {
        return t.captureImage(1.0).pixelColor(x, y) == QColor(0, 255, 0);
    };
    // The anchor covers 20 to 40 across and 100 to 120 down, and the green box lies over it, so
    // (30, 110) is inside.
    ASSERT_TRUE(greenAt(30, 110));
    // Moves the anchor to 120 to 140 across, so that (130, 110) is inside it and the old point is
    // well outside.
    dx = 120;
    anchorEntry->markNeedsBuild();
    // One frame: the follower is painted where the leader is now, not a frame later.
    t.pump();
    EXPECT_TRUE(greenAt(130, 110));
    // The old place has to be clear as well, or a stale copy of the follower would go unnoticed.
    EXPECT_FALSE(greenAt(30, 110));
}

// Navigator ------------------------------------------------------------------------------------

RoutePtr page(const QString& name, Duration duration = Duration::fromMilliseconds(100))
{
    // The name serves both as the route's setting and as the key of its content, so names() and
    // built() can be asked about the same string.
    return std::make_shared<PageRoute>(PageRoute::Options{
        .builder = [name](BuildContext&, const AnimationPtr&) { return labelled(name); },
        .settings = {.name = name},
        .transitionDuration = duration});
}

// Takes the future by value so that it lives in the coroutine while it is suspended. The two
// pointers are written on resumption, so what they point to must still be alive then. The flag is
// set after the value, so a true flag means the result is in place.
quorl::Task<> awaitInto(RouteFuture future, Value* out, bool* done)
{
    quorl::Task<Value> result = routeResult(std::move(future));
    *out = co_await std::move(result);
    *done = true;
}

// Keeps the tester and a pointer to the navigator's state for the tests. Each test mounts its own
// navigator, with start() or by hand when it needs other routes.
class NavigatorTest : public ::testing::Test {
protected:
    void start()
    {
        t.pumpView(make<Navigator>({.initialRoutes = {page(QStringLiteral("home"))}}));
        navigator = t.state<NavigatorState>(Finder::byType<Navigator>());
        ASSERT_TRUE(navigator);
    }
    // Reads the route stack from the bottom up. It changes as soon as a route is pushed or popped,
    // while the views follow with later frames; use built() for those.
    QStringList names() const
    {
        QStringList out;
        for (const RoutePtr& r : navigator->routes())
            out << r->settings().name;
        return out;
    }
    // Counts offstage pages and pages still playing their exit animation, so it can be true for a
    // route that names() no longer lists.
    bool built(const char* name)
    {
        return !t.findAll(Finder::byKey(key(QString::fromLatin1(name)))).empty();
    }

    ViewTester t;
    // Not owned: the state belongs to the mounted tree, so the pointer is good only as long as the
    // navigator stays mounted.
    NavigatorState* navigator = nullptr;
};

TEST_F(NavigatorTest, PushAndPopHandTheResultToTheAwaitingCode)
{
    start();
    Value result;
    bool done = false;
    // The task is held in a local, so the coroutine stays alive until the result has come.
    auto waiting = awaitInto(navigator->push(page(QStringLiteral("details"))), &result, &done);
    t.pumpAndSettle();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("home"), QStringLiteral("details")}));
    // The opaque page covers home, which stays built offstage.
    EXPECT_TRUE(built("details"));
    navigator->pop(Value(QStringLiteral("saved")));
    // No frame has been pumped since the pop: the stack changes inside the call, while the result
    // and the exit animation take frames.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("home")}));
    t.pump();
    EXPECT_TRUE(done);
    EXPECT_EQ(result, Value(QStringLiteral("saved")));
    // The popped page leaves with its exit animation, then is gone.
    EXPECT_TRUE(built("details"));
    t.pumpAndSettle();
    EXPECT_FALSE(built("details"));
}

TEST_F(NavigatorTest, AResultListenerHearsThePopAndGoesWithARouteThatNeverGivesOne)
{
    start();
    Value heard;
    int calls = 0;
    // The listener captures locals by reference, which is enough here because the pop that calls
    // it happens within this test.
    navigator->push(page(QStringLiteral("details"))).whenCompleted([&](const Value& value) {
        heard = value;
        ++calls;
    });
    t.pumpAndSettle();
    navigator->pop(Value(QStringLiteral("saved")));
    EXPECT_EQ(calls, 0) << "heard after the navigator is done, not inside the pop";
    t.pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, Value(QStringLiteral("saved")));

    // A listener on a route that is still open when everything goes is let go of with it.
    auto kept = std::make_shared<int>(0);
    // Watches the integer without owning it. Once the pointer has moved into the listener, the
    // integer lives exactly as long as the listener does.
    const std::weak_ptr<int> watch = kept;
    navigator->push(page(QStringLiteral("left open")))
        .whenCompleted([kept = std::move(kept)](const Value&) {});
    t.pumpAndSettle();
    // Replacing the root view unmounts the navigator with its route still open, so that route
    // never gets a result.
    t.pumpView(labelled(QStringLiteral("elsewhere")));
    t.pumpAndSettle();
    // The state went away with the tree, so the pointer must not be used after this.
    navigator = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST_F(NavigatorTest, FirstRouteIsNotPoppedAndMaybePopBubbles)
{
    start();
    // The stack holds nothing but home, and a pop that would empty it leaves it as it was.
    navigator->pop();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("home")}));
    // False tells the caller that the request was not used here, so it can be passed on to
    // something further out.
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_FALSE(navigator->canPop());
}

TEST_F(NavigatorTest, ReplaceRemoveAndPopUntil)
{
    start();
    RoutePtr a = page(QStringLiteral("a"));
    RouteFuture aResult = navigator->push(a);
    RouteFuture bResult = navigator->push(page(QStringLiteral("b")));
    t.pumpAndSettle();
    // The value goes to the route being replaced, not to the new one: b's future gets the 7, while
    // c's stays open until c itself leaves.
    RouteFuture cResult = navigator->pushReplacement(page(QStringLiteral("c")), Value(7));
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("home"), QStringLiteral("a"), QStringLiteral("c")}));
    // The result can be read from the future at once, without the frame that a listener has to
    // wait for.
    EXPECT_EQ(bResult.result(), Value(7));
    // Works below the top of the stack: a is exchanged for a2 while c stays above it. The future
    // of a completes too, although a was never popped.
    navigator->replace(a, page(QStringLiteral("a2")));
    EXPECT_TRUE(aResult.isCompleted());
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("home"), QStringLiteral("a2"), QStringLiteral("c")}));
    navigator->push(page(QStringLiteral("d"))).isCompleted();
    // Pops from the top until the test holds. The stack is home, a2, c, d at this point, so d and
    // c go and a2 stays.
    navigator->popUntil([](const Route& r) { return r.settings().name == QStringLiteral("a2"); });
    EXPECT_EQ(names(), (QStringList{QStringLiteral("home"), QStringLiteral("a2")}));
    EXPECT_TRUE(cResult.isCompleted());
    // The popped routes have left the stack but may still be animating out, so their views are
    // checked after settling.
    t.pumpAndSettle();
    EXPECT_FALSE(built("c"));
    EXPECT_FALSE(built("d"));
    EXPECT_TRUE(built("a2"));
}

TEST_F(NavigatorTest, PopScopeBlocksGoingBackAndHearsEveryAttempt)
{
    start();
    bool canPop = false;
    std::vector<bool> attempts;
    auto guardedPage = std::make_shared<PageRoute>(PageRoute::Options{
        .builder =
            [&](BuildContext&, const AnimationPtr&) {
                // The scope receives the flag's value when it is built, so changing the variable
                // alone does not change a scope that is already mounted.
                return make<PopScope>(
                    {.canPop = canPop,
                     .onPopInvoked = [&](bool didPop) { attempts.push_back(didPop); },
                     .child = labelled(QStringLiteral("form"))});
            },
        .settings = {.name = QStringLiteral("form")}});
    auto pushed = navigator->push(guardedPage);
    t.pumpAndSettle();
    // A blocked attempt still returns true, as the scope has used it up, so the return value does
    // not tell whether a route left. The stack size does: it is still 2.
    EXPECT_TRUE(navigator->maybePop());
    EXPECT_EQ(names().size(), 2);
    canPop = true;
    // Rebuilds the page so that its scope picks up the new flag. Without this the second attempt
    // would be blocked like the first.
    guardedPage->overlayEntries().back()->markNeedsBuild();
    t.pump();
    EXPECT_TRUE(navigator->maybePop());
    EXPECT_EQ(names().size(), 1);
    // The scope hears the blocked attempt as false and the successful one as true, in that order.
    EXPECT_EQ(attempts, (std::vector<bool>{false, true}));
}

TEST_F(NavigatorTest, DialogBarrierDimsAndDismissesOnATap)
{
    t.pumpView(make<Navigator>({.initialRoutes = {page(QStringLiteral("home"))}}));
    navigator = t.state<NavigatorState>(Finder::byType<Navigator>());
    // showDialog is given an element inside the navigator, so the home page has to be built before
    // the dialog can be opened.
    Element* home = t.element(Finder::byKey(key(QStringLiteral("home"))));
    ASSERT_TRUE(home);
    RouteFuture result = showDialog(*home, [](BuildContext&) {
        return make<Center>(
            {.child = make<SizedBox>({.key = key(QStringLiteral("dialog")),
                                      .width = 100,
                                      .height = 50,
                                      .child = make<ColoredBox>({.color = Color(0xFFFFFFFF)})})});
    });
    t.pumpAndSettle();
    EXPECT_TRUE(built("dialog"));
    // The dimming is looked for as a colour in the painted output, as the barrier has no key to
    // find it by.
    EXPECT_TRUE(t.dumpDisplayList().contains(QStringLiteral("8a000000")));
    // A tap on the dialog itself does not dismiss; one on the barrier does.
    t.tap(Finder::byKey(key(QStringLiteral("dialog"))));
    t.pump();
    EXPECT_FALSE(result.isCompleted());
    // The dialog is centred and 100 by 50 in an 800 by 600 view, so it covers 350 to 450 across
    // and 275 to 325 down. The point (5, 5) is well clear of it.
    t.tapAt({5, 5});
    t.pumpAndSettle();
    EXPECT_TRUE(result.isCompleted());
    EXPECT_FALSE(built("dialog"));
}

TEST_F(NavigatorTest, EscapeClosesADismissibleDialogOnly)
{
    start();
    Element* home = t.element(Finder::byKey(key(QStringLiteral("home"))));
    ASSERT_TRUE(home);
    auto dialog = [](BuildContext&) { return labelled(QStringLiteral("dialog")); };
    // Keeps Escape from closing the dialog, as the check after the key press shows.
    RouteFuture locked = showDialog(*home, dialog, {.barrierDismissible = false});
    t.pumpAndSettle();
    t.sendKey(LogicalKeyboardKey::escape);
    t.pumpAndSettle();
    EXPECT_FALSE(locked.isCompleted());
    // The route can still be popped from code. The first dialog has to be gone before the second
    // opens, since both use the same key and the last check expects none to be left.
    navigator->pop();
    t.pumpAndSettle();

    RouteFuture open = showDialog(*home, dialog);
    t.pumpAndSettle();
    t.sendKey(LogicalKeyboardKey::escape);
    t.pumpAndSettle();
    EXPECT_TRUE(open.isCompleted());
    EXPECT_FALSE(built("dialog"));
}

TEST_F(NavigatorTest, HeroFliesBetweenThePagesBothWays)
{
    // Mounts its own navigator because the first page needs a hero. The two pages' heroes are
    // paired by their equal tags; the sizes 50 and 150 and the opposite corners make the flight
    // easy to tell apart from both ends.
    t.pumpView(make<Navigator>(
        {.initialRoutes = {std::make_shared<PageRoute>(
             PageRoute::Options{.builder = [](BuildContext&, const AnimationPtr&) {
                 return make<Align>(
                     {.alignment = Alignment::topLeft(),
                      .child =
                          make<Hero>({.tag = QStringLiteral("photo"),
                                      .child = make<SizedBox>({.key = key(QStringLiteral("small")),
                                                               .width = 50,
                                                               .height = 50})})});
             }})}}));
    navigator = t.state<NavigatorState>(Finder::byType<Navigator>());
    auto details = std::make_shared<PageRoute>(PageRoute::Options{
        .builder =
            [](BuildContext&, const AnimationPtr&) {
                return make<Align>(
                    {.alignment = Alignment::bottomRight(),
                     .child =
                         make<Hero>({.tag = QStringLiteral("photo"),
                                     .child = make<SizedBox>({.key = key(QStringLiteral("large")),
                                                              .width = 150,
                                                              .height = 150})})});
            },
        .transitionDuration = Duration::fromMilliseconds(100)});
    const RouteFuture pushed = navigator->push(details);
    t.pump();
    // Half of the 100 ms transition, so the flight is neither at its start nor at its end.
    t.pump(Duration::fromMilliseconds(50));
    // The destination hero, and its child flying in the overlay between the two places.
    const std::vector<Element*> large = t.findAll(Finder::byKey(key(QStringLiteral("large"))));
    ASSERT_EQ(large.size(), 2u);
    std::vector<Rect> rects;
    for (Element* e : large) {
        auto* box = static_cast<RenderBox*>(e->findRenderObject());
        // Works out the rect by hand for each element, because the key matches two of them at this
        // moment.
        rects.push_back(
            box->transformToRoot().transformRect(Rect::fromOffsetAndSize({}, box->size())));
    }
    // The large box is 150 by 150 at the bottom right of an 800 by 600 view, which gives 650 to
    // 800 across and 450 to 600 down.
    const Rect destination = Rect::fromLTRB(650, 450, 800, 600);
    // The two are told apart by place: the one that is not at the destination is in flight. This
    // does not depend on the order findAll returns them in.
    const Rect& flying = rects[0] == destination ? rects[1] : rects[0];
    // The checks are bounds between the two ends and not exact values, so they hold whatever curve
    // the flight follows.
    EXPECT_GT(flying.left, 0);
    EXPECT_LT(flying.left, 650);
    EXPECT_GT(flying.width(), 50);
    EXPECT_LT(flying.width(), 150);
    t.pumpAndSettle();
    // Once settled, the flying copy is gone and the page's own hero is left in its place.
    EXPECT_EQ(t.findAll(Finder::byKey(key(QStringLiteral("large")))).size(), 1u);
    EXPECT_EQ(t.globalRect(Finder::byKey(key(QStringLiteral("large")))), destination);

    // Back: the small page's hero flies home with the pop.
    navigator->pop();
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    // The flight carries the destination hero's child, and going back the destination is the small
    // one. It is therefore the small key that is found twice now.
    EXPECT_EQ(t.findAll(Finder::byKey(key(QStringLiteral("small")))).size(), 2u);
    t.pumpAndSettle();
    EXPECT_EQ(t.findAll(Finder::byKey(key(QStringLiteral("small")))).size(), 1u);
    // The popped page is gone along with its hero, so nothing large is left in the page or in the
    // overlay.
    EXPECT_TRUE(t.findAll(Finder::byKey(key(QStringLiteral("large")))).empty());
}

} // namespace overlay_and_navigator_test
} // namespace tk
