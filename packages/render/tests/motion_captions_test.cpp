// Captions over a motion scene: the caption timeline as pure functions (windows from cues, the
// hand-over kinds, the frames at one time), and the *Captions component painted through the page
// pipeline: its default look in portrait and landscape, speaker colours, shadows, spoken
// colouring, the film time through layers, the fade mask, and what it keeps between paints.

#include "element_test_support.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/motion/caption_timeline.h"
#include "render/motion/captions_component.h"
#include "render/motion/component_tree.h"
#include "render/motion/scene_walks.h"

#include "base/value_map.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/widgets/binding.h"

#include <QGlyphRun>
#include <QRawFont>

#include <cmath>
#include <map>

namespace quorl::testing {
namespace motion_captions_test {

// ---- The timeline

CaptionCue cueOf(int index, double start, double end, std::optional<double> show = {},
                 std::optional<double> hide = {})
{
    // An empty show or hide leaves that edge for captionWindows() to derive from the cue's start
    // or end; a given one is taken as it stands.
    return CaptionCue{
        .index = index, .start = start, .end = end, .text = u"cue"_qs, .show = show, .hide = hide};
}

// Round numbers for the table: minGap 0.1 instead of two frames.
CaptionTiming timingOf(std::vector<double> cuts = {})
{
    // The lead-in, lead-out and minimum duration keep the defaults of CaptionTiming. The table
    // below relies on 0.2, 0.5 and 0.8 seconds for them.
    return CaptionTiming{.minGap = 0.1, .cuts = std::move(cuts)};
}

// The index is that of the cue in the input list, not of the window in the result, which is how
// the table can check the ordering.
struct ExpectedWindow {
    int index;
    double show;
    double hide;
};

struct WindowCase {
    const char* name;
    std::vector<CaptionCue> cues;
    CaptionTiming timing;
    std::vector<ExpectedWindow> windows;
};

TEST(CaptionTimelineTest, WindowsWidenCuesByLeadsGapsMinimumsAndCuts)
{
    // With the default lead-out the short cue would end at 1.1 + 0.5 = 1.6, the same as its
    // minimum of 0.8 + 0.8. A lead-out of 0.3 gives 1.4, so that only the minimum can explain 1.6.
    CaptionTiming shortLeadOut = timingOf();
    shortLeadOut.leadOut = 0.3;
    CaptionTiming longLeadOut = timingOf();
    longLeadOut.leadOut = 1.0;
    // A window opens a lead-in before its start and closes a lead-out after its end, both limited
    // by neighbours and cuts. In the bridged case the second cue shows at 2.5 - 0.2 = 2.3, so the
    // first hides at 2.3 - 0.1 = 2.2. When the next cue starts at 2.05, it waits until 2.0 + 0.1 =
    // 2.1, and the first still keeps its full words until 2.0. A neighbour never moves a hide to
    // before the cue's own end.
    const WindowCase cases[] = {
        {"no cues", {}, timingOf(), {}},
        {"a lone cue: lead-in and lead-out", {cueOf(0, 1, 2)}, timingOf(), {{0, 0.8, 2.5}}},
        {"never before the film starts", {cueOf(0, 0.1, 1)}, timingOf(), {{0, 0, 1.5}}},
        {"a 0.3 s pause is bridged until minGap before the next",
         {cueOf(0, 1, 2), cueOf(1, 2.5, 3)},
         timingOf(),
         {{0, 0.8, 2.2}, {1, 2.3, 3.5}}},
        {"a 0.8 s pause is not bridged",
         {cueOf(0, 1, 2), cueOf(1, 3, 4)},
         timingOf(),
         {{0, 0.8, 2.5}, {1, 2.8, 4.5}}},
        {"the lead-out stops minGap before the next shows",
         {cueOf(0, 1, 2), cueOf(1, 3, 4)},
         longLeadOut,
         {{0, 0.8, 2.7}, {1, 2.8, 5.0}}},
        {"the next comes up minGap after the end",
         {cueOf(0, 1, 2), cueOf(1, 2.05, 3)},
         timingOf(),
         {{0, 0.8, 2.0}, {1, 2.1, 3.5}}},
        {"a short cue lasts the minimum duration",
         {cueOf(0, 1, 1.1)},
         shortLeadOut,
         {{0, 0.8, 1.6}}},
        {"a cut in the lead-in: up at the cut", {cueOf(0, 2, 3)}, timingOf({1.9}), {{0, 1.9, 3.5}}},
        {"a cut at the start counts", {cueOf(0, 2, 3)}, timingOf({2.0}), {{0, 2.0, 3.5}}},
        {"the last of the cuts in the lead-in wins",
         {cueOf(0, 2, 3)},
         timingOf({1.95, 1.85}),
         {{0, 1.95, 3.5}}},
        {"a cut before the lead-in does nothing",
         {cueOf(0, 2, 3)},
         timingOf({1.5}),
         {{0, 1.8, 3.5}}},
        {"a cut at the end ends the window", {cueOf(0, 2, 3)}, timingOf({3.0}), {{0, 1.8, 3.0}}},
        {"a cut in the lead-out ends the window",
         {cueOf(0, 2, 3)},
         timingOf({3.2}),
         {{0, 1.8, 3.2}}},
        {"a cut before the end does not shorten it",
         {cueOf(0, 2, 3)},
         timingOf({2.9}),
         {{0, 1.8, 3.5}}},
        {"the first cut after the end wins",
         {cueOf(0, 2, 3)},
         timingOf({3.4, 3.1}),
         {{0, 1.8, 3.1}}},
        {"a window lasts to its end though the next shows earlier",
         {cueOf(0, 1, 3), cueOf(1, 2, 4, 2.0)},
         timingOf(),
         {{0, 0.8, 3.0}, {1, 2.0, 4.5}}},
        {"explicit show and hide are kept as they are",
         {cueOf(0, 1, 2, 1.5, 1.6)},
         timingOf({1.55}),
         {{0, 1.5, 1.6}}},
        {"windows come in start order, equal starts in list order",
         {cueOf(0, 5, 6), cueOf(1, 1, 2), cueOf(2, 1, 1.5, 0.5, 4)},
         timingOf(),
         {{1, 0.8, 2.0}, {2, 0.5, 4.0}, {0, 4.8, 6.5}}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CaptionWindow> windows = captionWindows(c.cues, c.timing);
        // The loop indexes both lists by the same position, so a differing size has to end the
        // test here.
        ASSERT_EQ(windows.size(), c.windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(windows[i].cue.index, c.windows[i].index) << "window " << i;
            // The edges are sums and differences of decimal fractions such as 2.3 - 0.1, which
            // doubles do not hold exactly, hence a tolerance.
            EXPECT_NEAR(windows[i].show, c.windows[i].show, 1e-9) << "window " << i;
            EXPECT_NEAR(windows[i].hide, c.windows[i].hide, 1e-9) << "window " << i;
        }
    }
}

CaptionMotion motionAt(long x, long y, bool anchorBottom = true)
{
    // The three distances differ so that a mix-up between entrance, exit and push shows in the
    // expected offsets. What is not set keeps its default, and the tests below count on 0.2 s for
    // entrance and exit, 0.4 s for a join, and an automatic join.
    return CaptionMotion{.rise = 10,
                         .lift = 6,
                         .push = 30,
                         .placement = {x, y, anchorBottom},
                         .anchorBottom = anchorBottom};
}

struct JoinCase {
    const char* name;
    QString join;
    // The room after the earlier words and before the later words.
    double roomAfter;
    double roomBefore;
    // Whether both captions have equal placements; it decides between rollup and fade once there
    // is too little room for a separate exit and entrance.
    bool samePlace;
    QString earlierExit = u"lift"_qs;
    CaptionJoinKind kind;
};

TEST(CaptionTimelineTest, TheLaterCaptionOrTheRoomBetweenThemChoosesTheHandOver)
{
    // A named join wins whatever the room. Otherwise the exit needs 0.2 s after the earlier words
    // and the entrance 0.2 s before the later words, within a small tolerance. If either is short,
    // one place gives a rollup and two places give a fade. An unknown name such as "whatever" is
    // handled like "auto".
    const JoinCase cases[] = {
        {"a named rollup", u"rollup"_qs, 1, 1, false, u"lift"_qs, CaptionJoinKind::rollup},
        {"a named push", u"push"_qs, 1, 1, true, u"lift"_qs, CaptionJoinKind::push},
        {"a named fade", u"fade"_qs, 0, 0, true, u"lift"_qs, CaptionJoinKind::fade},
        {"a named cut", u"cut"_qs, 0, 0, true, u"lift"_qs, CaptionJoinKind::cut},
        {"room for exit and entrance", u"auto"_qs, 0.2, 0.2, true, u"lift"_qs,
         CaptionJoinKind::separate},
        {"room within a rounding error", u"auto"_qs, 0.2 - 1e-12, 0.2 - 1e-12, true, u"lift"_qs,
         CaptionJoinKind::separate},
        {"no room, same place", u"auto"_qs, 0.1, 0.2, true, u"lift"_qs, CaptionJoinKind::rollup},
        {"no room, another place", u"auto"_qs, 0.2, 0.1, false, u"lift"_qs, CaptionJoinKind::fade},
        {"an exit of none needs no room", u"whatever"_qs, 0, 0.2, false, u"none"_qs,
         CaptionJoinKind::separate},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The room lies inside each window, between its words and its edge, and is not the gap
        // between the two windows. With 0.2 and 0.1 the earlier cue ends at 2 and hides at 2.2,
        // while the later one shows at 2.9 and starts at 3.
        const CaptionWindow earlier{cueOf(0, 1, 2), 0.8, 2 + c.roomAfter};
        const CaptionWindow later{cueOf(1, 3, 4), 3 - c.roomBefore, 4.5};
        CaptionMotion first = motionAt(100, 200);
        first.exit = c.earlierExit;
        // Only y differs between the places, which is enough for the placements to count as
        // different.
        CaptionMotion second = motionAt(100, c.samePlace ? 200 : 50);
        second.join = c.join;
        const CaptionJoinKind kind = captionJoin(earlier, later, first, second);
        // The kinds are compared by their texts so that a failure prints names instead of enum
        // numbers.
        EXPECT_EQ(captionJoinKindText(kind), captionJoinKindText(c.kind));
    }
}

// Cubic ease in and out, written out here so that the expected values do not come from the code
// under test. It gives 0.108 at 0.3, 0.5 at the middle and 0.892 at 0.7.
double easedInOut(double p)
{
    return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
}

// Cubic ease out, used for single entrances and exits. Half the time already gives 1 - 0.5 cubed =
// 0.875 of the way.
double easedOut(double p)
{
    return 1 - std::pow(1 - p, 3);
}

struct FrameCase {
    const char* name;
    double t;
    // None: no frame.
    std::optional<double> opacity;
    // Offset from the resting place, positive downwards. The defaults of 0 and 1 describe a
    // caption at rest, so cases without movement can leave both out.
    double dy = 0;
    double scale = 1;
};

// Captions at known heights, each with its own motion.
class CaptionFramesTest : public ::testing::Test {
protected:
    // A failed assertion leaves this helper and skips the remaining cases of the call, but the
    // test that called it goes on.
    void expectFrames(int index, std::initializer_list<FrameCase> cases) const
    {
        for (const FrameCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<CaptionFrame> frame = frameOf(index, c.t);
            ASSERT_EQ(frame.has_value(), c.opacity.has_value());
            // Presence was compared just before, so no frame here means that none was expected.
            if (!frame)
                continue;
            EXPECT_NEAR(frame->opacity, *c.opacity, 1e-9);
            EXPECT_NEAR(frame->dy, c.dy, 1e-9);
            EXPECT_NEAR(frame->scale, c.scale, 1e-9);
        }
    }
    // Asks for the frames of all windows, because a hand-over depends on the neighbouring caption,
    // and picks out the one for this cue. The lookups use at(), which throws for an unknown cue,
    // so each cue in the windows needs a height and a motion before the call.
    std::optional<CaptionFrame> frameOf(int index, double t) const
    {
        const std::vector<CaptionFrame> frames = captionFrames(
            windows, [this](int cue) { return heights.at(cue); },
            [this](int cue) -> const CaptionMotion& { return motions.at(cue); }, t, lineGap);
        for (const CaptionFrame& frame : frames)
            if (frame.cueIndex == index)
                return frame;
        return std::nullopt;
    }

    std::vector<CaptionWindow> windows;
    // The heights differ so that a rollup shows whose line it moved by: 80 + 10 for the new line,
    // 50 + 10 for the old one.
    std::map<int, double> heights{{0, 50}, {1, 80}};
    std::map<int, CaptionMotion> motions;
    double lineGap = 10;
};

TEST_F(CaptionFramesTest, ALoneCaptionRisesInHoldsAndLiftsOut)
{
    // The entrance fills the 0.2 s from the show to the start of the words, and the exit the last
    // 0.2 s before the hide. At 0.9 the opacity is 0.875 and the caption is 1.25 too low; at 2.4
    // the opacity is 0.125 and it has risen by 5.25.
    windows = {{cueOf(0, 1, 2), 0.8, 2.5}};
    motions[0] = motionAt(0, 0);
    expectFrames(0, {
                        {"before the show", 0.79, std::nullopt},
                        {"at the show: below, invisible", 0.8, 0.0, 10},
                        {"half way in", 0.9, easedOut(0.5), 10 * (1 - easedOut(0.5))},
                        {"in place at the start", 1.0, 1.0},
                        {"holding", 2.2, 1.0},
                        {"half way out", 2.4, 1 - easedOut(0.5), -6 * easedOut(0.5)},
                        {"out at the hide, still emitted", 2.5, 0.0, -6},
                        {"gone after the hide", 2.51, std::nullopt},
                    });

    // A pop keeps its place and grows from 0.85 to full size instead of rising. Half way through,
    // the scale is 0.85 + 0.15 * 0.875 = 0.98125.
    motions[0].enter = u"pop"_qs;
    expectFrames(0, {{"a pop grows", 0.9, easedOut(0.5), 0, 0.85 + 0.15 * easedOut(0.5)}});
    motions[0].enterDuration = 0;
    expectFrames(0, {{"an entrance of no time is in at once", 0.8, 1.0}});
    // A fresh motion undoes the pop and the zero duration, so that the missing entrance below can
    // only come from the late show.
    motions[0] = motionAt(0, 0);
    windows = {{cueOf(0, 1, 2), 1.5, 2.5}};
    expectFrames(0, {{"shown after its start: no entrance", 1.5, 1.0}});
}

TEST_F(CaptionFramesTest, ARollupMovesBothLinesByTheNewLineAndEndsWithTheJoin)
{
    // No room before the second cue's words: the automatic join at one place rolls up.
    windows = {{cueOf(0, 1, 2), 0.8, 2.0}, {cueOf(1, 2, 3), 2.0, 3.5}};
    motions[0] = motionAt(100, 400);
    motions[1] = motionAt(100, 400);
    const double line = 80 + lineGap; // the new line's height: the lines stand on their bottom
    // The join runs for 0.4 s from the later show, so 2.12 is 30 % of it. The opacity is complete
    // by then, while the line still has 90 * (1 - 0.108) = 80.28 to climb.
    expectFrames(1, {
                        {"the new line starts one line below", 2.0, 0.0, line},
                        {"opaque after 30 % of the join", 2.12, 1.0, line * (1 - easedInOut(0.3))},
                        {"in place at the end of the join", 2.4, 1.0, 0},
                    });
    // The old line's window ends at 2.0, yet its frames go on until 2.4 because the join carries
    // it out. It fades within the first 70 % of the join but moves for the whole of it, so that
    // both lines travel together.
    expectFrames(0, {
                        {"the old line holds until the new one shows", 1.99, 1.0, 0},
                        {"half way up", 2.2, 1 - easedInOut(0.5 / 0.7), -line * 0.5},
                        {"gone after 70 % of the join", 2.28, 0.0, -line * easedInOut(0.7)},
                        {"emitted until the join ends", 2.4, 0.0, -line},
                        {"not after", 2.41, std::nullopt},
                    });

    // Lines hanging from their top move by the old line's height.
    motions[0] = motionAt(100, 400, false);
    motions[1] = motionAt(100, 400, false);
    expectFrames(1, {{"hanging lines", 2.0, 0.0, 50 + lineGap}});
}

TEST_F(CaptionFramesTest, PushFadeAndCutHandOversAreTimedByTheLaterJoin)
{
    windows = {{cueOf(0, 1, 2), 0.8, 2.0}, {cueOf(1, 2, 3), 2.0, 3.5}};
    motions[0] = motionAt(100, 400);
    motions[1] = motionAt(100, 400);
    // Only the later motion gets the longer join. At 2.4 a join of 0.8 s is half done and k is
    // 0.5, whereas the earlier caption's 0.4 s would already have finished.
    motions[1].joinDuration = 0.8;
    const double k = easedInOut(0.5);

    motions[1].join = u"push"_qs;
    // At the middle of the push the new line is 30 * 0.5 = 15 below its place and the old one 15
    // above, both at half opacity.
    expectFrames(1, {{"push: the new line", 2.4, k, 30 * (1 - k)}});
    expectFrames(0, {{"push: the old line", 2.4, 1 - k, -30 * k}});

    motions[1].join = u"fade"_qs;
    // A fade moves neither line, so both offsets stay at their default of 0.
    expectFrames(1, {{"fade: the new line", 2.4, k}});
    expectFrames(0, {{"fade: the old line", 2.4, 1 - k}, {"to the end of the join", 2.8, 0.0}});

    // A cut has no join time: the old line is not carried beyond its hide at 2.0 as it is in the
    // other hand-overs.
    motions[1].join = u"cut"_qs;
    expectFrames(1, {{"cut: in at once", 2.0, 1.0}});
    expectFrames(0, {{"cut: the old one ends at its hide", 2.01, std::nullopt}});
}

// ---- The component

class MotionCaptionsTest : public ElementsTest {
protected:
    // Looks the tree up again at each call, so a test that shows several pages in turn gets the
    // tree of the current one.
    QuorlComponent& tree() const
    {
        auto* box = dynamic_cast<QuorlComponentRenderBox*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
        EXPECT_TRUE(box && box->tree()) << "no component tree is shown";
        return *box->tree();
    }
    QuorlCaptions& captions() const
    {
        QuorlCaptions* found = find(tree());
        EXPECT_TRUE(found) << "no *Captions in the tree";
        return *found;
    }
    // Searches depth first, a node before its children, and returns the first match or null. The
    // caller gets a plain pointer into the tree and does not own it.
    static QuorlCaptions* find(QuorlComponent& node)
    {
        if (auto* found = dynamic_cast<QuorlCaptions*>(&node))
            return found;
        for (const QuorlComponentRef& child : node.children())
            if (QuorlCaptions* found = find(*child))
                return found;
        return nullptr;
    }
    // What the shown tree paints now.
    std::vector<tk::DisplayOp> paintedOps() const
    {
        // Paints the component tree by itself onto a recording canvas at the size it was last laid
        // out to, so a page has to be shown first. Checks can then look at single drawing
        // operations, without those of the widgets around the tree.
        QuorlComponent& shown = tree();
        tk::Canvas canvas;
        paintQuorlComponent(canvas, shown, {}, shown.laidSize);
        return canvas.finish()->ops();
    }
    // Returns copies in paint order, so a caller may pass a temporary list and keep the result.
    template <class Op> std::vector<Op> opsOf(const std::vector<tk::DisplayOp>& ops) const
    {
        std::vector<Op> found;
        for (const tk::DisplayOp& op : ops)
            if (const auto* each = std::get_if<Op>(&op))
                found.push_back(*each);
        return found;
    }
    // The colours of the glyph runs that are no shadow, in paint order.
    std::vector<std::uint32_t> textColours(const std::vector<tk::DisplayOp>& ops) const
    {
        // A shadow is told from text by its blur alone, so a shadow without blur would be counted
        // as text here.
        std::vector<std::uint32_t> colours;
        for (const tk::DrawGlyphRunOp& glyphs : opsOf<tk::DrawGlyphRunOp>(ops))
            if (glyphs.blurSigma == 0)
                colours.push_back(glyphs.color.value());
        return colours;
    }
    void set(const QString& name, Value value)
    {
        // The name has to be a variable declared by the page on show. Setting the value notifies
        // the listeners, and the pump then runs a frame so that the change has been painted when
        // this returns.
        quorlVariableOf(root->params().value(Value(name)))->setValue(std::move(value));
        tester.pump();
    }
};

Value cueRecord(double start, double end, const QString& text)
{
    Value record = Value::map();
    record.toMap()->insert(Value(u"start"_qs), Value(start));
    record.toMap()->insert(Value(u"end"_qs), Value(end));
    record.toMap()->insert(Value(u"text"_qs), Value(text));
    return record;
}

struct DefaultLookCase {
    const char* name;
    // The width and height of the page. Which of the two is larger selects the portrait or the
    // landscape look.
    tk::Size box;
    double fontSize;
    double wrapWidth;
    // The edge of the text block on the caption line: its top in portrait, its bottom in
    // landscape.
    double edge;
    // True if the top of the block sits on the edge and further lines grow downwards, false if the
    // bottom does and they grow upwards.
    bool hangs;
};

// Wraps in portrait and in landscape.
const QString kLongLine = u"A caption line with words enough that it has to wrap onto a second "
                          "line in either box, and then a few more words to be sure of it"_qs;

TEST_F(MotionCaptionsTest, TheDefaultLookFollowsTheShapeOfTheBox)
{
    // In portrait this makes a font of 61.44, a wrap width of 939.6 and a top at 1382.4. In
    // landscape it makes 59.4, 1536 and a bottom at 972.
    const DefaultLookCase cases[] = {
        {"portrait: hangs from 72 %", {1080, 1920}, 1920 * 0.032, 1080 * 0.87, 1920 * 0.72, true},
        {"landscape: stands on 90 %", {1920, 1080}, 1080 * 0.055, 1920 * 0.8, 1080 * 0.9, false},
    };
    for (const DefaultLookCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Half way through a fade-in: the caption is drawn in a layer over its ink.
        show(u"*Stack\n  *Captions cues:[[start: 1, end: 2, text: '"_qs + kLongLine +
                 u"']] now:0.9 enter:'fade'"_qs,
             c.box);
        const std::vector<tk::DisplayOp> ops = paintedOps();
        const std::vector<tk::SaveLayerOp> layers = opsOf<tk::SaveLayerOp>(ops);
        // The fade-in is what makes the layer: the cue starts at 1 and shows from 0.8, so 0.9 is
        // the middle of the entrance. The bounds of the layer give the measurements that follow.
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_TRUE(layers[0].bounds);
        const tk::Rect ink = *layers[0].bounds;
        // The default outline (0.16 of the font size) and shadow (blur 0.13, 0.065 down).
        const double margin =
            0.16 * c.fontSize / 2 + 2 * 0.13 * c.fontSize + 0.065 * c.fontSize + 2;
        EXPECT_LE(ink.width() - 2 * margin, c.wrapWidth) << "wraps at the width";
        // The widest line has to use more than four fifths of the width, which a block wrapped at
        // a much smaller width would not.
        EXPECT_GT(ink.width() - 2 * margin, c.wrapWidth * 0.8) << "and not before";
        EXPECT_GT(ink.height() - 2 * margin, 2 * c.fontSize) << "on more than one line";
        EXPECT_NEAR(ink.center().dx, c.box.width / 2, 1e-6) << "centred";
        EXPECT_NEAR(c.hangs ? ink.top + margin : ink.bottom - margin, c.edge, 1e-6);
        EXPECT_NEAR(layers[0].paint.color.opacity(), easedOut(0.5), 0.01);

        const std::vector<tk::DrawGlyphRunOp> glyphs = opsOf<tk::DrawGlyphRunOp>(ops);
        ASSERT_FALSE(glyphs.empty());
        // The last run is the text itself, since shadows are painted underneath and so come
        // earlier.
        EXPECT_NEAR(glyphs.back().run.rawFont().pixelSize(), c.fontSize, 0.5);
    }
}

struct SpeakerCase {
    const char* name;
    QStringList speakers; // "" for a cue without one
    // Markup placed below *Captions, indented as if that element stood at the left margin.
    QString blocks;
    std::vector<std::uint32_t> colours;
};

TEST_F(MotionCaptionsTest, SpeakersTakePaletteColoursInTheOrderTheyFirstSpeak)
{
    // The palette is used once two different speakers occur, and a cue without a speaker stays
    // white. B speaks first in the third case and so takes the first colour. There are six
    // colours, so the seventh speaker gets the first again. Blocks of one speaker are not merged:
    // the second block for A sets no colour, so the green of the first is lost and the palette
    // colour returns.
    const SpeakerCase cases[] = {
        {"no speakers: white", {u""_qs, u""_qs}, {}, {0xFFFFFFFF, 0xFFFFFFFF}},
        {"one speaker: white", {u"A"_qs, u"A"_qs}, {}, {0xFFFFFFFF, 0xFFFFFFFF}},
        {"two speakers",
         {u"B"_qs, u"A"_qs, u""_qs, u"B"_qs},
         {},
         {0xFFFFD166, 0xFF7FDBFF, 0xFFFFFFFF, 0xFFFFD166}},
        {"the seventh speaker wraps round",
         {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"F"_qs, u"G"_qs},
         {},
         {0xFFFFD166, 0xFF7FDBFF, 0xFFFF8FA3, 0xFF9BE58F, 0xFFC3A6FF, 0xFFFFB86B, 0xFFFFD166}},
        {"a colour in the speaker's style wins",
         {u"A"_qs, u"B"_qs},
         u"\n  :# speaker:'B'\n    #style color:'#00ff00'"_qs,
         {0xFFFFD166, 0xFF00FF00}},
        {"the later block of a speaker replaces the earlier",
         {u"A"_qs, u"B"_qs},
         u"\n  :# speaker:'A'\n    #style color:'#00ff00'\n  :# speaker:'A' align:'left'"_qs,
         {0xFFFFD166, 0xFF7FDBFF}},
    };
    for (const SpeakerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The explicit show and hide put all the cues on screen at 5 s, long after their words.
        // They also leave a second before the words and seven after, so no automatic hand-over
        // fades one of them. Without fill there is one colour entry per cue.
        QStringList records;
        for (const QString& speaker : c.speakers)
            records << (speaker.isEmpty()
                            ? u"[start: 1, end: 2, show: 0, hide: 9, text: 'x']"_qs
                            : u"[start: 1, end: 2, show: 0, hide: 9, text: 'x', speaker: '"_qs +
                                  speaker + u"']"_qs);
        // The blocks are moved in by two more spaces because *Captions itself stands one level
        // below *Stack.
        show(u"*Stack\n  *Captions now:5 fill:'none' cues:["_qs + records.join(u", "_qs) + u"]"_qs +
                 QString(c.blocks).replace(u"\n"_qs, u"\n  "_qs),
             {960, 540});
        EXPECT_EQ(textColours(paintedOps()), c.colours);
    }
}

TEST_F(MotionCaptionsTest, ShadowsComeFromTheStylesOrTheDefault)
{
    // Shows one caption in the middle of its words with the given style and returns its blurred
    // glyph runs. The cue has a speaker so that the last case can add a matching speaker block.
    const auto shadowsOf = [this](const QString& style) {
        show(u"*Stack\n  *Captions now:1.5 cues:[[start: 1, end: 2, text: 'x', speaker: 'A']] "
             "units:'px'"_qs +
                 style,
             {960, 540});
        std::vector<tk::DrawGlyphRunOp> shadows;
        for (const tk::DrawGlyphRunOp& glyphs : opsOf<tk::DrawGlyphRunOp>(paintedOps()))
            if (glyphs.blurSigma > 0)
                shadows.push_back(glyphs);
        return shadows;
    };
    const std::vector<tk::DrawGlyphRunOp> fallback = shadowsOf(u"\n    #style fontSize:40"_qs);
    ASSERT_EQ(fallback.size(), 1u) << "one default shadow";
    // Black at 60 %: 0x99 is 153 of 255.
    EXPECT_EQ(fallback[0].color.value(), 0x99000000u);

    EXPECT_TRUE(shadowsOf(u"\n    #style fontSize:40\n      #shadows"_qs).empty())
        << "an empty list: no shadow at all";

    const std::vector<tk::DrawGlyphRunOp> given = shadowsOf(
        u"\n    #style fontSize:40\n      #shadows\n        :# color:'#ff0000' blurRadius:4"_qs);
    // A single shadow shows that the given list replaces the default and is not added to it.
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].color.value(), 0xFFFF0000u);

