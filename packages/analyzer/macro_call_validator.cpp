/*
 * Compares each macro call with the macro's declaration in the same document and warns about
 * surplus children, surplus positional arguments, unknown names and values of another type.
 * declarations first builds a table of signatures from the parsed headers and the raw body lines.
 * The child check then works on groups of children by parsed parent, while the argument checks run
 * in one walk over the elements. Both find the signature through calledMacro, and their findings
 * are gathered in a separate list that is appended to the result at the end.
 */
#include "analyzer/macro_call_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/child_groups.h"
#include "analyzer/closest_names.h"
#include "analyzer/macro_names.h"
#include "analyzer/param_locator.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace quorl {

namespace {

// One declared macro.
struct MacroSignature {
    // Header parameter names and defaults, in order.
    std::vector<std::pair<QString, Value>> params;
    // Further names a call may pass: names the body reads and names bound to an output on the
    // header, less the header's parameters.
    QStringList extraNames;
    // How many positional parameters the declaration has; a call that passes more gets a finding.
    int positionalCount = 0;

    // Null means that the header does not declare the name, while a parameter declared with a null
    // default still gives a pointer. checkNamedArguments relies on that difference to tell an
    // unknown name from one without a comparable default. The pointer refers into `params` and
    // lasts only as long as that list is unchanged.
    [[nodiscard]] const Value* defaultOf(const QString& name) const
    {
        for (const auto& [key, value] : params) {
            if (key == name)
                return &value;
        }
        return nullptr;
    }

    // The candidates for a "did you mean" suggestion, header parameters first.
    [[nodiscard]] QStringList acceptedNames() const
    {
        QStringList names;
        for (const auto& entry : params)
            names.append(entry.first);
        return names + extraNames;
    }
};

// The value as a default is shown: a text in double quotes, anything else in its plain form.
QString defaultText(const Value& value)
{
    switch (value.type()) {
    case Value::Type::String:
        return u'"' + value.toString() + u'"';
    case Value::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Type::Int:
        return QString::number(value.toInt());
    case Value::Type::Double:
        return QString::number(value.toDouble());
    // Lists and maps are shown as empty brackets whatever they hold, which keeps the messages
    // short.
    case Value::Type::List:
        return QStringLiteral("[]");
    case Value::Type::Map:
        return QStringLiteral("{}");
    default:
        return QStringLiteral("null");
    }
}

// Parameters come with their defaults and extra names stand bare, since no default is known for
// them. A title "Hi", a count 3 and an extra name `color` give `title:"Hi" count:3 color`.
QString contractOf(const MacroSignature& signature)
{
    QStringList parts;
    for (const auto& [key, value] : signature.params)
        parts.append(key + u':' + defaultText(value));
    parts += signature.extraNames;
    return parts.join(u' ');
}

// The type word of a literal, or none for values that are not compared (references, bindings,
// expressions, null).
std::optional<QString> typeOf(const Value& value)
{
    // All numbers share one type word, so passing 1.5 where the default is 1 is no mismatch.
    if (value.isNumber())
        return QStringLiteral("a number");
    if (value.isBool())
        return QStringLiteral("a boolean");
    if (value.isList())
        return QStringLiteral("a list");
    if (value.isMap())
        return QStringLiteral("an object");
    if (value.isString()) {
        const QString& text = value.toString();
        // Such a text stands for a value known only later, so calling it a string would raise
        // false mismatches against a number or list default.
        if (text.startsWith(u'$') || text.startsWith(u'@') || text.startsWith(u'{') ||
            text == u"null")
            return std::nullopt;
        return QStringLiteral("a string");
    }
    return std::nullopt;
}

// Keeps the order of first appearance, which is the order in which contractOf shows the extra
// names.
void addUnique(QStringList& names, const QString& name)
{
    if (!names.contains(name))
        names.append(name);
}

// Header parameters bound to an output variable (`name:@var`).
void addHeaderAliases(const QStringList& lines, int index, QStringList& names)
{
    // On a header with `data:@items` this captures `data`, the name before the colon, and not the
    // variable.
    static const QRegularExpression alias(QStringLiteral("([A-Za-z_]\\w*)\\s*:\\s*@"));
    if (index < 0 || index >= lines.size())
        return;
    for (const QRegularExpressionMatch& match : alias.globalMatch(lines[index]))
        addUnique(names, match.captured(1));
}

// Names the body reads: `$name` references and every identifier inside braces.
void addBodyRefs(const QStringList& lines, int header, QStringList& names)
{
    static const QRegularExpression reference(QStringLiteral("\\$([A-Za-z_]\\w*)"));
    // A brace block ends at the first "}" and must close on its own line, because the body is
    // matched one line at a time.
    static const QRegularExpression braces(QStringLiteral("\\{([^}]*)\\}"));
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z_]\\w*"));
    for (int index = header + 1; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (line.trimmed().isEmpty())
            continue;
        // The body ends at the first non-blank line that starts in column 0; blank lines inside it
        // were passed over above.
        if (!line.startsWith(u' ') && !line.startsWith(u'\t'))
            break;
        for (const QRegularExpressionMatch& match : reference.globalMatch(line))
            addUnique(names, match.captured(1));
        // Takes in more than variables: `{item.price * rate}` adds `item`, `price` and `rate`. A
        // name collected needlessly only makes the check more lenient, whereas a missed one would
        // bring a warning for a valid argument.
        for (const QRegularExpressionMatch& block : braces.globalMatch(line)) {
            for (const QRegularExpressionMatch& match : identifier.globalMatch(block.captured(1)))
                addUnique(names, match.captured(0));
        }
    }
}

