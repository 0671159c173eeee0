/*
 * Scans a document for brace expressions and checks that the tokens of each come in a workable
 * order. validate steps over `//` comments and quoted text, finds where each expression ends and
 * hands the range between its braces to a fresh ExpressionReader. The reader walks that range
 * once, stops at the first fault, and remembers just a stack of open brackets and whether a value
 * is due or already seen. Offsets refer to the full source throughout, so a fault can go straight
 * to the source map. An opener without an end is reported by validate itself, which then resumes
 * at the end of that line.
 */
#include "analyzer/expression_syntax_validator.h"

#include "analyzer/char_search.h"
#include "analyzer/expression_scan.h"
#include "analyzer/line_text.h"
#include "analyzer/unclosed_recovery.h"
#include "diagnostics/diagnostic.h"

#include <optional>
#include <vector>

namespace quorl {

namespace {

using expression_scan::isNameChar;

// One fault: where it stands and what the reader is told.
struct SyntaxFault {
    // A half-open range [start, end) in offsets of the whole source, not of the expression.
    int start = 0;
    int end = 0;
    QString message;
    QString messageRu;
};

SyntaxFault unclosedString(int at)
{
    auto [message, messageRu] = unclosedOpenerMessages(u'"');
    return {at, at + 1, std::move(message), std::move(messageRu)};
}

// The words a fault message shows for the character at `at` (the closing brace when the
// expression ends there).
QString shownToken(const QString& source, int at)
{
    if (at >= source.size())
        return QStringLiteral("the end of the expression");
    return u'\'' + source.mid(at, 1) + u'\'';
}

QString shownTokenRu(const QString& source, int at)
{
    if (at >= source.size())
        return QStringLiteral("конец выражения");
    return QStringLiteral("«") + source.mid(at, 1) + QStringLiteral("»");
}

// The operators of the expression language, longest first.
int operatorLength(const QString& source, int i, int end)
{
    // Pairs are tried before single characters: `a <= b` split into `<` and `=` would look like an
    // operator with its value missing.
    static const char16_t* const twoCharacter[] = {u"==", u"!=", u"<=", u">=", u"&&",
                                                   u"||", u"??", u"~/", u"++", u"--"};
    // The look-ahead stays inside the expression, so its last character is tested as a single
    // operator.
    if (i + 1 < end) {
        for (const char16_t* op : twoCharacter) {
            if (source[i] == QChar(op[0]) && source[i + 1] == QChar(op[1]))
                return 2;
        }
    }
    switch (source[i].unicode()) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'%':
    case u'<':
    case u'>':
    case u'=':
    case u'?':
    case u':':
    case u'&':
    case u'|':
    case u'!':
        return 1;
    // Zero means "not an operator", and callers use it as false. A dot and a lone `~` end up here
    // and are read as part of a word.
    default:
        return 0;
    }
}

// The comma and the semicolon are included because readWord ends a word on this test: in
// `max(a,b)` the word `a` has to stop before the comma so that separator gets to see it.
bool isBracket(QChar c)
{
    return c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}' ||
           c == u',' || c == u';';
}

// `(` at `i` opens a callback literal `(a, b) {`: the offset of its `{`, or none.
std::optional<int> callbackBody(const QString& source, int i, int end)
{
    // With `(a, b) {` and `i` at 0, this walk stops on the `)` at 5 and the result is 7. The order
    // of names and commas is not checked, and the empty list `() {` matches as well.
    int k = i + 1;
    while (k < end && (isNameChar(source[k]) || source[k] == u',' || source[k].isSpace()))
        ++k;
    // `(a + b)` leaves here at the `+` and is then read as an ordinary bracket.
    if (k >= end || source[k] != u')')
        return std::nullopt;
    ++k;
    while (k < end && source[k].isSpace())
        ++k;
    // The brace is what tells a callback from a plain group such as `(a)`.
    if (k < end && source[k] == u'{')
        return k;
    return std::nullopt;
}

// Reads the inner text of one brace expression, [start, end), token by token, keeping only what
// tells a well-formed expression from a broken one: whether a value is due, the operator or comma
// that made it due, and the open brackets. Two values side by side are well-formed (the engine
// joins them), and so is an empty bracket pair.
class ExpressionReader {
public:
    // `source` is kept by reference and must outlive the reader. `end` is the offset just past the
    // inner text; it is never read as a token, but a fault may point at it.
    ExpressionReader(const QString& source, int start, int end)
        : m_source(source)
        , m_end(end)
        , m_at(start)
    {}

