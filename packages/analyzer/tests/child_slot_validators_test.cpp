/*
 * Runs the analyzer's checks on parent and child lines over short markup texts and compares the
 * findings by code and position. A test builds one validator, passes it with a text to a shared
 * helper, and reads the diagnostics back as strings such as dropped_child 2:2, where line and
 * column both count from 0. Checks that depend on what an element accepts also get a registry
 * parsed from the small vocabulary below; the others work without one. Reported texts stand beside
 * near misses that must stay silent, so a rule that grows too wide shows up as an extra finding.
 */
#include "analyzer/child_slot_validator.h"
#include "analyzer/duplicate_id_validator.h"
#include "analyzer/import_child_validator.h"
#include "analyzer/lifecycle_slots_validator.h"
#include "analyzer/scaffold_slots_validator.h"
#include "analyzer/single_child_validator.h"
#include "analyzer/sliver_placement_validator.h"
#include "analyzer/unexpected_child_validator.h"
#include "diagnostics/diagnostic.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;

// The traits here decide the expected findings, so changing an entry can flip tests far below.
// Padding has no type and takes one child, multiWidget entries take several, and Tip takes none
// except a child tagged with its slot id, hint. AppBar may hold many action children but one
// title, and NavigationBar reads its label from children tagged destination. Unknown, Gizmo, Chain
// and Row are used in the tests but must stay undeclared, since they stand for elements the
// vocabulary does not know.
const QString kVocabulary = uR"(Builder "Padding"
Builder "Visibility"
Builder "Text" childless:true
Builder "Tip" childless:true
  ChildMacro "hint"
Builder "Column" type:"multiWidget"
Builder "Switcher" type:"multiWidget"
Builder "CustomScrollView" type:"multiWidget"
Builder "SliverList" type:"multiWidget" sliver:true
Builder "SliverToBoxAdapter" sliver:true
Builder "State" type:"logic" dynamicParams:true
Builder "JsonData" type:"logic" variantContainer:true dynamicParams:true
Builder "AppBar" type:"multiWidget"
  ChildMacro "title"
  ChildMacro "action" repeated:true
Builder "NavigationBar" type:"multiWidget"
  ChildParam "label" id:"destination"
)"_s;

class ChildValidatorsTest : public testing::AnalyzerTest {
protected:
    // Tests that need other traits pass their own source; the default is the shared vocabulary.
    std::shared_ptr<const BuilderRegistry> vocabulary(const QString& source = kVocabulary)
    {
        // A parse failure is recorded with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The empty registry returned then keeps the pointer non-null, so the
        // test body can still run.
        Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(source);
        EXPECT_TRUE(registry.has_value());
        return registry ? *registry : std::make_shared<BuilderRegistry>();
    }
};

