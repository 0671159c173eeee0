/*
 * Turns a Value into tagged bytes and back by two mirrored recursions, StandardWriter::write() and
 * StandardReader::read(). Each handles one value per call and calls itself for list items and map
 * entries, passing a depth that bounds the recursion. The writer appends to one growing buffer;
 * the reader moves m_position over a view of the caller's bytes, and its payload reads go through
 * readByte() and readBytes(), which check the bounds. A new kind of value needs a tag and a case
 * on both sides.
 */
#include "engine_host/standard_message_codec.h"

#include "engine_host/bytes_value.h"

#include "base/value_map.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace quorl {

namespace {

// These numbers are the wire format: changing one makes existing messages unreadable. The reader
// rejects a number that is not listed here, such as 5, as an unknown type.
enum Tag : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kDouble = 6,
    kString = 7,
    kBytes = 8,
    kList = 12,
    kMap = 13,
    kDuration = 15,
};

tl::unexpected<Error> malformed(const QString& what)
{
    return fail(QStringLiteral("codec.malformed"), u"Malformed message: " + what);
}

tl::unexpected<Error> tooDeep()
{
    return fail(QStringLiteral("codec.unsupported"),
                QStringLiteral("The message nests deeper than %1 levels").arg(kCodecMaxDepth));
}

} // namespace

Result<QByteArray> encodeStandardMessage(const Value& value)
{
    // The writer is local, so the bytes written before a failure deep inside a list are dropped
    // with it.
    StandardWriter writer;
    TRY(writer.writeValue(value));
    return writer.take();
}

Result<Value> decodeStandardMessage(QByteArrayView bytes)
{
    StandardReader reader(bytes);
    TRY_ASSIGN(value, reader.readValue());
    // The input must be exactly one value: the bytes 0, 0 hold a whole null and then a leftover
    // byte, and are refused.
    if (!reader.atEnd())
        return malformed(QStringLiteral("bytes left over after the value"));
    return value;
}

// ---- Writing

Result<void> StandardWriter::writeValue(const Value& value)
{
    return write(value, 0);
}

Result<void> StandardWriter::write(const Value& value, int depth)
{
    switch (value.type()) {
    case Value::Type::Null:
        writeByte(kNull);
        return {};
    case Value::Type::Bool:
        writeByte(value.toBool() ? kTrue : kFalse);
        return {};
    case Value::Type::Int: {
        const std::int64_t i = value.toInt();
        // 2147483647 still takes the short form and 2147483648 the long one. Both read back as the
        // same kind of Value, so the width is not visible to the receiver.
        if (i >= INT32_MIN && i <= INT32_MAX) {
            writeByte(kInt32);
            writeInt32(std::int32_t(i));
        } else {
            writeByte(kInt64);
            writeInt64(i);
        }
        return {};
    }
    case Value::Type::Double:
        writeByte(kDouble);
        // The bit pattern is sent as it is, so -0.0 and NaN survive the trip.
        writeInt64(std::bit_cast<std::int64_t>(value.toDouble()));
        return {};
    case Value::Type::String:
        writeText(value.toString());
        return {};
    case Value::Type::Duration:
        writeByte(kDuration);
        writeInt64(value.toDuration().microseconds);
        return {};
    case Value::Type::Host: {
        const QByteArray* bytes = bytesOf(value);
        // Byte payloads are the one host object with a wire form; bytesOf() giving null means some
        // other host object.
        if (!bytes)
            return fail(QStringLiteral("codec.unsupported"),
                        u"A message cannot carry a " + typeDisplayName(value));
        writeByte(kBytes);
        writeSize(std::uint32_t(bytes->size()));
        m_bytes.append(*bytes);
        return {};
    }
    case Value::Type::List: {
        // Containers at depths 0 to 511 pass, so 512 nested lists are accepted and a 513th is
        // refused. This also ends the recursion for a list that contains itself.
        if (depth >= kCodecMaxDepth)
            return tooDeep();
        const ValueList& list = *value.toList();
        writeByte(kList);
        writeSize(std::uint32_t(list.size()));
        for (const Value& item : list)
            TRY(write(item, depth + 1));
        return {};
    }
    case Value::Type::Map: {
        if (depth >= kCodecMaxDepth)
            return tooDeep();
        const ValueMap& map = *value.toMap();
        writeByte(kMap);
        writeSize(std::uint32_t(map.size()));
        for (const auto& [key, item] : map) {
            TRY(write(key, depth + 1));
            TRY(write(item, depth + 1));
        }
        return {};
    }
    }
    return fail(QStringLiteral("codec.unsupported"), QStringLiteral("Unknown value type"));
}

