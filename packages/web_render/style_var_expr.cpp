/*
 * Translates a style expression into CSS that the browser recomputes from custom properties.
 * translateStyleValue walks the expression with StyleTranslator, which returns a StyleNode for
 * each part, from the leaves up; the unit is added only to the final result, by withUnit or
 * interpolate. StyleVarNaming writes the var() references and records which variable stands behind
 * each property name. An empty result means that the expression has no CSS form here, and a part
 * that can't be translated makes the whole expression fail. translateVariableValue is the short
 * way for a single variable.
 */
#include "web_render/style_var_expr.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_visitor.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/css_value_parser.h"
#include "web_render/origin_model.h"

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

QString cssNumber(double value)
{
    return CssValueParser::trim(value);
}

// Decides the fallback of a "--b-" property. A value that is no bool, number or string counts as
// false.
bool buildTimeTruth(const Value& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isNumber())
        return value.toNumber() != 0;
    if (value.isString())
        return !value.toString().isEmpty();
    return false;
}

// "calc(" + inner + ")" gives the inner text; anything else none.
std::optional<QString> calcInner(const QString& text)
{
    if (text.startsWith(QLatin1String("calc(")) && text.endsWith(u')')) {
        // Only when the outer parentheses pair with each other.
        int depth = 0;
        // Starts at the parenthesis after "calc". In "calc(1) + calc(2)" the depth is back at 0
        // before the last character, so the first and last parentheses are no pair and cutting
        // them off would break the text.
        for (qsizetype i = 4; i < text.size(); ++i) {
            if (text[i] == u'(')
                ++depth;
            else if (text[i] == u')' && --depth == 0 && i != text.size() - 1)
                return std::nullopt;
        }
        return text.mid(5, text.size() - 6);
    }
    return std::nullopt;
}

// A "+" or "-" outside all parentheses, after a blank, at a position other than the first.
bool hasTopLevelSum(const QString& text)
{
    // The minus of a negative factor, as in "var(--v-k, 1) * -2", counts as a sum too; withUnit
    // then merely keeps the inner calc().
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && i > 0 && (c == u'+' || c == u'-') && text[i - 1] == u' ')
            return true;
    }
    return false;
}

// A unit is attached by multiplying with one of it, since a var() reference can't have a suffix
// glued on. "pct" takes the number as a fraction: 0.5 gives "calc(0.5 * 100%)".
std::optional<QString> withUnit(const QString& text, const std::optional<QString>& unit)
{
    if (!unit)
        return text;
    // Text that already ends in "px" is left alone, because calc() can't multiply a length by a
    // length.
    if (*unit == u"px")
        return text.endsWith(QLatin1String("px"))
                   ? text
                   : QStringLiteral("calc(") + text + QStringLiteral(" * 1px)");
    if (*unit == u"pct")
        return QStringLiteral("calc(") + text + QStringLiteral(" * 100%)");
    // Numbers and arithmetic make no colour; only interpolate produces one.
    if (*unit == u"color")
        return std::nullopt;
    if (!isCssUnit(*unit))
        return text;
    // A product loses its own calc(), so "calc(var(--v-k, 3) * 2)" with "deg" becomes
    // "calc(var(--v-k, 3) * 2 * 1deg)". A sum keeps it, or the unit would multiply the last term
    // alone.
    QString inner = text;
    if (const std::optional<QString> calc = calcInner(text); calc && !hasTopLevelSum(*calc))
        inner = *calc;
    return QStringLiteral("calc(") + inner + QStringLiteral(" * 1") + *unit + u')';
}

// One translated sub-expression.
struct StyleNode {
    // `no` is the default and means no CSS form. `baked` is a variable's value at build time,
    // `constant` a literal that is not a number, and `ref` is text for the browser to compute.
    enum class Kind { no, baked, ref, constant, number, choice };
    Kind kind = Kind::no;
    // baked, constant: the value; choice: the value when true.
    Value value;
    // choice: the value when false.
    Value otherwise;
    // ref: the CSS text (may be absent); choice: the selector.
    std::optional<QString> text;
    // ref: the variable read directly.
    VariableRef variable;
    // number: a literal or the result of folding, kept as a double so that binary can fold it
    // further.
    double number = 0;

