/*
 * Checks how parameters written as nested objects are compared with the vocabulary: their keys,
 * fields, variant tags and values. A table of sources covers which code is reported and where, and
 * separate tests cover the English and Russian texts, severities and suggestions. Most tests go
 * through the element checks, as a whole page would; one drives the object checks directly with a
 * vocabulary of its own. The last test puts many faulty blocks on one page to show that texts do
 * not leak from one block to another.
 */
#include "analyzer/object_param_checks.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_checks.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"
#include "testing/support/test_names.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;

class ObjectParamChecksTest : public testing::AnalyzerTest {
protected:
    // The element walk hands every recorded object parameter to the object checks.
    std::vector<Diagnostic> check(const QString& source)
    {
        // The result collects the diagnostics, and the same source goes to both steps because
        // ranges are offsets into it. Whatever parsing itself reported is returned too, so an
        // empty list means that both steps were silent.
        AnalysisResult result = AnalyzingParser::parse(source);
        runElementChecks(result, source, *m_vocabulary, {});
        return result.diagnostics;
    }

    // For sources with one expected finding. The count uses EXPECT because ASSERT cannot return
    // from a function with a result; a default Diagnostic then keeps an empty list from being
    // read, and the caller's comparisons fail as well.
    Diagnostic only(const QString& source)
    {
        std::vector<Diagnostic> found = check(source);
        EXPECT_EQ(found.size(), 1u) << findingsAt(found).join(u", ").toStdString();
        return found.empty() ? Diagnostic() : found.front();
    }

    std::shared_ptr<const BuilderRegistry> m_vocabulary = testing::fixtureVocabulary();
};

// One row of the table: the name identifies it in test output, and an empty findings list demands
// silence.
struct ObjectCase {
    const char* name;
    const char16_t* source;
    QStringList findings;
};

const ObjectCase kObjectCases[] = {
    {"a misspelt key", u"Container\n  #paddin all:8", {u"unknown_object_param 1:2"_s}},
    {"a length field that is a word", u"Container\n  #padding all:abc", {u"type_mismatch 1:15"_s}},
    {"length fields that are lengths or references",
     u"Container\n  #padding all:8 top:2vh bottom:'4px' horizontal:$gap vertical:{g}",
     {}},
    {"a length field on a continuation line",
     u"Container\n  #padding\n    top: abc",
     {u"type_mismatch 2:9"_s}},
    {"fields of other objects are not lengths", u"Container\n  #decoration radius:round", {}},
    {"an unknown field", u"Container\n  #padding al:8", {u"unknown_nested_param 1:11"_s}},
    {"an unknown field on a continuation line",
     u"Container\n  #padding all:8\n    lft: 2",
     {u"unknown_nested_param 2:4"_s}},
    {"an untagged object whose fields belong to one variant",
     u"Container\n  #decoration color:red\n    #border width:2 color:blue",
     {u"missing_variant_tag 2:4"_s}},
    {"an untagged object with one positional value",
     u"Container\n  #decoration\n    #border 2",
     {u"missing_variant_tag 2:4"_s}},
    {"an untagged object no variant covers",
     u"Container\n  #decoration\n    #border width:2 dash:1 color:red",
     {}},
    {"an unknown tag",
     u"Container\n  #decoration\n    #border dotted width:2",
     {u"unknown_variant_tag 2:4"_s}},
    {"a tag that is not an identifier", u"Container\n  #decoration\n    #border 3d width:2", {}},
    {"the fields of the tagged variant",
     u"Container\n  #decoration\n    #border solid width:2 dash:3",
     {u"unknown_nested_param 2:26"_s}},
    {"an object under a motion component", u"*Scene\n  #foo a:1", {u"unknown_element 0:0"_s}},
    {"an object under a macro definition", u"@Card\n  #foo a:1\n  Text 'a'", {}},
    {"an object named web", u"Container\n  #web foo:1", {}},
    {"a caption cue's fields", u"*Captions\n  :# speaker:Ann position:top fontSize:12", {}},
    {"a caption cue setting the block's cues",
     u"*Captions\n  :# cues:x",
     {u"unknown_nested_param 1:5"_s}},
    {"a caption cue setting a block-only parameter",
     u"*Captions\n  :# speaker:Ann fadeTop:1",
     {u"unknown_nested_param 1:17"_s}},
    {"an object inside a caption cue",
     u"*Captions\n  :# speaker:Ann\n    #position x:1",
     {u"scalar_as_object 2:4"_s}},
    {"a positional object past the declared arguments",
     u"Stack a b c\n  :# x:1",
     {u"unknown_object_param 1:2"_s}},
    {"a positional object at a declared argument", u"Stack\n  :# x:1\n  :# y:2", {}},
    {"a keyed object for a positional argument",
     u"Stack\n  #arg0 x:1",
     {u"unknown_object_param 1:2"_s}},
    {"list items are checked against the list's fields",
     u"Container\n  #decoration\n    #shadows\n      :# blurRadius:4 colr:red",
     {u"unknown_nested_param 3:22"_s}},
    {"an object inside a list item",
     u"Container\n  #decoration\n    #shadows\n      :# blurRadius:4\n        #offset dx:1 dz:2",
     {u"unknown_nested_param 4:21"_s}},
    {"a scalar parameter written as an object",
     u"Container\n  #opacity value:1",
     {u"scalar_as_object 1:2"_s}},
    {"a misspelt key inside an object",
     u"Container\n  #decoration\n    #bordr solid",
     {u"unknown_object_param 2:4"_s}},
    {"an object of an unknown element", u"Blorp\n  #padding all:x", {u"unknown_element 0:0"_s}},
    {"id and if are never fields", u"Container\n  #padding all:8 id:p if:true", {}},
    {"a nested value outside its allowed values",
     u"Text 'a'\n  #style fontSize:12 fontWeight:heavy",
     {u"invalid_param_value 1:32"_s}},
    {"a bare number where only named weights are allowed",
     u"Text 'a'\n  #style fontSize:12 fontWeight:600",
     {u"invalid_param_value 1:32"_s}},
    {"a named weight is allowed", u"Text 'a'\n  #style fontWeight:w900", {}},
    {"nested values inside their allowed values or references",
     u"Text 'a'\n  #style fontWeight:bold\nText 'b'\n  #style fontWeight:$w",
     {}},
};

