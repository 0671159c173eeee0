/*
 * Translates a markup expression that depends on a container's width into CSS that the browser can
 * evaluate by itself. A visitor turns each part of the expression into a small node, bottom up:
 * widths become lengths, comparisons become container queries, and conditionals become a list of
 * rungs with a fallback. Arithmetic and calls then combine those nodes, folding plain numbers and
 * writing calc(), min(), max() or clamp() for lengths. A part with no CSS counterpart yields an
 * untranslatable node, which makes whatever uses it untranslatable too, so the caller gets either
 * a complete plan or none.
 */
#include "web_render/container_expr.h"

#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/expression_visitor.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/css_value_parser.h"

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// The result of translating one subexpression, a tagged record in which the kind decides which
// fields mean anything. Reading a field that belongs to another kind gives its default, not an
// error, so check the kind first.
struct ContainerNode {
    enum class Kind { untranslatable, length, number, constant, comparison, choice };
    // The default matters: a bare "return {}" in the visitor means that the expression cannot be
    // translated.
    Kind kind = Kind::untranslatable;
    // length: the CSS text; comparison: the query.
    QString text;
    double number = 0;
    // constant: the literal; choice: the fallback.
    Value value;
    // comparison
    QString negated;
    // Sample widths in pixels, one where the query in text holds and one where its negation does.
    // For width < 600 they are 599 and 600.
    double probe = 0;
    double negatedProbe = 0;
    // choice
    std::vector<ContainerRung> rungs;

    static ContainerNode untranslatable() { return {}; }
    static ContainerNode ofNumber(double number)
    {
        ContainerNode node;
        node.kind = Kind::number;
        node.number = number;
        return node;
    }
    static ContainerNode ofLength(QString text)
    {
        ContainerNode node;
        node.kind = Kind::length;
        node.text = std::move(text);
        return node;
    }
};

// One hundred percent of the query container's inline size. Comparisons match this exact text, so
// the bare width can be compared with a number, but a computed length such as "calc(100cqi -
// 32px)" cannot.
const QString kFullWidth = QStringLiteral("100cqi");

// A length operand: a number as pixels, a length as its text (a calc() as a parenthesis).
std::optional<QString> lengthOperand(const ContainerNode& node)
{
    if (node.kind == ContainerNode::Kind::number)
        return containerPx(node.number);
    if (node.kind != ContainerNode::Kind::length)
        return std::nullopt;
    // Dropping the five characters of "calc(" and the final ")" and adding plain parentheses keeps
    // the grouping: (width - 32) * 2 becomes "calc((100cqi - 32px) * 2)". Without them the
    // multiplication would bind to 32px alone.
    if (node.text.startsWith(QLatin1String("calc(")) && node.text.endsWith(u')'))
        return u'(' + node.text.mid(5, node.text.size() - 6) + u')';
    return node.text;
}

// The value a branch carries: a number, a length's text, a constant.
std::optional<Value> branchValue(const ContainerNode& node)
{
    switch (node.kind) {
    case ContainerNode::Kind::number:
        return Value(node.number);
    case ContainerNode::Kind::length:
        return Value(node.text);
    case ContainerNode::Kind::constant:
        return node.value;
    default:
        // Comparisons, choices and untranslatable nodes cannot be a branch's value, which is why a
        // conditional nested in the "then" position is refused.
        return std::nullopt;
    }
}

// A branch value back as a node for ladder arithmetic.
std::optional<ContainerNode> nodeOfValue(const Value& value)
{
    if (value.isNumber())
        return ContainerNode::ofNumber(value.toNumber());
    if (value.isString())
        return ContainerNode::ofLength(value.toString());
    return std::nullopt;
}

