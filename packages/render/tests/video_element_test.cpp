// The Video element and its control strip through the page pipeline over a scripted media host:
// the status machine (errors, nothing opened before playback is asked for, the first seek, the
// engine taken by another player, hiding and showing, rebinding), the seek argument, the box's
// size, and the strip's clock, slider and buttons.

#include "fake_media_host.h"
#include "text_input_fixture.h"

#include "render/builders/lifecycle_slots.h"
#include "render/builders/media/video_controls.h"
#include "render/builders/media/video_element.h"
#include "render/pipeline.h"

#include "element_parser/expressions/callback_variable.h"

#include "engine/fake_clock.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/slider.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Drives a Video from both ends: tests call the callbacks the element publishes into page
// variables, play the host's part through its session, then compare the variables, the views and
// the host's log.
class VideoElementTest : public TextInputTest {
protected:
    // Member initializers run before this body, so host already exists although it is declared
    // further down.
    VideoElementTest() { useMedia(host); }

    // Registers a builder named Video over the given media, which may be null for a platform
    // without video. Call it before showing a page, since the page is built with the registered
    // builder.
    void useMedia(std::shared_ptr<QuorlMediaInterface> media)
    {
        auto builder = std::make_shared<QuorlVideoBuilder>(std::move(media));
        builder->setName(u"Video"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }
    // A page with the video's outputs bound to @supported, @status, @position, @duration,
    // @play, @pause and @seek, and its slots.
    // `objects` are the video's object lines ("#playback autoplay:true").
    void showVideo(const QString& params, const QString& objects = {}, tk::Size size = {640, 480})
    {
        // The variables start at values such as '?' and -1, so anything the video writes can be
        // told from the start value. The key counts up ('v1', 'v2'), which keeps a test that shows
        // several pages from carrying one video's state into the next. An empty `objects` adds no
        // line at all.
        show(u"@supported:'?'\n@status:'?'\n@position:-1\n@duration:-1\n@play:0\n@pause:0\n"
             "@seek:0\n@hidden:false\n"
             "Offstage offstage:{hidden}\n"
             "  Video "_qs +
                 params +
                 u" supported:$supported status:$status position:$position "
                 "duration:$duration play:$play pause:$pause seek:$seek key:'v"_qs +
                 QString::number(++m_shown) + u"'\n"_qs +
                 (objects.isEmpty() ? QString() : u"    "_qs + objects + u"\n"_qs) +
                 u"    Text 'Loading' id:'loading'\n"
                 "    Text 'Failed' id:'error'\n"
                 "    Text 'Ready' id:'ready'"_qs,
             size);
    }
    // Invokes the callback that the video stored in the named variable, then draws a frame so its
    // effects can be read. A null argument gives an empty map; anything else is passed under
    // 'position', the name seek reads.
    void call(const QString& name, Value argument = {})
    {
        auto callback = valueOf(name).hostAs<QuorlCallbackVariable>();
        // Fails while the variable still holds its starting number, that is, when the video has
        // published no callback.
        ASSERT_TRUE(callback) << name.toStdString();
        auto arguments = std::make_shared<ValueMap>();
        if (!argument.isNull())
            arguments->insert(Value(u"position"_qs), argument);
        (void)callback->call(arguments);
        tester.pump();
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }
    // Returns the host calls logged since the last take and empties the log. The frame comes first
    // so that calls made while drawing are included; tests also use it just to discard what came
    // before.
    QStringList takeLog()
    {
        tester.pump();
        return std::exchange(host->log, {});
    }
    // Taps the index-th icon button of the strip (0: play/pause, 1: mute).
    void tapStripButton(std::size_t index)
    {
        const auto buttons = tester.findAll(tk::Finder::byType<tk::IconButton>());
        ASSERT_GT(buttons.size(), index);
        // The tap needs a position in the root's coordinates, so the centre of the button's own
        // box is carried through its transform.
        auto* box = dynamic_cast<tk::RenderBox*>(buttons[index]->findRenderObject());
        ASSERT_TRUE(box);
        tester.tapAt(box->transformToRoot().transformPoint(box->size().center()));
        tester.pump(Duration::fromMilliseconds(500));
    }
    // The strip's time is recognized by its separator, so no other text on a test page may contain
    // it. The result is empty when there is no strip.
    QString stripTime() const
    {
        for (const tk::Text* text : viewsOf<tk::Text>()) {
            if (text->props().data.contains(u" / "_qs))
                return text->props().data;
        }
        return {};
    }

    // Shared with the registered builder, so a test scripts the very host the video talks to.
    std::shared_ptr<FakeMediaHost> host = std::make_shared<FakeMediaHost>();

private:
    // Each page's video is a new one.
    int m_shown = 0;
};

// The whole parameter, not just the address, ready to be passed as `params`.
const QString kSource = u"src:'https://media.example/clip.mp4'"_qs;

TEST_F(VideoElementTest, SourcesThatAreNoNetworkAddressGiveAnError)
{
    // A relative path, an empty source and a data address: none is something the host could fetch
    // from the network.
    for (const char* source :
         {"src:'videos/clip.mp4'", "src:''", "src:'data:video/mp4;base64,AA'"}) {
        SCOPED_TRACE(source);
        // Autoplay asks for playback right away, so the error appears without a call.
        showVideo(QString::fromUtf8(source) + u" poster:'https://media.example/poster.png'"_qs,
                  u"#playback autoplay:true"_qs);
        EXPECT_EQ(valueOf(u"status"_qs), Value(u"error"_qs));
        EXPECT_TRUE(shows(u"Failed"_qs));
        EXPECT_EQ(viewsOf<tk::Image>().size(), 1u) << "the poster stays";
        // The poster has no HTTP client to come from here.
        tester.takeIssues();

        // The same source without autoplay: the error has to wait until play is called.
        showVideo(QString::fromUtf8(source));
        EXPECT_EQ(valueOf(u"status"_qs), Value(u"idle"_qs)) << "nothing opens without autoplay";
        EXPECT_TRUE(shows(u"Ready"_qs));
        call(u"play"_qs);
        EXPECT_EQ(valueOf(u"status"_qs), Value(u"error"_qs));
        // The log was not taken earlier in this round, so it covers the autoplaying page as well.
        EXPECT_TRUE(takeLog().isEmpty()) << "the host was never asked";
    }
}

TEST_F(VideoElementTest, WithoutAHostVideoIsUnsupportedAndShowsTheErrorSlot)
{
    // Replaces the builder the fixture's constructor registered.
    useMedia(nullptr);
    showVideo(kSource, u"#playback autoplay:true"_qs);
    EXPECT_EQ(valueOf(u"supported"_qs), Value(false));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"unavailable"_qs));
    EXPECT_TRUE(shows(u"Failed"_qs));
    EXPECT_TRUE(viewsOf<QuorlVideoControls>().empty()) << "no strip without a host";
    // The callback is published even without a host, and calling it must leave the status alone.
    call(u"play"_qs);
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"unavailable"_qs));
}

