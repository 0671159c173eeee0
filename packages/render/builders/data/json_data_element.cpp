/*
 * Loads the text of a data file through a memo shared by the engine, decodes it for each element
 * and writes the result to the element's output variables. build() picks the path and the loader,
 * and the widget's state calls memoLoad(), which joins an existing load or starts loadInto(). When
 * the load settles, apply() decodes the text and either publishes value and count or goes to
 * fail(). A generation number ties each callback to the start() that registered it. The precache
 * warmer goes through the same memo, so a warmed file is not read again by an element of the
 * default scope.
 */
#include "render/builders/data/json_data_element.h"

#include "render/builders/element_outputs.h"
#include "render/host_interfaces.h"
#include "render/precache.h"
#include "render/quorl_params.h"
#include "render/runtime_scope.h"

#include "assets/asset_mime.h"
#include "assets/data_file.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"

#include <QHash>

namespace quorl {

namespace {

// One instance per engine, kept in an engine slot. Finished loads stay in the map beside running
// ones; "running" counts just the loadInto() calls that have not ended yet.
struct JsonDataMemo {
    QHash<QString, std::shared_ptr<QuorlJsonDataLoad>> loads;
    int running = 0;
};

JsonDataMemo& jsonDataMemo()
{
    return EngineContext::require().slot<JsonDataMemo>();
}

// The parameters are taken by value so that the coroutine owns the loader, the path and the load
// while it is suspended. The load therefore survives a clearMemo() in the meantime.
Task<> loadInto(std::shared_ptr<QuorlDataLoaderInterface> loader, QString path,
                std::shared_ptr<QuorlJsonDataLoad> load)
{
    ++jsonDataMemo().running;
    std::optional<QString> text;
    try {
        auto reading = loader->loadString(path);
        text = co_await std::move(reading);
    } catch (...) {
        // A loader that throws answers like one that found nothing.
        text.reset();
    }
    // The catch above swallows every exception, so this line is reached on success and failure
    // alike and the count stays balanced. It comes before settle() so that whatever settle() runs
    // no longer sees this load as pending.
    --jsonDataMemo().running;
    load->settle(std::move(text));
}

QString quotedPath(const QString& path)
{
    return u'"' + path + u'"';
}

class JsonDataState final : public tk::State<QuorlJsonDataWidget> {
public:
    void initState() override { start(); }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlJsonDataWidget&>(oldView).props();
        const auto& now = view().props();
        // Other changes need no new load: build() reads the slots from the current props, so new
        // children show up without a restart.
        if (old.path == now.path && old.data == now.data && old.count == now.count &&
            old.loaded == now.loaded)
            return;
        start();
        // start() wrote these silently during a build: their readers hear of it after the frame.
        postFrame([this] {
            for (const auto& output : {view().props().count, view().props().loaded}) {
                if (output)
                    output->notifyListeners();
            }
        });
    }

    // Raising the generation makes the callback of a load still under way stale.
    void dispose() override { ++m_generation; }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return buildLifecycleSlot(view().props().slots, m_async);
    }

private:
    // Runs from initState() and didUpdateView(), where a build is in progress, so the state is set
    // without setState() and the outputs are written silently. "data" is not reset here and keeps
    // its previous value until the new one is decoded.
    void start()
    {
        const auto& props = view().props();
        const std::uint64_t generation = ++m_generation;
        m_async = QuorlAsyncState::loading;
        quorlWriteSilently(props.count, Value(0));
        quorlWriteSilently(props.loaded, Value(false));
        quorlWriteSilently(props.error, Value());
        std::shared_ptr<QuorlJsonDataLoad> load =
            QuorlJsonDataBuilder::memoLoad(props.loader, props.path, props.scopeId);
        // If the path changes from a to b while a is loading, a's callback carries generation 1
        // and b's carries 2. When a settles late, 1 no longer equals m_generation and its text is
        // ignored.
        load->whenSettled([this, alive = anchor(), generation, load] {
            if (alive.mounted() && m_generation == generation)
                apply(load->result());
        });
    }

    void apply(const std::optional<QString>& text)
    {
        const auto& props = view().props();
        if (!text) {
            fail(u"JsonData: failed to load "_qs + quotedPath(props.path));
            return;
        }
        const Result<Value> decoded = decodeQuorlData(props.path, *text);
        if (!decoded) {
            if (quorlAssetExtension(props.path) == u".jsonl")
                fail(u"JsonData: "_qs + quotedPath(props.path) + u" is not valid JSON Lines — "_qs +
                     decoded.error().message);
            else
                fail(u"JsonData: "_qs + quotedPath(props.path) + u" is not valid JSON"_qs);
            return;
        }
        const Value& value = *decoded;
        // A list of three values gives 3 and an object with two keys gives 2. A single text,
        // number or null gives 0.
        std::int64_t count = 0;
        if (value.isList())
            count = std::int64_t(value.toList()->size());
        else if (value.isMap())
            count = std::int64_t(value.toMap()->size());
        quorlWriteFrameSafe(props.data, value, anchor());
        quorlWriteFrameSafe(props.count, Value(count), anchor());
        quorlWriteFrameSafe(props.error, Value(), anchor());
        // "loaded" is written last, after the value, the count and the cleared error it stands
        // for.
        quorlWriteFrameSafe(props.loaded, Value(true), anchor());
        switchTo(QuorlAsyncState::ready);
    }

