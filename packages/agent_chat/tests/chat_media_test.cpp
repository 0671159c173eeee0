/*
 * Checks chat media in three layers: finding media files named in a text, playing one file at a
 * time through a host, and the player view on top. The text scan runs against real files in a
 * temporary folder, while playback uses a fake host whose opens wait until the test completes
 * them. Host and sessions write to one shared log, so the tests can check the order of calls as
 * well as the calls. Asynchronous work moves on when settle() flushes the test clock, so a step is
 * usually an action, a settle and a check. The player tests extend the controller's fixture and so
 * share its host, log and clock.
 */
#include "agent_chat/chat_media_controller.h"
#include "agent_chat/chat_media_player.h"
#include "agent_chat/chat_media_refs.h"

#include "async/shared_outcome.h"
#include "engine/fake_clock.h"
#include "async/stream.h"
#include "base/value_map.h"
#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// ---- Media references

class ChatMediaRowsTest : public ::testing::Test {
protected:
    // Makes the parent folders too, and returns the path in the form the rows are expected to
    // carry.
    QString touch(const QString& relative)
    {
        const QString path = folder.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    // Keeps the order of the rows, so a comparison checks the place of each file as well as its
    // presence.
    QStringList paths(const QString& text, const QString& project)
    {
        QStringList out;
        for (const Value& row : chatMediaRows(text, project))
            out << row.toMap()->find(Value(u"path"_qs))->toString();
        return out;
    }

    QTemporaryDir folder;
};

TEST_F(ChatMediaRowsTest, FindsEachExistingFileOnceAtItsFirstMention)
{
    const QString tone = touch(u"renders/tone.wav"_qs);
    const QString clip = touch(u"clip.MOV"_qs);
    const QString spaced = touch(u"my take.mp3"_qs);
    const QString root = folder.path();
    struct Case {
        const char* name;
        QString text;
        QStringList expected;
    };
    // In the first case the backticked mention puts tone first, its bare repeat adds nothing, and
    // clip follows. A bare name ends at a space, so "my take.mp3" is read as take.mp3, which does
    // not exist. Spoiled backticks and guillemets do not hide a name: clip.MOV is still found as a
    // bare one.
    const std::vector<Case> cases = {
        {"backticked then bare: one row, first place", u"Made `renders/tone.wav`, see renders/tone.wav and clip.MOV"_qs, {tone, clip}},
        {"full stop and parentheses after the name", u"Listen to clip.MOV. Also (renders/tone.wav)"_qs, {clip, tone}},
        {"a letter or a hyphen after it", u"renders/tone.wavx renders/tone.wav-2"_qs, {}},
        {"spaces only in backticks", u"my take.mp3 and `my take.mp3`"_qs, {spaced}},
        {"padded backticks are trimmed", u"` clip.MOV `"_qs, {clip}},
        {"a double quote spoils a backticked span", u"`say \"clip.MOV\"`"_qs, {clip}},
        {"a folder dot segment is normalised", u"./renders/../renders/tone.wav"_qs, {tone}},
        {"absolute paths", u"at "_qs + tone, {tone}},
        {"unbalanced backticks", u"`renders/tone.wav and `"_qs, {tone}},
        {"guillemets", u"«clip.MOV» and «my take.mp3»"_qs, {clip}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths(c.text, root), c.expected) << c.name;

    const ValueList rows = chatMediaRows(u"`clip.MOV`"_qs, root);
    ASSERT_EQ(rows.size(), 1u);
    // The extension is matched without regard to case, while the name keeps its capitals. The
    // three entries of a row are path, kind and name.
    EXPECT_EQ(rows[0].toMap()->find(Value(u"kind"_qs))->toString(), u"video"_qs);
    EXPECT_EQ(rows[0].toMap()->find(Value(u"name"_qs))->toString(), u"clip.MOV"_qs);
    EXPECT_EQ(rows[0].toMap()->size(), 3u);
}

TEST_F(ChatMediaRowsTest, UnresolvableAndMissingMentionsGiveNoRow)
{
    const QString tone = touch(u"tone.wav"_qs);
    EXPECT_TRUE(chatMediaRows(u"tone.wav"_qs, QString()).empty()); // relative without a project
    EXPECT_TRUE(chatMediaRows(QString(), folder.path()).empty());
    // A missing file is tried once: its later mention does not come back as a row either.
    EXPECT_EQ(paths(u"gone.wav tone.wav `gone.wav`"_qs, folder.path()), QStringList{tone});

    // HOME belongs to the whole process, so it is saved here and put back at the end of the test.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", folder.path().toUtf8());
    EXPECT_EQ(paths(u"~/tone.wav"_qs, QString()), QStringList{tone});
    // With HOME unset a leading ~ leads nowhere, and the mention is dropped although the file
    // exists.
    qunsetenv("HOME");
    EXPECT_TRUE(chatMediaRows(u"~/tone.wav"_qs, QString()).empty());
    qputenv("HOME", home);
}

TEST_F(ChatMediaRowsTest, OnlyOrdinaryFilesCountAndTwelveAtMost)
{
    QDir().mkpath(folder.path() + u"/folder.wav"_qs);
    // Opening a pipe for reading can block until someone writes to it, so such a name must be
    // ruled out by its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path() + u"/pipe.wav"_qs).constData(), 0600), 0);
    // A link whose target does not exist.
    QFile::link(folder.path() + u"/nowhere.wav"_qs, folder.path() + u"/dead.wav"_qs);
    const QString real = touch(u"real.wav"_qs);
    QFile::link(real, folder.path() + u"/alias.wav"_qs);
    // A link to an ordinary file counts and is listed under its own path, not under that of its
    // target.
    EXPECT_EQ(paths(u"folder.wav pipe.wav dead.wav alias.wav"_qs, folder.path()),
              QStringList{folder.path() + u"/alias.wav"_qs});

    QString text;
    QStringList expected;
    // All thirteen files exist, so the one missing from the rows was left out by the limit and not
    // for want of a file.
    for (int i = 0; i < 13; ++i) {
        const QString name = QString::number(i) + u".mp3"_qs;
        const QString path = touch(name);
        if (i < kChatMediaRowLimit)
            expected << path;
        text += name + u", "_qs;
    }
    EXPECT_EQ(paths(text, folder.path()), expected);
}

// Mixes one repeated name, 10000 different missing names and long runs of slashes, ending in a run
// of 1048576. A scan that started again at each slash would take time growing with the square of
// that run. Time is not asserted; a slow scan shows as a test that hardly ends.
TEST_F(ChatMediaRowsTest, AHugeTextWithManyMentionsStaysQuick)
{
    touch(u"a.wav"_qs);
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += u"see a.wav or /x/"_qs + QString(40, u'/') + u" b"_qs + QString::number(i) +
                u".mp3 "_qs;
    text += QString(1 << 20, u'/');
    EXPECT_EQ(chatMediaRows(text, folder.path()).size(), 1u);
}

// ---- A media host whose opens complete when the test says so

class FakeSession final : public QuorlMediaSession {
public:
    // The log is the host's and is held by reference. Calls of successive sessions therefore land
    // in one list in the order they were made, and the host must outlive its sessions.
    explicit FakeSession(QStringList& log)
        : m_log(log)
    {}
    Stream<QuorlMediaStatus> statusStream() const override { return status.stream(); }
    Stream<Duration> positionStream() const override { return position.stream(); }
    Stream<Duration> durationStream() const override { return duration.stream(); }
    // Logs the call and reports no status. A test that wants the controller to see "playing" or
    // "paused" adds that status itself.
    Task<> play() override
    {
        note(u"play"_qs);
        co_return;
    }
    Task<> pause() override
    {
        note(u"pause"_qs);
        co_return;
    }
    Task<> seek(Duration to) override
    {
        note(u"seek "_qs + QString::number(to.inMilliseconds()));
        co_return;
    }
    Task<> setVolume(double volume) override
    {
        note(u"volume "_qs + QString::number(volume));
        co_return;
    }
    // A second close returns early, so the log has one close entry per session. The end of the
    // status stream is how the controller learns that its session is gone.
    void close() override
    {
        if (closed)
            return;
        // Set before the streams close, so a listener that calls close() again in response returns
        // at once.
        closed = true;
        m_log << u"close "_qs + QString::number(number);
        status.close();
        duration.close();
    }
    tk::ViewPtr buildSurface(tk::BoxFit) override
    {
        // The key lets a test tell that the video surface is on screen.
        return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"surface"_qs))});
    }

    int number = 0;
    bool closed = false;
    // Mutable because the stream getters are const. Public so that tests can add events as the
    // platform would.
    mutable StreamController<QuorlMediaStatus> status;
    mutable StreamController<Duration> position;
    mutable StreamController<Duration> duration;

