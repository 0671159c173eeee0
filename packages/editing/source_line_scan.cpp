#include "editing/source_line_scan.h"

#include "element_parser/markup/tokenizer.h"

#include <optional>

namespace quorl {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Whether a plain token leaves a quoted literal open, read as the tokenizer reads one: a quote
// anywhere in a word opens a literal that only the same quote closes, a backslash inside it
// escapes the next character, and a literal left open runs on over the following lines ("Te"xt").
// The first character of a line is read before the tokenizer looks for quotes: there a quote
// opens nothing ("'a' b" at a line's start leaves the second quote open).
bool leavesLiteralOpen(QStringView token, bool startsLine)
{
    QChar quote;
    for (qsizetype i = startsLine ? 1 : 0; i < token.size(); ++i) {
        const QChar c = token[i];
        if (quote.isNull()) {
            if (isQuote(c))
                quote = c;
        } else if (c == u'\\') {
            ++i;
        } else if (c == quote) {
            quote = QChar();
        }
    }
    return !quote.isNull();
}

// Walks the tokens of one logical line and groups them into items. A group is a value that spans
// several tokens (a brace expression, an interpolated string, a collection literal, an argument
// list in parentheses); it ends when the tokenizer is back at the plain level of the line.
class LineScanner {
public:
    LineScanner(const QString& text, qsizetype start, qsizetype end, SourceLineRole role)
        : m_iterator(text.mid(start, end - start))
        , m_base(start)
        , m_role(role)
    {
        m_line.role = role;
        m_line.start = start;
        m_line.end = end;
        m_line.contentEnd = start;
    }

    ScannedLine scan()
    {
        Result<std::int64_t> depth = m_iterator.readNewLineDepth();
        if (!depth || m_iterator.inputEnded())
            return std::move(m_line);
        m_line.opensWithColon = m_iterator.lineStartChar() == u':';
        m_contentStart = qsizetype(m_iterator.position());
        bool first = true;
        while (!m_iterator.lineEnded()) {
            QStringView token = m_iterator.readNextToken();
            qsizetype tokenStart = token.isNull() ? -1 : qsizetype(m_iterator.tokenStart());
            if (first) {
                first = false;
                takeFirstToken(token, tokenStart);
            } else {
                takeToken(token, tokenStart);
            }
        }
        finish();
        return std::move(m_line);
    }

private:
    // Whether the parser still takes the header's first token as the element's name when what
    // follows it is glued on: a brace expression or an interpolated string makes a plain element
    // a "Name{Template}" list, but leaves a block ("#"), a macro definition ("@") or an import
    // without a name; an argument list in parentheses leaves any element without one.
    bool namesElementWhenGlued(QStringView token) const
    {
        if (m_iterator.inParentheses())
            return false;
        const std::int32_t first = m_iterator.lineStartChar();
        return first != u'#' && first != u'@' && token != u"import";
    }

    // Whether a token begins at the line's first content character.
    bool startsLine(qsizetype tokenStart) const { return tokenStart == m_contentStart; }

    bool nested() const
    {
        return m_iterator.inExpression() || m_iterator.inString() || m_iterator.inParentheses() ||
               m_iterator.bracketDepth() > 0;
    }

    void takeFirstToken(QStringView token, qsizetype tokenStart)
    {
        if (m_role == SourceLineRole::Header && !token.isNull()) {
            m_line.items.push_back({LineItemKind::Head, QString(), m_base + tokenStart,
                                    m_base + tokenStart, m_base + tokenStart + token.size(),
                                    !leavesLiteralOpen(token, startsLine(tokenStart))});
            if (nested())
                m_line.headIsName = namesElementWhenGlued(token);
            // "Name{Template}", "Name$'Template'": the template right after the name belongs to
            // the head.
            if (m_iterator.inExpression() || m_iterator.inString())
                openGroup(m_iterator.position(), GroupOwner::Head);
            else if (nested())
                openGroup(m_iterator.position(), GroupOwner::Value);
            return;
        }
        if (m_role == SourceLineRole::Continuation && m_line.opensWithColon && !token.isNull() &&
            token.startsWith(u':')) {
            // The line's ":" is not part of its first key or value.
            token = token.mid(1);
            tokenStart += 1;
            if (token.isEmpty())
                token = QStringView();
        }
        takeToken(token, tokenStart);
    }

    void takeToken(QStringView token, qsizetype tokenStart)
    {
        if (m_group) {
            if (!nested())
                closeGroup(m_iterator.position() + 1, true);
            return;
        }
        if (nested()) {
            // The group starts with the token that opened it ("$" of a string, "[" of a
            // collection, a word glued to its brace) or else at the opening character.
            openGroup(token.isNull() ? m_iterator.position() : tokenStart, GroupOwner::Value);
            return;
        }
        if (token.isNull()) {
            // A stray ":" ("a::") means nothing to the parser, but text appended before it would
            // be glued to it and read as a key.
            if (m_iterator.terminator() == u':')
                m_strayColonEnd = m_base + qsizetype(m_iterator.position()) + 1;
            return;
        }
        if (m_iterator.terminator() == u':') {
            flushKeyWithoutValue();
            m_pendingKey = PendingKey{token.toString(), m_base + tokenStart,
                                      m_base + qsizetype(m_iterator.position()) + 1};
            return;
        }
        const bool closed = startsLine(tokenStart)
                                ? !leavesLiteralOpen(token, true)
                                : (!isQuote(token.front()) || isClosedQuotedLiteral(token)) &&
                                      !leavesLiteralOpen(token, false);
        addValue(m_base + tokenStart, m_base + tokenStart + token.size(), closed,
                 token == u"child");
    }

