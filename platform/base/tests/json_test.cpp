#include "base/json.h"

#include "base/json_embedded_scan.h"
#include "base/json_reporting_reader.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace quorl {
namespace {

Value decoded(QStringView text)
{
    Result<Value> value = decodeJson(text);
    EXPECT_TRUE(value.has_value()) << value.error().message.toStdString();
    return value ? *value : Value();
}

QString compact(const Value& value)
{
    Result<QString> text = encodeJson(value);
    EXPECT_TRUE(text.has_value()) << text.error().message.toStdString();
    return text ? *text : QString();
}

Value nestedLists(int depth)
{
    Value outermost = Value::list();
    Value innermost = outermost;
    for (int i = 1; i < depth; ++i) {
        Value inner = Value::list();
        innermost.toList()->push_back(inner);
        innermost = inner;
    }
    return outermost;
}

// ---- Round trips ----

TEST(JsonRoundTrip, KeepsIntsDoublesAndKeyOrder)
{
    const QString text = QStringLiteral(
        R"({"z":1,"a":2.0,"m":[1,1.0,-0.0,1e+21,1.5e-7,0.000001,-5,"s",true,false,null],"b":{}})");
    const Value value = decoded(text);
    ASSERT_TRUE(value.isMap());
    const ValueMap& map = *value.toMap();
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(0).first, Value(u"z"));
    EXPECT_EQ(map.at(1).first, Value(u"a"));
    EXPECT_EQ(map.at(2).first, Value(u"m"));
    EXPECT_EQ(map.at(3).first, Value(u"b"));
    EXPECT_TRUE(map.at(0).second.isInt());
    EXPECT_TRUE(map.at(1).second.isDouble());

    const ValueList& items = *map.value(Value(u"m")).toList();
    EXPECT_TRUE(items[0].isInt());
    EXPECT_TRUE(items[1].isDouble());
    EXPECT_TRUE(items[2].isDouble() && std::signbit(items[2].toDouble()));
    EXPECT_EQ(items[3], Value(1e21));
    EXPECT_EQ(items[4], Value(1.5e-7));
    EXPECT_TRUE(items[6].isInt());

    EXPECT_EQ(compact(value), text);
}

TEST(JsonRoundTrip, TextSurvivesBothEncodings)
{
    const QString text = QStringLiteral("é 😀 \u2028 / \" \\ \n \x01 ") + QChar(0x7F);
    const Value value = Value::list({Value(text)});

    const Result<QByteArray> utf8 = encodeJsonUtf8(value);
    ASSERT_TRUE(utf8.has_value());
    const Result<Value> fromUtf8 = decodeJsonUtf8(*utf8);
    ASSERT_TRUE(fromUtf8.has_value()) << fromUtf8.error().message.toStdString();
    EXPECT_EQ(fromUtf8->toList()->at(0), Value(text));

    EXPECT_EQ(decoded(compact(value)).toList()->at(0), Value(text));
}

// ---- Writing ----

TEST(JsonWriter, PrettyFormIsByteExact)
{
    // The same layout as JavaScript's JSON.stringify(value, null, 2), doubles aside.
    const QString compactText = QStringLiteral(
        R"({"name":"Quorl","version":3,"ratio":0.5,"whole":2.0,"tags":["a","b"],"empty":[],)"
        R"("nested":{"deep":[1,{"x":null}],"none":{}},"flag":true,)"
        R"("text":"line\nbreak \"quoted\" é/"})");
    const QString expectedPretty = QStringLiteral(R"({
  "name": "Quorl",
  "version": 3,
  "ratio": 0.5,
  "whole": 2.0,
  "tags": [
    "a",
    "b"
  ],
  "empty": [],
  "nested": {
    "deep": [
      1,
      {
        "x": null
      }
    ],
    "none": {}
  },
  "flag": true,
  "text": "line\nbreak \"quoted\" é/"
})");
    const Value value = decoded(compactText);

    const Result<QString> pretty = encodeJson(value, JsonStyle::Pretty);
    ASSERT_TRUE(pretty.has_value());
    EXPECT_EQ(*pretty, expectedPretty);
    EXPECT_EQ(compact(value), compactText);
    EXPECT_EQ(compact(decoded(expectedPretty)), compactText);

    const Result<QByteArray> prettyUtf8 = encodeJsonUtf8(value, JsonStyle::Pretty);
    ASSERT_TRUE(prettyUtf8.has_value());
    EXPECT_EQ(*prettyUtf8, expectedPretty.toUtf8());
}

