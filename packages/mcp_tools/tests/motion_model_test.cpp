// A motion scene judged across time: elements matched from frame to frame, what counts as seen,
// the time texts, the three motion checks, the source locations and the report an agent reads.

#include "mcp_test_support.h"
#include "mcp_tools/vision/motion/motion_checks.h"
#include "mcp_tools/vision/motion/motion_model.h"
#include "mcp_tools/vision/motion/motion_report.h"

#include <QHash>

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

using testing::json;

// Every frame starts with the stage, which fills a 400×300 screen and paints nothing.
const QString kStage = uR"({"i": 0, "n": "Stage", "w": 400, "h": 300})"_qs;

// Wraps node objects, separated by commas and without the array brackets, into full facts and
// parses them. An empty string gives a frame with the stage alone. When parsing fails the test is
// marked failed with the parser's message and an empty screen is returned, so the caller can carry
// on.
ScreenModel motionScreen(const QString& nodes)
{
    // The separating comma is added only when nodes follow; a trailing comma after the stage would
    // be invalid JSON.
    const QString facts = u"{\"v\": 1, \"root\": [400, 300], \"n\": ["_qs + kStage +
                          (nodes.isEmpty() ? QString() : u", "_qs + nodes) + u"]}"_qs;
    Result<ScreenModel> model = ScreenModel::fromWire(json(facts.toUtf8().constData()));
    EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message.toStdString());
    return model ? std::move(*model) : ScreenModel();
}

// Frames at the given moments; `nodesAt(i)` gives the nodes of frame i after the stage.
MotionModel motionFilmAt(const std::vector<double>& seconds,
                         const std::function<QString(int)>& nodesAt)
{
    // Builds one sample per moment, so the number of moments sets the number of frames and
    // `nodesAt` is called once for each, in order.
    std::vector<MotionSample> samples;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        samples.push_back({seconds[i], motionScreen(nodesAt(int(i)))});
    return MotionModel(std::move(samples));
}

// Both ends are included, so `count` moments make `count - 1` steps and `count` must be at least
// 2. For example 0 to 6 in 12 moments steps by 6/11, about 0.55, and equal ends give the same
// moment `count` times.
std::vector<double> evenMoments(double from, double to, int count)
{
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i)
        seconds.push_back(from + i * (to - from) / (count - 1));
    return seconds;
}

// A filled 40×40 square on the stage.
QString motionBox(std::int64_t id, std::int64_t x, const QString& more = {})
{
    // `more` is pasted behind the last field, so it must bring its own leading comma, as in `,
    // "f": "h"`.
    return u"{\"i\": %1, \"n\": \"Box\", \"p\": 0, \"x\": %2, \"y\": 20, \"w\": 40, \"h\": 40, "
           u"\"bg\": \"#FF0000\"%3}"_qs.arg(id)
               .arg(x)
               .arg(more);
}

// Flattens findings into comparable lines: check name, then ` e` and the node's id if there is a
// node, ` @` and the time if there is one, then the message. Severity is left out, so tests that
// care about it look at the finding itself.
QStringList motionLines(const std::vector<MotionFinding>& findings)
{
    QStringList lines;
    for (const MotionFinding& finding : findings)
        lines << finding.check +
                     (finding.node ? u" e"_qs + QString::number(finding.node->id) : QString()) +
                     (finding.at ? u" @"_qs + *finding.at : QString()) + u" "_qs + finding.message;
    return lines;
}

// A reader for which each read fails, so locations in a report show the file's path without a line
// number.
SourceReader noSources()
{
    return [](const QString&) { return std::optional<QString>(); };
}

// ---- The model