// Lets GoogleTest print the case name when a row fails; without it the struct would be shown as
// raw bytes.
void PrintTo(const ObjectCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// Adds the table row to the fixture, so rows use the same check() and vocabulary as the tests
// below. The leading "::" is needed because plain "testing" inside this namespace means
// quorl::testing.
class ObjectCaseTest : public ObjectParamChecksTest,
                       public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectCaseTest, ChecksTheObjectWhereItIsWritten)
{
    // fromUtf16 without a length reads up to the terminating zero, which the literals in the table
    // have.
    EXPECT_EQ(findingsAt(check(QString::fromUtf16(GetParam().source))), GetParam().findings);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectCaseTest, ::testing::ValuesIn(kObjectCases),
                         quorl::testing::NameFromCase{});

// Suggestions keep the hash, so they can be copied into the source as they are.
TEST_F(ObjectParamChecksTest, AMisspeltKeySuggestsTheDeclaredKeyWithItsHash)
{
    const Diagnostic found = only(u"Container\n  #paddin all:8"_s);
    EXPECT_EQ(found.severity, DiagnosticSeverity::warning);
    EXPECT_EQ(found.message,
              u"Unknown nested parameter '#paddin' on element 'Container' (did you mean "
              u"'#padding'?)"_s);
    EXPECT_EQ(found.messageRu, u"У элемента “Container” нет вложенного параметра “#paddin” "
                               u"(возможно, имелось в виду “#padding”?)"_s);

    // One level further in, the owner is the enclosing object and is also named with its hash,
    // '#decoration' rather than 'Container'.
    EXPECT_EQ(only(u"Container\n  #decoration\n    #bordr solid"_s).message,
              u"Unknown nested parameter '#bordr' on element '#decoration' (did you mean "
              u"'#border'?)"_s);
    // With no declared key close enough, the message ends after the owner and has no empty
    // suggestion.
    EXPECT_EQ(only(u"Container\n  #zzzzzzzz a:1"_s).message,
              u"Unknown nested parameter '#zzzzzzzz' on element 'Container'"_s);
}

