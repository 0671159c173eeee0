/*
 * Works out the platform address and the window's account key, turns account states into load,
 * keep or clear steps, and looks after one waiting referral code. A link text goes through
 * referralCodeFromLink and rememberPendingReferral into the store as JSON text;
 * attributePendingReferral later reads it back, drops it when too old, or sends it and clears it
 * on a final answer. The store asks for its storage anew at each call. AccountCloudFollower
 * compares each state with what it remembers from earlier ones, so it must be given them in the
 * order they happen.
 */
#include "editor/platform_wiring.h"

#include "shell/build_settings.h"

#include "base/json.h"
#include "base/value_map.h"
#include "render/host_interfaces.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace quorl {

namespace {

constexpr std::int64_t kReferralLifetimeSeconds = 7'776'000; // 90 days

// These words go into the stored JSON, and read() compares against "onboarding", so changing that
// word here alone would turn stored codes into link codes.
QString sourceName(ReferralSource source)
{
    return source == ReferralSource::onboarding ? u"onboarding"_qs : u"link"_qs;
}

} // namespace

// Null settings are allowed, and a configured value of blanks counts as not set.
QString resolvePlatformApiUrl(const BuildSettings* settings)
{
    QString url = kDefaultPlatformApiUrl.toString();
    if (settings)
        if (const std::optional<QString> configured = settings->value(kSettingPlatformApiUrl);
            configured && !configured->trimmed().isEmpty())
            url = configured->trimmed();
    // A single slash goes, so "x/" becomes "x" while "x//" becomes "x/".
    if (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

// A state that is still signing in gives whatever key it carries; a missing state and signedOut
// give none.
std::optional<QString> windowAccountKey(const std::optional<AccountState>& state)
{
    if (!state || state->status == AccountStatus::signedOut)
        return std::nullopt;
    return state->accountKey ? state->accountKey : state->account;
}

AccountCloudFollower::Decision AccountCloudFollower::follow(const AccountState& state)
{
    Decision decision;
    // The server label is compared apart from the account step. While signing in it is neither
    // compared nor remembered, so a change shows up with the next state of another status.
    if (state.status != AccountStatus::signingIn) {
        const QString label = state.serverLabel.value_or(QString());
        // Before the first comparison the remembered label is empty, which differs even from an
        // empty string, so that first comparison reports a change.
        decision.serverChanged = label != m_lastServerLabel;
        m_lastServerLabel = label;
    }
    if (state.status != AccountStatus::signedIn) {
        // Forgetting the account makes the next online sign-in load again, even for the same
        // account.
        m_followed.reset();
        m_kept = false;
        decision.step = AccountCloudStep::clear;
        return decision;
    }
    if (state.offline) {
        // The followed account stays as it was; the flag alone makes the next online state load
        // again, since the data may have aged while offline.
        m_kept = true;
        decision.step = AccountCloudStep::keep;
        return decision;
    }
    const std::optional<QString> identity = state.accountKey ? state.accountKey : state.account;
    if (identity == m_followed && !m_kept)
        return decision;
    m_followed = identity;
    m_kept = false;
    decision.step = AccountCloudStep::load;
    return decision;
}

std::optional<QString> referralCodeFromLink(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{4,64}$"));
    const QString trimmed = text.trimmed();
    QString candidate = trimmed;
    const QUrl url(trimmed, QUrl::StrictMode);
    // A bare code such as "AbCd_1" has no scheme, so it is matched as it stands and comes back as
    // "abcd_1". A link without a "ref" value stays the candidate and fails the pattern on its
    // colon.
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QString ref =
            QUrlQuery(url).queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded).trimmed();
        if (!ref.isEmpty())
            candidate = ref;
    }
    if (!pattern.match(candidate).hasMatch())
        return std::nullopt;
    return candidate.toLower();
}

bool rememberPendingReferral(EditorReferralCodeStore& store, const QString& text,
                             ReferralSource source, QDateTime now)
{
    const std::optional<QString> code = referralCodeFromLink(text);
    if (!code)
        return false;
    // Replaces a code that was already waiting, along with its time, so the 90 days start again.
    store.write({*code, std::move(now), source});
    return true;
}

// Absent storage, text that is not a JSON map, an empty code or an unreadable time all read as no
// code; the stored value is left in place.
std::optional<StoredReferralCode> EditorReferralCodeStore::read() const
{
    const std::shared_ptr<QuorlStorageInterface> storage = m_storage ? m_storage() : nullptr;
    if (!storage)
        return std::nullopt;
    const Value stored = storage->getValue(kReferralCodeKey.toString());
    if (!stored.isString() || stored.toString().isEmpty())
        return std::nullopt;
    const Result<Value> decoded = decodeJson(stored.toString());
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    const ValueMap& map = *decoded->toMap();
    const Value code = map.value(u"code"_qs);
    const Value receivedAt = map.value(u"receivedAt"_qs);
    if (!code.isString() || code.toString().isEmpty() || !receivedAt.isString())
        return std::nullopt;
    // Must stay the same format that write() uses, or stored times no longer parse and the codes
    // are lost to read().
    const QDateTime at = QDateTime::fromString(receivedAt.toString(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    const Value source = map.value(u"source"_qs);
    return StoredReferralCode{code.toString(), at,
                              source == Value(u"onboarding"_qs) ? ReferralSource::onboarding
                                                                : ReferralSource::link};
}

void EditorReferralCodeStore::write(const StoredReferralCode& code)
{
    const std::shared_ptr<QuorlStorageInterface> storage = m_storage ? m_storage() : nullptr;
    if (!storage)
        return;
    auto map = std::make_shared<ValueMap>();
    map->insert(u"code"_qs, code.code);
    map->insert(u"receivedAt"_qs, code.receivedAt.toString(Qt::ISODateWithMs));
    map->insert(u"source"_qs, sourceName(code.source));
    // When encoding fails, the value stored before remains.
    if (const Result<QString> text = encodeJson(Value(map)))
        storage->setValue(kReferralCodeKey.toString(), *text);
}

void EditorReferralCodeStore::clear()
{
    // Stores a null value under the key; read() takes anything but a non-empty string as no code.
    if (const std::shared_ptr<QuorlStorageInterface> storage = m_storage ? m_storage() : nullptr)
        storage->setValue(kReferralCodeKey.toString(), Value());
}

// The store is held by reference across the wait for the answer, so it must outlive the task.
Task<Result<void>> attributePendingReferral(
    EditorReferralCodeStore& store, QDateTime now,
    std::function<Task<Result<ReferralAttributionAnswer>>(QString code, ReferralSource source)>
        send)
{
    const std::optional<StoredReferralCode> stored = store.read();
    if (!stored)
        co_return Result<void>();
    // The limit itself is too old: 7'775'999 seconds is still sent, 7'776'000 is cleared. A time
    // ahead of now gives a negative age and is sent.
    if (stored->receivedAt.secsTo(now) >= kReferralLifetimeSeconds) {
        store.clear();
        co_return Result<void>();
    }
    auto sending = send(stored->code, stored->source);
    const Result<ReferralAttributionAnswer> answer = co_await std::move(sending);
    if (!answer)
        co_return tl::unexpected(answer.error());
    // Answers that keep the code, such as 0 or 500, also end the task as a success; an error comes
    // from a failed send.
    const int status = answer->status;
    if ((status >= 200 && status <= 299) || status == 404 || status == 409)
        store.clear();
    co_return Result<void>();
}

} // namespace quorl
