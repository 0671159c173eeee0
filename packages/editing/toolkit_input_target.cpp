/*
 * Translates synthetic key, pointer and typing requests into the toolkit's own types and passes
 * them to one Binding. Key and pointer records are copied field by field and handed over at once,
 * while typing goes through a TextField wrapper that focusedTextField makes for the editable text
 * found from the focus manager. The frame scheduler forwards to the scheduler of the same Binding,
 * so input and frame requests concern the same window.
 */
#include "editing/toolkit_input_target.h"

#include "toolkit/gestures/pointer_event.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/key_event.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text_client.h"

namespace quorl {

// ToolkitFrameScheduler

bool ToolkitFrameScheduler::isInFrame() const
{
    return m_binding.scheduler().isInFrame();
}

void ToolkitFrameScheduler::addPostFrameCallback(std::function<void()> callback)
{
    // The toolkit passes a Duration to its post-frame callbacks; the wrapper drops it, because the
    // editing interface takes a callback without arguments.
    m_binding.scheduler().addPostFrameCallback(
        [callback = std::move(callback)](Duration) { callback(); });
}

void ToolkitFrameScheduler::scheduleFrame()
{
    m_binding.scheduler().scheduleFrame();
}

void ToolkitFrameScheduler::scheduleForcedFrame()
{
    m_binding.scheduler().scheduleForcedFrame();
}

bool ToolkitFrameScheduler::producesFrames() const
{
    return m_binding.scheduler().framesEnabled() && m_binding.rootElement() != nullptr;
}

Task<> ToolkitFrameScheduler::endOfFrame()
{
    return m_binding.scheduler().endOfFrame();
}

// The focused editable text, as the synthetic typing operations see it.
class ToolkitInputTarget::TextField final : public FocusedTextField {
public:
    explicit TextField(tk::EditableTextClient& client)
        : m_client(client)
    {}
    TextEditingValue editingValue() const override
    {
        // Base and extent are passed on unsorted, so a selection made backwards, say base 5 and
        // extent 2, keeps its direction.
        const tk::TextEditingValue v = m_client.currentEditingValue();
        return {v.text, v.selectionBase, v.selectionExtent};
    }
    void updateEditingValue(const TextEditingValue& value) override
    {
        m_client.updateEditingValue({.text = value.text,
                                     .selectionBase = value.selectionStart,
                                     .selectionExtent = value.selectionEnd});
    }
    void performAction(TextInputAction action) override
    {
        // Maps by name, not by number, so the two enums may order their values differently; a
        // value without a case does nothing.
        switch (action) {
        case TextInputAction::done:
            m_client.performAction(tk::TextInputAction::done);
            break;
        case TextInputAction::next:
            m_client.performAction(tk::TextInputAction::next);
            break;
        case TextInputAction::previous:
            m_client.performAction(tk::TextInputAction::previous);
            break;
        case TextInputAction::go:
            m_client.performAction(tk::TextInputAction::go);
            break;
        case TextInputAction::send:
            m_client.performAction(tk::TextInputAction::send);
            break;
        }
    }

private:
    tk::EditableTextClient& m_client;
};

ToolkitInputTarget::ToolkitInputTarget(tk::Binding& binding)
    : m_binding(binding)
    , m_frames(binding)
{}

// Defined here because destroying m_field needs the complete TextField, which the header only
// declares.
ToolkitInputTarget::~ToolkitInputTarget() = default;

Result<void> ToolkitInputTarget::dispatchKey(const SyntheticKeyEvent& event)
{
    tk::KeyEvent key;
    // Whatever is not down goes out as up.
    key.kind = event.kind == SyntheticKeyKind::down ? tk::KeyEventKind::down : tk::KeyEventKind::up;
    key.physical = event.physical;
    key.logical = event.logical;
    key.synthesized = event.synthesized;
    (void)m_binding.handleKey(key);
    // Reports only that the event was handed over; what handleKey answered is dropped.
    return {};
}

void ToolkitInputTarget::dispatchPointer(const SyntheticPointerEvent& event)
{
    if (event.view != 0)
        return; // the window has one view
    tk::PointerEvent pointer;
    switch (event.kind) {
    case SyntheticPointerKind::hover:
        pointer.kind = tk::PointerEventKind::hover;
        break;
    case SyntheticPointerKind::down:
        pointer.kind = tk::PointerEventKind::down;
        break;
    case SyntheticPointerKind::move:
        pointer.kind = tk::PointerEventKind::move;
        break;
    case SyntheticPointerKind::up:
        pointer.kind = tk::PointerEventKind::up;
        break;
    case SyntheticPointerKind::scroll:
        pointer.kind = tk::PointerEventKind::scroll;
        break;
    }
    pointer.pointer = event.pointer;
    pointer.device = event.device;
    pointer.deviceKind = tk::PointerDeviceKind::mouse;
    pointer.position = {event.x, event.y};
    pointer.delta = {event.deltaX, event.deltaY};
    pointer.buttons = event.buttons;
    // Filled for each kind, not just for scroll, as are the movement delta and the buttons.
    pointer.scrollDelta = {event.scrollX, event.scrollY};
    m_binding.handlePointer(pointer);
}

FocusedTextField* ToolkitInputTarget::focusedTextField()
{
    tk::EditableTextClient* client = tk::focusedEditableText(m_binding.focusManager());
    // Focus may have moved since the last call, so the wrapper is made anew; the assignment
    // destroys the previous one, and m_field keeps ownership of what the caller gets.
    m_field = client ? std::make_unique<TextField>(*client) : nullptr;
    return m_field.get();
}

} // namespace quorl
