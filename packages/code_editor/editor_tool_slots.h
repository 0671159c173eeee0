#pragma once

// What the code editor registers on the window's embedded MCP service: the navigation handler
// that the editor tools call (open, focus and close tabs, go to a line, select code), the
// active-editor handler, and the content provider through which tools read and write open
// buffers. Each setter keeps the value and passes it on to the tool registry once the server has
// one; setting none unregisters. The editor-changed counter tells tools and panels that editor
// state changed.
//
// One per window; used on its engine's thread.

#include "async/notifier.h"
#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorToolSlots {
public:
    // Replies are maps; an error is {"error": message}.
    using NavHandler = std::function<Task<Value>(QString op, Value args)>;
    using ActiveEditorHandler = std::function<Task<Value>()>;

    struct ToolRegistrySlots {
        std::function<void(NavHandler)> setNavHandler;
        std::function<void(ActiveEditorHandler)> setActiveEditorHandler;
    };

    void setEditorNavHandler(NavHandler handler);
    [[nodiscard]] const NavHandler& editorNavHandler() const { return m_navHandler; }
    void setGetActiveEditorHandler(ActiveEditorHandler handler);
    [[nodiscard]] const ActiveEditorHandler& getActiveEditorHandler() const
    {
        return m_activeEditorHandler;
    }
    // The server's tool registry, once it exists: the slots are passed on now and later.
    void attachToolRegistry(ToolRegistrySlots slots);

    // The active-editor handler's reply, or none without a handler.
    [[nodiscard]] Task<std::optional<Value>> getActiveEditor();
    // A navigation tool's call: the handler's reply, or "Editor not available." without one.
    [[nodiscard]] Task<Value> callEditorNav(QString op, Value args);

    void notifyEditorChanged() { m_editorChanged.setValue(m_editorChanged.value() + 1); }
    // Raised at every notifyEditorChanged; listened to by the chat's context.
    [[nodiscard]] ValueNotifier<int>& editorChanged() { return m_editorChanged; }

private:
    NavHandler m_navHandler;
    ActiveEditorHandler m_activeEditorHandler;
    std::optional<ToolRegistrySlots> m_registry;
    ValueNotifier<int> m_editorChanged{0};
};

} // namespace quorl
