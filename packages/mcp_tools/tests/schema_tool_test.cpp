// The schema tool over the packaged element vocabulary and the engine's function library.

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "async/shared_outcome.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/functions/function_docs.h"
#include "mcp_tools/schema_markdown.h"
#include "mcp_tools/schema_words.h"
#include "mcp_tools/tool_registry.h"
#include "mcp_tools/tool_set.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <QHash>

#include <stdexcept>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultText;

// Loads the vocabulary by running the event loop until the callback has stored a result or 20
// seconds have passed. A failed load is recorded as a test failure and an empty registry is
// returned, so the caller can go on without testing for null.
std::shared_ptr<const BuilderRegistry> packagedVocabulary()
{
    std::optional<Result<std::shared_ptr<const BuilderRegistry>>> result;
    // The callback writes to result by reference. The loading task is declared after result and so
    // is destroyed before it.
    auto loading = BuilderRegistryLoader::loadAutoDetect().then(
        [&](Result<std::shared_ptr<const BuilderRegistry>> loaded) { result = loaded; });
    QDeadlineTimer deadline(20000);
    // Events are handled in slices of at most about 10 ms, so both the result and the deadline are
    // looked at often.
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(result && *result) << "the packaged vocabulary did not load";
    return result && *result ? **result : std::make_shared<const BuilderRegistry>();
}

// Every test of this fixture starts with the packaged vocabulary. A test that needs exact, stable
// text replaces it with smallVocabulary() in its first line.
class SchemaToolTest : public ::testing::Test {
protected:
    void SetUp() override { registry.setVocabulary(packagedVocabulary()); }

    // Calls the tool by name through the registry, with its arguments as JSON text, and gives back
    // the text of the reply. A ToolError passes through to the test, which
    // CatalogueListsEverything relies on.
    QString schema(const char* args)
    {
        auto calling = registry.call(u"quorl_schema"_qs, json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value());
        return resultText(result.value_or(Value()));
    }

    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and they are destroyed in reverse, the registry first. The clock is kept here so
    // that a test can move the time by hand.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("schema")}};
    EngineContext::Scope scope{engine};
    ToolRegistry registry{QString()};
};

// ---- Words, ranking, functions, namespaces and operators

TEST(SchemaWordsTest, QueryWordsDropShortAndStopWords)
{
    // Case is folded and the question mark goes. "How" and "a" are dropped, while the two-letter
    // "to" stays.
    EXPECT_EQ(schemaQueryWords(u"How to SUM a list?"_qs),
              (QStringList{u"to"_qs, u"sum"_qs, u"list"_qs}));
    // Punctuation that belongs to a name is kept, here the inner dot and the leading @. The
    // trailing comma is cut off and a lone sign yields no word.
    EXPECT_EQ(schemaQueryWords(u"records.add, @state *"_qs),
              (QStringList{u"records.add"_qs, u"@state"_qs}));
}

TEST_F(SchemaToolTest, RankingScoresExactWholeWordAndDocumentationHits)
{
    const QHash<QString, QString> docs{{u"total"_qs, u"The sum of a list."_qs},
                                       {u"sumBy"_qs, u"Adds up a summary."_qs}};
    // A name without documentation gives nullopt, so records.add and addDays are ranked by their
    // names alone.
    const SchemaDocLookup lookup = [&docs](const QString& c) -> std::optional<QString> {
        return docs.contains(c) ? std::optional(docs.value(c)) : std::nullopt;
    };
    // "add" is the method part of records.add (100); "sum" is a whole word of total's text (1)
    // and nothing in sumBy's, whose name only holds it as a part.
    EXPECT_EQ(rankBySchemaWords({u"records.add"_qs, u"addDays"_qs}, u"add"_qs, lookup),
              QStringList{u"records.add"_qs});
    EXPECT_EQ(rankBySchemaWords({u"sumBy"_qs, u"total"_qs}, u"sum"_qs, lookup),
              QStringList{u"total"_qs});
    // Equal scores in code-unit order.
    EXPECT_EQ(rankBySchemaWords({u"b.go"_qs, u"a.go"_qs, u"go"_qs}, u"go"_qs, lookup),
              (QStringList{u"a.go"_qs, u"b.go"_qs, u"go"_qs}));
    // Two-letter words count only as the whole name; nothing scoring falls back to a substring
    // of the whole query, and a blank query selects nothing.
    EXPECT_EQ(rankBySchemaWords({u"goal"_qs}, u"go"_qs, lookup), QStringList{u"goal"_qs});
    // No whole word is "summ", so the fallback applies: it is a substring of "summary" in sumBy's
    // text, but not of "The sum of a list."
    EXPECT_EQ(rankBySchemaWords({u"sumBy"_qs, u"total"_qs}, u"summ"_qs, lookup),
              QStringList{u"sumBy"_qs});
    EXPECT_TRUE(rankBySchemaWords({u"sumBy"_qs}, u"   "_qs, lookup).isEmpty());
}

