/*
 * Sets one text entry by decoding the JSON, changing its root map and encoding the whole document
 * again.
 */
#include "editing/translation_arb.h"

#include "base/json.h"
#include "base/value_map.h"

namespace quorl {

Result<QString> setArbValue(const QString& content, const QString& key, const QString& value)
{
    TRY_ASSIGN(root, decodeJson(content));
    if (!root.isMap())
        return fail(QStringLiteral("arb.not_object"), QStringLiteral("ARB root is not a JSON object"));
    root.toMap()->insert(Value(key), Value(value));
    // Everything is encoded afresh, so the input's own spacing does not survive.
    TRY_ASSIGN(text, encodeJson(root, JsonStyle::Pretty));
    return text + QLatin1Char('\n');
}

} // namespace quorl
