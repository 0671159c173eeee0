#pragma once

// What the debug control server asks of the editor window it drives: its input entry points and
// frame scheduler, a picture of the window, the mounted application router and maximising the
// window; and, from the preview services, pictures of the live and web previews. The editor
// plug-in fills these in; tests use fakes. Called on the window's event loop.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class SyntheticInputTarget;

// A PNG picture, nothing when there is nothing to capture, or why capturing failed.
using PngCapture = Result<std::optional<QByteArray>>;

class DebugControlHost {
public:
    virtual ~DebugControlHost();

    virtual SyntheticInputTarget& input() = 0;
    // A PNG of the boundary around the whole application view at the pixel ratio; nothing when
    // it is not mounted or gives no bytes.
    [[nodiscard]] virtual Task<PngCapture> captureAppBoundary(double pixelRatio) = 0;
    // Whether an application router is mounted in this engine.
    virtual bool hasRouter() const = 0;
    // Navigates the mounted router ("back" pops); errors are swallowed.
    virtual void navigateTo(const QString& route) = 0;
    // Calls "maximizeWindow" on the window channel; its failure when the platform does not serve
    // it.
    [[nodiscard]] virtual Task<Result<void>> maximizeWindow() = 0;
};

// The preview services' operations; the three of the live preview are absent when the embedded
// agent service does not exist.
struct DebugPreviewOperations {
    // A PNG of the live preview at the pixel ratio (nothing: the preview's own default).
    std::function<Task<PngCapture>(std::optional<double> pixelRatio)> previewCapture;
    // Shows a still picture of the live preview in its place until previewUnfreeze, so that a
    // picture of the window shows it.
    std::function<Task<>()> previewFreeze;
    std::function<void()> previewUnfreeze;
    // A PNG of the web preview window at the pixel ratio.
    std::function<Task<PngCapture>(double pixelRatio)> webPreviewCapture;
};

} // namespace quorl
