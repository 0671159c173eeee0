/*
 * Finds arithmetic operators with a list or map operand by reading the raw characters around each
 * operator, without a parse tree. The pass first collects the variables declared with a bracket
 * literal, then walks each expression span, steps over quoted text and asks an operand reader for
 * the type on both sides of an operator. The reader answers unknown when the nearby text does not
 * settle the type. Minus, star, slash and percent are reported as soon as one side is a
 * collection; plus needs both sides known and neither of them text.
 */
#include "analyzer/operator_type_validator.h"

#include "analyzer/expression_scan.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;
using expression_scan::isNameChar;
using expression_scan::Span;

// The value unknown means only that the text does not settle the type. It silences a plus, but the
// other operators are still reported when the opposite side is a collection.
enum class OperandType { unknown, number, text, list, map };

bool isCollection(OperandType type)
{
    return type == OperandType::list || type == OperandType::map;
}

// Meant for collection types: whatever is not a map, unknown included, comes out as "list".
QString typeWord(OperandType type)
{
    return type == OperandType::map ? u"map"_s : u"list"_s;
}

// Functions whose result is always a list or a map.
OperandType callResult(const QString& name)
{
    // Names are compared whole and with case. A call of map(...) counts as a list; the map results
    // come from the second set, such as mapOf(...).
    static const QSet<QString> lists{
        u"listOf"_s, u"add"_s,         u"remove"_s,      u"toggle"_s,      u"keys"_s,
        u"values"_s, u"take"_s,        u"unique"_s,      u"range"_s,       u"split"_s,
        u"chars"_s,  u"words"_s,       u"filter"_s,      u"map"_s,         u"where"_s,
        u"sortBy"_s, u"removeWhere"_s, u"toggleWhere"_s, u"updateWhere"_s, u"accumulate"_s};
    static const QSet<QString> maps{u"mapOf"_s, u"put"_s, u"removeKey"_s, u"groupBy"_s};
    if (lists.contains(name))
        return OperandType::list;
    if (maps.contains(name))
        return OperandType::map;
    return OperandType::unknown;
}

// `[` at `open` starts a literal: a map when its first entry has a key (`[a: 1]`, `[:]`).
OperandType literalType(const QString& source, int open)
{
    // The first entry decides: a colon at once, or a bare or quoted key followed by a colon, makes
    // a map. So [] and [1, 2] are lists, and so is [1: 2], because a digit cannot start a bare key
    // here.
    static const QRegularExpression mapStart(
        u"^\\[\\s*(:|[A-Za-z_][A-Za-z0-9_]*\\s*:|'[^']*'\\s*:|\"[^\"]*\"\\s*:)"_s);
    // Only the 80 characters from the bracket on are examined, which bounds the work on a long
    // literal; a first key whose colon lies beyond them is read as a list.
    return mapStart.match(QStringView(source).mid(open, 80)).hasMatch() ? OperandType::map
                                                                        : OperandType::list;
}

// The variables the file declares with a list or map literal: `@items:[...]`.
QHash<QString, OperandType> declaredCollections(const QString& source)
{
    // The bracket must follow the colon directly, and the name must start with a lower-case letter
    // or an underscore.
    static const QRegularExpression declaration(u"@([a-z_][A-Za-z0-9_]*):\\["_s);
    QHash<QString, OperandType> types;
    if (!source.contains(u'['))
        return types;
    for (auto it = declaration.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The match ends just past the bracket, so one less is the bracket's own offset. When a
        // name is declared twice, the later declaration replaces the earlier one.
        types.insert(match.captured(1), literalType(source, int(match.capturedEnd()) - 1));
    }
    return types;
}

// The bracket matching the one at `at`, searching in `direction` within the span; -1 if none.
int matching(const QString& source, int at, int direction, Span span)
{
    // The character at the start position picks the pair, and the other kind of bracket is
    // ignored. The start itself raises the depth to 1, so for [a[0]] read forward from 0 the depth
    // goes 1, 2, 1, 0 and the result is 5. Going backward, the closing bracket plays the opening
    // part.
    const QChar open = source[at];
    const QChar close = open == u'[' ? u']' : open == u']' ? u'[' : open == u'(' ? u')' : u'(';
    int depth = 0;
    for (int i = at; i >= span.start && i < span.end; i += direction) {
        if (source[i] == open)
            ++depth;
        else if (source[i] == close && --depth == 0)
            return i;
    }
    return -1;
}

