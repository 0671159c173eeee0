#pragma once

// What one streamed chat-completions answer becomes: typed events in arrival order, and the
// failures that end a stream. Values; any thread.

#include "base/value.h"

#include <QString>

#include <optional>
#include <variant>

namespace quorl {

// Token counts of one request; 0 where the wire gave none.
struct ApiUsage {
    std::int64_t promptTokens = 0;
    std::int64_t promptCacheHitTokens = 0;
    std::int64_t promptCacheMissTokens = 0;
    std::int64_t completionTokens = 0;
    std::int64_t reasoningTokens = 0;

    [[nodiscard]] static ApiUsage fromWire(const Value& usage);
    [[nodiscard]] double cacheHitRate() const
    {
        return promptTokens == 0 ? 0.0 : double(promptCacheHitTokens) / double(promptTokens);
    }
    friend bool operator==(const ApiUsage&, const ApiUsage&) = default;
};

struct ContentDelta {
    QString text;
};
struct ReasoningDelta {
    QString text;
};
// The raw tool-call fragments of one delta.
struct ToolCallDelta {
    Value fragments;
};
struct FinishEvent {
    QString reason;
};
struct UsageEvent {
    ApiUsage usage;
};
// The proxy's report of what the request cost.
struct CreditsEvent {
    double spent = 0;
    double balance = 0;
};
// The proxy's handle of the running request, for its cancel endpoint.
struct ProxyHandleEvent {
    QString requestId;
    std::optional<QString> proxyHost;
};

using ApiStreamEvent = std::variant<ContentDelta, ReasoningDelta, ToolCallDelta, FinishEvent,
                                    UsageEvent, CreditsEvent, ProxyHandleEvent>;

enum class ApiErrorKind {
    unauthorized,
    outOfBalance,
    rateLimited,
    upstream,
    billingUnavailable,
    other
};

[[nodiscard]] QString apiErrorKindName(ApiErrorKind kind);

// The request was answered with an error status, or the answer broke off (status 0: no head in
// time, a stalled or cut stream, bytes that are not UTF-8, an over-long line).
struct ApiError {
    int status = 0;
    // The response body as text (at most the first MiB), or what went wrong with the stream.
    QString body;
    ApiErrorKind kind = ApiErrorKind::other;
    std::optional<QString> code;
    std::optional<double> balance;
    std::optional<std::int64_t> retryAfterSeconds;

    // The text the chat shows under the reply.
    [[nodiscard]] QString userMessage() const;
    [[nodiscard]] QString toText() const;
};

// Why a stream ended with an error.
struct ApiStreamFailure {
    enum class Type {
        // An error status or a broken answer: `api` says which.
        api,
        // A token provider is configured but gave no token.
        notSignedIn,
        // No connection, DNS, TLS, a refused address.
        transport,
    };
    Type type = Type::transport;
    ApiError api;
    QString message;

    [[nodiscard]] QString toText() const;
};

} // namespace quorl
