#pragma once

// Synthetic typing into the focused text field, and the repair of text that arrived mis-encoded
// in a request address. Used on the window's event loop only.

#include "editing/synthetic_input_target.h"

#include <QString>

namespace quorl {

// Types the text into the focused field: replacing its whole content, else replacing the
// selection (inserting at a collapsed caret), else (a field that never had a caret) as the whole
// content; the caret goes after the typed text. False when no editable field has focus.
bool injectText(SyntheticInputTarget& target, const QString& text, bool replace);

// Has the focused field perform the action, as the soft keyboard's action key would. False when
// no editable field has focus.
bool injectSubmit(SyntheticInputTarget& target, TextInputAction action = TextInputAction::done);

// The action named "done", "next", "previous", "go" or "send"; "done" for anything else.
[[nodiscard]] TextInputAction textInputActionNamed(const QString& name);

// UTF-8 whose bytes were read one byte per character, decoded again. Text that holds a code unit
// above 255 (real Unicode), or whose bytes are no valid UTF-8, comes back unchanged.
[[nodiscard]] QString repairMisencodedText(const QString& text);

} // namespace quorl