// Gives a node only when one side is the bare width, the other a number, and the operator an
// ordering. In other cases the empty result tells the caller to try arithmetic instead, so it is
// not a failure in itself.
std::optional<ContainerNode> compare(ExprBinaryOp op, const ContainerNode& left,
                                     const ContainerNode& right)
{
    const bool widthLeft = left.kind == ContainerNode::Kind::length && left.text == kFullWidth &&
                           right.kind == ContainerNode::Kind::number;
    const bool widthRight = right.kind == ContainerNode::Kind::length && right.text == kFullWidth &&
                            left.kind == ContainerNode::Kind::number;
    if (!widthLeft && !widthRight)
        return std::nullopt;
    const double n = widthLeft ? right.number : left.number;
    // The queries below are written with the width on the left, so a number on the left mirrors
    // the operator: 600 > width becomes width < 600. Operators without a direction stay as they
    // are and end in the default case.
    if (widthRight) {
        switch (op) {
        case ExprBinaryOp::lt:
            op = ExprBinaryOp::gt;
            break;
        case ExprBinaryOp::gt:
            op = ExprBinaryOp::lt;
            break;
        case ExprBinaryOp::lte:
            op = ExprBinaryOp::gte;
            break;
        case ExprBinaryOp::gte:
            op = ExprBinaryOp::lte;
            break;
        default:
            break;
        }
    }
    ContainerNode node;
    node.kind = ContainerNode::Kind::comparison;
    const QString maxWidth = QStringLiteral("max-width: ");
    const QString minWidth = QStringLiteral("min-width: ");
    switch (op) {
    case ExprBinaryOp::lt:
        // min-width and max-width both include their bound, so a strict comparison shifts it by
        // 0.02. For width < 600 the query is "max-width: 599.98px" and its negation "min-width:
        // 600px", so the two never hold together. The step must survive the two decimals that
        // containerPx keeps.
        node.text = maxWidth + containerPx(n - 0.02);
        node.negated = minWidth + containerPx(n);
        node.probe = n - 1;
        node.negatedProbe = n;
        return node;
    case ExprBinaryOp::lte:
        node.text = maxWidth + containerPx(n);
        node.negated = minWidth + containerPx(n + 0.02);
        node.probe = n;
        node.negatedProbe = n + 1;
        return node;
    case ExprBinaryOp::gt:
        node.text = minWidth + containerPx(n + 0.02);
        node.negated = maxWidth + containerPx(n);
        node.probe = n + 1;
        node.negatedProbe = n;
        return node;
    case ExprBinaryOp::gte:
        node.text = minWidth + containerPx(n);
        node.negated = maxWidth + containerPx(n - 0.02);
        node.probe = n;
        node.negatedProbe = n - 1;
        return node;
    default:
        return std::nullopt;
    }
}

// Declared ahead because the two functions call each other. The recursion stops after one level,
// as ladder passes back single values, never a choice.
ContainerNode arithmetic(ExprBinaryOp op, const ContainerNode& left, const ContainerNode& right);

// Applies an operation to a choice by applying it to the fallback and to each rung's value,
// leaving the queries alone. (width < 600 ? 10 : 20) * 2 becomes a choice of 20 with a fallback of
// 40. One value that cannot be combined makes the whole result untranslatable, since a partly
// converted choice would be wrong at some widths.
ContainerNode ladder(ExprBinaryOp op, const ContainerNode& left, const ContainerNode& right)
{
    const bool choiceLeft = left.kind == ContainerNode::Kind::choice;
    const ContainerNode& choice = choiceLeft ? left : right;
    const ContainerNode& other = choiceLeft ? right : left;
    const auto combine = [&](const Value& value) -> std::optional<Value> {
        const std::optional<ContainerNode> node = nodeOfValue(value);
        if (!node)
            return std::nullopt;
        // Operand order is kept because subtraction and division depend on it: 100 - choice must
        // not turn into choice - 100.
        const ContainerNode result =
            choiceLeft ? arithmetic(op, *node, other) : arithmetic(op, other, *node);
        return branchValue(result);
    };
    ContainerNode out;
    out.kind = ContainerNode::Kind::choice;
    const std::optional<Value> fallback = combine(choice.value);
    if (!fallback)
        return ContainerNode::untranslatable();
    out.value = *fallback;
    // The rung is taken by copy, so its queries and probe widths carry over and only the value is
    // replaced.
    for (ContainerRung rung : choice.rungs) {
        const std::optional<Value> value = combine(rung.value);
        if (!value)
            return ContainerNode::untranslatable();
        rung.value = *value;
        out.rungs.push_back(std::move(rung));
    }
    return out;
}

