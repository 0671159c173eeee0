#pragma once

// A key press as the code editor's key tables see it: which key, the text it types, the
// modifiers held, and whether it repeats. The view makes one from the toolkit's key event; tests
// make them directly.
//
// Plain value; any thread.

#include <QString>

#include <cstdint>

namespace tk {
struct KeyEvent;
}

namespace quorl {

enum class EditorKeyCode {
    other,
    left,
    right,
    up,
    down,
    home,
    end,
    pageUp,
    pageDown,
    enter,
    backspace,
    del,
    tab,
    escape,
    space,
    // A letter key: `letter` says which (lower case).
    letter,
};

struct EditorKey {
    EditorKeyCode code = EditorKeyCode::other;
    char16_t letter = 0;
    // The text the key types, if any.
    QString character{};
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool repeat = false;

    [[nodiscard]] bool isLetter(char16_t c) const
    {
        return code == EditorKeyCode::letter && letter == c;
    }

    // Builders for tests and tables.
    static EditorKey of(EditorKeyCode code) { return {.code = code}; }
    static EditorKey typed(const QString& text) { return {.character = text}; }
    static EditorKey ctrl(char16_t letter, bool shift = false)
    {
        return {.code = EditorKeyCode::letter,
                .letter = letter,
                .character = QString(QChar(letter)),
                .shift = shift,
                .control = true};
    }
    [[nodiscard]] EditorKey withShift() const
    {
        EditorKey key = *this;
        key.shift = true;
        return key;
    }
    [[nodiscard]] EditorKey withControl() const
    {
        EditorKey key = *this;
        key.control = true;
        return key;
    }
    [[nodiscard]] EditorKey withAlt() const
    {
        EditorKey key = *this;
        key.alt = true;
        return key;
    }
};

// The editor's view of a toolkit key event; none for a release.
[[nodiscard]] bool editorKeyFromEvent(const tk::KeyEvent& event, EditorKey& key);

} // namespace quorl
