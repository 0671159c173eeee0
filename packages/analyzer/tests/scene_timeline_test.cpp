/*
 * Checks how scene source text becomes a timeline of layers, tracks, clips and markers, with times
 * in seconds. Reading gives no value when the text has no scene; otherwise bad or absent
 * attributes fall back to defaults instead of failing. The tests cover those defaults, then how
 * nesting and indentation decide what belongs to which layer, and last how a track with a speed
 * works out the times of its keys.
 */
#include "analyzer/timeline/scene_timeline.h"
#include "analyzer_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class SceneTimelineTest : public AnalyzerTest {
protected:
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. On failure the caller gets a default timeline, so tests check sizes or use at()
    // before they rely on elements.
    static SceneTimeline read(const QString& source)
    {
        const std::optional<SceneTimeline> timeline = SceneTimeline::read(source, nullptr);
        EXPECT_TRUE(timeline.has_value());
        return timeline.value_or(SceneTimeline());
    }
};

// A text without a scene, or an empty one, gives nullopt, which differs from a bare scene of 5
// seconds at 30 fps. A duration may be written with or without the "s", and an unreadable value
// gives the default rather than zero.
TEST_F(SceneTimelineTest, DefaultsAndDurations)
{
    EXPECT_FALSE(SceneTimeline::read(u"Column\n  Text 'a'\n"_s, nullptr));
    EXPECT_FALSE(SceneTimeline::read(QString(), nullptr));
    const SceneTimeline bare = read(u"*Scene\n"_s);
    EXPECT_EQ(bare.duration, 5);
    EXPECT_EQ(bare.fps, 30);
    EXPECT_EQ(read(u"*Scene duration:3s fps:24\n"_s).duration, 3);
    EXPECT_EQ(read(u"*Scene duration:3\n"_s).duration, 3);
    EXPECT_EQ(read(u"*Scene duration:x fps:x\n"_s).duration, 5);
    EXPECT_EQ(read(u"*Scene duration:x fps:x\n"_s).fps, 30);
}

// One source exercises ownership and bad values together, so moving or re-indenting a line in it
// changes several expectations below.
TEST_F(SceneTimelineTest, LayersTracksClipsAndMarkers)
{
    const SceneTimeline timeline =
        read(u"Column\n"
             u"  *Scene duration:10\n"
             u"    *Track value:@x\n"
             u"      *Keyframe at:1 v:0\n"
             u"    *Footage src:'a.mp4' trim:[1]\n"
             u"    *Layer id:'one' in:2\n"
             u"      *Sound src:'s.mp3' trim:[0.5, 'x'] mute:true speed:-1\n"
             u"    *Layer id:'two' in:2 out:1\n"
             u"      *Footage src:'b.mp4' trim:['a', 3]\n"
             u"    *Track value:@y\n"
             u"    *Keyframe at:3\n"
             u"    *Marker id:'m' at:1.5\n"
             u"  *Scene\n"
             u"    *Marker id:'later'\n"_s);
    // Lines count from zero: Column is 0 and the first scene is 1.
    EXPECT_EQ(timeline.line, 1);
    ASSERT_EQ(timeline.tracks.size(), 1u);
    EXPECT_EQ(timeline.tracks[0].value, u"x"_s);
    ASSERT_EQ(timeline.tracks[0].keys.size(), 1u);
    EXPECT_EQ(timeline.tracks[0].keys[0].at, 1);
    ASSERT_EQ(timeline.clips.size(), 1u);
    // A clip outside a layer spans the whole scene, here 0 to 10.
    EXPECT_EQ(timeline.clips[0].start, 0);
    EXPECT_EQ(timeline.clips[0].end, 10);
    EXPECT_EQ(timeline.clips[0].trimIn, 1);
    EXPECT_FALSE(timeline.clips[0].trimOut);
    ASSERT_EQ(timeline.layers.size(), 2u);
    const TimelineClip& sound = timeline.layers[0].clips.at(0);
    EXPECT_EQ(sound.kind, TimelineClipKind::audio);
    // A clip takes its start from its layer's `in`, and as that layer has no `out`, it runs to the
    // end of the scene at 10.
    EXPECT_EQ(sound.start, 2);
    EXPECT_EQ(sound.end, 10);
    EXPECT_EQ(sound.trimIn, 0.5);
    // The two trim entries are read independently: 'x' is no number, so there is no trim end, yet
    // 0.5 is kept as the start. In the other layer ['a', 3] gives a start of 0 and an end of 3.
    EXPECT_FALSE(sound.trimOut);
    EXPECT_TRUE(sound.mute);
    EXPECT_EQ(sound.speed, -1);
    const TimelineClip& footage = timeline.layers[1].clips.at(0);
    // The layer goes from 2 to 1, and the length is held at 0 instead of becoming -1.
    EXPECT_EQ(footage.durationSeconds(), 0);
    EXPECT_EQ(footage.trimIn, 0);
    EXPECT_EQ(footage.trimOut, 3);
    // A track after a layer's subtree joins that layer; a keyframe not under a track is ignored.
    ASSERT_EQ(timeline.layers[1].tracks.size(), 1u);
    EXPECT_EQ(timeline.layers[1].tracks[0].value, u"y"_s);
    EXPECT_TRUE(timeline.layers[1].tracks[0].keys.empty());
    // A later scene's elements join the first.
    ASSERT_EQ(timeline.markers.size(), 2u);
    EXPECT_EQ(timeline.markers[0].at, 1.5);
    EXPECT_EQ(timeline.markers[1].id, u"later"_s);
}

