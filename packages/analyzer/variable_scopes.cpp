#include "analyzer/variable_scopes.h"

#include "analyzer/line_text.h"

#include "analyzer/expression_scan.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/expressions/function_table.h"

#include <QRegularExpression>
#include <QSet>

namespace quorl::variable_scopes {

namespace {

using expression_scan::Span;

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// A parameter line ("name:…") or a "#" line: it continues the element above it.
bool isContinuationLine(const QString& line)
{
    static const QRegularExpression continuation(QStringLiteral("^(?:#|[a-z_][A-Za-z0-9_]*\\s*:)"));
    return continuation.match(line.mid(indentationOf(line))).hasMatch();
}

std::vector<int> lineStartsOf(const QStringList& lines)
{
    std::vector<int> starts;
    starts.reserve(std::size_t(lines.size()));
    int offset = 0;
    for (const QString& line : lines) {
        starts.push_back(offset);
        offset += int(line.size()) + 1;
    }
    return starts;
}

// The end of the last line after `index` that lies deeper than `owner`; the end of line `index`
// when there is none.
int scopeEnd(const QStringList& lines, const std::vector<int>& starts, int index, int owner)
{
    int end = starts[std::size_t(index)] + int(lines[index].size());
    for (int k = index + 1; k < lines.size(); ++k) {
        if (isBlank(lines[k]))
            continue;
        if (indentationOf(lines[k]) <= owner)
            break;
        end = starts[std::size_t(k)] + int(lines[k].size());
    }
    return end;
}

QString outOfScopeMessage(const QString& name, int line)
{
    return u'\'' + name + QStringLiteral("' is declared on line ") + QString::number(line) +
           QStringLiteral(", but a declaration is visible only to its CHILDREN — this read is on "
                          "a sibling branch, so it renders the text \"") +
           name +
           QStringLiteral("\" instead of the value. Nest this element under the declaration (or "
                          "move the declaration up so it wraps both).");
}

QString outOfScopeMessageRu(const QString& name)
{
    return QStringLiteral("Переменная “") + name +
           QStringLiteral("” объявлена в этом файле, но НЕ в той ветке: объявление видно только "
                          "поддереву под собой, поэтому здесь отрисуется текст “") +
           name + QStringLiteral("”, без ошибки.");
}

QString dollarSubscriptMessage(const QString& p)
{
    return QStringLiteral("`$") + p +
           QStringLiteral("` does not read an element: the `$` form takes the whole token as a "
                          "variable NAME (it follows dots, not brackets), so nothing matches ") +
           u'"' + p + u'"' +
           QStringLiteral(" and the value is null — the widget renders EMPTY, with no error. "
                          "Subscripts belong in an expression: `{") +
           p + QStringLiteral("}`.");
}

QString dollarSubscriptMessageRu(const QString& p)
{
    return QStringLiteral("“$") + p +
           QStringLiteral("” не читает элемент: форма “$” берёт весь токен как ИМЯ переменной "
                          "(следует за точками, но не за скобками), поэтому “") +
           p +
           QStringLiteral("” ничему не соответствует и значение равно null — виджет рисует "
                          "ПУСТОТУ, без ошибки. Индекс пишется в выражении: “{") +
           p + QStringLiteral("}”.");
}

} // namespace

int ownerIndent(const QStringList& lines, int index, int indentation)
{
    if (!isContinuationLine(lines[index]))
        return indentation;
    for (int k = index - 1; k >= 0; --k) {
        const QString& line = lines[k];
        if (isBlank(line) || indentationOf(line) >= indentation)
            continue;
        if (!isContinuationLine(line))
            return indentationOf(line);
    }
    return indentation;
}

QHash<QString, Scope> declarationScopes(const QString& source)
{
    static const QRegularExpression declaration(QStringLiteral("@([a-z_][A-Za-z0-9_]*)"));
    if (!source.contains(u'@'))
        return {};
    const QStringList lines = source.split(u'\n');
    const std::vector<int> starts = lineStartsOf(lines);
    QSet<QString> seen;
    QHash<QString, Scope> scopes;
    for (int j = 0; j < lines.size(); ++j) {
        const QString& line = lines[j];
        // Most lines declare nothing; the expression runs only on those with an "@".
        if (!line.contains(u'@'))
            continue;
        auto matches = declaration.globalMatch(line);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            if (seen.contains(name)) {
                scopes.remove(name);
                continue;
            }
            seen.insert(name);
            const int indentation = indentationOf(line);
            if (indentation == 0 && line.startsWith(u'@' + name)) {
                scopes.insert(name, Scope{0, int(source.size())});
                continue;
            }
            const int owner = ownerIndent(lines, j, indentation);
            scopes.insert(name, Scope{starts[std::size_t(j)], scopeEnd(lines, starts, j, owner)});
        }
    }
    return scopes;
}