TEST_F(SchemaToolTest, FunctionsShowTheirSignatureAndText)
{
    EXPECT_EQ(FunctionSchema::signatureLine(u"max"_qs), u"max(value, …)"_qs);
    EXPECT_EQ(FunctionSchema::signatureLine(u"listOf"_qs), u"listOf(…)"_qs);
    EXPECT_EQ(FunctionSchema::signatureLine(u"reduce"_qs), u"reduce(list, init, (fn){…})"_qs);
    // An unknown name is not an error here. The compact line echoes it in backticks, and the full
    // text below says that the function is unknown.
    EXPECT_EQ(FunctionSchema::compactLine(u"nope"_qs), u"`nope`"_qs);
    EXPECT_EQ(FunctionSchema::fullMd(u"abs"_qs),
              u"## `abs` — function\n`abs(x)`\n\n`abs(x)` — distance from zero, sign dropped."_qs);
    EXPECT_EQ(FunctionSchema::fullMd(u"nope"_qs), u"`nope` — unknown function."_qs);
    // Names of one implementation share its text.
    EXPECT_EQ(functionDocText(u"where"_qs), functionDocText(u"filter"_qs));
    QStringList undocumented;
    // Goes over the whole library, so a function added without a text fails here, and the message
    // lists the names concerned.
    for (const QString& name : FunctionSchema::allNames()) {
        if (functionDocText(name).value_or(QString()).isEmpty())
            undocumented.append(name);
    }
    EXPECT_TRUE(undocumented.isEmpty()) << undocumented.join(u", ").toStdString();
    // Only the first hit is compared, so other functions that mention a sum may follow in any
    // order.
    EXPECT_EQ(FunctionSchema::search(u"sum"_qs).value(0), u"sum"_qs);
}

TEST_F(SchemaToolTest, NamespacesAndTheirMembers)
{
    // The method's metadata does not print its namespace by itself; the caller passes it in for
    // the signature.
    EXPECT_EQ(quorlNamespaceMethod(u"records.removeWhere"_qs)->signatureLine(u"records"_qs),
              u"records.removeWhere(collection, (test){…})"_qs);
    EXPECT_EQ(firstSentence(quorlNamespaceMethod(u"records.add"_qs)->help), u"Appends a record."_qs);
    // The text is trimmed, cut at the line break and given the full stop it lacks.
    EXPECT_EQ(firstSentence(u"  No period here\nmore"_qs), u"No period here."_qs);
    EXPECT_TRUE(NamespaceSchema::has(u"records"_qs));
    EXPECT_TRUE(NamespaceSchema::has(u"records.add"_qs));
    // A trailing dot names neither the namespace nor one of its methods, so this is false although
    // "records" alone is known.
    EXPECT_FALSE(NamespaceSchema::has(u"records."_qs));
    EXPECT_EQ(NamespaceSchema::fullMd(u"records."_qs), u"`records.` — unknown namespace method."_qs);
    // The part before the dot decides. For a known namespace the reply lists its methods; for an
    // empty or unknown one, as in the two checks below, there is no reply and the caller must look
    // elsewhere.
    const std::optional<QString> unknown = NamespaceSchema::unknownMemberMd(u"records."_qs);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(unknown->startsWith(u"`records.` — unknown method on `records`. Available:\n- "
                                    u"`records.add(collection, fields)` — Appends a record.\n"));
    EXPECT_FALSE(NamespaceSchema::unknownMemberMd(u".add"_qs).has_value());
    EXPECT_FALSE(NamespaceSchema::unknownMemberMd(u"nope.add"_qs).has_value());
    EXPECT_EQ(NamespaceSchema::search(u"add"_qs).value(0), u"records.add"_qs);
}

TEST(OperatorSchemaTest, SignsAreFoundAnywhereAndStrongWordsAsk)
{
    // The sign is picked out of a whole sentence, and the other words add no further lines.
    EXPECT_EQ(OperatorSchema::search(u"what does ?? do"_qs),
              QStringList{u"`a ?? b` — a, or b when a is null."_qs});
    // The Russian word for remainder leads to the % operator, so search words are not limited to
    // English.
    EXPECT_EQ(OperatorSchema::search(u"остаток"_qs).value(0).left(9), u"`a % b` —"_qs);
    EXPECT_TRUE(OperatorSchema::asked(u"остаток"_qs));
    EXPECT_EQ(OperatorSchema::search(u"math"_qs).size(), 1);
    // "math" does find a line, yet it is too weak a word to count as a question about operators.
    // Search and asked must therefore be tested apart.
    EXPECT_FALSE(OperatorSchema::asked(u"math"_qs));
    EXPECT_TRUE(OperatorSchema::search(u"a list of names"_qs).isEmpty());
}

