/*
 * Carries a platform refusal between three forms: the HTTP answer, the struct and the general
 * Error. fromResponse reads the answer, toError packs the struct into an Error's data map, and
 * from unpacks it again, so both must use the same keys.
 */
#include "platform_client/platform_error.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

using namespace value_fields;

QString PlatformApiException::message() const
{
    // Empty texts are passed over like missing ones: detail "" with title "Conflict" gives
    // "Conflict".
    if (detail && !detail->isEmpty())
        return *detail;
    if (title && !title->isEmpty())
        return *title;
    return QStringLiteral("HTTP ") + QString::number(status);
}

Error PlatformApiException::toError() const
{
    auto data = std::make_shared<ValueMap>();
    data->insert(QStringLiteral("status"), Value(std::int64_t(status)));
    const std::pair<const char16_t*, const std::optional<QString>*> texts[] = {
        {u"code", &code}, {u"title", &title}, {u"detail", &detail}};
    for (const auto& [key, member] : texts) {
        // A missing text gets no key, so that from reads it back as none.
        if (*member)
            data->insert(QString::fromUtf16(key), **member);
    }
    return Error(QString::fromLatin1(kPlatformApiErrorKind), message(), Value(data));
}

std::optional<PlatformApiException> PlatformApiException::from(const Error& error)
{
    if (!isPlatformApiError(error))
        return std::nullopt;
    PlatformApiException refusal;
    // An error of the right kind without a data map still gives a refusal, with status 0 and no
    // texts.
    if (const ValueMap* data = mapOf(error.data)) {
        refusal.status = saturatedInt(field(*data, u"status")).value_or(0);
        refusal.code = textOf(field(*data, u"code"));
        refusal.title = textOf(field(*data, u"title"));
        refusal.detail = textOf(field(*data, u"detail"));
    }
    return refusal;
}

PlatformApiException PlatformApiException::fromResponse(int status, const QByteArray& body)
{
    PlatformApiException refusal{.status = status};
    const Result<Value> json = decodeJsonUtf8(body);
    // A body that is not a JSON object, such as a proxy's HTML page, leaves only the status, and
    // message() then gives "HTTP 502".
    if (json && json->isMap()) {
        const ValueMap& map = *json->toMap();
        refusal.code = nonEmptyTextOf(field(map, u"code"));
        refusal.title = nonEmptyTextOf(field(map, u"title"));
        refusal.detail = nonEmptyTextOf(field(map, u"detail"));
    }
    return refusal;
}

bool isPlatformApiError(const Error& error)
{
    return error.kind == QLatin1StringView(kPlatformApiErrorKind);
}

Error platformFormatError(const QString& message)
{
    return Error(QString::fromLatin1(kPlatformFormatErrorKind), message);
}

} // namespace quorl