TEST_F(VideoElementTest, NothingOpensBeforePlaybackIsAskedFor)
{
    showVideo(kSource);
    EXPECT_EQ(valueOf(u"supported"_qs), Value(true));
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"idle"_qs));
    // The starting -1 is overwritten with 0 before anything has opened.
    EXPECT_EQ(valueOf(u"position"_qs), Value(0.0));
    tester.pump(Duration::fromSeconds(5));
    EXPECT_TRUE(takeLog().isEmpty());
    call(u"play"_qs);
    // Without autoplay the open request carries no flag, so a separate play has to follow it.
    EXPECT_EQ(takeLog(), (QStringList{u"open https://media.example/clip.mp4"_qs, u"play"_qs}));
    host->session()->reportStatus(QuorlMediaStatus::playing);
    tester.pump();
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"playing"_qs));
    // The surface is in the tree while the video holds a session; it goes when another player
    // takes the engine.
    EXPECT_FALSE(tester.findAll(tk::Finder::byKey(Value(u"surface"_qs))).empty());
}

TEST_F(VideoElementTest, TheFirstSeekOpensAndSeeksWithoutPlaying)
{
    showVideo(kSource);
    // The position may come as text: '12.5' seconds reach the host as 12500 ms.
    call(u"seek"_qs, Value(u"12.5"_qs));
    EXPECT_EQ(takeLog(),
              (QStringList{u"open https://media.example/clip.mp4"_qs, u"seek 12500 ms"_qs}));
    // Text that is no number is not ignored but seeks to 0. Neither of these seeks logs another
    // open, because the session of the first is still there.
    call(u"seek"_qs, Value(u"abc"_qs));
    call(u"seek"_qs, Value(3));
    EXPECT_EQ(takeLog(), (QStringList{u"seek 0 ms"_qs, u"seek 3000 ms"_qs}));
}

