// The guest as the editor's camera: screenshots checked by pngcheck, frame ranges on a fake
// export, the host's scene time, and scene audio written as WAVE files that sox reads.

#include "preview/testing/guest_driver.h"

#include "preview/preview_capture.h"

#include "app_builders/app_capture.h"
#include "fs/files.h"
#include "render/components/navigator_controller.h"
#include "render/scene_services.h"

#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_object.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorl {
namespace guest_capture_test {

// A guest showing a one-line document from a project folder.
class RenderedGuest {
public:
    // With `render` false the project is still written but no command is sent, which leaves a
    // guest that has started and has no document.
    explicit RenderedGuest(bool render = true)
    {
        EXPECT_TRUE(writeTextFileAtomically(m_folder.path() + u"/project.json"_qs,
                                            u"{\"name\": \"Camera\"}"_qs)
                        .has_value());
        m_main = m_folder.path() + u"/quorl/main.quorl"_qs;
        EXPECT_TRUE(writeTextFileAtomically(m_main, u"Text 'Camera'\n"_qs).has_value());
        if (render) {
            guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, m_main}}));
            guest.settle();
        }
        guest.clearEvents();
    }
    // Installed services may hold pointers or references to a test's locals. They are dropped
    // here, before the guest member is destroyed, so that nothing can call them later.
    ~RenderedGuest() { SceneServices::current() = {}; }

    // Sends the command and settles; the one event that answers it.
    GuestEvent ask(const QString& command, Value arguments, const QString& reply)
    {
        // Clearing first is what makes "exactly one" meaningful: an answer left from an earlier
        // command would be counted too. Without an answer the caller gets an empty event whose
        // fields are all default values, so its expectations fail without a crash.
        guest.clearEvents();
        guest.send(command, std::move(arguments));
        guest.settle();
        const std::vector<GuestEvent> answers = guest.eventsNamed(reply);
        EXPECT_EQ(answers.size(), 1u) << command.toStdString();
        return answers.empty() ? GuestEvent{} : answers.back();
    }
    QString path(const QString& relative) const { return m_folder.path() + u'/' + relative; }

    // 400 x 300 logical pixels at the driver's default ratio of 1; the picture sizes expected
    // below are multiples of this.
    GuestDriver guest{{.size = {400, 300}}};

private:
    QTemporaryDir m_folder;
    QString m_main;
};

// Runs a command line tool and returns what it printed. Error output is merged in because sox
// writes its statistics there, and the trim removes the final newline so that "48000" compares
// equal. A program that cannot start, or runs beyond 20 seconds, fails the expectation under its
// name.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll()).trimmed();
}

// ---- Screenshots

TEST(GuestScreenshot, IsAPngOfTheContentAtTheRatioThatPngcheckAccepts)
{
    RenderedGuest rendered;
    QTemporaryDir out;
    // 1.5 covers a fractional ratio: 400 x 300 must become 600 x 450.
    for (const double ratio : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(ratio);
        const GuestEvent shot = rendered.ask(
            u"captureScreenshot"_qs,
            guestArguments({{u"requestId"_qs, 3}, {u"pixelRatio"_qs, ratio}}), u"screenshot"_qs);
        EXPECT_EQ(shot.field(u"requestId"_qs), Value(3));
        ASSERT_TRUE(shot.field(u"png"_qs).isString());
        EXPECT_TRUE(shot.field(u"error"_qs).isNull());
        // The picture travels as base64 text inside the event's map, so it is decoded before it is
        // written or measured.
        const QByteArray png = QByteArray::fromBase64(shot.field(u"png"_qs).toString().toLatin1());
        const QString file = out.path() + u"/shot.png"_qs;
        ASSERT_TRUE(writeFileAtomically(file, png).has_value());
        int code = -1;
        const QString verdict = run(u"pngcheck"_qs, {file}, &code);
        EXPECT_EQ(code, 0) << verdict.toStdString();
        EXPECT_TRUE(verdict.startsWith(u"OK:"_qs)) << verdict.toStdString();
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_EQ(image.size(), QSize(int(400 * ratio), int(300 * ratio)));
    }
    // The default ratio is 2.
    const GuestEvent shot = rendered.ask(u"captureScreenshot"_qs,
                                         guestArguments({{u"requestId"_qs, 4}}), u"screenshot"_qs);
    const QImage image = QImage::fromData(
        QByteArray::fromBase64(shot.field(u"png"_qs).toString().toLatin1()), "PNG");
    EXPECT_EQ(image.size(), QSize(800, 600));
}

