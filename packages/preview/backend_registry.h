#pragma once

// BackendRegistry: which preview back-end previews a build configuration of a kind other than
// the guest engine's ("website": the web preview). A configuration whose kind has no factory is
// previewed by the guest engine.
//
// One shared instance; engine thread only.

#include "preview/live_preview_backend.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorl {

class WebPreviewLauncher;
class WebPreviewServer;

struct BackendBuildContext {
    QString projectRoot;
    // A project file's text by its path as the pages stamp it (relative to the project root);
    // none when it does not exist or lies outside the project.
    std::function<std::optional<QString>(const QString& path)> readSource;
    // The web back-end's: the server it drives and the app window's launcher.
    WebPreviewServer* server = nullptr;
    WebPreviewLauncher* launcher = nullptr;
    // Captures the page as shown (PNG, or BMP when lossy); none without a page view.
    std::function<Task<Result<std::optional<QByteArray>>>(double pixelRatio, bool lossy)> capture;
};

class BackendRegistry {
public:
    using Factory = std::function<std::unique_ptr<LivePreviewBackend>(const BackendBuildContext&)>;

    [[nodiscard]] static BackendRegistry& instance();

    void registerFactory(const QString& kind, Factory factory);
    [[nodiscard]] bool isRegistered(const QString& kind) const;
    // None when the kind has no factory.
    [[nodiscard]] std::unique_ptr<LivePreviewBackend> create(const QString& kind,
                                                             const BackendBuildContext& context) const;

private:
    std::map<QString, Factory> m_factories;
};

// Registers "website" once; later calls leave the first factory.
void registerBuiltInPreviewBackends();

} // namespace quorl