// ---- Parameters and value types

ParamDescriptor param(const QString& name, const QString& type = {})
{
    // The type may be left empty, which the first check of ParameterLines uses. Everything else
    // keeps its default, and each test sets just the fields it is about.
    ParamDescriptor p;
    p.name = name;
    p.hostType = type;
    return p;
}

// The block's kind is left at its default, which the schema prints as a paragraph. The example
// block in smallVocabulary() sets its kind explicitly.
ContentBlock doc(const QString& text)
{
    ContentBlock block;
    block.text = text;
    return block;
}

TEST(SchemaMarkdownTest, DefaultsAReaderCanWrite)
{
    // A default is shown only if a reader could type it. One qualified name is cut to its last
    // part, and a plain number is trimmed. A longer chain, a call, null and an empty text give
    // nothing, and so does "params.size", although it has a single dot like the first case.
    const std::pair<const char16_t*, std::optional<QString>> cases[] = {
        {u"MainAxisAlignment.center", u"center"_qs}, {u"16", u"16"_qs},
        {u" -0.5 ", u"-0.5"_qs},                      {u"null", std::nullopt},
        {u"Colors.red.shade100", std::nullopt},     {u"EdgeInsets.all(8)", std::nullopt},
        {u"params.size", std::nullopt},             {u"", std::nullopt},
    };
    for (const auto& [given, shown] : cases)
        EXPECT_EQ(SchemaMarkdown::cleanDefault(QString::fromUtf16(given)), shown)
            << QString::fromUtf16(given).toStdString();
    EXPECT_EQ(SchemaMarkdown::cleanDefault(std::nullopt), std::nullopt);
}

TEST(SchemaMarkdownTest, ParameterLines)
{
    // With no type and no other facts the brackets are still printed, empty.
    EXPECT_EQ(SchemaMarkdown::paramMd(param(u"x"_qs)), u"- `x` ()"_qs);

    // The blank block is passed over and only the first line of the next one is shown. A known
    // item type makes this a list of positional values. The second argument is the depth, and one
    // level indents the line by two spaces.
    ParamDescriptor colors = param(u"colors"_qs);
    colors.isList = true;
    colors.listType = u"Color"_qs;
    colors.content = {doc(u"  \n"_qs), doc(u"The stops' colours.\nMore."_qs)};
    EXPECT_EQ(SchemaMarkdown::paramMd(colors, 1),
              u"  - `colors` (list of Color) — positional values: `#colors <Color> …`; The "
              u"stops' colours."_qs);
    // Without an item type the line tells the reader to write objects instead of positional
    // values.
    ParamDescriptor items = param(u"items"_qs);
    items.isList = true;
    EXPECT_EQ(SchemaMarkdown::paramMd(items),
              u"- `items` (list) — each item a `:#` object under `#items`"_qs);

    // The facts in the brackets have a fixed order: type, positional, default, allowed values. The
    // default has gone through the same cleaning as above, so "Alignment.center" appears as
    // "center".
    ParamDescriptor align = param(u"align"_qs, u"String?"_qs);
    align.isPositional = true;
    align.defaultValue = u"Alignment.center"_qs;
    align.allowedValues = QStringList{u"start"_qs, u"center"_qs};
    EXPECT_EQ(SchemaMarkdown::paramMd(align),
              u"- `align` (String?, positional, default `center`, one of `start`|`center`)"_qs);

    // Variants: a tag is shown in an opened parameter, a type kind only in a value type.
    ParamDescriptor shape = param(u"shape"_qs, u"Shape"_qs);
    VariantDescriptor tagged;
    tagged.tag = u"circle"_qs;
    tagged.params = {param(u"radius"_qs, u"double"_qs)};
    VariantDescriptor kinded;
    kinded.typeKind = u"Rounded"_qs;
    kinded.allowedValues = QStringList{u"a"_qs};
    shape.variants = std::vector<VariantDescriptor>{tagged, kinded};
    // Own fields are set beside the variants to fix their order: the variants are printed first,
    // then the fields.
    shape.fields = std::vector<ParamDescriptor>{param(u"side"_qs, u"BorderSide"_qs)};
    EXPECT_EQ(SchemaMarkdown::paramMd(shape),
              u"- `shape` (Shape)\n  - variant `circle`\n    - `radius` (double)\n  - variant "
              u"(one of `a`)\n  - `side` (BorderSide)"_qs);
    EXPECT_EQ(SchemaMarkdown::fieldsMd(shape),
              (QStringList{u"- variant `circle`"_qs, u"  - `radius` (double)"_qs,
                           u"- variant `Rounded` (one of `a`)"_qs, u"- `side` (BorderSide)"_qs}));
    // The names come in the other order than the printed lines: own fields first, then those
    // inside variants, so side stands before radius.
    EXPECT_EQ(SchemaMarkdown::nestedFieldNames(shape), (QStringList{u"side"_qs, u"radius"_qs}));

    // A parameter with allowed values but no fields still has something to show when opened,
    // namely a single line with the choices.
    ParamDescriptor choice = param(u"mode"_qs);
    choice.allowedValues = QStringList{u"on"_qs, u"off"_qs};
    EXPECT_EQ(SchemaMarkdown::fieldsMd(choice), QStringList{u"- one of `on`|`off`"_qs});

    ParamDescriptor slot;
    // A slot without a name is called child, and an optional one carries no remark.
    EXPECT_EQ(SchemaMarkdown::childMacroLabel({}), u"child"_qs);
    EXPECT_EQ(SchemaMarkdown::childMacroLabel({u"header"_qs, true}), u"`header` (required)"_qs);
}