    // A speaker block's style without the key keeps the element's list.
    EXPECT_TRUE(shadowsOf(u"\n    #style fontSize:40\n      #shadows\n"
                          "    :# speaker:'A'\n      #style color:'#00ff00'"_qs)
                    .empty());
}

TEST_F(MotionCaptionsTest, TheSpokenPartIsColouredUnlessFillIsNone)
{
    // The first word lasts from 1 to 1.5, so at 1.25 half of it is spoken and the boundary runs
    // through the word. That is why the spoken part needs a clip.
    const QString cue =
        u"cues:[[start: 1, end: 2, text: 'Hi there', words: [[1, 1.5], [1.5, 2]]]] now:1.25"_qs;
    show(u"*Stack\n  *Captions "_qs + cue, {960, 540});
    std::vector<tk::DisplayOp> ops = paintedOps();
    EXPECT_EQ(opsOf<tk::ClipPathOp>(ops).size(), 1u) << "half of the first word spoken";
    // 0.65 * 255 is 165.75, which rounds to 0xA6; the opacity of 0.2 used further down gives 51,
    // or 0x33.
    EXPECT_EQ(textColours(ops), (std::vector<std::uint32_t>{0xA6FFFFFF, 0xFFFFFFFF}))
        << "unspoken at 0.65 of the colour, then the spoken part in it";

    show(u"*Stack\n  *Captions unspokenOpacity:0.2 "_qs + cue +
             u"\n    #unspoken decoration:'underline'"_qs,
         {960, 540});
    ops = paintedOps();
    EXPECT_EQ(textColours(ops), (std::vector<std::uint32_t>{0x33FFFFFF, 0xFFFFFFFF}));
    // The underline may be recorded as a rectangle or as a line, and either one satisfies the
    // check.
    EXPECT_FALSE(opsOf<tk::DrawRectOp>(ops).empty() && opsOf<tk::DrawLineOp>(ops).empty())
        << "the unspoken text is underlined";

    show(u"*Stack\n  *Captions fill:'none' "_qs + cue, {960, 540});
    ops = paintedOps();
    EXPECT_TRUE(opsOf<tk::ClipPathOp>(ops).empty());
    EXPECT_EQ(textColours(ops), (std::vector<std::uint32_t>{0xFFFFFFFF})) << "painted once";

    // Without word timings there is no progress to show: the caption reads as spoken.
    show(u"*Stack\n  *Captions cues:[[start: 1, end: 2, text: 'Hi there']] now:1.25"_qs,
         {960, 540});
    // Looks at the last text painted, the one that ends up on top, and so does not depend on how
    // many passes there are.
    EXPECT_EQ(textColours(paintedOps()).back(), 0xFFFFFFFFu);
}

TEST_F(MotionCaptionsTest, CaptionsFollowTheFilmTimeThroughLayersAndDelays)
{
    // The cue shows from 1.8 s of film time; the layer's own time is a second behind.
    show(u"*Scene seek:2.5 fps:30\n  *Layer in:1\n    *Delay by:0.5\n      *Captions "
         "cues:[[start: 2, end: 3, text: 'now']]"_qs,
         {960, 540});
    // The layer's own time is 1.5 here, and the delay puts the caption later still. By either
    // clock the cue would not be up yet, so seeing it proves that film time is used.
    EXPECT_FALSE(textColours(paintedOps()).empty()) << "shown at film time 2.5";
    // The pump after the seek brings the tree to the new time before it is painted. The layer is
    // already in at 1.7, so the missing text is due to the caption window.
    seekScenes(tester.binding().renderView(), 1.7);
    tester.pump();
    EXPECT_TRUE(textColours(paintedOps()).empty()) << "not yet at film time 1.7";
    // The window ends at 3 + 0.5 = 3.5. On the layer's own clock it would be 2.6 and the caption
    // would still be up.
    seekScenes(tester.binding().renderView(), 3.6);
    tester.pump();
    EXPECT_TRUE(textColours(paintedOps()).empty()) << "gone after its lead-out";
}

TEST_F(MotionCaptionsTest, CutsAndTheLeadInTimeTheWindows)
{
    // Shows a page with one cue from 2 to 3 and tells whether any text is painted at the given
    // time; the parameters are appended to *Captions.
    const auto shownAt = [this](const QString& params, double now) {
        show(u"*Stack\n  *Captions cues:[[start: 2, end: 3, text: 'x']] now:"_qs +
                 QString::number(now) + u" "_qs + params,
             {960, 540});
        return !textColours(paintedOps()).empty();
    };
    // The default window opens at 1.8, so the caption is up at 1.85. The negative checks below
    // mean something only because this one holds.
    EXPECT_TRUE(shownAt({}, 1.85));
    EXPECT_FALSE(shownAt(u"cuts:[1.9]"_qs, 1.85)) << "up at the cut";
    EXPECT_FALSE(shownAt(u"cuts:['soon', 1900ms]"_qs, 1.85)) << "a duration counts, a word not";
    EXPECT_TRUE(shownAt(u"cuts:'1.9'"_qs, 1.85)) << "cuts that are no list are none";
    // The shorter lead-in moves the show to 1.9, just after the time looked at.
    EXPECT_FALSE(shownAt(u"leadIn:0.1"_qs, 1.85));
}

TEST_F(MotionCaptionsTest, LinesPushedAboveTheCaptionAreaFadeThroughAMask)
{
    // Two lines at one place: at 1.05 s the second rolls in from below and the first starts up.
    const QString markup =
        u"*Stack\n  *Captions units:'px' y:300 anchor:'top' join:'rollup' leadIn:0 minGap:0 "
        "now:1.05 cues:[[start: 0, end: 1, text: 'First'], [start: 1, end: 2, text: 'Second']]"_qs;
    // Without outline and shadow, the only rectangles recorded are those of the mask and the only
    // ink is pure red, which both the operation checks and the pixel checks rely on.
    const QString look =
        u"\n    #style fontSize:40 color:'#ff0000' strokeWidth:0\n      #shadows"_qs;

    // The join lasts 0.4 s, so 1.05 is an eighth of it. The first line has moved by less than 1 %
    // of its way and is still almost opaque.
    show(markup + look, {600, 500});
    std::vector<tk::DisplayOp> ops = paintedOps();
    std::vector<tk::DrawRectOp> fills = opsOf<tk::DrawRectOp>(ops);
    ASSERT_EQ(fills.size(), 1u) << "the gradient over the first line";
    // dstIn keeps what is already painted in proportion to the alpha of the gradient and adds no
    // colour of its own.
    EXPECT_EQ(fills[0].paint.blendMode, tk::BlendMode::dstIn);
    ASSERT_TRUE(fills[0].paint.shader);
    // Below the resting line by default: 0.8 of the font size above it.
    EXPECT_NEAR(fills[0].paint.shader->from().dy, 300 - 32, 1e-6);
    // The gradient ends at the resting line, so a caption in its place at y 300 is not dimmed.
    EXPECT_NEAR(fills[0].paint.shader->to().dy, 300, 1e-6);

    // A sharp cut through the middle of the first line.
    show(markup + u" fadeTop:320 fadeLength:0"_qs + look, {600, 500});
    ops = paintedOps();
    fills = opsOf<tk::DrawRectOp>(ops);
    ASSERT_EQ(fills.size(), 1u);
    // With no length there is nothing to grade, so the area above 320 is simply cleared. The line
    // rests at 300, which puts the cut inside it.
    EXPECT_EQ(fills[0].paint.blendMode, tk::BlendMode::clear);
    EXPECT_DOUBLE_EQ(fills[0].rect.bottom, 320);

    // The operations only tell that a mask was recorded; the pixels tell that it removes the ink.
    const QImage image = tester.captureImage();
    // Counts the rows between from and to, the latter excluded, that hold at least one strongly
    // red pixel. The break moves on to the next row so that none is counted twice.
    const auto redRows = [&image](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor pixel = image.pixelColor(x, y);
                    pixel.red() > 200 && pixel.green() < 80) {
                    ++rows;
                    break;
                }
        return rows;
    };
    EXPECT_EQ(redRows(0, 320), 0) << "nothing of the first line above the cut";
    // The band stops at 340, one font size below the resting line, because the second line is
    // still nearly a whole line lower and should not be what is counted.
    EXPECT_GT(redRows(320, 340), 10) << "its lower half is still there";
}

