/*
 * Exercises the replacement of a $Name use by a copy of the @Name definition's body: how arguments
 * reach the copy, where the use's child lines go, and what stops the expansion. Tests parse a text
 * through one of two fixture entries, then compare the dumped tree or inspect the root the fixture
 * keeps. The plain entry leaves unresolved uses unreported while the import entry reports them, so
 * the choice matters wherever those reports are checked. The last two tests call
 * createElementFromMacros directly on uses built in code.
 */
#include "element_parser/markup/element_parser.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/expansion_budget.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::dumpTree;
using testing::plainValue;
using testing::RecordingObserver;

// The root is kept after dumping because the tests go on to inspect its elements. Each new parse
// replaces it, whereas the observer's lines add up over all parses of one test.
class MacroTest : public testing::MarkupTest {
protected:
    QString dump(const QString& text)
    {
        m_root = QuorlElementParser::fromString(text, {&m_observer, QString()});
        return dumpTree(*m_root);
    }
    // Parses through the import entry (no imports), which reports unresolved macros.
    QString dumpReporting(const QString& text)
    {
        // Answers every path with "no such document"; the texts parsed this way have no imports,
        // so only the reporting differs from dump().
        auto noImports = [](const QString&) -> Result<std::optional<QString>> {
            return std::optional<QString>();
        };
        Result<std::shared_ptr<QuorlRootElement>> root = QuorlElementParser::fromStringWithImports(
            text, QStringLiteral("main.quorl"), noImports, {&m_observer, nullptr});
        EXPECT_TRUE(root.has_value());
        m_root = *root;
        return dumpTree(*m_root);
    }
    // Needs a root with at least one child. The tests place the use, or the element that holds it,
    // on the last top-level line.
    QuorlElementRef last() const { return m_root->children().back(); }

    std::shared_ptr<QuorlRootElement> m_root;
    RecordingObserver m_observer;
};

TEST_F(MacroTest, UseExpandsIntoACopyOfTheBodyWithItsArguments)
{
    // The expansion holds the argument twice, under position 0 and under the parameter's name
    // title. The copied Text still shows $title, since the dump is taken before anything is
    // mounted.
    QString tree = dump(QStringLiteral("@Card $title\n  Text $title\n$Card 'Hi'"));
    EXPECT_EQ(tree, QStringLiteral("root [root]\n"
                                   "  macro [@Card] params: {0: \"$title\"}\n"
                                   "    single [Text] params: {0: \"$title\"}\n"
                                   "  expansion [Macros] params: {0: \"Hi\", title: \"Hi\"}\n"
                                   "    single [Text] params: {0: \"$title\"}\n"));
    auto expansion = std::static_pointer_cast<QuorlMacrosBuiltElement>(last());
    QuorlElementRef text = expansion->child();
    // The copy remembers the element in the definition's body it was made from.
    EXPECT_EQ(text->clonedFrom(), m_root->children().front()->childElements().front());
    // The expansion is mounted before the Text below it. After that the Text's own parameter reads
    // Hi instead of $title.
    ASSERT_TRUE(expansion->setMountedToWidgetTree().has_value());
    ASSERT_TRUE(text->setMountedToWidgetTree().has_value());
    EXPECT_EQ(text->positionalParams(), ValueList({Value(u"Hi")}));
    EXPECT_TRUE(m_root->futureLoadingElements().empty());
}

TEST_F(MacroTest, UndefinedMacroStaysParkedAndIsReportedByTheLoadingEntry)
{
    // An unknown macro is no parse error: the use stays in the tree with its arguments and is also
    // listed among the parked elements.
    EXPECT_EQ(dump(QStringLiteral("$Missing 'x'")),
              QStringLiteral("root [root]\n  use [$Missing] params: {0: \"x\"}\n"));
    EXPECT_TRUE(m_observer.linesStartingWith(QStringLiteral("unresolved")).isEmpty());
    EXPECT_EQ(m_root->futureLoadingElements().size(), 1u);

    // The observer had no "unresolved" line after the first parse, so the single line expected
    // below comes from this one.
    dumpReporting(QStringLiteral("$Missing 'x'"));
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("unresolved")),
              QStringList({QStringLiteral("unresolved $Missing")}));
}

TEST_F(MacroTest, ChildLineGoesIntoTheMarkedSlot)
{
    // The copy of Column has to hold both its own Header and the line given at the use, so it
    // turns from a single into a multi element. The definition keeps its single Column with the
    // marker.
    EXPECT_EQ(dump(QStringLiteral("@Card\n  Column child\n    Header\n$Card\n  Text 'a'")),
              QStringLiteral("root [root]\n"
                             "  macro [@Card]\n"
                             "    single [Column] child\n"
                             "      single [Header]\n"
                             "  expansion [Macros]\n"
                             "    multi [Column[]]\n"
                             "      single [Header]\n"
                             "      single [Text] params: {0: \"a\"}\n"));
    // The expansion is at depth 0 and Column at 1, so the copied Header and the inserted Text must
    // both be at 2.
    for (const QuorlElementRef& element : last()->childElements().front()->childElements())
        EXPECT_EQ(element->depth(), 2);
}

