#pragma once

// The toolkit's state for one engine: the scheduler, the build owner, the pipeline owner, the
// root view and its element tree, the error-view builder and input routing. One Binding per
// engine, reached through Binding::current() (created on first use in the engine's context and
// destroyed with it); tests run several engines, each with its own Binding.
//
// A frame (the scheduler's persistent callback) builds dirty elements, lays out, paints, unmounts
// what was removed, then hands the recorded scene to the frame sink (a host rasterises it).
//
// Used on the engine's thread only.

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/services/platform_settings.h"
#include "toolkit/services/text_input.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/view.h"

#include <QStringList>
#include <cstdint>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tk {

using quorl::Duration;

class BuildOwner;
class Clipboard;
class DisplayList;
class Element;
class FocusManager;
class GestureBinding;
class KeyboardState;
class MouseTracker;
class PipelineOwner;
class Scheduler;
class TapRegionRegistry;
struct KeyEvent;
struct PointerEvent;
struct HitTestEntry;

class Binding {
public:
    Binding();
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    // The current engine's Binding; requires a current engine.
    static Binding& current();

    Scheduler& scheduler() const { return *m_scheduler; }
    BuildOwner& buildOwner() const { return *m_buildOwner; }
    PipelineOwner& pipelineOwner() const { return *m_pipelineOwner; }
    RenderView& renderView() const { return *m_renderView; }

    // Configuration
    void setViewConfiguration(const ViewConfiguration& configuration);
    const ViewConfiguration& viewConfiguration() const { return m_renderView->configuration(); }
    void setPlatformSettings(const PlatformSettings& settings);
    const PlatformSettings& platformSettings() const { return m_platformSettings; }
    // Called after the view configuration or the platform settings changed (the media query
    // of the app root listens).
    std::uint64_t addMetricsListener(std::function<void()> listener);
    void removeMetricsListener(std::uint64_t id);
    void setErrorViewBuilder(ErrorViewBuilder builder) { m_errorViewBuilder = std::move(builder); }
    const ErrorViewBuilder& errorViewBuilder() const { return m_errorViewBuilder; }
    // Receives each frame's scene (the root picture) after the frame; hosts rasterise it.
    using FrameSink =
        std::function<void(const std::shared_ptr<const DisplayList>&, const ViewConfiguration&)>;
    void setFrameSink(FrameSink sink) { m_frameSink = std::move(sink); }

    // The scene clock: every frame begins at this time until it is cleared (animations see it as
    // the frame time). Setting a new time forces a frame; clearing it forces none.
    void setSceneClock(std::optional<Duration> time);
    std::optional<Duration> sceneClock() const;

    // The root of the view tree: mounted on the first call, updated afterwards. A frame is
    // scheduled; the tree builds in it.
    void attachRootView(ViewPtr view);
    Element* rootElement() const;
    std::shared_ptr<const DisplayList> lastScene() const;

    // Input
    GestureBinding& gestures() const { return *m_gestures; }
    MouseTracker& mouseTracker() const { return *m_mouseTracker; }
    FocusManager& focusManager() const { return *m_focusManager; }
    KeyboardState& keyboard() const { return *m_keyboard; }
    TapRegionRegistry& tapRegions() const { return *m_tapRegions; }
    // Where the mouse cursor goes (the window); called when it changes.
    void setCursorHandler(std::function<void(MouseCursor)> handler)
    {
        m_cursorHandler = std::move(handler);
    }

    // The clipboard the host installed; null when it installed none (copying does nothing).
    void setClipboard(std::shared_ptr<Clipboard> clipboard) { m_clipboard = std::move(clipboard); }
    Clipboard* clipboard() const { return m_clipboard.get(); }

    // Input entry points (the window host and synthetic input both come here). A pointer event
    // updates the mouse tracker (enters and exits before the event), goes along its hit-test path
    // and to the gesture arena, and a down also to the tap regions.
    void handlePointer(const PointerEvent& event);
    // A key goes to the focused node and its ancestors (shortcuts among them), then to the
    // default shortcuts, then to the raw key handlers, newest first; returns whether one handled
    // it. Text input comes after (the host inserts typed text no handler consumed).
    bool handleKey(const KeyEvent& event);
    using KeyHandler = std::function<bool(const KeyEvent&)>;
    std::uint64_t addKeyHandler(KeyHandler handler);
    void removeKeyHandler(std::uint64_t id);
    // Files dropped on the window at `position` (logical pixels): the handlers are asked newest
    // first until one takes them; returns whether one did.
    using FileDropHandler = std::function<bool(const QStringList& paths, Offset position)>;
    std::uint64_t addFileDropHandler(FileDropHandler handler);
    void removeFileDropHandler(std::uint64_t id);
    bool handleFileDrop(const QStringList& paths, Offset position);
    // Input-method text for the focused text field (the editable text around the node with
    // primary focus); a handler set here takes it instead. Without either the text is dropped.
    void handleTextInput(const TextInputEdit& edit);
    using TextInputHandler = std::function<void(const TextInputEdit&)>;
    void setTextInputHandler(TextInputHandler handler) { m_textInputHandler = std::move(handler); }
    // The focused text field's state for the input method; the host installs the sink (which
    // forwards it to the window) and is told every change.
    void updateTextInputState(const TextInputState& state);
    const TextInputState& textInputState() const { return m_textInputState; }
    using TextInputStateSink = std::function<void(const TextInputState&)>;
    void setTextInputStateSink(TextInputStateSink sink) { m_textInputStateSink = std::move(sink); }

private:
    void drawFrame();
    // After each frame: regions may have moved under a resting mouse; autofocus applies.
    void afterFrame();
    void notifyMetricsListeners();
    void markTreeNeedsPaint(RenderObject& object);
    std::vector<HitTestEntry> hitTest(Offset position) const;

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<PipelineOwner> m_pipelineOwner;
    std::unique_ptr<RenderView> m_renderView;
    std::unique_ptr<BuildOwner> m_buildOwner;
    std::unique_ptr<Element> m_root;
    ErrorViewBuilder m_errorViewBuilder;
    FrameSink m_frameSink;
    std::unique_ptr<GestureBinding> m_gestures;
    std::unique_ptr<MouseTracker> m_mouseTracker;
    std::unique_ptr<FocusManager> m_focusManager;
    std::unique_ptr<KeyboardState> m_keyboard;
    std::unique_ptr<TapRegionRegistry> m_tapRegions;
    std::function<void(MouseCursor)> m_cursorHandler;
    std::shared_ptr<Clipboard> m_clipboard;
    std::map<std::uint64_t, KeyHandler> m_keyHandlers;
    PlatformSettings m_platformSettings;
    TextInputHandler m_textInputHandler;
    TextInputState m_textInputState;
    TextInputStateSink m_textInputStateSink;
    std::map<std::uint64_t, std::function<void()>> m_metricsListeners;
    std::uint64_t m_nextMetricsListener = 1;
    std::uint64_t m_nextKeyHandler = 1;
    std::map<std::uint64_t, FileDropHandler> m_fileDropHandlers;
    std::uint64_t m_nextFileDropHandler = 1;
};

} // namespace tk
