/*
 * Checks the readers that turn one parsed element into a descriptor struct, for builders,
 * parameters, variants and value types. A source text is parsed, its first top-level element goes
 * to a reader, and the returned struct is compared field by field. The fixture keeps the parsed
 * tree alive, since the readers are given references into it, and opens an engine scope before
 * anything is parsed. The cases settle which malformed values are errors and which are dropped,
 * how Macros groups are flattened and what their members inherit, and which parts of a parameter
 * take precedence over others.
 */
#include "vocabulary/descriptor_readers.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Parses descriptor markup on an engine of the test's own and reads its first top-level element.
class DescriptorReaderTest : public ::testing::Test {
protected:
    // The returned reference points into the tree held by m_root. The next call replaces that
    // tree, so an element from an earlier call must not be used afterwards. The source must
    // contain at least one top-level element.
    const QuorlElement& parseFirst(const QString& source)
    {
        m_root = QuorlElementParser::fromString(source);
        EXPECT_FALSE(m_root->children().empty());
        return *m_root->children().front();
    }

    // A failure is recorded with the reader's message and default metadata is returned, so the
    // caller's later expectations can still run. Tests that expect an error call
    // readBuilderMetadata() directly.
    BuilderMetadata readBuilder(const QString& source)
    {
        Result<BuilderMetadata> metadata = readBuilderMetadata(parseFirst(source));
        EXPECT_TRUE(metadata.has_value())
            << (metadata ? std::string() : metadata.error().message.toStdString());
        return metadata ? *metadata : BuilderMetadata();
    }