TEST(JsonWriter, RepeatedKeysAreWrittenByTheirOwnCharactersAndLength)
{
    // Objects whose keys at one place begin at the same characters but end apart (texts cut
    // from one buffer), have the same length but other characters, or are copies of the keys
    // before; and a key too long for a kept form.
    static const char16_t kBuffer[] = u"ab\"cdefghijklmnopqrstuvwxyz0123456789";
    static const char16_t kOtherBuffer[] = u"AB\"CDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*(";
    constexpr qsizetype kLengths = 32;
    const auto cut = [](const char16_t* buffer, qsizetype length) {
        return QString::fromRawData(reinterpret_cast<const QChar*>(buffer), length);
    };
    const QString longKey(40, u'k');
    struct Layout {
        const char16_t* buffer;
        bool backwards;
        bool copied;
    };
    ValueList objects;
    QString expected = QStringLiteral("[");
    for (const Layout layout : {Layout{kBuffer, false, false}, Layout{kBuffer, true, false},
                                Layout{kOtherBuffer, true, false}, Layout{kBuffer, true, true}}) {
        Value object = Value::map();
        expected += QLatin1StringView(expected.size() > 1 ? ",{" : "{");
        for (qsizetype i = 0; i < kLengths; ++i) {
            const qsizetype length = layout.backwards ? kLengths - i : i + 1;
            QString key = cut(layout.buffer, length);
            if (layout.copied)
                key.detach();
            object.toMap()->insert(Value(key), Value(std::int64_t(length)));
            expected += u'"' + QString(key).replace(u'"', QStringLiteral("\\\"")) + u"\":" +
                        QString::number(length) + u',';
        }
        object.toMap()->insert(Value(longKey), Value(true));
        expected += u'"' + longKey + QStringLiteral(R"(":true})");
        objects.push_back(object);
    }
    expected += u']';
    const Value value = Value::list(objects);

    EXPECT_EQ(compact(value), expected);
    EXPECT_EQ(encodeJsonUtf8(value).value(), expected.toUtf8());
    // The pretty form keeps its keys apart too: it reads back as the same document.
    EXPECT_EQ(compact(decoded(encodeJson(value, JsonStyle::Pretty).value())), expected);
    EXPECT_EQ(compact(decoded(QString::fromUtf8(encodeJsonUtf8(value, JsonStyle::Pretty).value()))),
              expected);
}

TEST(JsonWriter, ScalarsAtTheTopAndEmptyCollections)
{
    for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        EXPECT_EQ(encodeJson(Value(), style).value(), u"null");
        EXPECT_EQ(encodeJson(Value(u"x"), style).value(), u"\"x\"");
        EXPECT_EQ(encodeJson(Value::list(), style).value(), u"[]");
        EXPECT_EQ(encodeJson(Value::map(), style).value(), u"{}");
    }
}

