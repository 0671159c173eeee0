// The picture tools on a small real project, through the registry as an agent calls them: icons,
// assets, add-asset, image compare and sprite slice, with the inputs a project or an agent can
// get wrong.

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/add_asset_tool.h"
#include "mcp_tools/assets_tool.h"
#include "mcp_tools/icons_tool.h"
#include "mcp_tools/image_compare_tool.h"
#include "mcp_tools/pixel_diff.h"
#include "mcp_tools/tool_registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

// Encodes in memory and keeps the image's own pixel format, alpha included. The same bytes can
// then be put in the project and compared with what a tool wrote.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds arguments from values known only at run time, such as a path in a temporary folder, which
// a JSON literal cannot hold.
Value argsOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value args = Value::map();
    for (const auto& [key, value] : entries)
        args.toMap()->insert(Value(key), value);
    return args;
}

// RGBA8888 keeps four bytes a pixel in the order red, green, blue, alpha. The pixelmatch test
// depends on this, since it hands the image's memory over as it is.
QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

// Gives a test a project folder and a second folder outside it. The registry is built before
// `SetUp` has found `root`, so it starts without a workspace, and a test that calls tools through
// it first has to pass `root` to `setWorkspace`.
class PictureToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a folder
        // that was not created.
        ASSERT_TRUE(project.isValid() && outside.isValid());
        // Links in the temporary path are resolved, because some refusals quote the full path and
        // are compared with text that begins with `root`. The folder must exist by now:
        // canonicalPath gives an empty string for one that does not.
        root = QDir(project.path()).canonicalPath();
    }

    // Writes a file below the project, or below `base` when one is given, creating its folders and
    // replacing what was there. The QFile closes at the end of the function, so the bytes are on
    // disk before a tool looks for them.
    void put(const QString& relative, const QByteArray& bytes, const QString& base = {})
    {
        const QString path = (base.isEmpty() ? root : base) + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so comparing with bytes that are not empty also
    // proves that the file exists.
    QByteArray read(const QString& relative) const
    {
        QFile file(root + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits for the tool to finish. A refusal still comes back as an ordinary Value; only a
    // missing result fails the test here.
    Value run(const QString& tool, const Value& args)
    {
        std::optional<Value> result = awaitTask(registry.call(tool, args));
        EXPECT_TRUE(result.has_value()) << tool.toStdString();
        return result.value_or(Value());
    }
    // Returns the text of an answer and of a refusal alike, so a test that cares which it was has
    // to look at the words or use `run`.
    QString text(const char* tool, const char* args)
    {
        return resultText(run(QString::fromUtf8(tool), json(args)));
    }
    // The font comes from where the system package installs it, so the icons test needs that
    // package on the machine.
    void useMaterialIcons()
    {
        QFile font(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        put(u"data/icons/MaterialIcons.ttf"_qs, font.readAll());
    }

    // Declared in order of dependence: the engine is built on the clock and the scope on the
    // engine. Destruction runs the other way, so the scope is closed while its engine still
    // exists.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("pictures")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    // Plays the part of the file system beyond the project; what lies here must be neither read
    // nor written by the tools unless it is named as an extra source.
    QTemporaryDir outside;
    QString root;
    ToolRegistry registry{QString()};

    void TearDown() override {}

public:
    PictureToolsTest() = default;
};

// ---- quorl_add_asset

TEST_F(PictureToolsTest, AddAssetLandsPicturesAndFilesByKindAndNeverOverwritesUnasked)
{
    registry.setWorkspace(root);
    // Two pictures of one size and different bytes, put under one file name in two folders, so
    // that landing both makes a clash of names.
    const QByteArray red = png(filled(3, 2, Qt::red));
    const QByteArray blue = png(filled(3, 2, Qt::blue));
    put(u".quorl/attachments/My Logo.PNG"_qs, red);
    put(u".quorl/attachments/other/My Logo.PNG"_qs, blue);
    put(u".quorl/attachments/report.pdf"_qs, "%PDF-1.4 report");

    // The name is made fit for use on the way in: the space becomes a hyphen and the extension is
    // put in lower case. A picture lands in data/images when no `dir` is given.
    const QString first = text("quorl_add_asset", R"({"source": ".quorl/attachments/My Logo.PNG"})");
    // The weight is taken from the encoded bytes and not written as a number, because the size of
    // a PNG depends on the encoder.
    EXPECT_EQ(first, u"## `data/images/My-Logo.png`\n- type: `image/png`\n- size: 3×2\n- weight: "_qs +
                         QString::number(red.size()) +
                         u" bytes\n\nReference it BY PATH FROM THE PROJECT ROOT:\n```quorl\nImage "
                         u"src:\"data/images/My-Logo.png\" width:3 height:2\n```\n"_qs);
    EXPECT_EQ(read(u"data/images/My-Logo.png"_qs), red);

    EXPECT_TRUE(text("quorl_add_asset", R"({"source": ".quorl/attachments/My Logo.PNG"})")
                    .contains(u"data/images/My-Logo.png`\n"_qs + u"- type"_qs));
    // The same bytes under the same name are no clash: the tool points at the file already there
    // and makes no numbered copy.
    EXPECT_TRUE(text("quorl_add_asset", R"({"source": ".quorl/attachments/My Logo.PNG"})")
                    .contains(u"Already in the project — same bytes."_qs));
    const QString beside =
        text("quorl_add_asset", R"({"source": ".quorl/attachments/other/My Logo.PNG"})");
    // Different bytes under a taken name get the next free suffix, and the answer says so, since
    // the path is not the one the agent would expect.
    EXPECT_TRUE(beside.contains(u"A different `My-Logo.png` was already there, so this one is "
                                u"`My-Logo-2.png`."_qs))
        << beside.toStdString();
    EXPECT_EQ(read(u"data/images/My-Logo-2.png"_qs), blue);
    EXPECT_EQ(read(u"data/images/My-Logo.png"_qs), red);
    // With `overwrite` the plain name is written again, even though `My-Logo-2.png` already holds
    // these very bytes.
    EXPECT_TRUE(text("quorl_add_asset",
                     R"({"source": ".quorl/attachments/other/My Logo.PNG", "overwrite": true})")
                    .contains(u"Replaced the file that was there."_qs));
    EXPECT_EQ(read(u"data/images/My-Logo.png"_qs), blue);

    // A file that is not a picture goes to data/files, and its answer tells how a website serves
    // it in place of an `Image` example.
    const QString pdf = text("quorl_add_asset", R"({"source": ".quorl/attachments/report.pdf"})");
    EXPECT_TRUE(pdf.contains(u"- type: `application/pdf`"_qs)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"On a `kind:website` project it is served at `/data/files/report.pdf`."_qs));

    // A PNG name over JPEG bytes is said; a .jpg of JPEG bytes is not.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The picture is converted first because JPEG has no alpha channel.
    filled(4, 4, Qt::green).convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG");
    put(u"shots/photo.png"_qs, jpeg);
    put(u"shots/photo.jpg"_qs, jpeg);
    // The bytes are looked at, not just the name. A mismatch is only a remark in the answer, and
    // `.jpg` counts as a match for `jpeg`.
    EXPECT_TRUE(text("quorl_add_asset", R"({"source": "shots/photo.png"})")
                    .contains(u"The bytes look like `jpeg`, not `.png`."_qs));
    EXPECT_FALSE(text("quorl_add_asset", R"({"source": "shots/photo.jpg"})")
                     .contains(u"The bytes look like"_qs));
}

TEST_F(PictureToolsTest, AddAssetRefusesWhatWouldLandOutsideDataOrComeFromOutside)
{
    registry.setWorkspace(root);
    put(u"in/logo.png"_qs, png(filled(1, 1, Qt::red)));
    put(u"in/Font.TTF"_qs, "font bytes");
    put(u"secret.png"_qs, png(filled(1, 1, Qt::red)), outside.path());
    // An absolute path to a real picture, so the refusal has to come from where it lies and not
    // from its absence.
    const QString outsidePicture = outside.path() + u"/secret.png";

    // Holds ready values and not JSON text, because one case contains the path of the outside
    // folder.
    struct Case {
        const char* name;
        Value args;
        QString starts;
    };
    // The three bad folders fail in different ways: beside `data/`, climbing out of the project,
    // and hidden inside `data/`. They get one message. The font exists and is refused for its
    // kind, with its extension already in lower case.
    const Case cases[] = {
        {"no source", json("{}"), u"Give `source`"_qs},
        {"missing file", json(R"({"source": "in/none.png"})"), u"No file at `"_qs + root + u"/in/none.png`."_qs},
        {"a font", json(R"({"source": "in/Font.TTF"})"), u"A font is not copied like this. Dropping `Font.ttf`"_qs},
        {"dir outside data", json(R"({"source": "in/logo.png", "dir": "assets"})"), u"Files go under `data/`"_qs},
        {"dir climbing", json(R"({"source": "in/logo.png", "dir": "../data"})"), u"Files go under `data/`"_qs},
        {"hidden dir", json(R"({"source": "in/logo.png", "dir": "data/.cache"})"), u"Files go under `data/`"_qs},
        {"source outside", argsOf({{u"source"_qs, Value(outsidePicture)}}), u"`"_qs + outsidePicture + u"` is outside the project"_qs},
        {"source climbing", json(R"({"source": "../x.png"})"), u"`"_qs},
    };
    for (const Case& c : cases) {
        const Value result = run(u"quorl_add_asset"_qs, c.args);
        EXPECT_TRUE(resultIsError(result)) << c.name;
        EXPECT_TRUE(resultText(result).startsWith(c.starts))
            << c.name << ": " << resultText(result).toStdString();
    }
    // The refusals left no trace: the data folder is not created before the checks have passed.
    // This has to be checked before the test makes that folder itself below.
    EXPECT_FALSE(QFileInfo::exists(root + u"/data"));

    // A data/images that is a link out of the project is refused, nothing written through it.
    QDir().mkpath(root + u"/data");
    // The path `data/images` reads as a folder under `data/`, but following it leads out of the
    // project, so a check of the text alone would let it through.
    ASSERT_TRUE(QFile::link(outside.path(), root + u"/data/images"));
    const Value linked = run(u"quorl_add_asset"_qs, json(R"({"source": "in/logo.png"})"));
    EXPECT_TRUE(resultIsError(linked)) << resultText(linked).toStdString();
    // An error in the answer is not enough; the folder behind the link must also have received
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(outside.path() + u"/logo.png"));

    // A leading "/" and trailing "/" are the project's data folder.
    QFile::remove(root + u"/data/images");
    // With the link gone the same source lands, and the tool makes the real folder. The slashes
    // around `dir` are dropped, so "/data/images/" is not taken for an absolute path.
    EXPECT_FALSE(resultIsError(
        run(u"quorl_add_asset"_qs, json(R"({"source": "in/logo.png", "dir": "/data/images/"})"))));
    EXPECT_TRUE(QFileInfo::exists(root + u"/data/images/logo.png"));
}

TEST_F(PictureToolsTest, AssetNamesAreSanitised)
{
    // Only the part after the last backslash of a Windows path counts. Leading dots go, and a name
    // with nothing left becomes "file". Quotes, backticks and control characters are removed, and
    // a run of spaces becomes one hyphen. The escape \x01 ends at the dot, which is no hex digit.
    const struct {
        const char* given;
        const char* landed;
    } cases[] = {
        {"C:\\Users\\me\\Desktop\\My Logo.PNG", "My-Logo.png"},
        {"...", "file"},
        {"..hidden.JPG", "hidden.jpg"},
        {"a\"b'c`d\x01.png", "abcd.png"},
        {"two  spaces\tand tab.Gif", "two-spacesand-tab.gif"}, // the tab goes as a control character
        {"README", "README"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddAssetTool::sanitise(QString::fromUtf8(c.given)), QString::fromUtf8(c.landed))
            << c.given;
}

TEST_F(PictureToolsTest, TheGenerationArchiveIsASourceOnlyForItsOwnLanding)
{
    put(u"take-1.png"_qs, png(filled(2, 2, Qt::red)), outside.path());
    // One set of arguments serves both tools below, so the extra source folder alone makes the
    // difference between refusal and landing.
    const Value args = argsOf({{u"source"_qs, Value(outside.path() + u"/take-1.png")},
                               {u"name"_qs, Value(u"hero.png"_qs)},
                               {u"dir"_qs, Value(u"data/images"_qs)}});
    const AddAssetTool agents(root, nullptr);
    // `land` reports a refusal as a value and not as an error, so the result has a value in both
    // cases and its kind has to be looked at.
    const Result<AssetLanding> refused = agents.land(args);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(std::holds_alternative<AssetRefused>(*refused));

    const AddAssetTool session(root, nullptr, {.extraSourceFolder = outside.path()});
    const Result<AssetLanding> landed = session.land(args);
    ASSERT_TRUE(landed.has_value());
    // The pointer reaches into `landed`, which therefore has to stay alive while `done` is used.
    const auto* done = std::get_if<AssetLanded>(&*landed);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->path, u"data/images/hero.png");
    EXPECT_EQ(done->size(), (QuorlImageSize{2, 2}));
}

// ---- quorl_assets

TEST_F(PictureToolsTest, AssetsListPicturesWithKindSizeWeightAndDescriptions)
{
    registry.setWorkspace(root);
    EXPECT_TRUE(text("quorl_assets", "{}").startsWith(u"## Assets\nNo pictures in this project yet.\n\nPictures live in `data/images/`"_qs));
    put(u"data/images/logo.png"_qs, png(filled(4, 2, Qt::red)));
    put(u"data/images/hero-dark.png"_qs, png(filled(1, 1, Qt::red)));
    // PNG bytes under a .webp name: the kind and size in the list come from the content.
    put(u"data/images/fake.webp"_qs, png(filled(5, 6, Qt::red)));
    // Nothing can be read from this content, so the kind falls back to the extension and the size
    // is a dash. The file is listed all the same.
    put(u"data/images/broken.gif"_qs, "not a gif");
    // Hidden folders and hidden files are both passed over.
    put(u"data/images/.cache/a.png"_qs, png(filled(1, 1, Qt::red)));
    put(u"data/.hidden.png"_qs, png(filled(1, 1, Qt::red)));
    // Only the first line describes a picture for the tool: its name stands in backticks and a
    // long dash follows. The second uses neither, so `hero-dark.png` is listed without a
    // description.
    put(u"data/images/index.md"_qs, "- `logo.png` — the brand mark\n- hero-dark.png - night hero\n");
    put(u"secret.png"_qs, png(filled(1, 1, Qt::red)), outside.path());
    // The link has a picture's name inside data/images but leads out of the project, so it is left
    // out of the list.
    QFile::link(outside.path() + u"/secret.png", root + u"/data/images/leak.png");

    const QString listed = text("quorl_assets", "{}");
    EXPECT_FALSE(listed.contains(u".cache"_qs));
    EXPECT_FALSE(listed.contains(u".hidden"_qs));
    EXPECT_FALSE(listed.contains(u"leak.png"_qs));
    EXPECT_TRUE(listed.contains(u"| `data/images/broken.gif` | gif | — |"_qs)) << listed.toStdString();
    EXPECT_TRUE(listed.contains(u"| `data/images/fake.webp` | png | 5×6 |"_qs));
    EXPECT_TRUE(listed.contains(u"| the brand mark |"_qs));
    EXPECT_FALSE(listed.contains(u"night hero"_qs));
    // The closing example has no width or height because the size of `broken.gif` is unknown.
    EXPECT_TRUE(listed.endsWith(u"```quorl\nImage src:\"data/images/broken.gif\"\n```\n"_qs))
        << listed.toStdString();

    // The query is trimmed and compared without regard to case. A limit of 0 still shows a picture
    // here.
    const QString one = text("quorl_assets", R"({"query": " LOGO ", "limit": 0})");
    EXPECT_TRUE(one.contains(u"Image src:\"data/images/logo.png\" width:4 height:2"_qs)) << one.toStdString();
    EXPECT_TRUE(text("quorl_assets", R"({"query": "nothing"})").contains(u"Nothing matches \"nothing\"."_qs));
    // A limit of 1.9 is cut to 1. Four pictures can be listed, so three remain to be mentioned.
    const QString cut = text("quorl_assets", R"({"limit": 1.9})");
    EXPECT_TRUE(cut.contains(u"…и ещё 3. Уточните `query` или поднимите `limit`."_qs)) << cut.toStdString();
}

TEST_F(PictureToolsTest, AssetWeightsAreWrittenInTheirUnits)
{
    // Units step by 1024. Kilobytes are whole, so 1536 bytes, or 1.5, show as 2; megabytes keep
    // one decimal. One byte short of a megabyte stays in kilobytes and rounds to 1024.
    EXPECT_EQ(AssetsTool::weight(512), u"512 Б");
    EXPECT_EQ(AssetsTool::weight(1536), u"2 КБ");
    EXPECT_EQ(AssetsTool::weight(1048575), u"1024 КБ");
    EXPECT_EQ(AssetsTool::weight(1572864), u"1.5 МБ");
}

// ---- quorl_icons

TEST_F(PictureToolsTest, IconsSummariseListAndSearchTheRegisteredSets)
{
    registry.setWorkspace(root);
    EXPECT_TRUE(text("quorl_icons", "{}").contains(u"No icon sets found"_qs));
    useMaterialIcons();
    put(u"evil.ttf"_qs, "x", outside.path());
    // The two usable sets share one font file and so hold the same icon names, which lets the test
    // tell them apart by their registration alone. `gone` names a font that is not there.
    put(u"data/icons/icons.json"_qs,
        QByteArray(R"({"material": {"path": "data/icons/MaterialIcons.ttf", "family": "Material Icons", "styled": "true"},
                    "other": {"path": "data/icons/MaterialIcons.ttf", "family": "Other", "styled": true},
                    "evil": {"path": "../../)") + QDir(root).relativeFilePath(outside.path() + u"/evil.ttf").toUtf8() + R"(", "family": "Evil"},
                    "gone": {"path": "data/icons/none.ttf", "family": "Gone"}})");

    const QString summary = text("quorl_icons", "{}");
    EXPECT_TRUE(summary.startsWith(u"## Icon sets\n- **material** (Material Icons) — "_qs)) << summary.toStdString();
    // An icon from this set is written by its name alone, while the other set has to be named with
    // `font:`.
    EXPECT_TRUE(summary.contains(u"Write `Icon <name>`. e.g. `10k`"_qs));
    EXPECT_TRUE(summary.contains(u"- **other** (Other) — "_qs));
    EXPECT_TRUE(summary.contains(u"icons, styled. Write `Icon <name> font:other`."_qs));
    // A set that cannot be used is left out of the summary without a word, and the others are
    // still shown.
    EXPECT_FALSE(summary.contains(u"evil"_qs));
    EXPECT_FALSE(summary.contains(u"gone"_qs));

    // The query is put in lower case and 2.9 is cut to 2. An unknown `set` does not stop a search,
    // though it is refused further down, where there is no query.
    const QString search = text("quorl_icons", R"({"query": "Home", "set": "nope", "limit": 2.9})");
    EXPECT_TRUE(search.startsWith(u"## Icons — search `home` (2/"_qs)) << search.toStdString();
    // Each hit begins a line with a dash and a backtick, so this counts hits and not mentions of a
    // name.
    EXPECT_EQ(search.count(u"\n- `"_qs), 2) << search.toStdString();
    EXPECT_TRUE(search.contains(u" more — narrow the query."_qs));
    EXPECT_TRUE(text("quorl_icons", R"({"query": "home_work", "limit": 5})").contains(u"`home_work` font:other"_qs));
    // A limit of 0 is kept as 0 in a search: no hits are shown, but the heading still gives the
    // total.
    EXPECT_TRUE(text("quorl_icons", R"({"query": "home", "limit": 0})").contains(u" (0/"_qs));
    EXPECT_TRUE(text("quorl_icons", R"({"query": "zzzz"})").contains(u"No match."_qs));

    // A negative limit lists no names, yet the heading and the note on styles still come.
    const QString listed = text("quorl_icons", R"({"set": "other", "limit": -3})");
    EXPECT_TRUE(listed.startsWith(u"## Icons — set `other` ("_qs)) << listed.toStdString();
    EXPECT_TRUE(listed.contains(u" — styled: append `style:baseline|outlined|rounded|sharp` (default baseline)\n"_qs));
    EXPECT_FALSE(listed.contains(u"\n- `"_qs));
    // The refusal offers the sets that can be used, so the unusable registrations are missing here
    // too.
    EXPECT_TRUE(text("quorl_icons", R"({"set": "nope"})").contains(u"Unknown set `nope`. Known sets: `material`, `other`."_qs));
}

