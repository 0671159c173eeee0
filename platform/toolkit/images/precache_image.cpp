#include "toolkit/images/precache_image.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_stream.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace tk {

namespace {

// Opened once with the outcome; a coroutine awaiting it resumes then (at once when it is open).
struct Outcome {
    std::optional<bool> loaded;
    std::coroutine_handle<> waiting;

    void open(bool image)
    {
        if (loaded)
            return;
        loaded = image;
        if (std::coroutine_handle<> resumed = std::exchange(waiting, {}))
            resumed.resume();
    }
};

struct OutcomeAwaiter {
    std::shared_ptr<Outcome> outcome;
    bool await_ready() const noexcept { return outcome->loaded.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) { outcome->waiting = waiting; }
    bool await_resume() const noexcept { return outcome->loaded.value_or(false); }
};

} // namespace

quorl::Task<bool> precacheImage(ImageProviderPtr provider)
{
    std::shared_ptr<ImageStream> stream = ImageCache::current().resolve(provider);
    if (!stream)
        co_return false;
    if (stream->isComplete())
        co_return stream->currentImage().has_value();
    auto outcome = std::make_shared<Outcome>();
    // Let go of the stream also when the awaiting task is dropped before the image comes.
    struct Listening {
        std::shared_ptr<ImageStream> stream;
        std::shared_ptr<Outcome> outcome;
        ImageStream::ListenerId id = 0;
        ~Listening()
        {
            outcome->waiting = {};
            stream->removeListener(id);
        }
    } listening{stream, outcome};
    listening.id = stream->addListener(ImageStreamListener{
        .onImage = [outcome](const ImageInfo&, bool) { outcome->open(true); },
        .onError = [outcome](const ImageError&) { outcome->open(false); },
    });
    OutcomeAwaiter loading{outcome};
    co_return co_await loading;
}

} // namespace tk
