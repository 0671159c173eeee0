#pragma once

// FontBytes: big-endian reads of an untrusted font file that answer none past the end. Offsets
// are 64-bit, so that no sum of a 32-bit offset and a length from the file can wrap. The view
// does not own the bytes. Pure.

#include <QByteArrayView>

#include <cstdint>
#include <cstring>
#include <optional>

namespace quorl {

class FontBytes {
public:
    explicit FontBytes(QByteArrayView bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data()))
        , m_length(std::uint64_t(bytes.size()))
    {}

    [[nodiscard]] std::uint64_t length() const { return m_length; }
    [[nodiscard]] bool fits(std::uint64_t at, std::uint64_t size) const
    {
        return at <= m_length && size <= m_length - at;
    }
    [[nodiscard]] std::optional<std::uint32_t> u16(std::uint64_t at) const
    {
        if (!fits(at, 2))
            return std::nullopt;
        return std::uint32_t(m_data[at]) << 8 | m_data[at + 1];
    }
    [[nodiscard]] std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        if (!fits(at, 4))
            return std::nullopt;
        return std::uint32_t(m_data[at]) << 24 | std::uint32_t(m_data[at + 1]) << 16 |
               std::uint32_t(m_data[at + 2]) << 8 | m_data[at + 3];
    }
    [[nodiscard]] bool tagIs(std::uint64_t at, const char (&tag)[5]) const
    {
        return fits(at, 4) && std::memcmp(m_data + at, tag, 4) == 0;
    }

private:
    const unsigned char* m_data;
    std::uint64_t m_length;
};

// The offset of the table with the tag in the font's table directory; none when the file is
// no TrueType/OpenType font or has no such table.
inline std::optional<std::uint64_t> fontTableOffset(const FontBytes& font, const char (&tag)[5])
{
    if (font.length() < 12)
        return std::nullopt;
    const std::optional<std::uint32_t> version = font.u32(0);
    if (!version || (*version != 0x00010000 && !font.tagIs(0, "OTTO") && !font.tagIs(0, "true")))
        return std::nullopt;
    const std::optional<std::uint32_t> tableCount = font.u16(4);
    if (!tableCount)
        return std::nullopt;
    for (std::uint64_t i = 0; i < *tableCount; ++i) {
        const std::uint64_t record = 12 + 16 * i;
        if (!font.fits(record, 16))
            return std::nullopt;
        if (font.tagIs(record, tag)) {
            const std::optional<std::uint32_t> offset = font.u32(record + 8);
            if (!offset)
                return std::nullopt;
            return *offset;
        }
    }
    return std::nullopt;
}

} // namespace quorl