TEST_F(MacroTest, EveryChildLineReachesTheSlotInOrder)
{
    // The marked Box is empty in the definition; three lines at the use make its copy a multi
    // element that keeps them in the written order.
    EXPECT_EQ(dump(QStringLiteral("@Card\n  Box child\n$Card\n  Text 'a'\n  Text 'b'\n  Text 'c'")),
              QStringLiteral("root [root]\n"
                             "  macro [@Card]\n"
                             "    single [Box] child\n"
                             "  expansion [Macros]\n"
                             "    multi [Box[]]\n"
                             "      single [Text] params: {0: \"a\"}\n"
                             "      single [Text] params: {0: \"b\"}\n"
                             "      single [Text] params: {0: \"c\"}\n"));
}

TEST_F(MacroTest, WithoutAMarkerTheLastContainerIsTheSlot)
{
    // Box is the innermost container of the body, so Text goes there together with its own child
    // Icon, rather than beside Box in Padding.
    EXPECT_EQ(dump(QStringLiteral("@Card\n  Padding\n    Box\n$Card\n  Text\n    Icon")),
              QStringLiteral("root [root]\n"
                             "  macro [@Card]\n"
                             "    single [Padding]\n"
                             "      single [Box]\n"
                             "  expansion [Macros]\n"
                             "    single [Padding]\n"
                             "      single [Box]\n"
                             "        single [Text]\n"
                             "          single [Icon]\n"));
    // The steps lead from the expansion through Padding, Box and Text to Icon. Counting the
    // expansion as 0, Icon is at depth 4, so depths are updated for the whole inserted subtree and
    // not just its top.
    QuorlElementRef icon =
        last()->childElements()[0]->childElements()[0]->childElements()[0]->childElements()[0];
    EXPECT_EQ(icon->depth(), 4);
}

TEST_F(MacroTest, GivenValuesOverrideDefaultsAndDefaultExpressions)
{
    // The use gives size and label but not color, so color keeps its default red while size
    // changes from 2 to 3.
    dump(QStringLiteral("@Card size:2 color:red label:{x}\n  Box\n$Card size:3 label:'y'"));
    QuorlElementRef expansion = last();
    EXPECT_EQ(expansion->params().value(Value(u"size")), Value(3));
    EXPECT_EQ(expansion->params().value(Value(u"color")), Value(u"red"));
    EXPECT_EQ(expansion->params().value(Value(u"label")), Value(u"y"));
    // The default for label was the expression {x}. A plain value given at the use must remove
    // that expression too, not merely stand beside it.
    EXPECT_TRUE(expansion->expressionContexts().empty());
}

