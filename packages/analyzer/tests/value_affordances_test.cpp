/*
 * Tests the detection of colour literals by text pattern, and how a provider merges a typed
 * detector with extra ones. `colorsOf` analyzes a text and runs the colour detector alone; the
 * last test instead puts a small hand-written typed detector in front of it, to see which finds
 * survive and in what order.
 */
#include "analyzer/document_analyzer.h"
#include "analyzer/language_services.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// An engine made current for the test, as markup parsing needs one.
class ValueAffordancesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and they are destroyed in reverse, so the scope ends while its engine still
    // exists.
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

// Parses markup, so it must be called while the fixture's engine scope is alive.
std::vector<ValueAffordance> colorsOf(const QString& text)
{
    const AnalysisResult result = QuorlDocumentAnalyzer().analyze(text);
    std::vector<ValueAffordance> found;
    detectColorAffordances(result, text, found);
    return found;
}

TEST_F(ValueAffordancesTest, FindsColourLiteralsAfterAColon)
{
    struct Case {
        const char* name;
        QString text;
        QStringList values;
    };
    // After `#`, six or eight digits make a colour and four do not, while `0xFF` passes with two.
    // From the ten digits of `#1234567890` the first eight are taken and `90` is left out.
    const Case cases[] = {
        {"six digits", u"Box\n  color: #FF0000\n"_s, {u"#FF0000"_s}},
        {"four digits are no colour", u"Box\n  color: #FF00\n"_s, {}},
        {"eight digits", u"Box\n  color: #FF00FF00\n"_s, {u"#FF00FF00"_s}},
        {"0x form", u"Box\n  color: 0xFF\n"_s, {u"0xFF"_s}},
        {"a longer run yields its first eight", u"Box\n  color: #1234567890\n"_s,
         {u"#12345678"_s}},
        {"no colon, no colour", u"Text \"#FF0000\"\n"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList values;
        for (const ValueAffordance& affordance : colorsOf(c.text)) {
            values << affordance.value;
            EXPECT_EQ(affordance.kind, u"color"_s);
            EXPECT_EQ(c.text.mid(affordance.range.start.offset,
                                 affordance.range.end.offset - affordance.range.start.offset),
                      affordance.value);
        }
        EXPECT_EQ(values, c.values);
    }
    const std::vector<ValueAffordance> found = colorsOf(u"Box\n  color:   #00FF00\n"_s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].range.start.line, 1);
    // In `  color:   #00FF00` the colon is at column 7 and three blanks follow, so the literal
    // starts at 11.
    EXPECT_EQ(found[0].range.start.column, 11) << "after the blanks that follow the colon";
}

TEST_F(ValueAffordancesTest, TypedFindsComeFirstAndHideExtrasAtTheSameStart)
{
    const QString text = u"Box\n  color: #FF0000\n  border: #00FF00\n"_s;
    const AnalysisResult result = QuorlDocumentAnalyzer().analyze(text);
    // Stands in for the vocabulary by reporting only `#FF0000`, 7 characters from offset 13. The
    // extra detector finds both colours, three finds in all; the one that starts where the typed
    // find does is dropped, which leaves two.
    const ValueAffordanceProvider provider(
        [](const AnalysisResult& r, const QString& t, std::vector<ValueAffordance>& out) {
            const int start = int(t.indexOf(u"#FF0000"_s));
            out.push_back({.kind = u"color"_s,
                           .range = {r.locationForOffset(start), r.locationForOffset(start + 7)},
                           .value = u"#FF0000"_s,
                           .options = std::nullopt});
        },
        {detectColorAffordances});
    const std::vector<ValueAffordance> found = provider.detect(result, text);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].value, u"#FF0000"_s);
    EXPECT_EQ(found[1].value, u"#00FF00"_s);

    // With an empty typed detector nothing is hidden, and both colours come from the extra one.
    const ValueAffordanceProvider colorsOnly({}, {detectColorAffordances});
    EXPECT_EQ(colorsOnly.detect(result, text).size(), 2u) << "without a vocabulary";
}

} // namespace
} // namespace quorl
