#pragma once

// The window's side of the cloud platform that does not depend on the platform client itself:
// the platform's address, the window's account key, how the cloud controllers follow the
// signed-in account, and a referral code that arrived by link and waits in the key-value storage
// ("referralCode") until it can be credited after sign-in.
//
//   follow: signed in online (A) -> load; offline (A) -> keep; online (A) -> load again;
//           online (A) twice -> load, then nothing; anything not signed in -> clear.
//
// Engine thread only.

#include "ai_ui/shell/platform_account.h"

#include "async/task.h"
#include "base/result.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorl {

class BuildSettings;
class QuorlStorageInterface;

inline constexpr QStringView kDefaultPlatformApiUrl = u"https://api.quorl.app";
inline constexpr QStringView kReferralCodeKey = u"referralCode";

// The build setting "platformApiUrl" when the build has one, else the built-in address; one
// trailing "/" dropped.
[[nodiscard]] QString resolvePlatformApiUrl(const BuildSettings* settings);

// ---- The account

// The key of the signed-in account (its account key, else its login name); none while signed
// out.
[[nodiscard]] std::optional<QString> windowAccountKey(const std::optional<AccountState>& state);

enum class AccountCloudStep { load, keep, clear };

class AccountCloudFollower {
public:
    struct Decision {
        std::optional<AccountCloudStep> step;
        bool serverChanged = false;
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    [[nodiscard]] Decision follow(const AccountState& state);

private:
    std::optional<QString> m_followed;
    bool m_kept = false;
    std::optional<QString> m_lastServerLabel;
};

// ---- Referral codes

enum class ReferralSource { link, onboarding };

struct StoredReferralCode {
    QString code;
    QDateTime receivedAt;
    ReferralSource source = ReferralSource::link;
};

// The code of a link text: its "ref" query parameter when it has a non-empty one, else the whole
// text; accepted when it matches "^[A-Za-z0-9_-]{4,64}$", lower-cased.
[[nodiscard]] std::optional<QString> referralCodeFromLink(const QString& text);

// At most one code under "referralCode" in the renderer's storage as it is at each call (none
// yet: reads give nothing and writes are dropped).
class EditorReferralCodeStore {
public:
    using StorageGetter = std::function<std::shared_ptr<QuorlStorageInterface>()>;
    explicit EditorReferralCodeStore(StorageGetter storage)
        : m_storage(std::move(storage))
    {}

    [[nodiscard]] std::optional<StoredReferralCode> read() const;
    void write(const StoredReferralCode& code);
    void clear();

private:
    StorageGetter m_storage;
};

// How the platform answered an attribution: its HTTP status, 0 when it was not reached.
struct ReferralAttributionAnswer {
    int status = 0;
};

// Stores the code of the text (referralCodeFromLink) with the time and source; a text without a
// code stores nothing and answers false.
bool rememberPendingReferral(EditorReferralCodeStore& store, const QString& text,
                             ReferralSource source, QDateTime now);

// Sends the stored code once it can be credited: younger than 90 days it is sent and cleared on
// success, 404 or 409 (kept on any other answer, for the next sign-in); older it is cleared unsent.
// A failure of `send` itself propagates.
[[nodiscard]] Task<Result<void>> attributePendingReferral(
    EditorReferralCodeStore& store, QDateTime now,
    std::function<Task<Result<ReferralAttributionAnswer>>(QString code, ReferralSource source)>
        send);

} // namespace quorl
