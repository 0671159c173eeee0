// The window's scene timeline over its clock: the clock takes the shown scene's length, the ruler
// and the keys drive it, a keyframe's move names the file the scene came from, and an active file
// without a scene shows the entry file's.

#include "timeline/scene_timeline_strip.h"

#include "timeline/audio_peaks_cache.h"
#include "timeline/filmstrip_cache.h"
#include "timeline/scene_timeline_session.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// 10 s at 25 fps; the keyframe at 2 s sits on line 3.
const QString kStripScene = u"Column\n"
                       u"  *Scene duration:10 fps:25\n"
                       u"    *Track value:@x\n"
                       u"      *Keyframe at:2 v:0\n"_s;

std::unique_ptr<SceneTimelineSession> quietSession()
{
    return std::make_unique<SceneTimelineSession>(
        std::make_unique<FilmstripCache>(
            [](QString, std::int64_t, std::int64_t, int, int)
                -> Task<Result<std::optional<Filmstrip>>> { co_return std::nullopt; },
            [](const QString&) { return std::optional<QString>(u"1"_s); }),
        std::make_unique<AudioPeaksCache>(
            [](QString, std::int64_t, std::int64_t, int) -> Task<Result<std::vector<float>>> {
                co_return std::vector<float>{};
            },
            [](const QString&) { return std::optional<QString>(u"1"_s); }));
}

class SceneTimelineStripTest : public ::testing::Test {
protected:
    void show(std::optional<QString> activePath, QString activeText,
              std::optional<QString> entryPath = std::nullopt)
    {
        tester.pumpView(
            EditorThemeScope::wrap(
                QuorlEditorTheme::dark(),
                tk::make<SceneTimelineStrip>(
                    {.session = session.get(),
                     .activePath = std::move(activePath),
                     .activeText = std::move(activeText),
                     .entryPath = std::move(entryPath),
                     .selectedLine = selected,
                     .onSelect = [this](int line) { selected = line; },
                     .onMoveKeyframe =
                         [this](const QString& path, int line, double seconds) {
                             moves << path + u' ' + QString::number(line) + u' ' +
                                          QString::number(seconds);
                         }})),
            tk::Size{600, 176});
        tester.pump();
    }

    tk::Rect rect(const QString& key) { return tester.globalRect(tk::Finder::byKey(Value(key))); }

    std::unique_ptr<SceneTimelineSession> session = quietSession();
    std::optional<int> selected;
    QStringList moves;
    tk::ViewTester tester;
};

TEST_F(SceneTimelineStripTest, TheClockSpansTheSceneAndTheRulerMovesItAndThePlayhead)
{
    show(u"/p/quorl/main.quorl"_s, kStripScene);
    SceneClockController& clock = session->clock();
    EXPECT_DOUBLE_EQ(clock.duration(), 10);
    EXPECT_DOUBLE_EQ(clock.fps(), 25);
    const tk::Rect ruler = rect(u"timeline-ruler"_s);
    // The lanes are 452 px wide: 45.2 px a second, so 226 px is 5 s.
    tester.tapAt({ruler.left + 226, ruler.top + 20});
    tester.pump();
    EXPECT_DOUBLE_EQ(clock.position(), 5);
    // The playhead follows the clock without a new view from the window.
    EXPECT_NEAR(rect(u"timeline-playhead"_s).left, ruler.left + 226 - 1, 0.5);
}

TEST_F(SceneTimelineStripTest, TheKeysPlayStepAndMoveTheSelectedKeyframe)
{
    show(u"/p/quorl/main.quorl"_s, kStripScene);
    SceneClockController& clock = session->clock();
    tester.tapAt(rect(u"timeline-ruler"_s).topLeft() + tk::Offset{45.2, 20});
    tester.pump();
    ASSERT_DOUBLE_EQ(clock.position(), 1);
    using Keys = tk::LogicalKeyboardKey;
    EXPECT_TRUE(tester.sendKey(Keys::arrowRight));
    tester.pump();
    EXPECT_DOUBLE_EQ(clock.position(), 1.04);
    EXPECT_TRUE(tester.sendKey(Keys::end));
    tester.pump();
    EXPECT_DOUBLE_EQ(clock.position(), 10);
    EXPECT_TRUE(tester.sendKey(Keys::home));
    EXPECT_TRUE(tester.sendKey(Keys::space));
    tester.pump();
    EXPECT_TRUE(clock.playing());
    EXPECT_TRUE(tester.sendKey(Keys::space));
    EXPECT_FALSE(clock.playing());

    // Alt+arrows move nothing until a keyframe is selected; then it moves a frame.
    EXPECT_FALSE(tester.sendKey(Keys::arrowRight, 0, tk::kAltModifier));
    tester.tap(tk::Finder::byKey(Value(u"timeline-key-3"_s)));
    ASSERT_EQ(selected, 3);
    show(u"/p/quorl/main.quorl"_s, kStripScene);
    EXPECT_TRUE(tester.sendKey(Keys::arrowRight, 0, tk::kAltModifier));
    EXPECT_EQ(moves, QStringList{u"/p/quorl/main.quorl 3 2.04"_s});
}

TEST_F(SceneTimelineStripTest, AnActiveFileWithoutASceneShowsTheEntryFilesScene)
{
    QTemporaryDir dir;
    const QString entry = dir.path() + u"/main.quorl"_s;
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kStripScene.toUtf8());
    file.close();
    show(dir.path() + u"/other.quorl"_s, u"Column\n  Text 'no scene'\n"_s, entry);
    EXPECT_DOUBLE_EQ(session->clock().duration(), 10);
    tester.tap(tk::Finder::byKey(Value(u"timeline-key-3"_s)));
    EXPECT_EQ(selected, 3);

    // Neither holds a scene: the active file's empty state, and a clock of no length.
    show(dir.path() + u"/other.quorl"_s, u"Column\n"_s, dir.path() + u"/missing.quorl"_s);
    EXPECT_TRUE(tester.element(tk::Finder::byKey(Value(u"timeline-empty"_s))));
    EXPECT_DOUBLE_EQ(session->clock().duration(), 0);
}

} // namespace
} // namespace quorl
