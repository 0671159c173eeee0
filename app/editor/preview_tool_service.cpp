/*
 * Passes the handlers of the live preview on to the plug-in's tool server, looking the server up
 * at each call and keeping no handler itself. When there is no server the call does nothing, so
 * the caller has to keep its handlers and set them again once one runs.
 */
#include "editor/preview_tool_service.h"

#include "editor/embedded_mcp_service.h"
#include "editor/quorl_editor_plugin.h"

namespace quorl {

McpPreviewToolService::McpPreviewToolService(QuorlEditorPlugin& plugin)
    : m_plugin(plugin)
{}

void McpPreviewToolService::setPreviewControlHandler(ToolOpHandler handler)
{
    if (EmbeddedMcpService* service = m_plugin.mcpService.get())
        service->setPreviewControlHandler(std::move(handler));
}

void McpPreviewToolService::setGuestHandlers(PreviewGuestHandlers h)
{
    // Looked up once for the whole group, so all the slots go to the same server.
    EmbeddedMcpService* service = m_plugin.mcpService.get();
    if (!service)
        return;
    // Slots are passed on even when empty, so a new guest's group replaces the former guest's
    // handlers instead of mixing with them. A handler added to the group needs its own line here
    // to reach the server.
    service->setScreenshotPreviewHandler(std::move(h.screenshotPreview));
    service->setSeekHandler(std::move(h.seek));
    service->setContactSheetHandler(std::move(h.contactSheet));
    service->setExportHandler(std::move(h.exportFilm));
    service->setMotionFactsHandler(std::move(h.motionFacts));
    service->setMotionStripHandler(std::move(h.motionStrip));
    service->setListenHandler(std::move(h.listen));
    service->setTextMetricsHandler(std::move(h.textMetrics));
    service->setInspectStateHandler(std::move(h.inspectState));
    service->setRecordsHandler(std::move(h.records));
    service->setSetStateHandler(std::move(h.setState));
    service->setScreenFactsHandler(std::move(h.screenFacts));
    service->setRuntimeLensHandler(std::move(h.runtimeLens));
    service->setHighlightElementHandler(std::move(h.highlightElement));
    service->setClearHighlightHandler(std::move(h.clearHighlight));
    service->setEnterSelectModeHandler(std::move(h.enterSelectMode));
    service->setSetDataHandler(std::move(h.setData));
    service->setCancelExportHandler(std::move(h.cancelExport));
    service->setFollowedExportHandler(std::move(h.exportFilmFollowed));
}

void McpPreviewToolService::setFreezeHooks(std::function<Task<>()> freeze,
                                           std::function<void()> unfreeze)
{
    // Both hooks go in together, so the server does not pair a freeze from one call with an
    // unfreeze from another.
    if (EmbeddedMcpService* service = m_plugin.mcpService.get()) {
        service->setFreezePreviewHandler(std::move(freeze));
        service->setUnfreezePreviewHandler(std::move(unfreeze));
    }
}

} // namespace quorl
