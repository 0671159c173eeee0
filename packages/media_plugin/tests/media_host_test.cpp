// The player back-end over the plug-in's channel (polling, its table of replies), the sessions
// the renderer gets (loops, streams, closing) and the plug-in's one-session rule.

#include "media_plugin/engine_session.h"
#include "media_plugin/media_host_player.h"
#include "media_plugin/media_plugin.h"

#include "fake_media_plugin.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The members are built in the order shown and destroyed in reverse. The clock must exist before
// the context that takes it, the scope before anything made inside the context, and the plug-in
// before the host, which keeps a pointer to its channel. The subscriptions come last, so they are
// the first to go.
class MediaHostTest : public ::testing::Test {
protected:
    // The listener writes through the reference, so the caller's vector must still exist whenever
    // the stream delivers. The vector returned is a copy taken at subscription time; the tests
    // read their own vector instead.
    template <class T> std::vector<T> collect(const Stream<T>& stream, std::vector<T>& into)
    {
        m_subscriptions.push_back(stream.listen([&into](const T& value) { into.push_back(value); }));
        return into;
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    FakeMediaPlugin m_plugin;
    MediaHost m_host{&m_plugin.channel};
    std::vector<Subscription> m_subscriptions;
};

TEST_F(MediaHostTest, OpenPublishesTheTexturePollsAtOnceThenEvery100Ms)
{
    m_plugin.answer(u"open"_qs, std::int64_t(42));
    // The same reply serves each poll of this test: state 3 is expected as playing, followed by
    // position, duration, width and height.
    m_plugin.answer(u"poll"_qs, pollReply(3, 250, 9000, 640, 360));
    std::vector<std::optional<std::int64_t>> textures;
    std::vector<PlayerState> states;
    std::vector<MediaInfo> infos;
    collect(*m_host.textureIdStream(), textures);
    collect(m_host.stateStream(), states);
    collect(m_host.mediaInfoStream(), infos);

    ASSERT_TRUE(runOn(*m_clock, m_host.open(MediaSource::network(u"file:///a.mp4"_qs))));
    EXPECT_EQ(m_plugin.argument(0, u"uri"_qs).toString(), u"file:///a.mp4"_qs);
    EXPECT_EQ(textures, (std::vector<std::optional<std::int64_t>>{42}));
    EXPECT_EQ(states, std::vector<PlayerState>{PlayerState::playing});
    ASSERT_EQ(infos.size(), 1U);
    EXPECT_EQ(infos[0].duration, Duration::fromMilliseconds(9000));
    EXPECT_EQ(infos[0].width, 640);
    // Counted after opening, so the immediate poll stays out of the difference: 1000 ms at one
    // poll every 100 ms gives 10.
    const qsizetype before = m_plugin.methods().count(u"poll"_qs);
    m_clock->advanceMillis(1000);
    EXPECT_EQ(m_plugin.methods().count(u"poll"_qs) - before, 10);
    EXPECT_EQ(m_host.position(), Duration::fromMilliseconds(250));
}

TEST_F(MediaHostTest, PollRepliesAreReadLeniently)
{
    std::vector<PlayerState> states;
    std::vector<Duration> positions;
    std::vector<MediaInfo> infos;
    collect(m_host.stateStream(), states);
    collect(m_host.positionStream(), positions);
    collect(m_host.mediaInfoStream(), infos);
    // A null answer to open still counts as success; it just carries no texture id.
    m_plugin.answer(u"open"_qs, Value());
    Value reply = pollReply(9, 100, 5000, 0, 0);
    // The handler holds a reference to reply, so each assignment below changes what the next poll
    // returns without scripting a new answer.
    m_plugin.answers[u"poll"_qs] = [&reply](const Value&) { return MethodResponse::success(reply); };
    ASSERT_TRUE(runOn(*m_clock, m_host.open(MediaSource::network(u"x"_qs))));
    m_clock->flush();
    EXPECT_EQ(states.back(), PlayerState::error); // 9 is clamped to 6
    ASSERT_EQ(infos.size(), 1U);
    EXPECT_FALSE(infos[0].width); // 0: unknown

    reply = pollReply(-3, 100, 5000, 1280, 720); // the size alone changed
    m_clock->advanceMillis(100);
    // A state below the range is clamped as well: -3 becomes 0, which is idle.
    EXPECT_EQ(states.back(), PlayerState::idle);
    // The duration is still 5000, so the new size alone does not publish a second MediaInfo.
    EXPECT_EQ(infos.size(), 1U);
    // The duration moves from 5000 to 6000, and this publishes a MediaInfo that also carries the
    // size first reported in the reply before.
    reply = pollReply(3, 200, 6000, 1280, 720);
    m_clock->advanceMillis(100);
    ASSERT_EQ(infos.size(), 2U);
    EXPECT_EQ(infos[1].width, 1280);
    EXPECT_EQ(positions.back(), Duration::fromMilliseconds(200));

    // Replies of the wrong kinds: nothing published, nothing broken.
    const std::size_t published = states.size() + positions.size() + infos.size();
    // A poll reply should be a map; a text, a bare integer and a list each stand in for it once,
    // one poll apiece.
    for (Value odd : {Value(u"playing"_qs), Value(std::int64_t(3)), Value::list()}) {
        reply = odd;
        m_clock->advanceMillis(100);
    }
    reply = argumentMap({{u"state"_qs, u"3"_qs}, {u"positionMs"_qs, 1.5e300}});
    m_clock->advanceMillis(100); // a text state reads as 0, a huge position saturates
    // The last well-formed reply had state 3, playing, so an idle at the back must come from a
    // later reply. Had the text "3" been parsed as a number, the state would have stayed playing.
    EXPECT_EQ(states.back(), PlayerState::idle);
    EXPECT_GT(states.size() + positions.size() + infos.size(), published);
}

TEST_F(MediaHostTest, WithoutThePluginOpenFailsClearly)
{
    // No answer is scripted for open here, which is how the fake stands for a plug-in that is not
    // there.
    Result<void> opened = runOn(*m_clock, m_host.open(MediaSource::network(u"x"_qs)));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, u"media.missing"_qs);
    m_clock->advanceMillis(500);
    // Half a second is room for five polls, so a timer started in spite of the failed open would
    // show up in this list.
    EXPECT_EQ(m_plugin.methods(), QStringList{u"open"_qs}); // no polling of nothing
}

