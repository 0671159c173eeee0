// Guest processes for real: the test binary itself, started as "--preview --bridge-fd=3".

#include "host_harness.h"
#include "test_guest.h"

#include "guest_view_plugin/guest_view_plugin.h"

#include "base/value_map.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists, so this
// turns true only once the process has been reaped; a refusal for lack of permission does not
// count as gone.
bool processGone(std::int64_t pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Gives -1 when the key is missing or its value is not an integer, so a failed lookup cannot pass
// for a handle or a texture id.
std::int64_t intField(const Value& map, const QString& key)
{
    const Value value = field(map, key);
    return value.isInt() ? value.toInt() : -1;
}

bool handleIs(const Value& arguments, std::int64_t handle)
{
    return intField(arguments, u"engineHandle"_qs) == handle;
}

// Checks the handle as well as the method, so that an event from another guest cannot satisfy a
// wait.
bool guestEventIs(const Value& arguments, std::int64_t handle, const QString& method)
{
    return handleIs(arguments, handle) && field(arguments, u"method"_qs) == Value(method);
}

// QDir::System is needed for links to sockets and pipes to be listed at all. The number means
// something only when compared with another call's.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Samples the centre pixel, which must be one of the two colours the counter switches between. The
// image must not be empty; waitForTexture never passes a null one.
bool isCounterColor(const QImage& frame)
{
    const QRgb pixel = frame.pixel(frame.width() / 2, frame.height() / 2);
    return pixel == kCounterColors[0] || pixel == kCounterColors[1];
}

// The defaults stand for no guest: in these tests handles start at 1 and texture ids are 0 or
// more.
struct Created {
    std::int32_t handle = 0;
    std::int64_t textureId = -1;
};

// Starts a guest and unpacks its two ids. The expectation does not stop the test, and the error is
// read only when the call failed, because the streamed text is evaluated only then.
Created createGuest(HostHarness& harness, Value arguments = Value::map())
{
    const MethodResponse response = harness.call(u"createEngine"_qs, arguments);
    EXPECT_TRUE(response.isSuccess()) << response.error().code.toStdString();
    return {std::int32_t(intField(response.value(), u"engineHandle"_qs)),
            intField(response.value(), u"textureId"_qs)};
}

TEST(GuestProcess, ShowsItsFramesAsATextureTalksBothWaysAndTakesClicks)
{
    // Counted before the harness exists and compared after the inner block has destroyed it, so
    // whatever the host or the guest left open shows as a higher count.
    const int descriptorsBefore = openDescriptors();
    {
        HostHarness harness;
        const Created guest = createGuest(
            harness,
            mapOf({{u"width"_qs, Value(400.0)}, {u"height"_qs, Value(std::int64_t(300))}}));
        EXPECT_EQ(guest.handle, 1);
        EXPECT_GE(guest.textureId, 0);
        // waitForEvent searches the events recorded so far as well, so a "ready" that came before
        // this line is still found.
        auto ready = harness.waitForEvent(u"guestEvent"_qs, [&](const Value& arguments) {
            return guestEventIs(arguments, 1, u"ready"_qs);
        });
        ASSERT_TRUE(ready.has_value());
        // A call without arguments reaches the program with an empty map.
        EXPECT_TRUE(field(ready->arguments, u"data"_qs).isMap());

        EXPECT_TRUE(harness
                        .call(u"sendToGuest"_qs,
                              mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                     {u"method"_qs, Value(u"echo"_qs)},
                                     {u"args"_qs, mapOf({{u"n"_qs, Value(std::int64_t(5))}})}}))
                        .isSuccess());
        // The round trip is proven by the event the guest sends back with the same n, not by the
        // success reply to sendToGuest.
        auto echoed = harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
            return guestEventIs(arguments, 1, u"echoed"_qs);
        });
        ASSERT_TRUE(echoed.has_value());
        EXPECT_EQ(field(field(echoed->arguments, u"data"_qs), u"n"_qs), Value(std::int64_t(5)));

        // The counter animates on the texture.
        QImage first;
        // The lambda copies each frame it looks at, so after a match `first` holds the frame that
        // matched.
        ASSERT_TRUE(harness.waitForTexture(guest.textureId, [&](const QImage& frame) {
            first = frame;
            return isCounterColor(frame);
        }));
        EXPECT_EQ(first.size(), QSize(400, 300));
        const QRgb firstColor = first.pixel(200, 150);
        // Pixel (200, 150) is the centre of a 400x300 frame, the one isCounterColor samples. A
        // counter colour that differs from the first therefore proves that a later frame arrived.
        EXPECT_TRUE(harness.waitForTexture(guest.textureId, [&](const QImage& frame) {
            return isCounterColor(frame) && frame.pixel(200, 150) != firstColor;
        }));

        // A click reaches the guest at its logical position.
        for (const char* kind : {"down", "up"})
            harness.call(u"sendPointer"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                                   {u"kind"_qs, Value(QString::fromLatin1(kind))},
                                                   {u"x"_qs, Value(120.7)},
                                                   {u"y"_qs, Value(std::int64_t(80))},
                                                   {u"buttons"_qs, Value(std::int64_t(1))}}));
        auto tapped = harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
            return guestEventIs(arguments, 1, u"tapped"_qs);
        });
        ASSERT_TRUE(tapped.has_value());
        // The x sent as 120.7 is expected back as 120.0, without its fraction.
        EXPECT_EQ(field(field(tapped->arguments, u"data"_qs), u"x"_qs), Value(120.0));
        EXPECT_TRUE(harness.waitForTexture(guest.textureId, [](const QImage& frame) {
            return frame.pixel(10, 10) == kTappedColor;
        }));

        // Read before the shutdown, because childGuestPid finds only a child that is still alive.
        const std::int64_t pid = childGuestPid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(
            harness
                .call(u"shutdownEngine"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))}}))
                .isSuccess());
        // Gone means reaped too, so this also checks that the host collects its ended child.
        EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
        EXPECT_TRUE(spinUntil([&] { return harness.texture(guest.textureId).isNull(); }));
        // An empty matcher accepts any event of that name. A shutdown that was asked for must not
        // be reported as a loss, and the wait is cut to 200 ms because it is expected to run out.
        EXPECT_FALSE(harness.waitForEvent(u"guestLost"_qs, {}, 200).has_value());
        // The journal tells each step, the guest's own lines among them.
        for (const QString& step : {u"guest 1: started pid="_qs, u"guest 1: FIRST SURFACE"_qs,
                                    u"guest 1: FIRST FRAME published"_qs,
                                    u"guest 1: FIRST FRAME 400x300 on the texture"_qs,
                                    u"guest 1: placed at"_qs, u"guest 1: ending pid="_qs})
            EXPECT_FALSE(journalLinesWith(step).isEmpty()) << step.toStdString();
        EXPECT_TRUE(spinUntil([] {
            return !journalLinesWith(u"guest: the bridge to the editor ended"_qs).isEmpty();
        }));
    }
    // No socket, segment or process descriptor is left behind.
    EXPECT_TRUE(spinUntil([&] { return openDescriptors() <= descriptorsBefore; }))
        << openDescriptors() << " open, " << descriptorsBefore << " before";
}

