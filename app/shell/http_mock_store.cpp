#include "shell/http_mock_store.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "fs/files.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>

namespace quorl {

namespace {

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

} // namespace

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
    if (name.size() > 80)
        name.truncate(80);
    return name + u'_' + QString::number(fnv1a(upper + u' ' + url), 16) + QStringLiteral(".json");
}

Task<> HttpMockStore::record(QString method, QString url, QuorlHttpResponse response)
{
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
    response.statusCode = status.isInt() ? int(status.toInt()) : 200;
    co_return response;
}

Task<QuorlHttpResponse> MockQuorlHttpClient::send(QString method, QString url,
                                                  QuorlHttpRequestOptions options)
{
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
    auto sending = inner->send(method, url, std::move(options));
    QuorlHttpResponse response = co_await std::move(sending);
    auto recording = store->record(method, url, response);
    co_await std::move(recording);
    co_return response;
}

} // namespace quorl
