/*
 * Answers the host's capture, export, sound and text measuring commands against the preview's
 * current content root. addCommands binds the command names to handlers; a handler reads its
 * arguments, leaves the scene work to SceneServices and sends a reply event with the request id.
 * Bad arguments are returned as errors, which the command table turns into an answer, while an
 * error reported by an export or a sound mix travels inside the normal reply. The commands share
 * two members: the host's scene time, which is applied again after an export, and the cancel flag,
 * which a running export can read through a callback.
 */
#include "preview/preview_capture.h"

#include "preview/guest_bridge.h"

#include "app_builders/app_capture.h"

#include "base/json.h"
#include "base/value_map.h"
#include "render/components/project_src.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/inspector/state_inspection.h"
#include "render/scene_services.h"

#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <QDir>

#include <cmath>

namespace quorl {

namespace {

// Budgets of one export: a screen's worth of ratio, a film's worth of frame rate, and a range
// that ends within a working day of frames.
constexpr double kMaxPixelRatio = 8;
constexpr double kMaxFps = 240;
// At 30 frames per second this is about 55 minutes of scene; at the limit of 240 it is just under
// 7 minutes.
constexpr double kMaxFrames = 100000;

// Carries the same code as the type errors of CommandArguments, so a value out of range and one of
// the wrong type count as the same kind of failure.
Error argumentError(const QString& message)
{
    return Error(u"preview.argument"_qs, message);
}

// A number argument that must be finite, or its default.
Result<double> finiteNumber(const CommandArguments& arguments, QStringView key, double fallback)
{
    Result<std::optional<double>> read = arguments.number(key);
    if (!read)
        return tl::unexpected(read.error());
    // The outer result fails for a wrong type; the inner optional is empty for an absent or null
    // argument. Only past both checks is there a number to look at.
    if (!*read)
        return fallback;
    // NaN compares false with any bound, so it would slip through a check such as "at most 0 or
    // above 8". Stopping it here lets callers compare without thinking of it.
    if (!std::isfinite(**read))
        return tl::unexpected(argumentError(u"the argument \""_qs + key.toString() +
                                            u"\" must be a finite number"_qs));
    return **read;
}

// The fallback passes the same range check as a given value. 0 and 8.5 fail, 8 is accepted.
Result<double> pixelRatioArgument(const CommandArguments& arguments, double fallback)
{
    Result<double> ratio = finiteNumber(arguments, u"pixelRatio", fallback);
    if (ratio && (*ratio <= 0 || *ratio > kMaxPixelRatio))
        return tl::unexpected(
            argumentError(u"the argument \"pixelRatio\" must lie above 0 and at most "_qs +
                          QString::number(kMaxPixelRatio)));
    return ratio;
}

// A path argument: none when absent or empty, else absolute.
Result<std::optional<QString>> absolutePathArgument(const CommandArguments& arguments,
                                                    QStringView key)
{
    Result<std::optional<QString>> read = arguments.text(key);
    // A wrong type is passed on as the failure it is. Absent, null and empty all become "no path",
    // so callers have one state to test.
    if (!read || !*read || (*read)->isEmpty())
        return read ? Result<std::optional<QString>>(std::nullopt) : read;
    if (!QDir::isAbsolutePath(**read))
        return tl::unexpected(argumentError(u"the argument \""_qs + key.toString() +
                                            u"\" must be an absolute path, not "_qs + **read));
    return read;
}

// A size from two arguments when both are given and above 0.
Result<std::optional<SceneFrameSize>> sizeArguments(const CommandArguments& arguments,
                                                    QStringView widthKey, QStringView heightKey)
{
    // A missing side reads as 0, and a side of 0 or less makes the whole size count as not given:
    // a width of 1920 without a height yields no size and no error. Only a wrong type or a number
    // that is not finite fails.
    Result<double> width = finiteNumber(arguments, widthKey, 0);
    if (!width)
        return tl::unexpected(width.error());
    Result<double> height = finiteNumber(arguments, heightKey, 0);
    if (!height)
        return tl::unexpected(height.error());
    if (*width > 0 && *height > 0)
        return std::optional<SceneFrameSize>(SceneFrameSize{*width, *height});
    return std::optional<SceneFrameSize>();
}

Task<> nextFrame()
{
    tk::Scheduler& scheduler = tk::Binding::current().scheduler();
    // The frame is requested before its end is awaited, so the wait does not depend on something
    // else asking for one.
    scheduler.scheduleForcedFrame();
    auto frame = scheduler.endOfFrame();
    co_await std::move(frame);
}

void reply(const QString& event, MapRef fields)
{
    sendToHost(event, std::move(fields));
}

} // namespace

// The handlers capture this object, so it must outlive every dispatch through the table. The
// second field of a row is its reply event; setSceneTime and cancelRender leave it empty, so their
// failures are logged and not sent.
void PreviewCapture::addCommands(PreviewCommandTable& table)
{
    table.add({u"captureScreenshot"_qs, u"screenshot"_qs,
               [this](CommandArguments a) { return captureScreenshot(std::move(a)); }});
    table.add({u"setSceneTime"_qs, QString(), [this](CommandArguments a) -> Task<Result<void>> {
                   Result<std::optional<double>> ms = a.number(u"ms");
                   if (!ms)
                       co_return tl::unexpected(ms.error());
                   // An absent, null or non-finite time keeps the one set before. The time is
                   // stored even while there is no content to seek, so that a later
                   // applyHostSceneTime can still use it.
                   if (*ms && std::isfinite(**ms)) {
                       m_hostSceneMs = **ms;
                       applyHostSceneTime();
                   }
                   co_return Result<void>();
               }});
    table.add({u"cancelRender"_qs, QString(), [this](CommandArguments) -> Task<Result<void>> {
                   // Only raises a flag, and the export stops when it next looks at it. A cancel
                   // that arrives before an export starts does not carry over, since renderRange
                   // lowers the flag first.
                   m_renderCancelled = true;
                   co_return Result<void>();
               }});
    table.add({u"renderRange"_qs, u"renderRange"_qs,
               [this](CommandArguments a) { return renderRange(std::move(a)); }});
    table.add({u"sceneAudio"_qs, u"sceneAudio"_qs,
               [this](CommandArguments a) { return sceneAudio(std::move(a)); }});
    table.add({u"textMetrics"_qs, u"textMetrics"_qs,
               [this](CommandArguments a) -> Task<Result<void>> { co_return textMetrics(a); }});
}

// Does nothing until a host time, a content root and a seek service are all there. The host counts
// in milliseconds and the seek takes seconds, so 1500 becomes 1.5.
void PreviewCapture::applyHostSceneTime()
{
    tk::RenderBox* root = m_hooks.contentRoot();
    const auto& seek = SceneServices::current().seekScenes;
    if (m_hostSceneMs && root && seek)
        seek(*root, *m_hostSceneMs / 1000.0);
}

// Asks for the project root on each call, so a changed root counts from the next path on. Exports
// and sound mixes receive this method as a callback.
Result<QString> PreviewCapture::resolveProjectAsset(const QString& source) const
{
    return resolveSceneMediaPath(source, m_hooks.projectRoot());
}

Task<Result<void>> PreviewCapture::captureScreenshot(CommandArguments arguments)
{
    const Value requestId = arguments.raw(u"requestId");
    Result<double> ratio = pixelRatioArgument(arguments, 2);
    if (!ratio)
        co_return tl::unexpected(ratio.error());
    // Changes made before the command are on screen only once a frame has ended. The root and the
    // document state are read after the wait, because both can change while this coroutine is
    // suspended.
    auto frame = nextFrame();
    co_await std::move(frame);
    MapRef answer = guestEventFields({{u"requestId"_qs, requestId}});
    tk::RenderBox* root = m_hooks.contentRoot();
    if (!m_hooks.hasDocument()) {
        answer->insert(Value(u"error"_qs), Value(kPreviewNotRendered.toString()));
    } else if (root) {
        // Only a repaint boundary can be captured by itself, so any other root is answered with an
        // error and does not reach captureBoundary.
        if (!root->isRepaintBoundary()) {
            answer->insert(Value(u"error"_qs),
                           Value(u"the content root is no repaint boundary"_qs));
        } else if (const std::optional<QByteArray> png =
                       encodePng(tk::captureBoundary(*root, *ratio))) {
            // Base64 consists of ASCII characters, so the Latin-1 conversion loses nothing and the
            // picture fits into a text field.
            answer->insert(Value(u"png"_qs), Value(QString::fromLatin1(png->toBase64())));
        }
    }
    reply(u"screenshot"_qs, std::move(answer));
    co_return Result<void>();
}

// Checks the whole request first, then hands it to the export service and translates the result
// into the reply. What fails before the export leaves through the error return; an error of the
// export itself is put into the reply next to the frame count.
Task<Result<void>> PreviewCapture::renderRange(CommandArguments arguments)
{
    const Value requestId = arguments.raw(u"requestId");
    if (!m_hooks.hasDocument())
        co_return fail(u"preview.renderRange"_qs, kNoDocumentForScenes.toString());
    // A flag left raised by an earlier cancel would otherwise end this export at once.
    m_renderCancelled = false;

    Result<std::optional<QString>> dir = absolutePathArgument(arguments, u"dir");
    Result<std::optional<QString>> file = absolutePathArgument(arguments, u"file");
    Result<std::optional<QString>> codec = arguments.text(u"codec");
    Result<double> fromMs = finiteNumber(arguments, u"fromMs", 0);
    Result<double> toMs = finiteNumber(arguments, u"toMs", 0);
    Result<double> fps = finiteNumber(arguments, u"fps", 30);
    Result<double> ratio = pixelRatioArgument(arguments, 1);
    Result<std::optional<double>> bitrate = arguments.number(u"bitrate");
    Result<std::optional<SceneFrameSize>> frameSize =
        sizeArguments(arguments, u"frameWidth", u"frameHeight");
    Result<std::optional<SceneFrameSize>> outputSize =
        sizeArguments(arguments, u"outWidth", u"outHeight");
    // The first failure in this list is returned, so the dereferences below are reached only when
    // all the results hold a value. An argument added above must be added here too before it is
    // used.
    for (const Error* error :
         {dir ? nullptr : &dir.error(), file ? nullptr : &file.error(),
          codec ? nullptr : &codec.error(), fromMs ? nullptr : &fromMs.error(),
          toMs ? nullptr : &toMs.error(), fps ? nullptr : &fps.error(),
          ratio ? nullptr : &ratio.error(), bitrate ? nullptr : &bitrate.error(),
          frameSize ? nullptr : &frameSize.error(), outputSize ? nullptr : &outputSize.error()})
        if (error)
            co_return tl::unexpected(*error);

    const bool film = file->has_value();
    // The copied shared pointer keeps the encoder alive across the co_await, even if the hook is
    // replaced in the meantime.
    const std::shared_ptr<QuorlMediaSinkInterface> sink = QuorlRegister::hooks().mediaSink;
    if (film && !sink)
        co_return fail(u"preview.renderRange"_qs, kNoEncoder.toString());
    // Equal ends are allowed and describe a single frame.
    if (*fromMs > *toMs)
        co_return fail(u"preview.renderRange"_qs, u"export needs a forward range"_qs);
    if (!film && !*dir)
        co_return fail(u"preview.renderRange"_qs, u"export needs a sink or a directory"_qs);
    // A rate of 0 or less means the default, just like leaving the argument out.
    const double framesPerSecond = *fps <= 0 ? 30 : *fps;
    if (framesPerSecond > kMaxFps)
        co_return fail(u"preview.argument"_qs,
                       u"the argument \"fps\" must be at most "_qs + QString::number(kMaxFps));
    // Both ends count, hence the + 1: 0 to 1000 ms at 30 per second makes 31 frames, and 0 to 50
    // ms makes floor(1.5) + 1 = 2. The figure stays a double, so a huge range can be held against
    // the limit without overflowing an integer. It serves this check only; the exporter is given
    // the range itself.
    const double frames = std::floor(framesPerSecond * (*toMs - *fromMs) / 1000) + 1;
    if (frames > kMaxFrames)
        co_return fail(u"preview.renderRange"_qs,
                       u"the range has "_qs + QString::number(frames, 'f', 0) +
                           u" frames; at most "_qs + QString::number(kMaxFrames, 'f', 0) +
                           u" render at once"_qs);

    QuorlExportResult result;
    // Without an export service the result carries just an error and goes through the same reply
    // as a finished export.
    if (const auto& exportRange = SceneServices::current().exportSceneRange) {
        SceneRangeRequest request{
            .boundary = [this]() -> tk::RenderObject* {
                // Looked up on each call instead of being captured once, since the root can be
                // replaced while the export is suspended. A root that is no repaint boundary is
                // reported as null.
                tk::RenderBox* root = m_hooks.contentRoot();
                return root && root->isRepaintBoundary() ? root : nullptr;
            },
            .codec = codec->value_or(u"h264"_qs),
            .dir = *dir,
            .file = *file,
            .cancelled = [this] { return m_renderCancelled; },
            .progress =
                [requestId](int done, int total) {
                    // The request id is captured by value, so progress events can be matched to
                    // their export. The final answer follows under a different event name.
                    reply(u"renderProgress"_qs,
                          guestEventFields({{u"requestId"_qs, requestId},
                                            {u"done"_qs, std::int64_t(done)},
                                            {u"total"_qs, std::int64_t(total)}}));
                },
            .fps = framesPerSecond,
            .fromMs = *fromMs,
            .pixelRatio = *ratio,
            .toMs = *toMs,
            .outputSize = *outputSize,
            .frameSize = *frameSize,
            .sink = film ? sink : nullptr,
            .bitrate =
                *bitrate ? std::optional<std::int64_t>(std::int64_t(**bitrate)) : std::nullopt,
            .resolveAsset = [this](const QString& source) { return resolveProjectAsset(source); },
        };
        // Several callbacks in the request capture this object, so it must stay alive until the
        // export has completed.
        auto exporting = exportRange(std::move(request));
        result = co_await std::move(exporting);
    } else {
        result.error = kNothingToExport.toString();
    }
    // Runs after a failed or cancelled export as well, so the scenes return to the host's time
    // either way.
    applyHostSceneTime();

    MapRef answer = guestEventFields({{u"requestId"_qs, requestId}});
    // Values the result does not have are left out of the reply instead of being sent as null. The
    // frame and audio track counts are sent even after a failure.
    const auto put = [&](const char16_t* key, Value value) {
        answer->insert(Value(QString::fromUtf16(key)), std::move(value));
    };
    if (result.error)
        put(u"error", *result.error);
    put(u"frames", std::int64_t(result.frames));
    if (result.dir)
        put(u"dir", *result.dir);
    if (result.file)
        put(u"file", *result.file);
    if (result.width)
        put(u"width", std::int64_t(*result.width));
    if (result.height)
        put(u"height", std::int64_t(*result.height));
    put(u"audioTracks", std::int64_t(result.audioTracks));
    if (result.audioError)
        put(u"audioError", *result.audioError);
    reply(u"renderRange"_qs, std::move(answer));
    co_return Result<void>();
}

Task<Result<void>> PreviewCapture::sceneAudio(CommandArguments arguments)
{
    const Value requestId = arguments.raw(u"requestId");
    if (!m_hooks.hasDocument())
        co_return fail(u"preview.sceneAudio"_qs, kNoDocumentForScenes.toString());
    Result<std::optional<QString>> path = absolutePathArgument(arguments, u"path");
    if (!path)
        co_return tl::unexpected(path.error());
    if (!*path)
        co_return fail(u"preview.sceneAudio"_qs, u"sceneAudio needs a path to write to"_qs);
    Result<double> fromMs = finiteNumber(arguments, u"fromMs", 0);
    if (!fromMs)
        co_return tl::unexpected(fromMs.error());
    Result<double> toMs = finiteNumber(arguments, u"toMs", 0);
    if (!toMs)
        co_return tl::unexpected(toMs.error());

    // A fresh mix has no samples, so a missing mixing service is answered in the same way as a
    // scene without sound.
    QuorlAudioMix mix;
    if (const auto& mixAudio = SceneServices::current().mixSceneAudio) {
        auto mixing =
            mixAudio(m_hooks.contentRoot(), *fromMs, *toMs,
                     [this](const QString& source) { return resolveProjectAsset(source); });
        mix = co_await std::move(mixing);
    }
    MapRef answer = guestEventFields({{u"requestId"_qs, requestId}});
    const auto put = [&](const char16_t* key, Value value) {
        answer->insert(Value(QString::fromUtf16(key)), std::move(value));
    };
    // With no samples no file is written, and the reply has no "path"; that is how the host can
    // tell this case from a written file.
    if (mix.samples.empty()) {
        put(u"declared", std::int64_t(mix.declared));
        put(u"tracks", std::int64_t(0));
        if (mix.error)
            put(u"error", *mix.error);
        reply(u"sceneAudio"_qs, std::move(answer));
        co_return Result<void>();
    }
    // Writing comes before the fields that announce the file, so a failed write ends in an error
    // answer and not in a "path" that cannot be opened.
    if (Result<void> written = writeAudioMixToWav(mix, **path); !written)
        co_return tl::unexpected(written.error());
    put(u"path", **path);
    // Two samples make one moment of sound and 48000 of those a second: 960000 samples are 10
    // seconds.
    put(u"seconds", double(mix.samples.size()) / 2.0 / 48000.0);
    put(u"declared", std::int64_t(mix.declared));
    put(u"tracks", std::int64_t(mix.tracks));
    put(u"peak", mix.peak);
    if (mix.error)
        put(u"error", *mix.error);
    reply(u"sceneAudio"_qs, std::move(answer));
    co_return Result<void>();
}

Result<void> PreviewCapture::textMetrics(const CommandArguments& arguments)
{
    QStringList texts;
    // Reads more loosely than the other commands: an item that is no text is measured in its text
    // form, and a "texts" that is no list gives an empty list.
    if (const Value listed = arguments.raw(u"texts"); listed.isList())
        for (const Value& item : *listed.toList())
            texts << (item.isString() ? item.toString() : valueTextForm(item));
    // The style is copied into a new map whose keys are all texts, so the measuring service meets
    // one kind of key and the host's own map stays unchanged.
    Value style = Value::map();
    if (const Value given = arguments.raw(u"style"); given.isMap())
        for (const auto& [key, value] : *given.toMap())
            style.toMap()->insert(Value(key.isString() ? key.toString() : valueTextForm(key)),
                                  value);
    // A width that is absent or no number is passed on as no width, without an error.
    const Value width = arguments.raw(u"maxWidth");
    const std::optional<double> maxWidth =
        width.isNumber() ? std::optional<double>(width.toNumber()) : std::nullopt;
    tk::RenderBox* root = m_hooks.contentRoot();
    if (!root || !m_hooks.hasDocument())
        return fail(u"preview.textMetrics"_qs, kPreviewNotRendered.toString());
    const auto& measure = SceneServices::current().measureTexts;
    if (!measure)
        return fail(u"preview.textMetrics"_qs, u"this build cannot measure texts"_qs);
    // The metrics go out as one JSON text and not as nested fields, so the host has to parse that
    // field by itself.
    Result<QString> metrics = encodeJson(measure(*root, maxWidth, style, texts));
    if (!metrics)
        return tl::unexpected(metrics.error());
    reply(u"textMetrics"_qs, guestEventFields({{u"requestId"_qs, arguments.raw(u"requestId")},
                                               {u"metrics"_qs, *metrics}}));
    return Result<void>();
}

} // namespace quorl