TEST(GuestProcess, AHostKilledOutrightLeavesNoGuestBehind)
{
    QProcess standIn;
    // A second process plays the host, so it can be killed without taking the tests with it.
    // SIGKILL lets no destructor run there, so the guest has to notice the loss of its host by
    // itself.
    standIn.start(QCoreApplication::applicationFilePath(), {u"--stand-in-host"_qs});
    ASSERT_TRUE(standIn.waitForStarted());
    ASSERT_TRUE(spinUntil([&] { return standIn.canReadLine(); }));
    const std::int64_t guest = standIn.readLine().trimmed().toLongLong();
    ASSERT_GT(guest, 0);
    EXPECT_TRUE(processRunning(guest));
    ::kill(pid_t(standIn.processId()), SIGKILL);
    ASSERT_TRUE(standIn.waitForFinished());
    // processRunning is used here instead of processGone: the orphaned guest is no child of this
    // process, and it may stay a zombie until its new parent reaps it.
    EXPECT_TRUE(spinUntil([&] { return !processRunning(guest); }));
}

TEST(GuestProcess, HandlesGrowByOneAndAFailedStartTakesNone)
{
    // Declared before the harness, so the folder and the wrapper in it outlive the host that
    // starts guests from it.
    QTemporaryDir folder;
    const QString wrapper = folder.filePath(u"guest"_qs);
    // Writes a script that runs this test binary with the arguments it was given. `exec` replaces
    // the shell, so the guest keeps the pid the host started. A failed assertion in here leaves
    // only the lambda, not the test.
    const auto writeWrapper = [&](const QByteArray& interpreter) {
        QFile file(wrapper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!" + interpreter + "\nexec \"" +
                   QFile::symLinkTarget(u"/proc/self/exe"_qs).toUtf8() + "\" \"$@\"\n");
        // Closing comes before any start: it writes out the buffered text, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    writeWrapper("/bin/sh");
    GuestViewPlugin::Options options;
    options.executable = wrapper;
    HostHarness harness(options);
    EXPECT_EQ(createGuest(harness).handle, 1);

    // The wrapper is still there and executable, but its interpreter is missing, so the failure
    // comes only when the process is started.
    writeWrapper("/nonexistent/interpreter");
    MethodResponse failed = harness.call(u"createEngine"_qs);
    ASSERT_TRUE(failed.isError());
    EXPECT_EQ(failed.error().code, u"NO_GUEST_PROCESS"_qs);
    EXPECT_EQ(failed.error().message, u"Could not start the preview process"_qs);

    // Without the execute permission the same path gives another error, NO_EXE, in place of
    // NO_GUEST_PROCESS.
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner);
    failed = harness.call(u"createEngine"_qs);
    ASSERT_TRUE(failed.isError());
    EXPECT_EQ(failed.error().code, u"NO_EXE"_qs);

    // Rewriting the wrapper also gives back the execute permission. The next handles are 2 and 3,
    // so the two failed starts in between used up none.
    writeWrapper("/bin/sh");
    EXPECT_EQ(createGuest(harness).handle, 2);
    EXPECT_EQ(createGuest(harness).handle, 3);
    EXPECT_TRUE(harness.call(u"shutdownAll"_qs, Value()).isSuccess());
}

