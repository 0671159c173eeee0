/*
 * Translates Qt's mouse, wheel, key, input-method and trackpad events into the toolkit's own event
 * structures. The free functions are stateless and take all they need from one Qt event, sharing
 * helpers for buttons, device kind and modifiers. Trackpad gestures are the exception: their
 * converter remembers the pointer, pan and scale between calls, so it must see the begin event
 * first and the rest in order.
 */
#include "toolkit/hosts/input_conversion.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

namespace tk {

namespace {

// The usage page fills the upper 16 bits of a result and the table's usage the lower 16.
constexpr std::uint64_t kUsbKeyboardPage = 0x07ULL << 16;

struct EvdevUsage {
    std::uint16_t evdev;
    std::uint16_t usage;
};

// Linux input event codes (linux/input-event-codes.h) and their HID keyboard usages.
constexpr EvdevUsage kEvdevToUsb[] = {
    {1, 0x29},   {2, 0x1e},   {3, 0x1f},   {4, 0x20},   {5, 0x21},   {6, 0x22},   {7, 0x23},
    {8, 0x24},   {9, 0x25},   {10, 0x26},  {11, 0x27},  {12, 0x2d},  {13, 0x2e},  {14, 0x2a},
    {15, 0x2b},  {16, 0x14},  {17, 0x1a},  {18, 0x08},  {19, 0x15},  {20, 0x17},  {21, 0x1c},
    {22, 0x18},  {23, 0x0c},  {24, 0x12},  {25, 0x13},  {26, 0x2f},  {27, 0x30},  {28, 0x28},
    {29, 0xe0},  {30, 0x04},  {31, 0x16},  {32, 0x07},  {33, 0x09},  {34, 0x0a},  {35, 0x0b},
    {36, 0x0d},  {37, 0x0e},  {38, 0x0f},  {39, 0x33},  {40, 0x34},  {41, 0x35},  {42, 0xe1},
    {43, 0x31},  {44, 0x1d},  {45, 0x1b},  {46, 0x06},  {47, 0x19},  {48, 0x05},  {49, 0x11},
    {50, 0x10},  {51, 0x36},  {52, 0x37},  {53, 0x38},  {54, 0xe5},  {55, 0x55},  {56, 0xe2},
    {57, 0x2c},  {58, 0x39},  {59, 0x3a},  {60, 0x3b},  {61, 0x3c},  {62, 0x3d},  {63, 0x3e},
    {64, 0x3f},  {65, 0x40},  {66, 0x41},  {67, 0x42},  {68, 0x43},  {69, 0x53},  {70, 0x47},
    {71, 0x5f},  {72, 0x60},  {73, 0x61},  {74, 0x56},  {75, 0x5c},  {76, 0x5d},  {77, 0x5e},
    {78, 0x57},  {79, 0x59},  {80, 0x5a},  {81, 0x5b},  {82, 0x62},  {83, 0x63},  {87, 0x44},
    {88, 0x45},  {96, 0x58},  {97, 0xe4},  {98, 0x54},  {100, 0xe6}, {102, 0x4a}, {103, 0x52},
    {104, 0x4b}, {105, 0x50}, {106, 0x4f}, {107, 0x4d}, {108, 0x51}, {109, 0x4e}, {110, 0x49},
    {111, 0x4c}, {119, 0x48}, {125, 0xe3}, {126, 0xe7}, {127, 0x65}, {99, 0x46},
};

// Buttons combine as bits; a Qt button other than these three contributes nothing, so a back
// button alone gives 0.
int buttonsFromQt(Qt::MouseButtons buttons)
{
    int out = 0;
    if (buttons & Qt::LeftButton)
        out |= kPrimaryButton;
    if (buttons & Qt::RightButton)
        out |= kSecondaryButton;
    if (buttons & Qt::MiddleButton)
        out |= 0x04;
    return out;
}

// Mouse is the fallback, both for an event without a device and for device types not listed.
PointerDeviceKind deviceKindOf(const QInputDevice* device)
{
    if (!device)
        return PointerDeviceKind::mouse;
    switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen:
        return PointerDeviceKind::touch;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        return PointerDeviceKind::stylus;
    case QInputDevice::DeviceType::TouchPad:
        return PointerDeviceKind::trackpad;
    default:
        return PointerDeviceKind::mouse;
    }
}

// The key's identity in the logical vocabulary: printable keys by their lower-case character,
// letters and digits by theirs also when a modifier made the text a control character (Ctrl+K
// gives "\x0b"), Shift+Tab as Tab (Qt names it Backtab), other keys by Qt's code in their plane.
std::uint64_t logicalKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // The keypad is handled first because Qt gives its digits the codes of the top row. A 5 with
    // printable text returns that character, while one without goes to numpadKey instead of the
    // digit range below.
    if (keypad) {
        // Digits and signs of the keypad type their character; Enter and the rest are keys.
        const QString text = event.text();
        if (!text.isEmpty() && text.at(0).isPrint() && key != Qt::Key_Enter)
            return text.at(0).unicode();
        return numpadKey(Qt::Key(key));
    }
    // Qt's letter codes are the upper-case characters, so Key_K is 10 past Key_A and gives u'k'
    // whatever Shift or Caps Lock did to the text.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint64_t(u'a' + (key - Qt::Key_A));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return std::uint64_t(key);
    if (key == Qt::Key_Backtab)
        return LogicalKeyboardKey::tab;
    // Letters outside A to Z are named by their text, lower-cased so that Shift leaves the
    // identity unchanged: É and é both give 0xE9.
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint())
        return text.toLower().toUcs4().value(0);
    // With Control a symbol key types a control code (Ctrl+/ types U+001F) or nothing; Qt still
    // names the symbol the layout gives the key, which is the key a shortcut such as Ctrl+/ names.
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return std::uint64_t(QChar(char16_t(key)).toLower().unicode());
    return platformKey(Qt::Key(key));
}

} // namespace

