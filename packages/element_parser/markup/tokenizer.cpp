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

// Letters, digits and the few marks that no rule of any state looks at: every state stores them
// as they are unless a held-back character waits to be decided.
bool isWordCharacter(std::int32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'.' || c == u'#' || c == u'@';
}

} // namespace

QuorlContentIterator::QuorlContentIterator(QString text)
    : m_text(std::move(text))
{}

// ---- Characters and the token buffer
//
// Called for every character; inline, so that they are not calls in a position-independent
// build.

inline bool QuorlContentIterator::advance()
{
    m_position = m_position < 0 ? 0 : m_position + m_currentLength;
    const qsizetype size = m_text.size();
    if (m_position >= size) {
        m_position = size;
        m_current = kNoChar;
        m_currentLength = 0;
        return false;
    }
    // Read through the const data: the non-const operator[] would detach the shared text.
    const QChar* units = m_text.constData();
    QChar unit = units[m_position];
    if (unit.isHighSurrogate() && m_position + 1 < size && units[m_position + 1].isLowSurrogate()) {
        m_current = std::int32_t(QChar::surrogateToUcs4(unit, units[m_position + 1]));
        m_currentLength = 2;
    } else {
        m_current = unit.unicode();
        m_currentLength = 1;
    }
    return true;
}

inline void QuorlContentIterator::store()
{
    storeAt(m_position, m_currentLength);
}

inline void QuorlContentIterator::storeAt(std::int64_t offset, std::int64_t length)
{
    if (m_bufferStart < 0 || offset < m_bufferStart)
        m_bufferStart = offset;
    m_bufferEnd = std::max(m_bufferEnd, offset + length);
}

inline void QuorlContentIterator::clearBuffer()
{
    m_bufferStart = -1;
    m_bufferEnd = -1;
}

inline QStringView QuorlContentIterator::close(std::int32_t terminator)
{
    m_terminator = terminator;
    if (m_bufferStart < 0) {
        m_token = QStringView();
        m_tokenStart = -1;
    } else {
        m_token = QStringView(m_text).mid(m_bufferStart, m_bufferEnd - m_bufferStart);
        m_tokenStart = m_bufferStart;
    }
    clearBuffer();
    return m_token;
}

bool QuorlContentIterator::skipComment()
{
    while (advance()) {
        if (isLineBreak(m_current))
            return true;
    }
    return false;
}

// ---- Lines

Result<std::int64_t> QuorlContentIterator::readNewLineDepth()
{
    if (!m_started) {
        m_started = true;
        if (!advance()) {
            m_inputEnded = true;
            return 0;
        }
    } else if (!m_lineEnded) {
        return fail(QString(markup_errors::kState), QStringLiteral("ReadLine not completed"));
    }
    if (m_inputEnded)
        return baseDepth;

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
        std::int32_t c = m_current;
        if (isLineBreak(c) || c == kPackedLineBreak) {
            spaces = slashes = totalSpaces = writtenDepth = 0;
            onlyDigits = true;
            comment = false;
            depth = baseDepth;
        } else if (comment) {
            if (!skipComment()) {
                m_inputEnded = true;
                m_position = -1;
                m_lineEnded = true;
                clearBuffer();
                return 0;
            }
            m_lineEnded = true;
            clearBuffer();
            continue; // the line break is handled above, without advancing
        } else if (c == u' ' || c == u'/' || isDigit(c)) {
            if (c == u' ') {
                ++spaces;
                ++totalSpaces;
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
            m_indentSpaces = totalSpaces;
            if (observer) {
                if (c == u'\t')
                    observer->onTabIndent(m_position);
                else if (m_indentSpaces % 2 != 0)
                    observer->onOddIndent(m_position, m_indentSpaces);
            }
            clearBuffer();
            store();
            m_lineStartChar = c;
            m_terminator = c;
            return depth;
        }
        if (!advance()) {
            m_inputEnded = true;
            clearBuffer();
            return depth;
        }
    }
}

// ---- Tokens

