/*
 * Recursive descent over a JSON text that builds a tree of nodes with their spans and decoded
 * strings, or stops at the first error. value() picks a rule from the next character, and object()
 * and array() call it again for their contents. The rules share one cursor, m_pos, and each leaves
 * it just past what it has read. A failing rule records the error and returns null, which passes
 * up through the callers until read() puts the error into the result.
 */
#include "analyzer/json_outline.h"

namespace quorl {

namespace {

using namespace Qt::StringLiterals;

// Single use: cursor and error are not reset, so each text needs a new reader. It holds a view, so
// the text must outlive read(); the nodes own their decoded strings.
class OutlineReader {
public:
    OutlineReader(QStringView text, int maxDepth)
        : m_text(text)
        , m_maxDepth(maxDepth)
    {}

    JsonOutline read()
    {
        JsonOutline outline;
        // A leading byte order mark is skipped but still counted, so offsets stay valid for the
        // caller's text: after a mark, the root of {} starts at 1.
        if (m_pos < m_text.size() && m_text[m_pos] == u'\uFEFF')
            ++m_pos;
        skipSpace();
        std::unique_ptr<JsonOutlineNode> root = value(0);
        if (root) {
            skipSpace();
            if (m_pos < m_text.size())
                fail(u"unexpected text after the JSON value"_s);
        }
        // Tests m_error and not root, because text after a complete value leaves a root that has
        // to be dropped: for {} x the error stands at offset 3.
        if (m_error) {
            outline.error = std::move(m_error);
            return outline;
        }
        outline.root = std::move(root);
        return outline;
    }

private:
    std::unique_ptr<JsonOutlineNode> value(int depth)
    {
        // The root has depth 0 and scalars count too, so with a maximum of 1 the text [[]] passes,
        // while [[1]] fails at the 1, whose depth is 2. This bounds the recursion.
        if (depth > m_maxDepth)
            return fail(u"values nest deeper than %1 levels"_s.arg(m_maxDepth));
        if (m_pos >= m_text.size())
            return fail(u"the JSON text ends where a value was expected"_s);
        const QChar c = m_text[m_pos];
        if (c == u'{')
            return object(depth);
        if (c == u'[')
            return array(depth);
        if (c == u'"')
            return string();
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return number();
        // The node keeps its default kind, literal, and only the span tells the three words apart.
        // What follows the word needs no check here: in truex the x is left for the caller, which
        // rejects it.
        for (QStringView word : {u"true"_s, u"false"_s, u"null"_s}) {
            if (m_text.mid(m_pos).startsWith(word)) {
                auto node = std::make_unique<JsonOutlineNode>();
                node->start = int(m_pos);
                m_pos += word.size();
                node->end = int(m_pos);
                return node;
            }
        }
        return fail(u"unexpected character '%1' where a value was expected"_s.arg(c));
    }

    std::unique_ptr<JsonOutlineNode> object(int depth)
    {
        auto node = std::make_unique<JsonOutlineNode>();
        node->kind = JsonOutlineNode::Kind::object;
        node->start = int(m_pos++);
        skipSpace();
        if (peek(u'}')) {
            node->end = int(++m_pos);
            return node;
        }
        while (true) {
            skipSpace();
            if (!peek(u'"'))
                return fail(u"an object key must be a text in double quotes"_s);
            std::unique_ptr<JsonOutlineNode> key = string();
            if (!key)
                return nullptr;
            skipSpace();
            if (!peek(u':'))
                return fail(u"':' expected after the key \"%1\""_s.arg(key->text));
            ++m_pos;
            skipSpace();
            std::unique_ptr<JsonOutlineNode> item = value(depth + 1);
            if (!item)
                return nullptr;
            // Of the key's node only the decoded text and the span, quotes included, are kept. A
            // repeated key adds another member.
            node->members.push_back({key->text, key->start, key->end, std::move(item)});
            skipSpace();
            if (peek(u',')) {
                ++m_pos;
                continue;
            }
            if (peek(u'}')) {
                node->end = int(++m_pos);
                return node;
            }
            return fail(u"',' or '}' expected in the object"_s);
        }
    }

