#include "analyzer/inert_handler_validator.h"

#include "analyzer/analysis_result.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_visitor.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/expressions/variable_scope.h"
#include "element_parser/markup/element.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorl {

namespace {

const std::array<QString, 6>& handlerKeys()
{
    static const std::array<QString, 6> keys{
        QStringLiteral("onPressed"),   QStringLiteral("onTap"),     QStringLiteral("onLongPress"),
        QStringLiteral("onDoubleTap"), QStringLiteral("onChanged"), QStringLiteral("onSubmitted")};
    return keys;
}

// Whether some node calls, invokes, assigns, increments or decrements.
class DoesSomething final : public ExpressionVisitor<bool> {
public:
    bool found = false;

    bool literal(const Value&) override { return false; }
    bool readVariable(const std::shared_ptr<QuorlSubscribeVariable>&) override { return false; }
    bool argument(const QString&) override { return false; }
    bool increment(const std::shared_ptr<QuorlSubscribeVariable>&) override { return act(); }
    bool decrement(const std::shared_ptr<QuorlSubscribeVariable>&) override { return act(); }
    bool assign(const std::shared_ptr<QuorlSubscribeVariable>&, bool) override { return act(); }
    bool conditional(bool condition, bool then, bool otherwise) override
    {
        return condition || then || otherwise;
    }
    bool subscript(bool target, bool index) override { return target || index; }
    bool binary(ExprBinaryOp, bool left, bool right) override { return left || right; }
    bool call(const QString&, std::vector<bool>, Named) override { return act(); }
    bool invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>&, std::vector<bool>,
                        Named) override
    {
        return act();
    }
    bool templateString(std::optional<bool> inner) override { return inner.value_or(false); }
    bool unsupported(const QString&) override { return false; }

private:
    bool act()
    {
        found = true;
        return true;
    }
};

// Whether the last statement's root names an action: a text, a subscript, a template, or a
// conditional with such a branch. Every node overwrites the flag, so the root's verdict stays.
class NamesAction final : public ExpressionVisitor<bool> {
public:
    bool found = false;

    bool literal(const Value& value) override { return set(value.isString()); }
    bool readVariable(const std::shared_ptr<QuorlSubscribeVariable>&) override
    {
        return set(false);
    }
    bool argument(const QString&) override { return set(false); }
    bool increment(const std::shared_ptr<QuorlSubscribeVariable>&) override { return set(false); }
    bool decrement(const std::shared_ptr<QuorlSubscribeVariable>&) override { return set(false); }
    bool assign(const std::shared_ptr<QuorlSubscribeVariable>&, bool) override
    {
        return set(false);
    }
    bool conditional(bool, bool then, bool otherwise) override { return set(then || otherwise); }
    bool subscript(bool, bool) override { return set(true); }
    bool binary(ExprBinaryOp, bool, bool) override { return set(false); }
    bool call(const QString&, std::vector<bool>, Named) override { return set(false); }
    bool invokeVariable(const std::shared_ptr<QuorlSubscribeVariable>&, std::vector<bool>,
                        Named) override
    {
        return set(false);
    }
    bool templateString(std::optional<bool>) override { return set(true); }
    bool unsupported(const QString&) override { return set(false); }

private:
    bool set(bool value)
    {
        found = value;
        return value;
    }
};

// What the scope answered to one question while a handler was prepared: a variable's value (null
// where a fresh variable stood in), a literal's value, a name's full form, or the limits.
struct ScopeAnswer {
    enum class Asked { variable, literal, keyOrValue, limits };
    Asked asked;
    QString text;
    Value value;
    QString keyOrValue;
    std::optional<QuorlLimits> limits;
};

// Whether two answers would steer a preparation alike: the same type and value, a double to the
// bit, a list, map or host object the same one. Anything else is not taken as alike.
bool sameValue(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Value::Type::Host:
        return a.toHost().get() == b.toHost().get();
    default:
        return a == b;
    }
}