TEST_F(VideoElementTest, SeekArgumentsAreSecondsToTheMicrosecond)
{
    // Duration counts microseconds, so 12.5 s is 12500000.
    EXPECT_EQ(quorlVideoSeekPosition(Value(12.5)), Duration{12500000});
    EXPECT_EQ(quorlVideoSeekPosition(Value(u"12.5"_qs)), Duration{12500000});
    EXPECT_EQ(quorlVideoSeekPosition(Value(u"abc"_qs)), Duration{0});
    EXPECT_EQ(quorlVideoSeekPosition(Value()), Duration{0});
    // 1.4 microseconds become 1.
    EXPECT_EQ(quorlVideoSeekPosition(Value(0.0000014)), Duration{1});
}

TEST_F(VideoElementTest, AnAutoplayingVideoLetsTheHostStartAndPublishesProgress)
{
    showVideo(kSource, u"#playback autoplay:true muted:true loop:true"_qs);
    // The request is out, but the host has reported no status yet.
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"loading"_qs));
    EXPECT_TRUE(shows(u"Loading"_qs));
    EXPECT_EQ(takeLog(), QStringList{u"open https://media.example/clip.mp4 autoplay muted loop"_qs})
        << "the host starts an autoplaying request itself";
    // 3725 s is 1 h 2 min 5 s and 62 s is 1 min 2 s. The two times are formatted separately, so
    // the position has no hour part beside a duration that does.
    host->session()->reportDuration(3725);
    host->session()->reportPosition(62);
    host->session()->reportStatus(QuorlMediaStatus::playing);
    tester.pump();
    EXPECT_EQ(valueOf(u"duration"_qs), Value(3725.0));
    EXPECT_EQ(valueOf(u"position"_qs), Value(62.0));
    EXPECT_EQ(stripTime(), u"1:02 / 1:02:05"_qs);
}

TEST_F(VideoElementTest, AnotherPlayerTakesTheEngineAndPlayReopensWhereItWas)
{
    // One plain file and two streaming manifests, the last with an upper-case ending to show that
    // case does not matter.
    for (const char* source : {"https://media.example/clip.mp4", "https://media.example/live.m3u8",
                               "https://media.example/live.MPD"}) {
        SCOPED_TRACE(source);
        const bool live = !QString::fromUtf8(source).endsWith(u".mp4"_qs);
        showVideo(u"src:'"_qs + QString::fromUtf8(source) + u"'"_qs);
        call(u"play"_qs);
        host->session()->reportPosition(42);
        host->session()->reportStatus(QuorlMediaStatus::playing);
        takeLog();
        // The engine goes to another player. The video reports paused, neither idle nor an error,
        // and keeps 42 s as the place to return to.
        host->takeEngine();
        tester.pump();
        EXPECT_EQ(valueOf(u"status"_qs), Value(u"paused"_qs));
        EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"surface"_qs))).empty());
        // No duration was reported in this test, hence 0:00 after the slash.
        EXPECT_EQ(stripTime(), u"0:42 / 0:00"_qs) << "the strip keeps what it was given";
        takeLog();
        call(u"play"_qs);
        // Reopening puts the seek between open and play, so playback resumes at 42 s. A manifest
        // source gets no seek and starts wherever the stream does.
        QStringList expected{u"open "_qs + QString::fromUtf8(source)};
        if (!live)
            expected << u"seek 42000 ms"_qs;
        expected << u"play"_qs;
        EXPECT_EQ(takeLog(), expected);
    }
}

