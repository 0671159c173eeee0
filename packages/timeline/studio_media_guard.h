#pragma once

// StudioMediaGuard keeps the chat's media player quiet while a scene plays: a scene starting to
// play pauses it, and a change of project stops it. Disposing it stops the chat's player too.
// The studio window owns one beside its scene timeline session.
//
// Engine thread only; the clock, the controller and the root notifier outlive the guard.

#include "async/notifier.h"
#include "async/subscription.h"

#include <QString>

#include <optional>

namespace quorl {

class ChatMediaPlayback;
class SceneClockController;

class StudioMediaGuard {
public:
    StudioMediaGuard(SceneClockController& clock, ChatMediaPlayback& chatMedia,
                     ValueNotifier<std::optional<QString>>& projectRoot);
    ~StudioMediaGuard();
    StudioMediaGuard(const StudioMediaGuard&) = delete;
    StudioMediaGuard& operator=(const StudioMediaGuard&) = delete;

    void dispose();

private:
    void onClock();
    void onRoot();

    SceneClockController& m_clock;
    ChatMediaPlayback& m_chatMedia;
    ValueNotifier<std::optional<QString>>& m_projectRoot;
    bool m_wasPlaying = false;
    std::optional<QString> m_lastRoot;
    Subscription m_clockListener;
    Subscription m_rootListener;
    bool m_disposed = false;
};

} // namespace quorl
