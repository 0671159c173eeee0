// *Footage in a motion scene, over a stand-in frame source: the frame asked for at each scene
// time (trim, speed, the clip's frame grid, layers), the width it is asked at, what is painted
// before and after a frame arrives, and the clip's sound in the scene's audio mix.

#include "element_test_support.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/motion/component_tree.h"
#include "render/motion/component_walks.h"
#include "render/motion/footage_component.h"
#include "render/motion/scene_audio_mix.h"
#include "render/motion/scene_walks.h"
#include "render/scene_media_hosts.h"

#include "async/task_wait.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/widgets/binding.h"

#include <QTemporaryDir>

namespace quorl::testing {
namespace motion_footage_test {

// A 1920 x 1080 clip of ten seconds at 25 frames a second; each frame is one solid colour whose
// red channel is the frame's number.
class ColourFrames final : public QuorlFrameSourceInterface {
public:
    // One call of frameAt with its arguments, so a test can check which source, clip time and
    // width the footage asked for.
    struct Ask {
        QString src;
        Duration position;
        int maxWidth = 0;
    };

    Task<std::optional<QuorlClipInfo>> open(QString src) override
    {
        opened << src;
        // The facts the expected numbers rest on: 25 frames a second give a grid of 40 ms, and
        // 1920 x 1080 gives the 16:9 shape.
        co_return QuorlClipInfo{
            .duration = Duration::fromSeconds(10), .width = 1920, .height = 1080, .fps = 25};
    }
    Task<std::optional<QImage>> frameAt(QString src, Duration position, int maxWidth) override
    {
        // Recorded before the picture is made, and with each call kept, so tests can check both
        // the last ask and that none was made.
        asked.push_back({src, position, maxWidth});
        // The picture is 16 x 9 whatever width was asked for, so source rects in the tests are in
        // these small pixels.
        QImage frame(16, 9, QImage::Format_ARGB32_Premultiplied);
        // 40000 microseconds are one frame at 25 a second: 1 s gives red 25 and 2 s gives red 50.
        // The remainder keeps the number within a colour channel.
        frame.fill(QColor(int(position.microseconds / 40000) % 256, 0, 255));
        co_return frame;
    }
    Task<std::optional<QuorlFrameTexture>> textureAt(QString, Duration, int) override
    {
        // No texture is offered, so the frames the tests see are the images from frameAt.
        co_return std::nullopt;
    }
    Task<> close(QString src) override
    {
        closed << src;
        co_return;
    }

    QStringList opened, closed;
    std::vector<Ask> asked;
};

class MotionFootageTest : public ElementsTest {
protected:
    // The hooks are reached through a static call and outlast a single test, so they are set here
    // and reset in the destructor. Both members are already built when this body runs.
    MotionFootageTest()
    {
        QuorlRegister::hooks().frameSource = frames;
        QuorlRegister::hooks().mediaProjectRoot = project.path();
    }
    // Runs before the members are destroyed, so the root is cleared while its temporary directory
    // still exists, and the next test does not inherit this source.
    ~MotionFootageTest() override
    {
        QuorlRegister::hooks().frameSource = nullptr;
        QuorlRegister::hooks().mediaProjectRoot.clear();
    }

    // Null when there is no component tree or no footage in it. The pointer belongs to the tree,
    // so tests fetch it again after showing other markup.
    QuorlFootage* footage() const
    {
        auto* box = dynamic_cast<QuorlComponentRenderBox*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
        return box && box->tree() ? find(*box->tree()) : nullptr;
    }
    // Searches depth first, the node itself before its children, and stops at the first footage.
    static QuorlFootage* find(QuorlComponent& node)
    {
        if (auto* found = dynamic_cast<QuorlFootage*>(&node))
            return found;
        for (const QuorlComponentRef& child : node.children())
            if (QuorlFootage* found = find(*child))
                return found;
        return nullptr;
    }
    // Shows the scene stopped at the time and lets the frame it asks for arrive.
    void showAt(const QString& markup, double seconds, tk::Size size = {320, 180})
    {
        show(markup, size);
        seekTo(seconds);
    }
    // Moves a scene that is already on screen, so a test can step through time without building it
    // anew.
    void seekTo(double seconds)
    {
        seekScenes(tester.binding().renderView(), seconds);
        tester.pump();
        tester.pump();
    }
    // Paints the footage alone on a canvas of its own at a zero offset, so the rects are relative
    // to the footage and nothing else in the scene adds images. The size should match the one the
    // scene was shown at.
    std::vector<tk::DrawImageRectOp> images(tk::Size size = {320, 180}) const
    {
        QuorlFootage* shown = footage();
        EXPECT_TRUE(shown);
        tk::Canvas canvas;
        if (shown)
            shown->paint(canvas, {}, size);
        std::vector<tk::DrawImageRectOp> found;
        // The named pointer keeps the display list alive for the whole loop; a temporary in the
        // loop's header need not live that long.
        const std::shared_ptr<const tk::DisplayList> list = canvas.finish();
        for (const tk::DisplayOp& op : list->ops())
            if (const auto* image = std::get_if<tk::DrawImageRectOp>(&op))
                found.push_back(*image);
        return found;
    }

