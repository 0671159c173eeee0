#include "project/brand_kit.h"
#include "project/brand_kit_compiler.h"
#include "project/brand_kit_components_compiler.h"
#include "project/brand_kit_theme_layers.h"
#include "project/json_document.h"
#include "project/project_generator.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using project_test::compactJson;
using project_test::jsonObject;

BrandKit kitOf(const char16_t* json)
{
    const Result<BrandKit> kit = BrandKit::fromJson(*jsonObject(QString::fromUtf16(json)));
    EXPECT_TRUE(kit.has_value()) << (kit ? "" : kit.error().message.toStdString());
    return kit.value_or(BrandKit());
}

TEST(DefaultBrandKit, FilesMatchTheirGoldenBytes)
{
    const BrandKit kit =
        ProjectGenerator::defaultBrandKit(QStringLiteral("Зерно"), QStringLiteral("kit-zerno"));
    const QString kitText = encodeJsonDocument(kit.toJson()).value();
    project_test::expectGolden(QStringLiteral("default_brandkit.json"), kitText);
    project_test::expectIndependentJsonRoundTrip(kitText, QStringLiteral("brandkit.json"));

    const NamedEntries<Value> theme = BrandKitCompiler::compileTheme(kit);
    ASSERT_EQ(theme.size(), 2u);
    EXPECT_EQ(theme[0].first, QStringLiteral("light"));
    EXPECT_EQ(theme[1].first, QStringLiteral("dark"));
    for (const auto& [mode, document] : theme) {
        const QString text = encodeJsonDocument(document).value();
        project_test::expectGolden(
            QStringLiteral("default_theme_") + mode + QStringLiteral(".json"), text);
        project_test::expectIndependentJsonRoundTrip(text, mode + QStringLiteral(" theme"));
    }

    project_test::expectGolden(QStringLiteral("default_brand.quorl"),
                               BrandKitComponentsCompiler::compile(kit) + u'\n');
}

TEST(DefaultBrandKit, HeadingMacroReadsTheThemeStyle)
{
    const QString macros = BrandKitComponentsCompiler::compile(
        ProjectGenerator::defaultBrandKit(QStringLiteral("K"), QStringLiteral("k")));
    EXPECT_TRUE(macros.contains(QStringLiteral(
        "@Text.h1 $text\n  Text $text\n    #style fontSize:$theme.textStyle.h1.fontSize "
        "fontWeight:w700 height:$theme.textStyle.h1.height "
        "letterSpacing:$theme.textStyle.h1.letterSpacing\n\n")))
        << macros.toStdString();
    const Value light = BrandKitCompiler::compileMode(
        ProjectGenerator::defaultBrandKit(QStringLiteral("K"), QStringLiteral("k")),
        QStringLiteral("light"));
    const Value h1 =
        light.toMap()->value(QStringLiteral("textStyle")).toMap()->value(QStringLiteral("h1"));
    EXPECT_EQ(compactJson(h1),
              QStringLiteral("{\"fontSize\":36,\"fontWeight\":700,\"letterSpacing\":-0.8,"
                             "\"height\":1.2222222222222223}"));
}