// Twelve and thirteen are the two sides of the limit. With 12 fields the line ends at f12; with 13
// it still ends at f12 but adds an ellipsis and the full count, "… (13)".
TEST(SchemaMarkdownTest, CollapsedParametersNameAtMostTwelveFields)
{
    for (const int count : {12, 13}) {
        ParamDescriptor style = param(u"style"_qs, u"TextStyle"_qs);
        std::vector<ParamDescriptor> fields;
        QStringList names;
        for (int i = 1; i <= count; ++i) {
            fields.push_back(param(u"f"_qs + QString::number(i)));
            names.append(u"f"_qs + QString::number(i));
        }
        style.fields = fields;
        const QString expected = u"- `style` (TextStyle)\n  fields: "_qs +
                                 names.mid(0, 12).join(u", ") +
                                 (count > 12 ? u", … (13)"_qs : QString()) + u" — HINT"_qs;
        EXPECT_EQ(SchemaMarkdown::compactParamMd(style, u"HINT"_qs), expected);
    }
    // The hint is about opening nested fields, so a parameter without them gets the plain line.
    EXPECT_EQ(SchemaMarkdown::compactParamMd(param(u"x"_qs, u"int"_qs), u"HINT"_qs),
              u"- `x` (int)"_qs);
}

// A vocabulary small enough for replies to be compared word for word, whatever the packaged one
// contains. Its entries differ on purpose in paragraphs, fields and documentation, and the tests
// below depend on those differences, so a change here changes their expected text.
std::shared_ptr<BuilderRegistry> smallVocabulary()
{
    auto vocabulary = std::make_shared<BuilderRegistry>();
    auto shadow = std::make_shared<ValueTypeMetadata>();
    shadow->name = u"BoxShadow"_qs;
    shadow->descriptor.content = {doc(u"A shadow under a box.\nSecond line."_qs)};
    shadow->descriptor.fields = std::vector<ParamDescriptor>{param(u"blurRadius"_qs, u"double"_qs)};
    vocabulary->registerValueType(shadow);
    auto gradient = std::make_shared<ValueTypeMetadata>();
    // This type has neither text nor fields, so a search can find it only by its name or an alias.
    gradient->name = u"Gradient"_qs;
    vocabulary->registerValueType(gradient);

    auto card = std::make_shared<BuilderMetadata>();
    card->name = u"Card"_qs;
    card->content = {doc(u"A card."_qs), doc(u"Second."_qs), doc(u"Third."_qs)};
    // The example comes after three paragraphs. It is printed even when the paragraphs are cut,
    // and it is not counted among those left out.
    ContentBlock example;
    example.kind = ContentBlock::Kind::example;
    example.title = u"Plain"_qs;
    example.code = u"Card"_qs;
    card->content.push_back(example);
    ParamDescriptor decoration = param(u"decoration"_qs, u"BoxDecoration"_qs);
    decoration.fields = std::vector<ParamDescriptor>{param(u"color"_qs, u"Color"_qs)};
    ParamDescriptor label = param(u"label"_qs, u"String"_qs);
    label.isPositional = true;
    label.index = 0;
    // The positional label is put second here on purpose, because the reply must list it first.
    card->params = {decoration, label};
    // One required slot without a name, which the reply shows as "child (required)".
    card->childMacros = {{std::nullopt, true}};
    card->seeAlso = {u"Container"_qs};
    vocabulary->registerBuilder(card);
    auto chip = std::make_shared<BuilderMetadata>();
    chip->name = u"Chip"_qs;
    // Two paragraphs leave exactly one out, which tests the singular form of the note.
    chip->content = {doc(u"A chip."_qs), doc(u"Second."_qs)};
    vocabulary->registerBuilder(chip);
    return vocabulary;
}

