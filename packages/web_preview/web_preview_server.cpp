/*
 * Serves the preview of one project on a loopback port and keeps the open pages in step with the
 * editor. A browser enters through an address with a one-time key, which openWithKey trades for a
 * cookie; handle checks every request before it picks the bridge, the proxy, an asset, a font or a
 * rendered page. Connected pages sit in m_sockets: setters broadcast to them, and some states are
 * remembered and replayed to later arrivals. What pages send flows through receive into
 * m_messages, where request waits for an answer. start must load a site before pages can be
 * served.
 */
#include "web_preview/web_preview_server.h"

#include "async/shared_outcome.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "editor_core/file_picker.h"
#include "engine/timer.h"
#include "http/engine_network.h"
#include "http/loopback_access.h"
#include "web_preview/bridge_socket.h"
#include "web_preview/page_scripts.h"
#include "web_preview/value_maps.h"
#include "web_server/failure_page.h"
#include "web_server/site_fonts.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace quorl {
using namespace value_fields;
namespace {

const QString kBridgePath = QStringLiteral("/_bridge");
const QString kProxyPrefix = QStringLiteral("/__quorl_proxy/");
const QString kOpenPath = QStringLiteral("/_quorl_open");
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
// no-cache lets a browser keep a copy but makes it ask each time, which the entity tags below turn
// into short 304 answers.
const HttpHeaders kNoCache = {{QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")}};


QString typeOf(const Value& message)
{
    const ValueMap* map = mapOf(message);
    return map ? textOf(field(*map, u"type")).value_or(QString()) : QString();
}

std::optional<QByteArray> cookieValue(const HttpRequest& request, const QByteArray& name)
{
    // Header names are expected in lower case. When the cookie occurs more than once, the last
    // value wins; a pair with nothing before its "=" is skipped. "a=1; b=2" asked for b gives 2.
    std::optional<QByteArray> found;
    for (const auto& [header, value] : request.headers) {
        if (header != "cookie")
            continue;
        for (const QByteArray& pair : value.split(';')) {
            const QByteArray trimmed = pair.trimmed();
            const qsizetype equals = trimmed.indexOf('=');
            if (equals > 0 && trimmed.left(equals) == name)
                found = trimmed.mid(equals + 1);
        }
    }
    return found;
}

bool readsOnly(const HttpRequest& request)
{
    return request.method == "GET" || request.method == "HEAD";
}

// A browser asks for a page as HTML; other callers (scripts, the agents' tools) read text.
bool acceptsHtml(const HttpRequest& request)
{
    const std::optional<QByteArray> accept = request.header("accept");
    return accept && accept->contains("text/html");
}

QString missingPage(const QString& text)
{
    // The text holds a page name that comes from the request, so it is escaped before it enters
    // the markup.
    const QString escaped = text.toHtmlEscaped();
    return QStringLiteral("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>") +
           escaped + QStringLiteral("</title></head><body><pre>") + escaped +
           QStringLiteral("</pre></body></html>\n");
}

void answer(const HttpRequest& request, const HttpResponder& responder, int status,
            const QByteArray& body, const QByteArray& contentType = QByteArray(kPlainTextUtf8),
            const HttpHeaders& headers = {})
{
    responder.send(status, request.method == "HEAD" ? QByteArray() : body, contentType, headers);
}

} // namespace

// One pending question to the pages, settled once by whichever comes first, a matching message or
// the timer. finish ignores later calls and cancels both sources before it sets the outcome, so a
// waiter that runs at once finds nothing left to fire.
struct WebPreviewServer::Waiting {
    SharedOutcome<std::optional<Value>> outcome;
    Subscription subscription;
    Timer timer;

    void finish(std::optional<Value> value)
    {
        if (outcome.isSet())
            return;
        subscription.cancel();
        timer.cancel();
        outcome.set(std::move(value));
    }
};

WebPreviewServer::WebPreviewServer()
    : WebPreviewServer(Options())
{}

WebPreviewServer::WebPreviewServer(Options options)
    : m_options(std::move(options))
    , m_secret(newAccessToken())
{}

// The lifetime ends before stop closes the sockets, so the callbacks bound to it no longer reach
// into m_sockets, and pending reads do not resume into this object.
WebPreviewServer::~WebPreviewServer()
{
    m_lifetime.end();
    stop();
    m_messages.close();
}

// ---- Site and listening

Result<void> WebPreviewServer::loadSite(const QString& root)
{
    TRY_ASSIGN(site, ProjectSite::load(root, m_configuration, m_options.limits));
    site->setInlineCss(true);
    site->setStampSources(true);
    if (m_options.prepareSite)
        m_options.prepareSite(*site);
    // m_siteRoot may still name the old project here, hence the root is passed in. The new site
    // replaces the old one only when it is complete, so a failed load leaves the old one in place.
    site->setOverrides(mergedOverrides(root));
    m_site = std::move(site);
    m_siteRoot = root;
    return {};
}

Result<QString> WebPreviewServer::start(const QString& projectRoot,
                                        const std::optional<QString>& configuration)
{
    // A repeated start for the same root and configuration keeps the loaded site, and a running
    // server keeps its port; reload is the way to read the project again.
    if (!m_site || m_siteRoot != projectRoot || m_configuration != configuration) {
        m_configuration = configuration;
        TRY(loadSite(projectRoot));
    }
    if (!m_http) {
        HttpServer::Options options;
        options.maxBodyBytes = kMaxProxyBodyBytes;
        options.answerTimeout = Duration::fromMilliseconds(35'000);
        auto http = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                handle(request, responder);
            },
            options);
        // Port 0 lets the system choose a free one. m_http is set only after listening succeeds,
        // and baseUrl relies on that.
        TRY(http->listen(0));
        m_http = std::move(http);
    }
    return *baseUrl();
}

std::optional<QString> WebPreviewServer::baseUrl() const
{
    if (!m_http)
        return std::nullopt;
    return QStringLiteral("http://localhost:") + QString::number(m_http->port()) + u'/';
}

std::optional<QString> WebPreviewServer::pageUrl(const QString& path) const
{
    const std::optional<QString> base = baseUrl();
    if (!base)
        return std::nullopt;
    return QUrl(*base).resolved(QUrl(path.startsWith(u'/') ? path.mid(1) : path)).toString();
}

std::optional<QString> WebPreviewServer::openUrl(const QString& url)
{
    const std::optional<QString> base = baseUrl();
    if (!base)
        return std::nullopt;
    const QUrl target(url);
    // Only the path and query of an absolute address survive, so the key leads to a path on this
    // server: an address on another host ending in /about?x=1 becomes "/about?x=1".
    QString to = target.isRelative() ? url : target.path(QUrl::FullyEncoded);
    if (!target.isRelative() && target.hasQuery())
        to += u'?' + target.query(QUrl::FullyEncoded);
    if (!to.startsWith(u'/'))
        to.prepend(u'/');
    const QByteArray key = newAccessToken();
    m_openKeys.insert(key);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(key));
    query.addQueryItem(QStringLiteral("to"), to);
    return base->chopped(1) + kOpenPath + u'?' + query.toString(QUrl::FullyEncoded);
}

