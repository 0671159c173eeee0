#include "element_parser/markup/tokenizer.h"

#include "element_parser/expressions/markup_errors.h"
#include "element_parser/markup/parse_observer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorl {

namespace {

constexpr std::int32_t kLineFeed = u'\n';
constexpr std::int32_t kCarriageReturn = u'\r';
constexpr std::int32_t kPackedLineBreak = u'^';
constexpr std::int32_t kDoubleQuote = u'"';
constexpr std::int32_t kSingleQuote = u'\'';

// A packed depth larger than this is as deep as any real document; capping it keeps the sum with
// the base depth inside 64 bits.
constexpr std::int64_t kMaxWrittenDepth = std::int64_t(1) << 40;

bool isLineBreak(std::int32_t c)
{
    return c == kLineFeed || c == kCarriageReturn;
}

bool isQuote(std::int32_t c)
{
    return c == kDoubleQuote || c == kSingleQuote;
}

bool isDigit(std::int32_t c)
{
    return c >= u'0' && c <= u'9';
}

// The characters that end a token inside a brace expression and are handed on as operators.
constexpr std::array<bool, 128> kExpressionOperators = [] {
    std::array<bool, 128> operators{};
    for (char c : std::string_view("!%&()*+,-/:;<=>?[]^|~"))
        operators[std::size_t(c)] = true;
    return operators;
}();

bool isExpressionOperator(std::int32_t c)
{
    return c >= 0 && c < 128 && kExpressionOperators[std::size_t(c)];
}

// The ASCII characters that some rule of a state looks at. A character outside its state's set
// (and outside the surrogate range) is stored as it is, so a run of such characters is taken in
// one step.
constexpr std::uint8_t kStopsNormal = 1;
constexpr std::uint8_t kStopsExpression = 2;

constexpr std::array<std::uint8_t, 128> kStopClasses = [] {
    std::array<std::uint8_t, 128> classes{};
    for (char c : std::string_view("\"'{}\n\r^ ,:$()/[]"))
        classes[std::size_t(c)] |= kStopsNormal;
    for (char c : std::string_view("\"'{}\n\r $!%&()*+,-/:;<=>?[]^|~"))
        classes[std::size_t(c)] |= kStopsExpression;
    return classes;
}();

bool isSurrogate(char16_t unit)
{
    return (unit & 0xF800) == 0xD800;
}

// True when `unit` ends a run in the state with the given stop class: a character of its set, or
// a surrogate, which the character-by-character reading pairs up.
bool stopsClassRun(char16_t unit, std::uint8_t stopClass)
{
    return unit < 128 ? (kStopClasses[unit] & stopClass) != 0 : isSurrogate(unit);
}

// The same for the states whose set is two characters (a quote and one more).
bool stopsPairRun(char16_t unit, char16_t first, char16_t second)
{
    return unit == first || unit == second || isSurrogate(unit);
}

// The offset of the first unit from `offset` on that `stops` (or `size`). Runs are checked four
// units a step: one bounds check per step instead of per unit.
template <class Stops>
inline qsizetype firstStop(const char16_t* units, qsizetype offset, qsizetype size, Stops stops)
{
    for (; offset + 4 <= size; offset += 4) {
        if (stops(units[offset]))
            return offset;
        if (stops(units[offset + 1]))
            return offset + 1;
        if (stops(units[offset + 2]))
            return offset + 2;
        if (stops(units[offset + 3]))
            return offset + 3;
    }
    while (offset < size && !stops(units[offset]))
        ++offset;
    return offset;
}

} // namespace

QuorlContentIterator::QuorlContentIterator(QString text)
    : m_text(std::move(text))
{}

// ---- Characters and the token range
//
// A read works on a cursor held in locals, so that the per-character work stays in registers
// instead of going through the iterator's members; the members are written back when the read
// returns.

struct QuorlContentIterator::Cursor {
    const char16_t* units;
    qsizetype size;
    // Offset, code point and length in units of the current character.
    qsizetype position;
    std::int32_t current;
    std::int32_t length;
    // The token range: from the first stored character to the end of the last, -1 when empty.
    qsizetype bufferStart;
    qsizetype bufferEnd;

    // Moves to the next code point; false (and no current character) at the end of the input.
    bool advance() { return moveTo(position < 0 ? 0 : position + length); }

    // Moves past a character held back until the next one shows what it means ("/", "$"); when
    // the input ends first, the held character meant nothing else and is stored as text.
    bool advancePastHeld()
    {
        const qsizetype held = position;
        if (advance())
            return true;
        storeAt(held, 1);
        return false;
    }

