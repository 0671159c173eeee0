/*
 * Turns a parsed markup expression into JavaScript source text. The translate functions hand this
 * visitor to the expression, whose walk calls the overrides; operands arrive as finished script
 * text, and each override wraps them into a larger piece. Since only text is passed up, constant
 * folding works by looking at the operand texts themselves. Anything that cannot be expressed
 * throws, so an unsupported piece deep in the tree discards the whole result. The state kept
 * between calls is a cache of state places, keyed by variable address.
 */
#include "web_render/js_emitter.h"

#include "base/number_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/action_script.h"
#include "web_render/binding_script.h"
#include "web_render/js_runtime_table.h"

#include <QRegularExpression>
#include <QSet>

namespace quorl {

namespace {

// The script twin of each binary operator in the operator table.
QString twinOf(ExprBinaryOp op)
{
    // The last five operators have no twin because `binary` writes them as native script operators
    // and returns before asking here; they would give an empty name. With no default label, a
    // compiler can warn about an enumerator that was not handled.
    switch (op) {
    case ExprBinaryOp::add:
        return QStringLiteral("add");
    case ExprBinaryOp::sub:
        return QStringLiteral("sub");
    case ExprBinaryOp::mul:
        return QStringLiteral("mul");
    case ExprBinaryOp::div:
        return QStringLiteral("div");
    case ExprBinaryOp::intDiv:
        return QStringLiteral("idiv");
    case ExprBinaryOp::mod:
        return QStringLiteral("mod");
    case ExprBinaryOp::lt:
        return QStringLiteral("lt");
    case ExprBinaryOp::lte:
        return QStringLiteral("lte");
    case ExprBinaryOp::gt:
        return QStringLiteral("gt");
    case ExprBinaryOp::gte:
        return QStringLiteral("gte");
    case ExprBinaryOp::bitAnd:
        return QStringLiteral("band");
    case ExprBinaryOp::bitOr:
        return QStringLiteral("bor");
    case ExprBinaryOp::eq:
    case ExprBinaryOp::neq:
    case ExprBinaryOp::and_:
    case ExprBinaryOp::or_:
    case ExprBinaryOp::ifNull:
        break;
    }
    return {};
}

// Checks just the outer quotes. That is enough while compound texts built by the emitter start
// with a parenthesis or a name, or end in a bracket; a new form that both starts and ends with a
// quote would be mistaken for one literal.
bool isStringLiteralText(const QString& text)
{
    return text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'';
}

bool isNumberLiteralText(const QString& text)
{
    // Plain decimals only: "-3" and "2.50" match, "1e5" and ".5" do not. An unmatched number is
    // not folded, and its comparison is left to the browser.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

// Gate for folding comparisons at build time: both operands must pass, otherwise the script
// compares them when it runs.
bool isLiteralText(const QString& text)
{
    return text == u"null" || text == u"true" || text == u"false" || isNumberLiteralText(text) ||
           isStringLiteralText(text);
}

// Two literal texts stand for equal values: equal numbers ("1" and "1.0"), or identical
// non-number texts.
bool literalTextsEqual(const QString& left, const QString& right)
{
    const bool leftNumber = isNumberLiteralText(left);
    const bool rightNumber = isNumberLiteralText(right);
    if (leftNumber && rightNumber)
        return parseDouble(left) == parseDouble(right);
    // A number never equals a non-number, just as with "===": 1 and '1' differ, and so do 1 and
    // true.
    if (leftNumber || rightNumber)
        return false;
    return left == right;
}

// A parameter name of a callback, as it may stand in a script: a plain identifier that is not a
// word of the language.
bool isScriptIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    // "state" is no word of the language, but a parameter of that name would hide the page's
    // `state` object inside the callback body.
    static const QSet<QString> reserved = {
        QStringLiteral("break"),    QStringLiteral("case"),       QStringLiteral("catch"),
        QStringLiteral("class"),    QStringLiteral("const"),      QStringLiteral("continue"),
        QStringLiteral("debugger"), QStringLiteral("default"),    QStringLiteral("delete"),
        QStringLiteral("do"),       QStringLiteral("else"),       QStringLiteral("export"),
        QStringLiteral("extends"),  QStringLiteral("finally"),    QStringLiteral("for"),
        QStringLiteral("function"), QStringLiteral("if"),         QStringLiteral("import"),
        QStringLiteral("in"),       QStringLiteral("instanceof"), QStringLiteral("new"),
        QStringLiteral("return"),   QStringLiteral("super"),      QStringLiteral("switch"),
        QStringLiteral("this"),     QStringLiteral("throw"),      QStringLiteral("try"),
        QStringLiteral("typeof"),   QStringLiteral("var"),        QStringLiteral("void"),
        QStringLiteral("while"),    QStringLiteral("with"),       QStringLiteral("yield"),
        QStringLiteral("let"),      QStringLiteral("static"),     QStringLiteral("enum"),
        QStringLiteral("await"),    QStringLiteral("null"),       QStringLiteral("true"),
        QStringLiteral("false"),    QStringLiteral("state"),      QStringLiteral("arguments"),
        QStringLiteral("eval"),
    };
    // The prefix rules keep parameters from hiding names the generated script relies on: `R$`,
    // `R$op` and the other "R$" objects, and the `_f` of `invokeVariable`, whose arguments are
    // evaluated inside that function.
    return identifier.match(name).hasMatch() && !reserved.contains(name) &&
           !name.startsWith(u'_') && !name.startsWith(QLatin1String("R$"));
}

// A letter, "_" or "$" first, then letters, numbers, "_" or "$": a name that script reads after a
// point or as an object key without quotes. Read by code point, so letters beyond the basic plane
// count too.
bool isPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    bool first = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        // A surrogate pair takes two UTF-16 units, so the index moves one further. An unpaired
        // surrogate is tested alone, is no letter, and makes the name need quotes.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        const bool plain =
            c == U'_' || c == U'$' || QChar::isLetter(c) || (!first && QChar::isNumber(c));
        if (!plain)
            return false;
        first = false;
    }
    return true;
}