TEST(MotionModelTest, TheNthElementOfOneSourceIsMatchedWithTheNthOfEveryFrame)
{
    // The ids differ between the two frames, 1 and 7 for the same row, so matching cannot rest on
    // them. Frame 0 has two rows from one source position and frame 1 has one, which pairs with
    // the first.
    const MotionModel model = motionFilmAt({0, 1}, [](int frame) -> QString {
        const QString row = uR"("n": "Row", "p": 0, "s": ["/p/list.quorl", 10, 20])"_qs;
        if (frame == 0)
            return u"{\"i\": 1, "_qs + row + u"}, {\"i\": 2, "_qs + row +
                   uR"(}, {"i": 3, "n": "Label", "p": 0})"_qs;
        return u"{\"i\": 7, "_qs + row + uR"(}, {"i": 8, "n": "Label", "p": 0},
                 {"i": 9, "n": "Icon", "p": 0, "s": ["/p/list.quorl"]})"_qs;
    });
    QStringList keys;
    for (const MotionTrace& trace : model.traces())
        keys << trace.key;
    // A key is the source path and offset, or `n/` and the name when either is lacking, followed
    // by `#` and the count among equals in that frame. Icon has a path but no offset, so it falls
    // back to its name. Traces stand in the order their keys were first met.
    EXPECT_EQ(keys, QStringList({u"n/Stage#0"_qs, u"/p/list.quorl:10#0"_qs,
                                 u"/p/list.quorl:10#1"_qs, u"n/Label#0"_qs, u"n/Icon#0"_qs}));

    const MotionTrace* firstRow = model.trace(u"/p/list.quorl:10#0"_qs);
    ASSERT_NE(firstRow, nullptr);
    // A trace has one slot per frame, so the index into `nodes` is the frame's index.
    ASSERT_EQ(firstRow->nodes.size(), 2u);
    EXPECT_EQ(firstRow->nodes[0]->id, 1);
    EXPECT_EQ(firstRow->nodes[1]->id, 7);
    const MotionTrace* secondRow = model.trace(u"/p/list.quorl:10#1"_qs);
    ASSERT_NE(secondRow, nullptr);
    // Frame 1 holds a single row, so the second row's trace has frame 0 as its sole presence.
    EXPECT_EQ(secondRow->presentAt(), std::vector<std::size_t>({0}));
    // A key first met in a later frame leaves the earlier slots empty.
    const MotionTrace* icon = model.trace(u"n/Icon#0"_qs);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->nodes[0].has_value());
    EXPECT_EQ(icon->presentAt(), std::vector<std::size_t>({1}));
    ASSERT_NE(icon->first(), nullptr);
    EXPECT_EQ(icon->first()->id, 9);

    EXPECT_EQ(model.from(), 0);
    EXPECT_EQ(model.to(), 1);
    // A model without frames has no first or last moment and gives 0 for both, so the ends can be
    // read without checking for frames first.
    EXPECT_EQ(MotionModel().from(), 0);
    EXPECT_EQ(MotionModel().to(), 0);
    EXPECT_TRUE(MotionModel().traces().empty());
}