    QTemporaryDir project;
    std::shared_ptr<ColourFrames> frames = std::make_shared<ColourFrames>();
};

TEST_F(MotionFootageTest, TheFrameAskedForFollowsTheSceneTimeThroughTrimSpeedAndTheFrameGrid)
{
    // sceneSeconds is the time on the scene's clock, askedUs the clip position in microseconds
    // that should reach the frame source.
    struct TimeCase {
        const char* name;
        const char* footage;
        double sceneSeconds;
        std::int64_t askedUs;
    };
    // The clip time is the trim's start plus scene time x speed: 4 + 2 x 0.5 = 5 s. With the trim
    // [2, 3], 2 + 10 = 12 s is held at 3 s. On the grid of 40 ms, 1.03 s lies 25.75 frames in and
    // goes down to frame 25, at 1.00 s.
    const TimeCase cases[] = {
        {"plain", "src:'walk.mp4'", 2.0, 2000000},
        {"speed 0 plays at 1", "src:'walk.mp4' speed:0", 2.0, 2000000},
        {"a negative speed plays at 1", "src:'walk.mp4' speed:-2", 2.0, 2000000},
        {"half speed from a trim", "src:'walk.mp4' speed:0.5 trim:[4s]", 2.0, 5000000},
        {"held at the trim's end", "src:'walk.mp4' trim:[2, 3]", 10.0, 3000000},
        {"snapped to the 25 fps grid", "src:'walk.mp4'", 1.03, 1000000},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        frames->asked.clear();
        showAt(u"*Scene duration:20 autoplay:false\n  *Footage "_qs + QString::fromUtf8(c.footage),
               c.sceneSeconds);
        ASSERT_FALSE(frames->asked.empty());
        // The last ask counts, because showing the scene before the seek may already have asked
        // for a frame.
        EXPECT_EQ(frames->asked.back().position.microseconds, c.askedUs);
        EXPECT_EQ(frames->asked.back().src, project.path() + u"/walk.mp4"_qs);
        ASSERT_TRUE(footage());
        EXPECT_TRUE(footage()->isFrameReady());
    }

    // Goes on from the last row, whose footage is still shown at 1.03 s. Its frame 25 covers 1.00
    // s too, while 1.04 s is the start of frame 26.
    frames->asked.clear();
    seekTo(1.0);
    EXPECT_TRUE(frames->asked.empty()) << "1.03 s showed the frame of 1.00 s already";
    seekTo(1.04);
    ASSERT_EQ(frames->asked.size(), 1u);
    EXPECT_EQ(frames->asked[0].position.microseconds, 1040000) << "the next frame of the grid";
}

TEST_F(MotionFootageTest, FootageOutsideItsLayerAsksForNothingAndCountsAsReady)
{
    const QString scene = u"*Scene duration:20 autoplay:false\n  *Layer in:1 out:3\n"
                          "    *Footage src:'walk.mp4' poster:#00ff00"_qs;
    // One time before the layer, one exactly at its end and one after it. 3.0 is among them
    // because a layer no longer shows at its out time.
    for (const double seconds : {0.5, 3.0, 4.0}) {
        SCOPED_TRACE(seconds);
        frames->asked.clear();
        showAt(scene, seconds);
        EXPECT_TRUE(frames->asked.empty());
        ASSERT_TRUE(footage());
        EXPECT_TRUE(footage()->isFrameReady());
    }
    // Within the layer, time counts from its start: 2 s of scene minus the 1 s of in.
    seekTo(2.0);
    ASSERT_EQ(frames->asked.size(), 1u);
    EXPECT_EQ(frames->asked[0].position.microseconds, 1000000) << "the layer's clock reads 1 s";
}

TEST_F(MotionFootageTest, AFrameIsAskedForAtTheWidthItIsDrawnAndNotAgainWhileItIsSharpEnough)
{
    showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4' fit:'cover'"_qs, 1.0,
           {300, 300});
    QuorlFootage* shown = footage();
    ASSERT_TRUE(shown);
    // Covering a square, a 16:9 clip is drawn 533 px wide.
    EXPECT_EQ(shown->targetWidth(), 533);
    EXPECT_EQ(frames->asked.back().maxWidth, 533);