TEST(GuestProcess, AGuestThatExitsIsLostOnceAndKeptUntilItsShutdown)
{
    HostHarness harness;
    createGuest(harness);
    // Waiting for "ready" makes sure that the guest's program is running before it is told to
    // quit.
    ASSERT_TRUE(harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
        return guestEventIs(arguments, 1, u"ready"_qs);
    }));
    harness.call(u"sendToGuest"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                           {u"method"_qs, Value(u"quit"_qs)}}));
    // No matcher is given, so the first loss of any guest is taken and its handle is checked
    // afterwards.
    auto lost = harness.waitForEvent(u"guestLost"_qs);
    ASSERT_TRUE(lost.has_value());
    EXPECT_TRUE(handleIs(lost->arguments, 1));
    EXPECT_EQ(field(lost->arguments, u"reason"_qs).toString(), u"the guest exited with code 3"_qs);
    // The guest's process has ended, yet its handle still answers: a resize succeeds until the
    // handle is shut down.
    EXPECT_TRUE(harness
                    .call(u"resize"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                               {u"widthPx"_qs, Value(std::int64_t(10))},
                                               {u"heightPx"_qs, Value(std::int64_t(10))}}))
                    .isSuccess());
    // Kept, so an unknown method is not implemented rather than ignored.
    EXPECT_TRUE(
        harness.call(u"noSuchMethod"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))}}))
            .isNotImplemented());
    harness.call(u"shutdownEngine"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))}}));
    // After the shutdown the handle is unknown, and the same call now succeeds without effect
    // instead of being reported as not implemented.
    EXPECT_TRUE(
        harness.call(u"noSuchMethod"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))}}))
            .isSuccess());
    // Counted at the very end, so a second report caused by the calls above or by the shutdown
    // would show.
    int losses = 0;
    for (const GuestEvent& event : harness.events())
        losses += event.method == u"guestLost";
    EXPECT_EQ(losses, 1);
}