TEST(JsonWriter, NumbersAsTheTextFormWritesThem)
{
    struct Case {
        Value value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {Value(0), u"0"},
        {Value(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808"},
        {Value(2.0), u"2.0"},
        {Value(-1.5), u"-1.5"},
        {Value(0.1), u"0.1"},
        {Value(0.1 + 0.2), u"0.30000000000000004"},
        {Value(0.000001), u"0.000001"},
        {Value(1.5e-7), u"1.5e-7"},
        {Value(1e21), u"1e+21"},
        {Value(123456789012345680000.0), u"123456789012345680000.0"},
        {Value(5e-324), u"5e-324"},
        {Value(1.7976931348623157e308), u"1.7976931348623157e+308"},
        // Negative zero keeps its sign, unlike the shortest form's "0".
        {Value(-0.0), u"-0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compact(c.value), QStringView(c.expected));
        // What is written reads back as the same number of the same kind.
        const Value back = decoded(compact(c.value));
        EXPECT_EQ(back.type(), c.value.type()) << compact(c.value).toStdString();
        EXPECT_EQ(back, c.value) << compact(c.value).toStdString();
        if (c.value.isDouble()) {
            EXPECT_EQ(std::signbit(back.toDouble()), std::signbit(c.value.toDouble()));
        }
    }
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequires)
{
    QString text = QStringLiteral("q\" b\\ \b\f\n\r\t \x01\x1f\x7f / é 😀 \u2028 ");
    text += QChar(0xD83D); // a high surrogate with no low one after it
    text += QStringLiteral(" ");
    text += QChar(0xDE00); // a low surrogate with no high one before it
    const QString expected = QStringLiteral(R"("q\" b\\ \b\f\n\r\t \u0001\u001f)"
                                            "\x7f / é 😀 \u2028 "
                                            R"(\ud83d \ude00")");
    EXPECT_EQ(compact(Value(text)), expected);
}

TEST(JsonWriter, RefusesWhatJsonCannotExpress)
{
    class Callback final : public HostObject {
    public:
        QString typeName() const override { return QStringLiteral("QuorlCallbackVariable"); }
    };
    Value intKey = Value::map();
    intKey.toMap()->insert(Value(1), Value(2));
    Value nullKey = Value::map();
    nullKey.toMap()->insert(Value(), Value(2));

    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Value value;
        const char16_t* message;
    };
    const Case cases[] = {
        {"NaN", Value(std::nan("")), u"NaN is not a JSON number"},
        {"infinity", Value(infinity), u"Infinity is not a JSON number"},
        {"negative infinity", Value::list({Value(1), Value(-infinity)}),
         u"-Infinity is not a JSON number"},
        {"int key", intKey, u"a map key must be text, got int"},
        {"null key", Value::list({nullKey}), u"a map key must be text, got Null"},
        {"duration", Value(Duration{500}), u"a value of type Duration has no JSON form"},
        {"host object", Value::list({Value(std::make_shared<Callback>())}),
         u"a value of type QuorlCallbackVariable has no JSON form"},
    };
    for (const Case& c : cases) {
        for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
            const Result<QString> text = encodeJson(c.value, style);
            ASSERT_FALSE(text.has_value()) << c.name;
            EXPECT_EQ(text.error().kind, u"json.unwritable") << c.name;
            EXPECT_EQ(text.error().message, QStringView(c.message)) << c.name;
        }
        EXPECT_FALSE(encodeJsonUtf8(c.value).has_value()) << c.name;
    }
}

TEST(JsonWriter, CollectionThatContainsItselfFailsCleanly)
{
    const Value list = Value::list({Value(1)});
    list.toList()->push_back(Value::list({list}));
    const Value map = Value::map();
    map.toMap()->insert(Value(u"self"), map);

    const Result<QString> fromList = encodeJson(list);
    ASSERT_FALSE(fromList.has_value());
    EXPECT_EQ(fromList.error().kind, u"json.unwritable");
    EXPECT_EQ(fromList.error().message, u"a list contains itself");

    const Result<QString> fromMap = encodeJson(map, JsonStyle::Pretty);
    ASSERT_FALSE(fromMap.has_value());
    EXPECT_EQ(fromMap.error().message, u"a map contains itself");

    // Shared, but not cyclic: written twice.
    const Value shared = Value::list({Value(1)});
    EXPECT_EQ(compact(Value::list({shared, shared})), u"[[1],[1]]");

    list.toList()->clear();
    map.toMap()->clear();
}

TEST(JsonWriter, DepthLimit)
{
    const Result<QString> deepest = encodeJson(nestedLists(kJsonMaxDepth));
    ASSERT_TRUE(deepest.has_value());
    EXPECT_EQ(deepest->size(), 2 * kJsonMaxDepth);

    const Result<QString> tooDeep = encodeJson(nestedLists(kJsonMaxDepth + 1), JsonStyle::Pretty);
    ASSERT_FALSE(tooDeep.has_value());
    EXPECT_EQ(tooDeep.error().kind, u"json.depth");
    EXPECT_EQ(tooDeep.error().message, u"nesting deeper than 512 levels");
}

// ---- Reading ----

TEST(JsonReader, NumbersWithoutFractionOrExponentAreInts)
{
    struct Case {
        const char16_t* text;
        Value expected;
    };
    const Case cases[] = {
        {u"0", Value(0)},
        {u"-0", Value(0)},
        {u"42", Value(42)},
        {u"9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
        {u"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        {u"9223372036854775808", Value(9223372036854775808.0)},
        {u"18446744073709551615", Value(18446744073709551615.0)},
        {u"18446744073709551616", Value(18446744073709551616.0)},
        {u"-9223372036854775809", Value(-9223372036854775808.0)},
        {u"1.0", Value(1.0)},
        {u"1E2", Value(100.0)},
        {u"1e-2", Value(0.01)},
        {u"0.1", Value(0.1)},
        {u"-1.5e+3", Value(-1500.0)},
    };
    for (const Case& c : cases) {
        const Value value = decoded(QStringView(c.text));
        EXPECT_EQ(value.type(), c.expected.type()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.expected) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(JsonReader, EscapesAndRawCharacters)
{
    const Value value =
        decoded(uR"(["\"\\\/\b\f\n\r\t", "\u00e9\u00E9", "\ud83d\ude00", "é😀", "\u0000"])");
    const ValueList& items = *value.toList();
    EXPECT_EQ(items[0], Value(u"\"\\/\b\f\n\r\t"));
    EXPECT_EQ(items[1], Value(u"éé"));
    EXPECT_EQ(items[2], Value(u"😀"));
    EXPECT_EQ(items[3], Value(u"é😀"));
    EXPECT_EQ(items[4].toString(), QString(QChar(0)));
}

TEST(JsonReader, DuplicateKeyKeepsFirstPositionAndLastValue)
{
    const Value value = decoded(uR"({"a":1,"b":[2],"a":{"c":3}})");
    EXPECT_EQ(compact(value), uR"({"a":{"c":3},"b":[2]})");
}

TEST(JsonReader, SkipsALeadingByteOrderMark)
{
    const Result<Value> fromBytes = decodeJsonUtf8("\xEF\xBB\xBF[1]");
    ASSERT_TRUE(fromBytes.has_value());
    EXPECT_EQ(compact(*fromBytes), u"[1]");

    const Result<Value> fromText = decodeJson(u"\uFEFF {\"a\":1}");
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(compact(*fromText), u"{\"a\":1}");

    // One, and only at the start; positions do not count it.
    const Result<Value> twice = decodeJsonUtf8("\xEF\xBB\xBF\xEF\xBB\xBF[1]");
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().message, u"invalid literal at line 1, column 1");
    EXPECT_FALSE(decodeJson(u"\uFEFF\uFEFF[1]").has_value());
    EXPECT_FALSE(decodeJson(u"[\uFEFF1]").has_value());

    const Result<Value> error = decodeJson(u"\uFEFF[1,]");
    ASSERT_FALSE(error.has_value());
    EXPECT_EQ(error.error().message,
              u"unexpected ']' at line 1, column 4; expected '[', '{', or a literal");
}

TEST(JsonReader, SyntaxErrorsSayWhatAndWhere)
{
    struct Case {
        const char* name;
        const char* utf8;
        const char16_t* message;
    };
    const Case cases[] = {
        {"empty", "",
         u"unexpected end of input at line 1, column 1; expected '[', '{', or a literal"},
        {"unclosed object", "{",
         u"unexpected end of input at line 1, column 2; expected string literal"},
        {"unclosed list", "[1,2", u"unexpected end of input at line 1, column 5; expected ']'"},
        {"trailing comma in list", "[1,]",
         u"unexpected ']' at line 1, column 4; expected '[', '{', or a literal"},
        {"trailing comma in object", "{\"a\":1,}",
         u"unexpected '}' at line 1, column 8; expected string literal"},
        {"missing colon", "{\"a\" 1}",
         u"unexpected number literal at line 1, column 6; expected ':'"},
        {"key that is not text", "{1:2}",
         u"unexpected number literal at line 1, column 2; expected string literal"},
        {"trailing garbage", "[1] x", u"invalid literal at line 1, column 5"},
        {"second value", "1 2",
         u"unexpected number literal at line 1, column 3; expected end of input"},
        {"line comment", "// note\n1", u"invalid literal at line 1, column 1"},
        {"block comment", "[1 /* note */]", u"invalid literal at line 1, column 4"},
        {"misspelt literal on line 2", "[1,\n  tru]", u"invalid literal at line 2, column 6"},
        {"NaN", "NaN", u"invalid literal at line 1, column 1"},
        {"single quotes", "'a'", u"invalid literal at line 1, column 1"},
        {"leading zero", "01",
         u"unexpected number literal at line 1, column 2; expected end of input"},
        {"point without digits", "1.",
         u"invalid number at line 1, column 3; expected digit after '.'"},
        {"number too large", "[1e400]", u"number out of range at line 1, column 6"},
        {"unclosed text", "\"abc", u"invalid string: missing closing quote at line 1, column 5"},
        {"raw tab in text", "\"a\tb\"",
         u"invalid string: control character U+0009 (HT) must be escaped to \\u0009 or \\t at "
         u"line 1, column 3"},
        {"unknown escape", "\"\\x\"",
         u"invalid string: forbidden character after backslash at line 1, column 3"},
        {"lone high surrogate escape", "\"\\ud800\"",
         u"invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF at line 1, "
         u"column 8"},
        {"lone low surrogate escape", "\"\\udc00\"",
         u"invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF at line 1, column "
         u"7"},
        {"ill-formed UTF-8", "[\"\xff\"]",
         u"invalid string: ill-formed UTF-8 byte at line 1, column 3"},
        // Columns count UTF-16 code units: "ё" is one, "😀" two.
        {"column after non-ASCII", "[\"ё😀\", x]", u"invalid literal at line 1, column 9"},
    };
    for (const Case& c : cases) {
        const Result<Value> value = decodeJsonUtf8(QByteArrayView(c.utf8));
        ASSERT_FALSE(value.has_value()) << c.name;
        EXPECT_EQ(value.error().kind, u"json.syntax") << c.name;
        EXPECT_EQ(value.error().message, QStringView(c.message)) << c.name;

        // The text entry point reports the same, except for bytes that are not UTF-8 at all.
        if (QByteArrayView(c.utf8).isValidUtf8()) {
            const Result<Value> fromText = decodeJson(QString::fromUtf8(c.utf8));
            ASSERT_FALSE(fromText.has_value()) << c.name;
            EXPECT_EQ(fromText.error().message, QStringView(c.message)) << c.name;
        }
    }
}

TEST(JsonReader, UnpairedSurrogateInTextIsAnError)
{
    QString text = QStringLiteral("[\"a\",\n \"b");
    text += QChar(0xD800);
    text += QStringLiteral("\"]");
    const Result<Value> value = decodeJson(text);
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().kind, u"json.syntax");
    EXPECT_EQ(value.error().message,
              u"invalid text: unpaired surrogate U+D800 at line 2, column 4");
}

TEST(JsonReader, FastAndReportingReadersAgree)
{
    // Valid documents, each read by both readers: the same values of the same kinds.
    const char* const documents[] = {
        "0",
        "-0",
        "-0.0",
        "[0e0, 0E+0, 0.0e-0, 1e308, -1e-308, 10000000000000000000000]",
        "[9223372036854775807, 9223372036854775808, -9223372036854775808, 1e-400, -1e-400]",
        "[18446744073709551615, 18446744073709551616, 123456789012345678901234567890]",
        "[0.1, 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 1.5E+3, 1e2]",
        " \t\r\n{ \"a\" : [ true , false , null ] } \n",
        R"(["", "\u0000", "\ud83d\ude00", "\u00e9", "é😀", "\/\b\f\n\r\t\"\\", ""])",
        R"({"a":1,"b":{"a":2},"a":3,"":4,"":5})",
        R"({"k":{"k":{"k":{"k":[[[[{}]]]]}}}})",
        "\xEF\xBB\xBF{\"bom\":true}",
        // U+FEFF opening a text is a character there, not a byte-order mark.
        "\xEF\xBB\xBF{\"\xEF\xBB\xBFkey\":\"\xEF\xBB\xBFvalue\"}",
    };
    for (const char* document : documents) {
        const Result<Value> fast = decodeJsonUtf8(QByteArrayView(document));
        const Result<Value> reporting = decodeJsonReporting(document);
        ASSERT_EQ(fast.has_value(), reporting.has_value()) << document;
        if (!fast) {
            EXPECT_EQ(fast.error().message, reporting.error().message) << document;
            continue;
        }
        EXPECT_EQ(compact(*fast), compact(*reporting)) << document;
    }
    const Value marked = decodeJsonReporting("[\"\xEF\xBB\xBFx\"]").value();
    EXPECT_EQ(marked.toList()->at(0), Value(QStringLiteral("\uFEFFx")));
}

