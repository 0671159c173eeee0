/*
 * Checks markup elements from parsed text to mounted state: how parameters are stored, what
 * mounting turns them into, how names are looked up through parents, and how subtrees are walked
 * and cloned. A typical test parses a short document, looks at an element before mounting, mounts
 * it and looks again. Mounting is asked for element by element, so where an expression needs an
 * ancestor's variable the ancestor is mounted first. Several tests drop the document at the end
 * and use weak pointers to see that no cycle of references keeps its elements alive.
 */
#include "element_parser/markup/element.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/ambient_resolver.h"
#include "element_parser/markup/clone_context.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/expansion_budget.h"
#include "element_parser/markup/recent_texts.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorl {
namespace {

using testing::plainValue;

// Holds the document of the running test. The helpers reach elements through the stored root, so
// parse() has to come before child().
class ElementTest : public testing::MarkupTest {
protected:
    // A second call replaces the root and so lets go of the document before it; the tests that
    // loop over several texts rely on this.
    std::shared_ptr<QuorlRootElement> parse(const QString& text)
    {
        m_root = QuorlElementParser::fromString(text);
        return m_root;
    }
    // An index past the last child throws from at() instead of reading outside the list.
    QuorlElementRef child(std::size_t index = 0) const { return m_root->children().at(index); }