QHash<QString, MacroSignature> declarations(const AnalysisResult& result, const QString& source)
{
    QHash<QString, MacroSignature> found;
    // Cut only once a declaration needs its body read: most pages declare no macro.
    std::optional<QStringList> cut;
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            // Only a declaration that starts in column 0 is taken, which fits addBodyRefs, where
            // an unindented line ends the body.
            if (!element->hasName() || !isMacroDeclarationName(element->name()) ||
                range.start.column != 0)
                return;
            MacroSignature signature;
            for (const auto& [key, value] : element->params()) {
                if (key.isString())
                    signature.params.emplace_back(key.toString(), value);
            }
            if (!cut)
                cut = source.split(u'\n');
            const QStringList& lines = *cut;
            const int header = range.start.line;
            QStringList extra;
            addBodyRefs(lines, header, extra);
            addHeaderAliases(lines, header, extra);
            // A declared parameter that the body also reads would otherwise be listed twice in the
            // contract, once with its default and once bare.
            for (const auto& entry : signature.params)
                extra.removeAll(entry.first);
            signature.extraNames = extra;
            signature.positionalCount = int(element->positionalParams().size());
            // Stored without the name's first character, just as calledMacro looks it up without
            // the "$". A later declaration of the same name replaces the earlier one.
            found.insert(element->name().mid(1), signature);
        });
    return found;
}

// The macro a `$Name` element calls, when the document declares it.
const MacroSignature* calledMacro(const QuorlElement* element,
                                  const QHash<QString, MacroSignature>& declared)
{
    // The null test matters for checkChildCount, which passes on a group's parent without looking
    // at it first.
    if (!element || !element->hasName() || !element->name().startsWith(u'$'))
        return nullptr;
    const auto at = declared.constFind(element->name().mid(1));
    // Points into the table, so the table must not change while a signature is in use; validate
    // keeps it const.
    return at == declared.constEnd() ? nullptr : &*at;
}

QString childrenMessage(const QString& call, int count)
{
    return u'`' + call +
           QStringLiteral("` is a macro call, and a call takes exactly one child. With ") +
           QString::number(count) +
           QStringLiteral(" the call itself is replaced by them, so the macro body — and "
                          "everything it draws around the content — disappears. Group them in "
                          "one `Column`, `Row` or `Stack` and pass that.");
}

QString childrenMessageRu(const QString& call, int count)
{
    return u'`' + call +
           QStringLiteral("` — вызов макроса, а вызов принимает ровно одного ребёнка. При ") +
           QString::number(count) +
           QStringLiteral(" сам вызов заменяется ими, и тело макроса — вместе со всем, что оно "
                          "рисует вокруг содержимого, — пропадает. Соберите их в один `Column`, "
                          "`Row` или `Stack` и передайте его.");
}