    // The one parameter of a builder "B" whose body is `body`.
    ParamDescriptor readOnlyParam(const QString& body)
    {
        // The lines of `body` need their own indentation of two spaces to become children of the
        // builder. If the count is not one, the failure is recorded, and a body without parameters
        // gives a default descriptor.
        BuilderMetadata metadata = readBuilder(QStringLiteral("Builder \"B\"\n") + body);
        EXPECT_EQ(metadata.params.size(), 1u);
        return metadata.params.empty() ? ParamDescriptor() : metadata.params.front();
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    // Declared last, so the tree is released while the scope and the engine it was parsed under
    // still exist.
    std::shared_ptr<QuorlRootElement> m_root;
};

// Reduces the parameters to their names, so that one comparison checks both their number and their
// order.
QStringList paramNames(const std::vector<ParamDescriptor>& params)
{
    QStringList list;
    for (const ParamDescriptor& param : params)
        list.append(param.name);
    return list;
}

// ---- Builder

TEST_F(DescriptorReaderTest, ReadsABuilderWithItsFlagsContentAndSlots)
{
    // The flags mix a bare true, a quoted "true", false and another word on purpose. In seeAlso
    // the empty text and the number 3 are dropped without an error, which leaves Column and Row.
    const BuilderMetadata metadata = readBuilder(QStringLiteral(
        "Builder \"ListView\" type:multiWidget since:\"12\" dynamicParams:true sliver:\"true\" "
        "viewport:false variantContainer:yes navigationSource:true childless:true "
        "source:\"lib/list.dart\" "
        "seeAlso:[\"Column\", \"\", 3, \"Row\"]\n"
        "  Example \"Basic\" code:\"ListView\\n  Text 'a'\"\n"
        "  Doc text:\"Scrolls its children.\"\n"
        "  Doc text:\"Second paragraph.\"\n"
        "  Example 7\n"
        "  ChildMacro\n"
        "  ChildMacro \"header\" required:true\n"
        "  ChildParam \"title\" id:\"header\"\n"
        "  Unknown \"ignored\"\n"));

    EXPECT_EQ(metadata.name, u"ListView");
    EXPECT_EQ(metadata.type, BuilderType::multiWidget);
    EXPECT_EQ(metadata.since, 12);
    EXPECT_TRUE(metadata.dynamicParams);
    EXPECT_TRUE(metadata.sliver);
    EXPECT_FALSE(metadata.viewport);
    EXPECT_FALSE(metadata.variantContainer) << "only true and \"true\" are true";
    EXPECT_TRUE(metadata.navigationSource);
    EXPECT_TRUE(metadata.childless);
    EXPECT_EQ(metadata.seeAlso, QStringList({u"Column"_qs, u"Row"_qs}));

    // Doc and Example go into one list in source order, so index 3 is the "Example 7" element. The
    // child slots are collected separately, and the unknown element is ignored.
    ASSERT_EQ(metadata.content.size(), 4u);
    EXPECT_TRUE(metadata.content[0].isExample());
    EXPECT_EQ(metadata.content[0].title, u"Basic"_qs);
    // The source literal holds a backslash and an n, which the markup parser turns into a real
    // line break.
    EXPECT_EQ(metadata.content[0].code, u"ListView\n  Text 'a'");
    EXPECT_EQ(metadata.content[1].text, u"Scrolls its children.");
    EXPECT_EQ(metadata.content[3].title, std::nullopt) << "a title that is not a text is none";
    EXPECT_EQ(metadata.content[3].code, u"");
    // The summary is the first Doc text: the Example before it is passed over and the second
    // paragraph is not joined on.
    EXPECT_EQ(metadata.summary(), u"Scrolls its children."_qs);

    ASSERT_EQ(metadata.childMacros.size(), 2u);
    EXPECT_EQ(metadata.childMacros[0], (ChildMacroDescriptor{std::nullopt, false}))
        << "without a name it is the default slot";
    EXPECT_EQ(metadata.childMacros[1], (ChildMacroDescriptor{u"header"_qs, true}));
    ASSERT_EQ(metadata.childParams.size(), 1u);
    // The markup gives "title" first and the id after it, while the descriptor's initializer takes
    // the id first.
    EXPECT_EQ(metadata.childParams[0], (ChildParamDescriptor{u"header"_qs, u"title"_qs}));
}

TEST_F(DescriptorReaderTest, BuilderDefaultsWhenNothingIsGiven)
{
    // A number as the builder's name is tolerated, unlike a number as the name of a ChildMacro,
    // which is a format error.
    const BuilderMetadata metadata = readBuilder(QStringLiteral("Builder 42 seeAlso:\"Row\""));
    EXPECT_EQ(metadata.name, u"") << "a name that is not a text gives the empty name";
    EXPECT_EQ(metadata.type, BuilderType::widget);
    EXPECT_EQ(metadata.since, std::nullopt);
    EXPECT_TRUE(metadata.seeAlso.isEmpty()) << "seeAlso must be a list";
    EXPECT_EQ(metadata.summary(), std::nullopt);
}

TEST_F(DescriptorReaderTest, EveryBuilderTypeNameReadsBack)
{
    // Writing a type's name and reading it back must give the same type. The list is spelled out
    // by hand, so a new BuilderType is covered only once it is added here.
    for (BuilderType type : {BuilderType::widget, BuilderType::multiWidget, BuilderType::component,
                             BuilderType::logic}) {
        Result<BuilderType> read = readBuilderType(builderTypeName(type));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, type);
    }
}