TEST(JsonReader, ManyKeysLongKeysAndSharedTexts)
{
    // More distinct keys than the reader shares, some of them long, each object's keys repeated.
    QByteArray text = "[";
    for (int object = 0; object < 2; ++object) {
        text += object == 0 ? "{" : ",{";
        for (int key = 0; key < 5000; ++key) {
            if (key > 0)
                text += ',';
            text += '"' + QByteArray(key % 7 == 0 ? 70 : 1, 'k') + QByteArray::number(key) +
                    "\":" + QByteArray::number(key);
        }
        text += '}';
    }
    text += ']';
    const Result<Value> value = decodeJsonUtf8(text);
    ASSERT_TRUE(value.has_value()) << value.error().message.toStdString();
    EXPECT_EQ(encodeJsonUtf8(*value).value(), text);
    const ValueMap& second = *value->toList()->at(1).toMap();
    EXPECT_EQ(second.value(Value(QStringLiteral("k4999"))), Value(4999));
    EXPECT_EQ(second.value(Value(QString(70, u'k') + u"4998")), Value(4998));

    // Texts read from one document are separate strings, however they are stored.
    Value words = decoded(uR"(["abc","abc","abd"])");
    QString first = words.toList()->at(0).toString();
    first[0] = u'X';
    EXPECT_EQ(compact(words), uR"(["abc","abc","abd"])");
}