// Calls with more than one child line, grouped under the element the parse first placed them
// under: expansion moves them into the copy of the body.
void checkChildCount(const AnalysisResult& result, const QHash<QString, MacroSignature>& declared,
                     std::vector<Diagnostic>& diagnostics)
{
    for (const ChildGroup& group : childGroupsByParsedParent(result)) {
        const auto& [parent, children] = group;
        // The cheap size test comes first and also guarantees that children[1] exists below.
        if (children.size() < 2 || !calledMacro(parent, declared))
            continue;
        // Placed on the second child, the first one beyond what a call takes. A call with four
        // children still gets a single finding, and the message gives the count.
        diagnostics.push_back(Diagnostic{DiagnosticSeverity::warning, children[1].second,
                                         childrenMessage(parent->name(), int(children.size())),
                                         QStringLiteral("macro_call_children"),
                                         childrenMessageRu(parent->name(), int(children.size()))});
    }
}

// Called only when `passed` exceeds the declared count. With one declared and three passed the
// text gives both numbers; with none declared it lists the contract instead, so that the reader
// sees which names to use.
Diagnostic positionalFinding(const QString& call, const MacroSignature& signature, int passed,
                             const SourceRange& range)
{
    // The message is left empty and the Russian text unset here because both depend on the branch
    // taken below.
    Diagnostic finding{DiagnosticSeverity::warning, range, QString(),
                       QStringLiteral("macro_positional_arg"), std::nullopt};
    const QString declared = QString::number(signature.positionalCount);
    if (signature.positionalCount >= 1) {
        finding.message = u'`' + call + QStringLiteral("` declares ") + declared +
                          QStringLiteral(" positional parameter(s) but this passes ") +
                          QString::number(passed) + QStringLiteral("; the extra ones are dropped.");
        finding.messageRu = u'`' + call + QStringLiteral("` объявляет позиционных параметров: ") +
                            declared + QStringLiteral(", а передано ") + QString::number(passed) +
                            QStringLiteral("; лишние отбрасываются.");
    } else {
        const QString contract = contractOf(signature);
        finding.message = u'`' + call +
                          QStringLiteral("` declares no positional parameter, so this positional "
                                         "argument is dropped. Pass it by name: ") +
                          contract + u'.';
        finding.messageRu = u'`' + call +
                            QStringLiteral("` не объявляет позиционных параметров, поэтому этот "
                                           "аргумент отбрасывается. Передайте его по имени: ") +
                            contract + u'.';
    }
    return finding;
}

// Shows the default next to its type word: a `count` declared as 3 and passed a text reads
// "declares 'count' as 3 (a number); this passes a string".
Diagnostic typeFinding(const QString& call, const QString& key, const Value& declaredDefault,
                       const QString& declaredType, const QString& passedType,
                       const SourceRange& range)
{
    const QString shown = defaultText(declaredDefault);
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        u'`' + call + QStringLiteral("` declares '") + key + QStringLiteral("' as ") + shown +
            QStringLiteral(" (") + declaredType + QStringLiteral("); this passes ") + passedType +
            QStringLiteral(". The macro will use the value as given, which is unlikely to be what "
                           "its body expects."),
        QStringLiteral("macro_arg_type"),
        u'`' + call + QStringLiteral("` объявляет “") + key + QStringLiteral("” как ") + shown +
            QStringLiteral(" (") + declaredType + QStringLiteral("), а передано ") + passedType +
            QStringLiteral(". Макрос возьмёт значение как есть — вряд ли это то, чего ждёт его "
                           "тело.")};
}

