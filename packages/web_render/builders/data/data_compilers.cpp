/*
 * Compiles the data elements into records for the page script and into the node that stands in the
 * element's place. While the tree is compiled, each HttpData, HttpHeaders and MapValue adds its
 * record to the page's data services. After that, resolveDataServices walks the collected records
 * and registers their output variables with the origin model. The compile functions must therefore
 * have run for the whole page before the resolve step, or later records would be left out.
 */
#include "web_render/builders/data/data_compilers.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builders/data/data_services.h"
#include "web_render/builders/data/element_outputs.h"
#include "web_render/builders/data/sensor_compilers.h"
#include "web_render/builders/data/session_compilers.h"
#include "web_render/builders/lifecycle/lifecycle_slots.h"
#include "web_render/compile.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"
#include "web_render/origin_model.h"
#include "web_render/web_page_state.h"

#include <cmath>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// "debounceMs" as a number, or a text that parses as one, truncated; none otherwise.
std::optional<std::int64_t> debounceOf(const QuorlElement& element)
{
    const std::optional<Value> raw = ElementRead::read(element, QStringLiteral("debounceMs"));
    if (!raw)
        return std::nullopt;
    const std::optional<Value> number = ElementRead::parseNumber(*raw);
    if (!number)
        return std::nullopt;
    if (number->isInt())
        return number->toInt();
    const double value = number->toNumber();
    if (!std::isfinite(value))
        return std::nullopt;
    // The fraction is dropped, so 250.9 gives 250. The clamp comes before the cast because
    // converting a double outside the integer's range is undefined in C++; the finite check above
    // rules out NaN and infinity.
    return std::int64_t(std::clamp(std::trunc(value), 0.0, 86400000.0));
}

// Reads all request settings except loaded and error, which compileHttpData fills in because it
// may have to create them.
WebHttpClient httpClientOf(const QuorlElement& element, int index)
{
    WebHttpClient client;
    client.index = index;
    const Value url = ElementRead::rawAt(element, QStringLiteral("url")).value_or(Value());
    // An expression (or a variable) is computed in the browser; anything else is fixed text.
    if (url.hostAs<QuorlExpressionContext>() || quorlVariableOf(url))
        client.url = url;
    else
        client.url = Value(valueToText(ElementRead::plainValue(url)));
    // The method is stored in upper case, so "post" becomes "POST"; without one the client keeps
    // its own default.
    if (const std::optional<QString> method = ElementRead::strAt(element, QStringLiteral("method")))
        client.method = method->toUpper();
    client.body = ElementRead::rawAt(element, QStringLiteral("body"));
    client.cache = WebCompiler::boolParam(element, QStringLiteral("cache"), false);
    // A missing or unreadable delay becomes 300 and a negative integer becomes 0, since debounceOf
    // returns integers as they are.
    client.debounceMs = std::max<std::int64_t>(0, debounceOf(element).value_or(300));
    client.immediate = WebCompiler::boolParam(element, QStringLiteral("immediate"), true);
    client.watch = WebCompiler::boolParam(element, QStringLiteral("watch"), true);
    client.data = outputVariable(element, QStringLiteral("data"));
    client.errorData = outputVariable(element, QStringLiteral("errorData"));
    client.status = outputVariable(element, QStringLiteral("status"));
    client.refresh = outputVariable(element, QStringLiteral("refresh"));
    client.pending = outputVariable(element, QStringLiteral("pending"));
    return client;
}

// The first slot that exists, loading before ready before error.
WebNode* firstSlot(WebCompiler& compiler, const LifecycleSlots& slots)
{
    for (const auto& slot : {slots.loading, slots.ready, slots.error}) {
        if (slot)
            return compiler.compileElement(*slot);
    }
    return nullptr;
}

