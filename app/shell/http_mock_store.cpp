/*
 * Keeps HTTP answers as JSON files in a folder and replays them. RecordingQuorlHttpClient sends a
 * request first and stores the answer when no credential is recognised in the exchange;
 * MockQuorlHttpClient looks for a stored answer first and sends only when there is none. Both meet
 * in fileNameFor, which derives the file from method and address, so recording and lookup must be
 * given the same address text to match.
 */
#include "shell/http_mock_store.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "fs/files.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace quorl {

namespace {

// Mixes in whole UTF-16 units, one round per unit, and wraps at 32 bits. The result is part of the
// file names, so a change here would leave recorded files unfound.
std::uint32_t fnv1a(const QString& text)
{
    std::uint32_t hash = 0x811c9dc5u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'.' || u == u'_' || u == u'-';
}

// A member name as credentials are recognised: lower case, without "_" and "-".
QString normalisedName(QString name)
{
    name = name.toLower();
    name.remove(u'_');
    name.remove(u'-');
    return name;
}

// The entries have to be in normalised form or they could never match. "Access_Token" becomes
// "accesstoken" and matches; the whole name is compared, so "tokenCount" does not.
bool isCredentialName(const QString& name)
{
    static const QStringList kNames{QStringLiteral("password"),     QStringLiteral("passwd"),
                                    QStringLiteral("token"),        QStringLiteral("accesstoken"),
                                    QStringLiteral("refreshtoken"), QStringLiteral("idtoken"),
                                    QStringLiteral("sessiontoken"), QStringLiteral("authtoken"),
                                    QStringLiteral("clientsecret"), QStringLiteral("apikey"),
                                    QStringLiteral("secret")};
    return kNames.contains(normalisedName(name));
}

// Whether a JSON value has a credential member at any depth (the decoder bounds the depth).
bool hasCredentialMember(const Value& value)
{
    // Member names decide, not values. Lists are walked too, so {"items": [{"api_key": 1}]} is
    // found at the third level.
    if (value.isMap()) {
        for (const auto& [key, member] : *value.toMap()) {
            if ((key.isString() && isCredentialName(key.toString())) || hasCredentialMember(member))
                return true;
        }
    } else if (value.isList()) {
        for (const Value& item : *value.toList()) {
            if (hasCredentialMember(item))
                return true;
        }
    }
    return false;
}

bool bodyHasCredentials(const QString& body)
{
    if (body.isEmpty())
        return false;
    // A body that decodes as JSON is judged by its members alone; other text is read as form
    // fields.
    if (const auto json = decodeJson(body))
        return hasCredentialMember(*json);
    // Form fields ("user=ann&password=...").
    for (const auto& [name, value] : QUrlQuery(body).queryItems()) {
        // Names are decoded before the comparison, so "pass%77ord" counts as "password".
        if (isCredentialName(QUrl::fromPercentEncoding(name.toUtf8())))
            return true;
    }
    return false;
}

bool hasHeader(const QHash<QString, QString>& headers, const QStringList& lowerCaseNames)
{
    // QHash finds keys by exact case, while HTTP header names ignore case, hence the scan.
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (lowerCaseNames.contains(it.key().toLower()))
            return true;
    }
    return false;
}

} // namespace

bool exchangeCarriesCredentials(const QuorlHttpRequestOptions& request,
                                const QuorlHttpResponse& response)
{
    static const QStringList kRequestHeaders{
        QStringLiteral("cookie"), QStringLiteral("authorization"),
        QStringLiteral("proxy-authorization"), QStringLiteral("x-api-key")};
    return hasHeader(request.headers, kRequestHeaders) ||
           hasHeader(response.headers, {QStringLiteral("set-cookie")}) ||
           bodyHasCredentials(request.body.value_or(QString())) ||
           bodyHasCredentials(response.body);
}

// For "get", host example.org and path /v1/items the name starts with "GET_example.org_v1_items".
// The query shows only through the hash, which covers the upper-case method and the whole address;
// an address that does not parse gets "url" as its host.
QString HttpMockStore::fileNameFor(const QString& method, const QString& url)
{
    const QString upper = method.toUpper();
    const QUrl parsed(url, QUrl::StrictMode);
    const QString host =
        parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : QStringLiteral("url");
    const QString path = parsed.isValid() ? parsed.path() : QString();
    QString name = upper + u'_' + host + QString(path).replace(u'/', u'_');
    for (QChar& c : name) {
        if (!isNameCharacter(c))
            c = u'_';
    }
    // Cut before the hash is appended, so long names still differ: at most 80 characters, "_", 8
    // hex digits and ".json", 94 in all.
    if (name.size() > 80)
        name.truncate(80);
    return name + u'_' + QString::number(fnv1a(upper + u' ' + url), 16) + QStringLiteral(".json");
}

