#pragma once

// A text notation for documents with cursors, so that one table row shows an edit case:
//   "  fo|o\nbar"     a caret after "fo"
//   "[foo]bar"        a selection with its anchor at 0 and its caret at 3:
//                     "[" marks a selection's anchor, "]" its caret; the k-th "[" pairs with the
//                     k-th "]", so "]foo[" is a selection whose caret stands before "foo".
// The notation cannot hold the characters "|", "[" and "]" as text.

#include "code_editor/doc_position.h"

#include <QString>

#include <vector>

namespace quorl {

class EditorDocument;

namespace code_editor_test {

struct NotatedText {
    QString text;
    std::vector<CursorState> cursors;
};

[[nodiscard]] NotatedText parseNotation(const QString& notated);
// The document's text with its cursors marked.
[[nodiscard]] QString notationOf(const EditorDocument& document);
// Sets the document's text and cursors (one undo step, dirty).
void setNotation(EditorDocument& document, const QString& notated);

} // namespace code_editor_test
} // namespace quorl
