/*
 * Writes the script lines that hand the toolbar words and one call per code block to the code
 * runtime; texts pass through the JSON encoder, which escapes the quotes in them.
 */
#include "web_render/code_runtime.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "web_render/code_words.h"

namespace quorl {

namespace {

QString json(const Value& value)
{
    // Texts, maps and booleans always encode; an empty text would only hide a fault here.
    return encodeJson(value).value_or(QString());
}

} // namespace

// With no blocks the result still holds the declaration of _rcodeWords and is not empty.
QString codeToolsCalls(const std::vector<WebCodeBlock>& blocks, const WebCodeWords& words)
{
    Value notes = Value::map();
    for (const auto& [key, text] : words.notes)
        notes.toMap()->insert(Value(key), Value(text));
    Value object = Value::map();
    object.toMap()->insert(Value(u"copy"), Value(words.copyLabel));
    object.toMap()->insert(Value(u"copied"), Value(words.copiedLabel));
    object.toMap()->insert(Value(u"notes"), notes);
    // The declaration comes first because each call below passes _rcodeWords by name.
    QString lines = QStringLiteral("var _rcodeWords = ") + json(object) + u';';
    for (const WebCodeBlock& block : blocks) {
        lines += QStringLiteral("\nR$code(") + json(Value(block.id)) + QStringLiteral(", ") +
                 (block.live ? QStringLiteral("true") : QStringLiteral("false")) +
                 QStringLiteral(", _rcodeWords);");
    }
    return lines;
}

} // namespace quorl
