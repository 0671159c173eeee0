/*
 * Tests the standard message codec and the method call and response envelopes built on it. Most
 * tests encode a Value, decode the bytes and compare the two by content; others use handwritten
 * bytes to fix the layout or to show what the decoder refuses. Both directions answer a Result,
 * and the error kind tells malformed bytes from values that cannot be encoded.
 */
#include "engine_host/standard_message_codec.h"
#include "engine_host/standard_method_codec.h"

#include "engine_host/bytes_value.h"
#include "value_equality.h"

#include "base/value_map.h"
#include "base/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl {
namespace {

using testing::sameValue;

// Inserts the entries in the order listed, which the test of map order relies on. Keys are Values
// too, so one map can mix text, int and null keys.
Value mapOf(std::initializer_list<std::pair<Value, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(key, value);
    return map;
}

// A host object the codec has no form for. Its type name has to appear in the error, so that the
// message says what could not be sent.
class Opaque final : public HostObject {
public:
    QString typeName() const override { return QStringLiteral("Opaque"); }
};

// The keys key0, key1 and so on are all different, so the map really has `size` entries.
Value mapOfSize(int size)
{
    Value map = Value::map();
    for (int i = 0; i < size; ++i)
        map.toMap()->insert(Value(QStringLiteral("key%1").arg(i)), Value(i));
    return map;
}

TEST(StandardMessageCodec, EveryKindOfValueRoundTrips)
{
    // Each of these characters takes two bytes in UTF-8, so 70000 of them make 140000 bytes, a
    // length that does not fit in 16 bits.
    const QString longText(70000, QChar(u'ж'));
    // Many rows sit where an encoding has to change form: the ends of int32 and one past them, and
    // texts whose length no longer fits in one byte. "ASCII then Cyrillic" has 301 characters but
    // 302 bytes, which catches a length taken from the leading ASCII part. The text and the bytes
    // that contain a zero are built with an explicit length, as they would otherwise end there.
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"null", Value()},
        {"true", Value(true)},
        {"false", Value(false)},
        {"zero", Value(0)},
        {"int32 minimum", Value(std::int64_t(INT32_MIN))},
        {"int32 maximum", Value(std::int64_t(INT32_MAX))},
        {"just past int32", Value(std::int64_t(INT32_MAX) + 1)},
        {"int64 minimum", Value(std::numeric_limits<std::int64_t>::min())},
        {"double", Value(0.1)},
        {"negative zero", Value(-0.0)},
        {"NaN", Value(std::nan(""))},
        {"infinity", Value(-std::numeric_limits<double>::infinity())},
        {"empty text", Value(QString())},
        {"text outside the basic plane", Value(QStringLiteral("a\U0001F600b"))},
        {"text of 300 bytes", Value(QString(300, u'x'))},
        {"text of 140000 bytes", Value(longText)},
        {"Latin-1 text", Value(QStringLiteral("caf\u00e9"))},
        {"text with NUL and DEL", Value(QString::fromLatin1("a\0\x7f", 3))},
        {"ASCII then Cyrillic", Value(QString(300, u'x') + QChar(u'ж'))},
        {"map of 40 entries", mapOfSize(40)},
        {"bytes", bytesValue(QByteArray("\x00\xff\x10", 3))},
        {"duration", Value(Duration{-1500})},
        {"empty list", Value::list()},
        {"nested", Value::list({Value(1), mapOf({{Value(QStringLiteral("k")), Value::list()},
                                                 {Value(7), Value(QStringLiteral("int key"))},
                                                 {Value(), Value(true)}})})},
    };
    for (const auto& c : cases) {
        // Names the row in any failure. A failed ASSERT leaves the whole test, so the rows after
        // it are then not tried.
        SCOPED_TRACE(c.name);
        Result<QByteArray> bytes = encodeStandardMessage(c.value);
        ASSERT_TRUE(bytes) << qPrintable(bytes.error().message);
        Result<Value> decoded = decodeStandardMessage(*bytes);
        ASSERT_TRUE(decoded) << qPrintable(decoded.error().message);
        EXPECT_TRUE(sameValue(*decoded, c.value)) << qPrintable(valueToText(*decoded));
    }
}

