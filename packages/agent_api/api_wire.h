#pragma once

// The wire rules of the chat-completions service, as pure functions: the request body, the
// project identity headers, decoding a streamed payload into events, classifying an error answer
// and planning the retry after it. Thread-safe (no state).

#include "agent_api/api_config.h"
#include "agent_api/api_stream_events.h"

#include "base/value.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace quorl {

// The request body, keys in the service's order.
[[nodiscard]] Value buildApiBody(const ApiConfig& config, const ValueList& messages, bool reasoning,
                                 const ValueList& tools);

// The events of one data payload; none for a payload that is not JSON.
[[nodiscard]] std::vector<ApiStreamEvent> decodeApiPayload(QStringView payload);
[[nodiscard]] std::vector<ApiStreamEvent> decodeApiPayloadUtf8(QByteArrayView payload);

// Which project a request is made for; every field optional.
struct ProjectIdentity {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> slug;
    std::optional<QString> dir;

    // The identity of a project folder from its "project.json"; empty without the file.
    [[nodiscard]] static ProjectIdentity read(const std::optional<QString>& folder);
    // "x-quorl-project-*" headers, the values percent-encoded as URI components.
    [[nodiscard]] QList<QPair<QByteArray, QByteArray>> headers() const;
    friend bool operator==(const ProjectIdentity&, const ProjectIdentity&) = default;
};

[[nodiscard]] ApiErrorKind classifyApiError(int status, const std::optional<QString>& code);

// An error answer as an ApiError: code and balance from a JSON object body.
[[nodiscard]] ApiError apiErrorOf(int status, QString body,
                                  std::optional<std::int64_t> retryAfterSeconds);

// A Retry-After value as whole seconds: none when missing, not a whole number or negative (an
// HTTP date is not honoured; the default back-off applies).
[[nodiscard]] std::optional<std::int64_t> parseRetryAfter(const QByteArray& header);

struct WaitThenRetry {
    std::int64_t delayMs = 0;
};
struct RefreshTokenThenRetry {};
struct SurfaceError {};
using RetryPlan = std::variant<WaitThenRetry, RefreshTokenThenRetry, SurfaceError>;

[[nodiscard]] RetryPlan planRetry(int attempt, bool canRefresh, const std::optional<QString>& code,
                                  bool refreshed, std::optional<std::int64_t> retryAfterSeconds,
                                  int status);

// Where the proxy's cancel endpoint is asked: the reported proxy host only when it is the
// configured proxy host or a host under it, over https; otherwise the configured base address
// (`refusedHost` then names the host that was not trusted).
struct ApiCancelTarget {
    QString base;
    std::optional<QString> refusedHost;
};
[[nodiscard]] ApiCancelTarget chooseCancelBase(const ApiConfig& config,
                                               const std::optional<QString>& proxyHost);

} // namespace quorl
