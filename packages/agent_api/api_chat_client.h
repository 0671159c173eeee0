#pragma once

// Sends one chat-completions request and turns the streamed answer into ApiStreamEvents: request
// building and headers, the bearer token with one refresh after a 401, up to three retries of 429
// and 5xx (400, 800, 1600 ms or the server's Retry-After up to 30 s, on the engine's clock), SSE
// parsing through a stateful UTF-8 decoder, and the proxy's cancel endpoint.
//
// Two time-outs guard a stalled service, which would otherwise hold the chat's queue for good: no
// response head within `headTimeout`, or no byte within `idleTimeout` inside an answer. Either
// ends the attempt as an `upstream` error and is not retried. A 200 body that ends before "[DONE]"
// without a finish reason is an `upstream` error too (a cut connection is not an answer).
//
// A client may be built per request. Engine thread only; the network access manager is the
// engine's. Tokens never reach a log or an error text.

#include "agent_api/api_config.h"
#include "agent_api/api_stream_events.h"
#include "agent_api/api_wire.h"

#include "async/cancel_token.h"
#include "async/task.h"
#include "base/result.h"

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorl {

// The bearer token of the platform account; handed the token that just failed, it should return a
// fresh one. None when the person is not signed in.
using ApiTokenProvider =
    std::function<Task<std::optional<QString>>(std::optional<QString> staleToken)>;
using ApiEventSink = std::function<void(const ApiStreamEvent&)>;
using ApiStreamResult = tl::expected<void, ApiStreamFailure>;

// What the proxy's cancel endpoint answered; status 0 when no request could be made.
struct ApiCancelOutcome {
    std::int64_t cancelled = 0;
    int status = 0;
    std::optional<QString> message;

    [[nodiscard]] QString toText() const;
};

class ApiChatClient {
public:
    struct Options {
        // Proxy mode only; without it the config's token is the bearer token.
        ApiTokenProvider tokenProvider;
        std::optional<QString> sessionId;
        ProjectIdentity project;
        Duration headTimeout = Duration::fromSeconds(30);
        Duration idleTimeout = Duration::fromSeconds(120);
        // An error body is kept up to this size; the rest is not read.
        qint64 maxErrorBodyBytes = qint64(1) << 20;
        qsizetype maxLineBytes = qsizetype(8) << 20;
        // Warnings (a refused cancel host); never carries a token.
        std::function<void(const QString&)> warn;
        // The engine's manager when not given.
        std::shared_ptr<QNetworkAccessManager> network;
    };

    ApiChatClient(ApiConfig config, Options options);
    ~ApiChatClient();

    // Streams one answer; `sink` hears every event in order, synchronously as it is decoded. Ends
    // quietly after "[DONE]", at the end of a finished body, or when `cancel` fires; with an
    // ApiStreamFailure otherwise.
    [[nodiscard]] Task<ApiStreamResult> stream(ValueList messages, bool reasoning, ValueList tools,
                                               ApiEventSink sink, CancelToken cancel = {});

    // Asks the proxy to stop a running request; never fails.
    [[nodiscard]] Task<ApiCancelOutcome> cancelRequest(QString token,
                                                       std::optional<QString> proxyHost,
                                                       QString requestId,
                                                       std::optional<QString> sessionId);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