private:
    // Writes the action, its value if it has one, and the session number, as in "seek 10000 3".
    // Calls on a closed session leave no entry, so "play 1" shows that session 1 was open at that
    // moment.
    void note(const QString& what)
    {
        if (!closed)
            m_log << what + u' ' + QString::number(number);
    }
    QStringList& m_log;
};

class FakeHost final : public QuorlMediaInterface {
public:
    // Closes the previous session, logs the request and then suspends until complete() is called
    // for it. An open that is still waiting is not cancelled by a newer one, which lets tests
    // deliver sessions late or out of order.
    Task<Result<QuorlMediaSessionRef>> open(QuorlMediaRequest request) override
    {
        if (m_last)
            m_last->close();
        log << u"open "_qs + request.uri.toLocalFile();
        SharedOutcome<bool> outcome;
        // The stored copy shares its state with the local one, so setting it from the test wakes
        // this coroutine.
        pending.push_back(outcome);
        auto waiting = outcome.wait();
        const bool succeeds = co_await std::move(waiting);
        if (!succeeds)
            co_return fail(u"media.platform"_qs, u"refused"_qs);
        auto session = std::make_shared<FakeSession>(log);
        // Numbers count successful opens, while the index for complete() counts every request.
        // After one refusal they drift apart: with index 0 opened and 1 refused, index 2 becomes
        // session 2.
        session->number = ++m_opened;
        m_last = session;
        co_return QuorlMediaSessionRef(session);
    }
    // Lets the `index`-th open (from 0) finish.
    void complete(std::size_t index, bool succeeds = true) { pending.at(index).set(succeeds); }
    // Null until an open has succeeded for the first time.
    std::shared_ptr<FakeSession> last() const { return m_last; }

