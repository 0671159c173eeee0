/*
 * Converts between the bytes of a WAV file and WavPcm16. Decoding checks the 12-byte RIFF header,
 * then walks the chunks one after another, remembering the format until the data chunk turns up
 * and ends the walk. Encoding writes one fixed layout, with the format chunk directly followed by
 * the data. Both go through the small little-endian helpers, so the result does not depend on the
 * machine's byte order.
 */
#include "model_engines/audible.h"

#include <QtEndian>

namespace quorl {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
// With this tag the actual format stands in the sub-format field, 24 bytes into the chunk's body.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr qsizetype kChunkHeader = 8;

Error formatError(const QString& why)
{
    return Error(u"wav.format"_qs, u"Not a 16-bit PCM WAV file: "_qs + why);
}

// Reads two bytes without needing alignment; the caller must have checked that they lie inside the
// buffer. The same holds for the four bytes of u32().
std::uint16_t u16(const char* at)
{
    return qFromLittleEndian<std::uint16_t>(at);
}

std::uint32_t u32(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

void put16(QByteArray& out, std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

Result<WavPcm16> WavPcm16::decode(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return tl::unexpected(formatError(u"no RIFF/WAVE header"_qs));
    const char* data = bytes.constData();
    bool haveFormat = false;
    WavPcm16 wav;
    qsizetype at = 12;
    // Fewer than 8 bytes left over cannot hold a chunk header, so they end the walk without an
    // error of their own.
    while (at + kChunkHeader <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(u32(data + at + 4));
        const qsizetype body = at + kChunkHeader;
        // body is at most bytes.size() here, so the subtraction cannot go negative, whereas adding
        // size to body could overflow where qsizetype is narrow. Once this passes, reads within
        // size stay inside the buffer.
        if (size > bytes.size() - body)
            return tl::unexpected(formatError(u"a chunk runs past the end of the file"_qs));
        if (id == "fmt ") {
            if (size < 16)
                return tl::unexpected(formatError(u"the format chunk is too short"_qs));
            std::uint16_t format = u16(data + body);
            // The sub-format takes bytes 24 and 25, hence at least 26. A shorter extensible chunk
            // keeps its tag and is refused below.
            if (format == kFormatExtensible && size >= 26)
                format = u16(data + body + 24);
            const int bits = u16(data + body + 14);
            if (format != kFormatPcm || bits != 16)
                return tl::unexpected(formatError(u"the samples are not 16-bit PCM"_qs));
            wav.channels = u16(data + body + 2);
            wav.sampleRate = int(u32(data + body + 4));
            // A rate too large for int turns negative in the conversion and is refused here
            // together with 0.
            if (wav.channels < 1 || wav.sampleRate < 1)
                return tl::unexpected(formatError(u"no channels or no rate"_qs));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return tl::unexpected(formatError(u"the data comes before the format"_qs));
            // Counts samples across all channels: 12 bytes give 6 samples, or 3 stereo frames. An
            // odd last byte is dropped.
            const qsizetype count = size / 2;
            wav.samples.resize(std::size_t(count));
            for (qsizetype i = 0; i < count; ++i)
                wav.samples[std::size_t(i)] = qFromLittleEndian<std::int16_t>(data + body + 2 * i);
            return wav;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    return tl::unexpected(formatError(haveFormat ? u"no data chunk"_qs : u"no format chunk"_qs));
}

QByteArray WavPcm16::encode() const
{
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    QByteArray out;
    out.reserve(44 + qsizetype(dataBytes));
    out.append("RIFF");
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36, plus the data.
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, std::uint16_t(channels));
    put32(out, std::uint32_t(sampleRate));
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000. The next field is the
    // size of one frame, here 4.
    put32(out, std::uint32_t(sampleRate * channels * 2));
    put16(out, std::uint16_t(channels * 2));
    put16(out, 16);
    out.append("data");
    put32(out, dataBytes);
    for (const std::int16_t sample : samples) {
        char bytes[2];
        qToLittleEndian(sample, bytes);
        out.append(bytes, 2);
    }
    return out;
}

} // namespace quorl
