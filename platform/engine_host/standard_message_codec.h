#pragma once

// The standard message codec: a compact binary form of a Value, used for everything that crosses
// between the platform thread and an engine on a method channel, and later over the preview
// bridge. It carries null, bools, 64-bit ints, doubles, texts, byte payloads (bytes_value.h),
// durations, and lists and maps of these (map keys of any of these kinds, in insertion order).
//
// Layout: one type byte, then the payload. Ints that fit 32 bits take 4 bytes, others 8; doubles
// take 8; all little-endian. Texts are UTF-8 with a size in front; sizes and counts take 1 byte
// below 254, else a marker byte (254: 2 more bytes, 255: 4 more bytes).
//
// Decoding trusts nothing: a truncated or over-long input, an unknown type byte, a size larger
// than what is left, text that is not UTF-8, or nesting deeper than kCodecMaxDepth is an error of
// kind "codec.malformed". Encoding a host object other than bytes, or nesting deeper than
// kCodecMaxDepth (also a list that contains itself), is an error of kind "codec.unsupported".
//
// Thread-safe: the functions share no state.

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quorl {

inline constexpr int kCodecMaxDepth = 512;

[[nodiscard]] Result<QByteArray> encodeStandardMessage(const Value& value);
[[nodiscard]] Result<Value> decodeStandardMessage(QByteArrayView bytes);

// The building blocks, for codecs that put several values in one message.
class StandardWriter {
public:
    [[nodiscard]] Result<void> writeValue(const Value& value);
    void writeByte(std::uint8_t byte) { m_bytes.append(char(byte)); }
    QByteArray take() { return std::move(m_bytes); }

private:
    [[nodiscard]] Result<void> write(const Value& value, int depth);
    void writeSize(std::uint32_t size);
    void writeInt32(std::int32_t value);
    void writeInt64(std::int64_t value);
    void writeText(const QString& text);
    // Makes room for `count` more bytes at the end and returns where they start.
    char* grow(qsizetype count);

    QByteArray m_bytes;
};

class StandardReader {
public:
    explicit StandardReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {}

    [[nodiscard]] Result<Value> readValue();
    [[nodiscard]] Result<std::uint8_t> readByte();
    bool atEnd() const { return m_position == m_bytes.size(); }

private:
    [[nodiscard]] Result<Value> read(int depth);
    [[nodiscard]] Result<std::uint32_t> readSize();
    [[nodiscard]] Result<QByteArrayView> readBytes(qsizetype count);
    [[nodiscard]] Result<std::int64_t> readLittleEndian(int width);

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

} // namespace quorl
