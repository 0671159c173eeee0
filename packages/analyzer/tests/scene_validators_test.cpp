/*
 * Checks the rules for scenes: layers and keys that never play, clashing or misordered keys,
 * elements that need a scene around them, sizes that look like pixels, and a scene beside other
 * roots. The path timing functions are tested first with plain values. Most scene cases parse a
 * short source, run the tree validator and compare codes with zero-based line:column positions;
 * the roots validator works on raw text and is compared by offsets instead.
 */
#include "analyzer/path_times.h"
#include "analyzer/scene_roots_validator.h"
#include "analyzer/scene_validator.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;

// `testing` here resolves to quorl::testing, which is found before the global namespace of
// GoogleTest.
class SceneValidatorTest : public testing::AnalyzerTest {
protected:
    std::vector<Diagnostic> check(const QString& source)
    {
        return testing::runTreeValidator(SceneValidator(), source);
    }
};

// Lengths exist for two numbers or for two number lists of the same size; other pairs give
// nullopt, so a caller can tell "no distance" from a distance of zero.
TEST(PathTimesTest, WalksFromValueToValue)
{
    EXPECT_EQ(pathSegmentLength(Value(1), Value(4.5)), std::optional<double>(3.5));
    EXPECT_EQ(
        pathSegmentLength(Value::list({Value(0), Value(0)}), Value::list({Value(3), Value(4)})),
        std::optional<double>(5.0));
    EXPECT_EQ(pathSegmentLength(Value::list({Value(0)}), Value::list({Value(3), Value(4)})),
              std::nullopt);
    EXPECT_EQ(pathSegmentLength(Value(u"a"_s), Value(1)), std::nullopt);
    // The pause of 1 belongs to the first key, and keys beyond the end of the pause list have
    // none. At speed 10 the steps of 10 and 20 take 1 and 2 seconds, so the times are 0, then 0 +
    // 1 + 1 = 2, then 2 + 2 = 4.
    EXPECT_EQ(pathKeyTimes({Value(0), Value(10), Value(30)}, {1.0}, 10.0),
              std::optional<std::vector<double>>({0.0, 2.0, 4.0}));
    // A speed of zero would mean dividing by zero, so there is no result, just as there is none
    // for an empty list of values.
    EXPECT_EQ(pathKeyTimes({Value(0), Value(10)}, {}, 0.0), std::nullopt);
    EXPECT_EQ(pathKeyTimes({}, {}, 1.0), std::nullopt);
}

TEST_F(SceneValidatorTest, LayersThatNeverPlay)
{
    // The scene gives no duration, so the default of 5 seconds is the limit that 6 exceeds.
    const std::vector<Diagnostic> late = check(u"*Scene\n  *Layer in:6\n"_s);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].message, u"This layer starts at 6s, and the scene is only 5s long — it plays "
                               "on no frame at all."_s);
    // The second layer starts after the scene's end and also ends before it starts. Just one
    // finding is wanted, the one about its own bounds, so the two checks must not both fire.
    for (const QString& layer : {u"*Layer in:2 out:2"_s, u"*Layer in:7 out:2"_s}) {
        const std::vector<Diagnostic> found = check(u"*Scene\n  "_s + layer + u'\n');
        ASSERT_EQ(found.size(), 1u) << layer.toStdString();
        EXPECT_TRUE(found[0].message.startsWith(u"This layer ends at or before it starts"_s));
    }
    EXPECT_TRUE(check(u"*Scene\n  *Layer in:2 out:2.5\n"_s).empty());
    // 800ms has to be turned into 0.8 seconds both for the comparison with `in:1` and for the
    // message.
    const std::vector<Diagnostic> short_ = check(u"*Scene duration:800ms\n  *Layer in:1\n"_s);
    ASSERT_EQ(short_.size(), 1u);
    EXPECT_TRUE(short_[0].message.contains(u"the scene is only 0.8s long"_s));
}