// Both failures must still answer, with an error and no picture; otherwise the host would wait for
// its request for ever.
TEST(GuestScreenshot, BeforeAnyRenderOrAtABadRatioAnswersAnError)
{
    RenderedGuest waiting(false);
    const GuestEvent early = waiting.ask(u"captureScreenshot"_qs,
                                         guestArguments({{u"requestId"_qs, 1}}), u"screenshot"_qs);
    EXPECT_EQ(early.field(u"requestId"_qs), Value(1));
    EXPECT_EQ(early.field(u"error"_qs), Value(kPreviewNotRendered.toString()));
    EXPECT_TRUE(early.field(u"png"_qs).isNull());

    RenderedGuest rendered;
    // Zero, a negative number, one that is too large and one that is not a number. Only the
    // argument's name is looked for in the message, so its wording may change.
    for (const double ratio : {0.0, -1.0, 50.0, std::nan("")}) {
        const GuestEvent bad = rendered.ask(
            u"captureScreenshot"_qs,
            guestArguments({{u"requestId"_qs, 2}, {u"pixelRatio"_qs, ratio}}), u"screenshot"_qs);
        EXPECT_TRUE(bad.field(u"error"_qs).toString().contains(u"pixelRatio"_qs)) << ratio;
        EXPECT_TRUE(bad.field(u"png"_qs).isNull());
    }
}

// ---- Frame ranges

// An export as the motion components run it: frame i at from + i x 1000 / fps, a painted frame
// awaited for each, the picture written as a numbered PNG, progress and the cancel check after
// each frame.
struct FakeExport {
    // Stays empty until an export really starts, so tests also read it as proof that a refused
    // request never got this far.
    std::optional<SceneRangeRequest> seen;
    // Seeks made by the guest and frame times of the export go into one list, so their order can
    // be checked: the last entry tells where the scenes were left.
    std::vector<double> seekedSeconds;
    // Runs after the progress report and before the cancel check of the same frame.
    std::function<void(int done)> afterFrame;

    // Both services capture this, so the FakeExport must stay alive for every settle that may call
    // them.
    void install()
    {
        SceneServices& services = SceneServices::current();
        services.seekScenes = [this](tk::RenderObject&, double seconds) {
            seekedSeconds.push_back(seconds);
            return 1;
        };
        services.exportSceneRange = [this](SceneRangeRequest request) -> Task<QuorlExportResult> {
            return run(std::move(request));
        };
    }

    // The request is taken by value: the coroutine is suspended at each frame and needs a copy of
    // its own that outlives the call.
    Task<QuorlExportResult> run(SceneRangeRequest request)
    {
        seen = request;
        QuorlExportResult result{.dir = request.dir};
        // Both ends of the range get a frame, hence the + 1. From 0 to 100 ms at 30 fps gives
        // floor(3) + 1 = 4 frames; from 0 to 1000 ms gives 31.
        const int total = int(std::floor(request.fps * (request.toMs - request.fromMs) / 1000)) + 1;
        for (int i = 0; i < total; ++i) {
            // Milliseconds to seconds: frame 3 at 30 fps from 0 is 3 x 1000 / 30 = 100 ms,
            // recorded as 0.1.
            seekedSeconds.push_back((request.fromMs + i * 1000.0 / request.fps) / 1000.0);
            tk::Scheduler& scheduler = tk::Binding::current().scheduler();
            // Forced, because a document at rest asks for no frame by itself and the wait below
            // would not end. The driver's settle() draws it, at most one frame a round.
            scheduler.scheduleForcedFrame();
            auto frame = scheduler.endOfFrame();
            co_await std::move(frame);
            // Asked for anew after each frame rather than kept across the wait, and it may be
            // null; the null image that follows ends the export with an error.
            tk::RenderObject* boundary = request.boundary();
            const QImage image =
                boundary ? tk::captureBoundary(*boundary, request.pixelRatio) : QImage();
            if (image.isNull()) {
                result.error = u"a frame produced no image"_qs;
                co_return result;
            }
            // Five digits with leading zeros, so sorting by name is sorting by frame: index 3
            // becomes "00003.png". The directory is dereferenced without a check, so this export
            // serves only requests that name one.
            image.save(*request.dir + QStringLiteral("/%1.png").arg(i, 5, 10, QLatin1Char('0')));
            result.width = image.width();
            result.height = image.height();
            ++result.frames;
            request.progress(result.frames, total);
            if (afterFrame)
                afterFrame(result.frames);
            // Comes after the frame is saved, counted and reported, so a cancelled export still
            // has exactly one file for each frame in its result.
            if (request.cancelled()) {
                result.error = u"cancelled"_qs;
                co_return result;
            }
        }
        co_return result;
    }
};

