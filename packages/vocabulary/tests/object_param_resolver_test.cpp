/*
 * Checks which parameter descriptor an object written in markup receives from a builder
 * vocabulary, and which child descriptors are offered below it. The fixture parses one small
 * inline vocabulary into a registry; objectAt then walks parsed markup to an object, and resolve
 * hands that object to an ObjectParamResolver over the registry. A table covers the lookup rules,
 * and the tests after it look at the contents of the descriptors and at how long child lists live.
 * The parsed tree is shared state in m_root and is replaced by the next parse, so an element
 * pointer must be used before then. The closing table tests isUnitLength and needs no fixture.
 */
#include "vocabulary/object_param_resolver.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/unit_length.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The order of Card's entries matters, because ChildParamsOfADescriptor reaches into them by
// index: the Argument is 0, "arg0" 1, "border" 2, "items" 3, "tags" 4 and "color" 5. New entries
// belong after these. The Param named "arg0" repeats on purpose the name that the Argument gets
// from its position; the different host types, NamedArg0 and String, show which of the two a
// lookup found.
const char16_t kResolverVocabulary[] = uR"(ResolverKeys states hovered pressed
Builder "Card"
  Argument hostType:"String"
  Param "arg0" hostType:"NamedArg0"
  Param "border" hostType:"Border"
    Param "width" hostType:"double"
    Param "side" hostType:"BorderSide"
      Param "color" hostType:"Color"
  Param "items" hostType:"List" list:"CardItem"
    Param "title" hostType:"String"
    Param "badge" hostType:"Badge"
      Param "label" hostType:"String"
  Param "tags" hostType:"String" list:true
  Param "color" hostType:"Color" resolver:"states" access:"getColor"
    Param "alpha" hostType:"double"
  Param "fill" hostType:"Fill"
    Variant "QuorlParams"
      Param "opacity" hostType:"double"
    Variant "gradient"
      Argument hostType:"String"
      Param "stops" hostType:"List"
  Param "shape" hostType:"Shape"
    Variant "circle"
      Param "radius" hostType:"double"
  Param "overlay" hostType:"Overlay" resolver:"unknown"
)";

// Parses markup against the vocabulary above and resolves the object parameter at a path from
// the first top-level element: "#key" segments go through named parameters, "#2" through
// positional values.
class ObjectParamResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Result<std::shared_ptr<BuilderRegistry>> registry =
            BuilderRegistry::fromQuorl(QString::fromUtf16(kResolverVocabulary));
        // A fatal check, since the next line dereferences the result.
        ASSERT_TRUE(registry.has_value()) << registry.error().message.toStdString();
        m_registry = *registry;
    }

    // The returned pointer is borrowed from the tree in m_root, so another call to objectAt or
    // resolve ends its use. Null means that the markup has no top-level element or that a segment
    // of the path leads to no object.
    const QuorlElement* objectAt(const QString& markup, const QStringList& path)
    {
        m_root = QuorlElementParser::fromString(markup);
        if (m_root->children().empty())
            return nullptr;
        const QuorlElement* element = m_root->children().front().get();
        for (const QString& segment : path) {
            // Drops the leading "#". What remains is a position if it reads as an integer and a
            // key otherwise: "#0" gives index 0, while "#border" fails the conversion and is
            // looked up by name.
            const QString key = segment.mid(1);
            bool isIndex = false;
            const int index = key.toInt(&isIndex);
            const ValueList& positional = element->positionalParams();
            QuorlElementRef next;
            if (isIndex && index < int(positional.size()))
                next = elementOf(positional[std::size_t(index)]);
            else if (!isIndex)
                next = elementOf(element->params().value(Value(key)));
            // Covers an index past the last positional value, a key that is not there and a value
            // that is not an element.
            if (!next)
                return nullptr;
            // next goes out of scope with each round, so the raw pointer relies on m_root to keep
            // the element alive.
            element = next.get();
        }
        return element;
    }

    ResolvedParam resolve(const QString& markup, const QStringList& path)
    {
        const QuorlElement* object = objectAt(markup, path);
        // Records a failure when the path is wrong, so a case that expects no descriptor cannot
        // pass merely because its object was never found.
        EXPECT_NE(object, nullptr) << markup.toStdString();
        if (!object)
            return nullptr;
        return ObjectParamResolver(*m_registry).resolve(*object);
    }

    // Members are built in this order and destroyed in reverse: the engine takes the clock, and
    // the scope refers to the engine, so the scope has to come last of the three.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<BuilderRegistry> m_registry;
    std::shared_ptr<QuorlRootElement> m_root;
};

