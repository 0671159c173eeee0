// "quorl view" showing a project page in a real window of an X server (Xvfb): the window's
// pixels, read from the server's frame buffer, show the page's project picture, its inline
// picture, its network picture (from a loopback server) and its decorated box, as the reviewed
// golden does. Nothing leaves the machine.

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "http/http_server.h"
#include "toolkit/testing/golden/image_golden.h"
#include "xvfb_screen.h"

#include <QBuffer>
#include <QByteArray>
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

constexpr int kPageWidth = 160;
constexpr int kPageHeight = 280;

QByteArray pngOf(QRgb color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The top-left corner of the page: the first pixel of the project picture (pure red).
std::optional<QPoint> findPage(const QImage& screen)
{
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == qRgb(255, 0, 0))
                return QPoint(x, y);
    return std::nullopt;
}

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<HttpServer>(
            [](const HttpRequest& request, const HttpResponder& responder) {
                if (request.path == u"/blue.png")
                    responder.send(200, pngOf(qRgb(0, 0, 255)), "image/png");
                else
                    responder.send(404, "no such image");
            });
        const Result<quint16> port = server->listen(0);
        ASSERT_TRUE(port.has_value());
        writeProject(*port);
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

    void writeProject(quint16 port)
    {
        QDir(project.path()).mkpath(u"pictures"_qs);
        QFile asset(project.filePath(u"pictures/red.png"_qs));
        ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
        asset.write(pngOf(qRgb(255, 0, 0)));
        asset.close();
        const QString page = u"Container color:'#FFFFFFFF'\n"
                             "  Column crossAxisAlignment:start\n"
                             "    Image src:'pictures/red.png' width:120 height:60 fit:fill\n"
                             "    Image src:'data:image/png;base64,"_qs +
                             QString::fromLatin1(pngOf(qRgb(0, 255, 0)).toBase64()) +
                             u"' width:120 height:60 fit:fill\n"
                             "    Image src:'http://127.0.0.1:"_qs +
                             QString::number(port) +
                             u"/blue.png' width:120 height:60 fit:fill\n"
                             "    Container width:120 height:60\n"
                             "      #decoration color:'#FFFFFF00'\n"
                             "        #border all width:6 color:'#FF000000'\n"_qs;
        QFile file(project.filePath(u"page.quorl"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page.toUtf8());
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QProcess viewer;
    EngineContext engine{{{}, u"view-window-test"_qs}};
    EngineContext::Scope scope{engine};
    std::unique_ptr<HttpServer> server;
};

TEST_F(ViewWindowTest, ShowsTheProjectPageWithItsPicturesAndDecorationsInAWindow)
{
    ASSERT_TRUE(screen.start({400, 400})) << "Xvfb did not start";
    const QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
    viewer.setProcessEnvironment(environment);
    testing::startInOwnProcessGroup(viewer, QStringLiteral(QUORL_PROGRAM),
                                    {u"view"_qs, project.filePath(u"page.quorl"_qs), u"--size"_qs,
                                     u"%1x%2"_qs.arg(kPageWidth).arg(kPageHeight), u"--theme"_qs,
                                     u"dark"_qs});
    ASSERT_TRUE(viewer.waitForStarted(5'000));

    // Each picture arrives on its own (the network one, the inline one decoded off the
    // window's thread), so the capture waits until all three bands are drawn; a page that
    // never completes is kept to show what was missing.
    const auto allPicturesShown = [](const QImage& shown) {
        return shown.pixel(60, 30) == qRgb(255, 0, 0) && shown.pixel(60, 90) == qRgb(0, 255, 0) &&
               shown.pixel(60, 150) == qRgb(0, 0, 255);
    };
    // A capture can also fall in the middle of the window's flush to the screen, so the page is
    // taken once two captures in a row agree.
    std::optional<QImage> page;
    QDeadlineTimer deadline(30'000);
    while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
        processEventsOrWait(50);
        const std::optional<QImage> captured = screen.capture();
        const std::optional<QPoint> origin = captured ? findPage(*captured) : std::nullopt;
        if (!origin)
            continue;
        const QImage shown = captured->copy(origin->x(), origin->y(), kPageWidth, kPageHeight);
        const bool settled = page && *page == shown;
        page = shown;
        if (settled && allPicturesShown(shown))
            break;
    }
    ASSERT_TRUE(page) << "no window showed the page: "
                      << viewer.readAllStandardError().toStdString();

    EXPECT_EQ(page->pixel(60, 30), qRgb(255, 0, 0));      // the project picture
    EXPECT_EQ(page->pixel(60, 90), qRgb(0, 255, 0));      // the inline picture
    EXPECT_EQ(page->pixel(60, 150), qRgb(0, 0, 255));     // the network picture
    EXPECT_EQ(page->pixel(60, 210), qRgb(255, 255, 0));   // the decorated box's fill
    EXPECT_EQ(page->pixel(2, 182), qRgb(0, 0, 0));        // and its border
    EXPECT_EQ(page->pixel(140, 30), qRgb(255, 255, 255)); // the page beside the pictures
    const tk::GoldenResult golden = tk::matchesGolden(
        page->convertToFormat(QImage::Format_ARGB32), QStringLiteral(APP_GOLDEN_DIR),
        u"view_window_page"_qs, {.channelTolerance = 8, .maxDifferingRatio = 0.01});
    EXPECT_TRUE(golden.matches) << golden.message.toStdString();
}

} // namespace
} // namespace quorl
