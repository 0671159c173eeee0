/*
 * Fetches JSON from an address and publishes the answer, its status and the loading state as
 * outputs, while the matching lifecycle slot is shown. The builder's static functions run the
 * requests and let callers with the same key share one; the element's state decides when to ask
 * and which answer counts. Each fetch gets a generation number, and only the newest may publish
 * its answer. A stored answer can fill the data while the network call runs. Request failures
 * travel as results with an error text, so the state handles them in the same callback as a
 * success.
 */
#include "render/builders/data/http_data_element.h"

#include "render/build_phase.h"
#include "render/builders/element_outputs.h"
#include "render/data/http_response_cache.h"
#include "render/data/scoped_http_headers.h"
#include "render/host_interfaces.h"
#include "render/precache.h"
#include "render/quorl_params.h"

#include "base/json.h"
#include "common/debouncer.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"

#include "toolkit/widgets/build_context.h"

#include <QHash>
#include <QUrl>

#include <exception>

namespace quorl {

namespace {

struct HttpDataInflight {
    // Calls that can still be joined, by cache key. An entry is dropped when its call settles.
    QHash<QString, std::shared_ptr<QuorlHttpFetch>> calls;
    // Calls under way, shared or not.
    int running = 0;
};

// The record belongs to the current engine context. Callers look it up again after a wait instead
// of keeping the reference.
HttpDataInflight& httpDataInflight()
{
    return EngineContext::require().slot<HttpDataInflight>();
}

bool isWebAddress(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// An empty status means that the request ended without an HTTP answer; it is published as null.
QuorlHttpFetchResult failure(QString message, std::optional<int> status, Value errorData = {})
{
    return QuorlHttpFetchResult{.data = {},
                                .error = std::move(message),
                                .errorData = std::move(errorData),
                                .status = status};
}

// Runs one request and returns refusals, client errors, bad statuses and invalid JSON as failures.
// The parameters are taken by value because the coroutine needs them after its caller has
// returned.
Task<QuorlHttpFetchResult> sendRequest(std::shared_ptr<QuorlHttpClientInterface> client,
                                       std::shared_ptr<QuorlCacheInterface> cache,
                                       QuorlHttpFetchRequest request, QString cacheKey)
{
    if (!client)
        co_return failure(u"HttpData: no HTTP client is available"_qs, std::nullopt);
    // A document asks for the address; only the web's own schemes leave the application.
    if (!isWebAddress(request.url))
        co_return failure(u"HttpData: only http and https addresses can be requested"_qs,
                          std::nullopt);
    QuorlHttpRequestOptions options;
    options.headers = QuorlScopedHttpHeaders::current().headersFor(request.scopeId);
    // A GET is sent without a body even when the request has one; other methods get an empty text
    // when none is given.
    if (request.method != u"GET")
        options.body = request.body.value_or(QString());
    QuorlHttpResponse response;
    try {
        auto sending = client->send(request.method, request.url, std::move(options));
        response = co_await std::move(sending);
    } catch (const std::exception& thrown) {
        co_return failure(u"HttpData: "_qs + QString::fromUtf8(thrown.what()), std::nullopt);
    }
    const int status = response.statusCode;
    if (status < 200 || status > 299) {
        // The body of an error answer is passed on as data if it is JSON. If it is not, the error
        // data is null and the status still tells what happened.
        Result<Value> body = decodeJson(response.body);
        co_return failure(u"HttpData: HTTP "_qs + QString::number(status), status,
                          body ? *body : Value());
    }
    Result<Value> decoded = decodeJson(response.body);
    if (!decoded)
        co_return failure(u"HttpData: response is not valid JSON"_qs, status);
    // Reached only with a 2xx status and valid JSON, so error answers are not stored. The envelope
    // takes the raw body together with the address and the current time, by which emitCached()
    // later judges it.
    if (request.cache && cache) {
        const std::int64_t now = EngineContext::require().clock().wallClockMillis();
        auto storing = cache->set(cacheKey, quorlHttpCacheEnvelope(request.url, response.body, now));
        co_await std::move(storing);
    }
    co_return QuorlHttpFetchResult{.data = std::move(*decoded), .status = status};
}

// Connects a running request to the object its callers wait on: awaits the result, turns an
// exception into a failure and settles the fetch with it.
Task<> settleWith(Task<QuorlHttpFetchResult> running, std::shared_ptr<QuorlHttpFetch> fetch)
{
    ++httpDataInflight().running;
    QuorlHttpFetchResult result;
    try {
        result = co_await std::move(running);
    } catch (const std::exception& thrown) {
        result = failure(u"HttpData: "_qs + QString::fromUtf8(thrown.what()), std::nullopt);
    }
    // Lowered before settling, so that a callback which asks pendingCalls() no longer finds this
    // call counted.
    --httpDataInflight().running;
    fetch->settle(std::move(result));
}

class HttpDataState final : public tk::State<QuorlHttpDataWidget> {
public:
    void initState() override
    {
        const auto& props = view().props();
        // The first values are written without notifying. "data" and "status" are left alone, and
        // emitCached() relies on that for "data": it fills it only while it is null.
        quorlWriteSilently(props.loaded, Value(false));
        quorlWriteSilently(props.error, Value());
        quorlWriteSilently(props.errorData, Value());
        quorlWriteSilently(props.pending, Value(pendingNow()));
        publishRefresh();
        // Only this first fetch may join a call already under way; later ones send their own
        // request.
        if (props.immediate)
            fetchNow(true);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlHttpDataWidget&>(oldView).props();
        const auto& now = view().props();
        if (old.data != now.data || old.refresh != now.refresh) {
            publishRefresh();
            // A new output variable holds none of the earlier answer, so the data is fetched
            // again, unless the element is not immediate and has never fetched.
            if (now.immediate || m_started) {
                markLoadingPostFrame();
                fetchNow(false);
            }
            return;
        }
        // Only the address is watched. A changed method or body waits for the next fetch, which
        // reads it then.
        if (now.watch && old.url != now.url) {
            // Makes "pending" true during the debounce already, before any call runs; fetchNow()
            // clears it as it raises m_inFlight, so there is no gap between the two.
            m_stale = true;
            markLoadingPostFrame();
            debouncer().run([this, alive = anchor()] {
                if (alive.mounted())
                    fetchNow(false);
            });
        }
    }

    void dispose() override
    {
        // Makes every fetch still under way an overtaken one.
        ++m_generation;
        if (m_debouncer)
            m_debouncer->cancel();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return buildLifecycleSlot(view().props().slots, m_async);
    }

private:
    bool pendingNow() const { return m_inFlight >= 1 || m_stale; }

    // Created with the debounce of the moment; a later change of it does not reach it.
    Debouncer& debouncer()
    {
        if (!m_debouncer) {
            m_debouncer.emplace(
                Duration::fromMilliseconds(std::max(0, view().props().debounceMs)));
        }
        return *m_debouncer;
    }

    void notify(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value)
    {
        quorlWriteFrameSafe(output, value, anchor());
    }

    void publishRefresh()
    {
        // The action can be called after the element is gone, so the anchor is checked before the
        // state is used.
        quorlPublishAction(view().props().refresh, [this, alive = anchor()]() -> Result<Value> {
            if (alive.mounted()) {
                notify(view().props().loaded, Value(false));
                fetchNow(false);
            }
            return Value();
        });
    }

    void markLoadingPostFrame()
    {
        // The values are worked out when the callback runs and not when it is queued, so "pending"
        // reflects the calls of that moment.
        postFrame([this] {
            if (!mounted())
                return;
            notify(view().props().loaded, Value(false));
            notify(view().props().pending, Value(pendingNow()));
        });
    }

    // Starts one fetch and makes it the one that counts. The flags and the counter are set before
    // anything is published or sent, since pendingNow() and the callbacks below read them.
    void fetchNow(bool initial)
    {
        const auto& props = view().props();
        m_started = true;
        const std::uint64_t generation = ++m_generation;
        m_stale = false;
        ++m_inFlight;
        notify(props.pending, Value(pendingNow()));
        toState(QuorlAsyncState::loading);

        // The reader gives the body as it is now, for example after the user has typed; the body
        // taken at build time is only the fallback.
        std::optional<QString> body = props.bodyReader ? props.bodyReader() : std::nullopt;
        if (!body)
            body = props.body;
        QuorlHttpFetchRequest request{.method = props.method,
                                      .url = props.url,
                                      .body = body,
                                      .cache = props.cache,
                                      .scopeId = props.scopeId};
        // Built from the same body that is sent, so requests with different bodies are not taken
        // for one another in the cache or among the shared calls.
        const QString key = quorlHttpCacheKey(props.method, props.url, body, props.scopeId);
        if (props.cache && props.cacheHost)
            emitCached(props.cacheHost, key, props.url, anchor(), this, generation);
        std::shared_ptr<QuorlHttpFetch> fetch =
            initial ? QuorlHttpDataBuilder::shared(props.client, props.cacheHost, request, key)
                    : QuorlHttpDataBuilder::fetch(props.client, props.cacheHost, request, key);
        // Suppose calls 1 and 2 overlap and 2 ends first: m_inFlight falls from 2 to 1, and its
        // answer is published with "pending" still true. When 1 ends the counter reaches 0, its
        // generation no longer matches, and only "pending" is published, now false.
        fetch->whenSettled([this, alive = anchor(), generation, fetch] {
            if (!alive.mounted())
                return;
            --m_inFlight;
            if (generation == m_generation)
                publish(fetch->result());
            else
                // A call overtaken by a newer one publishes nothing of its answer, but the newer
                // one may have ended first: "pending" must not stay true once no call runs.
                notify(view().props().pending, Value(pendingNow()));
        });
    }

    void publish(const QuorlHttpFetchResult& result)
    {
        const auto& props = view().props();
        notify(props.pending, Value(pendingNow()));
        const Value status = result.status ? Value(std::int64_t(*result.status)) : Value();
        if (!result.error) {
            notify(props.data, result.data);
            notify(props.error, Value());
            notify(props.errorData, Value());
            notify(props.status, status);
            // Written after the data, error and status. It is true after a failure as well: it
            // says that the fetch has ended, not that it succeeded.
            notify(props.loaded, Value(true));
            toState(QuorlAsyncState::ready);
            return;
        }
        // A failure keeps the data the element had.
        notify(props.error, Value(*result.error));
        notify(props.errorData, result.errorData);
        notify(props.status, status);
        notify(props.loaded, Value(true));
        toState(QuorlAsyncState::error);
    }

    // Fills an empty "data" from a fresh stored answer while the network call runs.
    static Task<> emitCached(std::shared_ptr<QuorlCacheInterface> cache, QString key, QString url,
                             tk::StateAnchor alive, HttpDataState* self, std::uint64_t generation)
    {
        std::optional<QString> stored;
        try {
            auto reading = cache->get(key);
            stored = co_await std::move(reading);
        } catch (...) {
            // A cache that cannot be read counts as one without an answer; the network call goes
            // on regardless.
            co_return;
        }
        // The read may end after the element is gone or after a newer fetch has begun, perhaps for
        // another address; its answer is then dropped.
        if (!stored || !alive.mounted() || self->m_generation != generation)
            co_return;
        const auto& props = self->view().props();
        // Data already shown, from the network or from an earlier fetch, is not replaced by a
        // stored answer.
        if (props.data && !props.data->value().isNull())
            co_return;
        const std::int64_t now = EngineContext::require().clock().wallClockMillis();
        // A stored body that is not JSON is no answer.
        std::optional<Value> data = quorlCachedDataOf(*stored, now, url);
        if (!data)
            co_return;
        self->notify(props.data, *data);
        self->toState(QuorlAsyncState::ready);
    }

    void toState(QuorlAsyncState state)
    {
        // The state starts as loading, so the first fetch ends here and asks for no rebuild.
        if (m_async == state)
            return;
        m_async = state;
        if (!mounted())
            return;
        // A rebuild cannot be requested while views are being built, so it is put off until after
        // the frame; m_async is already set and the later build reads it.
        if (viewsAreBeingBuilt(context().binding())) {
            postFrame([this] {
                if (mounted())
                    setState([] {});
            });
            return;
        }
        setState([] {});
    }

    std::optional<Debouncer> m_debouncer;
    // Number of the newest fetch; an answer or a cache read carrying a lower one is out of date.
    std::uint64_t m_generation = 0;
    QuorlAsyncState m_async = QuorlAsyncState::loading;
    bool m_started = false;
    // Counts overtaken calls too, until each has settled.
    int m_inFlight = 0;
    bool m_stale = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlHttpDataWidget::createState() const
{
    return std::make_unique<HttpDataState>();
}

// Sends a request of its own in every case and returns at once; the caller learns the result
// through whenSettled().
std::shared_ptr<QuorlHttpFetch>
QuorlHttpDataBuilder::fetch(std::shared_ptr<QuorlHttpClientInterface> client,
                            std::shared_ptr<QuorlCacheInterface> cache,
                            QuorlHttpFetchRequest request, QString cacheKey)
{
    auto result = std::make_shared<QuorlHttpFetch>();
    settleWith(sendRequest(std::move(client), std::move(cache), std::move(request),
                           std::move(cacheKey)),
               result);
    return result;
}

std::shared_ptr<QuorlHttpFetch>
QuorlHttpDataBuilder::shared(const std::shared_ptr<QuorlHttpClientInterface>& client,
                             const std::shared_ptr<QuorlCacheInterface>& cache,
                             const QuorlHttpFetchRequest& request, const QString& cacheKey)
{
    HttpDataInflight& inflight = httpDataInflight();
    if (auto found = inflight.calls.constFind(cacheKey); found != inflight.calls.constEnd())
        return *found;
    std::shared_ptr<QuorlHttpFetch> started = fetch(client, cache, request, cacheKey);
    // Inserted before the callback is registered, so that the callback finds the entry however
    // soon it runs.
    inflight.calls.insert(cacheKey, started);
    // Holds the call weakly, so that the callback does not keep alive the object that stores it.
    // The comparison matters after clearHttpMemo(): a newer call may then stand under the same
    // key, and it must stay.
    started->whenSettled([cacheKey, weak = std::weak_ptr(started)] {
        HttpDataInflight& calls = httpDataInflight();
        if (auto found = calls.calls.find(cacheKey);
            found != calls.calls.end() && *found == weak.lock())
            calls.calls.erase(found);
    });
    return started;
}

Task<> QuorlHttpDataBuilder::warm(std::shared_ptr<QuorlHttpClientInterface> client,
                                  std::shared_ptr<QuorlCacheInterface> cache,
                                  QuorlHttpFetchRequest request)
{
    // Warming belongs to no document scope, so both the key and the headers are those of the empty
    // scope.
    request.scopeId.clear();
    const QString key = quorlHttpCacheKey(request.method, request.url, request.body, {});
    QuorlSharedLoadAwaiter<QuorlHttpFetchResult> waiting{shared(client, cache, request, key)};
    co_await waiting;
}

int QuorlHttpDataBuilder::pendingCalls()
{
    return httpDataInflight().running;
}

// Forgets which calls can be joined but stops none of them: they still settle for their waiters,
// and pendingCalls() goes on counting them.
void QuorlHttpDataBuilder::clearHttpMemo()
{
    httpDataInflight().calls.clear();
}

void QuorlHttpDataBuilder::installWarmer(std::shared_ptr<QuorlHttpClientInterface> client,
                                         std::shared_ptr<QuorlCacheInterface> cache)
{
    if (!client)
        return;
    // The warmer holds the client and the cache weakly, so it does not prolong their life. If the
    // client is gone, lock() gives null and sendRequest() returns a failure.
    quorlPrecacheWarmers().http = [client = std::weak_ptr(client),
                                   cache = std::weak_ptr(cache)](PrecacheHttpRequest request) {
        return warm(client.lock(), cache.lock(),
                    QuorlHttpFetchRequest{.method = request.method,
                                          .url = request.url,
                                          .body = request.body.isEmpty()
                                                      ? std::nullopt
                                                      : std::optional<QString>(request.body),
                                          .cache = request.cache});
    };
}

tk::ViewPtr QuorlHttpDataBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    QuorlLifecycleSlots slots = QuorlLifecycleSlots::fromChildren(children);
    const std::optional<QString> url = params->get<QString>(Value(QStringLiteral("url")));
    // Without an address there is nothing to fetch: the ready slot is shown directly, and no
    // output is written.
    if (!url)
        return buildLifecycleSlot(slots, QuorlAsyncState::ready);
    const Value bodyKey(QStringLiteral("body"));
    // Keeps the parameters so that fetchNow() can read the body again at each fetch; it is also
    // called once below for the fallback.
    auto readBody = [params, bodyKey] { return params->get<QString>(bodyKey); };
    // The debounce is held between 0 and 86,400,000 ms, one day, before the cast, so the value
    // fits an int.
    return tk::make<QuorlHttpDataWidget>(
        {.key = params->getWidgetKey(),
         .url = *url,
         .method = params->getValue<QString>(Value(QStringLiteral("method")), u"GET"_qs).toUpper(),
         .body = readBody(),
         .bodyReader = readBody,
         .immediate = params->getValue<bool>(Value(QStringLiteral("immediate")), true),
         .watch = params->getValue<bool>(Value(QStringLiteral("watch")), true),
         .cache = params->getValue<bool>(Value(QStringLiteral("cache")), false),
         .debounceMs = int(std::clamp<std::int64_t>(
             params->getValue<std::int64_t>(Value(QStringLiteral("debounceMs")), 300), 0,
             24LL * 60 * 60 * 1000)),
         .data = quorlRequiredOutputVariable(*params, QStringLiteral("data")),
         .loaded = quorlRequiredOutputVariable(*params, QStringLiteral("loaded")),
         .error = quorlRequiredOutputVariable(*params, QStringLiteral("error")),
         .errorData = quorlRequiredOutputVariable(*params, QStringLiteral("errorData")),
         .status = quorlRequiredOutputVariable(*params, QStringLiteral("status")),
         .pending = quorlRequiredOutputVariable(*params, QStringLiteral("pending")),
         .refresh = quorlRequiredOutputVariable(*params, QStringLiteral("refresh")),
         .client = m_client,
         .cacheHost = m_cache,
         .scopeId = params->scopeId(),
         .slots = std::move(slots)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlHttpDataWidget)