TEST_F(ObjectParamResolverTest, ResolvesThroughFieldsListsVariantsAndResolverKeys)
{
    struct Case {
        const char* what;
        const char16_t* markup;
        QStringList path;
        // Name and type of the resolved descriptor; none when nothing resolves.
        std::optional<std::pair<QString, QString>> expected;
    };
    // Each path names the object to resolve, not its parent. In "Card 'a'" followed by ":# x:1"
    // the text takes position 0 and the object position 1; Card declares a single Argument, so
    // "#1" resolves to nothing. Text straight after a key is the object's tag: "#fill 'gradient'"
    // selects the gradient variant and thus finds "stops", whereas a bare "#fill" falls to
    // QuorlParams and finds "opacity".
    const Case cases[] = {
        {"a keyed field",
         u"Card\n  #border width:2",
         {u"#border"_qs},
         std::pair(u"border"_qs, u"Border"_qs)},
        {"a nested field",
         u"Card\n  #border\n    #side color:red",
         {u"#border"_qs, u"#side"_qs},
         std::pair(u"side"_qs, u"BorderSide"_qs)},
        {"an unknown key", u"Card\n  #margin all:2", {u"#margin"_qs}, std::nullopt},
        {"an unknown element", u"Plate\n  #border width:2", {u"#border"_qs}, std::nullopt},
        {"a positional object looks up the argument by index",
         u"Card\n  :# x:1",
         {u"#0"_qs},
         std::pair(u"arg0"_qs, u"String"_qs)},
        {"a positional index beyond the declared ones",
         u"Card 'a'\n  :# x:1",
         {u"#1"_qs},
         std::nullopt},
        {"a list item takes the item type",
         u"Card\n  #items\n    :# title:'a'",
         {u"#items"_qs, u"#0"_qs},
         std::pair(u"#0"_qs, u"CardItem"_qs)},
        {"below a list item the list's fields apply",
         u"Card\n  #items\n    :# title:'a'\n      #badge label:'new'",
         {u"#items"_qs, u"#0"_qs, u"#badge"_qs},
         std::pair(u"badge"_qs, u"Badge"_qs)},
        {"a list without fields has no children",
         u"Card\n  #tags\n    :# x:1",
         {u"#tags"_qs, u"#0"_qs},
         std::nullopt},
        {"an untagged object under a resolver takes its keys",
         u"Card\n  #color\n    #hovered alpha:0.5",
         {u"#color"_qs, u"#hovered"_qs},
         std::pair(u"hovered"_qs, u"Color"_qs)},
        {"a key outside the resolver's set",
         u"Card\n  #color\n    #focused alpha:0.5",
         {u"#color"_qs, u"#focused"_qs},
         std::nullopt},
        {"a tagged object under a resolver goes through fields",
         u"Card\n  #color 'rgb'\n    #alpha x:1",
         {u"#color"_qs, u"#alpha"_qs},
         std::pair(u"alpha"_qs, u"double"_qs)},
        {"an unregistered resolver has no keys",
         u"Card\n  #overlay\n    #hovered x:1",
         {u"#overlay"_qs, u"#hovered"_qs},
         std::nullopt},
        {"an untagged object takes the QuorlParams variant",
         u"Card\n  #fill\n    #opacity x:1",
         {u"#fill"_qs, u"#opacity"_qs},
         std::pair(u"opacity"_qs, u"double"_qs)},
        {"a tagged object takes the variant of its tag",
         u"Card\n  #fill 'gradient'\n    #stops x:1",
         {u"#fill"_qs, u"#stops"_qs},
         std::pair(u"stops"_qs, u"List"_qs)},
        {"a tag no variant carries",
         u"Card\n  #fill 'pattern'\n    #stops x:1",
         {u"#fill"_qs, u"#stops"_qs},
         std::nullopt},
        {"no QuorlParams variant for an untagged object",
         u"Card\n  #shape\n    #radius x:1",
         {u"#shape"_qs, u"#radius"_qs},
         std::nullopt},
        {"a keyed lookup skips positional descriptors",
         u"Card\n  #arg0 x:1",
         {u"#arg0"_qs},
         std::pair(u"arg0"_qs, u"NamedArg0"_qs)},
    };
    for (const Case& c : cases) {
        const ResolvedParam resolved = resolve(QString::fromUtf16(c.markup), c.path);
        if (!c.expected) {
            EXPECT_EQ(resolved, nullptr) << c.what;
            continue;
        }
        // A fatal check, as the lines below dereference the descriptor; it ends the whole table,
        // while a wrong name or type lets the remaining cases run.
        ASSERT_NE(resolved, nullptr) << c.what;
        EXPECT_EQ(resolved->name, c.expected->first) << c.what;
        EXPECT_EQ(resolved->hostType, c.expected->second) << c.what;
    }
}

TEST_F(ObjectParamResolverTest, AKeyDeclaredOnlyAsAnArgumentDoesNotResolveAsAKey)
{
    const QString vocabulary = u"Builder \"Label\"\n  Argument hostType:\"String\"\n"_qs;
    auto registry = BuilderRegistry::fromQuorl(vocabulary);
    ASSERT_TRUE(registry.has_value());
    // Replaces the registry from SetUp. This works because resolve builds its resolver from
    // m_registry at each call.
    m_registry = *registry;
    EXPECT_EQ(resolve(u"Label\n  #arg0 x:1"_qs, {u"#arg0"_qs}), nullptr);
    EXPECT_NE(resolve(u"Label\n  :# x:1"_qs, {u"#0"_qs}), nullptr);
}