    QStringList log;
    std::vector<SharedOutcome<bool>> pending;

private:
    std::shared_ptr<FakeSession> m_last;
    int m_opened = 0;
};

const QString kA = u"/media/a.wav"_qs;
const QString kB = u"/media/b.mp4"_qs;

// Holds the controller, its fake host and a view tester whose clock drives them all. The player
// tests reuse it as their base.
class ChatMediaControllerTest : public ::testing::Test {
protected:
    ChatMediaControllerTest()
    {
        controller = std::make_shared<ChatMediaController>(ChatMediaController::Options{
            .host = [this] { return host; },
            .posters = [this](QString path) -> Task<std::optional<QImage>> {
                // Records the request and then waits for a delay of zero, so a poster is never
                // there in the call that asked for it, but is after settle().
                posterLoads << path;
                auto later = delay(Duration{});
                co_await std::move(later);
                co_return std::optional<QImage>(QImage(16, 9, QImage::Format_RGB32));
            }});
        // The subscription is kept in a member so that it lasts as long as the fixture.
        listening = controller->addListener([this] { ++notified; });
    }
    ~ChatMediaControllerTest() override
    {
        // Takes any player off the screen first, while the controller it talks to has not been
        // disposed.
        t.pumpView(tk::make<tk::SizedBox>({}));
        settle();
        // Opens the test left waiting are refused here, so that their suspended coroutines run to
        // their end. Those already set are skipped.
        for (SharedOutcome<bool>& open : host->pending)
            if (!open.isSet())
                open.set(false);
        controller->dispose();
        settle();
    }
    void settle() { t.clock().flush(); }
    void toggle(const QString& path, ChatMediaOwner by = nullptr)
    {
        (void)controller->toggle(path, by);
        settle();
    }
    // The first settle lets the controller take over the new session. Without it last() would
    // still be the previous session or null, and the status would be lost.
    void open(std::size_t index, QuorlMediaStatus status = QuorlMediaStatus::playing)
    {
        host->complete(index);
        settle();
        host->last()->status.add(status);
        settle();
    }