TEST(ValueTypeSchemaTest, NamesResolveThroughTheAliasTable)
{
    const auto vocabulary = smallVocabulary();
    const ValueTypeSchema types(*vocabulary);
    // Case does not matter, and an alias gives the type it stands for: both "Shadow" and "shadow"
    // lead to BoxShadow, and "lineargradient" leads to Gradient.
    EXPECT_EQ(types.resolve(u"Shadow"_qs)->name, u"BoxShadow"_qs);
    EXPECT_EQ(types.resolve(u"shadow"_qs)->name, u"BoxShadow"_qs);
    EXPECT_EQ(types.resolve(u"boxshadow"_qs)->name, u"BoxShadow"_qs);
    EXPECT_EQ(types.resolve(u"lineargradient"_qs)->name, u"Gradient"_qs);
    EXPECT_FALSE(types.has(u"Decoration"_qs));
    // BoxDecoration occurs in this vocabulary only as the type of a parameter of Card, and that
    // does not make it a value type.
    EXPECT_FALSE(types.has(u"BoxDecoration"_qs));
    // The line shows the resolved name, not the alias asked for. An unknown name is echoed as it
    // was given.
    EXPECT_EQ(types.compactLine(u"Shadow"_qs), u"`BoxShadow` (value) — A shadow under a box."_qs);
    EXPECT_EQ(types.compactLine(u"Nope"_qs), u"`Nope`"_qs);
    EXPECT_EQ(types.fullMd(u"Shadow"_qs),
              u"## `BoxShadow` — value type\n\nA shadow under a box.\nSecond line.\n\n"
              u"**Fields**\n- `blurRadius` (double)"_qs);
    EXPECT_EQ(types.fullMd(u"Nope"_qs), u"`Nope` — unknown value type."_qs);
    // By name, documentation, field and alias.
    EXPECT_EQ(types.search(u"blur"_qs), QStringList{u"BoxShadow"_qs});
    EXPECT_EQ(types.search(u"sweep"_qs), QStringList{u"Gradient"_qs});
    // Matching ignores case and accepts part of a name, so a single letter finds both types.
    EXPECT_EQ(types.search(u"A"_qs), (QStringList{u"BoxShadow"_qs, u"Gradient"_qs}));
}

// ---- The tool

TEST_F(SchemaToolTest, ElementSchemaCutsItsDocumentationAndCollapsesNesting)
{
    registry.setVocabulary(smallVocabulary());
    // The lower-case name still finds Card. Of its three paragraphs the first is shown and two are
    // counted as left out. The nested fields of decoration are reduced to their names, with the
    // exact call that opens them.
    EXPECT_EQ(schema(R"({"name":"card"})"),
              u"## `Card` — widget\n\nA card.\n\n"
              u"_(2 more paragraphs — `quorl_schema {name:\"Card\", expand:\"*\"}`)_\n\n"
              u"_Plain_\n```quorl\nCard\n```\n\n"
              u"**Params**\n- `label` (String, positional)\n"
              u"- `decoration` (BoxDecoration)\n  fields: color — expand with `quorl_schema "
              u"{name:\"Card\", expand:\"decoration\"}`\n\n"
              u"**Child slots:** child (required)\n\n**See also:** `Container`"_qs);
    // The star opens both things that were cut, the documentation and every nested parameter.
    const QString all = schema(R"({"name":"Card","expand":"*"})");
    EXPECT_TRUE(all.contains(u"A card.\n\nSecond.\n\nThird.")) << all.toStdString();
    EXPECT_TRUE(all.contains(u"- `decoration` (BoxDecoration)\n  - `color` (Color)"));
    EXPECT_TRUE(schema(R"({"name":"Chip"})")
                    .contains(u"_(1 more paragraph — `quorl_schema {name:\"Chip\", expand:\"*\"}`)_"));
    // The parameter label exists but has nothing nested, so it cannot be opened. The reply names
    // those that can, and leaves decoration collapsed.
    const QString wrong = schema(R"({"name":"Card","expand":"label"})");
    EXPECT_TRUE(wrong.contains(u"_No expandable param `label` on `Card`. Expandable: "
                               u"`decoration`._"))
        << wrong.toStdString();
    EXPECT_TRUE(wrong.contains(u"fields: color — expand with"));
}