TEST_F(VideoElementTest, AHiddenVideoPausesAndResumesOnlyWithAutoplay)
{
    // A playback object with what is expected of it: whether hiding sends pause, and whether
    // showing again sends play.
    struct Case {
        const char* playback;
        bool pausedWhenHidden;
        bool resumedWhenShown;
    };
    // With background:true the video plays on while hidden, so there is nothing to resume either.
    for (const Case& row : {Case{"", true, false}, Case{"#playback autoplay:true", true, true},
                            Case{"#playback background:true", false, false}}) {
        SCOPED_TRACE(row.playback);
        showVideo(kSource, QString::fromUtf8(row.playback));
        // All three rows are started by hand, so the difference on showing again comes from the
        // autoplay setting and not from who started playback.
        call(u"play"_qs);
        host->session()->reportStatus(QuorlMediaStatus::playing);
        takeLog();
        set(u"hidden"_qs, Value(true));
        EXPECT_EQ(takeLog().contains(u"pause"_qs), row.pausedWhenHidden);
        // The test answers for the host: paused where a pause was requested, otherwise still
        // playing.
        host->session()->reportStatus(row.pausedWhenHidden ? QuorlMediaStatus::paused
                                                           : QuorlMediaStatus::playing);
        set(u"hidden"_qs, Value(false));
        EXPECT_EQ(takeLog().contains(u"play"_qs), row.resumedWhenShown);
    }
}

TEST_F(VideoElementTest, AStaleOpenIsClosedAtOnceAndANewSourceWaitsIdle)
{
    // Opening now finishes only once the fake clock has moved 100 ms, which leaves time to change
    // the source in between.
    host->openDelay = Duration::fromMilliseconds(100);
    // showVideo() takes a fixed source, so this page binds src to a variable that can be changed
    // later.
    show(u"@src:'https://media.example/a.mp4'\n@status:'?'\n@play:0\n"
         "Video src:{src} status:$status play:$play"_qs);
    call(u"play"_qs);
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"loading"_qs));
    set(u"src"_qs, Value(u"https://media.example/b.mp4"_qs));
    // The pending play belonged to the old source and is dropped with it.
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"idle"_qs));
    tester.clock().advance(Duration::fromMilliseconds(100));
    tester.pump();
    // No open for b.mp4 appears: the new source waits for its own play.
    EXPECT_EQ(takeLog(), (QStringList{u"open https://media.example/a.mp4"_qs, u"close"_qs}))
        << "the late session of the old source is closed, nothing plays";
    EXPECT_EQ(valueOf(u"status"_qs), Value(u"idle"_qs));
    call(u"play"_qs);
    // The second open is delayed too, and play follows once its session has arrived.
    tester.clock().advance(Duration::fromMilliseconds(100));
    tester.pump();
    EXPECT_EQ(takeLog(), (QStringList{u"open https://media.example/b.mp4"_qs, u"play"_qs}));
}

