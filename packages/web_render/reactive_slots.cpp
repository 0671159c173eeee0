/*
 * Finds the places in an element that hold a reactive value and works out which other values each
 * could take. collectReactiveSlots walks the parameters and records slots; a slot's
 * perturbedValues then sets the variables its expression reads to sample values, evaluates it, and
 * keeps the distinct results that differ from the present one. The trials work on the page's real
 * variables, so each goes through a VariableRestore, and each evaluation runs with the engine's
 * warning hooks swapped out. Slots hold raw pointers into the element's containers, so the element
 * must outlive them and its containers must not be restructured meanwhile.
 */
#include "web_render/reactive_slots.h"

#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/expr_usage.h"

#include <algorithm>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// Bounds the pairs tried for two variables to 8 x 8 = 64 evaluations.
constexpr std::size_t kComboPoolSize = 8;

void addNew(std::vector<Value>& list, const Value& value, const Value& present)
{
    if (value == present)
        return;
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Null says nothing about the type a variable will hold later, so one or two values of several
// kinds are tried.
std::vector<Value> nullSamples()
{
    return {Value(true),
            Value(false),
            Value(std::int64_t(0)),
            Value(std::int64_t(97)),
            Value(QString()),
            Value(QStringLiteral("x")),
            Value(std::make_shared<ValueMap>())};
}

// A slot for a stored value, or none when the value is not reactive.
std::optional<ReactiveSlot> slotOf(const Value& value)
{
    // The expression is tested first, and a constant one ends the search with no slot.
    ReactiveSlot slot;
    if (const auto expression = value.hostAs<QuorlExpressionContext>()) {
        if (!expression->isReactive())
            return std::nullopt;
        slot.expression = expression;
        return slot;
    }
    if (VariableRef variable = quorlVariableOf(value)) {
        slot.variable = std::move(variable);
        return slot;
    }
    return std::nullopt;
}

// The subscripts of data: read variables holding a list or a map that the expression indexes.
bool subscriptsData(const QuorlExpressionContext& expression, const std::vector<VariableRef>& reads)
{
    std::vector<VariableRef> data;
    for (const VariableRef& variable : reads) {
        const Value value = variable->value();
        if (value.isList() || value.isMap())
            data.push_back(variable);
    }
    return !data.empty() && subscriptsAny(expression, data);
}

} // namespace

// ---- VariableRestore

void VariableRestore::set(const VariableRef& variable, Value value)
{
    if (!variable)
        return;
    // Only the first value is kept: a variable holding 5 that is set to 0 and then to 97 has one
    // entry, 5, and returns to 5.
    const bool known = std::any_of(m_saved.begin(), m_saved.end(),
                                   [&](const auto& entry) { return entry.first == variable; });
    if (!known)
        m_saved.emplace_back(variable, variable->value());
    variable->setValueWithoutNotify(std::move(value));
}

void VariableRestore::restore()
{
    for (auto entry = m_saved.rbegin(); entry != m_saved.rend(); ++entry)
        entry->first->setValueWithoutNotify(entry->second);
    // Forgetting the entries keeps the destructor from writing old values again after an explicit
    // restore().
    m_saved.clear();
}

// ---- Evaluation

namespace {

// Probe evaluations report nothing: what a trial value does wrong is no problem of the page. The
// scope notes that something failed and puts the engine's hooks back when it ends.
class QuietEvaluation {
public:
    // The present hooks are copied before the new ones replace them. The new ones capture this
    // object, so it must not be copied or moved, and nested scopes must end in reverse order.
    QuietEvaluation()
        : m_degrade(QuorlExpressionContext::onDegrade())
        , m_error(QuorlExpressionContext::onEvalError())
    {
        QuorlExpressionContext::setOnDegrade(
            [this](const QuorlExpressionDegradeWarning&) { m_failed = true; });
        QuorlExpressionContext::setOnEvalError(
            [this](const QuorlExpressionEvalError&) { m_failed = true; });
    }
    ~QuietEvaluation()
    {
        QuorlExpressionContext::setOnDegrade(std::move(m_degrade));
        QuorlExpressionContext::setOnEvalError(std::move(m_error));
    }
    QuietEvaluation(const QuietEvaluation&) = delete;
    QuietEvaluation& operator=(const QuietEvaluation&) = delete;

