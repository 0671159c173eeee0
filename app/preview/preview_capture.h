#pragma once

// The guest as the editor's camera: screenshots of the content ("captureScreenshot"), the host's
// scene time ("setSceneTime", re-applied after every render and export), time ranges of the
// scenes exported frame by frame ("renderRange" with "renderProgress", "cancelRender"), the
// scenes' mixed sound as a WAVE file ("sceneAudio") and text measurement ("textMetrics"). The
// scene work itself is the motion components' (SceneServices); without them a tree has no
// scenes.
//
// Paths the host names ("dir", "file", "path") must be absolute: a relative one would land in
// the guest's working folder, which nobody chose.
//
// Owned by the preview's root state; engine thread only.

#include "preview/preview_commands.h"

#include <functional>
#include <optional>

namespace tk {
class RenderBox;
} // namespace tk

namespace quorl {

class PreviewCapture {
public:
    struct Hooks {
        // The content's repaint boundary; null before the first frame.
        std::function<tk::RenderBox*()> contentRoot;
        // Whether a document is rendered (its root exists).
        std::function<bool()> hasDocument;
        // The guest's project root (empty when unknown).
        std::function<QString()> projectRoot;
    };

    explicit PreviewCapture(Hooks hooks)
        : m_hooks(std::move(hooks))
    {}

    void addCommands(PreviewCommandTable& table);

    // Seeks the content's scenes to the host's time, when it set one.
    void applyHostSceneTime();
    [[nodiscard]] std::optional<double> hostSceneMs() const { return m_hostSceneMs; }

    // A sound's source as a path inside the project (relative ones from its root); http and https
    // addresses stay as they are. Fails for a path that leads out of the project and for any
    // other address.
    [[nodiscard]] Result<QString> resolveProjectAsset(const QString& source) const;

private:
    Task<Result<void>> captureScreenshot(CommandArguments arguments);
    Task<Result<void>> renderRange(CommandArguments arguments);
    Task<Result<void>> sceneAudio(CommandArguments arguments);
    Result<void> textMetrics(const CommandArguments& arguments);

    Hooks m_hooks;
    std::optional<double> m_hostSceneMs;
    bool m_renderCancelled = false;
};

// Texts the host reads.
inline constexpr QStringView kNoDocumentForScenes =
    u"the preview has no document — open the scene in the editor first";
inline constexpr QStringView kNoEncoder =
    u"this build has no encoder — ask for frames instead of a file";
inline constexpr QStringView kPreviewNotRendered = u"preview not rendered yet";

} // namespace quorl