    std::optional<SyntaxFault> read()
    {
        while (m_at < m_end) {
            const QChar c = m_source[m_at];
            if (c.isSpace()) {
                ++m_at;
                continue;
            }
            // Each call must either return a fault or move m_at forward, otherwise this loop would
            // not end.
            std::optional<SyntaxFault> fault = readToken(c);
            if (fault)
                return fault;
        }
        // An open bracket is reported ahead of a missing value: `(a +` names the `(`, not the `+`.
        // With several open, the innermost is named.
        if (!m_open.empty()) {
            const int at = m_open.back().offset;
            return SyntaxFault{at, at + 1,
                               u'\'' + m_source.mid(at, 1) +
                                   QStringLiteral("' is never closed in this expression."),
                               QStringLiteral("«") + m_source.mid(at, 1) +
                                   QStringLiteral("» в этом выражении не закрыта.")};
        }
        // Catches an operator or comma at the very end: in `{count ? 1 : }` the `:` still waits
        // for its value, and the fault stands on the closing brace.
        return valueDueBefore(m_end);
    }

private:
    struct Open {
        QChar bracket;
        int offset;
    };

    std::optional<SyntaxFault> readToken(QChar c)
    {
        // Strings go first so that brackets and operators inside quotes are not taken for tokens.
        // A `$` counts as part of a string just when a quote follows; otherwise it starts a word
        // such as `$name`.
        if (c == u'"' || c == u'\'' ||
            (c == u'$' && m_at + 1 < m_end && isQuote(m_source[m_at + 1])))
            return readString();
        if (c == u'(' || c == u'[' || c == u'{')
            return open(c);
        if (c == u')' || c == u']' || c == u'}')
            return close(c);
        if (c == u',' || c == u';')
            return separator(c);
        if (const int length = operatorLength(m_source, m_at, m_end))
            return readOperator(length);
        // Whatever is left is a value. The tests above have ruled out each character that ends a
        // word, so readWord consumes at least one.
        readWord();
        return std::nullopt;
    }

    static bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

    std::optional<SyntaxFault> readString()
    {
        // The two kinds of string end by different scans, and both are started at the quote, so a
        // template's `$` has to be skipped first.
        const bool isTemplate = m_source[m_at] == u'$';
        const int quote = isTemplate ? m_at + 1 : m_at;
        const std::optional<int> end = isTemplate ? expression_scan::stringEnd(m_source, quote)
                                                  : expression_scan::literalEnd(m_source, quote);
        // An end equal to m_end is fine, as the string may be the last token. A larger one means
        // that the quote found lies outside this expression.
        if (!end || *end > m_end)
            return unclosedString(quote);
        m_at = *end;
        valueRead();
        return std::nullopt;
    }

    // A name, a number, a `$name` reference, a member access (`.x`) or anything else the engine
    // reads as a value.
    void readWord()
    {
        while (m_at < m_end) {
            const QChar c = m_source[m_at];
            // Operators are tested at each character because they need no spaces around them:
            // `a+b` gives `a`, `+`, `b`.
            if (c.isSpace() || isBracket(c) || isQuote(c) || operatorLength(m_source, m_at, m_end))
                break;
            ++m_at;
        }
        valueRead();
    }

    std::optional<SyntaxFault> open(QChar bracket)
    {
        if (bracket == u'(') {
            if (std::optional<int> body = callbackBody(m_source, m_at, m_end)) {
                // Reading resumes after the `{`, so the parameters are not checked as values. The
                // `{` is what goes on the stack, and a `}` has to match it.
                m_at = *body + 1;
                m_open.push_back({u'{', *body});
                startList();
                return std::nullopt;
            }
        }
        m_open.push_back({bracket, m_at});
        ++m_at;
        // The outer state can be dropped here because the bracket pair is itself a value: in `2 *
        // (3)` the value due after `*` is supplied when close calls valueRead.
        startList();
        return std::nullopt;
    }

