#pragma once

// EditorSceneTimeline: the scene timeline under a window's live preview while the window's
// selected configuration is a motion one, 176 px high with a divider above it; nothing (no height)
// otherwise. It follows the code editor's active document as it is typed, shows that document's
// scene or the entry file's (SceneTimelineStrip) and asks again whether the configuration is a
// motion one whenever one of the given notifiers changes.
//
// Engine thread only; the session, the notifiers and the model outlive the view.

#include "async/notifier.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class BuilderRegistry;
class CodeEditorModel;
class SceneTimelineSession;
struct BuildConfiguration;

class EditorSceneTimeline final : public tk::StatefulView {
public:
    static constexpr double kHeight = 176;

    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CodeEditorModel> model{};
        SceneTimelineSession* session = nullptr;
        std::function<bool()> isMotion{};
        std::vector<ChangeNotifier*> motionChanges{};
        // The entry file's absolute path inside the project; none without one.
        std::function<std::optional<QString>()> entryPath{};
        std::shared_ptr<const BuilderRegistry> registry{};
        // The parent's selected line and its select; without one the view keeps the selection.
        std::optional<int> selectedLine{};
        std::function<void(int line)> onSelect{};
        std::function<void(const QString& path, int line, double seconds)> onMoveKeyframe{};
        std::function<void()> onStopRender{};
        std::function<void()> onShowProblems{};
        bool russian = false;
    };
    TK_VIEW_CLASS(EditorSceneTimeline)
    TK_VIEW_FACTORY(EditorSceneTimeline)
    explicit EditorSceneTimeline(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

[[nodiscard]] bool isMotionConfiguration(const BuildConfiguration* configuration);

// A project folder opened without the project service (the "edit" and "preview" commands): its
// selected configuration is its manifest's first.
struct FolderMotion {
    // The configuration's entry document inside the project; none when it cannot be resolved.
    std::optional<QString> entryPath;
};
// None when the folder has no readable manifest or its first configuration is not a motion one.
[[nodiscard]] std::optional<FolderMotion> folderMotion(const QString& root);

} // namespace quorl
