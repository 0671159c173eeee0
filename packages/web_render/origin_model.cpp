/*
 * Works out where the value of each variable in an element tree comes from: constant, storage or
 * changed by the client. A scan collects the variables bound to element parameters and those that
 * callbacks write; the first become page variables, and a write counts only for a page variable.
 * The results are kept as Facts per variable, which the queries read without adding to them. Later
 * calls can absorb more trees, mark further variables as mutated or add client data. Variables are
 * identified by address, so m_known holds a reference to each numbered one.
 */
#include "web_render/origin_model.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = OriginModel::VariableRef;

// Compares the pointers, so two distinct variables with equal values count as two.
bool contains(const std::vector<VariableRef>& list, const VariableRef& variable)
{
    return std::find(list.begin(), list.end(), variable) != list.end();
}

void appendOnce(std::vector<VariableRef>& list, const VariableRef& variable)
{
    if (!contains(list, variable))
        list.push_back(variable);
}

// The text form of a Storage element's "scope" at build time.
QString scopeOf(const QuorlElement& element)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, QStringLiteral("scope"));
    // A missing scope gives the empty text, which scan does not take for "session".
    if (!raw)
        return {};
    return valueToText(ElementRead::plainValue(*raw));
}

} // namespace

OriginModel OriginModel::analyze(const QuorlElement& root)
{
    OriginModel model;
    std::vector<VariableRef> found;
    std::vector<VariableRef> written;
    model.scan(root, found, written);
    // Page variables are registered before the writes are filtered, since a callback may come
    // earlier in the tree than the element that shows its variable.
    for (const VariableRef& variable : found)
        model.addPageVariable(variable);
    for (const VariableRef& variable : written) {
        if (model.isPageVariable(*variable))
            model.addClientMutated(variable);
    }
    // Storage counts only for page variables.
    for (auto it = model.m_facts.begin(); it != model.m_facts.end(); ++it) {
        if (!it->page) {
            it->storage = false;
            it->sessionScoped = false;
        }
    }
    return model;
}

void OriginModel::absorb(const QuorlElement& tree)
{
    std::vector<VariableRef> found;
    std::vector<VariableRef> written;
    scan(tree, found, written);
    for (const VariableRef& variable : found)
        addPageVariable(variable);
    // The filter also accepts variables registered from earlier trees, so a callback in this tree
    // can mark one of those as mutated.
    for (const VariableRef& variable : written) {
        if (isPageVariable(*variable))
            addClientMutated(variable);
    }
}

void OriginModel::markClientMutated(const std::vector<VariableRef>& variables)
{
    for (const VariableRef& variable : variables) {
        // Null references and variables that are not on the page are skipped.
        if (variable && isPageVariable(*variable))
            addClientMutated(variable);
    }
}

void OriginModel::addClientData(const VariableRef& variable, Value initial)
{
    if (!variable)
        return;
    addPageVariable(variable);
    addClientMutated(variable);
    Facts& facts = factsOf(variable);
    // A name from a scanned parameter is kept, but the initial value below replaces an earlier
    // one.
    if (!facts.hasName) {
        facts.hasName = true;
        facts.name = QStringLiteral("d");
    }
    facts.hasInitial = true;
    facts.initial = std::move(initial);
}

VarOrigin OriginModel::originOf(const QuorlSubscribeVariable& variable) const
{
    const Facts* facts = findFacts(variable);
    // Mutation outranks storage: a Storage variable that a callback writes gives clientMutated
    // here, while isStorage still returns true. A variable without facts is constant.
    if (facts && facts->clientMutated)
        return VarOrigin::clientMutated;
    if (facts && facts->storage)
        return VarOrigin::storage;
    return VarOrigin::constant;
}

bool OriginModel::isStorage(const QuorlSubscribeVariable& variable) const
{
    const Facts* facts = findFacts(variable);
    return facts && facts->storage;
}

bool OriginModel::isSessionScoped(const QuorlSubscribeVariable& variable) const
{
    const Facts* facts = findFacts(variable);
    return facts && facts->sessionScoped;
}

bool OriginModel::isPageVariable(const QuorlSubscribeVariable& variable) const
{
    const Facts* facts = findFacts(variable);
    return facts && facts->page;
}

