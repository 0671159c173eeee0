/*
 * Checks the two size measures of a markup document and four validators: file length, repeated
 * anchors, storage keys bound twice, and repeated objects on one element. Sources are built as
 * strings and run through the shared test helpers, as plain text for the length and object
 * validators and as a parsed tree for the anchor and name ones. Findings come back as "code
 * line:column" or "code start-end" with positions counted from zero, while the line numbers inside
 * the messages count from one. Exact message texts are compared, so rewording a message means
 * changing it here too.
 */
#include "analyzer/document_measures.h"
#include "analyzer/duplicate_anchor_validator.h"
#include "analyzer/duplicate_name_validator.h"
#include "analyzer/duplicate_object_validator.h"
#include "analyzer/file_length_validator.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;
using testing::findingSpans;

// `lines` lines of `width` characters each (the line break included), ending with "\n" or not.
QString documentOf(int lines, int width, bool finalBreak = true)
{
    // The result has lines * width characters, or one fewer without the final break:
    // documentOf(250, 2) is 250 times "x\n", 500 characters. `width` must be at least 1, because
    // the break takes one place.
    QString source;
    for (int k = 0; k < lines; ++k)
        source += QString(width - 1, u'x') + u'\n';
    if (!finalBreak)
        source.chop(1);
    return source;
}

TEST(DocumentMeasuresTest, CountsLinesAndBytes)
{
    // An empty text counts as one line, and a closing line break does not open another: the two
    // texts of 300 lines below both count 300.
    EXPECT_EQ(quorlLineCount(QString()), 1);
    EXPECT_EQ(quorlLineCount(documentOf(300, 4, false)), 300);
    EXPECT_EQ(quorlLineCount(documentOf(300, 4, true)), 300);
    // Bytes are not characters: this single Cyrillic letter takes two, as it does in UTF-8.
    EXPECT_EQ(quorlByteSize(u"ё"_s), 2);
    // The exact edge: 250 lines and 12,288 bytes fit; one more line or byte does not.
    const QString edge = documentOf(250, 12288 / 250) + QString(12288 % 250, u'x');
    ASSERT_EQ(quorlByteSize(edge), 12288);
    ASSERT_EQ(quorlLineCount(edge), 251);
    const QString fits = documentOf(249, 12288 / 250) + QString(12288 - 249 * (12288 / 250), u'x');
    ASSERT_EQ(quorlLineCount(fits), 250);
    ASSERT_EQ(quorlByteSize(fits), 12288);
    EXPECT_TRUE(quorlFitsOneReply(fits));
    EXPECT_FALSE(quorlFitsOneReply(fits + u'x'));
    // Just 502 bytes, so the line limit alone rejects it.
    EXPECT_FALSE(quorlFitsOneReply(documentOf(251, 2)));
    EXPECT_TRUE(quorlFitsOneReply(documentOf(250, 2)));
}

// Stands in for the component extractor with two fixed candidates, so the message can be compared
// without a document that really has such pieces.
class FixedPlan final : public ExtractComponentProvider {
public:
    std::vector<ExtractCandidate> planUntilFits(const QString&,
                                                const QString& filePath) const override
    {
        lastPath = filePath;
        return {{u"Header"_s, 40}, {u"Footer"_s, 22}};
    }
    // Mutable because planUntilFits is const, yet the test has to see which path it was given.
    mutable QString lastPath;
};

TEST(FileLengthValidatorTest, ReportsFilesPastOneReply)
{
    const FileLengthValidator validator;
    EXPECT_TRUE(testing::runTextValidator(validator, documentOf(250, 2)).empty());

    // 20 lines of 1000 characters are 20,000 bytes, or 19.5 KB at 1024 bytes each. The line count
    // is far below 250, so the size alone causes the finding.
    const QString big = documentOf(20, 1000);
    const std::vector<Diagnostic> found = testing::runTextValidator(validator, big);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::warning);
    EXPECT_EQ(found[0].range.start.offset, 0);
    // The finding covers the first line without its break, 999 characters, and not the whole file.
    EXPECT_EQ(found[0].range.end.offset, 999);
    EXPECT_EQ(found[0].message,
              u"This file is 20 lines, 19.5 KB — past the limit of 250 lines or 12 KB. Do not "
              "rewrite it whole (it will not fit one reply); No child of 15+ lines to extract "
              "automatically — move self-contained pieces into `components/` by hand "
              "(`quorl_extract_component {file, line, name}` does one at a time)."_s);

    // Shared, so the test can still read `lastPath` after the validator has used the plan.
    const auto plan = std::make_shared<FixedPlan>();
    const FileLengthValidator planned(plan);
    const std::vector<Diagnostic> withPlan = testing::runTextValidator(planned, big);
    ASSERT_EQ(withPlan.size(), 1u);
    EXPECT_EQ(plan->lastPath, u"quorl/main.quorl"_s);
    EXPECT_TRUE(withPlan[0].message.endsWith(
        u"`quorl_diagnostics {fix:true, file:\"quorl/main.quorl\"}` extracts Header (40 lines), "
        "Footer (22 lines) into `components/` with imports, or pick pieces yourself with "
        "`quorl_extract_component {file, line, name}`."_s));
    EXPECT_TRUE(withPlan[0].messageRu->contains(u"вынесет Header (40 стр.), Footer (22 стр.)"_s));

    // Calls the validator directly to choose the path, which the message must then quote in the
    // command it suggests.
    std::vector<Diagnostic> named;
    const SourceMap map = SourceMap::fromString(big);
    planned.validate(SourceText{big, map, u"pages/home.quorl"_s}, named);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(named[0].message.contains(u"file:\"pages/home.quorl\""_s));
}

