/*
 * Runs the installed content revisions of one engine. The constructor makes the
 * QuorlContentSource, attach() reads the configuration and setUp() gives that source its transport
 * and its stored and shipped readers. Both kinds of check go through ask(), which leaves the
 * result in m_lastOutcome; applyPending() then compares the store's current revision with the
 * running one and bumps the generation when they differ. Coroutines here copy m_alive before they
 * wait and test it afterwards, since the object may be destroyed meanwhile. Until setUp() has
 * filled m_store, checks and health notes do nothing.
 */
#include "shell/app_content_source.h"

#include "shell/app_update_source.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "shell/build_settings.h"
#include "shell/content_ciphers.h"
#include "shell/quorl_content_source.h"
#include "shell/revision_content_reader.h"
#include "shell/revision_source.h"
#include "shell/revision_store.h"
#include "shell/safe_mode.h"

#include "common/app_logger.h"
#include "editor_core/content_bundle.h"
#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QDateTime>

#include <atomic>

namespace quorl {

namespace {

// Whether an engine of this process has noted the start of the content in use.
std::atomic<bool> g_processStartNoted{false};

// Ten minutes, handed to ask() as its timeout by the periodic check; the launch check passes none.
constexpr Duration kPeriodicCheckBudget = Duration::fromSeconds(600);

QString orDash(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("-");
}

} // namespace

QString ContentStatus::toText() const
{
    QString text = QStringLiteral("ContentStatus(project: ") + orDash(project) +
                   QStringLiteral(", revision: ") + revision.value_or(QStringLiteral("seed"));
    // status() sets the number together with the id, so a status without a revision reads "seed"
    // with no "(v...)" behind it.
    if (revisionNumber)
        text += QStringLiteral(" (v%1)").arg(*revisionNumber);
    text += QStringLiteral(", previous: ") + orDash(previous) + QStringLiteral(", rejected: ") +
            QString::number(rejected.size()) + QStringLiteral(", failedStarts: ") +
            QString::number(failedStarts) + QStringLiteral(", lastCheck: ") +
            (lastCheck ? outcomeName(*lastCheck) : QStringLiteral("-")) + u')';
    return text;
}

void AppContentSource::resetProcessHealthForTests()
{
    g_processStartNoted = false;
}

// m_options is declared before m_source, so the moved-in options are in place when m_source reads
// them. The poller's callback may exist this early because periodicCheck() returns while there is
// no configuration or store.
AppContentSource::AppContentSource(Options options)
    : m_options(std::move(options))
    , m_source(std::make_shared<QuorlContentSource>(m_options.projectRoot, m_options.assets))
    , m_generation(std::make_shared<ValueNotifier<std::int64_t>>(0))
    , m_poller([this] { periodicCheck(); })
{
    // Both defaults are filled in here so that later code can call the clock and dereference the
    // settings without testing them.
    if (!m_options.now)
        m_options.now = [] { return ContentTime::fromMillis(QDateTime::currentMSecsSinceEpoch()); };
    if (!m_options.buildSettings)
        m_options.buildSettings = std::make_shared<NoBuildSettings>();
}

// Waiting coroutines hold their own copies of this pointer, so they can still read the flag once
// the object is gone.
AppContentSource::~AppContentSource()
{
    *m_alive = false;
}

Task<> AppContentSource::attach()
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_options.assets)
        co_return;
    auto loading = m_options.assets->load(runtimeContentConfigKey(m_options.projectRoot));
    const Result<QByteArray> text = co_await std::move(loading);
    // The flag is tested before m_config is written, because that write would touch a destroyed
    // object. A file that cannot be read leaves m_config and m_store empty.
    if (!*alive || !text)
        co_return;
    m_config = RuntimeContentConfig::fromFileText(*text, *m_options.buildSettings);
    // An incomplete configuration stays in m_config, so status() still names its project, but
    // without a store no check runs.
    if (!m_config || !m_config->isComplete())
        co_return;
    auto settingUp = setUp();
    co_await std::move(settingUp);
}

