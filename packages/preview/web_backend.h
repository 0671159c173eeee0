#pragma once

// WebBackend: the preview back-end of a "website" configuration. Renders hand the editor's
// buffers to the web preview server and reload the pages; the rest goes to the pages over the
// server's bridge, and what the pages report (selection, element tree, screen facts) comes back
// located in the project's files. A web page has no scene clock: films and scene audio answer
// errors.
//
// Owned by the preview panel beside the server; engine thread only.

#include "async/subscription.h"
#include "preview/backend_registry.h"
#include "preview/live_preview_backend.h"

#include <optional>

namespace quorl {

class WebBackend final : public LivePreviewBackend {
public:
    explicit WebBackend(const BackendBuildContext& context);
    ~WebBackend() override;

    Task<Result<void>> render(QString entryPath, std::map<QString, QString> overrides) override;
    Task<Result<void>> reload() override;
    Task<Result<std::optional<QByteArray>>> screenshot(double pixelRatio) override;
    Task<Result<std::optional<QByteArray>>> coverSnapshot() override;
    Task<Result<PreviewTree>> inspectTree() override;
    Task<Result<std::optional<Value>>> inspectScreen() override;
    Task<Result<Value>> textMetrics(Value request) override;
    Task<Result<void>> setAppearance(QString brightness, std::optional<QString> locale) override;
    Task<Result<void>> setEnvironment(double designWidth) override;
    Task<Result<void>> setSceneTime(double seconds) override;
    Task<Result<void>> setSelectMode(bool enabled) override;
    Task<Result<Value>> setVariable(QString target, QString value) override;
    Task<Result<Value>> highlightElement(QString id, HighlightLook look) override;
    Task<Result<Value>> clearHighlight() override;
    Task<Result<std::optional<Value>>> selection() override;
    Task<Result<Value>> sceneAudio(QString path, double fromSeconds, double toSeconds) override;
    Task<Result<Value>> renderRange(FilmRange range) override;
    Task<Result<void>> cancelRenderRange() override;
    PreviewCapabilities capabilities() const override { return {.filmRender = false}; }

    // The page to show for a project file ("quorl/docs/start.quorl" -> "/docs/start").
    void navigate(const QString& page);

    static inline const QString kNoFilmError =
        QStringLiteral("the web preview has no scene clock — a film cannot be rendered from it");
    static inline const QString kNoSceneAudioError =
        QStringLiteral("the web preview has no scene clock — there is no scene audio to mix");

private:
    BackendBuildContext m_context;
    std::optional<Value> m_selected;
    Subscription m_selections;
};

} // namespace quorl
