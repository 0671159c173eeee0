/*
 * Pauses the chat's player when the clock goes from stopped to playing, and stops it when the
 * project root takes another value. Both handlers compare with a remembered value, because a
 * notice alone does not say what changed.
 */
#include "timeline/studio_media_guard.h"

#include "timeline/chat_media_playback.h"
#include "timeline/scene_clock_controller.h"

namespace quorl {

ChatMediaPlayback::~ChatMediaPlayback() = default;

// A scene already playing at construction counts as seen; only a later start pauses the chat.
StudioMediaGuard::StudioMediaGuard(SceneClockController& clock, ChatMediaPlayback& chatMedia,
                                   ValueNotifier<std::optional<QString>>& projectRoot)
    : m_clock(clock)
    , m_chatMedia(chatMedia)
    , m_projectRoot(projectRoot)
    , m_wasPlaying(clock.playing())
    , m_lastRoot(projectRoot.value())
{
    m_clockListener = m_clock.addListener([this] { onClock(); });
    m_rootListener = m_projectRoot.addListener([this] { onRoot(); });
}

StudioMediaGuard::~StudioMediaGuard() { dispose(); }

void StudioMediaGuard::onClock()
{
    const bool playing = m_clock.playing();
    if (playing && !m_wasPlaying)
        (void)m_chatMedia.pause();
    m_wasPlaying = playing;
}

void StudioMediaGuard::onRoot()
{
    if (m_projectRoot.value() == m_lastRoot)
        return;
    m_lastRoot = m_projectRoot.value();
    (void)m_chatMedia.stop();
}

void StudioMediaGuard::dispose()
{
    // The destructor calls this again after an explicit dispose(), and the player must not be
    // stopped twice.
    if (m_disposed)
        return;
    m_disposed = true;
    m_clockListener.cancel();
    m_rootListener.cancel();
    (void)m_chatMedia.stop();
}

} // namespace quorl