ContainerNode arithmetic(ExprBinaryOp op, const ContainerNode& left, const ContainerNode& right)
{
    const bool leftChoice = left.kind == ContainerNode::Kind::choice;
    const bool rightChoice = right.kind == ContainerNode::Kind::choice;
    // Two choices would need their conditions crossed with each other, which a single list of
    // rungs built here does not attempt.
    if (leftChoice && rightChoice)
        return ContainerNode::untranslatable();
    if (leftChoice || rightChoice)
        return ladder(op, left, right);
    // Two plain numbers are folded right away and stay a number, so a later step can still use the
    // result as a factor, a divisor or a comparison bound.
    if (left.kind == ContainerNode::Kind::number && right.kind == ContainerNode::Kind::number) {
        switch (op) {
        case ExprBinaryOp::add:
            return ContainerNode::ofNumber(left.number + right.number);
        case ExprBinaryOp::sub:
            return ContainerNode::ofNumber(left.number - right.number);
        case ExprBinaryOp::mul:
            return ContainerNode::ofNumber(left.number * right.number);
        case ExprBinaryOp::div:
            if (right.number == 0)
                return ContainerNode::untranslatable();
            return ContainerNode::ofNumber(left.number / right.number);
        default:
            return ContainerNode::untranslatable();
        }
    }
    // From here at least one side is not a number. Constants and comparisons have no length form
    // and stop here; a number beside a length counts as pixels, so width - 32 gives "calc(100cqi -
    // 32px)".
    const std::optional<QString> a = lengthOperand(left);
    const std::optional<QString> b = lengthOperand(right);
    if (!a || !b)
        return ContainerNode::untranslatable();
    const auto numberText = [](double n) { return CssValueParser::trim(n); };
    switch (op) {
    case ExprBinaryOp::add:
        return ContainerNode::ofLength(QStringLiteral("calc(") + *a + QStringLiteral(" + ") + *b +
                                       u')');
    case ExprBinaryOp::sub:
        return ContainerNode::ofLength(QStringLiteral("calc(") + *a + QStringLiteral(" - ") + *b +
                                       u')');
    // A product needs one length and one plain number, since length times length is not a length.
    // The factor is therefore written without a unit, not as the pixel operand prepared above, and
    // the length goes first whichever side it came from.
    case ExprBinaryOp::mul:
        if (left.kind == ContainerNode::Kind::length && right.kind == ContainerNode::Kind::number)
            return ContainerNode::ofLength(QStringLiteral("calc(") + *a + QStringLiteral(" * ") +
                                           numberText(right.number) + u')');
        if (right.kind == ContainerNode::Kind::length && left.kind == ContainerNode::Kind::number)
            return ContainerNode::ofLength(QStringLiteral("calc(") + *b + QStringLiteral(" * ") +
                                           numberText(left.number) + u')');
        return ContainerNode::untranslatable();
    case ExprBinaryOp::div:
        // Only a length divided by a nonzero number stays a length; a number divided by a length
        // has no such meaning.
        if (left.kind == ContainerNode::Kind::length && right.kind == ContainerNode::Kind::number &&
            right.number != 0)
            return ContainerNode::ofLength(QStringLiteral("calc(") + *a + QStringLiteral(" / ") +
                                           numberText(right.number) + u')');
        return ContainerNode::untranslatable();
    default:
        return ContainerNode::untranslatable();
    }
}

