/*
 * Covers the way from a project template to a list of files to write. Template files are held in
 * memory as named text and byte entries; instantiating them checks the description and manifest,
 * renames configurations, applies a frame size and yields a ScaffoldPlan, which the web locale
 * step can then extend. No test here writes a project to disk, so paths and contents are compared
 * on the plan itself. Small helpers build the input and shorten the comparisons. Refusals are
 * compared by their full message as well as their kind, so a change of wording has to be made here
 * too.
 */
#include "project/manifest_file.h"
#include "project/project_generator.h"
#include "project/project_manifest.h"
#include "project/project_template.h"
#include "project/template_instantiator.h"
#include "project/web_locale.h"

#include "base/json.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using project_test::compactJson;
using project_test::jsonObject;

// The smallest useful template.json. Its id "reels" reappears in the refusal messages below.
const QString kDescription = QStringLiteral("{\"id\": \"reels\", \"name\": \"Reels\"}");

// A manifest with a motion and a website configuration for the same target, plus an unknown key,
// so one input shows what is changed and what is left alone.
QString motionManifest()
{
    return QStringLiteral(
        "{\"title\": \"Clip\", \"configurations\": [{\"name\": \"t\", \"target\": \"web\", "
        "\"kind\": \"motion\", \"artifact\": \"mp4\", \"settings\": {\"size\": [720, 1280], "
        "\"fps\": 30}}, {\"name\": \"s\", \"target\": \"web\", \"kind\": \"website\", "
        "\"pages\": {\"index\": \"quorl/i.quorl\"}}], \"extra\": true}");
}

// Instantiates for the project name "shop" and expects success. Text files come first here, while
// instantiate takes the byte files first. On failure the caller gets an empty instance, so check
// the number of files before indexing.
TemplateInstance instantiated(const NamedEntries<QString>& textFiles,
                              const NamedEntries<QByteArray>& byteFiles = {},
                              std::optional<FramePixels> frame = std::nullopt)
{
    Result<TemplateInstance> instance =
        TemplateInstantiator::instantiate(byteFiles, textFiles, frame, QStringLiteral("shop"));
    // The message is read only on failure, because error() has no meaning on a successful result.
    EXPECT_TRUE(instance.has_value()) << (instance ? "" : instance.error().message.toStdString());
    return instance.value_or(TemplateInstance());
}

// Keeps the order of the plan, so comparisons also pin the order of files.
QStringList pathsOf(const ScaffoldPlan& plan)
{
    QStringList paths;
    for (const ScaffoldFile& file : plan.files)
        paths << file.path;
    return paths;
}

TEST(TemplateInstantiator, RenamesConfigurationsAndSetsTheMotionFrame)
{
    const TemplateInstance instance =
        instantiated({{QStringLiteral("template.json"), kDescription},
                      {QStringLiteral("project.json"), motionManifest()}},
                     {}, FramePixels{1080, 1920});
    // template.json describes the template and is not part of the new project, so one of the two
    // input files remains. The assertion also protects the index below.
    ASSERT_EQ(instance.plan.files.size(), 1u);
    EXPECT_EQ(instance.plan.files[0].path, QStringLiteral("project.json"));
    // Names become project name, underscore and target, so two configurations for web both end up
    // as "shop_web". In the motion settings the old size is gone and frameSize is appended after
    // fps; the website configuration gets no settings, and the unknown key "extra" survives.
    EXPECT_EQ(instance.plan.files[0].content.toStdString(), QStringLiteral(R"({
  "title": "Clip",
  "configurations": [
    {
      "name": "shop_web",
      "target": "web",
      "kind": "motion",
      "artifact": "mp4",
      "settings": {
        "fps": 30,
        "frameSize": [
          1080,
          1920
        ]
      }
    },
    {
      "name": "shop_web",
      "target": "web",
      "kind": "website",
      "pages": {
        "index": "quorl/i.quorl"
      }
    }
  ],
  "extra": true
}
)")
                                                                .toStdString());

    // The same template without a frame: the size from the template must then stay under its own
    // key.
    const TemplateInstance unframed =
        instantiated({{QStringLiteral("template.json"), kDescription},
                      {QStringLiteral("project.json"), motionManifest()}});
    const Result<ProjectManifest> manifest = decodeProjectManifest(unframed.plan.files[0].content);
    ASSERT_TRUE(manifest.has_value());
    // The settings map is wrapped in a Value because compactJson works on JSON values.
    EXPECT_EQ(compactJson(Value(std::make_shared<ValueMap>(manifest->configurations[0].settings))),
              QStringLiteral("{\"size\":[720,1280],\"fps\":30}"))
        << "without a frame size the settings stay as they were";
}