TEST(GuestRenderRange, RendersNumberedFramesWithProgressAndRestoresTheHostTime)
{
    RenderedGuest rendered;
    FakeExport exporter;
    exporter.install();
    // The host speaks milliseconds and the seek service seconds: 250 becomes 0.25. This is the
    // time the guest has to return to after the export.
    rendered.guest.send(u"setSceneTime"_qs, guestArguments({{u"ms"_qs, 250}}));
    rendered.guest.settle();
    ASSERT_FALSE(exporter.seekedSeconds.empty());
    EXPECT_DOUBLE_EQ(exporter.seekedSeconds.back(), 0.25);
    QTemporaryDir frames;
    const GuestEvent done = rendered.ask(u"renderRange"_qs,
                                         guestArguments({{u"requestId"_qs, 9},
                                                         {u"dir"_qs, frames.path()},
                                                         {u"fromMs"_qs, 0},
                                                         {u"toMs"_qs, 100},
                                                         {u"fps"_qs, 30},
                                                         {u"pixelRatio"_qs, 2},
                                                         {u"bitrate"_qs, 2500000.7}}),
                                         u"renderRange"_qs);
    EXPECT_TRUE(done.field(u"error"_qs).isNull())
        << done.field(u"error"_qs).toString().toStdString();
    // Four frames as worked out in run(), and 400 x 300 at ratio 2 gives 800 x 600.
    EXPECT_EQ(done.field(u"frames"_qs), Value(4));
    EXPECT_EQ(done.field(u"dir"_qs), Value(frames.path()));
    EXPECT_EQ(done.field(u"width"_qs), Value(800));
    EXPECT_EQ(done.field(u"height"_qs), Value(600));
    EXPECT_EQ(done.field(u"audioTracks"_qs), Value(0));
    EXPECT_EQ(QDir(frames.path()).entryList({u"*.png"_qs}, QDir::Files, QDir::Name),
              (QStringList{u"00000.png"_qs, u"00001.png"_qs, u"00002.png"_qs, u"00003.png"_qs}));
    // Progress in order, before the answer.
    QStringList order;
    // Turns each event into "name done/total". The final answer has no "done" field, so it becomes
    // "renderRange " with a trailing space, which the expected list repeats.
    for (const GuestEvent& event : rendered.guest.events())
        if (event.name == u"renderProgress" || event.name == u"renderRange")
            order << event.name + u' ' +
                         (event.field(u"done"_qs).isNull()
                              ? QString()
                              : QString::number(event.field(u"done"_qs).toInt()) + u'/' +
                                    QString::number(event.field(u"total"_qs).toInt()));
    EXPECT_EQ(order, (QStringList{u"renderProgress 1/4"_qs, u"renderProgress 2/4"_qs,
                                  u"renderProgress 3/4"_qs, u"renderProgress 4/4"_qs,
                                  u"renderRange "_qs}));
    // What the export was asked for: the defaults and the bitrate as an integer.
    ASSERT_TRUE(exporter.seen);
    EXPECT_EQ(exporter.seen->codec, u"h264"_qs);
    // 2500000.7 was sent: the fraction is cut off, since rounding would give 2500001.
    EXPECT_EQ(exporter.seen->bitrate, std::optional<std::int64_t>(2500000));
    // No frame size was sent and a directory was named, so both the size and the sink stay unset.
    EXPECT_FALSE(exporter.seen->frameSize);
    EXPECT_FALSE(exporter.seen->sink);
    // The scenes are back at the host's time.
    EXPECT_DOUBLE_EQ(exporter.seekedSeconds.back(), 0.25);
}