TEST(MotionModelTest, AnElementIsSeenOnlyWhenItPaintsInsideWhatItsClipLeavesOfTheScreen)
{
    // Each fragment completes the same node. Edges are exclusive: on the 400 px wide screen a box
    // at x 400 shares nothing with it, while one at 399 leaves a single visible column. The same
    // holds for clips: a clip ending at 30 does not touch a box starting at 30, and one ending at
    // 31 leaves one pixel. An opacity of 1 still counts as seen, 0 does not.
    const struct {
        const char* name;
        const char* node;
        bool visible;
    } cases[] = {
        {"a filled box", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00")", true},
        {"a text without fill", R"("x": 10, "y": 10, "w": 40, "h": 40, "t": "Hi")", true},
        {"no height", R"("x": 10, "y": 10, "w": 40, "bg": "#F00")", false},
        {"hidden", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "f": "h")", false},
        {"offstage", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "f": "o")", false},
        {"unplaced", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "f": "x")", false},
        {"zero width", R"("x": 10, "y": 10, "w": 0, "h": 40, "bg": "#F00")", false},
        {"transparent", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "op": 0)", false},
        {"nearly transparent", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "op": 1)",
         true},
        {"no ink", R"("x": 10, "y": 10, "w": 40, "h": 40)", false},
        {"non-visual", R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "f": "v")", false},
        {"right of the screen", R"("x": 400, "y": 10, "w": 40, "h": 40, "bg": "#F00")", false},
        {"one pixel on the screen", R"("x": 399, "y": 10, "w": 40, "h": 40, "bg": "#F00")", true},
        {"clip off the screen",
         R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "cl": [500, 0, 600, 100])", false},
        {"box outside its clip",
         R"("x": 30, "y": 30, "w": 40, "h": 40, "bg": "#F00", "cl": [0, 0, 30, 30])", false},
        {"box partly inside its clip",
         R"("x": 30, "y": 30, "w": 40, "h": 40, "bg": "#F00", "cl": [0, 0, 31, 31])", true},
        {"a clip of three values is none",
         R"("x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00", "cl": [0, 0, 0])", true},
    };
    for (const auto& c : cases) {
        // A film of one frame is enough here, since visibility is judged per frame from the node
        // and the screen it belongs to.
        const MotionModel model = motionFilmAt({0}, [&c](int) -> QString {
            return u"{\"i\": 1, \"n\": \"Box\", \"p\": 0, "_qs + QString::fromUtf8(c.node) +
                   u"}"_qs;
        });
        const ScreenFactNode* node = model.samples()[0].screen.nodeById(1);
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(model.visibleAt(0, *node), c.visible) << c.name;
    }
}

TEST(MotionModelTest, WithoutASizedFirstNodeTheScreenIsTheRootSize)
{
    // The stage has no width or height, so the root size of 100×100 is the screen. The first box,
    // from 50 to 90, lies on it and the second, starting at 150, lies beyond it; both would count
    // as seen on a 400 px wide screen.
    const QString facts = uR"({"v": 1, "root": [100, 100], "n": [{"i": 0, "n": "Stage"},
        {"i": 1, "n": "Box", "p": 0, "x": 50, "y": 10, "w": 40, "h": 40, "bg": "#F00"},
        {"i": 2, "n": "Box", "p": 0, "x": 150, "y": 10, "w": 40, "h": 40, "bg": "#F00"}]})"_qs;
    std::vector<MotionSample> samples;
    samples.push_back({0, *ScreenModel::fromWire(json(facts.toUtf8().constData()))});
    const MotionModel model(std::move(samples));
    const ScreenModel& screen = model.samples()[0].screen;
    EXPECT_TRUE(model.visibleAt(0, *screen.nodeById(1)));
    EXPECT_FALSE(model.visibleAt(0, *screen.nodeById(2)));
}

TEST(MotionModelTest, TimesAreWholeSecondsOrAtMostTwoDecimals)
{
    // The value is rounded to two decimals and trailing zeros are cut: 1.999 becomes 2.00 and then
    // "2", and 6/11 = 0.5454… becomes "0.55". A small negative that rounds to nothing reads "0",
    // without a minus sign.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0"},       {2.0, "2"},     {0.1, "0.1"}, {1.0 / 3, "0.33"},
        {1.5, "1.5"},   {0.25, "0.25"}, {1.999, "2"}, {6.0 / 11, "0.55"},
        {-0.5, "-0.5"}, {-0.001, "0"},  {90, "90"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSeconds(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    EXPECT_EQ(formatSpan(0, 5.5), u"0s–5.5s");
}

// ---- dead_layer

TEST(MotionChecksTest, AClippedAwayElementIsOneDeadLayerAndItsDeadChildrenNone)
{
    // Panel and Label are both clipped to nothing in all twelve frames, yet one finding is
    // expected: reporting what sits in a dead layer as well would repeat a single cause. The third
    // box is on screen and shows that a visible neighbour changes nothing.
    const MotionModel model = motionFilmAt(evenMoments(0, 5.5, 12), [](int) -> QString {
        return uR"({"i": 1, "n": "Panel", "p": 0, "x": 200, "y": 200, "w": 50, "h": 50,
                    "bg": "#0000FF", "cl": [0, 0, 0, 0]},
                   {"i": 2, "n": "Label", "x": 200, "y": 200, "w": 50, "h": 20, "t": "Hello",
                    "cl": [0, 0, 0, 0]},
                   {"i": 3, "n": "Box", "p": 0, "x": 10, "y": 10, "w": 40, "h": 40,
                    "bg": "#FF0000"})"_qs;
    });
    const std::vector<MotionFinding> findings = motion_checks::deadLayer(model);
    EXPECT_EQ(motionLines(findings),
              QStringList({u"dead_layer e1 Panel is in its window in 12 of 12 frames of 0s–5.5s "
                           u"and visible in none — it is built, and never shown"_qs}));
    ASSERT_EQ(findings.size(), 1u);
    // Checked apart from the text because `motionLines` leaves the severity out.
    EXPECT_EQ(findings[0].severity, DiagnosticSeverity::warning);
}

TEST(MotionChecksTest, ADeadLayerNeedsTwoFramesInItsWindowSomethingToShowAndNoFrameSeen)
{
    const QString hidden = uR"(, "f": "h")"_qs;
    // The conditions are met or broken one at a time. The smallest reported case has two frames in
    // the window and none of them seen; one frame in the window, one frame built, or a single
    // visible frame is enough to stay silent. An element without size or ink, or one flagged
    // non-visual, is not reported either.
    const struct {
        const char* name;
        std::function<QString(int)> box;
        QStringList findings;
    } cases[] = {
        {"hidden in every frame",
         [&](int) -> QString { return motionBox(1, 10, hidden); },
         {u"dead_layer e1 Box is in its window in 12 of 12 frames of 0s–5.5s and visible in "
          u"none — it is built, and never shown"_qs}},
        {"in its window in two frames",
         [&](int frame) -> QString {
             // The letters in `f` are separate flags: `h` alone leaves the box in its window, and
             // the added `w` puts it outside. Frames 0 and 1 are therefore the two counted in "2
             // of 12".
             return motionBox(1, 10, frame < 2 ? u", \"f\": \"h\""_qs : u", \"f\": \"hw\""_qs);
         },
         {u"dead_layer e1 Box is in its window in 2 of 12 frames of 0s–5.5s and visible in "
          u"none — it is built, and never shown"_qs}},
        {"in its window in one frame only",
         [&](int frame) -> QString {
             // One frame fewer than in the case before, which brings it under the minimum of two.
             return motionBox(1, 10, frame == 0 ? u", \"f\": \"h\""_qs : u", \"f\": \"hw\""_qs);
         },
         {}},
        {"out of its window in every frame",
         [&](int) -> QString { return motionBox(1, 10, u", \"f\": \"hw\""_qs); },
         {}},
        {"built in one frame only",
         [&](int frame) -> QString { return frame == 5 ? motionBox(1, 10, hidden) : QString(); },
         {}},
        {"seen once",
         [&](int frame) -> QString { return motionBox(1, 10, frame == 7 ? QString() : hidden); },
         {}},
        {"nothing to show",
         [&](int) -> QString { return uR"({"i": 1, "n": "Box", "p": 0, "f": "h"})"_qs; },
         {}},
        {"non-visual", [&](int) -> QString { return motionBox(1, 10, u", \"f\": \"hv\""_qs); }, {}},
    };
    for (const auto& c : cases) {
        const MotionModel model = motionFilmAt(evenMoments(0, 5.5, 12), c.box);
        EXPECT_EQ(motionLines(motion_checks::deadLayer(model)), c.findings) << c.name;
    }
    // A film without frames gives an empty list.
    EXPECT_TRUE(motion_checks::deadLayer(MotionModel()).empty());
}

TEST(MotionChecksTest, DeadLayersAreSortedByNodeId)
{
    // Node 5 comes before node 2 on the wire, so keeping the order of arrival would fail here.
    const MotionModel model = motionFilmAt({0, 1}, [](int) -> QString {
        return motionBox(5, 10, u", \"f\": \"h\""_qs) + u", "_qs +
               motionBox(2, 100, u", \"f\": \"h\""_qs);
    });
    const std::vector<MotionFinding> findings = motion_checks::deadLayer(model);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].node->id, 2);
    EXPECT_EQ(findings[1].node->id, 5);
}