    enum class GroupOwner { Head, Value };

    void openGroup(qsizetype localStart, GroupOwner owner)
    {
        m_group = Group{m_base + localStart, owner};
    }

    void closeGroup(qsizetype localEnd, bool closed)
    {
        const Group group = *m_group;
        m_group.reset();
        const qsizetype end = m_base + localEnd;
        if (group.owner == GroupOwner::Head) {
            m_line.items.front().end = end;
            m_line.items.front().closed = closed;
            return;
        }
        addValue(group.start, end, closed, false);
    }

    void addValue(qsizetype start, qsizetype end, bool closed, bool isChildMarker)
    {
        if (m_pendingKey) {
            LineItem item{
                LineItemKind::Named, m_pendingKey->name, m_pendingKey->start, start, end, closed};
            m_pendingKey.reset();
            m_line.items.push_back(std::move(item));
            return;
        }
        const LineItemKind kind =
            isChildMarker ? LineItemKind::ChildMarker : LineItemKind::Positional;
        m_line.items.push_back({kind, QString(), start, start, end, closed});
    }

    void flushKeyWithoutValue()
    {
        if (!m_pendingKey)
            return;
        m_line.items.push_back({LineItemKind::Named, m_pendingKey->name, m_pendingKey->start,
                                m_pendingKey->afterColon, m_pendingKey->afterColon, true});
        m_pendingKey.reset();
    }

    void finish()
    {
        if (m_group)
            closeGroup(m_iterator.text().size(), false);
        flushKeyWithoutValue();
        mergeCallbackValues();
        if (m_line.opensWithColon && !m_line.items.empty())
            m_line.items.front().start = m_line.start;
        for (const LineItem& item : m_line.items)
            m_line.contentEnd = std::max(m_line.contentEnd, item.end);
        if (!m_line.items.empty())
            m_line.contentEnd = std::max(m_line.contentEnd, m_strayColonEnd);
    }

    // "(item, index) {body}" is one value: the argument names and the expression they belong to.
    void mergeCallbackValues()
    {
        std::vector<LineItem>& items = m_line.items;
        const QString& local = m_iterator.text();
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            LineItem& arguments = items[i];
            const LineItem& body = items[i + 1];
            if (arguments.kind == LineItemKind::Head || body.kind != LineItemKind::Positional)
                continue;
            const QStringView argumentText = QStringView(local).mid(
                arguments.valueStart - m_base, arguments.end - arguments.valueStart);
            const QStringView bodyText =
                QStringView(local).mid(body.valueStart - m_base, body.end - body.valueStart);
            const QStringView between =
                QStringView(local).mid(arguments.end - m_base, body.start - arguments.end);
            if (!argumentText.startsWith(u'(') || !argumentText.endsWith(u')') ||
                !bodyText.startsWith(u'{') || !between.trimmed().isEmpty())
                continue;
            arguments.end = body.end;
            arguments.closed = body.closed;
            items.erase(items.begin() + std::ptrdiff_t(i) + 1);
        }
    }

    struct PendingKey {
        QString name;
        qsizetype start;
        qsizetype afterColon;
    };
    struct Group {
        qsizetype start;
        GroupOwner owner;
    };

    QuorlContentIterator m_iterator;
    qsizetype m_base;
    qsizetype m_contentStart = -1;
    qsizetype m_strayColonEnd = 0;
    SourceLineRole m_role;
    ScannedLine m_line;
    std::optional<PendingKey> m_pendingKey;
    std::optional<Group> m_group;
};

} // namespace

ScannedLine scanSourceLine(const QString& text, qsizetype start, qsizetype end, SourceLineRole role)
{
    return LineScanner(text, start, end, role).scan();
}

bool isClosedQuotedLiteral(QStringView text)
{
    if (text.size() < 2 || !isQuote(text.front()))
        return false;
    const QChar quote = text.front();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (text[i] == quote)
            return i == text.size() - 1;
    }
    return false;
}

bool isWholeValue(const QString& value)
{
    if (value.isEmpty() || value.contains(u'\n') || value.contains(u'\r'))
        return false;
    // A literal that closes before its end ("a"b) is one token to the tokenizer but not the value
    // that was meant.
    if (isQuote(value.front()) && !isClosedQuotedLiteral(value))
        return false;
    // Write the value as the parser would meet it, followed by a second parameter: anything that
    // does not close (a quote, a brace, a comment) swallows that parameter, and anything that
    // splits (a blank, a comma, a colon) makes more than two items.
    static const QString kKey = QStringLiteral("k:");
    const QString probe = kKey + value + QStringLiteral(" z:0");
    const ScannedLine line = scanSourceLine(probe, 0, probe.size(), SourceLineRole::Continuation);
    if (line.items.size() != 2)
        return false;
    const LineItem& item = line.items.front();
    const LineItem& next = line.items.back();
    if (item.kind != LineItemKind::Named || item.name != u"k" || !item.closed ||
        item.valueStart != kKey.size() || item.end != kKey.size() + value.size())
        return false;
    if (next.kind != LineItemKind::Named || next.name != u"z")
        return false;
    // A tab is stored inside a bare word; it must be quoted like a blank.
    const QChar first = value.front();
    const bool dollarString = first == u'$' && value.size() > 1 && isQuote(value[1]);
    const bool grouped =
        isQuote(first) || dollarString || first == u'{' || first == u'[' || first == u'(';
    return grouped || !value.contains(u'\t');
}

} // namespace quorl
