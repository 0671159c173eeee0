#pragma once

// TextEditingController: the text of an editable field, its selection and the input method's
// composing range, shared between the field and the code that owns it. Writes through the
// controller notify its listeners (the field shows the new value) but never raise the field's
// change handler: onChanged reports only what the user did.
//
// The selection's base offset is -1 while the field never had a caret; a value set from outside
// is clamped into the text (offsets inside a surrogate pair move to its start).
//
// Owned by whoever created it (a field's state, or the application), which must keep it alive
// while a field uses it. Engine thread only.

#include "toolkit/services/text_editing.h"

#include "async/notifier.h"

#include <QString>

namespace tk {

class TextEditingController : public quorl::ChangeNotifier {
public:
    explicit TextEditingController(QString text = {});

    const TextEditingValue& value() const { return m_value; }
    // Stores `value` (made consistent with its text) and notifies, unless nothing changed.
    void setValue(const TextEditingValue& value);

    const QString& text() const { return m_value.text; }
    // Replaces the text; the selection and the composing range are cleared.
    void setText(const QString& text);
    // Moves the selection; the text stays.
    void setSelection(int base, int extent);
    void clear() { setText({}); }
    // Forgets the composing range (the input method's composition ended).
    void clearComposing();

    // The value made consistent: offsets clamped into the text, the composing range ordered or
    // dropped, an offset inside a surrogate pair moved before it.
    [[nodiscard]] static TextEditingValue normalized(TextEditingValue value);

private:
    TextEditingValue m_value;
};

} // namespace tk
