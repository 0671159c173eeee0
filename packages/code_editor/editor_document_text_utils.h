#pragma once

// The text questions of the code editor, as pure functions over a document's lines and
// positions: where the next or previous user-perceived character starts (extended grapheme
// clusters), where words start and end for word-wise moves and deletions, which word surrounds a
// position, which bracket partners the one at the caret, and where indentation guide rails run.
//
// Columns are UTF-16 offsets into one line; position arguments name existing lines. Pure; any
// thread.

#include "code_editor/doc_position.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class DocumentLines;

// ---- Characters

// The end of the character that holds `offset` (or starts there); the length at or past the end.
[[nodiscard]] int nextCharacterBoundary(const QString& text, int offset);
// The start of the character that holds `offset` (or ends there); 0 at or before the start.
[[nodiscard]] int previousCharacterBoundary(const QString& text, int offset);
// The start of the character that holds `offset`; `offset` itself on a boundary.
[[nodiscard]] int clampToCharacterBoundary(const QString& text, int offset);

// ASCII letters, digits, "_", "$", "@" and "#": the characters of words and completion prefixes.
[[nodiscard]] bool isWordCharacter(QChar c);

// ---- Words

// After the word at the position and the spaces that follow it; the start of the next line at a
// line's end; one character on anything that is neither word nor space.
[[nodiscard]] DocPosition wordBoundaryRight(const DocumentLines& lines, DocPosition position);
// Back over spaces, then to the start of the word before them; the end of the previous line at
// column 0; one character on anything that is neither word nor space.
[[nodiscard]] DocPosition wordBoundaryLeft(const DocumentLines& lines, DocPosition position);
// The run of word characters at the position, or just before it; empty when there is none.
[[nodiscard]] QString wordAt(const DocumentLines& lines, DocPosition position);
// What a double click at the position selects: the word there (or the word just before it),
// without the spaces around it; else the run of spaces, or the one mark, at the position.
[[nodiscard]] std::pair<DocPosition, DocPosition> wordRangeAt(const DocumentLines& lines,
                                                              DocPosition position);

// ---- Brackets

// The partner of the bracket at the column (or just before it), counting only that bracket kind;
// none when there is no bracket there or no partner.
[[nodiscard]] std::optional<DocPosition> findMatchingBracket(const DocumentLines& lines,
                                                             DocPosition position);

// ---- Indentation guide rails

// A vertical guide at indentation level `depth`, drawn for the child block of `ownerLine`.
struct IndentRail {
    int depth = 0;
    int ownerLine = 0;

    friend bool operator==(const IndentRail&, const IndentRail&) = default;
};

// One list of rails per line, innermost first. Levels are leading spaces divided by two; a block
// with a single child gets no rail, and rails run on the lines nested below a block's children.
[[nodiscard]] std::vector<std::vector<IndentRail>> indentGuideRails(const DocumentLines& lines);

} // namespace quorl
