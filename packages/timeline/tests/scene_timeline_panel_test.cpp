// The scene timeline panel as its user meets it: the empty state, a ruler tap and drag, the
// transport, a keyframe dragged along its track, and the lock while a film renders.

#include "timeline/scene_timeline_panel.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/buttons.h"
#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// 10 s at 30 fps; the keyframe at 2 s sits on line 3 (lines count from 0).
const QString kScene = u"Column\n"
                       u"  *Scene duration:10 fps:30\n"
                       u"    *Track value:@x\n"
                       u"      *Keyframe at:2 v:0\n"
                       u"    *Marker id:'m' at:5\n"_s;

class SceneTimelinePanelTest : public ::testing::Test {
protected:
    // The lanes are 600 - 148 = 452 px wide: 45.2 px a second.
    void show(QString text = kScene, std::optional<double> rendering = std::nullopt)
    {
        tester.pumpView(
            EditorThemeScope::wrap(
                QuorlEditorTheme::dark(),
                tk::make<SceneTimelinePanel>(
                    {.sourceText = std::move(text),
                     .position = position,
                     .onSeek = [this](double s) { heard << u"seek "_s + QString::number(s); },
                     .onScrubStart = [this] { heard << u"scrub start"_s; },
                     .onScrubEnd = [this] { heard << u"scrub end"_s; },
                     .onSetPlaying =
                         [this](bool play) { heard << u"play "_s + (play ? u"on"_s : u"off"_s); },
                     .onSelect = [this](int line) { heard << u"select "_s + QString::number(line); },
                     .onMoveKeyframe =
                         [this](int line, double s) {
                             heard << u"move "_s + QString::number(line) + u' ' + QString::number(s);
                         },
                     .renderFraction = rendering,
                     .onStopRender = [this] { heard << u"stop"_s; }})),
            tk::Size{600, 176});
        tester.pump();
    }

    tk::Rect rect(const QString& key) { return tester.globalRect(tk::Finder::byKey(Value(key))); }

    double position = 0;
    QStringList heard;
    tk::ViewTester tester;
};

TEST_F(SceneTimelinePanelTest, AFileWithoutASceneShowsOnlyTheEmptyText)
{
    show(u"Column\n  Text 'no scene'\n"_s);
    EXPECT_TRUE(tester.element(tk::Finder::byKey(Value(u"timeline-empty"_s))));
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"timeline-play"_s))).empty());
}

TEST_F(SceneTimelinePanelTest, TheRulerSeeksToFramesAndScrubs)
{
    show();
    const tk::Rect ruler = rect(u"timeline-ruler"_s);
    EXPECT_DOUBLE_EQ(ruler.left, 148);
    EXPECT_DOUBLE_EQ(ruler.height(), 28);
    // 113 px is 2.5 s.
    tester.tapAt({ruler.left + 113, ruler.top + 20});
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.front(), u"seek 2.5"_s);
    heard.clear();
    tester.dragFrom({ruler.left + 10, ruler.top + 20}, {100, 0}, 4);
    ASSERT_GE(heard.size(), 3);
    EXPECT_EQ(heard.front(), u"scrub start"_s);
    EXPECT_EQ(heard.back(), u"scrub end"_s);
}

TEST_F(SceneTimelinePanelTest, TheTransportStepsFramesAndPlays)
{
    position = 1;
    show();
    tester.tap(tk::Finder::byKey(Value(u"timeline-step-back"_s)));
    tester.tap(tk::Finder::byKey(Value(u"timeline-step-forward"_s)));
    tester.tap(tk::Finder::byKey(Value(u"timeline-to-end"_s)));
    tester.tap(tk::Finder::byKey(Value(u"timeline-play"_s)));
    EXPECT_EQ(heard.join(u", "_s),
              u"seek 0.966667, seek 1.03333, seek 10, play on"_s);
    EXPECT_EQ(SceneTimelinePanel::readout(1.5, 10, 30, false), u"1.50 / 10s · frame 45 · 30 fps"_s);
    EXPECT_EQ(SceneTimelinePanel::readout(2, 5, 24, true), u"2 / 5s · кадр 48 · 24 fps"_s);
    // The playhead's left edge sits a pixel before the position.
    EXPECT_NEAR(rect(u"timeline-playhead"_s).left, 148 + 45.2 - 1, 1e-9);
}

TEST_F(SceneTimelinePanelTest, AKeyframeDraggedAlongItsTrackMovesItsLine)
{
    show();
    const tk::Rect key = rect(u"timeline-key-3"_s);
    EXPECT_NEAR(key.left, 148 + 2 * 45.2 - 8, 1e-9);
    tester.tap(tk::Finder::byKey(Value(u"timeline-key-3"_s)));
    EXPECT_EQ(heard, QStringList{u"select 3"_s});
    heard.clear();
    // 45.2 px on is one second: 3 s.
    tester.dragFrom(key.center(), {45.2, 0}, 4);
    EXPECT_EQ(heard, QStringList{u"move 3 3"_s});
    heard.clear();
    // A drag far before the origin stops at 0.
    tester.dragFrom(rect(u"timeline-key-3"_s).center(), {-400, 0}, 4);
    EXPECT_EQ(heard, QStringList{u"move 3 0"_s});
}

TEST_F(SceneTimelinePanelTest, ARenderLocksTheTransportAndTheLanes)
{
    show(kScene, 0.426);
    EXPECT_TRUE(tester.element(tk::Finder::byKey(Value(u"timeline-render-banner"_s))));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Rendering — 42 %"_s)).empty());
    tester.tap(tk::Finder::byKey(Value(u"timeline-play"_s)));
    tester.tap(tk::Finder::byKey(Value(u"timeline-key-3"_s)));
    EXPECT_TRUE(heard.isEmpty()) << heard.join(u", "_s).toStdString();
    tester.tap(tk::Finder::byKey(Value(u"timeline-stop-render"_s)));
    EXPECT_EQ(heard, QStringList{u"stop"_s});
}

} // namespace
} // namespace quorl