// The first byte tells the reader how many follow. 253 is written as 253; 254 as 254, 254, 0,
// since the bare byte would be taken for the marker; 300 as 254, 44, 1.
void StandardWriter::writeSize(std::uint32_t size)
{
    if (size < 254) {
        writeByte(std::uint8_t(size));
    } else if (size <= 0xFFFF) {
        writeByte(254);
        writeByte(std::uint8_t(size));
        writeByte(std::uint8_t(size >> 8));
    } else {
        writeByte(255);
        for (int shift = 0; shift < 32; shift += 8)
            writeByte(std::uint8_t(size >> shift));
    }
}

void StandardWriter::writeText(const QString& text)
{
    // Most texts of a message (keys, names, ids) are ASCII: those are written unit by unit
    // straight into the message, without a UTF-8 copy of their own.
    const qsizetype count = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    // The whole text is scanned before anything is written, because the size comes first and
    // counts UTF-8 bytes, not QString units: "é" is one unit but is sent with size 2.
    for (qsizetype i = 0; i < count; ++i) {
        if (units[i] >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            writeByte(kString);
            writeSize(std::uint32_t(utf8.size()));
            m_bytes.append(utf8);
            return;
        }
    }
    writeByte(kString);
    writeSize(std::uint32_t(count));
    char* out = grow(count);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = char(units[i]);
}

char* StandardWriter::grow(qsizetype count)
{
    // Grows by doubling, so that a message written in many small pieces is copied a few times.
    const qsizetype at = m_bytes.size();
    // With 100 bytes used and 100 reserved, 4 more bytes reserve 200 rather than 104. The returned
    // pointer holds only until m_bytes changes again.
    if (m_bytes.capacity() < at + count)
        m_bytes.reserve(std::max(2 * m_bytes.capacity(), at + count));
    m_bytes.resize(at + count);
    return m_bytes.data() + at;
}

void StandardWriter::writeInt32(std::int32_t value)
{
    // Shifted as unsigned bits, lowest byte first, so the result does not depend on the machine's
    // byte order: -2 becomes FE FF FF FF.
    const auto bits = std::uint32_t(value);
    char* out = grow(4);
    for (int i = 0; i < 4; ++i)
        out[i] = char(std::uint8_t(bits >> (8 * i)));
}

void StandardWriter::writeInt64(std::int64_t value)
{
    const auto bits = std::uint64_t(value);
    char* out = grow(8);
    for (int i = 0; i < 8; ++i)
        out[i] = char(std::uint8_t(bits >> (8 * i)));
}

// ---- Reading

Result<Value> StandardReader::readValue()
{
    return read(0);
}

Result<std::uint8_t> StandardReader::readByte()
{
    if (m_position >= m_bytes.size())
        return malformed(QStringLiteral("the message ends too early"));
    return std::uint8_t(m_bytes[m_position++]);
}

Result<QByteArrayView> StandardReader::readBytes(qsizetype count)
{
    // Compared with what is left rather than by adding to m_position, so a huge count cannot
    // overflow the sum. The view returned points into the caller's input and copies nothing.
    if (count > m_bytes.size() - m_position)
        return malformed(QStringLiteral("a size runs past the end of the message"));
    QByteArrayView view = m_bytes.sliced(m_position, count);
    m_position += count;
    return view;
}

Result<std::int64_t> StandardReader::readLittleEndian(int width)
{
    TRY_ASSIGN(raw, readBytes(width));
    std::uint64_t bits = 0;
    for (int i = width - 1; i >= 0; --i)
        bits = (bits << 8) | std::uint8_t(raw[i]);
    // Four bytes go through int32 to extend the sign: FE FF FF FF gives -2, not 4294967294.
    if (width == 4)
        return std::int64_t(std::int32_t(std::uint32_t(bits)));
    return std::int64_t(bits);
}