    // Stores the run of characters after the current one up to the first unit that `stops`, and
    // moves to the character after the run, as reading the run one by one would.
    template <class Stops> bool advancePastRun(Stops stops)
    {
        const qsizetype next = position < 0 ? 0 : position + length;
        const qsizetype end = firstStop(units, next, size, stops);
        // Without branches: whether a run was met is as unpredictable as the text.
        const bool stored = end > next;
        bufferStart = stored && bufferStart < 0 ? next : bufferStart;
        bufferEnd = stored ? end : bufferEnd;
        return moveTo(end);
    }

    // Makes the code point at `offset` current; false (and no current character) at the end.
    bool moveTo(qsizetype offset)
    {
        position = offset;
        if (position >= size) {
            position = size;
            current = kNoChar;
            length = 0;
            return false;
        }
        const char16_t unit = units[position];
        if (isSurrogate(unit) && QChar::isHighSurrogate(unit) && position + 1 < size &&
            QChar::isLowSurrogate(units[position + 1])) [[unlikely]] {
            current = std::int32_t(QChar::surrogateToUcs4(unit, units[position + 1]));
            length = 2;
        } else {
            current = unit;
            length = 1;
        }
        return true;
    }

    // Widens the token range over the current character, or over `count` units at `offset`.
    // Characters are stored in the order of the text (a held-back one before the character
    // after it), so the range runs from the first stored to the end of the last.
    void store() { storeAt(position, length); }
    void storeAt(qsizetype offset, qsizetype count)
    {
        if (bufferStart < 0)
            bufferStart = offset;
        bufferEnd = offset + count;
    }
    void clearBuffer() { bufferStart = bufferEnd = -1; }

    // Skips the text of a "//" comment up to the next line break, which becomes the current
    // character. Returns false when the input ends first.
    bool skipComment()
    {
        // A line break is never part of a surrogate pair, so the units are searched directly.
        for (qsizetype offset = position + length; offset < size; ++offset) {
            if (isLineBreak(units[offset])) {
                position = offset;
                current = units[offset];
                length = 1;
                return true;
            }
        }
        position = size;
        current = kNoChar;
        length = 0;
        return false;
    }
};

inline QuorlContentIterator::Cursor QuorlContentIterator::cursor() const
{
    return Cursor{reinterpret_cast<const char16_t*>(m_text.constData()),
                  m_text.size(),
                  m_position,
                  m_current,
                  m_currentLength,
                  m_bufferStart,
                  m_bufferEnd};
}

inline void QuorlContentIterator::keep(const Cursor& cursor)
{
    m_position = cursor.position;
    m_current = cursor.current;
    m_currentLength = cursor.length;
    m_bufferStart = cursor.bufferStart;
    m_bufferEnd = cursor.bufferEnd;
}

inline QStringView QuorlContentIterator::close(Cursor& cursor, std::int32_t terminator)
{
    m_terminator = terminator;
    if (cursor.bufferStart < 0) {
        m_token = QStringView();
        m_tokenStart = -1;
    } else {
        m_token =
            QStringView(cursor.units + cursor.bufferStart, cursor.bufferEnd - cursor.bufferStart);
        m_tokenStart = cursor.bufferStart;
    }
    cursor.clearBuffer();
    keep(cursor);
    return m_token;
}

// ---- Lines

inline void QuorlContentIterator::startLine(Cursor& cursor, std::int64_t indentSpaces)
{
    const std::int32_t c = cursor.current;
    cursor.clearBuffer();
    cursor.store();
    keep(cursor);
    m_indentSpaces = indentSpaces;
    m_lineStartChar = c;
    m_terminator = c;
    if (observer) {
        if (c == u'\t')
            observer->onTabIndent(m_position);
        else if (m_indentSpaces % 2 != 0)
            observer->onOddIndent(m_position, m_indentSpaces);
    }
}

