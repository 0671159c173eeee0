/*
 * Checks how descriptor markup becomes a BuilderRegistry and what the registry's lookups then
 * answer. Most tests hand a source text to read(), which parses it in one go, while the last two
 * use readAsync(), which drives a coroutine import loader by advancing a fake clock. The fixture
 * opens an engine scope before a test body runs, so the delays and the expression function table
 * belong to that test's engine. The function version tests rely on this, as one starts from an
 * empty table and the other puts a host function into it first.
 */
#include "vocabulary/builder_registry.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "vocabulary/descriptor_readers.h"
#include "vocabulary/vocabulary_versions.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class BuilderRegistryTest : public ::testing::Test {
protected:
    // A failed read is recorded with the reader's message, and the caller then gets an empty
    // registry instead of null, so the dereferences in the tests stay valid. Tests that expect a
    // failure call fromQuorl() themselves.
    std::shared_ptr<BuilderRegistry> read(const QString& source)
    {
        Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(source);
        EXPECT_TRUE(registry.has_value())
            << (registry ? std::string() : registry.error().message.toStdString());
        return registry ? *registry : std::make_shared<BuilderRegistry>();
    }

    // Runs an asynchronous read to its end on the test's clock.
    Result<std::shared_ptr<BuilderRegistry>> readAsync(const QString& source,
                                                       QHash<QString, QString> imports)
    {
        // The outer optional says whether the read has finished and the inner Result says how it
        // ended, so a read that failed is not mistaken for one still pending. It is declared
        // before the task because the continuation writes to it by reference.
        std::optional<Result<std::shared_ptr<BuilderRegistry>>> result;
        auto task =
            BuilderRegistry::fromQuorlAsync(
                source, [imports](QString path) { return importLater(imports, std::move(path)); },
                u"descriptors.quorl"_qs)
                .then([&](Result<std::shared_ptr<BuilderRegistry>> registry) {
                    result = std::move(registry);
                });
        // An import takes 5 ms of fake time and a step is 10 ms, so one step is enough for one
        // import. Ten steps limit the wait to 100 ms on the fake clock, and a read that gets stuck
        // ends as a test failure instead of a hang.
        for (int i = 0; i < 10 && !result; ++i)
            m_clock->advanceMillis(10);
        EXPECT_TRUE(result.has_value());
        return result ? *result : fail(u"test"_qs, u"never completed"_qs);
    }

    // The host's import loader for the asynchronous tests. Both parameters are taken by value
    // because the coroutine suspends: its frame must own them, as references to the caller's
    // temporaries would dangle on resumption. An unknown path gives a successful result holding no
    // text, which is not the same as an error.
    static Task<Result<std::optional<QString>>> importLater(QHash<QString, QString> imports,
                                                            QString path)
    {
        auto waiting = delay(Duration::fromMilliseconds(5));
        co_await std::move(waiting);
        if (!imports.contains(path))
            co_return std::optional<QString>();
        co_return std::optional<QString>(imports.value(path));
    }

    // The order of these members matters. The engine takes the clock and the scope takes the
    // engine, and destruction in reverse order closes the scope while its engine still exists.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

// The first "Text" fixes the position and the last one supplies the content: the names stay Text,
// Row and not Row, Text, while since goes from 1 to 2. Lookup by name respects case.
TEST_F(BuilderRegistryTest, ALaterBuilderOfTheSameNameReplacesItInPlace)
{
    auto registry = read(u"Builder \"Text\" since:1\n"
                         "Builder \"Row\"\n"
                         "Builder \"Text\" since:2 type:component\n"_qs);
    EXPECT_EQ(registry->builderNames(), QStringList({u"Text"_qs, u"Row"_qs}));
    ASSERT_NE(registry->getBuilder(u"Text"_qs), nullptr);
    EXPECT_EQ(registry->getBuilder(u"Text"_qs)->since, 2);
    EXPECT_EQ(registry->getBuilder(u"Text"_qs)->type, BuilderType::component);
    EXPECT_EQ(registry->allBuilders().front(), registry->builderRef(u"Text"_qs));
    EXPECT_EQ(registry->getBuilder(u"text"_qs), nullptr);
    EXPECT_FALSE(registry->isEmpty());
}

