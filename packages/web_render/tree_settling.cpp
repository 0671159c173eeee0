/*
 * Walks a page's node tree with explicit stacks, settles what depends on constant variables and
 * marks what the browser script has to drive. The passes share one question, isClientSide, asked
 * about the variables that a switcher or a binding follows. Settling conditions takes nodes out of
 * the tree and, in the same pass, out of the page's lists and sets that point at them. Ids come
 * last, so numbers go only to nodes that are still in the tree.
 */
#include "web_render/tree_settling.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/expr_usage.h"
#include "web_render/origin_model.h"
#include "web_render/web_page_state.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// The variables a binding's value follows: its variable, or the variables its expression reads.
std::vector<VariableRef> variablesOf(const Binding& binding)
{
    if (VariableRef variable = quorlVariableOf(binding.source))
        return {std::move(variable)};
    if (const auto expression = binding.source.hostAs<QuorlExpressionContext>())
        return ExprUsage::of(*expression).reads;
    // A source that is neither follows nothing, and isFixedAtBuildTime then leaves the condition
    // alone.
    return {};
}

bool isVisibilityCondition(const Binding& binding)
{
    return binding.target == BindTarget::style && binding.name == u"display" &&
           binding.coerce == u"shown";
}

// A condition is settled at build time when it follows variables and none of them can change in
// the browser. One that follows no variable at all is left as it is.
bool isFixedAtBuildTime(const Binding& condition, const OriginModel& origins)
{
    const std::vector<VariableRef> variables = variablesOf(condition);
    // none_of answers true for an empty list, so the emptiness test is needed: without it a
    // condition that follows no variable would count as settled.
    return !variables.empty() &&
           std::none_of(variables.begin(), variables.end(), [&origins](const VariableRef& v) {
               // One variable that the browser can change is enough to keep the whole condition
               // alive.
               return isClientSide(origins, *v) || origins.isStorage(*v);
           });
}

// Adds the node and every node below it.
void collectSubtree(const WebNode* top, QSet<const WebNode*>& into)
{
    // The result is a set, so the order of the walk does not matter and the children are pushed as
    // they stand, unlike in forEachNode.
    std::vector<const WebNode*> pending = {top};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        into.insert(node);
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
}

// Visits every node, a node before its children, children in document order.
template <class Visit> void forEachNode(WebNode& root, Visit visit)
{
    std::vector<WebNode*> pending = {&root};
    while (!pending.empty()) {
        WebNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        // The stack returns the last pushed node first, so children go on in reverse: for children
        // A and B, B is pushed first and A is visited with its whole subtree before B.
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
}

} // namespace

bool isClientSide(const OriginModel& origins, const QuorlSubscribeVariable& variable)
{
    // Climbs from a member view to the variable it looks into, and on through further bases, until
    // one of them is not constant or no base is left. A constant member of a changing object is
    // therefore client-side too.
    for (const QuorlSubscribeVariable* at = &variable; at;) {
        if (origins.originOf(*at) != VarOrigin::constant)
            return true;
        const auto* member = dynamic_cast<const QuorlMemberSubscribeVariable*>(at);
        at = member ? member->base().get() : nullptr;
    }
    return false;
}

// ---- Switchers

void resolveSwitchers(WebPageState& page, const OriginModel& origins)
{
    std::vector<WebSwitcher> kept;
    for (WebSwitcher& switcher : page.switchers) {
        if (switcher.variable && isClientSide(origins, *switcher.variable)) {
            kept.push_back(std::move(switcher));
            continue;
        }
        // With keepAll the children stay untouched, yet the switcher still leaves the page's list,
        // because nothing in the browser will switch it.
        if (!switcher.keepAll && switcher.node)
            selectCase(*switcher.node, switcher.active);
    }
    page.switchers = std::move(kept);
}

void selectCase(WebNode& node, const std::optional<QString>& key)
{
    std::vector<WebNode*> kept;
    for (WebNode* child : node.children) {
        const QString* caseKey = child->attributes.find(u"data-quorl-case");
        // With key "a", a child marked "a" stays while one marked "b" and one without the
        // attribute go; with no key, only the children without the attribute stay.
        const bool matches = caseKey ? key && *caseKey == *key : !key;
        if (!matches)
            continue;
        child->styles.set(QStringLiteral("opacity"), QStringLiteral("1"));
        child->styles.remove(u"pointer-events");
        kept.push_back(child);
    }
    node.children = std::move(kept);
}

// ---- Build-time conditions