TEST_F(ChildValidatorsTest, ASecondChildUnderAOneChildViewIsDropped)
{
    const SingleChildValidator validator;
    const auto registry = vocabulary();
    const QString three = u"Padding\n  Text \"a\"\n  Text \"b\"\n  Text \"c\"\n"_s;
    const std::vector<Diagnostic> found =
        testing::runVocabularyValidator(validator, *registry, three);
    EXPECT_EQ(findingsAt(found), (QStringList{u"dropped_child 2:2"_s, u"dropped_child 3:2"_s}));
    // Stops the test here if the count is wrong, because the checks below index into the vector.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::error);
    EXPECT_TRUE(found[0].message.startsWith(
        u"'Padding' takes ONE child, so only the first renders and 'Text' is dropped"_s));
    EXPECT_TRUE(
        found[0].message.endsWith(u"`Switcher` mounts exactly one child and fits here too."_s));

    // Repeated and alternating names: each finding names its own child and stands at its line.
    const QString mixed =
        u"Padding\n  Text \"a\"\n  Text \"b\"\n  Tip\n  Tip\n  Text \"c\"\n  Column\n"_s;
    const std::vector<Diagnostic> each =
        testing::runVocabularyValidator(validator, *registry, mixed);
    EXPECT_EQ(findingsAt(each),
              (QStringList{u"dropped_child 2:2"_s, u"dropped_child 3:2"_s, u"dropped_child 4:2"_s,
                           u"dropped_child 5:2"_s, u"dropped_child 6:2"_s}));
    QStringList dropped;
    for (const Diagnostic& diagnostic : each) {
        // The dropped name follows the words "and '", which are 5 characters long, so adding 5
        // lands on its first letter; the next quote ends it. The parent's name is also quoted,
        // earlier in the message, which is why the search does not start from the first quote.
        const qsizetype at = diagnostic.message.indexOf(u"and '"_s) + 5;
        dropped.append(diagnostic.message.mid(at, diagnostic.message.indexOf(u'\'', at) - at));
    }
    EXPECT_EQ(dropped, (QStringList{u"Text"_s, u"Tip"_s, u"Tip"_s, u"Text"_s, u"Column"_s}));

    // A first child with children of its own: the second child is still the parent's.
    for (
        const QString& nested :
        {u"Padding\n  Column\n    Text \"a\"\n    Text \"b\"\n  Text \"c\"\n"_s,
         u"Padding\n  Column\n    Column\n      Text \"a\"\n      Text \"b\"\n    Tip\n  Text \"c\"\n"_s}) {
        // Every line ends in a newline, so the newline count minus 1 is the index of the last
        // line, where the extra child stands. The first text has 5 lines and expects 4:2, the
        // second has 7 and expects 6:2.
        EXPECT_EQ(findingsAt(testing::runVocabularyValidator(validator, *registry, nested)),
                  QStringList{u"dropped_child %1:2"_s.arg(nested.count(u'\n') - 1)})
            << nested.toStdString();
    }

    // Two Visibility children are taken as alternatives of one condition, which changes the advice
    // in the message.
    const QString branches = u"Padding\n  Visibility\n  Visibility\n"_s;
    const std::vector<Diagnostic> switcher =
        testing::runVocabularyValidator(validator, *registry, branches);
    ASSERT_EQ(switcher.size(), 1u);
    EXPECT_TRUE(switcher[0].message.contains(u"These are branches of one condition"_s));
    // The advice also depends on the registry: without Switcher, the same two children are told to
    // go into Column, even though this vocabulary does not declare Column either.
    const auto withoutSwitcher = vocabulary(u"Builder \"Padding\"\nBuilder \"Visibility\"\n"_s);
    const std::vector<Diagnostic> plain =
        testing::runVocabularyValidator(validator, *withoutSwitcher, branches);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain[0].message.contains(u"Put them in `Column`"_s));

    // Silent cases: a parent that takes several children, and two parents the vocabulary lacks,
    // about which nothing can be said.
    for (const QString& quiet :
         {u"Column\n  Text \"a\"\n  Text \"b\"\n"_s, u"Unknown\n  Text \"a\"\n  Text \"b\"\n"_s,
          u"Chain\n  Padding\n  Padding\n"_s}) {
        EXPECT_TRUE(testing::runVocabularyValidator(validator, *registry, quiet).empty())
            << quiet.toStdString();
    }
}

// Expansion moves a call's lines into the element of the body that takes the call's child; they
// are judged as the call's children (macro_call_children), not as extra children of that element.
TEST_F(ChildValidatorsTest, AMacroCallsChildrenAreJudgedAsWritten)
{
    const SingleChildValidator validator;
    const auto registry = vocabulary();
    const QString macro = u"@Card\n  Padding child\n\n"_s;
    for (const QString& call : {u"$Card\n  Text \"a\"\n  Text \"b\"\n"_s,
                                u"Column\n  $Card\n    Text \"a\"\n    Text \"b\"\n"_s}) {
        EXPECT_TRUE(testing::runVocabularyValidator(validator, *registry, macro + call).empty())
            << call.toStdString();
    }
    // A one-child element inside the call is still judged.
    const std::vector<Diagnostic> inside = testing::runVocabularyValidator(
        validator, *registry, macro + u"$Card\n  Padding\n    Text \"a\"\n    Text \"b\"\n"_s);
    EXPECT_EQ(findingsAt(inside), QStringList{u"dropped_child 6:4"_s});
}

