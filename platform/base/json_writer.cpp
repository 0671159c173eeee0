#include "base/json.h"

#include "base/number_text.h"
#include "base/value_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace quorl {

namespace {

tl::unexpected<Error> unwritableError(QString message)
{
    return fail(QStringLiteral("json.unwritable"), std::move(message));
}

// Whether a code unit goes into a JSON string as it is.
bool isPlain(char16_t c)
{
    return c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c);
}

char16_t hexDigit(unsigned value)
{
    return char16_t(value < 10 ? u'0' + value : u'a' + (value - 10));
}

// Writes one value as JSON text. Lists and maps are written recursively; the depth is bounded by
// kJsonMaxDepth, and the collections being written are remembered so that one that contains
// itself is reported instead of followed.
//
// The text grows in a std::u16string, whose appends are inline: QString's own appends cost more
// than the writing itself. The callers convert the result once, to QString or to UTF-8.
class JsonWriter {
public:
    explicit JsonWriter(JsonStyle style)
        : m_pretty(style == JsonStyle::Pretty)
    {}

    Result<std::u16string> write(const Value& value)
    {
        TRY(writeValue(value));
        return std::move(m_out);
    }

private:
    Result<void> writeValue(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            m_out += u"null";
            return {};
        case Value::Type::Bool:
            m_out += value.toBool() ? u"true" : u"false";
            return {};
        case Value::Type::Int:
            writeInt(value.toInt());
            return {};
        case Value::Type::Double:
            return writeDouble(value.toDouble());
        case Value::Type::String:
            writeText(value.toString());
            return {};
        case Value::Type::List:
            return writeList(*value.toList());
        case Value::Type::Map:
            return writeMap(*value.toMap());
        case Value::Type::Duration:
        case Value::Type::Host:
            break;
        }
        return unwritableError(
            QStringLiteral("a value of type %1 has no JSON form").arg(typeDisplayName(value)));
    }

    void writeInt(std::int64_t value)
    {
        char digits[24];
        const char* const begin = digits;
        const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_out.append(begin, end);
    }

    Result<void> writeDouble(double value)
    {
        if (!std::isfinite(value))
            return unwritableError(formatShortestDouble(value) +
                                   QStringLiteral(" is not a JSON number"));
        // The shortest form writes negative zero as "0"; JSON can say what it is.
        if (value == 0 && std::signbit(value))
            m_out += u"-0.0";
        else
            append(doubleToText(value));
        return {};
    }

    void append(QStringView text) { m_out.append(text.utf16(), std::size_t(text.size())); }

    // Copies runs of characters that need no escape in one piece.
    void writeText(QStringView text)
    {
        m_out += u'"';
        const char16_t* chars = text.utf16();
        const qsizetype size = text.size();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = chars[i];
            if (isPlain(c))
                continue;
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
                ++i;
                continue;
            }
            append(text.sliced(runStart, i - runStart));
            writeEscape(c);
            runStart = i + 1;
        }
        append(text.sliced(runStart));
        m_out += u'"';
    }

    void writeEscape(char16_t c)
    {
        switch (c) {
        case u'"':
            m_out += u"\\\"";
            return;
        case u'\\':
            m_out += u"\\\\";
            return;
        case u'\b':
            m_out += u"\\b";
            return;
        case u'\f':
            m_out += u"\\f";
            return;
        case u'\n':
            m_out += u"\\n";
            return;
        case u'\r':
            m_out += u"\\r";
            return;
        case u'\t':
            m_out += u"\\t";
            return;
        default:
            break;
        }
        const char16_t escape[] = {u'\\',
                                   u'u',
                                   hexDigit((c >> 12) & 0xF),
                                   hexDigit((c >> 8) & 0xF),
                                   hexDigit((c >> 4) & 0xF),
                                   hexDigit(c & 0xF)};
        m_out.append(escape, std::size(escape));
    }

    Result<void> writeList(const ValueList& list)
    {
        TRY(enter(&list, QStringLiteral("a list contains itself")));
        m_out += u'[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                m_out += u',';
            newLine(m_open.size());
            TRY(writeValue(list[i]));
        }
        if (!list.empty())
            newLine(m_open.size() - 1);
        m_out += u']';
        m_open.pop_back();
        return {};
    }

    Result<void> writeMap(const ValueMap& map)
    {
        TRY(enter(&map, QStringLiteral("a map contains itself")));
        m_out += u'{';
        bool first = true;
        for (const auto& [key, value] : map) {
            if (!key.isString())
                return unwritableError(
                    QStringLiteral("a map key must be text, got %1").arg(typeDisplayName(key)));
            if (!first)
                m_out += u',';
            first = false;
            newLine(m_open.size());
            writeText(key.toString());
            m_out += m_pretty ? u": " : u":";
            TRY(writeValue(value));
        }
        if (!map.empty())
            newLine(m_open.size() - 1);
        m_out += u'}';
        m_open.pop_back();
        return {};
    }

    Result<void> enter(const void* collection, const QString& cycleMessage)
    {
        if (std::find(m_open.begin(), m_open.end(), collection) != m_open.end())
            return unwritableError(cycleMessage);
        if (m_open.size() == std::size_t(kJsonMaxDepth))
            return fail(QStringLiteral("json.depth"),
                        QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
        m_open.push_back(collection);
        return {};
    }

    // In the pretty style, starts a new line indented two spaces per open collection.
    void newLine(std::size_t depth)
    {
        if (!m_pretty)
            return;
        m_out += u'\n';
        m_out.append(2 * depth, u' ');
    }

    const bool m_pretty;
    std::u16string m_out;
    // The collections being written, outermost first.
    std::vector<const void*> m_open;
};

} // namespace

Result<QString> encodeJson(const Value& value, JsonStyle style)
{
    TRY_ASSIGN(text, JsonWriter(style).write(value));
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

Result<QByteArray> encodeJsonUtf8(const Value& value, JsonStyle style)
{
    TRY_ASSIGN(text, JsonWriter(style).write(value));
    // Lone surrogates are escaped, so the text converts to UTF-8 without loss.
    return QStringView(text).toUtf8();
}

} // namespace quorl
