#include "base/json_reporting_reader.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <limits>
#include <string_view>
#include <vector>

namespace quorl {

namespace {

using Json = nlohmann::ordered_json;

// A text of the document. QString::fromUtf8 would drop a U+FEFF at the start of the text, taking
// it for a byte-order mark; inside a document it is a character like any other.
QString toQString(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// Where in the text an error lies, as a person counts: lines from 1, separated by "\n", and
// columns from 1 in UTF-16 code units.
struct TextPosition {
    qsizetype line = 1;
    qsizetype column = 1;
};

bool isUtf8ContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A character of four UTF-8 bytes is two UTF-16 code units.
bool startsFourByteCharacter(char byte)
{
    return static_cast<unsigned char>(byte) >= 0xF0;
}

TextPosition positionOf(std::string_view utf8, std::size_t offset)
{
    TextPosition position;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
        const char byte = utf8[i];
        if (byte == '\n') {
            ++position.line;
            position.column = 1;
        } else if (!isUtf8ContinuationByte(byte)) {
            position.column += startsFourByteCharacter(byte) ? 2 : 1;
        }
    }
    return position;
}

// Turns the parser's report into a short sentence: what was wrong, where, and what was expected.
// The parser words its reports as "[json.exception...] parse error at line 1, column 4: syntax
// error while parsing value - unexpected ']'; expected '[', '{', or a literal". Its own position
// counts bytes, so ours replaces it; the token it last read is left out, as the position already
// points at it and it may be long.
QString describeSyntaxError(const nlohmann::detail::exception& error, TextPosition position)
{
    // The only error that is not a syntax error: a number literal too large for a double.
    constexpr int kNumberOverflowId = 406;
    std::string_view detail = error.what();
    if (error.id == kNumberOverflowId) {
        detail = "number out of range";
    } else if (const std::size_t dash = detail.find(" - "); dash != std::string_view::npos) {
        detail.remove_prefix(dash + 3);
    }
    detail = detail.substr(0, detail.find("; last read:"));

    std::string_view expected;
    if (const std::size_t semicolon = detail.find("; "); semicolon != std::string_view::npos) {
        expected = detail.substr(semicolon);
        detail = detail.substr(0, semicolon);
    }
    return QString::fromUtf8(detail.data(), qsizetype(detail.size())) +
           QStringLiteral(" at line %1, column %2").arg(position.line).arg(position.column) +
           QString::fromUtf8(expected.data(), qsizetype(expected.size()));
}

// Receives the parser's events and builds the Value they describe. Containers are added to their
// parent when they close, so that a repeated key that held a collection is replaced in place.
class EventValueBuilder {
public:
    // `input` is the text after any byte-order mark, which the parser skips and counts as read.
    EventValueBuilder(std::string_view input, std::size_t byteOrderMarkSize)
        : m_input(input)
        , m_byteOrderMarkSize(byteOrderMarkSize)
    {}

    // ---- nlohmann's SAX interface ----

    bool null() { return add(Value()); }
    bool boolean(bool value) { return add(Value(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Value(std::int64_t(value))); }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        // Non-negative literals arrive here; those above the int64 range become doubles.
        if (value > Json::number_unsigned_t(std::numeric_limits<std::int64_t>::max()))
            return add(Value(double(value)));
        return add(Value(std::int64_t(value)));
    }
    bool number_float(Json::number_float_t value, const Json::string_t& /*literal*/)
    {
        return add(Value(double(value)));
    }
    bool string(Json::string_t& value) { return add(Value(toQString(value))); }
    // JSON text has no binary values; only the binary formats produce this event.
    bool binary(Json::binary_t& /*value*/) { return false; }

    bool start_object(std::size_t /*size*/) { return open(Value::map()); }
    bool key(Json::string_t& key)
    {
        m_open.back().key = toQString(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(Value::list()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t charactersRead, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& error)
    {
        // The parser counts the offending character as read, or one past the end at the end.
        const std::size_t read =
            charactersRead > m_byteOrderMarkSize ? charactersRead - m_byteOrderMarkSize : 0;
        const std::size_t offset = read > 0 ? read - 1 : 0;
        m_error = Error(QStringLiteral("json.syntax"),
                        describeSyntaxError(error, positionOf(m_input, offset)));
        return false;
    }

    // ---- Results ----

    Value takeValue() { return std::move(m_root); }
    // The error that stopped the parser; empty when it did not stop.
    const std::optional<Error>& error() const { return m_error; }

private:
    struct OpenContainer {
        Value container;
        // The key of the next member, inside a map.
        QString key;
    };

    bool open(Value container)
    {
        if (m_open.size() == std::size_t(kJsonMaxDepth)) {
            m_error = Error(QStringLiteral("json.depth"),
                            QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
            return false;
        }
        m_open.push_back({std::move(container), QString()});
        return true;
    }

    bool close()
    {
        Value finished = std::move(m_open.back().container);
        m_open.pop_back();
        return add(std::move(finished));
    }

    bool add(Value value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return true;
        }
        OpenContainer& parent = m_open.back();
        if (parent.container.isList())
            parent.container.toList()->push_back(std::move(value));
        else
            parent.container.toMap()->insert(Value(std::move(parent.key)), std::move(value));
        return true;
    }

    std::string_view m_input;
    std::size_t m_byteOrderMarkSize;
    std::vector<OpenContainer> m_open;
    Value m_root;
    std::optional<Error> m_error;
};

} // namespace

Result<Value> decodeJsonReporting(std::string_view utf8)
{
    // The parser itself skips one byte-order mark at the start, and only one.
    const std::size_t byteOrderMarkSize =
        utf8.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark ? kUtf8ByteOrderMark.size()
                                                                        : 0;
    EventValueBuilder builder(utf8.substr(byteOrderMarkSize), byteOrderMarkSize);
    bool complete = false;
    try {
        complete = Json::sax_parse(utf8.begin(), utf8.end(), &builder, Json::input_format_t::json,
                                   /*strict=*/true, /*ignore_comments=*/false);
    } catch (const nlohmann::json::exception& error) {
        // Reported through parse_error by design; this guards the boundary all the same.
        return fail(QStringLiteral("json.syntax"), QString::fromUtf8(error.what()));
    }
    if (builder.error())
        return tl::unexpected<Error>(*builder.error());
    if (!complete)
        return fail(QStringLiteral("json.syntax"), QStringLiteral("the JSON text is incomplete"));
    return builder.takeValue();
}

} // namespace quorl