// Expects a complete m_config, as attach() has checked. The order matters: store and readers
// first, then the two reasons for safe mode, then whether the current revision opens, then the
// start count, and the check last, so that nothing is downloaded before the installed revision has
// been judged.
Task<> AppContentSource::setUp()
{
    const std::shared_ptr<bool> alive = m_alive;
    const RuntimeContentConfig& config = *m_config;
    auto store = RevisionStore::open(config.projectId, m_options.supportDirectory, {m_options.now});
    auto keys = BuildKeyPair::fromPrivateKey(config.buildPrivateKey);
    // If the store, the keys or the transport factory is missing, m_store and m_storedReader stay
    // null, and periodicCheck(), applyPending() and noteHealthy() return without effect.
    if (!store || !keys || !m_options.transport) {
        m_source->setStoredReader(nullptr);
        m_source->setShippedReader(nullptr);
        co_return;
    }
    m_store = std::make_shared<RevisionStore>(std::move(*store));
    m_poller.follow({config.update.interval, std::nullopt});
    // The callbacks read the members when they are called. m_storedReader is still null at this
    // point, hence the test in the first one.
    m_updateSource = std::make_shared<AppUpdateSource>(
        m_store,
        [this] {
            return m_storedReader ? m_storedReader->openRevisionId() : std::optional<QString>();
        },
        [this] { return m_lastOutcome; }, [this] { return applyPending(); });
    // The markup's update element reads the source through the renderer's hooks.
    QuorlRegister::hooks().appUpdateSource = m_updateSource;
    m_transport = m_options.transport(config);
    // The two readers share keys, roots, clock and grace; they differ in where they read, the
    // store or the shipped assets.
    const RevisionContentReader::Options readerOptions{m_options.now, config.chainGraceSeconds};
    m_storedReader = std::make_shared<RevisionContentReader>(
        std::make_shared<StoredRevisionSource>(m_store), *keys, config.trustedRoots, readerOptions);
    m_shippedReader = std::make_shared<RevisionContentReader>(
        std::make_shared<BundledRevisionSource>(m_options.assets, m_options.projectRoot), *keys,
        config.trustedRoots, readerOptions);
    m_source->setTransport(m_transport);
    m_source->setStoredReader(m_storedReader);
    m_source->setShippedReader(m_shippedReader);
    // A weak pointer, so that the lookup kept by m_source does not prolong the reader's life; once
    // the reader is gone it finds no hash.
    m_source->setBlobLookup([reader = std::weak_ptr(m_storedReader)](const QString& path) {
        const auto open = reader.lock();
        return open ? open->blobHashOf(path) : std::nullopt;
    });

    if (const std::optional<QString> link = m_store->damage()) {
        // Nothing is written to a store with a planted link; its content is not trusted either.
        m_safeMode = true;
        m_storedReader->invalidate();
        m_updateSource->refresh();
        LogFacade::forObject(*this).warning(
            QString(u"safe mode: the content store has a link at "_qs + *link +
                    u"; the shipped content is in use"_qs));
        co_return;
    }
    // Returning from this branch skips the launch check, and m_safeMode stops the periodic ones,
    // so no content is fetched for the rest of this engine's life. The start is not noted either,
    // which makes noteHealthy() do nothing.
    if (SafeMode(m_options.environment, m_options.supportDirectory).claim()) {
        m_safeMode = true;
        (void)m_store->escapeToSeed();
        m_storedReader->invalidate();
        m_updateSource->refresh();
        LogFacade::forObject(*this).warning(u"safe mode: the shipped content is in use");
        co_return;
    }
    // The revision is opened before the start is counted, so one that this build cannot open is
    // discarded, not charged with a start. If discarding fails, the set-up ends without a start
    // note or a check.
    if (m_store->load().current) {
        auto opening = m_storedReader->current();
        const std::optional<RevisionManifestPayload> open = co_await std::move(opening);
        if (!*alive)
            co_return;
        if (!open) {
            if (!m_store->discardForeign())
                co_return;
            m_storedReader->invalidate();
        }
    }
    // Only the first engine of the process counts the start, so windows opening together never
    // count one start twice.
    bool expected = false;
    // Finding false and storing true is one step, so a single engine gets in. A second one finds
    // true, skips the block and keeps m_notedStart false.
    if (g_processStartNoted.compare_exchange_strong(expected, true)) {
        m_notedStart = true;
        if (!m_store->noteStart())
            co_return;
        const Result<bool> rolledBack = m_store->rollBackIfUnhealthy();
        if (!rolledBack)
            co_return;
        if (*rolledBack)
            m_storedReader->invalidate();
    }
    // Not awaited, so attach() and the gate behind it do not wait for the network.
    auto checking = launchCheck();
    (void)checking; // runs on by itself
    m_updateSource->refresh();
}

