#pragma once

// ImageStream: the live result of resolving an image provider. It holds the current frame (or
// the error) and tells its listeners when a frame arrives or loading fails; a listener added
// later gets what is there at once, synchronously.
//
// An animated image advances its frames on the engine clock while the stream has listeners and
// stops when the last listener goes (or after its repetitions), so images nobody shows cost
// nothing. With a decode pool the next frame is decoded there while the current one shows, and
// a frame whose decode is late shows as soon as it is ready. Streams are shared: the image cache
// and every view showing the image hold them.
//
// Used on the engine thread only.

#include "async/lifetime.h"
#include "async/task.h"
#include "base/error.h"
#include "base/result.h"
#include "engine/timer.h"

#include <QImage>
#include <QString>

class QThreadPool;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tk {

class ImageCodec;
struct ImageFrame;

// One frame to show and its pixel scale (image pixels per logical pixel).
struct ImageInfo {
    QImage image;
    double scale = 1.0;

    double logicalWidth() const { return image.width() / scale; }
    double logicalHeight() const { return image.height() / scale; }
};

struct ImageError {
    quorl::Error error;
    // The provider's description, for the report.
    QString source;
};

struct ImageStreamListener {
    // A frame arrived; `synchronousCall` when it is delivered inside addListener.
    std::function<void(const ImageInfo&, bool synchronousCall)> onImage;
    std::function<void(const ImageError&)> onError{};
};

class ImageStream {
public:
    using ListenerId = std::uint64_t;

    explicit ImageStream(QString source);
    ~ImageStream();
    ImageStream(const ImageStream&) = delete;
    ImageStream& operator=(const ImageStream&) = delete;

    const QString& source() const { return m_source; }

    ListenerId addListener(ImageStreamListener listener);
    void removeListener(ListenerId id);
    bool hasListeners() const { return !m_listeners.empty(); }

    const std::optional<ImageInfo>& currentImage() const { return m_image; }
    const std::optional<ImageError>& error() const { return m_error; }
    bool isComplete() const { return m_image.has_value() || m_error.has_value(); }
    // Frames shown so far (1 for a still image once loaded).
    int framesShown() const { return m_framesShown; }

    // Fed by the loader.
    void setImage(ImageInfo info);
    void setError(ImageError error);
    // An animation: `first` is the codec's first frame, shown at once; the codec gives the rest,
    // decoded on `decodePool` when there is one (it must outlive the stream's decodes), else on
    // the engine thread when each frame is due.
    void setAnimation(std::shared_ptr<ImageCodec> codec, QImage first, quorl::Duration duration,
                      double scale, QThreadPool* decodePool = nullptr);

    // Called with each new frame, after the listeners; the cache uses it to account bytes.
    void setFrameObserver(std::function<void(const ImageInfo&)> observer)
    {
        m_frameObserver = std::move(observer);
    }

private:
    void deliverImage();
    void scheduleNextFrame();
    void frameIsDue();
    void showFrame(quorl::Result<ImageFrame> frame);
    quorl::Task<> decodeNextFrame();

    QString m_source;
    std::optional<ImageInfo> m_image;
    std::optional<ImageError> m_error;
    std::map<ListenerId, ImageStreamListener> m_listeners;
    ListenerId m_nextListener = 1;
    int m_framesShown = 0;
    std::function<void(const ImageInfo&)> m_frameObserver;

    // Animation
    std::shared_ptr<ImageCodec> m_codec;
    quorl::Duration m_frameDuration{};
    int m_completedCycles = 0;
    int m_frameInCycle = 0;
    quorl::Timer m_frameTimer;
    QThreadPool* m_decodePool = nullptr;
    // The pooled decode of the next frame: running, and its result once it is there.
    bool m_decoding = false;
    std::shared_ptr<quorl::Result<ImageFrame>> m_decodedFrame;
    // The timer fired but the frame was still being decoded.
    bool m_frameDue = false;
    quorl::LifetimeToken m_lifetime;
};

} // namespace tk
