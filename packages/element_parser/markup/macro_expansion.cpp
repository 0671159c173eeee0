#include "element_parser/markup/macro_expansion.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/markup/clone_context.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"

#include <QStringList>

#include <algorithm>

namespace quorl {

namespace {

constexpr int kMaxResolutionPasses = 100;

QString withoutReactiveSigil(const QString& name)
{
    return name.startsWith(u'@') ? name.mid(1) : name;
}

bool declaresMacroParameter(const Value& declaration)
{
    return declaration.isString() &&
           (declaration.toString().startsWith(u'$') || declaration.toString().startsWith(u'@'));
}

// The parameter names a use gives values for explicitly (expressions excluded: a default
// expression of the definition is only beaten by a given value).
QStringList namesGivenByUse(const QuorlElement& use)
{
    QStringList given;
    for (const auto& [key, value] : use.mountInitializeParams()) {
        if (key.isString())
            given.append(withoutReactiveSigil(key.toString()));
    }
    for (const auto& [key, value] : use.params()) {
        if (key.isString())
            given.append(key.toString());
    }
    for (const QuorlExpressionEntry& entry : use.expressionContexts()) {
        if (entry.key.isString())
            given.removeAll(withoutReactiveSigil(entry.key.toString()));
    }
    given.removeDuplicates();
    return given;
}

void removeExpressionsNamed(QuorlElement& element, const QString& name)
{
    std::erase_if(element.expressionContexts(), [&](const QuorlExpressionEntry& entry) {
        return entry.key.isString() && withoutReactiveSigil(entry.key.toString()) == name;
    });
}

// Binds the use's positional values to the parameters the definition declares at the same index.
void bindPositionalArguments(QuorlMacrosBuiltElement& expansion, const QuorlElement& use,
                             const QuorlMacrosElement& definition)
{
    const ValueList& declarations = definition.positionalParams();
    const ValueList& arguments = use.positionalParams();
    std::size_t count = std::min(declarations.size(), arguments.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!declaresMacroParameter(declarations[i]))
            continue;
        const QString& declaration = declarations[i].toString();
        QString name = definition.getParseKeyOrValue(
            declaration.startsWith(u'$') ? declaration.mid(1) : declaration);
        // The pending key, as a key token of the expansion's own line would be read.
        QString key = expansion.getParseKeyOrValue(name);
        Value index = Value(std::int64_t(i));
        if (std::shared_ptr<QuorlExpressionContext> argument = use.expressionContext(index)) {
            expansion.setExpressionContext(argument->deepClone(), key);
            continue;
        }
        removeExpressionsNamed(expansion, withoutReactiveSigil(name));
        const Value* raw = use.mountInitializeParams().find(index);
        if (raw && raw->isString())
            expansion.setKeyOrValue(raw->toString(), key);
        else
            expansion.setCollectionValue(arguments[i], key);
    }
}

MacroBodyOutcome outcomeOf(const Error& failure)
{
    if (failure.kind == markup_errors::kExpansionLimitReached)
        return MacroBodyOutcome::BudgetRanOut;
    if (failure.kind == markup_errors::kTooDeep)
        return MacroBodyOutcome::TooDeep;
    return MacroBodyOutcome::Failed;
}

// How many levels the subtree reaches below its top.
std::int64_t subtreeHeight(const QuorlElementRef& top)
{
    std::int64_t deepest = top->depth();
    forEachElementInSubtree(
        top, [&](QuorlElement& element) { deepest = std::max(deepest, element.depth()); });
    return deepest - top->depth();
}

// After a subtree moved, each element is one below its parent again.
void refreshDepths(const QuorlElementRef& top)
{
    forEachElementInSubtree(top, [&](QuorlElement& element) {
        if (&element != top.get() && element.parent())
            element.setDepth(element.parent()->depth() + 1);
    });
}

bool fitsBelow(std::int64_t childDepth, const QuorlElementRef& line)
{
    return childDepth + subtreeHeight(line) <= kMaxElementDepth;
}

// Told once per document, like the parser's own refusals.
void reportTooDeep(QuorlParseObserver* observer, const QuorlElement& element)
{
    QuorlRootElement* root = element.root();
    if (observer && (!root || root->claimNestingReport()))
        observer->onNestingTooDeep(element.sourceOffset(), kMaxElementDepth);
}

// A child line that cannot be placed leaves the tree with everything below it; the macro uses in
// it must not be resolved any more.
void dropChildLine(const QuorlElementRef& line, QuorlParseObserver* observer)
{
    reportTooDeep(observer, *line);
    forEachElementInSubtree(line, [](QuorlElement& element) {
        if (element.kind() == QuorlElementKind::FutureLoading)
            static_cast<QuorlFutureLoadingElement&>(element).abandon();
    });
}

// Hands the child lines of a use to its expansion: a single line goes into the child slot and
// becomes the slot; several lines all go, in order, to the element that holds the slot.
void moveChildLinesIntoSlot(QuorlMacrosBuiltElement& expansion, const QuorlElement& use,
                            QuorlParseObserver* observer)
{
    std::vector<QuorlElementRef> lines = use.childElements();
    if (lines.empty())
        return;
    if (lines.size() == 1) {
        const QuorlElementRef& line = lines.front();
        if (!fitsBelow(expansion.depthForNewChild(), line)) {
            dropChildLine(line, observer);
            return;
        }
        expansion.addChild(line);
        refreshDepths(line);
        return;
    }
    QuorlElementRef holder = expansion.childSlot();
    if (!holder)
        holder = expansion.shared_from_this();
    for (const QuorlElementRef& line : lines) {
        if (!fitsBelow(holder->depthForNewChild(), line)) {
            dropChildLine(line, observer);
            continue;
        }
        holder->addChild(line);
        refreshDepths(line);
        // Adding may have promoted the holder into a multi-child element.
        if (QuorlElement* nowHolding = line->parent())
            holder = nowHolding->shared_from_this();
    }
    if (holder.get() != &expansion)
        expansion.setChildSlot(holder);
}

bool resolveUse(QuorlRootElement& root, QuorlFutureLoadingElement& use,
                QuorlParseObserver* observer)
{
    QString definitionName = u'@' + (use.hasName() ? use.name().mid(1) : QString());
    std::shared_ptr<QuorlMacrosElement> definition = root.getMacrosElement(definitionName);
    if (!definition)
        return false;
    if (root.expansionBudget()->isUsedUp())
        return false;
    MacroExpansion expansion =
        expandMacroUse(use, *definition, use.lineDepth(), root.expansionBudget());
    if (expansion.body == MacroBodyOutcome::TooDeep)
        reportTooDeep(observer, use);
    moveChildLinesIntoSlot(*expansion.element, use, observer);
    return true;
}

} // namespace