    // A failure keeps the previous data; the count stays 0.
    void fail(const QString& message)
    {
        const auto& props = view().props();
        quorlWriteFrameSafe(props.error, Value(message), anchor());
        // "loaded" turns true after a failure as well: it says that the load has ended, and
        // "error" tells how.
        quorlWriteFrameSafe(props.loaded, Value(true), anchor());
        switchTo(QuorlAsyncState::error);
    }

    // Rebuilds only when the visible child has to change. While the state is not mounted the field
    // is set directly, because setState() needs a mounted view.
    void switchTo(QuorlAsyncState state)
    {
        if (m_async == state)
            return;
        if (!mounted()) {
            m_async = state;
            return;
        }
        setState([&] { m_async = state; });
    }

    std::uint64_t m_generation = 0;
    QuorlAsyncState m_async = QuorlAsyncState::loading;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlJsonDataWidget::createState() const
{
    return std::make_unique<JsonDataState>();
}

std::shared_ptr<QuorlJsonDataLoad>
QuorlJsonDataBuilder::memoLoad(const std::shared_ptr<QuorlDataLoaderInterface>& loader,
                               const QString& path, const QString& scopeId)
{
    JsonDataMemo& memo = jsonDataMemo();
    const QString key = quorlScopedKey(scopeId, path);
    // The loader is not part of the key, so the first request for a path in a scope decides which
    // loader reads it. A load that ended with no text is found here too and is not retried until
    // clearMemo().
    if (auto found = memo.loads.constFind(key); found != memo.loads.constEnd())
        return *found;
    auto load = std::make_shared<QuorlJsonDataLoad>();
    // Inserted before the reading starts, so that a request for the same key made during the
    // reading joins this load.
    memo.loads.insert(key, load);
    if (loader)
        loadInto(loader, path, load);
    else
        load->settle(std::nullopt);
    return load;
}

int QuorlJsonDataBuilder::pendingLoads()
{
    return jsonDataMemo().running;
}

void QuorlJsonDataBuilder::clearMemo()
{
    // The running count is left alone, because loads still under way will each lower it when they
    // end.
    jsonDataMemo().loads.clear();
}

void QuorlJsonDataBuilder::installWarmer(std::shared_ptr<QuorlDataLoaderInterface> loader)
{
    if (!loader)
        return;
    // The registered warmer holds the loader weakly and so does not keep it alive; once the loader
    // is gone, warming does nothing. During a warm-up the local shared pointer keeps it alive.
    quorlPrecacheWarmers().json = [weak = std::weak_ptr(loader)](QString path) -> Task<> {
        std::shared_ptr<QuorlDataLoaderInterface> loader = weak.lock();
        if (!loader)
            co_return;
        QuorlSharedLoadAwaiter<std::optional<QString>> waiting{memoLoad(loader, path, {})};
        co_await waiting;
    };
}

tk::ViewPtr QuorlJsonDataBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    QuorlLifecycleSlots slots = QuorlLifecycleSlots::fromChildren(children);
    std::optional<QString> path = params->get<QString>(Value(QStringLiteral("src")));
    if (!path)
        path = params->get<QString>(Value(QStringLiteral("file")));
    if (!path)
        return buildLifecycleSlot(slots, QuorlAsyncState::ready);

    // A scope with its own data loader takes precedence over the builder's. The scope id also goes
    // into the memo key, so the same path in two scopes is loaded separately.
    std::shared_ptr<QuorlDataLoaderInterface> loader = m_loader;
    if (std::shared_ptr<QuorlRuntimeScope> scope = quorlScopeOf(params->scopeId());
        scope && scope->dataLoader)
        loader = scope->dataLoader;
    return tk::make<QuorlJsonDataWidget>(
        {.key = params->getWidgetKey(),
         .path = *path,
         .data = quorlRequiredOutputVariable(*params, QStringLiteral("data")),
         .count = quorlRequiredOutputVariable(*params, QStringLiteral("count")),
         .loaded = quorlRequiredOutputVariable(*params, QStringLiteral("loaded")),
         .error = quorlRequiredOutputVariable(*params, QStringLiteral("error")),
         .loader = std::move(loader),
         .scopeId = params->scopeId(),
         .slots = std::move(slots)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlJsonDataWidget)
