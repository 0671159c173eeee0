#include "page_runtime.h"

#include "render_command.h"

#include "async/event_waits.h"
#include "common/accept_language.h"
#include "editor_core/user_folders.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"
#include "render/components/font_registrar.h"
#include "render/data/records_controller.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/precache.h"
#include "shell/common_http.h"
#include "shell/file_hand_over.h"
#include "shell/http_cache_box.h"
#include "shell/key_value_storage.h"
#include "shell/record_store.h"
#include "shell/secret_service_store.h"
#include "system_plugins/geo_plugin.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace quorl {

namespace {

void printPageRuntimeWarning(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// The table files among the names in the project's "data/strings" folder.
QuorlStringSources projectStringSources(const QString& projectRoot)
{
    const QDir folder(QDir(projectRoot).filePath(QStringLiteral("data/strings")));
    return quorlStringSourcesOf(folder.entryList(QDir::Files | QDir::Readable));
}

std::optional<QString> manifestDefaultLocale(const QString& projectRoot)
{
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(projectRoot);
    if (!manifest || !*manifest || !(*manifest)->locales)
        return std::nullopt;
    return (*manifest)->locales->defaultLocale;
}

// The record store as the page sees it, counting the writes still under way, so the end of the
// process can wait for them: a record added just before the window closes is still kept.
class CountedRecordStore final : public QuorlRecordStoreInterface {
public:
    CountedRecordStore(std::shared_ptr<QuorlRecordStoreInterface> store,
                       std::shared_ptr<int> pendingWrites)
        : m_store(std::move(store))
        , m_pendingWrites(std::move(pendingWrites))
    {}

    Task<std::vector<MapRef>> list(QString collection) override
    {
        return m_store->list(std::move(collection));
    }
    Task<> put(QString collection, MapRef record) override
    {
        return counted(m_store->put(std::move(collection), std::move(record)));
    }
    Task<> remove(QString collection, QString id) override
    {
        return counted(m_store->remove(std::move(collection), std::move(id)));
    }
    Task<> clear(QString collection) override
    {
        return counted(m_store->clear(std::move(collection)));
    }
    Task<QStringList> collections() override { return m_store->collections(); }
    Task<std::int64_t> schemaVersion(QString collection) override
    {
        return m_store->schemaVersion(std::move(collection));
    }
    Task<> setSchemaVersion(QString collection, std::int64_t version) override
    {
        return counted(m_store->setSchemaVersion(std::move(collection), version));
    }

private:
    // Counts from the call on (the task starts at once), down again however it ends.
    Task<> counted(Task<> write)
    {
        struct Pending {
            std::shared_ptr<int> count;
            explicit Pending(std::shared_ptr<int> c)
                : count(std::move(c))
            {
                ++*count;
            }
            ~Pending() { --*count; }
        };
        const Pending pending(m_pendingWrites);
        co_await std::move(write);
    }

    std::shared_ptr<QuorlRecordStoreInterface> m_store;
    std::shared_ptr<int> m_pendingWrites;
};

} // namespace

QString PageRuntime::dataFolderFor(const QString& projectRoot)
{
    // A key of the project's full path: two projects never share their data, and the folder
    // name holds nothing of the path itself.
    const QByteArray digest = QCryptographicHash::hash(
        QFileInfo(projectRoot).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    const QString key = QString::fromLatin1(digest.toHex().left(16));
    return QDir(userQuorlFolder()).filePath(QStringLiteral("view_data/") + key);
}

std::unique_ptr<PageRuntime> PageRuntime::install(const QString& page, const Options& options)
{
    // GeoData pages ask for the position through the platform's location service.
    if (!QuorlRegister::hooks().geolocation)
        GeoPlugin::registerWith();
    std::unique_ptr<PageRuntime> runtime(new PageRuntime());
    const QString projectRoot = projectRootFor(QFileInfo(page).absolutePath());
    QString dataFolder;
    if (options.persistent) {
        dataFolder = dataFolderFor(projectRoot);
        if (!QDir().mkpath(dataFolder)) {
            printPageRuntimeWarning(u"The page's data folder cannot be made, so nothing it "
                                    u"stores is kept: "_qs +
                                    dataFolder);
            dataFolder.clear();
        }
    }

    // An empty path keeps the values in memory.
    const QString preferences =
        dataFolder.isEmpty() ? QString() : QDir(dataFolder).filePath(u"storage.json"_qs);
    runtime->m_storage = std::make_shared<PreferencesFileStorage>(preferences);
    if (Result<void> ready = runtime->m_storage->init(); !ready)
        printPageRuntimeWarning(ready.error().message);

    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.storage = std::make_shared<AdapterQuorlStorage>(runtime->m_storage);
    // Sign-in tokens outlive the page only under `quorl view`; `quorl render` keeps them in
    // memory like everything else it stores, and never talks to the session bus.
    if (options.persistent)
        hooks.secrets = SecretServiceStore::connect();
    // Without a folder the store keeps its records and schema versions in memory for the run:
    // fixtures show as on a first run, imported once at their own version, never migrated again.
    auto store = std::make_shared<RecordStore>(
        [dataFolder]() -> Task<std::optional<QString>> {
            if (dataFolder.isEmpty())
                co_return std::nullopt;
            co_return std::optional<QString>(dataFolder);
        },
        u"records"_qs, SqliteBox::WithoutFolder::inMemory);
    hooks.recordStore = std::make_shared<CountedRecordStore>(store, runtime->m_pendingWrites);
    // HttpData answers kept for a day, beside the records (none without a folder).
    hooks.httpCache =
        std::make_shared<HttpCacheBox>([dataFolder]() -> Task<std::optional<QString>> {
            if (dataFolder.isEmpty())
                co_return std::nullopt;
            co_return std::optional<QString>(dataFolder);
        });

    // The page's requests (HttpData) go to the network with the standard headers; no device id
    // (the page's servers are not the application's own).
    auto headers = std::make_shared<CommonHttpHeaders>(
        QString(), generateUserAgent(QCoreApplication::applicationVersion()),
        acceptLanguageHeader(QLocale::system().uiLanguages()));
    auto client = std::make_shared<CommonHttpClient>(
        std::make_shared<RetryingHttpClient>(std::make_shared<NetworkHttpClient>()));
    hooks.httpClient = std::make_shared<AdapterQuorlHttpClient>(headers, client, QSet<QString>{});
    hooks.httpHeaders = std::make_shared<AdapterQuorlHttpHeaders>(headers);
    hooks.fileHandOver = [](QuorlFileRequest request) -> Task<> {
        static PlatformDesktopOpener desktop;
        handOverFile(request, desktop);
        co_return;
    };

    runtime->m_strings =
        QuorlStringsController::create(u"system"_qs, hooks.dataLoader,
                                       {.fallbackLocale = manifestDefaultLocale(projectRoot),
                                        .sources = projectStringSources(projectRoot),
                                        .storage = hooks.storage});
    [](std::shared_ptr<QuorlDataLoaderInterface> loader, std::shared_ptr<bool> done) -> Task<> {
        auto registering = QuorlFontRegistrar::registerFromLoader(loader);
        co_await std::move(registering);
        // The project's icon sets ("data/icons/icons.json"), so `Icon font:'<set>'` draws.
        auto registeringIcons = QuorlIconFontRegistrar::registerFromLoader(std::move(loader));
        co_await std::move(registeringIcons);
        *done = true;
    }(hooks.dataLoader, runtime->m_fontsRegistered);

    // The page's app root shows the same language (see PageOptions::locale).
    runtime->m_strings->setSystemLocale(options.locale.value_or(QLocale::system().bcp47Name()));
    return runtime;
}

void PageRuntime::waitForProjectData(int timeoutMilliseconds)
{
    attachRecords();
    const QDeadlineTimer deadline(timeoutMilliseconds);
    auto pending = [this] {
        return (m_strings && m_strings->isLoading()) || !*m_fontsRegistered || !*m_recordsAttached;
    };
    while (pending() && !deadline.hasExpired()) {
        EngineContext::require().microtasks().drain();
        if (pending())
            processEventsOrWait(20);
    }
}

void PageRuntime::loadCollections(const QuorlRootElement& root, int timeoutMilliseconds) const
{
    auto loading = std::make_shared<int>(0);
    for (PrecacheRequest& request : collectPrecacheRequests(root)) {
        if (request.kind != u"records")
            continue;
        ++*loading;
        [](PrecacheRequest warmUp, std::shared_ptr<int> left) -> Task<> {
            auto warming = PrecacheCoordinator::safeWarm(std::move(warmUp));
            co_await std::move(warming);
            --*left;
        }(std::move(request), loading);
    }
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (*loading > 0 && !deadline.hasExpired()) {
        EngineContext::require().microtasks().drain();
        if (*loading > 0)
            processEventsOrWait(20);
    }
}

void PageRuntime::attachRecords()
{
    if (m_recordsAttaching)
        return;
    m_recordsAttaching = true;
    // The register makes the same controller when it builds the page: a page without a
    // record store has none.
    const std::shared_ptr<QuorlRecordsController> records =
        QuorlRecordsController::ensureCurrent(QuorlRegister::hooks().recordStore);
    if (!records) {
        *m_recordsAttached = true;
        return;
    }
    [](std::shared_ptr<QuorlRecordsController> controller,
       std::shared_ptr<QuorlDataLoaderInterface> loader, std::shared_ptr<bool> done) -> Task<> {
        auto attaching = controller->attachProject(std::move(loader));
        co_await std::move(attaching);
        *done = true;
    }(records, QuorlRegister::hooks().dataLoader, m_recordsAttached);
}

PageRuntime::~PageRuntime()
{
    // The Storage element writes from a microtask, records from tasks that may still wait for
    // their turn: let them end (for a while) before the file is written and the process ends.
    EngineContext::require().microtasks().drain();
    const QDeadlineTimer deadline(kWriteWaitMilliseconds);
    while (*m_pendingWrites > 0 && !deadline.hasExpired()) {
        EngineContext::require().microtasks().drain();
        if (*m_pendingWrites > 0)
            processEventsOrWait(20);
    }
    if (m_strings)
        m_strings->dispose();
    if (m_storage)
        m_storage->flush();
}

} // namespace quorl