QByteArray WebPreviewServer::cookieName() const
{
    // Cookies are shared between the ports of one host, so the port in the name keeps two preview
    // servers from overwriting each other's cookie.
    return QByteArrayLiteral("quorl_preview_") + QByteArray::number(m_http ? m_http->port() : 0);
}

void WebPreviewServer::stop()
{
    // The list is emptied before any socket is closed, because a close may call the handler that
    // erases from m_sockets while this loop runs. The handler then finds nothing and leaves
    // ownership here.
    auto sockets = std::move(m_sockets);
    m_sockets.clear();
    for (const auto& socket : sockets)
        socket->close();
    sockets.clear();
    if (m_http) {
        m_http->close();
        m_http.reset();
    }
    m_site.reset();
    m_siteRoot.reset();
    m_openKeys.clear();
}

void WebPreviewServer::setVirtualPage(const QString& page, const std::optional<QString>& markup)
{
    // Passing no markup takes the virtual page away again. The site learns of the change at once,
    // but connected pages are not told here.
    if (markup)
        m_virtualPages[page] = *markup;
    else
        m_virtualPages.erase(page);
    if (m_site && m_siteRoot)
        m_site->setOverrides(mergedOverrides(*m_siteRoot));
}

void WebPreviewServer::setOverrides(std::map<QString, QString> overrides)
{
    m_overrides = std::move(overrides);
    if (m_site && m_siteRoot)
        m_site->setOverrides(mergedOverrides(*m_siteRoot));
}

