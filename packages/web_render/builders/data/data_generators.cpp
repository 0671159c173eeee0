/*
 * Computes at build time the values that data elements publish, and writes them into the markup's
 * variables without notifying listeners. run flattens the element tree, first collects every
 * variable the visitor can change, and then runs the generators in document order, so a FilterData
 * sees what a JsonData before it has published. Published data is also kept under a dataset key,
 * and filters that depend on the visitor's changes are set aside for the browser. Both passes
 * identify a variable by the address of its plain base.
 */
#include "web_render/builders/data/data_generators.h"

#include "assets/data_file.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"

namespace quorl {

namespace {

// A member view is reduced to the variable it looks into, so a write to one member and a read of
// the whole variable meet at the same address.
const QuorlSubscribeVariable* plainVariableOf(const QuorlSubscribeVariable& variable)
{
    if (const auto* member = dynamic_cast<const QuorlMemberSubscribeVariable*>(&variable))
        return &member->plainBase();
    return &variable;
}

// The variable a parameter holds, when it is a plain variable (a member view is never written).
std::shared_ptr<QuorlSubscribeVariable> writableAt(const QuorlElement& element, const Value& key)
{
    std::shared_ptr<QuorlSubscribeVariable> variable = ElementRead::varAt(element, key);
    if (variable && dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()))
        return nullptr;
    return variable;
}

// Sets a plain variable's value without telling its listeners; equal values change nothing.
void setSilently(const QuorlElement& element, const QString& name, const Value& value)
{
    if (const auto variable = writableAt(element, Value(name)); variable && variable->value() != value)
        variable->setValueWithoutNotify(value);
}

// A variable's current value, an expression's result (a failure ends the compile), anything
// else itself.
Value resolvedValue(const Value& raw)
{
    return ElementRead::plainValue(raw);
}

bool isQuotedKey(const QString& name)
{
    // The length check keeps front and back off an empty string, and stops a lone quote mark from
    // counting as both the opening and the closing one.
    if (name.size() < 2)
        return false;
    const QChar first = name.front();
    return (first == u'"' || first == u'\'') && name.back() == first;
}

void collectElements(const QuorlElement& element, std::vector<const QuorlElement*>& out)
{
    // Depth first, parents before children, without recursion.
    std::vector<const QuorlElement*> pending = {&element};
    while (!pending.empty()) {
        const QuorlElement* next = pending.back();
        pending.pop_back();
        out.push_back(next);
        const std::vector<QuorlElementRef> children = next->childElements();
        // The list is used as a stack, so children are pushed last to first and come off in
        // document order: for children A and B, B is pushed first and A is visited first. A macros
        // child is skipped with all that lies below it.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (*child && (*child)->kind() != QuorlElementKind::Macros)
                pending.push_back(child->get());
        }
    }
}

} // namespace

// An empty clock is replaced by the system's local time; a given one lets the caller fix the time
// that timeData writes.
GeneratorRunner::GeneratorRunner(DataLoader dataLoader, Clock clock)
    : m_dataLoader(std::move(dataLoader))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{}

void GeneratorRunner::run(const QuorlElement& root)
{
    std::vector<const QuorlElement*> elements;
    collectElements(root, elements);
    // This pass has to finish before the first generator runs: a filter may read a variable whose
    // text field or callback comes later in the document.
    for (const QuorlElement* element : elements)
        scanClientMutated(*element);
    for (const QuorlElement* element : elements) {
        if (!element->hasName())
            continue;
        const QString& name = element->name();
        if (name == u"JsonData") {
            jsonData(*element);
        } else if (name == u"FilterData") {
            filterData(*element);
        } else if (name == u"MapValue") {
            mapValue(*element);
        } else if (name == u"TimeData") {
            timeData(*element);
        } else if (name == u"GeoData") {
            // A position cannot be known while the page is built, so the element reports itself as
            // unavailable.
            setSilently(*element, QStringLiteral("supported"), Value(false));
            setSilently(*element, QStringLiteral("status"), Value(u"unavailable"));
        }
    }
}