// Needs m_config and m_store. Gives nothing when the check fails or the object is gone, and
// m_lastOutcome then keeps its earlier value.
Task<std::optional<UpdateOutcome>> AppContentSource::ask(std::optional<Duration> timeout)
{
    const std::shared_ptr<bool> alive = m_alive;
    RevisionUpdater::Options options{m_options.now, m_config->chainGraceSeconds,
                                     m_store->root() + QStringLiteral("/check.lock")};
    auto updater = std::make_shared<RevisionUpdater>(
        m_store, m_transport, m_config->trustedRoots,
        std::make_shared<BundledRevisionSource>(m_options.assets, m_options.projectRoot), options);
    auto checking = updater->check(timeout);
    const Result<UpdateOutcome> outcome = co_await std::move(checking);
    if (!*alive || !outcome)
        co_return std::nullopt;
    // Outcome and time are both set before the one refresh(), which fetches the outcome through
    // its callback, so listeners hear of them in a single change.
    m_lastOutcome = *outcome;
    m_updateSource->setCheckedAt(m_options.now());
    m_updateSource->refresh();
    // The updater is passed as a parameter because parameters are copied into the coroutine's
    // frame, while a capture would die with the lambda at the end of this statement.
    if (!updater->lastSkipped().empty()) {
        // The updater lives as long as its fill.
        [](std::shared_ptr<RevisionUpdater> filling) -> Task<> {
            auto fill = filling->fillSkipped();
            co_await std::move(fill);
        }(updater);
    }
    co_return *outcome;
}

Task<> AppContentSource::launchCheck()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_launchCheckRunning = true;
    // The monotonic clock, so that setting the system time during a download does not distort the
    // apply window.
    const std::int64_t started = EngineContext::require().clock().monotonicMicros();
    auto asking = ask(std::nullopt);
    const std::optional<UpdateOutcome> outcome = co_await std::move(asking);
    if (!*alive)
        co_return;
    m_launchCheckRunning = false;
    const UpdateSettings& update = m_config->update;
    // An empty outcome differs from installed and ends here too. Under the manual policy the new
    // revision stays pending until applyPending() is called.
    if (outcome != UpdateOutcome::installed || update.policy == UpdatePolicy::manual)
        co_return;
    const std::int64_t elapsed = EngineContext::require().clock().monotonicMicros() - started;
    // With a window of 3 s, a check that took 2 s is applied at once, while one that took 5 s is
    // applied only under the immediate policy.
    if (elapsed <= update.applyWindow.microseconds || update.policy == UpdatePolicy::immediate) {
        auto applying = applyPending();
        co_await std::move(applying);
    }
}

void AppContentSource::periodicCheck()
{
    if (m_safeMode || !m_config || !m_store)
        return;
    [](AppContentSource* self, std::shared_ptr<bool> alive) -> Task<> {
        auto asking = self->ask(kPeriodicCheckBudget);
        const std::optional<UpdateOutcome> outcome = co_await std::move(asking);
        // The flag comes first in the condition, because self must not be followed once the source
        // is destroyed.
        if (*alive && outcome == UpdateOutcome::installed &&
            self->m_config->update.policy == UpdatePolicy::immediate)
            self->m_storedReader->invalidate();
    }(this, m_alive);
}

Task<> AppContentSource::applyPending()
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_storedReader)
        co_return;
    // What runs is the revision the stored reader has open, or else the shipped one.
    std::optional<QString> running = m_storedReader->openRevisionId();
    if (!running && m_shippedReader) {
        auto opening = m_shippedReader->current();
        const std::optional<RevisionManifestPayload> shipped = co_await std::move(opening);
        if (!*alive)
            co_return;
        if (shipped)
            running = shipped->revisionId;
    }
    const RevisionStoreState state = m_store->load();
    // With r1 running and r2 current the content is switched; with r2 running as well nothing is
    // rebuilt. A store without a current revision counts as a change.
    if (!state.current || state.current->revisionId != running) {
        // Invalidated before the reload and the bump, because both can make the interface read
        // content again and it should then meet the new revision.
        m_storedReader->invalidate();
        if (m_options.reloadAmbient)
            m_options.reloadAmbient();
        m_generation->setValue(m_generation->value() + 1);
    }
    if (m_updateSource)
        m_updateSource->refresh();
}

ContentStatus AppContentSource::status() const
{
    ContentStatus status;
    if (m_config)
        status.project = m_config->projectId;
    if (m_store) {
        // Loaded from the store at each call, so the report also shows changes made since the last
        // check.
        const RevisionStoreState state = m_store->load();
        if (state.current) {
            status.revision = state.current->revisionId;
            status.revisionNumber = state.current->revision;
        }
        if (state.previous)
            status.previous = state.previous->revisionId;
        status.rejected = state.rejected;
        status.failedStarts = state.startsWithoutSuccess;
    }
    status.lastCheck = m_lastOutcome;
    return status;
}

void AppContentSource::noteHealthy()
{
    if (m_store && m_notedStart)
        (void)m_store->noteHealthy();
}

void AppContentSource::suspend()
{
    m_poller.suspend();
}

void AppContentSource::resume()
{
    m_poller.resume();
}

std::function<Task<std::optional<QString>>(QString)> AppContentSource::viewLoader() const
{
    if (!m_storedReader)
        return {};
    // Captures the shared content source instead of this, so a loader that was handed out does not
    // depend on this object's life.
    return [source = m_source](QString view) { return source->loadView(std::move(view)); };
}

} // namespace quorl
