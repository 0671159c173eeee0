/*
 * Runs a sign-in session as a small state machine over a token store and four owner callbacks. The
 * public actions go through act(), which counts them as busy and runs the matching coroutine;
 * requests go out through ask(), and status changes end in moveTo(), which sets or cancels the
 * renewal timer, publishes, and decides whether to leave. The store, not a member, holds the
 * tokens, so they must be written before a step that sends them and cleared before a sign-out asks
 * moveTo() whether to leave. Renewals started by a 401, by start() or by the timer meet in
 * refresh(), which shares one running request among them.
 */
#include "render/data/session.h"

#include "render/host_interfaces.h"

#include "base/json.h"
#include "engine/engine_context.h"

#include <QHash>

#include <cmath>

namespace quorl {

namespace {

// Where tokens live when the host installed no secret store: this engine's memory.
class EngineMemorySecrets final : public QuorlSecretStoreInterface {
public:
    std::optional<QString> readSecret(const QString& key) override
    {
        if (auto found = m_values.constFind(key); found != m_values.constEnd())
            return *found;
        return std::nullopt;
    }
    void writeSecret(const QString& key, const std::optional<QString>& value) override
    {
        if (value)
            m_values.insert(key, *value);
        else
            m_values.remove(key);
    }

private:
    QHash<QString, QString> m_values;
};

// Holds the fallback secrets once per engine, so session stores made without a secret store share
// them and the tokens outlive a single store, but not the engine's memory.
struct EngineSecretsSlot {
    std::shared_ptr<EngineMemorySecrets> secrets = std::make_shared<EngineMemorySecrets>();
};

std::shared_ptr<QuorlSecretStoreInterface> engineMemorySecrets()
{
    return EngineContext::require().slot<EngineSecretsSlot>().secrets;
}

// Treats empty text as missing, so a blank token never counts as a stored session.
std::optional<QString> nonEmptyText(const std::optional<QString>& text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

QString quorlSessionStatusName(QuorlSessionStatus status)
{
    switch (status) {
    case QuorlSessionStatus::checking:
        return u"checking"_qs;
    case QuorlSessionStatus::signedOut:
        return u"signedOut"_qs;
    case QuorlSessionStatus::signedIn:
        return u"signedIn"_qs;
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return u"checking"_qs;
}

// ---- The stored session

QuorlSessionStore::QuorlSessionStore(std::shared_ptr<QuorlStorageInterface> storage,
                                     std::shared_ptr<QuorlSecretStoreInterface> secrets,
                                     QString key)
    : m_storage(std::move(storage))
    , m_secrets(secrets ? std::move(secrets) : engineMemorySecrets())
    , m_key(std::move(key))
{}

QString QuorlSessionStore::entry(const char16_t* name) const
{
    return u"session:"_qs + m_key + u':' + QString::fromUtf16(name);
}

// Rebuilds the snapshot from both hosts. Both tokens are required: if either is missing or empty
// the result is nothing, whatever expiry or user is still stored. A missing storage host only
// leaves the expiry and user unset.
std::optional<QuorlSessionSnapshot> QuorlSessionStore::read() const
{
    const std::optional<QString> access = nonEmptyText(m_secrets->readSecret(entry(u"access")));
    const std::optional<QString> refresh = nonEmptyText(m_secrets->readSecret(entry(u"refresh")));
    if (!access || !refresh)
        return std::nullopt;
    QuorlSessionSnapshot snapshot{.access = *access, .refresh = *refresh};
    if (m_storage) {
        const Value expires = m_storage->getValue(entry(u"expires"));
        // The expiry may come back as an integer or a floating-point number; 1500.7 reads as 1500.
        // Other kinds, NaN and infinities leave it unset, which doStart() takes as "ask the
        // server".
        if (expires.isInt())
            snapshot.expiresAt = expires.toInt();
        else if (expires.isDouble() && std::isfinite(expires.toDouble()))
            snapshot.expiresAt = std::int64_t(std::floor(expires.toDouble()));
        const Value user = m_storage->getValue(entry(u"user"));
        if (user.isMap()) {
            snapshot.user = user.toMap();
        } else if (user.isString()) {
            // Text that does not decode to a JSON object leaves the user null without spoiling the
            // tokens.
            const Result<Value> decoded = decodeJson(user.toString());
            if (decoded && decoded->isMap())
                snapshot.user = decoded->toMap();
        }
    }
    return snapshot;
}

void QuorlSessionStore::write(const QuorlSessionSnapshot& snapshot)
{
    m_secrets->writeSecret(entry(u"access"), snapshot.access);
    m_secrets->writeSecret(entry(u"refresh"), snapshot.refresh);
    if (!m_storage)
        return;
    // A missing expiry or user is written as a null value, so one from an earlier session does not
    // stay beside the new tokens.
    m_storage->setValue(entry(u"expires"),
                        snapshot.expiresAt ? Value(*snapshot.expiresAt) : Value());
    // The storage host keeps no maps: the user goes as JSON text.
    m_storage->setValue(entry(u"user"),
                        snapshot.user ? Value(encodeJson(Value(snapshot.user)).value_or(QString()))
                                      : Value());
}

void QuorlSessionStore::clear()
{
    m_secrets->writeSecret(entry(u"access"), std::nullopt);
    m_secrets->writeSecret(entry(u"refresh"), std::nullopt);
    if (!m_storage)
        return;
    m_storage->setValue(entry(u"expires"), Value());
    m_storage->setValue(entry(u"user"), Value());
}

// ---- The session

QuorlSession::QuorlSession(QuorlSessionConfig config, QuorlSessionStore store, Callbacks callbacks)
    : m_config(std::move(config))
    , m_store(std::move(store))
    , m_callbacks(std::move(callbacks))
{}

// Uses new because the constructor is private and out of reach of make_shared. The session must be
// owned by a shared_ptr, since its coroutines call shared_from_this().
std::shared_ptr<QuorlSession> QuorlSession::create(QuorlSessionConfig config,
                                                   QuorlSessionStore store, Callbacks callbacks)
{
    return std::shared_ptr<QuorlSession>(
        new QuorlSession(std::move(config), std::move(store), std::move(callbacks)));
}

std::int64_t QuorlSession::nowMillis() const
{
    return EngineContext::require().clock().wallClockMillis();
}

Task<> QuorlSession::start()
{
    return act(Action::start, nullptr);
}

Task<> QuorlSession::signIn(MapRef arguments)
{
    return act(Action::signIn, std::move(arguments));
}

Task<> QuorlSession::signOut()
{
    return act(Action::signOut, nullptr);
}

// Loads the user again without passing through "checking" first, so the current status stays
// visible until the reply arrives.
Task<> QuorlSession::recheck()
{
    return act(Action::recheck, nullptr);
}

// Reads the store on each call, so a caller that asks again after a renewal gets the new token.
std::optional<QString> QuorlSession::accessToken() const
{
    if (std::optional<QuorlSessionSnapshot> snapshot = m_store.read())
        return snapshot->access;
    return std::nullopt;
}

// Silences publish and leave and stops the timer for good, as scheduleRenewal() sets none once
// m_disposed is true. Requests already running are not cancelled; they finish and find the flag
// set.
void QuorlSession::dispose()
{
    m_disposed = true;
    m_renewal.cancel();
}

void QuorlSession::publish()
{
    if (!m_disposed && m_callbacks.publish)
        m_callbacks.publish();
}

Task<> QuorlSession::act(Action action, MapRef arguments)
{
    // Keeps the session alive while the coroutine is suspended, even if the owner lets go of it;
    // the other coroutines here do the same.
    auto self = shared_from_this();
    // A counter rather than a flag, because actions can overlap: with two running, the first to
    // finish takes it from 2 to 1 and the session still shows as busy.
    ++m_busy;
    publish();
    try {
        switch (action) {
        case Action::start: {
            auto running = doStart();
            co_await std::move(running);
            break;
        }
        case Action::signIn: {
            auto running = doSignIn(std::move(arguments));
            co_await std::move(running);
            break;
        }
        case Action::signOut: {
            auto running = doSignOut();
            co_await std::move(running);
            break;
        }
        case Action::recheck: {
            auto running = loadUser();
            co_await std::move(running);
            break;
        }
        }
    } catch (...) {
        // The count must also drop when an action throws, or the session would stay busy forever;
        // the exception then goes on to the caller.
        --m_busy;
        publish();
        throw;
    }
    --m_busy;
    publish();
}

// Picks the cheapest way to a known status. Cookie mode and tokens without an expiry ask the
// server for the user; no tokens means signed out; tokens with enough time left are accepted
// without a request; the rest are renewed first.
Task<> QuorlSession::doStart()
{
    auto self = shared_from_this();
    if (m_config.cookie) {
        moveTo(QuorlSessionStatus::checking);
        auto loading = loadUser();
        co_await std::move(loading);
        co_return;
    }
    const std::optional<QuorlSessionSnapshot> snapshot = m_store.read();
    if (!snapshot) {
        moveTo(QuorlSessionStatus::signedOut);
        co_return;
    }
    moveTo(QuorlSessionStatus::checking);
    if (!snapshot->expiresAt) {
        auto loading = loadUser();
        co_await std::move(loading);
        co_return;
    }
    // The margin matches the renewal timer's: a token with 5 minutes left signs in at once from
    // the stored user, one with 20 seconds left is renewed first.
    if (*snapshot->expiresAt > nowMillis() + kRenewAheadMillis) {
        m_user = snapshot->user;
        m_error.reset();
        moveTo(QuorlSessionStatus::signedIn);
        co_return;
    }
    auto renewing = refresh();
    const bool renewed = co_await std::move(renewing);
    // A failed renewal has already set the error and moved to signedOut in doRefresh().
    if (!renewed)
        co_return;
    if (snapshot->user)
        m_user = snapshot->user;
    m_error.reset();
    moveTo(QuorlSessionStatus::signedIn);
}

Task<> QuorlSession::doSignIn(MapRef arguments)
{
    auto self = shared_from_this();
    // Null arguments are posted as an empty JSON object.
    auto asking = ask(m_config.loginPath, u"POST"_qs,
                      Value(arguments ? arguments : std::make_shared<ValueMap>()), std::nullopt);
    const QuorlSessionReply reply = co_await std::move(asking);
    if (reply.status != 200) {
        // Only a 401 blames the credentials; any other status, including 0 for a request that
        // could not be made, reads as "signInFailed".
        m_error = reply.status == 401 ? u"badCredentials"_qs : u"signInFailed"_qs;
        moveTo(QuorlSessionStatus::signedOut, true);
        co_return;
    }
    // Cached answers go before the new user is loaded, so none from before the sign-in are carried
    // over.
    if (m_callbacks.cleared)
        m_callbacks.cleared();
    // The tokens have to be stored before loadUser(), because authorisedGet() takes its bearer
    // token from the store.
    if (!m_config.cookie && !keep(reply.body, std::nullopt)) {
        m_error = u"malformedTokens"_qs;
        moveTo(QuorlSessionStatus::signedOut);
        co_return;
    }
    m_error.reset();
    auto loading = loadUser();
    co_await std::move(loading);
}

Task<> QuorlSession::doSignOut()
{
    auto self = shared_from_this();
    if (m_config.cookie) {
        if (m_config.logoutPath) {
            // The reply is ignored: the local sign-out goes ahead even when the server refuses or
            // cannot be reached.
            auto asking = ask(*m_config.logoutPath, u"POST"_qs, Value(), std::nullopt);
            (void)co_await std::move(asking);
        }
        if (m_callbacks.cleared)
            m_callbacks.cleared();
        m_user.reset();
        m_error.reset();
        moveTo(QuorlSessionStatus::signedOut, true);
        co_return;
    }
    const std::optional<QuorlSessionSnapshot> snapshot = m_store.read();
    if (m_config.logoutPath && snapshot) {
        auto asking = ask(*m_config.logoutPath, u"POST"_qs, Value(), snapshot->access);
        (void)co_await std::move(asking);
    }
    // Must come before moveTo(), which in bearer mode calls leave only when the store no longer
    // holds a session.
    m_store.clear();
    if (m_callbacks.cleared)
        m_callbacks.cleared();
    m_user.reset();
    m_error.reset();
    moveTo(QuorlSessionStatus::signedOut);
}

Task<> QuorlSession::loadUser()
{
    auto self = shared_from_this();
    auto getting = authorisedGet(m_config.mePath);
    const QuorlSessionReply reply = co_await std::move(getting);
    if (reply.status == 200) {
        m_user = reply.body;
        m_error.reset();
        if (!m_config.cookie) {
            // Reads the store again after the request, since authorisedGet() may have renewed the
            // tokens meanwhile; writing back an older snapshot would lose them.
            if (std::optional<QuorlSessionSnapshot> snapshot = m_store.read()) {
                snapshot->user = m_user;
                m_store.write(*snapshot);
            }
        }
        moveTo(QuorlSessionStatus::signedIn);
        co_return;
    }
    // m_error is left alone here, so a code set by a failed renewal inside authorisedGet() stays
    // visible. In bearer mode the tokens stay too: after a 500 the status is signedOut, but leave
    // is not called and a later recheck() can recover.
    m_user.reset();
    if (m_config.cookie)
        moveTo(QuorlSessionStatus::signedOut, reply.status == 401);
    else
        moveTo(QuorlSessionStatus::signedOut);
}

// Turns every failure into a reply: without a send callback, or when it throws, the status is 0
// and the body an empty map. A null body is replaced as well, because keep() reads the body
// without checking it.
Task<QuorlSessionReply> QuorlSession::ask(QString path, QString method, Value json,
                                          std::optional<QString> bearer)
{
    auto self = shared_from_this();
    if (!m_callbacks.send)
        co_return QuorlSessionReply{};
    try {
        auto sending = m_callbacks.send(std::move(path), std::move(method), std::move(json),
                                        std::move(bearer));
        QuorlSessionReply reply = co_await std::move(sending);
        if (!reply.body)
            reply.body = std::make_shared<ValueMap>();
        co_return reply;
    } catch (...) {
        co_return QuorlSessionReply{};
    }
}

// Sends a GET and, in bearer mode, answers a 401 with one renewal and one repeat. If the renewal
// fails the first 401 is returned; a second 401 is returned as it is, so a call cannot loop.
Task<QuorlSessionReply> QuorlSession::authorisedGet(QString path)
{
    auto self = shared_from_this();
    if (m_config.cookie) {
        auto asking = ask(path, u"GET"_qs, Value(), std::nullopt);
        QuorlSessionReply reply = co_await std::move(asking);
        co_return reply;
    }
    std::optional<QString> bearer = accessToken();
    auto asking = ask(path, u"GET"_qs, Value(), bearer);
    QuorlSessionReply reply = co_await std::move(asking);
    if (reply.status != 401)
        co_return reply;
    auto renewing = refresh();
    const bool renewed = co_await std::move(renewing);
    if (!renewed)
        co_return reply;
    bearer = accessToken();
    auto again = ask(path, u"GET"_qs, Value(), bearer);
    QuorlSessionReply repeated = co_await std::move(again);
    co_return repeated;
}

Task<bool> QuorlSession::refresh()
{
    auto self = shared_from_this();
    // Callers that arrive during a renewal join it instead of posting the same refresh token
    // twice, which a server that rotates tokens could reject.
    if (!m_refreshing) {
        auto running = std::make_shared<QuorlSharedLoad<bool>>();
        m_refreshing = running;
        [](std::shared_ptr<QuorlSession> session,
           std::shared_ptr<QuorlSharedLoad<bool>> mine) -> Task<> {
            auto renewing = session->doRefresh();
            const bool renewed = co_await std::move(renewing);
            // Cleared before the result is settled, so a later call starts a new renewal instead
            // of joining the finished one; the comparison spares a newer one.
            if (session->m_refreshing == mine)
                session->m_refreshing.reset();
            mine->settle(renewed);
        }(self, running);
    }
    QuorlSharedLoadAwaiter<bool> waiting{m_refreshing};
    std::shared_ptr<QuorlSharedLoad<bool>> shared = m_refreshing;
    co_await waiting;
    co_return shared->result();
}

// Posts the stored refresh token and keeps the reply's tokens. Success leaves the status to the
// caller; failure sets the error and moves to signedOut itself.
Task<bool> QuorlSession::doRefresh()
{
    auto self = shared_from_this();
    const std::optional<QuorlSessionSnapshot> snapshot = m_store.read();
    if (!snapshot)
        co_return false;
    auto body = std::make_shared<ValueMap>();
    body->insert(Value(m_config.refreshField), Value(snapshot->refresh));
    auto asking = ask(m_config.refreshPath, u"POST"_qs, Value(body), std::nullopt);
    const QuorlSessionReply reply = co_await std::move(asking);
    if (reply.status == 200 && keep(reply.body, snapshot->refresh))
        co_return true;
    m_user.reset();
    // Only a 401 discards the tokens, and with the store empty moveTo() may call leave. After a
    // 403, an outage or an unusable 200 reply they stay stored for another try.
    if (reply.status == 401) {
        m_store.clear();
        if (m_callbacks.cleared)
            m_callbacks.cleared();
        m_error = u"refreshRejected"_qs;
    } else if (reply.status == 403) {
        m_error = u"accountBlocked"_qs;
    } else {
        m_error = u"refreshUnavailable"_qs;
    }
    moveTo(QuorlSessionStatus::signedOut);
    co_return false;
}

// Stores the tokens and signs in without asking for the user; a null body or one lacking text
// tokens changes nothing and gives false.
bool QuorlSession::accept(const MapRef& body)
{
    if (!body || !keep(body, std::nullopt))
        return false;
    m_error.reset();
    moveTo(QuorlSessionStatus::signedIn);
    return true;
}

bool QuorlSession::keep(const MapRef& body, const std::optional<QString>& fallbackRefresh)
{
    const Value access = body->value(Value(m_config.accessField));
    // A server that does not rotate refresh tokens need not send one back, so a renewal reuses the
    // old one. A fresh sign-in has no fallback and must find it in the body.
    const Value refresh = m_config.refreshRotates || !fallbackRefresh
                              ? body->value(Value(m_config.refreshField))
                              : Value(*fallbackRefresh);
    if (!access.isString() || !refresh.isString())
        return false;
    QuorlSessionSnapshot snapshot{.access = access.toString(), .refresh = refresh.toString()};
    const Value lifetime = body->value(Value(m_config.expiresField));
    if (lifetime.isInt()) {
        // The lifetime is in seconds: 3600 received at 1,000,000 ms gives an expiry of 4,600,000
        // ms.
        snapshot.expiresAt = nowMillis() + lifetime.toInt() * 1000;
    } else if (lifetime.isDouble() && std::isfinite(lifetime.toDouble()) &&
               std::fabs(lifetime.toDouble()) < 1e12) {
        snapshot.expiresAt = nowMillis() + std::int64_t(std::trunc(lifetime.toDouble())) * 1000;
    }
    // Writing replaces the stored user too, so the known one is carried over; right after a start,
    // when m_user is still null, it comes from the store.
    snapshot.user = m_user;
    if (!snapshot.user) {
        if (std::optional<QuorlSessionSnapshot> stored = m_store.read())
            snapshot.user = stored->user;
    }
    m_store.write(snapshot);
    return true;
}

void QuorlSession::moveTo(QuorlSessionStatus status, std::optional<bool> authoritative)
{
    const QuorlSessionStatus previous = m_status;
    m_status = status;
    if (status == QuorlSessionStatus::signedIn)
        scheduleRenewal();
    else
        m_renewal.cancel();
    publish();
    // Without an explicit answer, cookie mode stays put and bearer mode leaves only if no tokens
    // remain. The check on the previous status keeps a repeated signedOut, such as loadUser()
    // after a failed renewal, from leaving twice.
    const bool leaves =
        authoritative.value_or(m_config.cookie ? false : !m_store.read().has_value());
    if (status == QuorlSessionStatus::signedOut && previous != QuorlSessionStatus::signedOut &&
        leaves && !m_disposed && m_callbacks.leave)
        m_callbacks.leave();
}

void QuorlSession::scheduleRenewal()
{
    m_renewal.cancel();
    if (m_disposed)
        return;
    const std::optional<QuorlSessionSnapshot> snapshot = m_store.read();
    if (!snapshot || !snapshot->expiresAt)
        return;
    // A token that expires in 3,600,000 ms is renewed after 3,570,000 ms; one already inside the
    // last 30 seconds gets a delay of 0.
    const std::int64_t delayMillis =
        std::max<std::int64_t>(0, *snapshot->expiresAt - nowMillis() - kRenewAheadMillis);
    // The timer belongs to the session, so its callback holds only a weak reference and does not
    // keep the session alive.
    const std::weak_ptr<QuorlSession> weak = weak_from_this();
    // A longer wait is cut into steps of 2,147,483,000 ms, about 24.8 days; each step ends by
    // working out the remaining delay afresh from the stored expiry.
    if (delayMillis > kLongestTimerSeconds * 1000) {
        m_renewal = Timer::singleShot(Duration::fromMilliseconds(kLongestTimerSeconds * 1000),
                                      [weak] {
                                          if (auto session = weak.lock())
                                              session->scheduleRenewal();
                                      });
        return;
    }
    m_renewal = Timer::singleShot(Duration::fromMilliseconds(delayMillis), [weak] {
        std::shared_ptr<QuorlSession> session = weak.lock();
        if (!session || session->m_disposed)
            return;
        // The session is passed as a parameter, not captured: the coroutine keeps its parameters
        // across suspension, while the lambda's captures would be gone once this callback returns.
        [](std::shared_ptr<QuorlSession> renewing) -> Task<> {
            auto refreshing = renewing->refresh();
            const bool renewed = co_await std::move(refreshing);
            if (renewed && !renewing->m_disposed) {
                renewing->m_error.reset();
                // Entering signedIn again sets the timer for the new expiry, which keeps the
                // renewals going.
                renewing->moveTo(QuorlSessionStatus::signedIn);
            }
        }(std::move(session));
    });
}

} // namespace quorl