// A line under an element that draws no child renders nothing; it is reported at its own line
// (lines count from 0), each of several once, and not also as a second child.
TEST_F(ChildValidatorsTest, AChildUnderAnElementThatTakesNoneIsReported)
{
    const UnexpectedChildValidator validator;
    const auto registry = vocabulary();
    // Both deeper lines belong to Text "a", not to Column, because their indent of 4 is below its
    // indent of 2.
    const QString two = u"Column\n  Text \"a\"\n    Text \"b\"\n    Padding\n"_s;
    const std::vector<Diagnostic> found =
        testing::runVocabularyValidator(validator, *registry, two);
    EXPECT_EQ(findingsAt(found),
              (QStringList{u"unexpected_child 2:4"_s, u"unexpected_child 3:4"_s}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::error);
    EXPECT_TRUE(
        found[0].message.startsWith(u"'Text' takes no child, so 'Text' under it never renders"_s))
        << found[0].message.toStdString();
    EXPECT_TRUE(found[1].message.contains(u"so 'Padding' under it"_s));
    EXPECT_TRUE(testing::runVocabularyValidator(SingleChildValidator(), *registry, two).empty());

    // The macro cases separate where a line is written from where it ends up. Text "b" directly
    // under $Label is accepted although the body hands it to a childless Text, while a line nested
    // under a Text within a macro body or a call's subtree is reported. For Tip, the child with
    // id:hint passes and the one with id:other at 2:2 does not.
    const struct {
        const char* what;
        QString source;
        QStringList expected;
    } cases[] = {
        {"an object parameter is no child", u"Text \"a\"\n  #style color:'#000'\n"_s, {}},
        {"an element that takes a child", u"Padding\n  Text \"a\"\n"_s, {}},
        {"an element the vocabulary does not know", u"Gizmo\n  Text \"a\"\n"_s, {}},
        {"the lines of a macro call are the call's",
         u"@Label\n  Text \"a\" child\n$Label\n  Text \"b\"\n"_s,
         {}},
        {"inside a macro body",
         u"@Label\n  Text \"a\"\n    Text \"b\"\n"_s,
         {u"unexpected_child 2:4"_s}},
        {"inside a call's subtree",
         u"@Box\n  Padding child\n$Box\n  Text \"a\"\n    Text \"b\"\n"_s,
         {u"unexpected_child 4:4"_s}},
        {"a child filling a named slot",
         u"Tip\n  Text \"h\" id:hint\n  Text \"x\" id:other\n"_s,
         {u"unexpected_child 2:2"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findingsAt(testing::runVocabularyValidator(validator, *registry, c.source)),
                  c.expected)
            << c.what;
    }
}

// The same validator covers macro bodies, but a second root gets its own code,
// macro_several_roots, instead of dropped_child. The finding stands at the second root, not at the
// declaration.
TEST_F(ChildValidatorsTest, AMacroDeclarationTakesOneRoot)
{
    const SingleChildValidator validator;
    const auto registry = vocabulary();
    const std::vector<Diagnostic> found = testing::runVocabularyValidator(
        validator, *registry, u"@Card\n  Text \"a\"\n  Text \"b\"\n"_s);
    EXPECT_EQ(findingsAt(found), QStringList{u"macro_several_roots 2:2"_s});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].message.contains(u"'@Card' has several, so 'Text'"_s));
}

