/*
 * Replaces style bindings with plain CSS where the value can be expressed that way. The walk goes
 * down the tree carrying the width variables of the nearest container, and each binding is tried
 * first as a container length or a set of container queries, then as a CSS custom property. A
 * hoisted binding leaves the node's list, and one that cannot be translated stays there unchanged.
 * Custom properties that get used are recorded twice: their keys in the page state and their names
 * on the node that consumes them. The page's containerNodes must be filled before the walk starts.
 */
#include "web_render/style_hoisting.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/container_expr.h"
#include "web_render/css_value_parser.h"
#include "web_render/expr_usage.h"
#include "web_render/origin_model.h"
#include "web_render/style_var_expr.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;
using Scope = std::vector<VariableRef>;

// Variables are compared by pointer, so two separate objects for the same name do not match.
bool inScope(const Scope& scope, const VariableRef& variable)
{
    return std::find(scope.begin(), scope.end(), variable) != scope.end();
}

bool readsOnlyScope(const QuorlExpressionContext& expression, const Scope& scope)
{
    const std::vector<VariableRef> reads = ExprUsage::of(expression).reads;
    // The check for an empty list matters: all_of is true for no elements, and an expression that
    // reads no variable would otherwise pass as depending on the container.
    return !reads.empty() && std::all_of(reads.begin(), reads.end(),
                                         [&](const VariableRef& v) { return inScope(scope, v); });
}

// A CSS length for a branch value: a text as written, a number in pixels.
std::optional<QString> asCssLength(const Value& value)
{
    // A number such as 12 becomes "12px", while a text is taken without checking it. Other kinds
    // give no length, which makes hoistBranch give up.
    if (value.isString())
        return value.toString();
    if (value.isNumber())
        return CssValueParser::trimNumber(value) + QStringLiteral("px");
    return std::nullopt;
}

// Holds what one walk over a tree shares. The origins and the page are kept by reference and must
// outlive it, and a single naming object serves all nodes.
class Hoister {
public:
    Hoister(const OriginModel& origins, WebPageState& page)
        : m_origins(origins)
        , m_page(page)
        , m_naming(origins)
        , m_isClient([&origins](const QuorlSubscribeVariable& variable) {
            return origins.originOf(variable) == VarOrigin::clientMutated;
        })
    {}

    void walk(WebNode& root)
    {
        struct Step {
            WebNode* node;
            Scope scope;
        };
        std::vector<Step> pending = {{&root, {}}};
        // An explicit stack replaces recursion, so deep trees do not use up the call stack. Each
        // step owns a copy of its scope, which keeps a change made for one branch away from its
        // siblings.
        while (!pending.empty()) {
            Step step = std::move(pending.back());
            pending.pop_back();
            WebNode& node = *step.node;
            // The container's variables replace the inherited ones instead of joining them,
            // because cqi units measure one container, the nearest, and could not express the
            // width of an outer one.
            if (const auto widths = m_page.containerNodes.constFind(&node);
                widths != m_page.containerNodes.constEnd())
                step.scope = *widths;
            filter(node, step.scope, &node == &root);
            // Children are pushed in reverse so that they are popped in document order.
            for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
                pending.push_back({*child, step.scope});
        }
    }

private:
    void filter(WebNode& node, const Scope& scope, bool isRoot)
    {
        std::vector<Binding> kept;
        for (Binding& binding : node.bindings) {
            // The binding may be moved only after hoist has refused it. A refusal leaves the
            // node's styles untouched, so the kept binding is still its only source for this
            // value.
            if (!hoist(node, binding, scope, isRoot))
                kept.push_back(std::move(binding));
        }
        node.bindings = std::move(kept);
    }