TEST(TemplateInstantiator, CopiesFilesInOrderWithoutEditorState)
{
    // template.json and the .quorl folder are placed among the other files, in both the text and
    // the byte list, so that dropping them is shown not to disturb the order of the rest.
    const TemplateInstance instance =
        instantiated({{QStringLiteral("quorl/main.quorl"), QStringLiteral("Text hi\n")},
                      {QStringLiteral("template.json"), kDescription},
                      {QStringLiteral(".quorl/state.json"), QStringLiteral("{}")},
                      {QStringLiteral("project.json"), QStringLiteral("{}")},
                      {QStringLiteral("data/a.json"), QStringLiteral("[]")}},
                     {{QStringLiteral("assets/logo.png"), QByteArray("\x89PNG", 4)},
                      {QStringLiteral(".quorl/cache.bin"), QByteArray("x")}});
    // Text files come first and byte files after them, each group in the order given.
    EXPECT_EQ(pathsOf(instance.plan),
              (QStringList{QStringLiteral("quorl/main.quorl"), QStringLiteral("project.json"),
                           QStringLiteral("data/a.json"), QStringLiteral("assets/logo.png")}));
    EXPECT_EQ(instance.plan.files[0].content, QStringLiteral("Text hi\n"));
    // An unset bytes field marks a text file. For a binary file it is the other way round: bytes
    // are set and the content is empty.
    EXPECT_FALSE(instance.plan.files[0].bytes.has_value());
    EXPECT_EQ(instance.plan.files[3].bytes, QByteArray("\x89PNG", 4));
    EXPECT_TRUE(instance.plan.files[3].content.isEmpty());
}

TEST(TemplateInstantiator, Refusals)
{
    // Input and expected error of one refused template. The name appears in the failure output.
    struct Case {
        const char* name;
        NamedEntries<QString> textFiles;
        NamedEntries<QByteArray> byteFiles;
        const char* kind;
        QString message;
    };
    // Each row lacks or breaks one thing and is otherwise complete, so the expected error can't
    // come from another check. Blank lines before "#packed" do not hide the marker. Paths are
    // checked for text and byte files alike, with different messages for climbing out and for an
    // absolute path. The last row shows that errors from decoding the manifest are passed on.
    const Case cases[] = {
        {"no template.json",
         {{QStringLiteral("project.json"), QStringLiteral("{}")}},
         {},
         "project.format",
         QStringLiteral("Template is missing template.json.")},
        {"template.json without id",
         {{QStringLiteral("template.json"), QStringLiteral("{\"id\": \"\"}")}},
         {},
         "project.format",
         QStringLiteral("template.json: \"id\" must be a non-empty string.")},
        {"no project.json",
         {{QStringLiteral("template.json"), kDescription}},
         {},
         "project.format",
         QStringLiteral("Template \"reels\" is missing project.json.")},
        {"packed markup after blank lines",
         {{QStringLiteral("template.json"), kDescription},
          {QStringLiteral("project.json"), QStringLiteral("{}")},
          {QStringLiteral("quorl/main.quorl"), QStringLiteral("\n  \n#packed a:b\nx")}},
         {},
         "project.format",
         QStringLiteral("Template \"reels\" ships quorl/main.quorl packed (#packed). Templates are "
                        "source; packing belongs to delivery (deliveryPipeline.shipsAsSource), and "
                        "a template that reached the wizard packed was sealed as if it were markup "
                        "the app renders.")},
        {"a text file climbing out of the project",
         {{QStringLiteral("template.json"), kDescription},
          {QStringLiteral("project.json"), QStringLiteral("{}")},
          {QStringLiteral("../evil.quorl"), QStringLiteral("x")}},
         {},
         "project.path",
         QStringLiteral(
             "Refusing to write \"../evil.quorl\": the path must stay inside the project "
             "folder.")},
        {"an absolute byte file",
         {{QStringLiteral("template.json"), kDescription},
          {QStringLiteral("project.json"), QStringLiteral("{}")}},
         {{QStringLiteral("/etc/cron.d/x"), QByteArray("x")}},
         "project.path",
         QStringLiteral("Refusing to write \"/etc/cron.d/x\": the path must be relative to the "
                        "project folder.")},
        {"a broken project.json",
         {{QStringLiteral("template.json"), kDescription},
          {QStringLiteral("project.json"),
           QStringLiteral("{\"configurations\": [{\"target\": \"w\"}]}")}},
         {},
         "project.format",
         QStringLiteral("Configuration is missing a non-empty \"name\".")},
    };
    for (const Case& c : cases) {
        // Calls instantiate directly, since the helper above treats an error as a test failure.
        const Result<TemplateInstance> instance = TemplateInstantiator::instantiate(
            c.byteFiles, c.textFiles, std::nullopt, QStringLiteral("shop"));
        ASSERT_FALSE(instance.has_value()) << c.name;
        EXPECT_EQ(instance.error().kind, QString::fromLatin1(c.kind)) << c.name;
        EXPECT_EQ(instance.error().message, c.message) << c.name;
    }
}