TEST_F(ObjectParamResolverTest, SynthesisedDescriptorsCarryOnlyWhatTheyInherit)
{
    const ResolvedParam hovered =
        resolve(u"Card\n  #color\n    #hovered alpha:0.5"_qs, {u"#color"_qs, u"#hovered"_qs});
    ASSERT_NE(hovered, nullptr);
    // The descriptor for a resolver key takes its access and its single field, alpha, from
    // "color", but not the resolver itself; otherwise the keys of "states" would be offered again
    // below "hovered".
    EXPECT_EQ(hovered->access, u"getColor"_qs);
    ASSERT_TRUE(hovered->fields.has_value());
    EXPECT_EQ(hovered->fields->size(), 1u);
    EXPECT_EQ(hovered->resolver, std::nullopt);
    EXPECT_FALSE(hovered->isPositional);
    EXPECT_FALSE(hovered->isList);

    const ResolvedParam item =
        resolve(u"Card\n  #items\n    :# title:'a'"_qs, {u"#items"_qs, u"#0"_qs});
    ASSERT_NE(item, nullptr);
    // An item is positional but has no declared index, and it is no longer a list. It keeps the
    // two fields of "items", title and badge, which is what lets lookups continue below it.
    EXPECT_TRUE(item->isPositional);
    EXPECT_FALSE(item->isList);
    EXPECT_EQ(item->index, std::nullopt);
    EXPECT_EQ(item->listType, std::nullopt);
    ASSERT_TRUE(item->fields.has_value());
    EXPECT_EQ(item->fields->size(), 2u);
}

TEST_F(ObjectParamResolverTest, ChildParamsOfADescriptor)
{
    const BuilderMetadata* card = m_registry->getBuilder(u"Card"_qs);
    ASSERT_NE(card, nullptr);
    const ParamDescriptor& color = card->params[5];
    ASSERT_EQ(color.name, u"color");
    const QuorlElement* untagged = objectAt(u"Card\n  #color x:1"_qs, {u"#color"_qs});
    ASSERT_NE(untagged, nullptr);
    // The object carries no tag, so the children are the keys of "states" in their declared order
    // and not the field "alpha".
    const ResolvedParams keys = ObjectParamResolver(*m_registry).childParamsFor(color, *untagged);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[0].name, u"hovered");
    EXPECT_EQ((*keys)[1].name, u"pressed");

    const ParamDescriptor& tags = card->params[4];
    ASSERT_EQ(tags.name, u"tags");
    // A list declared without fields gives a null result, not an empty list, so callers must test
    // the pointer before reading it.
    EXPECT_EQ(ObjectParamResolver(*m_registry).childParamsFor(tags, *untagged), nullptr);
}

TEST_F(ObjectParamResolverTest, ChildParamsOfAMadeDescriptorOutliveItsHandle)
{
    // A list item's descriptor is made for the request; its fields are read from it, so the
    // list of children must keep it alive once the caller lets the descriptor go.
    const QuorlElement* item =
        objectAt(u"Card\n  #items\n    :# title:'a'"_qs, {u"#items"_qs, u"#0"_qs});
    ASSERT_NE(item, nullptr);
    const ObjectParamResolver resolver(*m_registry);
    ResolvedParam descriptor = resolver.resolve(*item);
    ASSERT_NE(descriptor, nullptr);
    // Passes the handle itself, unlike the test above, whose plain descriptor belongs to the
    // registry. Only a handle lets the returned list share ownership of a descriptor made on
    // request.
    const ResolvedParams children = resolver.childParamsFor(descriptor, *item);
    descriptor.reset();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->size(), 2u);
    EXPECT_EQ((*children)[0].name, u"title");
    EXPECT_EQ((*children)[1].name, u"badge");
}

// The accepted form is an optional minus, ASCII digits, an optional fraction with digits on both
// sides of the point, and a lower-case unit with no space before it. One matching pair of quotes
// and surrounding white space are allowed, so "50vh" with a trailing line break passes, but not
// with more text after the break. A Value holding a number is never a unit length.
TEST(UnitLengthTest, TellsViewportAndPercentLengthsFromOtherValues)
{
    const std::pair<Value, bool> cases[] = {
        {Value(u"50vh"_qs), true},
        {Value(u"-2.5dvw"_qs), true},
        {Value(u"100%"_qs), true},
        {Value(u"'10vmin'"_qs), true},
        {Value(u"  \" 3.25svh \"  "_qs), true},
        {Value(u"1vmax"_qs), true},
        {Value(u"50px"_qs), false},
        {Value(u"vh"_qs), false},
        {Value(u"50 vh"_qs), false},
        {Value(u"50VH"_qs), false},
        {Value(u".5vh"_qs), false},
        {Value(u"5.vh"_qs), false},
        {Value(u"'50vh\""_qs), false},
        {Value(u"50vh\n"_qs), true},
        {Value(u"50vh\nx"_qs), false},
        {Value(u"٥٠vh"_qs), false},
        {Value(50), false},
        {Value(2.5), false},
        {Value(), false},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(isUnitLength(value), expected)
            << (value.isString() ? value.toString().toStdString() : std::string("non-text"));
    }
}

} // namespace
} // namespace quorl