    std::unique_ptr<JsonOutlineNode> array(int depth)
    {
        auto node = std::make_unique<JsonOutlineNode>();
        node->kind = JsonOutlineNode::Kind::array;
        node->start = int(m_pos++);
        skipSpace();
        if (peek(u']')) {
            node->end = int(++m_pos);
            return node;
        }
        while (true) {
            skipSpace();
            std::unique_ptr<JsonOutlineNode> item = value(depth + 1);
            if (!item)
                return nullptr;
            node->items.push_back(std::move(item));
            skipSpace();
            // Going round again calls value(), which has no case for a closing bracket, so [1,]
            // fails at offset 3.
            if (peek(u',')) {
                ++m_pos;
                continue;
            }
            if (peek(u']')) {
                node->end = int(++m_pos);
                return node;
            }
            return fail(u"',' or ']' expected in the list"_s);
        }
    }

    // Expects the cursor on the opening quote. The span covers the raw text with both quotes,
    // while the node's text is decoded, so their lengths differ: "a\n" spans 5 units and decodes
    // to 2.
    std::unique_ptr<JsonOutlineNode> string()
    {
        auto node = std::make_unique<JsonOutlineNode>();
        node->kind = JsonOutlineNode::Kind::string;
        node->start = int(m_pos++);
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'"') {
                node->end = int(++m_pos);
                return node;
            }
            if (c.unicode() < 0x20)
                return fail(u"a control character inside a text; write it as an escape"_s);
            if (c != u'\\') {
                node->text += c;
                ++m_pos;
                continue;
            }
            // A backslash as the last character leaves the loop here, before the read below could
            // pass the end, and is reported as an unclosed text.
            if (++m_pos >= m_text.size())
                break;
            const QChar escaped = m_text[m_pos++];
            switch (escaped.unicode()) {
            case u'"':
                node->text += u'"';
                break;
            case u'\\':
                node->text += u'\\';
                break;
            case u'/':
                node->text += u'/';
                break;
            case u'b':
                node->text += u'\b';
                break;
            case u'f':
                node->text += u'\f';
                break;
            case u'n':
                node->text += u'\n';
                break;
            case u'r':
                node->text += u'\r';
                break;
            case u't':
                node->text += u'\t';
                break;
            case u'u': {
                bool ok = false;
                const ushort unit = m_text.mid(m_pos, 4).toUShort(&ok, 16);
                if (!ok || m_pos + 4 > m_text.size())
                    return fail(u"\\u must be followed by four hexadecimal digits"_s);
                // Each escape adds one UTF-16 unit, so a character outside the basic plane arrives
                // as two escapes whose surrogates join up in the text.
                node->text += QChar(unit);
                m_pos += 4;
                break;
            }
            default:
                --m_pos;
                return fail(u"unknown escape '\\%1' in a text"_s.arg(escaped));
            }
        }
        return fail(u"a text is not closed with '\"'"_s);
    }

    std::unique_ptr<JsonOutlineNode> number()
    {
        auto node = std::make_unique<JsonOutlineNode>();
        node->kind = JsonOutlineNode::Kind::number;
        node->start = int(m_pos);
        if (peek(u'-'))
            ++m_pos;
        // A leading zero stands alone: 01 ends after the 0, and the caller then fails on the 1.
        if (peek(u'0')) {
            ++m_pos;
        } else if (!digits()) {
            return fail(u"a number needs digits"_s);
        }
        if (peek(u'.')) {
            ++m_pos;
            if (!digits())
                return fail(u"digits expected after the decimal point"_s);
        }
        if (peek(u'e') || peek(u'E')) {
            ++m_pos;
            if (peek(u'+') || peek(u'-'))
                ++m_pos;
            if (!digits())
                return fail(u"digits expected in the exponent"_s);
        }
        node->end = int(m_pos);
        return node;
    }

    bool digits()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9')
            ++m_pos;
        return m_pos > start;
    }

    bool peek(char16_t c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_pos;
        }
    }

    std::unique_ptr<JsonOutlineNode> fail(const QString& message)
    {
        if (!m_error)
            m_error = JsonOutlineError{int(std::min(m_pos, m_text.size())), message};
        return nullptr;
    }

    QStringView m_text;
    int m_maxDepth;
    qsizetype m_pos = 0;
    std::optional<JsonOutlineError> m_error;
};

} // namespace

const JsonOutlineNode::Member* JsonOutlineNode::member(QStringView key) const
{
    // The result points into members, so it is valid only while the node lives and that vector is
    // unchanged.
    for (const Member& candidate : members) {
        if (candidate.key == key)
            return &candidate;
    }
    return nullptr;
}

JsonOutline readJsonOutline(QStringView text, int maxDepth)
{
    return OutlineReader(text, maxDepth).read();
}

} // namespace quorl