// Column, CustomScrollView and Switcher have identical traits in the vocabulary, yet only Column
// is reported here, so the verdict cannot come from the type alone. Slivers, logic elements and
// unknown parents are accepted as well.
TEST_F(ChildValidatorsTest, ASliverNeedsAScrollView)
{
    const SliverPlacementValidator validator;
    const auto registry = vocabulary();
    const QString column = u"Column\n  SliverList\n"_s;
    const std::vector<Diagnostic> found =
        testing::runVocabularyValidator(validator, *registry, column);
    EXPECT_EQ(findingsAt(found), QStringList{u"sliver_outside_scroll_view 1:2"_s});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].message.startsWith(
        u"'SliverList' is a sliver, and 'Column' is not a scroll view"_s));
    for (const QString& parent : {u"CustomScrollView"_s, u"SliverList"_s, u"State"_s, u"Switcher"_s,
                                  u"JsonData"_s, u"Unknown"_s}) {
        EXPECT_TRUE(testing::runVocabularyValidator(validator, *registry,
                                                    parent + u"\n  SliverToBoxAdapter\n"_s)
                        .empty())
            << parent.toStdString();
    }
}

// Needs no vocabulary. Drawer also lacks an id but sits under Column, so it yields no finding: the
// check looks at direct children of Scaffold. Having some id is enough to silence it, even one
// like top that differs from the suggested appBar.
TEST_F(ChildValidatorsTest, AScaffoldSlotNeedsItsId)
{
    const ScaffoldSlotsValidator validator;
    const std::vector<Diagnostic> found =
        testing::runTreeValidator(validator, u"Scaffold\n  AppBar\n  Column\n    Drawer\n"_s);
    EXPECT_EQ(findingsAt(found), QStringList{u"scaffold_slot_untagged 1:2"_s});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::warning);
    EXPECT_TRUE(found[0].message.endsWith(u"Add `appBar` as its id: `AppBar id:appBar`."_s));
    EXPECT_TRUE(testing::runTreeValidator(validator, u"Scaffold\n  AppBar id:appBar\n  Column\n"_s)
                    .empty());
    EXPECT_TRUE(
        testing::runTreeValidator(validator, u"Scaffold\n  AppBar id:top\n  Column\n"_s).empty());
}

TEST_F(ChildValidatorsTest, AsyncDataReadBeforeItArrivesSuggestsLifecycleSlots)
{
    const LifecycleSlotsValidator validator;
    // The finding is placed on the publishing element at 0:0, not on the line that reads the data.
    // A child with id:loading silences it even though another child reads items. Driving a repeat
    // does not count as a read, nor does the word items inside the element's own src value, which
    // is a parameter line despite its deeper indent.
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"subtree reads the data",
         u"HttpData src:\"https://x.test/a\" data:@items\n  Text {items[0]}\n"_s,
         {u"lifecycle_slots_suggested 0:0"_s}},
        {"loading slot present",
         u"HttpData src:\"https://x.test/a\" data:@items\n  Text id:loading \"…\"\n  Text "
         "id:ready {items[0]}\n"_s,
         {}},
        {"read only drives a repeat",
         u"HttpData src:\"https://x.test/a\" data:@items\n  Column\n    *Repeat values:$items\n"
         "      Text {items}\n"_s,
         {}},
        {"mention on the element's own parameter line",
         u"HttpData data:@items\n    src:\"https://x.test/items\"\n  Text \"x\"\n"_s,
         {}},
        {"no children", u"HttpData data:@items\n"_s, {}},
    };
    for (const auto& c : cases) {
        const std::vector<Diagnostic> found = testing::runTreeValidator(validator, c.source);
        EXPECT_EQ(findingsAt(found), c.findings) << c.name;
        for (const Diagnostic& diagnostic : found) {
            EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::hint);
            EXPECT_TRUE(diagnostic.message.startsWith(
                u"'HttpData' publishes async data '@items' that its subtree reads"_s));
        }
    }
}

