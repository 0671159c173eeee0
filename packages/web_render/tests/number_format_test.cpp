/*
 * Checks that numbers become the same text in generated pages as a browser would print. Two
 * yardsticks are used: a table of reference rows, loaded anew by each test that needs it, and
 * formatShortestDouble, against which the faster ways to whole and short decimal numbers are
 * compared over large sets of values. The fixed and svg forms derive their expected text from the
 * table's toFixed columns, and a closing list of named cases covers the remaining forms and
 * special values.
 */
#include "web_render/number_format.h"

#include "base/number_text.h"
#include "fs/files.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace quorl {
namespace {

// One line of the table: the number, its plain text, and its text with two and with four decimals.
struct ReferenceRow {
    double value;
    QString string;
    QString fixed2;
    QString fixed4;
};

// The table that scripts/web_number_reference.js wrote with Node.js: each sample's exact bits and
// what the browser prints for it.
std::vector<ReferenceRow> referenceRows()
{
    // A failed read is recorded as a test failure and then goes on with empty text, which gives no
    // rows.
    Result<QString> text =
        readTextFile(QStringLiteral(WEB_RENDER_TEST_DATA "/number_reference.tsv"));
    EXPECT_TRUE(text.has_value());
    std::vector<ReferenceRow> rows;
    for (const QString& line : text.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 4)
            continue;
        bool ok = false;
        // The first field is the double's 64 bits in hex, so no decimal parsing can shift the
        // sample: 3ff0000000000000 is 1.0.
        const quint64 bits = fields[0].toULongLong(&ok, 16);
        EXPECT_TRUE(ok) << line.toStdString();
        rows.push_back({std::bit_cast<double>(bits), fields[1], fields[2], fields[3]});
    }
    return rows;
}

TEST(WebNumberTest, ShortestTextMatchesTheBrowser)
{
    const std::vector<ReferenceRow> rows = referenceRows();
    // Without this floor a missing or emptied table would let the loop pass with nothing compared.
    ASSERT_GT(rows.size(), 40u);
    for (const ReferenceRow& row : rows)
        EXPECT_EQ(WebNumber::shortest(row.value), row.string) << row.string.toStdString();
}

// Whole numbers take a short way to their digits (small ones come from a shared table): it must
// print what the shortest-digit search prints, at the table's edge, for negatives and negative
// zero, up to the last exactly representable magnitudes and past them.
TEST(WebNumberTest, WholeNumbersPrintAsTheShortestSearchDoes)
{
    // 9007199254740991 is 2^53 - 1, and up to 2^53 each whole number has a double of its own.
    // 12.5, -0.5, infinity and NaN are not whole and have to come out right beside the short way.
    const double samples[] = {0.0,
                              -0.0,
                              1,
                              9,
                              10,
                              99,
                              100,
                              255,
                              256,
                              -1,
                              -255,
                              -256,
                              1234567,
                              -987654321,
                              1e15,
                              -1e15,
                              9007199254740991.0,
                              -9007199254740991.0,
                              9007199254740992.0,
                              -9007199254740992.0,
                              1e21,
                              12.5,
                              -0.5,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double value : samples) {
        const QString expected = formatShortestDouble(value);
        EXPECT_EQ(WebNumber::shortest(value), expected) << expected.toStdString();
        EXPECT_EQ(WebNumber::pixels(value), expected + QStringLiteral("px"))
            << expected.toStdString();
    }
    // Runs without gaps across the edges at 255/256 and -255/-256, where an index off by one would
    // show.
    for (int n = -300; n <= 300; ++n) {
        EXPECT_EQ(WebNumber::shortest(n), formatShortestDouble(n)) << n;
        EXPECT_EQ(WebNumber::pixels(n), formatShortestDouble(n) + QStringLiteral("px")) << n;
    }
    // A shared text behaves as any other when changed.
    QString text = WebNumber::pixels(12);
    // The append must work on a copy. If it reached the shared entry, the second pixels(12) below
    // would return the changed text.
    text += u'!';
    EXPECT_EQ(text, u"12px!");
    EXPECT_EQ(WebNumber::pixels(12), u"12px");
}

