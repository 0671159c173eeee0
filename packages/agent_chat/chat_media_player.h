#pragma once

// ChatMediaPlayer shows one audio or video file backed by a ChatMediaController: a picture area
// (a poster or the playing video, for videos), then a row with the play/pause button, the kind
// icon, the name over a seek bar, and the clock. It rebuilds whenever the controller notifies;
// the playback state lives in the controller, so a row dropped and built again shows the same
// status, position and poster.
//
// Its hold says what becomes of the playback it owns (the one its button started or resumed)
// when it goes away: a feed row (under a chat message) pauses it, so the next press resumes; a
// file view stops and releases it. A feed row also pauses when its ticker mode turns off (a
// hidden tab) and when it is scrolled fully out of its scrollable (one test a frame, after the
// frame). A tap on a poster plays without making the row the owner.
//
// Identity keys: the card "chat-media:" + path, the poster "chat-media-poster:" + path, the
// button "chat-media-toggle:" + path. Engine thread only.

#include "agent_chat/chat_media_controller.h"

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorl {

enum class MediaHold { feed, view };

class ChatMediaPlayer final : public tk::StatefulView {
public:
    static constexpr double kPosterMaxHeight = 240;

    struct Props {
        tk::KeyPtr key{};
        MediaHold hold = MediaHold::feed;
        // Shown in the picture area while nothing plays (a file view's first frame).
        tk::ViewPtr still{};
        // Absolute; the key under which the controller knows the file.
        QString path{};
        // Takes all the height it is given, with a picture area that grows.
        bool fill = false;
        // "video" or "audio".
        QString kind = u"audio"_qs;
        QString name{};
        std::shared_ptr<ChatMediaController> controller{};
    };
    TK_VIEW_CLASS(ChatMediaPlayer)
    TK_VIEW_FACTORY(ChatMediaPlayer)
    explicit ChatMediaPlayer(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A 3 px bar with rounded ends and 6 px above and below it, filled to `value` (0..1); a tap,
// and the start and every step of a horizontal drag, report the fraction under the pointer.
class ChatSeekBar final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        double value = 0;
        tk::Color track{};
        tk::Color fill{};
        std::function<void(double fraction)> onSeek{};
    };
    TK_VIEW_CLASS(ChatSeekBar)
    TK_VIEW_FACTORY(ChatSeekBar)
    explicit ChatSeekBar(Props props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// The player of one media row ({"path", "kind", "name"}) under a chat message: hold feed, no
// fill, no still picture, 6 px above it; none when the row has no path or nothing can play.
[[nodiscard]] tk::ViewPtr chatMediaRowPlayer(const Value& row,
                                            std::shared_ptr<ChatMediaController> controller);

// How many in-view tests the feed players of this process have run; the benchmark that bounds
// them to one a player a frame reads it.
[[nodiscard]] std::uint64_t chatMediaInViewTests();

// Whole minutes (past 59 too), ":", the seconds as two digits: "0:05", "3:07", "75:03".
[[nodiscard]] QString chatMediaClock(Duration duration);

} // namespace quorl