TEST_F(MotionCaptionsTest, AFadingCaptionIsCompositedWholeWithItsShadow)
{
    // At 0.9 the fade-in is half done. Painted one by one at partial opacity, the shadow and the
    // outline would show through the fill, so the caption has to be faded as one picture.
    show(u"*Stack\n  *Captions units:'px' enter:'fade' fill:'none' now:0.9 "
         "cues:[[start: 1, end: 2, text: 'Fading']]\n    #style fontSize:40 strokeWidth:8\n"
         "      #shadows\n        :# color:'#ff000000' blurRadius:6\n          #offset x:3 y:12"_qs,
         {600, 500});
    const std::vector<tk::DisplayOp> ops = paintedOps();
    std::optional<tk::Rect> layer;
    int inside = 0;
    // Counts the open saves from the first layer with bounds. Nested saves raise it and restores
    // lower it, so it reaches 0 at the restore that closes that layer, and drawing after that
    // point is not counted.
    int depth = 0;
    for (const tk::DisplayOp& op : ops) {
        if (const auto* save = std::get_if<tk::SaveLayerOp>(&op); save && !layer) {
            layer = save->bounds;
            depth = 1;
            continue;
        }
        if (!layer || depth == 0)
            continue;
        if (std::holds_alternative<tk::SaveOp>(op) || std::holds_alternative<tk::SaveLayerOp>(op))
            ++depth;
        else if (std::holds_alternative<tk::RestoreOp>(op))
            --depth;
        else if (std::holds_alternative<tk::DrawGlyphRunOp>(op) ||
                 std::holds_alternative<tk::DrawPathOp>(op))
            ++inside;
    }
    ASSERT_TRUE(layer);
    // With fill:'none' the text is painted in a single pass, which leaves one operation each for
    // the shadow, the outline and the fill.
    EXPECT_EQ(inside, 3) << "shadow, outline and fill in one layer";
    // Room for half the outline, twice the blur and the larger offset.
    const std::vector<tk::DrawGlyphRunOp> glyphs = opsOf<tk::DrawGlyphRunOp>(ops);
    ASSERT_FALSE(glyphs.empty());
    // Half of the stroke of 8 is 4, twice the blur of 6 is 12, the larger offset is 12, and 2 more
    // are added, so the layer starts 30 above the text.
    EXPECT_NEAR(glyphs.back().origin.dy - layer->top, 4 + 12 + 12 + 2, 1e-6);
}

