/*
 * Checks that WavPcm16 survives a round trip with a foreign chunk in the way, and that malformed
 * or non-PCM input gives a "wav.format" error.
 */
#include "model_engines/audible.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(WavPcm16Test, ReadsBackWhatItWroteAcrossAnUnknownChunk)
{
    const WavPcm16 written{48000, 2, {0, 1, -1, 32767, -32768, 1234}};
    QByteArray bytes = written.encode();
    ASSERT_EQ(bytes.size(), 44 + 12);
    // A "LIST" chunk of odd size (padded) between the format and the data, as editors write.
    bytes.insert(36, QByteArray("LIST\x03\x00\x00\x00" "abc\x00", 12));
    const Result<WavPcm16> read = WavPcm16::decode(bytes);
    ASSERT_TRUE(read.has_value()) << read.error().message.toStdString();
    EXPECT_EQ(read->sampleRate, 48000);
    EXPECT_EQ(read->channels, 2);
    EXPECT_EQ(read->samples, written.samples);
}

TEST(WavPcm16Test, RefusesWhatIsNotSixteenBitPcm)
{
    QByteArray floats = WavPcm16{44100, 1, {1, 2}}.encode();
    // Byte 20 starts the format tag: 12 bytes of RIFF header, then 8 of chunk header.
    floats[20] = 3; // IEEE float
    QByteArray truncated = WavPcm16{44100, 1, {1, 2, 3, 4}}.encode();
    truncated.chop(4);
    // Byte 40 is the low byte of the data size: the chunk now claims 255 bytes while 4 are left.
    truncated[40] = char(0xFF);
    for (const QByteArray& bytes : {QByteArray("RIFF"), floats, truncated, QByteArray(64, 'x')}) {
        const Result<WavPcm16> read = WavPcm16::decode(bytes);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, u"wav.format"_qs);
    }
}

} // namespace
} // namespace quorl
