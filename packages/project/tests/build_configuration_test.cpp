/*
 * Feeds small JSON texts through BuildConfiguration::fromJson and checks what comes back out: the
 * JSON written by toJson, the text forms, the values derived from settings, and copies. A shared
 * helper does the parsing and turns a failed read into a test failure. The first and third tests
 * loop over tables whose rows carry a name, which is printed on failure to identify the row.
 * Expected JSON is compared as compact text, so key order and number form count as well as the
 * values.
 */
#include "project/build_configuration.h"

#include "project/project_locales.h"
#include "project/project_theme.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using project_test::compactJson;
using project_test::jsonObject;

// The text must hold a JSON object, because the result of jsonObject is dereferenced straight
// away.
BuildConfiguration configurationOf(const QString& json)
{
    const Result<BuildConfiguration> configuration =
        BuildConfiguration::fromJson(*jsonObject(json));
    EXPECT_TRUE(configuration.has_value())
        << (configuration ? "" : configuration.error().message.toStdString());
    // After a failed read the caller gets a default configuration, so a table loop can go on to
    // its other rows.
    return configuration.value_or(BuildConfiguration());
}

// Lets the tables keep their inputs as plain UTF-16 literals and leave the conversion to one
// place.
BuildConfiguration configurationOf(const char16_t* json)
{
    return configurationOf(QString::fromUtf16(json));
}