TEST(BrandKitCompiler, ModeDocuments)
{
    struct Case {
        const char* name;
        const char16_t* kit;
        const char16_t* mode;
        const char16_t* document;
    };
    const Case cases[] = {
        {"no colours, no typography", u"{\"uid\": \"k\"}", u"dark",
         u"{\"brightness\":\"dark\",\"colors\":{}}"},
        {"a light-only colour shows in dark; an empty dark value shows nothing",
         u"{\"uid\": \"k\", \"colors\": [{\"token\": \"a\", \"light\": \"#FF000001\"}, {\"token\": "
         u"\"b\", \"light\": \"#FF000002\", \"dark\": \"\"}, {\"token\": \"\", \"light\": "
         u"\"#1\"}]}",
         u"dark", u"{\"brightness\":\"dark\",\"colors\":{\"a\":\"#FF000001\"}}"},
        {"any mode other than dark is light; a later token replaces",
         u"{\"uid\": \"k\", \"colors\": [{\"token\": \"a\", \"light\": \"#1\", \"dark\": \"#2\"}, "
         u"{\"token\": \"a\", \"dark\": \"#3\"}]}",
         u"sepia", u"{\"brightness\":\"sepia\",\"colors\":{\"a\":\"#3\"}}"},
        {"styles without line height or with font size 0",
         u"{\"uid\": \"k\", \"typography\": {\"fontFamilyMono\": \"Mono\", \"styles\": {\"a\": "
         u"{\"fontSize\": 14, \"fontFamily\": \"X\", \"color\": \"#FF000000\"}, \"z\": "
         u"{\"fontSize\": 0, \"lineHeight\": 20}, \"r\": {\"fontSize\": 16, \"lineHeight\": 32}}}}",
         u"light",
         u"{\"brightness\":\"light\",\"colors\":{},\"typography\":{\"fontFamilyMono\":\"Mono\"},"
         u"\"textStyle\":{\"a\":{\"fontSize\":14,\"fontFamily\":\"X\",\"color\":\"#FF000000\"},"
         u"\"z\":{\"fontSize\":0},\"r\":{\"fontSize\":16,\"height\":2.0}}}"},
        {"token maps and shadows are copied",
         u"{\"uid\": \"k\", \"spacing\": {\"m\": {\"compact\": 8}}, \"radii\": {\"r\": 4}, "
         u"\"shadows\": {\"card\": {\"color\": \"#3\", \"y\": 2}}, \"breakpoints\": {\"md\": 900}, "
         u"\"responsive\": {\"k\": 1.5}}",
         u"light",
         u"{\"brightness\":\"light\",\"colors\":{},\"spacing\":{\"m\":{\"compact\":8}},\"radii\":"
         u"{\"r\":4},\"shadows\":{\"card\":{\"x\":0,\"y\":2,\"blur\":0,\"spread\":0,\"color\":"
         u"\"#3\"}},\"breakpoints\":{\"md\":900},\"responsive\":{\"k\":1.5}}"},
        {"names with blanks and markup characters become identifiers",
         u"{\"uid\": \"k\", \"typography\": {\"styles\": {\" Body Large \": {\"fontSize\": 18}, "
         u"\"BodyLarge\": {\"fontSize\": 99}, \"!!!\": {\"fontSize\": 1}}}, \"shadows\": "
         u"{\"card/hover\": {\"color\": \"#3\"}}}",
         u"light",
         u"{\"brightness\":\"light\",\"colors\":{},\"textStyle\":{\"BodyLarge\":{\"fontSize\":18}},"
         u"\"shadows\":{\"cardhover\":{\"x\":0,\"y\":0,\"blur\":0,\"spread\":0,\"color\":\"#3\"}}"
         u"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            compactJson(BrandKitCompiler::compileMode(kitOf(c.kit), QString::fromUtf16(c.mode))),
            QString::fromUtf16(c.document))
            << c.name;
}

TEST(BrandKitComponentsCompiler, MacroFiles)
{
    const QString header = QStringLiteral(
        "// Generated from Brand Kit k — do not edit.\n// @Text.* macros are derived "
        "from the kit typography; the rest are authored components.\n\n");
    struct Case {
        const char* name;
        const char16_t* kit;
        QString text;
    };
    const Case cases[] = {
        {"colours and spacing only",
         u"{\"uid\": \"k\", \"colors\": [{\"token\": \"a\"}], "
         u"\"spacing\": {\"s\": 4}}",
         QString()},
        {"styles: no height without a line height, height kept for font size 0",
         u"{\"uid\": \"k\", \"typography\": {\"styles\": {\"a\": {\"fontSize\": 14, "
         u"\"fontFamily\": "
         u"\" \"}, \"!?\": {\"fontSize\": 1}, \"z\": {\"fontSize\": 0, \"lineHeight\": 20, "
         u"\"fontFamily\": \"Mono\", \"color\": \"#1\"}}}}",
         header +
             QStringLiteral("@Text.a $text\n  Text $text\n    #style fontSize:$theme.textStyle.a"
                            ".fontSize\n\n@Text.z $text\n  Text $text\n    #style fontSize:"
                            "$theme.textStyle.z.fontSize height:$theme.textStyle.z.height "
                            "fontFamily:$theme.textStyle.z.fontFamily")},
        {"shadow macro", u"{\"uid\": \"k\", \"shadows\": {\"Card Soft\": {\"color\": \"#3\"}}}",
         header + QStringLiteral(
                      "@Shadow.CardSoft\n  Container child\n    #decoration\n      #boxShadow\n"
                      "        :# color:$theme.shadows.CardSoft.color blurRadius:"
                      "$theme.shadows.CardSoft.blur spreadRadius:$theme.shadows.CardSoft.spread\n"
                      "          #offset x:$theme.shadows.CardSoft.x y:$theme.shadows.CardSoft.y")},
        {"components: trailing blanks removed, blank sources skipped",
         u"{\"uid\": \"k\", \"components\": [{\"name\": \"Empty\", \"source\": \"\\n  \\n\"}, "
         u"{\"name\": \"Card\", \"source\": \"@Card $title\\n  Text $title  \\n\\n\"}, "
         u"{\"name\": \"Pill\", \"source\": \"@Pill\\n  Container\"}]}",
         header + QStringLiteral("@Card $title\n  Text $title\n\n@Pill\n  Container")},
        {"a line break in the uid stays inside the comment",
         u"{\"uid\": \"k\\n@Evil\\r\\nText x\", \"shadows\": {\"s\": {\"color\": \"#3\"}}}",
         QStringLiteral(
             "// Generated from Brand Kit k @Evil  Text x — do not edit.\n// @Text.* macros "
             "are derived from the kit typography; the rest are authored components.\n\n"
             "@Shadow.s\n  Container child\n    #decoration\n      #boxShadow\n"
             "        :# color:$theme.shadows.s.color blurRadius:$theme.shadows.s.blur "
             "spreadRadius:$theme.shadows.s.spread\n          #offset x:$theme.shadows.s.x "
             "y:$theme.shadows.s.y")},
    };
    for (const Case& c : cases) {
        const BrandKit kit = kitOf(c.kit);
        EXPECT_EQ(BrandKitComponentsCompiler::hasContent(kit), !c.text.isEmpty()) << c.name;
        EXPECT_EQ(BrandKitComponentsCompiler::compile(kit).toStdString(), c.text.toStdString())
            << c.name;
    }
}

TEST(BrandKitThemeLayers, BrandKitFileComesFirst)
{
    const auto layersOf = [](const NamedEntries<QString>& files, bool hasBrandKit) {
        QStringList lines;
        for (const auto& [mode, list] : brandKitThemeLayers(files, hasBrandKit))
            lines << mode + QStringLiteral(": ") + list.join(QStringLiteral(", "));
        return lines;
    };
    const NamedEntries<QString> darkOnly{
        {QStringLiteral("dark"), QStringLiteral("data/theme/d.json")}};
    EXPECT_EQ(layersOf({}, true),
              (QStringList{QStringLiteral("light: data/theme/brandkit/light.json"),
                           QStringLiteral("dark: data/theme/brandkit/dark.json")}));
    EXPECT_EQ(layersOf(darkOnly, true),
              (QStringList{QStringLiteral("dark: data/theme/brandkit/dark.json, data/theme/d.json"),
                           QStringLiteral("light: data/theme/brandkit/light.json")}));
    EXPECT_EQ(layersOf(darkOnly, false), (QStringList{QStringLiteral("dark: data/theme/d.json")}));
    EXPECT_EQ(layersOf({{QStringLiteral("contrast"), QStringLiteral("c.json")}}, true),
              (QStringList{QStringLiteral("contrast: data/theme/brandkit/contrast.json, c.json"),
                           QStringLiteral("light: data/theme/brandkit/light.json"),
                           QStringLiteral("dark: data/theme/brandkit/dark.json")}));
}

} // namespace
} // namespace quorl