// A format error aborts the whole element; everything else is lenient.
TEST_F(DescriptorReaderTest, FormatErrorsFailTheElement)
{
    // `message` is matched as a part of the error text, so a case can state just the piece that
    // matters. `what` labels the case in the output when it fails.
    struct Case {
        const char* what;
        const char16_t* source;
        const char16_t* message;
    };
    // The faulty value may sit on the builder itself, in a macro group, in a nested field or in a
    // variant, and each time the whole builder is refused. For "default" the message also names
    // the type it got: 3 is reported as int and 250ms as Duration.
    const Case cases[] = {
        {"unknown type", u"Builder \"A\" type:banana", u"Unknown BuilderType: banana"},
        {"type as a number", u"Builder \"A\" type:3", u"Builder \"A\": \"type\" must be a string"},
        {"source as a flag", u"Builder \"A\" source:true", u"\"source\" must be a string"},
        {"default as a bare number", u"Builder \"A\"\n  Param \"x\" default:3",
         u"Param \"x\": \"default\" must be a string, got int"},
        {"hostType as a flag", u"Builder \"A\"\n  Param \"x\" hostType:false",
         u"\"hostType\" must be a string"},
        {"access in a macro group", u"Builder \"A\"\n  Macros\n    Param \"x\" access:1.5",
         u"\"access\" must be a string"},
        {"resolver of a nested field", u"Builder \"A\"\n  Param \"x\"\n    Param \"y\" resolver:2",
         u"\"resolver\" must be a string"},
        {"argument default", u"Builder \"A\"\n  Argument default:250ms",
         u"\"default\" must be a string, got Duration"},
        {"doc text", u"Builder \"A\"\n  Doc text:5", u"\"text\" must be a string"},
        {"example code", u"Builder \"A\"\n  Example \"t\" code:true", u"\"code\" must be a string"},
        {"child macro name", u"Builder \"A\"\n  ChildMacro 1", u"ChildMacro: the first value"},
        {"child param name", u"Builder \"A\"\n  ChildParam true", u"ChildParam: the first value"},
        {"variant subject", u"Builder \"A\"\n  Param \"x\"\n    Variant 3",
         u"Variant: the first value must be a string"},
    };
    for (const Case& c : cases) {
        Result<BuilderMetadata> metadata =
            readBuilderMetadata(parseFirst(QString::fromUtf16(c.source)));
        ASSERT_FALSE(metadata.has_value()) << c.what;
        EXPECT_EQ(metadata.error().kind, descriptor_errors::kFormat) << c.what;
        EXPECT_TRUE(metadata.error().message.contains(QString::fromUtf16(c.message)))
            << c.what << ": " << metadata.error().message.toStdString();
    }
}

TEST_F(DescriptorReaderTest, NullCountsAsAbsentForTextKeys)
{
    // An explicit null is not a wrong type, so neither key raises an error. The default is
    // optional and becomes none, while the host type is a plain string and becomes empty.
    const ParamDescriptor param = readOnlyParam(u"  Param \"x\" default:null hostType:null"_qs);
    EXPECT_EQ(param.defaultValue, std::nullopt);
    EXPECT_EQ(param.hostType, u"");
}

// ---- Versions

TEST_F(DescriptorReaderTest, SinceIsReadAsAnIntegerAndInheritedFromMacroGroups)
{
    // A parameter's own since comes first, then that of the nearest Macros group that has one.
    // "deeper" gets 5 because its inner group sets nothing, and "regrouped" gets 9 from its own
    // group. Values that are not integers, such as "x" or 2.5, give none instead of an error. The
    // Argument gets nothing from its group of 5, and "after" shows that the group's version ends
    // with the group.
    const BuilderMetadata metadata = readBuilder(QStringLiteral("Builder \"B\" since:3\n"
                                                                "  Param \"text\" since:\"12\"\n"
                                                                "  Param \"bad\" since:\"x\"\n"
                                                                "  Param \"real\" since:2.5\n"
                                                                "  Macros since:5\n"
                                                                "    Param \"inherits\"\n"
                                                                "    Param \"own\" since:7\n"
                                                                "    Macros\n"
                                                                "      Param \"deeper\"\n"
                                                                "    Macros since:\"9\"\n"
                                                                "      Param \"regrouped\"\n"
                                                                "    Argument\n"
                                                                "  Param \"after\"\n"));
    struct Expected {
        const char16_t* name;
        std::optional<int> since;
    };
    const Expected expected[] = {
        {u"text", 12},
        {u"bad", std::nullopt},
        {u"real", std::nullopt},
        {u"inherits", 5},
        {u"own", 7},
        {u"deeper", 5},
        {u"regrouped", 9},
        {u"arg0", std::nullopt},
        {u"after", std::nullopt},
    };
    // Must stop the test on a mismatch, since the loop below indexes both arrays with the same
    // counter.
    ASSERT_EQ(metadata.params.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(metadata.params[i].name, QString::fromUtf16(expected[i].name));
        EXPECT_EQ(metadata.params[i].since, expected[i].since)
            << QString::fromUtf16(expected[i].name).toStdString();
    }
    EXPECT_EQ(metadata.since, 3) << "the element's own since is not inherited by its parameters";
}

