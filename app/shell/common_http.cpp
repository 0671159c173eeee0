/*
 * Turns a renderer request into one transport call and its outcome into a plain status, body and
 * headers. AdapterQuorlHttpClient::send() merges the current headers, decides whether the host may
 * see the device id, and picks a CommonHttpClient call by method. Each of those calls builds an
 * address and ends in CommonHttpClient::send(), the single place that reaches the transport.
 * Failures travel back as a Result, and the adapter turns them into status 0. The header set is
 * shared and read once per request, so a change to it affects later requests, not those already
 * under way.
 */
#include "shell/common_http.h"

#include "shell/content_crypto.h"

#include <QSysInfo>
#include <QUrlQuery>

#include <new>

namespace quorl {

namespace {

void setIgnoringCase(CommonHttpClient::Headers& headers, const QString& name, const QString& value)
{
    // An existing entry is overwritten where it stands, spelling of the name included: setting
    // "content-type" over "Content-Type" leaves one entry with the new spelling. This keeps a list
    // built only through this function free of duplicate names.
    for (auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry = {name, value};
            return;
        }
    }
    headers.append({name, value});
}

void removeIgnoringCase(CommonHttpClient::Headers& headers, const QString& name)
{
    headers.removeIf(
        [&name](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The client's call for one of the methods the stack speaks.
Task<Result<PlatformHttpResponse>> dispatch(CommonHttpClient& client, const QString& method,
                                            const QString& url, const QByteArray& body,
                                            const CommonHttpClient::Headers& headers)
{
    // The comparison is case-sensitive and anything unmatched falls through to GET, so the caller
    // must filter methods first, as the adapter does with kSpoken. GET and DELETE drop the body.
    if (method == u"POST")
        return client.post(url, body, headers);
    if (method == u"PUT")
        return client.put(url, body, headers);
    if (method == u"DELETE")
        return client.del(url, headers);
    return client.get(url, headers);
}

QString capitalised(QString word)
{
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

} // namespace

// ---- CommonHttpClient

CommonHttpClient::CommonHttpClient(std::shared_ptr<PlatformHttpClient> client,
                                   std::optional<QString> baseUrl)
    : m_client(std::move(client))
{
    if (baseUrl) {
        if (baseUrl->endsWith(u'/'))
            baseUrl->chop(1);
        m_baseUrl = baseUrl;
    }
}

QUrl CommonHttpClient::urlOf(const QString& path) const
{
    // Without a base the path must be a complete address. StrictMode makes a malformed one an
    // invalid QUrl instead of repairing it, and send() then refuses it.
    if (!m_baseUrl)
        return QUrl(path, QUrl::StrictMode);
    const QString joined =
        path.startsWith(u'/') ? QString(*m_baseUrl + path) : QString(*m_baseUrl + u'/' + path);
    return QUrl(joined, QUrl::StrictMode);
}

Task<Result<PlatformHttpResponse>> CommonHttpClient::send(PlatformHttpRequest request)
{
    if (!request.url.isValid())
        co_return fail(QStringLiteral("http"), QStringLiteral("not an address"));
    // Built before the request is moved into the transport, since its method and address are
    // needed again if the call fails.
    const QString line = request.method + QStringLiteral(": ") + loggedUrl(request.url);
    log().info(line);
    // The local copy keeps the transport alive while the coroutine is suspended. Nothing after the
    // co_await touches a member, which is also why the error line uses a fresh LogFacade instead
    // of log(). Keep it so, or this object would have to outlive every request.
    const std::shared_ptr<PlatformHttpClient> client = m_client;
    auto sending = client->send(std::move(request));
    Result<PlatformHttpResponse> response = co_await std::move(sending);
    if (!response)
        LogFacade(QStringLiteral("CommonHttpClient"))
            .error(QString(QStringLiteral("ERROR ") + line));
    co_return response;
}

Task<Result<PlatformHttpResponse>>
CommonHttpClient::get(QString path, Headers headers, QList<QPair<QString, QString>> queryParameters,
                      qint64 maxBodyBytes)
{
    QUrl url = urlOf(path);
    // setQuery() replaces the whole query, so given parameters displace one already written in the
    // path; with no parameters the path's own query stays.
    if (!queryParameters.isEmpty()) {
        QUrlQuery query;
        query.setQueryItems(queryParameters);
        url.setQuery(query);
    }
    auto sending = send({QStringLiteral("GET"), url, std::nullopt, headers, nullptr, maxBodyBytes});
    co_return co_await std::move(sending);
}

Task<Result<PlatformHttpResponse>> CommonHttpClient::post(QString path, QByteArray body,
                                                          Headers headers)
{
    auto sending = send({QStringLiteral("POST"), urlOf(path), body, headers, nullptr, 0});
    co_return co_await std::move(sending);
}

Task<Result<PlatformHttpResponse>> CommonHttpClient::sendStream(QString method, QString path,
                                                                std::shared_ptr<QIODevice> body,
                                                                Headers headers)
{
    // The in-memory body stays unset and the device goes in bodyStream. Shared ownership keeps the
    // device alive for as long as the request holds it.
    PlatformHttpRequest request{method, urlOf(path), std::nullopt, headers, nullptr, 0};
    request.bodyStream = std::move(body);
    auto sending = send(std::move(request));
    co_return co_await std::move(sending);
}

Task<Result<PlatformHttpResponse>> CommonHttpClient::put(QString path, QByteArray body,
                                                         Headers headers)
{
    auto sending = send({QStringLiteral("PUT"), urlOf(path), body, headers, nullptr, 0});
    co_return co_await std::move(sending);
}

Task<Result<PlatformHttpResponse>> CommonHttpClient::del(QString path, Headers headers)
{
    auto sending = send({QStringLiteral("DELETE"), urlOf(path), std::nullopt, headers, nullptr, 0});
    co_return co_await std::move(sending);
}

// ---- CommonHttpHeaders

CommonHttpHeaders::CommonHttpHeaders(QString deviceUid, QString userAgent, QString acceptLanguage)
    : m_deviceUid(std::move(deviceUid))
    , m_userAgent(std::move(userAgent))
    , m_acceptLanguage(std::move(acceptLanguage))
{
    log().debug(QString(QStringLiteral("X-Device-Uid: ") + m_deviceUid));
    log().debug(u"X-Device-Class: desktop");
    log().debug(QString(QStringLiteral("User-Agent: ") + m_userAgent));
    log().debug(QString(QStringLiteral("Accept-Language: ") + m_acceptLanguage));
}

CommonHttpClient::Headers
CommonHttpHeaders::getHeaders(const CommonHttpClient::Headers& extra) const
{
    // Built anew on each call from the weakest source to the strongest, so the order of these
    // steps is the precedence. An empty value in `extra` is kept as an empty header; it does not
    // remove one, unlike in setHeader().
    CommonHttpClient::Headers headers;
    setIgnoringCase(headers, QStringLiteral("X-Device-Uid"), m_deviceUid);
    setIgnoringCase(headers, QStringLiteral("X-Device-Class"), QStringLiteral("desktop"));
    setIgnoringCase(headers, QStringLiteral("User-Agent"), m_userAgent);
    setIgnoringCase(headers, QStringLiteral("Accept-Language"), m_acceptLanguage);
    setIgnoringCase(headers, QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    for (const auto& [name, value] : m_custom)
        setIgnoringCase(headers, name, value);
    for (const auto& [name, value] : extra)
        setIgnoringCase(headers, name, value);
    return headers;
}

void CommonHttpHeaders::setHeader(const QString& name, const QString& value)
{
    // Only the custom list changes. Emptying a custom "User-Agent" therefore brings back the
    // default one in the next getHeaders(), and a default header cannot be removed this way.
    if (value.isEmpty())
        removeIgnoringCase(m_custom, name);
    else
        setIgnoringCase(m_custom, name, value);
}

void CommonHttpHeaders::setLanguage(const QString& value)
{
    if (value == m_acceptLanguage)
        return;
    log().debug(QString(QStringLiteral("Set Accept-Language: ") + value));
    m_acceptLanguage = value;
}

// ---- AdapterQuorlHttpClient

AdapterQuorlHttpClient::AdapterQuorlHttpClient(std::shared_ptr<CommonHttpHeaders> headers,
                                               std::shared_ptr<CommonHttpClient> client,
                                               QSet<QString> ownHosts)
    : m_headers(std::move(headers))
    , m_client(std::move(client))
    , m_ownHosts(std::move(ownHosts))
{}

Task<QuorlHttpResponse> AdapterQuorlHttpClient::send(QString method, QString url,
                                                     QuorlHttpRequestOptions options)
{
    const LogFacade facade(QStringLiteral("AdapterQuorlHttpClient"));
    const QUrl address(url, QUrl::StrictMode);
    const QString shown = loggedUrl(address);
    CommonHttpClient::Headers extra;
    for (auto it = options.headers.begin(); it != options.headers.end(); ++it)
        extra.append({it.key(), it.value()});
    CommonHttpClient::Headers headers = m_headers->getHeaders(extra);
    // Done after the merge, so a device id supplied as a custom or extra header is dropped for
    // other hosts too. The match is on the exact host without its port, and entries of m_ownHosts
    // must be lower case to be found; a subdomain needs its own entry.
    if (!m_ownHosts.contains(address.host().toLower()))
        removeIgnoringCase(headers, QStringLiteral("X-Device-Uid"));
    const QByteArray body = options.body.value_or(QString()).toUtf8();
    static const QStringList kSpoken{QStringLiteral("GET"), QStringLiteral("POST"),
                                     QStringLiteral("PUT"), QStringLiteral("DELETE")};
    // Methods must be in upper case: "get" is answered with 501 as well. This check also protects
    // dispatch(), which would send an unknown method as GET.
    if (!kSpoken.contains(method)) {
        facade.error(QString(method + QStringLiteral(": ") + shown +
                             QStringLiteral(" — глагол не поддержан транспортом; 501 answered "
                                            "locally, nothing was sent")));
        co_return QuorlHttpResponse{501, QString(), {}};
    }
    // A placeholder, as a Result needs some value before the branches; both of them overwrite it.
    Result<PlatformHttpResponse> response = fail(u"http"_qs, QString());
    // For POST and PUT a stream takes precedence over the text body. With GET or DELETE a stream
    // is ignored.
    if (options.bodyStream && (method == u"POST" || method == u"PUT")) {
        auto streaming = m_client->sendStream(method, url, options.bodyStream, headers);
        response = co_await std::move(streaming);
    } else {
        auto sending = dispatch(*m_client, method, url, body, headers);
        response = co_await std::move(sending);
    }
    if (!response) {
        facade.error(QString(method + QStringLiteral(": ") + shown + QStringLiteral(" Error: ") +
                             response.error().message));
        co_return QuorlHttpResponse{0, QString(), {}};
    }
    facade.info(QString(method + QStringLiteral(": ") + QString::number(response->statusCode) +
                        u' ' + shown));
    // Decoding a very large body can run out of memory. Catching that here costs the caller one
    // answer, reported as status 0 like a failed request, instead of letting the exception leave
    // the coroutine. The optional lets the text outlive the try block.
    std::optional<QString> text;
    try {
        text = response->text();
    } catch (const std::bad_alloc&) {
        facade.error(QString(method + QStringLiteral(": ") + shown +
                             QStringLiteral(" Error: not enough memory for the answer")));
        co_return QuorlHttpResponse{0, QString(), {}};
    }
    co_return QuorlHttpResponse{response->statusCode, std::move(*text), response->headers};
}

// ---- Identity

QString deviceUidFrom(const QByteArray& machineId)
{
    // The prefix and the cut to 32 of the 64 hex digits are both part of the id: changing either
    // gives every device a new one. The same machine id yields the same result each time, and
    // machines with an empty id would all share one.
    const QByteArray salted = QByteArray("quorl-device-v1:") + machineId;
    return hex(sha256Of(salted)).left(32);
}

QString generateUserAgent(const QString& version)
{
    // The version after the system name is that of the operating system product, not of the
    // kernel. Only the first letter is raised, so a kernel type of "linux" appears as "Linux".
    return QStringLiteral("Quorl-Client/") + version + QStringLiteral(" DESKTOP ") +
           capitalised(QSysInfo::kernelType()) + u' ' + QSysInfo::productVersion() + u' ' +
           QSysInfo::prettyProductName() + u' ' + capitalised(QSysInfo::productType());
}

} // namespace quorl
