#pragma once

// Keeps input-method text in its place among the keys typed around it. On X11 Qt reads the X
// events that are waiting all at once and delivers the keys it makes of them after reading, while
// the compose input method sends the text a key completes at once, as it reads that key: text
// composed while the window was busy would overtake the keys typed before it. This object sees
// each X key event of the window as it is read (a native event filter), so it knows which keys
// came before a composed text; the window host gives it every key as Qt delivers it and every
// input-method edit, and it passes them on in the order they were typed.
//
// An edit waits until the first key typed after it is delivered, or until Qt has delivered the
// keys it read with it (a queued call). Keys Qt never delivers (those the input method took) are
// passed over. Keys that come from no X event (elsewhere than on X11, or sent by a test) go on at
// once.
//
// Main thread only; owned by the window host.

#include "toolkit/services/key_event.h"
#include "toolkit/services/text_input.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>

class QKeyEvent;
class QObject;
class QWindow;

namespace tk {

class InputOrder final : public QAbstractNativeEventFilter {
public:
    struct Sinks {
        std::function<void(const KeyEvent&)> key;
        std::function<void(const TextInputEdit&)> edit;
    };
    // `context` is an object on the main thread that lives as long as this one (the window).
    InputOrder(QWindow& window, QObject& context, Sinks sinks);
    ~InputOrder() override;
    InputOrder(const InputOrder&) = delete;
    InputOrder& operator=(const InputOrder&) = delete;

    // A key as Qt delivers it to the window.
    void key(const QKeyEvent& event);
    // An edit from the input method.
    void edit(const TextInputEdit& edit);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // An X key event of the window, in the order read.
    struct ReadKey {
        std::uint64_t ordinal = 0;
        bool press = false;
        std::uint32_t keycode = 0;
        std::uint32_t time = 0;
    };
    struct HeldEdit {
        // The last key read when the edit came: the key that completed it.
        std::uint64_t after = 0;
        TextInputEdit edit;
    };

    // The ordinal of the read key that `event` is, taking it and the keys read before it that
    // were never delivered off the list; 0 when it came from no X event read here.
    std::uint64_t takeReadKey(const QKeyEvent& event);
    // Passes on the held edits that came before the key read as `ordinal` (all when 0).
    void releaseEditsBefore(std::uint64_t ordinal);

    QWindow& m_window;
    QPointer<QObject> m_context;
    Sinks m_sinks;
    bool m_filtering = false;
    std::deque<ReadKey> m_read;
    std::uint64_t m_lastRead = 0;
    std::deque<HeldEdit> m_held;
};

} // namespace tk