// The functions that may be evaluated during translation when their arguments are already known.
// Other names are not evaluated, even over constants.
bool isComputedFunction(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("length"),  QStringLiteral("abs"),   QStringLiteral("round"),
        QStringLiteral("floor"),   QStringLiteral("ceil"),  QStringLiteral("toFixed"),
        QStringLiteral("indexOf"), QStringLiteral("count"), QStringLiteral("min"),
        QStringLiteral("max"),     QStringLiteral("clamp"),
    };
    return names.contains(name);
}

// Visits the expression with child results already translated, so each method sees finished nodes.
// It holds a reference to the width variables, and that list must outlive it.
class ContainerTranslator final : public ExpressionVisitor<ContainerNode> {
public:
    explicit ContainerTranslator(const std::vector<VariableRef>& widths)
        : m_widths(widths)
    {}

    ContainerNode literal(const Value& value) override
    {
        if (value.isNumber())
            return ContainerNode::ofNumber(value.toNumber());
        ContainerNode node;
        node.kind = ContainerNode::Kind::constant;
        node.value = value;
        return node;
    }
    ContainerNode readVariable(const VariableRef& variable) override
    {
        // Variables match by shared pointer identity, not by name, so the caller must pass the
        // very objects that the expression refers to. Other variables have values unknown to CSS
        // and end the translation.
        if (std::find(m_widths.begin(), m_widths.end(), variable) != m_widths.end())
            return ContainerNode::ofLength(kFullWidth);
        return ContainerNode::untranslatable();
    }
    ContainerNode argument(const QString&) override { return {}; }
    ContainerNode increment(const VariableRef&) override { return {}; }
    ContainerNode decrement(const VariableRef&) override { return {}; }
    ContainerNode assign(const VariableRef&, ContainerNode) override { return {}; }
    ContainerNode subscript(ContainerNode, ContainerNode) override { return {}; }
    ContainerNode templateString(std::optional<ContainerNode>) override { return {}; }
    ContainerNode unsupported(const QString&) override { return {}; }
    ContainerNode invokeVariable(const VariableRef&, std::vector<ContainerNode>, Named) override
    {
        return {};
    }

    ContainerNode binary(ExprBinaryOp op, ContainerNode left, ContainerNode right) override
    {
        // Comparison goes first because arithmetic has no case for ordering operators and would
        // reject width < 600.
        if (std::optional<ContainerNode> comparison = compare(op, left, right))
            return std::move(*comparison);
        return arithmetic(op, left, right);
    }

    ContainerNode conditional(ContainerNode condition, ContainerNode then,
                              ContainerNode otherwise) override
    {
        if (condition.kind != ContainerNode::Kind::comparison)
            return {};
        const std::optional<Value> value = branchValue(then);
        if (!value)
            return {};
        // The rung carries the condition both ways, each with its probe width, plus the value for
        // when the condition holds. The initialisers are positional, with the negated query first
        // and the condition's own query fourth, so swapping them would compile and reverse the
        // meaning.
        ContainerRung rung{condition.negated, condition.negatedProbe, condition.probe,
                           condition.text, *value};
        // An else-chain grows one list, innermost condition first. width < 600 ? 1 : width < 900 ?
        // 2 : 3 starts as fallback 3 with a rung for 900, then gains the rung for 600. At 500 both
        // conditions hold and the answer is 1, so a later rung has to win over an earlier one.
        if (otherwise.kind == ContainerNode::Kind::choice) {
            otherwise.rungs.push_back(std::move(rung));
            return otherwise;
        }
        const std::optional<Value> fallback = branchValue(otherwise);
        if (!fallback)
            return {};
        ContainerNode node;
        node.kind = ContainerNode::Kind::choice;
        node.value = *fallback;
        node.rungs.push_back(std::move(rung));
        return node;
    }

