/*
 * Finds the scenes in the component trees under a render object, stops them at a given time, works
 * out where they show, and turns a time range of them into PNG files or a film. The export is one
 * coroutine that repeats a cycle for each picture: seek, wait for the repaint, let late pictures
 * settle, capture, crop and scale, write. Sound is mixed before the first picture and then fed to
 * the sink ahead of the video. Since a wait can let the page rebuild, the export asks for the
 * boundary again after waiting instead of keeping the old pointer. The same functions are also
 * handed out as a set of services, and the exporter reaches the mixer through the current set.
 */
#include "render/motion/scene_walks.h"

#include "render/motion/component_tree.h"
#include "render/motion/scene_audio_mix.h"
#include "render/motion/text_metrics.h"
#include "render/scene_media_hosts.h"

#include "fs/files.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include <cmath>
#include <functional>

namespace quorl {

namespace {

// Seeks the node if it is a scene, then its whole subtree, and adds up the scenes met.
int seekIn(QuorlComponent& node, double seconds)
{
    int count = 0;
    if (auto* scene = dynamic_cast<QuorlScene*>(&node)) {
        scene->seekTo(seconds);
        count = 1;
    }
    // The walk goes on below a scene too, so a scene nested in another is set to the same time and
    // counted.
    for (const QuorlComponentRef& child : node.children())
        count += seekIn(*child, seconds);
    return count;
}

// The rect is in the coordinates of the box that holds the tree. The scene pointer is borrowed
// from that tree and is good only while the tree lives.
struct SceneRect {
    tk::Rect rect;
    const QuorlScene* scene;
};

// Depth-first search for the first scene, adding up the child offsets on the way down so that the
// result is relative to the caller's offset.
std::optional<SceneRect> sceneRectIn(const QuorlComponent& node, tk::Offset offset)
{
    if (const auto* scene = dynamic_cast<const QuorlScene*>(&node)) {
        const tk::Size box = node.laidSize;
        // Without a frame of its own the scene fills its laid box. A smaller frame is centred: 800
        // x 450 in a box of 800 x 600 starts 75 below the box's top.
        const tk::Size frame = scene->frameWithin(box).value_or(box);
        return SceneRect{tk::Rect::fromLTWH(offset.dx + (box.width - frame.width) / 2,
                                            offset.dy + (box.height - frame.height) / 2,
                                            frame.width, frame.height),
                         scene};
    }
    for (std::size_t i = 0; i < node.children().size(); ++i) {
        // There may be fewer offsets than children; a child without one is taken to sit at its
        // parent's position.
        const tk::Offset at = i < node.childOffsets.size()
                                  ? tk::Offset{offset.dx + node.childOffsets[i].dx,
                                               offset.dy + node.childOffsets[i].dy}
                                  : offset;
        if (std::optional<SceneRect> found = sceneRectIn(*node.children()[i], at))
            return found;
    }
    return std::nullopt;
}

// The paint transform from a descendant's coordinates to an ancestor's.
tk::Matrix4 transformBetween(const tk::RenderObject& descendant, const tk::RenderObject& ancestor)
{
    // Built from the descendant upwards, so the descendant is at index 0 and the ancestor is last.
    std::vector<const tk::RenderObject*> chain;
    for (const tk::RenderObject* node = &descendant; node != &ancestor; node = node->parent()) {
        // The root was passed without meeting the ancestor, so there is no path between the two
        // and the identity is returned.
        if (!node)
            return tk::Matrix4();
        chain.push_back(node);
    }
    chain.push_back(&ancestor);
    tk::Matrix4 transform;
    // Runs from the ancestor down, each parent adding the transform of the child on the path. With
    // three entries i takes the values 2 and 1; when both objects are the same there is one entry
    // and the identity remains.
    for (std::size_t i = chain.size(); i-- > 1;)
        chain[i]->applyChildPaintTransform(*chain[i - 1], transform);
    return transform;
}

// Completes at the end of a frame. The frame is requested first, so that the wait does not depend
// on something else asking for one.
Task<> nextFrame()
{
    tk::Scheduler& scheduler = tk::Binding::current().scheduler();
    scheduler.scheduleForcedFrame();
    auto frame = scheduler.endOfFrame();
    co_await std::move(frame);
}

// A rectangle of `size`'s aspect ratio centred in `rect`; rect itself when either is empty.
tk::Rect fitted(const tk::Rect& rect, tk::Size size)
{
    // Also keeps the divisions below from dividing by zero.
    if (size.width <= 0 || size.height <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return rect;
    // The smaller ratio makes both sides fit: 1920 x 1080 in 1000 x 1000 gives 1000 x 562.5, with
    // 218.75 left free above and below.
    const double scale = std::min(rect.width() / size.width, rect.height() / size.height);
    const double w = size.width * scale;
    const double h = size.height * scale;
    return tk::Rect::fromLTWH(rect.left + (rect.width() - w) / 2, rect.top + (rect.height() - h) / 2,
                              w, h);
}

// The image at exactly the target size: stretched when within a pixel, else fitted at the
// frame's aspect ratio with the margins transparent.
QImage sized(const QImage& image, tk::Size target, tk::Size frame)
{
    const int tw = int(std::lround(target.width));
    const int th = int(std::lround(target.height));
    if (image.width() == tw && image.height() == th)
        return image;
    QImage out(tw, th, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // A difference of one pixel comes from rounding the crop, for example 1079 rows for 1080.
    // Stretching hides it, where fitting could leave a thin transparent edge.
    if (std::abs(image.width() - tw) <= 1 && std::abs(image.height() - th) <= 1) {
        painter.drawImage(QRectF(0, 0, tw, th), image);
    } else {
        // The target has another size, so the picture is scaled into the frame's shape: a 1920 x
        // 1080 frame in a 1080 x 1080 target covers 1080 x 607.5 in the middle.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const tk::Rect into = fitted(tk::Rect::fromLTWH(0, 0, tw, th), frame);
        painter.drawImage(QRectF(into.left, into.top, into.width(), into.height()), image);
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    return out;
}

// Encodes in memory, so that a failed encoding yields none before any file is touched.
std::optional<QByteArray> pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

// The scene's sound fed to the encoder in chunks of one second, kept ahead of the pictures.
class AudioFeed {
public:
    AudioFeed(std::shared_ptr<QuorlMediaSinkInterface> sink, std::vector<float> samples)
        : m_sink(std::move(sink))
        , m_samples(std::move(samples))
    {}

    // Writes the samples up to the presentation time (all of them without one); once every
    // sample is written, or the encoder refused one, the audio stream is finished.
    Task<> until(std::optional<Duration> limit)
    {
        // Later calls do nothing, which lets the export keep calling this for each picture after
        // the sound has run out or been refused.
        if (m_closed)
            co_return;
        std::size_t end = m_samples.size();
        // Converts the time to a count of floats, two a frame, rounded up to a whole frame: 1 033
        // 333 µs is 49 600 frames, or 99 200 floats.
        if (limit)
            end = std::min(end, std::size_t(kChannels * std::ceil(double(limit->microseconds) *
                                                                   kSampleRate / 1e6)));
        while (m_position < end) {
            // Chunks are cut at the end of the samples and not at the limit, so a call may write
            // up to a second past it. With a limit of 1.03 s the second chunk goes out whole, and
            // nothing more is due until the limit passes 2 s.
            const std::size_t chunkEnd =
                std::min(m_samples.size(), m_position + std::size_t(kChannels * kSampleRate));
            std::vector<float> chunk(m_samples.begin() + std::ptrdiff_t(m_position),
                                     m_samples.begin() + std::ptrdiff_t(chunkEnd));
            // The chunk's start time in microseconds, from the floats already written: 96 000
            // floats are 48 000 frames, which is 1 000 000 µs.
            const Duration at{std::int64_t(
                std::llround(double(m_position) / kChannels / kSampleRate * 1e6))};
            auto writing = m_sink->writeAudio(std::move(chunk), at);
            if (!co_await std::move(writing)) {
                auto asking = m_sink->reason();
                const std::optional<QString> reason = co_await std::move(asking);
                error = u"the encoder refused the audio track"_qs + (reason ? u": "_qs + *reason : QString());
                break;
            }
            // Moves on only after the sink took the chunk, so reaching the end means that all the
            // sound was accepted.
            m_position = chunkEnd;
        }
        // The audio stream is finished once, after a refusal as well, so the video can go on
        // without sound.
        if (error || m_position >= m_samples.size()) {
            m_closed = true;
            auto finishing = m_sink->finishAudio();
            co_await std::move(finishing);
        }
    }
    // True after a refusal too; check error as well to know whether the sound is complete.
    [[nodiscard]] bool closed() const { return m_closed; }

    // Set when the sink refuses a chunk. It ends the sound but does not stop the export.
    std::optional<QString> error;

private:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    std::shared_ptr<QuorlMediaSinkInterface> m_sink;
    std::vector<float> m_samples;
    // Counts floats, not frames; it stays even because chunks hold whole stereo frames.
    std::size_t m_position = 0;
    bool m_closed = false;
};

// The pointers are borrowed from the trees, so the caller must keep the trees alive while using
// them.
std::vector<QuorlComponent*> awaitingFramesIn(const std::vector<QuorlComponentRef>& trees)
{
    std::vector<QuorlComponent*> awaiting;
    for (const QuorlComponentRef& tree : trees)
        collectAwaitingFrames(*tree, awaiting);
    return awaiting;
}

// Waits until every component below the boundary whose pictures arrive later has them (each at
// most 2 s), asked for at `scale` times the device's pixels, then for a frame that paints them.
// The trees are held: a rebuild while they settle does not end them.
Task<> settleAwaitedFrames(std::vector<QuorlComponentRef> trees, double scale)
{
    const std::vector<QuorlComponent*> awaiting = awaitingFramesIn(trees);
    // With nothing to wait for, the extra frame at the end is saved as well.
    if (awaiting.empty())
        co_return;
    std::vector<Task<>> settling;
    for (QuorlComponent* component : awaiting) {
        // The scale has to be set before settling, since it tells the component at which size its
        // pictures are wanted. Every component is asked before the first wait.
        component->setExportHints(scale, true);
        settling.push_back(component->settle(Duration::fromSeconds(2)));
    }
    for (Task<>& each : settling)
        co_await std::move(each);
    auto repainted = nextFrame();
    co_await std::move(repainted);
}

// Returns references to the trees rather than to the boxes, so a caller can hold the trees across
// waits.
std::vector<QuorlComponentRef> componentTreesIn(tk::RenderObject& root)
{
    std::vector<QuorlComponentRef> trees;
    forEachQuorlComponentBox(root,
                             [&trees](QuorlComponentRenderBox& box) { trees.push_back(box.tree()); });
    return trees;
}

// After an export the preview's pictures go back to the device's pixels.
void releaseAwaitedFrames(tk::RenderObject* root)
{
    // The preview may be gone by the time the export ends.
    if (!root)
        return;
    for (QuorlComponent* component : awaitingFramesIn(componentTreesIn(*root)))
        component->setExportHints(1, false);
}

QuorlExportResult failed(const QString& error)
{
    QuorlExportResult result;
    result.error = error;
    return result;
}

} // namespace

// Seeks box by box and returns the total over all of them; 0 means that no scene was found.
int seekScenes(tk::RenderObject& root, double seconds)
{
    int total = 0;
    forEachQuorlComponentBox(root, [&total, seconds](QuorlComponentRenderBox& box) {
        const int n = seekIn(*box.tree(), seconds);
        // Only boxes that hold a scene changed, so the others are not refreshed.
        if (n > 0)
            box.refreshAnimatedNodes();
        total += n;
    });
    return total;
}

// The walk visits every box, so the first time found is kept and later boxes are skipped.
std::optional<double> sceneSecondsIn(tk::RenderObject& root)
{
    std::optional<double> seconds;
    forEachQuorlComponentBox(root, [&seconds](QuorlComponentRenderBox& box) {
        if (!seconds)
            seconds = firstSceneSecondsIn(*box.tree());
    });
    return seconds;
}

std::optional<QuorlSceneFrame> sceneFrameIn(tk::RenderObject& root)
{
    std::optional<QuorlSceneFrame> frame;
    forEachQuorlComponentBox(root, [&](QuorlComponentRenderBox& box) {
        // Keeps the first match, and passes over boxes that have no size yet because their scene's
        // place is not known before layout.
        if (frame || !box.hasSize())
            return;
        const std::optional<SceneRect> found = sceneRectIn(*box.tree(), {});
        if (!found)
            return;
        // Through every transform between the box and the root (a scaled device frame, a
        // transform view), so that the rectangle is where the scene shows in root's pixels.
        QuorlSceneFrame result;
        result.rect = transformBetween(box, root).transformRect(found->rect);
        // The declared size is passed on only when the scene yields a frame for its laid box, the
        // same condition under which the rect above is that frame and not the whole box.
        if (found->scene->frameWithin(found->scene->laidSize))
            result.declaredSize = found->scene->declaredSize();
        result.spaceSpec = QuorlSpaceSpec::of(*found->scene->params());
        frame = result;
    });
    return frame;
}

Task<QuorlExportResult> exportQuorlSceneRange(SceneRangeRequest request)
{
    // Equal ends are allowed and give a single picture.
    if (request.toMs < request.fromMs)
        co_return failed(u"export needs a forward range"_qs);
    // A sink decides for a film, even when a directory is given too.
    const bool film = request.sink != nullptr;
    if (!film && (!request.dir || request.dir->isEmpty()))
        co_return failed(u"export needs a sink or a directory"_qs);
    if (film && (!request.file || request.file->isEmpty()))
        co_return failed(u"export needs a path for the file"_qs);
    // Zero or a negative rate means 30 pictures a second.
    const double fps = request.fps > 0 ? request.fps : 30;
    if (request.dir && !request.dir->isEmpty() && !QDir().mkpath(*request.dir))
        co_return failed(u"the frame folder could not be made: "_qs + *request.dir);

    // The scene can be located only after layout, so one frame is run before the boundary is
    // looked up.
    auto warmUp = nextFrame();
    co_await std::move(warmUp);
    tk::RenderObject* boundary = request.boundary ? request.boundary() : nullptr;
    const std::optional<QuorlSceneFrame> scene =
        boundary ? sceneFrameIn(*boundary) : std::optional<QuorlSceneFrame>();
    if (!boundary || !scene)
        co_return failed(kNothingToExport.toString());

    // Trouble with the sound is kept apart from the export's own error: the film is still made,
    // and the message is returned in audioError.
    QuorlAudioMix mix;
    std::optional<QString> audioError;
    if (film) {
        if (const auto& mixAudio = SceneServices::current().mixSceneAudio) {
            auto mixing = mixAudio(boundary, request.fromMs, request.toMs, request.resolveAsset);
            mix = co_await std::move(mixing);
        }
        audioError = mix.error;
        // An empty mix with declared sounds would otherwise pass for a silent scene.
        if (mix.samples.empty() && mix.declared >= 1 && !mix.error)
            audioError = u"the scene declares "_qs + QString::number(mix.declared) +
                         u" sound(s) and none could be read"_qs;
    }

    // The scene's own size comes before the one requested; with neither, the whole boundary is
    // captured.
    std::optional<tk::Size> frame = scene->declaredSize;
    if (!frame && request.frameSize)
        frame = tk::Size{request.frameSize->width, request.frameSize->height};
    std::optional<tk::Size> output;
    if (request.outputSize)
        output = tk::Size{request.outputSize->width, request.outputSize->height};
    if (output && !frame)
        co_return failed(u"an output size needs a frame to scale: the scene declares none"_qs);
    if (output && (output->width <= 0 || output->height <= 0))
        co_return failed(u"an output size must be positive"_qs);

    tk::Rect captureRect = scene->rect;
    // A requested frame narrows the scene's area to its aspect ratio, centred.
    if (!scene->declaredSize && frame)
        captureRect = fitted(scene->rect, *frame);
    // Chosen so that the capture has the frame's full width in pixels: a 1920 wide frame shown 640
    // wide is captured at ratio 3.
    const double captureRatio = frame && captureRect.width() > 0
                                    ? frame->width / captureRect.width()
                                    : request.pixelRatio;
    // Both ends count: 0 to 5000 ms at 30 a second gives 150 steps and 151 pictures.
    const int total = int(std::floor((request.toMs - request.fromMs) * fps / 1000)) + 1;

    QuorlExportResult result;
    bool started = false;
    std::optional<AudioFeed> feed;
    int done = 0;
    std::optional<QString> error;
    try {
        for (int i = 0; i < total; ++i) {
            // Worked out from the index each time, so rounding errors do not add up over a long
            // range. The presentation time starts at 0 wherever the range begins.
            const double t = request.fromMs + i * 1000.0 / fps;
            const Duration presentation{std::int64_t(std::llround(i * 1000000.0 / fps))};
            boundary = request.boundary ? request.boundary() : nullptr;
            if (!boundary) {
                error = u"nothing to render (the preview has not painted yet)"_qs;
                break;
            }
            // The order matters: the seek changes the scenes, the frame paints them, and only then
            // can components with late pictures be asked for the ones of this time.
            seekScenes(*boundary, t / 1000);
            auto painted = nextFrame();
            co_await std::move(painted);
            if (tk::RenderObject* shown = request.boundary ? request.boundary() : nullptr) {
                // The hint is relative to the device's pixels: a capture ratio of 3 on a device
                // ratio of 2 asks for 1.5 times.
                auto settling = settleAwaitedFrames(componentTreesIn(*shown),
                                                    captureRatio / quorlDevicePixelRatio());
                co_await std::move(settling);
            }
            boundary = request.boundary ? request.boundary() : nullptr;
            if (!boundary) {
                error = u"nothing to render (the preview has not painted yet)"_qs;
                break;
            }
            QImage image;
            if (frame) {
                const QImage whole = tk::captureBoundary(*boundary, captureRatio);
                // The rect is in the boundary's units, so it is multiplied by the ratio to cut the
                // scene out of the captured pixels.
                image = whole.copy(QRect(int(std::lround(captureRect.left * captureRatio)),
                                         int(std::lround(captureRect.top * captureRatio)),
                                         int(std::lround(captureRect.width() * captureRatio)),
                                         int(std::lround(captureRect.height() * captureRatio))));
                image = sized(image, output.value_or(*frame), *frame);
            } else {
                image = tk::captureBoundary(*boundary, request.pixelRatio);
            }
            if (image.isNull()) {
                error = u"a frame produced no image"_qs;
                break;
            }
            if (!film) {
                const std::optional<QByteArray> png = pngBytes(image);
                if (!png) {
                    error = u"a frame produced no image"_qs;
                    break;
                }
                // Padded to five digits so that names sort in picture order: 00000.png, 00001.png.
                const QString name = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
                if (Result<void> written =
                        writeFileAtomically(*request.dir + u'/' + name + u".png"_qs, *png);
                    !written) {
                    error = written.error().message;
                    break;
                }
            } else {
                // The sink is opened here and not before the loop because the size of the film is
                // taken from the first finished picture.
                if (i == 0) {
                    EncodeSpec spec{.path = *request.file,
                                    .width = image.width(),
                                    .height = image.height(),
                                    .fps = int(std::lround(fps)),
                                    .codec = request.codec,
                                    .videoBitrate = request.bitrate,
                                    .hasAudio = !mix.samples.empty()};
                    auto starting = request.sink->start(std::move(spec));
                    const bool opened = co_await std::move(starting);
                    if (!opened) {
                        error = u"the encoder did not open "_qs + *request.file;
                        break;
                    }
                    if (!mix.samples.empty()) {
                        feed.emplace(request.sink, std::move(mix.samples));
                    } else {
                        // Without samples the audio side is ended at once, matching hasAudio being
                        // false.
                        auto finishing = request.sink->finishAudio();
                        co_await std::move(finishing);
                    }
                }
                if (feed) {
                    // Keeps the sound at least a second ahead of this picture, as far as there is
                    // any left.
                    auto feeding = feed->until(Duration{presentation.microseconds + 1000000});
                    co_await std::move(feeding);
                }
                // From here on the sink must be ended, and the block after the loop does so with
                // finish or cancel.
                started = true;
                auto writing = request.sink->writeVideo(image, presentation);
                const bool accepted = co_await std::move(writing);
                if (!accepted) {
                    auto asking = request.sink->reason();
                    const std::optional<QString> reason = co_await std::move(asking);
                    error = u"the encoder refused frame "_qs + QString::number(i) +
                            (reason ? u": "_qs + *reason : QString());
                    break;
                }
            }
            if (!result.width) {
                result.width = image.width();
                result.height = image.height();
            }
            ++done;
            if (request.progress)
                request.progress(done, total);
            // Asked after the picture is written, so a cancelled export has at least one picture.
            // PNG files already written stay in the folder.
            if (request.cancelled && request.cancelled()) {
                error = u"cancelled"_qs;
                break;
            }
        }
    } catch (...) {
        // Only the message is kept here, because a coroutine cannot await inside a catch handler;
        // the sink is cancelled further down.
        error = tk::exceptionMessage(std::current_exception());
    }
    // Reached however the loop ended, so the preview does not keep the export's scale.
    releaseAwaitedFrames(request.boundary ? request.boundary() : nullptr);

    if (film && started) {
        if (error) {
            auto cancelling = request.sink->cancel();
            co_await std::move(cancelling);
        } else {
            // Whatever sound is left goes in before the file is closed; this does nothing if the
            // feed has already finished.
            if (feed) {
                auto feeding = feed->until(std::nullopt);
                co_await std::move(feeding);
            }
            auto closing = request.sink->finish();
            result.file = co_await std::move(closing);
            if (!result.file)
                error = u"the encoder could not close the file"_qs;
        }
    }
    // A refusal by the encoder takes precedence over a problem found while mixing.
    result.audioError = feed && feed->error ? feed->error : audioError;
    // Tracks count only when every sample was accepted. Moving the samples into the feed left this
    // number in the mix untouched.
    result.audioTracks = feed && feed->closed() && !feed->error ? mix.tracks : 0;
    if (!film)
        result.dir = request.dir;
    result.frames = done;
    result.error = error;
    co_return result;
}

// Fills one set with plain forwarding calls that hold no state, so the set can be copied and kept
// freely.
SceneServices motionSceneServices()
{
    SceneServices services;
    services.seekScenes = [](tk::RenderObject& root, double seconds) {
        return seekScenes(root, seconds);
    };
    services.sceneSecondsIn = [](tk::RenderObject& root) { return sceneSecondsIn(root); };
    services.exportSceneRange = [](SceneRangeRequest request) {
        return exportQuorlSceneRange(std::move(request));
    };
    // The exporter calls this entry through the current set; if it is empty there, a film is made
    // without sound.
    services.mixSceneAudio = [](tk::RenderObject* root, double fromMs, double toMs,
                                SceneAssetResolver resolve) {
        return mixQuorlSceneAudio(root, fromMs, toMs, std::move(resolve));
    };
    services.measureTexts = [](tk::RenderObject& root, std::optional<double> maxWidth,
                               const Value& style, const QStringList& texts) {
        return measureQuorlTexts(root, maxWidth, style, texts);
    };
    return services;
}

} // namespace quorl
