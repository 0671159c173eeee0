// "quorl render" run as a program: a page it cannot draw as written names the file and line on
// standard error and ends with 1; a page it can draws the reviewed image and says nothing.

#include "quorl_program.h"

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "http/http_server.h"
#include "toolkit/testing/golden/image_golden.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {

using namespace Qt::StringLiterals;
namespace {

using test::ProgramOutput;
using test::runQuorlProgram;

class RenderCommandTest : public ::testing::Test {
protected:
    QString writePage(const QString& name, const QByteArray& markup)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(markup);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(RenderCommandTest, APageThatCannotBeDrawnAsWrittenSaysWhereAndFails)
{
    struct Case {
        const char* name;
        QByteArray markup;
        // What standard error must hold: the page's path, a colon and this.
        QString where;
    };
    const Case cases[] = {
        {"empty chain", "Column\n  Text 'before'\n  Chain\n  Text 'after'\n", u":3: "_s},
        {"switcher without children", "Column\n  Text 'before'\n  Switcher 'a'\n", u":3: "_s},
        {"tab-indented line", "Column\n  Text 'one'\n\tText 'two'\n  Text 'three'\n", u":3: "_s},
        {"unknown element", "Column\n  Text 'one'\n  Gizmo\n  Text 'three'\n", u":3: "_s},
        {"a length that does not parse", "Column\n  Text 'one'\n  SizedBox width:'wide' height:4\n",
         u":3: SizedBox: the parameter \"width\""_s},
        {"a colour that does not parse (colours carry no line)",
         "Column\n  Container width:4 height:4 color:'greenish'\n",
         u": the parameter \"color\" expects a Color; the value \"greenish\""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = writePage(u"page.quorl"_s, c.markup);
        const QString out = dir.filePath(u"out.png"_s);
        QFile::remove(out);
        const ProgramOutput run = runQuorlProgram({u"render"_s, page, out});
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(page + c.where)) << run.errors.toStdString();
        // The rest of the page is still drawn.
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
    }
}

// A page's requests name the program that sends them, with its version, as the editor's do.
TEST_F(RenderCommandTest, APagesRequestsCarryTheProgramsVersion)
{
    EngineContext engine{{{}, u"render-command-test"_s}};
    EngineContext::Scope scope{engine};
    QByteArray userAgent;
    HttpServer server([&userAgent](const HttpRequest& request, const HttpResponder& responder) {
        for (const auto& [name, value] : request.headers) {
            if (name == "user-agent")
                userAgent = value;
        }
        responder.send(200, R"({"title":"fetched"})", "application/json");
    });
    const Result<quint16> port = server.listen(0);
    ASSERT_TRUE(port.has_value());
    const QString page = writePage(
        u"page.quorl"_s, "@item:null\nHttpData url:'http://127.0.0.1:" + QByteArray::number(*port) +
                             "/item' data:$item\n  Text 'loading' id:'loading'\n"
                             "  Text {item.title} id:'ready'\n");

    // The server answers on this thread, so the program is waited for with the loop running.
    QProcess render;
    render.start(QStringLiteral(QUORL_PROGRAM), {u"render"_s, page, dir.filePath(u"out.png"_s)});
    const QDeadlineTimer deadline(120'000);
    while (render.state() != QProcess::NotRunning && !deadline.hasExpired())
        processEventsOrWait(20);
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    // The version "quorl --version" prints.
    const QString version = runQuorlProgram({u"--version"_s}).out.trimmed().mid(6);
    ASSERT_FALSE(version.isEmpty());
    EXPECT_TRUE(userAgent.startsWith(QByteArray("Quorl-Client/" + version.toUtf8() + " DESKTOP ")))
        << userAgent.toStdString();
}

// The page of the review's findings, through the program as a user renders it.
TEST_F(RenderCommandTest, TheReviewPageRendersToItsGoldenImage)
{
    const QString out = dir.filePath(u"review.png"_s);
    const ProgramOutput run =
        runQuorlProgram({u"render"_s, QStringLiteral(APP_GOLDEN_DIR "/review_page.quorl"), out,
                         u"--size"_s, u"360x330"_s});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"review_page.quorl"_s)) << run.errors.toStdString();
    const tk::GoldenResult result =
        tk::matchesGolden(QImage(out), QStringLiteral(APP_GOLDEN_DIR), u"review_page"_s);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

// "--locale" is the language the page's platform reports: the project's string tables resolve it
// (a region falls back to its language, a missing language to the manifest's default), and the
// page draws the texts of the table it chose.
TEST_F(RenderCommandTest, TheLocaleOptionChoosesTheProjectsStringTable)
{
    QDir(dir.path()).mkpath(u"data/strings"_s);
    writePage(u"project.json"_s, R"({"schemaVersion": 1, "locales": "ru"})");
    writePage(u"data/strings/app_en.json"_s, R"({"swatch": "#FFFF0000", "hello": "Hello"})");
    writePage(u"data/strings/app_ru.json"_s, R"({"swatch": "#FF00FF00", "hello": "Привет"})");
    writePage(u"data/strings/app_pt_BR.json"_s, R"({"swatch": "#FF0000FF", "hello": "Olá"})");
    const QString page =
        writePage(u"page.quorl"_s, "Column crossAxisAlignment:start\n"
                                   "  Container width:40 height:40 color:{strings.swatch}\n"
                                   "  Text {strings.hello}\n");
    struct Case {
        QString locale;
        QRgb swatch;
    };
    const Case cases[] =
        {
            {u"en-US"_s, qRgb(255, 0, 0)}, {u"ru-RU"_s, qRgb(0, 255, 0)},
            {u"ru"_s, qRgb(0, 255, 0)},    {u"pt-PT"_s, qRgb(0, 0, 255)},
            {u"de-DE"_s, qRgb(0, 255, 0)}, // no German table: the manifest's default
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toStdString());
        const QString out = dir.filePath(u"out.png"_s);
        QFile::remove(out);
        const ProgramOutput run = runQuorlProgram(
            {u"render"_s, page, out, u"--size"_s, u"120x80"_s, u"--locale"_s, c.locale});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(20, 20), c.swatch);
    }

    const ProgramOutput refused =
        runQuorlProgram({u"render"_s, page, dir.filePath(u"out.png"_s), u"--locale"_s, u"r u"_s});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.errors.contains(u"the locale must be a language tag"_s))
        << refused.errors.toStdString();
}

// A collection the page reads is loaded before the picture is taken: on its first load it imports
// the project's fixture under the project's record schema ("7" becomes the number 7), at the
// schema's version (so no migration runs on it, as on the first run of the application), and the
// page draws it rather than its loading child.
TEST_F(RenderCommandTest, ThePageShowsTheProjectsFixtureRecordsRatherThanLoading)
{
    QDir(dir.path()).mkpath(u"data/records"_s);
    writePage(u"project.json"_s, R"({"schemaVersion": 1})");
    // The fixture is written at the schema's version: the migration to it must not run on it.
    writePage(u"data/records/schema.quorl"_s,
              "Collection 'notes' version:2\n  Field 'n' type:'number'\n  Migration to:2\n"
              "    Each (r){ put(r, 'n', 100) }\n");
    writePage(u"data/records/notes.fixture.json"_s, R"([{"id": "a", "n": "7"}])");
    const QString page = writePage(
        u"page.quorl"_s, "@rows:{[]}\n"
                         "Records collection:'notes' data:$rows\n"
                         "  Container id:loading width:40 height:40 color:'#FF0000FF'\n"
                         "  Container id:ready width:40 height:40 color:{rows[0]['n'] + 1 == 8 ? "
                         "'#FF00FF00' : '#FFFF0000'}\n");
    const QString out = dir.filePath(u"out.png"_s);
    const ProgramOutput run = runQuorlProgram({u"render"_s, page, out, u"--size"_s, u"80x80"_s});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 255, 0))
        << "blue: still loading; red: the fixture's text was not made a number, or the "
           "fixture was migrated as if it were older than the schema";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3u)
        << "rendering writes nothing beside the project's files but the picture";
}

