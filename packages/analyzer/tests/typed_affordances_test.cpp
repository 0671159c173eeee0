/*
 * Tests which values in a markup text are offered for interactive editing, and as what kind, when
 * the parameter types come from a builder registry. Short texts are parsed and passed to the
 * provider, and its affordances are compared as "kind value" strings. One test fixes the JSON form
 * with its options and range, and the last calls the type-to-kind mapping and the literal test
 * directly, without parsing.
 */
#include "analyzer/affordances/typed_affordances.h"
#include "analyzer/document_analyzer.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "language_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class TypedAffordancesTest : public AnalyzerTest {
protected:
    // "kind value" per affordance, in order.
    QStringList found(const QString& text, bool withRegistry = true) const
    {
        // A null registry leaves the provider without parameter types, so only colour literals are
        // found.
        const ValueAffordanceProvider provider =
            makeValueAffordanceProvider(withRegistry ? m_registry : nullptr);
        QStringList out;
        for (const ValueAffordance& affordance : provider.detect(parsed(text), text)) {
            out << affordance.kind + u' ' + affordance.value;
            // The range is half-open and must cut exactly the value out of the text. In `Text "a"
            // color: #FF0000` the value starts at offset 16 and ends at 23, which gives its 7
            // characters.
            EXPECT_EQ(text.mid(affordance.range.start.offset,
                               affordance.range.end.offset - affordance.range.start.offset),
                      affordance.value);
        }
        return out;
    }

    std::shared_ptr<const BuilderRegistry> m_registry = languageVocabulary();
};

TEST_F(TypedAffordancesTest, ValuesThePickersEdit)
{
    struct Case {
        const char* name;
        QString text;
        QStringList found;
    };
    // The kind follows the parameter's declared type, not the look of the literal: `2.5` is an int
    // affordance on `maxLines` but `1.5` is a double on `spacing`. Colours are the exception,
    // since `#00FF00` is found even on an untyped parameter or an unknown element. Reads and
    // expressions give nothing, as there is no literal to replace.
    const Case cases[] = {
        {"a typed colour once", u"Text \"a\" color: #FF0000"_s, {u"color #FF0000"_s}},
        {"a variable read", u"Column spacing: $w"_s, {}},
        {"an expression", u"Column spacing: {1 + 2}"_s, {}},
        {"a real number", u"Column spacing: 1.5"_s, {u"double 1.5"_s}},
        {"a whole number takes a real", u"Text \"a\" maxLines: 2.5"_s, {u"int 2.5"_s}},
        {"milliseconds", u"AnimatedOpacity duration: 300ms"_s, {u"duration 300ms"_s}},
        {"seconds", u"AnimatedOpacity duration: 2s"_s, {u"duration 2s"_s}},
        {"a bare count", u"AnimatedOpacity duration: 300"_s, {u"duration 300"_s}},
        {"no fractional seconds", u"AnimatedOpacity duration: 1.5s"_s, {}},
        {"enum options in order", u"Column mainAxisAlignment: center"_s, {u"enum center"_s}},
        {"variant tags as options", u"Text \"a\" overflow: fade"_s, {u"enum fade"_s}},
        {"four hex digits are no colour", u"Text \"a\" color: #FF00"_s, {}},
        {"0x form", u"Text \"a\" color: 0xFF"_s, {u"color 0xFF"_s}},
        {"an untyped parameter still gets the colour",
         u"Text \"a\" text: #00FF00"_s,
         {u"color #00FF00"_s}},
        {"an unknown element gets the colour", u"Boxx tint: #00FF00"_s, {u"color #00FF00"_s}},
        {"a positional value is never typed", u"Text \"#FF0000\""_s, {}},
        {"object fields",
         u"Text \"a\"\n  #style fontSize: 12 fontWeight: bold"_s,
         {u"double 12"_s, u"enum bold"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(c.text), c.found);
    }
    // With the registry, `1.5` and `end` would be found here too; without it only the colour on
    // the second line remains.
    EXPECT_EQ(
        found(u"Column spacing: 1.5 mainAxisAlignment: end\n  Text \"a\" color: #FF0000"_s, false),
        QStringList{u"color #FF0000"_s})
        << "without a registry only the colours";
}

TEST_F(TypedAffordancesTest, EnumAffordancesCarryTheirOptionsInJson)
{
    const QString text = u"Column mainAxisAlignment: center"_s;
    const std::vector<ValueAffordance> found =
        makeValueAffordanceProvider(m_registry).detect(parsed(text), text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(
        compactJson(found[0].toJson()),
        uR"j({"kind":"enum","value":"center","options":["start","center","end"],"range":{"start":{"line":0,"column":26,"offset":26},"end":{"line":0,"column":32,"offset":32}}})j"_s);
}

TEST_F(TypedAffordancesTest, LiteralTestAndTypeKinds)
{
    // The trailing `?` of a nullable type does not change its kind.
    EXPECT_EQ(affordanceKindForType(u"Color?"_s), u"color"_s);
    EXPECT_EQ(affordanceKindForType(u"Duration"_s), u"duration"_s);
    EXPECT_EQ(affordanceKindForType(u"String"_s), QString());
    EXPECT_TRUE(isInteractiveLiteral(u"int"_s, u" 3 "_s));
    EXPECT_FALSE(isInteractiveLiteral(u"int"_s, u"three"_s));
    // The call receives only the kind and the text, not the options, so a single word passes even
    // if no enum lists it; the blank in `two words` makes the next one fail.
    EXPECT_TRUE(isInteractiveLiteral(u"enum"_s, u"notListed"_s));
    EXPECT_FALSE(isInteractiveLiteral(u"enum"_s, u"two words"_s));
    EXPECT_FALSE(isInteractiveLiteral(u"color"_s, u""_s));
}

} // namespace
} // namespace quorl::testing
