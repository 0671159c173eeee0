/*
 * Checks elements and their parameters against a vocabulary and compares the findings, their
 * positions and their English and Russian texts. Sources take one of two paths: parsed and handed
 * straight to the element checks, or run through the whole analyzer without validators, where the
 * tree is mounted and variables hold values. A table of short sources covers what is reported and
 * where, and the tests after it cover wording, web sites and mounted trees. The last part swaps
 * the small fixture vocabulary for packaged descriptors, to see that these agree with what the
 * builders read.
 */
#include "analyzer/element_checks.h"

#include "analyzer/analysis_result.h"
#include "analyzer/document_analyzer.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"
#include "testing/support/test_names.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;

// Shares one fixture vocabulary and offers three ways in: check() on a tree that is parsed but not
// mounted, checkMounted() through the analyzer, and only() where a source must give exactly one
// finding.
class ElementChecksTest : public testing::AnalyzerTest {
protected:
    enum class Site { No, Yes };

    // Parses without mounting (as the asynchronous entry does) and runs the element checks alone.
    std::vector<Diagnostic> check(const QString& source, Site site = Site::No)
    {
        return checkWith(*m_vocabulary, source, site);
    }

    // Takes the vocabulary as a parameter, for tests whose outcome depends on what it contains.
    std::vector<Diagnostic> checkWith(const BuilderRegistry& registry, const QString& source,
                                      Site site = Site::No)
    {
        AnalysisResult result = AnalyzingParser::parse(source);
        // Left empty, the source of project kinds names none, and the checks meant for web sites
        // stay off.
        ProjectKindsSource kinds;
        // Two kinds on purpose: `website` counts even when it is not the project's single kind.
        if (site == Site::Yes)
            kinds = [] { return QSet<QString>({u"app"_s, u"website"_s}); };
        // The checks add their findings to the result's own list, so whatever the parser had put
        // there would be returned as well.
        runElementChecks(result, source, registry, kinds);
        return result.diagnostics;
    }

    // The same document analysed synchronously: mounted, then checked.
    std::vector<Diagnostic> checkMounted(const QString& source)
    {
        // No catalogues and no project kinds are set, so names from a theme stay unknown and the
        // web checks stay off.
        QuorlDocumentAnalyzer::Options options;
        options.registry = m_vocabulary;
        // The element checks alone.
        options.validators = ValidatorChain();
        return QuorlDocumentAnalyzer(options).analyze(source).diagnostics;
    }

    // The one finding of a source, or a failure.
    Diagnostic only(const QString& source, Site site = Site::No)
    {
        // A wrong count fails with the list of what was found. With no finding, an empty
        // Diagnostic is returned, so the caller's own comparisons fail too instead of reading past
        // an empty list.
        std::vector<Diagnostic> found = check(source, site);
        EXPECT_EQ(found.size(), 1u) << testing::findingsAt(found).join(u", ").toStdString();
        return found.empty() ? Diagnostic() : found.front();
    }

    std::shared_ptr<const BuilderRegistry> m_vocabulary = testing::fixtureVocabulary();
};

// One source and the findings it must give, in order. An empty list is a claim as well: the source
// must pass without a finding.
struct ElementCase {
    const char* name;
    const char16_t* source;
    // Written "code line:column" from zero, and the place depends on the kind. A bad value is
    // marked at the value: in `SizedBox width:wide` that is column 15, after the 9 characters of
    // "SizedBox " and the 6 of "width:". An unknown parameter is marked at its name, as in `Text
    // 'a' mxLines:2` at column 9. A missing argument or a reactive variable is marked at the
    // element.
    QStringList findings;
};

// ---- Findings and where they land