    ContainerNode call(const QString& name, std::vector<ContainerNode> positional,
                       Named named) override
    {
        if (!named.empty())
            return {};
        // Known arguments are tried first, so min(4, 8) becomes the number 4 rather than CSS text.
        // An empty result means the call was not settled and may still become a CSS function.
        if (std::optional<ContainerNode> computed = computeNow(name, positional))
            return std::move(*computed);
        const bool minMax = (name == u"min" || name == u"max") && positional.size() >= 2;
        const bool clamp = name == u"clamp" && positional.size() == 3;
        if (!minMax && !clamp)
            return {};
        QStringList operands;
        bool relative = false;
        for (const ContainerNode& argument : positional) {
            if (argument.kind == ContainerNode::Kind::length) {
                operands.append(argument.text);
                relative = relative || argument.text.contains(QLatin1String("cqi"));
            } else if (argument.kind == ContainerNode::Kind::number) {
                operands.append(containerPx(argument.number));
            } else {
                return {};
            }
        }
        // Without a container unit among the operands the result would not follow the width, so
        // there is nothing to translate.
        if (!relative)
            return {};
        // The markup puts the value first, CSS puts it in the middle: clamp(width, 320, 900)
        // becomes "clamp(320px, 100cqi, 900px)".
        if (clamp)
            return ContainerNode::ofLength(QStringLiteral("clamp(") + operands[1] +
                                           QStringLiteral(", ") + operands[0] +
                                           QStringLiteral(", ") + operands[2] + u')');
        return ContainerNode::ofLength(name + u'(' + operands.join(QStringLiteral(", ")) + u')');
    }

private:
    // A call over constants computed with the markup's own function; none to go on translating.
    static std::optional<ContainerNode> computeNow(const QString& name,
                                                   const std::vector<ContainerNode>& arguments)
    {
        if (!isComputedFunction(name) || arguments.empty())
            return std::nullopt;
        ValueMap values;
        std::int64_t position = 0;
        // Arguments are keyed by position from 0. A single length or choice among them means that
        // the value depends on the width, so the evaluation is given up.
        for (const ContainerNode& argument : arguments) {
            if (argument.kind == ContainerNode::Kind::number)
                values.insert(Value(position++), Value(argument.number));
            else if (argument.kind == ContainerNode::Kind::constant)
                values.insert(Value(position++), argument.value);
            else
                return std::nullopt;
        }
        const auto function = QuorlExpressionContext::getFunction(name);
        if (!function)
            return std::nullopt;
        const Result<Value> result = function->call(values);
        // A failed call settles the matter as untranslatable, while a result that is not a number
        // is handed back as unsettled.
        if (!result)
            return ContainerNode::untranslatable();
        if (!result->isNumber())
            return std::nullopt;
        return ContainerNode::ofNumber(result->toNumber());
    }

    const std::vector<VariableRef>& m_widths;
};

} // namespace

QString containerPx(double value)
{
    // Two decimals, with the fraction dropped for whole values: 600 gives "600px" and 599.98 gives
    // "599.98px". A tiny negative such as -0.001 can round to "-0.00", which is turned into "0px".
    QString text = QString::number(value, 'f', 2);
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    if (text == u"-0")
        text = QStringLiteral("0");
    return text + QStringLiteral("px");
}

std::optional<ContainerPlan> translateContainerExpr(const QuorlExpressionContext& expression,
                                                    const std::vector<VariableRef>& widthVariables)
{
    ContainerTranslator translator(widthVariables);
    const std::vector<ContainerNode> results = expression.acceptStatements(translator);
    // One result comes back per statement, and a plan describes one value, so an empty expression
    // or a sequence of statements gives no plan.
    if (results.size() != 1)
        return std::nullopt;
    const ContainerNode& node = results.front();
    switch (node.kind) {
    case ContainerNode::Kind::choice:
        return ContainerBranch{node.value, node.rungs};
    case ContainerNode::Kind::comparison:
        return ContainerCondition{node.text, node.negated};
    case ContainerNode::Kind::length:
        return ContainerLength{node.text};
    // Plain numbers and constants end here along with untranslatable nodes: they do not depend on
    // the width, so no container plan is needed for them.
    default:
        return std::nullopt;
    }
}

} // namespace quorl
