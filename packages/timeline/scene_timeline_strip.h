#pragma once

// SceneTimelineStrip: the scene timeline a window shows under its preview. It picks the file
// whose scene it shows (the active file when it holds a `*Scene`, else the entry file), keeps the
// window's scene clock configured to that scene's duration and frame rate, rebuilds the timeline
// panel whenever the clock changes (position, play state, render progress) and hands the panel's
// seeks, scrubs and play to the clock and its keyframe moves, with the file, to the window.
//
// Engine thread only; the session and the registry outlive the view.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class BuilderRegistry;
class SceneTimelineSession;

class SceneTimelineStrip final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        SceneTimelineSession* session = nullptr;
        // The active file and its text as the editor holds it.
        std::optional<QString> activePath{};
        QString activeText{};
        // The project's entry file; none without a project.
        std::optional<QString> entryPath{};
        const BuilderRegistry* registry = nullptr;
        std::optional<int> selectedLine{};
        std::function<void(int line)> onSelect{};
        // The file the scene was read from, the keyframe's line and its new own time.
        std::function<void(const QString& path, int line, double seconds)> onMoveKeyframe{};
        // None without a film export to cancel.
        std::function<void()> onStopRender{};
        std::function<void()> onShowProblems{};
        bool russian = false;
    };
    TK_VIEW_CLASS(SceneTimelineStrip)
    TK_VIEW_FACTORY(SceneTimelineStrip)
    explicit SceneTimelineStrip(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
