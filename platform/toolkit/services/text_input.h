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
