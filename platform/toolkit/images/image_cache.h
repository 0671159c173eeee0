#pragma once

// The engine's image cache: resolves providers to image streams, loading and decoding each
// distinct provider once. Finished images stay cached by provider (its key includes the decode
// size) until the cache is over its budget in entries or bytes (128 MiB by default); then the
// least recently used go. A stream that views still show lives on in them after eviction.
//
// A provider that fails to load or decode is reported once (an Issue of kind Image) and its
// stream carries the error; failures are not cached, so the next resolve tries again.
//
// One per engine (current()); used on the engine thread only.

#include "async/lifetime.h"
#include "async/task.h"
#include "toolkit/images/image_provider.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

namespace tk {

class ImageStream;

class ImageCache {
public:
    struct Options {
        int maxEntries = 1000;
        qint64 maxBytes = 128LL * 1024 * 1024;
    };

    ImageCache();
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The current engine's cache; requires a current engine.
    static ImageCache& current();

    void setServices(ImageServices services) { m_services = std::move(services); }
    const ImageServices& services() const { return m_services; }
    void setOptions(Options options);
    const Options& options() const { return m_options; }

    // The stream of the provider: the cached or pending one, else a new load.
    [[nodiscard]] std::shared_ptr<ImageStream> resolve(const ImageProviderPtr& provider);

    // Drops the provider's entry (cached or pending); returns whether there was one.
    bool evict(const ImageProvider& provider);
    // Drops every entry.
    void clear();

    bool containsImage(const ImageProvider& provider) const;
    bool isPending(const ImageProvider& provider) const;
    int entryCount() const { return int(m_entries.size()); }
    int pendingCount() const { return int(m_pending.size()); }
    qint64 currentBytes() const { return m_bytes; }
    // Painting that drew without an image (decoration images) asks through this for another
    // paint once a frame arrived; the view toolkit's binding installs the hook.
    void setRepaintHook(std::function<void()> hook) { m_repaintHook = std::move(hook); }
    void requestRepaint()
    {
        if (m_repaintHook)
            m_repaintHook();
    }

    // Loads started (for tests and counters).
    int loadsStarted() const { return m_loadsStarted; }

private:
    struct KeyHash {
        std::size_t operator()(const ImageProviderPtr& p) const { return p->hash(); }
    };
    struct KeyEqual {
        bool operator()(const ImageProviderPtr& a, const ImageProviderPtr& b) const
        {
            return a->equals(*b);
        }
    };
    struct Entry {
        std::shared_ptr<ImageStream> stream;
        qint64 bytes = 0;
        std::list<ImageProviderPtr>::iterator recency;
    };

    quorl::Task<> load(ImageProviderPtr provider, std::shared_ptr<ImageStream> stream);
    void finishLoad(const ImageProviderPtr& provider, const std::shared_ptr<ImageStream>& stream);
    void store(const ImageProviderPtr& provider, std::shared_ptr<ImageStream> stream, qint64 bytes);
    void updateBytes(const ImageProviderPtr& provider, qint64 bytes);
    void trim();
    void removeEntry(std::unordered_map<ImageProviderPtr, Entry, KeyHash, KeyEqual>::iterator it);

    ImageServices m_services;
    Options m_options;
    std::unordered_map<ImageProviderPtr, std::shared_ptr<ImageStream>, KeyHash, KeyEqual> m_pending;
    std::unordered_map<ImageProviderPtr, Entry, KeyHash, KeyEqual> m_entries;
    // Least recently used first.
    std::list<ImageProviderPtr> m_recency;
    qint64 m_bytes = 0;
    int m_loadsStarted = 0;
    std::function<void()> m_repaintHook;
    quorl::LifetimeToken m_lifetime;
};

} // namespace tk