TEST(JsonReader, ObjectsOfAListWithTheirOwnKeysAtEachPosition)
{
    // Neighbouring objects that share some keys at some positions, an empty key, a key that is
    // the prefix of another, a long key and repeated ones: each object keeps exactly its own keys.
    const QString longKey = QString(70, u'k');
    const QString text = uR"([{"a":1,"b":2},{"b":3,"a":4},{"":5,"a":6},{"a":7,"ab":8},)"_qs +
                         uR"({"a":9,"ab":10,"a":11},{")"_qs + longKey + uR"(":12,"a":13},)"_qs +
                         uR"({")"_qs + longKey + uR"(":14},{"":15,"":16}])"_qs;
    EXPECT_EQ(compact(decoded(text)),
              uR"([{"a":1,"b":2},{"b":3,"a":4},{"":5,"a":6},{"a":7,"ab":8},{"a":11,"ab":10},)"_qs +
                  uR"({")"_qs + longKey + uR"(":12,"a":13},{")"_qs + longKey +
                  uR"(":14},{"":16}])"_qs);
}

TEST(JsonReader, TextsOfAsciiRunsAroundOtherCharacters)
{
    // Runs of ASCII are converted a block at a time: characters of two, three and four bytes at
    // every place of runs shorter and longer than a block.
    for (const QString& other :
         {QString(QChar(0xE9)), QString(QChar(0x4E2D)), QString::fromUtf16(u"\U0001F600")}) {
        for (int length = 0; length <= 40; ++length) {
            for (int place = 0; place <= length; ++place) {
                QString text(length, u'a');
                for (int i = 0; i < length; ++i)
                    text[i] = QChar(u'a' + i % 26);
                text.insert(place, other);
                const Value value = decoded(QString(u"[\""_qs + text + u"\"]"_qs));
                ASSERT_TRUE(value.isList());
                EXPECT_EQ(value.toList()->at(0), Value(text)) << text.toStdString();
            }
        }
    }
}

TEST(JsonReader, KeysOfOneLengthThatDifferInOneCharacterStayApart)
{
    // The key at a position is compared with the one at that position in the object before:
    // every length up to a few words, and a difference at every place in the key.
    for (int length = 1; length <= 20; ++length) {
        const QString first(length, u'k');
        for (int place = 0; place < length; ++place) {
            QString second = first;
            second[place] = u'x';
            const QString text = u"[{\""_qs + first + u"\":1},{\""_qs + second + u"\":2}]"_qs;
            EXPECT_EQ(compact(decoded(text)), text) << text.toStdString();
        }
    }
}

TEST(JsonReader, RepeatedKeysFoundWhateverTheirKind)
{
    // Repeats among nested objects at the same positions, long keys the reader does not share,
    // keys past the size it tells apart itself, and keys read after its table of shared keys is
    // full: each repeat keeps the first position and takes the last value.
    const QByteArray longKey = '"' + QByteArray(70, 'k') + '"';
    QByteArray wide = "{";
    for (int key = 0; key < 20; ++key)
        wide += '"' + QByteArray::number(key) + "\":" + QByteArray::number(key) + ',';
    wide += R"("3":"again","0":"first"})";
    QByteArray afterFullTable = "[{";
    for (int key = 0; key < 4200; ++key)
        afterFullTable += (key > 0 ? ",\"" : "\"") + QByteArray::number(key) + "\":0";
    afterFullTable += R"(},{"x4199":1,"x4198":2,"x4199":3}])";

    struct Case {
        const char* name;
        QByteArray text;
        QByteArray expected;
    };
    const Case cases[] = {
        {"nested at the same positions", R"({"a":{"b":{"c":1,"c":2}},"b":3,"a":{"b":4}})",
         R"({"a":{"b":4},"b":3})"},
        {"long keys", '{' + longKey + ":1," + longKey + ":2,\"a\":3}",
         '{' + longKey + ":2,\"a\":3}"},
        {"more keys than told apart", wide,
         R"({"0":"first","1":1,"2":2,"3":"again","4":4,"5":5,"6":6,"7":7,"8":8,"9":9,)"
         R"("10":10,"11":11,"12":12,"13":13,"14":14,"15":15,"16":16,"17":17,"18":18,"19":19})"},
    };
    for (const Case& c : cases) {
        const Result<Value> value = decodeJsonUtf8(c.text);
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(encodeJsonUtf8(*value).value(), c.expected) << c.name;
    }
    const Result<Value> full = decodeJsonUtf8(afterFullTable);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(compact(full->toList()->at(1)), uR"({"x4199":3,"x4198":2})");
}

