/*
 * Keeps one image's current frame or error, hands each change to the listeners, and runs the frame
 * loop of an animation. The loop goes from scheduleNextFrame through the timer to frameIsDue and
 * showFrame, which stores the frame through setImage and schedules again. With a pool, timer and
 * decode run side by side, and whichever ends last shows the frame. m_frameDue and m_decodedFrame
 * record which side is waiting.
 */
#include "toolkit/images/image_stream.h"

#include "async/worker.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/images/image_codec.h"

#include <QThreadPool>

#include <vector>

namespace tk {

ImageStream::ImageStream(QString source)
    : m_source(std::move(source))
{}

ImageStream::~ImageStream() = default;

ImageStream::ListenerId ImageStream::addListener(ImageStreamListener listener)
{
    const ListenerId id = m_nextListener++;
    const bool wasIdle = m_listeners.empty();
    m_listeners.emplace(id, listener);
    if (m_image && listener.onImage)
        guarded(QStringLiteral("image listener"), [&] { listener.onImage(*m_image, true); });
    else if (m_error && listener.onError)
        guarded(QStringLiteral("image error listener"), [&] { listener.onError(*m_error); });
    // Restarts an animation that halted when the last listener left; a frame decoded before then
    // is kept and used first.
    if (wasIdle && m_codec && !m_frameTimer.isActive())
        scheduleNextFrame();
    return id;
}

void ImageStream::removeListener(ListenerId id)
{
    m_listeners.erase(id);
    if (m_listeners.empty()) {
        m_frameTimer.cancel();
        // A decode still running then only stores its frame, which waits for the next timer.
        m_frameDue = false;
    }
}

void ImageStream::setImage(ImageInfo info)
{
    m_image = std::move(info);
    m_error.reset();
    ++m_framesShown;
    deliverImage();
}

void ImageStream::setError(ImageError error)
{
    m_error = std::move(error);
    // Without the codec the frame loop cannot go on, and a decode that ends later drops its frame.
    // m_image stays, so addListener still hands out the last frame.
    m_codec.reset();
    m_frameTimer.cancel();
    m_frameDue = false;
    m_decodedFrame.reset();
    // Listeners may remove themselves (or others) while being told.
    std::vector<ListenerId> ids;
    for (const auto& [id, listener] : m_listeners)
        ids.push_back(id);
    for (ListenerId id : ids) {
        auto found = m_listeners.find(id);
        if (found == m_listeners.end() || !found->second.onError)
            continue;
        // A copy, because the callback may erase its own map entry while it runs.
        auto onError = found->second.onError;
        guarded(QStringLiteral("image error listener"), [&] { onError(*m_error); });
    }
}

void ImageStream::setAnimation(std::shared_ptr<ImageCodec> codec, QImage first,
                               quorl::Duration duration, double scale, QThreadPool* decodePool)
{
    m_codec = std::move(codec);
    m_decodePool = decodePool;
    m_frameDuration = duration;
    // `first` counts as the first frame of the cycle.
    m_frameInCycle = 1;
    setImage(ImageInfo{std::move(first), scale});
    if (hasListeners())
        scheduleNextFrame();
}

void ImageStream::deliverImage()
{
    std::vector<ListenerId> ids;
    for (const auto& [id, listener] : m_listeners)
        ids.push_back(id);
    // A copy, so every listener in this round gets the same frame even if a callback replaces
    // m_image.
    const ImageInfo info = *m_image;
    for (ListenerId id : ids) {
        auto found = m_listeners.find(id);
        if (found == m_listeners.end() || !found->second.onImage)
            continue;
        auto onImage = found->second.onImage;
        guarded(QStringLiteral("image listener"), [&] { onImage(info, false); });
    }
    if (m_frameObserver)
        m_frameObserver(info);
}

void ImageStream::scheduleNextFrame()
{
    if (!m_codec)
        return;
    // With 3 frames and 1 repetition, the first pass ends at m_frameInCycle 3 with 0 completed
    // cycles, so it goes on; the second ends with 1 and stops, after 6 frames. A negative
    // repetition count never stops.
    const int frames = m_codec->frameCount();
    if (frames > 0 && m_frameInCycle >= frames) {
        // A cycle ended: stop once the repetitions are done.
        const int repetitions = m_codec->repetitionCount();
        if (repetitions >= 0 && m_completedCycles >= repetitions)
            return;
    }
    m_frameTimer = quorl::Timer::singleShot(m_frameDuration, [this] { frameIsDue(); });
    // The next frame decodes while this one shows.
    if (m_decodePool && !m_decoding && !m_decodedFrame)
        auto decoding = decodeNextFrame();
}

quorl::Task<> ImageStream::decodeNextFrame()
{
    m_decoding = true;
    // The decode holds the codec, so it stays valid even if the stream fails or goes meanwhile;
    // only this stream decodes with it, one frame at a time.
    auto decoding = m_lifetime.guard(quorl::runOnWorker(*m_decodePool, [codec = m_codec] {
        return std::make_shared<quorl::Result<ImageFrame>>(codec->nextFrame());
    }));
    auto frame = co_await std::move(decoding);
    // Without a result it returns before touching any member.
    if (!frame)
        co_return;
    m_decoding = false;
    if (!m_codec)
        co_return;
    m_decodedFrame = std::move(*frame);
    if (m_frameDue)
        frameIsDue();
}

void ImageStream::frameIsDue()
{
    // The last listener may leave during delivery, after which showFrame still arms the timer; the
    // loop then ends here until addListener restarts it.
    if (!m_codec || !hasListeners())
        return;
    if (!m_decodePool) {
        showFrame(m_codec->nextFrame());
        return;
    }
    if (!m_decodedFrame) {
        // Late: it shows when its decode ends.
        m_frameDue = true;
        return;
    }
    m_frameDue = false;
    auto frame = std::move(*m_decodedFrame);
    // Must be empty before showFrame, since scheduleNextFrame starts a decode only when no decoded
    // frame is waiting.
    m_decodedFrame.reset();
    showFrame(std::move(frame));
}

void ImageStream::showFrame(quorl::Result<ImageFrame> frame)
{
    const int frames = m_codec->frameCount();
    // The cycle is counted when the frame after its last one arrives, so scheduleNextFrame sees
    // the old count at the cycle's end.
    if (frames > 0 && m_frameInCycle >= frames) {
        ++m_completedCycles;
        m_frameInCycle = 0;
    }
    if (!frame) {
        reportIssue(IssueKind::Image,
                    QStringLiteral("%1: %2").arg(m_source, frame.error().message));
        setError(ImageError{frame.error(), m_source});
        return;
    }
    ++m_frameInCycle;
    m_frameDuration = frame->duration;
    const double scale = m_image ? m_image->scale : 1.0;
    setImage(ImageInfo{std::move(frame->image), scale});
    scheduleNextFrame();
}

} // namespace tk
