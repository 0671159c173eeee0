/*
 * Pins the rules for account and referral data that the editor applies on its way to the platform:
 * which API address is used, what a change of account does to cloud data, and how a referral code
 * is read from text, stored and sent. The referral tests run the real code store over an in-memory
 * map, so a code passes through the same write and read as in the editor. The clock is passed in
 * as a fixed time wherever age matters. Most tests are tables of cases, and in the account
 * follower's table the order of the rows is part of the test.
 */
#include "editor/platform_wiring.h"

#include "shell/build_settings.h"

#include "base/json.h"
#include "render/host_interfaces.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The map is public so that a test can plant raw text under a key and bypass the store's own
// writing.
class MemoryStorageForReferrals final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override
    {
        // A null value removes the key, so a cleared code leaves no entry behind and reads back as
        // a default Value.
        if (value.isNull())
            values.remove(key);
        else
            values.insert(key, value);
    }
    QHash<QString, Value> values;
};

// Gives the same answer whatever name is asked for, so the tests don't depend on the setting's
// name.
class OneSetting final : public BuildSettings {
public:
    explicit OneSetting(std::optional<QString> url)
        : m_url(std::move(url))
    {}
    std::optional<QString> value(QStringView) const override { return m_url; }

private:
    std::optional<QString> m_url;
};

TEST(PlatformApiUrl, TheBuildSettingWithoutItsTrailingSlashElseTheBuiltInAddress)
{
    const OneSetting configured(u"https://eu.quorl.app/api/"_qs);
    // A setting that is present but blank must fall back just like a missing one.
    const OneSetting empty(u" "_qs);
    EXPECT_EQ(resolvePlatformApiUrl(&configured), u"https://eu.quorl.app/api");
    EXPECT_EQ(resolvePlatformApiUrl(&empty), kDefaultPlatformApiUrl);
    EXPECT_EQ(resolvePlatformApiUrl(nullptr), kDefaultPlatformApiUrl);
}

TEST(AccountCloudFollower, LoadsKeepsAndClearsAsTheAccountComesAndGoes)
{
    using Step = AccountCloudStep;
    // Login and key stay the same in every row, so a differing decision can come only from the
    // status, the offline flag, the server or the rows before.
    const auto state = [](AccountStatus status, bool offline, const char16_t* server = u"eu") {
        return AccountState{status, u"ann"_qs, u"key-a"_qs, QString::fromUtf16(server), offline};
    };
    struct Row {
        const char* name;
        AccountState state;
        std::optional<Step> step;
        bool serverChanged;
    };
    // Each row depends on the ones above it. "signing in" already carries the eu server yet
    // reports no change; the first signed-in row does. Coming back online loads again although the
    // account is the same, while moving from eu to us raises the server flag without any step.
    const Row rows[] = {
        {"signing in", state(AccountStatus::signingIn, false), Step::clear, false},
        {"online", state(AccountStatus::signedIn, false), Step::load, true},
        {"online again", state(AccountStatus::signedIn, false), std::nullopt, false},
        {"offline", state(AccountStatus::signedIn, true), Step::keep, false},
        {"back online", state(AccountStatus::signedIn, false), Step::load, false},
        {"another server", state(AccountStatus::signedIn, false, u"us"), std::nullopt, true},
        {"signed out", state(AccountStatus::signedOut, false, u"us"), Step::clear, false},
        {"in again", state(AccountStatus::signedIn, false, u"us"), Step::load, false},
    };
    // One follower takes all the rows, because it decides by comparing with what it saw before.
    AccountCloudFollower follower;
    for (const Row& row : rows)
        EXPECT_EQ(follower.follow(row.state),
                  (AccountCloudFollower::Decision{row.step, row.serverChanged}))
            << row.name;
}

TEST(WindowAccountKey, TheAccountKeyElseTheLoginAndNoneWhileSignedOut)
{
    EXPECT_EQ(windowAccountKey(std::nullopt), std::nullopt);
    // Signed out wins even though a key and a login are both still filled in.
    EXPECT_EQ(windowAccountKey(AccountState{AccountStatus::signedOut, u"ann"_qs, u"k"_qs}),
              std::nullopt);
    EXPECT_EQ(windowAccountKey(AccountState{AccountStatus::signedIn, u"ann"_qs, u"k"_qs}), u"k");
    // A blocked account still counts as an account; without a key, its login stands in.
    EXPECT_EQ(windowAccountKey(AccountState{AccountStatus::blocked, u"ann"_qs, std::nullopt}),
              u"ann");
}

