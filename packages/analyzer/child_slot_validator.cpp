#include "analyzer/child_slot_validator.h"

#include "analyzer/line_text.h"
#include "diagnostics/diagnostic.h"

#include <QStringTokenizer>

namespace quorl {

namespace {

// The line without a `//` comment; `//` inside quotes is text (quotes have no escapes).
QStringView withoutComment(QStringView line)
{
    QChar quote;
    for (qsizetype k = 0; k + 1 < line.size(); ++k) {
        const QChar c = line[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuoteChar(c)) {
            quote = c;
        } else if (c == u'/' && line[k + 1] == u'/') {
            return line.first(k);
        }
    }
    return line;
}

// Ends with a blank or tab and the word `child`.
bool endsWithBareChild(QStringView trimmed)
{
    static const QString word = QStringLiteral("child");
    if (trimmed.size() <= word.size() || !trimmed.endsWith(word))
        return false;
    const QChar before = trimmed[trimmed.size() - word.size() - 1];
    return before == u' ' || before == u'\t';
}

} // namespace

void ChildSlotValidator::validate(const SourceText& text,
                                  std::vector<Diagnostic>& diagnostics) const
{
    int lineStart = 0;
    for (const QStringView line : qTokenize(QStringView(text.source), u'\n')) {
        const QStringView code = rightTrimmed(withoutComment(line));
        if (code.trimmed().startsWith(u'#') && endsWithBareChild(code)) {
            const int end = lineStart + int(code.size());
            diagnostics.push_back(Diagnostic{
                DiagnosticSeverity::error, text.map.rangeOf(end - 5, end),
                QStringLiteral("`child` on a `#`-object line is not a slot — the caller's subtree "
                               "is dropped WHOLE, with nothing reported. Move `child` to the "
                               "element line above (`Padding child`)."),
                QStringLiteral("child_on_object"),
                QStringLiteral("`child` на строке `#`-объекта слотом не является — поддерево "
                               "вызывающего пропадает ЦЕЛИКОМ и молча. Перенесите `child` на "
                               "строку элемента выше (`Padding child`).")});
        }
        lineStart += int(line.size()) + 1;
    }
}

} // namespace quorl
