// The parameter conventions every element shares, read through an element the way its builder
// reads them: keys, colours, lengths, booleans and integers.

#include "element_test_support.h"

#include "render/builders/builder_reads.h"
#include "render/values/enum_parsers.h"

#include "toolkit/foundation/keys.h"

namespace quorl::testing {
namespace {

// Each test writes one element, mounts it without building a view and reads its parameters as a
// builder would. The markup goes through the parser first, so what is checked is the written form
// together with its coercion. Beside each value the tests look at the list of reported parameters,
// which tells a fallback caused by bad input from a plain default.
class BuilderReadsTest : public ElementsTest {
protected:
    // The parameters of the first element of `markup`, mounted.
    QuorlParamsRef paramsOf(const QString& markup)
    {
        parse(markup);
        // The root is mounted before its first element, and both must succeed before the
        // parameters are read.
        EXPECT_TRUE(root->setMountedToWidgetTree().has_value());
        EXPECT_TRUE(top()->setMountedToWidgetTree().has_value());
        return QuorlParams::fromElement(top());
    }
};

TEST_F(BuilderReadsTest, KeysWithAHashNameAreGlobalAndALoneHashIsAValue)
{
    // '#a' loses its hash and becomes the global key of "a". A '#' with no name after it stays
    // whole as an ordinary value key.
    EXPECT_TRUE(
        tk::keysEqual(paramsOf(u"Box key:'#a'"_qs)->getWidgetKey(), tk::globalValueKey(u"a"_qs)));
    EXPECT_TRUE(
        tk::keysEqual(paramsOf(u"Box key:'#'"_qs)->getWidgetKey(), tk::valueKey(Value(u"#"_qs))));
}

TEST_F(BuilderReadsTest, ColoursInEveryWrittenForm)
{
    struct Case {
        const char* written;
        std::uint32_t argb;
        bool reported;
    };
    // Text that is no colour gives transparent black and one report, and so do a three-digit form
    // and a colour name. Six digits get full alpha, so '#00FF00' becomes 0xFF00FF00, and an
    // integer is taken as the ARGB value itself: 4278190335 is 0xFF0000FF.
    for (const Case& row :
         {Case{"'#FFF'", 0x00000000u, true}, Case{"'red'", 0x00000000u, true},
          Case{"'#12345'", 0x00000000u, true}, Case{"'#80FF0000'", 0x80FF0000u, false},
          Case{"'#00FF00'", 0xFF00FF00u, false}, Case{"4278190335", 0xFF0000FFu, false}}) {
        SCOPED_TRACE(row.written);
        const QuorlParamsRef params = paramsOf(u"Box color:"_qs + QString::fromLatin1(row.written));
        EXPECT_EQ(params->getColor(Value(u"color"_qs)), tk::Color(row.argb));
        // Taking the reports also empties the list, so each row counts only its own.
        EXPECT_EQ(takeReportedParams().size(), row.reported ? 1 : 0);
    }
}

TEST_F(BuilderReadsTest, LengthTextsAndTheirResolution)
{
    struct Case {
        const char* written;
        std::optional<double> resolved;
        bool reported;
    };
    // Only the viewport gives a base here, as the constraints are unbounded. '-5vw' is -5% of 400
    // = -20 and '10vmin' is 10% of the smaller side, 300, so 30. '50%' has no value but is well
    // formed, so it is not reported, unlike '12 px'.
    const QuorlLengthScope unbounded{.viewport = tk::Size{400, 300},
                                     .constraints = tk::BoxConstraints{}};
    for (const Case& row : {Case{"' 12 '", 12, false}, Case{"'1e3'", 1000, false},
                            Case{"'12 px'", std::nullopt, true}, Case{"'-5vw'", -20, false},
                            Case{"'50%'", std::nullopt, false}, Case{"'10vmin'", 30, false}}) {
        SCOPED_TRACE(row.written);
        const QuorlParamsRef params = paramsOf(u"Box width:"_qs + QString::fromLatin1(row.written));
        const auto lengths = builderReads::reportedLengths(*params, {u"width"_qs});
        EXPECT_EQ(unbounded.width(lengths[0]), row.resolved);
        EXPECT_EQ(takeReportedParams().size(), row.reported ? 1 : 0);
    }
}

TEST_F(BuilderReadsTest, BooleansAndIntegersCoerceAsWritten)
{
    const QuorlParamsRef params =
        paramsOf(u"Box one:1 yes:'true' whole:2.9 text:'2.9' hex:'0x10'"_qs);
    // The integer 1 is no boolean: both reads return the fallback they were given, and both are
    // reported.
    EXPECT_TRUE(params->getValue<bool>(Value(u"one"_qs), true));
    EXPECT_FALSE(params->getValue<bool>(Value(u"one"_qs), false));
    EXPECT_TRUE(params->getValue<bool>(Value(u"yes"_qs), false));
    // A number loses its fraction, 2.9 to 2, but the text '2.9' is no integer and gives the
    // fallback 7. The text '0x10' is read as hexadecimal, 16.
    EXPECT_EQ(params->getValue<std::int64_t>(Value(u"whole"_qs), 7), 2);
    EXPECT_EQ(params->getValue<std::int64_t>(Value(u"text"_qs), 7), 7);
    EXPECT_EQ(params->getValue<std::int64_t>(Value(u"hex"_qs), 7), 16);
    // The repeated "one" shows that each failed read is reported, even for the same parameter.
    EXPECT_EQ(takeReportedParams(), (QStringList{u"one"_qs, u"one"_qs, u"text"_qs}));
}

TEST_F(BuilderReadsTest, EnumerationsTellAnAbsentNameFromAnUnknownOne)
{
    const QuorlParamsRef params = paramsOf(u"Box clip:'sharp'"_qs);
    // 'sharp' is present but unknown, so the parser's own fallback applies; the default passed in
    // counts only when the name is absent.
    EXPECT_EQ(
        builderReads::enumOr(*params, u"clip"_qs, QuorlValueParser::parseClip, tk::Clip::none),
        tk::Clip::hardEdge);
    EXPECT_EQ(
        builderReads::enumOr(*params, u"absent"_qs, QuorlValueParser::parseClip, tk::Clip::none),
        tk::Clip::none);
}

} // namespace
} // namespace quorl::testing
