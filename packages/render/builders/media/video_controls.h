#pragma once

// QuorlVideoControls: the control strip the "Video" element lays over the bottom of its picture
// when "controls" is on and a media host is installed: a play/pause button, a seek slider, the
// elapsed and total time and a mute button. It follows the session's position and duration
// streams itself, so the strip moves without rebuilding the whole video view. Always visible
// while shown; no timers.
//
// The strip does not know the video's "muted" option: its mute flag starts off in every new
// strip, so on a video that started muted the first press sets volume 0 and the second turns
// the sound on.
//
// Engine thread only.

#include "render/media_host.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class QuorlVideoControls final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // None while no session is open.
        QuorlMediaSessionRef session{};
        QuorlMediaStatus status = QuorlMediaStatus::idle;
        Duration position{};
        // None while unknown.
        std::optional<Duration> duration{};
        std::function<void()> play{};
        std::function<void(Duration)> seekTo{};
    };
    TK_VIEW_CLASS(QuorlVideoControls)
    TK_VIEW_FACTORY(QuorlVideoControls)
    explicit QuorlVideoControls(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Whole seconds (negative counts as 0) as "m:ss" without hours ("0:07", "12:30"), else "h:mm:ss".
[[nodiscard]] QString quorlVideoClock(Duration duration);

} // namespace quorl
