/*
 * Checks how settings are gathered from a JSON file under a home folder, an environment and
 * built-in addresses, and how a chosen chat model is written back. The fixture gives each test its
 * own temporary home and builds a new store for every call, so a value passes from a write to a
 * later read through the file on disk. The read tests cover defaults, precedence and malformed
 * values; the write tests compare exact bytes and permission bits. The account server resolver is
 * static state shared by all stores, so it is cleared after each test.
 */
#include "agent_api/api_config_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quorl {
namespace {

class ApiConfigStoreTest : public ::testing::Test {
protected:
    // Passes an explicit environment, empty by default, so variables set in the shell running the
    // tests do not enter through these options.
    ApiConfigStore store(QProcessEnvironment environment = QProcessEnvironment()) const
    {
        ApiConfigStore::Options options;
        options.home = m_home.path();
        options.environment = std::move(environment);
        options.builtInProxyUrl = QStringLiteral("https://proxy.built.in");
        options.builtInApiUrl = QStringLiteral("https://api.built.in");
        return ApiConfigStore(std::move(options));
    }
    void writeSettings(const QByteArray& bytes) const
    {
        // QFile does not create missing parent folders, so the settings folder has to exist before
        // the open.
        QDir().mkpath(m_home.path() + QStringLiteral("/.quorl"));
        QFile file(settingsPath());
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString settingsPath() const { return m_home.path() + QStringLiteral("/.quorl/deepseek.json"); }
    // Gives empty bytes for a file that cannot be opened as well as for an empty one, so
    // comparisons with non-empty text fail in both cases.
    QByteArray settingsBytes() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Without this reset, a server set by one test would still supply the address in the tests
    // that run after it.
    void TearDown() override { ApiConfigStore::setAccountServerResolver({}); }

    QTemporaryDir m_home;
};

TEST_F(ApiConfigStoreTest, NoFileNoEnvironmentGivesTheProxyDefaults)
{
    const std::optional<ApiConfig> config = store().read();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mode, ApiBackendMode::proxy);
    EXPECT_EQ(config->token, QString());
    EXPECT_EQ(config->baseUrl, u"https://proxy.built.in");
    EXPECT_EQ(config->chatPath, u"/v1/chat/completions");
    EXPECT_EQ(config->abortPath, u"/v1/cancel"_qs);
    EXPECT_EQ(config->chatModel, u"deepseek-v4-flash");
    EXPECT_EQ(config->expertModel, u"deepseek-v4-flash");
    EXPECT_EQ(config->reasonerModel, u"deepseek-v4-flash");
    EXPECT_EQ(config->reasoningTransport, ReasoningTransport::thinkingParam);
    EXPECT_EQ(config->maxTokens, 32768);
    EXPECT_EQ(config->maxSteps, 50);
    EXPECT_EQ(config->contextWindow, 1048565);
    // Reasoning is off by default while automatic escalation is on; the two settings are
    // independent.
    EXPECT_FALSE(config->reasoningDefault);
    EXPECT_TRUE(config->autoEscalateReasoning);
    EXPECT_EQ(config->reasoningEffort, u"high");
    EXPECT_FALSE(config->tersePrompt);
    EXPECT_FALSE(config->boundedPrompt);
    // The temperature is optional, and false here means that none is set, which differs from a
    // temperature of 0.
    EXPECT_FALSE(config->temperature);
}

TEST_F(ApiConfigStoreTest, TheAccountServerLosesItsTrailingSlash)
{
    ApiConfigStore::setAccountServerResolver(
        [] { return std::optional(u"https://acc.example/"_qs); });
    EXPECT_EQ(store().read()->completionsUri().toString(),
              u"https://acc.example/v1/chat/completions");
    // A resolver that answers with an empty string counts as having no server, so the address
    // falls through to proxy_url in the file.
    ApiConfigStore::setAccountServerResolver([] { return std::optional(QString()); });
    writeSettings(R"({"proxy_url": "https://file.example"})");
    EXPECT_EQ(store().read()->baseUrl, u"https://file.example");
}

TEST_F(ApiConfigStoreTest, DirectModeWithoutAKeyIsNotConfigured)
{
    writeSettings(R"({"mode": "direct"})");
    EXPECT_FALSE(store().read());
    QProcessEnvironment env;
    // The variable exists but is empty, which must give the same result as leaving it out: no
    // configuration at all in direct mode.
    env.insert(u"DEEPSEEK_APP_TOKEN"_qs, QString());
    EXPECT_FALSE(store(env).read()) << "an empty key set in the environment is still no key";
    env.insert(u"DEEPSEEK_APP_TOKEN"_qs, u"sk-env"_qs);
    const std::optional<ApiConfig> config = store(env).read();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->token, u"sk-env");
    EXPECT_EQ(config->baseUrl, u"https://api.built.in");
    EXPECT_EQ(config->chatPath, u"/chat/completions");
    // Direct mode has no cancel path, whereas the proxy defaults carry /v1/cancel.
    EXPECT_FALSE(config->abortPath);
    EXPECT_EQ(config->reasoningTransport, ReasoningTransport::model);
}

TEST_F(ApiConfigStoreTest, TheEnvironmentWinsOverTheFile)
{
    writeSettings(R"({"mode": "proxy", "app_token": "sk-file", "base_url": "https://file.example",
                      "chat_model": "deepseek-v4-pro"})");
    // Only the mode and the address are overridden. The token and the model are absent from the
    // environment, so they still come from the file.
    QProcessEnvironment env;
    env.insert(u"DEEPSEEK_MODE"_qs, u"direct"_qs);
    env.insert(u"DEEPSEEK_BASE_URL"_qs, u"http://127.0.0.1:9"_qs);
    const std::optional<ApiConfig> config = store(env).read();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mode, ApiBackendMode::direct);
    EXPECT_EQ(config->token, u"sk-file");
    EXPECT_EQ(config->baseUrl, u"http://127.0.0.1:9");
    EXPECT_EQ(config->chatModel, u"deepseek-v4-pro") << "direct mode sends the file's model";

    // Inserting the same name again replaces its value, so only the mode changes between the two
    // reads. The file still asks for deepseek-v4-pro, and proxy mode ignores it.
    env.insert(u"DEEPSEEK_MODE"_qs, u"proxy"_qs);
    EXPECT_EQ(store(env).read()->chatModel, u"deepseek-v4-flash")
        << "the proxy offers only its own model";
}

