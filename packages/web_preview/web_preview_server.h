#pragma once

// WebPreviewServer: serves the open project as a web site on the loopback interface for the
// preview panel's page view, the app window and the agents' browser. Pages are compiled by the
// project site with the editor's unsaved buffers, source stamps and inline styles; "data/" assets
// carry entity tags; the page's failing cross-origin fetches go through "/__quorl_proxy/"; every
// HTML page gets the page scripts, which connect back over the "/_bridge" WebSocket. Over it the
// server reloads, navigates, re-themes and re-localises the pages, highlights and selects
// elements, sets variables and asks for the element tree and the screen facts.
//
// Who may ask: a request must name the server by its own loopback address (Host), come from no
// other web origin (Origin, when sent, is the server's own; "/_bridge" must send it), and carry
// the per-run secret in a cookie. The cookie (HttpOnly, SameSite=Strict) is set by a one-time
// address (`openUrl`) that the panel, the app window and the agents' browser open: an address
// copied out of a browser does not work in another one. Pages and assets answer GET and HEAD; the
// proxy forwards no cookie, takes bodies up to 32 MiB and waits at most 30 s.
//
// One per preview panel in web mode; lives on the editor's engine thread.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/stream.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "http/http_server.h"
#include "web_preview/asset_etag_cache.h"
#include "web_render/compile_warning.h"
#include "web_server/project_site.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class BridgeSocket;

class WebPreviewServer {
public:
    static constexpr qsizetype kMaxProxyBodyBytes = qsizetype(32) << 20;
    static constexpr Duration kProxyTimeout = Duration::fromMilliseconds(30'000);
    static constexpr Duration kInspectTimeout = Duration::fromMilliseconds(2'000);
    static constexpr Duration kFactsTimeout = Duration::fromMilliseconds(6'000);

    struct Options {
        // What the site reads at most from one file (the commands' limits).
        SiteReadLimits limits{};
        // Called on every site right after it is loaded (the markup highlighter).
        std::function<void(ProjectSite&)> prepareSite{};
    };

    WebPreviewServer();
    explicit WebPreviewServer(Options options);
    ~WebPreviewServer();
    WebPreviewServer(const WebPreviewServer&) = delete;
    WebPreviewServer& operator=(const WebPreviewServer&) = delete;

    // Loads the site when the root or the configuration changed or none is loaded, listens when
    // not yet listening, and gives the base address. A load failure leaves the previous site.
    [[nodiscard]] Result<QString> start(const QString& projectRoot,
                                        const std::optional<QString>& configuration);
    // "http://localhost:PORT/"; none before start.
    [[nodiscard]] std::optional<QString> baseUrl() const;
    // The base address resolved with the path (one leading "/" dropped); none before start.
    [[nodiscard]] std::optional<QString> pageUrl(const QString& path) const;
    // A one-time address that gives the browser opening it the access cookie and takes it to the
    // page of `url` (an address of this server, or a path); none before start.
    [[nodiscard]] std::optional<QString> openUrl(const QString& url);
    void stop();

    void setVirtualPage(const QString& page, const std::optional<QString>& markup);
    void setOverrides(std::map<QString, QString> overrides);
    // Loads the site again from its root; a failure leaves the previous site.
    [[nodiscard]] Result<void> reload();
    void setDefaultAcceptLanguage(std::optional<QString> value)
    {
        m_defaultAcceptLanguage = std::move(value);
    }

    // ---- What the pages are told
    void notifyReload();
    void setVariable(const QString& name, const QString& value);
    void setLocale(const QString& code);
    void setBrightness(const QString& brightness);
    void highlightElement(const QString& id);
    void navigateTo(const QString& path);
    void clearHighlight();
    void setSelectMode(bool enabled);
    // The first page's "tree" message within 2 s; none when no page answered.
    [[nodiscard]] Task<std::optional<Value>> requestInspect();
    // The first page's screen facts within 6 s ({"error"} when the page reported one); none when
    // no page answered.
    [[nodiscard]] Task<std::optional<Value>> requestScreenFacts();

    // Every map a page sent over the bridge.
    [[nodiscard]] Stream<Value> messages() const { return m_messages.stream(); }
    // The warnings of the page rendered last.
    [[nodiscard]] ValueNotifier<std::vector<CompileWarning>>& warnings() { return m_warnings; }
    [[nodiscard]] std::size_t pageCount() const { return m_sockets.size(); }
    [[nodiscard]] bool selectMode() const { return m_selectMode; }
    [[nodiscard]] const std::optional<QString>& highlightedId() const { return m_highlighted; }
    [[nodiscard]] std::map<QString, QString> mergedOverrides(const QString& root) const;
    [[nodiscard]] const ProjectSite* site() const { return m_site.get(); }
    // The name of the access cookie (the port is part of it: cookies do not tell ports apart).
    [[nodiscard]] QByteArray cookieName() const;

    // The content type of an asset name; "application/octet-stream" when unknown.
    [[nodiscard]] static QByteArray assetContentType(const QString& name);

private:
    struct Waiting;

    [[nodiscard]] Result<void> loadSite(const QString& root);
    void handle(const HttpRequest& request, const HttpResponder& responder);
    // The status that refuses the request (403, 401), or 0.
    [[nodiscard]] int refusal(const HttpRequest& request) const;
    [[nodiscard]] bool ownOrigin(const QByteArray& origin) const;
    void openWithKey(const HttpRequest& request, const HttpResponder& responder);
    void serveBridge(const HttpRequest& request, const HttpResponder& responder);
    [[nodiscard]] Task<> serveAsset(HttpRequest request, HttpResponder responder, QString name);
    void serveProductFont(const HttpRequest& request, const HttpResponder& responder,
                          const QString& file);
    void servePage(const HttpRequest& request, const HttpResponder& responder,
                   const QString& name);
    void forward(const HttpRequest& request, const HttpResponder& responder);
    void setWarnings(std::vector<CompileWarning> warnings);
    void receive(BridgeSocket* from, const QString& text);
    void broadcast(const Value& message, BridgeSocket* skip = nullptr);
    [[nodiscard]] Task<std::optional<Value>> request(QString type, Duration limit);

    Options m_options;
    std::unique_ptr<HttpServer> m_http;
    std::unique_ptr<ProjectSite> m_site;
    std::optional<QString> m_siteRoot;
    std::optional<QString> m_configuration;
    AssetEtagCache m_tags;
    std::vector<std::unique_ptr<BridgeSocket>> m_sockets;
    StreamController<Value> m_messages{Delivery::Sync};
    ValueNotifier<std::vector<CompileWarning>> m_warnings;
    std::map<QString, QString> m_overrides;
    std::map<QString, QString> m_virtualPages;
    std::optional<QString> m_locale;
    std::optional<QString> m_defaultAcceptLanguage;
    bool m_selectMode = false;
    std::optional<QString> m_highlighted;
    QString m_brightness;
    bool m_appearanceSet = false;
    QByteArray m_secret;
    QSet<QByteArray> m_openKeys;
    LifetimeToken m_lifetime;
};

} // namespace quorl
