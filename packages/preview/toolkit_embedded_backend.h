#pragma once

// The back-end of a preview that runs in a guest engine: every operation goes to the guest
// through the bridge of its engine.
//
// Owned by the preview panel with the bridge it forwards to; engine thread only.

#include "preview/live_preview_backend.h"

#include <memory>

namespace quorl {

class GuestViewBridge;

class ToolkitEmbeddedBackend final : public LivePreviewBackend {
public:
    explicit ToolkitEmbeddedBackend(std::shared_ptr<GuestViewBridge> bridge);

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
    PreviewCapabilities capabilities() const override { return {.filmRender = true}; }

private:
    std::shared_ptr<GuestViewBridge> m_bridge;
};

// The guest's answer to a text-metrics request: its "metrics" JSON object, a map of its "error",
// or null when it answered nothing readable.
[[nodiscard]] Value decodeTextMetricsReply(const Value& reply);

} // namespace quorl
