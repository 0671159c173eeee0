#pragma once

// The start-up of an editor window's engine after the entry point: runCommonStartup() is the
// shared chain (start-up trace, logger, plug-ins, preferences, the root view), and CommonAppView is
// the root view, whose state wires the renderer's host hooks from the shell's services (storage,
// HTTP with its headers and recorded responses, view factory, the development content folder,
// response cache and record store, data loader, content bundle and generation) and then runs the
// start-up gate: the interface's content source, its manifest, its runtime ambient; only then does
// it show the interface's entry screen inside a content-generation switcher. Until then the window
// is black. Each gate step sets a start-up trace mark.
//
// Every window runs all of it again; nothing is shared between windows. One CommonAppServices per
// engine (an engine slot) holds what the wiring made. Engine thread only.

#include "shell/app_content_source.h"
#include "shell/app_identity.h"
#include "shell/file_hand_over.h"
#include "shell/window_project.h"

#include "async/task.h"
#include "base/result.h"

#include "toolkit/widgets/component.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class BuildSettings;
class CommonHttpHeaders;
class ContentBundle;
class FolderWatcher;
class KeyValueStorage;
class PlatformHttpClient;
class PreferencesFileStorage;

struct CommonAppOptions {
    QString platform = QStringLiteral("desktop");
    QString version = applicationVersionText();
    // Where recorded HTTP responses are replayed from; none: nothing is replayed. The editor's
    // own screens give none, so a cloned project's recordings never answer them.
    std::function<Task<std::optional<QString>>()> httpMocksDirectory;
    // The application's asset bundle, the interface project below kProjectRoot among its keys.
    std::shared_ptr<const ContentBundle> assets;
    // The user's application support folder: preferences, record boxes, content revisions.
    QString supportDirectory;
    std::shared_ptr<const BuildSettings> buildSettings;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only development builds honour a development content folder.
    bool developmentBuild = false;
    // The folder watch of the development content folder; none: no watch.
    std::shared_ptr<FolderWatcher> watcher;
    // The network under the HTTP stack; the Qt network client when not given.
    std::shared_ptr<PlatformHttpClient> network;
    // How handed-over files are opened; the desktop's handlers when not given.
    std::shared_ptr<DesktopOpener> opener;
    // The content service's transport for a configuration; the HTTP one when not given.
    std::function<std::shared_ptr<ContentTransport>(const RuntimeContentConfig&)> transport;
    std::function<ContentTime()> now;
};

// What the window's wiring made, for the rest of the engine.
class CommonAppServices {
public:
    [[nodiscard]] static CommonAppServices& current();

    std::shared_ptr<CommonAppOptions> options;
    std::shared_ptr<PreferencesFileStorage> storage;
    std::shared_ptr<CommonHttpHeaders> headers;
    std::unique_ptr<AppContentSource> content;
    RuntimeProjectConfig config;
    bool ready = false;

    // Hands a file or an address to the desktop (see file_hand_over.h).
    void handOver(const QuorlFileRequest& request) const;
};

// The shared chain: trace (on only when QUORL_STARTUP_TRACE is exactly "1"), logger, agent
// router, plug-ins, preferences ("preferences.json" in the support folder), then CommonAppView
// as the root view of the engine's binding. Fails when the preferences cannot be set up.
[[nodiscard]] Task<Result<void>> runCommonStartup(std::shared_ptr<CommonAppOptions> options);

// The host wiring of the root view's state (also for tests without a view).
void setupDependencies(const std::shared_ptr<CommonAppOptions>& options);

// The start-up gate; returns the interface's configuration.
[[nodiscard]] Task<RuntimeProjectConfig> resolveProjectConfig();

class CommonAppView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CommonAppOptions> options;
    };
    TK_VIEW_CLASS(CommonAppView)
    TK_VIEW_FACTORY(CommonAppView)
    explicit CommonAppView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