TEST_F(MotionCaptionsTest, TheCueListSkipsBadRecordsAndKeepsTheirPlaces)
{
    // Place 1 is no record, place 2 has a start that is no number, and place 3 has no text, so
    // these three are left out. Numbers given as text or speaker are turned into strings instead.
    show(u"*Stack\n  *Captions cues:[[start: 0, end: 1, text: 'a'], 'junk', "
         "[start: 'x', end: 1, text: 'b'], [start: 2, end: 3], "
         "[start: 2, end: 3.5, text: 4, speaker: 7, show: 'soon', hide: 5]]"_qs,
         {960, 540});
    const std::vector<CaptionCue>& cues = captions().cueList();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].index, 0);
    // The index is the place in the given list, so the records skipped before it still count.
    EXPECT_EQ(cues[1].index, 4);
    EXPECT_EQ(cues[1].text, u"4"_qs);
    EXPECT_EQ(cues[1].speaker, std::optional<QString>(u"7"_qs));
    EXPECT_DOUBLE_EQ(cues[1].end, 3.5);
    EXPECT_FALSE(cues[1].show) << "a show that is no number counts as absent";
    EXPECT_EQ(cues[1].hide, std::optional<double>(5));

    // No cues at all, a value that is no list, and an empty list come out the same: nothing is
    // painted and nothing is reported as laid out.
    for (const QString& cuesValue : {u""_qs, u"cues:'none' now:0.5"_qs, u"cues:[] now:0.5"_qs}) {
        SCOPED_TRACE(cuesValue.toStdString());
        show(u"*Stack\n  *Captions "_qs + cuesValue, {960, 540});
        EXPECT_TRUE(paintedOps().empty());
        EXPECT_EQ(captions().layoutCount(), 0) << "nothing laid out";
    }
}

