// "quorl view" keeps what a page stores: a button that counts visits in a Storage variable and adds
// a record per press, pressed with real X pointer events in a window of an X server (Xvfb); the
// viewer is ended and started again, and the page shows the count and the record it had.

#include "engine/engine_context.h"
#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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
const QRgb kCountColors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// The page: a magenta marker to find it by, a swatch for the stored visits, a swatch for the
// number of records, and the button below them.
constexpr const char* kPage =
    "@visits:0\n"
    "@notes:0\n"
    "Storage visits:$visits\n"
    "  Records collection:'notes' count:$notes\n"
    "    Container color:'#FFFFFFFF' width:200 height:260\n"
    "      Column crossAxisAlignment:start\n"
    "        Container width:160 height:20 color:'#FFFF00FF'\n"
    "        Container width:160 height:60 color:{visits == 0 ? '#FFFF0000' : visits == 1 ? "
    "'#FF00FF00' : '#FF0000FF'}\n"
    "        Container width:160 height:60 color:{notes == 0 ? '#FFFF0000' : notes == 1 ? "
    "'#FF00FF00' : '#FF0000FF'}\n"
    "        ElevatedButton onPressed:{visits = visits + 1; records.add('notes', n: visits)}\n"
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
        QFile file(project.filePath(u"page.quorl"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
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
        testing::startInOwnProcessGroup(
            viewer, QStringLiteral(QUORL_PROGRAM),
            {u"view"_qs, project.filePath(u"page.quorl"_qs), u"--size"_qs, u"200x260"_qs});
        ASSERT_TRUE(viewer.waitForStarted(5'000));
    }

    // Waits until the page shows `visits` and `records` as the swatches' colours; where it is.
    std::optional<QPoint> waitForCounts(int visits, int records)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const std::optional<QImage> captured = screen.capture();
            const std::optional<QPoint> origin = captured ? findMarker(*captured) : std::nullopt;
            if (!origin)
                continue;
            const QPoint visitsSwatch = *origin + QPoint(80, 50);
            const QPoint recordsSwatch = *origin + QPoint(80, 110);
            if (captured->pixel(visitsSwatch) == kCountColors[visits] &&
                captured->pixel(recordsSwatch) == kCountColors[records])
                return origin;
        }
        return std::nullopt;
    }

    void pressButton(QPoint origin)
    {
        QProcess click;
        click.setProcessEnvironment(environment());
        const QPoint button = origin + QPoint(40, 160);
        click.start(u"xdotool"_qs, {u"mousemove"_qs, QString::number(button.x()),
                                    QString::number(button.y()), u"click"_qs, u"1"_qs});
        ASSERT_TRUE(click.waitForFinished(10'000));
        ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir home;
    QProcess viewer;
    EngineContext engine{{{}, u"view-page-data-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewPageDataTest, StoredValuesAndRecordsSurviveARestartOfTheViewer)
{
    startViewer();
    std::optional<QPoint> origin = waitForCounts(0, 0);
    ASSERT_TRUE(origin) << "the page did not show: " << viewer.readAllStandardError().toStdString();
    pressButton(*origin);
    ASSERT_TRUE(waitForCounts(1, 1))
        << "the press was not counted: " << viewer.readAllStandardError().toStdString();
    testing::endProcessGroup(viewer);

    startViewer();
    origin = waitForCounts(1, 1);
    ASSERT_TRUE(origin) << "the page forgot its data: "
                        << viewer.readAllStandardError().toStdString();
    pressButton(*origin);
    EXPECT_TRUE(waitForCounts(2, 2)) << viewer.readAllStandardError().toStdString();

    // The data is kept in the user's folder, never beside the project's files.
    EXPECT_TRUE(QDir(home.filePath(u".quorl/view_data"_qs)).exists());
    EXPECT_EQ(QDir(project.path()).entryList(QDir::Files), QStringList{u"page.quorl"_qs});
}

} // namespace
} // namespace quorl
