/*
 * Compares the analyzer's shared walks with plain reference versions of the same work. Text and
 * tree validators are run once through the combined run and once one by one on fresh data, and the
 * two diagnostic lists must be equal, order included. The parameter lookups and the tree walk are
 * held against small lambdas that search the maps or recurse over the children directly. Because
 * two empty results would also be equal, further checks make sure that findings and elements are
 * really there.
 */
#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "analyzer/shared_tree_facts.h"
#include "analyzer/text_check_run.h"
#include "analyzer/validator_chain.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// Adds nothing to AnalyzerTest but a suite name of its own.
class SharedWalkTest : public testing::AnalyzerTest {};

// The line checks share one walk over the lines; each must find there exactly what it finds on
// its own walk, at the ends of the page and across line breaks of every kind.
TEST_F(SharedWalkTest, TheSharedLineWalkFindsWhatEachValidatorFindsAlone)
{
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
    // The chain is a temporary that ends with this statement; the shared pointers in the list keep
    // the validators alive for the loops below.
    const std::vector<std::shared_ptr<const SourceTextValidator>> validators =
        commonTextValidators(defaultValidatorChain());
    for (const auto& page : pages) {
        SCOPED_TRACE(page.label);
        const SourceMap map = SourceMap::fromString(page.source);
        const SourceText text{page.source, map, std::nullopt};
        // The reference: the validators append to one list in the order of the chain, and the
        // shared run has to reproduce that order too.
        std::vector<Diagnostic> alone;
        for (const std::shared_ptr<const SourceTextValidator>& validator : validators)
            validator->validate(text, alone);
        // The result may not depend on whether the checks are spread over workers, so both modes
        // are held against the same reference list.
        for (const TextCheckRun::Workers workers :
             {TextCheckRun::Workers::none, TextCheckRun::Workers::shared}) {
            // A new run for each mode, so that nothing computed in the first mode can answer for
            // the second.
            TextCheckRun run({validators}, page.source, std::nullopt, workers);
            std::vector<Diagnostic> together;
            run.collect(0, text, together);
            EXPECT_EQ(testing::findingsAt(together), testing::findingsAt(alone));
            // Compares the diagnostics whole and in order, beyond what findingsAt puts into its
            // lists.
            EXPECT_EQ(together, alone);
        }
    }
}

// Each line check finds what it should on such pages, so that the comparison above compares
// findings and not two empty lists.
TEST_F(SharedWalkTest, ThePagesAboveHoldAFindingOfEveryLineCheck)
{
    // One page with a cause for each expected code: an indented line under import, two #padding
    // lines under Column, the word child on #margin, a @Macros line with a slot name, a *Scene
    // beside another root, and a list left open at the end.
    const QString page =
        u"import a\n  #x\nColumn\n  #padding all:1\n  #padding all:2\n  #margin child\n"
        u"@Macros row\n*Scene\nText [1\n"_s;
    const SourceMap map = SourceMap::fromString(page);
    const SourceText text{page, map, std::nullopt};
    // No workers here: the test above already compares both modes, and this one only asks whether
    // the checks find anything.
    TextCheckRun run({commonTextValidators(defaultValidatorChain())}, page, std::nullopt,
                     TextCheckRun::Workers::none);
    std::vector<Diagnostic> found;
    run.collect(0, text, found);
    const QStringList codes = testing::findingCodes(found);
    for (const QString& code :
         {u"import_child"_s, u"duplicate_object"_s, u"child_on_object"_s,
          u"macro_slot_as_declaration"_s, u"scene_multiple_roots"_s, u"unclosed_list"_s})
        EXPECT_TRUE(codes.contains(code))
            << code.toStdString() << " in " << codes.join(u' ').toStdString();
}