// "ListView" carries two flags and so appears in two sets. The quoted text "true" counts the same
// as a bare true.
TEST_F(BuilderRegistryTest, FlagSetsFollowTableOrder)
{
    auto registry = read(u"Builder \"ListView\" viewport:true sliver:\"true\"\n"
                         "Builder \"Switch\" variantContainer:true\n"
                         "Builder \"SliverList\" sliver:true\n"
                         "Builder \"CustomScrollView\" viewport:\"true\"\n"
                         "Builder \"Text\"\n"_qs);
    EXPECT_EQ(registry->viewportNames(), QStringList({u"ListView"_qs, u"CustomScrollView"_qs}));
    EXPECT_EQ(registry->sliverNames(), QStringList({u"ListView"_qs, u"SliverList"_qs}));
    EXPECT_EQ(registry->variantContainerNames(), QStringList({u"Switch"_qs}));
    EXPECT_TRUE(registry->hasBuilderWithPrefix(u"Sliver"));
    EXPECT_FALSE(registry->hasBuilderWithPrefix(u"sliver"));
}

TEST_F(BuilderRegistryTest, ResolverKeys)
{
    // The first text names the set and the later ones are its keys. The second "sizes" line
    // replaces the first, so with "lonely" dropped two sets remain, in the order states, sizes.
    auto registry = read(u"ResolverKeys states hovered \"pressed\" 3 true\n"
                         "ResolverKeys lonely\n"
                         "ResolverKeys sizes small\n"
                         "ResolverKeys sizes small large\n"_qs);
    EXPECT_EQ(registry->resolverKeysFor(u"states"_qs), QStringList({u"hovered"_qs, u"pressed"_qs}))
        << "values that are not texts are skipped";
    EXPECT_EQ(registry->resolverKeysFor(u"sizes"_qs), QStringList({u"small"_qs, u"large"_qs}));
    EXPECT_TRUE(registry->resolverKeysFor(u"lonely"_qs).isEmpty()) << "one text is ignored";
    EXPECT_TRUE(registry->resolverKeysFor(u"unknown"_qs).isEmpty());
    EXPECT_TRUE(registry->resolverKeysFor(std::nullopt).isEmpty());
    ASSERT_EQ(registry->allResolverKeys().size(), 2u);
    EXPECT_EQ(registry->allResolverKeys()[1].first, u"sizes");

    // The registry keeps its own copy.
    BuilderRegistry own;
    QStringList keys{u"a"_qs, u"b"_qs};
    // The stored list is compared through the returned reference after the caller's list has grown
    // to three entries, which would show up here if the two shared content.
    const QStringList& stored = own.registerResolverKeys(u"set"_qs, keys);
    keys.append(u"c"_qs);
    EXPECT_EQ(stored, QStringList({u"a"_qs, u"b"_qs}));
    EXPECT_EQ(own.resolverKeysFor(u"set"_qs), QStringList({u"a"_qs, u"b"_qs}));
}

TEST_F(BuilderRegistryTest, ValueTypesAreLookedUpExactly)
{
    // A value type is a macro definition whose name starts with "QuorlValueParser.", and the rest
    // of that name is its key. "@Helper" lacks the prefix, and the last line has it but is an
    // element, not a definition, so neither is listed.
    auto registry = read(u"@QuorlValueParser.Color\n"
                         "  Param hostType:\"Color\"\n"
                         "@QuorlValueParser.EdgeInsets\n"
                         "  Param hostType:\"EdgeInsets\"\n"
                         "@Helper\n"
                         "  Param \"x\"\n"
                         "QuorlValueParser.Size\n"_qs);
    EXPECT_EQ(registry->valueTypeNames(), QStringList({u"Color"_qs, u"EdgeInsets"_qs}));
    ASSERT_NE(registry->getValueType(u"Color"_qs), nullptr);
    EXPECT_EQ(registry->getValueType(u"Color"_qs)->descriptor.hostType, u"Color");
    EXPECT_EQ(registry->getValueType(u"color"_qs), nullptr);
    // Describing a value type does not by itself create a usage entry for it.
    EXPECT_EQ(registry->usageFor(u"Color"_qs), nullptr);
    EXPECT_TRUE(registry->builderNames().isEmpty());
}

