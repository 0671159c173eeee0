/*
 * Checks how decodeQuorlData picks a format by file name: a .jsonl text becomes a list with one
 * value per non-blank line, and other names are read as a single JSON document. Results are
 * compared as compact JSON text, errors by their kind and, for lines, by their message.
 */
#include "assets/data_file.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Comparing encoded text lets one string stand for a whole nested value.
QString compact(const Value& value)
{
    return encodeJson(value).value();
}

TEST(DataFile, DataFilesAreJsonAndJsonLines)
{
    // The extension is compared without regard to case and must end the path, so a directory
    // called a.json does not count.
    EXPECT_TRUE(isQuorlDataFile(u"data/a.json"));
    EXPECT_TRUE(isQuorlDataFile(u"data/a.JSONL"));
    EXPECT_FALSE(isQuorlDataFile(u"data/a.csv"));
    EXPECT_FALSE(isQuorlDataFile(u"data/a.json/x"));
}

TEST(DataFile, JsonLinesSkipBlankLinesWithAnyLineBreak)
{
    // The text mixes CR LF, LF and a lone CR as line breaks, and blanks around a row are ignored.
    const Result<Value> rows =
        decodeQuorlData(u"data/rows.jsonl", u"{\"a\":1}\r\n\n  [2, 3]  \r\"x\"\n\n");
    ASSERT_TRUE(rows.has_value()) << rows.error().message.toStdString();
    EXPECT_EQ(compact(*rows), QStringLiteral("[{\"a\":1},[2,3],\"x\"]"));

    const Result<Value> empty = decodeQuorlData(u"data/rows.jsonl", u"\n \n");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(compact(*empty), QStringLiteral("[]"));
}

TEST(DataFile, BrokenJsonLineIsNamedByItsNumberAmongAllLines)
{
    struct Case {
        const char16_t* text;
        int line;
    };
    const Case cases[] = {
        {u"{\"a\":1}\n\n{broken\n{\"b\":2}", 3},
        {u"1\r\n\r\n{broken", 3},
        {u"1\r\r{broken", 3},
        {u"{broken", 1},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const Result<Value> rows = decodeQuorlData(u"rows.jsonl", text);
        ASSERT_FALSE(rows.has_value()) << text.toStdString();
        // Decoding the broken line alone supplies the expected tail of the message, so the test
        // does not depend on the JSON reader's wording.
        const Result<Value> lineAlone = decodeJson(u"{broken");
        ASSERT_FALSE(lineAlone.has_value());
        EXPECT_EQ(rows.error().message,
                  QStringLiteral("line %1: ").arg(c.line) + lineAlone.error().message);
        EXPECT_EQ(rows.error().kind, QStringLiteral("data.format"));
    }
}

TEST(DataFile, OtherFilesAreOneJsonDocument)
{
    const Result<Value> document = decodeQuorlData(u"data/a.json", u"{\"k\": [1, 2.5]}");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(compact(*document), QStringLiteral("{\"k\":[1,2.5]}"));

    // A line break does not separate documents in a .json file, so the second number is a syntax
    // error.
    const Result<Value> twoLines = decodeQuorlData(u"data/a.json", u"1\n2");
    ASSERT_FALSE(twoLines.has_value());
    EXPECT_EQ(twoLines.error().kind, QStringLiteral("json.syntax"))
        << "the reader's own error passes through";
}

} // namespace
} // namespace quorl