// ---- Positional arguments

TEST_F(DescriptorReaderTest, ArgumentsCountTheirPositionAcrossGroups)
{
    // The three Arguments stand at positions 0, 1 and 2, and the named parameter between them does
    // not count. An explicit index changes the name but still uses up a position: the second
    // becomes arg5, and the third is arg2, not arg1 or arg6. Entering the Macros group does not
    // restart the count.
    const BuilderMetadata metadata =
        readBuilder(QStringLiteral("Builder \"B\"\n"
                                   "  Argument hostType:\"String\" access:\"getText\"\n"
                                   "    Doc text:\"The text.\"\n"
                                   "  Param \"named\"\n"
                                   "  Argument index:5 default:\"0\" since:4\n"
                                   "  Macros since:8\n"
                                   "    Argument index:\"x\"\n"));
    ASSERT_EQ(metadata.params.size(), 4u);
    EXPECT_EQ(paramNames(metadata.params),
              QStringList({u"arg0"_qs, u"named"_qs, u"arg5"_qs, u"arg2"_qs}));
    const ParamDescriptor& first = metadata.params[0];
    EXPECT_TRUE(first.isPositional);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.hostType, u"String");
    EXPECT_EQ(first.access, u"getText"_qs);
    EXPECT_EQ(first.summary(), u"The text."_qs);
    EXPECT_FALSE(first.isList);
    EXPECT_FALSE(metadata.params[1].isPositional);
    EXPECT_EQ(metadata.params[2].index, 5);
    EXPECT_EQ(metadata.params[2].defaultValue, u"0"_qs);
    EXPECT_EQ(metadata.params[2].since, 4);
    EXPECT_EQ(metadata.params[3].index, 2) << "an unreadable index keeps the position";
    EXPECT_EQ(metadata.params[3].since, std::nullopt) << "an argument has only its own since";
}

// ---- Param