    frames->asked.clear();
    // The first hint scales the width to ask for: 533.33 x 1.04 rounds to 555 and x 1.07 to 571.
    // The frame at hand is kept at 96 % of the wanted width but not at 93 %, so the limit lies
    // between them.
    shown->setExportHints(1.04, true);
    shown->tick(0);
    EXPECT_TRUE(frames->asked.empty()) << "a frame of 533 px is 96 % of 555 px";
    EXPECT_TRUE(shown->isFrameReady());
    shown->setExportHints(1.07, true);
    EXPECT_FALSE(shown->isFrameReady()) << "533 px is 93 % of 571 px";
    auto settling = shown->settle(Duration::fromSeconds(2));
    // The task from settle has no result, so a small coroutine wraps it and returns true, and an
    // empty optional then means that the wait ran out. The task is passed as a parameter and not
    // captured, because the lambda object is gone before the coroutine ends.
    std::optional<bool> settled = waitForTask(
        [](Task<> waiting) -> Task<bool> {
            co_await std::move(waiting);
            co_return true;
        }(std::move(settling)),
        5000);
    EXPECT_TRUE(settled);
    ASSERT_EQ(frames->asked.size(), 1u);
    EXPECT_EQ(frames->asked[0].maxWidth, 571);
    EXPECT_TRUE(shown->isFrameReady());
    // Puts the scale back to 1 before the next case.
    shown->setExportHints(1, false);

    frames->asked.clear();
    showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4' fit:'contain'"_qs, 1.0,
           {300, 300});
    ASSERT_FALSE(frames->asked.empty());
    EXPECT_EQ(frames->asked.back().maxWidth, 300) << "contained, the clip is drawn box-wide";
}

TEST_F(MotionFootageTest, ThePosterShowsUntilAFrameArrivesAndTheFrameIsFittedAtItsFocus)
{
    QuorlRegister::hooks().frameSource = nullptr;
    // ok starts as true, so reading false afterwards shows that the footage itself wrote to the
    // variable bound to supported.
    showAt(u"@ok:true\n*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4' poster:#00ff00 "
           "supported:$ok"_qs,
           1.0);
    EXPECT_EQ(variableValue(u"ok"_qs), Value(false)) << "no frame source: not supported";
    EXPECT_TRUE(images().empty());
    // Painted by hand, since images() keeps only image ops and the poster colour is recorded as a
    // rect.
    tk::Canvas poster;
    footage()->paint(poster, {}, {320, 180});
    bool green = false;
    const std::shared_ptr<const tk::DisplayList> list = poster.finish();
    for (const tk::DisplayOp& op : list->ops())
        if (const auto* rect = std::get_if<tk::DrawRectOp>(&op))
            green = green || rect->paint.color == tk::Color(0xFF00FF00);
    EXPECT_TRUE(green) << "the poster colour fills the box";

    QuorlRegister::hooks().frameSource = frames;
    showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4' focusX:0"_qs, 1.0,
           {90, 90});
    std::vector<tk::DrawImageRectOp> drawn = images({90, 90});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image.pixelColor(0, 0).red(), 25) << "the frame at 1 s is frame 25";
    EXPECT_EQ(drawn[0].dst, tk::Rect::fromLTWH(0, 0, 90, 90));
    // A square cut from the 16 x 9 picture is 9 wide. focusX 0 keeps the left edge, where a
    // centred cut would start at 3.5.
    EXPECT_EQ(drawn[0].src, tk::Rect::fromLTWH(0, 0, 9, 9)) << "covered, from the left edge";

    showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4' fit:'contain' "
           "focusY:1"_qs,
           2.0, {160, 160});
    drawn = images({160, 160});
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].image.pixelColor(0, 0).red(), 50);
    // At 160 wide the clip is 90 high, which leaves 70 free in the square, and focusY 1 puts all
    // of it above.
    EXPECT_EQ(drawn[0].dst, tk::Rect::fromLTWH(0, 70, 160, 90)) << "contained, at the bottom";
}