MacroExpansion expandMacroUse(QuorlElement& use, const QuorlMacrosElement& definition,
                              std::int64_t lineDepth, std::shared_ptr<QuorlExpansionBudget> budget)
{
    // The use leaves the tree below; keep it alive while its content moves.
    QuorlElementRef keepUse = use.weak_from_this().lock();
    auto expansion = std::make_shared<QuorlMacrosBuiltElement>();
    expansion->copyParamsFromMacros(definition);
    QStringList given = namesGivenByUse(use);
    bindPositionalArguments(*expansion, use, definition);

    // The expansion takes the use's place; the use's own values override the defaults.
    QuorlElement* holder = use.parent();
    if (!holder || !holder->replaceChild(use, expansion))
        expansion->adoptPlaceAndContentOf(use);
    for (const QString& name : given)
        removeExpressionsNamed(*expansion, name);
    expansion->setName(QStringLiteral("Macros"));

    MacroExpansion result;
    result.element = expansion;
    CloneContext context;
    context.budget = std::move(budget);
    if (const QuorlElementRef& body = definition.child()) {
        Result<QuorlElementRef> copy = body->clone(context, *expansion);
        if (copy) {
            expansion->setChild(*copy);
            result.body = MacroBodyOutcome::Copied;
        } else {
            result.body = outcomeOf(copy.error());
            result.failure = copy.error();
        }
    }
    QuorlElementRef slot = expansion;
    if (result.body == MacroBodyOutcome::Copied) {
        if (context.childMarked)
            slot = context.childMarked;
        else if (context.lastContainer)
            slot = context.lastContainer;
    }
    expansion->setChildSlot(slot);
    expansion->setLineDepth(lineDepth);
    return result;
}

void runMacroResolutionPasses(QuorlRootElement& root, QuorlParseObserver* observer,
                              ReportUnresolvedMacros report)
{
    for (int pass = 0; pass < kMaxResolutionPasses && root.hasPendingFutureLoading(); ++pass) {
        bool resolvedAny = false;
        for (std::shared_ptr<QuorlFutureLoadingElement>& use : root.takeFutureLoadingElements()) {
            if (use->isAbandoned())
                continue;
            if (resolveUse(root, *use, observer)) {
                resolvedAny = true;
                continue;
            }
            bool tell = report == ReportUnresolvedMacros::Yes && observer &&
                        !root.expansionBudget()->isUsedUp();
            QString name = use->hasName() ? use->name() : QStringLiteral("");
            root.registerFutureLoadingElement(std::move(use));
            if (tell)
                observer->onUnresolvedMacro(name);
        }
        if (!resolvedAny)
            break;
    }
}

void markBudgetIfUsedUp(QuorlRootElement& root)
{
    QuorlExpansionBudget& budget = *root.expansionBudget();
    if (budget.isUsedUp() && !budget.exhausted)
        budget.exhausted = true;
}

} // namespace quorl