std::uint64_t usbHidFromEvdev(std::uint32_t evdevCode)
{
    // A miss returns 0, which no entry can produce since the page bits are set in each hit.
    for (const EvdevUsage& entry : kEvdevToUsb) {
        if (entry.evdev == evdevCode)
            return kUsbKeyboardPage | entry.usage;
    }
    return 0;
}

int modifiersFromQt(Qt::KeyboardModifiers modifiers)
{
    int out = 0;
    if (modifiers & Qt::ShiftModifier)
        out |= kShiftModifier;
    if (modifiers & Qt::ControlModifier)
        out |= kControlModifier;
    if (modifiers & Qt::AltModifier)
        out |= kAltModifier;
    if (modifiers & Qt::MetaModifier)
        out |= kMetaModifier;
    return out;
}

PointerEvent pointerFromMouse(const QMouseEvent& event, PointerEventKind kind)
{
    PointerEvent out;
    out.kind = kind;
    out.pointer = 1;
    out.device = 0;
    out.deviceKind = deviceKindOf(event.device());
    out.position = {event.position().x(), event.position().y()};
    out.buttons = buttonsFromQt(event.buttons());
    // A release has no buttons left; the pointer event names the one released.
    if (kind == PointerEventKind::up)
        out.buttons = buttonsFromQt(event.button());
    out.modifiers = modifiersFromQt(event.modifiers());
    out.timeStamp = quorl::Duration::fromMilliseconds(qint64(event.timestamp()));
    out.synthesized = event.source() != Qt::MouseEventNotSynthesized;
    return out;
}

PointerEvent pointerFromWheel(const QWheelEvent& event)
{
    PointerEvent out;
    out.kind = PointerEventKind::scroll;
    out.pointer = 1;
    out.deviceKind = deviceKindOf(event.device());
    out.position = {event.position().x(), event.position().y()};
    out.buttons = buttonsFromQt(event.buttons());
    out.modifiers = modifiersFromQt(event.modifiers());
    out.timeStamp = quorl::Duration::fromMilliseconds(qint64(event.timestamp()));
    // Positive deltas scroll towards the end of the content (the wheel turned towards the user).
    const QPoint pixels = event.pixelDelta();
    // Pixel deltas win when the device supplies them. Otherwise the angle counts, in eighths of a
    // degree with 120 to a usual notch: an angle of -120 gives one kPixelsPerWheelNotch, and 60
    // gives minus half of it.
    if (!pixels.isNull()) {
        out.scrollDelta = {-double(pixels.x()), -double(pixels.y())};
    } else {
        const QPoint angle = event.angleDelta();
        out.scrollDelta = {-angle.x() / 120.0 * kPixelsPerWheelNotch,
                           -angle.y() / 120.0 * kPixelsPerWheelNotch};
    }
    if (event.inverted())
        out.scrollDelta = -out.scrollDelta;
    return out;
}