TEST(GuestRenderRange, CancelEndsTheExportWithTheFramesDone)
{
    RenderedGuest rendered;
    FakeExport exporter;
    exporter.install();
    // Sends the cancel from within the running export, as a host would while frames are being
    // made. The command is queued, so it takes effect on a later turn.
    exporter.afterFrame = [&](int done) {
        if (done == 2)
            rendered.guest.send(u"cancelRender"_qs);
    };
    // A cancel that arrives while nothing renders is forgotten at the next start.
    rendered.guest.send(u"cancelRender"_qs);
    // Delivers the early cancel before the export is requested. Without this settle both commands
    // would arrive together and the case would not be tested.
    rendered.guest.settle();
    QTemporaryDir frames;
    const GuestEvent done = rendered.ask(
        u"renderRange"_qs,
        guestArguments({{u"requestId"_qs, 1}, {u"dir"_qs, frames.path()}, {u"toMs"_qs, 1000}}),
        u"renderRange"_qs);
    EXPECT_EQ(done.field(u"error"_qs), Value(u"cancelled"_qs));
    // The cancel is read after the frame that follows its arrival.
    const std::int64_t frameCount = done.field(u"frames"_qs).toInt();
    // The cancel goes out after frame 2, so there are at least two; 31 would be the full second at
    // 30 fps. An exact number would depend on the turn in which the queued cancel arrives.
    EXPECT_GE(frameCount, 2);
    EXPECT_LT(frameCount, 31);
    // The count in the answer must match the files on disk, with no half-counted frame.
    EXPECT_EQ(QDir(frames.path()).entryList({u"*.png"_qs}, QDir::Files).size(), frameCount);
}

