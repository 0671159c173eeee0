#pragma once

// WebPreviewLauncher: opens the served web site in a separate app window of the user's
// Chrome-type browser, on a fresh private profile that is deleted when that browser ends. One
// window per launcher at a time; stop() closes it.
//
// The browser gets only the address it is handed (the preview server's one-time address, never a
// lasting secret: command lines are readable by every local user), in a process group of its
// own, tracked as this engine's child so that an ending engine ends it too.
//
// Owned by the preview panel; engine thread only.

#include "async/task.h"
#include "web_preview/chrome_executable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace quorl {

enum class WebPreviewLaunchResult { launched = 0, alreadyRunning = 1, chromeNotFound = 2, failed = 3 };


class WebPreviewLauncher {
public:
    // Where a person gets a browser when none was found.
    static inline const QString chromeDownloadUrl = QStringLiteral("https://www.google.com/chrome/");
    // The beginning of every profile folder's name.
    static constexpr QStringView kProfilePrefix = u"quorl_web_preview_profile";

    struct Options {
        // Finds the browser's executable; findChrome when absent.
        std::function<std::optional<QString>()> findBrowser{};
        // The folder the profiles are made in; the system's temporary folder when empty.
        QString temporaryFolder{};
    };

    WebPreviewLauncher();
    explicit WebPreviewLauncher(Options options);
    ~WebPreviewLauncher();
    WebPreviewLauncher(const WebPreviewLauncher&) = delete;
    WebPreviewLauncher& operator=(const WebPreviewLauncher&) = delete;

    [[nodiscard]] Task<WebPreviewLaunchResult> launch(QString uri);
    // Ends the browser window (its whole process group) and deletes its profile.
    void stop();

    [[nodiscard]] bool running() const { return m_process != nullptr; }
    // The profile folder held, while one is.
    [[nodiscard]] const std::optional<QString>& profileFolder() const { return m_profile; }
    // The arguments the browser gets for an address, in order.
    [[nodiscard]] static QStringList browserArguments(const QString& uri, const QString& profile);

private:
    void processEnded(QProcess* process);
    void deleteProfile();

    Options m_options;
    QProcess* m_process = nullptr;
    std::optional<QString> m_profile;
    // Ends with the launcher: a browser that ends later finds nobody.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
