/*
 * Runs a predicate over the items of a list source and stores the kept items and their number in
 * two variables. The builder checks the parameters and hands the raw source to the widget, whose
 * state resolves it, listens to it and to what the predicate depends on, and filters again when
 * either changes. Results are written silently while the state is set up or updated, and with
 * notification when a listener fires. The state must stop listening to the old source and
 * predicate before it takes new ones.
 */
#include "render/builders/filter_data.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

#include "base/value_map.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

namespace {

// Where the items come from: a variable or an expression (both watched), a literal list, or
// nothing (the empty list).
class ListSource {
public:
    // The source "from" gives; nothing for a value that is no variable, expression or list.
    static std::optional<ListSource> of(const Value& raw)
    {
        // The kinds are tried in this order and the first match wins. A literal list is kept as it
        // is, since it needs no watching.
        if (auto variable = quorlVariableOf(raw))
            return ListSource(variable, nullptr, Value());
        if (auto expression = raw.hostAs<QuorlExpressionContext>())
            return ListSource(nullptr, expression, Value());
        if (raw.isList())
            return ListSource(nullptr, nullptr, raw);
        return std::nullopt;
    }
    static ListSource nothing() { return ListSource(nullptr, nullptr, Value()); }

    Value read() const
    {
        if (m_variable)
            return m_variable->value();
        if (m_expression) {
            // An expression that fails to evaluate reads as null, which keptItems turns into an
            // empty list.
            Result<Value> value = m_expression->evaluate();
            return value ? *value : Value();
        }
        return m_list;
    }
    // What to watch for changes of the items; null when they cannot change.
    QuorlListenable* listenable() const
    {
        // The pointer is borrowed: it stays valid only while this source, or a copy of it, holds
        // the variable or expression.
        if (m_variable)
            return m_variable.get();
        return m_expression.get();
    }

private:
    ListSource(std::shared_ptr<QuorlSubscribeVariable> variable,
               std::shared_ptr<QuorlExpressionContext> expression, Value list)
        : m_variable(std::move(variable))
        , m_expression(std::move(expression))
        , m_list(std::move(list))
    {}

    // At most one of these three is set, and with none of them read() gives null.
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    std::shared_ptr<QuorlExpressionContext> m_expression;
    Value m_list;
};

// The items the predicate answers true for, as a new list. The item goes under the predicate's
// first argument name; a predicate without one is called without arguments.
Value keptItems(const Value& items, const std::shared_ptr<QuorlCallbackVariable>& predicate)
{
    // Stays empty when the items are no list or there is no predicate, so the caller can rely on
    // getting a list.
    ValueList kept;
    if (items.isList() && predicate) {
        const QStringList& names = predicate->argumentNames();
        for (const Value& item : *items.toList()) {
            MapRef arguments;
            if (!names.isEmpty()) {
                // Each item gets a map of its own, so no call sees an argument left by an earlier
                // one.
                arguments = std::make_shared<ValueMap>();
                arguments->insert(Value(names.front()), item);
            }
            const Result<Value> answer = predicate->call(arguments);
            // A failed call or an answer that is no boolean, such as the number 1, drops the item
            // and the loop goes on.
            if (answer && answer->isBool() && answer->toBool())
                kept.push_back(item);
        }
    }
    return Value::list(std::move(kept));
}

class FilterDataState final : public tk::State<QuorlFilterDataWidget> {
public:
    void initState() override
    {
        // The source must be taken first, because apply reads the items from m_source.
        takeSource();
        apply(Notify::No);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlFilterDataWidget&>(oldView).props();
        const auto& now = view().props();
        if (old.from == now.from && old.predicate == now.predicate && old.data == now.data)
            return;
        // takeSource overwrites the watched pointer and the predicate, so the listener has to
        // leave the old ones first; afterwards there would be no way to reach them.
        stopListening();
        takeSource();
        apply(Notify::No);
        // The new outputs were written silently; their readers hear of it after the frame.
        postFrame([this] {
            // The props are read when the callback runs, and both outputs are notified whether or
            // not the write found a different value.
            for (const auto& output : {view().props().data, view().props().count}) {
                if (output)
                    output->notifyListeners();
            }
        });
    }

    void dispose() override { stopListening(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return builderReads::childOrEmptyBox(view().props().child);
    }

private:
    enum class Notify { No, Yes };

    void takeSource()
    {
        // A value that is no source becomes the empty one, so the outputs are set to an empty list
        // and 0 instead of keeping old results.
        m_source = ListSource::of(view().props().from).value_or(ListSource::nothing());
        m_watched = m_source.listenable();
        if (m_watched)
            m_watched->addListener(m_listener);
        // The state keeps its own reference because view() already gives the new props in
        // didUpdateView, while the listener must be removed from the old predicate.
        m_predicate = view().props().predicate;
        if (m_predicate)
            m_predicate->addDependencyListener(m_listener);
    }

    void stopListening()
    {
        if (m_watched)
            m_watched->removeListener(m_listener);
        if (m_predicate)
            m_predicate->removeDependencyListener(m_listener);
        // With both cleared, a second call does nothing.
        m_watched = nullptr;
        m_predicate = nullptr;
    }

    void apply(Notify notify)
    {
        const auto& props = view().props();
        const Value kept = keptItems(m_source.read(), props.predicate);
        // Counts the kept items, not the source: if two of five pass, this is 2.
        const Value count(std::int64_t(kept.toList()->size()));
        if (notify == Notify::Yes) {
            quorlWriteNotifying(props.data, kept);
            quorlWriteNotifying(props.count, count);
        } else {
            quorlWriteSilently(props.data, kept);
            quorlWriteSilently(props.count, count);
        }
    }

    ListSource m_source = ListSource::nothing();
    // Kept alive by m_source.
    QuorlListenable* m_watched = nullptr;
    std::shared_ptr<QuorlCallbackVariable> m_predicate;
    // One listener serves the source and the predicate, so a change in either filters the whole
    // list again. A call that comes when the state is not mounted is ignored.
    QuorlListener m_listener = makeQuorlListener([this] {
        if (mounted())
            apply(Notify::Yes);
    });
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlFilterDataWidget::createState() const
{
    return std::make_unique<FilterDataState>();
}

tk::ViewPtr QuorlFilterDataBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    const Value from = params->rawValue(Value(u"from"_qs));
    std::shared_ptr<QuorlCallbackVariable> predicate =
        params->getCallbackVariable(Value(u"where"_qs));
    // The source is resolved here only to find out whether it is valid; the widget receives the
    // raw value and its state resolves it again.
    const bool hasSource = ListSource::of(from).has_value();
    if (!hasSource)
        params->reportCoercion(Value(u"from"_qs), from, u"list variable or expression"_qs);
    else if (!predicate)
        params->reportCoercion(Value(u"from"_qs), params->rawValue(Value(u"where"_qs)),
                               u"where:(item){…}"_qs);
    // The widget is made even without a valid source or predicate; its state then writes an empty
    // list and 0, and the child still shows.
    return tk::make<QuorlFilterDataWidget>(
        {.key = params->getWidgetKey(),
         .from = from,
         .predicate = std::move(predicate),
         .data = quorlRequiredOutputVariable(*params, u"data"_qs),
         .count = quorlRequiredOutputVariable(*params, u"count"_qs),
         .child = child});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlFilterDataWidget)