TEST(BuildConfiguration, RoundTrips)
{
    struct Case {
        const char* name;
        const char16_t* input;
        // Compact JSON with keys in the order toJson writes them, which need not be the order of
        // the input.
        const char16_t* written;
    };
    // Mistyped or empty optional values vanish instead of failing the read. For a theme with light
    // "" and dark 3, neither side survives, so the theme key is not written at all. When light and
    // dark are both "t.json" they collapse to the single text "t.json", while light alone keeps
    // the object form. Settings are the exception: null and 1.0 inside them come back exactly as
    // given, though a settings value that is a list is dropped.
    const Case cases[] = {
        {"kind app is not written", u"{\"name\": \"a\", \"target\": \"web\", \"kind\": \"app\"}",
         u"{\"name\":\"a\",\"target\":\"web\"}"},
        {"empty kind is app", u"{\"name\": \"a\", \"target\": \"web\", \"kind\": \"\"}",
         u"{\"name\":\"a\",\"target\":\"web\"}"},
        {"keys in field order whatever the file order",
         u"{\"settings\": {\"fps\": 30}, \"pages\": {\"index\": \"quorl/i.quorl\"}, "
         u"\"permissions\": "
         u"[\"CAMERA\"], \"plugins\": [\"maps\"], \"locales\": {\"default\": \"en\"}, \"theme\": "
         u"\"t.json\", \"entry\": \"quorl/m.quorl\", \"artifact\": \"aab\", \"kind\": \"motion\", "
         u"\"target\": \"android\", \"name\": \"clip\", \"unknown\": 1}",
         u"{\"name\":\"clip\",\"target\":\"android\",\"kind\":\"motion\",\"artifact\":\"aab\","
         u"\"entry\":\"quorl/m.quorl\",\"theme\":\"t.json\",\"locales\":{\"default\":\"en\"},"
         u"\"plugins\":[\"maps\"],\"permissions\":[\"CAMERA\"],\"pages\":{\"index\":"
         u"\"quorl/i.quorl\"},\"settings\":{\"fps\":30}}"},
        {"theme as one text stays one text",
         u"{\"name\": \"a\", \"target\": \"web\", \"theme\": \"data/theme/t.json\"}",
         u"{\"name\":\"a\",\"target\":\"web\",\"theme\":\"data/theme/t.json\"}"},
        {"theme object with the same path twice becomes one text",
         u"{\"name\": \"a\", \"target\": \"web\", \"theme\": {\"dark\": \"t.json\", \"light\": "
         u"\"t.json\"}}",
         u"{\"name\":\"a\",\"target\":\"web\",\"theme\":\"t.json\"}"},
        {"theme with light only stays an object",
         u"{\"name\": \"a\", \"target\": \"web\", \"theme\": {\"light\": \"l.json\"}}",
         u"{\"name\":\"a\",\"target\":\"web\",\"theme\":{\"light\":\"l.json\"}}"},
        {"theme with an empty light and a numeric dark is absent",
         u"{\"name\": \"a\", \"target\": \"web\", \"theme\": {\"light\": \"\", \"dark\": 3}}",
         u"{\"name\":\"a\",\"target\":\"web\"}"},
        {"locales text becomes the object form",
         u"{\"name\": \"a\", \"target\": \"web\", \"locales\": \"ru\"}",
         u"{\"name\":\"a\",\"target\":\"web\",\"locales\":{\"default\":\"ru\"}}"},
        {"locales nested elsewhere, empty or numeric are absent",
         u"{\"name\": \"a\", \"target\": \"web\", \"locales\": {\"fallback\": \"ru\"}}",
         u"{\"name\":\"a\",\"target\":\"web\"}"},
        {"plugins keep non-empty texts in order",
         u"{\"name\": \"a\", \"target\": \"web\", \"plugins\": [\"b\", \"\", 4, \"a\"]}",
         u"{\"name\":\"a\",\"target\":\"web\",\"plugins\":[\"b\",\"a\"]}"},
        {"plugins as one text are empty",
         u"{\"name\": \"a\", \"target\": \"web\", \"plugins\": \"maps\", \"permissions\": {}}",
         u"{\"name\":\"a\",\"target\":\"web\"}"},
        {"pages keep entries with non-empty key and path",
         u"{\"name\": \"a\", \"target\": \"web\", \"pages\": {\"\": \"x.quorl\", \"about\": \"\", "
         u"\"faq\": 3, \"index\": \"quorl/i.quorl\"}}",
         u"{\"name\":\"a\",\"target\":\"web\",\"pages\":{\"index\":\"quorl/i.quorl\"}}"},
        {"settings as a list disappear",
         u"{\"name\": \"a\", \"target\": \"web\", \"settings\": [1, 2]}",
         u"{\"name\":\"a\",\"target\":\"web\"}"},
        {"settings keep every value as it is",
         u"{\"name\": \"a\", \"target\": \"web\", \"settings\": {\"z\": null, \"a\": [1.0, "
         u"\"x\"]}}",
         u"{\"name\":\"a\",\"target\":\"web\",\"settings\":{\"z\":null,\"a\":[1.0,\"x\"]}}"},
    };
    // Comparing text catches differences that a comparison of values could miss, such as swapped
    // keys or 1.0 turning into 1.
    for (const Case& c : cases)
        EXPECT_EQ(compactJson(configurationOf(c.input).toJson()), QString::fromUtf16(c.written))
            << c.name;
}

TEST(BuildConfiguration, TextForms)
{
    const BuildConfiguration configuration =
        configurationOf(u"{\"name\": \"shop_web\", \"target\": \"web\", \"kind\": \"website\"}");
    // The kind appears in square brackets after the target, and the arrow is part of the expected
    // text.
    EXPECT_EQ(configuration.toString(),
              QStringLiteral("BuildConfiguration(shop_web → web [website])"));
    // A theme side that is not set is printed as the word null.
    EXPECT_EQ((ProjectTheme{QStringLiteral("l.json"), std::nullopt}).toString(),
              QStringLiteral("ProjectTheme(light: l.json, dark: null)"));
    EXPECT_EQ((ProjectLocales{QStringLiteral("ru")}).toString(),
              QStringLiteral("ProjectLocales(default: ru)"));
}

