#include "analyzer/expression_variable_validator.h"

#include "analyzer/char_search.h"
#include "analyzer/line_text.h"

#include "analyzer/expression_functions_ready.h"
#include "analyzer/expression_scan.h"
#include "analyzer/variable_scopes.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/expressions/function_table.h"

#include <QRegularExpression>
#include <QStringTokenizer>

#include <optional>

namespace quorl {

namespace {

using expression_scan::Span;

// Names every document may read: the data binding and the nine expression namespaces.
const QSet<QString>& ambientNames()
{
    static const QSet<QString> names{QStringLiteral("data"),    QStringLiteral("analytics"),
                                     QStringLiteral("consent"), QStringLiteral("file"),
                                     QStringLiteral("input"),   QStringLiteral("navigator"),
                                     QStringLiteral("records"), QStringLiteral("storage"),
                                     QStringLiteral("strings"), QStringLiteral("theme")};
    return names;
}

// Literals, keywords and the plural categories.
bool isFixedName(const QString& name)
{
    static const QSet<QString> names{
        QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("null"),
        QStringLiteral("if"),   QStringLiteral("else"),  QStringLiteral("zero"),
        QStringLiteral("one"),  QStringLiteral("two"),   QStringLiteral("few"),
        QStringLiteral("many"), QStringLiteral("other")};
    return names.contains(name);
}

bool isLoopName(const QString& name)
{
    return name == u"index" || name == u"count";
}

// Whether the document holds a "*Repeat" or a ".builder", whose items read `index` and `count`.
bool containsLoop(const QString& source)
{
    return containsText(source, u"*Repeat") || containsText(source, u".builder");
}

// Whether a line begins (after white space) with the word "import" and a white space. A walk
// from one line start to the next: a search for the word through the page cost more than the
// few characters each line start is read for, and a pattern anchored at every line start was
// tried at every blank of the document.
bool importsOthers(const QString& source)
{
    const QStringView text(source);
    const QStringView word(u"import");
    for (qsizetype start = 0; start >= 0;) {
        qsizetype at = start;
        while (at < text.size() && isPatternSpace(text[at]) && text[at] != u'\n')
            ++at;
        const qsizetype after = at + word.size();
        if (after < text.size() && beginsWith(text.sliced(at), word) && isPatternSpace(text[after]))
            return true;
        const qsizetype lineBreak = text.indexOf(u'\n', at);
        start = lineBreak < 0 ? -1 : lineBreak + 1;
    }
    return false;
}

// Calls `visit` with the parameter list of each callback literal `(a, b) {`: the text between
// the parentheses, a name first and then names, commas and white space only. A scan from one
// "(" to the next, as `\(([A-Za-z_][A-Za-z0-9_,\s]*)\)\s*\{` matches: no "(" lies inside a
// match, and a list that fails leaves the search at the next "(".
template <class Visit> void forEachCallbackParameterList(const QString& source, const Visit& visit)
{
    const qsizetype size = source.size();
    for (qsizetype open = source.indexOf(u'('); open >= 0; open = source.indexOf(u'(', open + 1)) {
        const qsizetype first = open + 1;
        if (first >= size || !expression_scan::isNameStart(source[first]))
            continue;
        qsizetype close = first + 1;
        while (close < size && (expression_scan::isNameChar(source[close]) ||
                                source[close] == u',' || isPatternSpace(source[close])))
            ++close;
        if (close >= size || source[close] != u')')
            continue;
        qsizetype brace = close + 1;
        while (brace < size && isPatternSpace(source[brace]))
            ++brace;
        if (brace >= size || source[brace] != u'{')
            continue;
        visit(QStringView(source).sliced(first, close - first));
        open = brace;
    }
}

// The parameter names of a macro header, after its name: `@Card title:"" count:0`.
void addParamNamesAfter(const QString& rest, QSet<QString>& names)
{
    static const QRegularExpression param(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*:"));
    auto matches = param.globalMatch(rest);
    while (matches.hasNext())
        names.insert(matches.next().captured(1));
}

QString functionMessage(const QString& name)
{
    return u'\'' + name + QStringLiteral("' is a built-in function and `{") + name +
           QStringLiteral("}` does not call it; no variable '") + name +
           QStringLiteral("' is declared here either, so this renders the text \"") + name +
           QStringLiteral("\". Call it (`") + name +
           QStringLiteral("(…)`) or name the variable something else.");
}

QString functionMessageRu(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("” — встроенная функция, и “{") + name +
           QStringLiteral("}” её не вызывает; переменной “") + name +
           QStringLiteral("” здесь тоже не объявлено, поэтому на экран попадёт текст “") + name +
           QStringLiteral("”. Вызовите её — “") + name +
           QStringLiteral("(…)” — или назовите переменную иначе.");
}

QString plainMessage(const QString& name)
{
    return QStringLiteral("Unknown variable '") + name +
           QStringLiteral("' — nothing in this file declares it, so the expression will render "
                          "the text \"") +
           name + QStringLiteral("\" instead of a value. Declare it (`@") + name +
           QStringLiteral(":…`) or read it from a scope this file can see; a route screen does "
                          "not inherit the router's variables.");
}

QString plainMessageRu(const QString& name)
{
    return QStringLiteral("Неизвестная переменная “") + name +
           QStringLiteral("”: в этом файле её ничто не объявляет, поэтому вместо значения "
                          "отрисуется текст “") +
           name + QStringLiteral("”. Объявите её (“@") + name +
           QStringLiteral(":…”) или читайте из области, которую этот файл видит: экран маршрута "
                          "не наследует переменные роутера.");
}

// A whole-value read (`Text $nmae`) of a name nothing declares gives nothing (null).
Diagnostic unknownDollarVariable(const QString& name, Span span, const SourceMap& map)
{
    return Diagnostic{DiagnosticSeverity::warning, map.rangeOf(span.start, span.end),
                      QStringLiteral("Unknown variable '") + name +
                          QStringLiteral("' — nothing in this file declares it, so `$") + name +
                          QStringLiteral("` reads nothing. Declare it (`@") + name +
                          QStringLiteral(":…`) or read it from a scope this file can see."),
                      QStringLiteral("unknown_variable"),
                      QStringLiteral("Неизвестная переменная “") + name +
                          QStringLiteral("”: в этом файле её ничто не объявляет, поэтому “$") +
                          name + QStringLiteral("” ничего не читает. Объявите её (“@") + name +
                          QStringLiteral(":…”) или читайте из области, которую этот файл видит.")};
}

Diagnostic unknownVariable(const QString& name, Span span, const SourceMap& map)
{
    const bool isFunction = QuorlFunctionTable::contains(name);
    return Diagnostic{DiagnosticSeverity::warning, map.rangeOf(span.start, span.end),
                      isFunction ? functionMessage(name) : plainMessage(name),
                      QStringLiteral("unknown_variable"),
                      isFunction ? functionMessageRu(name) : plainMessageRu(name)};
}

} // namespace

QSet<QString> ExpressionVariableValidator::declaredNames(const QString& source)
{
    QSet<QString> names;
    forEachCallbackParameterList(source, [&names](QStringView list) {
        for (const QStringView piece : qTokenize(list, u',')) {
            const QStringView name = piece.trimmed();
            if (!name.isEmpty())
                names.insert(name.toString());
        }
    });
    expression_scan::forEachNameAfterAt(source, [&](QStringView name, qsizetype end) {
        names.insert(name.toString());
        if (name[0] != name[0].toUpper())
            return;
        const int lineEnd = lineEndOf(source, int(end));
        addParamNamesAfter(source.mid(end, lineEnd - end), names);
    });
    return names;
}

bool ExpressionVariableValidator::isMacroLibrary(const QString& source)
{
    bool anyLine = false;
    for (const QStringView line : qTokenize(QStringView(source), u'\n')) {
        if (line.isEmpty() || line.startsWith(u' ') || line.startsWith(u'\t'))
            continue;
        // Trailing whitespace only.
        int end = int(line.size());
        while (end > 0 && line[end - 1].isSpace())
            --end;
        if (end == 0 || line.startsWith(u"//"))
            continue;
        if (!line.startsWith(u'@'))
            return false;
        anyLine = true;
    }
    return anyLine;
}

bool ExpressionVariableValidator::insideOwnLoop(const QString& source, int offset)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    const int lineStart = lineStartOf(source, offset);
    int lineEnd = int(source.indexOf(u'\n', offset));
    if (lineEnd < 0)
        lineEnd = int(source.size());
    int current = indentationOf(QStringView(source).mid(lineStart, lineEnd - lineStart));
    // Upwards line by line; nothing is indented less than column 0.
    int end = lineStart - 1;
    while (end >= 0 && current > 0) {
        const int start = lineStartOf(source, end);
        const QStringView line = QStringView(source).mid(start, end - start);
        end = start - 1;
        if (line.trimmed().isEmpty())
            continue;
        const int indentation = indentationOf(line);
        if (indentation >= current)
            continue;
        const QString firstWord = line.mid(indentation).toString().split(whitespace).first();
        if (firstWord == u"*Repeat" || firstWord.endsWith(u".builder"))
            return true;
        current = indentation;
    }
    return false;
}

void ExpressionVariableValidator::validate(const SourceText& text,
                                           std::vector<Diagnostic>& diagnostics) const
{
    ensureExpressionFunctionsRegistered();
    const QString& source = text.source;
    // One scan of the text serves the three checks.
    const std::vector<Span> expressions = expression_scan::expressionSpans(source);
    const std::vector<Span> dollarRefs = expression_scan::dollarRefs(source);
    variable_scopes::reportDollarSubscript(source, text.map, dollarRefs, diagnostics);
    const expression_scan::ExpressionNames names = expression_scan::namesInAll(source, expressions);
    // Each reference's name is made once, for the scope check and the declaration check below.
    std::vector<QString> dollarNames;
    dollarNames.reserve(dollarRefs.size());
    for (const Span& ref : dollarRefs)
        dollarNames.push_back(expression_scan::textOf(source, ref));
    variable_scopes::reportOutOfScope(source, text.map, names, dollarRefs, dollarNames,
                                      diagnostics);
    if (importsOthers(source) || isMacroLibrary(source))
        return;
    const QSet<QString> declared = declaredNames(source);
    // Searched for only when an undeclared `index` or `count` is read.
    std::optional<bool> loop;
    const auto readsLoopName = [&](const QString& name) {
        if (!isLoopName(name))
            return false;
        if (!loop)
            loop = containsLoop(source);
        return *loop;
    };
    for (std::size_t i = 0; i < names.reads.size(); ++i) {
        const QString& name = names.readNames[i];
        if (declared.contains(name) || readsLoopName(name) || ambientNames().contains(name) ||
            isFixedName(name))
            continue;
        diagnostics.push_back(unknownVariable(name, names.reads[i], text.map));
    }
    // `$name` reads are checked as `{name}` is, so neither form passes a misspelt name silently.
    // A capitalised `$Name` uses a macro, which the macro checks look at.
    for (std::size_t k = 0; k < dollarRefs.size(); ++k) {
        const Span& span = dollarRefs[k];
        if (span.start == 0 || source[span.start - 1] != u'$')
            continue;
        const QString& name = dollarNames[k];
        if (name[0] != name[0].toLower() || declared.contains(name) || readsLoopName(name) ||
            ambientNames().contains(name) || isFixedName(name))
            continue;
        diagnostics.push_back(unknownDollarVariable(name, span, text.map));
    }
}

QStringList ExpressionVariableValidator::readsFrom(const QString& source)
{
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_]\\w*$"));
    ensureExpressionFunctionsRegistered();
    const QSet<QString> declared = declaredNames(source);
    QStringList result;
    auto take = [&](Span span) {
        const QString name = expression_scan::textOf(source, span);
        if (!bareName.match(name).hasMatch() || declared.contains(name))
            return;
        if (name[0] != name[0].toLower())
            return;
        if (ambientNames().contains(name) || isFixedName(name))
            return;
        if (isLoopName(name) && insideOwnLoop(source, span.start))
            return;
        if (!result.contains(name))
            result.append(name);
    };
    auto takeUnlessFunction = [&](Span span) {
        if (!QuorlFunctionTable::contains(expression_scan::textOf(source, span)))
            take(span);
    };
    for (const Span& expression : expression_scan::expressionSpans(source)) {
        for (const Span& span : expression_scan::identifiersIn(source, expression))
            takeUnlessFunction(span);
        for (const Span& span : expression_scan::callsIn(source, expression))
            takeUnlessFunction(span);
    }
    for (const Span& span : expression_scan::dollarRefs(source))
        take(span);
    return result;
}

} // namespace quorl
