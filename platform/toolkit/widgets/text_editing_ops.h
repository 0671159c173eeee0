#pragma once

// The edits a text field makes, as pure functions of its editing value: caret moves and
// deletions by grapheme cluster (an emoji ZWJ sequence or a letter with combining marks is one
// step) or by word, insertion over the selection, and length limits counted in graphemes.
//
// Every function takes a value whose offsets lie in its text (TextEditingController::normalized)
// and returns one that does; a value without a selection is treated as a caret at the end.

#include "toolkit/services/text_editing.h"

#include <QString>

namespace tk {

enum class TextMoveUnit { grapheme, word, line };
enum class TextMoveDirection { backward, forward };

// Grapheme boundaries around `offset` (the text's ends at the ends).
[[nodiscard]] int previousGraphemeBoundary(const QString& text, int offset);
[[nodiscard]] int nextGraphemeBoundary(const QString& text, int offset);
// Where a Ctrl+arrow move lands: the start of the word before, the end of the word after
// (spaces and punctuation between words are passed over).
[[nodiscard]] int previousWordStart(const QString& text, int offset);
[[nodiscard]] int nextWordEnd(const QString& text, int offset);
// The word (or the run of spaces) around `offset`, as [start, end).
[[nodiscard]] std::pair<int, int> wordAround(const QString& text, int offset);

[[nodiscard]] int graphemeCount(const QString& text);
// The first `count` grapheme clusters of `text`.
[[nodiscard]] QString leadingGraphemes(const QString& text, int count);
// `text` with every lone surrogate replaced by U+FFFD, so what is stored is valid UTF-16.
[[nodiscard]] QString withoutLoneSurrogates(const QString& text);

// The caret moved (or, with `extend`, the selection's extent moved). Without `extend` a
// selection collapses to its start or end in the direction of the move.
[[nodiscard]] TextEditingValue moveCaret(const TextEditingValue& value, TextMoveDirection direction,
                                         TextMoveUnit unit, bool extend);
// Home and End: the start or the end of the current line (the text for one-line fields).
[[nodiscard]] TextEditingValue moveToLineEdge(const TextEditingValue& value,
                                              TextMoveDirection direction, bool extend);
[[nodiscard]] TextEditingValue selectAll(const TextEditingValue& value);
// Backspace (backward) and Delete (forward): the selection, or one unit before or after the caret.
[[nodiscard]] TextEditingValue deleteText(const TextEditingValue& value,
                                          TextMoveDirection direction, TextMoveUnit unit);
// `inserted` replaces the selection; the caret follows it. The composing range is dropped.
[[nodiscard]] TextEditingValue replaceSelection(const TextEditingValue& value,
                                                const QString& inserted);
// The selected text ("" for a caret).
[[nodiscard]] QString selectedText(const TextEditingValue& value);

// How many graphemes of `inserted` fit when `maxLength` graphemes are allowed and the text
// (with the selection removed) already has `remaining` fewer; the cut never splits a grapheme.
[[nodiscard]] QString fitToLength(const TextEditingValue& value, const QString& inserted,
                                  int maxLength);

} // namespace tk
