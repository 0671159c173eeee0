#pragma once

// The agents' browser: BrowserControl takes operations by name ("open", "navigate", "resize",
// "scroll", "click", "screenshot", "text", "close") with a map of arguments and answers a plain
// map; failures are {"error": text}. It owns at most one headless browser and one BrowserSession,
// which drives one page of it over DevTools.
//
// Addresses are checked before anything starts (browserUrlRefusal): http and https to public
// hosts, the preview's own server, hosts named in QUORL_BROWSER_ALLOW_HOSTS, and files inside the
// open project. Loopback, link-local and private addresses are refused: a prompt injected into a
// page must not make the agent read the intranet.
//
// Engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "web_preview/cdp_transport.h"
#include "web_preview/headless_browser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class BrowserSession {
public:
    static constexpr Duration kLoadLimit = Duration::fromMilliseconds(20'000);
    static constexpr Duration kSettle = Duration::fromMilliseconds(500);

    explicit BrowserSession(CdpTransport& transport)
        : m_transport(transport)
    {}

    [[nodiscard]] Task<Result<void>> open(int width, int height);
    [[nodiscard]] Task<Result<Value>> navigate(QString url);
    [[nodiscard]] Task<Result<Value>> resize(int width, int height);
    [[nodiscard]] Task<Result<Value>> scroll(bool toBottom, std::optional<std::int64_t> y);
    [[nodiscard]] Task<Result<Value>> click(std::optional<QString> selector,
                                            std::optional<std::int64_t> x,
                                            std::optional<std::int64_t> y);
    [[nodiscard]] Task<Result<QByteArray>> screenshot(bool fullPage);
    [[nodiscard]] Task<Result<QString>> text(std::optional<QString> selector);
    [[nodiscard]] Task<Result<Value>> snapshot();

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }

    // The value of the expression, returned by value; null when there is none.
    [[nodiscard]] Task<Result<Value>> evaluate(QString expression);
    // A command to this session's page.
    [[nodiscard]] Task<Result<Value>> command(QString method, std::optional<Value> params = {});
    [[nodiscard]] CdpTransport& transport() { return m_transport; }

private:

    CdpTransport& m_transport;
    std::optional<QString> m_sessionId;
    int m_width = 1280;
    int m_height = 900;
};

// Why the address may not be opened, or none. `previewOrigin` is the preview server's own
// ("http://localhost:PORT"); `allowedHosts` the hosts allowed besides.
[[nodiscard]] std::optional<QString>
browserUrlRefusal(const QString& address, const std::optional<QString>& projectRoot,
                  const std::optional<QString>& previewOrigin = {},
                  const QStringList& allowedHosts = {});

class BrowserControl {
public:
    struct Options {
        std::function<std::optional<QString>()> projectRoot{};
        // The address that opens the site the web preview serves (with its access key), or none.
        std::function<std::optional<QString>()> previewSite{};
        HeadlessBrowser::Options browser{};
        // Hosts allowed besides the public ones; QUORL_BROWSER_ALLOW_HOSTS when none.
        std::optional<QStringList> allowedHosts{};
    };

    explicit BrowserControl(Options options);
    ~BrowserControl();

    // The operation's answer; none when it needs a session and none is open.
    [[nodiscard]] Task<std::optional<Value>> handle(QString operation, Value arguments);
    void close();
    [[nodiscard]] bool hasSession() const { return m_session != nullptr; }
    [[nodiscard]] HeadlessBrowser* browser() const { return m_browser.get(); }
    [[nodiscard]] BrowserSession* session() const { return m_session.get(); }

    // A width or height argument: the default when it is no number, else 100..7680.
    [[nodiscard]] static int viewportSize(const Value& value, int fallback);

private:
    [[nodiscard]] Task<Result<std::optional<Value>>> run(QString operation, ValueMap arguments);
    [[nodiscard]] Task<Result<Value>> open(ValueMap arguments);
    [[nodiscard]] std::optional<QString> refusal(const QString& address) const;

    Options m_options;
    std::unique_ptr<HeadlessBrowser> m_browser;
    std::unique_ptr<BrowserSession> m_session;
};

} // namespace quorl
