#pragma once

// Cuts markup source text into lines and tokens. One iterator reads one document, on the thread
// that parses it.
//
// A line's depth comes from its indentation (two spaces a level) or, in the packed form, from a
// decimal number after the "^" that separates lines. A token is a contiguous slice of the text;
// the iterator reports the character that ended it (terminator) and the state it left behind
// (inside a brace expression, an interpolated string, parentheses, collection brackets). It knows
// nothing of element names, keys or expressions: the parser gives tokens their meaning.
//
// The parser calls, per line, readNewLineDepth() and then readNextToken() until lineEnded();
// it stops when inputEnded(). Malformed input never fails: unclosed literals, strings and
// expressions run on to the end of the input.
//
// Positions are UTF-16 offsets into the text; the text is read code point by code point, so a
// surrogate pair is one character at the offset of its first unit. Characters are code points,
// -1 meaning none.

#include "base/result.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace quorl {

class QuorlParseObserver;

// Whether a line whose content, after its indentation, starts with `unit` takes its depth from the
// spaces before it alone (the common line). Other starts (a space, "/", a digit, a line break,
// "^", half of a surrogate pair) go through the longer rules of comments and the packed form.
// Inline: the iterator asks it at every line.
[[nodiscard]] inline bool startsContent(char16_t unit)
{
    const bool digit = unit >= u'0' && unit <= u'9';
    const bool lineBreak = unit == u'\n' || unit == u'\r' || unit == u'^';
    const bool surrogate = (unit & 0xF800) == 0xD800;
    return !(unit == u' ' || unit == u'/' || digit || lineBreak || surrogate);
}

class QuorlContentIterator {
public:
    static constexpr std::int32_t kNoChar = -1;

    explicit QuorlContentIterator(QString text);

    [[nodiscard]] static QuorlContentIterator fromString(QString text)
    {
        return QuorlContentIterator(std::move(text));
    }

    // ---- Configuration (set by the parser before reading)

    // Told about tabs and odd indentation; may be null.
    QuorlParseObserver* observer = nullptr;
    // Path of the document being read; may be empty.
    QString sourcePath;
    // Depth added to every line's depth; 0 for every parse the system starts.
    std::int64_t baseDepth = 0;

    // ---- Reading

    // The depth of the next non-empty, non-comment line; its first content character is then in
    // the token buffer. When the input ends first, inputEnded() is set and the depth is not
    // meaningful. Fails with a state error when the previous line was not read to its end.
    [[nodiscard]] Result<std::int64_t> readNewLineDepth();

    // The next token of the current line, or a null view when the range it closed was empty. The
    // view points into the iterator's text and stays valid as long as the iterator.
    QStringView readNextToken();

    // ---- State after the last read

    const QString& text() const { return m_text; }
    QStringView token() const { return m_token; }
    // Offset of the last token's first character, or -1 when the last token was absent.
    std::int64_t tokenStart() const { return m_tokenStart; }
    // Offset of the current character; -1 before the first read (and after a comment line that
    // ends the input); the text's length once the input has ended otherwise.
    std::int64_t position() const { return m_position; }
    std::int32_t currentChar() const { return m_current; }
    std::int32_t lineStartChar() const { return m_lineStartChar; }
    std::int32_t terminator() const { return m_terminator; }
    std::int64_t indentSpaces() const { return m_indentSpaces; }
    bool lineEnded() const { return m_lineEnded; }
    bool inputEnded() const { return m_inputEnded; }
    bool inExpression() const { return m_inExpression; }
    std::int64_t braceDepth() const { return m_braceDepth; }
    std::int32_t quoteChar() const { return m_quoteChar; }
    bool inString() const { return m_inString; }
    bool inParentheses() const { return m_inParentheses; }
    std::int64_t bracketDepth() const { return m_bracketDepth; }

private:
    // The reading position and token range of one read, kept in locals while it runs.
    struct Cursor;
    Cursor cursor() const;
    // Writes the cursor's position and token range back to the iterator.
    void keep(const Cursor& cursor);
    // Ends the token: the range's slice (or a null view), with the given terminator.
    QStringView close(Cursor& cursor, std::int32_t terminator);
    // Makes the current character the first of the line's content, indented by `indentSpaces`.
    void startLine(Cursor& cursor, std::int64_t indentSpaces);
    // The token readers of the three states, and the end of the input within a token.
    QStringView readNormalToken();
    QStringView readExpressionToken();
    QStringView readStringToken();
    bool readLiteral(Cursor& cursor, std::int32_t quote);
    QStringView endOfInput(Cursor& cursor);

    QString m_text;
    QStringView m_token;
    std::int64_t m_tokenStart = -1;
    std::int64_t m_position = -1;
    std::int32_t m_current = kNoChar;
    std::int32_t m_currentLength = 0;
    bool m_started = false;
    std::int32_t m_lineStartChar = kNoChar;
    std::int32_t m_terminator = kNoChar;
    std::int64_t m_indentSpaces = 0;
    bool m_lineEnded = false;
    bool m_inputEnded = false;
    bool m_inExpression = false;
    std::int64_t m_braceDepth = 0;
    std::int32_t m_quoteChar = kNoChar;
    std::vector<std::int32_t> m_quoteStack;
    bool m_inString = false;
    bool m_inParentheses = false;
    std::int64_t m_bracketDepth = 0;
    std::int64_t m_bufferStart = -1;
    std::int64_t m_bufferEnd = -1;
};

} // namespace quorl