// Marks what can change in the browser: the variable behind a TextField's value, and each variable
// written by a callback parameter of the element. filterData consults this set.
void GeneratorRunner::scanClientMutated(const QuorlElement& element)
{
    if (element.hasName() && element.name() == u"TextField") {
        if (const auto variable = ElementRead::varAt(element, QStringLiteral("value")))
            m_clientMutated.insert(plainVariableOf(*variable));
    }
    for (const auto& [key, value] : element.params()) {
        const auto callback = value.hostAs<QuorlCallbackVariable>();
        if (!callback || !callback->expression())
            continue;
        for (const auto& written : ExprUsage::of(*callback->expression()).writes)
            m_clientMutated.insert(plainVariableOf(*written));
    }
}

// Without a src nothing is written, not even loaded. Otherwise the file is loaded, decoded and
// passed to publishData.
void GeneratorRunner::jsonData(const QuorlElement& element)
{
    const std::optional<Value> source = ElementRead::read(element, QStringLiteral("src"));
    if (!source)
        return;
    const QString path = valueToText(*source);
    // A path that climbs out of its folder is never asked for: it counts as missing.
    const bool refused = path.contains(QLatin1String(".."));
    // A runner without a loader treats every file as missing.
    const std::optional<QString> text =
        m_dataLoader && !refused ? m_dataLoader(path) : std::nullopt;
    if (!text) {
        // A missing file also sets loaded, so loaded means the attempt is over and the error tells
        // how it ended. The data variable is left untouched.
        setSilently(element, QStringLiteral("loaded"), Value(true));
        setSilently(element, QStringLiteral("error"), Value(QStringLiteral("JsonData: not found: ") + path));
        return;
    }
    // A file that does not decode publishes no data, and no error.
    const Result<Value> decoded = decodeQuorlData(path, *text);
    publishData(element, decoded ? *decoded : Value());
}

// Shared by the JSON and the filter generators: sets data, count and loaded, and keeps the data
// under the variable's dataset key.
void GeneratorRunner::publishData(const QuorlElement& element, const Value& data)
{
    setSilently(element, QStringLiteral("data"), data);
    // The count is the number of items in a list or of entries in a map; null, a text or a number
    // gives 0.
    std::int64_t count = 0;
    if (data.isList())
        count = std::int64_t(data.toList()->size());
    else if (data.isMap())
        count = std::int64_t(data.toMap()->size());
    setSilently(element, QStringLiteral("count"), Value(count));
    setSilently(element, QStringLiteral("loaded"), Value(true));
    if (const auto variable = ElementRead::varAt(element, QStringLiteral("data")))
        m_published.insert(Value(datasetKey(*variable)), data);
}

// Numbers variables in the order they are first asked for, giving v0, v1 and so on. A later call
// for the same variable, or for a member view of it, returns the same key.
QString GeneratorRunner::datasetKey(const QuorlSubscribeVariable& variable)
{
    const QuorlSubscribeVariable* plain = plainVariableOf(variable);
    auto known = m_datasetNumbers.constFind(plain);
    // The size is taken before the insertion, so the first variable gets 0.
    if (known == m_datasetNumbers.constEnd())
        known = m_datasetNumbers.insert(plain, int(m_datasetNumbers.size()));
    return u'v' + QString::number(*known);
}

// Filters at build time when the condition depends on nothing the visitor can change; otherwise
// the full list is published and the condition is kept for the browser.
void GeneratorRunner::filterData(const QuorlElement& element)
{
    const Value from = ElementRead::read(element, QStringLiteral("from")).value_or(Value());
    const auto where = ElementRead::cbAt(element, QStringLiteral("where"));
    // Without a condition the list passes through whole; a source that is not a list gives an
    // empty list, never null.
    if (!from.isList() || !where) {
        publishData(element, from.isList() ? from : Value::list());
        return;
    }
    // One changeable variable among those the condition reads is enough to move the filter to the
    // browser.
    bool readsClientChanges = false;
    if (where->expression()) {
        for (const auto& read : ExprUsage::of(*where->expression()).reads)
            readsClientChanges = readsClientChanges || m_clientMutated.contains(plainVariableOf(*read));
    }
    if (readsClientChanges) {
        // The unfiltered list has to be published here, since the browser needs every item to
        // filter again after a change.
        publishData(element, from);
        if (const auto variable = ElementRead::varAt(element, QStringLiteral("data")))
            m_clientFilters.push_back(ClientFilter{datasetKey(*variable), where});
        return;
    }
    // The condition's first argument name receives the item; without declared names it is called
    // "item".
    const QString argument =
        where->argumentNames().isEmpty() ? QStringLiteral("item") : where->argumentNames().front();
    ValueList kept;
    for (const Value& item : *from.toList()) {
        // Each call gets a fresh argument map, so nothing from one item carries over to the next.
        auto arguments = std::make_shared<ValueMap>();
        arguments->insert(Value(argument), item);
        const Result<Value> answer = where->call(arguments);
        // A condition that fails ends the whole run with its error, rather than counting as a
        // refusal of that item.
        if (!answer)
            throw WebEvaluationFailure{answer.error()};
        // Only a true answer keeps the item: a truthy text or number does not.
        if (answer->isBool() && answer->toBool())
            kept.push_back(item);
    }
    publishData(element, Value::list(std::move(kept)));
}