TEST_F(VideoElementTest, ANewSourceWhilePlayingReopensAndPlays)
{
    // Unlike a source changed during opening, one changed during playback carries on by itself.
    show(u"@src:'https://media.example/a.mp4'\n@status:'?'\n@play:0\n"
         "Video src:{src} status:$status play:$play"_qs);
    call(u"play"_qs);
    host->session()->reportStatus(QuorlMediaStatus::playing);
    takeLog();
    set(u"src"_qs, Value(u"https://media.example/b.mp4"_qs));
    // The old session is closed before the new one is opened.
    EXPECT_EQ(takeLog(),
              (QStringList{u"close"_qs, u"open https://media.example/b.mp4"_qs, u"play"_qs}));
}

TEST_F(VideoElementTest, RebindingTheStatusWritesTheCurrentStatusToTheNewVariable)
{
    // Both videos share source and key and differ in the variable bound to status, so showing one
    // after the other updates a single state.
    parse(u"@a:'?'\n@b:'?'\n"
          "Video src:'https://media.example/clip.mp4' status:$a key:'v'\n"
          "Video src:'https://media.example/clip.mp4' status:$b key:'v'"_qs);
    // Pumps a page made of one child of the root. The builder copies the element reference because
    // it may run after this lambda has returned.
    const auto showElement = [this](std::size_t index) {
        const QuorlElementRef element = root->children().at(index);
        tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<tk::Builder>(
                                                   {.builder =
                                                        [element](tk::BuildContext&) {
                                                            return buildWidgetFromQuorlElement(
                                                                element);
                                                        }})}),
                        tk::Size{640, 480});
    };
    showElement(0);
    // Kept to compare addresses later: the same pointer after the switch proves the state was not
    // created anew.
    const auto* state = tester.state<tk::StateBase>(tk::Finder::byKey(Value(u"v"_qs)));
    ASSERT_TRUE(state);
    // No play variable is bound on this page, so the strip's button starts the video.
    tapStripButton(0);
    host->session()->reportStatus(QuorlMediaStatus::playing);
    tester.pump();
    EXPECT_EQ(valueOf(u"a"_qs), Value(u"playing"_qs));
    showElement(1);
    EXPECT_EQ(tester.state<tk::StateBase>(tk::Finder::byKey(Value(u"v"_qs))), state);
    // The host reported nothing after the switch, so this value was written by the rebinding
    // itself.
    EXPECT_EQ(valueOf(u"b"_qs), Value(u"playing"_qs));
    EXPECT_FALSE(host->session()->closed()) << "the same source keeps its session";
}

TEST_F(VideoElementTest, TheBoxKeepsTheAspectRatioUnlessSized)
{
    // The surface object of a row and the box size expected on a 640 by 480 page.
    struct Case {
        const char* surface;
        double width, height;
    };
    // Without settings the full width is used at 16:9, 640 * 9 / 16 = 360; a ratio of 2 gives 640
    // / 2 = 320. Once a width is given the ratio no longer counts: 300 alone takes the full height
    // of 480.
    for (const Case& row :
         {Case{"", 640, 360}, Case{"#surface aspectRatio:2", 640, 320},
          Case{"#surface width:300", 300, 480}, Case{"#surface width:300 height:100", 300, 100}}) {
        SCOPED_TRACE(row.surface);
        // Align lets the video be smaller than the page, so its own choice of size can be
        // measured.
        show(u"Align alignment:topLeft\n  Video src:'https://m.example/v.mp4' key:'v'\n    "_qs +
                 QString::fromUtf8(row.surface),
             {640, 480});
        EXPECT_EQ(rectOf(u"v"_qs).size(), (tk::Size{row.width, row.height}));
    }
}

// ---- The control strip

TEST_F(VideoElementTest, TheClockTexts)
{
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // 750 s is 12 * 60 + 30. Minutes are padded to two digits only after an hour part, as 3725 s
    // shows, and a negative time reads as zero.
    for (const Case& row : {Case{0, "0:00"}, Case{7, "0:07"}, Case{59, "0:59"}, Case{750, "12:30"},
                            Case{3725, "1:02:05"}, Case{-5, "0:00"}}) {
        EXPECT_EQ(quorlVideoClock(Duration::fromSeconds(row.seconds)), QString::fromUtf8(row.text));
    }
}