// Spans are offsets into the whole text with the end excluded. In the first text, "Padding" and
// its newline fill 0 to 7 and the word child fills 25 to 29, giving 25-30.
TEST(ChildSlotValidatorTest, ChildOnAnObjectLine)
{
    const ChildSlotValidator validator;
    EXPECT_EQ(testing::findingSpans(validator, u"Padding\n  #padding all:8 child\n"_s),
              QStringList{u"child_on_object 25-30"_s});
    EXPECT_TRUE(
        testing::findingSpans(validator, u"Padding\n  #padding all:8 // child\n"_s).isEmpty());
    // Here child is the name of the object itself, not a trailing marker.
    EXPECT_TRUE(testing::findingSpans(validator, u"Padding\n  #child\n"_s).isEmpty());
    // The two slashes lie inside quotes and do not start a comment, so the marker after them still
    // counts; the blanks behind it are left out of the span.
    EXPECT_EQ(testing::findingSpans(validator, u"#p text:\"a // b\" child  \n"_s),
              QStringList{u"child_on_object 17-22"_s});
    EXPECT_TRUE(testing::findingSpans(validator, u"Padding child\n"_s).isEmpty());
}

TEST(ImportChildValidatorTest, LinesIndentedUnderAnImport)
{
    // The import line and its newline take 17 characters and the next line is indented by 2, so
    // its finding starts at 19. A line starting with # is reported like any other, whereas the //
    // comment is skipped. The deeper line gets its own finding, and the line under Text is an
    // ordinary child.
    const ImportChildValidator validator;
    const QString source = u"import \"a.quorl\"\n  # note\n    deeper\n  // comment\n\nText\n"
                           "  child\n"_s;
    EXPECT_EQ(testing::findingSpans(validator, source),
              (QStringList{u"import_child 19-25"_s, u"import_child 30-36"_s}));
    EXPECT_TRUE(
        testing::findingSpans(validator, u"import \"a\"\nimport \"b\"\nText\n  x\n"_s).isEmpty());
}

// Two children of one parent with one id: the second is never the one picked, unless the parent
// reads every child of that id.
TEST_F(ChildValidatorsTest, ASiblingIdUsedTwiceIsFoundWithTheLineOfTheFirst)
{
    const auto registry = vocabulary();
    const DuplicateIdValidator validator;
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"sibling ids",
         u"Column\n  Text 'a' id:one\n  Text 'b' id:one\n"_s,
         {u"duplicate_id 2:2"_s}},
        {"the same id under two parents",
         u"Column\n  Padding\n    Text 'a' id:title\n  Padding\n    Text 'b' id:title\n"_s,
         {}},
        {"a bar's several actions",
         u"AppBar\n  Text 'a' id:title\n  Text 'b' id:action\n  Text 'c' id:action\n"_s,
         {}},
        {"a bar's one title, twice",
         u"AppBar\n  Text 'a' id:title\n  Text 'b' id:title\n"_s,
         {u"duplicate_id 2:2"_s}},
        {"the children a child parameter is read from",
         u"NavigationBar\n  Text 'a' id:destination label:'A'\n  Text 'b' id:destination "
         u"label:'B'\n"_s,
         {}},
        {"siblings with children of their own",
         u"Column\n  Row id:one\n    Text 'a'\n    Text 'b'\n  Row id:one\n    Text 'c'\n"
         u"    Text 'd'\n"_s,
         {u"duplicate_id 4:2"_s}},
        {"an id the element does not repeat, under an element that repeats another",
         u"AppBar\n  Text 'a' id:x\n  Text 'b' id:x\n"_s,
         {u"duplicate_id 2:2"_s}},
    };
    for (const auto& c : cases) {
        const std::vector<Diagnostic> found =
            testing::runVocabularyValidator(validator, *registry, c.source);
        EXPECT_EQ(findingsAt(found), c.findings) << c.name;
        if (!found.empty()) {
            // The message counts lines from 1 while the finding's position counts from 0. Every
            // reported case has its first use on the second line of the text, index 1, and a new
            // case must keep to that or this check fails.
            EXPECT_TRUE(found[0].message.contains(u"first used at line 2"_s))
                << found[0].message.toStdString();
        }
    }
}

} // namespace
} // namespace quorl