    std::optional<SyntaxFault> close(QChar bracket)
    {
        // A missing value is reported before a bracket mismatch, so `(a + ]` complains about the
        // `+`.
        if (std::optional<SyntaxFault> fault = valueDueBefore(m_at))
            return fault;
        const QChar opening = bracket == u')' ? u'(' : bracket == u']' ? u'[' : u'{';
        // Brackets must close in reverse order of opening: `(a]` reports that `)` was expected and
        // `]` found.
        if (m_open.empty() || m_open.back().bracket != opening) {
            const QString expected = m_open.empty()
                                         ? QString()
                                         : (m_open.back().bracket == u'('   ? QStringLiteral(")")
                                            : m_open.back().bracket == u'[' ? QStringLiteral("]")
                                                                            : QStringLiteral("}"));
            if (m_open.empty()) {
                return SyntaxFault{m_at, m_at + 1,
                                   u'\'' + QString(bracket) +
                                       QStringLiteral("' closes nothing in this expression."),
                                   QStringLiteral("«") + QString(bracket) +
                                       QStringLiteral("» в этом выражении ничего не закрывает.")};
            }
            return SyntaxFault{
                m_at, m_at + 1,
                QStringLiteral("Expected '") + expected + QStringLiteral("', found '") +
                    QString(bracket) + QStringLiteral("'."),
                QStringLiteral("Ожидалась «") + expected + QStringLiteral("», а стоит «") +
                    QString(bracket) + QStringLiteral("».")};
        }
        m_open.pop_back();
        ++m_at;
        valueRead();
        return std::nullopt;
    }

    std::optional<SyntaxFault> separator(QChar c)
    {
        // This catches `(a + , b)` and also `(a,, b)`, where the second comma arrives while the
        // first still waits for its argument.
        if (std::optional<SyntaxFault> fault = valueDueBefore(m_at))
            return fault;
        if (c == u',') {
            // A comma asks for the next argument or item: `(a, )` lacks it.
            m_valueDue = true;
            m_dueAfter = m_at;
        } else {
            // Unlike a comma, a semicolon asks for nothing after it, so `a; ` is accepted.
            startList();
        }
        ++m_at;
        return std::nullopt;
    }

    std::optional<SyntaxFault> readOperator(int length)
    {
        const QStringView op = QStringView(m_source).mid(m_at, length);
        const bool prefix = op == u"-" || op == u"!" || op == u"++" || op == u"--";
        const bool postfix = op == u"++" || op == u"--";
        // A postfix operator leaves the value as read. In `i++ + 1` the second operator then finds
        // its left side in place.
        if (!m_valueDue && !atStart() && postfix) {
            m_at += length;
            return std::nullopt;
        }
        if (m_valueDue || atStart()) {
            // A prefix operator may stand where a value is due, but it needs one itself. In `2 *
            // -` the blame therefore moves from the `*` to the `-`.
            if (prefix) {
                m_valueDue = true;
                m_dueAfter = m_at;
                m_at += length;
                return std::nullopt;
            }
            // `count +* 2` comes here with the `+` remembered. `* 2` has nothing before it and
            // gets the other message below.
            if (m_dueAfter) {
                const int after = *m_dueAfter;
                const QString previous = operatorText(after);
                return SyntaxFault{m_at, m_at + length,
                                   QStringLiteral("Expected a value after '") + previous +
                                       QStringLiteral("', found '") + op.toString() +
                                       QStringLiteral("'."),
                                   QStringLiteral("После «") + previous +
                                       QStringLiteral("» ожидается значение, а стоит «") +
                                       op.toString() + QStringLiteral("».")};
            }
            return SyntaxFault{m_at, m_at + length,
                               QStringLiteral("Expected a value before '") + op.toString() +
                                   QStringLiteral("'."),
                               QStringLiteral("Перед «") + op.toString() +
                                   QStringLiteral("» ожидается значение.")};
        }
        // A binary operator between two values. `?`, `:` and `=` take this path too, each simply
        // asking for a value on its right.
        m_valueDue = true;
        m_dueAfter = m_at;
        m_at += length;
        return std::nullopt;
    }