// The scope an unmounted element's expression is prepared in for the check. Before mount the
// "@name" declarations of the element and its ancestors hold no variables yet, and the namespaces
// (`records`, `navigator`) and the names that imports and host scopes publish are not known at
// all; here every name reads as a variable, so that a read is judged as a read (not as the text
// an unknown word stands for) and a call of a name as a call. With a log, every answer is written
// down, so that another handler of the same text can tell whether it would be prepared alike.
class UnmountedScope final : public QuorlVariableScope {
public:
    explicit UnmountedScope(const QuorlElement& element, std::vector<ScopeAnswer>* log = nullptr)
        : m_element(element)
        , m_log(log)
    {}

    Value parseStringValue(const QString& text) const override
    {
        Value value = m_element.parseStringValue(text);
        if (m_log)
            m_log->push_back({ScopeAnswer::Asked::literal, text, value, {}, {}});
        return value;
    }
    QString getParseKeyOrValue(const QString& text) const override
    {
        QString full = m_element.getParseKeyOrValue(text);
        if (m_log)
            m_log->push_back({ScopeAnswer::Asked::keyOrValue, text, {}, full, {}});
        return full;
    }
    Value getVariableValue(const QString& name) const override
    {
        Value value = knownValue(name);
        if (m_log)
            m_log->push_back({ScopeAnswer::Asked::variable, name, value, {}, {}});
        if (!value.isNull())
            return value;
        return Value(HostRef(QuorlSubscribeVariable::create()));
    }
    bool hasVariable(const QString&) const override { return true; }
    std::optional<QuorlLimits> documentLimits() const override
    {
        std::optional<QuorlLimits> limits = m_element.documentLimits();
        if (m_log)
            m_log->push_back({ScopeAnswer::Asked::limits, {}, {}, {}, limits});
        return limits;
    }

    // Whether this scope gives the answers of the log, each alike.
    bool answersAlike(const std::vector<ScopeAnswer>& log) const
    {
        return std::all_of(log.begin(), log.end(), [this](const ScopeAnswer& answer) {
            switch (answer.asked) {
            case ScopeAnswer::Asked::variable:
                return sameValue(knownValue(answer.text), answer.value);
            case ScopeAnswer::Asked::literal:
                return sameValue(m_element.parseStringValue(answer.text), answer.value);
            case ScopeAnswer::Asked::keyOrValue:
                return m_element.getParseKeyOrValue(answer.text) == answer.keyOrValue;
            case ScopeAnswer::Asked::limits:
                return m_element.documentLimits() == answer.limits;
            }
            return false;
        });
    }

private:
    // The value the element gives a name it does not declare; null where a fresh variable
    // stands in.
    Value knownValue(const QString& name) const
    {
        return declaredAbove(name) ? Value() : m_element.getVariableValue(name);
    }

    // Declared by `@name:value` or bound by `key:@name` on the element or an ancestor: a variable
    // once mounted, whatever its first value.
    bool declaredAbove(const QString& name) const
    {
        const Value declaration(u'@' + name);
        for (const QuorlElement* at = &m_element; at; at = at->parent()) {
            if (at->boundVariableNames().contains(name) ||
                at->mountInitializeParams().find(declaration))
                return true;
        }
        return false;
    }

    const QuorlElement& m_element;
    std::vector<ScopeAnswer>* m_log;
};

bool compiledHandlerIsFine(const QuorlExpressionContext& expression);

// The verdicts on the handlers of one analysis, kept by expression: a page repeats the same
// handler on many elements, and preparing a copy of each is most of the check. A handler takes
// a kept verdict only when its expression has the same tokens, argument names and form and its
// element's scope gives every answer the kept preparation asked for alike; preparing depends on
// nothing else, so the verdict is the one its own preparation would give.
class HandlerVerdicts {
public:
    // Whether the handler's expression does something; none when it does not compile.
    std::optional<bool> verdict(const QuorlElement& element, const QuorlExpressionContext& raw)
    {
        const UnmountedScope scope(element.expressionScopeFor());
        std::vector<Kept>& kept = m_byTokens[raw.tokens];
        for (const Kept& earlier : kept) {
            if (earlier.argumentNames == raw.argumentNames && earlier.isCallback == raw.isCallback &&
                earlier.isTemplate == raw.isTemplate && scope.answersAlike(earlier.answers))
                return earlier.fine;
        }
        Kept made{raw.argumentNames, raw.isCallback, raw.isTemplate, {}, std::nullopt};
        const std::shared_ptr<QuorlExpressionContext> copy = raw.deepClone();
        const UnmountedScope logging(element.expressionScopeFor(), &made.answers);
        if (copy->prepare(logging))
            made.fine = compiledHandlerIsFine(*copy);
        const std::optional<bool> fine = made.fine;
        // A page of handlers that all differ in their scopes' answers keeps a few of them only.
        if (kept.size() < kMaxKeptPerExpression)
            kept.push_back(std::move(made));
        return fine;
    }

private:
    static constexpr std::size_t kMaxKeptPerExpression = 8;