TEST_F(PictureToolsTest, StyledNamesReduceToTheirBase)
{
    // The endings `_outlined`, `_rounded` and `_sharp` are cut and repeats dropped, in order of
    // first appearance. `arrow_back` ends in no style. `_sharp` alone would leave an empty name
    // and stays whole. `menu_sharp` gives `menu` although no plain `menu` was in the list.
    EXPECT_EQ(IconsTool::baseNames({u"home"_qs, u"home_outlined"_qs, u"arrow_back"_qs,
                                    u"_sharp"_qs, u"home_rounded"_qs, u"menu_sharp"_qs}),
              (QStringList{u"home"_qs, u"arrow_back"_qs, u"_sharp"_qs, u"menu"_qs}));
}

// ---- quorl_image_compare

TEST_F(PictureToolsTest, ImageCompareReportsTheChangeBoxAndSavesTheDiff)
{
    registry.setWorkspace(root);
    // The picture has 800 pixels, and the black block covers 10×10 of them in the lower right
    // corner: 100 / 800 = 12.5%.
    QImage base = filled(40, 20, Qt::white);
    QImage changed = base;
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 40; ++x)
            changed.setPixelColor(x, y, Qt::black);
    put(u"a.png"_qs, png(base));
    put(u"shots/my shot (2).png"_qs, png(changed));
    // Both sides are doubled, so bringing it back to the first picture's size does not distort it.
    put(u"big.png"_qs, png(changed.scaled(80, 40)));

    const QString same = text("quorl_image_compare", R"({"a": "a.png", "b": "a.png"})");
    // The diff picture is saved even when nothing changed. Its name joins the two file names
    // without folders or extensions.
    EXPECT_EQ(same, u"The images are identical at threshold 0.1 (40×20).\nDiff picture: "
                    u"`.quorl/compare/a__a.png` (red — changed, grey — same)."_qs);

    const QString diff = text("quorl_image_compare", R"({"a": "a.png", "b": "shots/my shot (2).png"})");
    // The right and lower edges of the box lie one past the last changed pixel: columns 30 to 39
    // give 30 and 40, or 0.75 and 1.0 of the width. The mean runs over the whole picture: 255 ×
    // 100 / 800 = 31.875. In the file name the space and each bracket become an underscore.
    EXPECT_EQ(diff, u"12.5% of pixels changed (100 of 800).\nChange box, px: [30, 10, 40, 20]\n"
                    u"Change box, fractions: [0.75, 0.5, 1.0, 1.0]\nMean colour difference: 31.9 of "
                    u"255.\n\nDiff picture: `.quorl/compare/a__my_shot__2_.png` (red — changed, grey "
                    u"— same)."_qs);
    // At the highest threshold black on white is no change.
    EXPECT_TRUE(text("quorl_image_compare", R"({"a": "a.png", "b": "shots/my shot (2).png", "threshold": 5})")
                    .startsWith(u"The images are identical at threshold 1.0 (40×20)."_qs));
    // The run at the highest threshold wrote to the same diff file, so this one puts back the
    // picture with the change before it is opened below.
    EXPECT_EQ(text("quorl_image_compare", R"({"a": "a.png", "b": "shots/my shot (2).png"})"), diff);
    QImage saved(root + u"/.quorl/compare/a__my_shot__2_.png");
    ASSERT_FALSE(saved.isNull());
    // The first point lies inside the changed block and is red; the second is unchanged white,
    // which stays white in the diff.
    EXPECT_EQ(saved.pixelColor(35, 15), QColor(255, 49, 49));
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(255, 255, 255));

    // The second picture is brought to the size of the first, never the other way in this call,
    // and the answer says so because resizing can itself cause differences.
    const QString resized = text("quorl_image_compare", R"({"a": "a.png", "b": "big.png"})");
    EXPECT_TRUE(resized.contains(u"\n`big.png` is 80×40 and was resized to 40×20 to compare.\nDiff picture:"_qs))
        << resized.toStdString();
}