Task<> HttpMockStore::record(QString method, QString url, QuorlHttpResponse response)
{
    // Answers outside 200 to 299 are not kept, so a passing error is not replayed later.
    if (response.statusCode < 200 || response.statusCode > 299 || !m_provider)
        co_return;
    auto asking = m_provider();
    const std::optional<QString> folder = co_await std::move(asking);
    if (!folder || !QDir().mkpath(*folder))
        co_return;
    ValueMap mock;
    mock.insert(QStringLiteral("method"), method.toUpper());
    mock.insert(QStringLiteral("url"), url);
    mock.insert(QStringLiteral("statusCode"), response.statusCode);
    mock.insert(QStringLiteral("savedAt"),
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // JSON is stored as a structure, other text as a string. lookup encodes the structure again,
    // so the replayed text may differ in white space.
    const auto json = decodeJson(response.body);
    mock.insert(QStringLiteral("body"), json ? *json : Value(response.body));
    const auto bytes =
        encodeJsonUtf8(Value(std::make_shared<ValueMap>(std::move(mock))), JsonStyle::Pretty);
    if (bytes)
        (void)writeFileAtomicallyInside(*folder, fileNameFor(method, url), *bytes);
}

Task<std::optional<QuorlHttpResponse>> HttpMockStore::lookup(QString method, QString url)
{
    if (!m_provider)
        co_return std::nullopt;
    auto asking = m_provider();
    const std::optional<QString> folder = co_await std::move(asking);
    if (!folder)
        co_return std::nullopt;
    // The name alone decides the match; the method, url and savedAt members are not read back. A
    // file that cannot be read or is not a JSON object counts as no recording.
    const auto bytes = readFileBytes(*folder + u'/' + fileNameFor(method, url), kMaxMockBytes);
    if (!bytes)
        co_return std::nullopt;
    const auto json = decodeJsonUtf8(*bytes);
    const ValueMap* mock = json ? value_fields::mapOf(*json) : nullptr;
    if (!mock)
        co_return std::nullopt;
    QuorlHttpResponse response;
    const Value body = value_fields::field(*mock, u"body");
    if (body.isString())
        response.body = body.toString();
    else
        response.body = encodeJson(body).value_or(QString());
    const Value status = value_fields::field(*mock, u"statusCode");
    // A file without an integer status counts as 200.
    response.statusCode = status.isInt() ? int(status.toInt()) : 200;
    co_return response;
}

Task<QuorlHttpResponse> MockQuorlHttpClient::send(QString method, QString url,
                                                  QuorlHttpRequestOptions options)
{
    // Local references keep both alive across the waits, even if this client is destroyed
    // meanwhile.
    const std::shared_ptr<HttpMockStore> store = m_store;
    const std::shared_ptr<QuorlHttpClientInterface> inner = m_inner;
    auto looking = store->lookup(method, url);
    std::optional<QuorlHttpResponse> recorded = co_await std::move(looking);
    if (recorded)
        co_return std::move(*recorded);
    options.queryParameters.clear();
    auto sending = inner->send(method, url, std::move(options));
    co_return co_await std::move(sending);
}

Task<QuorlHttpResponse> RecordingQuorlHttpClient::send(QString method, QString url,
                                                       QuorlHttpRequestOptions options)
{
    const std::shared_ptr<HttpMockStore> store = m_store;
    const std::shared_ptr<QuorlHttpClientInterface> inner = m_inner;
    // The options are moved into the request, yet the credential check afterwards needs their
    // headers and body.
    const QuorlHttpRequestOptions sent = options;
    auto sending = inner->send(method, url, std::move(options));
    QuorlHttpResponse response = co_await std::move(sending);
    if (!exchangeCarriesCredentials(sent, response)) {
        // The caller gets the answer only after the recording has finished; a lost write does not
        // change it.
        auto recording = store->record(method, url, response);
        co_await std::move(recording);
    }
    co_return response;
}

} // namespace quorl