// Numbers of a few decimals take a short way to their text as well: it must print what the
// shortest-digit search prints for every number of up to four decimals near zero and near the
// edge of the short way, for sums that miss their decimal (0.1 + 0.2), for the neighbours of
// short decimals, and for random doubles.
TEST(WebNumberTest, FewDecimalsPrintAsTheShortestSearchDoes)
{
    std::vector<double> values;
    // Dividing gives the double nearest to the decimal, the one a short text stands for;
    // multiplying by 0.1 can miss it, as 3 * 0.1 is 0.30000000000000004. The ranges run from -2000
    // to 2000 for tenths down to -2 to 2 for ten-thousandths.
    for (int n = -20000; n <= 20000; ++n) {
        values.push_back(n / 10.0);
        values.push_back(n / 100.0);
        values.push_back(n / 1000.0);
        values.push_back(n / 10000.0);
    }
    // The first two edges are 2^31 - 1 and 2^31. With n = 8 the first gives 2147483647.008 and
    // -2147483647.08, so both signs and both lengths of fraction are tried.
    for (const double edge : {2147483647.0, 2147483648.0, 1e9, 123456789.0}) {
        for (int n = 1; n < 1000; n += 7) {
            values.push_back(edge + n / 1000.0);
            values.push_back(-edge - n / 100.0);
        }
    }
    // Values that look short but are not, such as 0.7 * 3, which is 2.0999999999999996, and direct
    // neighbours of short decimals. Rounding these to a few decimals would print another number.
    // 5e-324 is the smallest positive double.
    values.insert(values.end(), {0.1 + 0.2, 1.0 / 3, 2.0 / 3, 0.7 * 3, 1e-7, 5e-324, 1e-3, 0.0005,
                                 std::nextafter(2.5, 3.0), std::nextafter(0.1, 0.0),
                                 std::nextafter(12.345, 13.0), -std::nextafter(0.38, 1.0)});
    // The fixed seed repeats the same sequence on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(56);
    std::uniform_real_distribution<double> spread(-5000.0, 5000.0);
    for (int i = 0; i < 20000; ++i) {
        const double value = spread(random);
        values.push_back(value);
        // Also tries the nearest two-decimal number: 1234.5678 becomes 123457 / 100, which is
        // 1234.57.
        values.push_back(std::round(value * 100) / 100);
    }
    for (const double value : values) {
        const QString expected = formatShortestDouble(value);
        // ASSERT stops at the first mismatch; with about 200,000 values, EXPECT could flood the
        // log.
        ASSERT_EQ(WebNumber::shortest(value), expected) << expected.toStdString();
        ASSERT_EQ(WebNumber::pixels(value), expected + QStringLiteral("px"))
            << expected.toStdString();
    }
}

// The browser's shortest text of every reference number, with the unit behind it.
TEST(WebNumberTest, PixelsAreTheShortestTextWithItsUnit)
{
    for (const ReferenceRow& row : referenceRows())
        EXPECT_EQ(WebNumber::pixels(row.value), row.string + QStringLiteral("px"))
            << row.string.toStdString();
}

TEST(WebNumberTest, FixedPixelsFollowTheBrowsersToFixed)
{
    for (const ReferenceRow& row : referenceRows()) {
        // Only a fraction of two zeros is dropped: 20.00 becomes 20, while 12.50 keeps its last
        // zero.
        QString expected = row.fixed2;
        if (expected.endsWith(QLatin1String(".00")))
            expected.chop(3);
        EXPECT_EQ(WebNumber::fixedPixels(row.value), expected + QStringLiteral("px"))
            << row.string.toStdString();
    }
}

TEST(WebNumberTest, SvgNumbersRoundLikeTheBrowsersToFixed)
{
    for (const ReferenceRow& row : referenceRows()) {
        // Whole numbers are left to the named cases below. Exponent forms are skipped because
        // stripping zeros would damage the exponent, turning 1e+30 into 1e+3.
        if (row.value == std::trunc(row.value) || row.fixed4.contains(u'e'))
            continue;
        QString expected = row.fixed4;
        // Zeros go first, then a bare point. The point stops the loop before it reaches the whole
        // part: 100.0000 becomes 100. and then 100, not 1.
        while (expected.endsWith(u'0'))
            expected.chop(1);
        if (expected.endsWith(u'.'))
            expected.chop(1);
        EXPECT_EQ(WebNumber::svg(row.value), expected) << row.string.toStdString();
    }
}

struct NumberCase {
    const char* name;
    QString actual;
    QString expected;
};

TEST(WebNumberTest, NamedForms)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // plain tells a double from an integer, 1.0 against 100, and shortest gives a null string for
    // a text value, even one that reads as a number. svg turns NaN and infinity into 0, since SVG
    // has no number syntax for them, and keeps the minus of a value that rounds to zero. script
    // writes 0.1 + 0.2 with all its digits, so the same double is read back.
    const NumberCase cases[] = {
        {"plainKeepsPointZero", WebNumber::plain(1.0), u"1.0"_qs},
        {"plainZero", WebNumber::plain(0.0), u"0.0"_qs},
        {"plainInteger", WebNumber::plain(Value(100)), u"100"_qs},
        {"plainFraction", WebNumber::plain(0.5), u"0.5"_qs},
        {"shortestInteger", WebNumber::shortest(Value(7)), u"7"_qs},
        {"shortestOfText", WebNumber::shortest(Value(u"7")), QString()},
        {"svgNotANumber", WebNumber::svg(nan), u"0"_qs},
        {"svgInfinity", WebNumber::svg(-infinity), u"0"_qs},
        {"svgWhole", WebNumber::svg(-2.0), u"-2"_qs},
        {"svgFourDecimals", WebNumber::svg(1.0 / 3), u"0.3333"_qs},
        {"svgRoundsToWhole", WebNumber::svg(100.00004), u"100"_qs},
        {"svgNegativeZeroKept", WebNumber::svg(-0.00001), u"-0"_qs},
        {"svgRoundsTheFifthDecimal", WebNumber::svg(0.12345), u"0.1235"_qs},
        {"svgWholeDouble", WebNumber::svg(2.0), u"2"_qs},
        {"svgTinyIsZero", WebNumber::svg(1e-5), u"0"_qs},
        {"fixedPixelsKeepsInnerZero", WebNumber::fixedPixels(12.5), u"12.50px"_qs},
        {"fixedPixelsWhole", WebNumber::fixedPixels(20), u"20px"_qs},
        {"scriptNumber", WebNumber::script(Value(0.1 + 0.2)), u"0.30000000000000004"_qs},
    };
    for (const NumberCase& testCase : cases)
        EXPECT_EQ(testCase.actual, testCase.expected) << testCase.name;
}

} // namespace
} // namespace quorl
