/*
 * Lets scripts drive one chat through named hooks on the debug control server. Registration walks
 * a static table and gives each hook a copy of the bindings plus a plain function to run; the same
 * table supplies the names used for removal. A per-engine slot remembers which controller
 * registered last, so a surface that goes away late cannot take down the hooks of its successor.
 * Refusals such as a missing or overlong parameter are returned as ordinary text, just like
 * successes, so a script has to read the answer.
 */
#include "agent_chat/chat_debug_hooks.h"

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "base/json.h"
#include "base/value_map.h"
#include "editing/debug_control_server.h"
#include "engine/engine_context.h"

#include <QFileInfo>

namespace quorl {

namespace {

// The controller whose surface registered last, per engine.
struct HookedChat {
    // Only compared with other pointers in this code, not dereferenced; null means no surface owns
    // the hooks.
    const AgentChatPanelController* controller = nullptr;
};

// Bounds every parameter: a script's slip, not a megabyte of draft.
constexpr qsizetype kMaxParameter = 64 * 1024;

using Query = QHash<QString, QString>;
using Methods = DebugControlServer::HookMethods;

// Keeps a missing value (JSON null) apart from an empty string.
Value orNull(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

// An absent parameter gives none, while one that is present but blank gives an empty string.
std::optional<QString> parameter(const Query& query, const char16_t* name)
{
    const auto found = query.constFind(QString::fromUtf16(name));
    if (found == query.constEnd())
        return std::nullopt;
    return *found;
}

QString tooLong(const char16_t* name)
{
    return u"?"_qs + QString::fromUtf16(name) + u"= is longer than "_qs +
           QString::number(kMaxParameter) + u" characters"_qs;
}

Task<Result<QString>> fill(ChatDebugHookBindings b, Query query)
{
    // A missing ?text= counts as empty, so calling the hook without it clears the draft.
    const QString text = parameter(query, u"text").value_or(QString());
    if (text.size() > kMaxParameter)
        co_return tooLong(u"text");
    b.controller->setDraft(text);
    // The count is read back from the controller, so it describes the draft as held there, not the
    // parameter.
    co_return u"filled ("_qs + QString::number(b.controller->draft().size()) + u" chars)"_qs;
}

Task<Result<QString>> send(ChatDebugHookBindings b, Query query)
{
    const QString text = parameter(query, u"text").value_or(QString());
    if (text.trimmed().isEmpty())
        co_return u"no ?text="_qs;
    if (text.size() > kMaxParameter)
        co_return tooLong(u"text");
    AgentChatPanelController* controller = b.controller;
    // Checked before setDraft, so a blocked send leaves the current draft untouched.
    if (const std::optional<AgentBillingIssue> issue = controller->billingIssue())
        co_return u"blocked ("_qs + agentBillingIssueName(*issue) + u')';
    // send() takes no text of its own, so the draft must be set first.
    controller->setDraft(text);
    auto sending = controller->send();
    co_await std::move(sending);
    // The queue is searched for the trimmed text: a request with " hi " is reported as queued when
    // "hi" is waiting.
    const QString trimmed = text.trimmed();
    for (const QueuedChatMessage& message : controller->queued())
        if (message.text == trimmed)
            co_return u"queued ("_qs + QString::number(controller->queued().size()) + u"): "_qs +
                text;
    // A send the trust question held leaves the draft as it was.
    if (controller->draft() == text)
        co_return u"held (workspace not trusted)"_qs;
    co_return u"sent: "_qs + text;
}

Task<Result<QString>> decideConsent(ChatDebugHookBindings b, Query query)
{
    const std::optional<QString> id = b.pendingConsent ? b.pendingConsent() : std::nullopt;
    if (!id)
        co_return u"no consent card on screen"_qs;
    // Only the exact value "0" declines; a missing parameter or any other value approves.
    const bool approved = parameter(query, u"approved").value_or(u"1"_qs) != u"0";
    // The decision travels as an action string, for example "chat:consent:no:c7" for a card with
    // id c7, through the controller's handleAction.
    const QString action = (approved ? u"chat:consent:yes:"_qs : u"chat:consent:no:"_qs) + *id;
    if (!b.controller->handleAction(action))
        co_return u"action not handled for "_qs + *id;
    co_return u"consent "_qs + *id + u' ' + (approved ? u"approved"_qs : u"declined"_qs);
}

Task<Result<QString>> state(ChatDebugHookBindings b, Query)
{
    co_return chatDebugState(b);
}

Task<Result<QString>> cancel(ChatDebugHookBindings b, Query)
{
    co_return b.controller->handleAction(u"chat:cancel"_qs) ? u"cancel sent"_qs
                                                            : u"action not handled"_qs;
}

Task<Result<QString>> backend(ChatDebugHookBindings b, Query query)
{
    // Read before the switch, so the answer can name both the old and the requested back-end.
    const QString old = b.backendId ? b.backendId().value_or(u"null"_qs) : u"null"_qs;
    const QString id = parameter(query, u"id").value_or(QString());
    // Without an id the hook only reports the current back-end.
    if (id.isEmpty())
        co_return u"backend "_qs + old;
    if (id.size() > kMaxParameter)
        co_return tooLong(u"id");
    if (b.switchBackend)
        b.switchBackend(id);
    co_return u"backend "_qs + old + u" → "_qs + id;
}

Task<Result<QString>> attach(ChatDebugHookBindings b, Query query)
{
    const QString path = parameter(query, u"path").value_or(QString());
    if (path.isEmpty())
        co_return u"no ?path="_qs;
    if (path.size() > kMaxParameter)
        co_return tooLong(u"path");
    // Missing paths and directories are turned away here, before the attachment controller sees
    // them.
    if (!QFileInfo(path).isFile())
        co_return u"not a file: "_qs + path;
    if (b.attachments)
        b.attachments->addPaths({path});
    // Counts everything pending after the call, including files attached earlier.
    const std::size_t pending = b.attachments ? b.attachments->attachments().size() : 0;
    co_return u"attach "_qs + path + u" → now "_qs + QString::number(pending) + u" pending"_qs;
}

using HookBody = Task<Result<QString>> (*)(ChatDebugHookBindings, Query);

// Bodies are plain functions without captures; what they need arrives by value, so each coroutine
// owns its bindings and query.
struct HookEntry {
    const char16_t* name;
    HookBody body;
    Methods methods;
};

const std::vector<HookEntry>& hookTable()
{
    // The one list of hooks: a new entry here is registered, named and removed without further
    // changes. Its order is the order chatDebugHookNames reports.
    static const std::vector<HookEntry> table = {
        {u"chat.fill", &fill, Methods::postOnly},
        {u"chat.send", &send, Methods::postOnly},
        {u"consent.decide", &decideConsent, Methods::postOnly},
        {u"chat.state", &state, Methods::any},
        {u"chat.cancel", &cancel, Methods::postOnly},
        {u"agent.backend", &backend, Methods::postOnly},
        {u"chat.attach", &attach, Methods::postOnly},
    };
    return table;
}

} // namespace

const QStringList& chatDebugHookNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const HookEntry& entry : hookTable())
            list << QString::fromUtf16(entry.name);
        return list;
    }();
    return names;
}

