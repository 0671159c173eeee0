#include "analyzer/import_child_validator.h"

#include "analyzer/line_text.h"
#include "diagnostics/diagnostic.h"

#include <QStringTokenizer>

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

} // namespace

void ImportChildValidator::validate(const SourceText& text,
                                    std::vector<Diagnostic>& diagnostics) const
{
    std::optional<int> importIndent;
    int lineStart = 0;
    for (const QStringView line : qTokenize(QStringView(text.source), u'\n')) {
        const int start = lineStart;
        lineStart += int(line.size()) + 1;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"//"))
            continue;
        const int indent = blankIndentOf(line);
        if (!importIndent || indent <= *importIndent) {
            const bool isImport = trimmed == u"import" || trimmed.startsWith(u"import ");
            importIndent = isImport ? std::optional<int>(indent) : std::nullopt;
            continue;
        }
        diagnostics.push_back(importChild(text.map, start + indent, start + int(line.size())));
    }
}

} // namespace quorl
