/*
 * Checks that the text validators of the default chain report the same diagnostics through
 * TextCheckRun as when each reads the page by itself. The first test builds a reference list by
 * calling `validate` on one validator after another, then collects the same validators through a
 * run, once without workers and once with the shared pool. The second test requires six codes on
 * one page, so the first cannot pass merely because the checks have gone quiet.
 */
#include "analyzer/text_check_run.h"
#include "analyzer/validator_chain.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

class TextCheckRunTest : public testing::AnalyzerTest {};

// The line checks share one walk over the lines; each must find there exactly what it finds on
// its own walk, at the ends of the page and across line breaks of every kind.
TEST_F(TextCheckRunTest, TheSharedLineWalkFindsWhatEachValidatorFindsAlone)
{
    // A `\r\n` break is two characters and a `\n` one, so a walk that miscounts them would shift
    // the positions of later findings. The list and string pages leave a bracket or quote open at
    // a line's end, where one line affects how the next is read.
    const struct {
        const char* label;
        QString source;
    } pages[] = {
        {"empty", u""_s},
        {"one line, no break", u"import \"a.quorl\"\n  #note"_s},
        {"a final break", u"Column\n  #padding all:1\n  #padding all:2\n"_s},
        {"only breaks", u"\n\n\n"_s},
        {"carriage returns", u"import \"a.quorl\"\r\n  Text 'x'\r\n#pad child\r\n"_s},
        {"tabs and blank lines",
         u"Column\n\t#decoration radius:1\n\n   \n\t#decoration radius:2\n"_s},
        {"objects under several parents",
         u"Column\n  #padding all:1\n  Row\n    #padding all:1\n  #padding all:3\n"_s},
        {"child on an object line",
         u"Padding\n  #margin child // a note\n  #margin 'a // b' child\n  Text child\n"_s},
        {"a comment before the hash", u"  // #x child\n  #y child"_s},
        {"macro slots", u"@Macros row\n@Macros index:0\n@Macros  item\n  @Macros inner\n"_s},
        {"several roots beside a scene", u"Column\n*Scene duration:1s\nRow  \n// x\n@M\n"_s},
        {"one root and a scene", u"*Scene\n  Column\n"_s},
        {"lists", u"Text [1, 2\nText [{a}, 3]\nText '[' [\"x\n  y\"]\nText [\n"_s},
        {"a string that goes on past its line", u"Text 'a\nb' [1\nText [2]\n"_s},
        {"imports and children",
         u"import a\n  Text\n    Row\nimport\n  // c\n  #x\nimportant\n  Row\n"_s},
    };
    const std::vector<std::shared_ptr<const SourceTextValidator>> validators =
        commonTextValidators(defaultValidatorChain());
    for (const auto& page : pages) {
        SCOPED_TRACE(page.label);
        const SourceMap map = SourceMap::fromString(page.source);
        const SourceText text{page.source, map, std::nullopt};
        std::vector<Diagnostic> alone;
        // Appends in validator order, which is also how `collect` joins its per-validator lists,
        // so the two results can be compared element by element.
        for (const std::shared_ptr<const SourceTextValidator>& validator : validators)
            validator->validate(text, alone);
        for (const TextCheckRun::Workers workers :
             {TextCheckRun::Workers::none, TextCheckRun::Workers::shared}) {
            // Each mode needs a new run, because `collect` on a run with a worker moves the stored
            // findings out. The validators form a single group, hence group 0 below.
            TextCheckRun run({validators}, page.source, std::nullopt, workers);
            std::vector<Diagnostic> together;
            run.collect(0, text, together);
            EXPECT_EQ(testing::findingsAt(together), testing::findingsAt(alone));
            EXPECT_EQ(together, alone);
        }
    }
}

// Each line check finds what it should on such pages, so that the comparison above compares
// findings and not two empty lists.
TEST_F(TextCheckRunTest, ThePagesAboveHoldAFindingOfEveryLineCheck)
{
    // The second `#padding` under Column is there for duplicate_object, for example, and the
    // bracket of `Text [1` stays open for unclosed_list.
    const QString page =
        u"import a\n  #x\nColumn\n  #padding all:1\n  #padding all:2\n  #margin child\n"
        u"@Macros row\n*Scene\nText [1\n"_s;
    const SourceMap map = SourceMap::fromString(page);
    const SourceText text{page, map, std::nullopt};
    TextCheckRun run({commonTextValidators(defaultValidatorChain())}, page, std::nullopt,
                     TextCheckRun::Workers::none);
    std::vector<Diagnostic> found;
    run.collect(0, text, found);
    const QStringList codes = testing::findingCodes(found);
    // Asks only that each code is present, so further findings on this crowded page do not fail
    // the test.
    for (const QString& code :
         {u"import_child"_s, u"duplicate_object"_s, u"child_on_object"_s,
          u"macro_slot_as_declaration"_s, u"scene_multiple_roots"_s, u"unclosed_list"_s})
        EXPECT_TRUE(codes.contains(code))
            << code.toStdString() << " in " << codes.join(u' ').toStdString();
}

} // namespace
} // namespace quorl