TEST(ScaffoldPaths, OnlyRelativePathsInsideTheProjectPass)
{
    // Two dots are refused as a whole path segment, not inside a name, so "a..b/c" passes. Spaces
    // and a leading dot are fine as well.
    for (const char16_t* good : {u"project.json", u"quorl/a b/main.quorl", u"data/strings/ru.arb",
                                 u".gitignore", u"a..b/c"})
        EXPECT_TRUE(checkScaffoldPath(QString::fromUtf16(good)).has_value())
            << QString::fromUtf16(good).toStdString();
    // Paths must already be in plain form: "a//b", "./a" and "a/" are refused rather than tidied
    // up. Backslashes and drive prefixes are refused on every platform, so a plan means the same
    // everywhere.
    for (const char16_t* bad : {u"", u"/abs", u"a/../../b", u"..", u"a\\b", u"C:/x", u"c:x",
                                u"a//b", u"./a", u"a/", u"a\nb"})
        EXPECT_FALSE(checkScaffoldPath(QString::fromUtf16(bad)).has_value())
            << QString::fromUtf16(bad).toStdString();
}

TEST(TemplateInstantiator, ParseFrameSize)
{
    // ok tells the two empty outcomes apart: JSON null is a success without a frame, while a
    // malformed value is an error.
    struct Case {
        const char16_t* json;
        std::optional<FramePixels> frame;
        bool ok;
    };
    // Numbers are cut to whole pixels, so 1080.7 gives 1080. Strings are accepted if they hold an
    // integer, with spaces, a plus sign or a hex prefix allowed: 0x438 is 4 * 256 + 3 * 16 + 8 =
    // 1080. A fraction inside a string is refused although the same kind of number is not. Zero,
    // booleans, objects and lists of any other length are refused too.
    const Case cases[] = {
        {u"null", std::nullopt, true},
        {u"[1080, 1920]", FramePixels{1080, 1920}, true},
        {u"[1080.7, \"1920\"]", FramePixels{1080, 1920}, true},
        {u"[\" 720 \", 1280]", FramePixels{720, 1280}, true},
        {u"[\"0x438\", \"+1920\"]", FramePixels{1080, 1920}, true},
        {u"[0, 1920]", std::nullopt, false},
        {u"[1080]", std::nullopt, false},
        {u"[1080, 1920, 1]", std::nullopt, false},
        {u"{\"w\": 1080, \"h\": 1920}", std::nullopt, false},
        {u"[\"wide\", 1920]", std::nullopt, false},
        {u"[\"1080.5\", 1920]", std::nullopt, false},
        {u"[true, 1920]", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const Result<Value> value = decodeJson(c.json);
        ASSERT_TRUE(value.has_value());
        const Result<std::optional<FramePixels>> frame =
            TemplateInstantiator::parseFrameSize(*value);
        // Stops the test on a mismatch, since the branches below read either the value or the
        // error and need to know which one is there.
        ASSERT_EQ(frame.has_value(), c.ok) << QString::fromUtf16(c.json).toStdString();
        if (c.ok)
            EXPECT_EQ(*frame, c.frame) << QString::fromUtf16(c.json).toStdString();
        else
            EXPECT_EQ(
                frame.error().message,
                QStringLiteral("frameSize is [width, height] in pixels, e.g. [1080, 1920] for "
                               "a vertical clip"));
    }
}

TEST(TemplateInstantiator, MotionTemplatesNeedAFrame)
{
    // The whole text is pinned because it is the instruction the caller acts on; it names the
    // sizes to choose from.
    const QString refusal = QStringLiteral(
        "This is a motion template: pass `frameSize: [w, h]` — the frame is the person's decision, "
        "not the template's default. If they did not name it, ASK before creating («в каком "
        "кадре?»): 9:16 [1080, 1920] for Reels / Shorts / TikTok / VK Клипы, 4:5 [1080, 1350] for "
        "an Instagram feed post, 1:1 [1080, 1080], 16:9 [1920, 1080] for YouTube or a site. A "
        "platform name alone does not decide it — \"Instagram\" is both 9:16 (Reels) and 4:5 "
        "(feed).");
    const NamedEntries<QString> motion{{QStringLiteral("project.json"), motionManifest()}};
    // The outer Result reports whether the check worked, and the optional inside carries the
    // refusal text. An empty optional means there is nothing to object to.
    EXPECT_EQ(TemplateInstantiator::frameRefusal(motion, std::nullopt).value(), refusal);
    // The presence of a frame is enough here; even 1 by 1 is not questioned.
    EXPECT_EQ(TemplateInstantiator::frameRefusal(motion, FramePixels{1, 1}).value(), std::nullopt);

    // A manifest that does not parse brings no refusal about the frame, so the person is not asked
    // for a size because of a broken file.
    const NamedEntries<QString> broken{{QStringLiteral("project.json"), QStringLiteral("{oops")}};
    EXPECT_EQ(TemplateInstantiator::frameRefusal(broken, std::nullopt).value(), std::nullopt);
    // Without a project.json the answer is a plain no, not an error.
    EXPECT_FALSE(TemplateInstantiator::isMotionTemplate({}).value());
    // Entries of configurations that are not objects are skipped, so the bare string "motion" does
    // not make this a motion template.
    EXPECT_FALSE(TemplateInstantiator::isMotionTemplate(
                     {{QStringLiteral("project.json"),
                       QStringLiteral("{\"configurations\": [\"motion\", {\"kind\": \"app\"}]}")}})
                     .value());
    EXPECT_FALSE(TemplateInstantiator::isMotionTemplate(
                     {{QStringLiteral("project.json"), QStringLiteral("[]")}})
                     .has_value())
        << "a manifest that is an array is an error, not a plain template";
    // configurations must be a list; another type is an error, just like a manifest that is not an
    // object.
    EXPECT_FALSE(TemplateInstantiator::isMotionTemplate(
                     {{QStringLiteral("project.json"), QStringLiteral("{\"configurations\": 1}")}})
                     .has_value());
}

TEST(ProjectTemplate, ReadsAndWritesTemplateJson)
{
    // Only the id is needed. The name falls back to it, and order falls back to 0, which is then
    // left out when writing.
    const Result<ProjectTemplate> minimal =
        ProjectTemplate::fromJson(*jsonObject(QStringLiteral("{\"id\": \"blank\"}")));
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->name, QStringLiteral("blank"));
    EXPECT_EQ(minimal->order, 0);
    EXPECT_EQ(compactJson(minimal->toJson()),
              QStringLiteral("{\"id\":\"blank\",\"name\":\"blank\"}"));

    // The keys are given in mixed order to show that writing uses a fixed one. An empty name
    // counts as missing and becomes the id; among the tags the number is dropped while the empty
    // string stays.
    const Result<ProjectTemplate> full = ProjectTemplate::fromJson(*jsonObject(QStringLiteral(
        "{\"level\": \"pro\", \"order\": 3, \"group\": \"motion\", \"icon\": \"film\", \"tags\": "
        "[\"a\", 1, \"\"], \"description\": \"Clips\", \"name\": \"\", \"id\": \"reels\"}")));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(compactJson(full->toJson()),
              QStringLiteral("{\"id\":\"reels\",\"name\":\"reels\",\"description\":\"Clips\","
                             "\"tags\":[\"a\",\"\"],\"icon\":\"film\",\"group\":\"motion\","
                             "\"order\":3,\"level\":\"pro\"}"));
    // 2.0 is a floating-point value in JSON terms and is not taken as an integer, so order keeps
    // its default.
    EXPECT_EQ(
        ProjectTemplate::fromJson(*jsonObject(QStringLiteral("{\"id\": \"x\", \"order\": 2.0}")))
            ->order,
        0);
}

