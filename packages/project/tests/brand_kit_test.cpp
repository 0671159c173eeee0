/*
 * Pins how a brand kit is read from JSON, written back, edited by copy and compared. Two tables
 * divide bad input into what reading quietly drops and what makes it fail, and the later tests
 * cover a full round trip, the effect of an edit and record equality. Most checks compare compact
 * JSON text, so they fix key order and number form as well as values.
 */
#include "project/brand_kit.h"

#include "project/json_document.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using project_test::compactJson;
using project_test::jsonObject;

// The parsed object is dereferenced unchecked, so each literal must itself be a valid JSON object;
// the tests vary only what is inside it.
Result<BrandKit> readKit(const char16_t* json)
{
    return BrandKit::fromJson(*jsonObject(QString::fromUtf16(json)));
}

// Reads and writes once. A kit that fails to read is reported here and gives an empty string, so a
// table comparison then fails as well and names its case.
QString rewritten(const char16_t* json)
{
    const Result<BrandKit> kit = readKit(json);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(kit.has_value()) << (kit ? "" : kit.error().message.toStdString());
    return kit ? compactJson(kit->toJson()) : QString();
}

TEST(BrandKit, ReadingDropsMalformedEntriesAndWritingLeavesEmptyValuesOut)
{
    struct Case {
        const char* name;
        const char16_t* input;
        // Compared as exact text, so the order of keys counts: `schemaVersion` comes before `uid`
        // even when the input has them the other way round.
        const char16_t* written;
    };
    // Dropping works from the inside out. In the spacing case "m" loses its text entry but keeps
    // two numbers, while "texts" has no number left and disappears whole; likewise a voice with an
    // empty tone and no usable text vanishes. Absence is not treated alike everywhere: a shadow's
    // missing or non-numeric offset becomes 0 and a logo's missing path is written as "", but a
    // colour without a role simply has no such key. A font weight of 700.9 is cut to 700, and a
    // font path is tested for blanks yet kept with its surrounding spaces.
    const Case cases[] = {
        {"only a uid", u"{\"uid\": \"k1\"}", u"{\"uid\":\"k1\"}"},
        {"schema version 2 survives", u"{\"uid\": \"k\", \"schemaVersion\": 2}",
         u"{\"schemaVersion\":2,\"uid\":\"k\"}"},
        {"schema version 1 and a text version are not written",
         u"{\"uid\": \"k\", \"schemaVersion\": \"3\", \"name\": 5}", u"{\"uid\":\"k\"}"},
        {"colours: non-objects skipped, absent fields left out",
         u"{\"uid\": \"k\", \"colors\": [1, {\"token\": \"a\", \"dark\": \"#FF000000\"}, "
         u"{\"token\": 7, \"role\": null}]}",
         u"{\"uid\":\"k\",\"colors\":[{\"token\":\"a\",\"dark\":\"#FF000000\"},{\"token\":\"\"}]}"},
        {"shadow without colour dropped, missing numbers are 0",
         u"{\"uid\": \"k\", \"shadows\": {\"none\": {\"x\": 1}, \"soft\": {\"color\": "
         u"\"#33000000\", "
         u"\"blur\": 8.5, \"y\": \"2\"}, \"flat\": 3}}",
         u"{\"uid\":\"k\",\"shadows\":{\"soft\":{\"x\":0,\"y\":0,\"blur\":8.5,\"spread\":0,"
         u"\"color\":\"#33000000\"}}}"},
        {"size tokens: numbers, per-class maps, nothing else",
         u"{\"uid\": \"k\", \"spacing\": {\"s\": 4, \"m\": {\"compact\": 8, \"expanded\": 12.5, "
         u"\"x\": \"y\"}, \"empty\": {}, \"texts\": {\"a\": \"b\"}, \"bad\": \"8\"}, \"radii\": 3}",
         u"{\"uid\":\"k\",\"spacing\":{\"s\":4,\"m\":{\"compact\":8,\"expanded\":12.5}}}"},
        {"number maps keep numbers only",
         u"{\"uid\": \"k\", \"breakpoints\": {\"sm\": 600, \"md\": \"900\"}, \"responsive\": "
         u"{\"scale\": 1.25}}",
         u"{\"uid\":\"k\",\"breakpoints\":{\"sm\":600},\"responsive\":{\"scale\":1.25}}"},
        {"icon font styled only for the literal true",
         u"{\"uid\": \"k\", \"icons\": [{\"slug\": \"a\", \"family\": \"A\", \"path\": \"a.ttf\", "
         u"\"styled\": \"true\"}, {\"slug\": \"b\", \"family\": \"B\", \"path\": \"b.ttf\", "
         u"\"styled\": true}, {\"slug\": \"c\", \"family\": \"\", \"path\": \"c.ttf\"}]}",
         u"{\"uid\":\"k\",\"icons\":[{\"slug\":\"a\",\"family\":\"A\",\"path\":\"a.ttf\"},"
         u"{\"slug\":\"b\",\"family\":\"B\",\"path\":\"b.ttf\",\"styled\":true}]}"},
        {"empty voice is not written",
         u"{\"uid\": \"k\", \"voice\": {\"tone\": \"\", \"good\": [\"\", 3]}}", u"{\"uid\":\"k\"}"},
        {"voice keeps non-empty texts",
         u"{\"uid\": \"k\", \"voice\": {\"bad\": [\"slang\"], \"tone\": \"warm\", \"keywords\": "
         u"\"x\"}, "
         u"\"voiceTone\": [\"calm\", \"\", 1]}",
         u"{\"uid\":\"k\",\"voiceTone\":[\"calm\"],\"voice\":{\"tone\":\"warm\",\"bad\":[\"slang\"]"
         u"}}"},
        {"components need a name and a text source",
         u"{\"uid\": \"k\", \"components\": [{\"name\": \"Card\", \"source\": \"\"}, {\"name\": "
         u"\"\", "
         u"\"source\": \"x\"}, {\"name\": \"B\"}, \"C\"]}",
         u"{\"uid\":\"k\",\"components\":[{\"name\":\"Card\",\"source\":\"\"}]}"},
        {"logos with missing texts and a tint",
         u"{\"uid\": \"k\", \"logos\": [{\"name\": \"main\", \"tint\": \"#FFFFFFFF\"}, 5]}",
         u"{\"uid\":\"k\",\"logos\":[{\"name\":\"main\",\"path\":\"\",\"tint\":\"#FFFFFFFF\"}]}"},
        {"typography: styles need a numeric font size, assets a non-blank path",
         u"{\"uid\": \"k\", \"typography\": {\"fontFamily\": \"Inter\", \"scale\": {\"x\": 1.2, "
         u"\"y\": null}, \"styles\": {\"h1\": {\"fontSize\": 36, \"fontWeight\": 700.9, "
         u"\"lineHeight\": \"44\", \"letterSpacing\": -0.8}, \"bad\": {\"fontSize\": \"12\"}, "
         u"\"list\": []}, \"fontAssets\": {\"Inter\": \" fonts/inter.ttf \", \"Blank\": \"  \", "
         u"\"N\": 1}}}",
         u"{\"uid\":\"k\",\"typography\":{\"fontFamily\":\"Inter\",\"scale\":{\"x\":1.2},"
         u"\"styles\":"
         u"{\"h1\":{\"fontSize\":36,\"fontWeight\":700,\"letterSpacing\":-0.8}},\"fontAssets\":"
         u"{\"Inter\":\" fonts/inter.ttf \"}}}"},
        {"empty typography is not written", u"{\"uid\": \"k\", \"typography\": {\"styles\": 3}}",
         u"{\"uid\":\"k\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewritten(c.input), QString::fromUtf16(c.written)) << c.name;
}

// The counterpart of the table above: here the wrong type stops the reading. A bad element in a
// list is skipped, as in `voiceTone` with a 1 among its texts, but `voiceTone` given as a text
// fails. Single fields differ as well: a colour's `token` of 7 reads as empty, while its `role` of
// 1 is an error.
TEST(BrandKit, UnreadableKits)
{
    struct Case {
        const char* name;
        const char16_t* input;
        const char* kind;
        // The message names only the innermost key, so a bad style colour is reported as "color"
        // without the style or `typography` around it.
        const char16_t* message;
    };
    const Case cases[] = {
        {"missing uid", u"{\"name\": \"Kit\"}", "project.format",
         u"brandkit.json: missing a non-empty \"uid\"."},
        {"empty uid", u"{\"uid\": \"\"}", "project.format",
         u"brandkit.json: missing a non-empty \"uid\"."},
        {"colors as an object", u"{\"uid\": \"k\", \"colors\": {}}", "project.type",
         u"brandkit.json: \"colors\" must be a list, got Map."},
        {"logos as text", u"{\"uid\": \"k\", \"logos\": \"a\"}", "project.type",
         u"brandkit.json: \"logos\" must be a list, got String."},
        {"voice tone as text", u"{\"uid\": \"k\", \"voiceTone\": \"warm\"}", "project.type",
         u"brandkit.json: \"voiceTone\" must be a list, got String."},
        {"components as an object", u"{\"uid\": \"k\", \"components\": {}}", "project.type",
         u"brandkit.json: \"components\" must be a list, got Map."},
        {"icons as a number", u"{\"uid\": \"k\", \"icons\": 1}", "project.type",
         u"brandkit.json: \"icons\" must be a list, got int."},
        {"colour role as a number",
         u"{\"uid\": \"k\", \"colors\": [{\"token\": \"a\", \"role\": 1}]}", "project.type",
         u"brandkit.json: \"role\" must be a string, got int."},
        {"font family as a list", u"{\"uid\": \"k\", \"typography\": {\"fontFamily\": []}}",
         "project.type", u"brandkit.json: \"fontFamily\" must be a string, got List."},
        {"style colour as a number",
         u"{\"uid\": \"k\", \"typography\": {\"styles\": {\"a\": {\"fontSize\": 1, \"color\": "
         u"2}}}}",
         "project.type", u"brandkit.json: \"color\" must be a string, got int."},
        {"logo tint as a bool", u"{\"uid\": \"k\", \"logos\": [{\"tint\": true}]}", "project.type",
         u"brandkit.json: \"tint\" must be a string, got bool."},
    };
    for (const Case& c : cases) {
        const Result<BrandKit> kit = readKit(c.input);
        // Fatal, because the error is read next and exists only when reading failed. A case that
        // reads successfully therefore ends the whole test, and later cases do not run.
        ASSERT_FALSE(kit.has_value()) << c.name;
        EXPECT_EQ(kit.error().kind, QString::fromLatin1(c.kind)) << c.name;
        EXPECT_EQ(kit.error().message, QString::fromUtf16(c.message)) << c.name;
    }
    // Null counts as absent for a list field, not as a wrong type.
    EXPECT_TRUE(readKit(u"{\"uid\": \"k\", \"colors\": null, \"icons\": null}").has_value());
}

// Reading may drop things, so the round trip starts from a kit in which nothing is malformed or
// left out; from there a write must lose nothing, and a second read and write must give the same
// text.
TEST(BrandKit, ReadWriteReadKeepsEverythingThatSurvivesReading)
{
    // The keys stand in the order in which the writer emits them, since the comparison is on text;
    // a new field has to be added at its written place. Values that the writer omits are avoided,
    // hence version 3 rather than 1 and `styled` true. The zeros for `letterSpacing` and `x` are
    // deliberate: a zero that is present must be written.
    const char16_t* full =
        u"{\"schemaVersion\": 3, \"uid\": \"k\", \"name\": \"Kit\", \"colors\": [{\"token\": "
        u"\"p\", "
        u"\"role\": \"primary\", \"light\": \"#FF000000\", \"dark\": \"#FFFFFFFF\"}], "
        u"\"typography\": "
        u"{\"fontFamily\": \"Inter\", \"fontFamilyMono\": \"Mono\", \"scale\": {\"s\": 2}, "
        u"\"styles\": {\"Body Large\": {\"fontSize\": 18.5, \"fontWeight\": 400, \"lineHeight\": "
        u"28, \"letterSpacing\": 0, \"fontFamily\": \"Serif\", \"color\": \"#FF111111\"}}, "
        u"\"fontAssets\": {\"Serif\": \"fonts/serif.ttf\"}}, \"spacing\": {\"m\": {\"compact\": "
        u"8}}, "
        u"\"radii\": {\"card\": 12}, \"shadows\": {\"card\": {\"x\": 0, \"y\": 2.5, \"blur\": 8, "
        u"\"spread\": -1, \"color\": \"#33000000\"}}, \"breakpoints\": {\"md\": 900}, "
        u"\"responsive\": {\"k\": 0.5}, \"logos\": [{\"name\": \"m\", \"path\": \"logo.svg\"}], "
        u"\"voiceTone\": [\"calm\"], \"voice\": {\"tone\": \"warm\", \"forbidden\": [\"x\"], "
        u"\"keywords\": [\"y\"], \"good\": [\"g\"], \"bad\": [\"b\"]}, \"components\": "
        u"[{\"name\": \"Card\", \"source\": \"@Card\\n  Container\"}], \"icons\": [{\"slug\": "
        u"\"i\", "
        u"\"family\": \"I\", \"path\": \"i.ttf\", \"styled\": true}]}";
    const QString once = rewritten(full);
    // Both sides pass through the same parser and compact writer, so the spacing of the literal
    // above does not matter.
    EXPECT_EQ(compactJson(Value(jsonObject(once))),
              compactJson(Value(jsonObject(QString::fromUtf16(full)))))
        << "every field of a well-formed kit is written back as read";
    const Result<BrandKit> again = BrandKit::fromJson(*jsonObject(once));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(compactJson(again->toJson()), once);
    // Fatal, because the optional is dereferenced in the next lines.
    ASSERT_TRUE(again->typography.has_value());
    EXPECT_EQ(again->typography->styles.front().second.fontSize, Value(18.5));
    // The type is asked directly, since a check of the value alone could also pass for 0.0.
    EXPECT_TRUE(again->typography->styles.front().second.letterSpacing.isInt())
        << "an integer stays an integer";
}

// An edit does not treat all fields alike. Some are replaced even when the edit leaves them
// unnamed, others carry over, and the two edits below show both sides.
TEST(BrandKit, CopyWithReplacesTheEditedFields)
{
    Result<BrandKit> kit = readKit(u"{\"uid\": \"k\", \"schemaVersion\": 2, \"name\": \"Old\", "
                                   u"\"voiceTone\": [\"calm\"], \"voice\": {\"tone\": \"warm\"}}");
    ASSERT_TRUE(kit.has_value());
    // Only the name is given, yet `voiceTone` is gone from the result: it was not named, so it
    // became empty. The uid, the schema version and the voice carry over.
    const BrandKit renamed = kit->copyWith({.name = QStringLiteral("New")});
    EXPECT_EQ(compactJson(renamed.toJson()),
              QStringLiteral("{\"schemaVersion\":2,\"uid\":\"k\",\"name\":\"New\",\"voice\":"
                             "{\"tone\":\"warm\"}}"));
    BrandVoice dry;
    dry.tone = QStringLiteral("dry");
    // The reverse edit: the voice is replaced and the unnamed name becomes empty. To change one
    // field and keep the name, a caller must pass the current name along.
    const BrandKit revoiced = kit->copyWith({.voice = dry});
    EXPECT_EQ(revoiced.voice->tone, QStringLiteral("dry"));
    EXPECT_EQ(revoiced.name, QString()) << "the edit names every field it keeps";
}

TEST(BrandKit, RecordEquality)
{
    const BrandShadowSpec a{0, 2, 8, 0, QStringLiteral("#33000000")};
    // Differs from `a` only in 2.0 against 2. Since the two are equal, their hashes must be equal
    // too, or a hash lookup with one would miss the other.
    const BrandShadowSpec b{0, 2.0, 8, 0, QStringLiteral("#33000000")};
    EXPECT_EQ(a, b) << "numbers compare by value";
    EXPECT_EQ(qHash(a), qHash(b));
    // Only the fourth number differs, 1 against 0, which shows that equality looks past the
    // offsets and the colour.
    EXPECT_NE(a, (BrandShadowSpec{0, 2, 8, 1, QStringLiteral("#33000000")}));
    EXPECT_EQ((BrandComponent{QStringLiteral("A"), QStringLiteral("x")}),
              (BrandComponent{QStringLiteral("A"), QStringLiteral("x")}));
    // Default-built records count as empty; the first table shows that a voice or typography with
    // nothing in it is left out of the written kit.
    EXPECT_TRUE(BrandVoice().isEmpty());
    EXPECT_TRUE(BrandKitTypography().isEmpty());
}

} // namespace
} // namespace quorl
