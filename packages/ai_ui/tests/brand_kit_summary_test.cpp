/*
 * Turns small JSON brand kits into the summary that a kit list shows and compares the result field
 * by field. Each text goes through the real JSON decoder and BrandKit::fromJson before
 * brandKitToViewModel sees it, so a change in the parser can fail these tests too. The colour,
 * font and spacing tests are about which values are picked, in which order, and what happens to
 * blank or unreadable ones. The last test stands apart and checks the labels and names of the kit
 * sources.
 */
#include "ai_ui/brandkit/brand_kit_summary.h"

#include "base/json.h"
#include "base/value_map.h"
#include "project/brand_kit.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// A text that is not a JSON object, or not a kit, is reported as a failure of the test and then
// replaced by an empty map or an empty kit. The test goes on without reading a value from a failed
// result.
BrandKit kitOf(const QString& json)
{
    Result<Value> value = decodeJson(json);
    EXPECT_TRUE(value && value->isMap()) << json.toStdString();
    Result<BrandKit> kit =
        BrandKit::fromJson(value && value->isMap() ? *value->toMap() : ValueMap());
    EXPECT_TRUE(kit) << json.toStdString();
    return kit ? *kit : BrandKit{};
}

// The uid is passed beside the kit and is "bk_1" here whatever the JSON says, so the JSON texts
// use the same one.
BrandKitSummary summaryOf(const QString& json)
{
    return brandKitToViewModel(kitOf(json), u"bk_1"_qs);
}

TEST(BrandKitSummaryTest, IsALibraryKitUnderItsUid)
{
    const BrandKitSummary summary = summaryOf(uR"({"uid": "bk_1", "name": "Acme",
        "logos": [{"name": "Mark", "path": "logos/mark.svg"}, {"name": "Word", "path": "w.svg"}]})"_qs);
    EXPECT_EQ(summary.id, u"bk_1"_qs);
    EXPECT_EQ(summary.name, u"Acme"_qs);
    // A logo is listed by its name, not its path, in the order of the kit.
    EXPECT_EQ(summary.logos, (QStringList{u"Mark"_qs, u"Word"_qs}));
    // A library kit counts as a manual one. The checks that follow hold the fields for which the
    // kit gives nothing, and these must come out empty and not made up.
    EXPECT_EQ(summary.source, BrandKitSource::manual);
    EXPECT_TRUE(summary.description.isEmpty());
    EXPECT_TRUE(summary.updatedAgo.isEmpty());
    EXPECT_FALSE(summary.isActive);
    EXPECT_EQ(summary.usageCount, 0);
    EXPECT_TRUE(summary.fonts.empty());
    EXPECT_EQ(summary.spacingToken, std::nullopt);

    // An empty name and a missing one both fall back to the uid, so a row in the list is never
    // without a title.
    EXPECT_EQ(summaryOf(uR"({"uid": "bk_1", "name": ""})"_qs).name, u"bk_1"_qs);
    EXPECT_EQ(summaryOf(uR"({"uid": "bk_1"})"_qs).name, u"bk_1"_qs);
}

// The light value decides when there is one. "badLight" is dropped although its dark value is
// readable, while "darkOnly" has no light value and so uses the dark one.
TEST(BrandKitSummaryTest, ColorsAreThoseWhoseLightElseDarkValueReadsAsAColour)
{
    const BrandKitSummary summary = summaryOf(uR"({"uid": "bk_1", "colors": [
        {"token": "primary", "light": "#FF112233", "dark": "#FF000000"},
        {"token": "darkOnly", "dark": "#445566"},
        {"token": "named", "light": "red"},
        {"token": "none"},
        {"token": "badLight", "light": "nope", "dark": "#FF000000"},
        {"token": "bare", "light": "80FFFFFF"}]})"_qs);
    // Six digits get full opacity, "#445566" giving 0xFF445566; eight digits start with the alpha,
    // and the "#" may be left out, "80FFFFFF" giving 0x80FFFFFF. The word "red" is not read as a
    // colour.
    const std::vector<std::pair<QString, tk::Color>> colors = {
        {u"primary"_qs, tk::Color(0xFF112233u)},
        {u"darkOnly"_qs, tk::Color(0xFF445566u)},
        {u"bare"_qs, tk::Color(0x80FFFFFFu)},
    };
    EXPECT_EQ(summary.colors, colors);
}

