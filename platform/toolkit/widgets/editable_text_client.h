#pragma once

// What an editable text view offers the platform's text input and synthetic typing: its editing
// value, the one update path for it (so the field's change handlers run), and the soft keyboard's
// action key. The editable text view's state implements it; the focused one is found from the
// node with primary focus.

#include "toolkit/services/text_editing.h"
#include "toolkit/services/text_input.h"

namespace tk {

class FocusManager;
class FocusNode;

class EditableTextClient {
public:
    virtual ~EditableTextClient();
    virtual TextEditingValue currentEditingValue() const = 0;
    // Sets the text and selection as the platform's text input would.
    virtual void updateEditingValue(const TextEditingValue& value) = 0;
    virtual void performAction(TextInputAction action) = 0;
    // Input-method text (a pre-edit, a commit, or typed text no key handler consumed). Dropped
    // unless the client takes it.
    virtual void handleTextInput(const TextInputEdit& edit);
};

// The editable text view around (or at) the node, or null (also for a node not shown).
[[nodiscard]] EditableTextClient* editableTextOf(const FocusNode& node);
// The editable text view around (or at) the node with primary focus, or null.
[[nodiscard]] EditableTextClient* focusedEditableText(const FocusManager& manager);

} // namespace tk