Diagnostic unknownFinding(const QString& call, const QString& key, const MacroSignature& signature,
                          const SourceRange& range)
{
    // Only the front entry is used, and the list may be empty, in which case the message goes
    // straight on to the contract.
    const QStringList suggestion = closestNames(key, signature.acceptedNames(), 1);
    const QString contract = contractOf(signature);
    QString message = u'`' + call + QStringLiteral("` has no parameter '") + key +
                      QStringLiteral("', so the argument is dropped and the macro renders its "
                                     "defaults;");
    QString messageRu = QStringLiteral("У `") + call + QStringLiteral("` нет параметра “") + key +
                        QStringLiteral("”, поэтому аргумент отбрасывается и макрос отрисуется со "
                                       "значениями по умолчанию;");
    if (!suggestion.isEmpty()) {
        message += QStringLiteral(" did you mean '") + suggestion.front() + QStringLiteral("'?");
        messageRu += QStringLiteral(" возможно, имелось в виду “") + suggestion.front() +
                     QStringLiteral("”?");
    }
    message += QStringLiteral(" Available: ") + contract + u'.';
    messageRu += QStringLiteral(" Доступны: ") + contract + u'.';
    return Diagnostic{DiagnosticSeverity::warning, range, message,
                      QStringLiteral("macro_unknown_arg"), messageRu};
}

// The value a call passes under `key`: its parsed value, or the raw "$"/"@" text the parser
// keeps aside until mount.
Value passedValue(const QuorlElement& call, const Value& key, const Value& parsed)
{
    // The raw text is looked up only when parsing left null. If there is none either, null is
    // returned, for which typeOf gives no type word, so the argument is not compared.
    if (!parsed.isNull())
        return parsed;
    if (const Value* raw = call.mountInitializeParams().find(key))
        return *raw;
    return parsed;
}

void checkNamedArguments(const AnalysisResult& result, const QString& source,
                         const QuorlElement& call, const SourceRange& range,
                         const MacroSignature& signature, std::vector<Diagnostic>& diagnostics)
{
    const QString& callName = call.name();
    for (const auto& [key, value] : call.params()) {
        // Arguments without a text key have no name to look up; surplus positional ones are
        // reported by validate.
        if (!key.isString())
            continue;
        const QString& name = key.toString();
        // These two are accepted on a call whether or not the macro declares them.
        if (name == u"id" || name == u"if")
            continue;
        // The span may be missing when the argument cannot be located in the text; the findings
        // below then fall back to the range of the whole call.
        const std::optional<ParamValueSpan> span =
            locateParamValue(result.sourceMap(), source, range, name);
        if (const Value* declaredDefault = signature.defaultOf(name)) {
            const std::optional<QString> declaredType = typeOf(*declaredDefault);
            const std::optional<QString> passedType = typeOf(passedValue(call, key, value));
            // Compared only when both sides have a type word. A default of null, or a passed
            // `$name`, therefore brings no finding. The finding marks the value, while an unknown
            // argument marks the name.
            if (declaredType && passedType && *declaredType != *passedType) {
                diagnostics.push_back(typeFinding(callName, name, *declaredDefault, *declaredType,
                                                  *passedType, span ? span->valueRange : range));
            }
        } else if (!signature.extraNames.contains(name)) {
            // Reached only by names that are neither on the header nor among the extra names. An
            // extra name is accepted with any value, as it has no default to compare with.
            diagnostics.push_back(
                unknownFinding(callName, name, signature, span ? span->nameRange : range));
        }
    }
}

} // namespace

void MacroCallValidator::validate(AnalysisResult& result, const DocumentFacts& facts) const
{
    // The table is complete before any call is checked, so a call placed above its declaration is
    // matched too.
    const QHash<QString, MacroSignature> declared = declarations(result, facts.source);
    if (declared.isEmpty())
        return;
    // Child findings come first, followed by the argument findings in the order of the element
    // walk.
    std::vector<Diagnostic> found;
    checkChildCount(result, declared, found);
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            const MacroSignature* signature = calledMacro(element.get(), declared);
            if (!signature)
                return;
            const int passed = int(element->positionalParams().size());
            // Passing fewer than declared is not reported: with two declared, one is accepted and
            // three are a finding.
            if (signature->positionalCount < passed)
                found.push_back(positionalFinding(element->name(), *signature, passed, range));
            checkNamedArguments(result, facts.source, *element, range, *signature, found);
        });
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