TEST(GuestProcess, AStoppedGuestThatIsFloodedIsLostAndEnded)
{
    HostHarness harness;
    createGuest(harness);
    ASSERT_TRUE(harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
        return guestEventIs(arguments, 1, u"ready"_qs);
    }));
    const std::int64_t pid = childGuestPid();
    ASSERT_GT(pid, 0);
    // A stopped process stays alive but reads nothing, so what is sent to it has to pile up on the
    // host's side.
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    // 16 Mi characters sent 20 times make 320 Mi characters, far more than a socket buffer takes
    // in.
    const Value flood = Value(QString(16 * 1024 * 1024, u'x'));
    for (int i = 0; i < 20; ++i)
        harness.call(u"sendToGuest"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                               {u"method"_qs, Value(u"echo"_qs)},
                                               {u"args"_qs, flood}}));
    // The loss must come from the unread data, since the process itself has not ended; the reason
    // text tells the two cases apart.
    auto lost = harness.waitForEvent(u"guestLost"_qs);
    ASSERT_TRUE(lost.has_value());
    EXPECT_TRUE(field(lost->arguments, u"reason"_qs).toString().contains(u"stopped reading"));
    // SIGTERM waits on a stopped process; the kill after the grace time does not.
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
}

TEST(GuestProcess, AGuestStillEndingWhenTheHostGoesIsEndedWithIt)
{
    // Declared outside the block, because it is needed after the harness has been destroyed.
    std::int64_t pid = -1;
    {
        HostHarness harness;
        createGuest(harness);
        ASSERT_TRUE(harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
            return guestEventIs(arguments, 1, u"ready"_qs);
        }));
        pid = childGuestPid();
        ASSERT_GT(pid, 0);
        // Stopped, the guest cannot act on SIGTERM: its shutdown is still under way when the
        // host goes right after.
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
        // Success of the shutdown is not checked here; what counts is that the harness is
        // destroyed straight after it.
        harness.call(u"shutdownEngine"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))}}));
    }
    // Checked once, with no waiting: the harness destructor may return only after the guest has
    // been killed and reaped.
    EXPECT_TRUE(processGone(pid));
}

TEST(GuestProcess, TheGuestCannotTruncateItsSegmentAndFramesFollowAResize)
{
    HostHarness harness;
    // Created without a size, the guest is expected to draw at 800x600.
    const Created guest = createGuest(harness);
    ASSERT_TRUE(harness.waitForTexture(
        guest.textureId, [](const QImage& frame) { return frame.size() == QSize(800, 600); }));
    // Asks the guest to shrink its own segment. It reports back whether the attempt failed, and
    // failing is the result wanted: if the segment could shrink, the host might read past its end.
    harness.call(u"sendToGuest"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                           {u"method"_qs, Value(u"truncate"_qs)}}));
    auto truncated = harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
        return guestEventIs(arguments, 1, u"truncated"_qs);
    });
    ASSERT_TRUE(truncated.has_value());
    EXPECT_EQ(field(field(truncated->arguments, u"data"_qs), u"failed"_qs), Value(true));

    // The size is logical and is multiplied by dpr: 1280x800 at 2.0 gives frames of 2560x1600
    // pixels.
    harness.call(u"resize"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                      {u"width"_qs, Value(1280.0)},
                                      {u"height"_qs, Value(800.0)},
                                      {u"dpr"_qs, Value(2.0)}}));
    QImage resized;
    // Frames of the old size may still show up for a while, so the size is part of the match;
    // `resized` ends up as the frame that matched.
    EXPECT_TRUE(harness.waitForTexture(guest.textureId, [&](const QImage& frame) {
        resized = frame;
        return frame.size() == QSize(2560, 1600) && isCounterColor(frame);
    }));
    EXPECT_EQ(resized.devicePixelRatio(), 2.0);
    // Frames keep coming at the new size.
    const QRgb color = resized.pixel(5, 5);
    // Only a change of colour proves a new frame, since the frame already shown would pass the
    // size check by itself.
    EXPECT_TRUE(harness.waitForTexture(guest.textureId, [&](const QImage& frame) {
        return frame.size() == QSize(2560, 1600) && frame.pixel(5, 5) != color;
    }));
}