// Gives each output the value it has before the first response: loaded is false, and data, error
// and status are null.
void registerHttpClients(WebDataServices& data, OriginModel& origins)
{
    for (const WebHttpClient& client : data.httpClients) {
        origins.addClientData(client.data, Value());
        origins.addClientData(client.loaded, Value(false));
        origins.addClientData(client.error, Value());
        origins.addClientData(client.errorData, Value());
        origins.addClientData(client.status, Value());
        // A request that starts by itself is already pending when the page opens; one with
        // immediate off starts as not pending.
        origins.addClientData(client.pending, Value(client.immediate));
        origins.addClientData(client.refresh, Value());
    }
}

void resolveMapValues(WebDataServices& data, OriginModel& origins)
{
    // The loop takes the records by reference because it writes the inputs back into them.
    for (WebMapValueClient& client : data.mapValueClients) {
        std::vector<VariableRef> inputs;
        // A bare variable is its own single input; an expression contributes every variable it
        // reads. Any other input leaves the list empty, and the record is then passed over below.
        if (const VariableRef variable = quorlVariableOf(client.input))
            inputs.push_back(variable);
        else if (const auto expression = client.input.hostAs<QuorlExpressionContext>())
            inputs = ExprUsage::of(*expression).reads;
        // One changing input is enough. A constant variable kept in storage counts as changing
        // too.
        const bool changesInBrowser = std::any_of(inputs.begin(), inputs.end(), [&](const auto& v) {
            return origins.originOf(*v) != VarOrigin::constant || origins.isStorage(*v);
        });
        // An input that never changes in the browser was mapped once, by the generators.
        if (!changesInBrowser)
            continue;
        // The output starts from the value recorded at compile time, so the page opens with the
        // mapped result already in place.
        client.inputs = std::move(inputs);
        origins.addClientData(client.to, client.buildValue);
    }
}

} // namespace

const QHash<QString, ViewCompiler>& dataCompilers()
{
    // The table is built on the first call and shared by later ones. QHash::insert replaces an
    // existing entry, so a name added further down would take over from an earlier one.
    static const QHash<QString, ViewCompiler> table = [] {
        QHash<QString, ViewCompiler> compilers;
        compilers.insert(QStringLiteral("HttpData"), &compileHttpData);
        compilers.insert(QStringLiteral("JsonData"), &compileJsonData);
        compilers.insert(QStringLiteral("HttpHeaders"), &compileHttpHeaders);
        compilers.insert(QStringLiteral("*HttpHeaders"), &compileHttpHeaders);
        compilers.insert(QStringLiteral("MapValue"), &compileMapValue);
        addSessionCompilers(compilers);
        addSensorCompilers(compilers);
        return compilers;
    }();
    return table;
}

// The request is recorded only when there is a url, while the node depends on the slots. Without
// slots the child passes through; with slots and a loaded variable the browser switches them; with
// slots but neither url nor loaded, the first existing slot is fixed at compile time.
WebNode* compileHttpData(WebCompiler& compiler, QuorlElement& element)
{
    WebDataServices& data = compiler.page().data;
    VariableRef loaded = outputVariable(element, QStringLiteral("loaded"));
    VariableRef error = outputVariable(element, QStringLiteral("error"));
    const std::unique_ptr<LifecycleSlots> slots = lifecycleSlots(element);
    if (ElementRead::hasAt(element, QStringLiteral("url"))) {
        // Without outputs of the markup's own, the request's state still switches the slots, as
        // it does in the app: it goes to variables of the page's own.
        if (slots && !loaded) {
            // An error variable named in the markup is kept; a private one is made only when there
            // is none.
            loaded = QuorlSubscribeVariable::create(Value(false));
            if (!error)
                error = QuorlSubscribeVariable::create(Value());
        }
        // The count is taken and then raised in the page's state, so the next HttpData gets the
        // following number.
        WebHttpClient client = httpClientOf(element, data.httpClientCount++);
        client.loaded = loaded;
        client.error = error;
        data.httpClients.push_back(std::move(client));
    }
    if (!slots)
        return compiler.passthroughChild(element);
    if (loaded)
        return clientLifecycleSlots(compiler, *slots, loaded, error);
    return firstSlot(compiler, *slots);
}