// The page's theme comes from its project: the brand kit's theme under the project's own files,
// "--theme" choosing the mode and "--seed" the primary colour over them, the product's default
// scheme without any; a theme file's mistake is told with its file and key, and the rest of the
// theme stands.
TEST_F(RenderCommandTest, ThePageIsDrawnInItsProjectsTheme)
{
    const auto write = [&](const QString& path, const QByteArray& text) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(path)).path());
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(u"project.json"_s, R"({"title": "Themed", "brandKit": {"uid": "kit"}})");
    write(u"data/theme/brandkit/light.json"_s,
          R"({"colors": {"backgroundPage": "#DDDDDD", "primary": "#B3261E"}})");
    write(u"data/theme/light.json"_s, R"({"colors": {"primary": "#0061A4", "hero": "blue-ish"}})");
    write(u"data/theme/dark.json"_s, R"({"colors": {"backgroundPage": "#101010"}})");
    // A 100 px square in the primary colour on the page.
    const QString page = writePage(
        u"page.quorl"_s, "Column\n  Container width:100 height:100 color:{theme.colors.primary}\n");

    const struct {
        const char* name;
        QStringList options;
        QRgb page;
        QRgb primary;
    } cases[] = {
        {"the project's light mode over the kit", {}, qRgb(0xDD, 0xDD, 0xDD), qRgb(0x00, 0x61, 0xA4)},
        {"--theme dark", {u"--theme"_s, u"dark"_s}, qRgb(0x10, 0x10, 0x10), 0},
        {"--seed over the project", {u"--seed"_s, u"#FF00FF00"_s}, qRgb(0xDD, 0xDD, 0xDD),
         qRgb(0x00, 0xFF, 0x00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(u"out.png"_s);
        const ProgramOutput run = runQuorlProgram(QStringList{u"render"_s, page, out, u"--size"_s,
                                                              u"200x200"_s} +
                                                  c.options);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(
            u"data/theme/light.json: colors.hero: \"blue-ish\" is not a colour"_s))
            << run.errors.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(190, 190), c.page);
        if (c.primary != 0) {
            EXPECT_EQ(image.pixel(50, 50), c.primary);
        }
    }

    // Without any theme file: the default violet scheme's page.
    QTemporaryDir plain;
    QFile bare(plain.filePath(u"page.quorl"_s));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write("Column\n  Container width:100 height:100 color:{theme.colors.primary}\n");
    bare.close();
    const QString out = plain.filePath(u"out.png"_s);
    const ProgramOutput run =
        runQuorlProgram({u"render"_s, bare.fileName(), out, u"--size"_s, u"200x200"_s});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage image(out);
    EXPECT_EQ(image.pixel(50, 50), qRgb(0x6D, 0x3B, 0xF5));
    EXPECT_EQ(image.pixel(190, 190) & 0xFFFFFF, 0xFDF7FFu) << std::hex << image.pixel(190, 190);
}

// A Markdown "quorl" code block is drawn with the analyzer's colours: its pixels hold more hues
// than the same code in a plain block.
TEST_F(RenderCommandTest, MarkdownQuorlCodeBlocksAreColoured)
{
    const QByteArray code = "Column spacing:8\n  Text \"Hello\" color:#FF0000\n  // a note\n";
    auto huesOf = [&](const QByteArray& language) {
        writePage(u"notes.md"_s, "```" + language + "\n" + code + "```\n");
        const QString page = writePage(u"page.quorl"_s, "Markdown src:'notes.md'\n");
        const QString out = dir.filePath(u"out.png"_s);
        QFile::remove(out);
        const ProgramOutput run =
            runQuorlProgram({u"render"_s, page, out, u"--size"_s, u"400x160"_s});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage image(out);
        QSet<int> hues;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.hsvSaturation() > 80 && colour.value() > 60)
                    hues.insert(colour.hsvHue() / 30);
            }
        }
        return hues.size();
    };
    const int plain = huesOf("text");
    EXPECT_GE(huesOf("quorl"), plain + 2) << "plain hues: " << plain;
}

} // namespace
} // namespace quorl