TEST(GuestProcess, AHiddenGuestPausesItsFramesUntilShownAgain)
{
    HostHarness harness;
    const Created guest = createGuest(harness);
    // The counter must be seen running first; otherwise a guest that had not drawn yet would look
    // the same as a paused one.
    ASSERT_TRUE(harness.waitForTexture(guest.textureId, isCounterColor));
    harness.call(u"setVisible"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                          {u"visible"_qs, Value(false)}}));
    // Let a frame already on its way land, then nothing changes while hidden.
    spinUntil([] { return false; }, 300);
    const QRgb hidden = harness.texture(guest.textureId).pixel(5, 5);
    // The counter keeps changing this pixel while it runs, so 600 ms without a change means that
    // the frames have paused.
    EXPECT_FALSE(harness.waitForTexture(
        guest.textureId, [&](const QImage& frame) { return frame.pixel(5, 5) != hidden; }, 600));
    harness.call(u"setVisible"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                          {u"visible"_qs, Value(true)}}));
    // Any colour other than the frozen one shows that frames are coming again.
    EXPECT_TRUE(harness.waitForTexture(
        guest.textureId, [&](const QImage& frame) { return frame.pixel(5, 5) != hidden; }));
}

TEST(GuestProcess, ASurfaceRefusedFiveTimesOverEndsTheGuest)
{
    // Set before the guest is created, because a child process gets the environment as it is at
    // its start.
    qputenv("QUORL_PREVIEW_FORCE_NO_CAPTURE", "1");
    HostHarness harness;
    createGuest(harness);
    auto lost = harness.waitForEvent(u"guestLost"_qs);
    // Unset before the first assertion that can leave the test, or a failure here would pass the
    // switch on to the guests of later tests.
    qunsetenv("QUORL_PREVIEW_FORCE_NO_CAPTURE");
    ASSERT_TRUE(lost.has_value());
    EXPECT_TRUE(field(lost->arguments, u"reason"_qs).toString().startsWith(u"no surface"));
    // The first refusal and five retries, then the verdict and the loss.
    const QString handle = u"guest %1: "_qs.arg(intField(lost->arguments, u"engineHandle"_qs));
    // The tests of one process share a journal, and handles start at 1 again in each harness.
    // These exact counts hold only while no other test here has a guest refused under the same
    // handle.
    EXPECT_EQ(journalLinesWith(handle + u"surface REFUSED"_qs).size(), 6);
    EXPECT_EQ(journalLinesWith(handle + u"still refused after five tries"_qs).size(), 1);
    EXPECT_EQ(journalLinesWith(u"probe: VERDICT the surface is refused on purpose"_qs).size(), 1);
    EXPECT_EQ(journalLinesWith(handle + u"LOST, no surface"_qs).size(), 1);
}

// Run only by the test below, in a process of its own started with QUORL_PREVIEW_TEXTURE=0
// (the switch is read once per process).
TEST(GuestTextureSwitchedOff, DISABLED_TheGuestRunsAndPublishesButTheTextureShowsNothing)
{
    // Stops at once when the test is run by hand without the switch, where the checks below would
    // fail for the wrong reason.
    ASSERT_EQ(qgetenv("QUORL_PREVIEW_TEXTURE"), QByteArray("0"));
    HostHarness harness;
    const Created guest = createGuest(harness);
    // A texture id is still handed out with the switch off; only its frames are held back.
    EXPECT_GE(guest.textureId, 0);
    ASSERT_TRUE(harness
                    .waitForEvent(u"guestEvent"_qs,
                                  [&](const Value& arguments) {
                                      return guestEventIs(arguments, guest.handle, u"ready"_qs);
                                  })
                    .has_value());
    const QString handle = u"guest %1: "_qs.arg(guest.handle);
    EXPECT_TRUE(spinUntil(
        [&] { return !journalLinesWith(handle + u"FIRST FRAME published"_qs).isEmpty(); }));
    // Frames keep coming (the counter animates) while the texture stays empty.
    EXPECT_FALSE(harness.waitForTexture(
        guest.textureId, [](const QImage& frame) { return !frame.isNull(); }, 1000));
    EXPECT_TRUE(journalLinesWith(handle + u"FIRST FRAME"_qs + u" on the texture"_qs).isEmpty());
    // This process has a journal of its own, named after its pid, so lines from the parent's tests
    // cannot add to the count.
    EXPECT_EQ(journalLinesWith(u"texture mode=off"_qs).size(), 1);
    // Not taken for a guest that shows no frames: it stays until its shutdown.
    EXPECT_FALSE(harness.waitForEvent(u"guestLost"_qs, {}, 200).has_value());
    EXPECT_TRUE(harness
                    .call(u"shutdownEngine"_qs,
                          mapOf({{u"engineHandle"_qs, Value(std::int64_t(guest.handle))}}))
                    .isSuccess());
}