TEST(StandardMessageCodec, MapsKeepTheirOrder)
{
    // The keys are neither in sorted order nor in its reverse, so a codec that sorts them cannot
    // pass by chance.
    Value map = mapOf({{Value(QStringLiteral("z")), Value(1)},
                       {Value(QStringLiteral("a")), Value(2)},
                       {Value(QStringLiteral("m")), Value(3)}});
    Result<Value> decoded = decodeStandardMessage(*encodeStandardMessage(map));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(valueToText(*decoded), QStringLiteral("{z: 1, a: 2, m: 3}"));
}

TEST(StandardMessageCodec, TextsTravelAsUtf8)
{
    // The literal is split because a hex escape takes every hex digit that follows, and "a" and
    // "b" are hex digits.
    EXPECT_EQ(*encodeStandardMessage(Value(QStringLiteral("ab"))), QByteArray("\x07\x02"
                                                                              "ab"));
    // One character, but the length says 2: it counts UTF-8 bytes.
    EXPECT_EQ(*encodeStandardMessage(Value(QStringLiteral("\u00e9"))),
              QByteArray("\x07\x02\xc3\xa9"));
    EXPECT_EQ(decodeStandardMessage(QByteArray("\x07\x02\xc3\xa9"))->toString(),
              QStringLiteral("\u00e9"));
}

TEST(StandardMessageCodec, AKeySentTwiceKeepsItsPlaceAndTakesTheLastValue)
{
    // {"k": 1, "j": 2, "k": 3}
    const QByteArray bytes("\x0d\x03"
                           "\x07\x01k\x03\x01\x00\x00\x00"
                           "\x07\x01j\x03\x02\x00\x00\x00"
                           "\x07\x01k\x03\x03\x00\x00\x00",
                           26);
    // The message announces three entries and two remain: the second "k" replaces the value 1 with
    // 3 but stays ahead of "j". The length of 26 is 2 bytes of head and 3 entries of 8, and has to
    // be given because the bytes contain zeros.
    Result<Value> decoded = decodeStandardMessage(bytes);
    ASSERT_TRUE(decoded) << qPrintable(decoded.error().message);
    EXPECT_EQ(valueToText(*decoded), QStringLiteral("{k: 3, j: 2}"));
}

TEST(StandardMessageCodec, SmallIntsTakeFourBytes)
{
    // One type byte plus four for the value; 2^40 does not fit in an int32 and takes one plus
    // eight.
    EXPECT_EQ(encodeStandardMessage(Value(5))->size(), 5);
    EXPECT_EQ(encodeStandardMessage(Value(std::int64_t(1) << 40))->size(), 9);
}

TEST(StandardMessageCodec, BadInputIsAClearError)
{
    // 600 lists, each holding only the next, around one innermost value. The bytes are well
    // formed, so nothing but a limit on depth can refuse them, and the decoder must stop before
    // its recursion grows with the input.
    QByteArray deep;
    for (int i = 0; i < 600; ++i)
        deep.append("\x0c\x01", 2);
    deep.append('\x00');
    // A count or length taken from the message has to be checked against the bytes that are left:
    // one row announces a text of 5 bytes and brings 2, another a map of 3 entries with only two
    // bytes after it. Trailing bytes are an error too, so a message is exactly one value.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"unknown type", QByteArray("\x63", 1)},
        {"cut int", QByteArray("\x03\x01\x02", 3)},
        {"text longer than the message", QByteArray("\x07\x05"
                                                    "ab",
                                                    4)},
        {"text that is not UTF-8", QByteArray("\x07\x02\xc3\x28", 4)},
        {"list count beyond the message", QByteArray("\x0c\xff\xff\xff\xff\x7f", 6)},
        {"map count beyond the message", QByteArray("\x0d\x03\x00\x00", 4)},
        {"bytes after the value", QByteArray("\x00\x00", 2)},
        {"nested too deeply", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<Value> decoded = decodeStandardMessage(c.bytes);
        ASSERT_FALSE(decoded);
        // Every kind of damage gives the same error kind, so callers need to test for only one.
        EXPECT_EQ(decoded.error().kind, QStringLiteral("codec.malformed"));
    }
}

