/*
 * Decodes the text of a project data file, choosing the reader by the path's extension. For JSON
 * Lines the text is cut into lines, each non-blank one goes through decodeJson, and the first
 * failure ends the work with no partial list.
 */
#include "assets/data_file.h"

#include "assets/asset_mime.h"
#include "base/json.h"

#include <QList>
#include <QStringView>

namespace quorl {

namespace {

// Splits at "\n", "\r\n" or a lone "\r".
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines << text.sliced(start, i - start);
        // Steps over the second half of "\r\n"; otherwise the pair would count as two breaks and
        // shift the line numbers in errors.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break counts as a line even when empty; the caller skips blank ones.
    lines << text.sliced(start);
    return lines;
}

// A text with nothing but blank lines gives an empty list, not an error.
Result<Value> decodeJsonLines(QStringView text)
{
    ValueList values;
    const QList<QStringView> lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        Result<Value> value = decodeJson(line);
        if (!value)
            return fail(QStringLiteral("data.format"),
                        QStringLiteral("line %1: ").arg(i + 1) + value.error().message);
        values.push_back(std::move(*value));
    }
    return Value::list(std::move(values));
}

} // namespace

bool isQuorlDataFile(QStringView path)
{
    const QString extension = quorlAssetExtension(path);
    return extension == u".json" || extension == u".jsonl";
}

Result<Value> decodeQuorlData(QStringView path, QStringView text)
{
    if (quorlAssetExtension(path) == u".jsonl")
        return decodeJsonLines(text);
    return decodeJson(text);
}

} // namespace quorl
