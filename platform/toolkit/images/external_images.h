#pragma once

// External images: pictures made outside the view tree (decoded media frames, a captured guest
// window) that views show by id. The producer registers an id, pushes frames as they come, and
// unregisters when done; views showing the id (Texture) are told of each new frame and paint
// the latest one. Ids are never reused within an engine.
//
// One per engine (current()); used on the engine thread only (producers on other threads post
// their frames to it).

#include <QImage>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace tk {

using ExternalImageId = std::int64_t;

class ExternalImages {
public:
    static ExternalImages& current();

    [[nodiscard]] ExternalImageId registerImage();
    // Forgets the id and its frame; its views show nothing from then on.
    void unregisterImage(ExternalImageId id);
    bool isRegistered(ExternalImageId id) const { return m_images.contains(id); }

    // The newest frame replaces the previous one; an unknown id is ignored.
    void pushFrame(ExternalImageId id, QImage frame);
    // The latest frame (ARGB32 premultiplied), if any.
    const QImage* frame(ExternalImageId id) const;

    using ListenerId = std::uint64_t;
    // Called after each new frame of the id and when it is unregistered.
    ListenerId addListener(ExternalImageId id, std::function<void()> listener);
    void removeListener(ListenerId listener);

private:
    void notify(ExternalImageId id);

    struct Entry {
        std::optional<QImage> frame;
    };
    std::map<ExternalImageId, Entry> m_images;
    std::map<ListenerId, std::pair<ExternalImageId, std::function<void()>>> m_listeners;
    ExternalImageId m_nextId = 1;
    ListenerId m_nextListener = 1;
};

} // namespace tk