Result<std::int64_t> QuorlContentIterator::readNewLineDepth()
{
    Cursor cursor = this->cursor();
    if (!m_started) {
        m_started = true;
        if (!cursor.advance()) {
            keep(cursor);
            m_inputEnded = true;
            return 0;
        }
    } else if (!m_lineEnded) {
        return fail(QString(markup_errors::kState), QStringLiteral("ReadLine not completed"));
    }
    if (m_inputEnded)
        return baseDepth;

    // The common line: a line break, spaces, and a character that starts the content.
    if (isLineBreak(cursor.current) || cursor.current == kPackedLineBreak) {
        qsizetype offset = cursor.position + 1;
        while (offset < cursor.size && cursor.units[offset] == u' ')
            ++offset;
        if (offset < cursor.size && startsContent(cursor.units[offset])) {
            const std::int64_t spaces = offset - cursor.position - 1;
            cursor.moveTo(offset);
            startLine(cursor, spaces);
            return baseDepth + spaces / 2;
        }
    }

    // Indentation is counted incrementally: spaces since the last "/", slashes since the last
    // space, and whether only digits were met (the packed form's written depth).
    std::int64_t spaces = 0;
    std::int64_t slashes = 0;
    std::int64_t totalSpaces = 0;
    bool onlyDigits = true;
    std::int64_t writtenDepth = 0;
    bool comment = false;
    std::int64_t depth = baseDepth;

    while (true) {
        std::int32_t c = cursor.current;
        if (isLineBreak(c) || c == kPackedLineBreak) {
            spaces = slashes = totalSpaces = writtenDepth = 0;
            onlyDigits = true;
            comment = false;
            depth = baseDepth;
        } else if (comment) {
            cursor.clearBuffer();
            m_lineEnded = true;
            if (!cursor.skipComment()) {
                cursor.position = -1;
                keep(cursor);
                m_inputEnded = true;
                return 0;
            }
            continue; // the line break is handled above, without advancing
        } else if (c == u' ' || c == u'/' || isDigit(c)) {
            if (c == u' ') {
                // The whole run of spaces at once: each one counts the same.
                qsizetype run = 1;
                while (cursor.position + run < cursor.size &&
                       cursor.units[cursor.position + run] == u' ')
                    ++run;
                cursor.position += run - 1;
                spaces += run;
                totalSpaces += run;
                slashes = 0;
                onlyDigits = false;
            } else if (c == u'/') {
                ++slashes;
                spaces = 0;
                onlyDigits = false;
            } else if (onlyDigits) {
                writtenDepth = std::min(writtenDepth * 10 + (c - u'0'), kMaxWrittenDepth);
            }
            depth = baseDepth + spaces / 2;
            if (slashes >= 2)
                comment = true;
            else if (onlyDigits)
                depth = baseDepth + writtenDepth;
        } else {
            startLine(cursor, totalSpaces);
            return depth;
        }
        if (!cursor.advance()) {
            cursor.clearBuffer();
            keep(cursor);
            m_inputEnded = true;
            return depth;
        }
    }
}

// ---- Tokens
//
// Within one read the persistent state (normal, inside an expression, in the text of a string)
// does not change: every rule that changes it also ends the token. So a read picks the loop of
// its state once. A character held back until the next one shows what it means ("/", "$", "\")
// is decided by reading that next character at once. The state readers are inlined into
// readNextToken, so that a token costs one call.

inline QStringView QuorlContentIterator::endOfInput(Cursor& cursor)
{
    m_inputEnded = true;
    m_lineEnded = true;
    return close(cursor, kNoChar);
}

// Reads the rest of a quoted literal whose opening quote is the current character (already
// stored), storing every character; a backslash is not stored but the character after it is,
// whatever it is. False when the input ends before the closing quote.
inline bool QuorlContentIterator::readLiteral(Cursor& cursor, std::int32_t quote)
{
    const char16_t quoteUnit = char16_t(quote);
    while (true) {
        if (!cursor.advancePastRun(
                [quoteUnit](char16_t unit) { return stopsPairRun(unit, quoteUnit, u'\\'); }))
            return false;
        if (cursor.current == u'\\') {
            if (!cursor.advance())
                return false;
            cursor.store();
            continue;
        }
        cursor.store();
        if (cursor.current == quote)
            return true;
    }
}