TEST(GuestRenderRange, BadArgumentsAnswerErrorsAndRenderNothing)
{
    RenderedGuest rendered;
    FakeExport exporter;
    exporter.install();
    QTemporaryDir frames;
    const Value dir(frames.path());
    // `error` is a part of the expected message, so a case may leave out the values that the full
    // text contains.
    struct Case {
        const char* name;
        Value arguments;
        QString error;
    };
    // Each entry leaves the other arguments at usable values or at their defaults, so that the
    // named fault is the one that answers. The last asks for 86400000 ms at the default 30 fps,
    // which is 2592001 frames and far above the limit of 100000.
    const Case cases[] = {
        {"a film without an encoder",
         guestArguments({{u"file"_qs, Value(frames.path() + u"/film.mp4"_qs)}}),
         kNoEncoder.toString()},
        {"a reversed range",
         guestArguments({{u"dir"_qs, dir}, {u"fromMs"_qs, 1000}, {u"toMs"_qs, 0}}),
         u"export needs a forward range"_qs},
        {"neither dir nor file", guestArguments({{u"toMs"_qs, 100}}),
         u"export needs a sink or a directory"_qs},
        {"fps not a number", guestArguments({{u"dir"_qs, dir}, {u"fps"_qs, std::nan("")}}),
         u"the argument \"fps\" must be a finite number"_qs},
        {"fps a million", guestArguments({{u"dir"_qs, dir}, {u"fps"_qs, 1e6}}),
         u"the argument \"fps\" must be at most 240"_qs},
        {"fps a text", guestArguments({{u"dir"_qs, dir}, {u"fps"_qs, u"fast"_qs}}),
         u"the argument \"fps\" must be a number, not"_qs},
        {"ratio 0", guestArguments({{u"dir"_qs, dir}, {u"pixelRatio"_qs, 0}}),
         u"the argument \"pixelRatio\" must lie above 0"_qs},
        {"ratio 50", guestArguments({{u"dir"_qs, dir}, {u"pixelRatio"_qs, 50}}),
         u"the argument \"pixelRatio\" must lie above 0"_qs},
        {"a relative dir", guestArguments({{u"dir"_qs, u"frames"_qs}}),
         u"the argument \"dir\" must be an absolute path"_qs},
        {"a relative file", guestArguments({{u"file"_qs, u"film.mp4"_qs}}),
         u"the argument \"file\" must be an absolute path"_qs},
        {"a day of frames", guestArguments({{u"dir"_qs, dir}, {u"toMs"_qs, 86400000}}),
         u"frames; at most 100000 render at once"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the case's map, because the request id is added to it and the table is const.
        MapRef arguments = std::make_shared<ValueMap>(*c.arguments.toMap());
        arguments->insert(Value(u"requestId"_qs), Value(5));
        const GuestEvent answer =
            rendered.ask(u"renderRange"_qs, Value(arguments), u"renderRange"_qs);
        EXPECT_EQ(answer.field(u"requestId"_qs), Value(5));
        EXPECT_TRUE(answer.field(u"error"_qs).toString().contains(c.error))
            << answer.field(u"error"_qs).toString().toStdString();
        // The refusal comes before the export service is called, and not as an error out of it.
        EXPECT_FALSE(exporter.seen);
        rendered.guest.clearEvents();
    }
    EXPECT_TRUE(QDir(frames.path()).entryList(QDir::Files).isEmpty());
}

// A size is a pair: a width of 0 beside a height of 1080 drops the frame size as a whole, while
// 1280 x 720 is passed on as the output size.
TEST(GuestRenderRange, PassesSizesOnlyWhenBothArePositive)
{
    RenderedGuest rendered;
    FakeExport exporter;
    exporter.install();
    QTemporaryDir frames;
    (void)rendered.ask(u"renderRange"_qs,
                       guestArguments({{u"dir"_qs, frames.path()},
                                       {u"frameWidth"_qs, 0},
                                       {u"frameHeight"_qs, 1080},
                                       {u"outWidth"_qs, 1280},
                                       {u"outHeight"_qs, 720},
                                       {u"fps"_qs, 0}}),
                       u"renderRange"_qs);
    ASSERT_TRUE(exporter.seen);
    EXPECT_FALSE(exporter.seen->frameSize);
    ASSERT_TRUE(exporter.seen->outputSize);
    EXPECT_EQ(exporter.seen->outputSize->width, 1280);
    // fps 0 counts as 30.
    EXPECT_EQ(exporter.seen->fps, 30);
}

// Two reasons that must stay distinguishable for the host: the first guest has no document, the
// second has one but no service to export it.
TEST(GuestRenderRange, WithoutADocumentOrSceneServicesSaysWhy)
{
    RenderedGuest waiting(false);
    QTemporaryDir frames;
    const GuestEvent early = waiting.ask(
        u"renderRange"_qs, guestArguments({{u"requestId"_qs, 1}, {u"dir"_qs, frames.path()}}),
        u"renderRange"_qs);
    EXPECT_EQ(early.field(u"error"_qs), Value(kNoDocumentForScenes.toString()));

    // No FakeExport is installed here. The waiting guest is still alive, and as the later local
    // this one is destroyed first, so the two engine scopes nest.
    RenderedGuest rendered;
    const GuestEvent none = rendered.ask(
        u"renderRange"_qs, guestArguments({{u"requestId"_qs, 2}, {u"dir"_qs, frames.path()}}),
        u"renderRange"_qs);
    EXPECT_EQ(none.field(u"error"_qs), Value(kNothingToExport.toString()));
    EXPECT_EQ(none.field(u"frames"_qs), Value(0));
}

// A time command without "ms" neither seeks nor resets to 0, and new content is brought to the
// time the host set last.
TEST(GuestSceneTime, WithoutMsKeepsTheTimeAndARenderSeeksAgain)
{
    RenderedGuest rendered;
    FakeExport exporter;
    exporter.install();
    rendered.guest.send(u"setSceneTime"_qs, guestArguments({{u"ms"_qs, 1500}}));
    rendered.guest.send(u"setSceneTime"_qs, guestArguments({}));
    rendered.guest.settle();
    // Two commands but one seek, 1500 ms as 1.5 s: the one without "ms" left no trace.
    EXPECT_EQ(exporter.seekedSeconds, std::vector<double>{1.5});
    rendered.guest.send(u"updateContent"_qs, guestArguments({{u"quorl"_qs, u"Text 'Again'\n"_qs}}));
    rendered.guest.settle();
    // The replaced document starts without a scene time of its own, so the guest seeks again with
    // the value it kept, although the host sent none.
    EXPECT_EQ(exporter.seekedSeconds, (std::vector<double>{1.5, 1.5}));
}

// ---- Scene audio

// One second (or `ms`) of a 440 Hz tone at half scale on both channels.
QuorlAudioMix tone(double ms)
{
    QuorlAudioMix mix{.declared = 1, .tracks = 1, .peak = 0.5};
    // 1000 ms gives 48000 frames and 400 ms gives 19200. Rounding keeps a product just below a
    // whole number from losing a frame.
    const int frames = int(std::lround(ms / 1000 * 48000));
    for (int i = 0; i < frames; ++i) {
        const float value = float(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
        // Pushed twice because the samples are interleaved, left then right: one second fills
        // 96000 entries.
        mix.samples.push_back(value);
        mix.samples.push_back(value);
    }
    return mix;
}

// Captures nothing, so unlike FakeExport it depends on no local of the test. It follows the real
// mixer's contract only as far as the tests need it: a range that does not run forward yields a
// mix without tracks or samples.
void installToneMix()
{
    SceneServices::current().mixSceneAudio = [](tk::RenderObject*, double fromMs, double toMs,
                                                SceneAssetResolver) -> Task<QuorlAudioMix> {
        co_return toMs > fromMs ? tone(toMs - fromMs) : QuorlAudioMix{};
    };
}

TEST(GuestSceneAudio, WritesAWaveFileThatSoxReads)
{
    RenderedGuest rendered;
    installToneMix();
    // Neither "out" nor "out/audio" exists yet, so writing the file has to create the folders as
    // well.
    const QString wav = rendered.path(u"out/audio/tone.wav"_qs);
    const GuestEvent answer = rendered.ask(
        u"sceneAudio"_qs,
        guestArguments(
            {{u"requestId"_qs, 4}, {u"path"_qs, wav}, {u"fromMs"_qs, 0}, {u"toMs"_qs, 1000}}),
        u"sceneAudio"_qs);
    EXPECT_TRUE(answer.field(u"error"_qs).isNull());
    EXPECT_EQ(answer.field(u"path"_qs), Value(wav));
    EXPECT_EQ(answer.field(u"seconds"_qs), Value(1.0));
    EXPECT_EQ(answer.field(u"declared"_qs), Value(1));
    EXPECT_EQ(answer.field(u"tracks"_qs), Value(1));
    EXPECT_EQ(answer.field(u"peak"_qs), Value(0.5));
    // An independent reader checks the header: sample rate, channels, bits per sample and samples
    // per channel, the last being 48000 for one second whatever the channel count.
    EXPECT_EQ(run(u"soxi"_qs, {u"-r"_qs, wav}), u"48000"_qs);
    EXPECT_EQ(run(u"soxi"_qs, {u"-c"_qs, wav}), u"2"_qs);
    EXPECT_EQ(run(u"soxi"_qs, {u"-b"_qs, wav}), u"16"_qs);
    EXPECT_EQ(run(u"soxi"_qs, {u"-s"_qs, wav}), u"48000"_qs);
    // "-n" discards the audio output and "stat" prints the measurements, among them the largest
    // sample value.
    const QString stat = run(u"sox"_qs, {wav, u"-n"_qs, u"stat"_qs});
    const qsizetype at = stat.indexOf(u"Maximum amplitude:"_qs);
    ASSERT_GE(at, 0) << stat.toStdString();
    // 18 is the length of "Maximum amplitude:"; the rest of that line is the number.
    const double peak = stat.mid(at + 18).section(u'\n', 0, 0).trimmed().toDouble();
    // The tolerance covers the rounding to 16 bits, where one step is about 0.00003.
    EXPECT_NEAR(peak, 0.5, 0.001);
}

TEST(GuestSceneAudio, EmptyRangesAndBadPathsWriteNothing)
{
    RenderedGuest rendered;
    installToneMix();
    struct Case {
        const char* name;
        Value path;
        double fromMs;
        double toMs;
        QString error;
    };
    const QString wav = rendered.path(u"a.wav"_qs);
    // An empty `error` marks the ranges that hold no sound: they are answered as a success with no
    // tracks, not as a failure. The last path lies below /proc, where no folder can be created.
    const Case cases[] = {
        {"an empty range", Value(wav), 500, 500, QString()},
        {"a reversed range", Value(wav), 900, 100, QString()},
        {"no path", Value(), 0, 1000, u"sceneAudio needs a path to write to"_qs},
        {"an empty path", Value(u""_qs), 0, 1000, u"sceneAudio needs a path to write to"_qs},
        {"a relative path", Value(u"a.wav"_qs), 0, 1000,
         u"the argument \"path\" must be an absolute path"_qs},
        {"an unwritable path", Value(u"/proc/quorl/a.wav"_qs), 0, 1000, u"/proc/quorl"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuestEvent answer = rendered.ask(u"sceneAudio"_qs,
                                               guestArguments({{u"requestId"_qs, 1},
                                                               {u"path"_qs, c.path},
                                                               {u"fromMs"_qs, c.fromMs},
                                                               {u"toMs"_qs, c.toMs}}),
                                               u"sceneAudio"_qs);
        if (c.error.isEmpty()) {
            EXPECT_EQ(answer.field(u"tracks"_qs), Value(0));
            EXPECT_TRUE(answer.field(u"error"_qs).isNull());
        } else {
            EXPECT_TRUE(answer.field(u"error"_qs).toString().contains(c.error))
                << answer.field(u"error"_qs).toString().toStdString();
        }
        // Holds for both kinds of case: a path in the answer means that a file was written.
        EXPECT_TRUE(answer.field(u"path"_qs).isNull());
        rendered.guest.clearEvents();
    }
    // The first two cases name this file with a valid path, so it would exist if an empty mix were
    // written out.
    EXPECT_FALSE(QFile::exists(wav));
}

// The mixer is handed a resolver for the sources a document names. This fake calls it with one
// source of each kind, keeps the results and returns a failed mix, so the test also sees a mixer's
// error reach the answer.
TEST(GuestSceneAudio, SoundsResolveInsideTheProjectRoot)
{
    RenderedGuest rendered;
    std::vector<Result<QString>> resolved;
    SceneServices::current().mixSceneAudio =
        [&](tk::RenderObject*, double, double, SceneAssetResolver resolve) -> Task<QuorlAudioMix> {
        // The order matters, since the checks below go by index: a web address, a path inside the
        // project, then three that point elsewhere.
        for (const QString& source :
             {u"https://x/a.mp3"_qs, u"media/c.wav"_qs, u"/abs/b.wav"_qs, u"../c.wav"_qs,
              u"file:///etc/c.wav"_qs})
            resolved.push_back(resolve(source));
        // `tracks` is left at its default, so the answer shows two declared sounds and none mixed.
        co_return QuorlAudioMix{.declared = 2, .error = u"no sound decoder"_qs};
    };
    const GuestEvent answer =
        rendered.ask(u"sceneAudio"_qs,
                     guestArguments({{u"path"_qs, rendered.path(u"a.wav"_qs)}, {u"toMs"_qs, 1000}}),
                     u"sceneAudio"_qs);
    EXPECT_EQ(answer.field(u"declared"_qs), Value(2));
    EXPECT_EQ(answer.field(u"tracks"_qs), Value(0));
    EXPECT_EQ(answer.field(u"error"_qs), Value(u"no sound decoder"_qs));
    ASSERT_EQ(resolved.size(), 5u);
    // A web address passes through unchanged, whereas the relative path becomes an absolute one
    // inside the project folder.
    EXPECT_EQ(resolved[0], u"https://x/a.mp3"_qs);
    ASSERT_TRUE(resolved[1]);
    EXPECT_TRUE(resolved[1]->endsWith(u"/media/c.wav"_qs));
    EXPECT_TRUE(QDir::isAbsolutePath(*resolved[1]));
    // Index 2 is an absolute path, 3 climbs out with "..", and 4 is a file URL; the resolver
    // returns an error for each.
    for (std::size_t refused = 2; refused < resolved.size(); ++refused)
        EXPECT_FALSE(resolved[refused]) << "source " << refused << " leads out of the project";
}

// The shop fixture: a markup app with a shell and three routes.
TEST(GuestApp, TheShopAppRendersNavigatesAndIsPictured)
{
    const QString main = QStringLiteral(GUEST_FIXTURE_DIR) + u"/app/quorl/main.quorl"_qs;
    // 900 x 600, so the screenshot at the default ratio of 2 must measure 1800 x 1200.
    GuestDriver guest({.size = {900, 600}});
    guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, main}}));
    guest.settle();
    ASSERT_TRUE(guest.shows(u"Shop"_qs));
    EXPECT_TRUE(guest.shows(u"Open item 42"_qs));
    QuorlNavigatorController::showRoute(u"/items/42"_qs);
    guest.settle();
    EXPECT_TRUE(guest.shows(u"Item 42"_qs));
    // The title belongs to the shell, so it has to survive the change of route.
    EXPECT_TRUE(guest.shows(u"Shop"_qs));
    // "back" is not a path of the app: it returns to the route shown before, and the item link is
    // there again.
    QuorlNavigatorController::showRoute(u"back"_qs);
    guest.settle();
    EXPECT_TRUE(guest.shows(u"Open item 42"_qs));

    guest.clearEvents();
    guest.send(u"captureScreenshot"_qs, guestArguments({{u"requestId"_qs, 1}}));
    guest.settle();
    const std::vector<GuestEvent> shots = guest.eventsNamed(u"screenshot"_qs);
    ASSERT_EQ(shots.size(), 1u);
    const QByteArray png = QByteArray::fromBase64(shots[0].field(u"png"_qs).toString().toLatin1());
    QTemporaryDir out;
    ASSERT_TRUE(writeFileAtomically(out.path() + u"/shop.png"_qs, png).has_value());
    int code = -1;
    run(u"pngcheck"_qs, {out.path() + u"/shop.png"_qs}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QImage::fromData(png).size(), QSize(1800, 1200));
    // The app's own picture: its routed content, below the shell's bar.
    const std::optional<QByteArray> app = captureAppBoundary(1.0);
    // At ratio 1 the width equals the surface's 900. The height is left unchecked, as the shell's
    // bar takes a part of it.
    ASSERT_TRUE(app);
    EXPECT_EQ(QImage::fromData(*app).width(), 900);

    installToneMix();
    guest.clearEvents();
    const QString wav = out.path() + u"/shop.wav"_qs;
    guest.send(u"sceneAudio"_qs,
               guestArguments({{u"requestId"_qs, 2}, {u"path"_qs, wav}, {u"toMs"_qs, 1000}}));
    guest.settle();
    // "-D" prints the duration in seconds, so the 1000 ms asked for must read as exactly one
    // second.
    EXPECT_EQ(run(u"soxi"_qs, {u"-D"_qs, wav}), u"1.000000"_qs);
    // This test uses GuestDriver directly, so there is no RenderedGuest whose destructor would
    // clear the services.
    SceneServices::current() = {};
}