// Builds an object literal, quoting just the keys that need it. Reserved words may stay bare,
// since script accepts them as keys. The caller supplies the brackets, and with them the inner
// spacing.
QString namedObject(const ExpressionVisitor<QString>::Named& named, const QString& open,
                    const QString& close)
{
    QStringList entries;
    for (const auto& [name, value] : named)
        entries.append((isPlainName(name) ? name : scriptStringLiteral(name)) +
                       QStringLiteral(": ") + value);
    return open + entries.join(QStringLiteral(", ")) + close;
}

// Named arguments travel as one object after the positional ones: positional 1 and 2 with digits =
// 3 give "1, 2, {digits: 3}". Without named arguments no empty object is added.
QString withNamed(const std::vector<QString>& positional,
                  const ExpressionVisitor<QString>::Named& named)
{
    QStringList arguments(positional.begin(), positional.end());
    if (!named.empty())
        arguments.append(namedObject(named, QStringLiteral("{"), QStringLiteral("}")));
    return arguments.join(QStringLiteral(", "));
}

QString joined(const std::vector<QString>& positional)
{
    // Most values are one statement and most calls have one argument: nothing to join.
    if (positional.size() == 1)
        return positional.front();
    return QStringList(positional.begin(), positional.end()).join(QStringLiteral(", "));
}

} // namespace

QString stateAccess(const QString& key)
{
    // "count" gives "state.count", while "my-key" needs the bracket form because script would read
    // the minus as a subtraction. Reads and writes both come through here, so they address the
    // same place.
    if (isPlainName(key))
        return QStringLiteral("state.") + key;
    return QStringLiteral("state[") + scriptStringLiteral(key) + u']';
}

// The base class is initialised before the member, so the message is copied to a std::string
// before it is moved from.
UnsupportedExpression::UnsupportedExpression(QString message)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
{}

QString UnsupportedExpression::toText() const
{
    return QStringLiteral("UnsupportedExpression(") + m_message + u')';
}

JsEmitter::JsEmitter(KeyOf keyOf)
    : m_keyOf(std::move(keyOf))
{}

std::vector<QString> JsEmitter::translate(const QuorlExpressionContext& expression)
{
    return expression.acceptStatements(*this);
}

QString JsEmitter::translateStatements(const QuorlExpressionContext& expression)
{
    const std::vector<QString> statements = translate(expression);
    qsizetype length = 0;
    // Two extra characters per statement, for the semicolon and the blank; the first statement has
    // no blank, so one character stays spare.
    for (const QString& statement : statements)
        length += statement.size() + 2;
    QString body;
    body.reserve(length);
    for (const QString& statement : statements) {
        // Statements "state.a++" and "state.b = 1" become "state.a++; state.b = 1;". An expression
        // without statements gives an empty body.
        if (!body.isEmpty())
            body += u' ';
        body += statement;
        body += u';';
    }
    return body;
}

QString JsEmitter::translateValue(const QuorlExpressionContext& expression)
{
    const std::vector<QString> statements = translate(expression);
    // An empty expression still has to fill a place where script expects a value. Several
    // statements are joined without parentheses, so the surrounding text decides whether the
    // commas separate arguments or form a comma expression.
    if (statements.empty())
        return QStringLiteral("null");
    return joined(statements);
}

