/*
 * Keeps the two editor handlers and forwards them to the tool registry, whichever side arrives
 * first: a setter stores its handler before forwarding it, and attaching a registry replays what
 * is stored. The two coroutines answer calls from the stored handlers directly, so they work with
 * no registry attached.
 */
#include "code_editor/editor_tool_slots.h"
#include "base/value_map.h"

namespace quorl {

void EditorToolSlots::setEditorNavHandler(NavHandler handler)
{
    m_navHandler = std::move(handler);
    if (m_registry && m_registry->setNavHandler)
        m_registry->setNavHandler(m_navHandler);
}

void EditorToolSlots::setGetActiveEditorHandler(ActiveEditorHandler handler)
{
    m_activeEditorHandler = std::move(handler);
    if (m_registry && m_registry->setActiveEditorHandler)
        m_registry->setActiveEditorHandler(m_activeEditorHandler);
}

void EditorToolSlots::attachToolRegistry(ToolRegistrySlots slots)
{
    m_registry = std::move(slots);
    // Feeding each member back through its own setter replays it into the new registry. A handler
    // that was not set is forwarded too, as an empty function.
    setEditorNavHandler(m_navHandler);
    setGetActiveEditorHandler(m_activeEditorHandler);
}

Task<std::optional<Value>> EditorToolSlots::getActiveEditor()
{
    // Copied: the handler may be replaced while it runs.
    const ActiveEditorHandler handler = m_activeEditorHandler;
    if (!handler)
        co_return std::nullopt;
    auto asking = handler();
    Value reply = co_await std::move(asking);
    co_return reply;
}

Task<Value> EditorToolSlots::callEditorNav(QString op, Value args)
{
    const NavHandler handler = m_navHandler;
    if (!handler) {
        Value reply = Value::map();
        reply.toMap()->insert(Value(u"error"), Value(u"Editor not available."));
        co_return reply;
    }
    auto handling = handler(std::move(op), std::move(args));
    Value reply = co_await std::move(handling);
    co_return reply;
}

} // namespace quorl
