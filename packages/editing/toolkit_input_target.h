#pragma once

// The real window behind synthetic input: the view toolkit's Binding of the editor window. Pointer
// and key records enter at the Binding's entry points, exactly where the window host's input
// enters; typing goes to the editable text around the focused node; frames are the toolkit
// scheduler's. Used on the window's engine thread; the Binding must outlive the target.

#include "editing/frame_scheduler.h"
#include "editing/synthetic_input_target.h"

#include <memory>

namespace tk {
class Binding;
class EditableTextClient;
} // namespace tk

namespace quorl {

// The toolkit's frame scheduler as editing sees it.
class ToolkitFrameScheduler final : public FrameScheduler {
public:
    explicit ToolkitFrameScheduler(tk::Binding& binding)
        : m_binding(binding)
    {}
    bool isInFrame() const override;
    void addPostFrameCallback(std::function<void()> callback) override;
    void scheduleFrame() override;
    void scheduleForcedFrame() override;
    // Frames are on and a view is attached to draw.
    bool producesFrames() const override;
    Task<> endOfFrame() override;

private:
    tk::Binding& m_binding;
};

class ToolkitInputTarget final : public SyntheticInputTarget {
public:
    explicit ToolkitInputTarget(tk::Binding& binding);
    ~ToolkitInputTarget() override;

    Result<void> dispatchKey(const SyntheticKeyEvent& event) override;
    void dispatchPointer(const SyntheticPointerEvent& event) override;
    // Valid until the next call; null when no editable text has focus.
    FocusedTextField* focusedTextField() override;
    FrameScheduler& frameScheduler() override { return m_frames; }

private:
    class TextField;

    tk::Binding& m_binding;
    ToolkitFrameScheduler m_frames;
    std::unique_ptr<TextField> m_field;
};

} // namespace quorl
