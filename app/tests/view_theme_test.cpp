// "quorl view" shows a page in its project's theme and keeps the chosen mode: in a small project
// with a light and a dark theme file, the page's own button calls theme.toggle(), pressed with
// real X pointer events in a window of an X server (Xvfb); the whole page turns to the dark
// theme's page colour; the viewer is ended and started again, and the page is still dark.

#include "async/event_waits.h"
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

constexpr QRgb kThemeMarker = qRgb(255, 0, 255);
constexpr QRgb kLightPage = qRgb(0xEE, 0xEE, 0xEE);
constexpr QRgb kDarkPage = qRgb(0x10, 0x10, 0x10);

constexpr const char* kLightTheme =
    R"({"colors": {"primary": "#0061A4", "backgroundPage": "#EEEEEE"}})";
constexpr const char* kDarkTheme =
    R"({"colors": {"primary": "#9ECAFF", "backgroundPage": "#101010"}})";

// A magenta marker to find the page by, a gap that shows the page colour, then the switch.
constexpr const char* kThemePage = "Column crossAxisAlignment:start\n"
                                   "  Container width:160 height:20 color:'#FFFF00FF'\n"
                                   "  SizedBox width:160 height:40\n"
                                   "  FilledButton onPressed:{theme.toggle()}\n"
                                   "    Text 'Dark'\n";

std::optional<QPoint> findThemeMarker(const QImage& screen)
{
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == kThemeMarker)
                return QPoint(x, y);
    return std::nullopt;
}

class ViewThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({400, 400})) << "Xvfb did not start";
        ASSERT_TRUE(QDir(project.path()).mkpath(u"data/theme"_qs));
        writeFile(u"project.json"_qs, R"({"schemaVersion": 1})");
        writeFile(u"data/theme/light.json"_qs, kLightTheme);
        writeFile(u"data/theme/dark.json"_qs, kDarkTheme);
        writeFile(u"page.quorl"_qs, kThemePage);
    }

    void writeFile(const QString& path, const char* text)
    {
        QFile file(project.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
        environment.insert(u"HOME"_qs, home.path());
        return environment;
    }

    void startViewer()
    {
        viewer.setProcessEnvironment(environment());
        testing::startInOwnProcessGroup(
            viewer, QStringLiteral(QUORL_PROGRAM),
            {u"view"_qs, project.filePath(u"page.quorl"_qs), u"--size"_qs, u"200x200"_qs});
        ASSERT_TRUE(viewer.waitForStarted(5'000));
    }

    // Waits until the page lies on `page`, below the marker and at the far corner of the window;
    // where the page is.
    std::optional<QPoint> waitForPageColour(QRgb page)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            const std::optional<QPoint> origin =
                captured ? findThemeMarker(*captured) : std::nullopt;
            if (!origin)
                continue;
            if (captured->pixel(*origin + QPoint(80, 40)) == page &&
                captured->pixel(*origin + QPoint(190, 180)) == page)
                return origin;
        }
        return std::nullopt;
    }

    void pressSwitch(QPoint origin)
    {
        QProcess click;
        click.setProcessEnvironment(environment());
        const QPoint button = origin + QPoint(30, 80);
        click.start(u"xdotool"_qs,
                    {u"mousemove"_qs, u"395"_qs, u"395"_qs, u"sleep"_qs, u"0.2"_qs, u"mousemove"_qs,
                     QString::number(button.x()), QString::number(button.y()), u"sleep"_qs,
                     u"0.2"_qs, u"click"_qs, u"1"_qs, u"mousemove"_qs, u"395"_qs, u"395"_qs});
        ASSERT_TRUE(click.waitForFinished(10'000));
        ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir home;
    QProcess viewer;
    EngineContext engine{{{}, u"view-theme-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewThemeTest, TheSwitchTurnsThePageDarkAndTheViewerKeepsIt)
{
    startViewer();
    std::optional<QPoint> origin = waitForPageColour(kLightPage);
    ASSERT_TRUE(origin) << "the page was not shown on its light theme: "
                        << viewer.readAllStandardError().toStdString();
    pressSwitch(*origin);
    ASSERT_TRUE(waitForPageColour(kDarkPage))
        << "the switch did not turn the page dark: " << viewer.readAllStandardError().toStdString();
    testing::endProcessGroup(viewer);

    startViewer();
    origin = waitForPageColour(kDarkPage);
    ASSERT_TRUE(origin) << "the viewer forgot the dark mode: "
                        << viewer.readAllStandardError().toStdString();
    pressSwitch(*origin);
    EXPECT_TRUE(waitForPageColour(kLightPage)) << viewer.readAllStandardError().toStdString();
}

} // namespace
} // namespace quorl
