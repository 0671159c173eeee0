/*
 * Reports each non-blank, non-comment line indented deeper than the `import` line above it. Both
 * entry points, validate and lineCheck, use the same ImportChildCheck, which carries one piece of
 * state from line to line. Lines must therefore arrive from top to bottom, with a new check for
 * each text.
 */
#include "analyzer/import_child_validator.h"

#include "analyzer/line_text.h"
#include "analyzer/line_walk.h"
#include "diagnostics/diagnostic.h"

#include <optional>

namespace quorl {

namespace {

Diagnostic importChild(const SourceMap& map, int start, int end)
{
    return Diagnostic{
        DiagnosticSeverity::error, map.rangeOf(start, end),
        QStringLiteral("An `import` takes no children, so this indented line is dropped and never "
                       "renders. A QUORL comment is `//` — a `#` opens an object, which is why a "
                       "hash written as a note becomes markup. Unindent the line, or make it a "
                       "`//` comment."),
        QStringLiteral("import_child"),
        QStringLiteral("У `import` нет детей, поэтому строка с отступом выбрасывается и не "
                       "отрисуется никогда. Комментарий в QUORL — это `//`; решётка открывает "
                       "объект, поэтому пояснение, написанное решёткой, оказывается разметкой. "
                       "Уберите отступ или сделайте строку комментарием `//`.")};
}

// Keeps the indent of the last `import` line while the lines under it are read.
class ImportChildCheck final : public LineCheck {
public:
    explicit ImportChildCheck(const SourceMap& map)
        : m_map(map)
    {}

    void line(const TextLine& line, std::vector<Diagnostic>& findings) override
    {
        // Blank and comment lines leave the state alone, so they neither get reported nor end the
        // block under an `import`.
        const QStringView trimmed = line.trimmed;
        if (trimmed.isEmpty() || beginsWith(trimmed, u"//"))
            return;
        const int indent = line.blankIndent;
        // Only a line at or left of the remembered indent changes the state. With `import` at 0,
        // lines at 2 and 4 are both reported, even if one is itself an `import`; the next line at
        // 0 starts afresh.
        if (!m_importIndent || indent <= *m_importIndent) {
            const bool isImport = trimmed == u"import" || beginsWith(trimmed, u"import ");
            m_importIndent = isImport ? std::optional<int>(indent) : std::nullopt;
            return;
        }
        // The range skips the leading blanks and runs to the line's end.
        findings.push_back(importChild(m_map, line.start + indent, line.end()));
    }

private:
    // Held by reference, so the check returned by lineCheck must not outlive the text's map.
    const SourceMap& m_map;
    std::optional<int> m_importIndent;
};

} // namespace

void ImportChildValidator::validate(const SourceText& text,
                                    std::vector<Diagnostic>& diagnostics) const
{
    ImportChildCheck check(text.map);
    walkLines(text.source, check, diagnostics);
}

std::unique_ptr<LineCheck> ImportChildValidator::lineCheck(const SourceText& text) const
{
    return std::make_unique<ImportChildCheck>(text.map);
}

} // namespace quorl