// Two cues that are both on screen from 0 to 9, with ample room around their words. The first text
// is fixed and the second is chosen by the caller, so a test can change exactly one of them.
Value twoCues(const QString& second)
{
    ValueList cues;
    for (const QString& text : {u"one"_qs, second}) {
        Value record = cueRecord(0.5, 5, text);
        record.toMap()->insert(Value(u"show"_qs), Value(0));
        record.toMap()->insert(Value(u"hide"_qs), Value(9));
        cues.push_back(record);
    }
    return Value::list(std::move(cues));
}

TEST_F(MotionCaptionsTest, NewCuesRepaintAndOnlyAChangedTextIsLaidOutAgain)
{
    show(u"@cues:[]\n*Stack\n  *Captions cues:$cues now:1 fill:'none'"_qs, {960, 540});
    set(u"cues"_qs, twoCues(u"two"_qs));
    QuorlCaptions& shown = captions();
    ASSERT_EQ(shown.animatedSources().size(), 1u) << "the variable behind cues";
    // One layout for each cue; the pump in set() has already painted them.
    EXPECT_EQ(shown.layoutCount(), 2) << "the new cues are painted";
    (void)paintedOps();
    EXPECT_EQ(shown.layoutCount(), 2) << "kept while nothing changes";

    set(u"cues"_qs, twoCues(u"deux"_qs));
    // The text "one" is the same in the new list, so its layout is kept and the count rises from 2
    // to 3.
    EXPECT_EQ(shown.layoutCount(), 3) << "only the changed cue";
    EXPECT_EQ(textColours(paintedOps()).size(), 2u);

    // Another list is a change, the same list is none.
    const std::shared_ptr<QuorlSubscribeVariable> cues =
        quorlVariableOf(root->params().value(Value(u"cues"_qs)));
    (void)shown.onSourceChanged();
    // The call before has taken in the current list, so asking again without a change gives false.
    EXPECT_FALSE(shown.onSourceChanged());
    // The value is replaced without telling the component, which leaves the comparison in
    // onSourceChanged() to notice it. The texts are the same as before: a different list counts as
    // a change even with equal contents.
    cues->setValueWithoutNotify(twoCues(u"deux"_qs));
    EXPECT_TRUE(shown.onSourceChanged());
    EXPECT_FALSE(shown.onSourceChanged());

    // Dispose drops the kept layouts but not the count, so painting both cues again takes it from
    // 3 to 5.
    shown.dispose();
    (void)paintedOps();
    EXPECT_EQ(shown.layoutCount(), 5) << "laid out anew after dispose";
}

