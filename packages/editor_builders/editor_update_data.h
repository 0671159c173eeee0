#pragma once

// "EditorBuild" and "EditorUpdates": which build of the editor runs and how its self-update
// stands, for the editor's own screens. Both always show their "ready" child and work without an
// update service (an installation that cannot update itself).
//
// "EditorBuild" outputs: "channel", "build", "revision" (the content revision the markup UI runs
// from; null for the built-in content and always null when it runs from a development
// checkout), "isBundled", "contentSource" ("checkout", "bundle" or "revision"), "updateBuild"
// (the build ready to install, or empty), and "applyUpdate" (one callback per view, written
// silently). It republishes when the update service or the application's content source (the
// one installed when the view is made) notifies.
//
// "EditorUpdates" outputs: "channel", "status" ("idle" without a service), "refusal" (the
// verification verdict, empty without one), "updateBuild", "offeredBuild", the callbacks
// "chooseStable", "chooseNightly" and "applyUpdate" (made anew on every publication), and
// "available". It republishes when the update service or the channel-change counter notifies.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "async/notifier.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class AppUpdateService;
class QuorlAppUpdateInterface;

struct EditorBuildServices {
    // None when the installation cannot update itself.
    std::shared_ptr<AppUpdateService> updates;
    std::function<void()> applyUpdate;
    std::function<QString()> channel;
    QString buildNumber;
    // Whether the markup UI loads from a development checkout.
    std::function<bool()> runsFromCheckout;
    // The application's content source, or none.
    std::function<std::shared_ptr<QuorlAppUpdateInterface>()> contentSource;
};

struct EditorUpdatesServices {
    std::function<QString()> channel;
    std::function<void(const QString& channel)> changeChannel;
    std::shared_ptr<AppUpdateService> updates;
    std::function<void()> applyUpdate;
    // Grows at every change of the channel; outlives the elements (the plug-in's).
    ValueNotifier<int>* channelRevision = nullptr;
};

[[nodiscard]] QuorlElementBuilderRef makeEditorBuildBuilder(EditorBuildServices services);
[[nodiscard]] QuorlElementBuilderRef makeEditorUpdatesBuilder(EditorUpdatesServices services);

[[nodiscard]] const QStringList& editorBuildKeys();
[[nodiscard]] const QStringList& editorUpdatesKeys();

} // namespace quorl