TEST_F(VideoElementTest, BeforeASessionTheSliderIsDisabledAtZero)
{
    showVideo(kSource);
    EXPECT_EQ(stripTime(), u"0:00 / 0:00"_qs);
    const auto sliders = viewsOf<tk::Slider>();
    ASSERT_EQ(sliders.size(), 1u);
    // A slider without onChanged is disabled.
    EXPECT_FALSE(sliders[0]->props().onChanged);
    EXPECT_EQ(sliders[0]->props().value, 0);
    // With no duration known the maximum is 1 and not 0, which keeps the range from being empty.
    EXPECT_EQ(sliders[0]->props().max, 1);
}

TEST_F(VideoElementTest, ADragMovesTheThumbAndSeeksOnceAtItsEnd)
{
    showVideo(kSource);
    call(u"play"_qs);
    // The slider counts microseconds, so 100 s spans 0 to 100e6 and the reported 10 s sits at
    // 10e6.
    host->session()->reportDuration(100);
    host->session()->reportPosition(10);
    host->session()->reportStatus(QuorlMediaStatus::playing);
    takeLog();
    const tk::Rect track = tester.globalRect(tk::Finder::byType<tk::Slider>());
    const int pointer = 77;
    // The finger goes down at 20% of the width and moves 10% in each of five steps, ending at 0.2
    // + 0.5 = 70%.
    tester.sendPointer({.kind = tk::PointerEventKind::down,
                        .pointer = pointer,
                        .position = {track.left + track.width() * 0.2, track.center().dy},
                        .buttons = tk::kPrimaryButton});
    for (int step = 1; step <= 5; ++step) {
        tester.pump(Duration::fromMilliseconds(16));
        tester.sendPointer(
            {.kind = tk::PointerEventKind::move,
             .pointer = pointer,
             .position = {track.left + track.width() * (0.2 + 0.1 * step), track.center().dy},
             .delta = {track.width() * 0.1, 0},
             .buttons = tk::kPrimaryButton});
    }
    tester.pump();
    // About 70e6 is expected; the bound is loose, yet far above the 10e6 the host reported.
    EXPECT_GT(viewsOf<tk::Slider>()[0]->props().value, 50e6) << "the thumb follows the finger";
    // 100 s reads as 1:40.
    EXPECT_EQ(stripTime(), u"0:10 / 1:40"_qs) << "the time shows the stream's position";
    EXPECT_TRUE(takeLog().isEmpty()) << "no seek while dragging";
    // Released where the last move ended, so lifting the finger adds no movement.
    tester.sendPointer({.kind = tk::PointerEventKind::up,
                        .pointer = pointer,
                        .position = {track.left + track.width() * 0.7, track.center().dy}});
    tester.pump();
    const QStringList log = takeLog();
    // Must stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(log.size(), 1);
    // The exact target depends on the slider's layout, so just the kind of call is checked.
    EXPECT_TRUE(log[0].startsWith(u"seek "_qs));
}

TEST_F(VideoElementTest, ThePlayAndMuteButtons)
{
    showVideo(kSource, u"#playback muted:true"_qs);
    tapStripButton(0);
    EXPECT_EQ(takeLog(),
              (QStringList{u"open https://media.example/clip.mp4 muted"_qs, u"play"_qs}));
    host->session()->reportStatus(QuorlMediaStatus::playing);
    tester.pump();
    // The same button now pauses, because the host has reported playing in between.
    tapStripButton(0);
    EXPECT_EQ(takeLog(), QStringList{u"pause"_qs});
    // The strip does not know the video started muted.
    tapStripButton(1);
    tapStripButton(1);
    // The first tap sends volume 0 to a stream that is already muted; the second one brings the
    // sound back.
    EXPECT_EQ(takeLog(), (QStringList{u"volume 0"_qs, u"volume 1"_qs}));
}

} // namespace
} // namespace quorl::testing