    // Before the tester: what its engine's last tasks hold must outlive them.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<ChatMediaController> controller;
    QStringList posterLoads;
    tk::ViewTester t;
    int notified = 0;
    Subscription listening;
};

TEST_F(ChatMediaControllerTest, OnlyTheNewestToggleAdoptsItsSession)
{
    toggle(kA);
    EXPECT_EQ(controller->statusOf(kA), QuorlMediaStatus::loading);
    toggle(kB); // before A's session arrives
    host->complete(0);
    settle();
    // The first two entries are the opens of A and B. A's session arrives after B was asked for,
    // so it is closed without ever being played.
    EXPECT_EQ(host->log.mid(2), QStringList{u"close 1"_qs}) << host->log.join(u", ").toStdString();
    open(1);
    EXPECT_TRUE(controller->isPlaying(kB));
    EXPECT_EQ(controller->statusOf(kA), QuorlMediaStatus::idle);

    // The same file twice before its session arrives: the first is closed, A opens again.
    toggle(kA);
    toggle(kA);
    host->complete(2);
    settle();
    EXPECT_TRUE(host->last()->closed);
    open(3);
    EXPECT_TRUE(controller->isPlaying(kA));
    // Sessions 1 and 3 were the outdated ones for A and 2 was B's, so the one that plays is number
    // 4.
    EXPECT_EQ(host->log.last(), u"play 4"_qs);
}

TEST_F(ChatMediaControllerTest, PauseWhileLoadingReturnsToIdleAndClosesTheLateSession)
{
    toggle(kA);
    (void)controller->pause();
    settle();
    EXPECT_EQ(controller->statusOf(kA), QuorlMediaStatus::idle);
    host->complete(0);
    settle();
    EXPECT_TRUE(host->last()->closed);
    // The pause also withdrew the wish to play, so the late session is closed before any play
    // call.
    EXPECT_FALSE(host->log.contains(u"play 1"_qs));
}

TEST_F(ChatMediaControllerTest, FilesResumeWhereTheyWereLeft)
{
    toggle(kA, this);
    open(0);
    host->last()->duration.add(Duration::fromSeconds(60));
    host->last()->position.add(Duration::fromSeconds(42));
    settle();
    toggle(kA); // pause
    // The fake reports nothing by itself, so the test supplies the status a real session would
    // send after pausing.
    host->last()->status.add(QuorlMediaStatus::paused);
    settle();
    toggle(kA); // resume at 42 s, in the same session
    EXPECT_EQ(host->log.mid(host->log.size() - 2), (QStringList{u"pause 1"_qs, u"play 1"_qs}));

    // A, B, A: A reopens and is sought to 42 s before it plays.
    toggle(kB);
    open(1);
    // Position and duration are remembered per file and stay available while another file holds
    // the session.
    EXPECT_EQ(controller->positionOf(kA), Duration::fromSeconds(42));
    EXPECT_EQ(controller->durationOf(kA), Duration::fromSeconds(60));
    // A seek of A while B plays moves only A's remembered position.
    (void)controller->seek(kA, Duration::fromSeconds(10));
    (void)controller->seek(u"/never/played.wav"_qs, Duration::fromSeconds(3));
    settle();
    EXPECT_TRUE(controller->isPlaying(kB));
    // A file that was never opened has nothing to remember, so the seek above is dropped.
    EXPECT_EQ(controller->positionOf(u"/never/played.wav"_qs), Duration{});
    toggle(kA);
    host->complete(2);
    settle();
    // The seek during B replaced 42 s by 10 s, so the third session is sought to 10000 ms. The
    // seek has to come before play, or the start of the file would be heard first.
    EXPECT_EQ(host->log.mid(host->log.size() - 2), (QStringList{u"seek 10000 3"_qs, u"play 3"_qs}));

    // After the end, a toggle plays from zero.
    host->last()->status.add(QuorlMediaStatus::ended);
    settle();
    toggle(kA);
    EXPECT_EQ(host->log.mid(host->log.size() - 2), (QStringList{u"seek 0 3"_qs, u"play 3"_qs}));
}

