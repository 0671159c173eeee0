#pragma once

// One guest preview engine as the program sees it: the plug-in's handle of it, the external
// texture its frames arrive in, and the calls that drive it (activate, resize, show or hide,
// pointer and key input, preview commands) until dispose() ends it.
//
// Made by create() and owned by whoever made it (the preview panel); ends with dispose(), after
// which only the handle may be read. Engine thread only.

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorl {

struct EngineConfig {
    // The guest's command-line arguments ("--preview" and the previewed file).
    QStringList entryArgs;
};

// A rectangle in physical pixels of the host window's client area.
struct GuestWindowRect {
    int xPx = 0;
    int yPx = 0;
    int widthPx = 0;
    int heightPx = 0;
    friend bool operator==(const GuestWindowRect&, const GuestWindowRect&) = default;
    [[nodiscard]] QString toString() const;
};

class GuestViewEngine {
public:
    GuestViewEngine(std::int64_t handle, std::optional<std::int64_t> viewId,
                    std::optional<std::int64_t> textureId, bool nativeChild);
    ~GuestViewEngine();
    GuestViewEngine(const GuestViewEngine&) = delete;
    GuestViewEngine& operator=(const GuestViewEngine&) = delete;

    // Starts a guest through the plug-in; a refused creation is the plug-in's error.
    [[nodiscard]] static Task<Result<std::shared_ptr<GuestViewEngine>>> create(EngineConfig config);
    // Ends every guest of this process (once, before any engine is made); a process without the
    // plug-in completes normally.
    [[nodiscard]] static Task<Result<void>> shutdownAll();

    std::int64_t handle() const { return m_handle; }
    const std::optional<std::int64_t>& viewId() const { return m_viewId; }
    const std::optional<std::int64_t>& textureId() const { return m_textureId; }
    bool nativeChild() const { return m_nativeChild.value(); }
    // Tells when the guest switches to a native window of its own.
    ValueNotifier<bool>& nativeChildNotifier() { return m_nativeChild; }

    // ---- Calls that nobody waits for

    void activateRendering();
    // The logical size and ratio, and where the guest lies in physical pixels when known.
    void resize(double width, double height, double devicePixelRatio,
                std::optional<GuestWindowRect> rect = std::nullopt);
    // `x`, `y` are logical; the plug-in gets physical pixels. `modifiers` are the toolkit's.
    void sendPointer(double x, double y, int buttons, const QString& kind, double devicePixelRatio,
                     double scroll, int modifiers = 0);
    // Starts or stops a texture guest's frames (a covered or hidden preview draws nothing).
    void setTextureVisible(bool visible);
    // `type` is "down" or "up"; no character sends the empty text.
    void sendKey(std::optional<QString> character, const QString& type, int virtualKey,
                 int modifiers = 0);

    // ---- Calls whose outcome matters

    // Only for a guest shown as a native window; otherwise nothing is sent.
    [[nodiscard]] Task<Result<void>> setVisible(bool visible);
    // One preview command ("sendToGuest"); its failure reaches the caller.
    [[nodiscard]] Task<Result<void>> sendMessage(QString method, std::optional<Value> arguments);
    // Ends the guest; the missing plug-in counts as done.
    [[nodiscard]] Task<Result<void>> dispose();

    // "surfaceChanged" to a native child: once, and never back.
    void fallBackToWindow();

private:
    [[nodiscard]] static Task<Result<void>> teardown(QString method, Value arguments);

    std::int64_t m_handle;
    std::optional<std::int64_t> m_viewId;
    std::optional<std::int64_t> m_textureId;
    ValueNotifier<bool> m_nativeChild;
    bool m_disposed = false;
};

} // namespace quorl