// ---- dead_air

// A box that moves 10 px a frame, except from frame `first` to frame `last`, where it stands.
std::function<QString(int)> boxHeldBetween(int first, int last)
{
    return [first, last](int frame) -> QString {
        // With `first` 3 and `last` 8, frames 3 to 8 all give 3 and frame 9 gives 9 - 5 = 4. The
        // box picks up where it stood with a normal 10 px step, so the hold is the one irregular
        // thing in the film.
        const int stood = frame < first ? frame : frame <= last ? first : frame - (last - first);
        return motionBox(1, stood * 10);
    };
}

TEST(MotionChecksTest, TwelveIdenticalFramesAreOneStretchOfDeadAir)
{
    // When the whole span stands still the finding says so outright, with 100% and without the
    // sampling remark that shorter holds get.
    const MotionModel model =
        motionFilmAt(evenMoments(0, 6, 12), [](int) -> QString { return motionBox(1, 10); });
    const std::vector<MotionFinding> findings = motion_checks::deadAir(model);
    EXPECT_EQ(motionLines(findings),
              QStringList({u"dead_air @0s–6s Nothing on screen changes between 0s and 6s — 100% "
                           u"of the span checked"_qs}));
    ASSERT_EQ(findings.size(), 1u);
    // A film that stands still is reported as information, where a dead layer is a warning.
    EXPECT_EQ(findings[0].severity, DiagnosticSeverity::info);

    // Two frames are no stretch; a span of no time has none to judge.
    EXPECT_TRUE(motion_checks::deadAir(motionFilmAt({0, 1}, [](int) -> QString {
                    return motionBox(1, 10);
                })).empty());
    EXPECT_TRUE(motion_checks::deadAir(motionFilmAt(evenMoments(2, 2, 12), [](int) -> QString {
                    return motionBox(1, 10);
                })).empty());
}

TEST(MotionChecksTest, AShorterHoldIsNamedOnlyWhenItsEstimatedLengthPassesThreeSeconds)
{
    // One frame every 6/11 s: six standing frames in the middle hold for about 3.27 s, five for
    // about 2.73 s.
    const MotionModel six = motionFilmAt(evenMoments(0, 6, 12), boxHeldBetween(3, 8));
    EXPECT_EQ(motionLines(motion_checks::deadAir(six)),
              QStringList({u"dead_air @1.64s–4.36s 1 hold(s) past 3s with nothing on screen "
                           u"changing: about 3.27s (seen 1.64s–4.36s) — 55% of the span; sampled "
                           u"every 0.55s, so a hold is known to about that much"_qs}));
    // Five frames are seen over four steps, 2.18 s, and with half a step at each end make 2.73 s,
    // which stays under the limit of 3 s.
    const MotionModel five = motionFilmAt(evenMoments(0, 6, 12), boxHeldBetween(3, 7));
    EXPECT_TRUE(motion_checks::deadAir(five).empty());
}

