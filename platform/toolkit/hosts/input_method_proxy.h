#pragma once

// The window's focus object for input methods. The focused text field lives in the engine
// (possibly on another thread), but Qt asks its input method's questions synchronously on the
// main thread; this object answers them from the last TextInputState the engine pushed (so an
// answer can be one message stale), and turns the input method's events into TextInputEdits for
// the engine, whatever the cached state says (the engine decides which field takes them).
//
// Obscured text is never handed out: the surrounding text and the selection read empty.
//
// Lives on the main thread; owned by the window host.

#include "toolkit/services/text_input.h"

#include <QObject>

#include <functional>

namespace tk {

class InputMethodProxy final : public QObject {
public:
    using EditHandler = std::function<void(const TextInputEdit&)>;
    // `onEdit` receives every input-method event (an empty edit ends a composition).
    explicit InputMethodProxy(EditHandler onEdit, QObject* parent = nullptr);

    // The engine's new state; the input method is told when this object has focus.
    void setState(const TextInputState& state);
    const TextInputState& state() const { return m_state; }

    // The answer to one query, from the cached state.
    [[nodiscard]] QVariant query(Qt::InputMethodQuery query) const;

    bool event(QEvent* event) override;

private:
    EditHandler m_onEdit;
    TextInputState m_state;
};

} // namespace tk