TEST_F(PictureToolsTest, ImageCompareRefusesWhatItCannotRead)
{
    registry.setWorkspace(root);
    put(u"a.png"_qs, png(filled(2, 2, Qt::white)));
    put(u"fake.png"_qs, "not a picture");
    put(u"b.png"_qs, png(filled(2, 2, Qt::white)), outside.path());
    // A PNG header that claims 10000 x 10000 pixels: refused before it is decoded.
    QByteArray huge = png(filled(1, 1, Qt::white));
    // In a PNG, 8 bytes of signature, 4 of length and 4 of chunk name come before the width and
    // height, which are 4 bytes each with the high byte first. So offset 16 covers both, and
    // 0x2710 is 10000.
    huge.replace(16, 8, QByteArray::fromHex("0000271000002710"));
    put(u"huge.png"_qs, huge);
    // Each message names the path as the agent gave it. `../b.png` is refused for where it lies,
    // before the question whether it can be read. 10000 × 10000 is 100 megapixels, past the 64
    // allowed.
    const struct {
        const char* args;
        const char16_t* text;
    } cases[] = {
        {R"({"a": "a.png"})", u"**Error:** quorl_image_compare: give two images, `a` and `b`."},
        {R"({"a": "a.png", "b": "none.png"})", u"**Error:** quorl_image_compare: cannot read `none.png` as an image."},
        {R"({"a": "fake.png", "b": "a.png"})", u"**Error:** quorl_image_compare: cannot read `fake.png` as an image."},
        {R"({"a": "a.png", "b": "../b.png"})", u"**Error:** quorl_image_compare: `../b.png` lies outside the project."},
        {R"({"a": "huge.png", "b": "a.png"})", u"**Error:** quorl_image_compare: `huge.png` holds 100 megapixels; pictures above 64 megapixels are not read."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text("quorl_image_compare", c.args), QString::fromUtf16(c.text)) << c.args;
}

TEST_F(PictureToolsTest, PixelmatchCountsChangesButNotAntialiasedEdges)
{
    // A black square on white; the second picture moves one anti-aliased edge pixel.
    const int w = 8, h = 8;
    QImage a = filled(w, h, Qt::white);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            a.setPixelColor(x, y, Qt::black);
    QImage b = a;
    // This grey pixel touches the right edge of the square, whose last column is 5, so it looks
    // like smoothing between black and white. The red one below stands alone in a white corner and
    // can only be a real change.
    b.setPixelColor(6, 3, QColor(128, 128, 128));
    b.setPixelColor(0, 7, Qt::red);
    // Copies the pixels straight from memory. This works because a row of 32-bit pixels has no
    // padding, so the size is exactly 8 × 8 × 4 = 256 bytes.
    const auto bytesOf = [](const QImage& image) {
        return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    };
    const Result<PixelDiff> diff = pixelmatch(bytesOf(a), bytesOf(b), w, h, 0.1);
    ASSERT_TRUE(diff.has_value());
    // Two pixels differ, but the smoothed one is not counted.
    EXPECT_EQ(diff->changed, 1);
    // Cuts out the four bytes of one pixel and writes them as hex, in the order red, green, blue,
    // alpha.
    const auto pixel = [&](int x, int y) { return diff->output.mid(4 * (y * w + x), 4).toHex(); };
    EXPECT_EQ(pixel(0, 7), "ff3131ff");
    // A pixel taken for smoothing is marked yellow: visible in the diff, though left out of the
    // count.
    EXPECT_EQ(pixel(6, 3), "ffff00ff");
    EXPECT_EQ(pixel(0, 0), "ffffffff");
    // Unchanged black is faded to a light grey so that the marked pixels stand out.
    EXPECT_EQ(pixel(3, 3), "e6e6e6ff");

    // Twelve bytes cannot hold the picture. The length is checked against width × height × 4, and
    // the mismatch comes back as an error value.
    const Result<PixelDiff> wrong = pixelmatch(bytesOf(a), QByteArray(12, 0), w, h);
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().message, u"both buffers must hold 8×8 RGBA pixels (256 bytes)");
}