    static StyleNode no() { return {}; }
};

// A node as a CSS operand of calc(), min(), max() or clamp(): a number as its text, a reference
// with text as that text (a calc() losing its "calc" name inside another).
std::optional<QString> operandOf(const StyleNode& node)
{
    if (node.kind == StyleNode::Kind::number)
        return cssNumber(node.number);
    if (node.kind == StyleNode::Kind::ref && node.text) {
        if (const std::optional<QString> inner = calcInner(*node.text))
            return u'(' + *inner + u')';
        return *node.text;
    }
    // Baked, constant and choice nodes are no operands, so arithmetic over them ends the
    // translation.
    return std::nullopt;
}

// Parents accept only the kinds they can use, so a `no` from a leaf is refused at every step and
// reaches the root. The naming and the client test are held by reference and must outlive the
// translator.
class StyleTranslator final : public ExpressionVisitor<StyleNode> {
public:
    StyleTranslator(StyleVarNaming& naming, const ClientVariableTest& isClient)
        : m_naming(naming)
        , m_isClient(isClient)
    {}

    StyleNode literal(const Value& value) override
    {
        StyleNode node;
        if (value.isNumber()) {
            node.kind = StyleNode::Kind::number;
            node.number = value.toNumber();
        } else {
            node.kind = StyleNode::Kind::constant;
            node.value = value;
        }
        return node;
    }
    StyleNode readVariable(const VariableRef& variable) override
    {
        StyleNode node;
        // A client variable that holds no number gets no text but still keeps `variable`, which is
        // all that conditional needs. Without a client test, variables are baked.
        if (variable && m_isClient && m_isClient(*variable)) {
            node.kind = StyleNode::Kind::ref;
            node.text = m_naming.raw(variable);
            node.variable = variable;
        } else if (variable) {
            node.kind = StyleNode::Kind::baked;
            node.value = variable->value();
        }
        return node;
    }
    StyleNode argument(const QString&) override { return StyleNode::no(); }
    StyleNode increment(const VariableRef&) override { return StyleNode::no(); }
    StyleNode decrement(const VariableRef&) override { return StyleNode::no(); }
    StyleNode assign(const VariableRef&, StyleNode) override { return StyleNode::no(); }
    StyleNode subscript(StyleNode, StyleNode) override { return StyleNode::no(); }
    StyleNode templateString(std::optional<StyleNode>) override { return StyleNode::no(); }
    StyleNode unsupported(const QString&) override { return StyleNode::no(); }
    StyleNode invokeVariable(const VariableRef&, std::vector<StyleNode>, Named) override
    {
        return StyleNode::no();
    }

    StyleNode binary(ExprBinaryOp op, StyleNode left, StyleNode right) override
    {
        // Two literals are computed here and stay a number, so "2 * 3 + 1" arrives as 7 and not as
        // nested calc() text.
        if (left.kind == StyleNode::Kind::number && right.kind == StyleNode::Kind::number) {
            StyleNode node;
            node.kind = StyleNode::Kind::number;
            switch (op) {
            case ExprBinaryOp::add:
                node.number = left.number + right.number;
                return node;
            case ExprBinaryOp::sub:
                node.number = left.number - right.number;
                return node;
            case ExprBinaryOp::mul:
                node.number = left.number * right.number;
                return node;
            case ExprBinaryOp::div:
                // A zero divisor has no finite result to print, so the expression is given up.
                if (right.number == 0)
                    return StyleNode::no();
                node.number = left.number / right.number;
                return node;
            default:
                return StyleNode::no();
            }
        }
        // operandOf turns an inner calc() into plain parentheses, which keeps the precedence: the
        // sum "calc(var(--v-k, 3) + 1)" times 2 gives "calc((var(--v-k, 3) + 1) * 2)". The result
        // has no `variable` and so can't act as a condition.
        const std::optional<QString> a = operandOf(left);
        const std::optional<QString> b = operandOf(right);
        if (!a || !b)
            return StyleNode::no();
        QString sign;
        switch (op) {
        case ExprBinaryOp::add:
            sign = QStringLiteral(" + ");
            break;
        case ExprBinaryOp::sub:
            sign = QStringLiteral(" - ");
            break;
        case ExprBinaryOp::mul:
            sign = QStringLiteral(" * ");
            break;
        case ExprBinaryOp::div:
            sign = QStringLiteral(" / ");
            break;
        default:
            return StyleNode::no();
        }
        StyleNode node;
        node.kind = StyleNode::Kind::ref;
        node.text = QStringLiteral("calc(") + *a + sign + *b + u')';
        return node;
    }

