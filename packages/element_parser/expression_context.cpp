/*
 * Keeps the graph of variables and nested expressions that one markup expression reads, and turns
 * it into listener calls or into a variable that mirrors the expression's value. One walk over
 * that graph serves the reactivity check and both listener functions. The add functions fill the
 * graph without duplicates. It has to be filled before a listener is attached or the mirror is
 * asked for, because both see just the variables listed at that moment.
 */
#include "element_parser/expression_context.h"

#include "element_parser/argument_scope.h"
#include "element_parser/expression_nodes.h"
#include "element_parser/subscribe_variable.h"

#include <algorithm>
#include <unordered_set>

namespace quorl {

namespace {

// Visits the context and, once each, every context nested in it (nested expressions may read
// each other, so the walk remembers where it has been). The visit returns true to stop.
template <class Visit> bool anyContextOnce(const QuorlExpressionContext& start, const Visit& visit)
{
    std::unordered_set<const QuorlExpressionContext*> seen;
    std::vector<const QuorlExpressionContext*> pending{&start};
    while (!pending.empty()) {
        const QuorlExpressionContext* context = pending.back();
        pending.pop_back();
        // A context can wait on the stack twice, so the check is made when it is taken off. With A
        // nesting B and C, and B nesting C, C is pushed twice and visited once. The same check
        // ends the walk when expressions nest each other in a circle.
        if (!seen.insert(context).second)
            continue;
        if (visit(*context))
            return true;
        // Reversed, so that nested contexts are visited in their order.
        for (auto it = context->nestedContexts.rbegin(); it != context->nestedContexts.rend();
             ++it) {
            if (*it)
                pending.push_back(it->get());
        }
    }
    return false;
}

} // namespace

// The parameter hides the member of the same name, so it is copied into the first list and moved
// into the second. This relies on argumentNames being declared before ownArgumentNames, since
// members are initialized in declaration order.
QuorlExpressionContext::QuorlExpressionContext(QStringList argumentNames, bool isCallback,
                                               bool isTemplate)
    : argumentNames(argumentNames)
    , ownArgumentNames(std::move(argumentNames))
    , isCallback(isCallback)
    , isTemplate(isTemplate)
{}

QuorlExpressionContext::QuorlExpressionContext(QStringList argumentNames, bool isCallback,
                                               bool isTemplate, QStringList ownArgumentNames)
    : argumentNames(std::move(argumentNames))
    , ownArgumentNames(std::move(ownArgumentNames))
    , isCallback(isCallback)
    , isTemplate(isTemplate)
{}

QuorlExpressionContext::~QuorlExpressionContext() = default;

std::shared_ptr<QuorlExpressionContext> QuorlExpressionContext::self()
{
    if (std::shared_ptr<QuorlExpressionContext> owned = weak_from_this().lock())
        return owned;
    // No shared_ptr owns this context, so the pointer returned owns nothing either: it is usable
    // only while the context itself lives.
    return std::shared_ptr<QuorlExpressionContext>(std::shared_ptr<QuorlExpressionContext>(), this);
}

QString QuorlExpressionContext::expressionText() const
{
    return tokens.join(u' ');
}

void QuorlExpressionContext::addSubscription(std::shared_ptr<QuorlSubscribeVariable> variable)
{
    // Compares pointers, not values: a variable the expression reads twice is listed once, and
    // this context then passes a listener to it once.
    if (std::find(subscriptions.begin(), subscriptions.end(), variable) == subscriptions.end())
        subscriptions.push_back(std::move(variable));
}

void QuorlExpressionContext::addNestedContext(std::shared_ptr<QuorlExpressionContext> context)
{
    if (std::find(nestedContexts.begin(), nestedContexts.end(), context) == nestedContexts.end())
        nestedContexts.push_back(std::move(context));
}

// ---- Reactivity

bool QuorlExpressionContext::isReactive() const
{
    return anyContextOnce(*this, [](const QuorlExpressionContext& context) {
        return !context.subscriptions.empty();
    });
}

void QuorlExpressionContext::addListener(const QuorlListener& listener)
{
    anyContextOnce(*this, [&](const QuorlExpressionContext& context) {
        for (const auto& variable : context.subscriptions)
            variable->addListener(listener);
        return false;
    });
}

void QuorlExpressionContext::removeListener(const QuorlListener& listener)
{
    // Walks the graph as it stands now. A listener therefore has to be removed before a new
    // prepare clears the lists, or its variables are no longer found from here.
    anyContextOnce(*this, [&](const QuorlExpressionContext& context) {
        for (const auto& variable : context.subscriptions)
            variable->removeListener(listener);
        return false;
    });
}

std::shared_ptr<QuorlSubscribeVariable> QuorlExpressionContext::asVariable()
{
    if (m_cachedVariable)
        return m_cachedVariable;
    // A failed evaluation counts as null, here and in the listener below, so the mirror holds a
    // value in either case.
    auto variable = QuorlSubscribeVariable::create(evaluate().value_or(Value()));
    // The listener is kept by the variables the expression reads; it must not keep the
    // expression or its mirror alive, or they would never be freed.
    std::weak_ptr<QuorlExpressionContext> weakSelf = weak_from_this();
    std::weak_ptr<QuorlSubscribeVariable> weakVariable = variable;
    // When no shared_ptr owns this context, weakSelf is empty and the mirror keeps its first
    // value.
    addListener(makeQuorlListener([weakSelf, weakVariable] {
        std::shared_ptr<QuorlExpressionContext> expression = weakSelf.lock();
        std::shared_ptr<QuorlSubscribeVariable> mirror = weakVariable.lock();
        if (expression && mirror)
            mirror->setValue(expression->evaluate().value_or(Value()));
    }));
    // The cache gives later callers the same mirror without a second listener. It also keeps the
    // mirror alive, which the listener's weak pointer does not.
    m_cachedVariable = std::move(variable);
    return m_cachedVariable;
}

// ---- Copies

std::shared_ptr<QuorlExpressionContext> QuorlExpressionContext::deepClone() const
{
    auto copy = std::make_shared<QuorlExpressionContext>(argumentNames, isCallback, isTemplate);
    copy->tokens = tokens;
    copy->sourcePath = sourcePath;
    copy->sourceOffset = sourceOffset;
    copy->textStart = textStart;
    copy->textEnd = textEnd;
    return copy;
}

QString QuorlExpressionContext::typeName() const
{
    return QStringLiteral("QuorlExpressionContext");
}

} // namespace quorl
