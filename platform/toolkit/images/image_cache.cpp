/*
 * Turns providers into shared image streams, loading each one once and keeping finished images
 * within a byte and an entry budget. resolve answers from the finished entries, then from the
 * loads under way, and otherwise starts load, which fetches, decodes and fills the stream before
 * finishLoad moves it from pending to stored. The entry map, the recency list and the byte total
 * describe the same set of images and must change together; store adds to all three and
 * removeEntry takes from all three.
 */
#include "toolkit/images/image_cache.h"

#include "async/worker.h"
#include "engine/engine_context.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/images/image_codec.h"
#include "toolkit/images/image_stream.h"

#include <cmath>

namespace tk {

namespace {

// The first frame and, for an animation, the codec that gives the rest. Built on any thread.
struct DecodedImage {
    ImageFrame first;
    std::shared_ptr<ImageCodec> animation;
};

quorl::Result<DecodedImage> decodeFirstFrame(QByteArray bytes, DecodeOptions options)
{
    auto codec = ImageCodec::create(std::move(bytes), options);
    if (!codec)
        return tl::unexpected(codec.error());
    auto frame = (*codec)->nextFrame();
    if (!frame)
        return tl::unexpected(frame.error());
    DecodedImage decoded{std::move(*frame), {}};
    // The codec has already given its first frame, so it goes on from the second. A still image
    // drops its codec here.
    if ((*codec)->isAnimated())
        decoded.animation = std::shared_ptr<ImageCodec>(std::move(*codec));
    return decoded;
}

// A scale a document got wrong (zero, negative, not finite) shows the image at its pixel size.
double usableScale(double scale)
{
    // A scale of 2 stays 2; 0, -1 or NaN becomes 1.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

ImageCache::ImageCache() = default;
ImageCache::~ImageCache() = default;

ImageCache& ImageCache::current()
{
    return quorl::EngineContext::require().slot<ImageCache>();
}

void ImageCache::setOptions(Options options)
{
    m_options = options;
    // A lowered budget takes effect at once, not at the next store.
    trim();
}

std::shared_ptr<ImageStream> ImageCache::resolve(const ImageProviderPtr& provider)
{
    if (!provider)
        return nullptr;
    if (auto cached = m_entries.find(provider); cached != m_entries.end()) {
        // Moves the node to the most recently used end. splice keeps iterators valid, so the one
        // held in the entry still points to it.
        m_recency.splice(m_recency.end(), m_recency, cached->second.recency);
        return cached->second.stream;
    }
    // A second request during the load shares the first one's stream instead of fetching again.
    if (auto pending = m_pending.find(provider); pending != m_pending.end())
        return pending->second;
    auto stream = std::make_shared<ImageStream>(provider->describe());
    // Entered before load is called, since finishLoad keeps an image only if it finds this very
    // stream pending.
    m_pending.emplace(provider, stream);
    ++m_loadsStarted;
    // Runs until the bytes are there; the task ends itself when not awaited.
    auto loading = load(provider, stream);
    return stream;
}

quorl::Task<> ImageCache::load(ImageProviderPtr provider, std::shared_ptr<ImageStream> stream)
{
    auto fetching = m_lifetime.guard(provider->loadBytes(m_services));
    std::optional<quorl::Result<QByteArray>> bytes = co_await std::move(fetching);
    // An empty optional differs from a failed fetch, which holds an error: here the task ends
    // without touching the stream or the cache.
    if (!bytes)
        co_return;
    if (!*bytes) {
        stream->setError(ImageError{bytes->error(), stream->source()});
        finishLoad(provider, stream);
        co_return;
    }

    const DecodeOptions options{provider->options().target, m_services.limits,
                                provider->options().svgCurrentColor};
    std::optional<quorl::Result<DecodedImage>> decoded;
    if (m_services.decodePool) {
        // The worker gets the bytes and a copy of the options, and nothing of the cache itself.
        auto decoding = m_lifetime.guard(
            quorl::runOnWorker(*m_services.decodePool, [encoded = std::move(**bytes), options] {
                return decodeFirstFrame(encoded, options);
            }));
        decoded = co_await std::move(decoding);
        if (!decoded)
            co_return;
    } else {
        decoded = decodeFirstFrame(std::move(**bytes), options);
    }

    if (!*decoded) {
        stream->setError(ImageError{decoded->error(), stream->source()});
    } else if ((*decoded)->animation) {
        stream->setAnimation((*decoded)->animation, std::move((*decoded)->first.image),
                             (*decoded)->first.duration, usableScale(provider->scale()),
                             m_services.decodePool);
    } else {
        stream->setImage(
            ImageInfo{std::move((*decoded)->first.image), usableScale(provider->scale())});
    }
    // Comes after the stream has its image or error, because finishLoad reads the outcome from it.
    finishLoad(provider, stream);
}

void ImageCache::finishLoad(const ImageProviderPtr& provider,
                            const std::shared_ptr<ImageStream>& stream)
{
    // Ahead of the pending check, so a failure is reported even when the provider was evicted
    // meanwhile.
    if (const auto& error = stream->error()) {
        reportIssue(IssueKind::Image, QStringLiteral("%1 could not be shown: %2")
                                          .arg(stream->source(), error->error.message));
    }
    auto pending = m_pending.find(provider);
    // Evicted (or replaced) while loading: the views that asked still get the result, the cache
    // does not keep it.
    if (pending == m_pending.end() || pending->second != stream)
        return;
    m_pending.erase(pending);
    // A failed load is no longer pending and is not stored either, so the next resolve tries
    // again.
    if (const auto& image = stream->currentImage())
        store(provider, stream, image->image.sizeInBytes());
}

void ImageCache::store(const ImageProviderPtr& provider, std::shared_ptr<ImageStream> stream,
                       qint64 bytes)
{
    // An image larger than the whole budget is shown but not kept.
    if (bytes > m_options.maxBytes || m_options.maxEntries <= 0)
        return;
    // The node goes in first because the entry keeps an iterator to it for later moves and
    // removal.
    m_recency.push_back(provider);
    Entry entry{std::move(stream), bytes, std::prev(m_recency.end())};
    // Frames of an animation may differ in size; keep the account current.
    entry.stream->setFrameObserver(
        [this, owner = m_lifetime.watch(), provider](const ImageInfo& info) {
            if (owner.alive())
                updateBytes(provider, info.image.sizeInBytes());
        });
    m_entries.emplace(provider, std::move(entry));
    m_bytes += bytes;
    // The new entry sits at the back, so older ones go first: with a budget of 100 and two entries
    // of 40, adding 30 makes 110, and dropping the oldest leaves 70.
    trim();
}

void ImageCache::updateBytes(const ImageProviderPtr& provider, qint64 bytes)
{
    auto found = m_entries.find(provider);
    if (found == m_entries.end())
        return;
    // Only the difference is added: a frame growing from 40 to 50 bytes raises the total by 10.
    m_bytes += bytes - found->second.bytes;
    found->second.bytes = bytes;
    trim();
}

void ImageCache::trim()
{
    while (!m_recency.empty() &&
           (m_bytes > m_options.maxBytes || int(m_entries.size()) > m_options.maxEntries)) {
        // The front is the least recently used. Each key in the list has an entry, so every round
        // removes one and the loop ends.
        removeEntry(m_entries.find(m_recency.front()));
    }
}

void ImageCache::removeEntry(
    std::unordered_map<ImageProviderPtr, Entry, KeyHash, KeyEqual>::iterator it)
{
    if (it == m_entries.end())
        return;
    // Views may keep the stream alive after this. Its later frames must not change the byte count
    // of a newer entry under the same provider.
    it->second.stream->setFrameObserver({});
    m_bytes -= it->second.bytes;
    m_recency.erase(it->second.recency);
    m_entries.erase(it);
}

bool ImageCache::evict(const ImageProvider& provider)
{
    // The maps are keyed by pointer; a non-owning alias finds equal keys.
    const ImageProviderPtr key(std::shared_ptr<const ImageProvider>(), &provider);
    // The load itself runs on and still fills its stream, but finishLoad no longer finds it
    // pending and leaves it out of the cache.
    bool found = m_pending.erase(key) > 0;
    if (auto cached = m_entries.find(key); cached != m_entries.end()) {
        removeEntry(cached);
        found = true;
    }
    return found;
}

void ImageCache::clear()
{
    m_pending.clear();
    // Going through removeEntry also detaches the observers and brings the byte total back down.
    while (!m_recency.empty())
        removeEntry(m_entries.find(m_recency.front()));
}

bool ImageCache::containsImage(const ImageProvider& provider) const
{
    // A plain lookup: asking does not count as a use and leaves the eviction order alone.
    const ImageProviderPtr key(std::shared_ptr<const ImageProvider>(), &provider);
    return m_entries.contains(key);
}

bool ImageCache::isPending(const ImageProvider& provider) const
{
    const ImageProviderPtr key(std::shared_ptr<const ImageProvider>(), &provider);
    return m_pending.contains(key);
}

} // namespace tk
