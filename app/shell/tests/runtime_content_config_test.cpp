#include "shell/build_settings.h"
#include "shell/runtime_content_config.h"
#include "shell/safe_mode.h"

#include "base/json.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString kRootKey = QString(64, u'a');
const QString kPrivateKey = QString(64, u'b');

QByteArray completeConfigText(const QString& extra = {})
{
    return QStringLiteral(R"({"projectId": "editor", "trustedRoots": {"root-1": "%1"},
        "buildCertificate": {"buildId": "b1", "buildPublicKey": "%2", "issuerKeyId": "root-1",
                             "signature": "00"},
        "buildCertificateChain": [], "buildPrivateKey": "%3",
        "contentBaseUrl": "https://content.example"%4})")
        .arg(kRootKey, QString(64, u'c'), kPrivateKey, extra)
        .toUtf8();
}

class MapBuildSettings final : public BuildSettings {
public:
    explicit MapBuildSettings(QHash<QString, QString> values)
        : m_values(std::move(values))
    {}
    std::optional<QString> value(QStringView key) const override
    {
        const auto it = m_values.constFind(key.toString());
        return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

private:
    QHash<QString, QString> m_values;
};

TEST(RuntimeContentConfigTest, ACompleteFileTurnsRevisionsOnWithDefaultUpdateSettings)
{
    const auto config = RuntimeContentConfig::fromFileText(completeConfigText(), NoBuildSettings());
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->isComplete());
    EXPECT_EQ(config->projectId, u"editor");
    EXPECT_EQ(config->trustedRoots.value(QStringLiteral("root-1")).size(), 32);
    EXPECT_EQ(config->update.policy, UpdatePolicy::onNextLaunch);
    EXPECT_EQ(config->update.applyWindow, Duration::fromMilliseconds(2000));
    EXPECT_FALSE(config->update.interval);
    EXPECT_EQ(config->chainGraceSeconds, 30 * 86400);
}

TEST(RuntimeContentConfigTest, UpdateSettingsAndBuildSettings)
{
    struct Case {
        const char* update;
        UpdatePolicy policy;
        std::int64_t applyWindowMs;
        std::int64_t intervalMinutes; // 0: none
    };
    const Case cases[] = {
        {R"("update": {"policy": "immediate", "applyWindowMs": 500.9, "intervalMinutes": 60})",
         UpdatePolicy::immediate, 500, 60},
        {R"("update": {"policy": "sometimes", "intervalMinutes": 0})", UpdatePolicy::onNextLaunch,
         2000, 0},
        {R"("update": {"policy": "manual", "intervalMinutes": -5})", UpdatePolicy::manual, 2000, 0},
        {R"("update": "often")", UpdatePolicy::onNextLaunch, 2000, 0},
        {R"("update": {"policy": "prompt", "intervalMinutes": 1.7})", UpdatePolicy::prompt, 2000,
         1},
    };
    for (const Case& c : cases) {
        const auto config = RuntimeContentConfig::fromFileText(
            completeConfigText(QStringLiteral(", ") + QLatin1String(c.update)), NoBuildSettings());
        ASSERT_TRUE(config) << c.update;
        EXPECT_EQ(config->update.policy, c.policy) << c.update;
        EXPECT_EQ(config->update.applyWindow.inMilliseconds(), c.applyWindowMs) << c.update;
        EXPECT_EQ(config->update.interval.value_or(Duration{}).inMilliseconds(),
                  c.intervalMinutes * 60000)
            << c.update;
    }

    // A present build setting wins; an empty one leaves the file's value in force.
    const MapBuildSettings settings({{QStringLiteral("contentBaseUrl"), QString()},
                                     {QStringLiteral("buildPrivateKey"), QString(64, u'd')}});
    const auto config = RuntimeContentConfig::fromFileText(completeConfigText(), settings);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->contentBaseUrl, u"https://content.example");
    EXPECT_EQ(config->buildPrivateKey, QByteArray(32, '\xdd'));
}

TEST(RuntimeContentConfigTest, WrongTypesLeaveNoConfigurationAndBadRootsAreSkipped)
{
    for (const char* text :
         {R"({"trustedRoots": {}})", R"({"projectId": ""})", R"({"projectId": 5})",
          R"({"projectId": "p", "trustedRoots": {"r": 5}})",
          R"({"projectId": "p", "buildCertificateChain": [1]})",
          R"({"projectId": "p", "update": {"applyWindowMs": "soon"}})",
          R"({"projectId": "p", "buildId": 3})", R"([1])", R"(not json)"}) {
        EXPECT_FALSE(RuntimeContentConfig::fromFileText(text, NoBuildSettings())) << text;
    }
    // Objects that are not objects count as missing.
    const auto lenient = RuntimeContentConfig::fromFileText(
        R"({"projectId": "p", "trustedRoots": [], "buildCertificate": "x", "update": 1})",
        NoBuildSettings());
    ASSERT_TRUE(lenient);
    EXPECT_FALSE(lenient->isComplete());

    // A root of 63 digits is skipped; with no root left, revisions stay off.
    QByteArray shortRoot = completeConfigText();
    shortRoot.replace(kRootKey.toUtf8(), QByteArray(63, 'a'));
    const auto config = RuntimeContentConfig::fromFileText(shortRoot, NoBuildSettings());
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->trustedRoots.isEmpty());
    EXPECT_FALSE(config->isComplete());

    QByteArray noKey = completeConfigText();
    noKey.replace(kPrivateKey.toUtf8(), "zz");
    EXPECT_FALSE(RuntimeContentConfig::fromFileText(noKey, NoBuildSettings())->isComplete());
}

TEST(SafeModeTest, TheMarkerCountsForOneStartAndTheEnvironmentForEvery)
{
    QTemporaryDir support;
    const QString marker = support.filePath(QStringLiteral("SAFE_MODE"));
    QFile(marker).open(QIODevice::WriteOnly);
    EXPECT_TRUE(SafeMode(QProcessEnvironment(), support.path()).claim());
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(SafeMode(QProcessEnvironment(), support.path()).claim());

    struct Case {
        const char16_t* value;
        bool safe;
    };
    for (const Case& c :
         {Case{u" Off ", false}, Case{u"", false}, Case{u"0", false}, Case{u"FALSE", false},
          Case{u"no", false}, Case{u"1", true}, Case{u"yes", true}}) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QUORL_SAFE_MODE"), QString::fromUtf16(c.value));
        EXPECT_EQ(SafeMode(environment, support.path()).claim(), c.safe)
            << QString::fromUtf16(c.value).toStdString();
    }
}

} // namespace
} // namespace quorl
