#pragma once

// The window's agent tool service as its live previews see it: the preview control, the
// handlers of the current guest and the capture freeze hooks go into the window's tool server
// (EmbeddedMcpService), found when each is set, so a service started after the panel still gets
// the kept slots.
//
// Shared by the window's preview panels; engine thread only.

#include "preview/preview_agent_tools.h"

namespace quorl {

class QuorlEditorPlugin;

class McpPreviewToolService final : public PreviewToolService {
public:
    explicit McpPreviewToolService(QuorlEditorPlugin& plugin);

    void setPreviewControlHandler(ToolOpHandler handler) override;
    void setGuestHandlers(PreviewGuestHandlers handlers) override;
    void setFreezeHooks(std::function<Task<>()> freeze, std::function<void()> unfreeze) override;

private:
    QuorlEditorPlugin& m_plugin;
};

} // namespace quorl