    struct Kept {
        QStringList argumentNames;
        bool isCallback;
        bool isTemplate;
        std::vector<ScopeAnswer> answers;
        std::optional<bool> fine;
    };

    QHash<QStringList, std::vector<Kept>> m_byTokens;
};

// Whether the element holds a parameter or an expression under a key that starts like every
// handler key ("on"); most elements hold none, and then no key needs looking up.
bool mayHoldHandler(const QuorlElement& element)
{
    const auto startsLikeHandler = [](const Value& key) {
        return key.isString() && key.toString().startsWith(u"on");
    };
    for (const auto& [key, value] : element.params()) {
        if (startsLikeHandler(key))
            return true;
    }
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        if (startsLikeHandler(entry.key))
            return true;
    }
    return false;
}

bool anyMounted(const AnalysisResult& result)
{
    // Only the elements are read, not their ranges, and the first mounted one answers.
    for (const ElementRanges::Entry& entry : result.ranges().entries()) {
        if (entry.element->isMountedToWidgetTree())
            return true;
    }
    return false;
}

// The text between `key:{` and its closing brace (strings not regarded), or none.
std::optional<QString> valueExpressionAfter(const QString& text, const QString& key)
{
    const qsizetype at = text.indexOf(key + QStringLiteral(":{"));
    if (at < 0)
        return std::nullopt;
    const qsizetype open = at + key.size() + 1;
    int depth = 0;
    for (qsizetype k = open; k < text.size(); ++k) {
        if (text[k] == u'{') {
            ++depth;
        } else if (text[k] == u'}') {
            if (--depth == 0)
                return text.mid(open + 1, k - open - 1);
        }
    }
    return std::nullopt;
}

bool textNamesAction(const QString& body)
{
    static const QRegularExpression comparedAfter(
        QStringLiteral("(==|!=|<=|>=|<|>)\\s*(\"[^\"]*\"|'[^']*')"));
    static const QRegularExpression comparedBefore(
        QStringLiteral("(\"[^\"]*\"|'[^']*')\\s*(==|!=|<=|>=|<|>)"));
    static const QRegularExpression quoted(QStringLiteral("(\"[^\"]*\"|'[^']*')"));
    static const QRegularExpression quotedKey(QStringLiteral("\\[\\s*(\"[^\"]*\"|'[^']*')\\s*\\]"));
    QString rest = body;
    rest.replace(comparedAfter, QStringLiteral(" "));
    rest.replace(comparedBefore, QStringLiteral(" "));
    return quoted.match(rest).hasMatch() || quotedKey.match(body).hasMatch();
}

bool compiledHandlerIsFine(const QuorlExpressionContext& expression)
{
    DoesSomething doesSomething;
    expression.acceptStatements(doesSomething);
    if (doesSomething.found)
        return true;
    NamesAction namesAction;
    expression.acceptStatements(namesAction);
    return namesAction.found;
}

bool isAsciiSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool isParameterListCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u',' || isAsciiSpace(c);
}