class DuplicateAnchorValidatorTest : public testing::AnalyzerTest {};

TEST_F(DuplicateAnchorValidatorTest, AHashedKeyIsUsedOnce)
{
    const DuplicateAnchorValidator validator;
    const std::vector<Diagnostic> found = testing::runTreeValidator(
        validator, u"Column\n  Text \"a\" key:#hero\n  Text \"b\" key:#hero\n  Text \"c\" "
                   "key:#hero\n  Text \"d\" key:#\n  Text \"e\" key:#\n  Text \"f\" key:hero\n"
                   "  Text \"g\" key:hero\n"_s);
    EXPECT_EQ(findingsAt(found),
              (QStringList{u"duplicate_anchor 2:2"_s, u"duplicate_anchor 3:2"_s}));
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found[0].message.startsWith(
        u"`key:#hero` is already used above (first used at line 2)."_s));
    EXPECT_TRUE(found[0].message.contains(u"`Duplicate keys found`"_s));
}

// Storage keys bound to two variables are named once; the finding is at the second use and names
// the first one's line.
TEST(DuplicateNameValidatorTest, ASecondUseIsFoundWithTheLineOfTheFirst)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
        QString firstLine;
    } cases[] = {
        {"one key, two variables",
         u"State @a:0 @b:0\n  Column\n    Storage keep:$a\n      Text 'x'\n    Storage "
         u"keep:$b\n      Text 'y'\n"_s,
         {u"duplicate_storage_key 4:4"_s},
         u"at line 3"_s},
        {"one key shared on purpose",
         u"State @a:0\n  Column\n    Storage keep:$a\n      Text 'x'\n    Storage "
         u"keep:$a scope:'session'\n      Text 'y'\n"_s,
         {},
         {}},
        {"two keys", u"State @a:0 @b:0\n  Storage a:$a b:$b\n    Text 'x'\n"_s, {}, {}},
    };
    const DuplicateNameValidator validator;
    for (const auto& c : cases) {
        const std::vector<Diagnostic> found = testing::runTreeValidator(validator, c.source);
        EXPECT_EQ(findingsAt(found), c.findings) << c.name;
        // Cases without findings leave `firstLine` empty, and there is no message to look into.
        if (!found.empty()) {
            EXPECT_TRUE(found[0].message.contains(c.firstLine)) << found[0].message.toStdString();
        }
    }
}

TEST(DuplicateObjectValidatorTest, AnObjectWrittenTwiceUnderOneElement)
{
    const DuplicateObjectValidator validator;
    const struct {
        const char* name;
        QString source;
        QStringList spans;
    } cases[] = {
        {"twice under one element",
         u"Container\n  #padding all:1\n  #padding all:2\n"_s,
         {u"duplicate_object 29-43"_s}},
        {"a child line between",
         u"Container\n  #padding all:1\n  Text \"a\"\n  #padding all:2\n"_s,
         {u"duplicate_object 40-54"_s}},
        {"under two elements",
         u"Column\n  Container\n    #padding all:1\n  Container\n    #padding all:2\n"_s,
         {}},
        {"nested objects",
         u"Container\n  #decoration\n    #border all\n    #border all\n"_s,
         {u"duplicate_object 44-55"_s}},
        {"case matters", u"Container\n  #style a:1\n  #Style a:1\n"_s, {}},
        {"a comment between",
         u"Container\n  #padding all:1\n  // note\n  #padding all:2\n"_s,
         {u"duplicate_object 39-53"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingSpans(validator, c.source), c.spans) << c.name;
    // The spans above say nothing of severity or wording, so the first case is run once more for
    // those.
    const std::vector<Diagnostic> found =
        testing::runTextValidator(validator, u"Container\n  #padding all:1\n  #padding all:2\n"_s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::error);
    EXPECT_EQ(found[0].message, u"A second `#padding` on the same element REPLACES the first, "
                                "which is dropped whole and silently. Merge them into one "
                                "`#padding` line."_s);
}

} // namespace
} // namespace quorl
