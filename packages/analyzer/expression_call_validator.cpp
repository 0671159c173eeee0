/*
 * Checks the calls in a document's expressions against the registered functions and namespaces,
 * and appends a warning in English and Russian for each mismatch. A run collects the declared
 * names first, then sends plain calls to the function table and calls with a receiver to that
 * receiver's namespace. Both routes meet in one arity check, which splits the source after the
 * open bracket into positional arguments and looks at their literal types only once their number
 * fits. An argument whose type can't be read from its text gives no type warning.
 */
#include "analyzer/expression_call_validator.h"

#include "analyzer/closest_names.h"
#include "analyzer/expression_calls.h"
#include "analyzer/expression_functions_ready.h"
#include "analyzer/expression_scan.h"
#include "analyzer/line_text.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/function_table.h"
#include "element_parser/functions/expression_namespaces.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// The names declared by `@name:` or `@name ` (`@([A-Za-z_][A-Za-z0-9_]*)\s*[:\s]`): a scan from
// one "@" to the next, since no "@" lies inside such a declaration.
QSet<QString> declaredNames(const QString& source)
{
    QSet<QString> names;
    expression_scan::forEachNameAfterAt(source, [&](QStringView name, qsizetype end) {
        // White space after the name, or a colon right after it.
        if (end < source.size() && (isPatternSpace(source[end]) || source[end] == u':'))
            names.insert(name.toString());
    });
    return names;
}

// The literal shape of an argument text, or none for names, calls, map literals and templates.
std::optional<QuorlArgType> literalShape(const QString& argument)
{
    // Matches only the head of a callback, so the body may hold anything: `(a, b){ a + b }` is a
    // callback, while the bracketed sum `(a + b)` is not.
    static const QRegularExpression callbackLiteral(
        QStringLiteral("^\\(\\s*[A-Za-z_,\\s]*\\)\\s*\\{"));
    // Anchored at both ends, so `-3`, `2.5` and `0xFF` are numbers, but `2 + 3` gets no shape.
    static const QRegularExpression numberLiteral(
        QStringLiteral("^-?(\\d+\\.?\\d*|0[xX][0-9a-fA-F]+)$"));
    const QString text = argument.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text[0] == u'"' || text[0] == u'\'') {
        // The literal must reach the end of the text. In `"a" + b` it ends early, so the argument
        // is an expression and its type stays open.
        if (expression_scan::skipLiteral(text, 0) == text.size())
            return QuorlArgType::string;
        return std::nullopt;
    }
    if (text[0] == u'[')
        return QuorlArgType::list;
    if (callbackLiteral.match(text).hasMatch())
        return QuorlArgType::callback;
    if (numberLiteral.match(text).hasMatch())
        return QuorlArgType::number;
    return std::nullopt;
}

// Wording for the English message; it has to read well after "expects a" and "got a".
QString englishShape(QuorlArgType type)
{
    switch (type) {
    case QuorlArgType::any:
        return QStringLiteral("any");
    case QuorlArgType::number:
        return QStringLiteral("number");
    case QuorlArgType::string:
        return QStringLiteral("string");
    case QuorlArgType::list:
        return QStringLiteral("list");
    case QuorlArgType::map:
        return QStringLiteral("map");
    case QuorlArgType::collection:
        return QStringLiteral("list or map");
    case QuorlArgType::callback:
        return QStringLiteral("callback `(x){…}`");
    }
    return QString();
}

// The Russian words stand in the accusative, as they follow "ожидает" and "передан(а)" in the
// message.
QString russianShape(QuorlArgType type)
{
    switch (type) {
    case QuorlArgType::any:
        return QStringLiteral("значение");
    case QuorlArgType::number:
        return QStringLiteral("число");
    case QuorlArgType::string:
        return QStringLiteral("строку");
    case QuorlArgType::list:
        return QStringLiteral("список");
    case QuorlArgType::map:
        return QStringLiteral("словарь");
    case QuorlArgType::collection:
        return QStringLiteral("список или словарь");
    case QuorlArgType::callback:
        return QStringLiteral("колбэк `(x){…}`");
    }
    return QString();
}

// State of one validate run, passed by reference through all the checks. It holds references to
// the source, the map and the diagnostics, so it must not outlive them.
struct CallSite {
    const QString& source;
    const SourceMap& map;
    std::vector<Diagnostic>& diagnostics;
    // The suggestion for each unknown function name met so far: a document tends to repeat the
    // same unknown call, and each suggestion compares the name with every known function.
    QHash<QString, QStringList> functionSuggestions;
};

// `start` and `end` are offsets into the source; the map turns them into the range that is
// reported.
void warn(CallSite& site, int start, int end, const QString& code, QString message,
          QString messageRu)
{
    site.diagnostics.push_back(Diagnostic{DiagnosticSeverity::warning, site.map.rangeOf(start, end),
                                          std::move(message), code, std::move(messageRu)});
}

