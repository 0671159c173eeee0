#pragma once

// The preview guest's start-up: the renderer's services and report hooks are filled with the
// guest's own (project storage, data loader, routed screens, HTTP with recorded responses, the
// response cache, the record store, the code highlighter, diagnostics to the host), the engine is
// marked as the guest's, the plug-ins are initialised in guest mode and add their builders, and
// the guest's root view (preview_app.h) is attached with the start document: the last argument
// that does not begin with "-".
//
// Frames go to the surface the options' factory makes: a window of the guest's own in the
// editor application, an offscreen host in tests.
//
// Runs on the guest engine's thread; completes once the root view is attached.

#include "async/task.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorLocalizations;
class EngineContext;

// Keeps what shows the guest's frames alive for the guest's life.
class PreviewSurface {
public:
    virtual ~PreviewSurface();
};

struct PreviewGuestOptions {
    // Connects the guest's engine to what shows its frames; called once, on the engine's thread,
    // before the root view is attached. None: the frames go wherever the engine's binding is
    // already connected.
    std::function<std::unique_ptr<PreviewSurface>(EngineContext& engine)> surfaceFactory;
    // The language of the guest's own texts (waiting, load and parse failures). None: the one the
    // system's languages choose, as they do for the editor that starts the guest.
    const EditorLocalizations* texts = nullptr;
};

// The start document of a guest's command line, if any.
[[nodiscard]] std::optional<QString> previewStartDocument(const QStringList& arguments);

[[nodiscard]] Task<> runPreviewGuest(QStringList arguments, PreviewGuestOptions options);

} // namespace quorl