TEST(BrandKitSummaryTest, FontsFollowTheTextStyles)
{
    // Each style gives one font entry in the order of the JSON, and equal entries are not merged.
    // In the row of heading names, "h4" is the one that counts as body, and "Title" shows that
    // case is ignored. The weight list stays empty when the style names no weight.
    const struct {
        const char* name;
        QString typography;
        std::vector<BrandFont> fonts;
    } cases[] = {
        {"no typography", QString(), {}},
        {"no styles: the default family as body",
         uR"({"fontFamily": "Inter"})"_qs,
         {{u"Inter"_qs, {}, u"body"_qs}}},
        {"no styles and no default family", uR"({"fontFamilyMono": "Mono"})"_qs, {}},
        {"a style's own family and its weight",
         uR"({"fontFamily": "Inter", "styles": {"h1": {"fontSize": 40, "fontWeight": 700,
             "fontFamily": "Playfair"}}})"_qs,
         {{u"Playfair"_qs, {700}, u"heading"_qs}}},
        {"the heading names",
         uR"({"fontFamily": "Inter", "styles": {"display": {"fontSize": 1},
             "heading": {"fontSize": 1}, "title": {"fontSize": 1}, "h2": {"fontSize": 1},
             "h3": {"fontSize": 1}, "h4": {"fontSize": 1}, "Title": {"fontSize": 1}}})"_qs,
         {{u"Inter"_qs, {}, u"heading"_qs},
          {u"Inter"_qs, {}, u"heading"_qs},
          {u"Inter"_qs, {}, u"heading"_qs},
          {u"Inter"_qs, {}, u"heading"_qs},
          {u"Inter"_qs, {}, u"heading"_qs},
          {u"Inter"_qs, {}, u"body"_qs},
          {u"Inter"_qs, {}, u"heading"_qs}}},
        {"mono styles take the mono family, others the default",
         uR"({"fontFamily": "Inter", "fontFamilyMono": "JetBrains Mono",
             "styles": {"code": {"fontSize": 13}, "mono": {"fontSize": 13, "fontFamily": "Fira"},
                        "body": {"fontSize": 16, "fontWeight": 400}}})"_qs,
         {{u"JetBrains Mono"_qs, {}, u"mono"_qs},
          {u"Fira"_qs, {}, u"mono"_qs},
          {u"Inter"_qs, {400}, u"body"_qs}}},
        {"a mono style without a mono family takes the default",
         uR"({"fontFamily": "Inter", "fontFamilyMono": " ", "styles": {"code": {"fontSize": 13}}})"_qs,
         {{u"Inter"_qs, {}, u"mono"_qs}}},
        {"a blank own family is no family",
         uR"({"fontFamily": "Inter", "styles": {"caption": {"fontSize": 12, "fontFamily": " "}}})"_qs,
         {{u"Inter"_qs, {}, u"body"_qs}}},
        {"no family anywhere",
         uR"({"styles": {"body": {"fontSize": 16}}})"_qs,
         {{QString(), {}, u"body"_qs}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A null text leaves the "typography" key out altogether, which is a different input from
        // an empty object.
        const QString json =
            testCase.typography.isNull()
                ? uR"({"uid": "bk_1"})"_qs
                : uR"({"uid": "bk_1", "typography": )"_qs + testCase.typography + u"}"_qs;
        EXPECT_EQ(summaryOf(json).fonts, testCase.fonts);
    }
}

TEST(BrandKitSummaryTest, SpacingLabelIsTheSmallestPositiveValue)
{
    // The label takes the minimum over plain values and the values per size class: 12 with 24, 16
    // and 6 gives "6px base". The key "wide" is not a size class, so its 1 is passed over and 10
    // wins against 12. Zero and negative values are skipped before the minimum is taken, and with
    // nothing left there is no label at all.
    const struct {
        const char* name;
        QString spacing;
        std::optional<QString> label;
    } cases[] = {
        {"plain numbers", uR"({"sm": 8, "xs": 4, "lg": 24})"_qs, u"4px base"_qs},
        {"a whole double has no fraction", uR"({"sm": 4.0})"_qs, u"4px base"_qs},
        {"a fraction stays", uR"({"sm": 8, "xs": 2.5})"_qs, u"2.5px base"_qs},
        {"per-class values count",
         uR"({"gap": 12, "card": {"expanded": 24, "medium": 16, "compact": 6}})"_qs,
         u"6px base"_qs},
        {"only the three size classes count",
         uR"({"gap": 12, "card": {"wide": 1, "medium": 10}})"_qs, u"10px base"_qs},
        {"zero and negative values do not count", uR"({"none": 0, "back": -4, "sm": 8})"_qs,
         u"8px base"_qs},
        {"no positive value", uR"({"none": 0, "card": {"compact": -2}})"_qs, std::nullopt},
        {"no spacing", u"{}"_qs, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const BrandKitSummary summary =
            summaryOf(uR"({"uid": "bk_1", "spacing": )"_qs + testCase.spacing + u"}"_qs);
        EXPECT_EQ(summary.spacingToken, testCase.label);
    }
}

TEST(BrandKitSummaryTest, SourcesHaveTheirLabelsAndNames)
{
    // Only the manual source has a translated label. The name is one fixed text per source,
    // whatever the language.
    const struct {
        BrandKitSource source;
        QString english;
        QString russian;
        QString name;
    } cases[] = {
        {BrandKitSource::figma, u"Figma"_qs, u"Figma"_qs, u"figma"_qs},
        {BrandKitSource::json, u"JSON"_qs, u"JSON"_qs, u"json"_qs},
        {BrandKitSource::manual, u"Manual"_qs, u"Вручную"_qs, u"manual"_qs},
        {BrandKitSource::instagram, u"Instagram"_qs, u"Instagram"_qs, u"instagram"_qs},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name.toStdString());
        EXPECT_EQ(brandKitSourceLabel(testCase.source, false), testCase.english);
        EXPECT_EQ(brandKitSourceLabel(testCase.source, true), testCase.russian);
        EXPECT_EQ(brandKitSourceName(testCase.source), testCase.name);
    }
}

} // namespace
} // namespace quorl