// Expects the number of arguments to have been checked already. Each mismatched argument gets its
// own warning, but all of them carry the range of the whole call.
void checkArgTypes(CallSite& site, const QString& label, const QuorlFnSignature& signature,
                   const QStringList& args, int start, int end)
{
    for (int i = 0; i < args.size(); ++i) {
        const QuorlArgType expected = signature.argTypeAt(i);
        if (expected == QuorlArgType::any)
            continue;
        const std::optional<QuorlArgType> got = literalShape(args[i]);
        // No shape means the text doesn't settle the type, so a variable or a nested call passes
        // here.
        if (!got || *got == expected)
            continue;
        // A collection parameter takes either container, so `[1, 2]` must not be reported although
        // its shape is list, not collection.
        if (expected == QuorlArgType::collection &&
            (*got == QuorlArgType::list || *got == QuorlArgType::map))
            continue;
        // There may be more arguments than names, as in a variadic call. With two names, the third
        // argument (index 2) is called "argument 3".
        const bool named = i < signature.paramNames.size();
        const QString position = QString::number(i + 1);
        const QString where = named ? QString(u'\'' + signature.paramNames[i] + u'\'')
                                    : QStringLiteral("argument ") + position;
        const QString whereRu =
            named ? QString(QStringLiteral("аргументе “") + signature.paramNames[i] + u'”')
                  : QStringLiteral("аргументе ") + position;
        warn(site, start, end, QStringLiteral("arg_type_mismatch"),
             u'\'' + label + QStringLiteral("' expects a ") + englishShape(expected) +
                 QStringLiteral(" for ") + where + QStringLiteral(", got a ") + englishShape(*got) +
                 u'.',
             QStringLiteral("“") + label + QStringLiteral("” ожидает ") + russianShape(expected) +
                 QStringLiteral(" в ") + whereRu + QStringLiteral(", а передан(а) ") +
                 russianShape(*got) + u'.');
    }
}

// Gives at most one kind of finding per call: a wrong count ends in the arity warning, and types
// are compared only when the count fits, since with a wrong count the positions may not line up
// with the parameters.
void checkArity(CallSite& site, const QString& label, const QuorlFnSignature& signature,
                int openParen, int start, int end)
{
    const std::optional<QStringList> args =
        ExpressionCallValidator::positionalArgs(site.source, openParen);
    // The bracket is never closed, so there is no reliable count to judge.
    if (!args)
        return;
    const qint64 count = args->size();
    // No value means no upper limit; `maxArgs` is not read for a variadic signature.
    const std::optional<qint64> max =
        signature.variadic ? std::nullopt : std::optional<qint64>(signature.maxArgs);
    if (count >= signature.minArgs && (!max || count <= *max)) {
        checkArgTypes(site, label, signature, *args, start, end);
        return;
    }
    // Minimum 1 and maximum 3 give "1–3", equal bounds of 2 give "2", and a variadic minimum of 2
    // gives "2+".
    QString expected;
    if (!max)
        expected = QString::number(signature.minArgs) + u'+';
    else if (signature.minArgs == *max)
        expected = QString::number(signature.minArgs);
    else
        expected = QString::number(signature.minArgs) + u'–' + QString::number(*max);
    QString note;
    QString noteRu;
    if (!signature.callbackArgs.empty()) {
        QStringList positions;
        // Callback positions are stored from zero and shown from one: 0 and 2 become "1/3".
        for (std::int64_t position : signature.callbackArgs)
            positions.append(QString::number(position + 1));
        note = QStringLiteral(" (arg ") + positions.join(u'/') +
               QStringLiteral(" must be a callback `(x){…}`)");
        noteRu = QStringLiteral(" (аргумент ") + positions.join(u'/') +
                 QStringLiteral(" должен быть колбэком `(x){…}`)");
    }
    warn(site, start, end, QStringLiteral("wrong_arity"),
         u'\'' + label + QStringLiteral("' expects ") + expected +
             QStringLiteral(" argument(s), got ") + QString::number(count) + note + u'.',
         QStringLiteral("“") + label + QStringLiteral("” ожидает аргументов: ") + expected +
             QStringLiteral(", а передано ") + QString::number(count) + noteRu + u'.');
}

void checkCall(CallSite& site, const ExpressionCall& call)
{
    // The shared pointer keeps the function alive while its signature is in use.
    if (std::shared_ptr<const QuorlExpressionFunction> function =
            QuorlFunctionTable::find(call.name)) {
        checkArity(site, call.name, function->signature(), call.openParen, call.start, call.end);
        return;
    }
    auto known = site.functionSuggestions.constFind(call.name);
    if (known == site.functionSuggestions.constEnd()) {
        // An empty result is stored too, so a name with no close match is also searched for just
        // once per run. `insert` returns an iterator to the new entry, which leaves `known` valid
        // on both paths.
        known = site.functionSuggestions.insert(
            call.name, closestNames(call.name, QuorlFunctionTable::names(), 1, 2));
    }
    const QStringList& suggestion = *known;
    QString message = QStringLiteral("Unknown function '") + call.name + QStringLiteral("'.");
    if (!suggestion.isEmpty())
        message += QStringLiteral(" Did you mean '") + suggestion.first() + QStringLiteral("'?");
    warn(site, call.start, call.end, QStringLiteral("unknown_function"), message,
         QStringLiteral("Неизвестная функция “") + call.name +
             QStringLiteral("”: в QUORL такой нет, и методов JavaScript здесь не существует."));
}