TEST_F(BuilderRegistryTest, ParserDocsNeedANameAndABlock)
{
    // "Color" keeps its Doc and its Example in source order and loses the Param, hence two entries
    // with the example at index 1. "Empty" has a block, but nothing in it counts as documentation.
    // An empty or absent name skips the element without failing the read.
    auto registry = read(u"ParserDoc \"Color\"\n"
                         "  Doc text:\"Hex or name.\"\n"
                         "  Example \"Red\" code:\"Box color:red\"\n"
                         "  Param \"ignored\"\n"
                         "ParserDoc \"Empty\"\n"
                         "  Param \"x\"\n"
                         "ParserDoc \"\"\n"
                         "  Doc text:\"nameless\"\n"
                         "ParserDoc\n"
                         "  Doc text:\"no name\"\n"_qs);
    EXPECT_EQ(registry->parserDocNames(), QStringList({u"Color"_qs}));
    ASSERT_NE(registry->parserDocs(u"Color"_qs), nullptr);
    ASSERT_EQ(registry->parserDocs(u"Color"_qs)->size(), 2u);
    EXPECT_TRUE(registry->parserDocs(u"Color"_qs)->at(1).isExample());
}

TEST_F(BuilderRegistryTest, AFormatErrorFailsTheWholeDocument)
{
    // The first two sources begin with a valid builder, yet no partial registry comes back. The
    // third shows the limit of leniency for ParserDoc: an absent name is skipped, but a number in
    // its place is a format error.
    const char16_t* sources[] = {
        u"Builder \"Ok\"\nBuilder \"Bad\" type:\"gadget\"",
        u"Builder \"Ok\"\nBuilder \"Bad\"\n  Param \"x\" default:3",
        u"ParserDoc 5\n  Doc text:\"x\"",
        u"@QuorlValueParser.Color\n  Param hostType:1",
    };
    for (const char16_t* source : sources) {
        Result<std::shared_ptr<BuilderRegistry>> registry =
            BuilderRegistry::fromQuorl(QString::fromUtf16(source));
        ASSERT_FALSE(registry.has_value()) << QString::fromUtf16(source).toStdString();
        EXPECT_EQ(registry.error().kind, descriptor_errors::kFormat);
    }
}

TEST_F(BuilderRegistryTest, OnlyTopLevelElementsAreRead)
{
    EXPECT_TRUE(read(QString())->builderNames().isEmpty());
    // A macro call at the top level expands to an element named "Macros", which is ignored.
    auto expanded = read(u"@Wrapped\n  Builder \"Inner\"\n$Wrapped\n"_qs);
    EXPECT_TRUE(expanded->builderNames().isEmpty());
    EXPECT_TRUE(expanded->valueTypeNames().isEmpty());
    // Builders nested under another element are not vocabulary.
    auto nested = read(u"Group\n  Builder \"Inner\"\n"_qs);
    EXPECT_TRUE(nested->builderNames().isEmpty());
}

TEST_F(BuilderRegistryTest, SinceMapsOfElementsAndParameters)
{
    // Keys are built as builder.parameter and builder.parameter.field, and an unnamed Argument is
    // keyed by its position, here arg0. The second "border" changes 4 to 10 in the first one's
    // slot, and "Card.border.width" survives although the second has no fields. "deep" lies one
    // level too far down, and entries without a since add no key.
    auto registry = read(u"Builder \"Card\" since:2\n"
                         "  Param \"border\" since:4\n"
                         "    Param \"width\" since:6\n"
                         "    Param \"color\"\n"
                         "  Param \"fill\"\n"
                         "    Variant \"solid\"\n"
                         "      Param \"color\" since:9\n"
                         "  Argument since:3\n"
                         "  Param \"shadow\" since:5\n"
                         "    Param \"blur\" since:7\n"
                         "      Param \"deep\" since:8\n"
                         "  Param \"border\" since:10\n"
                         "Builder \"Text\"\n"
                         "  Param \"style\" since:11\n"
                         "Builder \"Icon\" since:\"12\"\n"_qs);
    const SinceMap elements{{u"Card"_qs, 2}, {u"Icon"_qs, 12}};
    EXPECT_EQ(registry->elementSince(), elements);
    const SinceMap parameters{
        {u"Card.border"_qs, 10}, // a later write replaces the value in place
        {u"Card.border.width"_qs, 6}, {u"Card.arg0"_qs, 3},   {u"Card.shadow"_qs, 5},
        {u"Card.shadow.blur"_qs, 7},  {u"Text.style"_qs, 11},
    };
    EXPECT_EQ(registry->parameterSince(), parameters)
        << "variant fields and deeper levels are left out";

    const VocabularyVersions versions = VocabularyVersions::fromRegistry(*registry);
    EXPECT_EQ(versions.elements, elements);
    EXPECT_EQ(versions.parameters, parameters);
    // The markup above declares no functions, so this map is filled independently of the
    // registry's content.
    EXPECT_FALSE(versions.functions.empty());
}

