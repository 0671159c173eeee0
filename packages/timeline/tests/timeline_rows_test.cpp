// The lanes of a scene, the choice of the text they are read from, the entry text cache and the
// guard that quiets the chat's player.

#include "timeline/timeline_rows.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "timeline/chat_media_playback.h"
#include "timeline/entry_source_cache.h"
#include "timeline/scene_clock_controller.h"
#include "timeline/studio_media_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Sets the fields the tests here rely on; whatever else TimelineClip holds keeps its default.
TimelineClip clip(TimelineClipKind kind, std::optional<QString> src, double start, double end,
                  int line)
{
    TimelineClip c;
    c.kind = kind;
    c.src = std::move(src);
    c.start = start;
    c.end = end;
    c.line = line;
    return c;
}

// The title layer's audio clip is met before the unnamed layer, yet its row has to come out after
// it and at depth 0: sound-only clips leave their layer and are appended at the end. The video
// clip gives two rows, which is how two tracks, two clips and two layers become seven.
TEST(TimelineRows, LanesComeInDisplayOrderWithSoundOnlyClipsLast)
{
    SceneTimeline scene;
    scene.duration = 8;
    TimelineTrack opacity;
    opacity.value = u"opacity"_qs;
    opacity.line = 2;
    opacity.keys = {{.at = 0.5, .v = {}, .curve = {}, .pause = 0, .line = 3}};
    scene.tracks = {opacity};
    scene.clips = {clip(TimelineClipKind::video, u"media/intro.mp4"_qs, 0, 8, 4)};
    TimelineLayer title;
    title.id = u"title"_qs;
    // No out-time is set, so the expected end of this layer and of its track is the scene's
    // duration, 8.
    title.in = 2;
    title.line = 6;
    TimelineTrack x;
    x.line = 7;
    x.keys = {{.at = 1, .v = {}, .curve = {}, .pause = 0, .line = 8}};
    title.tracks = {x};
    // The part after the last slash is empty here, so the label has to fall back to the clip
    // kind's own text.
    title.clips = {clip(TimelineClipKind::audio, u"sfx/"_qs, 2, 8, 9)};
    TimelineLayer unnamed;
    unnamed.in = 1;
    unnamed.out = 3;
    unnamed.line = 10;
    scene.layers = {title, unnamed};

    const std::vector<TimelineRow> rows = timelineRows(scene);
    struct Expected {
        TimelineRowKind kind;
        const char16_t* label;
        int depth;
        double start;
        double end;
        double origin;
        int line;
    };
    const Expected expected[] = {
        {TimelineRowKind::track, u"opacity", 0, 0, 8, 0, 2},
        {TimelineRowKind::videoClip, u"intro.mp4", 0, 0, 8, 0, 4},
        {TimelineRowKind::audioClip, u"intro.mp4", 0, 0, 8, 0, 4},
        {TimelineRowKind::layer, u"title", 0, 2, 8, 2, 6}, // no out-time: ends with the scene
        {TimelineRowKind::track, u"*Track", 1, 2, 8, 2, 7},
        {TimelineRowKind::layer, u"*Layer", 0, 1, 3, 1, 10},
        {TimelineRowKind::audioClip, u"*Sound", 0, 2, 8, 2, 9}, // "sfx/" names no file
    };
    // An ASSERT, because the loop indexes `expected` by the number of rows; a longer result would
    // read past the array.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].label, QString::fromUtf16(expected[i].label));
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_DOUBLE_EQ(rows[i].start, expected[i].start);
        EXPECT_DOUBLE_EQ(rows[i].end, expected[i].end);
        EXPECT_DOUBLE_EQ(rows[i].origin, expected[i].origin);
        EXPECT_EQ(rows[i].line, expected[i].line);
    }
    // Row 4 is the track inside the title layer. The size is asserted first since the next lines
    // read keys[0].
    ASSERT_EQ(rows[4].keys.size(), 1U);
    EXPECT_DOUBLE_EQ(rows[4].keys[0].sceneTime, 3); // shifted by the layer's in-time
    EXPECT_DOUBLE_EQ(rows[4].keys[0].localTime, 1);
    EXPECT_EQ(rows[4].keys[0].line, 8);
    EXPECT_TRUE(rows[1].clip.has_value());
    EXPECT_FALSE(rows[3].clip.has_value());
}

// Both rows of the pair take their label from the clip's kind and not from the row's, so the sound
// row reads *Footage as well.
TEST(TimelineRows, AVideoClipWithoutSourceIsFootage)
{
    SceneTimeline scene;
    scene.clips = {clip(TimelineClipKind::video, std::nullopt, 0, 5, 1)};
    const std::vector<TimelineRow> rows = timelineRows(scene);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].label, u"*Footage"_qs);
    EXPECT_EQ(rows[1].label, u"*Footage"_qs);
}

