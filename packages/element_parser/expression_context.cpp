#include "element_parser/expression_context.h"

#include <unordered_set>

namespace quorl {

namespace {

// Visits the context and, once each, every context nested in it (nested expressions may read
// each other, so the walk remembers where it has been).
template <class Visit> void forEachContextOnce(QuorlExpressionContext& start, const Visit& visit)
{
    std::unordered_set<const QuorlExpressionContext*> seen;
    std::vector<QuorlExpressionContext*> pending{&start};
    while (!pending.empty()) {
        QuorlExpressionContext* context = pending.back();
        pending.pop_back();
        if (!seen.insert(context).second)
            continue;
        visit(*context);
        // Reversed, so that nested contexts are visited in their order.
        for (auto it = context->nestedContexts.rbegin(); it != context->nestedContexts.rend();
             ++it) {
            if (*it)
                pending.push_back(it->get());
        }
    }
}

} // namespace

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

void QuorlExpressionContext::addListener(const QuorlListener& listener)
{
    forEachContextOnce(*this, [&](QuorlExpressionContext& context) {
        for (const auto& variable : context.subscriptions)
            variable->addListener(listener);
    });
}

void QuorlExpressionContext::removeListener(const QuorlListener& listener)
{
    forEachContextOnce(*this, [&](QuorlExpressionContext& context) {
        for (const auto& variable : context.subscriptions)
            variable->removeListener(listener);
    });
}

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