    // The condition must be a client variable read directly; a comparison is refused by binary
    // before it gets here. Both branches must be known at build time, because the CSS carries both
    // values and the selector only picks between them.
    StyleNode conditional(StyleNode condition, StyleNode then, StyleNode otherwise) override
    {
        const auto isValue = [](const StyleNode& node) {
            return node.kind == StyleNode::Kind::baked || node.kind == StyleNode::Kind::constant ||
                   node.kind == StyleNode::Kind::number;
        };
        if (condition.kind != StyleNode::Kind::ref || !condition.variable || !isValue(then) ||
            !isValue(otherwise))
            return StyleNode::no();
        StyleNode node;
        node.kind = StyleNode::Kind::choice;
        node.text = m_naming.boolean(condition.variable);
        node.value = valueOf(then);
        node.otherwise = valueOf(otherwise);
        return node;
    }

    StyleNode call(const QString& name, std::vector<StyleNode> positional, Named named) override
    {
        // CSS functions take their arguments by position, so a named argument has no counterpart.
        if (!named.empty())
            return StyleNode::no();
        const bool minMax = (name == u"min" || name == u"max") && positional.size() >= 2;
        const bool clamp = name == u"clamp" && positional.size() == 3;
        if (!minMax && !clamp)
            return StyleNode::no();
        QStringList operands;
        for (const StyleNode& argument : positional) {
            const std::optional<QString> operand = operandOf(argument);
            if (!operand)
                return StyleNode::no();
            operands.append(*operand);
        }
        StyleNode node;
        node.kind = StyleNode::Kind::ref;
        // The expression gives the value first, while CSS clamp() wants it between the limits:
        // clamp(w, 200, 600) is written as "clamp(200, w, 600)".
        if (clamp)
            node.text = QStringLiteral("clamp(") + operands[1] + QStringLiteral(", ") +
                        operands[0] + QStringLiteral(", ") + operands[2] + u')';
        else
            node.text = name + u'(' + operands.join(QStringLiteral(", ")) + u')';
        return node;
    }

private:
    // A number node keeps its value in `number` and leaves `value` unset, so it is wrapped here
    // before interpolate sees it.
    static Value valueOf(const StyleNode& node)
    {
        return node.kind == StyleNode::Kind::number ? Value(node.number) : node.value;
    }

    StyleVarNaming& m_naming;
    const ClientVariableTest& m_isClient;
};

// The selector works as a factor of 0 or 1. With 20 when true, 8 when false and "px", the text is
// "calc(8px + 12px * var(--b-k, 0))", which gives 8px at 0 and 20px at 1.
std::optional<QString> interpolate(const Value& whenTrue, const Value& whenFalse,
                                   const QString& selector, const std::optional<QString>& unit)
{
    if (unit == u"color") {
        const std::optional<QString> a = CssValueParser::color(whenTrue);
        const std::optional<QString> b = CssValueParser::color(whenFalse);
        if (!a || !b)
            return std::nullopt;
        // At 100% the mix shows the first colour alone, at 0% the second, so the selector switches
        // between them.
        return QStringLiteral("color-mix(in srgb, ") + *a + QStringLiteral(" calc(") + selector +
               QStringLiteral(" * 100%), ") + *b + u')';
    }
    if (!whenTrue.isNumber() || !whenFalse.isNumber())
        return std::nullopt;
    const QString suffix = unit && isCssUnit(*unit) ? *unit : QString();
    const double difference = whenTrue.toNumber() - whenFalse.toNumber();
    // Equal branches don't depend on the selector, so the text is a fixed number with its unit.
    if (difference == 0)
        return withUnit(cssNumber(whenFalse.toNumber()), unit);
    return QStringLiteral("calc(") + cssNumber(whenFalse.toNumber()) + suffix +
           QStringLiteral(" + ") + cssNumber(difference) + suffix + QStringLiteral(" * ") +
           selector + u')';
}