int matchBracket(const QString& source, int offset)
{
    const int length = int(source.size());
    int depth = 0;
    int k = offset;
    while (k < length) {
        const QChar c = source[k];
        if (c == u'"' || c == u'\'') {
            k = expression_scan::skipString(source, k);
            continue;
        }
        if (c == u'\n')
            return -1;
        if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (depth == 1)
                return k;
            --depth;
        }
        ++k;
    }
    return -1;
}

void reportDollarSubscript(const QString& source, const SourceMap& map,
                           std::vector<Diagnostic>& diagnostics)
{
    reportDollarSubscript(source, map, expression_scan::dollarRefs(source), diagnostics);
}

void reportDollarSubscript(const QString& source, const SourceMap& map,
                           const std::vector<Span>& dollarRefs,
                           std::vector<Diagnostic>& diagnostics)
{
    const int length = int(source.size());
    for (const Span& ref : dollarRefs) {
        int q = ref.end;
        while (q + 1 < length && source[q] == u'.') {
            if (!expression_scan::isNameStart(source[q + 1]))
                break;
            q += 1;
            while (q < length && expression_scan::isNameChar(source[q]))
                ++q;
        }
        if (q >= length || source[q] != u'[')
            continue;
        const int close = matchBracket(source, q);
        if (close < 0)
            continue;
        const QString p = source.mid(ref.start, q - ref.start) + source.mid(q, close + 1 - q);
        diagnostics.push_back(
            Diagnostic{DiagnosticSeverity::error, map.rangeOf(ref.start - 1, close + 1),
                       dollarSubscriptMessage(p), QStringLiteral("dollar_subscript"),
                       dollarSubscriptMessageRu(p)});
    }
}

void reportOutOfScope(const QString& source, const SourceMap& map,
                      std::vector<Diagnostic>& diagnostics)
{
    reportOutOfScope(source, map, expression_scan::expressionSpans(source),
                     expression_scan::dollarRefs(source), diagnostics);
}

void reportOutOfScope(const QString& source, const SourceMap& map,
                      const std::vector<Span>& expressions, const std::vector<Span>& dollarRefs,
                      std::vector<Diagnostic>& diagnostics)
{
    const QHash<QString, Scope> scopes = declarationScopes(source);
    if (scopes.isEmpty())
        return;
    auto check = [&](Span span) {
        const QString name = expression_scan::textOf(source, span);
        const auto found = scopes.constFind(name);
        if (found == scopes.constEnd())
            return;
        if (found->start <= span.start && span.start < found->end)
            return;
        const int line = map.locationForOffset(found->start).line + 1;
        diagnostics.push_back(
            Diagnostic{DiagnosticSeverity::warning, map.rangeOf(span.start, span.end),
                       outOfScopeMessage(name, line), QStringLiteral("variable_out_of_scope"),
                       outOfScopeMessageRu(name)});
    };
    for (const Span& expression : expressions) {
        for (const Span& name : expression_scan::identifiersIn(source, expression))
            check(name);
    }
    for (const Span& ref : dollarRefs)
        check(ref);
    for (const Span& expression : expressions) {
        for (const Span& call : expression_scan::callsIn(source, expression)) {
            if (!QuorlFunctionTable::contains(expression_scan::textOf(source, call)))
                check(call);
        }
    }
}

} // namespace quorl::variable_scopes
