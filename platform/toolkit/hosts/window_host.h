#pragma once

// Shows an engine's frames in a desktop window and feeds the window's events to the engine.
//
// The window (a QWindow with a raster backing store) lives on the main thread; the engine may run
// on its own thread (Options::engineThread) or on the main thread. Metrics, visibility, desktop
// settings and input go to the engine as queued calls; the engine asks for frames, the window
// answers with a begin-frame on its next update request, and the engine's rasterised frame comes
// back to be drawn into the backing store: only its damaged pixels when the backing store holds
// the frame before it. After a resize the window keeps showing the last frame until the new one
// arrives.
//
// Input methods talk to the window's focus object, a proxy that answers their queries from the
// state the engine's focused text field last pushed and turns each input-method event into a
// TextInputEdit for the engine.
//
// Every press of the mouse starts a new pointer id (hovers carry the current one), so each
// down-up sequence has an arena of its own; leaving the window removes the mouse (its regions are
// exited). Trackpad pinches arrive as pan-zoom events. The engine's cursor is set on the window.
//
// The engine copies to the application's clipboard through the window; the window tells the engine
// what the clipboard holds whenever it changes.
//
// Keys, input-method text and presses reach the engine in the order they were typed (InputOrder),
// each with the modifiers and text of its own event, and each after the frames the input before
// it scheduled (EngineConnection::settleFrames): a key typed while the engine is busy goes where
// it would have gone had the engine kept up. On X11 the window answers pings that ask whether it
// has handled all its input (InputProcessedSignal).

#include "toolkit/hosts/engine_connection.h"
#include "toolkit/hosts/frame_sink.h"
#include "toolkit/hosts/input_conversion.h"

#include <QBackingStore>
#include <QWindow>

#include <memory>

class QThread;

namespace tk {

class InputMethodProxy;
class InputOrder;
class InputProcessedSignal;
class PortalSettings;
class SystemClipboard;

class WindowHost final : public QWindow {
public:
    struct Options {
        QString title{};
        Size size{1024, 768};
        Color background = Color(0xFFFFFFFF);
        // The thread the engine runs on; null: this (the main) thread.
        QThread* engineThread = nullptr;
        // Read brightness, reduced motion and text scaling from the desktop portal.
        bool followDesktopSettings = true;
    };

    // Call on the main thread. The engine must outlive the window.
    WindowHost(quorl::EngineContext& engine, Options options);
    ~WindowHost() override;

    // Runs `call` on the engine's thread, inside the engine's scope.
    void postToEngine(std::function<void(EngineConnection&)> call);

    // The last frame shown (physical pixels, device pixel ratio set).
    const QImage& shownFrame() const { return m_shownFrame; }
    // Where input methods send their queries and text.
    QObject* focusObject() const override;
    std::uint64_t framesShown() const { return m_framesShown; }

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Keys held when the window loses focus are released elsewhere: the engine forgets them.
    void focusOutEvent(QFocusEvent* event) override;

private:
    void scheduleUpdate();
    class Sink;

    void sendPointer(PointerEvent event);
    void sendKey(const KeyEvent& event);
    // Answers ping `token` once the engine has handled what came before it and the window shows
    // the frame that asked for.
    void answerPingWhenProcessed(std::uint32_t token);

    void sendMetrics();
    void sendSettings(const PlatformSettings& settings);
    // Tells the engine what the system clipboard holds now.
    void sendClipboardText();
    // Shows `frame`; only `damage` changed since the frame shown before it (sequence - 1).
    void showFrame(const QImage& frame, std::uint64_t sequence, const QRegion& damage);

    quorl::EngineContext& m_engine;
    Options m_options;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<EngineConnection> m_connection;
    std::unique_ptr<PortalSettings> m_portal;
    // Before the input method, whose edits it orders among the keys.
    std::unique_ptr<InputOrder> m_inputOrder;
    std::unique_ptr<InputMethodProxy> m_inputMethod;
    std::unique_ptr<InputProcessedSignal> m_processedSignal;
    // Shared with the engine's Binding, which copies through it.
    std::shared_ptr<SystemClipboard> m_clipboard;
    QBackingStore m_backingStore;
    QImage m_shownFrame;
    std::uint64_t m_framesShown = 0;
    // The frame the backing store holds whole (0: none, or not whole).
    std::uint64_t m_storedSequence = 0;
    bool m_updateRequested = false;
    // The engine asked for a frame that no update request has started yet.
    bool m_frameWanted = false;
    Size m_sentSize{};
    double m_sentDevicePixelRatio = 0;
    // The mouse's pointer id: a new one for every press that starts with no button held.
    int m_pointerId = 1;
    TrackpadGestures m_trackpad;
};

} // namespace tk
