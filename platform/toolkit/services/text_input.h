#pragma once

// Text that the input method (or a typed key no handler consumed) delivers to the focused text
// field. The pre-edit text replaces the composing range and becomes it; a commit replaces the
// composing range, or else the selection.

#include <QString>

#include <optional>
#include <utility>

namespace tk {

struct TextInputEdit {
    QString commit{};
    QString preedit{};
    // Where the input method's cursor stands within the pre-edit text.
    int preeditCursor = 0;
    // Text around the cursor the input method replaces: [start, end) relative to the cursor.
    std::optional<std::pair<int, int>> replacement{};

    bool isEmpty() const { return commit.isEmpty() && preedit.isEmpty() && !replacement; }
    friend bool operator==(const TextInputEdit&, const TextInputEdit&) = default;
};

} // namespace tk

#include "toolkit/foundation/geometry.h"
#include "toolkit/services/text_editing.h"

namespace tk {

// What the focused text field tells the platform's input method: its editing value, where its
// caret and its box are (in the window's logical coordinates) and how it wants to be typed into.
// The input method's queries are answered from the last state pushed.
struct TextInputState {
    // False: no text field has focus (the input method turns off).
    bool active = false;
    TextEditingValue value{};
    Rect caretRect{};
    Rect editableRect{};
    bool multiline = false;
    bool obscured = false;
    bool readOnly = false;
    // Off for code: the input method neither predicts words nor capitalises sentences.
    bool predictive = true;
    bool autoCapitalize = true;
    friend bool operator==(const TextInputState&, const TextInputState&) = default;
};

} // namespace tk
