#pragma once

// QuorlStructuralEdit: edits of markup documents as text. Each operation takes the whole text of
// one document and the sourceOffset of an element (the offset of its name on its line) and reads
// a value from the text or returns the new text. Only the lines an edit is about change;
// comments, spacing and the form of every other parameter stay as written.
//
// Parameter paths: a non-empty list whose segments before the last are block names ("#padding")
// and whose last segment is a parameter name; ["#padding", "left"] names `left` on the element's
// "#padding" block line, ["size"] names `size` on the element itself. A parameter is read and
// written where the parser takes it from: the header line or a "name: value" line below it.
//
// Every failure is an Error of kind "StructuralEditError" with an English message (see
// structural_edit_error.h); the caller keeps its text. Documents in the packed form are read but
// never rewritten.
//
// Stateless; every call parses its text afresh. Thread-safe.

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlStructuralEdit {
public:
    // Raw parameter texts by name, in line order (a name written twice keeps its first place and
    // its last value).
    using RawParams = std::vector<std::pair<QString, QString>>;

    // ---- Reading

    // The raw value text (quotes and braces included) of the parameter, or nothing when its
    // block or the parameter is absent.
    [[nodiscard]] static Result<std::optional<QString>>
    readParam(const QString& text, qint64 offset, const QStringList& path);
    // Every named parameter of the element, or of the block that `blocks` leads to (empty when
    // that block is absent).
    [[nodiscard]] static Result<RawParams> readParams(const QString& text,
                                                      const QStringList& blocks, qint64 offset);
    // The raw texts of the positional values, in order.
    [[nodiscard]] static Result<QStringList> readArguments(const QString& text, qint64 offset,
                                                           const QStringList& blocks = {});
    // The names ("#padding") of the block lines directly under the element or block, in order.
    [[nodiscard]] static Result<QStringList> readBlocks(const QString& text,
                                                        const QStringList& blocks, qint64 offset);
    // The content of the quoted literal right after the element's name, unescaped as the parser
    // reads it; nothing when there is none.
    [[nodiscard]] static Result<std::optional<QString>> readTextLiteral(const QString& text,
                                                                        qint64 offset);
    // The translation key that the element's text expression reads (strings.t("key") or
    // strings.key), or nothing.
    [[nodiscard]] static Result<std::optional<QString>> readTextTranslationKey(const QString& text,
                                                                               qint64 offset);

    // ---- Parameters

    // Sets the parameter to `value` (written as given), creating missing block lines.
    [[nodiscard]] static Result<QString> setParam(const QString& text, qint64 offset,
                                                  const QStringList& path, const QString& value);
    // Removes the parameter, then the block lines it leaves empty; the text unchanged when the
    // parameter is not there.
    [[nodiscard]] static Result<QString> unsetParam(const QString& text, qint64 offset,
                                                    const QStringList& path);
    // Replaces the positional value at `index` by the trimmed value.
    [[nodiscard]] static Result<QString> setArgument(const QString& text, int index, qint64 offset,
                                                     const QString& value);
    // Replaces the content of the element's quoted literal, escaped for its quotes.
    [[nodiscard]] static Result<QString> setTextLiteral(const QString& text, qint64 offset,
                                                        const QString& content);

    // ---- Tree

    // Moves one direct child of the element among its siblings; comment lines above a child
    // travel with it.
    [[nodiscard]] static Result<QString> reorderChildren(const QString& text, int fromIndex,
                                                         qint64 offset, int toIndex);
    // Moves the element under another parent at a child index (counted among the parent's
    // present children), wrapping it in "Expanded" where a flex parent needs that; wrappers the
    // move leaves empty are removed.
    [[nodiscard]] static Result<QString> reparent(const QString& text, int index,
                                                  qint64 newParentOffset, qint64 offset);
    // Places a copy of the element right after it.
    [[nodiscard]] static Result<QString> duplicate(const QString& text, qint64 offset);
    // Places a copy of the element under a parent at a child index.
    [[nodiscard]] static Result<QString> duplicateInto(const QString& text, int index,
                                                       qint64 offset, qint64 newParentOffset);
    // Removes the element with its subtree and the comment lines above it; wrappers it leaves
    // empty are removed.
    [[nodiscard]] static Result<QString> deleteElement(const QString& text, qint64 offset);
    // Removes every wrapper element ("Expanded", "Flexible", "Positioned") that has no child,
    // chains of them included (at most 50).
    [[nodiscard]] static Result<QString> removeEmptyWrappers(const QString& text);
    // Places the element at (left, top) in its stack: rewrites the position of its "Positioned"
    // parent, or wraps it in one.
    [[nodiscard]] static Result<QString> setStackPosition(const QString& text, qint64 offset,
                                                          double left, double top);

    // ---- Padding block

    // The directive after "#padding" on the element's padding block line, or nothing.
    [[nodiscard]] static Result<std::optional<QString>> readPadding(const QString& text,
                                                                    qint64 offset);
    // Writes the element's padding block line with the directive.
    [[nodiscard]] static Result<QString> setPadding(const QString& text, const QString& directive,
                                                    qint64 offset);
};

} // namespace quorl
