// The arena on its own, and the gesture binding's routing and its handling of bad input.

#include "toolkit/gestures/tap.h"

#include "gesture_test_support.h"

#include <cmath>
#include <limits>

namespace tk {
namespace {

// A member that records what the arena told it.
struct Member final : GestureArenaMember {
    explicit Member(QStringList& log, QString name)
        : log(log)
        , name(std::move(name))
    {}
    void acceptGesture(int pointer) override { log << name + u" won " + QString::number(pointer); }
    void rejectGesture(int pointer) override { log << name + u" lost " + QString::number(pointer); }
    // A reference to the fixture's list, so the entries of several members and of the test itself
    // end up in one sequence and their order can be checked.
    QStringList& log;
    QString name;
};

// The members take log from the base class, which is constructed before them.
class Arena : public testing::GestureTest {
public:
    GestureArenaManager& arena() { return gestures.arena(); }
    Member a{log, u"a"_qs};
    Member b{log, u"b"_qs};
};

// Each case plays its steps on pointer 1 and compares the whole log, so an extra, missing or
// misplaced call fails it. Entries thrown away with (void) belong to members that never resolve by
// themselves.
TEST_F(Arena, DecisionsEndInOneWinAndLossesForTheRest)
{
    struct Case {
        const char* name;
        std::function<void(Arena&)> steps;
        QStringList expected;
    };
    const Case cases[] = {
        {"an acceptance while open wins when the arena closes",
         [](Arena& t) {
             const GestureArenaEntry ea = t.arena().add(1, t.a);
             (void)t.arena().add(1, t.b);
             ea.resolve(GestureDisposition::accepted);
             // A marker: as it comes first in the expected log, the acceptance had no effect while
             // the arena was open. On closing, the loser is told before the winner.
             t.log << u"closing"_qs;
             t.arena().close(1);
         },
         {u"closing"_qs, u"b lost 1"_qs, u"a won 1"_qs}},
        {"the last member left wins",
         [](Arena& t) {
             const GestureArenaEntry ea = t.arena().add(1, t.a);
             (void)t.arena().add(1, t.b);
             t.arena().close(1);
             ea.resolve(GestureDisposition::rejected);
             // Flushed before the log is compared, so that a win by default handed out through the
             // clock is counted too.
             t.clock->flush();
         },
         {u"a lost 1"_qs, u"b won 1"_qs}},
        {"the sweep gives the first member the win",
         [](Arena& t) {
             (void)t.arena().add(1, t.a);
             (void)t.arena().add(1, t.b);
             t.arena().close(1);
             // Nobody has resolved, so the order of joining decides. Here the winner is told first
             // and the loser after it, the reverse of a win by acceptance.
             t.arena().sweep(1);
         },
         {u"a won 1"_qs, u"b lost 1"_qs}},
        {"a held arena sweeps on release",
         [](Arena& t) {
             (void)t.arena().add(1, t.a);
             (void)t.arena().add(1, t.b);
             t.arena().close(1);
             t.arena().hold(1);
             // The hold turns this sweep into a pending one: nothing is logged before the marker,
             // and the release then carries the sweep out.
             t.arena().sweep(1);
             t.log << u"held"_qs;
             t.arena().release(1);
         },
         {u"held"_qs, u"a won 1"_qs, u"b lost 1"_qs}},
        {"a cancel makes everyone lose",
         [](Arena& t) {
             (void)t.arena().add(1, t.a);
             (void)t.arena().add(1, t.b);
             t.arena().close(1);
             t.arena().cancel(1);
         },
         {u"a lost 1"_qs, u"b lost 1"_qs}},
        {"a decided arena ignores late resolutions",
         [](Arena& t) {
             const GestureArenaEntry ea = t.arena().add(1, t.a);
             const GestureArenaEntry eb = t.arena().add(1, t.b);
             t.arena().close(1);
             ea.resolve(GestureDisposition::accepted);
             // The acceptance above has already decided the closed arena, so this one and the
             // rejection after it must add nothing to the log.
             eb.resolve(GestureDisposition::accepted);
             ea.resolve(GestureDisposition::rejected);
         },
         {u"b lost 1"_qs, u"a won 1"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.steps(*this);
        EXPECT_EQ(log, c.expected);
        // A decided arena is gone, which also lets the next case use pointer 1 again.
        EXPECT_FALSE(arena().hasArena(1));
    }
}

TEST_F(Arena, AMemberDestroyedMidDecisionIsSkipped)
{
    auto doomed = std::make_unique<Member>(log, u"doomed"_qs);
    (void)arena().add(1, *doomed);
    (void)arena().add(1, a);
    arena().close(1);
    // Destroyed after the close and before the sweep, while it still holds the first place that
    // would have won. The other member does not move up to be the winner; it is told that it lost.
    doomed.reset();
    arena().sweep(1);
    EXPECT_EQ(log, QStringList({u"a lost 1"_qs}))
        << "the destroyed first member is never called; the sweep found no one else to win";
}

TEST_F(Arena, EveryEventGoesAlongThePathDeepestFirstThenToTheRouter)
{
    struct Recorder final : HitTestTarget {
        Recorder(QStringList& log, QString name)
            : log(log)
            , name(std::move(name))
        {}
        void handleEvent(const PointerEvent& e, const HitTestEntry&) override
        {
            log << name + u' ' + pointerEventKindName(e.kind) + u" at " +
                       QString::number(e.localPosition.dx);
        }
        QStringList& log;
        QString name;
    };
    Recorder inner(log, u"inner"_qs), outer(log, u"outer"_qs);
    auto hitTester = [&](Offset) {
        HitTestResult result;
        // Only inner is added under this offset, so a down at x = 150 reaches it at 150 - 100 =
        // 50. The pop comes before outer is added, which therefore sees 150.
        result.pushOffset({100, 0});
        result.add(inner);
        result.popTransform();
        result.add(outer);
        return result.path();
    };
    // The fixture's address is the key under which the route is removed again below. The route
    // logs without a position, after both targets have had the event.
    gestures.router().addGlobalRoute(
        this, [this](const PointerEvent& e) { log << u"router " + pointerEventKindName(e.kind); });
    gestures.handlePointerEvent(event(PointerEventKind::down, 1, {150, 0}), hitTester);
    gestures.handlePointerEvent(event(PointerEventKind::up, 1, {160, 0}), hitTester);
    gestures.router().removeGlobalRoute(this);
    EXPECT_EQ(log, QStringList({u"inner down at 50"_qs, u"outer down at 150"_qs, u"router down"_qs,
                                u"inner up at 60"_qs, u"outer up at 160"_qs, u"router up"_qs}))
        << "the up goes along the down's path with each target's transform";
}

TEST(HitTestPath, EachEntryKeepsTheTransformsPushedAboveIt)
{
    struct Target final : HitTestTarget {
        void handleEvent(const PointerEvent&, const HitTestEntry&) override {}
    };
    Target a, b, c, d, e;
    HitTestResult result;
    result.pushOffset({10, 0});
    result.add(a); // 10 in
    result.pushOffset({0, 5});
    result.pushOffset({99, 99}); // walked past: nothing added under it
    result.popTransform();
    result.add(b); // 10 and 5 in
    result.pushTransform(Matrix4::diagonal3(2, 2, 1));
    result.add(c); // then doubled
    result.popTransform();
    // The first pop takes off the doubling, this one the offset of 5, which leaves only the 10.
    result.popTransform();
    result.add(d); // back to 10 in
    result.popTransform();
    result.popTransform(); // one pop too many changes nothing
    result.add(e);
    // Maps the same global point (20, 20) through the transform stored in entry i, after all
    // pushes and pops are done. An entry that followed the later changes would give a wrong point
    // here.
    const auto at = [&](std::size_t i) { return result.path()[i].transform.transformPoint({20, 20}); };
    EXPECT_EQ(at(0), (Offset{10, 20}));
    EXPECT_EQ(at(1), (Offset{10, 15}));
    // (20 - 10, 20 - 5) = (10, 15), then doubled to (20, 30): the transform pushed last is applied
    // last.
    EXPECT_EQ(at(2), (Offset{20, 30}));
    EXPECT_EQ(at(3), (Offset{10, 20}));
    EXPECT_EQ(at(4), (Offset{20, 20}));
}

TEST_F(Arena, BadInputIsDroppedOrReportedNeverLeavingAStuckArena)
{
    add<TapGestureRecognizer>(TapGestureRecognizer::Callbacks{
        .onTapDown = [this](const TapDownDetails&) { say(u"tap down"_qs); },
        .onTap = [this] { say(u"tap"_qs); },
        .onTapCancel = [this] { say(u"tap cancel"_qs); }});
    const double nan = std::numeric_limits<double>::quiet_NaN();

    up(5, {1, 1});
    move(6, {1, 1});
    send(event(PointerEventKind::cancel, 7, {1, 1}));
    EXPECT_TRUE(log.isEmpty()) << "ups, moves and cancels of pointers that are not down";

    down(1, {nan, 1});
    // An assertion that stops the test, since the next line reads the first issue.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"not a number"));
    EXPECT_FALSE(gestures.isDown(1));

    // A second down for a pointer that is down cancels the first sequence.
    down(2, {1, 1});
    // By now the first down has been reported, so ending its sequence has to give a cancel before
    // the second down is reported.
    wait(150);
    down(2, {3, 3});
    up(2, {3, 3});
    EXPECT_EQ(log, QStringList({u"tap down"_qs, u"tap cancel"_qs, u"tap down"_qs, u"tap"_qs}));
    EXPECT_FALSE(gestures.arena().hasArena(2));

    // A removed device ends its sequence.
    log.clear();
    down(3, {1, 1});
    wait(150);
    // The device goes away without an up. The tap must still be cancelled, and neither the pointer
    // nor its arena may stay behind.
    send(event(PointerEventKind::remove, 3, {1, 1}));
    EXPECT_EQ(log, QStringList({u"tap down"_qs, u"tap cancel"_qs}));
    EXPECT_FALSE(gestures.isDown(3));
    EXPECT_FALSE(gestures.arena().hasArena(3));
}

TEST_F(Arena, AThrowingHandlerIsReportedAndTheArenaStillDecides)
{
    // The tap clears its state before it calls onTap, so the exception cannot leave a
    // half-finished tap behind; the second tap below depends on that.
    add<TapGestureRecognizer>(
        TapGestureRecognizer::Callbacks{.onTap = [] { throw std::runtime_error("boom"); }});
    tap(1, {1, 1});
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"boom"));
    EXPECT_FALSE(gestures.arena().hasArena(1));
    // Emptied so that the count of one below can come only from the second tap.
    issues.clear();
    tap(2, {1, 1});
    EXPECT_EQ(issues.size(), 1u) << "the recogniser still works";
}

TEST_F(Arena, AScrollSignalGoesToTheFirstClaimantOnly)
{
    struct Claimant final : HitTestTarget {
        Claimant(GestureBinding& g, QStringList& log, QString name)
            : gestures(g)
            , log(log)
            , name(std::move(name))
        {}
        void handleEvent(const PointerEvent& e, const HitTestEntry&) override
        {
            // Handling the event only registers a claim. Both targets register, inner first
            // because it comes first in the path, and the resolver then runs a single handler.
            if (e.kind == PointerEventKind::scroll)
                gestures.signalResolver().registerHandler(e, [this](const PointerEvent& s) {
                    log << name + u" scrolled " + QString::number(s.scrollDelta.dy);
                });
        }
        GestureBinding& gestures;
        QStringList& log;
        QString name;
    };
    Claimant inner(gestures, log, u"inner"_qs), outer(gestures, log, u"outer"_qs);
    PointerEvent scroll = event(PointerEventKind::scroll, 0, {5, 5});
    scroll.scrollDelta = {0, 60};
    gestures.handlePointerEvent(scroll, [&](Offset) {
        HitTestResult result;
        result.add(inner);
        result.add(outer);
        return result.path();
    });
    EXPECT_EQ(log, QStringList({u"inner scrolled 60"_qs}));
    // The claim ends with the event, so the next scroll can be claimed afresh.
    EXPECT_FALSE(gestures.signalResolver().isClaimed());
}

} // namespace
} // namespace tk
