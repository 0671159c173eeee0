#pragma once

// The editing state of a text field as the platform's text input sees it: the text, the selection
// (base and extent; below 0 when the field never had a caret) and the composing range of an
// input method. Offsets count UTF-16 code units.

#include <QString>

namespace tk {

struct TextEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    bool hasSelection() const { return selectionBase >= 0 && selectionExtent >= 0; }
    friend bool operator==(const TextEditingValue&, const TextEditingValue&) = default;
};

// What the soft keyboard's action key asks a field to do.
enum class TextInputAction {
    done,
    next,
    previous,
    go,
    send,
    newline,
    // No action key; the platform's default one; and the rarer labels some keyboards show.
    none,
    unspecified,
    search,
    continueAction,
    join,
    route,
    emergencyCall
};

} // namespace tk