TEST_F(SceneValidatorTest, KeysAgainstTheirLayerAndTrack)
{
    // Key times count from the start of the layer, so the limit is its length, 3 - 1 = 2, not its
    // end at 3. A key at 2.0004 is within the rounding tolerance, while 2.001 is reported.
    const QString layer = u"*Scene\n  *Layer in:1 out:3\n    *Track\n"_s;
    EXPECT_TRUE(check(layer + u"      *Keyframe at:2.0004 v:0\n"_s).empty());
    const std::vector<Diagnostic> past = check(layer + u"      *Keyframe at:2.001 v:0\n"_s);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].code, u"keyframe_after_layer"_s);
    EXPECT_TRUE(past[0].message.startsWith(
        u"This key stands at 2.001s of a layer that lasts 2s, so it is never reached"_s));

    const QString track = u"*Scene\n  *Track\n"_s;
    const struct {
        const char* name;
        QString keys;
        QStringList findings;
    } cases[] = {
        {"two keys without at",
         u"    *Keyframe v:0\n    *Keyframe v:1\n"_s,
         {u"keyframes_collide 3:4"_s}},
        {"close but apart", u"    *Keyframe at:1 v:0\n    *Keyframe at:1.0004 v:1\n"_s, {}},
        {"repeated twice",
         u"    *Keyframe at:1 v:0\n    *Keyframe at:1 v:1\n    *Keyframe at:1 v:2\n"_s,
         {u"keyframes_collide 3:4"_s, u"keyframes_collide 4:4"_s}},
        {"out of order",
         u"    *Keyframe at:0 v:0\n    *Keyframe at:2 v:1\n    *Keyframe at:1 v:2\n"_s,
         {u"keys_unordered 1:2"_s}},
        {"equal moments are in order",
         u"    *Keyframe at:2 v:0\n    *Keyframe at:3 v:1\n    *Keyframe v:2\n"_s,
         {}},
        {"pause without speed",
         u"    *Keyframe at:0 v:0 pause:1\n"_s,
         {u"pause_without_speed 2:4"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingsAt(check(track + c.keys)), c.findings) << c.name;

    // With a speed the times come from the path, so a written `at` is reported on the key that has
    // it. The 5 followed by 1 must not add an order finding, because those times are not the ones
    // in use.
    const QString path = u"*Scene\n  *Track speed:10\n    *Keyframe v:0\n    *Keyframe at:5 "
                         "v:10\n    *Keyframe at:1 v:0\n"_s;
    EXPECT_EQ(findingsAt(check(path)),
              (QStringList{u"track_speed_at 3:4"_s, u"track_speed_at 4:4"_s}));
    EXPECT_EQ(findingsAt(check(u"*Scene\n  *Track\n"_s)), QStringList{u"track_without_keys 1:2"_s});
}

TEST_F(SceneValidatorTest, ClocksAndSurfaces)
{
    // A scene inside a scene is reported where it stands, however deep, and the outermost one is
    // left alone. A timed element at the root is outside a scene, but inside a macro it is
    // accepted, as the macro may be placed in a scene elsewhere.
    EXPECT_EQ(findingsAt(check(u"*Scene\n  Column\n    *Scene\n      *Scene\n"_s)),
              (QStringList{u"scene_in_scene 2:4"_s, u"scene_in_scene 3:6"_s}));
    EXPECT_EQ(findingsAt(check(u"*Layer in:0\n"_s)), QStringList{u"time_outside_scene 0:0"_s});
    EXPECT_TRUE(check(u"@Intro\n  *Layer in:0\n"_s).empty());
    EXPECT_EQ(findingsAt(check(u"*Scene\n  Image \"a.png\"\n"_s)),
              QStringList{u"image_in_scene 1:2"_s});

    // Sizes are fractions of the frame unless something sets other units, so 1 is a full frame and
    // passes, while 2 is taken for pixels. `units:px` or a viewBox on the scene lifts the rule,
    // but an artboard in between does not pass the scene's viewBox on. Within a macro the surface
    // is unknown, so nothing is reported. A caption style's finding is placed on the captions
    // element, not on the style line.
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } sizes[] = {
        {"text in pixels", u"*Scene\n  *Text \"Hi\" size:2\n"_s, {u"text_size_in_fractions 1:2"_s}},
        {"text as a fraction", u"*Scene\n  *Text \"Hi\" size:1\n"_s, {}},
        {"units on the element", u"*Scene\n  *Text \"Hi\" size:2 units:px\n"_s, {}},
        {"viewBox on the scene", u"*Scene viewBox:[1080, 1920]\n  *Text \"Hi\" size:40\n"_s, {}},
        {"viewBox above the artboard",
         u"*Scene viewBox:[1080, 1920]\n  *Artboard\n    *Text \"Hi\" size:40\n"_s,
         {u"text_size_in_fractions 2:4"_s}},
        {"inside a macro", u"@Title\n  *Text \"Hi\" size:40\n"_s, {}},
        {"captions style",
         u"*Scene\n  *Captions\n    #style fontSize:48\n"_s,
         {u"text_size_in_fractions 1:2"_s}},
        {"sprite width only",
         u"*Scene\n  *Sprite src:\"a.png\" w:96 h:0.5\n"_s,
         {u"sprite_size_in_fractions 1:2"_s}},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(findingsAt(check(c.source)), c.findings) << c.name;

    const std::vector<Diagnostic> text = check(u"*Scene\n  *Text \"Hi\" size:1.5\n"_s);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_TRUE(text[0].message.contains(u"`size:1.5` asks for text 1.5 frames tall"_s));
    // Only `w:96` is too large; 0.5 is a valid fraction, so the message must name the width alone.
    const std::vector<Diagnostic> sprite = check(u"*Scene\n  *Sprite w:96 h:0.5\n"_s);
    ASSERT_EQ(sprite.size(), 1u);
    EXPECT_TRUE(sprite[0].message.contains(u"frame: `w:96` asks"_s));
}

TEST(SceneRootsValidatorTest, ASceneAmongSeveralRoots)
{
    // Indented lines, comments, imports and macro definitions are not roots, so a scene with
    // comments around it stands alone and passes.
    const SceneRootsValidator validator;
    EXPECT_TRUE(
        testing::findingSpans(validator, u"// intro\n*Scene\n  *Layer\n// end\n"_s).isEmpty());
    // The lines before State take 11 + 6 + 7 = 24 characters, so its line starts at 24, and the
    // span ends at 34, before the two trailing blanks. The finding marks the first root, even
    // though that is not the scene.
    const QString source = u"import \"x\"\n@Card\n  Text\nState @n:0  \n*Scene duration:2\n"_s;
    EXPECT_EQ(testing::findingSpans(validator, source),
              QStringList{u"scene_multiple_roots 24-34"_s});
    const std::vector<Diagnostic> found = testing::runTextValidator(validator, source);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].message.startsWith(u"This file has several roots (State, *Scene)"_s));
    // Several roots without a scene among them are not this validator's concern.
    EXPECT_TRUE(testing::findingSpans(validator, u"State\nColumn\n"_s).isEmpty());
}

} // namespace
} // namespace quorl