TEST_F(DescriptorReaderTest, ListMarkers)
{
    struct Case {
        const char16_t* marker;
        bool isList;
        std::optional<QString> listType;
    };
    // A text gives the element type, except that "true" works as the plain flag and leaves the
    // type open. A false or a number means no list and raises no error.
    const Case cases[] = {
        {u"list:\"Color\"", true, u"Color"_qs}, {u"list:true", true, std::nullopt},
        {u"list:\"true\"", true, std::nullopt}, {u"list:false", false, std::nullopt},
        {u"list:3", false, std::nullopt},       {u"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const ParamDescriptor param =
            readOnlyParam(u"  Param \"colors\" " + QString::fromUtf16(c.marker));
        EXPECT_EQ(param.isList, c.isList) << QString::fromUtf16(c.marker).toStdString();
        EXPECT_EQ(param.listType, c.listType) << QString::fromUtf16(c.marker).toStdString();
    }
}

TEST_F(DescriptorReaderTest, ScalarKeysOfAParam)
{
    // The alias is given as the text "1" and still reads as an integer. Lines starting with #
    // attach an object parameter to the element above, and its 3 is skipped because it is not a
    // text.
    const ParamDescriptor param = readOnlyParam(
        u"  Param \"align\" hostType:\"String?\" access:\"getEnum\" default:\"start\" "
        "resolver:\"states\" alias:\"1\"\n"
        "    #allowedValues \"start\" 3 \"end\"\n"
        "    Doc text:\"Where it sits.\"\n"_qs);
    EXPECT_EQ(param.name, u"align");
    EXPECT_EQ(param.hostType, u"String?");
    EXPECT_EQ(param.access, u"getEnum"_qs);
    EXPECT_EQ(param.defaultValue, u"start"_qs);
    EXPECT_EQ(param.resolver, u"states"_qs);
    EXPECT_EQ(param.alias, 1);
    EXPECT_EQ(param.allowedValues, QStringList({u"start"_qs, u"end"_qs}))
        << "only the texts of the object parameter";
    EXPECT_EQ(param.summary(), u"Where it sits."_qs);
    EXPECT_FALSE(param.isPositional);
    EXPECT_EQ(param.index, std::nullopt);
    // With no nested Param or Variant both stay nullopt, which keeps "has none" apart from an
    // empty list.
    EXPECT_EQ(param.fields, std::nullopt);
    EXPECT_EQ(param.variants, std::nullopt);
}

TEST_F(DescriptorReaderTest, AllowedValuesThatHoldNoTextAreNone)
{
    // Once the two numbers are dropped nothing remains, and the result is nullopt, not an empty
    // list.
    EXPECT_EQ(readOnlyParam(u"  Param \"a\"\n    #allowedValues 1 2"_qs).allowedValues,
              std::nullopt);
    EXPECT_EQ(readOnlyParam(u"  Param \"a\" allowedValues:\"x\""_qs).allowedValues, std::nullopt)
        << "a value that is not an object parameter";
}

TEST_F(DescriptorReaderTest, NestedFieldsDropTheAllowedValues)
{
    // The Doc between the two nested parameters documents "border" itself and leaves the order of
    // the fields alone. The alias 0 must survive as a value of its own, distinct from no alias.
    const ParamDescriptor withFields = readOnlyParam(u"  Param \"border\" alias:0\n"
                                                     "    #allowedValues \"none\"\n"
                                                     "    Param \"width\" hostType:\"double\"\n"
                                                     "    Doc text:\"A border.\"\n"
                                                     "    Param \"color\"\n"_qs);
    ASSERT_TRUE(withFields.fields.has_value());
    EXPECT_EQ(paramNames(*withFields.fields), QStringList({u"width"_qs, u"color"_qs}));
    EXPECT_EQ((*withFields.fields)[0].hostType, u"double");
    EXPECT_EQ(withFields.allowedValues, std::nullopt);
    EXPECT_EQ(withFields.alias, 0);
    EXPECT_EQ(withFields.summary(), u"A border."_qs);

    // The same parameter without nested ones keeps its allowed values, so it is the fields that
    // displace them above.
    const ParamDescriptor withoutFields =
        readOnlyParam(u"  Param \"border\"\n    #allowedValues \"none\"\n"_qs);
    EXPECT_EQ(withoutFields.fields, std::nullopt);
    EXPECT_EQ(withoutFields.allowedValues, QStringList({u"none"_qs}));
}

TEST_F(DescriptorReaderTest, VariantsWinOverNestedFields)
{
    // One Variant is enough to switch the parameter to its variant form. The alias, the allowed
    // values and the nested parameter are all given here, and none of them reaches the result.
    const ParamDescriptor param = readOnlyParam(u"  Param \"fill\" alias:1\n"
                                                "    #allowedValues \"a\"\n"
                                                "    Param \"ignored\"\n"
                                                "    Variant \"QuorlParams\"\n"
                                                "      Param \"color\"\n"
                                                "    Variant \"filled\"\n"_qs);
    ASSERT_TRUE(param.variants.has_value());
    ASSERT_EQ(param.variants->size(), 2u);
    EXPECT_EQ(param.fields, std::nullopt) << "the nested parameters are not read";
    EXPECT_EQ(param.allowedValues, std::nullopt);
    EXPECT_EQ(param.alias, std::nullopt);
    EXPECT_EQ(param.argument, nullptr);

    // A subject starting with a capital is taken as a type, and one in lower case as a tag, so
    // each variant has just one of the two set.
    const VariantDescriptor& typed = (*param.variants)[0];
    EXPECT_EQ(typed.typeKind, u"QuorlParams"_qs);
    EXPECT_EQ(typed.tag, std::nullopt);
    EXPECT_EQ(paramNames(typed.params), QStringList({u"color"_qs}));
    EXPECT_EQ((*param.variants)[1].tag, u"filled"_qs);
    EXPECT_EQ((*param.variants)[1].typeKind, std::nullopt);
}

TEST_F(DescriptorReaderTest, AnArgumentWithVariantsIsTheParametersPositionalForm)
{
    // The first Argument has no variants and is passed over, so the second one becomes the
    // positional form. Its variants move up to the parameter, displacing the parameter's own
    // Variant "own" and its nested "top".
    const ParamDescriptor param = readOnlyParam(u"  Param \"padding\"\n"
                                                "    Argument hostType:\"ignored\"\n"
                                                "    Param \"top\"\n"
                                                "    Variant \"own\"\n"
                                                "    Argument index:3 hostType:\"EdgeInsets\"\n"
                                                "      Doc text:\"Insets.\"\n"
                                                "      Variant \"all\"\n"
                                                "        Argument hostType:\"double\"\n"
                                                "      Variant \"symmetric\"\n"_qs);
    ASSERT_NE(param.argument, nullptr);
    EXPECT_EQ(param.argument->index, 3);
    EXPECT_EQ(param.argument->name, u"arg3");
    EXPECT_EQ(param.argument->hostType, u"EdgeInsets");
    EXPECT_EQ(param.argument->summary(), u"Insets."_qs);
    ASSERT_TRUE(param.variants.has_value());
    ASSERT_EQ(param.variants->size(), 2u) << "the variants of the argument, not the param's own";
    EXPECT_EQ((*param.variants)[0].tag, u"all"_qs);
    // Positions start again inside a variant: this argument is arg0 although the one around it is
    // arg3.
    EXPECT_EQ(paramNames((*param.variants)[0].params), QStringList({u"arg0"_qs}));
    EXPECT_EQ((*param.variants)[1].tag, u"symmetric"_qs);
    EXPECT_EQ(param.fields, std::nullopt);
}

TEST_F(DescriptorReaderTest, MacroGroupsPassResolverListAndSinceToFields)
{
    // Resolver, list marker and since are passed down by Macros groups, never by the surrounding
    // Param, which sets all three here to prove it.
    const ParamDescriptor param =
        readOnlyParam(u"  Param \"style\" resolver:\"outer\" list:\"X\" since:2\n"
                      "    Param \"plain\"\n"
                      "    Macros resolver:\"states\" list:\"Color\" since:3\n"
                      "      Param \"color\"\n"
                      "      Param \"own\" resolver:\"mine\" list:true since:4\n"
                      "      Macros since:6\n"
                      "        Param \"inner\"\n"_qs);
    ASSERT_TRUE(param.fields.has_value());
    const std::vector<ParamDescriptor>& fields = *param.fields;
    ASSERT_EQ(paramNames(fields), QStringList({u"plain"_qs, u"color"_qs, u"own"_qs, u"inner"_qs}));

    EXPECT_EQ(fields[0].resolver, std::nullopt) << "fields do not inherit from their param";
    EXPECT_FALSE(fields[0].isList);
    EXPECT_EQ(fields[0].since, std::nullopt);

    EXPECT_EQ(fields[1].resolver, u"states"_qs);
    EXPECT_TRUE(fields[1].isList);
    EXPECT_EQ(fields[1].listType, u"Color"_qs);
    EXPECT_EQ(fields[1].since, 3);

    // A list marker of its own replaces the inherited one as a whole. With list:true the field is
    // still a list, but the group's "Color" is not carried over as its element type.
    EXPECT_EQ(fields[2].resolver, u"mine"_qs);
    EXPECT_TRUE(fields[2].isList);
    EXPECT_EQ(fields[2].listType, std::nullopt);
    EXPECT_EQ(fields[2].since, 4);

    // The inner group sets only since, so 6 replaces 3 while the resolver and the list type still
    // come from the outer group.
    EXPECT_EQ(fields[3].resolver, u"states"_qs);
    EXPECT_EQ(fields[3].listType, u"Color"_qs);
    EXPECT_EQ(fields[3].since, 6);
}

// ---- Variant

TEST_F(DescriptorReaderTest, VariantSubjectsAndFields)
{
    struct Case {
        const char16_t* subject;
        std::optional<QString> tag;
        std::optional<QString> typeKind;
    };
    // The first letter decides: upper case gives a type kind, anything else a tag. "Ärger" shows
    // that this holds beyond ASCII letters. An empty subject is a tag with empty text, whereas an
    // absent subject sets neither.
    const Case cases[] = {
        {u"\"QuorlParams\"", std::nullopt, u"QuorlParams"_qs},
        {u"\"filled\"", u"filled"_qs, std::nullopt},
        {u"\"\"", u""_qs, std::nullopt},
        {u"\"Ärger\"", std::nullopt, u"Ärger"_qs},
        {u"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString source = u"Variant " + QString::fromUtf16(c.subject);
        Result<VariantDescriptor> variant = readVariantDescriptor(parseFirst(source));
        ASSERT_TRUE(variant.has_value()) << source.toStdString();
        EXPECT_EQ(variant->tag, c.tag) << source.toStdString();
        EXPECT_EQ(variant->typeKind, c.typeKind) << source.toStdString();
    }

    // The group is flattened and the argument count runs through it, giving arg0, radius, arg1.
    // Unlike the fields of a Param, those of a variant take neither since nor list from the group,
    // and the Doc is ignored without an error.
    Result<VariantDescriptor> variant =
        readVariantDescriptor(parseFirst(u"Variant \"circle\"\n"
                                         "  #allowedValues \"small\" \"big\"\n"
                                         "  Argument hostType:\"double\"\n"
                                         "  Macros since:4 list:true\n"
                                         "    Param \"radius\"\n"
                                         "    Argument\n"
                                         "  Doc text:\"ignored\"\n"_qs));
    ASSERT_TRUE(variant.has_value());
    EXPECT_EQ(variant->allowedValues, QStringList({u"small"_qs, u"big"_qs}));
    EXPECT_EQ(paramNames(variant->params), QStringList({u"arg0"_qs, u"radius"_qs, u"arg1"_qs}));
    EXPECT_EQ(variant->params[1].since, std::nullopt) << "variant fields inherit nothing";
    EXPECT_FALSE(variant->params[1].isList);
}

// ---- Value types

TEST_F(DescriptorReaderTest, ValueTypeMacroReadsItsBodyAsAParam)
{
    // The type's name comes from the macro's name after the prefix. The element in the body is
    // read by the rules for a Param whatever it is called, here "Anything".
    Result<ValueTypeMetadata> color =
        readValueTypeMetadata(parseFirst(u"@QuorlValueParser.Color\n"
                                         "  Anything hostType:\"Color\"\n"
                                         "    Doc text:\"A colour.\"\n"
                                         "    Variant \"rgb\"\n"_qs));
    ASSERT_TRUE(color.has_value());
    EXPECT_EQ(color->name, u"Color");
    EXPECT_EQ(color->descriptor.hostType, u"Color");
    EXPECT_EQ(color->summary(), u"A colour."_qs);
    ASSERT_TRUE(color->descriptor.variants.has_value());
    EXPECT_EQ(color->descriptor.variants->size(), 1u);

    // A definition without a body is no error: it has its name and a default descriptor.
    Result<ValueTypeMetadata> empty =
        readValueTypeMetadata(parseFirst(u"@QuorlValueParser.Empty"_qs));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->name, u"Empty");
    EXPECT_EQ(empty->descriptor, ParamDescriptor()) << "a macro without a body";
}

TEST_F(DescriptorReaderTest, DescriptorsCompareTheirArgumentFormByContent)
{
    ParamDescriptor a;
    a.name = u"padding"_qs;
    ParamDescriptor argument;
    argument.name = u"arg0"_qs;
    // Stores a copy of `argument`, so the later change to its host type does not reach `a`.
    a.argument = std::make_shared<const ParamDescriptor>(argument);
    ParamDescriptor b = a;
    // Copying `a` made both descriptors share one argument object. Giving `b` its own, with equal
    // content, means a comparison of pointers would fail the next check.
    b.argument = std::make_shared<const ParamDescriptor>(argument);
    EXPECT_EQ(a, b);
    argument.hostType = u"double"_qs;
    b.argument = std::make_shared<const ParamDescriptor>(argument);
    EXPECT_NE(a, b);
    // An argument form on one side only must compare as unequal, without the missing one being
    // dereferenced.
    b.argument = nullptr;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace quorl
