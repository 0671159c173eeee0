/*
 * Builds the API settings from environment variables, a JSON file under the home folder and
 * built-in defaults, and writes a chosen chat model back to that file. The constructor settles the
 * home folder and the built-in addresses, on which the other steps rely, and each read opens the
 * file anew. The stores share one process-wide account-server resolver behind a mutex, asked in
 * proxy mode when the environment names no address. Reading carries on without an unusable file,
 * while writing refuses to replace it.
 */
#include "agent_api/api_config_store.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#ifndef QUORL_API_PROXY_URL
// A build can define this macro to change the default; a non-empty address in Options goes before
// either.
#define QUORL_API_PROXY_URL "https://ai.quorl.app"
#endif
#ifndef QUORL_API_DIRECT_URL
#define QUORL_API_DIRECT_URL "https://api.deepseek.com"
#endif

namespace quorl {

using namespace value_fields;

namespace {

constexpr qint64 kMaxSettingsBytes = 1 << 20;

// A function-local static is built on first use, so a resolver can be set even while other static
// objects are being initialised.
std::mutex& resolverMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::optional<QString>()>& accountServerResolver()
{
    static std::function<std::optional<QString>()> resolver;
    return resolver;
}

std::optional<QString> askAccountServer()
{
    // Copied under the lock but called after it is released. A resolver that itself called
    // setAccountServerResolver would otherwise deadlock, and a slow one would hold up other
    // threads.
    std::function<std::optional<QString>()> resolver;
    {
        std::lock_guard lock(resolverMutex());
        resolver = accountServerResolver();
    }
    if (!resolver)
        return std::nullopt;
    std::optional<QString> server = resolver();
    if (!server || server->isEmpty())
        return std::nullopt;
    if (server->endsWith(u'/'))
        server->chop(1);
    return server;
}

// The settings object, or none when the file exists but cannot be used (unreadable, not JSON, not
// an object). A missing file is the empty object.
std::optional<MapRef> readSettings(const QString& path, bool* missing = nullptr)
{
    // The flag is set to true here and left alone otherwise, so the caller must start it at false.
    if (!QFileInfo::exists(path)) {
        if (missing)
            *missing = true;
        return std::make_shared<ValueMap>();
    }
    const Result<QByteArray> bytes = readFileBytes(path, kMaxSettingsBytes);
    if (!bytes)
        return std::nullopt;
    const Result<Value> decoded = decodeJsonUtf8(*bytes);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    return decoded->toMap();
}

// A variable that is set but empty counts as present: it gives an empty string, which goes before
// the file's value in firstOf.
std::optional<QString> envOf(const QProcessEnvironment& environment, const QString& name)
{
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

std::optional<QString> firstOf(std::optional<QString> first, std::optional<QString> second)
{
    return first ? first : second;
}

std::optional<QString> textSetting(const ValueMap& settings, QStringView key)
{
    return textOf(field(settings, key));
}

// A setting without a usable boolean matches neither true nor false, which lets the caller choose
// the default through the value it tests for.
bool exactly(const ValueMap& settings, QStringView key, bool wanted)
{
    const std::optional<bool> value = boolOf(field(settings, key));
    return value && *value == wanted;
}

int intSetting(const ValueMap& settings, QStringView key, int fallback)
{
    const std::optional<int> value = saturatedInt(field(settings, key));
    return value ? *value : fallback;
}

// Creates the file owner-only before its first atomic write, which keeps the bits it finds.
void createOwnerOnly(const QString& path)
{
    // O_EXCL makes the call fail if the path already exists, so an existing file is neither
    // emptied nor given new permissions. A failure is not reported here; the write that follows
    // returns its own result.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

ApiConfigStore::ApiConfigStore()
    : ApiConfigStore(Options())
{}

ApiConfigStore::ApiConfigStore(Options options)
    : m_options(std::move(options))
{
    if (m_options.builtInProxyUrl.isEmpty())
        m_options.builtInProxyUrl = QStringLiteral(QUORL_API_PROXY_URL);
    if (m_options.builtInApiUrl.isEmpty())
        m_options.builtInApiUrl = QStringLiteral(QUORL_API_DIRECT_URL);
    // Filled in once so that settingsPath() can dereference it without a check. The lookup uses
    // the environment from Options, so a supplied one also decides where the file lives.
    if (!m_options.home) {
        const QProcessEnvironment& env = m_options.environment;
        if (env.contains(QStringLiteral("HOME")))
            m_options.home = env.value(QStringLiteral("HOME"));
        else if (env.contains(QStringLiteral("USERPROFILE")))
            m_options.home = env.value(QStringLiteral("USERPROFILE"));
        else
            m_options.home = QDir::currentPath();
    }
}

// Affects every store in the process from its next read() on; an empty function removes the
// resolver.
void ApiConfigStore::setAccountServerResolver(std::function<std::optional<QString>()> resolver)
{
    std::lock_guard lock(resolverMutex());
    accountServerResolver() = std::move(resolver);
}

QString ApiConfigStore::settingsPath() const
{
    return *m_options.home + QStringLiteral("/.quorl/deepseek.json");
}

std::optional<ApiConfig> ApiConfigStore::read() const
{
    // A file that cannot be used counts as empty here, so the environment and the defaults still
    // produce a configuration.
    const MapRef settings = readSettings(settingsPath()).value_or(std::make_shared<ValueMap>());
    const ValueMap& file = *settings;
    const QProcessEnvironment& env = m_options.environment;

    ApiConfig config;
    const std::optional<QString> modeText =
        firstOf(envOf(env, QStringLiteral("DEEPSEEK_MODE")), textSetting(file, u"mode"));
    // Anything but the exact text "direct" selects the proxy, including "Direct" or no setting at
    // all.
    config.mode = modeText == u"direct" ? ApiBackendMode::direct : ApiBackendMode::proxy;
    const bool proxy = config.isProxy();

    const QString apiKey =
        firstOf(envOf(env, QStringLiteral("DEEPSEEK_APP_TOKEN")), textSetting(file, u"app_token"))
            .value_or(QString());
    // The one case in which read() gives no configuration: direct mode has no other credential to
    // fall back on.
    if (!proxy && apiKey.isEmpty())
        return std::nullopt;

    if (proxy) {
        // The order is environment, account server, the file's proxy_url, built-in address. The
        // resolver is not called when the variable is set.
        std::optional<QString> base = envOf(env, QStringLiteral("DEEPSEEK_PROXY_URL"));
        if (!base)
            base = askAccountServer();
        config.baseUrl =
            firstOf(base, textSetting(file, u"proxy_url")).value_or(m_options.builtInProxyUrl);
    } else {
        config.baseUrl =
            firstOf(envOf(env, QStringLiteral("DEEPSEEK_BASE_URL")), textSetting(file, u"base_url"))
                .value_or(m_options.builtInApiUrl);
    }

    // An absent or unknown value falls back to the mode's own default.
    const std::optional<QString> transport = textSetting(file, u"reasoning_transport");
    if (transport == u"thinkingParam")
        config.reasoningTransport = ReasoningTransport::thinkingParam;
    else if (transport == u"model")
        config.reasoningTransport = ReasoningTransport::model;
    else
        config.reasoningTransport =
            proxy ? ReasoningTransport::thinkingParam : ReasoningTransport::model;

    // A key found above is left out in proxy mode, keeping it out of the configuration handed on.
    config.token = proxy ? QString() : apiKey;
    if (proxy) {
        config.chatPath = QStringLiteral("/v1/chat/completions");
        config.abortPath = QStringLiteral("/v1/cancel");
    } else {
        config.chatPath =
            textSetting(file, u"chat_path").value_or(QStringLiteral("/chat/completions"));
        // There is no default, so direct mode has a cancel path only when the file names one.
        config.abortPath = textSetting(file, u"abort_path");
    }

    const QString defaultModel = QString::fromUtf16(kApiDefaultModel);
    config.chatModel = textSetting(file, u"chat_model").value_or(defaultModel);
    // The proxy pins the chat model: a file naming "x" yields "x" in direct mode but the default
    // here. The expert and reasoner models below are taken from the file in both modes.
    if (proxy && config.chatModel != defaultModel)
        config.chatModel = defaultModel;
    config.expertModel = textSetting(file, u"expert_model").value_or(defaultModel);
    config.reasonerModel = textSetting(file, u"reasoner_model").value_or(defaultModel);

    config.maxTokens = intSetting(file, u"max_tokens", 32768);
    config.maxSteps = intSetting(file, u"max_steps", 50);
    config.contextWindow = intSetting(file, u"context_window", 1048565);
    config.temperature = numberOf(field(file, u"temperature"));
    config.expertTemperature = numberOf(field(file, u"expert_temperature"));

    // This flag stays on unless the file says false; the three after it stay off unless the file
    // says true.
    config.autoEscalateReasoning = !exactly(file, u"auto_escalate_reasoning", false);
    config.reasoningDefault = exactly(file, u"reasoning_default", true);
    config.tersePrompt = exactly(file, u"terse_prompt", true);
    config.boundedPrompt = exactly(file, u"bounded_prompt", true);
    config.reasoningEffort =
        textSetting(file, u"reasoning_effort").value_or(QStringLiteral("high"));
    return config;
}

Result<void> ApiConfigStore::writeChatModel(const QString& model) const
{
    const QString path = settingsPath();
    bool missing = false;
    const std::optional<MapRef> settings = readSettings(path, &missing);
    // Writing on from here would replace contents that could not be read, so the file is left as
    // it is.
    if (!settings)
        return tl::unexpected(Error(
            QStringLiteral("api.settings"),
            QStringLiteral("%1 cannot be read as a JSON object; the model choice is kept for this "
                           "window only")
                .arg(path)));
    // Works on a copy of the whole object, so settings this class does not know survive the
    // rewrite.
    auto updated = std::make_shared<ValueMap>(**settings);
    updated->insert(Value(u"chat_model"_qs), Value(model));
    const Result<QByteArray> bytes = encodeJsonUtf8(Value(updated), JsonStyle::Pretty);
    if (!bytes)
        return tl::unexpected(bytes.error());
    // The folder must exist before the file can be created or written, as on a first run.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return tl::unexpected(Error(QStringLiteral("api.settings"),
                                    QStringLiteral("cannot create the folder of ") + path));
    if (missing)
        createOwnerOnly(path);
    // Wrapped again so that a failed write carries the same error code as the other file failures
    // here, with its message kept.
    if (Result<void> written = writeFileAtomically(path, *bytes); !written)
        return tl::unexpected(Error(QStringLiteral("api.settings"), written.error().message));
    return {};
}

} // namespace quorl
