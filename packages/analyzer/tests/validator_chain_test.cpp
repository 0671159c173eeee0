/*
 * Runs whole pages through the default validators by the synchronous and the asynchronous entry of
 * the analyzer and requires the same findings from both. The first test checks one code at a time
 * against a written position; the second compares two spellings of the same reads with each other.
 * The asynchronous entry finishes only as the test clock is advanced, so `analyzeAsync` drives
 * that clock until the result arrives.
 */
#include "analyzer/document_analyzer.h"
#include "async/task.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// The default chain gives the same findings of each validator in both entries: the synchronous
// one mounts the tree, the asynchronous one does not.
class ValidatorChainTest : public testing::AnalyzerTest {
protected:
    // Keeps only the findings with `code`, each written as "code line:column", so whatever else a
    // page triggers does not affect the comparison.
    QStringList codesOf(const std::vector<Diagnostic>& found, const QString& code)
    {
        return testing::findingsAt(found, code);
    }

    std::vector<Diagnostic> analyzeAsync(const QuorlDocumentAnalyzer& analyzer,
                                         const QString& source)
    {
        std::optional<AnalysisResult> result;
        // The callback writes to `result` by reference. `result` is declared before `task` and is
        // therefore destroyed after it.
        auto task = analyzer.analyzeAsync(source, u"pages/home.quorl"_s, nullptr)
                        .then([&](AnalysisResult done) { result.emplace(std::move(done)); });
        // Advances at most 100 steps of 5 ms, 500 ms of clock time, and stops as soon as the
        // result is there, so an analysis that never finishes fails the test instead of hanging
        // it.
        for (int step = 0; step < 100 && !result; ++step)
            m_clock->advanceMillis(5);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here and an empty list returned.
        EXPECT_TRUE(result.has_value());
        return result ? result->diagnostics : std::vector<Diagnostic>();
    }
};

TEST_F(ValidatorChainTest, BothEntriesAgree)
{
    QuorlDocumentAnalyzer::Options options;
    options.registry = testing::fixtureVocabulary();
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    const struct {
        QString code;
        QString source;
        QStringList findings;
    } cases[] = {
        {u"macro_arg_type"_s,
         u"@Card title:\"\"\n  Text $title\nColumn\n  $Card title:12\n"_s,
         {u"macro_arg_type 3:14"_s}},
        {u"macro_call_children"_s,
         u"@Card title:\"\"\n  Text $title\nColumn\n  $Card\n    Text \"a\"\n    Text \"b\"\n"_s,
         {u"macro_call_children 5:4"_s}},
        {u"keyframes_collide"_s,
         u"*Scene duration:800ms\n  *Track\n    *Keyframe v:0\n    *Keyframe v:1\n"_s,
         {u"keyframes_collide 3:4"_s}},
        {u"layer_never_plays"_s,
         u"*Scene duration:800ms\n  *Layer in:1\n"_s,
         {u"layer_never_plays 1:2"_s}},
        {u"duplicate_anchor"_s,
         u"Column\n  Text \"a\" key:#hero\n  Text \"b\" key:#hero\n"_s,
         {u"duplicate_anchor 2:2"_s}},
        {u"if_on_root"_s, u"Text \"a\" if:{true}\n"_s, {u"if_on_root 0:0"_s}},
        {u"lifecycle_slots_suggested"_s,
         u"JsonData src:\"data/a.json\" data:@items\n  Text {items[0]}\n"_s,
         {u"lifecycle_slots_suggested 0:0"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codesOf(analyzer.analyze(c.source).diagnostics, c.code), c.findings)
            << c.code.toStdString() << " (synchronous)";
        EXPECT_EQ(codesOf(analyzeAsync(analyzer, c.source), c.code), c.findings)
            << c.code.toStdString() << " (asynchronous)";
    }
}

// Members read after an index or a call, or of a callback's argument, are plain reads: the default
// chain finds in them what it finds in the same reads written as subscripts by name.
TEST_F(ValidatorChainTest, MemberReadsFindWhatSubscriptsByNameFind)
{
    QuorlDocumentAnalyzer::Options options;
    options.registry = testing::fixtureVocabulary();
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    // Both pages begin with this same line and keep the same elements on the same lines, so
    // findings can be compared by position. The data gives the reads something to reach:
    // `rows[0]['cells'][0]['v']` is 7 and `people[0]['tags'][0]` is 'a'.
    const QString declarations =
        u"Column @people:{[[name: 'Ann', tags: ['a']]]} @i:0 @rows:{[[cells: [[v: 7]]]]}\n"_s;
    const QString subscripts = declarations +
                               u"  Text {people[i]['name']}\n  Text {people[0]['tags'][0]}\n"
                               "  Text {first(people)['name']}\n  Text {rows[0]['cells'][0]['v']}\n"
                               "  Text {join(map(people, (p) {p['name']}), ', ')}\n"_s;
    // In `rows[0].cells.0.v` the `.0` is a list index written as a member, the counterpart of
    // `[0]` above.
    const QString members = declarations +
                            u"  Text {people[i].name}\n  Text {people[0].tags[0]}\n"
                            "  Text {first(people).name}\n  Text {rows[0].cells.0.v}\n"
                            "  Text {join(map(people, (p) {p.name}), ', ')}\n"_s;
    // The expected side is computed from the subscript page, so the test demands agreement between
    // the spellings and not a particular list.
    EXPECT_EQ(testing::findingsAt(analyzer.analyze(members).diagnostics),
              testing::findingsAt(analyzer.analyze(subscripts).diagnostics));
    EXPECT_EQ(testing::findingsAt(analyzeAsync(analyzer, members)),
              testing::findingsAt(analyzeAsync(analyzer, subscripts)));
}

} // namespace
} // namespace quorl