TEST(MotionChecksTest, HoldsAtTheStartAreMeasuredFromTheFirstFrameAndAllLongOnesAreNamed)
{
    // One frame a second over 20 s; the box stands in frames 0–4 and 10–14.
    std::vector<double> seconds;
    // Both ends are included, so 20 seconds at one frame a second take 21 frames.
    for (int i = 0; i <= 20; ++i)
        seconds.push_back(i);
    const MotionModel model = motionFilmAt(seconds, [](int frame) -> QString {
        // Only equality between neighbouring frames matters to this check, so the large move from
        // 100 to 250 at frame 15 does no harm; it just ends the second hold.
        const int x = frame <= 4    ? 0
                      : frame <= 9  ? frame * 10
                      : frame <= 14 ? 100
                                    : frame * 10 + 100;
        return motionBox(1, x);
    });
    // The first hold starts with the film, so half a step is added at its end alone: 4 + 0.5 = 4.5
    // s. The second gets half a step on both sides: 4 + 1 = 5 s. Together that is 9.5 of 20 s, or
    // 47.5%, printed as 48%. Both holds share one finding.
    EXPECT_EQ(
        motionLines(motion_checks::deadAir(model)),
        QStringList({u"dead_air @0s–4s, 10s–14s 2 hold(s) past 3s with nothing on screen "
                     u"changing: about 4.5s (seen 0s–4s), about 5s (seen 10s–14s) — 48% of "
                     u"the span; sampled every 1s, so a hold is known to about that much"_qs}));
}