// With a speed, a key's time is the distance between values divided by the speed, added up along
// the track. At speed 2 the values 0, 10, 4 are 10 and 6 apart, so the keys fall at 0, 5 and 8. A
// pause of 1 on the middle key delays only what follows: 0, 5, 9.
TEST_F(SceneTimelineTest, PathTracksTimeTheirKeysBySpeed)
{
    // The keys passed in need four spaces of indent to fall under the track.
    const auto keyTimes = [](const QString& keys) {
        const SceneTimeline timeline = read(u"*Scene\n  *Track value:@x speed:2\n"_s + keys);
        std::vector<double> times;
        for (const TimelineKeyframe& key : timeline.tracks.at(0).keys)
            times.push_back(key.at);
        return times;
    };
    EXPECT_EQ(keyTimes(u"    *Keyframe v:0\n    *Keyframe v:10\n    *Keyframe v:4\n"_s),
              (std::vector<double>{0, 5, 8}));
    EXPECT_EQ(keyTimes(u"    *Keyframe v:0\n    *Keyframe v:10 pause:1\n    *Keyframe v:4\n"_s),
              (std::vector<double>{0, 5, 9}));
    // Lists are measured as points: from [0, 0] to [3, 4] is 5, which takes 2.5 at speed 2.
    EXPECT_EQ(keyTimes(u"    *Keyframe v:[0, 0]\n    *Keyframe v:[3, 4]\n"_s),
              (std::vector<double>{0, 2.5}));
    // Lists of different lengths have no distance, so the track keeps the written times 1 and 7
    // instead of computing any.
    EXPECT_EQ(keyTimes(u"    *Keyframe at:1 v:[0, 0]\n    *Keyframe at:7 v:[3]\n"_s),
              (std::vector<double>{1, 7}));
    const SceneTimeline stopped =
        read(u"*Scene\n  *Track value:@x speed:-1\n    *Keyframe at:4 v:0\n"_s);
    // A negative speed cannot time a path either, so the key stays at 4, while the speed itself is
    // stored as written.
    EXPECT_EQ(stopped.tracks[0].keys[0].at, 4);
    EXPECT_EQ(stopped.tracks[0].speed, -1);
}

} // namespace
} // namespace quorl::testing