void registerChatDebugHooks(ChatDebugHookBindings bindings)
{
    // Returns before the slot is written, so an incomplete binding does not displace the present
    // owner.
    if (!bindings.server || !bindings.controller)
        return;
    EngineContext::require().slot<HookedChat>().controller = bindings.controller;
    for (const HookEntry& entry : hookTable()) {
        HookBody body = entry.body;
        // Each closure shares ownership of the attachments but holds the controller as a raw
        // pointer, so the surface must call removeChatDebugHooks before its controller is
        // destroyed.
        bindings.server->registerHook(
            QString::fromUtf16(entry.name),
            [bindings, body](Query query) { return body(bindings, std::move(query)); },
            entry.methods);
    }
}

void removeChatDebugHooks(DebugControlServer* server, const AgentChatPanelController* controller)
{
    HookedChat& hooked = EngineContext::require().slot<HookedChat>();
    // If A registers and then B, removing with A does nothing, and removing with B clears the slot
    // and the hooks.
    if (!server || !controller || hooked.controller != controller)
        return;
    hooked.controller = nullptr;
    for (const QString& name : chatDebugHookNames())
        server->removeHook(name);
}

QString chatDebugState(const ChatDebugHookBindings& b)
{
    const AgentChatPanelController& controller = *b.controller;
    Value root = Value::map();
    // A reference into root, so each put below fills the value that is encoded at the end.
    ValueMap& map = *root.toMap();
    auto put = [&map](const char16_t* key, Value value) {
        map.insert(Value(key), std::move(value));
    };
    const std::optional<QString> phase = controller.phase();
    put(u"surface", b.surface);
    put(u"project", orNull(b.projectRoot ? b.projectRoot() : std::nullopt));
    put(u"backend", orNull(b.backendId ? b.backendId() : std::nullopt));
    put(u"phase", orNull(phase));
    // Derived from the phase: having any phase at all counts as streaming.
    put(u"streaming", phase.has_value());
    put(u"send", controller.sendState());
    put(u"queued", std::int64_t(controller.queued().size()));
    ValueList subagents;
    for (const AgentSubagentStatus& agent : controller.subagents()) {
        Value row = Value::map();
        row.toMap()->insert(Value(u"id"_qs), Value(agent.id));
        row.toMap()->insert(Value(u"type"_qs), Value(agent.type));
        row.toMap()->insert(Value(u"description"_qs), Value(agent.description));
        row.toMap()->insert(Value(u"lastTool"_qs), orNull(agent.lastTool));
        subagents.push_back(std::move(row));
    }
    put(u"subagents", Value::list(std::move(subagents)));
    put(u"consent", orNull(b.pendingConsent ? b.pendingConsent() : std::nullopt));
    put(u"permission", controller.pendingPermission().has_value());
    const AgentMessageList& messages = controller.messages();
    put(u"messages", std::int64_t(messages.size()));
    // back() needs a non-empty list, so "last" is left out for a chat without messages.
    if (!messages.empty()) {
        const AgentChatMessage& last = messages.back();
        Value row = Value::map();
        row.toMap()->insert(Value(u"role"_qs), Value(agentMessageRoleName(last.role)));
        // Keeps the end of a long text: of 250 characters, the last 200 are reported.
        row.toMap()->insert(Value(u"tail"_qs),
                            Value(last.text.size() > 200 ? last.text.right(200) : last.text));
        put(u"last", std::move(row));
    }
    // If encoding fails, the answer is still a JSON object, only an empty one.
    return encodeJson(root).value_or(u"{}"_qs);
}

} // namespace quorl
