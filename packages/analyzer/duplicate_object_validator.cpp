#include "analyzer/duplicate_object_validator.h"

#include "analyzer/line_text.h"
#include "analyzer/line_walk.h"
#include "diagnostics/diagnostic.h"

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

// Keeps the lines still open above the current one, each with the objects written under it.
class DuplicateObjectCheck final : public LineCheck {
public:
    explicit DuplicateObjectCheck(const SourceMap& map)
        : m_map(map)
    {}

    void line(const TextLine& line, std::vector<Diagnostic>& findings) override
    {
        const QStringView trimmed = line.trimmed;
        if (trimmed.isEmpty() || beginsWith(trimmed, u"//"))
            return;
        const int indent = line.blankIndent;
        while (!m_open.empty() && m_open.back().indent >= indent)
            m_open.pop_back();
        if (trimmed.startsWith(u'#') && !m_open.empty()) {
            const QString name = objectName(trimmed);
            if (!name.isEmpty()) {
                std::vector<QString>& names = m_open.back().objectNames;
                if (std::find(names.begin(), names.end(), name) != names.end())
                    findings.push_back(
                        duplicateObject(m_map, line.start + indent, line.end(), name));
                else
                    names.push_back(name);
            }
        }
        m_open.push_back(OpenLine{indent, {}});
    }

private:
    const SourceMap& m_map;
    std::vector<OpenLine> m_open;
};

} // namespace

void DuplicateObjectValidator::validate(const SourceText& text,
                                        std::vector<Diagnostic>& diagnostics) const
{
    DuplicateObjectCheck check(text.map);
    walkLines(text.source, check, diagnostics);
}

std::unique_ptr<LineCheck> DuplicateObjectValidator::lineCheck(const SourceText& text) const
{
    return std::make_unique<DuplicateObjectCheck>(text.map);
}

} // namespace quorl