// The closing text of replies that did not simply answer one exact name: lists, searches, batches
// and failures. Tests compare it whole, so a change in the tool's wording must be made here too.
const QString kUsage = u"**Usage:** `quorl_schema` — `{name:\"Column\"}` | "
                       u"`{names:[\"Row\",\"Column\"]}` | `{name:\"BoxDecoration\"}` | "
                       u"`{query:\"scroll\"}`"_qs;

TEST_F(SchemaToolTest, SingleNamesOfEveryKind)
{
    // Only the start is compared, because the packaged vocabulary may list more values and
    // parameters. An exact hit needs no usage note.
    const QString column = schema(R"({"name":"Column"})");
    EXPECT_TRUE(column.startsWith(u"## `Column` — multiWidget\n\nLays its children out vertically."
                                  u"\n\n**Params**\n- `mainAxisAlignment` (String?, default "
                                  u"`start`, one of `end`|`center`|"))
        << column.toStdString();
    EXPECT_FALSE(column.contains(u"**Usage:**"));
    // Another key holding a name is read as the name; expand alone lists the catalogue.
    EXPECT_EQ(schema(R"({"element":" Column "})"), column);
    EXPECT_TRUE(schema(R"({"expand":"style"})").startsWith(u"## All elements ("));
    // The expected text comes from the same function that the library offers, so editing the
    // documentation does not break this check. What is tested is which kind of entry the name
    // leads to.
    EXPECT_EQ(schema(R"({"name":"sum"})"), FunctionSchema::fullMd(u"sum"_qs));
    EXPECT_EQ(schema(R"({"name":"records.add"})"), NamespaceSchema::fullMd(u"records.add"_qs));
    // The namespace is known, so the optional holds a text and may be dereferenced. The usage note
    // follows because the method was not found.
    EXPECT_EQ(schema(R"({"name":"records.foo"})"),
              *NamespaceSchema::unknownMemberMd(u"records.foo"_qs) + u"\n\n" + kUsage);
    // An alias does not count as an exact name here, so the reply turns into a search, while
    // EdgeInsets, a type's own name, gets its full entry.
    EXPECT_TRUE(schema(R"({"name":"Shadow"})").startsWith(u"## No exact `Shadow` — "));
    EXPECT_TRUE(schema(R"({"name":"EdgeInsets"})").startsWith(u"## `EdgeInsets` — value type"));
    // A blank in front matches no element exactly.
    EXPECT_TRUE(schema(R"({"name":" Column"})").startsWith(u"## No exact ` Column` — "));
}

TEST_F(SchemaToolTest, UnknownNamesGetTheLanguagesWordAndSuggestions)
{
    // A word known from other languages gets an explanation, and the suggestions still follow. Row
    // and Chip are both three edits from "hsl": three letters replaced for Row, one added and two
    // replaced for Chip.
    EXPECT_EQ(schema(R"({"name":"hsl"})"),
              u"No element named `hsl`.\n\nNot a QUORL word. there is no HSL — write the colour as "
              u"`0xAARRGGBB` or use a theme token; `lerp(a, b, t)` mixes two.\n\nDid you mean "
              u"`Row`, `Chip`?\n\nSearch with `query:\"...\"`, or call `quorl_schema` with no "
              u"args to list all.\n\n"_qs +
                  kUsage);
    // Three edits away still suggests; nothing related or known otherwise.
    const QString far = schema(R"({"name":"Qxyzw"})");
    EXPECT_TRUE(far.startsWith(u"No element named `Qxyzw`.\n\n")) << far.toStdString();
    // Taking away the three trailing letters gives Row, which is just within reach.
    const QString near = schema(R"({"name":"Rowqqq"})");
    EXPECT_TRUE(near.contains(u"Did you mean `Row`")) << near.toStdString();
}

