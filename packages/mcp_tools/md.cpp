/*
 * Builds replies at two levels: small functions turn texts into Markdown pieces, and mdResult and
 * mdImageResult wrap a finished text or picture in the map a tool answers with. The pieces combine
 * by plain string joining, mdTable for instance going through mdTableRow to mdCellText. Escaping
 * is done for table cells alone; elsewhere the input goes in unchanged.
 */
#include "mcp_tools/md.h"

#include "base/value_map.h"

namespace quorl {

namespace {

Value textItem(const QString& text)
{
    Value item = Value::map();
    item.toMap()->insert(Value(u"type"), Value(u"text"));
    item.toMap()->insert(Value(u"text"), Value(text));
    return item;
}

} // namespace

// Taken by value because replace edits in place. A bar would end the cell and a line feed the row,
// so "a|b", a line feed and "c" come out as "a\|b c".
QString mdCellText(QString text)
{
    return text.replace(u'|', QStringLiteral("\\|")).replace(u'\n', u' ');
}

QString mdTableRow(const QStringList& cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString& cell : cells)
        escaped.append(mdCellText(cell));
    return u"| " + escaped.join(u" | ") + u" |";
}

Value mdResult(const QString& text, bool isError)
{
    Value result = Value::map();
    result.toMap()->insert(Value(u"content"), Value::list({textItem(text)}));
    result.toMap()->insert(Value(u"isError"), Value(isError));
    return result;
}

Value mdErrorResult(const QString& message)
{
    return mdResult(mdError(message), true);
}

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing. The bytes are labelled as PNG
// without being looked at.
Value mdImageResult(const QByteArray& png)
{
    Value item = Value::map();
    item.toMap()->insert(Value(u"type"), Value(u"image"));
    item.toMap()->insert(Value(u"data"), Value(QString::fromLatin1(png.toBase64())));
    item.toMap()->insert(Value(u"mimeType"), Value(u"image/png"));
    Value result = Value::map();
    result.toMap()->insert(Value(u"content"), Value::list({item}));
    result.toMap()->insert(Value(u"isError"), Value(false));
    return result;
}

QString mdError(const QString& message)
{
    return u"**Error:** " + message;
}

QString mdCodeSpan(const QString& text)
{
    return u'`' + text + u'`';
}

QString mdLoc(const std::optional<QString>& file, const QString& line, const QString& column)
{
    const QString position = line + u':' + column;
    return file ? *file + u':' + position : position;
}

// The closing fence gets its own line feed, so code that already ends in one shows an empty last
// line.
QString mdCode(const QString& code, const QString& lang)
{
    return u"```" + lang + u'\n' + code + u"\n```";
}

QString mdUsage(const QString& tool, const QStringList& forms)
{
    QStringList spans;
    for (const QString& form : forms)
        spans.append(mdCodeSpan(form));
    return u"**Usage:** " + mdCodeSpan(tool) + u" — " + spans.join(u" | ");
}

QString mdSections(const QStringList& texts)
{
    QStringList kept;
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty())
            kept.append(text);
    }
    return kept.join(u"\n\n");
}

// Only the first line of a text with several lines gets the dash.
QString mdBullets(const QStringList& texts)
{
    QStringList lines;
    lines.reserve(texts.size());
    for (const QString& text : texts)
        lines.append(u"- " + text);
    return lines.join(u'\n');
}

QString mdTable(const QStringList& headers, const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return {};
    // The separator row is sized by the headers; rows with more or fewer cells are written as they
    // are.
    QStringList separators;
    for (qsizetype i = 0; i < headers.size(); ++i)
        separators.append(u"---"_qs);
    QStringList lines{mdTableRow(headers), u"| " + separators.join(u" | ") + u" |"};
    for (const QStringList& row : rows)
        lines.append(mdTableRow(row));
    QString table = lines.join(u'\n');
    while (!table.isEmpty() && table.back().isSpace())
        table.chop(1);
    return table;
}

QString mdH(const QString& text, int level)
{
    return QString(level, u'#') + u' ' + text;
}

} // namespace quorl
