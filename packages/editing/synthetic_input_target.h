#pragma once

// Where synthetic input enters an editor window: the same entry points that real device input
// takes (raw key records, raw pointer events, the editing value of the focused text field), so
// every view reacts exactly as it would to a person. The window's binding implements the target;
// tests use a recording fake. Used on the window's event loop only.

#include "base/result.h"

#include <QString>

#include <cstdint>

namespace quorl {

class FrameScheduler;

enum class SyntheticKeyKind { down, up };

// One raw key record: a USB HID usage (page 0x07 shifted left by 16, plus the usage) and a key of
// the toolkit's logical key vocabulary. Synthetic records carry no character and a zero time
// stamp.
struct SyntheticKeyEvent {
    SyntheticKeyKind kind = SyntheticKeyKind::down;
    std::uint64_t physical = 0;
    std::uint64_t logical = 0;
    bool synthesized = true;

    friend bool operator==(const SyntheticKeyEvent&, const SyntheticKeyEvent&) = default;
};

enum class SyntheticPointerKind { hover, down, move, up, scroll };

inline constexpr int kSyntheticPointerDevice = 32766;
inline constexpr int kSyntheticHoverPointer = 32767;
inline constexpr int kSyntheticDragPointer = 0;
inline constexpr int kSyntheticScrollPointer = 0;
inline constexpr int kPrimaryMouseButton = 0x01;

// One raw pointer event of a mouse, in the window's logical coordinates (x to the right, y down,
// origin at the top left of the content), on the window's only view, with a zero time stamp.
struct SyntheticPointerEvent {
    SyntheticPointerKind kind = SyntheticPointerKind::hover;
    int pointer = 0;
    int device = kSyntheticPointerDevice;
    int view = 0;
    double x = 0;
    double y = 0;
    // The movement since the previous event of a drag.
    double deltaX = 0;
    double deltaY = 0;
    int buttons = 0;
    // The wheel delta of a scroll signal.
    double scrollX = 0;
    double scrollY = 0;

    friend bool operator==(const SyntheticPointerEvent&, const SyntheticPointerEvent&) = default;
};

// The text and selection of a text field; a selection end below 0 means the field never had a
// caret. Offsets count UTF-16 code units.
struct TextEditingValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    friend bool operator==(const TextEditingValue&, const TextEditingValue&) = default;
};

// What the soft keyboard's action key asks a field to do.
enum class TextInputAction { done, next, previous, go, send };

// The editable text field that holds the primary keyboard focus.
class FocusedTextField {
public:
    virtual ~FocusedTextField();
    virtual TextEditingValue editingValue() const = 0;
    // Sets the value through the path the platform's text input takes, so the field's change
    // handlers run.
    virtual void updateEditingValue(const TextEditingValue& value) = 0;
    virtual void performAction(TextInputAction action) = 0;
};

class SyntheticInputTarget {
public:
    virtual ~SyntheticInputTarget();

    // The toolkit's raw key entry point; fails when handling the record fails.
    [[nodiscard]] virtual Result<void> dispatchKey(const SyntheticKeyEvent& event) = 0;
    // The toolkit's raw pointer entry point.
    virtual void dispatchPointer(const SyntheticPointerEvent& event) = 0;
    // The editable text field around the node with primary focus, or null.
    virtual FocusedTextField* focusedTextField() = 0;
    virtual FrameScheduler& frameScheduler() = 0;
};

} // namespace quorl