TEST_F(MotionFootageTest, SourcesOutsideTheProjectShowNoFootage)
{
    // A path that climbs out of the root, an absolute one, a file address and blanks. Each has to
    // be turned down before the source is even opened.
    for (const char* source : {"../walk.mp4", "/etc/walk.mp4", "file:///etc/walk.mp4", "  "}) {
        SCOPED_TRACE(source);
        frames->asked.clear();
        showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'"_qs +
                   QString::fromUtf8(source) + u"'"_qs,
               1.0);
        EXPECT_TRUE(frames->asked.empty());
        EXPECT_TRUE(frames->opened.isEmpty());
    }
    // A web address is passed on without the project root in front. The alpha mode travels as a
    // fragment at its end, so the source learns of it from the string alone.
    showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'https://example.org/a.mp4' "
           "alpha:'packed'"_qs,
           1.0);
    ASSERT_FALSE(frames->asked.empty());
    EXPECT_EQ(frames->asked.back().src, u"https://example.org/a.mp4#quorl-alpha=packed"_qs);
}

TEST_F(MotionFootageTest, TheClipIsClosedWhenTheFootageGoes)
{
    showAt(u"*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4'"_qs, 1.0);
    // Comparing the whole list also shows that the clip was opened only once.
    ASSERT_EQ(frames->opened, QStringList{project.path() + u"/walk.mp4"_qs});
    // The new scene has no footage in it, so the old one is dropped, and its clip has to be closed
    // under the same path.
    show(u"*Scene duration:20 autoplay:false\n  *Rect"_qs);
    tester.pump();
    EXPECT_EQ(frames->closed, frames->opened);
}

// Decodes nothing but the asked span's length, so the mix's arithmetic shows.
class SilentSounds final : public QuorlAudioSourceInterface {
public:
    Task<Result<std::vector<float>>> pcm(QString path, int channels, Duration from, int rate,
                                         Duration to) override
    {
        asked.push_back({path, from, to, rate});
        // Clip seconds times rate, rounded so that a product just below a whole number loses no
        // sample. From 1 s to 5 s at 24000 that is 96000 for each channel.
        const auto frames = std::llround(double(to.microseconds - from.microseconds) / 1e6 * rate);
        co_return std::vector<float>(std::size_t(channels * frames), 0.1f);
    }
    // from and to are times in the clip, not in the scene.
    struct Ask {
        QString path;
        Duration from, to;
        int rate = 0;
    };
    std::vector<Ask> asked;
};

TEST_F(MotionFootageTest, TheClipsSoundGoesIntoTheMixAtItsSpeedUnlessMuted)
{
    auto sounds = std::make_shared<SilentSounds>();
    QuorlRegister::hooks().audioSource = sounds;
    // Shows a fresh scene and mixes its first 2000 ms. If the wait runs out, an empty mix comes
    // back and the expectations fail on it.
    const auto mixOf = [this](const QString& footageParams) {
        show(u"*Scene duration:20 autoplay:false\n  *Footage src:'walk.mp4' "_qs + footageParams);
        return waitForTask(mixQuorlSceneAudio(&tester.binding().renderView(), 0, 2000, {}))
            .value_or(QuorlAudioMix{});
    };
    // The mix runs at 48000 samples a second, so double speed asks for half that rate: 4 s of clip
    // at 24000 give as many samples as 2 s of scene at 48000. The span starts at the trim's 1 s
    // and ends at 1 + 2 x 2 = 5 s.
    const QuorlAudioMix twice = mixOf(u"speed:2 trim:[1s]"_qs);
    EXPECT_EQ(twice.tracks, 1);
    ASSERT_EQ(sounds->asked.size(), 1u);
    EXPECT_EQ(sounds->asked[0].path, project.path() + u"/walk.mp4"_qs);
    EXPECT_EQ(sounds->asked[0].rate, 24000);
    EXPECT_EQ(sounds->asked[0].from.microseconds, 1000000);
    EXPECT_EQ(sounds->asked[0].to.microseconds, 5000000) << "two scene seconds are four of clip";

    // 48000 / 0.1 = 480000 is beyond the range allowed for the decoder. The track is left out, and
    // the error names the file and the speed.
    const QuorlAudioMix slow = mixOf(u"speed:0.1"_qs);
    EXPECT_EQ(slow.tracks, 0);
    EXPECT_EQ(slow.error,
              project.path() +
                  u"/walk.mp4: speed:0.1 asks the decoder for 480000Hz — out of range"_qs);

    // Emptied so that asks from the mixes above do not count. Muted sound is not even among the
    // declared ones, and no samples are fetched for it.
    sounds->asked.clear();
    const QuorlAudioMix muted = mixOf(u"mute:true"_qs);
    EXPECT_EQ(muted.declared, 0);
    EXPECT_TRUE(sounds->asked.empty());
    // Reset here because the fixture's destructor clears only the frame source and the project
    // root.
    QuorlRegister::hooks().audioSource = nullptr;
}

} // namespace motion_footage_test
} // namespace quorl::testing