// Reads the operand on either side of a position within one span. It keeps references to the
// source and to the declared variables, so both must outlive it.
class OperandReader {
public:
    OperandReader(const QString& source, Span span, const QHash<QString, OperandType>& declared)
        : m_source(source)
        , m_span(span)
        , m_declared(declared)
    {}

    // The operand that ends just before `end` (spaces skipped).
    OperandType before(int end) const
    {
        int i = end - 1;
        while (i >= m_span.start && m_source[i].isSpace())
            --i;
        if (i < m_span.start)
            return OperandType::unknown;
        // The last character of the operand decides its kind: reading backward, a quote here is
        // the closing one of a text.
        const QChar c = m_source[i];
        if (c == u'\'' || c == u'"')
            return OperandType::text;
        if (c == u']') {
            // A closing square bracket ends either a literal or a subscript. The element read by
            // items[0] may have any type, so only a literal gets one.
            const int open = matching(m_source, i, -1, m_span);
            return open >= 0 && startsOperand(open) ? literalType(m_source, open)
                                                    : OperandType::unknown;
        }
        if (c == u')') {
            // The name before the parenthesis decides. For listOf(1, 2) it is listOf, hence a
            // list; for a plain group such as (a + b) the name is empty and the result unknown. A
            // parenthesis at the very start of the span has no room for a name.
            const int open = matching(m_source, i, -1, m_span);
            return open > m_span.start ? callResult(nameBefore(open)) : OperandType::unknown;
        }
        if (c.isDigit()) {
            // Steps back over digits and points, so 12.5 is a number. If a name character stands
            // before them, as in item2, the digits belong to a name and the operand stays unknown.
            int start = i;
            while (start > m_span.start &&
                   (m_source[start - 1].isDigit() || m_source[start - 1] == u'.'))
                --start;
            return start > m_span.start && isNameChar(m_source[start - 1]) ? OperandType::unknown
                                                                           : OperandType::number;
        }
        if (isNameChar(c)) {
            int start = i;
            while (start > m_span.start && isNameChar(m_source[start - 1]))
                --start;
            // After a point the name is a member, as in user.items, and must not be mistaken for a
            // declared variable with the same name.
            if (start > m_span.start &&
                (m_source[start - 1] == u'.' || m_source[start - 1] == u'$'))
                return OperandType::unknown;
            return m_declared.value(m_source.mid(start, i + 1 - start), OperandType::unknown);
        }
        return OperandType::unknown;
    }

    // The operand that starts at or after `start` (spaces skipped).
    OperandType after(int start) const
    {
        int i = start;
        while (i < m_span.end && m_source[i].isSpace())
            ++i;
        if (i >= m_span.end)
            return OperandType::unknown;
        const QChar c = m_source[i];
        if (c == u'\'' || c == u'"')
            return OperandType::text;
        if (c == u'[') {
            // The literal counts only when nothing is read from it: [1, 2][0] is an element, not a
            // list.
            const int close = matching(m_source, i, 1, m_span);
            return close >= 0 && !continues(close + 1) ? literalType(m_source, i)
                                                       : OperandType::unknown;
        }
        // Tested before the name characters, so an operand starting with a digit is not looked up
        // as a variable.
        if (c.isDigit())
            return OperandType::number;
        if (!isNameChar(c))
            return OperandType::unknown;
        int end = i;
        while (end < m_span.end && isNameChar(m_source[end]))
            ++end;
        const QString name = m_source.mid(i, end - i);
        // Spaces may stand between a function's name and its parenthesis, so they are skipped
        // before deciding between a call and a variable.
        int next = end;
        while (next < m_span.end && m_source[next].isSpace())
            ++next;
        if (next < m_span.end && m_source[next] == u'(') {
            const int close = matching(m_source, next, 1, m_span);
            return close >= 0 && !continues(close + 1) ? callResult(name) : OperandType::unknown;
        }
        return continues(end) ? OperandType::unknown : m_declared.value(name, OperandType::unknown);
    }

private:
    // Whether a subscript or member read follows, which makes the operand something else.
    bool continues(int at) const
    {
        // Looks at exactly one character, without skipping spaces; the end of the span means that
        // nothing follows.
        return at < m_span.end && (m_source[at] == u'[' || m_source[at] == u'.');
    }

