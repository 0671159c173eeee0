// "quorl view" shows a page's overlays in a real window of an X server (Xvfb), pressed with real
// X pointer events: a declared dialog opened by a button and closed by a click on its barrier,
// and a link the viewer refuses to open, which it reports on standard error and in a toast that
// fades away by itself.

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "xvfb_screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorl {
// Named rather than anonymous: unity builds compile the window tests together.
namespace view_overlays_test {

constexpr QRgb kMarker = qRgb(255, 0, 255);
constexpr QRgb kDialogSwatch = qRgb(0, 255, 0);
constexpr QSize kWindow{300, 400};
// The page's body starts below the app bar; the buttons end this far below the body's top.
constexpr int kAppBarHeight = 56;
constexpr int kBelowButtons = 110;

// A marker to find the page by, two buttons of a known size below it, and the declared dialog:
// a green swatch.
constexpr const char* kPage =
    "Scaffold\n"
    "  AppBar id:appBar\n"
    "    Text 'Overlays' id:title\n"
    "  Column id:body crossAxisAlignment:start\n"
    "    Container color:'#FFFF00FF' width:160 height:20\n"
    "    SizedBox width:160 height:40\n"
    "      ElevatedButton onPressed:{navigator.showDialog('swatch')}\n"
    "        Text 'Open'\n"
    "    SizedBox height:10\n"
    "    SizedBox width:160 height:40\n"
    "      ElevatedButton onPressed:{navigator.show('ftp://example.org/x')}\n"
    "        Text 'Link'\n"
    "    Dialog id:'swatch'\n"
    "      Container color:'#FF00FF00' width:120 height:80\n";

// The first pixel that matches within `area` of the screen (all of it by default).
std::optional<QPoint> findPixel(const QImage& screen, const std::function<bool(QRgb)>& matches,
                                QRect area = {})
{
    area = area.isNull() ? screen.rect() : area & screen.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (matches(screen.pixel(x, y)))
                return QPoint(x, y);
    return std::nullopt;
}

// The toast's card: the theme's inverse surface, much darker than anything else below the
// buttons of the light page.
bool isToastCard(QRgb pixel)
{
    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

class ViewOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({400, 500})) << "Xvfb did not start";
        QFile file(project.filePath(u"page.quorl"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
        file.close();
        viewer.setProcessEnvironment(environment());
        testing::startInOwnProcessGroup(viewer, QStringLiteral(QUORL_PROGRAM),
                                        {u"view"_qs, project.filePath(u"page.quorl"_qs),
                                         u"--size"_qs,
                                         u"%1x%2"_qs.arg(kWindow.width()).arg(kWindow.height())});
        ASSERT_TRUE(viewer.waitForStarted(5'000));
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
        environment.insert(u"HOME"_qs, home.path());
        return environment;
    }

    // Waits until the screen satisfies `shows`; the last screen looked at, or none on time-out.
    std::optional<QImage> waitForScreen(const std::function<bool(const QImage&)>& shows,
                                        int milliseconds = 30'000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            if (captured && shows(*captured))
                return captured;
        }
        return std::nullopt;
    }

    void click(QPoint at)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(u"xdotool"_qs, {u"mousemove"_qs, QString::number(at.x()),
                                   QString::number(at.y()), u"click"_qs, u"1"_qs});
        ASSERT_TRUE(tool.waitForFinished(10'000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    QString errors()
    {
        standardError += QString::fromUtf8(viewer.readAllStandardError());
        return standardError;
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir home;
    QProcess viewer;
    QString standardError;
    EngineContext engine{{{}, u"view-overlays-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewOverlaysTest, ADeclaredDialogOpensAndARefusedLinkShowsAToastThatGoes)
{
    std::optional<QPoint> marker;
    ASSERT_TRUE(waitForScreen([&](const QImage& image) {
        marker = findPixel(image, [](QRgb p) { return p == kMarker; });
        return marker.has_value();
    })) << "the page did not show: "
        << errors().toStdString();
    const auto dialogShown = [](const QImage& image) {
        return findPixel(image, [](QRgb p) { return p == kDialogSwatch; }).has_value();
    };
    ASSERT_FALSE(dialogShown(*screen.capture())) << "a declared dialog takes no room";

    // The page's background, away from its views.
    const QPoint backgroundSpot = *marker + QPoint(250, 250);
    const QRgb background = screen.capture()->pixel(backgroundSpot);

    click(*marker + QPoint(80, 40));
    ASSERT_TRUE(waitForScreen(dialogShown)) << errors().toStdString();
    // A click on the barrier, right of the buttons and far from the dialog in the middle (the
    // pointer stays clear of where the toast will show).
    click(*marker + QPoint(250, 40));
    ASSERT_TRUE(waitForScreen([&](const QImage& image) {
        return !dialogShown(image) && image.pixel(backgroundSpot) == background;
    })) << "the barrier did not close the dialog";

    // The window below the buttons (the screen around the window is black).
    const QRect belowButtons(QPoint(marker->x(), marker->y() + kBelowButtons),
                             QPoint(marker->x() + kWindow.width() - 1,
                                    marker->y() - kAppBarHeight + kWindow.height() - 1));
    const auto toastShown = [&](const QImage& image) {
        return findPixel(image, isToastCard, belowButtons).has_value();
    };
    ASSERT_FALSE(toastShown(*screen.capture()));
    click(*marker + QPoint(80, 90));
    ASSERT_TRUE(waitForScreen(toastShown)) << errors().toStdString();
    EXPECT_TRUE(errors().contains(u"navigator: not opened: ftp://example.org/x"_qs))
        << errors().toStdString();
    // It fades away by itself (two seconds and its fades).
    EXPECT_TRUE(waitForScreen([&](const QImage& image) { return !toastShown(image); }, 10'000))
        << "the toast stayed";
}

} // namespace view_overlays_test
} // namespace quorl
