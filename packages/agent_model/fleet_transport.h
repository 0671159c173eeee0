#pragma once

// The local fleet back-end's client of the fleet server: plain HTTP with JSON bodies to a server
// on the loopback interface.
//
//   GET  /health                        200 when the server runs
//   POST /attach       {"pid"}          tells the server which editor uses it
//   POST /task/stream  {"session", "question", "locale", "image"?, "context"?, "sessions_dir"?,
//                       "mode"?}        answers a server-sent event stream, ended by "done"
//   POST /tool_result  {"session", "id", "output", "is_error"}
//   POST /cancel       {"session"}
//
// The server's access token travels in "x-fleet-token" and only to a server that proved it holds
// the same token: before the first request that carries it, "/health" is asked with a fresh
// "x-fleet-challenge" nonce, and the answer must carry "x-fleet-proof", the HMAC-SHA256 of the
// nonce keyed with the token (lower-case hex). Another program that took the port first learns
// nothing. The token is never logged.
//
// No request is retried. Owned by the back-end; used on one engine's thread, where requests may
// overlap (tool results are posted while a task stream is open).

#include "agent_model/fleet_event_stream.h"

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorl {

struct FleetTaskRequest {
    QString session{};
    QString question{};
    QString locale{};
    QString image{};
    QString context{};
    QString sessionsDir{};
    QString mode{};

    // The request's body: the three texts, then each optional one only when not empty.
    [[nodiscard]] QByteArray toJson() const;
};

// The proof a server holding `token` gives for `nonce`.
[[nodiscard]] QString fleetTokenProof(const QString& token, const QString& nonce);

class HttpFleetTransport {
public:
    struct Options {
        // How long health checks, attach, tool results and cancels may take; a task stream stays
        // open as long as the server works on the turn.
        Duration requestTimeout = Duration::fromSeconds(30);
        Duration healthTimeout = Duration::fromSeconds(2);
    };

    // `baseUrl` with one trailing "/" removed.
    HttpFleetTransport(QString baseUrl, std::optional<QString> token);
    HttpFleetTransport(QString baseUrl, std::optional<QString> token, Options options);
    ~HttpFleetTransport();

    [[nodiscard]] const QString& baseUrl() const { return m_state->baseUrl; }
    [[nodiscard]] bool hasToken() const { return m_state->token.has_value(); }

    // True for a 200 answer; false for any other and for every failure.
    [[nodiscard]] Task<bool> health();
    // Whether the server proves it holds this transport's token; true without a token.
    [[nodiscard]] Task<bool> verifyServer();

    [[nodiscard]] Task<Result<void>> attach(qint64 pid);
    [[nodiscard]] Task<Result<void>> postToolResult(QString id, bool isError, QString output,
                                                    QString session);
    [[nodiscard]] Task<Result<void>> cancel(QString session);

    // Sends the turn and hands each event to `onEvent` in order, waiting for it before reading
    // on; ends after "done", when `onEvent` answers false, or with the body. Fails when the
    // request cannot be sent, the server answers another status than 200 ("fleet answered
    // 500"), or the body cannot be read or is not UTF-8.
    using EventHandler = std::function<Task<bool>(FleetEvent)>;
    [[nodiscard]] Task<Result<void>> taskStream(FleetTaskRequest request, EventHandler onEvent);

private:
    struct State {
        QString baseUrl;
        std::optional<QString> token;
        Options options;
        std::unique_ptr<QNetworkAccessManager> network;
        // Whether the server proved it holds the token.
        bool verified = false;
    };

    [[nodiscard]] static Task<Result<void>> post(std::shared_ptr<State> state, QString path,
                                                 QByteArray body);
    [[nodiscard]] static Task<Result<void>> requireProof(std::shared_ptr<State> state);
    [[nodiscard]] static Task<bool> askHealth(std::shared_ptr<State> state,
                                              std::optional<QString> nonce);

    std::shared_ptr<State> m_state;
};

} // namespace quorl