// The element checks of a run share one walk over the elements; each run must give exactly the
// findings of its validators run one after another, each on its own walk, in the run's order.
TEST_F(SharedWalkTest, TheSharedElementWalkFindsWhatEachValidatorFindsAlone)
{
    // The pages differ in what they set off, so that findings of different validators meet in one
    // list and a wrong order between them shows. The empty page covers a tree with nothing to
    // visit.
    const QString pages[] = {
        u""_s,
        u"Column if:{a}\n  Visibility\n  Text \"a\" id:x\n  Text \"b\" id:x\n"_s,
        u"Container\n  #decoration color:#ff000000 gradient:x\n    #border only style:dashed\n"_s,
        u"IntrinsicHeight\n  ListView\n    Text \"a\"\n    ListView\n      SliverList\n"_s,
        u"*Scene duration:800ms\n  *Track\n    *Keyframe v:0\n    *Keyframe v:1\n"
        u"  *Layer in:1\n"_s,
        u"Session\n  HtmlEmbed src:\"a.html\" isolate:false\n  Captcha\n  Script\n"_s,
        u"State @playItNow:0\n  Video src:\"a.mp4\" play:@playIt\n    Button onPressed:{playIt()}\n"_s,
        u"Text \"a\"\n  Text \"b\"\nPadding\n  Text \"c\"\n  Text \"d\"\n"_s,
        u"Column\n  Text \"a\" key:#hero\n  Text \"b\" key:#hero\n"
        u"@Card title:\"\"\n  Text $title\nColumn\n  $Card title:12\n"_s,
        u"Storage key:\"a\"\nStorage key:\"a\"\nRecords name:\"r\"\nRecords name:\"r\"\n"_s,
    };
    const std::shared_ptr<const BuilderRegistry> registry = testing::fixtureVocabulary();
    // Kept in a variable for the whole test, because the loops below use raw pointers taken from
    // its members.
    const ValidatorChain chain = defaultValidatorChain();
    const QSet<QString> dataSources{u"JsonData"_s};
    std::size_t total = 0;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const DocumentFacts facts{page, dataSources};
        // The validators add their findings to the AnalysisResult they are given, so each side
        // needs its own parse of the page; with one result for both, the findings would pile up in
        // a single list.
        AnalysisResult shared = AnalyzingParser::parse(page);
        runTreeValidatorsAfterElementChecks(chain, shared, facts, *registry);

        AnalysisResult alone = AnalyzingParser::parse(page);
        // From here to the last loop the order of the calls is the order of the shared run, and
        // the lists are compared in order. When a validator is added to the run or moved within
        // it, it has to be added or moved here too. The split into several loops comes from the
        // signatures: some validators take the registry, others the document facts.
        for (const VocabularyTreeValidator* validator :
             {chain.singleChild.get(), chain.unexpectedChild.get(), chain.duplicateId.get(),
              chain.sliverPlacement.get(), chain.viewportIntrinsics.get()})
            validator->validate(alone, *registry);
        for (const TreeValidator* validator :
             {chain.decorationConflict.get(), chain.borderStyle.get(),
              chain.visibilityInsteadOfIf.get(), chain.scene.get()})
            validator->validate(alone, facts);
        // Stands alone between two loops because it takes the registry, while its neighbours in
        // the order take the facts.
        chain.nestedScroller->validate(alone, *registry);
        for (const TreeValidator* validator :
             {chain.videoDoubleControls.get(), chain.authorWeb.get(), chain.inertHandler.get()})
            validator->validate(alone, facts);

        // The storage keys, a run of their own.
        runStorageKeyValidators(chain, shared, facts);
        // Called after the element checks on both sides, so these findings come last in both
        // lists.
        for (const TreeValidator* validator :
             {chain.macroCall.get(), chain.duplicateAnchor.get(), chain.duplicateName.get()})
            validator->validate(alone, facts);

        EXPECT_EQ(testing::findingsAt(shared.diagnostics), testing::findingsAt(alone.diagnostics));
        // Equality of the whole diagnostics, where the line above compares only what findingsAt
        // extracts.
        EXPECT_EQ(shared.diagnostics, alone.diagnostics);
        total += alone.diagnostics.size();
    }
    // The pages hold findings of the element checks, so that the lists compared are not empty.
    EXPECT_GE(total, 15u);
}