QStringView QuorlContentIterator::readNextToken()
{
    m_token = QStringView();
    m_lineEnded = false;
    if (m_inputEnded) {
        m_lineEnded = true;
        return close(kNoChar);
    }

    // Per-call state: characters held back until the next one shows what they mean.
    bool pendingBackslash = false;
    bool literalOpen = false;
    std::int32_t literalQuote = kNoChar;
    std::int64_t pendingExpressionDollar = -1;
    std::int64_t pendingStringDollar = -1;
    std::int64_t pendingSlash = -1;
    bool dollarSeen = false;

    while (true) {
        if (!advance()) {
            // Held-back characters are kept: the input ended, so they meant nothing else.
            for (std::int64_t held : {pendingSlash, pendingExpressionDollar, pendingStringDollar}) {
                if (held >= 0)
                    storeAt(held);
            }
            m_inputEnded = true;
            m_lineEnded = true;
            return close(kNoChar);
        }
        std::int32_t c = m_current;

        // The bulk of any text: word characters with nothing held back are stored in every state.
        if (isWordCharacter(c) && pendingSlash < 0 && pendingExpressionDollar < 0 &&
            pendingStringDollar < 0 && !pendingBackslash) {
            store();
            continue;
        }

        // A "/" in the normal state: "//" starts a comment that runs to the line break.
        if (pendingSlash >= 0) {
            if (c == u'/') {
                pendingSlash = -1;
                if (!skipComment()) {
                    m_inputEnded = true;
                    m_lineEnded = true;
                    return close(kNoChar);
                }
                c = m_current; // the line break, handled by the normal-state rules below
            } else {
                storeAt(pendingSlash);
                pendingSlash = -1;
            }
        }

        // A "$" inside an expression: a quote after it opens a nested interpolated string.
        if (pendingExpressionDollar >= 0) {
            if (isQuote(c)) {
                m_quoteStack.push_back(m_quoteChar);
                m_quoteChar = c;
                m_inString = true;
                m_inExpression = false;
                return close(kDoubleQuote);
            }
            storeAt(pendingExpressionDollar);
            pendingExpressionDollar = -1;
        }

        bool inStringText = m_inString && !m_inExpression;
        if (isQuote(c) && !literalOpen && !inStringText) {
            if (dollarSeen) {
                m_inString = true;
                m_quoteChar = c;
                return close(c);
            }
            literalOpen = true;
            literalQuote = c;
            store();
            continue;
        }

        if (literalOpen) {
            if (pendingBackslash) {
                pendingBackslash = false;
                store();
            } else if (c == u'\\') {
                pendingBackslash = true;
            } else if (c != literalQuote) {
                store();
            } else {
                store();
                literalOpen = false;
                if (m_inString && m_inExpression)
                    return close(kNoChar);
            }
            continue;
        }

        bool normalState = !m_inExpression && !m_inString;
        if (normalState && c == u'{') {
            m_inExpression = true;
            m_braceDepth = 0;
            return close(c);
        }

        if (m_inExpression) {
            if (c == u' ' || isLineBreak(c))
                return close(kNoChar);
            if (isExpressionOperator(c))
                return close(c);
            if (c == u'$') {
                pendingExpressionDollar = m_position;
                continue;
            }
            if (c == u'{') {
                ++m_braceDepth;
                return close(c);
            }
            if (c == u'}') {
                if (m_braceDepth >= 1) {
                    --m_braceDepth;
                    return close(c);
                }
                m_inExpression = false;
                return close(m_inString ? c : kNoChar);
            }
            store();
            continue;
        }

        if (m_inString) {
            if (pendingStringDollar >= 0) {
                if (c == u'{') {
                    pendingStringDollar = -1;
                    m_inExpression = true;
                    m_braceDepth = 0;
                    return close(c);
                }
                // A "$" that opens nothing is text; the character after it is read normally.
                storeAt(pendingStringDollar);
                pendingStringDollar = -1;
            }
            if (c == m_quoteChar) {
                if (!m_quoteStack.empty()) {
                    std::int32_t enclosing = m_quoteStack.back();
                    m_quoteStack.pop_back();
                    m_quoteChar = enclosing;
                    m_inString = enclosing != kNoChar;
                    m_inExpression = true;
                    return close(kDoubleQuote);
                }
                m_inString = false;
                m_quoteChar = kNoChar;
                return close(kNoChar);
            }
            if (c == u'$') {
                pendingStringDollar = m_position;
                continue;
            }
            store();
            continue;
        }

        // The normal state.
        if (isLineBreak(c) || c == kPackedLineBreak) {
            m_bracketDepth = 0;
            m_lineEnded = true;
            return close(c);
        }
        switch (c) {
        case u' ':
        case u',':
        case u':':
            return close(c);
        case u'$':
            dollarSeen = true;
            store();
            continue;
        case u'(':
            m_inParentheses = true;
            return close(kNoChar);
        case u'/':
            pendingSlash = m_position;
            continue;
        default:
            break;
        }
        if (c == u')' && m_inParentheses) {
            m_inParentheses = false;
            return close(kNoChar);
        }
        if (c == u'[' && m_bufferStart < 0) {
            ++m_bracketDepth;
            store();
            return close(kNoChar);
        }
        if (c == u']' && m_bracketDepth >= 1) {
            --m_bracketDepth;
            return close(c);
        }
        store();
    }
}

} // namespace quorl