void settleBuildTimeConditions(WebNode& root, const OriginModel& origins, WebPageState& page)
{
    QSet<const WebNode*> removed;
    std::vector<WebNode*> pending = {&root};
    while (!pending.empty()) {
        WebNode* parent = pending.back();
        pending.pop_back();
        std::vector<WebNode*> kept;
        kept.reserve(parent->children.size());
        for (WebNode* child : parent->children) {
            const auto condition =
                std::find_if(child->bindings.begin(), child->bindings.end(), isVisibilityCondition);
            if (condition == child->bindings.end() || !isFixedAtBuildTime(*condition, origins)) {
                kept.push_back(child);
                continue;
            }
            // The display style already on the node is read as the condition's present answer; the
            // expression is not evaluated again.
            if (child->styles.value(u"display") == u"none") {
                collectSubtree(child, removed);
                continue;
            }
            // Once the binding is erased, `place` no longer sees it and gives the node no id on
            // its account.
            child->bindings.erase(condition);
            kept.push_back(child);
        }
        parent->children = std::move(kept);
        // Only kept children are pushed, so nothing inside a removed subtree is examined again.
        pending.insert(pending.end(), parent->children.rbegin(), parent->children.rend());
    }
    if (removed.isEmpty())
        return;
    for (const WebNode* node : std::as_const(removed)) {
        page.addressedNodes.remove(node);
        page.clientFilledNodes.remove(node);
    }
    // A switcher or client list whose node is gone has nothing left to act on, so it goes with the
    // subtree.
    std::erase_if(page.switchers, [&removed](const WebSwitcher& switcher) {
        return removed.contains(switcher.node);
    });
    std::erase_if(page.clientLists, [&removed](const WebClientList& list) {
        return removed.contains(list.container);
    });
}

// ---- Borders

bool borderToOutline(OrderedTextMap& styles)
{
    const QString* border = styles.find(u"border");
    if (!border || !border->contains(QLatin1String("solid")))
        return false;
    for (const auto& [property, value] : styles) {
        if (property == u"outline" || property.startsWith(QLatin1String("outline-")))
            return false;
    }
    // Copied before the removal below, because `border` points into the map that is about to
    // change.
    const QString value = *border;
    const QString width = value.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty);
    styles.remove(u"border");
    styles.set(QStringLiteral("outline"), value);
    // "2px solid red" gives the outline the same text and an offset of "-2px", which pulls the
    // line inside the box.
    styles.set(QStringLiteral("outline-offset"), u'-' + width);
    return true;
}

void normalizeBorders(WebNode& root)
{
    forEachNode(root, [](WebNode& node) {
        if (!borderToOutline(node.styles))
            return;
        // The browser gives a button a border of its own; the outline now draws the author's.
        if (node.tag == u"button")
            node.styles.set(QStringLiteral("border"), QStringLiteral("none"));
        // A binding that went on writing "border" would draw a second line beside the outline, so
        // it is renamed to match.
        for (Binding& binding : node.bindings) {
            if (binding.target != BindTarget::style)
                continue;
            if (binding.name == u"border")
                binding.name = QStringLiteral("outline");
            else if (binding.name == u"border-color")
                binding.name = QStringLiteral("outline-color");
        }
    });
}

// ---- Placement

Placement placementOf(const Binding& binding, const OriginModel& origins)
{
    // These targets go to the script whatever their source is, even a constant one.
    if (binding.target == BindTarget::event || binding.target == BindTarget::value ||
        binding.target == BindTarget::navItem)
        return Placement::clientJs;
    if (const VariableRef variable = quorlVariableOf(binding.source))
        return isClientSide(origins, *variable) ? Placement::clientJs : Placement::staticHtml;
    if (const auto expression = binding.source.hostAs<QuorlExpressionContext>()) {
        const std::vector<VariableRef> reads = ExprUsage::of(*expression).reads;
        const bool followsClient =
            std::any_of(reads.begin(), reads.end(), [&origins](const VariableRef& read) {
                return isClientSide(origins, *read);
            });
        return followsClient ? Placement::clientJs : Placement::staticHtml;
    }
    return Placement::staticHtml;
}

void place(WebNode& root, const OriginModel& origins, IdGen& ids,
           const QSet<const WebNode*>& addressedNodes)
{
    forEachNode(root, [&](WebNode& node) {
        bool needsId = addressedNodes.contains(&node);
        for (Binding& binding : node.bindings) {
            // A placement chosen earlier stands; filling the gaps here is what makes the
            // dereferences below valid.
            if (!binding.placement)
                binding.placement = placementOf(binding, origins);
            needsId = needsId || *binding.placement == Placement::clientJs ||
                      (*binding.placement == Placement::css && binding.target == BindTarget::style);
        }
        // A node that already has an id keeps it and uses up no number.
        if (needsId && !node.rid)
            node.rid = ids.next();
    });
}

} // namespace quorl