    bool hoist(WebNode& node, const Binding& binding, const Scope& scope, bool isRoot)
    {
        // Only a plain style binding qualifies; one with a state, a wrapper or a shown value keeps
        // its runtime handling.
        if (binding.target != BindTarget::style || binding.name.isEmpty() || binding.state ||
            binding.valueWrapper || binding.shownValue)
            return false;
        const VariableRef variable = quorlVariableOf(binding.source);
        const auto expression = binding.source.hostAs<QuorlExpressionContext>();
        // Container widths are lengths, so only bindings coerced to pixels take this path. A bare
        // width variable is the full inline size of the container, which is 100cqi.
        if (!scope.empty() && binding.coerce == u"px") {
            if (variable && inScope(scope, variable)) {
                node.styles.set(binding.name,
                                applyStyleTemplate(binding.templateText, QStringLiteral("100cqi")));
                return true;
            }
            if (expression && readsOnlyScope(*expression, scope)) {
                const std::optional<ContainerPlan> plan =
                    translateContainerExpr(*expression, scope);
                if (const auto* length = plan ? std::get_if<ContainerLength>(&*plan) : nullptr) {
                    node.styles.set(binding.name,
                                    applyStyleTemplate(binding.templateText, length->css));
                    return true;
                }
                // A branch that fails here ends the attempt: it is not tried again as a custom
                // property.
                if (const auto* branch = plan ? std::get_if<ContainerBranch>(&*plan) : nullptr)
                    return hoistBranch(node, binding, *branch);
            }
        }
        // The root can take container lengths, but its remaining bindings stay as they are.
        if (isRoot)
            return false;
        std::optional<QString> css;
        if (expression)
            css = translateStyleValue(*expression, m_naming, binding.coerce, m_isClient);
        else if (variable)
            css = translateVariableValue(variable, m_naming, binding.coerce, m_isClient);
        if (!css)
            return false;
        node.styles.set(binding.name, applyStyleTemplate(binding.templateText, *css));
        // The finished CSS text is searched for the custom properties it refers to, so an
        // expression with several variables registers each of them. A name that the naming did not
        // offer is skipped.
        static const QRegularExpression reference(QStringLiteral("--[vb]-[A-Za-z0-9_]+"));
        QRegularExpressionMatchIterator it = reference.globalMatch(*css);
        while (it.hasNext()) {
            const QString name = it.next().captured();
            const auto offered = m_naming.offered().constFind(name);
            if (offered == m_naming.offered().constEnd())
                continue;
            // For "--v-count" the key goes to the value list, for "--b-open" to the flag list. The
            // node is marked with "v-count" or "b-open", the name without its two dashes.
            const QString key = m_origins.jsKey(**offered);
            QStringList& keys =
                name.startsWith(QLatin1String("--v-")) ? m_page.cssValueVars : m_page.cssFlagVars;
            if (!keys.contains(key))
                keys.append(key);
            markVarConsumer(node, name.mid(2));
        }
        return true;
    }

    static bool hoistBranch(WebNode& node, const Binding& binding, const ContainerBranch& branch)
    {
        const std::optional<QString> fallback = asCssLength(branch.fallback);
        if (!fallback)
            return false;
        // All rungs are converted before the node is touched, so one unusable value leaves no
        // half-written styles behind.
        std::vector<std::pair<QString, QString>> rules;
        for (const ContainerRung& rung : branch.rungs) {
            const std::optional<QString> value = asCssLength(rung.value);
            if (!value)
                return false;
            rules.emplace_back(rung.query, applyStyleTemplate(binding.templateText, *value));
        }
        const QString base = applyStyleTemplate(binding.templateText, *fallback);
        node.styles.set(binding.name, base);
        for (const auto& [query, value] : rules) {
            // A rung that gives the base text again adds no rule: with a base of "16px" and rungs
            // of 16 and 24, only the second is stored.
            if (value != base)
                node.containerStyles.at(query).set(binding.name, value);
        }
        return true;
    }

    const OriginModel& m_origins;
    WebPageState& m_page;
    StyleVarNaming m_naming;
    ClientVariableTest m_isClient;
};

} // namespace

void markVarConsumer(WebNode& node, const QString& name)
{
    // The attribute serves as a space-separated set, such as "v-count b-open". Skipping empty
    // parts keeps an empty attribute from yielding an empty name, and a name already listed is not
    // added again.
    QStringList names = node.attributes.value(u"data-quorl-vars").split(u' ', Qt::SkipEmptyParts);
    if (names.contains(name))
        return;
    names.append(name);
    node.attributes.set(QStringLiteral("data-quorl-vars"), names.join(u' '));
}

void hoistStylesToVariables(WebNode& root, const OriginModel& origins, WebPageState& page)
{
    Hoister hoister(origins, page);
    hoister.walk(root);
}

} // namespace quorl