TEST(MotionChecksTest, AFrameDiffersByWhatIsSeenOfItAndNotByWhatIsHidden)
{
    // Three frames; the first and the last show `outer`, the middle one `middle`.
    const QString text = uR"(, "t": "Hi", "ts": ["#000000", 14, 400])"_qs;
    const QString same = motionBox(1, 10, text);
    // Starts with a comma because it is appended to a node already written.
    const QString hidden = u", "_qs + motionBox(2, 200, u", \"f\": \"h\""_qs);
    const QString dot =
        uR"({"i": 2, "n": "Dot", "p": 0, "x": 300, "y": 20, "w": 4, "h": 4, "bg": "#000"})"_qs;
    // Each case changes one thing in the middle frame. If the change is seen, no two neighbouring
    // frames are equal and nothing stands still; if it is not, all three frames are equal and make
    // one stretch. Hidden elements may move or leave unnoticed, and the order of nodes on the wire
    // is no difference.
    const struct {
        const char* name;
        QString outer;
        QString middle;
        bool holds;
    } cases[] = {
        {"text", same, motionBox(1, 10, uR"(, "t": "Ho", "ts": ["#000000", 14, 400])"_qs), false},
        {"text colour", same, motionBox(1, 10, uR"(, "t": "Hi", "ts": ["#111111", 14, 400])"_qs),
         false},
        {"fill", same, motionBox(1, 10, text + uR"(, "bg": "#00F")"_qs), false},
        {"opacity", same, motionBox(1, 10, text + uR"(, "op": 50)"_qs), false},
        {"sprite frame", same, motionBox(1, 10, text + uR"(, "fr": 3)"_qs), false},
        {"position", same, motionBox(1, 11, text), false},
        {"painted bounds", same, motionBox(1, 10, text + uR"(, "pr": [10, 20, 50, 60])"_qs), false},
        {"nothing", same, same, true},
        {"a hidden element that moves", same + hidden,
         same + u", "_qs + motionBox(2, 250, u", \"f\": \"h\""_qs), true},
        {"a hidden element that leaves", same + hidden, same, true},
        {"the order of the nodes on the wire", same + u", "_qs + dot, dot + u", "_qs + same, true},
    };
    for (const auto& c : cases) {
        const MotionModel model = motionFilmAt(
            {0, 1, 2}, [&c](int frame) -> QString { return frame == 1 ? c.middle : c.outer; });
        // Three equal frames are the shortest film reported here, so one finding means the middle
        // frame was taken as equal to its neighbours.
        EXPECT_EQ(motion_checks::deadAir(model).size(), c.holds ? 1u : 0u) << c.name;
    }
}

// ---- value_jump

TEST(MotionChecksTest, OneStepFarLargerThanTheOthersIsAValueJump)
{
    // A step is reported from 24 px on and from six times the typical step on. Against steps of 5,
    // a step of 30 passes and one of 25 does not. A step of 20 among steps of 3 is more than six
    // times as large but under 24 px. When the element otherwise stands, there is no typical step
    // to compare with, and four frames are too few to have one.
    const struct {
        const char* name;
        std::vector<int> xs;
        std::vector<int> widths;
        QStringList findings;
    } cases[] = {
        {"a 40 px step among 5 px steps",
         {0, 5, 10, 50, 55, 60, 65},
         {},
         {u"value_jump e12 @2s–3s Box moves 40px between 2s–3s while its other steps are about "
          u"5px — a key is missing or lands at the wrong moment"_qs}},
        {"exactly six times the typical step",
         {0, 5, 10, 40, 45, 50, 55},
         {},
         {u"value_jump e12 @2s–3s Box moves 30px between 2s–3s while its other steps are about "
          u"5px — a key is missing or lands at the wrong moment"_qs}},
        {"a change of size counts as a step",
         {0, 5, 10, 15, 20, 25, 30},
         {40, 40, 40, 70, 70, 70, 70},
         {u"value_jump e12 @2s–3s Box moves 50px between 2s–3s while its other steps are about "
          u"5px — a key is missing or lands at the wrong moment"_qs}},
        {"a 25 px step among 5 px steps", {0, 5, 10, 35, 40, 45, 50}, {}, {}},
        {"below 24 px", {0, 3, 6, 26, 29, 32, 35}, {}, {}},
        {"standing, then one step", {0, 0, 0, 40, 40, 40, 40}, {}, {}},
        {"four frames", {0, 5, 45, 50}, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> seconds;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            seconds.push_back(double(i));
        // The id changes with the frame, 10 + frame, so the film only holds together if the box is
        // matched by its key. The finding names the node as it was before the jump: frame 2, hence
        // e12.
        const MotionModel model = motionFilmAt(seconds, [&c](int frame) -> QString {
            // An empty `widths` means a constant 40. In the size case the width grows from 40 to
            // 70 at frame 3, so the centre goes from 30 to 50, and those 20 px together with the
            // 30 px of growth agree with the 50px in the message.
            const int width = c.widths.empty() ? 40 : c.widths[std::size_t(frame)];
            return u"{\"i\": %1, \"n\": \"Box\", \"p\": 0, \"x\": %2, \"y\": 20, \"w\": %3, "
                   u"\"h\": 40, \"bg\": \"#FF0000\"}"_qs.arg(10 + frame)
                       .arg(c.xs[std::size_t(frame)])
                       .arg(width);
        });
        EXPECT_EQ(motionLines(motion_checks::valueJump(model)), c.findings) << c.name;
    }
}

TEST(MotionChecksTest, AnElementMissingOrUnseenInOneFrameIsNeverJudged)
{
    // The same positions as the first case of the previous test, with its 40 px step between
    // frames 2 and 3. The gap lies at frame 5, away from that step, and still silences the whole
    // trace: the element has to be seen in all frames.
    const std::vector<int> xs{0, 5, 10, 50, 55, 60, 65};
    const std::vector<double> seconds{0, 1, 2, 3, 4, 5, 6};
    const MotionModel absent = motionFilmAt(seconds, [&](int frame) -> QString {
        return frame == 5 ? QString() : motionBox(1, xs[std::size_t(frame)]);
    });
    EXPECT_TRUE(motion_checks::valueJump(absent).empty());
    const MotionModel hidden = motionFilmAt(seconds, [&](int frame) -> QString {
        return motionBox(1, xs[std::size_t(frame)], frame == 5 ? u", \"f\": \"h\""_qs : QString());
    });
    EXPECT_TRUE(motion_checks::valueJump(hidden).empty());
}

TEST(MotionChecksTest, TheTableRunsTheThreeChecksInTheirOrder)
{
    // The order counts because the report lists findings in it, so a dead layer comes before a
    // jump even when its element comes later in the source.
    QStringList names;
    for (const MotionCheck& check : motionCheckTable())
        names << check.name;
    EXPECT_EQ(names, QStringList({u"dead_layer"_qs, u"dead_air"_qs, u"value_jump"_qs}));
}

// ---- Source locations

TEST(MotionReportTest, ASourcePositionIsItsPathInTheWorkspaceAndItsLine)
{
    // Counts the reads of each path; the reader holds it by reference, so it must outlive the
    // locator.
    QHash<QString, int> reads;
    const SourceReader reader = [&reads](const QString& path) -> std::optional<QString> {
        ++reads[path];
        if (path == u"/p/quorl/a.quorl")
            return u"one\ntwo\n\nfour"_qs;
        return std::nullopt;
    };
    SourceLocator locator(u"/p"_qs, reader);
    // A null `path` leaves the node without a source path, which is different from an empty one.
    const auto at = [](const char* path, std::optional<std::int64_t> offset) {
        ScreenFactNode node;
        if (path)
            node.sourcePath = QString::fromUtf8(path);
        node.sourceOffset = offset;
        return node;
    };
    const struct {
        ScreenFactNode node;
        std::optional<QString> location;
    } cases[] = {
        {at("/p/quorl/a.quorl", 0), u"quorl/a.quorl:1"_qs},
        {at("/p/quorl/a.quorl", 3), u"quorl/a.quorl:1"_qs},
        {at("/p/quorl/a.quorl", 4), u"quorl/a.quorl:2"_qs},
        {at("/p/quorl/a.quorl", 8), u"quorl/a.quorl:3"_qs},
        {at("/p/quorl/a.quorl", 9), u"quorl/a.quorl:4"_qs},
        {at("/p/quorl/a.quorl", 500), u"quorl/a.quorl:4"_qs},
        {at("/p/quorl/a.quorl", -3), u"quorl/a.quorl:1"_qs},
        {at("/p/quorl/a.quorl", std::nullopt), u"quorl/a.quorl"_qs},
        {at("/elsewhere/b.quorl", 4), u"/elsewhere/b.quorl"_qs},
        {at("/elsewhere/b.quorl", 9), u"/elsewhere/b.quorl"_qs},
        {at(nullptr, 4), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locator.of(c.node), c.location)
            << c.node.sourcePath.value_or(u"-"_qs).toStdString() << " "
            << c.node.sourceOffset.value_or(-1);
    // Each file is read once, a failed read too.
    EXPECT_EQ(reads.value(u"/p/quorl/a.quorl"_qs), 1);
    EXPECT_EQ(reads.value(u"/elsewhere/b.quorl"_qs), 1);
    // The node without a path has nothing to read, so two paths are all the reader was asked for.
    EXPECT_EQ(reads.size(), 2);
}

// ---- The report

TEST(MotionReportTest, NoFramesOrNoProblemsAreSaidInOneLine)
{
    EXPECT_EQ(checkMotion(MotionModel(), noSources(), std::nullopt),
              u"Кадров не снято — превью не отдало ни одного.");
    // Two equal frames are too few for dead air, so a still film this short counts as free of
    // problems.
    EXPECT_EQ(checkMotion(motionFilmAt({0, 1}, [](int) -> QString { return motionBox(1, 10); }),
                          noSources(), std::nullopt),
              u"Проблем не найдено: 0s–1s, 2 кадра.");

    // The word for frames follows Russian counting: a last digit of 1 takes one form, 2 to 4 a
    // second and the rest a third, but numbers ending in 11 to 14 take the third too. So 21 and
    // 101 go with 1, and 22 goes with 3, while 11, 12, 14, 111 and 112 go with 5.
    const struct {
        int frames;
        const char* counted;
    } plurals[] = {{1, "1 кадр"},     {3, "3 кадра"},      {5, "5 кадров"},     {11, "11 кадров"},
                   {12, "12 кадров"}, {14, "14 кадров"},   {21, "21 кадр"},     {22, "22 кадра"},
                   {25, "25 кадров"}, {111, "111 кадров"}, {112, "112 кадров"}, {101, "101 кадр"}};
    for (const auto& c : plurals) {
        // Every frame at one moment: no span, so no stretch of dead air either.
        const MotionModel model = motionFilmAt(std::vector<double>(std::size_t(c.frames), 2.0),
                                               [](int) -> QString { return motionBox(1, 10); });
        EXPECT_EQ(checkMotion(model, noSources(), std::nullopt),
                  u"Проблем не найдено: 2s–2s, "_qs + QString::fromUtf8(c.counted) + u"."_qs);
    }
}

TEST(MotionReportTest, MotionFindingsThenScreenProblemsWithTheirMomentsAndLines)
{
    // Counts reads per path, to show below that many findings and frames still cost one read of a
    // file.
    QHash<QString, int> reads;
    const SourceReader reader = [&reads](const QString& path) -> std::optional<QString> {
        ++reads[path];
        if (path == u"/p/quorl/scene.quorl")
            return u"Stage\n  Text\n  Panel\n"_qs;
        return std::nullopt;
    };
    const MotionModel model = motionFilmAt(evenMoments(0, 5.5, 12), [](int frame) -> QString {
        QString nodes = uR"({"i": 1, "n": "Panel", "p": 0, "x": 200, "y": 200, "w": 50, "h": 50,
                 "bg": "#0000FF", "cl": [0, 0, 0, 0], "s": ["/p/quorl/scene.quorl", 16, 30]},
                {"i": 3, "n": "Text", "p": 0, "x": 10, "y": 100, "w": 100, "h": 20, "t": "null",
                 "s": ["/p/quorl/scene.quorl", 8, 12]})"_qs;
        // Caption exists in frames 0 to 6, which is seven of twelve. The report lists the first
        // four moments and folds the other three into "+3". Its file cannot be read, so its
        // location has no line.
        if (frame < 7)
            nodes += uR"(, {"i": 4, "n": "Caption", "p": 0, "x": 10, "y": 150, "w": 100,
                 "h": 20, "t": "", "s": ["/p/quorl/missing.quorl", 5, 9]})"_qs;
        // Offscreen while it slides in: the frames show it on its way, not a fault.
        nodes += u", "_qs + motionBox(5, frame < 6 ? -100 : 10);
        return nodes;
    });
    EXPECT_EQ(checkMotion(model, reader, u"/p"_qs),
              u"## Motion check — 0s–5.5s, 12 frames\n"
              u"\n"
              u"W dead_layer e1 · Panel is in its window in 12 of 12 frames of 0s–5.5s and "
              u"visible in none — it is built, and never shown · quorl/scene.quorl:3\n"
              u"\n"
              u"### In the frame, at these moments\n"
              u"E empty_text e3 · Text shows the text \"null\" — a binding with no fallback · in "
              u"every frame · quorl/scene.quorl:2\n"
              u"W empty_text e4 · Caption renders an empty string — the binding produced nothing "
              u"· at 0s, 0.5s, 1s, 1.5s +3 (7/12) · quorl/missing.quorl");
    // Panel and Text both point into this file, from different sections of the report, and share
    // the one read.
    EXPECT_EQ(reads.value(u"/p/quorl/scene.quorl"_qs), 1);
    EXPECT_EQ(reads.value(u"/p/quorl/missing.quorl"_qs), 1);
}

TEST(MotionReportTest, SeveralFindingsOfOneProblemInOneFrameCountThatFrameOnce)
{
    // Frame 0 has two rows from one source position with the same problem, frame 1 has none and
    // frame 2 has one under another id. All three become one line, named after the first element
    // met, e1, with a count of frames and not of findings: 2 of 3.
    const MotionModel model = motionFilmAt({0, 1, 2}, [](int frame) -> QString {
        const QString row =
            uR"("n": "Row", "p": 0, "x": 10, "w": 100, "h": 20, "t": "null", "s": ["/p/l.quorl", 4, 9])"_qs;
        if (frame == 0)
            return uR"({"i": 1, "y": 10, )"_qs + row + uR"(}, {"i": 2, "y": 40, )"_qs + row +
                   u"}"_qs;
        if (frame == 2)
            return uR"({"i": 7, "y": 10, )"_qs + row + u"}"_qs;
        return QString();
    });
    // With no workspace the path stays as it came, and with no readable source it has no line.
    EXPECT_EQ(checkMotion(model, noSources(), std::nullopt),
              u"## Motion check — 0s–2s, 3 frames\n"
              u"\n"
              u"### In the frame, at these moments\n"
              u"E empty_text e1 · Row shows the text \"null\" — a binding with no fallback · at "
              u"0s, 2s (2/3) · /p/l.quorl");
}

TEST(MotionReportTest, EachSectionKeepsTwentyLines)
{
    // Two frames are enough for dead layers but too few for dead air and jumps, so the first
    // section holds dead layers alone. The 25 hidden boxes and 22 texts each overrun the limit of
    // twenty by a different amount, 5 and 2, which tells the two remainders apart.
    const MotionModel model = motionFilmAt({0, 1}, [](int) -> QString {
        QStringList nodes;
        for (int i = 0; i < 25; ++i)
            nodes << motionBox(100 + i, 10, u", \"f\": \"h\""_qs);
        // A step of 15 px keeps the 10 px wide texts apart, and the last one, at 315, still lies
        // on the 400 px wide stage.
        for (int i = 0; i < 22; ++i)
            nodes << u"{\"i\": %1, \"n\": \"Text\", \"p\": 0, \"x\": %2, \"y\": 200, \"w\": 10, "
                     u"\"h\": 10, \"t\": \"null\"}"_qs.arg(200 + i)
                         .arg(i * 15);
        return nodes.join(u", "_qs);
    });
    const QStringList lines = checkMotion(model, noSources(), std::nullopt).split(u'\n');
    // In order: the title, a blank line, twenty findings, the remainder, a blank line, the second
    // heading, twenty findings and their remainder. That makes 46 lines, so the indexes below run
    // up to 45.
    ASSERT_EQ(lines.size(), 1 + 1 + 20 + 1 + 1 + 1 + 20 + 1);
    EXPECT_EQ(lines[0], u"## Motion check — 0s–1s, 2 frames");
    EXPECT_TRUE(lines[2].startsWith(u"W dead_layer e100 · Box is in its window in 2 of 2"));
    EXPECT_TRUE(lines[21].startsWith(u"W dead_layer e119 · "));
    EXPECT_EQ(lines[22], u"…and 5 more, same shape.");
    EXPECT_EQ(lines[23], u"");
    EXPECT_EQ(lines[24], u"### In the frame, at these moments");
    EXPECT_EQ(lines[25], u"E empty_text e200 · Text shows the text \"null\" — a binding with no "
                         u"fallback · in every frame");
    EXPECT_TRUE(lines[44].startsWith(u"E empty_text e219 · "));
    EXPECT_EQ(lines[45], u"…and 2 more, same shape.");
}

} // namespace
} // namespace quorl