bool JsEmitter::isRuntimeFunction(const QString& name)
{
    // Table members starting with "_" are refused even though they exist: markup may not call
    // them, but other members can.
    return !name.startsWith(u'_') && runtimeMemberNames().contains(name);
}

QString JsEmitter::stateSlot(const QuorlSubscribeVariable& variable) const
{
    // A member view reads into the value of the variable below it.
    if (const auto* member = dynamic_cast<const QuorlMemberSubscribeVariable*>(&variable)) {
        // Recurses down to the plain variable, then adds one optional access per path segment.
        // With a base at "state.user" and the path address, city, a null address yields undefined
        // instead of stopping the script.
        QString slot = stateSlot(*member->base());
        for (const QString& segment : member->path())
            slot += QStringLiteral("?.[") + scriptStringLiteral(segment) + u']';
        return slot;
    }
    // The key is the variable's address, so an entry holds only while that variable lives; another
    // object later placed at the same address would get the old state place.
    auto slot = m_slots.constFind(&variable);
    if (slot == m_slots.constEnd())
        slot = m_slots.insert(&variable, stateAccess(m_keyOf(variable)));
    return *slot;
}

QString JsEmitter::literal(const Value& value)
{
    if (const auto callback = value.hostAs<QuorlCallbackVariable>()) {
        // An arrow function without braces returns exactly one expression, hence the demand for a
        // single statement. Parameter names go into the script unquoted and are therefore checked
        // first.
        const std::shared_ptr<QuorlExpressionContext>& body = callback->expression();
        if (!body || body->statements().size() != 1)
            throw UnsupportedExpression(QStringLiteral("callback with a non-value body"));
        for (const QString& name : callback->argumentNames()) {
            if (!isScriptIdentifier(name))
                throw UnsupportedExpression(QStringLiteral("argument name ") + name);
        }
        // Runs the same visitor on the callback body, so it shares the state places, and an
        // unsupported piece in it rejects the enclosing expression too. Names a and b with a
        // less-than body give "((a, b) => R$op.lt(a, b))".
        const QString inner = translate(*body).front();
        return QStringLiteral("((") + callback->argumentNames().join(QStringLiteral(", ")) +
               QStringLiteral(") => ") + inner + u')';
    }
    return jsLiteral(value);
}

QString JsEmitter::readVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    return stateSlot(*variable);
}

QString JsEmitter::argument(const QString& name)
{
    // The same test as for callback parameters, so a name is accepted or refused alike where it is
    // declared and where it is used.
    if (!isScriptIdentifier(name))
        throw UnsupportedExpression(QStringLiteral("argument name ") + name);
    return name;
}

QString JsEmitter::increment(const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    // The postfix form: used as a value, it yields the number from before the change.
    return assignable(*variable) + QStringLiteral("++");
}

QString JsEmitter::decrement(const std::shared_ptr<QuorlSubscribeVariable>& variable)
{
    return assignable(*variable) + QStringLiteral("--");
}

QString JsEmitter::assign(const std::shared_ptr<QuorlSubscribeVariable>& variable, QString value)
{
    return assignable(*variable) + QStringLiteral(" = ") + value;
}

QString JsEmitter::assignable(const QuorlSubscribeVariable& variable) const
{
    // Member views are read-only in the markup as well.
    if (dynamic_cast<const QuorlMemberSubscribeVariable*>(&variable))
        throw UnsupportedExpression(QStringLiteral("assignment to a member of a variable"));
    return stateAccess(m_keyOf(variable));
}

QString JsEmitter::conditional(QString condition, QString then, QString otherwise)
{
    // Matches the texts that folded comparisons produce, so a condition of 1 == 1.0 leaves just
    // the first branch. Both branches were translated beforehand, so an unsupported piece in the
    // dropped one has already thrown.
    if (condition == u"true")
        return then;
    if (condition == u"false")
        return otherwise;
    return QStringLiteral("(R$op.t(") + condition + QStringLiteral(") ? ") + then +
           QStringLiteral(" : ") + otherwise + u')';
}

QString JsEmitter::subscript(QString target, QString index)
{
    // The index is already script text and must not be quoted again. A null or undefined target
    // gives undefined rather than an error.
    return target + QStringLiteral("?.[") + index + u']';
}