std::map<QString, QString> WebPreviewServer::mergedOverrides(const QString& root) const
{
    if (m_virtualPages.empty() || root.isEmpty())
        return m_overrides;
    // Virtual pages are laid over the plain overrides and win on the same path. With root /p, the
    // page home becomes /p/quorl/home.quorl.
    std::map<QString, QString> merged = m_overrides;
    for (const auto& [page, markup] : m_virtualPages)
        merged[root + QStringLiteral("/quorl/") + page + QStringLiteral(".quorl")] = markup;
    return merged;
}

Result<void> WebPreviewServer::reload()
{
    if (!m_siteRoot)
        return {};
    return loadSite(*m_siteRoot);
}

// ---- Requests

bool WebPreviewServer::ownOrigin(const QByteArray& origin) const
{
    if (!m_http)
        return false;
    const QByteArray port = QByteArray::number(m_http->port());
    return origin == "http://localhost:" + port || origin == "http://127.0.0.1:" + port;
}

// Gives 0 to let a request through, or the status to refuse it with. m_http must be set, which
// holds for requests that the server itself delivers.
int WebPreviewServer::refusal(const HttpRequest& request) const
{
    if (!isOwnLoopbackHost(request.header("host").value_or(QByteArray()), m_http->port()))
        return 403;
    const std::optional<QByteArray> origin = request.header("origin");
    if (origin && !ownOrigin(*origin))
        return 403;
    // The open path is let through without a cookie because it is where the cookie is given out;
    // the host and origin checks above still apply to it.
    if (request.path == kOpenPath)
        return 0;
    const std::optional<QByteArray> cookie = cookieValue(request, cookieName());
    if (!cookie || !equalInConstantTime(*cookie, m_secret))
        return 401;
    // Browsers send an Origin with a WebSocket handshake, so a bridge request without one did not
    // come from a page.
    if (request.path == kBridgePath && !origin)
        return 403;
    return 0;
}