TEST_F(MediaHostTest, AFailingPollIsLoggedOnceAndPollingGoesOn)
{
    m_plugin.answer(u"open"_qs, Value());
    int polls = 0;
    m_plugin.answers[u"poll"_qs] = [&polls](const Value&) {
        ++polls;
        return MethodResponse::error({u"busy"_qs, u"engine busy"_qs, {}});
    };
    ASSERT_TRUE(runOn(*m_clock, m_host.open(MediaSource::network(u"x"_qs))));
    m_clock->advanceMillis(300);
    // One poll comes with the open and three more at 100, 200 and 300 ms. The first error
    // therefore neither fails the open nor stops the timer.
    EXPECT_EQ(polls, 4);
}

// A back-end that records what sessions ask of it and reports what the test says.
class ScriptedBackend final : public PlayerBackend {
public:
    Task<Result<void>> open(MediaSource source) override
    {
        // The source is logged in its text form, which lets a test check the type the session
        // chose.
        calls << u"open "_qs + source.toString();
        co_return Result<void>{};
    }
    Task<Result<void>> play() override { return record(u"play"_qs); }
    Task<Result<void>> pause() override { return record(u"pause"_qs); }
    Task<Result<void>> stop() override { return record(u"stop"_qs); }
    Task<Result<void>> seek(Duration position) override
    {
        return record(u"seek "_qs + QString::number(position.inMilliseconds()));
    }
    Task<Result<void>> setVolume(double volume) override
    {
        return record(u"volume "_qs + QString::number(volume));
    }
    Stream<PlayerState> stateStream() const override { return states.stream(); }
    Stream<Duration> positionStream() const override { return positions.stream(); }
    Stream<MediaInfo> mediaInfoStream() const override { return infos.stream(); }
    // The stream itself is optional in the interface. This back-end has one, so sessions can take
    // their texture from it.
    std::optional<Stream<std::optional<std::int64_t>>> textureIdStream() const override
    {
        return textures.stream();
    }