    [[nodiscard]] bool failed() const { return m_failed; }

private:
    QuorlExpressionContext::DegradeHook m_degrade;
    QuorlExpressionContext::EvalErrorHook m_error;
    bool m_failed = false;
};

} // namespace

std::optional<Value> probeEvaluate(QuorlExpressionContext& expression)
{
    QuietEvaluation quiet;
    Result<Value> result = expression.evaluate();
    // An evaluation can return a value and still have reported a degrade or an error through the
    // hooks; such a value is discarded too.
    if (!result || quiet.failed())
        return std::nullopt;
    return std::move(*result);
}

// A failed evaluation and one that really yields null look the same here; callers that must tell
// them apart use probeEvaluate.
Value presentValue(QuorlExpressionContext& expression)
{
    return probeEvaluate(expression).value_or(Value());
}

// ---- Samples

std::vector<Value> samplesFor(const Value& value)
{
    if (value.isBool())
        return {Value(true), Value(false)};
    if (value.isNumber())
        return {Value(std::int64_t(0)), Value(std::int64_t(97))};
    if (value.isString())
        return {Value(QString()), Value(QStringLiteral("x"))};
    // A map holding no key answers every lookup with null; both map samples are that map.
    if (value.isMap())
        return {Value(std::make_shared<ValueMap>())};
    if (value.isNull())
        return nullSamples();
    // Other kinds, such as lists, have no samples; in perturbedValues such a variable is varied on
    // its own only through the expression's literals.
    return {};
}

// For a variable holding 5 and the literals 10, 97 and 20 the pool is 0, 97, 10, 20: samples come
// first and the repeated 97 is dropped. A string variable adds no number of its own, so its pool
// holds literals only and may be empty.
std::vector<Value> comboPool(const VariableRef& variable, const std::vector<Value>& literals)
{
    std::vector<Value> pool;
    const auto addOnce = [&pool](const Value& number) {
        if (std::find(pool.begin(), pool.end(), number) == pool.end())
            pool.push_back(number);
    };
    for (const Value& sample : samplesFor(variable->value())) {
        if (sample.isNumber())
            addOnce(sample);
    }
    for (const Value& literal : literals) {
        if (pool.size() >= kComboPoolSize)
            break;
        if (literal.isNumber())
            addOnce(literal);
    }
    return pool;
}

// ---- Collecting

void collectReactiveSlots(QuorlElement& element, std::vector<ReactiveSlot>& slots)
{
    const bool isState = element.hasName() && element.name() == u"State";
    const QStringList& mounted = element.boundVariableNames();
    ValueMap& params = element.params();
    // The map is not changed while it is walked: slots point into it.
    for (auto entry = params.begin(); entry != params.end(); ++entry) {
        const Value& key = entry->first;
        const Value& value = entry->second;
        // A nested object element is searched in its own right, so its slots point into its own
        // parameters and the State test is made afresh for it.
        if (const QuorlElementRef object = elementOf(value); object && object->isObjectElement()) {
            collectReactiveSlots(*object, slots);
            continue;
        }
        std::optional<ReactiveSlot> slot = slotOf(value);
        if (!slot || !key.isString())
            continue;
        // A variable stored directly in a State element, or under a name the element lists as
        // bound, is no slot; an expression in the same place still is.
        if (slot->variable && (isState || mounted.contains(key.toString())))
            continue;
        slot->params = &params;
        slot->key = key.toString();
        slots.push_back(std::move(*slot));
    }
    ValueList& positional = element.positionalParams();
    for (std::size_t i = 0; i < positional.size(); ++i) {
        if (const QuorlElementRef object = elementOf(positional[i]);
            object && object->isObjectElement()) {
            collectReactiveSlots(*object, slots);
            continue;
        }
        std::optional<ReactiveSlot> slot = slotOf(positional[i]);
        if (!slot || (slot->variable && isState))
            continue;
        slot->positional = &positional;
        slot->index = static_cast<int>(i);
        slots.push_back(std::move(*slot));
    }
}

// ---- One slot

std::vector<VariableRef> ReactiveSlot::reads() const
{
    if (variable)
        return {variable};
    if (expression)
        return ExprUsage::of(*expression).reads;
    return {};
}