void checkMemberCall(CallSite& site, const ExpressionCall& call)
{
    const QString& receiver = *call.receiver;
    const QuorlNamespace* space = quorlNamespace(receiver);
    // The receiver is not a namespace, so there is no list of methods to hold the call against.
    if (!space)
        return;
    if (const QuorlNamespaceMethod* method = (*space)[call.name]) {
        checkArity(site, receiver + u'.' + call.name, method->signature, call.openParen, call.start,
                   call.end);
        return;
    }
    const QStringList methods = space->methodNames();
    const QStringList suggestion = closestNames(call.name, methods, 1, 2);
    QString message =
        u'\'' + receiver + QStringLiteral("' has no method '") + call.name + u'\'' + u'.';
    QString messageRu = QStringLiteral("У “") + receiver + QStringLiteral("” нет метода “") +
                        call.name + QStringLiteral("”.");
    // With no close name, the message lists all the methods of the namespace instead.
    if (!suggestion.isEmpty()) {
        message += QStringLiteral(" Did you mean '") + suggestion.first() + QStringLiteral("'?");
        messageRu += QStringLiteral(" Возможно, имелось в виду “") + suggestion.first() +
                     QStringLiteral("”?");
    } else {
        message += QStringLiteral(" Available: ") + methods.join(QStringLiteral(", ")) + u'.';
        messageRu += QStringLiteral(" Доступны: ") + methods.join(QStringLiteral(", ")) + u'.';
    }
    warn(site, call.start, call.end, QStringLiteral("unknown_namespace_method"), message,
         messageRu);
}

} // namespace

// Expects `openParen` to be the offset of the opening bracket. Commas split only at depth 1, so
// `(a, [1, 2], k: 3)` yields `a` and `[1, 2]`: the inner comma is at depth 2, and the named `k: 3`
// is dropped.
std::optional<QStringList> ExpressionCallValidator::positionalArgs(const QString& source,
                                                                   int openParen)
{
    static const QRegularExpression namedArg(QStringLiteral("^\\s*[A-Za-z_]\\w*\\s*:"));
    QStringList args;
    QString buffer;
    auto closeSegment = [&] {
        // Empties the buffer before any return, so a skipped segment can't run into the next one.
        const QString segment = std::exchange(buffer, QString());
        // Blank segments are not counted, which makes `()` a call with zero arguments rather than
        // one.
        if (segment.trimmed().isEmpty() || namedArg.match(segment).hasMatch())
            return;
        args.append(segment.trimmed());
    };
    const int length = int(source.size());
    int depth = 0;
    int k = openParen;
    while (k < length) {
        const QChar c = source[k];
        if (c == u'"' || c == u'\'') {
            // Literals are copied whole, so a bracket or comma inside quotes neither changes the
            // depth nor splits an argument.
            const int end = expression_scan::skipLiteral(source, k);
            if (depth >= 1)
                buffer += QStringView(source).mid(k, end - k);
            k = end;
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') {
            // The outermost bracket belongs to the call and stays out of the first argument;
            // deeper ones are part of the argument's text.
            if (depth > 0)
                buffer += c;
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            // This bracket closes the call itself. The last argument has no comma after it, so it
            // is stored here. All bracket kinds share one depth counter.
            if (depth == 1) {
                closeSegment();
                return args;
            }
            buffer += c;
            --depth;
        } else if (c == u',' && depth == 1) {
            closeSegment();
        } else if (depth >= 1) {
            buffer += c;
        }
        ++k;
    }
    // The text ended inside the call, which is kept apart from an empty list, the result for a
    // call without arguments.
    return std::nullopt;
}

void ExpressionCallValidator::validate(const SourceText& text,
                                       std::vector<Diagnostic>& diagnostics) const
{
    // Must come before any lookup, as the checks below read the function table.
    ensureExpressionFunctionsRegistered();
    // Without `map` the table is taken as not filled, and the run stops, since calls would
    // otherwise be reported as unknown functions.
    if (!QuorlFunctionTable::contains(QStringLiteral("map")))
        return;
    // Collected from the whole source up front, so a declaration also covers calls that stand
    // before it.
    const QSet<QString> declared = declaredNames(text.source);
    CallSite site{text.source, text.map, diagnostics, {}};
    for (const ExpressionCall& call : expressionCallsIn(text.source)) {
        if (call.isMember) {
            // A member call without a recorded receiver can't be tied to a namespace and is passed
            // over.
            if (call.receiver)
                checkMemberCall(site, call);
        } else if (!declared.contains(call.name)) {
            checkCall(site, call);
        }
    }
}

} // namespace quorl
