#include "analyzer/duplicate_object_validator.h"

#include "analyzer/line_text.h"
#include "diagnostics/diagnostic.h"

#include <QStringTokenizer>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// One open line: its indent and the object names written directly under it (a few at most, so a
// list: a set would be made and freed for every line of the page).
struct OpenLine {
    int indent = 0;
    std::vector<QString> objectNames;
};

// The run of ASCII letters after "#".
QString objectName(QStringView trimmed)
{
    qsizetype end = 1;
    while (end < trimmed.size() && trimmed[end].unicode() < 128 && trimmed[end].isLetter())
        ++end;
    return trimmed.mid(1, end - 1).toString();
}

Diagnostic duplicateObject(const SourceMap& map, int start, int end, const QString& name)
{
    return Diagnostic{
        DiagnosticSeverity::error, map.rangeOf(start, end),
        QStringLiteral("A second `#") + name +
            QStringLiteral("` on the same element REPLACES the first, which is dropped whole and "
                           "silently. Merge them into one `#") +
            name + QStringLiteral("` line."),
        QStringLiteral("duplicate_object"),
        QStringLiteral("Второй `#") + name +
            QStringLiteral("` у того же элемента ЗАМЕНЯЕТ первый, и первый пропадает целиком и "
                           "молча. Слейте их в одну строку `#") +
            name + QStringLiteral("`.")};
}

} // namespace

void DuplicateObjectValidator::validate(const SourceText& text,
                                        std::vector<Diagnostic>& diagnostics) const
{
    std::vector<OpenLine> open;
    int lineStart = 0;
    for (const QStringView line : qTokenize(QStringView(text.source), u'\n')) {
        const int start = lineStart;
        lineStart += int(line.size()) + 1;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"//"))
            continue;
        const int indent = blankIndentOf(line);
        while (!open.empty() && open.back().indent >= indent)
            open.pop_back();
        if (trimmed.startsWith(u'#') && !open.empty()) {
            const QString name = objectName(trimmed);
            if (!name.isEmpty()) {
                std::vector<QString>& names = open.back().objectNames;
                if (std::find(names.begin(), names.end(), name) != names.end())
                    diagnostics.push_back(
                        duplicateObject(text.map, start + indent, start + int(line.size()), name));
                else
                    names.push_back(name);
            }
        }
        open.push_back(OpenLine{indent, {}});
    }
}

} // namespace quorl