void WebPreviewServer::handle(const HttpRequest& request, const HttpResponder& responder)
{
    if (const int status = refusal(request)) {
        responder.send(status, status == 401 ? QByteArrayLiteral("this address needs the key the "
                                                                 "editor opens the preview with")
                                             : QByteArrayLiteral("refused"));
        return;
    }
    if (request.path == kOpenPath) {
        openWithKey(request, responder);
        return;
    }
    if (request.path == kBridgePath) {
        serveBridge(request, responder);
        return;
    }
    // The proxy comes before the method check because it passes on other methods too; everything
    // after that check only reads.
    if (request.path.startsWith(kProxyPrefix)) {
        forward(request, responder);
        return;
    }
    if (!readsOnly(request)) {
        responder.send(405, QByteArray(), QByteArray(kPlainTextUtf8),
                       {{QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")}});
        return;
    }
    if (request.path.contains(QChar(0))) {
        responder.send(400, QByteArray());
        return;
    }
    if (!m_site) {
        answer(request, responder, 503, QByteArray());
        return;
    }
    const QString name = request.path.startsWith(u'/') ? request.path.mid(1) : request.path;
    if (name == u"favicon.ico" || name == u"apple-touch-icon.png") {
        if (const std::optional<QString> icon = m_site->rootIcon(name)) {
            QFile file(*icon);
            if (file.open(QIODevice::ReadOnly)) {
                answer(request, responder, 200, file.readAll(), assetContentType(name), kNoCache);
                return;
            }
        }
    }
    // serveAsset is a coroutine that takes its arguments by value, so they outlive this call while
    // the read is pending.
    if (name.startsWith(QLatin1String("data/"))) {
        (void)serveAsset(request, responder, name);
        return;
    }
    // The product's text font, which the pages' inline rules name: a file of this machine, never
    // of the project.
    if (const std::optional<QString> font = productFontFile(name)) {
        serveProductFont(request, responder, *font);
        return;
    }
    servePage(request, responder, name);
}

void WebPreviewServer::serveProductFont(const HttpRequest& request, const HttpResponder& responder,
                                        const QString& file)
{
    QFile font(file);
    if (!font.open(QIODevice::ReadOnly)) {
        answer(request, responder, 404, QByteArray());
        return;
    }
    const QByteArray bytes = font.readAll();
    HttpHeaders headers = kNoCache;
    if (const std::optional<QString> tag = m_tags.tagFor(file, [&bytes] { return bytes; })) {
        headers.append({QByteArrayLiteral("etag"), tag->toUtf8()});
        if (request.header("if-none-match") == tag->toUtf8()) {
            responder.send(304, QByteArray(), QByteArray(), headers);
            return;
        }
    }
    const QByteArray type = file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
                                ? QByteArrayLiteral("font/ttf")
                                : QByteArrayLiteral("font/otf");
    answer(request, responder, 200, bytes, type, headers);
}

void WebPreviewServer::openWithKey(const HttpRequest& request, const HttpResponder& responder)
{
    const QByteArray key = request.queryValue(QStringLiteral("key")).value_or(QString()).toLatin1();
    const QString to = request.queryValue(QStringLiteral("to")).value_or(QStringLiteral("/"));
    // remove both checks the key and uses it up, so a second visit with the same address gets 401.
    if (key.isEmpty() || !m_openKeys.remove(key)) {
        responder.send(401, QByteArrayLiteral("this key was used already or never given"));
        return;
    }
    // The target must be a path on this server. Two leading slashes name another host, and
    // browsers read a backslash as a slash, so such targets lead to the start page.
    const bool local = to.startsWith(u'/') && !to.startsWith(QLatin1String("//")) &&
                       !to.contains(u'\\') && !to.contains(QChar(0));
    responder.send(302, QByteArray(), QByteArray(kPlainTextUtf8),
                   {{QByteArrayLiteral("Location"), local ? to.toUtf8() : QByteArrayLiteral("/")},
                    {QByteArrayLiteral("Set-Cookie"),
                     cookieName() + '=' + m_secret + "; Path=/; HttpOnly; SameSite=Strict"},
                    {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}});
}

Task<> WebPreviewServer::serveAsset(HttpRequest request, HttpResponder responder, QString name)
{
    const std::optional<QString> file = m_site->assetFile(name);
    if (!file) {
        answer(request, responder, 404, QByteArray());
        co_return;
    }
    auto reading = m_lifetime.guard(m_site->readAsset(name));
    // The outer optional is empty when the server ended during the read, and no member may be
    // touched then; the inner one is empty when the read gave no bytes, which is answered with
    // 404.
    const std::optional<std::optional<QByteArray>> bytes = co_await std::move(reading);
    if (!bytes)
        co_return;
    const std::optional<QString> tag = m_tags.tagFor(
        *file, [&bytes] { return bytes->value_or(QByteArray()); });
    if (!tag || !*bytes) {
        answer(request, responder, 404, QByteArray());
        co_return;
    }
    HttpHeaders headers = {{QByteArrayLiteral("etag"), tag->toUtf8()}};
    headers += kNoCache;
    // The header may list several tags; one match is enough for a 304 without the body.
    if (const std::optional<QByteArray> match = request.header("if-none-match")) {
        for (const QByteArray& candidate : match->split(',')) {
            if (candidate.trimmed() == tag->toUtf8()) {
                responder.send(304, QByteArray(), QByteArray(), headers);
                co_return;
            }
        }
    }
    answer(request, responder, 200, **bytes, assetContentType(name), headers);
}

void WebPreviewServer::servePage(const HttpRequest& request, const HttpResponder& responder,
                                 const QString& name)
{
    // A locale set through setLocale beats the browser's Accept-Language, and the default serves
    // callers that send no such header.
    std::optional<QString> language = m_locale;
    if (!language) {
        if (const std::optional<QByteArray> accept = request.header("accept-language"))
            language = QString::fromUtf8(*accept);
        else
            language = m_defaultAcceptLanguage;
    }
    const SiteRequest resolved = m_site->resolveRequest(name, language);
    const Result<SiteRenderResult> rendered = m_site->renderResult(resolved.page, resolved.locale);
    if (!rendered) {
        const QString error = rendered.error().message;
        setWarnings({CompileWarning(QStringLiteral("web_render_failed"),
                                    QStringLiteral("страница не собралась: ") + error)});
        // The failure page keeps the bridge, so that it reloads once the page builds again.
        answer(request, responder, 500,
               injectBridge(renderFailurePage(error, m_locale.value_or(QStringLiteral("en"))))
                   .toUtf8(),
               kHtml);
        return;
    }
    if (!rendered->html) {
        const QString missing = QStringLiteral("no such page: ") + resolved.page;
        // A browser gets the same words in a page that stays connected: it reloads itself when
        // the page is there again (a renamed entry, a file written a moment later).
        if (acceptsHtml(request))
            answer(request, responder, 404, injectBridge(missingPage(missing)).toUtf8(), kHtml);
        else
            answer(request, responder, 404, missing.toUtf8());
        return;
    }
    setWarnings(rendered->warnings);
    answer(request, responder, 200, injectBridge(*rendered->html).toUtf8(), kHtml);
}

QByteArray WebPreviewServer::assetContentType(const QString& name)
{
    const QString mime = mimeTypeOfFileName(name);
    // Of the parameters only a UTF-8 charset is kept. "text/css; charset=utf-8" is rebuilt
    // unchanged, and a name with no usable type is sent as plain bytes.
    const QString type = mime.section(u';', 0, 0).trimmed();
    if (!type.contains(u'/'))
        return QByteArrayLiteral("application/octet-stream");
    QByteArray result = type.toUtf8();
    if (mime.contains(QLatin1String("charset=utf-8")))
        result += "; charset=utf-8";
    return result;
}

void WebPreviewServer::setWarnings(std::vector<CompileWarning> warnings)
{
    // Rendering sets the warnings again and again as pages are asked for, so an equal list is not
    // stored anew; code and message alone decide whether two are equal.
    const std::vector<CompileWarning>& current = m_warnings.value();
    const bool same = std::equal(current.begin(), current.end(), warnings.begin(), warnings.end(),
                                 [](const CompileWarning& a, const CompileWarning& b) {
                                     return a.code == b.code && a.message == b.message;
                                 });
    if (!same)
        m_warnings.setValue(std::move(warnings));
}

// ---- The proxy

void WebPreviewServer::forward(const HttpRequest& request, const HttpResponder& responder)
{
    // The query is cut off before decoding, so a "?" that belongs to the outer address must be
    // percent-encoded: "a%3Fb%3D1" becomes "a?b=1", while "a?b=1" loses its query.
    const QString target =
        QUrl::fromPercentEncoding(request.target.mid(kProxyPrefix.size()).split('?').first());
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty()) {
        responder.send(400, QByteArray());
        return;
    }
    QNetworkRequest outbound(url);
    outbound.setTransferTimeout(int(kProxyTimeout.inMilliseconds()));
    outbound.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [header, value] : request.headers) {
        // Host and content length are worked out anew for the outbound request. Origin, referer
        // and cookie belong to the preview, and the cookie holds its access secret, so they must
        // not go to another server.
        if (header == "host" || header == "origin" || header == "referer" ||
            header == "connection" || header == "cookie" || header == "content-length")
            continue;
        outbound.setRawHeader(header, value);
    }
    const std::shared_ptr<QNetworkAccessManager> network = engineNetworkAccess();
    QNetworkReply* reply = network->sendCustomRequest(outbound, request.method, request.body);
    // The manager lives while its reply waits.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // A reply larger than the limit is cut off.
        if (received > kMaxProxyBodyBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, responder, network] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An error that came with an HTTP status, such as 404, is passed on with its body; only a
        // failure without any status becomes 502.
        if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
            responder.send(502, (QStringLiteral("proxy: ") + reply->errorString()).toUtf8());
            return;
        }
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        responder.send(status.toInt(), reply->readAll(), type);
    });
}

