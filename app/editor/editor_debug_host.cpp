/*
 * Builds the debug control server of the editor window together with the host object that the
 * server drives. The plug-in singleton owns the host and the server is handed a reference, so the
 * host is made first. The preview operations are filled in only when the plug-in holds an MCP
 * service at that moment. They hold that service weakly: once it is gone, a capture answers with
 * no picture, and freeze and unfreeze do nothing.
 */
#include "editor/editor_debug_host.h"

#include "editor/embedded_mcp_service.h"
#include "editor/quorl_editor_plugin.h"

#include "ai_ui/shell/shell_actions.h"
#include "editing/toolkit_input_target.h"
#include "editor_core/project_window_manager.h"
#include "engine_host/method_channel.h"
#include "render/components/navigator_controller.h"
#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/widgets/binding.h"

#include <QBuffer>

namespace quorl {

namespace {

class EditorDebugHost final : public DebugControlHost {
public:
    explicit EditorDebugHost(tk::Binding& binding)
        : m_binding(binding)
        , m_input(binding)
    {}

    SyntheticInputTarget& input() override { return m_input; }

    // Three outcomes: the PNG bytes, an empty optional when there is no image to encode, and an
    // error only when the encoding itself fails.
    Task<PngCapture> captureAppBoundary(double pixelRatio) override
    {
        const QImage image = tk::captureBoundary(m_binding.renderView(), pixelRatio);
        if (image.isNull())
            co_return std::optional<QByteArray>();
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            co_return fail(u"debug.capture"_qs, u"the window's picture could not be encoded"_qs);
        co_return std::optional<QByteArray>(std::move(png));
    }

    bool hasRouter() const override { return QuorlNavigatorController::hasRouteHook(); }

    void navigateTo(const QString& route) override { navigateStudio(route); }

    Task<Result<void>> maximizeWindow() override
    {
        const MethodChannel channel(kEditorWindowChannel.toString());
        auto asking = channel.invokeMethod(QStringLiteral("maximizeWindow"), Value());
        const MethodResponse response = co_await std::move(asking);
        if (response.isSuccess())
            co_return Result<void>();
        // An error response passes on the platform's own message; a response that is neither
        // success nor error gets the fixed text below.
        if (response.isError())
            co_return fail(u"debug.maximize"_qs, response.error().message);
        co_return fail(u"debug.maximize"_qs, u"the window cannot be maximised here"_qs);
    }

private:
    // Held by reference, so the binding must outlive this host.
    tk::Binding& m_binding;
    ToolkitInputTarget m_input;
};

} // namespace

std::unique_ptr<DebugControlServer> makeEditorDebugControl()
{
    // Checked before the plug-in is touched: when debug control is off, no host is stored either.
    if (!DebugControlServer::enabled())
        return nullptr;
    DebugPreviewOperations previews;
    if (const std::shared_ptr<EmbeddedMcpService>& mcp = QuorlEditorPlugin::instance().mcpService) {
        previews.previewCapture =
            [service = std::weak_ptr(mcp)](std::optional<double> ratio) -> Task<PngCapture> {
            // The local shared pointer keeps the service alive until the awaited capture has
            // finished.
            const std::shared_ptr<EmbeddedMcpService> running = service.lock();
            if (!running)
                co_return std::optional<QByteArray>();
            auto capturing = running->capturePreview(ratio);
            co_return co_await std::move(capturing);
        };
        previews.previewFreeze = [service = std::weak_ptr(mcp)]() -> Task<> {
            if (const std::shared_ptr<EmbeddedMcpService> running = service.lock()) {
                auto freezing = running->freezePreview();
                co_await std::move(freezing);
            }
        };
        previews.previewUnfreeze = [service = std::weak_ptr(mcp)] {
            if (const std::shared_ptr<EmbeddedMcpService> running = service.lock())
                running->unfreezePreview();
        };
    }
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    // Must be stored before the next line, which dereferences it for the server.
    editor.debugControlHost = std::make_unique<EditorDebugHost>(tk::Binding::current());
    return std::make_unique<DebugControlServer>(*editor.debugControlHost, std::move(previews));
}

} // namespace quorl
