// "quorl view" keeps what a page stores: in a small project with a record schema, a fixture and
// two string tables, a button counts visits in a Storage variable, adds a record and switches the
// language, pressed with real X pointer events in a window of an X server (Xvfb); the viewer is
// ended and started again, and the page shows the count, the records and the language it had.

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

constexpr QRgb kMarker = qRgb(255, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
const QRgb kCountColors[] = {kRed, kGreen, qRgb(0, 0, 255)};

// The project: the schema makes "n" a number, the fixture starts the collection with one record
// whose "n" is written as text, and the tables give the language a swatch colour of its own.
constexpr const char* kSchema = "Collection 'notes'\n"
                                "  Field 'n' type:'number'\n";
constexpr const char* kFixture = R"([{"id": "a_welcome", "n": "7"}])";
constexpr const char* kEnglish = R"({"swatch": "#FFFF0000"})";
constexpr const char* kRussian = R"({"swatch": "#FF00FF00"})";

// The page, from the top: a magenta marker to find it by, then 40-high swatches for the stored
// visits, the number of records past the fixture's, the language, and whether the fixture's "n"
// became a number (7 + 1 is 8, where the text "7" would give "71"); the button below them.
constexpr const char* kPage =
    "@visits:0\n"
    "@notes:0\n"
    "@rows:{[]}\n"
    "Storage visits:$visits\n"
    "  Records collection:'notes' count:$notes data:$rows\n"
    "    Container color:'#FFFFFFFF' width:200 height:260\n"
    "      Column crossAxisAlignment:start\n"
    "        Container width:160 height:20 color:'#FFFF00FF'\n"
    "        Container width:160 height:40 color:{visits == 0 ? '#FFFF0000' : visits == 1 ? "
    "'#FF00FF00' : '#FF0000FF'}\n"
    "        Container width:160 height:40 color:{notes == 1 ? '#FFFF0000' : notes == 2 ? "
    "'#FF00FF00' : '#FF0000FF'}\n"
    "        Container width:160 height:40 color:{strings.swatch}\n"
    "        Container width:160 height:40 color:{notes > 0 && rows[0]['n'] + 1 == 8 ? '#FF00FF00' : "
    "'#FFFF0000'}\n"
    "        ElevatedButton onPressed:{visits = visits + 1; records.add('notes', n: visits); "
    "strings.set('ru')}\n"
    "          Text 'Visit'\n";

std::optional<QPoint> findMarker(const QImage& screen)
{
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == kMarker)
                return QPoint(x, y);
    return std::nullopt;
}

class ViewPageDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({400, 400})) << "Xvfb did not start";
        ASSERT_TRUE(QDir(project.path()).mkpath(u"data/records"_qs));
        ASSERT_TRUE(QDir(project.path()).mkpath(u"data/strings"_qs));
        writeProjectFile(u"project.json"_qs, R"({"schemaVersion": 1})");
        writeProjectFile(u"data/records/schema.quorl"_qs, kSchema);
        writeProjectFile(u"data/records/notes.fixture.json"_qs, kFixture);
        writeProjectFile(u"data/strings/app_en.json"_qs, kEnglish);
        writeProjectFile(u"data/strings/app_ru.json"_qs, kRussian);
        writeProjectFile(u"page.quorl"_qs, kPage);
    }

    void writeProjectFile(const QString& path, const char* text)
    {
        QFile file(project.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        projectFiles.append(path);
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
        // The user's folder, where the viewer keeps the page's data.
        environment.insert(u"HOME"_qs, home.path());
        return environment;
    }

    void startViewer()
    {
        viewer.setProcessEnvironment(environment());
        testing::startInOwnProcessGroup(viewer, QStringLiteral(QUORL_PROGRAM),
                                        {u"view"_qs, project.filePath(u"page.quorl"_qs),
                                         u"--size"_qs, u"200x260"_qs, u"--locale"_qs, u"en-US"_qs});
        ASSERT_TRUE(viewer.waitForStarted(5'000));
    }

    // Waits until the page shows `visits`, `added` records past the fixture's and the language's
    // swatch, with the fixture's number read as a number; where the page is.
    std::optional<QPoint> waitForPage(int visits, int added, QRgb language)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            const std::optional<QPoint> origin = captured ? findMarker(*captured) : std::nullopt;
            if (!origin)
                continue;
            auto swatch = [&](int row) { return captured->pixel(*origin + QPoint(80, 40 * row)); };
            if (swatch(1) == kCountColors[visits] && swatch(2) == kCountColors[added] &&
                swatch(3) == language && swatch(4) == kGreen)
                return origin;
        }
        return std::nullopt;
    }

    void pressButton(QPoint origin)
    {
        QProcess click;
        click.setProcessEnvironment(environment());
        const QPoint button = origin + QPoint(40, 200);
        // The pointer comes from outside the window, as a person's does: after a restart it
        // would otherwise rest on the button already, and a move there would make no event.
        click.start(u"xdotool"_qs, {u"mousemove"_qs, u"395"_qs, u"395"_qs, u"sleep"_qs,
                                    u"0.2"_qs, u"mousemove"_qs, QString::number(button.x()),
                                    QString::number(button.y()), u"sleep"_qs, u"0.2"_qs,
                                    u"click"_qs, u"1"_qs});
        ASSERT_TRUE(click.waitForFinished(10'000));
        ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir home;
    QProcess viewer;
    QStringList projectFiles;
    EngineContext engine{{{}, u"view-page-data-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewPageDataTest, StoredValuesRecordsAndTheLanguageSurviveARestartOfTheViewer)
{
    startViewer();
    std::optional<QPoint> origin = waitForPage(0, 0, kRed);
    ASSERT_TRUE(origin) << "the page did not show its fixture in English: "
                        << viewer.readAllStandardError().toStdString();
    pressButton(*origin);
    ASSERT_TRUE(waitForPage(1, 1, kGreen))
        << "the press was not counted: " << viewer.readAllStandardError().toStdString();
    testing::endProcessGroup(viewer);

    // The platform still says English: the language chosen on the page wins.
    startViewer();
    origin = waitForPage(1, 1, kGreen);
    ASSERT_TRUE(origin) << "the page forgot its data: "
                        << viewer.readAllStandardError().toStdString();
    pressButton(*origin);
    EXPECT_TRUE(waitForPage(2, 2, kGreen)) << viewer.readAllStandardError().toStdString();

    // The data is kept in the user's folder, never beside the project's files.
    EXPECT_TRUE(QDir(home.filePath(u".quorl/view_data"_qs)).exists());
    QStringList written;
    QDirIterator files(project.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        written.append(QDir(project.path()).relativeFilePath(files.next()));
    written.sort();
    projectFiles.sort();
    EXPECT_EQ(written, projectFiles);
}

} // namespace
} // namespace quorl