TEST(JsonReader, ReadsInARowAreIndependent)
{
    // The reader keeps its buffers between reads on a thread: what one read returned must not
    // change when the next read (smaller, larger, failing, or on another thread) reuses them.
    const QByteArray keysAndTexts = R"({"name":"first","tags":["a","bb"],"n":1})";
    const Result<Value> first = decodeJsonUtf8(keysAndTexts);
    ASSERT_TRUE(first.has_value());

    QByteArray large = "[";
    for (int i = 0; i < 20000; ++i)
        large += (i > 0 ? ",\"" : "\"") + QByteArray::number(i) + "-overwritten\"";
    large += ']';
    const Result<Value> second = decodeJsonUtf8(large);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(decodeJsonUtf8(R"({"name": )").has_value());
    const Result<Value> third = decodeJsonUtf8(R"({"name":"x"})");
    ASSERT_TRUE(third.has_value());

    EXPECT_EQ(encodeJsonUtf8(*first).value(), keysAndTexts);
    EXPECT_EQ(second->toList()->size(), 20000u);
    EXPECT_EQ(second->toList()->at(19999).toString(), u"19999-overwritten");
    EXPECT_EQ(compact(*third), uR"({"name":"x"})");

    Result<Value> onAnotherThread;
    std::thread([&] { onAnotherThread = decodeJsonUtf8(keysAndTexts); }).join();
    ASSERT_TRUE(onAnotherThread.has_value());
    EXPECT_EQ(encodeJsonUtf8(*onAnotherThread).value(), keysAndTexts);
}

TEST(JsonReader, DepthLimit)
{
    const auto nested = [](int depth, const char* open, const char* close) -> QByteArray {
        return QByteArray(open).repeated(depth) + '1' + QByteArray(close).repeated(depth);
    };
    for (const auto& [open, close] : {std::pair("[", "]"), std::pair("{\"k\":", "}")}) {
        const Result<Value> deepest = decodeJsonUtf8(nested(kJsonMaxDepth, open, close));
        EXPECT_TRUE(deepest.has_value()) << open;

        const Result<Value> tooDeep = decodeJsonUtf8(nested(kJsonMaxDepth + 1, open, close));
        ASSERT_FALSE(tooDeep.has_value()) << open;
        EXPECT_EQ(tooDeep.error().kind, u"json.depth");
        EXPECT_EQ(tooDeep.error().message, u"nesting deeper than 512 levels");
    }

    // Far deeper than any stack could follow: refused at the limit, not by a crash.
    const Result<Value> hostile = decodeJsonUtf8(QByteArray(100000, '['));
    ASSERT_FALSE(hostile.has_value());
    EXPECT_EQ(hostile.error().kind, u"json.depth");
}

// A JSON document carried as text inside another, read in one go.
TEST(JsonEmbeddedReader, DecodesTheMemberTextAsDecodeJsonWould)
{
    struct Case {
        QString outer;
        QString expected;
    };
    const Case cases[] = {
        {uR"({"url":"u","body":"[1,{\"k\":\"é\"}]","at":7})"_qs, uR"([1,{"k":"é"}])"_qs},
        // Escapes inside the member, escapes of escapes, and a pair of surrogates written out.
        {uR"({"body":"{\"a\\\"b\":\"\\u00e9\\ud83d\\ude00\\n\"}"})"_qs,
         u"{\"a\\\"b\":\"é😀\\n\"}"_qs},
        // A byte-order mark opening the embedded text is skipped, as decodeJson skips it.
        {uR"({"body":"\ufeff[2]"})"_qs, u"[2]"_qs},
        // A repeated member takes the last value.
        {uR"({"body":1,"body":"[3]"})"_qs, u"[3]"_qs},
        // An outer integer beyond 64 bits is read by the reporting reader.
        {uR"({"at":123456789012345678901234567890,"body":"[4]"})"_qs, u"[4]"_qs},
        {u"\uFEFF{\"body\":\"5\"}"_qs, u"5"_qs},
    };
    for (const Case& c : cases) {
        const Result<Value> value =
            decodeJsonEmbedded(c.outer, u"body", [](const ValueMap&) { return true; });
        ASSERT_TRUE(value.has_value())
            << c.outer.toStdString() << ": " << value.error().message.toStdString();
        EXPECT_EQ(compact(*value), c.expected) << c.outer.toStdString();
    }
}

TEST(JsonEmbeddedReader, ShowsTheOtherMembersInOrderWithoutTheEmbeddedOne)
{
    QString seen;
    const Result<Value> value =
        decodeJsonEmbedded(uR"({"url":"u","body":"[1]","at":7,"more":{"x":[true]}})", u"body",
                           [&](const ValueMap& others) {
                               auto copy = std::make_shared<ValueMap>(others);
                               seen = compact(Value(std::move(copy)));
                               return true;
                           });
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(seen, uR"({"url":"u","at":7,"more":{"x":[true]}})");
}

TEST(JsonEmbeddedReader, FailsWithoutAnEmbeddedDocument)
{
    struct Case {
        QString outer;
        bool accepted;
        QString kind;
    };
    const Case cases[] = {
        {u"[]"_qs, true, u"json.embedded"_qs},
        {u"\"body\""_qs, true, u"json.embedded"_qs},
        {uR"({"url":"u"})"_qs, true, u"json.embedded"_qs},
        {uR"({"body":{"a":1}})"_qs, true, u"json.embedded"_qs},
        {uR"({"body":"[1]","body":null})"_qs, true, u"json.embedded"_qs},
        {uR"({"body":"[1]"})"_qs, false, u"json.embedded"_qs},
        // A big integer sends the outer document to the reporting reader, which must refuse too.
        {uR"({"at":123456789012345678901234567890,"body":"[1]"})"_qs, false, u"json.embedded"_qs},
        {uR"({"at":123456789012345678901234567890,"body":2})"_qs, true, u"json.embedded"_qs},
        {uR"({"body":"not json"})"_qs, true, u"json.syntax"_qs},
        {uR"({"body":"[1]",})"_qs, true, u"json.syntax"_qs},
        {u"{\"body\":\"[1]\",\"x\":\"\xD800\"}"_qs, true, u"json.syntax"_qs},
    };
    for (const Case& c : cases) {
        const Result<Value> value =
            decodeJsonEmbedded(c.outer, u"body", [&](const ValueMap&) { return c.accepted; });
        ASSERT_FALSE(value.has_value()) << c.outer.toStdString();
        EXPECT_EQ(value.error().kind, c.kind) << c.outer.toStdString();
    }
}