TEST_F(SchemaToolTest, BatchesTurnToOneLineEntriesPastTheBudget)
{
    // Entries found keep the order asked for, whatever their kind, and unknown names are gathered
    // at the end. The number and the empty string are skipped without a word. The usage note
    // appears once for the whole batch.
    EXPECT_EQ(schema(R"({"names":["Row","sum","EdgeInsets","Nope","setState",3,""]})"),
              schema(R"({"name":"Row"})") + u"\n\n" + FunctionSchema::fullMd(u"sum"_qs) + u"\n\n" +
                  ValueTypeSchema(*registry.vocabulary()).fullMd(u"EdgeInsets"_qs) +
                  u"\n\n## Not found\n- `Nope` — not found (did you mean `Row`, `Form`, "
                  u"`Size`?)\n- `setState` — not a QUORL word: assign in a handler: "
                  u"`onTap:(){count = count + 1}` — every reader of `count` updates.\n\n" +
                  kUsage);

    QStringList names;
    for (const QString& name : registry.vocabulary()->builderNames())
        names.append(u'"' + name + u'"');
    // The function and the value type are put last, behind all the elements, so that they fall
    // into the part with one-line entries and show its form for both kinds.
    names.append(u"\"sum\""_qs);
    names.append(u"\"Color\""_qs);
    const QString reply =
        schema(QString(u"{\"names\":["_qs + names.join(u',') + u"]}"_qs).toUtf8().constData());
    // This finds the heading of the compact part, just behind its count. The check that follows
    // also catches a missing heading, since indexOf then gives -1.
    const qsizetype more = reply.indexOf(u" more (full schema via `quorl_schema {name:\"X\"}`)");
    ASSERT_GT(more, 16000);
    const QString compact = reply.mid(more);
    EXPECT_TRUE(compact.contains(u"\n- `sum(list)`\n")) << compact.right(300).toStdString();
    EXPECT_TRUE(compact.contains(u"\n- `Color` (value) — A colour:"));
    EXPECT_TRUE(reply.endsWith(kUsage));
    // The entry that crosses the budget is complete; the full part stays near it.
    EXPECT_LT(reply.left(more).size(), 16000 + 8000);
}

TEST_F(SchemaToolTest, SearchOrdersItsSections)
{
    // An element named by the query opens the reply, with the others that matched.
    const QString column = schema(R"({"query":"column"})");
    // The expected start is the tool's own answer to the exact name, so both ways of asking must
    // give the same entry.
    EXPECT_TRUE(column.startsWith(schema(R"({"name":"Column"})") +
                                  u"\n\n**Related (mention `Column`):** `"))
        << column.toStdString();
    EXPECT_FALSE(column.contains(u"**Usage:**"));
    // The function named by the query comes before the element search.
    const QString sum = schema(R"({"query":"sum a list"})");
    const qsizetype functions = sum.indexOf(u"## Functions (");
    const qsizetype search = sum.indexOf(u"## Search `sum a list` — ");
    // Both positions are checked first. Without this a missing functions section, at -1, would
    // pass the comparison of order below.
    ASSERT_GE(functions, 0) << sum.toStdString();
    ASSERT_GE(search, 0) << sum.toStdString();
    EXPECT_LT(functions, search);
    // Otherwise the element search leads; matching params are named.
    const QString scroll = schema(R"({"query":"scroll"})");
    EXPECT_TRUE(scroll.startsWith(u"## Search `scroll` — ")) << scroll.left(200).toStdString();
    EXPECT_TRUE(scroll.endsWith(kUsage));
    // Both words have only two letters, so they could match only as whole names, and the phrase as
    // a whole occurs nowhere either.
    EXPECT_EQ(schema(R"({"query":"to do"})"),
              u"No elements, functions or value types match `to do`. Try a different keyword, or "
              u"call `quorl_schema` with no args to list all.\n\n"_qs +
                  kUsage);
}

TEST_F(SchemaToolTest, CatalogueListsEverything)
{
    const QString reply = schema("{}");
    // Counts are taken from the vocabulary and the library at run time, so adding an element or a
    // function does not break this test.
    const qsizetype elements = registry.vocabulary()->builderNames().size();
    EXPECT_TRUE(reply.startsWith(u"## All elements (" + QString::number(elements) +
                                 u")\n\n- `Macros` (widget)\n"));
    EXPECT_TRUE(reply.contains(u"\n\n## Expression functions (" +
                               QString::number(FunctionSchema::allNames().size()) + u")\n\n- `abs(x)`"));
    EXPECT_TRUE(reply.contains(u"## Value types ("));
    EXPECT_TRUE(reply.endsWith(u"`quorl_schema {query:\"…\"}` to search by keyword.\n\n" + kUsage));
    // A wrong type for the argument itself is an error, unlike a stray number inside names, which
    // a batch skips.
    EXPECT_THROW((void)schema(R"({"name": 3})"), ToolError);
    EXPECT_THROW((void)schema(R"({"names": "Row"})"), ToolError);
}

// ---- The documentation's answers

class DocumentationAnswersTest : public SchemaToolTest {
protected:
    // The questions the handler received, in order, so a test can check their wording and also
    // that none was asked.
    QStringList asked;
};

