// The sound of motion scenes: *Sound elements found under a rendered page, decoded through a
// stand-in decoder for the part of the range their layers let them sound, and mixed with their
// gains, trims, fades, ducking under voices and the limiter.

#include "element_test_support.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/motion/scene_audio_mix.h"
#include "render/scene_media_hosts.h"

#include "async/task_wait.h"

#include "toolkit/widgets/binding.h"

#include <QFileInfo>

#include <cmath>
#include <map>

namespace quorl::testing {
namespace motion_sound_test {

// Answers every file it knows with a constant level for the asked span (cut at the file's
// length), and fails every other one.
class LevelSounds final : public QuorlAudioSourceInterface {
public:
    // What the mixer asked for in one request, kept so that tests can check the span and rate and
    // not just the sound that results.
    struct Call {
        QString path;
        Duration from;
        Duration to;
        int rate = 0;
    };
    struct File {
        float level = 0;
        // An hour by default, longer than the spans mixed here, so a sound ends early only where a
        // test gives its file a length.
        double seconds = 3600;
    };

    Task<Result<std::vector<float>>> pcm(QString path, int channels, Duration from, int rate,
                                         Duration to) override
    {
        // Recorded before the file is looked up, so requests that go on to fail are seen as well.
        calls.push_back({path, from, to, rate});
        // Only the file name counts, whatever directory the resolver put in front of it.
        const auto file = files.find(QFileInfo(path).fileName());
        if (file == files.end())
            co_return fail(u"media.decode"_qs, u"cannot decode"_qs);
        const double end = std::min(double(to.microseconds), file->second.seconds * 1e6);
        // A span that starts beyond the end of the file would come out negative and is held at no
        // frames. For a file of 1 s asked for 0 to 5 s at 48000, this gives 48000 frames.
        const auto frames =
            std::max<std::int64_t>(0, std::llround((end - double(from.microseconds)) / 1e6 * rate));
        co_return std::vector<float>(std::size_t(channels * frames), file->second.level);
    }

    // Keyed by file name without a directory; a name that is not listed stands for a file that
    // cannot be decoded.
    std::map<QString, File> files;
    // In order of request, and kept until a test clears it.
    std::vector<Call> calls;
};

class MotionSoundTest : public ElementsTest {
protected:
    MotionSoundTest()
    {
        // The levels are picked for their sums: music and voice together stay below full scale at
        // 0.75, while two loud ones reach 1.6 and go over it.
        sounds->files = {{u"music.wav"_qs, {0.25f}},
                         {u"voice.wav"_qs, {0.5f}},
                         {u"loud.wav"_qs, {0.8f}},
                         {u"short.wav"_qs, {0.25f, 1.0}}};
        QuorlRegister::hooks().audioSource = sounds;
    }
    // The hook is global to the process, so it is emptied again to keep this decoder out of later
    // tests.
    ~MotionSoundTest() override { QuorlRegister::hooks().audioSource = nullptr; }

    // Shows the page, starts the mix from the render view and waits for its task to end. Without a
    // resolver of its own, a test gets one that puts each source below /project/.
    QuorlAudioMix mix(const QString& markup, double fromMs, double toMs,
                      SceneAssetResolver resolve = {})
    {
        show(markup, {480, 270});
        std::optional<QuorlAudioMix> mixed = waitForTask(mixQuorlSceneAudio(
            &tester.binding().renderView(), fromMs, toMs,
            resolve ? resolve : [](const QString& source) -> Result<QString> {
                return u"/project/"_qs + source;
            }));
        EXPECT_TRUE(mixed) << "the mix did not end";
        // After a failed wait the empty mix lets the caller's remaining checks run.
        return mixed.value_or(QuorlAudioMix{});
    }

    // The left sample at the time, seconds from the start of the mixed range.
    static double at(const QuorlAudioMix& mix, double seconds)
    {
        // Samples are interleaved in pairs, so the left one of a frame is at twice the frame's
        // index. Beyond the end the result is not a number, which equals nothing, so a time
        // outside the mix cannot pass for silence.
        const auto index = std::size_t(2 * std::llround(seconds * kQuorlMixRate));
        return index < mix.samples.size() ? mix.samples[index] : std::nan("");
    }

