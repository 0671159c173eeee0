/*
 * Pins down the sidecar's line protocol in three steps: decoding a JSON line into a hello, event
 * or response, encoding a request, and cutting a byte stream into lines. Parsing gives an optional
 * variant, so the tests check presence and kind before reading a field. A line that fits none of
 * the kinds gives none, while some wrong inner values are tolerated.
 */
#include "git/sidecar_message.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(SidecarMessageTest, ReadsTheThreeKindsOfLine)
{
    // A fractional protocol is cut to its whole part, 1.9 to 1. The number among the features and
    // the extra "pid" key do not spoil the line.
    auto hello = parseSidecarMessage(
        uR"({"event":"hello","protocol":1.9,"engine":"quorl-git 0.1","libgit2":"1.5.1","features":["a",2],"pid":7})");
    ASSERT_TRUE(hello && std::holds_alternative<SidecarHello>(*hello));
    EXPECT_EQ(std::get<SidecarHello>(*hello).protocol, 1);
    EXPECT_EQ(std::get<SidecarHello>(*hello).libgit2, u"1.5.1"_qs);
    // An absent protocol reads as -1, whereas one of the wrong type loses the whole line.
    auto bare = parseSidecarMessage(uR"({"event":"hello"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(std::get<SidecarHello>(*bare).protocol, -1);

    auto event = parseSidecarMessage(uR"({"event":"progress","id":3,"data":{"n":1}})");
    ASSERT_TRUE(event && std::holds_alternative<SidecarEvent>(*event));
    EXPECT_EQ(std::get<SidecarEvent>(*event).id, 3);

    auto reply = parseSidecarMessage(uR"({"id":7,"ok":true,"result":5})");
    ASSERT_TRUE(reply && std::holds_alternative<SidecarResponse>(*reply));
    EXPECT_TRUE(std::get<SidecarResponse>(*reply).ok);
    EXPECT_EQ(std::get<SidecarResponse>(*reply).result, Value(5));

    // A code outside the known set becomes GitErrorCode::unknown, but its message and detail are
    // kept.
    auto failure = parseSidecarMessage(
        uR"({"id":8,"ok":false,"error":{"code":"made_up","message":"m","detail":{"k":1}}})");
    ASSERT_TRUE(failure);
    const auto& error = std::get<SidecarResponse>(*failure).error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, GitErrorCode::unknown);
    EXPECT_EQ(error->message, u"m"_qs);
    EXPECT_EQ(error->detail.toMap()->value(u"k"_qs), Value(1));
    // The text "true" is not the boolean: the line still parses, as a failed response.
    EXPECT_FALSE(std::get<SidecarResponse>(*parseSidecarMessage(uR"({"id":9,"ok":"true"})")).ok);
    // An "error" that is not a map is dropped, so a failed response may carry no error.
    EXPECT_FALSE(
        std::get<SidecarResponse>(*parseSidecarMessage(uR"({"id":9,"ok":false,"error":"x"})"))
            .error);
}

TEST(SidecarMessageTest, LinesOfWrongShapeOrTypeAreLost)
{
    for (const char16_t* line :
         {u"not json", u"[1]", u"{}", u"{\"id\":1}", uR"({"event":"hello","protocol":"1"})",
          uR"({"event":"progress","id":"3"})", uR"({"event":"progress","data":[]})",
          uR"({"id":"7","ok":true})", uR"({"event":"hello","features":"x"})"})
        EXPECT_FALSE(parseSidecarMessage(line)) << QString::fromUtf16(line).toStdString();
}

TEST(SidecarMessageTest, RequestsKeepTheirKeyOrder)
{
    // "b" goes in before "a", so sorted output would fail the comparison.
    Value args = Value::map();
    args.toMap()->insert(u"b"_qs, 1);
    args.toMap()->insert(u"a"_qs, 2);
    EXPECT_EQ(encodeSidecarRequest(args, 4, u"status"_qs, u"/r"_qs),
              uR"({"id":4,"op":"status","repo":"/r","args":{"b":1,"a":2}})");
    EXPECT_EQ(encodeSidecarRequest(Value::map(), 5, u"ping"_qs),
              uR"({"id":5,"op":"ping","args":{}})");
}

TEST(SidecarMessageTest, SplitsLinesAtEveryBreakAndAcrossChunks)
{
    NdjsonLineSplitter splitter;
    // "tw" has no break yet and must wait for the next chunk.
    QStringList lines = splitter.push("one\r\ntw");
    // A lone carriage return ends "two". The chunk then stops after the first of the two UTF-8
    // bytes of "é", so decoding has to wait for the rest.
    lines += splitter.push("o\rthr\xc3");
    // Empty and blank lines give nothing, and "four" comes out only through finish().
    lines += splitter.push("\xa9\n\n   \nfour");
    lines += splitter.finish();
    EXPECT_EQ(lines, (QStringList{u"one"_qs, u"two"_qs, u"thr\u00e9"_qs, u"four"_qs}));

    NdjsonLineSplitter small(8);
    (void)small.push("0123456789");
    EXPECT_TRUE(small.overflowed());
}

} // namespace
} // namespace quorl