    // The text is taken by value so that the coroutine frame owns it: seek() and setVolume() build
    // a temporary and return before the task has to be finished.
    Task<Result<void>> record(QString call)
    {
        calls << call;
        co_return Result<void>{};
    }

    QStringList calls;
    StreamController<PlayerState> states;
    StreamController<Duration> positions;
    StreamController<MediaInfo> infos;
    StreamController<std::optional<std::int64_t>> textures;
};

class SessionTest : public MediaHostTest {
protected:
    // A helper that returns a value cannot use ASSERT_TRUE, so a failed start is reported and the
    // test goes on with the session.
    std::shared_ptr<EngineSession> started(QuorlMediaRequest request)
    {
        auto session = std::make_shared<EngineSession>(m_backend, std::move(request));
        EXPECT_TRUE(runOn(*m_clock, session->start()));
        return session;
    }
    // All sessions of a test share this back-end: their calls land in one list, and an event added
    // to its streams reaches each session still listening.
    std::shared_ptr<ScriptedBackend> m_backend = std::make_shared<ScriptedBackend>();
};

TEST_F(SessionTest, StreamsOpenAsStreamsAndTheRestAsNetworkSources)
{
    struct Case {
        const char* uri;
        const char16_t* source;
    };
    // The cases cover an upper-case extension followed by a query, a second manifest extension, a
    // plain file, and "m3u8" as a directory name, which must not make the source a stream.
    for (const Case c : {Case{"https://cdn.example/live/INDEX.M3U8?token=1", u"stream"},
                         Case{"https://cdn.example/manifest.mpd", u"stream"},
                         Case{"file:///videos/clip.mp4", u"network"},
                         Case{"https://cdn.example/m3u8/clip.mp4", u"network"}}) {
        // Closing the previous session logged a stop, which would otherwise be the first call seen
        // here.
        m_backend->calls.clear();
        auto session = started({.uri = QUrl(QString::fromUtf8(c.uri))});
        ASSERT_FALSE(m_backend->calls.isEmpty());
        EXPECT_TRUE(m_backend->calls.first().startsWith(u"open MediaSource(type: "_qs +
                                                        QString::fromUtf16(c.source)))
            << c.uri;
        runOn(*m_clock, session->closeAndWait());
    }
}

TEST_F(SessionTest, MutedAutoplayAndTheLoopAtTheEnd)
{
    auto looping = started(
        {.uri = QUrl(u"file:///a.mp4"_qs), .loop = true, .muted = true, .autoplay = true});
    // Call 0 is the open. The volume has to come before play, or a muted video would be heard for
    // a moment.
    EXPECT_EQ(m_backend->calls.mid(1), (QStringList{u"volume 0"_qs, u"play"_qs}));
    std::vector<QuorlMediaStatus> statuses;
    m_subscriptions.push_back(looping->statusStream().listen(
        [&statuses](const QuorlMediaStatus& status) { statuses.push_back(status); }));
    m_backend->states.add(PlayerState::playing);
    m_backend->states.add(PlayerState::ended);
    m_clock->flush();
    // The loop swallows the end: listeners see playing alone, while the back-end gets a seek to 0
    // and another play. Those follow the three calls made at the start, hence mid(3) below.
    EXPECT_EQ(statuses, std::vector<QuorlMediaStatus>{QuorlMediaStatus::playing});
    EXPECT_EQ(m_backend->calls.mid(3), (QStringList{u"seek 0"_qs, u"play"_qs}));
    // Closed before the next part, because the ended state added there would also reach this
    // session through the shared back-end and make it loop again.
    runOn(*m_clock, looping->closeAndWait());

    auto once = started({.uri = QUrl(u"file:///a.mp4"_qs)});
    m_subscriptions.push_back(once->statusStream().listen(
        [&statuses](const QuorlMediaStatus& status) { statuses.push_back(status); }));
    m_backend->states.add(PlayerState::ended);
    m_clock->flush();
    EXPECT_EQ(statuses.back(), QuorlMediaStatus::ended);
}