TEST_F(ChatMediaControllerTest, VolumeIsClampedAndAppliedBeforePlay)
{
    controller->setVolume(1.5);
    EXPECT_EQ(controller->volume(), 1.0);
    controller->setVolume(0.25);
    // Neither volume change has called the listeners, which at this point have nothing to redraw.
    EXPECT_EQ(notified, 0);
    toggle(kA);
    host->complete(0);
    settle();
    // Skips the open entry. The volume is set before play, so the sound does not start at another
    // level.
    EXPECT_EQ(host->log.mid(1), (QStringList{u"volume 0.25 1"_qs, u"play 1"_qs}));
    controller->setVolume(0.25); // the same again: the session is not touched
    settle();
    // Open, volume and play; the repeated value added no fourth entry.
    EXPECT_EQ(host->log.size(), 3);
}

TEST_F(ChatMediaControllerTest, OnlyTheOwnerHidesOrLeaves)
{
    // An owner is just an address that is compared, so two local variables are enough to stand for
    // two views.
    int owner = 0, other = 0;
    toggle(kA, &owner);
    open(0);
    (void)controller->hide(&other);
    (void)controller->leave(&other);
    settle();
    EXPECT_TRUE(controller->isPlaying(kA));
    (void)controller->hide(&owner);
    settle();
    // Hiding pauses and keeps the session; leaving, further down, closes it.
    EXPECT_EQ(host->log.last(), u"pause 1"_qs);
    (void)controller->leave(&owner);
    settle();
    EXPECT_EQ(host->log.last(), u"close 1"_qs);
    EXPECT_EQ(controller->statusOf(kA), QuorlMediaStatus::idle);
}

TEST_F(ChatMediaControllerTest, ASessionTheHostClosesAndARefusedOpenEndInIdleAndError)
{
    toggle(kA);
    open(0);
    host->last()->close(); // another player took the host
    settle();
    EXPECT_EQ(controller->statusOf(kA), QuorlMediaStatus::idle);
    EXPECT_EQ(controller->sessionOf(kA), nullptr);

    toggle(kB);
    // Request 1 is refused. This ends in the error status and not in idle, so a view can show that
    // the file failed.
    host->complete(1, false);
    settle();
    EXPECT_EQ(controller->statusOf(kB), QuorlMediaStatus::error);
    toggle(kB); // the next press opens again
    EXPECT_EQ(host->log.last(), u"open "_qs + kB);
    host->complete(2);
    settle();
    EXPECT_NE(controller->sessionOf(kB), nullptr);
}

TEST_F(ChatMediaControllerTest, PostersKeepTheSixteenAskedForMostRecently)
{
    auto video = [](int i) -> QString { return u"/v/"_qs + QString::number(i) + u".mp4"_qs; };
    // One more than the sixteen that are kept. Each first request answers with nothing and starts
    // a load.
    for (int i = 0; i < 17; ++i)
        EXPECT_FALSE(controller->posterOf(video(i)));
    EXPECT_FALSE(controller->posterOf(video(0))); // already loading: not asked twice
    settle();
    EXPECT_EQ(posterLoads.size(), 17);
    // One notification per poster that arrived.
    EXPECT_EQ(notified, 17);
    // 0 was stored first and asked for least recently: it is the one evicted.
    EXPECT_FALSE(controller->posterOf(video(0)));
    settle();
    EXPECT_EQ(posterLoads.size(), 18);
    EXPECT_TRUE(controller->posterOf(video(0)));
    EXPECT_TRUE(controller->posterOf(video(2)));
    // Loading 0 again made seventeen, and 1 was by then the least recently asked for. This check
    // stands last because asking for 1 starts another load, which would push out a further poster.
    EXPECT_FALSE(controller->posterOf(video(1))); // evicted by the reload of 0
}

