#pragma once

// The studio's hooks toward windows that are built elsewhere: the picture cut-out, the git
// window, the scene timeline, and the snapshot service's overlay. Each is an engine slot a later
// part of the editor fills; while one is empty the studio answers clearly instead (the cut-out
// says it is not available, the git window that it is not in this build).
//
// Engine thread only.

#include "ai_ui/dialogs/tool_dialog_slots.h"
#include "code_editor/subtitle_draft.h"

#include "async/task.h"

#include "toolkit/widgets/view.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tk {
class OverlayState;
}

namespace quorl {

class CodeEditorModel;
class EditorProjectState;
class GitSessionView;

inline constexpr char16_t kCutoutNotInProject[] = u"cutout: the picture is not in the project";
inline constexpr char16_t kNoGitWindow[] = u"The git window is not part of this build yet.";

// The cut-out window's controller for one picture: it starts (reads the picture, asks the local
// models), gives its preview images, is shown through the cut-out presenter and is disposed when
// the dialog has closed.
class CutoutWindowController {
public:
    virtual ~CutoutWindowController() = default;
    [[nodiscard]] virtual Task<> start() = 0;
    [[nodiscard]] virtual std::optional<QByteArray> previewBytes(const QString& key) const = 0;
    [[nodiscard]] virtual std::shared_ptr<CutoutView> view() const = 0;
    virtual void dispose() = 0;
};

// Makes the controller for a picture's project-relative path ("/" separators).
using CutoutControllerFactory =
    std::function<std::shared_ptr<CutoutWindowController>(const QString& relativePath)>;

// The transcript sheet's three line actions for the code editor, each only while its slot is
// filled; a filled slot is read again when the action runs.
struct TranscriptLineActions {
    std::function<void(double seconds)> seek{};
    std::function<void(const QString& path, const SubtitleLine& line)> redub{};
    std::function<void(const QString& path, const SubtitleLine& line)> listen{};
};

// The timeline callbacks the shell gives a scene timeline panel. Lines are the source lines the
// timeline's rows and keyframes stand on.
struct SceneTimelineCallbacks {
    std::function<void(int line)> select{};
    // The file the timeline read its scene from, the keyframe's line and its new time.
    std::function<void(const QString& sourceFile, int line, double seconds)> moveKeyframe{};
    // None without the agent bridge service, which runs film exports.
    std::function<void()> stopRender{};
    std::function<void()> showProblems{};
};
// The timeline under the preview of the editor's active document; none when this build has none.
// The view takes no height while the selected configuration is not a motion one.
using SceneTimelinePanelFactory =
    std::function<tk::ViewPtr(std::shared_ptr<CodeEditorModel> model,
                              SceneTimelineCallbacks callbacks, std::optional<int> selectedLine)>;

struct StudioHookSlots {
    CutoutControllerFactory cutoutControllers{};
    // Shows the git window; `selectChanges` opens it on the changes.
    std::function<void(bool selectChanges)> gitWindow{};
    SceneTimelinePanelFactory sceneTimelinePanel{};
    // Applies a keyframe move to a timeline's source file (one undoable edit of its buffer).
    std::function<void(const QString& sourceFile, int line, double seconds)> keyframeEdit{};
    // Cancels the running film export; none without the agent bridge service.
    std::function<void()> cancelExport{};
    // The transcript sheet's line actions: the preview's scene time, the line re-dub window and
    // the preview's audio. The code pane offers each only while its slot is filled.
    std::function<void(double seconds)> previewSceneTime{};
    std::function<void(const QString& path, const SubtitleLine& line)> redubLine{};
    std::function<void(const QString& path, const SubtitleLine& line)> previewListen{};
    // The root overlay of the studio's window, for the snapshot service; none while no studio
    // shows (or once it has gone).
    std::function<tk::OverlayState*()> snapshotOverlayProvider{};
    // Which shell set the provider, so that an older shell's end leaves a newer one's in place.
    std::uint64_t snapshotOverlayOwner = 0;

    [[nodiscard]] static StudioHookSlots& current();
};

struct CutoutOpening {
    std::optional<QString> projectRoot{};
    bool localModelsAvailable = false;
    CutoutControllerFactory factory{};
};

// Opens the cut-out window for a picture: "opened " and its project-relative path once the
// dialog has closed; "cutout is not available here" without a project, local models, a filled
// presenter slot or a controller factory; "cutout: the picture is not in the project" for a
// path that leads out of it (also through a link).
[[nodiscard]] Task<QString> openCutout(QString path, CutoutOpening opening);

// The scene timeline's callbacks: select and move-keyframe as given, stop-render only when an
// export can be cancelled, and the problems.
[[nodiscard]] SceneTimelineCallbacks
sceneTimelineCallbacks(std::function<void(int)> select,
                       std::function<void(const QString&, int, double)> moveKeyframe,
                       std::function<void()> cancelExport, std::function<void()> showProblems);

[[nodiscard]] TranscriptLineActions transcriptLineActions();

// Offers the git window once per project: the first time the session reads "needsConnect" and
// the project's state has not recorded the offer, the offer is recorded (and saved at once)
// before `open` runs. Later changes, a second flip of the state included, do nothing.
class StudioGitOffer {
public:
    StudioGitOffer(EditorProjectState& state, std::function<void()> open);
    // Answers whether it offered now.
    bool sessionChanged(const GitSessionView& session);

private:
    EditorProjectState& m_state;
    std::function<void()> m_open;
};

// Resolves a project-relative path ("/" separators) inside the project for opening; none (with
// a log line) for a path that leads out of it, or without a project.
[[nodiscard]] std::optional<QString> projectFileToOpen(const std::optional<QString>& projectRoot,
                                                      const QString& relativePath);

} // namespace quorl
