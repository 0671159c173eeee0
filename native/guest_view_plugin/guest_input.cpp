/*
 * Turns the host's loosely typed pointer and key messages into toolkit events. Missing fields fall
 * back to defaults, and messages that mean nothing here give an empty result instead of an error.
 * Pointer messages depend on earlier ones: GuestPointerState remembers the held buttons and the
 * current pointer id, so they must be passed in the order they happened, to one object per guest.
 * Key messages carry no state; each becomes committed text, a key event found through the
 * virtual-key table, or nothing.
 */
#include "guest_view_plugin/guest_input.h"

#include "guest_view_plugin/guest_arguments.h"

#include "toolkit/services/logical_keys.h"

#include <cmath>

namespace quorl {

namespace {

using Keys = tk::LogicalKeyboardKey;

// Picks one button when several are set, secondary before middle before primary. With none set it
// still answers primary, which gives a press without button data a button.
int chosenButton(int buttons)
{
    if (buttons & tk::kSecondaryButton)
        return tk::kSecondaryButton;
    if (buttons & tk::kMiddleButton)
        return tk::kMiddleButton;
    return tk::kPrimaryButton;
}

} // namespace

std::optional<std::uint64_t> logicalKeyForVirtualKey(int virtualKey)
{
    switch (virtualKey) {
    case 8:
        return Keys::backspace;
    case 9:
        return Keys::tab;
    case 13:
        return Keys::enter;
    case 20:
        return tk::platformKey(Qt::Key_CapsLock);
    case 27:
        return Keys::escape;
    case 33:
        return Keys::pageUp;
    case 34:
        return Keys::pageDown;
    case 35:
        return Keys::end;
    case 36:
        return Keys::home;
    case 37:
        return Keys::arrowLeft;
    case 38:
        return Keys::arrowUp;
    case 39:
        return Keys::arrowRight;
    case 40:
        return Keys::arrowDown;
    case 45:
        return Keys::insert;
    case 46:
        return Keys::del;
    // Left and right variants share one logical key, so the side is lost from here on.
    case 160:
    case 161:
        return Keys::shift;
    case 162:
    case 163:
        return Keys::control;
    case 164:
    case 165:
        return Keys::alt;
    default:
        break;
    }
    // Function keys are consecutive: 112 gives 112 - 111 = 1 and 123 gives 12.
    if (virtualKey >= 112 && virtualKey <= 123)
        return Keys::function(virtualKey - 111);
    // A letter or digit sent with a modifier held (Control+C comes as 67).
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return Keys::letter(char16_t(virtualKey - 'A' + 'a'));
    if (virtualKey >= '0' && virtualKey <= '9')
        return std::uint64_t(virtualKey);
    return std::nullopt;
}

std::optional<tk::PointerEvent> GuestPointerState::pointerEvent(const Value& arguments,
                                                                double devicePixelRatio)
{
    const QString kind = ReadStringArgument(arguments, u"kind").value_or(QString());
    // Zero, negative and NaN ratios all fail the comparison and become 1.0, so the division below
    // is sound.
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const double x = ReadRealArgument(arguments, u"x").value_or(0.0);
    const double y = ReadRealArgument(arguments, u"y").value_or(0.0);
    const int buttons = ReadIntegerArgument(arguments, u"buttons").value_or(0) & 0x7;
    tk::PointerEvent event;
    // A position of 300 at ratio 1.5 becomes 200; NaN or infinity becomes 0 so that it can't reach
    // hit testing.
    event.position = tk::Offset{std::isfinite(x) ? x / dpr : 0.0, std::isfinite(y) ? y / dpr : 0.0};
    event.modifiers = ReadIntegerArgument(arguments, u"modifiers").value_or(0) & 0xF;
    event.pointer = m_pointer;
    if (kind == u"move" || kind == u"enter") {
        // Whether this is a drag or a hover comes from the buttons remembered from the last press
        // or release, not from the message's own "buttons".
        event.kind = m_buttons ? tk::PointerEventKind::move : tk::PointerEventKind::hover;
        event.buttons = m_buttons;
    } else if (kind == u"exit") {
        event.kind = tk::PointerEventKind::remove;
    } else if (kind == u"down") {
        // Only the first button down starts a new pointer id; a second button pressed meanwhile
        // joins the same one. The id was already copied into the event above, so it has to be set
        // again.
        if (m_buttons == 0)
            ++m_pointer;
        event.pointer = m_pointer;
        m_buttons = buttons | chosenButton(buttons);
        event.kind = tk::PointerEventKind::down;
        event.buttons = m_buttons;
    } else if (kind == u"up") {
        // On release, the chosen button is taken out of the message's set: with primary and
        // secondary both set, secondary goes and primary stays held.
        m_buttons = buttons & ~chosenButton(buttons);
        event.kind = tk::PointerEventKind::up;
        event.buttons = m_buttons;
    } else if (kind == u"wheel") {
        const double scroll = ReadRealArgument(arguments, u"scroll").value_or(0.0);
        if (scroll == 0 || !std::isfinite(scroll))
            return std::nullopt;
        event.kind = tk::PointerEventKind::scroll;
        event.scrollDelta = tk::Offset{0, scroll};
    } else {
        return std::nullopt;
    }
    return event;
}

GuestKeyInput keyInput(const Value& arguments)
{
    const QString type = ReadStringArgument(arguments, u"type").value_or(QString());
    const QString character = ReadStringArgument(arguments, u"character").value_or(QString());
    const int virtualKey = ReadIntegerArgument(arguments, u"virtualKey").value_or(0);
    GuestKeyInput input;
    if (type != u"down" && type != u"up")
        return input;
    const bool down = type == u"down";
    // A character wins over the virtual key, so one message never gives both text and a key event,
    // and typed text isn't entered twice.
    if (!character.isEmpty()) {
        // A character is typed text; its release carries nothing.
        if (down)
            input.text = character;
        return input;
    }
    const std::optional<std::uint64_t> logical = logicalKeyForVirtualKey(virtualKey);
    if (!logical)
        return input;
    tk::KeyEvent event;
    event.kind = down ? tk::KeyEventKind::down : tk::KeyEventKind::up;
    event.logical = *logical;
    event.modifiers = ReadIntegerArgument(arguments, u"modifiers").value_or(0) & 0xF;
    input.key = event;
    return input;
}

} // namespace quorl