TEST(ReferralCodeFromLink, TheRefParameterElseTheTextWhenItIsACode)
{
    // Codes come out trimmed and in lower case, also when the spaces are percent-encoded:
    // "%20Abc-9%20" gives "abc-9". "abc" has only allowed characters and fails for its length;
    // "a.bcd" fails for the dot.
    const std::pair<const char16_t*, std::optional<QString>> cases[] = {
        {u"https://quorl.app/join?ref=Abc_12", u"abc_12"_qs}, {u"  Abc_12 ", u"abc_12"_qs},
        {u"quorl://x?ref=%20Abc-9%20", u"abc-9"_qs},          {u"abc", std::nullopt},
        {u"https://quorl.app/join?ref=a.bcd", std::nullopt},  {u"quorl://new-window", std::nullopt},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(referralCodeFromLink(QString::fromUtf16(text)), code)
            << QString::fromUtf16(text).toStdString();
    // The longest accepted code is 64 characters; one more and the text is refused, not cut.
    EXPECT_EQ(referralCodeFromLink(QString(64, u'a')), QString(64, u'a'));
    EXPECT_EQ(referralCodeFromLink(QString(65, u'a')), std::nullopt);
}

TEST(PendingReferral, SentWithinNinetyDaysClearedAfterAndOnlyKeptWhenThePlatformFailed)
{
    auto storage = std::make_shared<MemoryStorageForReferrals>();
    EditorReferralCodeStore store([storage] { return storage; });
    const QDateTime now = QDateTime::fromString(u"2026-12-18T12:00:00"_qs, Qt::ISODate);
    struct Case {
        int ageDays;
        int status;
        bool sent;
        bool kept;
    };
    // The age limit is exclusive: day 89 is sent, day 90 is dropped unsent. Answers 200, 404 and
    // 409 all settle the matter and clear the code, while 500 keeps it for another try.
    const Case cases[] = {
        {89, 200, true, false}, {90, 200, false, false}, {10, 409, true, false},
        {10, 404, true, false}, {10, 500, true, true},
    };
    for (const Case& c : cases) {
        // Writing afresh for each case replaces whatever the previous one left in the shared
        // storage.
        store.write({u"abc_12"_qs, now.addDays(-c.ageDays), ReferralSource::onboarding});
        bool sent = false;
        // The callback never suspends, and the checks below run without waiting, so they rely on
        // the work being done when this call returns. The local keeps the task alive meanwhile.
        auto attributing = attributePendingReferral(
            store, now,
            [&](QString code, ReferralSource source) -> Task<Result<ReferralAttributionAnswer>> {
                // Turns true only if both the code and its source arrive unchanged.
                sent = code == u"abc_12" && source == ReferralSource::onboarding;
                co_return ReferralAttributionAnswer{c.status};
            });
        EXPECT_EQ(sent, c.sent) << c.ageDays << " days, " << c.status;
        EXPECT_EQ(store.read().has_value(), c.kept) << c.ageDays << " days, " << c.status;
    }
}

TEST(PendingReferral, RemembersOnlyTheCodeOfATextWithItsSource)
{
    auto storage = std::make_shared<MemoryStorageForReferrals>();
    EditorReferralCodeStore store([storage] { return storage; });
    const QDateTime now = QDateTime::fromString(u"2026-12-18T12:00:00"_qs, Qt::ISODate);
    EXPECT_TRUE(rememberPendingReferral(store, u" https://quorl.app/join?ref=Friend_9 "_qs,
                                        ReferralSource::onboarding, now));
    std::optional<StoredReferralCode> stored = store.read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->code, u"friend_9") << "the sign-up form's field may hold the whole link";
    EXPECT_EQ(stored->source, ReferralSource::onboarding);
    EXPECT_EQ(stored->receivedAt, now);

    EXPECT_FALSE(rememberPendingReferral(store, u"a b"_qs, ReferralSource::link, now));
    stored = store.read();
    ASSERT_TRUE(stored) << "a text without a code leaves the earlier one";
    EXPECT_EQ(stored->code, u"friend_9");
}

TEST(EditorReferralCodeStore, ReadsNothingFromBadValuesOrWithoutStorage)
{
    auto storage = std::make_shared<MemoryStorageForReferrals>();
    EditorReferralCodeStore store([storage] { return storage; });
    // In turn: no JSON at all, no time of receipt, an empty code, and JSON that is not an object.
    for (const char16_t* stored : {u"not json", u"{\"code\": \"abcd\"}",
                                   u"{\"code\": \"\", \"receivedAt\": \"2026-01-01\"}", u"[1]"}) {
        storage->values.insert(kReferralCodeKey.toString(), QString::fromUtf16(stored));
        EXPECT_FALSE(store.read()) << QString::fromUtf16(stored).toStdString();
    }
    storage->values.insert(kReferralCodeKey.toString(),
                           u"{\"code\":\"abcd\",\"receivedAt\":\"2026-01-01T10:00:00\"}"_qs);
    ASSERT_TRUE(store.read());
    EXPECT_EQ(store.read()->source, ReferralSource::link) << "link when the source is missing";

    // With no storage behind it, a write must pass quietly and a read must give nothing.
    EditorReferralCodeStore detached([] { return std::shared_ptr<QuorlStorageInterface>(); });
    detached.write({u"abcd"_qs, QDateTime::currentDateTime(), ReferralSource::link});
    EXPECT_FALSE(detached.read());
}

} // namespace
} // namespace quorl