[[gnu::always_inline]] inline QStringView QuorlContentIterator::readNormalToken()
{
    Cursor cursor = this->cursor();
    // A "$" before the quote that opens an interpolated string.
    bool dollarSeen = false;
    while (true) {
        if (!cursor.advancePastRun([](char16_t unit) { return stopsClassRun(unit, kStopsNormal); }))
            return endOfInput(cursor);
        std::int32_t c = cursor.current;

        // "//" starts a comment that runs to the line break; a single "/" is text.
        if (c == u'/') {
            const qsizetype slash = cursor.position;
            if (!cursor.advancePastHeld())
                return endOfInput(cursor);
            c = cursor.current;
            if (c == u'/') {
                if (!cursor.skipComment())
                    return endOfInput(cursor);
                c = cursor.current; // the line break, which ends the line below
            } else {
                cursor.storeAt(slash, 1);
            }
        }

        switch (c) {
        case kDoubleQuote:
        case kSingleQuote:
            if (dollarSeen) {
                m_inString = true;
                m_quoteChar = c;
                return close(cursor, c);
            }
            cursor.store();
            if (!readLiteral(cursor, c))
                return endOfInput(cursor);
            continue; // a literal goes on after its closing quote
        case u'{':
            m_inExpression = true;
            m_braceDepth = 0;
            return close(cursor, c);
        case kLineFeed:
        case kCarriageReturn:
        case kPackedLineBreak:
            m_bracketDepth = 0;
            m_lineEnded = true;
            return close(cursor, c);
        case u' ':
        case u',':
        case u':':
            return close(cursor, c);
        case u'$':
            dollarSeen = true;
            break;
        case u'(':
            m_inParentheses = true;
            return close(cursor, kNoChar);
        case u')':
            if (m_inParentheses) {
                m_inParentheses = false;
                return close(cursor, kNoChar);
            }
            break;
        case u'[':
            if (cursor.bufferStart < 0) {
                ++m_bracketDepth;
                cursor.store();
                return close(cursor, kNoChar);
            }
            break;
        case u']':
            if (m_bracketDepth >= 1) {
                --m_bracketDepth;
                return close(cursor, c);
            }
            break;
        default:
            break;
        }
        cursor.store();
    }
}

[[gnu::always_inline]] inline QStringView QuorlContentIterator::readExpressionToken()
{
    Cursor cursor = this->cursor();
    while (true) {
        if (!cursor.advancePastRun(
                [](char16_t unit) { return stopsClassRun(unit, kStopsExpression); }))
            return endOfInput(cursor);
        std::int32_t c = cursor.current;

        // A "$" followed by a quote opens a nested interpolated string; otherwise it is text.
        while (c == u'$') {
            const qsizetype dollar = cursor.position;
            if (!cursor.advancePastHeld())
                return endOfInput(cursor);
            c = cursor.current;
            if (isQuote(c)) {
                m_quoteStack.push_back(m_quoteChar);
                m_quoteChar = c;
                m_inString = true;
                m_inExpression = false;
                return close(cursor, kDoubleQuote);
            }
            cursor.storeAt(dollar, 1);
        }

        if (isQuote(c)) {
            cursor.store();
            if (!readLiteral(cursor, c))
                return endOfInput(cursor);
            if (m_inString)
                return close(cursor, kNoChar);
            continue;
        }
        if (c == u' ' || isLineBreak(c))
            return close(cursor, kNoChar);
        if (isExpressionOperator(c))
            return close(cursor, c);
        if (c == u'{') {
            ++m_braceDepth;
            return close(cursor, c);
        }
        if (c == u'}') {
            if (m_braceDepth >= 1) {
                --m_braceDepth;
                return close(cursor, c);
            }
            m_inExpression = false;
            return close(cursor, m_inString ? c : kNoChar);
        }
        cursor.store();
    }
}

[[gnu::always_inline]] inline QStringView QuorlContentIterator::readStringToken()
{
    Cursor cursor = this->cursor();
    const char16_t quote = char16_t(m_quoteChar);
    while (true) {
        if (!cursor.advancePastRun(
                [quote](char16_t unit) { return stopsPairRun(unit, quote, u'$'); }))
            return endOfInput(cursor);
        std::int32_t c = cursor.current;

        // "${" opens an expression; a "$" that opens nothing is text.
        while (c == u'$') {
            const qsizetype dollar = cursor.position;
            if (!cursor.advancePastHeld())
                return endOfInput(cursor);
            c = cursor.current;
            if (c == u'{') {
                m_inExpression = true;
                m_braceDepth = 0;
                return close(cursor, c);
            }
            cursor.storeAt(dollar, 1);
        }

        if (c == m_quoteChar) {
            if (!m_quoteStack.empty()) {
                std::int32_t enclosing = m_quoteStack.back();
                m_quoteStack.pop_back();
                m_quoteChar = enclosing;
                m_inString = enclosing != kNoChar;
                m_inExpression = true;
                return close(cursor, kDoubleQuote);
            }
            m_inString = false;
            m_quoteChar = kNoChar;
            return close(cursor, kNoChar);
        }
        cursor.store();
    }
}

QStringView QuorlContentIterator::readNextToken()
{
    m_lineEnded = false;
    if (m_inputEnded) {
        m_lineEnded = true;
        Cursor cursor = this->cursor();
        return close(cursor, kNoChar);
    }
    if (m_inExpression)
        return readExpressionToken();
    if (m_inString)
        return readStringToken();
    return readNormalToken();
}

} // namespace quorl
