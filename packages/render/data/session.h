#pragma once

// One sign-in session of a rendered app against the app's own HTTP API. It signs in by posting
// credentials as JSON, keeps the access and refresh tokens (bearer mode) or relies on the
// server's cookies (cookie mode), renews the tokens 30 seconds before they expire and once after
// a 401, loads the signed-in user, signs out, and tells its owner (the Session element) when to
// publish, when to leave for the signed-out route and when to drop cached answers.
//
// The tokens are secrets: they go to the secret store (never to the storage host, a log or an
// error text); the expiry and the user go to the storage host (the user as JSON text, since the
// storage host keeps no maps).
//
// Error codes published: "badCredentials", "signInFailed", "malformedTokens", "refreshRejected",
// "accountBlocked", "refreshUnavailable".
//
// Engine thread only.

#include "render/data/shared_load.h"

#include "async/task.h"
#include "base/value.h"
#include "engine/timer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlSecretStoreInterface;
class QuorlStorageInterface;

struct QuorlSessionConfig {
    QString loginPath{};
    QString refreshPath{};
    QString mePath{};
    std::optional<QString> logoutPath{};
    QString accessField = QStringLiteral("access_token");
    QString refreshField = QStringLiteral("refresh_token");
    QString expiresField = QStringLiteral("expires_in");
    bool cookie = false;
    bool refreshRotates = true;
};

enum class QuorlSessionStatus { checking, signedOut, signedIn };

// "checking", "signedOut", "signedIn".
[[nodiscard]] QString quorlSessionStatusName(QuorlSessionStatus status);

struct QuorlSessionSnapshot {
    QString access;
    QString refresh;
    // Milliseconds since the Unix epoch.
    std::optional<std::int64_t> expiresAt{};
    MapRef user{};
};

struct QuorlSessionReply {
    // 0 when the request could not be made.
    int status = 0;
    // The answer when it is a JSON object, else an empty map. Never null.
    MapRef body = std::make_shared<ValueMap>();
};

// The stored session under its key K: tokens in the secret store under "session:K:access" and
// "session:K:refresh", the expiry and the user in the storage host under "session:K:expires" and
// "session:K:user".
class QuorlSessionStore {
public:
    QuorlSessionStore(std::shared_ptr<QuorlStorageInterface> storage,
                      std::shared_ptr<QuorlSecretStoreInterface> secrets, QString key);

    [[nodiscard]] std::optional<QuorlSessionSnapshot> read() const;
    void write(const QuorlSessionSnapshot& snapshot);
    void clear();

private:
    [[nodiscard]] QString entry(const char16_t* name) const;

    std::shared_ptr<QuorlStorageInterface> m_storage;
    std::shared_ptr<QuorlSecretStoreInterface> m_secrets;
    QString m_key;
};

class QuorlSession : public std::enable_shared_from_this<QuorlSession> {
public:
    // (path, "GET" or "POST", JSON body or null, bearer token) to the reply; never throws.
    using Send = std::function<Task<QuorlSessionReply>(QString path, QString method, Value json,
                                                       std::optional<QString> bearer)>;
    struct Callbacks {
        Send send{};
        std::function<void()> publish{};
        // Go to the signed-out route.
        std::function<void()> leave{};
        // Drop the cached HTTP answers.
        std::function<void()> cleared{};
    };

    // Renewal starts this long before the tokens expire.
    static constexpr std::int64_t kRenewAheadMillis = 30'000;
    // The longest timer the session sets; a later renewal waits in steps of it.
    static constexpr std::int64_t kLongestTimerSeconds = 2'147'483;

    [[nodiscard]] static std::shared_ptr<QuorlSession>
    create(QuorlSessionConfig config, QuorlSessionStore store, Callbacks callbacks);

    [[nodiscard]] Task<> start();
    [[nodiscard]] Task<> signIn(MapRef arguments);
    [[nodiscard]] Task<> signOut();
    [[nodiscard]] Task<> recheck();
    // Takes a token reply the app obtained itself; true when it held usable tokens.
    bool accept(const MapRef& body);

    [[nodiscard]] std::optional<QString> accessToken() const;
    [[nodiscard]] QuorlSessionStatus status() const { return m_status; }
    [[nodiscard]] const MapRef& user() const { return m_user; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] int busy() const { return m_busy; }
    // Whether the renewal timer is set (for tests).
    [[nodiscard]] bool renewalScheduled() const { return m_renewal.isActive(); }

    void dispose();

private:
    QuorlSession(QuorlSessionConfig config, QuorlSessionStore store, Callbacks callbacks);

    enum class Action { start, signIn, signOut, recheck };
    [[nodiscard]] Task<> act(Action action, MapRef arguments);
    [[nodiscard]] Task<> doStart();
    [[nodiscard]] Task<> doSignIn(MapRef arguments);
    [[nodiscard]] Task<> doSignOut();
    [[nodiscard]] Task<> loadUser();
    [[nodiscard]] Task<QuorlSessionReply> ask(QString path, QString method, Value json,
                                              std::optional<QString> bearer);
    [[nodiscard]] Task<QuorlSessionReply> authorisedGet(QString path);
    [[nodiscard]] Task<bool> refresh();
    [[nodiscard]] Task<bool> doRefresh();
    bool keep(const MapRef& body, const std::optional<QString>& fallbackRefresh);
    void moveTo(QuorlSessionStatus status, std::optional<bool> authoritative = std::nullopt);
    void scheduleRenewal();
    void publish();
    [[nodiscard]] std::int64_t nowMillis() const;

    QuorlSessionConfig m_config;
    QuorlSessionStore m_store;
    Callbacks m_callbacks;
    QuorlSessionStatus m_status = QuorlSessionStatus::checking;
    MapRef m_user;
    std::optional<QString> m_error;
    std::shared_ptr<QuorlSharedLoad<bool>> m_refreshing;
    Timer m_renewal;
    int m_busy = 0;
    bool m_disposed = false;
};

} // namespace quorl