TEST(BuildConfiguration, DerivedValuesReadTheSettings)
{
    // The four optionals hold what each accessor must return. An empty one means the accessor has
    // to report no value, not a default such as zero or an empty text.
    struct Case {
        const char* name;
        const char16_t* settings;
        std::optional<QString> displayName;
        std::optional<QString> siteOrigin;
        std::optional<FrameSize> frameSize;
        std::optional<double> fps;
    };
    // Each accessor skips unusable input. An origin ending in two slashes loses just one. A
    // frameSize of [0, 1920] is rejected as a whole, so size supplies 720 by 1280; the sides of
    // the two settings are not mixed. With frameSize [1080] there are too few items, and size
    // ["720", 1280] has a text side, so no frame size remains. An fps of 0 counts as absent.
    const Case cases[] = {
        {"nothing", u"{}", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"display name first", u"{\"displayName\": \"Shop\", \"appName\": \"App\"}",
         QStringLiteral("Shop"), std::nullopt, std::nullopt, std::nullopt},
        {"app name as fallback", u"{\"displayName\": \"\", \"appName\": \"App\"}",
         QStringLiteral("App"), std::nullopt, std::nullopt, std::nullopt},
        {"origin loses one trailing slash", u"{\"origin\": \"https://shop.example//\"}",
         std::nullopt, QStringLiteral("https://shop.example/"), std::nullopt, std::nullopt},
        {"origin without a scheme", u"{\"origin\": \"shop.example\"}", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"origin without a host", u"{\"origin\": \"mailto:me@shop.example\"}", std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"frame size takes the first two items",
         u"{\"frameSize\": [1080, 1920.5, 7], \"fps\": 29.97}", std::nullopt, std::nullopt,
         FrameSize{1080, 1920.5}, 29.97},
        {"a zero side falls back to size", u"{\"frameSize\": [0, 1920], \"size\": [720, 1280]}",
         std::nullopt, std::nullopt, FrameSize{720, 1280}, std::nullopt},
        {"one item, a text side, and zero fps",
         u"{\"frameSize\": [1080], \"size\": [\"720\", 1280], \"fps\": 0}", std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"integer fps", u"{\"fps\": 30}", std::nullopt, std::nullopt, std::nullopt, 30.0},
    };
    for (const Case& c : cases) {
        // Wraps the row's settings in the smallest configuration used here, with just a name and a
        // target, so the settings alone decide the four results.
        const BuildConfiguration configuration = configurationOf(
            QStringLiteral("{\"name\": \"a\", \"target\": \"web\", \"settings\": ") +
            QString::fromUtf16(c.settings) + u'}');
        // Comparing optionals checks both whether a value is present and what it is.
        EXPECT_EQ(configuration.displayName(), c.displayName) << c.name;
        EXPECT_EQ(configuration.siteOrigin(), c.siteOrigin) << c.name;
        EXPECT_EQ(configuration.frameSize(), c.frameSize) << c.name;
        EXPECT_EQ(configuration.fps(), c.fps) << c.name;
    }
}

TEST(BuildConfiguration, CopyWithReplacesOnlyWhatIsGiven)
{
    // Sets several optional fields, so a copy that lost one of them would show up in the JSON
    // below.
    const BuildConfiguration original = configurationOf(
        u"{\"name\": \"a\", \"target\": \"android\", \"artifact\": \"aab\", \"locales\": \"ru\", "
        u"\"settings\": {\"fps\": 24}}");
    // Fields left out of the braces stay unset in the argument, and copyWith takes those from the
    // original. Only the name differs in the result.
    const BuildConfiguration renamed = original.copyWith({.name = QStringLiteral("b")});
    EXPECT_EQ(compactJson(renamed.toJson()),
              QStringLiteral("{\"name\":\"b\",\"target\":\"android\",\"artifact\":\"aab\","
                             "\"locales\":{\"default\":\"ru\"},\"settings\":{\"fps\":24}}"));
    // The integer 60 goes in and fps() returns 60.0, so the accessor converts whole numbers to
    // double.
    ValueMap settings;
    settings.insert(QStringLiteral("fps"), 60);
    const BuildConfiguration changed =
        original.copyWith({.locales = ProjectLocales{QStringLiteral("en")}, .settings = settings});
    EXPECT_EQ(changed.locales, ProjectLocales{QStringLiteral("en")});
    EXPECT_EQ(changed.fps(), 60.0);
    // Reading 24 here shows that the copy with 60 did not write through to the configuration it
    // was made from.
    EXPECT_EQ(original.fps(), 24.0) << "the original is untouched";
}

} // namespace
} // namespace quorl