// ---- The bridge

void WebPreviewServer::serveBridge(const HttpRequest& request, const HttpResponder& responder)
{
    if (!BridgeSocket::isUpgrade(request)) {
        responder.send(400, QByteArray());
        return;
    }
    // Bytes handed back in early go on to the bridge socket, which would otherwise miss the start
    // of the page's data.
    QByteArray early;
    std::unique_ptr<QTcpSocket> taken = responder.takeSocket(&early);
    if (!taken)
        return;
    auto socket = std::make_unique<BridgeSocket>(std::move(taken), request, std::move(early));
    BridgeSocket* raw = socket.get();
    raw->onText([this, raw](const QString& text) { receive(raw, text); });
    raw->onClosed(m_lifetime.watch().bind([this, raw] {
        const auto found = std::find_if(m_sockets.begin(), m_sockets.end(),
                                        [raw](const auto& held) { return held.get() == raw; });
        if (found == m_sockets.end())
            return;
        // Deleted once its own callback has returned.
        found->release()->deleteLater();
        m_sockets.erase(found);
    }));
    m_sockets.push_back(std::move(socket));
    // A page that connects, or reconnects after a reload, has missed earlier broadcasts, so it is
    // given the remembered state. Only what was set is sent, and "replay" tells this appearance
    // message from a live one.
    if (m_appearanceSet)
        raw->sendText(*encodeJson(mapWith({{u"type"_qs, u"appearance"_qs},
                                             {u"brightness"_qs, m_brightness},
                                             {u"replay"_qs, true}})));
    if (m_selectMode)
        raw->sendText(*encodeJson(
            mapWith({{u"type"_qs, u"selectMode"_qs}, {u"enabled"_qs, true}})));
    if (m_highlighted)
        raw->sendText(
            *encodeJson(mapWith({{u"type"_qs, u"highlight"_qs}, {u"id"_qs, *m_highlighted}})));
}