    // When a value is due (after an operator or a comma) and `at` brings none, the fault there.
    std::optional<SyntaxFault> valueDueBefore(int at) const
    {
        if (!m_valueDue || !m_dueAfter)
            return std::nullopt;
        const QString previous = operatorText(*m_dueAfter);
        const bool comma = m_source[*m_dueAfter] == u',';
        // One character is marked, or an empty range when `at` is the end of the source.
        const int end = at < m_source.size() ? at + 1 : at;
        return SyntaxFault{at, end,
                           (comma ? QStringLiteral("Expected an argument after ',', found ")
                                  : QStringLiteral("Expected a value after '") + previous +
                                        QStringLiteral("', found ")) +
                               shownToken(m_source, at) + u'.',
                           (comma ? QStringLiteral("После «,» ожидается аргумент, а стоит ")
                                  : QStringLiteral("После «") + previous +
                                        QStringLiteral("» ожидается значение, а стоит ")) +
                               shownTokenRu(m_source, at) + u'.'};
    }

    QString operatorText(int at) const
    {
        const int length = operatorLength(m_source, at, m_end);
        // A comma has operator length 0 but can also be the token that made a value due, hence the
        // fallback to one character.
        return m_source.mid(at, length > 0 ? length : 1);
    }

    // Nothing read yet in the innermost bracket (or the expression).
    bool atStart() const { return !m_valueDue && !m_valueSeen; }

    // After an opening bracket or a ";": nothing is due, and nothing has been read.
    void startList()
    {
        m_valueDue = false;
        m_dueAfter.reset();
        m_valueSeen = false;
    }

    void valueRead()
    {
        m_valueDue = false;
        m_dueAfter.reset();
        m_valueSeen = true;
    }

    const QString& m_source;
    const int m_end;
    int m_at;
    // Offsets are kept with the brackets so that one left open can be pointed at when the text
    // runs out.
    std::vector<Open> m_open;
    // Set and cleared together with m_dueAfter; valueDueBefore relies on both.
    bool m_valueDue = false;
    // Stays set while a later value is due, so atStart has to test both flags.
    bool m_valueSeen = false;
    // The operator or comma that made a value due.
    std::optional<int> m_dueAfter;
};

} // namespace

void ExpressionSyntaxValidator::validate(const SourceText& text,
                                         std::vector<Diagnostic>& diagnostics) const
{
    const QString& source = text.source;
    const int length = int(source.size());
    const auto report = [&](const SyntaxFault& fault) {
        diagnostics.push_back(Diagnostic{DiagnosticSeverity::error,
                                         text.map.rangeOf(fault.start, fault.end), fault.message,
                                         QStringLiteral("parse_error"), fault.messageRu});
    };
    int i = 0;
    while (i < length) {
        const QChar c = source[i];
        // Braces and quotes in a comment must not open anything.
        if (c == u'/' && i + 1 < length && source[i + 1] == u'/') {
            const int lineBreak = int(source.indexOf(u'\n', i));
            i = lineBreak < 0 ? length : lineBreak;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            // The `$` is found by looking back, since the scan stops at the quote and not at the
            // `$`.
            const bool isTemplate = i > 0 && source[i - 1] == u'$';
            const std::optional<int> end = isTemplate ? expression_scan::stringEnd(source, i)
                                                      : expression_scan::literalEnd(source, i);
            if (!end) {
                diagnostics.push_back(unclosedOpenerFinding(text.map, i, c));
                // Going on from the line's end keeps one stray quote from hiding faults further
                // down.
                i = lineEndOf(source, i);
                continue;
            }
            // Quoted text is stepped over whole, including braces in it.
            i = *end;
            continue;
        }
        if (c != u'{') {
            // These four characters are the ones the branches of this loop act on; a new branch
            // needs its character added here.
            i = int(nextOf<u'/', u'"', u'\'', u'{'>(source, i + 1));
            continue;
        }
        // skipPlaceholder gives the offset after the expression, so the character before it should
        // be the closing brace. The test below confirms that before the range is used.
        const int close = expression_scan::skipPlaceholder(source, i) - 1;
        if (close >= length || source[close] != u'}') {
            diagnostics.push_back(unclosedOpenerFinding(text.map, i, c));
            i = lineEndOf(source, i);
            continue;
        }
        if (std::optional<SyntaxFault> fault = ExpressionReader(source, i + 1, close).read())
            report(*fault);
        // Nested braces were part of the range just read and are not visited again, which keeps it
        // to one finding per expression.
        i = close + 1;
    }
}

} // namespace quorl