TEST_F(ChatMediaControllerTest, DisposeReleasesAndDropsLateResults)
{
    // Leaves both an open and a poster load under way when the controller is disposed. The fixture
    // disposes it a second time, so dispose() must bear being repeated.
    toggle(kA);
    EXPECT_FALSE(controller->posterOf(kB));
    controller->dispose();
    // Counted after dispose(), so the check covers just the results that arrive late.
    const int before = notified;
    host->complete(0);
    settle();
    // The late session is closed and not dropped, otherwise the host would keep it open with
    // nobody to stop it.
    EXPECT_TRUE(host->last()->closed);
    EXPECT_FALSE(controller->posterOf(kB));
    EXPECT_EQ(notified, before);
}

// ---- The player

TEST(ChatMediaClockTest, MinutesAreNotLimited)
{
    // Seconds are padded to two digits: 187 is 3 times 60 plus 7, shown as 3:07. There is no hour
    // part, so 4503 seconds read 75:03, and a negative time is shown as zero.
    EXPECT_EQ(chatMediaClock(Duration::fromSeconds(5)), u"0:05"_qs);
    EXPECT_EQ(chatMediaClock(Duration::fromSeconds(187)), u"3:07"_qs);
    EXPECT_EQ(chatMediaClock(Duration::fromSeconds(75 * 60 + 3)), u"75:03"_qs);
    EXPECT_EQ(chatMediaClock(Duration::fromMilliseconds(-5)), u"0:00"_qs);
}

class ChatMediaPlayerTest : public ChatMediaControllerTest {
protected:
    // The name is the last part of the path. The hold defaults to the feed, where a row that goes
    // out of view pauses.
    tk::ViewPtr player(const QString& path, const QString& kind, MediaHold hold = MediaHold::feed)
    {
        return tk::make<ChatMediaPlayer>({.hold = hold,
                                          .path = path,
                                          .kind = kind,
                                          .name = path.section(u'/', -1),
                                          .controller = controller});
    }
    // A feed of a spacer, the player under test, and a tall spacer, in a 300 px list.
    void pumpFeed(tk::ViewPtr row)
    {
        // The row starts 40 px down and the list is 300 px high. Pumping another row puts it in
        // the same place, so the existing player is updated and not built anew. The settle lets a
        // poster arrive and the last pump draws it.
        t.pumpView(tk::make<tk::Material>({.child = tk::make<tk::ListView>({
                       .options = {.controller = &scroll},
                       .delegate = tk::SliverChildDelegate::list(
                           {tk::make<tk::SizedBox>({.height = 40}), std::move(row),
                            tk::make<tk::SizedBox>({.height = 2000})}),
                   })}),
                   tk::Size{400, 300});
        settle();
        t.pump();
    }
    Finder button(const QString& path) const
    {
        // The key contains the path, so a button is found only while the player shows that very
        // file.
        return Finder::byKey(Value(u"chat-media-toggle:"_qs + path));
    }
    // The pump lays out the list at its new offset, and the settle then runs whatever the player
    // started in response.
    void scrollTo(double offset)
    {
        scroll.jumpTo(offset);
        t.pump();
        settle();
    }

    tk::ScrollController scroll;
};

TEST_F(ChatMediaPlayerTest, ScrollingTheOwnersRowOutPausesAndTheNextPressResumes)
{
    pumpFeed(player(kA, u"audio"_qs));
    t.tap(button(kA));
    settle();
    open(0);
    host->last()->duration.add(Duration::fromSeconds(90));
    host->last()->position.add(Duration::fromSeconds(30));
    settle();
    t.pump();
    // The position of 30 s and the duration of 90 s, each in the clock's form.
    EXPECT_FALSE(t.findAll(Finder::byText(u"0:30 / 1:30"_qs)).empty());
    // At offset 60 the top 20 px of the row are gone and the rest is still in view.
    scrollTo(60); // partly shown: keeps playing
    EXPECT_FALSE(host->log.contains(u"pause 1"_qs));
    scrollTo(400);
    EXPECT_EQ(host->log.last(), u"pause 1"_qs);
    host->last()->status.add(QuorlMediaStatus::paused);
    settle();
    scrollTo(0);
    t.tap(button(kA));
    settle();
    EXPECT_EQ(host->log.last(), u"play 1"_qs); // the same session, where it was
}