// Collects the quoted parameter names of the element and of its "map" object. The result is a list
// of pairs and not a hash because order matters: mapValue falls back to the first entry.
std::vector<std::pair<QString, Value>> GeneratorRunner::mapValueTable(const QuorlElement& element)
{
    std::vector<std::pair<QString, Value>> table;
    const auto addFrom = [&table](const QuorlElement& source) {
        for (const auto& [key, value] : source.params()) {
            if (!key.isString() || !isQuotedKey(key.toString()))
                continue;
            // Strips one quote mark from each end, so the key 'open' is stored as open.
            const QString name = key.toString().mid(1, key.toString().size() - 2);
            Value plain = resolvedValue(value);
            const auto known = std::find_if(table.begin(), table.end(),
                                            [&](const auto& entry) { return entry.first == name; });
            // A repeated name takes the newer value but keeps its first place. As the "map" object
            // is added last, its entries win over the element's own.
            if (known != table.end())
                known->second = std::move(plain);
            else
                table.emplace_back(name, std::move(plain));
        }
    };
    addFrom(element);
    if (const auto map = ElementRead::objAt(element, QStringLiteral("map")))
        addFrom(*map);
    return table;
}

void GeneratorRunner::mapValue(const QuorlElement& element)
{
    std::shared_ptr<QuorlSubscribeVariable> target = writableAt(element, Value(u"to"));
    // The second positional parameter is tried only when "to" holds no variable at all; a member
    // view in "to" means there is no target, and nothing is written.
    if (!target && !ElementRead::varAt(element, Value(u"to")))
        target = writableAt(element, Value(std::int64_t(1)));
    if (!target)
        return;
    const std::vector<std::pair<QString, Value>> table = mapValueTable(element);
    // A named value wins over the first positional parameter, even when the named one is null.
    const std::optional<Value> rawKey = element.params().contains(Value(u"value"))
                                            ? ElementRead::rawAt(element, Value(u"value"))
                                            : ElementRead::rawAt(element, Value(std::int64_t(0)));
    const Value keyValue = rawKey ? resolvedValue(*rawKey) : Value();
    // Without a default the first table entry serves as one: with a giving "One" and b giving
    // "Two", the value c results in "One". With an empty table the fallback stays null.
    Value fallback;
    if (const Value* given = element.params().find(Value(u"default")))
        fallback = resolvedValue(*given);
    else if (!table.empty())
        fallback = table.front().second;
    // Table names are texts, so the value is turned into text before the lookup.
    const QString keyText = valueToText(keyValue);
    Value result = fallback;
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const auto& candidate) { return candidate.first == keyText; });
    // An entry that holds null counts as no match and leaves the fallback in place.
    if (entry != table.end() && !entry->second.isNull())
        result = entry->second;
    if (target->value() != result)
        target->setValueWithoutNotify(result);
}

void GeneratorRunner::timeData(const QuorlElement& element)
{
    // The clock is read once, so the fields describe the same moment; separate reads could
    // straddle a minute or midnight.
    const QDateTime now = m_clock();
    const QDate date = now.date();
    const QTime time = now.time();
    // Qt counts Monday as 1 and Sunday as 7, as the markup does.
    const std::pair<const char16_t*, std::int64_t> values[] = {
        {u"hour", time.hour()},     {u"minute", time.minute()},   {u"second", time.second()},
        {u"weekday", date.dayOfWeek()}, {u"day", date.day()},     {u"month", date.month()},
        {u"year", date.year()},     {u"timestamp", now.toMSecsSinceEpoch()},
    };
    // An output the markup does not name is skipped by setSilently, so an element may ask for the
    // hour alone.
    for (const auto& [name, value] : values)
        setSilently(element, QString::fromUtf16(name), Value(value));
}

} // namespace quorl
