/*
 * Decodes a text to a JSON object and rejects repeated keys by comparing two counts: keys as
 * written in the text and keys left after decoding. The scan assumes valid JSON, so decoding has
 * to succeed first.
 */
#include "change_summary/json_object.h"

#include "base/json.h"
#include "base/value_map.h"

namespace quorl {

namespace {

// The number of object members written in a valid JSON text: every string token followed by a
// colon is a member's key.
qsizetype countWrittenKeys(QStringView text)
{
    qsizetype keys = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] != u'"') {
            ++i;
            continue;
        }
        ++i;
        // A backslash skips the character after it too, so an escaped quote does not end the
        // string.
        while (i < n && text[i] != u'"')
            i += text[i] == u'\\' ? 2 : 1;
        ++i;
        while (i < n &&
               (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
        if (i < n && text[i] == u':')
            ++keys;
    }
    return keys;
}

// Adds up the sizes of all maps, including those inside lists, to match a scan that ignores
// nesting.
qsizetype countDecodedKeys(const Value& value)
{
    qsizetype keys = 0;
    if (value.isMap()) {
        keys += qsizetype(value.toMap()->size());
        for (const auto& entry : *value.toMap())
            keys += countDecodedKeys(entry.second);
    } else if (value.isList()) {
        for (const Value& item : *value.toList())
            keys += countDecodedKeys(item);
    }
    return keys;
}

} // namespace

std::optional<MapRef> decodeJsonObjectText(QStringView text)
{
    Result<Value> decoded = decodeJson(text);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    // {"a":1,"a":2} has two written keys but one decoded key, so it is refused.
    if (countDecodedKeys(*decoded) != countWrittenKeys(text))
        return std::nullopt;
    return decoded->toMap();
}

} // namespace quorl
