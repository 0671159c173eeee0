#pragma once

// What the window's agent tool service offers a preview panel: slots for the preview control
// operation, for the agent-facing handlers bound to one guest, and for the capture freeze hooks.
// The panel fills them when it starts and when a new guest comes up, and empties them (by setting
// empty handlers) when it goes. The service does not know the panel.
//
// Implemented by the window (over its tool server); called on the panel's engine thread.

#include "mcp_tools/inspection_tools.h"
#include "mcp_tools/tool_set.h"

#include <functional>

namespace quorl {

// The handlers of one guest; an empty one removes the slot's handler.
struct PreviewGuestHandlers {
    ToolArgsHandler screenshotPreview;
    ToolArgsHandler seek;
    ToolArgsHandler contactSheet;
    ToolArgsHandler exportFilm;
    ToolArgsHandler motionFacts;
    ToolArgsHandler motionStrip;
    ToolArgsHandler listen;
    ToolArgsHandler textMetrics;
    ToolQueryHandler inspectState;
    ToolArgsHandler records;
    ToolArgsHandler setState;
    ToolQueryHandler screenFacts;
    ToolQueryHandler runtimeLens;
    ToolArgsHandler highlightElement;
    ToolQueryHandler clearHighlight;
    SelectModeHandler enterSelectMode;
    ToolArgsHandler setData;
    std::function<void()> cancelExport;
    // The person's film export into the file they chose: the same answer as `exportFilm`, with
    // each frame written reported as it goes.
    std::function<Task<std::optional<Value>>(
        Value args, std::function<void(std::int64_t done, std::int64_t total)> progress)>
        exportFilmFollowed;
};

class PreviewToolService {
public:
    virtual ~PreviewToolService();
    virtual void setPreviewControlHandler(ToolOpHandler handler) = 0;
    virtual void setGuestHandlers(PreviewGuestHandlers handlers) = 0;
    virtual void setFreezeHooks(std::function<Task<>()> freeze, std::function<void()> unfreeze) = 0;
};

} // namespace quorl