const ElementCase kElementCases[] = {
    {"an unknown element", u"Column\n  Blorp 'a'", {u"unknown_element 1:2"_s}},
    {"an unknown motion component while the vocabulary has some",
     u"*Scene",
     {u"unknown_element 0:0"_s}},
    {"language lines are not elements",
     u"@Card\n  Text 'a'\nChain\n  Text 'b'\nimport x\n$Card",
     {}},
    {"a length with a unit", u"SizedBox width:12px height:'50%'", {}},
    {"a length that is a word", u"SizedBox width:wide", {u"type_mismatch 0:15"_s}},
    {"a length written as an expression or a reference", u"SizedBox width:{w} height:$h", {}},
    {"a number where a length goes", u"Column spacing:8\n  Text 'a'", {}},
    {"a value outside the allowed set",
     u"Column mainAxisAlignment:middle",
     {u"invalid_param_value 0:25"_s}},
    {"a value in the allowed set", u"Column mainAxisAlignment:center", {}},
    {"a text that is no variant's tag or value",
     u"Text 'a' overflow:clip",
     {u"invalid_variant_value 0:18"_s}},
    {"a variant's tag and a variant's allowed value",
     u"Text 'a' overflow:ellipsis\nText 'b' "
     u"overflow:fast",
     {}},
    {"variants without tags or values accept any text", u"Text 'a' shape:anything", {}},
    {"an integer that is a word", u"Text 'a' maxLines:two", {u"type_mismatch 0:18"_s}},
    {"integers in quotes, hexadecimal and padded",
     u"Text 'a' maxLines:'0x1F'\nText 'b' "
     u"maxLines:' -3 '",
     {}},
    {"a real where an integer goes", u"Text 'a' maxLines:'3.5'", {u"type_mismatch 0:18"_s}},
    {"a flag that is a word", u"Text 'a' softWrap:yes", {u"type_mismatch 0:18"_s}},
    {"a quoted flag", u"Text 'a' softWrap:'true'", {}},
    {"a number that is a word", u"Text 'a' fontSize:big", {u"type_mismatch 0:18"_s}},
    {"numbers in quotes", u"Text 'a' fontSize:'1e3'\nText 'b' fontSize:' .5 '", {}},
    {"a three-digit hash colour", u"Text 'a' color:#abc", {u"type_mismatch 0:15"_s}},
    {"six- and eight-digit hash colours and an eight-digit 0x colour",
     u"Text 'a' color:#aabbcc\nText 'b' color:#80AABBCC\nText 'c' color:'0XFFAABBCC'",
     {}},
    {"a six-digit 0x colour is transparent",
     u"Text 'a' color:'0xAABBCC'",
     {u"type_mismatch 0:15"_s}},
    {"a bare 0x colour is a number", u"Text 'a' color:0xAABBCC", {}},
    {"bare durations",
     u"AnimatedOpacity opacity:1 duration:300ms\nAnimatedOpacity opacity:1 "
     u"duration:10s\nAnimatedOpacity opacity:1 duration:1.5s",
     {}},
    {"a duration in quotes is a text",
     u"AnimatedOpacity opacity:1 duration:'300ms'",
     {u"type_mismatch 0:35"_s}},
    {"a duration with a space",
     u"AnimatedOpacity opacity:1 duration:'300 ms'",
     {u"type_mismatch 0:35"_s}},
    {"an element that declares nothing takes anything", u"Placeholder anything:1 more:x", {}},
    {"an element with dynamic parameters", u"State foo:1\n  Text 'a'", {}},
    {"id and if are never checked", u"Text 'a' id:x if:maybe", {}},
    {"a missing required argument", u"Column\n  Icon color:#ffffff", {u"missing_required 1:2"_s}},
    {"the required argument given", u"Icon 'home'", {}},
    {"an unknown parameter", u"Text 'a' mxLines:2", {u"unknown_param 0:9"_s}},
    {"a reactive variable where a parameter was meant",
     u"Text 'a' @count:0",
     {u"adhoc_state 0:0"_s}},
    // Declared with an expression, it is still a variable, not a parameter named "items".
    {"a reactive variable declared with an expression",
     u"Column @items:{[mapOf('t', 'a')]}\n  Text 'a'",
     {u"adhoc_state 0:0"_s}},
    {"a parameter the parent reads from its identified child",
     u"Tabs\n  Text 'a' id:header title:'Home'",
     {}},
    {"the identified child's other parameters are its own",
     u"Tabs\n  Text 'a' id:header title:'Home' subtitle:'x'",
     {u"unknown_param 1:34"_s}},
    {"a child that is not the identified one",
     u"Tabs\n  Text 'a' id:other title:'Home'",
     {u"unknown_param 1:20"_s}},
    {"a binding is not a value", u"Text 'a' maxLines:@lines color:@tint", {}},
    {"a parameter on a continuation line is checked on the element's range",
     u"Text 'a'\n  maxLines: two",
     {u"type_mismatch 0:0"_s}},
    {"web-only checks stay off outside a web site",
     u"GestureDetector\n  MouseRegion onEnter:{a()}\n    Text 'a'",
     {}},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ElementCase. Without it, a failing case would be printed as raw bytes and not by name.
void PrintTo(const ElementCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// The fixture already has a base of its own, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class ElementCaseTest : public ElementChecksTest,
                        public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementCaseTest, ReportsWhatTheVocabularyRejects)
{
    const QString source = QString::fromUtf16(GetParam().source);
    // Runs as outside a web site, on an unmounted tree; the table's last case relies on that when
    // it expects nothing for `GestureDetector` and `onEnter`.
    EXPECT_EQ(findingsAt(check(source)), GetParam().findings);
}

// googletest allows just letters, digits and underscores in these names and refuses repeats, while
// the case names are sentences, so the names go through a generator.
INSTANTIATE_TEST_SUITE_P(Cases, ElementCaseTest, ::testing::ValuesIn(kElementCases),
                         quorl::testing::NameFromCase{});

// ---- Messages

TEST_F(ElementChecksTest, UnknownElementsSuggestANameOneEditAway)
{
    // `Colum` lacks one letter of `Column`, a single edit, so the name is suggested.
    const Diagnostic close = only(u"Colum"_s);
    EXPECT_EQ(close.severity, DiagnosticSeverity::warning);
    EXPECT_EQ(close.message, u"Unknown element 'Colum' — did you mean 'Column'? Fix renames it."_s);
    EXPECT_EQ(close.messageRu, u"Неизвестный элемент “Colum” — возможно, имелось в виду “Column”? "
                               u"Автопочинка переименует."_s);

    // Two edits away is too far for an element name.
    const Diagnostic far = only(u"Colmn2"_s);
    // `Colmn2` would need a letter added and a digit removed. Without a suggestion, the message
    // announces a different repair: the subtree is commented out.
    EXPECT_EQ(far.message,
              u"Unknown element 'Colmn2' — no close match; Fix comments out its subtree."_s);
    EXPECT_EQ(far.messageRu,
              u"Неизвестный элемент “Colmn2” — близкого имени нет; автопочинка закомментирует "
              u"поддерево."_s);
}

TEST_F(ElementChecksTest, MotionComponentsAreCheckedOnlyByAVocabularyThatHasThem)
{
    // This vocabulary knows `Text` and no motion component, so it cannot tell a wrong `*Scene`
    // from a right one and reports nothing. The fixture vocabulary has some and reports the same
    // source.
    Result<std::shared_ptr<BuilderRegistry>> plain =
        BuilderRegistry::fromQuorl(u"Builder \"Text\"\n  Argument hostType:\"String\""_s);
    // Has to stop the test, because the next line dereferences the result.
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(checkWith(**plain, u"*Scene\n  Text 'a'"_s).empty());
    EXPECT_EQ(findingsAt(check(u"*Scene\n  Text 'a'"_s)), QStringList({u"unknown_element 0:0"_s}));
}

TEST_F(ElementChecksTest, UnknownParametersSuggestANameTwoEditsAway)
{
    // `mxLine` becomes `maxLines` by adding an "a" and an "s". Parameters are allowed these two
    // edits, while an element name gets one.
    const Diagnostic close = only(u"Text 'a' mxLine:2"_s);
    // A hint, where an unknown element is a warning.
    EXPECT_EQ(close.severity, DiagnosticSeverity::hint);
    EXPECT_EQ(close.message, u"Unknown parameter 'mxLine' on element 'Text' — did you mean "
                             u"'maxLines'? Fix renames it."_s);
    // The range covers the six characters of `mxLine` and leaves out the colon and the value, so
    // replacing the range renames the parameter and keeps what it was given.
    EXPECT_EQ(close.range.end.column - close.range.start.column, 6);

    const Diagnostic far = only(u"Text 'a' zzzzzz:1"_s);
    EXPECT_EQ(far.message, u"Unknown parameter 'zzzzzz' on element 'Text' — no close match; Fix "
                           u"comments out the line."_s);
    EXPECT_EQ(far.messageRu, u"У элемента “Text” нет параметра “zzzzzz” — близкого имени нет; "
                             u"автопочинка закомментирует строку."_s);
}

TEST_F(ElementChecksTest, AReactiveVariableOnAnElementPointsToState)
{
    // `count` is not a parameter of `Text` either, but a single finding is expected: the advice
    // about `State` takes the place of an unknown-parameter report.
    const Diagnostic found = only(u"Text 'a' @count:0"_s);
    EXPECT_EQ(found.code, u"adhoc_state"_s);
    EXPECT_EQ(found.severity, DiagnosticSeverity::hint);
    EXPECT_EQ(found.message,
              u"`@count` declares a reactive variable here, not a parameter of 'Text'. Declare it "
              u"on a `State` element instead — `State @count:…` — and the subtree reads it the "
              u"same way."_s);
    EXPECT_EQ(found.messageRu,
              u"`@count` объявляет здесь реактивную переменную, а не параметр “Text”. Объявите её "
              u"на элементе `State` — `State @count:…` — поддерево читает её точно так же."_s);
}

TEST_F(ElementChecksTest, ValueFindingsNameTheValueAndWhatWasExpected)
{
    struct MessageCase {
        const char16_t* source;
        const char16_t* message;
        // Null means that no Russian text may be present, and not that it goes unchecked.
        const char16_t* messageRu;
    };
    // Values appear in the messages without their quotes, which is why the duration case says it
    // got '300ms' beside an example that looks the same: in the source it was a quoted text. For
    // `overflow`, the allowed list mixes the tags of variants with the values of others, since
    // both are accepted there.
    const MessageCase cases[] = {
        {u"Column mainAxisAlignment:middle",
         u"Invalid value 'middle' for 'mainAxisAlignment'. Allowed: start, end, center, "
         u"spaceBetween",
         u"Недопустимое значение “middle” у “mainAxisAlignment”. Допустимы: start, end, center, "
         u"spaceBetween"},
        {u"Text 'a' overflow:clip",
         u"Invalid value 'clip' for 'overflow'. Allowed: ellipsis, fade, slow, fast",
         u"Недопустимое значение “clip” у “overflow”. Допустимы: ellipsis, fade, slow, fast"},
        {u"SizedBox height:tall", u"Expected a number for 'height', got 'tall'",
         u"У “height” ожидается число, а получено “tall”"},
        {u"Text 'a' maxLines:two", u"Expected an integer for 'maxLines', got 'two'",
         u"У “maxLines” ожидается целое число, а получено “two”"},
        {u"Text 'a' softWrap:yes", u"Expected 'true' or 'false' for 'softWrap', got 'yes'",
         u"У “softWrap” ожидается true или false, а получено “yes”"},
        {u"AnimatedOpacity opacity:1 duration:'300ms'",
         u"Expected duration format (e.g. '300ms', '10s') for 'duration', got '300ms'",
         u"У “duration” ожидается длительность (например, “300ms”, “10s”), а получено “300ms”"},
        {u"Text 'a' color:#abc",
         u"Expected color format (e.g. '0xFFRRGGBB' or '#RRGGBB') for 'color', got '#abc'",
         nullptr},
        {u"Icon", u"Missing required argument 'arg0' (position 0) on element 'Icon'", nullptr},
    };
    for (const MessageCase& testCase : cases) {
        const QString source = QString::fromUtf16(testCase.source);
        // The cases share one loop, so the source is added to failures to tell them apart.
        SCOPED_TRACE(source.toStdString());
        const Diagnostic found = only(source);
        EXPECT_EQ(found.severity, DiagnosticSeverity::warning);
        EXPECT_EQ(found.message, QString::fromUtf16(testCase.message));
        if (testCase.messageRu) {
            EXPECT_EQ(found.messageRu, QString::fromUtf16(testCase.messageRu));
        } else {
            // Checks that the optional is empty, so a translation added later for one of these
            // messages shows up here.
            EXPECT_FALSE(found.messageRu.has_value());
        }
    }
}

TEST_F(ElementChecksTest, AValueFindingSpansTheValueAsWritten)
{
    const QString source = u"Column\n  Text 'a' fontSize:\"very big\"\n"_s;
    // The range takes in the quotes, ten characters in all, although the messages above leave them
    // out. Replacing the range therefore replaces the whole written value and leaves no stray
    // quote.
    const Diagnostic found = only(source);
    EXPECT_EQ(
        source.mid(found.range.start.offset, found.range.end.offset - found.range.start.offset),
        u"\"very big\""_s);
}

// ---- Web sites

TEST_F(ElementChecksTest, ElementsThatDoNothingOnAWebSite)
{
    // `onTap` is a parameter that would otherwise pass; the element as a whole is reported, at its
    // own position, and not its single parameters.
    const Diagnostic found = only(u"GestureDetector onTap:{go()}\n  Text 'a'"_s, Site::Yes);
    EXPECT_EQ(findingsAt({found}), QStringList({u"web_no_op 0:0"_s}));
    EXPECT_EQ(found.severity, DiagnosticSeverity::warning);
    EXPECT_EQ(found.message,
              u"`GestureDetector` does nothing on a website: its taps and drags never fire — use "
              u"`InkWell`/`Button` for a click, `Hovered`/`PointerData` for the pointer."_s);
    // The Russian text translates the opening and keeps the same English advice after the colon.
    EXPECT_EQ(found.messageRu,
              u"`GestureDetector` на сайте ничего не делает: its taps and drags never fire — use "
              u"`InkWell`/`Button` for a click, `Hovered`/`PointerData` for the pointer."_s);
    // The same source gives nothing without the website kind, so the finding above depends on the
    // kind of project alone.
    EXPECT_TRUE(check(u"GestureDetector onTap:{go()}\n  Text 'a'"_s, Site::No).empty());
}

TEST_F(ElementChecksTest, ParametersThatDoNothingOnAWebSiteAreReportedInTableOrder)
{
    // The source has `onHover` before `onEnter`, but the findings must come the other way round,
    // so their order does not follow the text. `cursor`, written between them, gives no finding.
    const std::vector<Diagnostic> found =
        check(u"MouseRegion onHover:{a()} cursor:click onEnter:{b()}\n  Text 'a'"_s, Site::Yes);
    EXPECT_EQ(testing::findingMessages(found, u"web_no_op"_s),
              QStringList({u"`MouseRegion.onEnter` does nothing on a website: never fires — "
                           u"`Hovered` publishes the hover state."_s,
                           u"`MouseRegion.onHover` does nothing on a website: never fires — "
                           u"`PointerData` gives the pointer position."_s}));
    // Both findings sit on the element's start rather than on the parameters, so their positions
    // cannot tell them apart; the messages have to.
    EXPECT_EQ(findingsAt(found), QStringList({u"web_no_op 0:0"_s, u"web_no_op 0:0"_s}));

    // Just the messages with this code are compared, so another kind of finding on this source
    // would not fail the check.
    EXPECT_EQ(testing::findingMessages(
                  check(u"ListView keyboardDismissBehavior:onDrag"_s, Site::Yes), u"web_no_op"_s),
              QStringList({u"`ListView.keyboardDismissBehavior` does nothing on a website: the "
                           u"page has no on-screen keyboard to dismiss — the browser keeps its "
                           u"own."_s}));
}

// ---- Mounted trees

TEST_F(ElementChecksTest, AMountedTreeIsCheckedThroughItsVariables)
{
    // Mounted, the declared variable holds the quoted text, which is no integer.
    EXPECT_EQ(findingsAt(checkMounted(u"Text 'a' @maxLines:'two'"_s)),
              QStringList({u"type_mismatch 0:0"_s}));
    // An expression that reads a variable is settled when the view is built; a constant one holds
    // its value once mounted.
    EXPECT_EQ(findingsAt(checkMounted(
                  u"State @tint:'#ff0000'\n  Text 'a' maxLines:{1 + 1} color:{tint}"_s)),
              QStringList());
    // The constant expression holds the text `two` once mounted, which is no integer. The finding
    // is at column 18, where the expression is written, while the declared variable in the first
    // check is marked at the element.
    EXPECT_EQ(findingsAt(checkMounted(u"Text 'a' maxLines:{'two'}"_s)),
              QStringList({u"type_mismatch 0:18"_s}));
    // An expression of names this analysis does not know (the theme of a page analysed without
    // its project) is not judged by what it gives now.
    EXPECT_EQ(findingsAt(checkMounted(u"Text 'a' color:{theme.primary}"_s)), QStringList());
    // Joining 'x' with something would hardly give an integer, but `y` is unknown here, and one
    // unknown name is enough to leave the whole expression unjudged.
    EXPECT_EQ(findingsAt(checkMounted(u"Text 'a' maxLines:{'x' + y}"_s)), QStringList());
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// The packaged descriptors of the data and text elements, read from the source folder with the
// shared value types they import.
std::shared_ptr<const BuilderRegistry> packagedDataAndTextVocabulary()
{
    // The three files become one text, with the shared value types first. Import lines are dropped
    // because the types they bring in are part of that text.
    QString joined;
    for (const char* name : {"parsers", "data", "text"}) {
        QFile file(QStringLiteral(VOCABULARY_ASSETS_DIR "/builders/") + QString::fromLatin1(name) +
                   u".quorl"_s);
        // Names the file that could not be opened; its part then stays empty, and the loop goes on
        // to the next.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (!line.startsWith(u"import "))
                joined += line + u'\n';
        }
        // Keeps the last descriptor of one file apart from the first of the next.
        joined += u'\n';
    }
    Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(joined);
    EXPECT_TRUE(registry.has_value());
    // After a recorded failure, an empty registry lets the caller go on without dereferencing an
    // error.
    return registry ? *registry : std::make_shared<BuilderRegistry>();
}

// A suite of its own, as its tests need the packaged descriptors and not the fixture vocabulary
// that ElementChecksTest brings.
class PackagedDescriptorsTest : public testing::AnalyzerTest {};

// What the renderer reads passes, what it does not read is reported.
TEST_F(PackagedDescriptorsTest, DescribeWhatTheBuildersRead)
{
    const std::shared_ptr<const BuilderRegistry> vocabulary = packagedDataAndTextVocabulary();
    const struct {
        const char* name;
        QString source;
        // Codes without positions, since the question here is whether the descriptors accept a
        // parameter, not where a finding lands. The two `Switcher` cases show the difference: a
        // first unnamed value passes, while the same value written as `value:` is an unknown
        // parameter.
        QStringList codes;
    } cases[] = {
        {"runs of a RichText",
         u"RichText\n  Span 'Rich '\n  Span 'text'\n    #style fontWeight:bold\n"_s,
         {}},
        {"Markdown text", u"Markdown text:'# Title'\n"_s, {}},
        {"Repeat count of any value",
         u"Repeat count:'many' values:{[1, 2]}\n  @Macros id:itemBuilder index:0\n"
         u"    Text 'x'\n"_s,
         {}},
        {"Switcher by its first value", u"Switcher 'a'\n  Text 'a' id:a\n"_s, {}},
        {"Switcher value", u"Switcher value:'a'\n  Text 'a' id:a\n"_s, {u"unknown_param"_s}},
        {"Subscribes to", u"Subscribes to:$x run:(){}\n  Text 'a'\n"_s, {u"unknown_param"_s}},
    };
    for (const auto& c : cases) {
        AnalysisResult result = AnalyzingParser::parse(c.source);
        // The empty last argument names no project kind, so the web checks stay off and the
        // outcome depends on the descriptors alone.
        runElementChecks(result, c.source, *vocabulary, {});
        // The codes alone would not show what went wrong, so a failure also prints the case's name
        // and the positions of its findings.
        EXPECT_EQ(testing::findingCodes(result.diagnostics), c.codes)
            << c.name << ": " << testing::findingsAt(result.diagnostics).join(u", ").toStdString();
    }
}

} // namespace
} // namespace quorl