Result<std::uint32_t> StandardReader::readSize()
{
    TRY_ASSIGN(first, readByte());
    if (first < 254)
        return first;
    if (first == 254) {
        TRY_ASSIGN(raw, readBytes(2));
        return std::uint32_t(std::uint8_t(raw[0])) | (std::uint32_t(std::uint8_t(raw[1])) << 8);
    }
    // The sign extension in readLittleEndian() is undone by the cast back to 32 unsigned bits: FF
    // FF FF FF comes back as -1 and ends up as 4294967295.
    TRY_ASSIGN(wide, readLittleEndian(4));
    return std::uint32_t(wide);
}

Result<Value> StandardReader::read(int depth)
{
    TRY_ASSIGN(tag, readByte());
    switch (tag) {
    case kNull:
        return Value();
    case kTrue:
        return Value(true);
    case kFalse:
        return Value(false);
    case kInt32: {
        TRY_ASSIGN(i, readLittleEndian(4));
        return Value(i);
    }
    case kInt64: {
        TRY_ASSIGN(i, readLittleEndian(8));
        return Value(i);
    }
    case kDouble: {
        TRY_ASSIGN(bits, readLittleEndian(8));
        return Value(std::bit_cast<double>(bits));
    }
    case kDuration: {
        TRY_ASSIGN(micros, readLittleEndian(8));
        return Value(Duration{micros});
    }
    case kString: {
        TRY_ASSIGN(size, readSize());
        TRY_ASSIGN(utf8, readBytes(qsizetype(size)));
        // ASCII is valid UTF-8 and reads as Latin-1 alike, without the decoder's checks.
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; }))
            return Value(QString::fromLatin1(utf8));
        // Stateless makes a sequence cut off at the end of the text an error instead of something
        // kept for a next call. The conversion happens on assignment to the QString, so hasError()
        // is asked after it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(utf8);
        if (decoder.hasError())
            return malformed(QStringLiteral("a text is not UTF-8"));
        return Value(std::move(text));
    }
    case kBytes: {
        TRY_ASSIGN(size, readSize());
        TRY_ASSIGN(raw, readBytes(qsizetype(size)));
        // Copied out of the input, so the value can outlive the message buffer.
        return bytesValue(raw.toByteArray());
    }
    case kList: {
        // The same limit as in write(), so nesting that could be encoded can also be decoded.
        if (depth >= kCodecMaxDepth)
            return malformed(QStringLiteral("nested too deeply"));
        TRY_ASSIGN(count, readSize());
        // Every item takes at least one byte: a count beyond what is left is a lie, and must not
        // reserve memory for it.
        if (qsizetype(count) > m_bytes.size() - m_position)
            return malformed(QStringLiteral("a list is longer than the message"));
        ValueList items;
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            TRY_ASSIGN(item, read(depth + 1));
            items.push_back(std::move(item));
        }
        return Value::list(std::move(items));
    }
    case kMap: {
        if (depth >= kCodecMaxDepth)
            return malformed(QStringLiteral("nested too deeply"));
        TRY_ASSIGN(count, readSize());
        // Each entry needs at least a byte for its key and one for its value, so a count of 3 with
        // 5 bytes left is refused before room is made. The count is widened before it is doubled,
        // to keep the product out of 32-bit arithmetic.
        if (qsizetype(count) * 2 > m_bytes.size() - m_position)
            return malformed(QStringLiteral("a map is longer than the message"));
        // One allocation for a small map and its entries. A key sent twice keeps its first place
        // and its last value.
        MapRef entries = ValueMap::withRoom(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            TRY_ASSIGN(key, read(depth + 1));
            TRY_ASSIGN(item, read(depth + 1));
            entries->insert(std::move(key), std::move(item));
        }
        return Value(std::move(entries));
    }
    default:
        return malformed(QStringLiteral("unknown type %1").arg(tag));
    }
}

} // namespace quorl
