// The capture side of the agents' preview handlers: screenshots at scene moments, sheets and
// strips of several moments, screen facts at a moment, film export, listening, and the handler
// table they are installed through.

#include "preview/preview_agent_handlers.h"

#include "preview/preview_agent_replies.h"

#include "preview/live_preview_backend.h"
#include "preview/preview_panel_core.h"

#include "guest_view/guest_view_bridge.h"

#include "mcp_tools/capture_tools.h"
#include "model_engines/audible.h"
#include "project/build_configuration.h"
#include "render/scene_media_hosts.h"
#include "timeline/scene_clock_controller.h"

#include "base/number_text.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace quorl {

namespace {

using agent_reply::arg;
using agent_reply::refusal;
using agent_reply::put;
using value_fields::boolOf;
using value_fields::listOf;
using value_fields::mapOf;
using value_fields::numberOf;
using value_fields::saturatedInt;
using value_fields::textOf;

// Pause between a seek and whatever reads the screen next. Without it a screenshot or a facts
// reading could still see the frame from before the seek.
constexpr Duration kFrameBeat = Duration::fromMilliseconds(32);
// Seconds heard past `from` when the caller gives no end and there is no scene clock to ask for a
// duration.
constexpr double kSceneListenSpan = 60;
// Seconds requested from a sound file when the caller gives no end; listen() then trims the
// silence off the tail.
constexpr double kFileListenSpan = 600;
// Sound files are decoded to this rate and to kFileChannels. Scene sound keeps the rate and
// channels of its WAV instead.
constexpr int kFileRate = 48000;
constexpr int kFileChannels = 2;

Value pngAnswer(const std::optional<QByteArray>& png)
{
    if (!png)
        return Value();
    Value answer = Value::map();
    put(answer, u"png"_qs, bytesValue(*png));
    return answer;
}

// A handler's answer from a result: the error as {"error"}, nothing as nothing.
std::optional<Value> answerOf(const Result<std::optional<QByteArray>>& result)
{
    if (!result)
        return refusal(result.error().message);
    // Two levels are tested here: `!result` is a failed capture, `!*result` a capture that
    // succeeded but had no picture to give.
    if (!*result)
        return std::nullopt;
    return pngAnswer(*result);
}

// The moments of a sheet, strip or facts series: finite numbers, at most the limit.
Result<std::vector<double>> momentsOf(const Value& value, const QString& tool)
{
    const ValueList* list = listOf(value);
    if (!list)
        return fail(u"preview.moments"_qs, tool + u": `seconds` must be a list of numbers"_qs);
    // Checked before the items are looked at, so an overlong list is refused without being walked.
    // An empty list passes and gives an empty vector.
    if (list->size() > std::size_t(PreviewAgentHandlers::kMomentLimit))
        return fail(u"preview.moments"_qs,
                    tool + u": "_qs + intToText(std::int64_t(list->size())) +
                        u" moments is past the "_qs +
                        intToText(PreviewAgentHandlers::kMomentLimit) + u" one call captures"_qs);
    std::vector<double> seconds;
    for (const Value& item : *list) {
        const std::optional<double> moment = numberOf(item);
        // numberOf() alone is not enough: NaN or an infinity would otherwise go on to the clock as
        // a moment to seek to.
        if (!moment || !std::isfinite(*moment))
            return fail(u"preview.moments"_qs,
                        tool + u": every moment in `seconds` must be a finite number"_qs);
        seconds.push_back(*moment);
    }
    return seconds;
}

// Turns {x, y, w, h} into a rectangle by its corners: {0.25, 0.1, 0.5, 0.2} becomes (0.25, 0.1) to
// (0.75, 0.3). One missing or non-numeric field gives nothing. Signs and ranges are not looked at
// here; the motion strip handler refuses a width or height that is not positive.
std::optional<QRectF> regionOf(const Value& value)
{
    const ValueMap* map = mapOf(value);
    if (!map)
        return std::nullopt;
    const auto x = numberOf(value_fields::field(*map, u"x"));
    const auto y = numberOf(value_fields::field(*map, u"y"));
    const auto w = numberOf(value_fields::field(*map, u"w"));
    const auto h = numberOf(value_fields::field(*map, u"h"));
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRectF(QPointF(*x, *y), QPointF(*x + *w, *y + *h));
}

// An index past the end and an item that is not a number both give nothing, so callers need no
// size check of their own.
std::optional<double> numberAt(const ValueList& list, std::size_t index)
{
    return index < list.size() ? numberOf(list[index]) : std::nullopt;
}

// The samples' raw memory in the machine's byte order, so two samples take 8 bytes with a 4-byte
// float. QByteArray copies the memory, so the vector may go away afterwards.
Value bytesOfFloats(const std::vector<float>& samples)
{
    return bytesValue(QByteArray(reinterpret_cast<const char*>(samples.data()),
                                 qsizetype(samples.size() * sizeof(float))));
}

// `start` is the moment the caller asked to hear from. An unknown peak or note is put as null, not
// as zero or an empty text, so that "not measured" stays distinct from silence.
Value listenAnswer(const ListenAudio& audio)
{
    Value answer = Value::map();
    put(answer, u"samples"_qs, bytesOfFloats(audio.samples));
    put(answer, u"sampleRate"_qs, Value(std::int64_t(audio.sampleRate)));
    put(answer, u"channels"_qs, Value(std::int64_t(audio.channels)));
    put(answer, u"start"_qs, Value(audio.from));
    put(answer, u"peak"_qs, audio.peak ? Value(*audio.peak) : Value());
    put(answer, u"note"_qs, audio.note ? Value(*audio.note) : Value());
    return answer;
}

} // namespace