TEST(ProjectGenerator, BrandKitFolderPlan)
{
    // A brand kit project consists of a manifest and the kit. The contents are read by position
    // below, so this order matters to the test.
    const Result<ScaffoldPlan> plan =
        ProjectGenerator::brandKit(QStringLiteral("zerno"), QStringLiteral("kit-zerno"));
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(pathsOf(*plan),
              (QStringList{QStringLiteral("project.json"), QStringLiteral("brandkit.json")}));
    project_test::expectGolden(QStringLiteral("brandkit_project.json"), plan->files[0].content);
    project_test::expectIndependentJsonRoundTrip(plan->files[0].content,
                                                 QStringLiteral("brand kit project.json"));
    // Reading the generated text back shows that the generator writes what BrandKit::fromJson
    // accepts, with the uid passed in above.
    const Result<BrandKit> kit = BrandKit::fromJson(*jsonObject(plan->files[1].content));
    ASSERT_TRUE(kit.has_value());
    EXPECT_EQ(kit->uid, QStringLiteral("kit-zerno"));
    EXPECT_EQ(kit->colors.size(), 14u);
    // The same pattern of name, underscore and target that renaming a template's configurations
    // gives.
    EXPECT_EQ(ProjectGenerator::composeConfigName(QStringLiteral("a"), QStringLiteral("ios")),
              QStringLiteral("a_ios"));
}

