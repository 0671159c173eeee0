/*
 * Holds the newest frame of each registered image and calls an id's listeners when a frame is
 * pushed or the id is forgotten. The stored state changes before the listeners run, so they can
 * read the result through frame(). Listeners live in a map of their own and stay until
 * removeListener, even after their image is unregistered.
 */
#include "toolkit/images/external_images.h"

#include "engine/engine_context.h"
#include "toolkit/foundation/issues.h"

#include <vector>

namespace tk {

ExternalImages& ExternalImages::current()
{
    return quorl::EngineContext::require().slot<ExternalImages>();
}

ExternalImageId ExternalImages::registerImage()
{
    const ExternalImageId id = m_nextId++;
    m_images.emplace(id, Entry{});
    return id;
}

void ExternalImages::unregisterImage(ExternalImageId id)
{
    if (m_images.erase(id) > 0)
        notify(id);
}

void ExternalImages::pushFrame(ExternalImageId id, QImage frame)
{
    auto found = m_images.find(id);
    if (found == m_images.end())
        return;
    if (frame.format() != QImage::Format_ARGB32_Premultiplied)
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
    found->second.frame = std::move(frame);
    notify(id);
}

const QImage* ExternalImages::frame(ExternalImageId id) const
{
    auto found = m_images.find(id);
    if (found == m_images.end() || !found->second.frame)
        return nullptr;
    return &*found->second.frame;
}

ExternalImages::ListenerId ExternalImages::addListener(ExternalImageId id,
                                                       std::function<void()> listener)
{
    const ListenerId listenerId = m_nextListener++;
    m_listeners.emplace(listenerId, std::make_pair(id, std::move(listener)));
    return listenerId;
}

void ExternalImages::removeListener(ListenerId listener)
{
    m_listeners.erase(listener);
}

void ExternalImages::notify(ExternalImageId id)
{
    // Ids are collected first because a listener may add or remove others while running. Each is
    // looked up again: if listener 1 removes listener 2, 2 is skipped.
    std::vector<ListenerId> ids;
    for (const auto& [listenerId, entry] : m_listeners) {
        if (entry.first == id)
            ids.push_back(listenerId);
    }
    for (ListenerId listenerId : ids) {
        auto found = m_listeners.find(listenerId);
        if (found == m_listeners.end())
            continue;
        // A copy, so that a listener removing itself does not destroy the function being run.
        auto listener = found->second.second;
        guarded(QStringLiteral("external image listener"), listener);
    }
}

} // namespace tk
