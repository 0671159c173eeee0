#pragma once

// SceneTimelinePanel: the strip under the live preview of a motion configuration. It reads the
// first *Scene of the source text it is given and shows a transport bar (to the start, a frame
// back, play or pause, a frame on, to the end, and the position read-out), a 148 px name column,
// and the lane area: a ruler with ticks and markers (a tap seeks, a drag scrubs), one 22 px lane
// per timeline row (bars; filmstrips of video clips, waveforms of sound clips; keyframe diamonds
// that drag along the row) and the playhead over both. While a film renders, the names and lanes
// are dimmed and take no input, the transport is disabled and a banner shows the progress.
//
// Every input comes from the shell on each build (the clock's position and play state, the
// render progress); the panel keeps only the timeline read from the text, the two scroll
// controllers kept in step, and the keyframe drag under way.
//
// Engine thread only; the caches outlive the view.

#include "timeline/timeline_rows.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class AudioPeaksCache;
class BuilderRegistry;
class FilmstripCache;

class SceneTimelinePanel final : public tk::StatefulView {
public:
    static constexpr double kTransportHeight = 34;
    static constexpr double kNameColumnWidth = 148;
    static constexpr double kRulerHeight = 28;
    static constexpr double kRowHeight = 22;
    static constexpr double kLockedOpacity = 0.55;

    struct Props {
        tk::KeyPtr key{};
        QString sourceText{};
        const BuilderRegistry* registry = nullptr;
        double position = 0;
        bool playing = false;
        std::function<void(double seconds)> onSeek{};
        std::function<void()> onScrubStart{};
        std::function<void()> onScrubEnd{};
        std::function<void(bool playing)> onSetPlaying{};
        std::function<void(int line)> onSelect{};
        std::optional<int> selectedLine{};
        std::function<void(int line, double seconds)> onMoveKeyframe{};
        AudioPeaksCache* peaks = nullptr;
        FilmstripCache* strips = nullptr;
        // 0..1 while a film renders; none otherwise.
        std::optional<double> renderFraction{};
        // None without the agent bridge service.
        std::function<void()> onStopRender{};
        std::function<void()> onShowProblems{};
        bool russian = false;
    };
    TK_VIEW_CLASS(SceneTimelinePanel)
    TK_VIEW_FACTORY(SceneTimelinePanel)
    explicit SceneTimelinePanel(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

    // "timeline-row-" and the line.
    [[nodiscard]] static QString rowKey(int line);
    // 3 as "3", 2.5 as "2.50".
    [[nodiscard]] static QString secondsLabel(double seconds);
    // "1.50 / 5s · frame 45 · 30 fps" (кадр in Russian).
    [[nodiscard]] static QString readout(double position, double duration, double fps,
                                         bool russian);

private:
    Props m_props;
};

} // namespace quorl