TEST_F(DocumentationAnswersTest, AnAnswerJoinsTheNotFoundText)
{
    // The question is taken by value and so lives as long as the coroutine. The captured this
    // belongs to the lambda stored in the handlers, which must therefore stay in place while an
    // answer is pending.
    registry.handlers().documentationQuestion = [this](QString q) -> Task<std::optional<QString>> {
        asked.append(q);
        co_return u"Use `Qzx`.\nSecond line."_qs;
    };
    const QString reply = schema(R"({"name":"Qxyzw"})");
    EXPECT_EQ(asked, QStringList{u"What is `Qxyzw` in QUORL — or what does QUORL use instead of "
                                 u"it?"_qs});
    // The answer keeps its line breaks and stands under its own heading, between the opening line
    // and the rest of the text for unknown names.
    EXPECT_TRUE(reply.startsWith(u"No element named `Qxyzw`.\n\n## The documentation says\n\nUse "
                                 u"`Qzx`.\nSecond line.\n\n"))
        << reply.toStdString();
    // A foreign word is explained without a question.
    asked.clear();
    (void)schema(R"({"name":"hsl"})");
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DocumentationAnswersTest, AFailingOrSilentEngineIsLeftOut)
{
    registry.handlers().documentationQuestion = [](QString) -> Task<std::optional<QString>> {
        throw std::runtime_error("engine down");
        // This line is never reached, but it makes the lambda a coroutine. The exception is thus
        // raised inside the task, where the tool meets it on awaiting, as with an engine that
        // really fails.
        co_return std::nullopt;
    };
    // The reply without an answer is kept as the measure for the silent engine below.
    const QString without = schema(R"({"name":"Qxyzw"})");
    EXPECT_FALSE(without.contains(u"documentation says"));

    // An engine that does not answer within the wait: the reply comes at 20 s without it.
    SharedOutcome<std::optional<QString>> late;
    // The handler waits on an outcome that stays unset until after the reply has been checked,
    // which stands for an engine that hangs.
    registry.handlers().documentationQuestion = [late](QString) -> Task<std::optional<QString>> {
        auto waiting = late.wait();
        std::optional<QString> answer = co_await std::move(waiting);
        co_return answer;
    };
    // The tool is called directly because schema() waits for the result, while here the clock has
    // to be moved between the steps.
    auto calling = registry.call(u"quorl_schema"_qs, json(R"({"name":"Qxyzw"})"));
    std::optional<QString> reply;
    // The lambda captures nothing, so its coroutine does not depend on the lambda object. It owns
    // the task it was given and writes to reply, which is declared before the running task and
    // outlives it.
    auto collecting = [](Task<std::optional<Value>> task,
                         std::optional<QString>& into) -> Task<> {
        std::optional<Value> result = co_await std::move(task);
        into = resultText(result.value_or(Value()));
    };
    auto running = collecting(std::move(calling), reply);
    // At 19 seconds the tool must still be waiting, and one more second reaches the limit of 20.
    // Testing both sides shows that the reply comes neither early nor late.
    clock->advance(Duration::fromSeconds(19));
    EXPECT_FALSE(reply.has_value());
    clock->advance(Duration::fromSeconds(1));
    ASSERT_TRUE(reply.has_value());
    // A silent engine leaves the same text as a failing one, with no trace of the attempt.
    EXPECT_EQ(*reply, without);
    // The answer arrives after the reply has gone. The clock moves once more so that anything this
    // wakes can run while the objects of the test still exist.
    late.set(u"too late"_qs);
    clock->advance(Duration::fromMilliseconds(1));
}

TEST_F(DocumentationAnswersTest, ABatchAsksUntilThreeAnswersCame)
{
    int questions = 0;
    registry.handlers().documentationQuestion =
        [&questions](QString q) -> Task<std::optional<QString>> {
        ++questions;
        // The question begins with "What is" and a backtick, nine characters in all, so the six
        // from position 9 are the name, such as Qa1zzz. Each answer can thus be matched to its
        // entry.
        co_return u"About "_qs + q.mid(9, 6) + u"\nline two"_qs;
    };
    const QString reply = schema(R"({"names":["Qa1zzz","Qa2zzz","Qa3zzz","Qa4zzz","Qa5zzz","Qa6zzz"]})");
    // Six names are unknown, but asking stops after the third answer, which bounds the time a
    // large batch can take.
    EXPECT_EQ(questions, 3);
    // Every line of an answer is indented by two spaces, so it stays part of its list item. From
    // the fourth name on the entries stand alone.
    EXPECT_TRUE(reply.contains(u"- `Qa1zzz` — not found\n  About Qa1zzz\n  line two\n- `Qa2zzz`"))
        << reply.toStdString();
    EXPECT_TRUE(reply.contains(u"- `Qa4zzz` — not found\n- `Qa5zzz` — not found\n"));

    // With no handler set, nothing is asked and the batch still gets its reply.
    registry.handlers().documentationQuestion = nullptr;
    EXPECT_FALSE(schema(R"({"names":["Qa1zzz"]})").contains(u"About"));
}

} // namespace
} // namespace quorl