    // Initialised before the constructor body runs, which fills it and hands it to the hook.
    std::shared_ptr<LevelSounds> sounds = std::make_shared<LevelSounds>();
};

// Two time scales meet here: the decoder is asked in the file's own time, while the result is
// checked in time from the start of the mixed range.
TEST_F(MotionSoundTest, ASoundIsDecodedForTheSpanItsClocksLetItSoundAndPlacedThere)
{
    struct PlacementCase {
        const char* name;
        const char* body;
        double fromMs, toMs;
        std::int64_t decodedFromUs, decodedToUs;
        // Seconds into the range where the sound is heard, and where not.
        std::vector<double> heard, silent;
    };
    // In the case starting inside the layer, the range begins at 2 s and the layer at 1 s, so the
    // file is entered at 1 s and left at 2 s, and is heard for the first second of the mix. The
    // short file is still asked for all 5 s; what the decoder does not deliver stays silent.
    const PlacementCase cases[] = {
        {"a delay of 2 s, mixed over 0-5 s",
         "*Delay by:2s\n    *Sound src:'music.wav'",
         0,
         5000,
         0,
         3000000,
         {2.0, 4.9},
         {1.99}},
        {"a layer from 1 to 3 s",
         "*Layer in:1 out:3\n    *Sound src:'music.wav'",
         0,
         5000,
         0,
         2000000,
         {1.0, 2.9},
         {0.99, 3.01}},
        {"a range that starts inside the layer",
         "*Layer in:1 out:3\n    *Sound src:'music.wav'",
         2000,
         5000,
         1000000,
         2000000,
         {0, 0.9},
         {1.01}},
        {"a trim from 10 s to 10.5 s of the file",
         "*Sound src:'music.wav' trim:[10s, 10.5]",
         0,
         5000,
         10000000,
         10500000,
         {0.49},
         {0.51}},
        {"a file shorter than the span",
         "*Sound src:'short.wav'",
         0,
         5000,
         0,
         5000000,
         {0.99},
         {1.01}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The decoder lives as long as the whole test, so without this the check for a single
        // request would fail from the second case on.
        sounds->calls.clear();
        const QuorlAudioMix mixed =
            mix(u"*Scene duration:10\n  "_qs + QString::fromUtf8(c.body), c.fromMs, c.toMs);
        EXPECT_EQ(mixed.declared, 1);
        EXPECT_EQ(mixed.tracks, 1);
        EXPECT_FALSE(mixed.error);
        // The mix covers the full range however little of it sounds: two channels at 48 frames a
        // millisecond, 480000 samples for 5 s.
        EXPECT_EQ(mixed.samples.size(), std::size_t(2 * (c.toMs - c.fromMs) * 48));
        ASSERT_EQ(sounds->calls.size(), 1u);
        EXPECT_TRUE(sounds->calls[0].path.startsWith(u"/project/"_qs)) << "through the resolver";
        EXPECT_EQ(sounds->calls[0].from.microseconds, c.decodedFromUs);
        EXPECT_EQ(sounds->calls[0].to.microseconds, c.decodedToUs);
        EXPECT_EQ(sounds->calls[0].rate, 48000);
        for (const double t : c.heard)
            EXPECT_FLOAT_EQ(at(mixed, t), 0.25f) << "heard at " << t;
        for (const double t : c.silent)
            EXPECT_EQ(at(mixed, t), 0.0) << "silent at " << t;
    }
}

// The layer runs from 1 to 3 s, so the fade-in covers 1 to 1.5 and the fade-out 2 to 3. Their
// middles, 1.25 and 2.5, carry half the amplitude, and 1.75 lies between them at the plain gain of
// -6 dB, about 0.501.
TEST_F(MotionSoundTest, GainsAndFadesShapeATrackAndRepeatsPlaceOneTrackAnIteration)
{
    const QuorlAudioMix faded =
        mix(u"*Scene duration:10\n  *Layer in:1 out:3\n    *Sound src:'music.wav' gain:-6 "
            "fadeIn:0.5s fadeOut:1"_qs,
            0, 5000);
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(at(faded, 1.25), 0.25 * amplitude * 0.5, 1e-4) << "half way into the fade-in";
    EXPECT_NEAR(at(faded, 1.75), 0.25 * amplitude, 1e-4);
    EXPECT_NEAR(at(faded, 2.5), 0.25 * amplitude * 0.5, 1e-4) << "the fade-out ends at the out";

    // The three iterations start at 0, 1 and 2 s and keep sounding, so the level climbs by 0.25
    // each second.
    const QuorlAudioMix repeated =
        mix(u"*Scene duration:10\n  *Repeat count:3\n    *Layer in:{index}\n"
            "      *Sound src:'music.wav'"_qs,
            0, 3000);
    EXPECT_EQ(repeated.declared, 3);
    EXPECT_EQ(repeated.tracks, 3);
    EXPECT_FLOAT_EQ(at(repeated, 0.5), 0.25f);
    EXPECT_FLOAT_EQ(at(repeated, 1.5), 0.5f);
    EXPECT_FLOAT_EQ(at(repeated, 2.5), 0.75f);
}

// The music is lowered around a voice that sounds from 2 to 3 s. The fall begins before the voice
// does and the recovery takes place after it ends, both running evenly in decibels: half way means
// 3 dB of the 6.
TEST_F(MotionSoundTest, AVoiceDucksTheOtherTracksByTheirDepthWhateverItsSign)
{
    const QString scene =
        u"*Scene duration:10\n  *Sound src:'music.wav' duck:%1\n  *Layer in:2 out:3\n"
        "    *Sound src:'voice.wav' role:'voice'"_qs;
    const QuorlAudioMix down = mix(scene.arg(u"6"), 0, 5000);
    const QuorlAudioMix minus = mix(scene.arg(u"-6"), 0, 5000);
    EXPECT_EQ(down.samples, minus.samples);
    const double ducked = 0.25 * std::pow(10.0, -6.0 / 20.0);
    EXPECT_FLOAT_EQ(at(down, 1.84), 0.25f) << "before the duck starts";
    EXPECT_NEAR(at(down, 1.925), 0.25 * std::pow(10.0, -3.0 / 20.0), 1e-4) << "half way down";
    // The sum is 0.5 for the untouched voice plus about 0.125 for the lowered music.
    EXPECT_NEAR(at(down, 2.5), 0.5 + ducked, 1e-4) << "the voice itself is never ducked";
    EXPECT_NEAR(at(down, 3.2), 0.25 * std::pow(10.0, -3.0 / 20.0), 1e-4) << "half way back up";
    EXPECT_FLOAT_EQ(at(down, 3.5), 0.25f);

    // A depth of 0 turns ducking off, leaving the plain sum of 0.25 and 0.5.
    const QuorlAudioMix still = mix(scene.arg(u"0"), 0, 5000);
    EXPECT_FLOAT_EQ(at(still, 2.5), 0.75f);
}

// The peak is measured before shaping, so it can exceed 1. Once it does, the curve is applied to
// the whole mix, even to the first second, where one sound alone reaches just 0.8.
TEST_F(MotionSoundTest, AMixLouderThanFullScaleIsShapedWholeAndItsPeakReported)
{
    const QuorlAudioMix loud = mix(
        u"*Scene duration:10\n  *Sound src:'loud.wav'\n  *Layer in:1\n    *Sound src:'loud.wav'"_qs,
        0, 2000);
    EXPECT_NEAR(loud.peak, 1.6, 1e-6);
    EXPECT_NEAR(at(loud, 0.5), std::tanh(0.8), 1e-6) << "the quiet part is shaped too";
    EXPECT_NEAR(at(loud, 1.5), std::tanh(1.6), 1e-6);

    // A gain of 4 dB raises 0.25 to about 0.396, and with the voice the peak is about 0.896, still
    // under 1.
    const QuorlAudioMix quiet =
        mix(u"*Scene duration:10\n  *Sound src:'voice.wav'\n  *Sound src:'music.wav' gain:4"_qs, 0,
            1000);
    EXPECT_NEAR(quiet.peak, 0.5 + 0.25 * std::pow(10.0, 0.2), 1e-6);
    EXPECT_NEAR(at(quiet, 0.5), quiet.peak, 1e-6) << "below full scale nothing is shaped";
}

// Two of the sources fail at different stages, one in the decoder and one already in the resolver.
// The error kept is that of the first in document order, and the sound that can be read is still
// mixed.
TEST_F(MotionSoundTest, SoundsThatCannotBeReadLeaveTheFirstProblemAndTheRestOfTheMix)
{
    const QString scene = u"*Scene duration:10\n  *Sound src:'broken.wav'\n"
                          "  *Sound src:'../secret.wav'\n  *Sound src:'music.wav'\n"
                          "  *Sound src:''"_qs;
    const auto refuseOutside = [](const QString& source) -> Result<QString> {
        if (source.startsWith(u".."))
            return fail(u"fs.outside"_qs, u"leads out of the project"_qs);
        return u"/project/"_qs + source;
    };
    const QuorlAudioMix partial = mix(scene, 0, 1000, refuseOutside);
    EXPECT_EQ(partial.declared, 3) << "a sound without a source is not counted";
    EXPECT_EQ(partial.tracks, 1);
    EXPECT_EQ(partial.error, u"broken.wav: cannot decode"_qs);
    EXPECT_FLOAT_EQ(at(partial, 0.5), 0.25f);
    for (const LevelSounds::Call& call : sounds->calls)
        EXPECT_FALSE(call.path.contains(u"secret")) << "a refused path is never decoded";

    const QuorlAudioMix refused =
        mix(u"*Scene duration:10\n  *Sound src:'../secret.wav'"_qs, 0, 1000, refuseOutside);
    // When no sound at all could be read, the result has no samples, rather than a stretch of
    // silence.
    EXPECT_TRUE(refused.samples.empty());
    EXPECT_EQ(refused.error, u"../secret.wav: leads out of the project"_qs);

    const QuorlAudioMix empty = mix(scene, 1000, 1000, refuseOutside);
    EXPECT_EQ(empty.declared, 0) << "an empty range is the empty mix";
    EXPECT_FALSE(empty.error);

    // 31 minutes are 1860 s, just over the limit named in the message.
    const QuorlAudioMix tooLong = mix(scene, 0, 31 * 60 * 1000, refuseOutside);
    EXPECT_TRUE(tooLong.samples.empty());
    ASSERT_TRUE(tooLong.error);
    EXPECT_TRUE(tooLong.error->contains(u"at most 1800 s"));

    QuorlRegister::hooks().audioSource = nullptr;
    // The range is empty here too, yet the sounds are counted and an error is given: a missing
    // decoder is reported before the length of the range matters.
    const QuorlAudioMix undecoded =
        mix(u"*Scene duration:10\n  *Sound src:'a.wav'\n  *Sound src:'b.wav'"_qs, 0, 0);
    EXPECT_EQ(undecoded.declared, 2);
    EXPECT_EQ(undecoded.tracks, 0);
    EXPECT_EQ(undecoded.error, u"this build has no sound decoder — the film goes out without an "
                               u"audio track"_qs);
}

// From the shifted start at 2.5 s to the outer end at 4 s there are 1.5 s left, which is the span
// asked of the decoder, beginning at 0 in the file.
TEST_F(MotionSoundTest, TheWindowOfNestedClocksAddsShiftsAndKeepsTheEarliestEnd)
{
    const QuorlAudioMix nested = mix(u"*Scene duration:10\n  *Layer in:1 out:4\n    *Delay by:0.5\n"
                                     "      *Layer in:1 out:5\n        *Sound src:'music.wav'"_qs,
                                     0, 6000);
    // Shift 1 + 0.5 + 1 = 2.5 s; ends at the outer layer's 4 s, before the inner one's 6.5 s.
    ASSERT_EQ(sounds->calls.size(), 1u);
    EXPECT_EQ(sounds->calls[0].from.microseconds, 0);
    EXPECT_EQ(sounds->calls[0].to.microseconds, 1500000);
    EXPECT_EQ(at(nested, 2.49), 0.0);
    EXPECT_FLOAT_EQ(at(nested, 2.5), 0.25f);
    EXPECT_FLOAT_EQ(at(nested, 3.99), 0.25f);
    EXPECT_EQ(at(nested, 4.01), 0.0);
}

} // namespace motion_sound_test
} // namespace quorl::testing
