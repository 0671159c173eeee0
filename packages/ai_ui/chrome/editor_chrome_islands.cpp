/*
 * Keeps the toolbar's island builders in a slot of the current engine context, so each engine has
 * its own map.
 */
#include "ai_ui/chrome/editor_chrome_islands.h"

#include "engine/engine_context.h"

namespace quorl {

namespace {

// This type selects the slot.
struct ToolbarIslands {
    EditorIslands islands;
};

} // namespace

const EditorIslands& EditorChromeIslands::toolbar()
{
    return EngineContext::require().slot<ToolbarIslands>().islands;
}

void EditorChromeIslands::setToolbar(EditorIslands islands)
{
    EngineContext::require().slot<ToolbarIslands>().islands = std::move(islands);
}

} // namespace quorl