TEST_F(MotionCaptionsTest, TooManyCuesAndTooLongTextsAreCutAndReported)
{
    // This local list hides the one of the same name in the fixture and collects only what the
    // hook below reports.
    QStringList reports;
    QuorlRegister::hooks().onRenderError = [&reports](const QuorlErrorInfo& info) {
        reports << info.message.toString();
    };
    show(u"@cues:[]\n*Stack\n  *Captions cues:$cues now:1"_qs, {960, 540});
    ValueList many;
    // Makes 10005 cues, the first with a text of 5000 characters, so that one value goes over both
    // limits.
    for (int i = 0; i < QuorlCaptions::kMaxCues + 5; ++i)
        many.push_back(cueRecord(i, i + 0.5, i == 0 ? QString(5000, u'x') : u"x"_qs));
    set(u"cues"_qs, Value::list(std::move(many)));
    const std::vector<CaptionCue>& cues = captions().cueList();
    ASSERT_EQ(cues.size(), std::size_t(QuorlCaptions::kMaxCues));
    EXPECT_EQ(cues[0].text.size(), QuorlCaptions::kMaxTextLength);
    // The exact list shows that each limit is reported once and not again for each paint or
    // reading of the cues, the number of cues before the length of the texts.
    EXPECT_EQ(reports,
              (QStringList{u"*Captions shows at most 10000 cues; the 5 after them are left out"_qs,
                           u"*Captions cuts cue texts after 4000 characters"_qs}));
    // The hook refers to the local list of reports, so it is emptied before that list goes out of
    // scope.
    QuorlRegister::hooks().onRenderError = {};
}

} // namespace motion_captions_test
} // namespace quorl::testing