TEST_F(SessionTest, FrameFollowsTextureAndSizeAndClosingEmptiesIt)
{
    auto session = started({.uri = QUrl(u"file:///a.mp4"_qs)});
    std::vector<Duration> durations;
    bool durationsDone = false;
    // The second argument, left empty, is the error handler; the third runs when the stream is
    // done.
    m_subscriptions.push_back(session->durationStream().listen(
        [&durations](const Duration& d) { durations.push_back(d); }, {},
        [&durationsDone] { durationsDone = true; }));
    // Texture and size arrive on separate streams, and the frame must combine the two.
    m_backend->textures.add(7);
    m_backend->infos.add({.duration = Duration::fromSeconds(3), .width = 320, .height = 240});
    m_clock->flush();
    EXPECT_EQ(session->frame().value().textureId, 7);
    EXPECT_EQ(session->frame().value().size, (std::pair<int, int>{320, 240}));
    EXPECT_EQ(durations, std::vector<Duration>{Duration::fromSeconds(3)});

    runOn(*m_clock, session->closeAndWait());
    EXPECT_TRUE(durationsDone);
    EXPECT_EQ(session->frame().value(), EngineFrame{});
    EXPECT_EQ(m_backend->calls.back(), u"stop"_qs);
    // Taken after the stop that closing sends, so any growth would come from the play or seek on
    // the closed session.
    const qsizetype calls = m_backend->calls.size();
    runOn(*m_clock, session->play()); // closed: nothing
    runOn(*m_clock, session->seek(Duration::fromSeconds(1)));
    EXPECT_EQ(m_backend->calls.size(), calls);
}

TEST_F(MediaHostTest, ThePluginKeepsOneSessionAndNeedsABackEnd)
{
    MediaPlugin plugin;
    // This open has to come before the registration below, since it checks the message for an
    // empty registry.
    Result<QuorlMediaSessionRef> none = runOn(*m_clock, plugin.open({.uri = QUrl(u"x"_qs)}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, u"media_engine: no PlayerBackend registered for this platform"_qs);

    auto backend = std::make_shared<ScriptedBackend>();
    MediaEngine::manager().registry().add(backend);
    Result<QuorlMediaSessionRef> first = runOn(*m_clock, plugin.open({.uri = QUrl(u"a"_qs)}));
    ASSERT_TRUE(first);
    bool firstEnded = false;
    // The values do not matter here; the listener is there to learn that the first session's
    // stream ends when the second one opens.
    m_subscriptions.push_back(
        (*first)->statusStream().listen([](const QuorlMediaStatus&) {}, {},
                                        [&firstEnded] { firstEnded = true; }));
    Result<QuorlMediaSessionRef> second = runOn(*m_clock, plugin.open({.uri = QUrl(u"b"_qs)}));
    ASSERT_TRUE(second);
    m_clock->flush();
    EXPECT_TRUE(firstEnded);
    // The cast is unchecked and relies on the plug-in handing out EngineSession objects;
    // isClosed() is reached through that type.
    EXPECT_TRUE(std::static_pointer_cast<EngineSession>(*first)->isClosed());
    EXPECT_FALSE(std::static_pointer_cast<EngineSession>(*second)->isClosed());
}

} // namespace
} // namespace quorl