TEST_F(BuilderRegistryTest, FunctionVersionsFollowTheFunctionTable)
{
    // A fresh engine has an empty table; the library is registered for the look-up.
    const SinceMap since = functionSinceByName();
    QHash<QString, int> byName;
    for (const auto& [name, version] : since)
        byName.insert(name, version);
    const std::pair<const char16_t*, int> expected[] = {
        {u"chars", 36}, {u"words", 36},  {u"bool", 40},  {u"double", 40}, {u"int", 40},
        {u"num", 40},   {u"string", 40}, {u"atan2", 70}, {u"cos", 70},    {u"pow", 70},
        {u"rand", 70},  {u"range", 70},  {u"sin", 70},   {u"sqrt", 70},   {u"slugify", 82},
    };
    // Equal sizes together with the lookups below prove that both sets of names match. The default
    // of -1 makes a missing name fail visibly instead of passing as a version.
    EXPECT_EQ(byName.size(), qsizetype(std::size(expected)));
    for (const auto& [name, version] : expected)
        EXPECT_EQ(byName.value(QString::fromUtf16(name), -1), version)
            << QString::fromUtf16(name).toStdString();
    EXPECT_FALSE(byName.contains(u"upper"_qs));

    // Follows the table in registration order.
    const QStringList& order = QuorlExpressionContext::functionNames();
    for (std::size_t i = 1; i < since.size(); ++i)
        EXPECT_LT(order.indexOf(since[i - 1].first), order.indexOf(since[i].first));
}

TEST_F(BuilderRegistryTest, HostFunctionsUnderOtherNamesAreNotMistakenForTheLibrarys)
{
    class HostFunction : public QuorlExpressionFunction {
    public:
        QString name() const override { return u"distance"_qs; }
        const QuorlFnSignature& signature() const override { return m_signature; }
        Result<Value> call(const ValueMap&) const override { return Value(); }

    private:
        QuorlFnSignature m_signature;
    };
    // A host registered its own function first: the library is registered once all the same.
    QuorlExpressionContext::registerFunction(std::make_shared<HostFunction>());
    const SinceMap since = functionSinceByName();
    // The same 15 names as in the table of the previous test, so the host's function adds no
    // entry.
    EXPECT_EQ(since.size(), 15u);
    for (const auto& [name, version] : since)
        EXPECT_NE(name, u"distance");
}

TEST_F(BuilderRegistryTest, AsyncReadResolvesImportsAndMountsMacroArguments)
{
    QHash<QString, QString> imports;
    imports.insert(u"shared"_qs, u"@Padded $version\n"
                                 "  Macros since:$version\n"
                                 "    Param \"padding\" hostType:\"EdgeInsets\"\n"
                                 "    Param \"margin\"\n"
                                 "@QuorlValueParser.EdgeInsets\n"
                                 "  Param hostType:\"EdgeInsets\"\n"_qs);
    // The import supplies the Padded definition, "$Padded 5" expands to a Macros group with since
    // 5, and the group's two parameters are flattened into the builder ahead of "color". "color"
    // stands outside the group and so gets no version.
    Result<std::shared_ptr<BuilderRegistry>> registry = readAsync(u"import shared\n"
                                                                  "Builder \"Box\"\n"
                                                                  "  $Padded 5\n"
                                                                  "  Param \"color\"\n"_qs,
                                                                  imports);
    ASSERT_TRUE(registry.has_value()) << registry.error().message.toStdString();
    const BuilderMetadata* box = (*registry)->getBuilder(u"Box"_qs);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->params.size(), 3u);
    EXPECT_EQ(box->params[0].name, u"padding");
    EXPECT_EQ(box->params[0].since, 5) << "the macro argument reaches the group once mounted";
    EXPECT_EQ(box->params[1].since, 5);
    EXPECT_EQ(box->params[2].since, std::nullopt);
    // Definitions that came in through an import serve expansion only.
    EXPECT_TRUE((*registry)->valueTypeNames().isEmpty());
}

TEST_F(BuilderRegistryTest, AsyncReadFailsOnAFormatError)
{
    Result<std::shared_ptr<BuilderRegistry>> registry =
        readAsync(u"Builder \"A\"\nBuilder \"B\" type:\"unknown\"\n"_qs, {});
    ASSERT_FALSE(registry.has_value());
    // readAsync() returns an error of its own when time runs out, so checking the message confirms
    // that the failure came from the reader.
    EXPECT_EQ(registry.error().message, u"Unknown BuilderType: unknown");
}

} // namespace
} // namespace quorl
