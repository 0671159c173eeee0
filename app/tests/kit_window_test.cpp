// "quorl kit" in a real window under Xvfb: the controls are drawn, a click on the toggle flips it
// and a click on the swatch opens the colour picker. The mouse comes from xdotool.

#include "xvfb_screen.h"
#include "async/event_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class KitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
    }
    void TearDown() override { testing::endProcessGroup(gallery); }

    void click(int x, int y)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(xdotool,
                   {u"mousemove"_qs, QString::number(x), QString::number(y), u"click"_qs, u"1"_qs});
        ASSERT_TRUE(tool.waitForFinished(10'000));
    }
    // The region once it differs from `before`, or the last capture when the time is up.
    std::optional<QImage> waitForChange(const QImage& before, QRect region)
    {
        QDeadlineTimer deadline(10'000);
        std::optional<QImage> captured;
        while (!deadline.hasExpired()) {
            processEventsOrWait(50);
            captured = screen.capture();
            if (captured && captured->copy(region) != before.copy(region))
                break;
        }
        return captured;
    }
    bool waitForPixel(QPoint at, QRgb wanted)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && gallery.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            if (captured && captured->pixel(at) == wanted)
                return true;
        }
        return false;
    }

    testing::XvfbScreen screen;
    QProcess gallery;
    QString xdotool;
};

TEST_F(KitWindowTest, TheControlsAnswerTheMouse)
{
    ASSERT_TRUE(screen.start({800, 600})) << "Xvfb did not start";
    gallery.setProcessEnvironment(testing::windowProgramEnvironment(screen));
    testing::startInOwnProcessGroup(gallery, QStringLiteral(QUORL_PROGRAM), {u"kit"_qs});
    ASSERT_TRUE(gallery.waitForStarted(5'000));

    // The primary button's ground, 4 px inside its left edge, once the window shows.
    ASSERT_TRUE(waitForPixel({24 + 4, 24 + 16}, qRgb(0x9B, 0x8A, 0xFB)))
        << "no window showed the kit: " << gallery.readAllStandardError().toStdString();
    const std::optional<QImage> before = screen.capture();
    ASSERT_TRUE(before);

    // The toggle (52 x 30) sits 16 below the 32-high button row.
    const QRect toggle(24, 24 + 32 + 16, 52, 30);
    click(toggle.center().x(), toggle.center().y());
    const std::optional<QImage> flipped = waitForChange(*before, toggle);
    ASSERT_TRUE(flipped);
    EXPECT_NE(flipped->copy(toggle), before->copy(toggle)) << "the toggle did not flip";
    EXPECT_EQ(flipped->pixel(toggle.left() + 8, toggle.center().y()), qRgb(0x9B, 0x8A, 0xFB))
        << "on: the track's left part is the primary colour";

    // The swatch follows the 140-wide stepper; the picker opens below it.
    const QPoint swatch(24 + 140 + 12 + 14, toggle.bottom() + 16 + 14);
    const QRect below(swatch.x() - 14, swatch.y() + 20, 248, 150);
    click(swatch.x(), swatch.y());
    const std::optional<QImage> opened = waitForChange(*flipped, below);
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->copy(below), flipped->copy(below)) << "no picker opened below the swatch";
}

} // namespace
} // namespace quorl
