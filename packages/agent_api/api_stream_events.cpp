/*
 * Reads the token counts of a usage object and puts errors into words. Failures have two
 * renderings: userMessage() picks a chat sentence by error kind, while the toText() methods give a
 * technical line, with ApiStreamFailure handing over to ApiError when the server's answer was the
 * cause.
 */
#include "agent_api/api_stream_events.h"

#include "base/value_fields.h"
#include "base/value_map.h"

namespace quorl {

using namespace value_fields;

namespace {

std::int64_t countOf(const ValueMap& map, QStringView key)
{
    return saturatedInt64(field(map, key)).value_or(0);
}

} // namespace

ApiUsage ApiUsage::fromWire(const Value& usage)
{
    // A value that is not a map gives all zeros, so callers cannot tell it from a real count of
    // zero.
    ApiUsage result;
    const ValueMap* map = mapOf(usage);
    if (!map)
        return result;
    result.promptTokens = countOf(*map, u"prompt_tokens");
    result.promptCacheHitTokens = countOf(*map, u"prompt_cache_hit_tokens");
    result.promptCacheMissTokens = countOf(*map, u"prompt_cache_miss_tokens");
    result.completionTokens = countOf(*map, u"completion_tokens");
    // The reasoning count sits one level deeper than the others; without that inner map it stays
    // 0.
    if (const ValueMap* details = mapOf(field(*map, u"completion_tokens_details")))
        result.reasoningTokens = countOf(*details, u"reasoning_tokens");
    return result;
}

QString apiErrorKindName(ApiErrorKind kind)
{
    switch (kind) {
    case ApiErrorKind::unauthorized:
        return QStringLiteral("unauthorized");
    case ApiErrorKind::outOfBalance:
        return QStringLiteral("outOfBalance");
    case ApiErrorKind::rateLimited:
        return QStringLiteral("rateLimited");
    case ApiErrorKind::upstream:
        return QStringLiteral("upstream");
    case ApiErrorKind::billingUnavailable:
        return QStringLiteral("billingUnavailable");
    case ApiErrorKind::other:
        break;
    }
    // Reached for `other` alone. With no default label, a compiler that checks enum switches can
    // point out a new kind that has no name yet.
    return QStringLiteral("other");
}

QString ApiError::userMessage() const
{
    switch (kind) {
    case ApiErrorKind::unauthorized:
        return QStringLiteral("Сессия истекла — войдите в аккаунт QUORL заново.");
    case ApiErrorKind::outOfBalance:
        return QStringLiteral("Кредиты закончились. Пополните баланс, чтобы продолжить.");
    case ApiErrorKind::rateLimited:
        return QStringLiteral("Слишком много запросов — модель просит подождать.");
    case ApiErrorKind::upstream:
        return QStringLiteral("Сервис временно недоступен, попробуйте ещё раз.");
    case ApiErrorKind::billingUnavailable:
        return QStringLiteral("Генерация сейчас недоступна: сервис не может списать кредиты. Мы "
                              "уже разбираемся — попробуйте позже.");
    case ApiErrorKind::other:
        break;
    }
    // Only this fallback shows the status, so a 404 of kind `other` ends in "(404)".
    return QStringLiteral("Запрос отклонён (%1).").arg(status);
}

QString ApiError::toText() const
{
    // One arg() call with three values replaces all markers in a single pass. Chained calls would
    // also replace a "%1" that happens to stand in the server's body.
    return QStringLiteral("ApiException(%1, ApiErrorKind.%2): %3")
        .arg(QString::number(status), apiErrorKindName(kind), body);
}

QString ApiStreamFailure::toText() const
{
    // The type decides which member counts: `api` is read for Type::api, `message` for transport,
    // and neither for notSignedIn.
    switch (type) {
    case Type::api:
        return api.toText();
    case Type::notSignedIn:
        return QStringLiteral("ApiNotSignedInException: no platform session");
    case Type::transport:
        break;
    }
    return message;
}

} // namespace quorl
