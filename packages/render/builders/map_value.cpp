#include "render/builders/map_value.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_params.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

namespace {

// A table case is a named parameter written in quotes: `"open":'Open'` or `'2':x`.
bool isCaseName(const QString& name)
{
    return name.startsWith(u'"') || name.startsWith(u'\'');
}

// The case key: the name without its first and last characters.
Value caseKey(const QString& name)
{
    return Value(name.size() >= 2 ? name.mid(1, name.size() - 2) : QString());
}

// The quoted cases of the object in source order with their current values; a key met again
// keeps its first place and takes the later value.
void addCases(const QuorlParams& object, ValueMap& table)
{
    for (const QString& name : object.keys()) {
        if (isCaseName(name))
            table.insert(caseKey(name), object.get<Value>(Value(name)).value_or(Value()));
    }
}

ValueMap tableOf(const QuorlParams& params)
{
    ValueMap table;
    addCases(params, table);
    if (const std::optional<QuorlParamsRef> map = params.get<QuorlParamsRef>(Value(u"map"_qs));
        map && *map)
        addCases(**map, table);
    return table;
}

// "default" when present and not null, else the first case's value, else null.
Value defaultOf(const QuorlParams& params, const ValueMap& table)
{
    if (std::optional<Value> given = params.get<Value>(Value(u"default"_qs)))
        return *given;
    return table.empty() ? Value() : table.at(0).second;
}

// The raw value under the name, else the positional one.
Value namedOrPositional(const QuorlParams& params, const QString& name, std::int64_t index)
{
    Value raw = params.rawValue(Value(name));
    return raw.isNull() ? params.rawValue(Value(index)) : raw;
}

class MapValueState final : public tk::State<QuorlMapValueWidget> {
public:
    void initState() override
    {
        listenTo(view().props().inputVariable);
        apply(Notify::No);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlMapValueWidget&>(oldView).props();
        const auto& now = view().props();
        if (old.inputVariable != now.inputVariable)
            listenTo(now.inputVariable);
        // A changed table or default alone waits for the next change of the input.
        if (old.output == now.output && old.inputValue == now.inputValue)
            return;
        apply(Notify::Yes);
    }

    void dispose() override { listenTo(nullptr); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return builderReads::childOrEmptyBox(view().props().child);
    }

private:
    enum class Notify { No, Yes };

    void apply(Notify notify)
    {
        const auto& props = view().props();
        if (!props.output)
            return;
        const Value input = props.inputVariable ? props.inputVariable->value() : props.inputValue;
        Value result = props.table.value(Value(valueToText(input)));
        if (result.isNull())
            result = props.defaultValue;
        if (notify == Notify::Yes)
            quorlWriteNotifying(props.output, result);
        else
            quorlWriteSilently(props.output, result);
    }

    void listenTo(std::shared_ptr<QuorlSubscribeVariable> variable)
    {
        if (m_input)
            m_input->removeListener(m_listener);
        m_input = std::move(variable);
        if (m_input)
            m_input->addListener(m_listener);
    }

    std::shared_ptr<QuorlSubscribeVariable> m_input;
    QuorlListener m_listener = makeQuorlListener([this] {
        if (mounted())
            apply(Notify::Yes);
    });
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlMapValueWidget::createState() const
{
    return std::make_unique<MapValueState>();
}

tk::ViewPtr QuorlMapValueBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    const Value input = namedOrPositional(*params, u"value"_qs, 0);
    ValueMap table = tableOf(*params);
    Value defaultValue = defaultOf(*params, table);
    return tk::make<QuorlMapValueWidget>(
        {.key = params->getWidgetKey(),
         .inputValue = resolveQuorlParamValue(input),
         .inputVariable = quorlVariableOf(input),
         .table = std::move(table),
         .defaultValue = std::move(defaultValue),
         .output = namedOrPositional(*params, u"to"_qs, 1).hostAs<QuorlSubscribeVariable>(),
         .child = child});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlMapValueWidget)