TEST(StandardMessageCodec, WhatCannotTravelIsRefused)
{
    Result<QByteArray> opaque =
        encodeStandardMessage(Value::list({Value(HostRef(std::make_shared<Opaque>()))}));
    ASSERT_FALSE(opaque);
    EXPECT_EQ(opaque.error().kind, QStringLiteral("codec.unsupported"));
    EXPECT_TRUE(opaque.error().message.contains(u"Opaque"));

    Value cycle = Value::list();
    // The list now contains itself, so an encoder that simply followed its items would never come
    // to an end.
    cycle.toList()->push_back(cycle);
    Result<QByteArray> cyclic = encodeStandardMessage(cycle);
    ASSERT_FALSE(cyclic);
    EXPECT_EQ(cyclic.error().kind, QStringLiteral("codec.unsupported"));
    // Breaks the loop, as a list that holds itself would otherwise keep itself alive.
    cycle.toList()->clear();
}

TEST(StandardMethodCodec, CallsAndTheirThreeAnswersRoundTrip)
{
    Result<QByteArray> call =
        encodeMethodCall(QStringLiteral("open"),
                         mapOf({{Value(QStringLiteral("path")), Value(QStringLiteral("/p"))}}));
    ASSERT_TRUE(call);
    Result<MethodCall> decoded = decodeMethodCall(*call);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->method, QStringLiteral("open"));
    EXPECT_EQ(valueToText(decoded->arguments), QStringLiteral("{path: /p}"));

    Result<MethodResponse> success =
        decodeMethodResponse(*encodeMethodResponse(MethodResponse::success(Value(42))));
    ASSERT_TRUE(success);
    EXPECT_TRUE(success->isSuccess());
    EXPECT_EQ(success->value(), Value(42));

    // An error answer carries three parts, and the details may be any Value that can be encoded,
    // here an int.
    Result<MethodResponse> error = decodeMethodResponse(*encodeMethodResponse(
        MethodResponse::error({QStringLiteral("E1"), QStringLiteral("it broke"), Value(3)})));
    ASSERT_TRUE(error);
    ASSERT_TRUE(error->isError());
    EXPECT_EQ(error->error().code, QStringLiteral("E1"));
    EXPECT_EQ(error->error().message, QStringLiteral("it broke"));
    EXPECT_EQ(error->error().details, Value(3));

    // "Not implemented" is sent as no bytes at all. The response decoder therefore has to accept
    // empty input, which the message decoder refuses as malformed.
    QByteArray none = *encodeMethodResponse(MethodResponse::notImplemented());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(decodeMethodResponse(none)->isNotImplemented());
}

TEST(StandardMethodCodec, MalformedMessagesAreErrors)
{
    // The bytes are a valid message, but a call must begin with its method name as text, and this
    // one begins with an int.
    EXPECT_FALSE(decodeMethodCall(*encodeStandardMessage(Value(1)))) << "a name that is no text";
    EXPECT_FALSE(decodeMethodResponse(QByteArray("\x02\x00", 2))) << "an unknown envelope";
    // The first byte alone marks a success, so the value that must follow is what is missing here.
    EXPECT_FALSE(decodeMethodResponse(QByteArray("\x00", 1))) << "a success without a value";
}

} // namespace
} // namespace quorl