QString OriginModel::jsKey(const QuorlSubscribeVariable& variable) const
{
    auto number = m_numbers.constFind(&variable);
    // The variable must already be owned by a shared_ptr, or shared_from_this throws. Holding that
    // reference keeps its address from being reused by another variable, which would then inherit
    // the number.
    if (number == m_numbers.constEnd()) {
        // A variable the page never met still gets a stable key for this page.
        m_known.push_back(
            std::const_pointer_cast<QuorlSubscribeVariable>(variable.shared_from_this()));
        // The size is read before the insertion, so numbers run 0, 1, 2 in the order variables are
        // met. This adds no Facts, so an unnamed third variable gets "v_2" and remains off the
        // page.
        number = m_numbers.insert(&variable, std::int64_t(m_numbers.size()));
    }
    const QString name = nameOf(variable);
    // The number keeps keys apart when names coincide, as in "text_0" and "text_4".
    return (name.isEmpty() ? QStringLiteral("v") : name) + u'_' + intToText(*number);
}

QString OriginModel::nameOf(const QuorlSubscribeVariable& variable) const
{
    const Facts* facts = findFacts(variable);
    return facts && facts->hasName ? facts->name : QString();
}

Value OriginModel::initialValue(const QuorlSubscribeVariable& variable) const
{
    const Facts* facts = findFacts(variable);
    // An empty Value stands for an unknown variable as well as for one without a recorded initial
    // value.
    return facts && facts->hasInitial ? facts->initial : Value();
}

// ---- Scan

void OriginModel::scan(const QuorlElement& top, std::vector<VariableRef>& found,
                       std::vector<VariableRef>& written)
{
    // Depth first, parents before children, without recursion: pages nest deeply.
    std::vector<const QuorlElement*> pending = {&top};
    while (!pending.empty()) {
        const QuorlElement& element = *pending.back();
        pending.pop_back();
        // Skipping here, before the children are pushed, leaves out the whole subtree.
        if (element.kind() == QuorlElementKind::Macros)
            continue;
        const bool isStorageElement = element.name() == u"Storage";
        const QStringList& referenced = element.boundVariableNames();
        for (const auto& [key, value] : element.params()) {
            const VariableRef variable = quorlVariableOf(value);
            // A parameter listed in boundVariableNames does not make its variable a page variable;
            // another parameter still can.
            if (!variable || !key.isString() || referenced.contains(key.toString()))
                continue;
            appendOnce(found, variable);
            Facts& facts = factsOf(variable);
            // The first parameter met in walk order names the variable: one seen under "text" and
            // later under "value" stays "text".
            if (!facts.hasName) {
                facts.hasName = true;
                facts.name = key.toString();
            }
            if (!facts.hasInitial) {
                facts.hasInitial = true;
                // This is the value at the time of the scan; later changes to the variable do not
                // reach it.
                facts.initial = variable->value();
            }
            if (isStorageElement) {
                // These flags are only ever set here, so one Storage element is enough even if
                // other elements bind the same variable.
                facts.storage = true;
                if (scopeOf(element) == u"session")
                    facts.sessionScoped = true;
            }
        }
        // Callbacks are read from all parameters, including those the first loop passed over.
        // Their writes are just collected, because whether a variable is on the page is known only
        // after the walk.
        for (const auto& [key, value] : element.params()) {
            const auto callback = value.hostAs<QuorlCallbackVariable>();
            if (!callback || !callback->expression())
                continue;
            for (const VariableRef& variable : ExprUsage::of(*callback->expression()).writes)
                appendOnce(written, variable);
        }
        const std::vector<QuorlElementRef> children = element.childElements();
        // Pushed in reverse, the first child is popped first, which keeps document order and so
        // decides names and numbers.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
}

OriginModel::Facts& OriginModel::factsOf(const VariableRef& variable)
{
    // Numbers and facts are created separately: jsKey may have numbered a variable that has no
    // facts yet, and it keeps that number.
    if (!m_numbers.contains(variable.get())) {
        m_numbers.insert(variable.get(), std::int64_t(m_numbers.size()));
        m_known.push_back(variable);
    }
    return m_facts[variable.get()];
}

const OriginModel::Facts* OriginModel::findFacts(const QuorlSubscribeVariable& variable) const
{
    const auto found = m_facts.constFind(&variable);
    // Returns null for an unknown variable instead of creating facts, so queries leave the model's
    // facts unchanged.
    return found == m_facts.constEnd() ? nullptr : &*found;
}

void OriginModel::addPageVariable(const VariableRef& variable)
{
    Facts& facts = factsOf(variable);
    // The flag and the list change together, so the list holds each variable once, in the order of
    // registration.
    if (facts.page)
        return;
    facts.page = true;
    m_pageVariables.push_back(variable);
}

void OriginModel::addClientMutated(const VariableRef& variable)
{
    Facts& facts = factsOf(variable);
    // Repeated marks from scans, markClientMutated or addClientData add a single list entry.
    if (facts.clientMutated)
        return;
    facts.clientMutated = true;
    m_clientMutated.push_back(variable);
}

} // namespace quorl