// Whether the handler is written in the handler form `key:(){...}` (with or without parameters):
// a callback literal, which runs its statements when pressed. A plain scan: the check runs for
// every handler of every element, and a pattern made per key cost more than the rest of it.
bool writtenAsCallbackLiteral(QStringView elementText, QStringView key)
{
    const qsizetype size = elementText.size();
    for (qsizetype at = elementText.indexOf(key); at >= 0; at = elementText.indexOf(key, at + 1)) {
        if (at > 0 && !isAsciiSpace(elementText[at - 1]))
            continue;
        qsizetype i = at + key.size();
        if (i + 1 >= size || elementText[i] != u':' || elementText[i + 1] != u'(')
            continue;
        i += 2;
        while (i < size && isParameterListCharacter(elementText[i]))
            ++i;
        if (i >= size || elementText[i] != u')')
            continue;
        ++i;
        while (i < size && isAsciiSpace(elementText[i]))
            ++i;
        if (i < size && elementText[i] == u'{')
            return true;
    }
    return false;
}

bool textHandlerIsFine(const QString& elementText, const QString& key)
{
    static const QRegularExpression call(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*\\s*\\("));
    static const QRegularExpression assignment(QStringLiteral("(?<![=!<>])=(?!=)"));
    const std::optional<QString> body = valueExpressionAfter(elementText, key);
    if (!body)
        return true;
    if (call.match(*body).hasMatch() || assignment.match(*body).hasMatch())
        return true;
    return textNamesAction(*body);
}

QString inertMessage(const QString& key)
{
    return u'`' + key +
           QStringLiteral("` is a value expression that neither calls nor assigns, so pressing "
                          "does nothing. A value that happens to be a callback is not invoked. "
                          "Hand the callback over (`") +
           key + QStringLiteral(":$go`), call it (`") + key +
           QStringLiteral(":{go()}`), or use the handler form when you need a branch (`") + key +
           QStringLiteral(":(){cond ? a() : b()}`).");
}

QString inertMessageRu(const QString& key)
{
    return u'`' + key +
           QStringLiteral("` — выражение-ЗНАЧЕНИЕ, в котором нет ни вызова, ни присваивания: "
                          "нажатие не делает ничего. Значение, оказавшееся колбэком, никто не "
                          "зовёт. Передайте колбэк по имени (`") +
           key + QStringLiteral(":$go`), позовите его (`") + key +
           QStringLiteral(":{go()}`) или возьмите форму обработчика, когда нужна ветка (`") + key +
           QStringLiteral(":(){cond ? a() : b()}`).");
}

} // namespace

void InertHandlerValidator::validate(AnalysisResult& result, const DocumentFacts& facts) const
{
    const QString& source = facts.source;
    // Mounting folds constant expressions into values and drops the parser's expressions, so a
    // mounted tree would be judged by other rules than an unmounted one. Both are judged on the
    // parser's expressions: a mounted tree's document is parsed again, without mounting.
    const std::optional<AnalysisResult> unmounted =
        anyMounted(result) ? std::optional<AnalysisResult>(AnalyzingParser::parse(source))
                           : std::nullopt;
    const AnalysisResult& judged = unmounted ? *unmounted : result;
    std::vector<Diagnostic> found;
    HandlerVerdicts verdicts;
    judged.forEachElement([&](const std::shared_ptr<QuorlElement>& element,
                              const SourceRange& range) {
        if (!mayHoldHandler(*element))
            return;
        // The element's text, within the source.
        const int start = std::clamp(range.start.offset, 0, int(source.size()));
        const int end = std::clamp(range.end.offset, start, int(source.size()));
        const auto elementText = [&] { return QStringView(source).sliced(start, end - start); };
        for (const QString& key : handlerKeys()) {
            const bool held =
                element->params().find(Value(key)) || element->hasExpression(Value(key));
            if (!held)
                continue;
            if (writtenAsCallbackLiteral(elementText(), key))
                continue;
            const std::shared_ptr<QuorlExpressionContext> raw =
                element->expressionContext(Value(key));
            const std::optional<bool> compiled =
                raw ? verdicts.verdict(*element, *raw) : std::nullopt;
            const bool fine = compiled ? *compiled
                                       : textHandlerIsFine(elementText().toString(), key);
            if (!fine) {
                found.push_back(Diagnostic{DiagnosticSeverity::warning, range, inertMessage(key),
                                           QStringLiteral("callback_value_expression"),
                                           inertMessageRu(key)});
            }
        }
    });
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