// ---- Free helpers

std::optional<QRectF> elementCropIn(const Value& facts, const QString& id)
{
    // Accepts an id with or without its prefix: " e12 " and "12" both mean index 12, while "e" or
    // "x12" give no crop. The expression is static so that it is built once.
    static const QRegularExpression number(QStringLiteral("^e?(\\d+)$"));
    const QRegularExpressionMatch match = number.match(id.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<std::int64_t> wanted = parseInteger(match.captured(1));
    const ValueMap* map = mapOf(facts);
    if (!wanted || !map)
        return std::nullopt;
    const ValueList* root = listOf(value_fields::field(*map, u"root"));
    const ValueList* nodes = listOf(value_fields::field(*map, u"n"));
    if (!root || !nodes || root->size() < 2)
        return std::nullopt;
    // Written as !(x > 0) so that NaN is turned away along with zero and negatives; both sizes are
    // divisors further down.
    const std::optional<double> rootWidth = numberAt(*root, 0);
    const std::optional<double> rootHeight = numberAt(*root, 1);
    if (!rootWidth || !rootHeight || !(*rootWidth > 0) || !(*rootHeight > 0))
        return std::nullopt;
    for (const Value& node : *nodes) {
        const ValueMap* entry = mapOf(node);
        if (!entry)
            continue;
        const std::optional<double> index = numberOf(value_fields::field(*entry, u"i"));
        // Indexes arrive as numbers of any kind, so the match is made in double. The first node
        // with the wanted index decides the result.
        if (!index || *index != double(*wanted))
            continue;
        double left = 0, top = 0, right = 0, bottom = 0;
        const ValueList* pr = listOf(value_fields::field(*entry, u"pr"));
        // `pr` is taken as left, top, right and bottom edges, and only when all four are numbers.
        // Otherwise the box comes from x, y, w and h, where a missing value counts as 0.
        if (pr && pr->size() == 4 && numberAt(*pr, 0) && numberAt(*pr, 1) && numberAt(*pr, 2) &&
            numberAt(*pr, 3)) {
            left = *numberAt(*pr, 0);
            top = *numberAt(*pr, 1);
            right = *numberAt(*pr, 2);
            bottom = *numberAt(*pr, 3);
        } else {
            left = numberOf(value_fields::field(*entry, u"x")).value_or(0);
            top = numberOf(value_fields::field(*entry, u"y")).value_or(0);
            right = left + numberOf(value_fields::field(*entry, u"w")).value_or(0);
            bottom = top + numberOf(value_fields::field(*entry, u"h")).value_or(0);
        }
        // The margin is 30% of the shorter side plus 8. In a 1000 by 500 root, a box from (100,
        // 100) to (300, 200) has a shorter side of 100, so it grows by 38 to (62, 62) and (338,
        // 238), which is (0.062, 0.124) to (0.338, 0.476) as fractions.
        const double grow = 0.3 * std::min(right - left, bottom - top) + 8;
        // Clamping keeps the crop inside the frame, so an element near an edge simply gets less
        // margin on that side.
        const auto fraction = [](double value, double whole) {
            return std::clamp(value / whole, 0.0, 1.0);
        };
        return QRectF(QPointF(fraction(left - grow, *rootWidth), fraction(top - grow, *rootHeight)),
                      QPointF(fraction(right + grow, *rootWidth),
                              fraction(bottom + grow, *rootHeight)));
    }
    return std::nullopt;
}

// Runs `body` with the clock marked as rendering and passes its progress to both the clock and the
// caller. A null clock is allowed: the body then runs with the caller's progress alone. The clock
// is held by plain pointer and must live until the task ends.
Task<Result<Value>> renderUnderClock(SceneClockController* clock, ProgressCallback onProgress,
                                     std::function<Task<Result<Value>>(ProgressCallback)> body)
{
    if (!clock) {
        // onProgress may be empty. The wrapper gives the body a callback it can call without
        // checking.
        auto running = body([onProgress](std::int64_t done, std::int64_t total) {
            if (onProgress)
                onProgress(done, total);
        });
        co_return co_await std::move(running);
    }
    // Set before the body starts, because seek() and screenFactsAt() look at rendering() to stay
    // away from a scene that an export is stepping through.
    clock->beginRender();
    // The destructor ends the render on every way out: a result, an exception, or the coroutine
    // being destroyed while it waits. Without it the clock could stay in its rendering state and
    // later seeks would do nothing.
    struct End {
        SceneClockController* clock;
        ~End() { clock->endRender(); }
    } end{clock};
    auto running = body([clock, onProgress](std::int64_t done, std::int64_t total) {
        clock->reportRender(int(done), int(total));
        if (onProgress)
            onProgress(done, total);
    });
    // Awaited here rather than handed back as a task, so that `end` stays in scope until the body
    // has finished.
    co_return co_await std::move(running);
}

// ---- Captures

bool PreviewAgentHandlers::exportHoldsClock() const
{
    // Without a clock no export can hold it, so the answer is false.
    const SceneClockController* clock = m_core.services().sceneClock;
    return clock && clock->rendering();
}

// Takes one picture, at `atSeconds` or, without it, at the moment now shown. An empty success
// means there was nothing to capture, such as no backend or a panel that went away; an error comes
// from the screenshot itself. The scene stays at the moment sought and is not moved back.
Task<Result<std::optional<QByteArray>>>
PreviewAgentHandlers::capturePreview(std::optional<double> atSeconds, double pixelRatio)
{
    if (!m_core.backend())
        co_return std::optional<QByteArray>();
    // A guarded wait comes back empty when the panel is gone. The code must then return at once,
    // since `this` and m_core may no longer exist.
    auto catchingUp = m_lifetime.guard(m_core.previewCaughtUp());
    if (!co_await std::move(catchingUp))
        co_return std::optional<QByteArray>();
    if (atSeconds) {
        auto seeking = m_lifetime.guard(seek(*atSeconds));
        if (!co_await std::move(seeking))
            co_return std::optional<QByteArray>();
        auto beat = m_lifetime.guard(delay(kFrameBeat));
        if (!co_await std::move(beat))
            co_return std::optional<QByteArray>();
    }
    // Fetched again after the waits: the backend seen at the top may have been replaced or dropped
    // meanwhile, so no pointer to it is kept across them.
    LivePreviewBackend* backend = m_core.backend();
    if (!backend)
        co_return std::optional<QByteArray>();
    auto capturing = m_lifetime.guard(backend->screenshot(pixelRatio));
    // Three layers: the outer optional is the guard's, the Result tells whether the screenshot
    // failed, and the inner optional is the picture, if there is one.
    std::optional<Result<std::optional<QByteArray>>> shot = co_await std::move(capturing);
    if (!shot)
        co_return std::optional<QByteArray>();
    co_return *shot;
}

// Moves the clock first and the guest after it. During an export it returns without moving either
// and without saying so, which is why callers that must report this check rendering() beforehand.
Task<> PreviewAgentHandlers::seek(double seconds)
{
    SceneClockController* clock = m_core.services().sceneClock;
    if (clock) {
        if (clock->rendering())
            co_return;
        clock->seek(seconds);
        // Read back from the clock, so the guest is sent the position the clock actually holds,
        // even if that differs from the one requested.
        seconds = clock->position();
    }
    if (LivePreviewBackend* backend = m_core.backend()) {
        // Nothing after this wait touches the panel, so the guard's result needs no check.
        auto moving = m_lifetime.guard(backend->setSceneTime(seconds));
        (void)co_await std::move(moving);
    }
}

Task<Result<std::optional<Value>>> PreviewAgentHandlers::screenFactsAt(double seconds)
{
    if (!m_core.backend())
        co_return std::optional<Value>();
    // The refusal travels as an ordinary value, not as an error. elementCrop() therefore reads it
    // as facts without a `root` and finds no crop.
    if (exportHoldsClock())
        co_return std::optional<Value>(
            refusal(u"Идёт вывод фильма — превью занято им. Проверьте движение, когда вывод "
                     u"закончится."_qs));
    // The order matters: seek, let a frame pass, then read. Facts read earlier could describe the
    // previous moment.
    auto seeking = m_lifetime.guard(seek(seconds));
    if (!co_await std::move(seeking))
        co_return std::optional<Value>();
    auto beat = m_lifetime.guard(delay(kFrameBeat));
    if (!co_await std::move(beat))
        co_return std::optional<Value>();
    auto reading = m_lifetime.guard(screenFacts());
    std::optional<Result<std::optional<Value>>> facts = co_await std::move(reading);
    if (!facts)
        co_return std::optional<Value>();
    co_return *facts;
}

// Captures the moments one after another, because they share one scene and one clock and cannot be
// sought at the same time. The first error ends the series and drops the frames already taken.
Task<Result<std::vector<ContactFrame>>>
PreviewAgentHandlers::captureFrames(std::vector<double> seconds, double pixelRatio)
{
    std::vector<ContactFrame> frames;
    for (const double moment : seconds) {
        auto capturing = m_lifetime.guard(capturePreview(moment, pixelRatio));
        std::optional<Result<std::optional<QByteArray>>> shot = co_await std::move(capturing);
        if (!shot)
            co_return std::vector<ContactFrame>();
        if (!*shot)
            co_return tl::unexpected(shot->error());
        // A moment without a picture is skipped, so three moments may give two frames. The label
        // comes from the moment, not from the position in the list, and stays right despite the
        // gap.
        if (**shot)
            frames.push_back({***shot, frameLabel(moment)});
    }
    co_return frames;
}

// Captures first and composes after. A failed frame fails the whole sheet, while skipped moments
// only leave it with fewer cells to lay out.
Task<Result<std::optional<QByteArray>>>
PreviewAgentHandlers::captureContactSheet(std::vector<double> seconds, int columns,
                                          double pixelRatio)
{
    auto capturing = m_lifetime.guard(captureFrames(std::move(seconds), pixelRatio));
    std::optional<Result<std::vector<ContactFrame>>> frames = co_await std::move(capturing);
    if (!frames)
        co_return std::optional<QByteArray>();
    if (!*frames)
        co_return tl::unexpected(frames->error());
    co_return composeContactSheet(**frames, columns);
}

// Seeks to `seconds` before measuring, since an animated element's box depends on the moment. An
// error, a gone panel and an unknown id all give an empty crop, so a failed lookup is not reported
// as an error.
Task<Result<std::optional<QRectF>>> PreviewAgentHandlers::elementCrop(QString id, double seconds)
{
    auto reading = m_lifetime.guard(screenFactsAt(seconds));
    std::optional<Result<std::optional<Value>>> facts = co_await std::move(reading);
    if (!facts || !*facts || !**facts)
        co_return std::optional<QRectF>();
    co_return elementCropIn(***facts, id);
}

Task<Result<std::optional<QByteArray>>>
PreviewAgentHandlers::captureMotionStrip(std::vector<double> seconds, bool onion,
                                         std::optional<QRectF> region,
                                         std::optional<QString> element)
{
    // An explicit region wins, and `element` is then not looked up at all.
    std::optional<QRectF> crop = region;
    // The element is measured at the first moment only and that one crop serves the whole strip,
    // so its movement shows against a fixed window. The emptiness check must come before front().
    if (!crop && element && !seconds.empty()) {
        auto cropping = m_lifetime.guard(elementCrop(*element, seconds.front()));
        std::optional<Result<std::optional<QRectF>>> found = co_await std::move(cropping);
        if (!found)
            co_return std::optional<QByteArray>();
        // An element that was not found leaves the crop empty, and the strip is still composed.
        if (*found)
            crop = **found;
    }
    auto capturing = m_lifetime.guard(captureFrames(std::move(seconds), 1));
    std::optional<Result<std::vector<ContactFrame>>> frames = co_await std::move(capturing);
    if (!frames)
        co_return std::optional<QByteArray>();
    if (!*frames)
        co_return tl::unexpected(frames->error());
    co_return composeMotionStrip(**frames, crop, onion);
}

// ---- Film export

Task<Result<std::optional<Value>>>
PreviewAgentHandlers::exportRange(Value args, ProgressCallback progress, bool chosenByPerson)
{
    // Checked before the arguments are read: without a backend able to render film there is
    // nothing to export, and the caller gets a refusal it can show.
    LivePreviewBackend* backend = m_core.backend();
    if (!backend || !backend->capabilities().filmRender)
        co_return std::optional<Value>(
            refusal(u"this preview cannot render a film — open the scene in the app preview"_qs));
    const QString path = textOf(arg(args, u"path")).value_or(QString());
    // The tool checked the path; it is checked again here, right before the guest writes it.
    if (const std::optional<QString> refused =
            chosenByPerson ? refusedChosenFilmPath(path)
                           : refusedFilmPath(m_core.projectRoot().value_or(QString()), path))
        co_return std::optional<Value>(refusal(*refused));
    const BuildConfiguration* configuration = m_core.selectedConfiguration();
    FilmRange range;
    range.fromSeconds = numberOf(arg(args, u"fromSeconds")).value_or(0);
    range.toSeconds = numberOf(arg(args, u"toSeconds")).value_or(0);
    // The caller's rate comes first, then the selected configuration's, then 30. With no `fps`
    // argument and a configuration at 25, the film is rendered at 25.
    range.fps = numberOf(arg(args, u"fps"))
                    .value_or(configuration && configuration->fps() ? *configuration->fps() : 30);
    range.pixelRatio = numberOf(arg(args, u"pixelRatio")).value_or(2);
    range.path = path;
    range.codec = textOf(arg(args, u"codec")).value_or(u"h264"_qs);
    range.bitrate = numberOf(arg(args, u"bitrate"));
    // Left unset when no configuration is selected or it names no size.
    if (configuration)
        if (const std::optional<FrameSize> size = configuration->frameSize())
            range.frameSize = std::pair(size->width, size->height);
    // Used only as a list of exactly two numbers. Any other shape is ignored rather than refused,
    // and the range goes out without an output size.
    if (const ValueList* output = listOf(arg(args, u"outputSize"));
        output && output->size() == 2 && numberAt(*output, 0) && numberAt(*output, 1))
        range.outputSize = std::pair(*numberAt(*output, 0), *numberAt(*output, 1));
    const double fps = range.fps;
    // The render runs inside renderUnderClock(), so the clock counts as rendering for its whole
    // length. The progress given to the backend is that function's wrapper, which informs the
    // clock before the caller. The lambda is mutable because it moves its own copy of the range
    // into the call.
    auto exporting = m_lifetime.guard(renderUnderClock(
        m_core.services().sceneClock, std::move(progress),
        [backend, range](ProgressCallback progress) mutable {
            range.onProgress = std::move(progress);
            return backend->renderRange(std::move(range));
        }));
    std::optional<Result<Value>> result = co_await std::move(exporting);
    // This check must come before renderAfterExport(), which needs a living panel.
    if (!result)
        co_return std::optional<Value>();
    // Whether the film was written or not, the edits made meanwhile reach the preview now.
    m_core.renderAfterExport();
    if (!*result)
        co_return tl::unexpected(result->error());
    // A reply that is not a map carries no film facts, so the answer is nothing rather than an
    // error.
    if (!(*result)->isMap())
        co_return std::optional<Value>();
    Value answer = Value::map();
    for (const auto& [key, value] : *(*result)->toMap())
        answer.toMap()->insert(key, value);
    // Added so the caller learns the rate in use when it came from the configuration or the
    // default.
    put(answer, u"fps"_qs, Value(fps));
    co_return std::optional<Value>(std::move(answer));
}

// ---- Listening

Task<Result<std::optional<ListenAudio>>>
PreviewAgentHandlers::listen(double from, double to, std::optional<QString> path)
{
    // There are two sources: with `path`, a sound file of the project is decoded; without it, the
    // backend mixes the scene into a WAV that is read back. In both, a `to` that is not finite
    // means "to the end".
    if (path) {
        QuorlAudioSourceInterface* sounds = m_core.services().soundFiles;
        const std::optional<QString> root = m_core.projectRoot();
        if (!sounds || !root)
            co_return std::optional<ListenAudio>();
        // The path is resolved against the project root before the file is looked at. A path that
        // cannot be resolved is an error, while one that names no file gives nothing.
        const Result<QString> file = resolveInside(*root, *path);
        if (!file)
            co_return tl::unexpected(file.error());
        if (!QFileInfo(*file).isFile())
            co_return std::optional<ListenAudio>();
        // The file's length is not known here, so an open end asks for a long span and is
        // remembered for the trimming below.
        const bool open = !std::isfinite(to);
        if (open)
            to = from + kFileListenSpan;
        // Seconds become whole microseconds by rounding: 1.5 turns into 1500000.
        auto decoding = m_lifetime.guard(
            sounds->pcm(*file, kFileChannels, Duration{std::int64_t(std::llround(from * 1e6))},
                        kFileRate, Duration{std::int64_t(std::llround(to * 1e6))}));
        std::optional<Result<std::vector<float>>> pcm = co_await std::move(decoding);
        if (!pcm)
            co_return std::optional<ListenAudio>();
        if (!*pcm)
            co_return tl::unexpected(pcm->error());
        std::vector<float> samples = std::move(**pcm);
        // Drops the exact zeros at the tail, so a short file does not come back as minutes of
        // silence. Silence that belongs to the end of the recording goes too, and an all-silent
        // result becomes empty. A caller who gave an end keeps every sample.
        if (open) {
            std::size_t end = samples.size();
            while (end > 0 && samples[end - 1] == 0.0F)
                --end;
            // Samples are interleaved in two channels, so the count is brought down to an even
            // number: 7 becomes 6. An odd count would end in half a pair.
            samples.resize(end - end % 2);
        }
        co_return ListenAudio{std::move(samples), kFileRate, kFileChannels, from, {}, {}};
    }
    LivePreviewBackend* backend = m_core.backend();
    if (!backend)
        co_return std::optional<ListenAudio>();
    // An open end is the clock's duration, or a fixed span past `from` when there is no clock.
    if (!std::isfinite(to)) {
        const SceneClockController* clock = m_core.services().sceneClock;
        to = clock ? clock->duration() : from + kSceneListenSpan;
    }
    // A folder of the user's own (0700), removed with everything in it at the end.
    QTemporaryDir folder(QDir::tempPath() + u"/quorl_listen_XXXXXX"_qs);
    if (!folder.isValid())
        co_return fail(u"preview.listen"_qs, u"No private folder for the scene's sound"_qs);
    // `folder` lives in the coroutine's frame through this wait, so the directory exists while the
    // guest writes. The WAV has to be read before the function returns, because the folder goes
    // with it.
    auto mixing = m_lifetime.guard(backend->sceneAudio(folder.filePath(u"scene.wav"_qs), from, to));
    std::optional<Result<Value>> reply = co_await std::move(mixing);
    if (!reply)
        co_return std::optional<ListenAudio>();
    if (!*reply)
        co_return tl::unexpected(reply->error());
    const std::optional<QString> written = textOf(arg(**reply, u"path"));
    if (!written)
        co_return std::optional<ListenAudio>();
    // The path comes from the guest's reply, not from this function. Unless it lies in the folder
    // made above it is not opened, so a reply cannot make the panel read some other file.
    if (!isAtOrBelow(*written, folder.path()))
        co_return fail(u"preview.listen"_qs, u"The preview wrote the scene's sound elsewhere"_qs);
    const Result<QByteArray> bytes = readFileBytes(*written);
    if (!bytes)
        co_return tl::unexpected(bytes.error());
    const Result<WavPcm16> wav = WavPcm16::decode(*bytes);
    if (!wav)
        co_return tl::unexpected(wav.error());
    ListenAudio audio;
    audio.samples.reserve(wav->samples.size());
    // Dividing by 32768 maps the 16-bit range into -1 to just under 1: -32768 gives -1, 16384
    // gives 0.5 and 32767 about 0.99997.
    for (const std::int16_t sample : wav->samples)
        audio.samples.push_back(float(sample) / 32768.0F);
    audio.sampleRate = wav->sampleRate;
    audio.channels = wav->channels;
    audio.from = from;
    // Taken from the reply, not measured from the samples. It stays empty when the guest sends
    // none.
    audio.peak = numberOf(arg(**reply, u"peak"));
    const int declared = saturatedInt(arg(**reply, u"declared")).value_or(0);
    const int tracks = saturatedInt(arg(**reply, u"tracks")).value_or(0);
    // Tells the listener that part of the sound is absent: 5 declared and 3 tracks give a note,
    // equal counts give none. A missing count is read as 0, so a reply with neither field gets no
    // note.
    if (tracks < declared)
        audio.note = u"The scene declares "_qs + intToText(declared) + u" sounds; "_qs +
                     intToText(tracks) + u" reached the mix."_qs;
    co_return std::optional<ListenAudio>(std::move(audio));
}

// ---- The handler table

PreviewGuestHandlers PreviewAgentHandlers::guestHandlers()
{
    // Copied into the handlers, which can be called after this object is gone. They hold a bare
    // `this`, so the watch has to be asked first.
    const LifetimeWatch alive = m_lifetime.watch();
    // Each handler answers nothing once the panel is gone.
    const auto guarded = [alive](auto body) {
        // The parameter pack lets one wrapper serve handlers with and without arguments. The
        // captures live in the handler object, not in the coroutine's frame, so a table entry must
        // stay alive until the task it started has finished.
        return [alive, body](auto... args) -> Task<std::optional<Value>> {
            if (!alive.alive())
                co_return std::nullopt;
            auto running = body(std::move(args)...);
            co_return co_await std::move(running);
        };
    };
    PreviewGuestHandlers h;
    h.screenshotPreview = guarded([this](Value args) -> Task<std::optional<Value>> {
        const std::optional<double> at = numberOf(arg(args, u"atSeconds"));
        auto capturing = capturePreview(at, numberOf(arg(args, u"pixelRatio")).value_or(2));
        co_return answerOf(co_await std::move(capturing));
    });
    h.seek = guarded([this](Value args) -> Task<std::optional<Value>> {
        SceneClockController* clock = m_core.services().sceneClock;
        if (!clock)
            co_return refusal(
                u"The preview shows no film — `quorl_seek` moves a motion scene."_qs);
        // Asked here because seek() returns silently during an export, and the agent would take
        // that for a completed move.
        if (clock->rendering())
            co_return refusal(u"The film is being exported and holds the preview — seek once the "
                               u"export ends."_qs);
        // Paused first, otherwise a playing clock would run on past the requested moment during
        // the beat and the report would name a later one.
        clock->setPlaying(false);
        auto seeking = seek(numberOf(arg(args, u"seconds")).value_or(0));
        co_await std::move(seeking);
        auto beat = delay(kFrameBeat);
        co_await std::move(beat);
        co_return clock->seekReport();
    });
    h.contactSheet = guarded([this](Value args) -> Task<std::optional<Value>> {
        const Result<std::vector<double>> seconds =
            momentsOf(arg(args, u"seconds"), u"contact sheet"_qs);
        if (!seconds)
            co_return refusal(seconds.error().message);
        // Defaults to three columns and a pixel ratio of 1, where the single screenshot above
        // defaults to 2.
        auto composing = captureContactSheet(*seconds, saturatedInt(arg(args, u"columns")).value_or(3),
                                             numberOf(arg(args, u"pixelRatio")).value_or(1));
        co_return answerOf(co_await std::move(composing));
    });
    h.motionStrip = guarded([this](Value args) -> Task<std::optional<Value>> {
        const Result<std::vector<double>> seconds =
            momentsOf(arg(args, u"seconds"), u"motion strip"_qs);
        if (!seconds)
            co_return refusal(seconds.error().message);
        const Value region = arg(args, u"region");
        std::optional<QRectF> crop = regionOf(region);
        // A region that was given but cannot be used is refused, so the agent does not get an
        // uncropped strip by surprise. A null region means none was asked for. The !(x > 0) form
        // catches NaN as well as zero and negative sizes.
        if (!region.isNull() && (!crop || !(crop->width() > 0) || !(crop->height() > 0)))
            co_return refusal(
                u"quorl_motion_strip: `region` is {x, y, w, h} in fractions of the frame."_qs);
        std::optional<QString> element = textOf(arg(args, u"element"));
        auto composing = captureMotionStrip(*seconds, boolOf(arg(args, u"onion")).value_or(true),
                                            crop, std::move(element));
        co_return answerOf(co_await std::move(composing));
    });
    h.motionFacts = guarded([this](Value args) -> Task<std::optional<Value>> {
        const std::optional<double> seconds = numberOf(arg(args, u"seconds"));
        if (!seconds || !std::isfinite(*seconds))
            co_return refusal(u"screen facts at a moment need finite `seconds`"_qs);
        auto reading = screenFactsAt(*seconds);
        Result<std::optional<Value>> facts = co_await std::move(reading);
        if (!facts)
            co_return refusal(facts.error().message);
        co_return *facts;
    });
    h.screenFacts = guarded([this]() -> Task<std::optional<Value>> {
        auto reading = screenFacts();
        Result<std::optional<Value>> facts = co_await std::move(reading);
        if (!facts)
            co_return refusal(facts.error().message);
        co_return *facts;
    });
    h.exportFilm = guarded([this](Value args) -> Task<std::optional<Value>> {
        auto exporting = exportRange(std::move(args));
        Result<std::optional<Value>> result = co_await std::move(exporting);
        if (!result)
            co_return refusal(result.error().message);
        co_return *result;
    });
    // Passes true for chosenByPerson, so the path is held to refusedChosenFilmPath() instead of
    // the project-root check. Progress goes on to the caller as well as to the clock.
    h.exportFilmFollowed = [this, alive](Value args, ProgressCallback progress)
        -> Task<std::optional<Value>> {
        if (!alive.alive())
            co_return std::nullopt;
        auto exporting = exportRange(std::move(args), std::move(progress), true);
        Result<std::optional<Value>> result = co_await std::move(exporting);
        if (!result)
            co_return refusal(result.error().message);
        co_return *result;
    };
    // Returns no task, so it does not go through guarded() and asks the watch itself. It only
    // sends the request; how the film ended is told by the running export's own answer.
    h.cancelExport = [this, alive] {
        if (alive.alive())
            if (LivePreviewBackend* backend = m_core.backend())
                (void)backend->cancelRenderRange();
    };
    h.listen = guarded([this](Value args) -> Task<std::optional<Value>> {
        const std::optional<double> from = numberOf(arg(args, u"from"));
        if (!from || !std::isfinite(*from))
            co_return refusal(u"listening needs a finite `from`"_qs);
        // A missing `to` becomes NaN, which listen() takes as an open end.
        auto listening = listen(*from, numberOf(arg(args, u"to")).value_or(NAN),
                                textOf(arg(args, u"path")));
        Result<std::optional<ListenAudio>> audio = co_await std::move(listening);
        if (!audio)
            co_return refusal(audio.error().message);
        if (!*audio)
            co_return std::nullopt;
        co_return listenAnswer(**audio);
    });
    h.textMetrics = guarded([this](Value args) -> Task<std::optional<Value>> {
        LivePreviewBackend* backend = m_core.backend();
        if (!backend)
            co_return std::nullopt;
        auto measuring = backend->textMetrics(std::move(args));
        Result<Value> reply = co_await std::move(measuring);
        if (!reply)
            co_return refusal(reply.error().message);
        // A null reply means the guest had no metrics, and is passed on as no answer rather than
        // as a null value.
        if (reply->isNull())
            co_return std::nullopt;
        co_return *reply;
    });
    // The lambda only returns the member's task; guarded() awaits it after checking that the panel
    // is alive.
    h.inspectState = guarded([this]() { return inspectState(); });
    h.records = guarded([this](Value args) -> Task<std::optional<Value>> {
        // The shared pointer is held across the wait, so the bridge outlives the request even if
        // the panel lets go of it meanwhile.
        std::shared_ptr<GuestViewBridge> bridge = m_core.bridge();
        if (!bridge)
            co_return std::nullopt;
        // Without an `action` the records are listed. A null `records` is sent as absent, so the
        // bridge does not receive a null value as if it were data to store.
        auto asking = bridge->records(textOf(arg(args, u"action")).value_or(u"list"_qs),
                                      textOf(arg(args, u"collection")),
                                      arg(args, u"records").isNull()
                                          ? std::nullopt
                                          : std::optional<Value>(arg(args, u"records")));
        Result<Value> reply = co_await std::move(asking);
        if (!reply)
            co_return refusal(reply.error().message);
        co_return *reply;
    });
    h.setState = guarded([this](Value args) { return setState(std::move(args)); });
    h.runtimeLens = guarded([this]() { return runtimeLens(); });
    h.highlightElement = guarded([this](Value args) { return highlight(std::move(args)); });
    h.clearHighlight = guarded([this]() { return clearHighlight(); });
    // A plain call with no answer, so it checks the watch itself and does nothing once the panel
    // is gone.
    h.enterSelectMode = [this, alive](bool enabled) {
        if (alive.alive())
            m_core.setSelectMode(enabled);
    };
    h.setData = guarded([this](Value args) { return setData(std::move(args)); });
    return h;
}

} // namespace quorl
