/*
 * Builds the key and the stored text for a cached HTTP response, and reads that text back. Storing
 * uses the key and envelope functions; reading goes through one of two functions that share the
 * same freshness check. One returns the body as text, the other decodes it as JSON on the way.
 * Time is passed in by the caller, so no clock is read here.
 */
#include "render/data/http_response_cache.h"

#include "render/runtime_scope.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"

namespace quorl {

namespace {

constexpr QStringView kHttpEnvelopeBodyKey = u"body";

// Whether the envelope's "url" is the address and its "at" an integer at most 24 hours before now.
bool isFreshHttpEnvelopeFor(const ValueMap& envelope, std::int64_t nowMillis, const QString& url)
{
    // A missing "at" or "url" reads as a null value, which is no integer and equals no address, so
    // an incomplete envelope is refused.
    const Value at = envelope.value(Value(u"at"_qs));
    // Compared this way round, an "at" far in the past cannot overflow the subtraction.
    return envelope.value(Value(u"url"_qs)) == Value(url) && at.isInt() &&
           at.toInt() >= nowMillis - kHttpCacheMaxAgeMillis;
}

} // namespace

std::uint64_t quorlFnv1a64(QStringView text)
{
    // The hash relies on unsigned multiplication wrapping at 64 bits.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const QChar unit : text) {
        hash ^= std::uint64_t(unit.unicode());
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QString quorlHttpCacheKey(const QString& method, const QString& url,
                          const std::optional<QString>& body, const QString& scopeId)
{
    // A missing body and an empty one give the same text, and so the same key.
    const QString inner = url + u'|' + body.value_or(QString());
    const auto hash = std::int64_t(quorlFnv1a64(inner));
    QString hex;
    if (hash < 0) {
        // The magnitude of the most negative value does not fit a signed number.
        const std::uint64_t magnitude = ~std::uint64_t(hash) + 1;
        hex = u'-' + QString::number(magnitude, 16);
    } else {
        hex = QString::number(std::uint64_t(hash), 16);
    }
    // The zeros go in front of the sign: a hash of -1 becomes "-1" and then "00000000000000-1". A
    // negative number with a 16-digit magnitude has 17 characters and is not cut.
    const QString key = u"http:"_qs + method + u':' + hex.rightJustified(16, u'0');
    return quorlScopedKey(scopeId, key);
}

QString quorlHttpCacheEnvelope(const QString& url, const QString& body, std::int64_t atMillis)
{
    auto envelope = std::make_shared<ValueMap>();
    envelope->insert(Value(u"url"_qs), Value(url));
    envelope->insert(Value(kHttpEnvelopeBodyKey.toString()), Value(body));
    envelope->insert(Value(u"at"_qs), Value(atMillis));
    // If encoding fails the result is empty, which is not valid JSON and so reads back as no
    // cached answer.
    return encodeJson(Value(std::move(envelope))).value_or(QString());
}

std::optional<QString> quorlCachedBodyOf(const QString& stored, std::int64_t nowMillis,
                                         const QString& url)
{
    const Result<Value> decoded = decodeJson(stored);
    if (!decoded || !decoded->isMap() || !isFreshHttpEnvelopeFor(*decoded->toMap(), nowMillis, url))
        return std::nullopt;
    const Value body = decoded->toMap()->value(Value(kHttpEnvelopeBodyKey.toString()));
    if (!body.isString())
        return std::nullopt;
    return body.toString();
}

std::optional<Value> quorlCachedDataOf(const QString& stored, std::int64_t nowMillis,
                                       const QString& url)
{
    // The check receives the envelope without its body, which is enough because it looks at the
    // address and the time alone.
    Result<Value> data =
        decodeJsonEmbedded(stored, kHttpEnvelopeBodyKey, [&](const ValueMap& envelopeWithoutBody) {
            return isFreshHttpEnvelopeFor(envelopeWithoutBody, nowMillis, url);
        });
    if (!data)
        return std::nullopt;
    return std::move(*data);
}

} // namespace quorl