TEST_F(ApiConfigStoreTest, ValuesOfTheWrongTypeCountAsAbsent)
{
    // Numbers are cut to whole ones, so 4096.7 becomes 4096, but strings are not converted: "9"
    // leaves max_steps at its default of 50 and "true" leaves reasoning_default false. One bad
    // value does not discard the good ones beside it.
    writeSettings(R"({"max_tokens": 4096.7, "max_steps": "9", "context_window": true,
                      "auto_escalate_reasoning": "no", "reasoning_default": "true",
                      "terse_prompt": true, "temperature": 0.3, "expert_temperature": "hot",
                      "chat_model": 7, "reasoning_effort": ["low"], "mode": 1})");
    const std::optional<ApiConfig> config = store().read();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->maxTokens, 4096);
    EXPECT_EQ(config->maxSteps, 50);
    EXPECT_EQ(config->contextWindow, 1048565);
    EXPECT_TRUE(config->autoEscalateReasoning);
    EXPECT_FALSE(config->reasoningDefault);
    EXPECT_TRUE(config->tersePrompt);
    EXPECT_EQ(config->temperature, 0.3);
    EXPECT_FALSE(config->expertTemperature);
    // The unusable expert_temperature reads as unset, so the expert configuration takes the
    // general 0.3.
    EXPECT_EQ(config->forExpert().temperature, 0.3);
    EXPECT_EQ(config->chatModel, u"deepseek-v4-flash");
    EXPECT_EQ(config->reasoningEffort, u"high");
    EXPECT_EQ(config->mode, ApiBackendMode::proxy);
}

TEST_F(ApiConfigStoreTest, MalformedFilesReadAsEmpty)
{
    // Covers broken syntax, valid JSON whose root is not an object, bytes that are not UTF-8, and
    // an empty file.
    for (const QByteArray& bytes :
         {QByteArray("{not json"), QByteArray("[1, 2]"), QByteArray("\xff\xfe"), QByteArray()}) {
        writeSettings(bytes);
        const std::optional<ApiConfig> config = store().read();
        ASSERT_TRUE(config) << bytes.toStdString();
        EXPECT_EQ(config->mode, ApiBackendMode::proxy);
    }
}

TEST_F(ApiConfigStoreTest, AModelChoiceKeepsTheOtherKeysAndTheMode)
{
    writeSettings(R"({"mode": "direct", "app_token": "sk-1", "max_tokens": 1000})");
    ::chmod(QFile::encodeName(settingsPath()).constData(), 0640);
    // The file was given mode 0640, which differs from the 0600 of a newly created one, so the
    // check below can tell kept permissions from fresh ones.
    ASSERT_TRUE(store().writeChatModel(u"deepseek-v4-pro"_qs));
    // Comparing raw bytes also pins the key order, the two-space indent and the missing final
    // newline; the new key goes last.
    EXPECT_EQ(settingsBytes(), QByteArray("{\n  \"mode\": \"direct\",\n  \"app_token\": \"sk-1\",\n"
                                          "  \"max_tokens\": 1000,\n"
                                          "  \"chat_model\": \"deepseek-v4-pro\"\n}"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &info), 0);
    // st_mode also holds the file type, and the mask leaves only the permission and special bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(store().read()->chatModel, u"deepseek-v4-pro");
}

TEST_F(ApiConfigStoreTest, AModelChoiceMakesANewFileOwnerOnly)
{
    ASSERT_TRUE(store().writeChatModel(u"deepseek-v4-flash"_qs));
    // Only the chosen key is written. Defaults stay out of the file, so they are not frozen into
    // it.
    EXPECT_EQ(settingsBytes(), QByteArray("{\n  \"chat_model\": \"deepseek-v4-flash\"\n}"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(settingsPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ApiConfigStoreTest, AModelChoiceLeavesAMalformedFileByteForByte)
{
    // The token stands before the syntax error, so an error message that quoted the text read so
    // far would reveal it.
    const QByteArray malformed = "{\"app_token\": \"sk-secret\", oops";
    writeSettings(malformed);
    const Result<void> written = store().writeChatModel(u"deepseek-v4-pro"_qs);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, u"api.settings");
    EXPECT_FALSE(written.error().message.contains(u"sk-secret"));
    // The write must refuse rather than start over from an empty object, which would lose the
    // user's token.
    EXPECT_EQ(settingsBytes(), malformed);
}

} // namespace
} // namespace quorl
