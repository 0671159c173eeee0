/*
 * Adds to the plain JSON encoder and decoder what this package's files share: the text ends in a
 * line break, and the top level must be an object.
 */
#include "project/json_document.h"

#include "base/json.h"
#include "project/json_fields.h"

namespace quorl {

Result<QString> encodeJsonDocument(const Value& value)
{
    TRY_ASSIGN(text, encodeJson(value, JsonStyle::Pretty));
    return text + u'\n';
}

Result<MapRef> decodeJsonObject(QStringView text, QStringView fileName)
{
    TRY_ASSIGN(document, decodeJson(text));
    if (!document.isMap())
        return json_fields::formatError(fileName.toString() +
                                        QStringLiteral(" must hold a JSON object."));
    return document.toMap();
}

} // namespace quorl