// The flag `colour` admits "color", which only a choice between two colours can satisfy. A unit
// outside the list stops the translation before a property name is offered.
bool acceptedUnit(const std::optional<QString>& unit, bool colour)
{
    return !unit || *unit == u"pct" || (colour && *unit == u"color") || isCssUnit(*unit);
}

} // namespace

bool isCssUnit(const QString& unit)
{
    return unit == u"px" || unit == u"rad" || unit == u"deg" || unit == u"%" || unit == u"em" ||
           unit == u"rem" || unit == u"vw" || unit == u"vh";
}

// The build-time number is the fallback in var(), so the style holds before the property is
// published: a variable with the key "k" and the value 12 gives "var(--v-k, 12)". Without a number
// there is no usable fallback, and no text.
std::optional<QString> StyleVarNaming::raw(const VariableRef& variable)
{
    const Value value = variable->value();
    if (!value.isNumber())
        return std::nullopt;
    const QString name = QStringLiteral("--v-") + m_origins.jsKey(*variable);
    // Recorded while the text is made, so a name can be on offer even when the expression around
    // it turns out to have no CSS form.
    m_offered.insert(name, variable);
    return QStringLiteral("var(") + name + QStringLiteral(", ") + cssNumber(value.toNumber()) +
           u')';
}

// Truth is defined for every value, so unlike raw this always gives text, and conditional relies
// on that for its selector.
QString StyleVarNaming::boolean(const VariableRef& variable)
{
    const QString name = QStringLiteral("--b-") + m_origins.jsKey(*variable);
    m_offered.insert(name, variable);
    return QStringLiteral("var(") + name +
           (buildTimeTruth(variable->value()) ? QStringLiteral(", 1)") : QStringLiteral(", 0)"));
}

std::optional<QString> translateVariableValue(const VariableRef& variable, StyleVarNaming& naming,
                                              const std::optional<QString>& unit,
                                              const ClientVariableTest& isClient)
{
    // "color" is refused at once, as a single numeric variable can't supply a colour.
    if (!variable || !acceptedUnit(unit, false) || !isClient || !isClient(*variable))
        return std::nullopt;
    const std::optional<QString> text = naming.raw(variable);
    if (!text)
        return std::nullopt;
    return withUnit(*text, unit);
}

std::optional<QString> translateStyleValue(const QuorlExpressionContext& expression,
                                           StyleVarNaming& naming,
                                           const std::optional<QString>& unit,
                                           const ClientVariableTest& isClient)
{
    if (!acceptedUnit(unit, true))
        return std::nullopt;
    StyleTranslator translator(naming, isClient);
    const std::vector<StyleNode> results = expression.acceptStatements(translator);
    // A style needs one value, so an expression with no statement or with several has no
    // translation.
    if (results.size() != 1)
        return std::nullopt;
    const StyleNode& node = results.front();
    switch (node.kind) {
    case StyleNode::Kind::number:
        return withUnit(cssNumber(node.number), unit);
    case StyleNode::Kind::ref:
        return node.text ? withUnit(*node.text, unit) : std::nullopt;
    case StyleNode::Kind::choice:
        // conditional sets the text of every choice node, so it can be read here without a test.
        return interpolate(node.value, node.otherwise, *node.text, unit);
    // A baked or constant result refers to no custom property, so there is nothing for the browser
    // to follow.
    default:
        return std::nullopt;
    }
}

// A missing template stands for a lone hole, so the value is the entire style. Otherwise each hole
// is filled alike: "{} {}" with "12px" gives "12px 12px". The value must already carry its unit,
// since the template has none at the hole.
QString applyStyleTemplate(const std::optional<QString>& templateText, const QString& value)
{
    if (!templateText)
        return value;
    QString out = *templateText;
    out.replace(QLatin1String("{}"), value);
    return out;
}

} // namespace quorl
