// "quorl view" of a page with a QuorlScroll of 1,000 templated cards, in a real window of an X
// server (Xvfb) driven by real X key events (xdotool): Arrow Down held for a second moves the
// focus several cards down, accelerating, Page Down moves a page and Space selects. A marker above
// the list changes colour as the focus and the selection get there.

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
namespace view_scroll_test {

constexpr QRgb kWaiting = qRgb(255, 0, 255);
constexpr QRgb kHeld = qRgb(0, 255, 0);
constexpr QRgb kSelected = qRgb(0, 255, 255);

// Magenta at first, green once the focus passed card 4, cyan once a card past 9 is selected.
constexpr const char* kCardsPage =
    "@focused:0\n"
    "@picked:-1\n"
    "Column crossAxisAlignment:stretch\n"
    "  Container height:20 color:{picked >= 9 ? '#FF00FFFF' : (focused >= 4 ? '#FF00FF00' : "
    "'#FFFF00FF')}\n"
    "  Expanded\n"
    "    QuorlScroll itemCount:1000 autofocus:true onIndexChanged:(index, isFocused) {focused = "
    "index} onSelect:(index) {picked = index}\n"
    "      #config spacing:8\n"
    "        #padding all 12\n"
    "        #estimatedItemSize width:400 height:72\n"
    "      @Macros id:itemBuilder index:0 isFocused:false\n"
    "        Container height:72 color:{isFocused ? '#FFD0E0FF' : '#FFF4F4F4'}\n"
    "          Text $'Card ${index}'\n"
    "      @Macros id:selectorBuilder isFocused:false\n"
    "        Container color:'#FF3366FF'\n";

std::optional<QPoint> findPixel(const QImage& screen, QRgb color)
{
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == color)
                return QPoint(x, y);
    return std::nullopt;
}

class ViewScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({500, 700})) << "Xvfb did not start";
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

    void view(const char* page)
    {
        QFile file(project.filePath(u"page.quorl"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page);
        file.close();
        viewer.setProcessEnvironment(environment());
        testing::startInOwnProcessGroup(
            viewer, QStringLiteral(QUORL_PROGRAM),
            {u"view"_qs, project.filePath(u"page.quorl"_qs), u"--size"_qs, u"420x640"_qs});
        ASSERT_TRUE(viewer.waitForStarted(5'000));
        std::optional<QPoint> marker;
        ASSERT_TRUE(waitForScreen([&](const QImage& image) {
            marker = findPixel(image, kWaiting);
            return marker.has_value();
        })) << "the page did not show: "
            << errors().toStdString();
        // Keys go to the window under the pointer (there is no window manager): the pointer rests
        // on the marker, above the list, so no hover moves the focus.
        xdotool({u"mousemove"_qs, QString::number(marker->x() + 200),
                 QString::number(marker->y() + 5)});
        m_marker = *marker;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
        environment.insert(u"HOME"_qs, home.path());
        return environment;
    }

    std::optional<QImage> waitForScreen(const std::function<bool(const QImage&)>& shows,
                                        int milliseconds = 30'000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const std::optional<QImage> captured = screen.capture();
            if (captured && shows(*captured))
                return captured;
        }
        return std::nullopt;
    }

    QRgb markerOnceIt(QRgb wanted)
    {
        QRgb seen = kWaiting;
        waitForScreen([&](const QImage& image) {
            seen = image.pixel(m_marker);
            return seen == wanted;
        });
        return seen;
    }

    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(u"xdotool"_qs, arguments);
        ASSERT_TRUE(tool.waitForFinished(20'000));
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
    QPoint m_marker;
    EngineContext engine{{{}, u"view-scroll-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewScrollTest, HeldDownAcceleratesThenPageDownAndSpaceSelect)
{
    view(kCardsPage);
    // Down held for a second: one card at once, then continuous movement.
    xdotool({u"keydown"_qs, u"Down"_qs, u"sleep"_qs, u"1"_qs, u"keyup"_qs, u"Down"_qs});
    EXPECT_EQ(markerOnceIt(kHeld), kHeld)
        << "the held key did not move the focus past card 4: " << errors().toStdString();
    xdotool({u"key"_qs, u"--delay"_qs, u"300"_qs, u"Next"_qs, u"space"_qs});
    EXPECT_EQ(markerOnceIt(kSelected), kSelected)
        << "Page Down and Space did not select a card past 9: " << errors().toStdString();
    EXPECT_TRUE(errors().contains(u"[SCROLL] ROOT _navigateParentStep dir=AxisDirection.down"_qs))
        << errors().toStdString();
}

} // namespace view_scroll_test
} // namespace quorl
