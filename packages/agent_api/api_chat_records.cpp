/*
 * Turns conversation records into the value maps of a chat-completions request, and brings
 * histories and tool definitions into the shape such a request needs. A history is converted
 * message by message, and an assistant message converts its own tool calls on the way. The repair
 * pass builds a second history and compares the two through those same wire forms, so a record
 * field without a wire form has no part in the comparison. No state is kept between calls.
 */
#include "agent_api/api_chat_records.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"

#include <algorithm>
#include <map>

namespace quorl {

using namespace value_fields;

namespace {

// Counted in UTF-16 units, as QString counts, so an emoji outside the basic plane takes two.
constexpr qsizetype kMaxToolResultChars = 24000;

MapRef newMap()
{
    return std::make_shared<ValueMap>();
}

void put(const MapRef& map, const char16_t* key, Value value)
{
    map->insert(Value(QString::fromUtf16(key)), std::move(value));
}

} // namespace

Value ApiToolCall::toWire() const
{
    const MapRef function = newMap();
    put(function, u"name", Value(name));
    // Sent as the text the model wrote, without parsing, so malformed JSON goes back unchanged.
    put(function, u"arguments", Value(arguments));
    const MapRef call = newMap();
    put(call, u"id", Value(id));
    put(call, u"type", Value(u"function"_qs));
    put(call, u"function", Value(function));
    return Value(call);
}

Value chatMessageToWire(const ApiChatMessage& message)
{
    const MapRef wire = newMap();
    if (const auto* system = std::get_if<SystemMessage>(&message)) {
        put(wire, u"role", Value(u"system"_qs));
        put(wire, u"content", Value(system->content));
    } else if (const auto* user = std::get_if<UserMessage>(&message)) {
        put(wire, u"role", Value(u"user"_qs));
        put(wire, u"content", Value(user->content));
    } else if (const auto* assistant = std::get_if<AssistantMessage>(&message)) {
        put(wire, u"role", Value(u"assistant"_qs));
        if (assistant->content)
            put(wire, u"content", Value(*assistant->content));
        // Unlike content, this key is written even when there was no reasoning, as an empty
        // string; absent and empty reasoning therefore look the same on the wire.
        put(wire, u"reasoning_content", Value(assistant->reasoning.value_or(QString())));
        if (!assistant->toolCalls.empty()) {
            ValueList calls;
            for (const ApiToolCall& call : assistant->toolCalls)
                calls.push_back(call.toWire());
            put(wire, u"tool_calls", Value::list(std::move(calls)));
        }
    } else {
        // The last branch takes what the tests above left over. A fifth message type added to the
        // variant would land here and make std::get throw.
        const auto& tool = std::get<ToolMessage>(message);
        put(wire, u"role", Value(u"tool"_qs));
        put(wire, u"tool_call_id", Value(tool.toolCallId));
        put(wire, u"content", Value(tool.content));
    }
    return Value(wire);
}

ValueList historyToWire(const ApiHistory& history)
{
    ValueList wire;
    wire.reserve(history.size());
    for (const ApiChatMessage& message : history)
        wire.push_back(chatMessageToWire(message));
    return wire;
}

// Rebuilds the history so that results follow their calls directly. With calls a and b, then a
// result for b, then a user message, the output is the calls, b's result, a result for a, and the
// user message.
bool repairDanglingToolCalls(ApiHistory& history)
{
    const bool anyTools = std::any_of(history.begin(), history.end(), [](const ApiChatMessage& m) {
        const auto* assistant = std::get_if<AssistantMessage>(&m);
        return std::holds_alternative<ToolMessage>(m) ||
               (assistant && !assistant->toolCalls.empty());
    });
    if (!anyTools)
        return false;
    // Collected from the whole history, so a result that sits too far from its call can still be
    // found; emplace keeps the first content when an id occurs twice.
    std::map<QString, QString> firstResult;
    for (const ApiChatMessage& message : history) {
        if (const auto* tool = std::get_if<ToolMessage>(&message))
            firstResult.emplace(tool->toolCallId, tool->content);
    }
    const QString interrupted = QStringLiteral(
        "The turn was interrupted before this tool ran. Re-issue the call if the work still needs "
        "doing.");
    ApiHistory repaired;
    repaired.reserve(history.size());
    std::vector<QString> pending;
    bool open = false;
    // Ends the current group of calls by adding a result for each id still pending. It has to run
    // before any message that is not a tool result is appended, or the added results would land
    // behind that message.
    const auto close = [&] {
        if (!open)
            return;
        for (const QString& id : pending) {
            const auto found = firstResult.find(id);
            repaired.push_back(
                ToolMessage{id, found != firstResult.end() ? found->second : interrupted});
        }
        pending.clear();
        open = false;
    };
    for (const ApiChatMessage& message : history) {
        const auto* assistant = std::get_if<AssistantMessage>(&message);
        if (assistant && !assistant->toolCalls.empty()) {
            close();
            repaired.push_back(message);
            for (const ApiToolCall& call : assistant->toolCalls)
                pending.push_back(call.id);
            open = true;
        } else if (const auto* tool = std::get_if<ToolMessage>(&message)) {
            // A match uses up its pending id, so a second result for the same id is dropped. So is
            // the late original of a result that close() has already placed.
            const auto it = std::find(pending.begin(), pending.end(), tool->toolCallId);
            if (open && it != pending.end()) {
                pending.erase(it);
                repaired.push_back(message);
            }
        } else {
            close();
            repaired.push_back(message);
        }
    }
    close();
    // The size test comes first because std::equal reads as many elements from history as repaired
    // holds. Equal sizes do not prove equality: call, user, result becomes call, result, user.
    const bool changed =
        repaired.size() != history.size() ||
        !std::equal(repaired.begin(), repaired.end(), history.begin(),
                    [](const ApiChatMessage& a, const ApiChatMessage& b) {
                        return encodeJson(chatMessageToWire(a)).value_or(QString()) ==
                               encodeJson(chatMessageToWire(b)).value_or(QString());
                    });
    if (changed)
        history = std::move(repaired);
    return changed;
}

Value normalizeApiTool(const Value& definition)
{
    const ValueMap* map = mapOf(definition);
    if (!map)
        return definition;
    // Both conditions must hold for a definition to pass through untouched; otherwise a new one is
    // built from the top-level fields.
    if (field(*map, u"type") == Value(u"function"_qs) && mapOf(field(*map, u"function")))
        return definition;
    const MapRef function = newMap();
    put(function, u"name", Value(textOf(field(*map, u"name")).value_or(QString())));
    if (const Value description = field(*map, u"description"); !description.isNull())
        put(function, u"description", description);
    // An inputSchema wins over parameters when both are present.
    Value parameters = field(*map, u"inputSchema");
    if (parameters.isNull())
        parameters = field(*map, u"parameters");
    // With neither schema, the tool is declared as taking an object without properties.
    if (parameters.isNull()) {
        const MapRef empty = newMap();
        put(empty, u"type", Value(u"object"_qs));
        put(empty, u"properties", Value::map());
        parameters = Value(empty);
    }
    put(function, u"parameters", parameters);
    const MapRef tool = newMap();
    put(tool, u"type", Value(u"function"_qs));
    put(tool, u"function", Value(function));
    return Value(tool);
}

// Looks in the nested function first and then at the top level, so sorting works before or after
// normalizeApiTool. Without a text name the result is empty.
QString apiToolName(const Value& definition)
{
    const ValueMap* map = mapOf(definition);
    if (!map)
        return {};
    if (const ValueMap* function = mapOf(field(*map, u"function"))) {
        if (const std::optional<QString> name = textOf(field(*function, u"name")))
            return *name;
    }
    return textOf(field(*map, u"name")).value_or(QString());
}

void sortToolDefinitions(ValueList& definitions)
{
    // Gives the same order whatever order distinct names arrive in; definitions sharing a name
    // keep their relative order. Comparison is case-sensitive, so "Zeta" precedes "alpha".
    std::stable_sort(definitions.begin(), definitions.end(), [](const Value& a, const Value& b) {
        return apiToolName(a) < apiToolName(b);
    });
}

QString truncateToolResult(const QString& text)
{
    if (text.size() <= kMaxToolResultChars)
        return text;
    // A text of 30,000 units yields its first 24,000 plus a note naming 30000. The output is thus
    // slightly over the limit, and a second pass would cut the note off, so apply this once per
    // result.
    return text.left(kMaxToolResultChars) + u"\n\n[…truncated, "_qs + QString::number(text.size()) +
           u" chars total]"_qs;
}

} // namespace quorl