WebNode* compileJsonData(WebCompiler& compiler, QuorlElement& element)
{
    const std::unique_ptr<LifecycleSlots> slots = lifecycleSlots(element);
    if (!slots)
        return compiler.passthroughChild(element);
    // The generators have set the data already; the loading slot has no use on a built page.
    const VariableRef dataVariable = outputVariable(element, QStringLiteral("data"));
    // Non-null data counts as present, and that alone chooses the slot. A file that was not found
    // leaves the data as it was, so a variable that began as null leads to the error slot.
    const bool present = dataVariable && !dataVariable->value().isNull();
    const std::shared_ptr<QuorlElement>& first = present ? slots->ready : slots->error;
    const std::shared_ptr<QuorlElement>& second = present ? slots->error : slots->ready;
    // When the preferred slot is absent the other one stands in: with data present and only an
    // error slot given, the error slot is shown. With neither, no node is returned.
    const std::shared_ptr<QuorlElement>& chosen = first ? first : second;
    return chosen ? compiler.compileElement(*chosen) : nullptr;
}

// Headers gather in one list for the whole page, in the order the elements are compiled; the
// element itself leaves only its child.
WebNode* compileHttpHeaders(WebCompiler& compiler, QuorlElement& element)
{
    // Keys that are not text, such as positions, are passed over, as are "key" and "if". Numbers
    // and other plain values are not taken as headers either.
    for (const auto& [key, value] : element.params()) {
        if (!key.isString() || key.toString() == u"key" || key.toString() == u"if")
            continue;
        // A bare page variable is not a header; a text or an expression is.
        if (value.isString() || value.hostAs<QuorlExpressionContext>())
            compiler.page().data.httpHeaders.push_back(WebHttpHeader{key.toString(), value});
    }
    return compiler.passthroughChild(element);
}

WebNode* compileMapValue(WebCompiler& compiler, QuorlElement& element)
{
    VariableRef target = ElementRead::varAt(element, QStringLiteral("to"));
    // The target may also be the second positional parameter, whose index is 1; index 0 is the
    // input.
    if (!target && element.positionalParams().size() >= 2)
        target = ElementRead::varAt(element, Value(std::int64_t(1)));
    // A member view cannot be a target, so such an element records nothing and only its child is
    // compiled.
    if (target && !dynamic_cast<const QuorlMemberSubscribeVariable*>(target.get())) {
        WebMapValueClient client;
        client.to = target;
        const std::optional<Value> input =
            element.params().contains(Value(u"value"))
                ? ElementRead::rawAt(element, QStringLiteral("value"))
                : ElementRead::rawAt(element, Value(std::int64_t(0)));
        if (input && (quorlVariableOf(*input) || input->hostAs<QuorlExpressionContext>()))
            client.input = *input;
        // The same table function serves the generator, so the mapping in the browser and the one
        // made at compile time use the same entries.
        client.table = GeneratorRunner::mapValueTable(element);
        if (const Value* fallback = element.params().find(Value(u"default"))) {
            client.hasDefault = true;
            client.defaultValue = ElementRead::plainValue(*fallback);
        }
        // The value is read now, after the generator has written its result to the target, and
        // becomes the page's starting value.
        client.buildValue = target->value();
        compiler.page().data.mapValueClients.push_back(std::move(client));
    }
    return compiler.passthroughChild(element);
}

void resolveDataServices(WebCompiler& compiler, OriginModel& origins)
{
    WebDataServices& data = compiler.page().data;
    // The HTTP outputs are registered before the mapped values are resolved, because
    // resolveMapValues asks the model about the origin of each input.
    registerHttpClients(data, origins);
    resolveSessions(compiler, origins);
    resolveMapValues(data, origins);
    resolveSensors(compiler, origins);
}

} // namespace quorl
