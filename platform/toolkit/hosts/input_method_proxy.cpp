/*
 * Answers Qt's input method from a cached copy of the text field's state. setState() replaces the
 * copy and, while this object has focus, tells the input method which answers may have changed.
 * The input method's questions arrive in event(), which splits them into single queries for
 * query(). Text takes the opposite way: event() converts it and hands it to the edit handler
 * without touching the cache, so the cache stays as it was until setState() is called again.
 */
#include "toolkit/hosts/input_method_proxy.h"

#include "toolkit/hosts/input_conversion.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QRectF>

#include <algorithm>

namespace tk {

namespace {

QRectF toQt(const Rect& rect)
{
    return QRectF(rect.left, rect.top, rect.width(), rect.height());
}

} // namespace

InputMethodProxy::InputMethodProxy(EditHandler onEdit, QObject* parent)
    : QObject(parent)
    , m_onEdit(std::move(onEdit))
{}

void InputMethodProxy::setState(const TextInputState& state)
{
    if (state == m_state)
        return;
    const bool wasActive = m_state.active;
    // Stored before the focus check, so that an input method that comes to this object later finds
    // the current state, and before the update() calls, during which it may already ask for the
    // new values.
    m_state = state;
    if (QGuiApplication::focusObject() != this)
        return;
    QInputMethod* method = QGuiApplication::inputMethod();
    if (wasActive != state.active)
        method->update(Qt::ImEnabled | Qt::ImHints);
    if (!state.active)
        method->reset();
    method->update(Qt::ImQueryInput | Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

QVariant InputMethodProxy::query(Qt::InputMethodQuery query) const
{
    const TextEditingValue& value = m_state.value;
    const int length = int(value.text.size());
    // A negative extent stands for the end of the text and a negative base for the cursor, which
    // makes an unset selection an empty one. With a text of length 5, extent -1 and base -1 both
    // give 5, and an extent of 9 is cut to 5.
    const int cursor =
        std::clamp(value.selectionExtent < 0 ? length : value.selectionExtent, 0, length);
    const int anchor =
        std::clamp(value.selectionBase < 0 ? cursor : value.selectionBase, 0, length);
    switch (query) {
    case Qt::ImEnabled:
        return m_state.active && !m_state.readOnly;
    case Qt::ImHints: {
        Qt::InputMethodHints hints = Qt::ImhNone;
        if (m_state.multiline)
            hints |= Qt::ImhMultiLine;
        // The two checks below can only add hints, so obscured text goes without prediction and
        // automatic capitals even when the field allows both.
        if (m_state.obscured)
            hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                     Qt::ImhNoAutoUppercase;
        if (!m_state.predictive)
            hints |= Qt::ImhNoPredictiveText;
        if (!m_state.autoCapitalize)
            hints |= Qt::ImhNoAutoUppercase;
        return int(hints);
    }
    case Qt::ImCursorRectangle:
        return toQt(m_state.caretRect);
    case Qt::ImAnchorRectangle:
        return toQt(m_state.caretRect);
    case Qt::ImInputItemClipRectangle:
        return toQt(m_state.editableRect);
    case Qt::ImSurroundingText:
        return m_state.obscured ? QString() : value.text;
    case Qt::ImCurrentSelection:
        // The selection may run backwards: cursor 2 and anchor 5 give three characters from
        // position 2, as do cursor 5 and anchor 2.
        return m_state.obscured
                   ? QString()
                   : value.text.mid(std::min(cursor, anchor), std::abs(cursor - anchor));
    case Qt::ImCursorPosition:
        // Goes with the empty surrounding text: another position would lie outside it and give
        // away the length.
        return m_state.obscured ? 0 : cursor;
    case Qt::ImAnchorPosition:
        return m_state.obscured ? 0 : anchor;
    case Qt::ImAbsolutePosition:
        return m_state.obscured ? 0 : cursor;
    case Qt::ImReadOnly:
        return m_state.readOnly;
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QVariant();
    }
}

bool InputMethodProxy::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethodQuery: {
        auto& queryEvent = static_cast<QInputMethodQueryEvent&>(*event);
        // One event can carry several questions as bits of a mask, and each set bit gets its own
        // answer. Kinds that query() does not handle are answered with an invalid QVariant.
        for (int bit = 0; bit < 32; ++bit) {
            const auto one = Qt::InputMethodQuery(1u << bit);
            if (queryEvent.queries() & one)
                queryEvent.setValue(one, query(one));
        }
        queryEvent.accept();
        return true;
    }
    case QEvent::InputMethod: {
        // Every edit goes on, also while the state here says no field is focused: that state is
        // the engine's last word, which can be behind the keys typed before this text. The
        // engine gives the edit to the field focused when it comes (read-only fields take none).
        if (m_onEdit)
            m_onEdit(textInputFromQt(static_cast<QInputMethodEvent&>(*event)));
        event->accept();
        return true;
    }
    default:
        return QObject::event(event);
    }
}

} // namespace tk