// The entry text is the first argument although the active text is tried first; the cases swap the
// two texts to tell them apart.
TEST(TimelineSource, ActiveTextWinsThenTheEntryText)
{
    const QString scene = u"*Scene\n  duration: 3\n"_qs;
    const QString plain = u"*Column\n"_qs;
    // The entry text is present but empty, which counts as no entry text: the result's text stays
    // empty although the active text was not.
    TimelineSource none = resolveTimelineSource(u""_qs, plain, nullptr);
    EXPECT_FALSE(none.timeline);
    EXPECT_TRUE(none.text.isEmpty());
    TimelineSource fromActive = resolveTimelineSource(plain, scene, nullptr);
    ASSERT_TRUE(fromActive.timeline);
    EXPECT_EQ(fromActive.text, scene);
    TimelineSource fromEntry = resolveTimelineSource(scene, plain, nullptr);
    ASSERT_TRUE(fromEntry.timeline);
    EXPECT_EQ(fromEntry.text, scene);
    // Neither text holds a scene, but a non-empty entry text still comes back, so a caller can
    // tell this from having nothing to read.
    TimelineSource entryWithoutScene = resolveTimelineSource(plain, plain, nullptr);
    EXPECT_FALSE(entryWithoutScene.timeline);
    EXPECT_EQ(entryWithoutScene.text, plain);
}

// The file is rewritten on disk behind the cache's back, so what `read` returns shows whether the
// text came from the cache or from the file.
TEST(EntrySourceCache, ReadsOnceAndDropsOnAChangeOfThatFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"main.quorl"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first");
    file.close();

    EntrySourceCache cache;
    EXPECT_FALSE(cache.invalidate({})); // nothing cached yet
    EXPECT_EQ(cache.read(path), u"first"_qs);
    // Truncate replaces the content without any call to the cache, which must go on giving "first"
    // until it is told of the change.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("second");
    file.close();
    EXPECT_EQ(cache.read(path), u"first"_qs); // cached
    EXPECT_FALSE(cache.invalidate({dir.filePath(u"other.quorl"_qs)}));
    // The working directory belongs to the whole process. It is switched only so that a relative
    // name leads to the cached file, and goes back before the result is checked.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool dropped = cache.invalidate({u"main.quorl"_qs}); // relative, the same file
    QDir::setCurrent(previous);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(cache.read(path), u"second"_qs);
    // An empty list drops whatever is cached. The same call at the top of the test returned false
    // only because there was nothing to drop.
    EXPECT_TRUE(cache.invalidate({}));

    const QString missing = dir.filePath(u"gone.quorl"_qs);
    EXPECT_FALSE(cache.read(missing));
    EXPECT_FALSE(cache.read(missing)); // remembered as none
}

// Counts calls in place of a real player. The counters are raised inside the coroutine bodies, so
// a call counts once its body has run.
class FakeChatMedia final : public ChatMediaPlayback {
public:
    Task<> pause() override
    {
        ++pauses;
        co_return;
    }
    Task<> stop() override
    {
        ++stops;
        co_return;
    }
    int pauses = 0;
    int stops = 0;
};

TEST(StudioMediaGuard, StartingToPlayPausesTheChatAndANewProjectStopsIt)
{
    auto time = std::make_shared<FakeClock>();
    EngineContext engine{{time, {}}};
    EngineContext::Scope scope{engine};
    SceneClockController clock;
    clock.configure(5, 30);
    FakeChatMedia chat;
    ValueNotifier<std::optional<QString>> root(u"/projects/a"_qs);
    {
        // The guard lives in an inner block so that it is destroyed before the last check, which
        // shows that destruction after dispose() adds no further stop.
        StudioMediaGuard guard(clock, chat, root);
        clock.setPlaying(true);
        EXPECT_EQ(chat.pauses, 1);
        time->advanceMillis(200); // ticks while playing pause nothing more
        EXPECT_EQ(chat.pauses, 1);
        clock.setPlaying(false); // pausing the scene leaves the chat alone
        EXPECT_EQ(chat.pauses, 1);
        clock.setPlaying(true);
        EXPECT_EQ(chat.pauses, 2);
        root.setValue(u"/projects/b"_qs);
        EXPECT_EQ(chat.stops, 1);
        root.setValue(std::nullopt); // the project closed
        EXPECT_EQ(chat.stops, 2);
        // Setting the value it already has is no change of project, so the count stays at 2.
        root.setValue(std::nullopt);
        EXPECT_EQ(chat.stops, 2);
        // Disposing stops the chat by itself, which takes the count from 2 to 3 without any change
        // of the root.
        guard.dispose();
        EXPECT_EQ(chat.stops, 3);
        clock.setPlaying(false);
        clock.setPlaying(true); // no longer listening
        EXPECT_EQ(chat.pauses, 2);
        root.setValue(u"/projects/c"_qs);
        EXPECT_EQ(chat.stops, 3);
    }
    EXPECT_EQ(chat.stops, 3); // disposed once only
    clock.dispose();
}

} // namespace
} // namespace quorl
