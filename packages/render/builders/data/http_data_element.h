#pragma once

// "HttpData": requests one JSON document over the HTTP client host and publishes the decoded
// value and the request's progress ("data", "loaded", "error", "errorData", "status",
// "pending", and a "refresh" action), showing its "loading", "error" or "ready" child.
//
//   HttpData url:{'https://api.example.org/items?q=' + query} data:@items error:@failure
//     CircularProgressIndicator id:'loading'
//     Text {failure} id:'error'
//     Column id:'ready'
//       ...
//
// Equal requests that start together at mount share one network call; a "refresh" or a watched
// address change makes its own. With "cache" on, a successful answer is kept for 24 hours in the
// HTTP cache host and shown at once the next time the same request loads, while the network call
// still runs. Only the newest call of an element publishes (generation counter). Requests go only
// to http and https addresses and carry the headers their document's scope set (HttpHeaders).
// Every failure becomes the "error" output, never an exception.
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/builders/lifecycle_slots.h"
#include "render/data/shared_load.h"

#include "base/value.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class QuorlCacheInterface;
class QuorlHttpClientInterface;
class QuorlSubscribeVariable;

// What one request gave: the decoded document, or an error with the decoded error body.
struct QuorlHttpFetchResult {
    Value data{};
    std::optional<QString> error{};
    Value errorData{};
    std::optional<int> status{};
};

using QuorlHttpFetch = QuorlSharedLoad<QuorlHttpFetchResult>;

// One request as the element sends it.
struct QuorlHttpFetchRequest {
    QString method;
    QString url;
    std::optional<QString> body{};
    bool cache = false;
    QString scopeId{};
};

class QuorlHttpDataBuilder final : public QuorlMultiWidgetBuilder,
                                   public QuorlNonVisualMixin,
                                   public QuorlVariantContainerMixin {
public:
    QuorlHttpDataBuilder(std::shared_ptr<QuorlHttpClientInterface> client,
                         std::shared_ptr<QuorlCacheInterface> cache)
        : m_client(std::move(client))
        , m_cache(std::move(cache))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    // Sends the request (no sharing), stores a successful answer in the cache when asked.
    [[nodiscard]] static std::shared_ptr<QuorlHttpFetch>
    fetch(std::shared_ptr<QuorlHttpClientInterface> client,
          std::shared_ptr<QuorlCacheInterface> cache, QuorlHttpFetchRequest request,
          QString cacheKey);
    // The call already running under the key, else a new one (kept under the key until it ends).
    [[nodiscard]] static std::shared_ptr<QuorlHttpFetch>
    shared(const std::shared_ptr<QuorlHttpClientInterface>& client,
           const std::shared_ptr<QuorlCacheInterface>& cache, const QuorlHttpFetchRequest& request,
           const QString& cacheKey);
    // The precache warm-up of a request of the default scope: joins or starts its shared call and
    // waits for it; failures are swallowed.
    [[nodiscard]] static Task<> warm(std::shared_ptr<QuorlHttpClientInterface> client,
                                     std::shared_ptr<QuorlCacheInterface> cache,
                                     QuorlHttpFetchRequest request);
    // How many calls of this engine are under way.
    [[nodiscard]] static int pendingCalls();
    // Forgets the calls under way (they still finish for those who wait).
    static void clearHttpMemo();
    // Registers the precache warm-up of HTTP data requests with the hosts.
    static void installWarmer(std::shared_ptr<QuorlHttpClientInterface> client,
                              std::shared_ptr<QuorlCacheInterface> cache);

private:
    std::shared_ptr<QuorlHttpClientInterface> m_client;
    std::shared_ptr<QuorlCacheInterface> m_cache;
};

class QuorlHttpDataWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString url;
        QString method;
        std::optional<QString> body{};
        // Reads "body" again at each fetch.
        std::function<std::optional<QString>()> bodyReader{};
        bool immediate = true;
        bool watch = true;
        bool cache = false;
        int debounceMs = 300;
        std::shared_ptr<QuorlSubscribeVariable> data{};
        std::shared_ptr<QuorlSubscribeVariable> loaded{};
        std::shared_ptr<QuorlSubscribeVariable> error{};
        std::shared_ptr<QuorlSubscribeVariable> errorData{};
        std::shared_ptr<QuorlSubscribeVariable> status{};
        std::shared_ptr<QuorlSubscribeVariable> pending{};
        std::shared_ptr<QuorlSubscribeVariable> refresh{};
        std::shared_ptr<QuorlHttpClientInterface> client{};
        std::shared_ptr<QuorlCacheInterface> cacheHost{};
        QString scopeId;
        QuorlLifecycleSlots slots{};
    };
    TK_VIEW_CLASS(QuorlHttpDataWidget)
    TK_VIEW_FACTORY(QuorlHttpDataWidget)
    explicit QuorlHttpDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
