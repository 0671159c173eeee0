#pragma once

// Cuts one logical line of a markup document into the items the parser sees in it: the element's
// name, named parameters ("key:value", also "key: value" with blanks after the colon) and
// positional values. The markup tokenizer does the cutting, so quoted literals of either quote,
// brace expressions, interpolated strings, collection literals, callback argument lists and
// trailing "//" comments are read exactly as the parser reads them.
//
// A logical line runs from its first content character (after the indentation) to where the
// parser ended it: usually one physical line, several when a literal or an expression runs on.
// Offsets are UTF-16 offsets into the whole document.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringView>

#include <vector>

namespace quorl {

enum class SourceLineRole {
    // The line that creates an element; its first token is the element's name (for a
    // "Name{Template}" element the name and its template).
    Header,
    // The line that creates an item of a "Name{Template}" element: the template names it, so all
    // of its tokens are parameters.
    HeaderWithoutName,
    // A line that adds to the element above it ("key: value", ":value", ":key:value").
    Continuation,
};

enum class LineItemKind { Head, Named, Positional, ChildMarker };

struct LineItem {
    LineItemKind kind = LineItemKind::Positional;
    // The key of a named parameter as written ("@" included).
    QString name;
    // Where the item begins: a key's first character, or the ":" that opens a continuation line.
    qsizetype start = 0;
    // The value runs from valueStart to end; a key written without a value has both just after
    // its colon.
    qsizetype valueStart = 0;
    qsizetype end = 0;
    // False when a literal, expression, string or collection of the item runs on to the end of
    // the line without closing.
    bool closed = true;
};

struct ScannedLine {
    SourceLineRole role = SourceLineRole::Continuation;
    qsizetype start = 0;
    qsizetype end = 0;
    std::vector<LineItem> items;
    // Just after the last item: where text appended to the line goes (before trailing blanks and
    // a comment). The line start when the line has no item.
    qsizetype contentEnd = 0;
    // The line opens with ":" (a continuation line that adds positional values or keys).
    bool opensWithColon = false;
    // False when the header's first token is no name to the parser: glued to "(" it opens an
    // argument list ("Box(a)"), and glued to a brace or an interpolated string it leaves a block or
    // a macro definition without a name ("#pad{x}"); keys written on such a line may go to the
    // element above.
    bool headIsName = true;
};

// Scans the logical line text[start, end).
[[nodiscard]] ScannedLine scanSourceLine(const QString& text, qsizetype start, qsizetype end,
                                         SourceLineRole role);

// Whether `value` (already trimmed) reads back as exactly one parameter value when written after
// "name:": quoted literals and "$" strings close at the end, braces and brackets balance, a blank
// or a tab only inside quotes or braces, no comment, no second parameter, no line break.
[[nodiscard]] bool isWholeValue(const QString& value);

// Whether the text is one quoted literal ('...' or "...") whose first unescaped closing quote is
// its last character.
[[nodiscard]] bool isClosedQuotedLiteral(QStringView text);

} // namespace quorl