// ---- quorl_sprite_slice

TEST_F(PictureToolsTest, SpriteSliceAnswersUntilASlicerIsGivenAndWritesTheStripWithOne)
{
    registry.setWorkspace(root);
    // The sheet has to exist for the third refusal below: the path is checked first, then the
    // file, and only then whether there is a slicer.
    put(u"data/images/sheet.png"_qs, png(filled(8, 4, Qt::transparent)));
    EXPECT_EQ(text("quorl_sprite_slice", "{}"), u"**Error:** quorl_sprite_slice: give `path` — the sheet to slice.");
    EXPECT_EQ(text("quorl_sprite_slice", R"({"path": "data/images/none.png"})"),
              u"**Error:** quorl_sprite_slice: `data/images/none.png` does not exist.");
    EXPECT_EQ(text("quorl_sprite_slice", R"({"path": "data/images/sheet.png"})"),
              u"**Error:** quorl_sprite_slice: slicing is not available in this build yet.");

    registry.handlers().spriteSheetSlicer = [](const QByteArray&, std::optional<int> expect) -> Result<SpriteSlice> {
        SpriteSlice slice;
        slice.frames = {{0, 0, 4, 4, 3}, {4, 0, 8, 4, 3}};
        slice.cellWidth = 4;
        slice.cellHeight = 4;
        slice.scale = 4;
        // The slicer words this warning itself; the tool passes it on under its own heading and
        // still writes the strip.
        if (expect)
            slice.warnings.append(u"expected "_qs + QString::number(*expect) + u" frames, found 2 — the sheet is not the grid that was asked for"_qs);
        // These bytes are no picture. The tool writes what the slicer returns without decoding it,
        // as the check of the saved file shows.
        slice.stripPng = "strip";
        return slice;
    };
    const QString reply = text("quorl_sprite_slice", R"({"path": "data/images/sheet.png", "expect": 3})");
    // Two frames in one row give the grid [2,1], and the cell size becomes the sprite's `w` and
    // `h`. Both files take the sheet's name with `.strip` before the extension and lie beside it.
    EXPECT_EQ(reply, u"2 frames → `data/images/sheet.strip.png` (cells 4×4, standing on one foot line; boxes in `data/images/sheet.strip.json`).\n"
                     u"Pixel art drawn 4× — scale the sprite by whole multiples of 4×4.\n\n```quorl\n"
                     u"*Sprite src:\"data/images/sheet.strip.png\" grid:[2,1] fps:8 filterQuality:none x:0 y:0 w:4 h:4\n```\n\n"
                     u"Look at these before using the strip:\n- expected 3 frames, found 2 — the sheet is not the grid that was asked for"_qs);
    EXPECT_EQ(read(u"data/images/sheet.strip.png"_qs), "strip");
    // The sheet is recorded by its path within the project, so the file holds nothing that depends
    // on where the project lies.
    EXPECT_TRUE(read(u"data/images/sheet.strip.json"_qs).startsWith("{\n  \"source\": \"data/images/sheet.png\",\n  \"cell\": {\n    \"w\": 4,"));
    EXPECT_TRUE(read(u"data/images/sheet.strip.json"_qs).endsWith("}\n"));
}

} // namespace
} // namespace quorl
