/*
 * Reports, as an error, a source line that starts with `@Macros` and goes on to a plain name.
 * validate() walks the whole text with one line check, while lineCheck() hands the same kind of
 * check to a caller that drives the lines itself, so both ways judge a line alike. The check
 * refers to the text's source map, which turns offsets into ranges.
 */
#include "analyzer/macro_slot_declaration_validator.h"

#include "analyzer/line_text.h"
#include "analyzer/line_walk.h"
#include "diagnostics/diagnostic.h"

#include <QRegularExpression>

namespace quorl {

namespace {

QString slotMessage(const QString& name)
{
    return QStringLiteral("`@Macros ") + name +
           QStringLiteral("` does not declare a macro — `@Macros` is the template slot of "
                          "`*Repeat`/`itemBuilder`. Declare it as `@") +
           name + QStringLiteral(" …` and use it as `$") + name + QStringLiteral("`.");
}

QString slotMessageRu(const QString& name)
{
    return QStringLiteral("`@Macros ") + name +
           QStringLiteral("` не объявляет макрос — `@Macros` это слот шаблона "
                          "`*Repeat`/`itemBuilder`. Объявите его как `@") +
           name + QStringLiteral(" …` и вызывайте `$") + name + QStringLiteral("`.");
}

class MacroSlotCheck final : public LineCheck {
public:
    explicit MacroSlotCheck(const SourceMap& map)
        : m_map(map)
    {}

    void line(const TextLine& line, std::vector<Diagnostic>& findings) override
    {
        // A name followed by ":" is a slot parameter (`@Macros index:0`), not a name.
        static const QRegularExpression slotLine(
            QStringLiteral("^@Macros[ \\t]+([A-Za-z_]\\w*)(?![\\w:])"));
        // The expression is anchored at "@Macros": other lines need not be matched.
        if (!beginsWith(line.text, u"@Macros"))
            return;
        // The lookahead also bars a word character so that the name can't be cut short: in
        // `@Macros index:0` the match would otherwise shrink to `inde` and pass.
        const QRegularExpressionMatch match = slotLine.match(line.text.toString());
        if (!match.hasMatch())
            return;
        const QString name = match.captured(1);
        // Match offsets count from the line, hence the added line start; for `@Macros Card title`
        // the range covers the first 12 characters.
        findings.push_back(Diagnostic{
            DiagnosticSeverity::error,
            m_map.rangeOf(line.start, line.start + int(match.capturedEnd())), slotMessage(name),
            QStringLiteral("macro_slot_as_declaration"), slotMessageRu(name)});
    }

private:
    // Not owned: the source map must outlive the check.
    const SourceMap& m_map;
};

} // namespace

void MacroSlotDeclarationValidator::validate(const SourceText& text,
                                             std::vector<Diagnostic>& diagnostics) const
{
    MacroSlotCheck check(text.map);
    walkLines(text.source, check, diagnostics);
}

std::unique_ptr<LineCheck> MacroSlotDeclarationValidator::lineCheck(const SourceText& text) const
{
    return std::make_unique<MacroSlotCheck>(text.map);
}

} // namespace quorl