KeyEvent keyFromQt(const QKeyEvent& event)
{
    KeyEvent out;
    // The release test comes first, so a release that auto-repeat generated is still reported as
    // up, not as repeat.
    if (event.type() == QEvent::KeyRelease)
        out.kind = KeyEventKind::up;
    else
        out.kind = event.isAutoRepeat() ? KeyEventKind::repeat : KeyEventKind::down;
    // X11 and Wayland key codes are evdev codes plus 8.
    const quint32 scanCode = event.nativeScanCode();
    // Codes below 8 would wrap in the unsigned subtraction, and 0 stands for no known code. Scan
    // code 38 becomes evdev 30, usage 0x04, and so 0x70004.
    out.physical = scanCode > 8 ? usbHidFromEvdev(scanCode - 8) : 0;
    out.character = event.text();
    out.logical = logicalKeyOf(event);
    out.modifiers = modifiersFromQt(event.modifiers());
    out.timeStamp = quorl::Duration::fromMilliseconds(qint64(event.timestamp()));
    return out;
}

TextInputEdit textInputFromQt(const QInputMethodEvent& event)
{
    TextInputEdit edit;
    edit.commit = event.commitString();
    edit.preedit = event.preeditString();
    // The cursor starts at the end of the preedit text; a Cursor attribute overrides it, and the
    // last one wins.
    edit.preeditCursor = int(edit.preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            edit.preeditCursor = attribute.start;
    }
    // The start counts from the text cursor, and the pair holds start and end, not a length: start
    // -2 with length 2 gives (-2, 0).
    if (event.replacementLength() > 0)
        edit.replacement = std::make_pair(event.replacementStart(),
                                          event.replacementStart() + event.replacementLength());
    return edit;
}

} // namespace tk

namespace tk {

// Turns a begin, its zooms and pans, and an end into one pan-zoom sequence. Each result carries
// the totals since the begin rather than the last change; zooms, pans and ends outside a gesture
// return nothing.
std::optional<PointerEvent> TrackpadGestures::convert(const QNativeGestureEvent& event,
                                                      int pointerForNewGesture)
{
    PointerEvent out;
    out.deviceKind = PointerDeviceKind::trackpad;
    out.position = {event.position().x(), event.position().y()};
    out.modifiers = modifiersFromQt(event.modifiers());
    out.timeStamp = quorl::Duration::fromMilliseconds(qint64(event.timestamp()));
    switch (event.gestureType()) {
    // A begin during a gesture restarts it with fresh totals and the new pointer.
    case Qt::BeginNativeGesture:
        m_active = true;
        m_pointer = pointerForNewGesture;
        m_pan = {};
        m_scale = 1.0;
        out.kind = PointerEventKind::panZoomStart;
        break;
    case Qt::ZoomNativeGesture:
        if (!m_active)
            return std::nullopt;
        // Qt gives the change of the scale factor since the previous event.
        if (std::isfinite(event.value()) && event.value() > -1.0)
            m_scale *= 1.0 + event.value();
        // Factors multiply: two changes of 0.1 give 1.21. A change of -1 or less would make the
        // scale zero or negative, so it is skipped, yet an update still goes out with the old
        // scale.
        out.kind = PointerEventKind::panZoomUpdate;
        break;
    case Qt::PanNativeGesture:
        if (!m_active)
            return std::nullopt;
        m_pan = m_pan + Offset{event.delta().x(), event.delta().y()};
        out.kind = PointerEventKind::panZoomUpdate;
        break;
    case Qt::EndNativeGesture:
        if (!m_active)
            return std::nullopt;
        // Pan and scale stay as they are, so the end event reports the final totals.
        m_active = false;
        out.kind = PointerEventKind::panZoomEnd;
        break;
    default:
        return std::nullopt;
    }
    out.pointer = m_pointer;
    out.pan = m_pan;
    out.scale = m_scale;
    return out;
}

} // namespace tk