TEST(AudioMixWav, HeaderAndClippedSamples)
{
    // Six samples are three stereo frames; at two bytes each they fill 12 bytes behind the 44-byte
    // header.
    const QByteArray bytes =
        audioMixWavBytes(QuorlAudioMix{.samples = {1.5f, -1.5f, 0.5f, -0.5f, 0.0f, -1.0f}});
    ASSERT_EQ(bytes.size(), 44 + 12);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    // WAVE numbers are little-endian. The result is signed so that the same helper reads the
    // samples below, where -32768 must come out negative.
    const auto u16 = [&](int at) {
        return qint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
    };
    const auto u32 = [&](int at) {
        // Each byte is widened to an unsigned 32-bit value before the shift, so the top byte
        // cannot run into a sign bit.
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
               quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
    };
    // The RIFF size leaves out the first eight bytes, the tag and the size itself: 56 - 8 = 48.
    EXPECT_EQ(u32(4), 36u + 12u);
    // Format 1 is plain PCM, followed by the channel count, the rate, the bytes per second (48000
    // x 4 = 192000), the bytes per frame (2 channels x 2 bytes = 4) and the bits per sample.
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(28), 192000u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 12u);
    // Samples scale by 32768: 0.5 becomes 16384 and -1.0 becomes -32768. 1.5 and -1.5 are held at
    // the ends of the 16-bit range, 32767 and -32768, where a plain conversion could wrap round
    // into a loud click.
    const std::vector<qint16> samples{u16(44), u16(46), u16(48), u16(50), u16(52), u16(54)};
    EXPECT_EQ(samples, (std::vector<qint16>{32767, -32768, 16384, -16384, 0, -32768}));
}

} // namespace guest_capture_test
} // namespace quorl
