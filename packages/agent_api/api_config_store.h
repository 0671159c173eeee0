#pragma once

// The per-user settings of the API back-end: "deepseek.json" in the user's ".quorl" folder and the
// environment variables DEEPSEEK_MODE, DEEPSEEK_APP_TOKEN, DEEPSEEK_PROXY_URL and DEEPSEEK_BASE_URL
// (each, when set, even empty, wins over the file's key of the same role) become one ApiConfig.
//
// A key whose value has the wrong type counts as absent. A file that is missing, unreadable,
// malformed or not an object reads as empty. The store holds no cache: every read() reads again.
//
// The one setting the editor changes, the chat model, is written back into the file. A file that
// exists but cannot be read or parsed is never rewritten (it may hold the user's key): the write
// fails with a warning and the caller keeps the choice in memory. A new file is created owner-only
// (0600); an existing file keeps its permission bits. Thread-safe (no shared state besides the
// account-server hook, which is set once at start-up).

#include "agent_api/api_config.h"

#include "base/result.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class ApiConfigStore {
public:
    struct Options {
        // Default: HOME, else USERPROFILE, else the current folder.
        std::optional<QString> home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Built-in addresses; build settings by default.
        QString builtInProxyUrl;
        QString builtInApiUrl;
    };

    ApiConfigStore();
    explicit ApiConfigStore(Options options);

    // The server address of the signed-in platform account, or none; installed by the editor.
    static void setAccountServerResolver(std::function<std::optional<QString>()> resolver);

    [[nodiscard]] QString settingsPath() const;

    // The resolved configuration, or none when direct mode has no API key ("not configured").
    [[nodiscard]] std::optional<ApiConfig> read() const;

    // Stores the chat model in the settings file. "api.settings" when the file exists but cannot
    // be read or parsed (it is left untouched) or when the write fails.
    [[nodiscard]] Result<void> writeChatModel(const QString& model) const;

private:
    Options m_options;
};

} // namespace quorl