    std::shared_ptr<QuorlRootElement> m_root;
};

// For parents that should have exactly one child. The count is checked with EXPECT because ASSERT
// needs a function that returns void; the test therefore runs on after a wrong count, with null
// for no child or with the first of several.
QuorlElementRef onlyChildOf(const QuorlElementRef& element)
{
    std::vector<QuorlElementRef> children = element->childElements();
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? nullptr : children.front();
}

// ---- Parameters

TEST(ParsedExpressionTest, PackedNamesAndTokensComeBackAsTheyWereRead)
{
    // One character outside the basic plane takes two UTF-16 units, so a length counted in
    // characters would cut this text in half.
    const QString astral = QString::fromUcs4(U"\U0001F600", 1);
    const QString longWord(70000, u'w'); // longer than one unit can count
    struct Case {
        QStringList names;
        QStringList tokens;
    };
    std::vector<Case> cases = {
        {{}, {}},
        {{}, {QStringLiteral("base"), QStringLiteral("*"), QStringLiteral("2")}},
        {{QStringLiteral("item")}, {QStringLiteral("\""), QString(), QStringLiteral("\"")}},
        {{QStringLiteral("a"), astral}, {astral, QStringLiteral("a") + astral}},
        {{longWord}, {longWord, QStringLiteral("}")}},
        {{QStringLiteral("x"), QString()}, {}},
    };
    // Short words share the texts made for them before: many distinct ones (more than the slots
    // kept), each met again later and beside words of the same hash, and words at the length
    // where sharing stops, must each come back as written.
    QStringList manyWords;
    // The numbers run through 0 to 299 twice, each followed by up to 16 letters: i = 20 and i =
    // 320 both give "20xxx", since 20 % 17 is 3. The second meeting comes 300 words after the
    // first.
    for (int i = 0; i < 600; ++i)
        manyWords << QString::number(i % 300) + QStringLiteral("x").repeated(i % 300 % 17);
    // 32 and 33 letters stand on either side of the length where sharing stops, and the repeated
    // 32 asks for a text that was made just before.
    manyWords << QString(32, u'k') << QString(33, u'k') << QString(32, u'k')
              << QStringLiteral("\u044f") << QString();
    cases.push_back({{QStringLiteral("count")}, manyWords});
    cases.push_back({{},
                     {QStringLiteral("count"), QStringLiteral("="), QStringLiteral("count"),
                      QStringLiteral("+"), QStringLiteral("1")}});
    for (const Case& c : cases) {
        // The order is fixed: the names are packed first, into an empty buffer, and the tokens are
        // appended after them one at a time.
        std::u16string packed;
        QuorlParsedExpression::startPacked(packed, c.names);
        for (const QString& token : c.tokens)
            QuorlParsedExpression::appendToken(packed, token);
        QuorlParsedExpression parsed;
        // The conversion goes by the stored length, so a unit of value zero within the packed form
        // would not end the text early.
        parsed.packed = QString::fromStdU16String(packed);
        // Shortened so that a failure does not print the word of 70000 letters.
        const std::string label = c.tokens.join(u' ').left(40).toStdString();
        EXPECT_EQ(parsed.argumentNames(), c.names) << label;
        EXPECT_EQ(parsed.tokens(), c.tokens) << label;
        // An empty token reads back as an empty text, not a null one.
        for (const QString& token : parsed.tokens())
            EXPECT_FALSE(token.isNull()) << label;
    }
    // What was never packed has neither names nor tokens.
    EXPECT_TRUE(QuorlParsedExpression().tokens().isEmpty());
    EXPECT_TRUE(QuorlParsedExpression().argumentNames().isEmpty());
}

TEST(RecentTextsTest, TextsFromAnOffsetReadAsMidReadsThem)
{
    const QString longName(40, u'n');
    const QString texts[] = {QString(),
                             QStringLiteral("$"),
                             QStringLiteral("$a"),
                             QStringLiteral("#padding"),
                             QStringLiteral("$theme.colors.primary"),
                             u'$' + longName,
                             QStringLiteral("\u044f\u044f")};
    for (const QString& text : texts) {
        // The offsets cover the start, the inside, the exact end and one past the end. For short
        // texts some of them coincide, which only repeats a check.
        for (qsizetype from :
             {qsizetype(0), qsizetype(1), qsizetype(2), text.size(), text.size() + 1}) {
            SCOPED_TRACE(::testing::Message() << text.toStdString() << " from " << from);
            // Asked twice: the second answer comes from the table where the first was kept.
            for (int round = 0; round < 2; ++round) {
                const QString made = recentTextFrom(text, from);
                EXPECT_EQ(made, text.mid(from));
                // Comparing with == treats a null and an empty string as equal, so nullness needs
                // a check of its own; mid() gives a null string for a position beyond the end.
                EXPECT_EQ(made.isNull(), text.mid(from).isNull());
            }
        }
    }
}

// A host object can be an element, a variable or neither. The callback is the telling case: it is
// a host object like the others, yet both conversions must give null for it, as they do for plain
// text and for null.
TEST_F(ElementTest, ValuesTellElementsAndVariablesFromOtherHostObjects)
{
    parse(QStringLiteral("Box\n  Text 'hi'"));
    const std::shared_ptr<QuorlSubscribeVariable> plain = QuorlSubscribeVariable::create(Value(1));
    const Value element{HostRef(child())};
    const Value nested{HostRef(onlyChildOf(child()))};
    const Value variable{HostRef(plain)};
    const Value member{HostRef(QuorlMemberSubscribeVariable::create(plain, {u"a"_qs}))};
    const Value callback{HostRef(std::make_shared<QuorlCallbackVariable>(
        QStringList(), std::vector<QuorlCallbackVariable::Handler>()))};
    // The same word as the name of the parsed element, to show that the kind of value decides and
    // not its text.
    const Value text{u"Box"_qs};
    const Value null;
    // The table refers to the values above without copying them, so they have to be named locals
    // that live as long as it does.
    struct Case {
        const char* what;
        const Value& value;
        bool isElement;
        bool isVariable;
    };
    const Case cases[] = {
        {"an element", element, true, false},
        {"an element of another kind", nested, true, false},
        {"a variable", variable, false, true},
        {"a member view of a variable", member, false, true},
        {"a callback", callback, false, false},
        {"text", text, false, false},
        {"null", null, false, false},
    };
    for (const Case& c : cases) {
        const QuorlElementRef asElement = elementOf(c.value);
        const std::shared_ptr<QuorlSubscribeVariable> asVariable = quorlVariableOf(c.value);
        EXPECT_EQ(asElement != nullptr, c.isElement) << c.what;
        EXPECT_EQ(asVariable != nullptr, c.isVariable) << c.what;
        // The pointer handed out is the object's own, as a cast would find it.
        if (asElement) {
            EXPECT_EQ(asElement.get(), dynamic_cast<QuorlElement*>(c.value.toHost().get()))
                << c.what;
        }
        if (asVariable) {
            EXPECT_EQ(asVariable.get(),
                      dynamic_cast<QuorlSubscribeVariable*>(c.value.toHost().get()))
                << c.what;
        }
    }
}

TEST_F(ElementTest, LineTokensBecomeNameAndParameters)
{
    parse(QStringLiteral("Text 'hi' color:red"));
    QuorlElementRef text = child();
    EXPECT_EQ(text->name(), QStringLiteral("Text"));
    EXPECT_EQ(text->positionalParams(), ValueList({Value(u"hi")}));
    // The quoted text is kept apart from the named parameters, so only "color" counts here,
    // although the debug text below lists the positional value under the index 0.
    EXPECT_EQ(text->params().size(), 1u);
    EXPECT_EQ(text->params().value(Value(u"color")), Value(u"red"));
    EXPECT_EQ(text->toString(), QStringLiteral("[Text] params: {0: \"hi\", color: \"red\"}"));
}

TEST_F(ElementTest, DebugTextOfABareElementIsItsName)
{
    parse(QStringLiteral("Text\nBox child"));
    EXPECT_EQ(child(0)->toString(), QStringLiteral("[Text]"));
    EXPECT_EQ(child(1)->toString(), QStringLiteral("[Box] child"));
    // The bare word "child" at the end of the line sets a mark on the element and is not stored as
    // a positional parameter, which is why the debug text shows no params.
    EXPECT_TRUE(child(1)->isChild());
}

TEST_F(ElementTest, DollarValueIsLookedUpFromTheParentAtMount)
{
    parse(QStringLiteral("Page title:'Home'\n  Text $title"));
    QuorlElementRef text = onlyChildOf(child());
    // A value that must wait for mounting is noted under its key, for a positional one the integer
    // index. Until then the parameter itself still reads as the written "$title".
    EXPECT_EQ(text->mountInitializeParams().value(Value(0)), Value(u"$title"));
    EXPECT_EQ(text->positionalParams(), ValueList({Value(u"$title")}));

    // Only the Text is mounted. The title is a plain value of its parent, so it can be read
    // although the Page was never mounted.
    ASSERT_TRUE(text->setMountedToWidgetTree().has_value());
    EXPECT_EQ(text->positionalParams(), ValueList({Value(u"Home")}));
    // The note is removed once the value is in place, so nothing is left to prepare.
    EXPECT_TRUE(text->mountInitializeParams().empty());
}

TEST_F(ElementTest, ReactiveParameterBecomesAVariableAtMount)
{
    parse(QStringLiteral("State @count:0"));
    QuorlElementRef state = child();
    // Before mounting the value is still the text "0", filed under the name without its "@"; after
    // mounting the variable holds the number 0.
    EXPECT_EQ(state->params().value(Value(u"count")), Value(u"0"));
    EXPECT_EQ(state->reactiveParamNames(), QStringList({QStringLiteral("count")}));

    ASSERT_TRUE(state->setMountedToWidgetTree().has_value());
    Value count = state->params().value(Value(u"count"));
    ASSERT_TRUE(isQuorlVariable(count));
    EXPECT_EQ(plainValue(count), Value(0));
    // The name moves from one list to the other: reactive parameters are those still waiting,
    // reactive variables those already made.
    EXPECT_TRUE(state->reactiveParamNames().isEmpty());
    EXPECT_EQ(state->reactiveVariableNames(), QStringList({QStringLiteral("count")}));
}

// With value:@query the variable is also filed under "query", so that it can be found by that
// name. A parameter already written under the name wins: the second Field keeps query as "x" and
// has the variable under "value" alone.
TEST_F(ElementTest, BoundVariableStandsUnderBothNamesUnlessTheNameIsTaken)
{
    parse(QStringLiteral("Field value:@query\nField query:'x' value:@query"));
    QuorlElementRef fresh = child(0);
    EXPECT_EQ(fresh->boundVariableNames(), QStringList({QStringLiteral("query")}));
    ASSERT_TRUE(fresh->setMountedToWidgetTree().has_value());
    Value value = fresh->params().value(Value(u"value"));
    EXPECT_TRUE(isQuorlVariable(value));
    EXPECT_EQ(fresh->params().value(Value(u"query")), value);

    QuorlElementRef taken = child(1);
    ASSERT_TRUE(taken->setMountedToWidgetTree().has_value());
    EXPECT_EQ(taken->params().value(Value(u"query")), Value(u"x"));
    EXPECT_TRUE(isQuorlVariable(taken->params().value(Value(u"value"))));
}

// While x is being prepared, the x inside its own expression must mean the Box's, or it would
// refer to itself: 5 + 1 gives 6. The label comes later and reads the Item's new x, giving 60;
// with the Box's x it would be 50.
TEST_F(ElementTest, ExpressionOfAParameterSeesTheAncestorsVariableOfTheSameName)
{
    parse(QStringLiteral("Box x:5\n  Item @x:{x + 1} label:{x * 10}"));
    QuorlElementRef item = onlyChildOf(child());
    EXPECT_TRUE(item->params().value(Value(u"x")).isNull());
    ASSERT_TRUE(item->setMountedToWidgetTree().has_value());

    Value x = item->params().value(Value(u"x"));
    ASSERT_TRUE(isQuorlVariable(x)); // an "@" key wraps the folded value in a variable
    EXPECT_EQ(plainValue(x), Value(6));
    // Once x is prepared, later expressions of the element read its own x, and follow it.
    auto label = item->params().value(Value(u"label")).hostAs<QuorlExpressionContext>();
    ASSERT_TRUE(label);
    EXPECT_EQ(*label->evaluate(), Value(60));
    // Setting the variable without mounting again shows that the label reads x at each evaluation:
    // 7 * 10 gives 70.
    quorlVariableOf(x)->setValue(Value(7));
    EXPECT_EQ(*label->evaluate(), Value(70));
    // Both hold state of the preparation only, so they must be clear once it has ended.
    EXPECT_TRUE(item->evaluatingParam().isNull());
    EXPECT_TRUE(item->expressionContexts().empty());
}

TEST_F(ElementTest, MountingPreparesCallbacksTemplatesAndReactiveExpressions)
{
    parse(QStringLiteral("Page @count:1 @flag:false\n"
                         "  Button onTap:(item, index) {count = item; flag = index}"
                         " label:$\"Count: ${count + 1}\" @shown:{!flag} size:{2 * 21}"));
    // The Page goes first because count and flag have to be variables before the Button's
    // expressions and handlers look them up.
    ASSERT_TRUE(child()->setMountedToWidgetTree().has_value());
    QuorlElementRef button = onlyChildOf(child());
    ASSERT_TRUE(button->setMountedToWidgetTree().has_value());

    auto onTap = button->params().value(Value(u"onTap")).hostAs<QuorlCallbackVariable>();
    ASSERT_TRUE(onTap);
    EXPECT_EQ(onTap->argumentNames(),
              QStringList({QStringLiteral("item"), QStringLiteral("index")}));
    // The semicolon separates two assignments, and each becomes a handler of its own under the one
    // callback.
    EXPECT_EQ(onTap->callbacks().size(), 2u);
    auto label = button->params().value(Value(u"label")).hostAs<QuorlExpressionContext>();
    ASSERT_TRUE(label);
    EXPECT_EQ(*label->evaluate(), Value(u"Count: 2"));
    // An "@" parameter keeps a listenable expression as it is.
    auto shown = button->params().value(Value(u"shown")).hostAs<QuorlExpressionContext>();
    ASSERT_TRUE(shown);
    // An expression that reads no variable is worked out once at mounting, so the plain number 42
    // is stored and not a context.
    EXPECT_EQ(button->params().value(Value(u"size")), Value(42));

    // Arguments are handed over by name, matching the names written in the parentheses of onTap.
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(Value(u"item"), Value(9));
    arguments->insert(Value(u"index"), Value(true));
    ASSERT_TRUE(onTap->call(arguments).has_value());
    // The call assigned 9 to count and true to flag on the Page, and both expressions follow: 9 +
    // 1 gives 10, and !flag gives false.
    EXPECT_EQ(*label->evaluate(), Value(u"Count: 10"));
    EXPECT_EQ(*shown->evaluate(), Value(false));
}

// Preparation goes in the order of writing and stops at the first failure: a is done, b cannot be
// parsed, c is not tried. The element counts as mounted all the same, so a caller cannot take the
// error to mean that nothing has changed.
TEST_F(ElementTest, FailedPreparationKeepsTheElementMountedWithWhatWasPrepared)
{
    parse(QStringLiteral("Box a:{1} b:{)} c:{3}"));
    QuorlElementRef box = child();
    Result<void> mounted = box->setMountedToWidgetTree();
    ASSERT_FALSE(mounted.has_value());
    EXPECT_EQ(mounted.error().kind, markup_errors::kExpressionSyntax);
    EXPECT_TRUE(box->isMountedToWidgetTree());
    EXPECT_TRUE(box->evaluatingParam().isNull());
    EXPECT_EQ(box->params().value(Value(u"a")), Value(1));
    // The contexts of b, which failed, and of c, which was not reached, are still there; the one
    // of a was removed when its value was stored.
    ASSERT_EQ(box->expressionContexts().size(), 2u);
    EXPECT_EQ(box->expressionContexts().front().key, Value(u"b"));
    // Mounting happens once.
    EXPECT_TRUE(box->setMountedToWidgetTree().has_value());
}

TEST_F(ElementTest, AReferenceToAnEnclosingObjectReadsAsNull)
{
    // Each of these would make an object parameter hold itself or the object that holds it, a
    // cycle that keeps the subtree alive after the document is dropped.
    const char* sources[] = {
        "Box\n  #outer\n    #inner ref:$outer",
        "Box\n  #outer\n    #inner $outer",
        "Box\n  #outer\n    #inner @ref:$outer",
        "Box\n  #outer\n    #inner items:[$outer]",
        "# $",
    };
    for (const char* text : sources) {
        SCOPED_TRACE(text);
        parse(QString::fromUtf8(text));
        // Declared outside the branches so that it outlives the strong references made in them and
        // can be asked after the document is dropped.
        std::weak_ptr<QuorlElement> watched;
        // The sources with an "outer" object take this branch. "# $" has none: its object has an
        // empty name and belongs to the root, so the other branch mounts the root itself. The
        // reference named here ends with the if statement, before the expiry check that it would
        // otherwise upset.
        if (QuorlElementRef outer = elementOf(child()->params().value(Value(u"outer")))) {
            QuorlElementRef inner = elementOf(outer->params().value(Value(u"inner")));
            ASSERT_TRUE(inner);
            ASSERT_TRUE(child()->setMountedToWidgetTree().has_value());
            // plainValue looks through the variable that "@ref" makes; without it an element held
            // inside the variable would go unnoticed.
            for (const auto& [key, value] : inner->params())
                EXPECT_FALSE(elementOf(plainValue(value))) << key.toString().toStdString();
            for (const Value& value : inner->positionalParams())
                EXPECT_FALSE(elementOf(value));
            watched = outer;
        } else {
            ASSERT_TRUE(m_root->setMountedToWidgetTree().has_value());
            watched = elementOf(m_root->params().value(Value(u"")));
            ASSERT_FALSE(watched.expired());
        }
        m_root.reset();
        // Also covers what the loops cannot see: for items:[$outer] the value is a list and so no
        // element itself, but a reference kept inside it would hold the outer object here.
        EXPECT_TRUE(watched.expired());
    }
}

TEST_F(ElementTest, TwoObjectsReadingEachOtherKeepOnlyTheFirstReference)
{
    parse(QStringLiteral("Box\n  #outer\n    #a x:$b\n    #b y:$a"));
    QuorlElementRef outer = elementOf(child()->params().value(Value(u"outer")));
    ASSERT_TRUE(outer);
    // Held weakly, because a strong reference in the test would keep the objects alive and hide a
    // cycle from the last two checks.
    std::weak_ptr<QuorlElement> a = elementOf(outer->params().value(Value(u"a")));
    std::weak_ptr<QuorlElement> b = elementOf(outer->params().value(Value(u"b")));
    ASSERT_TRUE(child()->setMountedToWidgetTree().has_value());
    EXPECT_EQ(elementOf(a.lock()->params().value(Value(u"x"))), b.lock());
    // The second reference would close a cycle a -> b -> a.
    EXPECT_EQ(b.lock()->params().value(Value(u"y")), Value());

    std::vector<QString> visited;
    forEachElementInSubtree(child(),
                            [&](QuorlElement& element) { visited.push_back(element.name()); });
    // Box, outer, a and b. The object b can be reached twice, as a parameter of outer and through
    // a's x, but is visited once.
    EXPECT_EQ(visited.size(), 4u);

    // This reference must go too: outer holds a and b in its parameters, so they would outlive the
    // root through it.
    outer.reset();
    m_root.reset();
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
}

// The counterpart of the tests above: the Text stands beside the style object and not inside it,
// so holding a reference closes no cycle. Both parameters then share one object, with no copy
// made.
TEST_F(ElementTest, AReferenceToAnObjectOutsideTheReaderStillReadsIt)
{
    parse(QStringLiteral("Box\n  #style size:2\n  Text $style"));
    QuorlElementRef box = child();
    QuorlElementRef text = onlyChildOf(box);
    ASSERT_TRUE(box->setMountedToWidgetTree().has_value());
    ASSERT_TRUE(text->setMountedToWidgetTree().has_value());
    ASSERT_EQ(text->positionalParams().size(), 1u);
    EXPECT_EQ(elementOf(text->positionalParams().front()),
              elementOf(box->params().value(Value(u"style"))));
}

// The walk as childElements() gives each element's children, for comparison: children first,
// then the objects of positional and named parameters, each object once.
std::vector<const QuorlElement*> walkByChildLists(const QuorlElementRef& top)
{
    // Walks depth first with a stack instead of recursion. Null entries are skipped, so a child
    // list may contain empty places.
    std::vector<const QuorlElement*> order;
    std::vector<const QuorlElement*> objectsSeen;
    std::vector<QuorlElementRef> pending{top};
    while (!pending.empty()) {
        QuorlElementRef element = std::move(pending.back());
        pending.pop_back();
        if (!element)
            continue;
        // Only object elements are checked for repeats, since a reference in a parameter can lead
        // to the same object again, while an ordinary child hangs in one place.
        if (element->isObjectElement()) {
            if (std::find(objectsSeen.begin(), objectsSeen.end(), element.get()) !=
                objectsSeen.end())
                continue;
            objectsSeen.push_back(element.get());
        }
        order.push_back(element.get());
        std::vector<QuorlElementRef> below = element->childElements();
        for (const Value& value : element->positionalParams()) {
            if (QuorlElementRef object = elementOf(value))
                below.push_back(object);
        }
        for (const auto& [key, value] : element->params()) {
            if (QuorlElementRef object = elementOf(value))
                below.push_back(object);
        }
        // Pushed in reverse because the stack gives back the last entry first: for the children a
        // and b, b goes in before a, so a and all below it are visited before b.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return order;
}

TEST_F(ElementTest, TheSubtreeWalkMeetsEveryKindOfElementInTheOrderOfItsChildLists)
{
    const char* const documents[] = {
        // A list of children, nested.
        "Column\n  Text 'a'\n  Row\n    Icon 'x'\n    Icon 'y'\n  Text 'b'\n",
        // Object parameters beside children, one inside another, and a reference to an object.
        "Box\n  #padding all:1\n  #decoration radius:2\n    #border solid\n  Text $padding\n",
        // A chain.
        "Chain\n  Padding all:1\n  Center\n",
        // A macro and its use with a child line.
        "@Card\n  Box\n    child\n$Card\n  Text 'in'\n",
        // A use that finds no definition keeps its child lines after the first.
        "$Missing\n  Text 'a'\n  Text 'b'\n  Text 'c'\n",
        // A single child slot.
        "Center\n  Text 'only'\n",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        parse(QString::fromUtf8(document));
        // Each top-level element is walked by itself, so in the macro document the definition and
        // its use are compared separately.
        for (const QuorlElementRef& top : m_root->children()) {
            std::vector<const QuorlElement*> visited;
            forEachElementInSubtree(top,
                                    [&](QuorlElement& element) { visited.push_back(&element); });
            // Compares addresses in sequence, so a missed element, a repeated one and a changed
            // order all fail.
            EXPECT_EQ(visited, walkByChildLists(top));
        }
    }
}

TEST_F(ElementTest, ObjectParametersAreMountedWithTheirElement)
{
    parse(QStringLiteral("Field\n  #decoration @color:red"));
    QuorlElementRef field = child();
    // Taken before mounting, to show that mounting the Field reaches this very object without a
    // call of its own.
    QuorlElementRef decoration = elementOf(field->params().value(Value(u"decoration")));
    ASSERT_TRUE(decoration);
    ASSERT_TRUE(field->setMountedToWidgetTree().has_value());
    EXPECT_TRUE(decoration->isMountedToWidgetTree());
    EXPECT_EQ(plainValue(decoration->params().value(Value(u"color"))), Value(u"red"));
}

TEST_F(ElementTest, CollectionUnderAReactiveKeyBecomesAVariable)
{
    parse(QStringLiteral("List @items:[1, 2] tags:[a: 1]"));
    QuorlElementRef list = child();
    ASSERT_TRUE(list->setMountedToWidgetTree().has_value());
    Value items = list->params().value(Value(u"items"));
    ASSERT_TRUE(isQuorlVariable(items));
    EXPECT_EQ(valueToText(plainValue(items)), QStringLiteral("[1, 2]"));
    // Without the "@" the collection is stored directly, so its text is read here without
    // unwrapping a variable first.
    EXPECT_EQ(valueToText(list->params().value(Value(u"tags"))), QStringLiteral("{a: 1}"));
}

TEST_F(ElementTest, MacroDefinitionsAreNotMounted)
{
    parse(QStringLiteral("@Card $title\n  Text $title"));
    // Mounting a definition reports success and leaves it unmounted, so a caller going through all
    // children needs no special case for it.
    ASSERT_TRUE(child()->setMountedToWidgetTree().has_value());
    EXPECT_FALSE(child()->isMountedToWidgetTree());
}

// ---- Lookups

TEST_F(ElementTest, DottedNamesReadMembersButAreNotVariables)
{
    // Here user is a plain map and state, by its "@", a variable, so the same dotted form goes two
    // ways: members of user are read at once, while state.n gives a view.
    parse(QStringLiteral("Page user:[name: 'Ann', tags: [a, b]] @state:[n: 1]\n  Text"));
    QuorlElementRef page = child();
    ASSERT_TRUE(page->setMountedToWidgetTree().has_value());
    QuorlElementRef text = onlyChildOf(page);

    EXPECT_TRUE(text->hasVariable(QStringLiteral("user")));
    // A dotted name is a path to a value and not a name anyone declared, so this is false even
    // though the value can be read.
    EXPECT_FALSE(text->hasVariable(QStringLiteral("user.name")));
    EXPECT_EQ(text->getVariableValue(QStringLiteral("user.name")), Value(u"Ann"));
    // A number in the path is an index from zero: in [a, b] 1 gives b, and 2 lies past the end and
    // gives null, as does a missing key or an unknown first name.
    EXPECT_EQ(text->getVariableValue(QStringLiteral("user.tags.1")), Value(u"b"));
    EXPECT_TRUE(text->getVariableValue(QStringLiteral("user.tags.2")).isNull());
    EXPECT_TRUE(text->getVariableValue(QStringLiteral("user.missing")).isNull());
    EXPECT_TRUE(text->getVariableValue(QStringLiteral("nobody.name")).isNull());

    // Through a variable, a member view that follows the variable.
    Value view = text->getVariableValue(QStringLiteral("state.n"));
    auto member = view.hostAs<QuorlMemberSubscribeVariable>();
    ASSERT_TRUE(member);
    EXPECT_EQ(member->path(), QStringList({QStringLiteral("n")}));
    EXPECT_EQ(member->value(), Value(1));
}

TEST_F(ElementTest, AnObjectParametersOwnValuesReadTheNameItHidesFurtherOut)
{
    parse(QStringLiteral("Page style:'Bold'\n  Text 'x'\n    #style fontSize:12\n"));
    QuorlElementRef page = child();
    ASSERT_TRUE(page->setMountedToWidgetTree().has_value());
    QuorlElementRef text = onlyChildOf(page);
    const Value* object = text->params().find(Value(QStringLiteral("style")));
    ASSERT_TRUE(object);
    QuorlElementRef style = elementOf(*object);
    ASSERT_TRUE(style);
    // Inside the object its name is the page's, as `#style color:{style == 'Bold' ? ...}` means.
    EXPECT_TRUE(style->hasVariable(QStringLiteral("style")));
    // The lookup starts at the object, passes over the Text's entry "style", which is the object
    // itself, and goes on to the Page.
    EXPECT_EQ(style->getVariableValue(QStringLiteral("style")), Value(u"Bold"));
    // The element that has the object still reads it by its name.
    EXPECT_EQ(elementOf(text->getVariableValue(QStringLiteral("style"))), style);
}

TEST_F(ElementTest, LookupEndsAtTheResolverOfTheTopThenTheAmbientResolver)
{
    parse(QStringLiteral("Page\n  Text"));
    QuorlElementRef text = onlyChildOf(child());
    EXPECT_TRUE(text->getVariableValue(QStringLiteral("theme")).isNull());

    // This resolver is static and belongs to no document, so it is cleared at the end; otherwise
    // the tests that follow would find "theme" too.
    QuorlAmbientResolver::set(
        [](const QString& name) { return name == u"theme" ? Value(u"ambient") : Value(); });
    EXPECT_EQ(text->getVariableValue(QStringLiteral("theme")), Value(u"ambient"));

    // Set while the ambient resolver is still there, to show that the root's own answer comes
    // first.
    m_root->setVariableResolver([](const QString& name) { return Value(u"root:" + name); });
    EXPECT_EQ(text->getVariableValue(QStringLiteral("theme")), Value(u"root:theme"));
    QuorlAmbientResolver::clear();
    EXPECT_FALSE(QuorlAmbientResolver::isSet());
}

// ---- Children

TEST_F(ElementTest, PromotionMovesObjectParametersToTheMultiElement)
{
    // The second Text makes the Container a multi element. What was collected before that has to
    // arrive there: the plain parameter, the object parameter and the first child, each object and
    // child with its links pointing to the element that is now in the tree.
    parse(QStringLiteral("Container pad:4\n  #decoration color:red\n  Text 'a'\n  Text 'b'"));
    QuorlElementRef container = child();
    ASSERT_EQ(container->kind(), QuorlElementKind::Multi);
    EXPECT_EQ(container->params().value(Value(u"pad")), Value(4));
    QuorlElementRef decoration = elementOf(container->params().value(Value(u"decoration")));
    ASSERT_TRUE(decoration);
    EXPECT_EQ(decoration->parent(), container.get());
    EXPECT_EQ(decoration->sourceParent(), container);
    // The decoration is a parameter and is not listed among the children.
    ASSERT_EQ(container->childElements().size(), 2u);
    for (const QuorlElementRef& text : container->childElements()) {
        EXPECT_EQ(text->parent(), container.get());
        EXPECT_EQ(text->depth(), 1);
    }
}

// Children are owned by their parent but do not own it. Once the box is gone the link reads as
// null and does not point to freed memory.
TEST_F(ElementTest, AnElementThatOutlivesItsParentHasNone)
{
    auto box = std::make_shared<QuorlSingleElement>();
    box->setName(QStringLiteral("Box"));
    auto text = std::make_shared<QuorlSingleElement>();
    box->addChild(text);
    EXPECT_EQ(text->parent(), box.get());
    box.reset();
    EXPECT_EQ(text->parent(), nullptr);

    // A parent that is not owned through a shared pointer is taken as it is.
    QuorlSingleElement unowned;
    text->setParent(&unowned);
    EXPECT_EQ(text->parent(), &unowned);
}

TEST_F(ElementTest, ChangingChildrenDuringAVisitFails)
{
    parse(QStringLiteral("Column\n  A\n  B"));
    QuorlElementRef column = child();
    int visited = 0;
    // The visitor adds a child to the very list being visited. The visit notices it after the
    // first call and ends with an error, so B is not visited and the list is not read on after it
    // has changed.
    Result<void> visit = column->visitChildElements([&](const QuorlElementRef&) {
        ++visited;
        column->addChild(std::make_shared<QuorlSingleElement>());
    });
    ASSERT_FALSE(visit.has_value());
    EXPECT_EQ(visit.error().kind, markup_errors::kConcurrentModification);
    EXPECT_EQ(visited, 1);
}

// ---- Cloning

TEST_F(ElementTest, CloneCopiesTheSubtreeWithItsOrigin)
{
    parse(QStringLiteral("Box x:{a}\n  #style color:red\n  Text 'a' child"));
    QuorlElementRef box = child();
    // Added to the root first, so that it stands at depth 0 and the copy below it gets depth 1.
    auto target = std::make_shared<QuorlMultiElement>();
    m_root->addChild(target);
    CloneContext context;
    Result<QuorlElementRef> copy = box->clone(context, *target);
    ASSERT_TRUE(copy.has_value());
    QuorlElementRef boxCopy = *copy;
    EXPECT_EQ(boxCopy->toString(), box->toString());
    EXPECT_EQ(boxCopy->clonedFrom(), box);
    EXPECT_EQ(boxCopy->parent(), target.get());
    EXPECT_EQ(boxCopy->depth(), 1);
    // Each copy needs an expression context of its own, as mounting takes contexts out of the
    // element once they are prepared.
    EXPECT_NE(boxCopy->expressionContext(Value(u"x")), box->expressionContext(Value(u"x")));
    QuorlElementRef styleCopy = elementOf(boxCopy->params().value(Value(u"style")));
    ASSERT_TRUE(styleCopy);
    // The object parameter is copied as well and linked to the new Box; a shared one would be
    // mounted along with whichever Box came first.
    EXPECT_NE(styleCopy, elementOf(box->params().value(Value(u"style"))));
    EXPECT_EQ(styleCopy->parent(), boxCopy.get());
    // Cloning also reports through the context: the copy of the element marked "child" and the
    // last container, here both the copied Text.
    EXPECT_EQ(context.childMarked, onlyChildOf(boxCopy));
    EXPECT_EQ(context.lastContainer, onlyChildOf(boxCopy));
}

// The refusal depends on the mounted state alone: this Box has no parameters that mounting could
// have changed, and is still refused.
TEST_F(ElementTest, CloningAMountedElementFails)
{
    parse(QStringLiteral("Box"));
    QuorlElementRef box = child();
    ASSERT_TRUE(box->setMountedToWidgetTree().has_value());
    CloneContext context;
    Result<QuorlElementRef> copy = box->clone(context, *m_root);
    ASSERT_FALSE(copy.has_value());
    EXPECT_EQ(copy.error().message, QStringLiteral("Object can't deep cloned"));
}

TEST_F(ElementTest, RootsAndImportsAreNotCloned)
{
    parse(QStringLiteral("import a"));
    CloneContext context;
    Result<QuorlElementRef> import = child()->clone(context, *m_root);
    ASSERT_FALSE(import.has_value());
    EXPECT_EQ(import.error().message, QStringLiteral("Import element not cloning"));
    // The root is refused already when asked for a new element of its kind, while the import is
    // refused by clone().
    Result<QuorlElementRef> root = m_root->createElement();
    ASSERT_FALSE(root.has_value());
    EXPECT_EQ(root.error().message, QStringLiteral("Root element not cloning"));
}

TEST_F(ElementTest, TheBudgetRefusesTheElementPastItsLimit)
{
    parse(QStringLiteral("Box"));
    CloneContext context;
    context.budget = std::make_shared<QuorlExpansionBudget>();
    // One place is left, 99999 of 100000. A bare Box costs one, so the first clone fills the
    // budget exactly and is still allowed.
    context.budget->used = context.budget->limit - 1;
    ASSERT_TRUE(child()->clone(context, *m_root).has_value());
    EXPECT_EQ(context.budget->used, 100000);
    Result<QuorlElementRef> refused = child()->clone(context, *m_root);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, markup_errors::kExpansionLimitReached);
    // A refused element is not counted, so the number stays at the limit however often cloning is
    // tried.
    EXPECT_EQ(context.budget->used, 100000);
}

TEST_F(ElementTest, ChainCloneFindsItsNewLastChild)
{
    parse(QStringLiteral("Chain\n  A\n  B\n  C"));
    // The cast is unchecked, so the kind is asserted before anything that only a chain has is
    // used.
    auto chain = std::static_pointer_cast<QuorlChainElement>(child());
    ASSERT_EQ(chain->kind(), QuorlElementKind::Chain);
    CloneContext context;
    Result<QuorlElementRef> copy = chain->clone(context, *m_root);
    ASSERT_TRUE(copy.has_value());
    auto chainCopy = std::static_pointer_cast<QuorlChainElement>(*copy);
    // A chain keeps a link to its last child beside the list of children. In the copy it has to
    // lead to the new C; the original's C would tie the copy to the chain it came from.
    ASSERT_TRUE(chainCopy->lastChild());
    EXPECT_EQ(chainCopy->lastChild()->name(), QStringLiteral("C"));
    EXPECT_NE(chainCopy->lastChild(), chain->lastChild());
}

TEST_F(ElementTest, CopyParamsFromMacrosCopiesExpressionsAsFreshContexts)
{
    parse(QStringLiteral("@Card size:2 @open:true label:{x}"));
    QuorlElementRef definition = child();
    auto target = std::make_shared<QuorlMacrosBuiltElement>();
    // Parameters are copied in the state they wait in: size is already the number 2, "@open" is
    // still a text to be prepared under its key with the "@", and label is an unevaluated
    // expression.
    target->copyParamsFromMacros(*definition);
    EXPECT_EQ(target->params().value(Value(u"size")), Value(2));
    EXPECT_EQ(target->mountInitializeParams().value(Value(u"@open")), Value(u"true"));
    std::shared_ptr<QuorlExpressionContext> label = target->expressionContext(Value(u"label"));
    ASSERT_TRUE(label);
    EXPECT_NE(label, definition->expressionContext(Value(u"label")));
    EXPECT_EQ(label->tokens, QStringList({QStringLiteral("x")}));
    // The new context belongs to the target, so its names are looked up from the place where the
    // macro is used and not from the definition.
    EXPECT_EQ(label->owner(), target);
}

} // namespace
} // namespace quorl
