/*
 * Feeds theme documents written as JSON text to checkThemeDocument and compares both halves of its
 * answer: the document kept, encoded back to text, and the list of problems. Comparing text makes
 * the order of keys and the way values are written part of what is expected. The inputs range from
 * one bad value each, through a document with none, to a list in place of an object and far too
 * many colours.
 */
#include "theme_scheme/document_check.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Text that does not decode fails the test but still yields a default Value. An ASSERT cannot be
// used here, since it returns nothing from a function that must return a Value.
Value json(const QString& text)
{
    Result<Value> decoded = decodeJson(text);
    EXPECT_TRUE(decoded.has_value()) << text.toStdString();
    return decoded ? *decoded : Value();
}

// A document that cannot be encoded becomes an empty text, which differs from each expected text
// in these tests and so shows up as a failed comparison.
QString encoded(const MapRef& map)
{
    return encodeJson(Value(map)).value_or(QString());
}

// Each bad value is left out with a problem naming its key, and the rest of the document is kept.
TEST(ThemeDocumentCheck, BadValuesAreLeftOutAndNamed)
{
    // A container of the wrong kind goes together with its key, as "radii": 8 does, while an
    // object that loses its last entry stays as {}.
    const struct {
        QString input;
        QString kept;
        QString problem; // the start of the one problem
    } cases[] = {
        {uR"({"colors": {"primary": "#0061A4", "hero": "blue-ish"}})"_qs,
         uR"({"colors":{"primary":"#0061A4"}})"_qs,
         u"colors.hero: \"blue-ish\" is not a colour"_qs},
        {uR"({"colors": {"hero": true}, "brightness": "dark"})"_qs,
         uR"({"colors":{},"brightness":"dark"})"_qs, u"colors.hero: true is not a colour"_qs},
        {uR"({"colors": ["#FFFFFF"], "spacing": {"s": 4}})"_qs, uR"({"spacing":{"s":4}})"_qs,
         u"colors: must be an object, got "_qs},
        {uR"({"typography": {"fontFamily": 12, "textStyles": {"body": {"size": 14}}}})"_qs,
         uR"({"typography":{"textStyles":{"body":{"size":14}}}})"_qs,
         u"typography.fontFamily: must be text"_qs},
        {uR"({"typography": {"textStyles": {"body": 14}}})"_qs,
         uR"({"typography":{"textStyles":{}}})"_qs,
         u"typography.textStyles.body: must be an object"_qs},
        {uR"({"textStyle": {"body": {"fontSize": 14, "fontWeight": 1200}}})"_qs,
         uR"({"textStyle":{"body":{"fontSize":14}}})"_qs,
         u"textStyle.body.fontWeight: 1200 is not a weight"_qs},
        {uR"({"radii": 8, "colors": {"primary": 4278190335}})"_qs,
         uR"({"colors":{"primary":4278190335}})"_qs, u"radii: must be an object"_qs},
    };
    for (const auto& c : cases) {
        const ThemeDocumentCheck checked = checkThemeDocument(json(c.input));
        EXPECT_EQ(encoded(checked.document), c.kept) << c.input.toStdString();
        // Must stop the test on failure, as front() of an empty list is undefined.
        ASSERT_EQ(checked.problems.size(), 1) << c.input.toStdString();
        EXPECT_TRUE(checked.problems.front().startsWith(c.problem))
            << checked.problems.front().toStdString();
    }
}

TEST(ThemeDocumentCheck, AGoodDocumentIsKeptWhole)
{
    // Written without spaces, just as the encoder writes it, so the same text serves as input and
    // as expected output.
    const QString text =
        uR"({"brightness":"light","colors":{"primary":"#0061A4","hero":"0xFF112233"},"textStyle":{"body":{"fontSize":14,"fontWeight":500,"fontFamily":"Inter"}},"breakpoints":{"compact":0},"custom":{"a":1}})"_qs;
    const ThemeDocumentCheck checked = checkThemeDocument(json(text));
    EXPECT_TRUE(checked.problems.isEmpty()) << checked.problems.join(u'\n').toStdString();
    EXPECT_EQ(encoded(checked.document), text);
}

TEST(ThemeDocumentCheck, NoObjectAndTooManyColours)
{
    const ThemeDocumentCheck list = checkThemeDocument(json(u"[1, 2]"_qs));
    // The document is an empty map and not a null reference, so callers can read it even after a
    // refusal.
    EXPECT_TRUE(list.document && list.document->empty());
    ASSERT_EQ(list.problems.size(), 1);
    EXPECT_TRUE(list.problems.front().startsWith(u"the theme must be a JSON object"_qs));

    // Builds {"colors": {"c0": "#102030","c1": ...}} with a comma before each entry but the first.
    QString many = u"{\"colors\": {"_qs;
    for (int i = 0; i < 10'000; ++i)
        many += (i ? u","_qs : QString()) + u"\"c"_qs + QString::number(i) + u"\": \"#102030\""_qs;
    many += u"}}"_qs;
    const ThemeDocumentCheck checked = checkThemeDocument(json(many));
    const Value colors = checked.document->value(Value(u"colors"_qs));
    ASSERT_TRUE(colors.isMap());
    EXPECT_EQ(colors.toMap()->size(), std::size_t(kMaxThemeColors));
    ASSERT_EQ(checked.problems.size(), 1);
    // The colours kept are c0 to c1999, and the 8000 left out share one problem instead of adding
    // one each. The number is spelled out here, so a change of kMaxThemeColors needs this text
    // changed too.
    EXPECT_EQ(checked.problems.front(),
              u"colors: more than 2000 colours; those from \"c2000\" on are left out"_qs);
}

} // namespace
} // namespace quorl
