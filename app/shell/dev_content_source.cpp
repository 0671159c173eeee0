/*
 * Serves views, data and bytes from a local development folder and announces changes in it.
 * Calling install stores the options, starts the folder watch and fills the host hooks with
 * loaders and change channels. The loaders ask directory() again on each call, while the watch is
 * chosen when install runs. The state lives in a slot of the engine context, so engines do not
 * share it.
 */
#include "shell/dev_content_source.h"

#include "shell/content_hooks.h"
#include "shell/content_watch.h"

#include "editor_core/content_bundle.h"
#include "engine/engine_context.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "watch/folder_watch.h"

#include "toolkit/images/project_images.h"

namespace quorl {

namespace {

struct DevContentState {
    bool installed = false;
    DevContentSource::Options options;
    // The two channels are created with the state and kept across repeated installs, so listeners
    // already attached stay connected when the watched folder changes.
    std::shared_ptr<QuorlMarkupChanges> markup = std::make_shared<QuorlMarkupChanges>();
    std::shared_ptr<QuorlDataChanges> data = std::make_shared<QuorlDataChanges>();
    std::optional<QString> watchedFolder;
    // Declared last and so destroyed first: its callbacks end before the channels and options
    // above go away.
    std::unique_ptr<QuorlContentWatch> watch;
};

DevContentState& devState()
{
    return EngineContext::require().slot<DevContentState>();
}

// Reads the folder of the moment of each call.
class CurrentDirectoryLoader final : public QuorlDataLoaderInterface,
                                     public QuorlBytesLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString path) override
    {
        const QString folder = DevContentSource::directory();
        if (folder.isEmpty())
            co_return std::nullopt;
        // The reader is a local of the coroutine and so stays alive across the co_await below.
        DevContentFolder reader(folder);
        auto reading = reader.loadString(std::move(path));
        std::optional<QString> text = co_await std::move(reading);
        co_return text;
    }
    Task<std::optional<QByteArray>> loadBytes(QString path) override
    {
        const QString folder = DevContentSource::directory();
        if (folder.isEmpty())
            co_return std::nullopt;
        DevContentFolder reader(folder);
        auto reading = reader.loadBytes(std::move(path));
        std::optional<QByteArray> bytes = co_await std::move(reading);
        co_return bytes;
    }
};

Task<std::optional<QString>> loadDevView(QString viewPath)
{
    const QString folder = DevContentSource::directory();
    if (folder.isEmpty())
        co_return std::nullopt;
    DevContentFolder reader(folder);
    auto reading = reader.loadView(std::move(viewPath));
    std::optional<QString> text = co_await std::move(reading);
    co_return text;
}

// Watches the folder of now, unless it is the one watched already.
void rewatch(DevContentState& state)
{
    const QString folder = DevContentSource::directory();
    const std::optional<QString> wanted =
        folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    // The same folder counts as watched just when a watch exists. If the earlier attempt gave
    // none, for instance because the folder did not exist yet, another install tries again.
    if (wanted == state.watchedFolder && state.watch)
        return;
    // Drops the old watch before starting the new one, which also cancels its pending events, so
    // no late change of the old folder is announced.
    state.watch.reset();
    state.watchedFolder = wanted;
    if (!wanted || !state.options.watcher)
        return;
    // The callbacks hold the channels weakly, so they do not prolong their lives; lock() keeps a
    // channel alive while its listeners are being notified.
    std::weak_ptr<QuorlMarkupChanges> markup = state.markup;
    std::weak_ptr<QuorlDataChanges> data = state.data;
    state.watch = QuorlContentWatch::watch(*wanted, *state.options.watcher,
                                           {[markup] {
                                                if (auto channel = markup.lock())
                                                    channel->notifyListeners();
                                            },
                                            [data] {
                                                if (auto channel = data.lock())
                                                    channel->notifyListeners();
                                            },
                                            [](const QSet<QString>& paths) {
                                                // A changed image is just evicted from the image
                                                // cache under its path relative to the folder;
                                                // neither channel is notified.
                                                for (const QString& path : paths)
                                                    tk::ProjectImages::current().evictPath(path);
                                            }});
}

} // namespace

QString DevContentSource::directory()
{
    // Looks the slot up without creating it, so asking for the folder before any install gives an
    // empty answer and leaves no state behind.
    DevContentState* state = EngineContext::require().findSlot<DevContentState>();
    if (!state || !state->installed || !state->options.developmentBuild)
        return {};
    // The environment wins over the stored setting. With both set, the stored folder is not even
    // read; with neither, the result is empty, which the callers treat as no folder.
    const QString fromEnvironment = state->options.environment.value(u"QUORL_SHELL_DIR"_qs);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Without a storage hook the stored setting cannot be found, so storage has to be in place
    // before install if the watch is to start on a stored folder. A stored value that is not a
    // string is ignored.
    if (const auto& storage = QuorlRegister::hooks().storage) {
        const Value stored = storage->getValue(u"shellContentDir"_qs);
        if (stored.isString())
            return stored.toString();
    }
    return {};
}

std::shared_ptr<QuorlDataLoaderInterface> DevContentSource::dataLoader()
{
    if (!enabled())
        return nullptr;
    return std::make_shared<CurrentDirectoryLoader>();
}

DevContentSource::ViewLoader DevContentSource::viewLoader()
{
    if (!enabled())
        return {};
    return loadDevView;
}

void DevContentSource::install(Options options)
{
    DevContentState& state = devState();
    state.options = std::move(options);
    // Options and flag must be set before rewatch and enabled(), because directory() answers empty
    // until both are there.
    state.installed = true;
    rewatch(state);

    QuorlHostHooks& hooks = QuorlRegister::hooks();
    const bool on = enabled();
    // The hooks are assigned in either case, so an install that turns the source off also clears
    // what an earlier one had set.
    hooks.devViewLoader = viewLoader();
    hooks.devDataLoader = dataLoader();
    hooks.devMarkupChanges = on ? state.markup : nullptr;
    hooks.devDataChanges = on ? state.data : nullptr;
    // Depends on the build alone, not on a folder: a development build without a content folder
    // still gets a target, while its loaders and channels stay empty.
    hooks.devContentTarget =
        state.options.developmentBuild ? std::make_shared<QuorlDevContentTarget>() : nullptr;
}

} // namespace quorl