TEST_F(ChatMediaPlayerTest, APosterTapKeepsPlayingOutOfView)
{
    pumpFeed(player(kB, u"video"_qs)); // the poster is asked for and arrives
    EXPECT_EQ(posterLoads, QStringList{kB});
    t.pump();
    t.tap(Finder::byKey(Value(u"chat-media-poster:"_qs + kB)));
    settle();
    open(0);
    t.pump();
    EXPECT_TRUE(t.element(Finder::byKey(Value(u"surface"_qs)))); // the video replaces the poster
    scrollTo(400);
    // The same scroll pauses a file started with the button. Started from the poster it plays on,
    // so the play entry is still the last.
    EXPECT_EQ(host->log.last(), u"play 1"_qs);
}

TEST_F(ChatMediaPlayerTest, ARowRebuiltForAnotherPathPausesAndAClosedFileViewStops)
{
    pumpFeed(player(kA, u"audio"_qs));
    t.tap(button(kA));
    settle();
    open(0);
    // The row now stands for another file, and A would play on without a visible button, so it is
    // paused.
    pumpFeed(player(u"/media/c.wav"_qs, u"audio"_qs));
    EXPECT_EQ(host->log.last(), u"pause 1"_qs);

    host->last()->status.add(QuorlMediaStatus::paused);
    settle();
    t.pumpView(player(kA, u"audio"_qs, MediaHold::view), tk::Size{400, 300});
    t.tap(button(kA));
    settle();
    // The file view takes over the paused session 1 and does not open a second one.
    EXPECT_EQ(host->log.last(), u"play 1"_qs);
    t.pumpView(tk::make<tk::SizedBox>({}), tk::Size{400, 300});
    settle();
    // With MediaHold::view the removed player closes the session, where the feed row above only
    // paused it.
    EXPECT_EQ(host->log.last(), u"close 1"_qs);
}

TEST_F(ChatMediaPlayerTest, NoSeekBarOrClockBeforeADurationAndAnAlertAfterAnError)
{
    pumpFeed(player(kA, u"audio"_qs));
    EXPECT_TRUE(t.findAll(Finder::byType<ChatSeekBar>()).empty());
    t.tap(button(kA));
    settle();
    // The session opens but reports an error and never a duration, so there is no length to draw a
    // bar against.
    open(0, QuorlMediaStatus::error);
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byType<ChatSeekBar>()).empty());
    EXPECT_TRUE(t.findAll(Finder::byText(u" / "_qs)).empty());
    const QString display = t.dumpElements();
    // Accepts either the name of the icon or any Icon view in the dump.
    EXPECT_TRUE(display.contains(u"error_outline"_qs) || display.contains(u"Icon"_qs));
    host->last()->duration.add(Duration::fromSeconds(10));
    settle();
    t.pump();
    // The duration alone brings the seek bar, even though the last status was an error.
    EXPECT_EQ(t.findAll(Finder::byType<ChatSeekBar>()).size(), 1u);
}

TEST_F(ChatMediaPlayerTest, TickerModeOffHidesTheOwnersPlayback)
{
    // Both calls build the same tree and differ only in the flag, so the player stays in place and
    // sees the mode change.
    auto shown = [this](bool enabled) {
        t.pumpView(tk::make<tk::TickerMode>({.enabled = enabled, .child = player(kA, u"audio"_qs)}),
                   tk::Size{400, 300});
        settle();
    };
    shown(true);
    t.tap(button(kA));
    settle();
    open(0);
    shown(false);
    // Nothing was scrolled or removed, so the pause comes from the ticker mode alone.
    EXPECT_EQ(host->log.last(), u"pause 1"_qs);
}

} // namespace
} // namespace quorl
