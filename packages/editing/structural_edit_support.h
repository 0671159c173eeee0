#pragma once

// Helpers shared by the structural edit operations: the checks with their exact messages, and
// the small text operations that build a new document from slices of the old one.

#include "base/result.h"
#include "editing/source_line_scan.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quorl {

class EditDocument;
class QuorlElement;

namespace structural_edit {

// A parameter path: a parameter name, after any number of block names.
[[nodiscard]] Result<void> requirePath(const QStringList& path);

// Written documents must not be in the packed form, whose lines are not the document's lines.
[[nodiscard]] Result<void> requireEditable(const EditDocument& document);

enum class ValueKind { Parameter, Argument };
// The checks a value passes before it is written: not empty, no line break, one whole value.
[[nodiscard]] Result<void> checkValue(const QString& value, ValueKind kind);

// Lines inserted below an element's header would be read as part of a literal or expression that
// the header leaves open; such a header refuses them.
[[nodiscard]] Result<void> requireClosedLine(const ScannedLine& header);

// The error "no element at sourceOffset N".
[[nodiscard]] Error noElementAt(qint64 offset);

// One replacement of a range of the document.
struct TextEdit {
    qsizetype start;
    qsizetype end;
    QString replacement;
};

// Applies edits that do not overlap, last first so that earlier offsets stay valid; of two edits
// at the same offset the wider goes first, so an insertion lands where a removal was.
[[nodiscard]] QString applyEdits(QString text, std::vector<TextEdit> edits);

// The edits that take the given items (which point into `line`) off one line. A line that adds to
// its element and keeps nothing goes as a whole; one that keeps something keeps the form the
// parser needs to read it as an addition (a key first, or a ":" before a positional value).
void removeItemsFromLine(const EditDocument& document, const ScannedLine& line,
                         const std::vector<const LineItem*>& removed, std::vector<TextEdit>& edits);

// `text` with [start, end) replaced.
[[nodiscard]] QString splice(const QString& text, qsizetype start, qsizetype end,
                             QStringView replacement);

// Indents every line of `block` that holds more than white space by `amount` spaces (or takes up
// to that many leading spaces away when negative); blank lines stay as they are.
[[nodiscard]] QString reindent(const QString& block, int amount);

// `block` with a final line break when it has none.
[[nodiscard]] QString endingWithLineBreak(QString block, const QString& newline);

// Whether a written name counts as `name`: equal, or "@" and the name (a reactive parameter).
[[nodiscard]] bool isWrittenAs(const QString& written, const QString& name);

// The named items of the lines that count as `name`, in text order.
[[nodiscard]] std::vector<const LineItem*> namedItems(const std::vector<ScannedLine>& lines,
                                                      const QString& name);

// The positional values of the lines, in text order.
[[nodiscard]] std::vector<const LineItem*> positionalItems(const std::vector<ScannedLine>& lines);

// The quoted literal that directly follows the name on the header line, or null.
[[nodiscard]] const LineItem* textLiteralItem(const QString& text, const ScannedLine& header);

// A number as markup writes a position or an inset: whole numbers as integers ("12"), any other
// number rounded to one decimal place, half away from zero, keeping ".0" ("12.3", "4.0").
[[nodiscard]] QString oneDecimalText(double value);

} // namespace structural_edit
} // namespace quorl