TEST(JsonEmbeddedReader, TheEmbeddedDocumentHasTheDepthLimitOfItsOwn)
{
    const auto nestedText = [](int depth) -> QString {
        return QString(depth, u'[') + QString(depth, u']');
    };
    const auto outerOf = [&](int depth) -> QString {
        return u"{\"body\":\""_qs + nestedText(depth) + u"\"}"_qs;
    };
    const auto acceptAll = [](const ValueMap&) { return true; };
    EXPECT_TRUE(decodeJsonEmbedded(outerOf(kJsonMaxDepth), u"body", acceptAll).has_value());
    const Result<Value> tooDeep =
        decodeJsonEmbedded(outerOf(kJsonMaxDepth + 1), u"body", acceptAll);
    ASSERT_FALSE(tooDeep.has_value());
    EXPECT_EQ(tooDeep.error().kind, u"json.depth");
}

// ---- The scan of an outer document ----

// What the embedded read must give: the outer document read whole, then its member's text.
Result<Value> generalEmbeddedRead(const QString& outer)
{
    TRY_ASSIGN(value, decodeJson(outer));
    const Value body = value.isMap() ? value.toMap()->value(Value(u"body"_qs)) : Value();
    if (!body.isString())
        return fail(u"json.embedded"_qs, u"no text"_qs);
    return decodeJson(body.toString());
}

void expectSameAsGeneralRead(const QString& outer)
{
    const Result<Value> expected = generalEmbeddedRead(outer);
    const Result<Value> actual =
        decodeJsonEmbedded(outer, u"body", [](const ValueMap&) { return true; });
    ASSERT_EQ(actual.has_value(), expected.has_value()) << outer.toStdString();
    if (expected) {
        EXPECT_EQ(compact(*actual), compact(*expected)) << outer.toStdString();
    } else {
        EXPECT_EQ(actual.error().kind, expected.error().kind) << outer.toStdString();
        // The embedded read says in its own words why there is no member text.
        if (expected.error().kind != u"json.embedded") {
            EXPECT_EQ(actual.error().message, expected.error().message) << outer.toStdString();
        }
    }
}

// The member's text as written between its quotes in `outer`, for the unescaper itself.
QStringView memberTextOf(const QString& outer)
{
    const qsizetype start = outer.indexOf(u"\"body\":\""_qs) + 8;
    return QStringView(outer).mid(start);
}

// Lengths of plain text before a piece: none, shorter than a bulk step, either side of one and
// of two steps of either width.
constexpr int kLeadLengths[] = {0, 1, 7, 14, 15, 16, 17, 30, 31, 32, 33, 47, 62, 63, 64, 65};

// Every way of stepping through text that this processor runs.
std::vector<JsonUnescapeSteps> stepsThisProcessorRuns()
{
    std::vector<JsonUnescapeSteps> steps;
    for (const JsonUnescapeSteps candidate :
         {JsonUnescapeSteps::Widest, JsonUnescapeSteps::ThirtyTwoUnits,
          JsonUnescapeSteps::SixteenUnits, JsonUnescapeSteps::SixteenUnitsPlain}) {
        if (processorRuns(candidate))
            steps.push_back(candidate);
    }
    return steps;
}

// Pieces of an outer document's member text that stand for valid text, escaped at the outer
// level: they must come out of the unescaper as the general read gives them.
TEST(JsonEmbeddedScan, UnescapesEveryFormAtEveryPositionOfAStep)
{
    const QString pieces[] = {
        uR"(\")"_qs,   // an escaped quote of the inner document
        uR"(\\\\)"_qs, // an escaped backslash of the inner document, escaped again
        uR"(\/)"_qs,
        uR"(\u00e9)"_qs,       // two bytes of UTF-8
        uR"(\u4E2D)"_qs,       // three bytes, capital hex digits
        uR"(\ud83d\ude00)"_qs, // a pair of escaped surrogates
        // Characters beyond ASCII as they are: two and three bytes, a pair of surrogates (split by
        // a step where the plain text before it is 15 units long), and the last ASCII character.
        QString(QChar(0xE9)),
        QString(QChar(0x4E2D)),
        QString::fromUtf16(u"\U0001F600"),
        QString(QChar(0x7F)),
        uR"(\u0041\\n)"_qs, // plain text escaped, then an escaped inner escape
        // Escaped quotes every few units, as in a document carried as text, with escaped slashes
        // and an escaped inner escape among them.
        QString(uR"(\",\")"_qs).repeated(6),
        uR"(\/\",\"\/\",\"\/)"_qs,
        uR"(\",\"\\\",\")"_qs,
        uR"(\",\"\\\\\",\"x\",\"é\",\")"_qs,
    };
    for (const QString& piece : pieces) {
        for (const int lead : kLeadLengths) {
            for (const int trail : {0, 1, 16, 20}) {
                const QString outer = u"{\"url\":\"u\",\"body\":\"[\\\""_qs + QString(lead, u'a') +
                                      piece + QString(trail, u'b') + u"\\\"]\",\"at\":7}"_qs;
                expectSameAsGeneralRead(outer);
                const Value member = decoded(outer).toMap()->value(Value(u"body"_qs));
                for (const JsonUnescapeSteps steps : stepsThisProcessorRuns()) {
                    QByteArray utf8;
                    const std::optional<qsizetype> read =
                        unescapeJsonStringToUtf8(memberTextOf(outer), utf8, steps);
                    const std::string context =
                        outer.toStdString() + " in steps " + std::to_string(int(steps));
                    ASSERT_TRUE(read.has_value()) << context;
                    EXPECT_EQ(utf8, member.toString().toUtf8()) << context;
                    EXPECT_EQ(memberTextOf(outer).at(*read - 1), u'"') << context;
                    EXPECT_EQ(memberTextOf(outer).mid(*read), u",\"at\":7}") << context;
                }
            }
        }
    }
}