// Builds a plan of text files; bytes stay unset, which makes two such plans easy to compare as a
// whole.
ScaffoldPlan planOf(std::initializer_list<std::pair<const char16_t*, const char16_t*>> files)
{
    ScaffoldPlan plan;
    for (const auto& [path, content] : files)
        plan.files.push_back({QString::fromUtf16(path), QString::fromUtf16(content), std::nullopt});
    return plan;
}

TEST(WebLocale, WebsiteConfigurationsGetTheLocaleAndAStringsFile)
{
    // One website and one iOS configuration, so the test can tell that the locale goes to the
    // website alone.
    const ScaffoldPlan plan = planOf(
        {{u"project.json",
          u"{\"configurations\": [{\"name\": \"s\", \"target\": \"web\", \"kind\": \"website\"}, "
          u"{\"name\": \"a\", \"target\": \"ios\"}]}"},
         {u"quorl/main.quorl", u"Text hi"}});
    const Result<ScaffoldPlan> localized = withWebLocale(plan, QStringLiteral("ru"));
    ASSERT_TRUE(localized.has_value());
    EXPECT_EQ(pathsOf(*localized),
              (QStringList{QStringLiteral("project.json"), QStringLiteral("quorl/main.quorl"),
                           QStringLiteral("data/strings/ru.arb")}));
    // The locale is added as the default under a new locales key at the end of the website
    // configuration; the iOS one is unchanged.
    EXPECT_EQ(
        localized->files[0].content.toStdString(),
        QStringLiteral("{\n  \"configurations\": [\n    {\n      \"name\": \"s\",\n"
                       "      \"target\": \"web\",\n      \"kind\": \"website\",\n"
                       "      \"locales\": {\n        \"default\": \"ru\"\n      }\n    },\n"
                       "    {\n      \"name\": \"a\",\n      \"target\": \"ios\"\n    }\n  ]\n}\n")
            .toStdString());
    EXPECT_EQ(localized->files[2].content, QStringLiteral("{}\n"));

    // A copy of the original plan plus ru.json. Two files and this one make three, so a count of
    // four would mean that a second strings file was added.
    ScaffoldPlan withStrings = plan;
    withStrings.files.push_back(
        {QStringLiteral("data/strings/ru.json"), QStringLiteral("{}"), std::nullopt});
    EXPECT_EQ(pathsOf(withWebLocale(withStrings, QStringLiteral("ru")).value()).size(), 3)
        << "an existing strings file of the locale, whatever its extension, is enough";

    // A configuration that already has locales, even in the short string form, is respected: the
    // plan comes back unchanged and gets no strings file either.
    const ScaffoldPlan localeSet =
        planOf({{u"project.json",
                 u"{\"configurations\": [{\"name\": \"s\", \"target\": \"web\", \"kind\": "
                 u"\"website\", \"locales\": \"en\"}]}"}});
    EXPECT_EQ(withWebLocale(localeSet, QStringLiteral("ru")).value(), localeSet);
    // An empty locale, an absent one and a plan without project.json are no errors; each gives
    // back the plan as it was.
    EXPECT_EQ(withWebLocale(plan, QString()).value(), plan);
    EXPECT_EQ(withWebLocale(plan, std::nullopt).value(), plan);
    EXPECT_EQ(withWebLocale(planOf({{u"a.txt", u"x"}}), QStringLiteral("ru")).value(),
              planOf({{u"a.txt", u"x"}}));

    // The locale becomes part of a file name under data/strings, so a value with path segments is
    // refused by its path kind instead of ending up in the plan.
    const Result<ScaffoldPlan> escaping = withWebLocale(plan, QStringLiteral("../../etc/x"));
    ASSERT_FALSE(escaping.has_value());
    EXPECT_EQ(escaping.error().kind, QStringLiteral("project.path"));
}

} // namespace
} // namespace quorl
