#pragma once

// HeadlessBrowser: a Chrome-type browser started without a window for the agents, on a fresh
// private profile (a 0700 folder named "quorl_agent_browser…" in the temporary folder), in a
// process group of its own, spoken to over its DevTools pipe. The browser keeps its sandbox.
//
// launch() fails with "CDP launch failed: " and why (no browser found, the browser exited before
// it answered); a browser that does not answer within 20 s fails with a time-out. stop() ends
// the whole process group and deletes the profile; so does the destructor.
//
// Owned by the browser control; engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "web_preview/cdp_transport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace quorl {

inline constexpr char kBrowserTimeoutKind[] = "browser.timeout";

class HeadlessBrowser {
public:
    static constexpr QStringView kProfilePrefix = u"quorl_agent_browser";
    static constexpr Duration kAnswerLimit = Duration::fromMilliseconds(20'000);

    struct Options {
        // The browser's executable; findChrome() when none.
        std::optional<QString> executable{};
        // Where the profile is made; the system's temporary folder when empty.
        QString temporaryFolder{};
    };

    [[nodiscard]] static Task<Result<std::unique_ptr<HeadlessBrowser>>> launch(Options options);
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    [[nodiscard]] CdpTransport& transport() { return *m_transport; }
    [[nodiscard]] const QString& profileFolder() const { return m_profile; }
    [[nodiscard]] qint64 processId() const;
    void stop();

    // The arguments the browser is started with, in order.
    [[nodiscard]] static QStringList arguments(const QString& profile);

private:
    HeadlessBrowser() = default;

    QProcess* m_process = nullptr;
    // The browser's process group (its own pid): its helpers stay in it after it ends.
    pid_t m_group = 0;
    std::unique_ptr<CdpTransport> m_transport;
    QString m_profile;
};

} // namespace quorl