// Text JSON does not allow in a string, at every position of a step: the unescaper turns it down
// and the embedded read says what the general read says.
TEST(JsonEmbeddedScan, TurnsDownInvalidTextAtEveryPositionOfAStep)
{
    const QString pieces[] = {
        uR"(\x)"_qs,           // no such escape
        uR"(\",\"\x\",\")"_qs, // one among escaped quotes
        uR"(\u12)"_qs,         // too few digits
        uR"(\u12g4)"_qs,       // not a digit
        uR"(\ud83d)"_qs,       // a high surrogate alone
        uR"(\ude00)"_qs,       // a low surrogate alone
        uR"(\ud83d\u0041)"_qs, // a high surrogate before another character
        QString(QChar(0x01)),  // a raw control character
        QString(QChar(0x1F)),
        QString(QChar(0xD800)), // a lone surrogate in the text itself
        QString(QChar(0xDC00)) + u'x',
    };
    for (const QString& piece : pieces) {
        for (const int lead : kLeadLengths) {
            const QString outer =
                u"{\"body\":\"[\\\""_qs + QString(lead, u'a') + piece + u"\\\"]\"}"_qs;
            expectSameAsGeneralRead(outer);
            for (const JsonUnescapeSteps steps : stepsThisProcessorRuns()) {
                QByteArray utf8;
                EXPECT_FALSE(unescapeJsonStringToUtf8(memberTextOf(outer), utf8, steps).has_value())
                    << outer.toStdString() << " in steps " << int(steps);
            }
            // The text ending inside the member, after the piece or inside an escape.
            expectSameAsGeneralRead(u"{\"body\":\""_qs + QString(lead, u'a') + piece);
            expectSameAsGeneralRead(u"{\"body\":\""_qs + QString(lead, u'a') + u'\\');
        }
    }
}

TEST(JsonEmbeddedScan, TakesAnEnvelopeApartOrLeavesItToTheGeneralRead)
{
    QByteArray room;
    const std::optional<EmbeddedJsonScan> envelope = scanEmbeddedJson(
        u"\uFEFF { \"url\" : \"u\" ,\"body\":\"[1,\\\"\u00e9\\\"]\", \"at\":7, \"x\":[{\"a\":\"]\"}] }\n"_qs,
        u"body", room, 64);
    ASSERT_TRUE(envelope.has_value());
    EXPECT_EQ(envelope->others, uR"({"url" : "u","at":7,"x":[{"a":"]"}]})");
    ASSERT_TRUE(envelope->embedded.has_value());
    EXPECT_EQ(QByteArray(envelope->embedded->data(), qsizetype(envelope->embedded->size())),
              QByteArray("[1,\"\xC3\xA9\"]"));
    EXPECT_GE(room.size(), qsizetype(envelope->embedded->size()) + 64);

    // Left to the general read, which knows what they mean or what is wrong with them.
    const QString generalOnly[] = {
        uR"({"b\u006fdy":"[1]"})"_qs,
        uR"({"body":{"a":1}})"_qs,
        uR"({"body":"[1]",})"_qs,
        uR"({"body":"[1]"} x)"_qs,
        uR"({"body":"[1]" "at":1})"_qs,
        uR"({"x":"open)"_qs,
        uR"([])"_qs,
        uR"({"body":"[1]")"_qs,
    };
    for (const QString& outer : generalOnly) {
        EXPECT_FALSE(scanEmbeddedJson(outer, u"body", room, 64).has_value()) << outer.toStdString();
        expectSameAsGeneralRead(outer);
    }
    // An answer of many small objects, as a server sends them, in a stored envelope.
    ValueList items;
    for (int i = 0; i < 300; ++i) {
        auto item = std::make_shared<ValueMap>();
        item->insert(Value(u"id"_qs), Value(i));
        item->insert(
            Value(u"title"_qs),
            Value(QStringLiteral("Item \"%1\" / \\ é %2").arg(i).arg(QString(i % 23, u'-'))));
        items.push_back(Value(std::move(item)));
    }
    auto manyItems = std::make_shared<ValueMap>();
    manyItems->insert(Value(u"url"_qs), Value(u"u"_qs));
    manyItems->insert(Value(u"body"_qs), Value(compact(Value::list(std::move(items)))));
    manyItems->insert(Value(u"at"_qs), Value(7));
    const QString stored = compact(Value(std::move(manyItems)));
    EXPECT_TRUE(scanEmbeddedJson(stored, u"body", room, 64).has_value());
    expectSameAsGeneralRead(stored);

    // The other members are only delimited by the scan; decoding them finds what is wrong.
    for (const QString& outer : {uR"({"x":[1},"body":"[1]"})"_qs, uR"({"x":tru,"body":"[1]"})"_qs,
                                 uR"({"x":1 2,"body":"[1]"})"_qs}) {
        expectSameAsGeneralRead(outer);
    }
}

} // namespace
} // namespace quorl
