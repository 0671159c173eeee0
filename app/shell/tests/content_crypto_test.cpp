/*
 * Checks the building blocks under the sealed content against fixed inputs and outputs:
 * signatures, key agreement, key derivation, decryption, inflating, hexadecimal, canonical JSON
 * and content times. Published vectors pin the algorithms, and altered or shortened inputs show
 * what is refused. The tests share no state and can run in any order; most byte constants pass
 * through fromHex, which itself relies on the decoder tested further down.
 */
#include "shell/canonical_json.h"
#include "shell/content_crypto.h"
#include "shell/content_time.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The result is dereferenced unchecked, so `text` must be a non-empty string of whole digit pairs.
QByteArray fromHex(const char* text)
{
    return *unhex(QString::fromLatin1(text));
}

TEST(ContentCryptoTest, Ed25519AcceptsTheRfc8032VectorsAndNothingElse)
{
    struct Case {
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    const Case cases[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
         "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
         "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    };
    for (const Case& c : cases) {
        const QByteArray key = fromHex(c.publicKey);
        // unhex refuses an empty string, so the empty message of the first case is built directly.
        const QByteArray message = *c.message ? fromHex(c.message) : QByteArray();
        QByteArray signature = fromHex(c.signature);
        EXPECT_TRUE(ed25519Verify(key, message, signature)) << c.publicKey;
        // The extra byte goes onto a temporary copy, which keeps `message` intact for the checks
        // that follow.
        EXPECT_FALSE(ed25519Verify(key, QByteArray(message).append('x'), signature));
        // From here on `signature` is damaged. The last check decodes the good one again, so that
        // the 31-byte key is the sole reason for its refusal.
        signature[5] = char(signature[5] ^ 1);
        EXPECT_FALSE(ed25519Verify(key, message, signature));
        EXPECT_FALSE(ed25519Verify(key.first(31), message, fromHex(c.signature)));
    }
}

// Each public key is derived from its private key first, then the secret is computed from one
// side's private and the other side's public key.
TEST(ContentCryptoTest, X25519AgreesAsRfc7748Shows)
{
    const QByteArray alice =
        fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob =
        fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    EXPECT_EQ(hex(*x25519PublicKey(alice)),
              u"8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    const QByteArray bobPublic = *x25519PublicKey(bob);
    EXPECT_EQ(hex(bobPublic), u"de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    EXPECT_EQ(hex(*x25519SharedSecret(alice, bobPublic)),
              u"4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    // A private key has 32 bytes; one less yields a failure instead of being padded.
    EXPECT_FALSE(x25519PublicKey(alice.first(31)));
}

// 42 bytes are more than one 32-byte SHA-256 block, so both calls need a second expansion round
// and keep 10 bytes of it.
TEST(ContentCryptoTest, HkdfMatchesRfc5869WithAndWithoutSalt)
{
    const QByteArray ikm(22, '\x0b');
    EXPECT_EQ(
        hex(*hkdfSha256(ikm, fromHex("000102030405060708090a0b0c"), fromHex("f0f1f2f3f4f5f6f7f8f9"),
                        42)),
        u"3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    EXPECT_EQ(
        hex(*hkdfSha256(ikm, {}, {}, 42)),
        u"8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(ContentCryptoTest, AesGcmOpensTheNistVectorsAndRejectsATamperedTag)
{
    const QByteArray key(32, '\0');
    const QByteArray nonce(12, '\0');
    // Test cases 13 and 14 of the GCM specification: an empty and a 16-byte zero plaintext.
    auto empty = aes256GcmOpen(key, nonce, {}, fromHex("530f8afbc74536b9a963b4f1c4cb738b"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    auto block = aes256GcmOpen(key, nonce, fromHex("cea7403d4d606b6e074ec5d3baf39d18"),
                               fromHex("d0d1c8a799996bf0265b98b5d48ab919"));
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, QByteArray(16, '\0'));
    // Here the last byte of the ciphertext changes from 18 to 19 and the tag stays as it was;
    // either kind of mismatch has to end in "crypto.auth" without any plaintext.
    auto tampered = aes256GcmOpen(key, nonce, fromHex("cea7403d4d606b6e074ec5d3baf39d19"),
                                  fromHex("d0d1c8a799996bf0265b98b5d48ab919"));
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error().kind, u"crypto.auth");
}

TEST(ContentCryptoTest, InflateKeepsItsBudgetAndRefusesBrokenStreams)
{
    const QByteArray text(100000, 'a');
    const QByteArray stream =
        qCompress(text).mid(4); // qCompress prefixes a length to the zlib stream
    EXPECT_EQ(*inflateZlib(stream, 100000), text);
    // The budget is an inclusive limit on the output: 100000 bytes fit into 100000 but not into
    // 99999.
    EXPECT_FALSE(inflateZlib(stream, 99999));
    // Cutting 6 bytes removes the 4-byte checksum at the end and 2 bytes before it. The generous
    // budget rules out size as the cause of the failure.
    EXPECT_FALSE(inflateZlib(stream.first(stream.size() - 6), 200000));
    EXPECT_FALSE(inflateZlib("not zlib at all", 1000));
}

TEST(ContentCryptoTest, HexDecodingTakesPairsOfDigitsInEitherCase)
{
    // The length is given because the leading zero byte would otherwise end the C string at once.
    EXPECT_EQ(*unhex(u"00fFaB"), QByteArray("\x00\xff\xab", 3));
    // Empty text, an odd number of digits and a character outside the hexadecimal range are each
    // refused.
    EXPECT_FALSE(unhex(u""));
    EXPECT_FALSE(unhex(u"abc"));
    EXPECT_FALSE(unhex(u"0g"));
    EXPECT_EQ(hex(QByteArray("\x00\xff\xab", 3)), u"00ffab");
    EXPECT_EQ(hex(sha256Of("")),
              u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(CanonicalJsonTest, SortsKeysEscapesAsTheFormatSaysAndRefusesOtherValues)
{
    struct Case {
        const char16_t* json;
        const char16_t* canonical;
    };
    // Raw literals keep their backslashes, so the JSON reader decodes the escapes and
    // canonicalJson has to write them again. Spaces between tokens disappear, control characters
    // are escaped, and the slash and "é" stay as they are.
    const Case cases[] = {
        {uR"({"b": 1, "a": [true, null, "two\nlines"]})",
         uR"({"a":[true,null,"two\nlines"],"b":1})"},
        {uR"({"é": 1, "Z": 2, "a": 3, "": -4})", uR"({"":-4,"Z":2,"a":3,"é":1})"},
        {uR"(["\u0001\u001f\b\t\f\r\"\\/é"])", uR"(["\u0001\u001f\b\t\f\r\"\\/é"])"},
        {uR"({"nested": {"z": [], "y": {}}})", uR"({"nested":{"y":{},"z":[]}})"},
    };
    for (const Case& c : cases) {
        auto value = decodeJson(QStringView(c.json));
        ASSERT_TRUE(value) << QString::fromUtf16(c.json).toStdString();
        EXPECT_EQ(*canonicalJson(*value), QStringView(c.canonical));
    }
    // Unpaired surrogates (the JSON reader refuses them, so the value is built here).
    const QString loneHigh = QString(QChar(0xD800)) + u'x';
    const QString loneLow = QString(QChar(0xDC00));
    auto strings = std::make_shared<ValueList>(ValueList{loneHigh, loneLow, QStringLiteral("😀")});
    EXPECT_EQ(*canonicalJson(Value(strings)), uR"(["\ud800x","\udc00","😀"])");
    // Keys in UTF-16 order: U+FF21 sorts after U+1F600, whose first code unit is a surrogate.
    auto astral = decodeJson(uR"({"Ａ": 1, "😀": 2})");
    EXPECT_EQ(*canonicalJson(*astral), uR"({"😀":2,"Ａ":1})");
    // A fraction is refused and not rounded, so that a value cannot quietly change in the signed
    // text.
    auto fraction = canonicalJson(Value(1.5));
    ASSERT_FALSE(fraction);
    EXPECT_EQ(fraction.error().message, u"not representable in canonical JSON");
    EXPECT_EQ(fraction.error().data, Value(QStringLiteral("value")));
}

TEST(ContentTimeTest, CanonicalTimesAreUtcWithMillisecondsAndMicrosecondsWhenSet)
{
    struct Case {
        const char16_t* text;
        const char16_t* canonical;
    };
    // An offset can move the date: 23:59:59 at -01:30 is 01:29:59 UTC on the next day, which after
    // 29 February is 1 March. The last three fraction digits are dropped when they are zero, so
    // .123000 becomes .123 and .123456 stays.
    const Case cases[] = {
        {u"2026-03-01T13:00:00+03:00", u"2026-03-01T10:00:00.000Z"},
        {u"2026-03-01T10:00:00.5Z", u"2026-03-01T10:00:00.500Z"},
        {u"2026-03-01T10:00:00.123456Z", u"2026-03-01T10:00:00.123456Z"},
        {u"2026-03-01T10:00:00.123000Z", u"2026-03-01T10:00:00.123Z"},
        {u"2024-02-29T23:59:59-0130", u"2024-03-01T01:29:59.000Z"},
        {u"0000-01-01T00:00:00Z", u"0000-01-01T00:00:00.000Z"},
        {u"-0001-12-31T00:00:00Z", u"-0001-12-31T00:00:00.000Z"},
        {u"+012000-06-01T00:00:00Z", u"+012000-06-01T00:00:00.000Z"},
    };
    for (const Case& c : cases) {
        const auto time = parseContentTime(c.text);
        ASSERT_TRUE(time) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(canonicalTime(*time), QStringView(c.canonical));
    }
    // Year zero is the time a manifest record takes when a date is missing, so it needs a
    // canonical form too.
    EXPECT_EQ(canonicalTime(ContentTime::yearZero()), u"0000-01-01T00:00:00.000Z");
    // 30 February and hour 24 are refused instead of rolling over into the next day.
    for (const char16_t* bad :
         {u"", u"yesterday", u"2026-02-30T00:00:00Z", u"2026-01-01T24:00:00Z"})
        EXPECT_FALSE(parseContentTime(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(ContentTimeTest, LocalTimesWithoutZoneRoundTrip)
{
    // Without a zone the text is read as local time, so the check compares it with localIsoTime
    // and holds whatever zone the machine is in.
    const auto time = parseContentTime(u"2026-07-15T08:30:00.250");
    ASSERT_TRUE(time);
    EXPECT_EQ(localIsoTime(*time), u"2026-07-15T08:30:00.250");
    // The count ends in 123456 microseconds, so the text must carry six fraction digits to parse
    // back to an equal time.
    EXPECT_EQ(parseContentTime(localIsoTime(ContentTime{1234567890123456})),
              ContentTime{1234567890123456});
}

} // namespace
} // namespace quorl