void WebPreviewServer::receive(BridgeSocket* from, const QString& text)
{
    const Result<Value> decoded = decodeJson(text);
    if (!decoded || !decoded->isMap())
        return;
    const ValueMap& map = *decoded->toMap();
    // An element picked in one page is highlighted in the others and remembered for pages that
    // connect later; the page it came from is skipped.
    if (typeOf(*decoded) == u"selected") {
        if (const std::optional<QString> id = textOf(field(map, u"id"))) {
            m_highlighted = *id;
            broadcast(mapWith({{u"type"_qs, u"highlight"_qs}, {u"id"_qs, *id}}), from);
        }
    }
    // Each decoded map goes to the listeners, "selected" included; this is where request finds its
    // answer.
    m_messages.add(*decoded);
}

void WebPreviewServer::broadcast(const Value& message, BridgeSocket* skip)
{
    const Result<QString> text = encodeJson(message);
    if (!text)
        return;
    // The loop runs over a copy because a send may end in a closed socket, whose handler erases it
    // from m_sockets. That handler defers the deletion, so the copied pointers outlast the erase.
    std::vector<BridgeSocket*> snapshot;
    for (const auto& socket : m_sockets)
        snapshot.push_back(socket.get());
    for (BridgeSocket* socket : snapshot)
        if (socket != skip)
            socket->sendText(*text);
}

void WebPreviewServer::notifyReload()
{
    broadcast(mapWith({{u"type"_qs, u"reload"_qs}}));
}