QString JsEmitter::binary(ExprBinaryOp op, QString left, QString right)
{
    switch (op) {
    case ExprBinaryOp::and_:
        return u'(' + left + QStringLiteral(" && ") + right + u')';
    case ExprBinaryOp::or_:
        return u'(' + left + QStringLiteral(" || ") + right + u')';
    case ExprBinaryOp::ifNull:
        return u'(' + left + QStringLiteral(" ?? ") + right + u')';
    case ExprBinaryOp::eq:
    case ExprBinaryOp::neq: {
        const bool equal = op == ExprBinaryOp::eq;
        // For "!=" on 2 and 2.0 the texts count as equal while `equal` is false, so the result is
        // "false".
        if (isLiteralText(left) && isLiteralText(right))
            return literalTextsEqual(left, right) == equal ? QStringLiteral("true")
                                                           : QStringLiteral("false");
        return u'(' + left + (equal ? QStringLiteral(" === ") : QStringLiteral(" !== ")) + right +
               u')';
    }
    case ExprBinaryOp::add:
        // With a string on either side, native "+" always concatenates, so the table is not
        // needed. Otherwise the operand types are unknown here and `R$op.add` decides at run time.
        if (isStringLiteralText(left) || isStringLiteralText(right))
            return u'(' + left + QStringLiteral(" + ") + right + u')';
        break;
    default:
        break;
    }
    return QStringLiteral("R$op.") + twinOf(op) + u'(' + left + QStringLiteral(", ") + right + u')';
}

QString JsEmitter::call(const QString& name, std::vector<QString> positional, Named named)
{
    const QString first = positional.empty() ? QStringLiteral("''") : positional.front();
    // Splits at the first point: "records.list" gives "records" and "list". A second point stays
    // in `rest` and fails the pattern below; a name without a point leaves both parts empty and
    // goes to the runtime table.
    const qsizetype dot = name.indexOf(u'.');
    const QString space = dot < 0 ? QString() : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot + 1);
    // A method name of a namespace goes into the script as it stands: it must be a plain name.
    if (dot >= 0) {
        static const QRegularExpression method(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!method.match(rest).hasMatch())
            throw UnsupportedExpression(QStringLiteral("call ") + name);
    }
    if (name == u"theme.set")
        return QStringLiteral("R$theme.set(") + first + u')';
    if (name == u"theme.toggle")
        return QStringLiteral("R$theme.toggle()");
    if (name == u"strings.set")
        return QStringLiteral("typeof quorlSetLocale === \"function\" && quorlSetLocale(") + first +
               u')';
    if (space == u"records")
        return QStringLiteral("R$rec.") + rest + u'(' + withNamed(positional, named) + u')';
    if (space == u"session")
        return QStringLiteral("R$sess.") + rest + u'(' + withNamed(positional, named) + u')';
    if (space == u"navigator")
        return QStringLiteral("R$nav.") + rest + u'(' + joined(positional) + u')';
    if (space == u"file")
        return QStringLiteral("R$file.") + rest + u'(' + joined(positional) + u')';
    if (space == u"consent")
        return QStringLiteral("R$consent.") + rest + u'(' + joined(positional) + u')';
    if (space == u"analytics")
        return QStringLiteral("(typeof R$analytics !== 'undefined' ? R$analytics.") + rest + u'(' +
               joined(positional) + QStringLiteral(") : null)");
    if (space == u"storage")
        return QStringLiteral("R$store.") + rest + u'(' + joined(positional) + u')';
    // A name the runtime table lacks would stop the whole page script when it runs.
    if (!isRuntimeFunction(name))
        throw UnsupportedExpression(QStringLiteral("function ") + name +
                                    QStringLiteral(" has no browser twin"));
    // A name with an unknown namespace cannot get this far, because the names split from the
    // runtime table contain no point.
    return QStringLiteral("R$.") + name + u'(' + withNamed(positional, named) + u')';
}

QString JsEmitter::invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                                  std::vector<QString> positional, Named named)
{
    if (!positional.empty())
        throw UnsupportedExpression(
            QStringLiteral("вызов «") + QString::number(variable->id()) +
            QStringLiteral("» с позиционным аргументом: имена объявляет тот, кого зовут, и на "
                           "сборке их не видно — передайте именованные"));
    const QString arguments =
        named.empty() ? QString() : namedObject(named, QStringLiteral("{ "), QStringLiteral(" }"));
    // Passing the variable in as `_f` reads it once for both the test and the call. If it holds no
    // function, the result is undefined and the arguments are not evaluated. With a = 1 the call
    // reads "_f({ a: 1 })", without named arguments "_f()".
    return QStringLiteral("(function(_f){ if (typeof _f === \"function\") return _f(") + arguments +
           QStringLiteral("); })(") + readVariable(variable) + u')';
}

QString JsEmitter::templateString(std::optional<QString> inner)
{
    return QStringLiteral("String(") + (inner ? *inner : QStringLiteral("''")) + u')';
}

QString JsEmitter::unsupported(const QString& description)
{
    // The return type comes from the visitor interface; no value is ever returned.
    throw UnsupportedExpression(description);
}

} // namespace quorl