// Gives null when the key is gone or the index is outside the list.
Value ReactiveSlot::read() const
{
    if (params) {
        const Value* found = params->find(Value(key));
        return found ? *found : Value();
    }
    if (positional && index >= 0 && std::size_t(index) < positional->size())
        return (*positional)[std::size_t(index)];
    return {};
}

// A named slot whose key is gone gets it inserted again, while a positional write outside the list
// does nothing.
void ReactiveSlot::write(Value value) const
{
    if (params) {
        if (Value* found = params->find(Value(key)))
            *found = std::move(value);
        else
            params->insert(Value(key), std::move(value));
        return;
    }
    if (positional && index >= 0 && std::size_t(index) < positional->size())
        (*positional)[std::size_t(index)] = std::move(value);
}

std::vector<Value> ReactiveSlot::literalValues() const
{
    if (!expression)
        return {};
    // If the present value cannot be computed it counts as null, so no literal but null is left
    // out.
    const Value present = presentValue(*expression);
    std::vector<Value> out;
    for (const Value& literal : exprLiterals(*expression))
        addNew(out, literal, present);
    return out;
}

std::vector<Value> ReactiveSlot::perturbedValues() const
{
    if (variable)
        return samplesFor(variable->value());
    if (!expression)
        return {};
    const std::vector<VariableRef> readVariables = reads();
    const std::vector<Value> literals = exprLiterals(*expression);
    // Must be taken before any variable is changed, since every result below is compared with it.
    const Value present = presentValue(*expression);
    std::vector<Value> out;

    // One variable at a time: its samples, then the literals that are not among them.
    for (const VariableRef& read : readVariables) {
        std::vector<Value> candidates = samplesFor(read->value());
        for (const Value& literal : literals) {
            if (std::find(candidates.begin(), candidates.end(), literal) == candidates.end())
                candidates.push_back(literal);
        }
        // Lives for one variable only, so that variable has its real value back before the next is
        // varied.
        VariableRestore restore;
        for (const Value& candidate : candidates) {
            restore.set(read, candidate);
            if (std::optional<Value> result = probeEvaluate(*expression))
                addNew(out, *result, present);
        }
    }

    // Several variables together.
    if (readVariables.size() >= 2) {
        // Some results need several variables to move at once: for a + b > 100 with both at 0,
        // setting one to 97 or 100 changes nothing, but 97 + 97 does.
        const std::size_t count = readVariables.size();
        std::vector<std::vector<Value>> assignments;
        const Value zero(std::int64_t(0));
        const Value high(std::int64_t(97));
        assignments.emplace_back(count, zero);
        assignments.emplace_back(count, high);
        // With the two rows above this makes 2 + 2n assignments, 8 for three variables, instead of
        // all 2^n combinations. For two variables some rows repeat; addNew drops their repeated
        // results.
        for (std::size_t j = 0; j < count; ++j) {
            std::vector<Value> oneHigh(count, zero);
            oneHigh[j] = high;
            assignments.push_back(std::move(oneHigh));
            std::vector<Value> oneLow(count, high);
            oneLow[j] = zero;
            assignments.push_back(std::move(oneLow));
        }
        // Pairs also bring in the literals: if both pools are 0, 97, 10, the nine pairs include
        // (10, 10), which the rows above lack.
        if (count == 2) {
            const std::vector<Value> first = comboPool(readVariables[0], literals);
            const std::vector<Value> second = comboPool(readVariables[1], literals);
            for (const Value& a : first) {
                for (const Value& b : second)
                    assignments.push_back({a, b});
            }
        }
        // One restore serves all assignments, because each sets every variable and only the values
        // from before the first are remembered.
        VariableRestore restore;
        for (const std::vector<Value>& assignment : assignments) {
            for (std::size_t i = 0; i < count; ++i)
                restore.set(readVariables[i], assignment[i]);
            if (std::optional<Value> result = probeEvaluate(*expression))
                addNew(out, *result, present);
        }
    }

    // When no trial gave a different result and the expression indexes a list or map, the type of
    // the entry it may find later is unknown, so the mixed samples and numeric literals stand in
    // as results. Both restores have ended by now, so subscriptsData sees the real values.
    if (out.empty() && subscriptsData(*expression, readVariables)) {
        for (const Value& sample : nullSamples())
            addNew(out, sample, present);
        for (const Value& literal : literals) {
            if (literal.isNumber())
                addNew(out, literal, present);
        }
    }
    return out;
}

} // namespace quorl
