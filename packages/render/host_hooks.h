#pragma once

// The host hooks: the services and report channels a host gives the renderer, one set per engine.
// A host fills them at start-up, before the first use of the register (element_register.h) and
// before the first document renders; renderer code reads a hook when it needs the service. Every
// hook is optional: an empty one means the service is absent, and each reader knows what to do
// then (skip the report, leave out a conditional element, work without the service).
//
// Flags that belong to one rendered surface (passing unknown elements through, the inspector)
// are not hooks: they live on the surface's runtime scope (runtime_scope.h), so one surface
// cannot change another's behaviour.
//
//   QuorlRegister::hooks().storage = std::make_shared<AppStorage>(...);
//
// Per engine (an EngineContext slot); read and written on the engine's thread only.

#include "async/notifier.h"
#include "async/task.h"
#include "editor_core/quorl_code_highlighter.h"
#include "render/render_reports.h"

#include "toolkit/widgets/view.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlAmbientScope;
class QuorlCacheInterface;
class QuorlDataLoaderInterface;
struct QuorlFileRequest;
class QuorlFilePickerInterface;
class QuorlHttpClientInterface;
class QuorlHttpHeadersInterface;
class QuorlRecordStoreInterface;
class QuorlSecretStoreInterface;
class QuorlStorageInterface;
class QuorlViewFactory;
// Interfaces of the elements and media services that use them; their subsystems define them.
class QuorlAppUpdateInterface;
class QuorlGeolocationInterface;
class QuorlMediaInterface;
class QuorlFrameSourceInterface;
class QuorlMediaSinkInterface;
class QuorlAudioSourceInterface;
class QuorlPreviewAudio;
// The application's content source (bundle, development loader and change streams) defines these.
class QuorlContentBundle;
class QuorlDevContentTarget;
class QuorlMarkupChanges;
class QuorlDataChanges;

struct QuorlHostHooks {
    // ---- Services
    std::shared_ptr<QuorlStorageInterface> storage;
    // Sign-in tokens; absent: they live in the engine's memory only.
    std::shared_ptr<QuorlSecretStoreInterface> secrets;
    std::shared_ptr<QuorlHttpClientInterface> httpClient;
    std::shared_ptr<QuorlHttpHeadersInterface> httpHeaders;
    std::shared_ptr<QuorlViewFactory> viewFactory;
    std::shared_ptr<QuorlDataLoaderInterface> dataLoader;
    std::shared_ptr<QuorlCacheInterface> httpCache;
    std::shared_ptr<QuorlRecordStoreInterface> recordStore;
    std::shared_ptr<QuorlAmbientScope> runtimeAmbient;
    // The platform's file picker; absent: FileUpload picks nothing.
    std::shared_ptr<QuorlFilePickerInterface> filePicker;
    // Hands a file to the user (opens an address, offers bytes); absent: the "file" API does
    // nothing.
    std::function<Task<>(QuorlFileRequest request)> fileHandOver;

    // ---- Content of the application
    std::shared_ptr<QuorlContentBundle> contentBundle;
    QString contentRoot;
    std::shared_ptr<ValueNotifier<std::int64_t>> contentGeneration;
    std::function<Task<std::optional<QString>>(QString viewPath)> devViewLoader;
    std::shared_ptr<QuorlMarkupChanges> devMarkupChanges;
    std::shared_ptr<QuorlDevContentTarget> devContentTarget;
    std::shared_ptr<QuorlDataChanges> devDataChanges;
    std::shared_ptr<QuorlDataLoaderInterface> devDataLoader;

    // ---- Media and device services
    std::shared_ptr<QuorlAppUpdateInterface> appUpdateSource;
    std::shared_ptr<QuorlGeolocationInterface> geolocation;
    std::shared_ptr<QuorlMediaInterface> media;
    std::shared_ptr<QuorlFrameSourceInterface> frameSource;
    std::shared_ptr<QuorlMediaSinkInterface> mediaSink;
    std::shared_ptr<QuorlAudioSourceInterface> audioSource;
    std::shared_ptr<QuorlPreviewAudio> previewAudio;
    QString mediaProjectRoot;
    bool allowAbsoluteMediaPaths = false;

    // ---- Reports (only the preview guest installs these)
    std::function<tk::ViewPtr(const QuorlErrorInfo&)> errorViewBuilder;
    std::function<void(const QuorlErrorInfo&)> onRenderError;
    std::function<void()> onRenderErrorCleared;
    std::function<void(const QString& projectPath)> onAssetMissing;
    std::function<void(const QuorlParamCoercion&)> onParamCoerced;
    std::function<void(const QString& key, const QString& locale)> onStringsKeyMissing;
    // Colours the code blocks of Markdown (the preview guest's markup highlighter).
    CodeHighlighterHook codeHighlighter;
};

} // namespace quorl