void WebPreviewServer::setVariable(const QString& name, const QString& value)
{
    broadcast(mapWith({{u"type"_qs, u"setVar"_qs}, {u"name"_qs, name}, {u"value"_qs, value}}));
}

void WebPreviewServer::setLocale(const QString& code)
{
    if (m_locale == code)
        return;
    // From here on servePage uses this locale for new pages. The site's locales go along with the
    // message; without a site the list is empty.
    m_locale = code;
    ValueList known;
    if (m_site)
        for (const QString& locale : m_site->locales())
            known.push_back(locale);
    broadcast(mapWith({{u"type"_qs, u"locale"_qs},
                         {u"code"_qs, code},
                         {u"known"_qs, Value::list(std::move(known))}}));
}

void WebPreviewServer::setBrightness(const QString& brightness)
{
    m_brightness = brightness;
    m_appearanceSet = true;
    broadcast(mapWith({{u"type"_qs, u"appearance"_qs}, {u"brightness"_qs, brightness}}));
}

void WebPreviewServer::highlightElement(const QString& id)
{
    m_highlighted = id;
    broadcast(mapWith({{u"type"_qs, u"highlight"_qs}, {u"id"_qs, id}}));
}

void WebPreviewServer::navigateTo(const QString& path)
{
    // The remembered element belongs to the page being left, so it must not be replayed to the
    // next one.
    m_highlighted.reset();
    broadcast(mapWith({{u"type"_qs, u"navigate"_qs},
                         {u"url"_qs, path.startsWith(u'/') ? path : u'/' + path}}));
}

void WebPreviewServer::clearHighlight()
{
    m_highlighted.reset();
    broadcast(mapWith({{u"type"_qs, u"clearHighlight"_qs}}));
}

void WebPreviewServer::setSelectMode(bool enabled)
{
    m_selectMode = enabled;
    broadcast(mapWith({{u"type"_qs, u"selectMode"_qs}, {u"enabled"_qs, enabled}}));
}

Task<std::optional<Value>> WebPreviewServer::request(QString type, Duration limit)
{
    auto waiting = std::make_shared<Waiting>();
    // The callbacks hold weak pointers, since waiting owns the subscription and the timer and a
    // strong one would form a cycle. The lock keeps waiting alive while finish cancels the
    // callback that is running.
    std::weak_ptr<Waiting> weak = waiting;
    waiting->subscription = m_messages.stream().listen([weak, type](const Value& message) {
        if (auto pending = weak.lock(); pending && typeOf(message) == type)
            pending->finish(message);
    });
    waiting->timer = Timer::singleShot(limit, [weak] {
        if (auto pending = weak.lock())
            pending->finish(std::nullopt);
    });
    // Sent only after listening has begun, so a quick answer is not missed. The question "inspect"
    // is answered by a message named "tree"; other types have the same name both ways. The first
    // page to answer wins, and with no page connected the wait runs to the limit.
    broadcast(mapWith({{u"type"_qs, type == u"tree" ? u"inspect"_qs : type}}));
    auto answered = waiting->outcome.wait();
    co_return co_await std::move(answered);
}

Task<std::optional<Value>> WebPreviewServer::requestInspect()
{
    auto asking = request(QStringLiteral("tree"), kInspectTimeout);
    co_return co_await std::move(asking);
}

Task<std::optional<Value>> WebPreviewServer::requestScreenFacts()
{
    auto asking = request(QStringLiteral("facts"), kFactsTimeout);
    const std::optional<Value> message = co_await std::move(asking);
    if (!message)
        co_return std::nullopt;
    // request matches on the type field, so an answer is known to be a map here.
    const ValueMap& map = *message->toMap();
    // An error from the page is passed on as a map with only that error, while an empty result
    // means that no usable answer came.
    if (const std::optional<QString> error = textOf(field(map, u"error")))
        co_return mapWith({{u"error"_qs, *error}});
    const Value facts = field(map, u"facts");
    if (!facts.isMap())
        co_return std::nullopt;
    co_return facts;
}

} // namespace quorl