// Positional values and positional objects share one count: a, b and c take indexes 0 to 2, so the
// object is number 3. Two objects on a bare Stack get 0 and 1, which the table expects to pass.
TEST_F(ObjectParamChecksTest, APositionalObjectPastTheArgumentsNamesItsIndex)
{
    const Diagnostic found = only(u"Stack a b c\n  :# x:1"_s);
    EXPECT_EQ(found.message, u"No positional parameter at index 3 on element 'Stack'"_s);
    EXPECT_EQ(found.messageRu, u"У элемента “Stack” нет позиционного параметра с индексом 3"_s);
}

// The type appears as the vocabulary spells it, including the question mark, and the message shows
// the form to write instead.
TEST_F(ObjectParamChecksTest, AScalarWrittenAsAnObjectNamesItsDeclaredType)
{
    const Diagnostic found = only(u"Container\n  #opacity value:1"_s);
    EXPECT_EQ(found.message, u"'opacity' on 'Container' is a double? value, not a nested object "
                             u"— write it as 'opacity:…' on the same line"_s);
    EXPECT_EQ(found.messageRu, u"У “Container” параметр “opacity” — значение (double?), а не "
                               u"вложенный объект: пишется как “opacity:…” на строке самого "
                               u"объекта"_s);
}

// The proposed variant is worked out from the fields present: width and color together belong to
// solid.
TEST_F(ObjectParamChecksTest, AnUntaggedObjectIsToldWhichVariantItsFieldsBelongTo)
{
    const Diagnostic found = only(u"Container\n  #decoration\n    #border width:2 color:blue"_s);
    EXPECT_EQ(found.message,
              u"`#border` needs a variant before its fields — write `#border solid …`. Without it "
              u"the tag is missing and the render fails ('solid' is the variant those fields "
              u"belong to)."_s);
    EXPECT_EQ(found.messageRu,
              u"`#border` требует вариант перед полями — напишите `#border solid …`. Без него "
              u"тег отсутствует и рендер падает (“solid” — это вариант, которому принадлежат "
              u"перечисленные поля)."_s);

    // A lone positional value leads to dashed instead, so the proposal follows what was written
    // and is not a fixed default.
    EXPECT_TRUE(only(u"Container\n  #decoration\n    #border 2"_s)
                    .message.contains(u"write `#border dashed …`"_s));
}

TEST_F(ObjectParamChecksTest, AnUnknownTagListsTheKnownTags)
{
    const Diagnostic found = only(u"Container\n  #decoration\n    #border dotted width:2"_s);
    EXPECT_EQ(found.message, u"Unknown variant tag 'dotted'. Allowed: solid, dashed"_s);
    EXPECT_EQ(found.messageRu, u"Неизвестный тег варианта “dotted”. Допустимы: solid, dashed"_s);
}

TEST_F(ObjectParamChecksTest, FieldFindingsPointAtTheFieldAndSuggestANearName)
{
    // Two faults in one object, expected in source order and with different weight: the unknown
    // name is a hint, the wrong value a warning.
    const QString source = u"Container\n  #padding al:8 top:wide\n"_s;
    const std::vector<Diagnostic> found = check(source);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].code, u"unknown_nested_param"_s);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::hint);
    EXPECT_EQ(found[0].message, u"Unknown nested parameter 'al' (did you mean 'all'?)"_s);
    EXPECT_EQ(found[0].messageRu,
              u"Неизвестный вложенный параметр “al” (возможно, имелось в виду “all”?)"_s);
    // Cutting the range out of the source checks the offsets as well as the text. The first line
    // takes 10 characters and the name starts at column 11, so it covers offsets 21 to 23, end
    // excluded.
    EXPECT_EQ(source.mid(found[0].range.start.offset,
                         found[0].range.end.offset - found[0].range.start.offset),
              u"al"_s);
    EXPECT_EQ(found[1].code, u"type_mismatch"_s);
    EXPECT_EQ(found[1].severity, DiagnosticSeverity::warning);
    EXPECT_EQ(found[1].message, u"Expected a number for 'top', got 'wide'"_s);
    EXPECT_EQ(found[1].messageRu, u"У “top” ожидается число, а получено “wide”"_s);
    // Here the range covers the value alone, offsets 30 to 34, and not the field name before it.
    EXPECT_EQ(source.mid(found[1].range.start.offset,
                         found[1].range.end.offset - found[1].range.start.offset),
              u"wide"_s);

    EXPECT_EQ(only(u"Container\n  #padding zzzzzz:1"_s).message,
              u"Unknown nested parameter 'zzzzzz'"_s);
}