// The tree checks read parameters by name through a walk over an element's entries: for every
// element of pages with literal, object, raw, expression, null and positional parameters (and an
// element with more than enough of them for the map to index its keys) the walk answers as the
// map's own search does.
TEST_F(SharedWalkTest, ParameterLookupsAnswerAsTheMapsOwnSearch)
{
    QString many = u"Container"_s;
    // Both %1 markers take the same number, so i = 7 adds " p7:7"; the element ends up with p0 to
    // p39.
    for (int i = 0; i < 40; ++i)
        many += u" p%1:%1"_s.arg(i);
    const QString pages[] = {
        u"Container width:10 color:'red' @size:3 opacity:$size\n"
        u"  #decoration color:red\n    #border solid\n  #padding all:8"_s,
        u"Text 'a' style:{x + 1} maxLines:null if:{on}\n  #style fontSize:12"_s,
        u"Stack 'a' 2\n  :# x:1\n  #0 y:2"_s,
        many,
    };
    // Spells out the lookup rules by searching the two maps and the expressions directly. The
    // answers are, in order: whether the name is there, whether it is set, its text if it has one,
    // and the name of its object element.
    const auto reference = [](const QuorlElement& element, const QString& key) {
        const Value name(key);
        const Value* value = element.params().find(name);
        const Value* raw = element.mountInitializeParams().find(name);
        QStringList answers;
        // A name counts as present in any of three places: params, mountInitializeParams or the
        // expressions. A null in params still counts as present, but not as set, unless one of the
        // other two has the name as well.
        answers << (value || raw || element.hasExpression(name) ? u"key"_s : u"-"_s)
                << ((value && !value->isNull()) || raw || element.hasExpression(name) ? u"set"_s
                                                                                      : u"-"_s);
        // A string in params goes before a raw one, but a params value of another kind does not
        // hide a raw string. Without any text nothing is appended, so the list has three items
        // instead of four, and a missing text differs from an empty one.
        if (value && value->isString())
            answers << value->toString();
        else if (raw && raw->isString())
            answers << raw->toString();
        const std::shared_ptr<QuorlElement> object =
            value ? value->hostAs<QuorlElement>() : nullptr;
        // Only an element marked as an object element gives a name here; any other hosted element
        // answers "-".
        answers << (object && object->isObjectElement() ? object->name() : u"-"_s);
        return answers;
    };
    const auto walked = [](const QuorlElement& element, const QString& key) {
        QStringList answers;
        answers << (hasParamKey(element, key) ? u"key"_s : u"-"_s)
                << (hasNonNullParam(element, key) ? u"set"_s : u"-"_s);
        if (const std::optional<QString> text = paramText(element, key))
            answers << *text;
        const std::shared_ptr<QuorlElement> object = objectParam(element, key);
        // Prints the name without asking isObjectElement, so objectParam itself has to turn down
        // other elements for the lists to match.
        answers << (object ? object->name() : u"-"_s);
        return answers;
    };
    for (const QString& page : pages) {
        AnalysisResult result = AnalyzingParser::parse(page);
        int elements = 0;
        result.forEachElement([&](const std::shared_ptr<QuorlElement>& element,
                                  const SourceRange&) {
            if (!element)
                return;
            ++elements;
            // Fixed names tried on every element: digits written as strings, a name no page uses,
            // the empty name, and the last name of the long page, which on the other pages is one
            // more missing name.
            QStringList keys{u"0"_s, u"1"_s, u"missing"_s, u""_s, u"p39"_s};
            for (const ValueMap* map : {&element->params(), &element->mountInitializeParams()}) {
                for (const ValueMap::Entry& entry : *map) {
                    // The lookups take a QString, so keys of another kind cannot be asked for and
                    // are passed over.
                    if (entry.first.isString())
                        keys.append(entry.first.toString());
                }
            }
            for (const QString& key : keys) {
                EXPECT_EQ(walked(*element, key), reference(*element, key))
                    << page.toStdString() << " / " << element->name().toStdString() << " / "
                    << key.toStdString();
            }
        });
        // The comparisons sit inside the callback; without this count a walk that visits nothing
        // would pass.
        EXPECT_GT(elements, 0) << page.toStdString();
    }
}

// The tree walk keeps one list for the whole tree: it visits what a walk over each element's
// children visits, in the same order, and passes over object parameters and what lies below them.
TEST_F(SharedWalkTest, TheTreeWalkVisitsAsAWalkOverEachElementsChildren)
{
    // Covers an empty page, a single element, nested siblings, objects inside objects, and a
    // second root after a deep first one.
    const QString pages[] = {
        u""_s,
        u"Text 'a'"_s,
        u"Column\n  Row\n    Text 'a'\n    Text 'b'\n  Padding\n    Text 'c'\n  Text 'd'"_s,
        u"Scaffold\n  Container\n    #decoration color:red\n      #border solid\n    Text 'x'\n"
        u"  Column\n    ListView\n      Text 'y'\n      Text 'z'\nText 'second root'"_s,
        u"State @n:0\n  Column\n    Button label:'+' onPressed:{n = n + 1}\n    Text {n}"_s,
    };
    for (const QString& page : pages) {
        AnalysisResult result = AnalyzingParser::parse(page);
        // Stops the test before the root is dereferenced; even the empty page must have one.
        ASSERT_TRUE(result.root()) << page.toStdString();
        QStringList expected;
        // A std::function because the lambda calls itself by name. It lists an element before
        // going down into it, so below Column the third page gives Row, Text, Text, Padding, Text,
        // Text.
        const std::function<void(const QuorlElement&)> reference = [&](const QuorlElement& at) {
            for (const QuorlElementRef& child : at.childElements()) {
                // Leaving before the recursion skips the object's whole subtree: neither
                // #decoration nor the #border inside it is listed.
                if (!child || child->isObjectElement())
                    continue;
                expected.append(child->name());
                reference(*child);
            }
        };
        // The root itself is not in the list, only what lies below it, so forEachTreeElement must
        // not report the root either.
        reference(*result.root());
        QStringList walked;
        forEachTreeElement(*result.root(), [&](const std::shared_ptr<QuorlElement>& element) {
            walked.append(element->name());
        });
        EXPECT_EQ(walked, expected) << page.toStdString();
    }
}
} // namespace
} // namespace quorl
