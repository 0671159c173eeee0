/*
 * Reports each line that starts with `#` and whose code ends in the separate word `child`.
 * ChildSlotCheck judges one line at a time and appends to the findings it is handed. The validator
 * can walk the whole source itself in validate(), or hand out the same check through lineCheck()
 * for a caller to feed.
 */
#include "analyzer/child_slot_validator.h"

#include "analyzer/line_text.h"
#include "analyzer/line_walk.h"
#include "diagnostics/diagnostic.h"

namespace quorl {

namespace {

// The line without a `//` comment; `//` inside quotes is text (quotes have no escapes).
QStringView withoutComment(QStringView line)
{
    // Null outside quotes. Inside them the same character alone closes, so an apostrophe within
    // double quotes changes nothing.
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
    // A text no longer than the word has no character before it; this test keeps the index below
    // from going negative.
    if (trimmed.size() <= word.size() || !trimmed.endsWith(word))
        return false;
    const QChar before = trimmed[trimmed.size() - word.size() - 1];
    return before == u' ' || before == u'\t';
}

class ChildSlotCheck final : public LineCheck {
public:
    explicit ChildSlotCheck(const SourceMap& map)
        : m_map(map)
    {}

    void line(const TextLine& line, std::vector<Diagnostic>& findings) override
    {
        // Only an object line is judged: one whose first character is "#" (a comment cut from
        // it starts after that "#").
        if (!line.trimmed.startsWith(u'#'))
            return;
        const QStringView code = rightTrimmed(withoutComment(line.text));
        if (!endsWithBareChild(code))
            return;
        // The offset counts from the untrimmed line, so indentation is included: for `#Foo child
        // // x` at offset 10, the code is 10 long and the range is 15 to 20.
        const int end = line.start + int(code.size());
        findings.push_back(Diagnostic{
            DiagnosticSeverity::error, m_map.rangeOf(end - 5, end),
            QStringLiteral("`child` on a `#`-object line is not a slot — the caller's subtree "
                           "is dropped WHOLE, with nothing reported. Move `child` to the "
                           "element line above (`Padding child`)."),
            QStringLiteral("child_on_object"),
            QStringLiteral("`child` на строке `#`-объекта слотом не является — поддерево "
                           "вызывающего пропадает ЦЕЛИКОМ и молча. Перенесите `child` на "
                           "строку элемента выше (`Padding child`).")});
    }

private:
    const SourceMap& m_map;
};

} // namespace

void ChildSlotValidator::validate(const SourceText& text,
                                  std::vector<Diagnostic>& diagnostics) const
{
    ChildSlotCheck check(text.map);
    walkLines(text.source, check, diagnostics);
}

std::unique_ptr<LineCheck> ChildSlotValidator::lineCheck(const SourceText& text) const
{
    // The check keeps a reference to the map, so the map must outlive it.
    return std::make_unique<ChildSlotCheck>(text.map);
}

} // namespace quorl
