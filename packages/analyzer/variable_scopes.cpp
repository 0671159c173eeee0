/*
 * Works out which stretch of the text each `@name` declaration covers, then tests the offset of
 * every read against it. Declarations are found by jumping between `@` signs, and indentation
 * alone decides how far a scope reaches. A separate check follows `$` references through their
 * dotted tail and reports a bracket written after it. The short overloads scan the text themselves
 * and forward to the long ones, which take scans the caller has already made. Positions stay plain
 * offsets into the source until the SourceMap turns them into ranges for a diagnostic.
 */
#include "analyzer/variable_scopes.h"

#include "analyzer/char_search.h"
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
bool isContinuationLine(QStringView line)
{
    // The pattern is static, so it is compiled once and not per line. A name must start with a
    // lower-case letter or `_`, so `Text: x` counts as an element and not as a parameter.
    static const QRegularExpression continuation(QStringLiteral("^(?:#|[a-z_][A-Za-z0-9_]*\\s*:)"));
    return continuation.match(line.mid(indentationOf(line))).hasMatch();
}

// The line that starts at `start`, without its line break.
QStringView lineFrom(const QString& source, int start)
{
    return QStringView(source).mid(start, lineEndOf(source, start) - start);
}

// The end of the last line after the one starting at `lineStart` that lies deeper than `owner`;
// the end of that line when there is none.
int scopeEnd(const QString& source, int lineStart, int owner)
{
    // Starting from the declaration's own line keeps the scope at least that long, even when
    // nothing lies under it.
    int end = lineEndOf(source, lineStart);
    int lineEnd = end;
    while (lineEnd < int(source.size())) {
        const int start = lineEnd + 1;
        // A declaration near the top of a page scopes most of its lines: each line's end is
        // found inline, not by a library call per line.
        lineEnd = int(nextOf<u'\n'>(source, start));
        const QStringView line = QStringView(source).mid(start, lineEnd - start);
        // A line of white space only is blank; it neither ends the scope nor lies in it.
        const int indentation = indentationOf(line);
        if (indentation == line.size())
            continue;
        if (indentation <= owner)
            break;
        // The end moves on a deeper line and not on a blank one. With owner 2 and lines indented
        // 4, blank, 4, blank, 2, the scope ends after the second line at 4: the inner blank is
        // spanned, the trailing one is left out.
        end = lineEnd;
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

// `p` is the reference without its `$` but with its brackets, such as `rows[0]`; the text puts
// back the `$` for the wrong form and braces for the right one.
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

// A declaration on an element's own line is bounded by that line's indentation. On a parameter
// line it belongs to the element above: with `Timer` at 2 and `value:@t` at 4 the result is 2, so
// children at 4 still see the variable. Returning 4 there would shut them out.
int ownerIndent(const QString& source, int lineStart, int indentation)
{
    if (!isContinuationLine(lineFrom(source, lineStart)))
        return indentation;
    int start = lineStart;
    while (start > 0) {
        // `start - 1` is the line break that ends the previous line, so every step moves up by one
        // line until offset 0.
        const int previousEnd = start - 1;
        start = lineStartOf(source, previousEnd);
        const QStringView line = QStringView(source).mid(start, previousEnd - start);
        // Lines at the same depth or deeper are fellow parameters or nested content, not the
        // owner.
        if (isBlank(line) || indentationOf(line) >= indentation)
            continue;
        // A shallower parameter or `#` line is no element either, so the walk goes on past it.
        if (!isContinuationLine(line))
            return indentationOf(line);
    }
    // With no element above, the declaration's own indentation is the bound.
    return indentation;
}

QHash<QString, Scope> declarationScopes(const QString& source)
{
    // From one "@" to the next (`@name`, a lower-case or "_" start): the page is not cut into
    // lines, and only the lines around a declaration are read.
    const QStringView text(source);
    // Names stay in `seen` after their scope is removed, so a third declaration cannot bring the
    // name back.
    QSet<QString> seen;
    QHash<QString, Scope> scopes;
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        if (at + 1 >= text.size())
            break;
        const QChar first = text[at + 1];
        if (!((first >= u'a' && first <= u'z') || first == u'_'))
            continue;
        // For `@rows` at offset 10 the name runs from 11 to 15, and the search resumes at 15,
        // because `at` is set to 14 below.
        qsizetype nameEnd = at + 2;
        while (nameEnd < text.size() && isPatternWordChar(text[nameEnd]))
            ++nameEnd;
        const QString name = source.mid(at + 1, nameEnd - at - 1);
        const int lineStart = lineStartOf(source, int(at));
        // This must follow the name and line lookups above, which still need `at` to point at the
        // `@`.
        at = nameEnd - 1;
        if (seen.contains(name)) {
            scopes.remove(name);
            continue;
        }
        seen.insert(name);
        const QStringView line = lineFrom(source, lineStart);
        const int indentation = indentationOf(line);
        // A declaration that opens a line at column zero covers the whole text, lines above it
        // included. The test for `@` also makes `sliced(1)` valid, since the line then has at
        // least one character.
        if (indentation == 0 && line.startsWith(u'@') && line.sliced(1).startsWith(name)) {
            scopes.insert(name, Scope{0, int(source.size())});
            continue;
        }
        const int owner = ownerIndent(source, lineStart, indentation);
        // The scope starts at the beginning of the line and not at the `@`, so a read earlier on
        // the declaring line counts as inside.
        scopes.insert(name, Scope{lineStart, scopeEnd(source, lineStart, owner)});
    }
    return scopes;
}

// `offset` must stand on the opening bracket, which raises the depth to 1. In `[a[0]]` from offset
// 0 the depth reaches 2 at offset 2 and falls to 1 at offset 4, so the answer is 5.
int matchBracket(const QString& source, int offset)
{
    const int length = int(source.size());
    int depth = 0;
    int k = offset;
    while (k < length) {
        const QChar c = source[k];
        // A bracket inside quotes must not change the depth, so the string is stepped over as a
        // whole.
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

// For `$rows.first[0]` at offset 0, with a span that ends after `rows` at 5, `q` moves to the
// bracket at 11 and `close` is 13. The message then names `rows.first[0]` and the range is 0 to
// 14.
void reportDollarSubscript(const QString& source, const SourceMap& map,
                           const std::vector<Span>& dollarRefs,
                           std::vector<Diagnostic>& diagnostics)
{
    const int length = int(source.size());
    for (const Span& ref : dollarRefs) {
        int q = ref.end;
        // A dot is taken when a name follows it; a full stop after `$name` stays outside the
        // reference. The `q + 1` bound keeps the look-ahead inside the text.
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
        // A bracket left open on its line is not taken as a subscript.
        if (close < 0)
            continue;
        const QString p = source.mid(ref.start, q - ref.start) + source.mid(q, close + 1 - q);
        // `ref.start` lies after the `$`, so one is subtracted to include the sign in the range.
        diagnostics.push_back(
            Diagnostic{DiagnosticSeverity::error, map.rangeOf(ref.start - 1, close + 1),
                       dollarSubscriptMessage(p), QStringLiteral("dollar_subscript"),
                       dollarSubscriptMessageRu(p)});
    }
}

void reportOutOfScope(const QString& source, const SourceMap& map,
                      std::vector<Diagnostic>& diagnostics)
{
    const std::vector<Span> dollarRefs = expression_scan::dollarRefs(source);
    // Kept parallel to `dollarRefs`: the long overload pairs the two by index.
    std::vector<QString> dollarNames;
    dollarNames.reserve(dollarRefs.size());
    for (const Span& ref : dollarRefs)
        dollarNames.push_back(expression_scan::textOf(source, ref));
    reportOutOfScope(source, map,
                     expression_scan::namesInAll(source, expression_scan::expressionSpans(source)),
                     dollarRefs, dollarNames, diagnostics);
}

void reportOutOfScope(const QString& source, const SourceMap& map,
                      const expression_scan::ExpressionNames& expressionNames,
                      const std::vector<Span>& dollarRefs, const std::vector<QString>& dollarNames,
                      std::vector<Diagnostic>& diagnostics)
{
    const QHash<QString, Scope> scopes = declarationScopes(source);
    if (scopes.isEmpty())
        return;
    auto check = [&](Span span, const QString& name) {
        const auto found = scopes.constFind(name);
        // A name without a scope is either not declared here or declared more than once, and
        // neither case is judged.
        if (found == scopes.constEnd())
            return;
        // The scope is half-open and the start of the read decides, so a read that begins exactly
        // at `end` is outside.
        if (found->start <= span.start && span.start < found->end)
            return;
        // A scope over the whole text contains every read, so here `start` is the beginning of the
        // declaring line. Its line number is raised by one for the message.
        const int line = map.locationForOffset(found->start).line + 1;
        diagnostics.push_back(
            Diagnostic{DiagnosticSeverity::warning, map.rangeOf(span.start, span.end),
                       outOfScopeMessage(name, line), QStringLiteral("variable_out_of_scope"),
                       outOfScopeMessageRu(name)});
    };
    for (std::size_t i = 0; i < expressionNames.reads.size(); ++i)
        check(expressionNames.reads[i], expressionNames.readNames[i]);
    for (std::size_t k = 0; k < dollarRefs.size(); ++k)
        check(dollarRefs[k], dollarNames[k]);
    for (const Span& call : expressionNames.calls) {
        const QString name = expression_scan::textOf(source, call);
        // A called name found in the function table is a function; other called names are checked
        // like variable reads.
        if (!QuorlFunctionTable::contains(name))
            check(call, name);
    }
}

} // namespace quorl::variable_scopes