TEST_F(MacroTest, PositionalExpressionArgumentIsCopiedUnderTheParameterName)
{
    // The argument is an expression without a name, yet it must be found under title, the name of
    // the first parameter.
    dump(QStringLiteral("@Card $title\n  Text $title\n$Card {a + 1}"));
    QuorlElementRef expansion = last();
    std::shared_ptr<QuorlExpressionContext> title = expansion->expressionContext(Value(u"title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->tokens,
              QStringList({QStringLiteral("a"), QStringLiteral("+"), QStringLiteral("1")}));
    // The copied expression belongs to the expansion, the element that stays in the tree in place
    // of the use.
    EXPECT_EQ(title->owner(), expansion);
}

TEST_F(MacroTest, ReactiveParameterOfAMacroIsAVariable)
{
    // The parameter is declared as @on but stored under the key on, without its sign.
    dump(QStringLiteral("@Toggle @on\n  Switch value:@on\n$Toggle true"));
    QuorlElementRef expansion = last();
    ASSERT_TRUE(expansion->setMountedToWidgetTree().has_value());
    Value on = expansion->params().value(Value(u"on"));
    // The plain true given at the use has been wrapped in a variable; plainValue() below unwraps
    // it for the comparison.
    ASSERT_TRUE(isQuorlVariable(on));
    EXPECT_EQ(plainValue(on), Value(true));
}

// Each line below Column{$Item} serves as the arguments of one $Item use: the line a acts like
// $Item a, so its expansion has a both at position 0 and under label.
TEST_F(MacroTest, ItemTemplateMakesEveryChildLineAUse)
{
    // A line cannot open a literal with its first character: template lines start with a word.
    EXPECT_EQ(dump(QStringLiteral("@Item $label\n  Text $label\nColumn{$Item}\n  a\n  b")),
              QStringLiteral("root [root]\n"
                             "  macro [@Item] params: {0: \"$label\"}\n"
                             "    single [Text] params: {0: \"$label\"}\n"
                             "  multi [Column[]{$Item}]\n"
                             "    expansion [Macros] params: {0: \"a\", label: \"a\"}\n"
                             "      single [Text] params: {0: \"$label\"}\n"
                             "    expansion [Macros] params: {0: \"b\", label: \"b\"}\n"
                             "      single [Text] params: {0: \"$label\"}\n"));
}

TEST_F(MacroTest, MacrosMayUseMacros)
{
    // The $Inner use is expanded inside the definition of @Outer as well, and the expansion of
    // $Outer holds its own copy of that result.
    EXPECT_EQ(dump(QStringLiteral("@Inner\n  Text 'in'\n@Outer\n  Box\n    $Inner\n$Outer")),
              QStringLiteral("root [root]\n"
                             "  macro [@Inner]\n"
                             "    single [Text] params: {0: \"in\"}\n"
                             "  macro [@Outer]\n"
                             "    single [Box]\n"
                             "      expansion [Macros]\n"
                             "        single [Text] params: {0: \"in\"}\n"
                             "  expansion [Macros]\n"
                             "    single [Box]\n"
                             "      expansion [Macros]\n"
                             "        single [Text] params: {0: \"in\"}\n"));
}

TEST_F(MacroTest, DollarKeyLineAddsToTheElementAboveWithoutParkingIt)
{
    // The colon makes these lines parameters rather than macro uses. The indented one belongs to
    // Box and the other to the root, and both keys keep their dollar sign.
    EXPECT_EQ(dump(QStringLiteral("Box\n  $x: 1\n$y: 2")),
              QStringLiteral("root [root] params: {$y: 2}\n  single [Box] params: {$x: 1}\n"));
    EXPECT_TRUE(m_root->futureLoadingElements().empty());
}

TEST_F(MacroTest, UsesBelowElementsOutsideTheTreeAreNotKept)
{
    // The Box below an object parameter has no place in the tree; the use below it must not
    // outlive the parse in the parked list.
    dumpReporting(QStringLiteral("Field\n  #deco x:1\n    Box\n      $Card"));
    EXPECT_TRUE(m_root->futureLoadingElements().empty());
    EXPECT_TRUE(m_observer.linesStartingWith(QStringLiteral("unresolved")).isEmpty());
}

TEST_F(MacroTest, RecursiveMacrosStopAtTheBudget)
{
    // Every expansion of $Tree brings two more uses of itself, so the number of open uses keeps
    // growing and only the budget ends it.
    dumpReporting(QStringLiteral("@Tree\n  Row\n    $Tree\n    $Tree\n$Tree"));
    const QuorlExpansionBudget& budget = *m_root->expansionBudget();
    EXPECT_EQ(budget.used, budget.limit);
    EXPECT_TRUE(budget.exhausted);
    // Uses that were not expanded when the budget ran out are still parked.
    EXPECT_FALSE(m_root->futureLoadingElements().empty());
    // Once the budget is used up, unresolved uses are no longer reported.
    EXPECT_TRUE(m_observer.linesStartingWith(QStringLiteral("unresolved")).isEmpty());
}

// A few kilobytes of macros that copy long texts at every level: the element count stays far below
// its limit, but the text the copies carry reaches its own, and the expansion stops there.
TEST_F(MacroTest, CopiedTextCountsAgainstTheBudgetToo)
{
    // One long text is written once in @A. B holds ten copies of A, C ten of B, and so on up to E,
    // which is used ten times: 100,000 copies of 4000 characters, or 400 million, if nothing
    // stopped it.
    const QString longText(4000, u'x');
    QString text = QStringLiteral("@A\n  Column\n    Text '") + longText + QStringLiteral("'\n");
    // Each pair names a macro and the one it uses, ordered so that a macro is defined before the
    // next level refers to it.
    const char* levels[][2] = {{"B", "A"}, {"C", "B"}, {"D", "C"}, {"E", "D"}};
    for (const auto& [name, inner] : levels) {
        text += QStringLiteral("@%1\n  Column\n").arg(QString::fromLatin1(name));
        for (int i = 0; i < 10; ++i)
            text += QStringLiteral("    $%1\n").arg(QString::fromLatin1(inner));
    }
    text += QStringLiteral("Column\n");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("  $E\n");
    // Shows that the source itself is small, so the text counted below comes from copying.
    ASSERT_LT(text.size(), 10'000);

    dumpReporting(text);
    const QuorlExpansionBudget& budget = *m_root->expansionBudget();
    EXPECT_TRUE(budget.exhausted);
    // The element count is still below its limit, which proves that the text limit ended the
    // expansion. The text may pass its limit by the last copy, hence the comparison with "at
    // least".
    EXPECT_LT(budget.used, budget.limit);
    EXPECT_GE(budget.textUsed, budget.textLimit);
    // What the tree holds stays near the budget: the copies' texts, not a hundred times more.
    std::int64_t copiedUnits = 0;
    // The walk covers the definitions too, so it also counts the original text in @A; the slack of
    // two long texts, 8000 characters, leaves room for it.
    forEachElementInSubtree(m_root, [&](QuorlElement& element) {
        for (const Value& value : element.positionalParams()) {
            if (value.isString())
                copiedUnits += value.toString().size();
        }
    });
    EXPECT_LT(copiedUnits, budget.textLimit + 2 * longText.size());
}

TEST_F(MacroTest, ExpansionThatWouldNestTooDeepKeepsNoBody)
{
    QString text = QStringLiteral("@Deep\n  A\n    B\n      C\n");
    // Nests one Box per level at two spaces each, so $Deep sits at depth kMaxElementDepth - 1. Its
    // three-level body would then reach from kMaxElementDepth to kMaxElementDepth + 2.
    int levels = int(kMaxElementDepth) - 1;
    for (int level = 0; level < levels; ++level)
        text += QString(level * 2, u' ') + QStringLiteral("Box\n");
    text += QString(levels * 2, u' ') + QStringLiteral("$Deep\n");
    dump(text);
    EXPECT_EQ(m_observer.linesStartingWith(QStringLiteral("too-deep")).size(), 1);
    // A use refused for its depth is finished with: it is reported once and not parked for another
    // attempt.
    EXPECT_TRUE(m_root->futureLoadingElements().empty());
}

TEST_F(MacroTest, CreateElementFromMacrosReplacesAUseInCode)
{
    dump(QStringLiteral("@Card $title\n  Text $title\nColumn\n  $Card 'a'"));
    // The renderer expands again from a definition it holds, here into a fresh use.
    auto definition = std::static_pointer_cast<QuorlMacrosElement>(m_root->children().front());
    // The parse has already expanded $Card 'a' inside Column, so the definition and the column can
    // be taken from the finished tree.
    auto column = std::static_pointer_cast<QuorlSingleElement>(last());
    auto use = std::make_shared<QuorlFutureLoadingElement>();
    use->setName(QStringLiteral("$Card"));
    use->positionalParams().push_back(Value(u"b"));
    // Clears the expansion made by the parser, so the new use becomes Column's only child.
    column->setChild(nullptr);
    column->addChild(use);
    // The use must already have a parent, because the expansion takes its place there. The last
    // argument is the level below Column, seen again as depth and line depth.
    Result<std::shared_ptr<QuorlMacrosBuiltElement>> expansion =
        QuorlElementParser::createElementFromMacros(*use, *definition, 1);
    ASSERT_TRUE(expansion.has_value());
    EXPECT_EQ(column->child(), *expansion);
    EXPECT_EQ((*expansion)->params().value(Value(u"title")), Value(u"b"));
    EXPECT_EQ((*expansion)->depth(), 1);
    EXPECT_EQ((*expansion)->lineDepth(), 1);
    // The use keeps its own content for a later expansion.
    EXPECT_EQ(use->positionalParams(), ValueList({Value(u"b")}));
}

TEST_F(MacroTest, BodyThatCannotBeCopiedLeavesTheExpansionEmptyAndSaysWhy)
{
    // An import line inside a macro body parses but cannot be copied. The second, top-level Box
    // serves as the parent of the use built below.
    dump(QStringLiteral("@Bad\n  Box\n    import x\nBox"));
    auto definition = std::static_pointer_cast<QuorlMacrosElement>(m_root->children().front());
    auto use = std::make_shared<QuorlFutureLoadingElement>();
    use->setName(QStringLiteral("$Bad"));
    m_root->children().back()->addChild(use);
    Result<std::shared_ptr<QuorlMacrosBuiltElement>> expansion =
        QuorlElementParser::createElementFromMacros(*use, *definition, 1);
    ASSERT_FALSE(expansion.has_value());
    EXPECT_EQ(expansion.error().message, QStringLiteral("Import element not cloning"));
    auto box = std::static_pointer_cast<QuorlSingleElement>(m_root->children().back());
    // Even on failure the use has been replaced in its parent. The expansion put there has no
    // children, so the part of the body above the import is not left behind either.
    ASSERT_EQ(box->child()->kind(), QuorlElementKind::MacrosBuilt);
    EXPECT_TRUE(box->childElements().front()->childElements().empty());
}

} // namespace
} // namespace quorl