TEST_F(ObjectParamChecksTest, CaptionCuesAreSkippedWithoutACaptionsElement)
{
    // This vocabulary declares Text and nothing else, so there is no element to compare the cue's
    // fields with.
    Result<std::shared_ptr<BuilderRegistry>> plain =
        BuilderRegistry::fromQuorl(u"Builder \"Text\"\n  Argument hostType:\"String\""_s);
    ASSERT_TRUE(plain.has_value());
    // With the full vocabulary the table expects a finding for cues:x in a cue. The same text has
    // to pass here, along with the object nested in the cue.
    const QString source = u"*Captions\n  :# cues:x\n    #style a:1"_s;
    AnalysisResult result = AnalyzingParser::parse(source);
    ObjectParamChecks checks(**plain, source);
    // Calls the object checks for the parsed elements directly. Going through check() would use
    // the fixture's vocabulary, which is not the one under test.
    result.forEachElement([&](const std::shared_ptr<QuorlElement>& element,
                              const SourceRange& range) { checks.check(*element, range, result); });
    EXPECT_TRUE(result.diagnostics.empty());
}

// A page repeats the same misspelling under owners of other kinds and in other places: the
// finding's texts are made once per owner and name, and each must read as on a page of its own.
TEST_F(ObjectParamChecksTest, RepeatedFindingsReadAsOnAPageOfTheirOwn)
{
    // Several blocks share a faulty name under different owners: #paddin under Container, Text and
    // Stack, #bordr under #decoration and a shadow item, dz under #offset and #padding, colr under
    // Container and Text. A text kept by name alone could give a later block the wrong owner or
    // suggestion.
    const QString blocks[] = {
        u"Container\n  #paddin all:8"_s,
        u"Text 'a'\n  #paddin all:8"_s,
        u"Container\n  #decoration\n    #bordr solid"_s,
        u"Container\n  #decoration\n    #shadows\n      :# blurRadius:4\n        #bordr dx:1"_s,
        u"Container\n  #decoration\n    #shadows\n      :# blurRadius:4\n        #offset dz:1"_s,
        u"Container\n  #padding dz:1"_s,
        u"Stack\n  #paddin x:1"_s,
        u"Container colr:red"_s,
        u"Text 'a' colr:red"_s,
        u"Blorp"_s,
        u"Containr"_s,
    };
    // Leaves out positions on purpose, since a block moves to other lines on the joined page. An
    // absent Russian text counts as empty.
    const auto texts = [](const std::vector<Diagnostic>& found) {
        QStringList out;
        for (const Diagnostic& diagnostic : found)
            out.append(diagnostic.code + u' ' + diagnostic.message + u' ' +
                       diagnostic.messageRu.value_or(QString()));
        return out;
    };
    // A block without findings would add nothing to either side of the comparison and so prove
    // nothing.
    for (const QString& block : blocks)
        EXPECT_FALSE(check(block).empty()) << block.toStdString();
    // Each order: the first of a kind makes the texts, the later ones take them.
    for (const bool reversed : {false, true}) {
        QStringList page;
        QStringList expected;
        // In the second round each owner and name has already occurred on the page, so its texts
        // are repeats.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < int(std::size(blocks)); ++i) {
                // Reversed, the eleven blocks run from index 10 down to 0, so a different block of
                // each group comes first.
                const int at = reversed ? int(std::size(blocks)) - 1 - i : i;
                page.append(blocks[at]);
                // The expected texts come from a separate parse of the block alone, added in the
                // order in which the blocks go on the page.
                expected += texts(check(blocks[at]));
            }
        }
        // The blocks start at column 0, so joining them by line breaks keeps them separate
        // elements. The comparison also fixes the order: findings must follow the blocks down the
        // page.
        EXPECT_EQ(texts(check(page.join(u'\n'))), expected) << "reversed " << reversed;
    }
}

} // namespace
} // namespace quorl