    // Whether the `[` at `open` starts an operand (a literal), not a subscript of what precedes.
    bool startsOperand(int open) const
    {
        // After a name, a closing square bracket or a closing parenthesis, the bracket is a
        // subscript. After anything else, such as an operator or a comma, or at the span's start,
        // it opens a literal.
        int i = open - 1;
        while (i >= m_span.start && m_source[i].isSpace())
            --i;
        return i < m_span.start ||
               !(isNameChar(m_source[i]) || m_source[i] == u']' || m_source[i] == u')');
    }

    // Returns an empty string when no name precedes the parenthesis; callResult then gives
    // unknown.
    QString nameBefore(int open) const
    {
        int end = open;
        while (end > m_span.start && m_source[end - 1].isSpace())
            --end;
        int start = end;
        while (start > m_span.start && isNameChar(m_source[start - 1]))
            --start;
        return m_source.mid(start, end - start);
    }

    const QString& m_source;
    Span m_span;
    const QHash<QString, OperandType>& m_declared;
};

// The range covers the operator character alone. The collection's word appears in the English
// text, while the Russian text is the same for lists and maps.
Diagnostic mismatch(const SourceMap& map, int at, QChar op, OperandType collection)
{
    const QString word = typeWord(collection);
    return Diagnostic{DiagnosticSeverity::warning, map.rangeOf(at, at + 1),
                      u"'"_s + op + u"' on a "_s + word + u" gives a number: the "_s + word +
                          u" is read as 0 and is lost. Use the collection functions instead, "
                          u"such as add(list, item) or put(map, key, value)."_s,
                      u"type_mismatch"_s,
                      u"«"_s + op +
                          u"» со списком или словарём даёт число: коллекция читается "
                          u"как 0 и теряется. Используйте функции коллекций, например "
                          u"add(list, item) или put(map, key, value)."_s};
}

} // namespace

void OperatorTypeValidator::validate(const SourceText& text,
                                     std::vector<Diagnostic>& diagnostics) const
{
    const QString& source = text.source;
    if (!source.contains(u'['))
        return;
    // Collected once from the whole source, so a declaration counts for expressions written before
    // it too.
    const QHash<QString, OperandType> declared = declaredCollections(source);
    for (const Span& span : expression_scan::expressionSpans(source)) {
        const OperandReader operands(source, span, declared);
        for (int i = span.start; i < span.end; ++i) {
            const QChar c = source[i];
            if (c == u'\'' || c == u'"') {
                // Leaves the index on the last character of the text, so that the loop's increment
                // lands just past it. The minimum keeps an overlong text from carrying the scan
                // out of the span.
                i = std::min(expression_scan::skipString(source, i), span.end) - 1;
                continue;
            }
            if (c != u'+' && c != u'-' && c != u'*' && c != u'/' && c != u'%')
                continue;
            // Not ++, --, +=, nor a sign.
            const QChar next = i + 1 < span.end ? source[i + 1] : QChar();
            // At the span's edges a null character stands in for the neighbour; it equals no
            // operator. Checking both neighbours drops both characters of a doubled operator.
            const QChar previous = i > span.start ? source[i - 1] : QChar();
            if (next == c || previous == c || next == u'=')
                continue;
            const OperandType left = operands.before(i);
            const OperandType right = operands.after(i + 1);
            if (left == OperandType::unknown && (c == u'-' || c == u'+') && !isCollection(right))
                continue;
            // One collection is enough from here on for operators other than plus: with items
            // declared as a list, items * count is reported even though the type of count is
            // unknown.
            const bool leftCollection = isCollection(left);
            const bool rightCollection = isCollection(right);
            if (!leftCollection && !rightCollection)
                continue;
            // Texts join with "+"; report "+" only when neither side can be a text.
            if (c == u'+' && (left == OperandType::unknown || right == OperandType::unknown ||
                              left == OperandType::text || right == OperandType::text))
                continue;
            // When both sides are collections, the left one is named: [1] - [a: 2] speaks of a
            // list.
            diagnostics.push_back(mismatch(text.map, i, c, leftCollection ? left : right));
        }
    }
}

} // namespace quorl