TEST(GuestProcess, WithTheTextureSwitchedOffTheGuestRunsAndNothingIsShown)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORL_PREVIEW_TEXTURE"_qs, u"0"_qs);
    child.setProcessEnvironment(environment);
    // Joins both output streams, so a failure message printed below holds whatever the child
    // wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test binary starts itself again, limited to the disabled test above.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_qs,
                 u"--gtest_filter=GuestTextureSwitchedOff.*"_qs});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: googletest also returns 0 when the filter matches no test. The
    // "1 test" in the summary proves that the test ran.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_qs)) << output.toStdString();
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

// The same plug-in calls as for a guest process, but the guest is a second engine inside this
// host, so there is no pid and the end is seen through the host's list of engines.
TEST(InProcessGuest, RunsOnThisEngineHostWithTheSameSurfaceAndEndsWithItsShutdown)
{
    GuestViewPlugin::Options options;
    options.processMode = false;
    // Must be the name under which HostHarness registers the entry point passed to it, which is
    // "guest".
    options.inProcessEntryPoint = u"guest"_qs;
    HostHarness harness(options, testGuestMain);
    const MethodResponse created = harness.call(
        u"createEngine"_qs, mapOf({{u"entryArgs"_qs, Value::list({Value(std::int64_t(1))})},
                                   {u"width"_qs, Value(320.0)},
                                   {u"height"_qs, Value(200.0)}}));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(field(created.value(), u"engineHandle"_qs), Value(std::int64_t(1)));
    EXPECT_TRUE(field(created.value(), u"nativeChild"_qs).isNull());
    const std::int64_t textureId = field(created.value(), u"textureId"_qs).toInt();
    ASSERT_TRUE(harness.waitForEvent(u"guestEvent"_qs, [](const Value& arguments) {
        return field(arguments, u"method"_qs) == Value(u"ready"_qs);
    }));
    ASSERT_TRUE(harness.waitForTexture(textureId, [](const QImage& frame) {
        return frame.size() == QSize(320, 200) &&
               (frame.pixel(5, 5) == kCounterColors[0] || frame.pixel(5, 5) == kCounterColors[1]);
    }));
    // These clicks leave out `buttons`, which the process test sends, and still have to count as a
    // tap.
    for (const char* kind : {"down", "up"})
        harness.call(u"sendPointer"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))},
                                               {u"kind"_qs, Value(QString::fromLatin1(kind))},
                                               {u"x"_qs, Value(30.0)},
                                               {u"y"_qs, Value(40.0)}}));
    EXPECT_TRUE(harness.waitForTexture(
        textureId, [](const QImage& frame) { return frame.pixel(5, 5) == kTappedColor; }));
    // The harness's own engine starts first and the guest second. The size check comes before
    // engines[1] is used below.
    const std::vector<EngineId> engines = harness.host().engines();
    ASSERT_EQ(engines.size(), 2u);
    harness.call(u"shutdownEngine"_qs, mapOf({{u"engineHandle"_qs, Value(std::int64_t(1))}}));
    EXPECT_TRUE(spinUntil([&] { return !harness.host().isRunning(engines[1]); }));
}

TEST(InProcessGuest, EndsWithItsHostEvenWhenNobodyShutItDown)
{
    GuestViewPlugin::Options options;
    options.processMode = false;
    options.inProcessEntryPoint = u"guest"_qs;
    {
        HostHarness harness(options, testGuestMain);
        ASSERT_TRUE(harness.call(u"createEngine"_qs).isSuccess());
        // Any event from the guest will do: it shows that the guest engine is running when the
        // host is destroyed.
        ASSERT_TRUE(harness.waitForEvent(u"guestEvent"_qs));
        ASSERT_EQ(harness.host().engines().size(), 2u);
    }
    // No expectation follows. The test is that destroying the harness with its guest still running
    // returns, and that the events left behind can be handled afterwards.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace quorl::testing
