// "quorl view" lets a page's upload element pick a file with the desktop's file dialog: in a
// window of an X server (Xvfb), a real pointer press asks the page's FileUpload to pick, the
// dialog opens, a file's path is typed into it as a person would, and the file reaches the
// loopback server the page uploads to, with its name and bytes.

#include "engine/engine_context.h"
#include "http/http_server.h"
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
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);

// A marker to find the page by, a swatch that turns green once one file was picked, and a button
// that asks the upload element to pick (its action is not named "pick": that is a function).
QString pageFor(quint16 port)
{
    return u"@files:null\n"
           "@chooseFile:null\n"
           "FileUpload url:'http://127.0.0.1:"_qs +
           QString::number(port) +
           u"/files' files:$files pick:$chooseFile\n"
           "  Container color:'#FFFFFFFF' width:200 height:200\n"
           "    Column crossAxisAlignment:start\n"
           "      Container width:160 height:20 color:'#FFFF00FF'\n"
           "      Container width:160 height:40 color:{length(files) == 1 ? "
           "'#FF00FF00' : '#FFFF0000'}\n"
           "      ElevatedButton onPressed:(){chooseFile()}\n"
           "        Text 'Choose a file'\n"_qs;
}

std::optional<QPoint> findMarker(const QImage& screen)
{
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) == kMarker)
                return QPoint(x, y);
    return std::nullopt;
}

struct ReceivedUpload {
    QByteArray fileName;
    QByteArray body;
};

class ViewUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        server = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                if (request.method == "POST" && request.path == u"/files") {
                    received = ReceivedUpload{request.header("x-file-name").value_or(""),
                                              request.body};
                    responder.send(200, R"({"id": 7})", "application/json");
                    return;
                }
                responder.send(404, "not here");
            });
        const Result<quint16> port = server->listen(0);
        ASSERT_TRUE(port.has_value());
        ASSERT_TRUE(screen.start({500, 500})) << "Xvfb did not start";
        writeFile(project.filePath(u"page.quorl"_qs), pageFor(*port).toUtf8());
        writeFile(chosen.filePath(u"notes for you.txt"_qs), "the picked file's bytes\n");
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
        environment.insert(u"HOME"_qs, home.path());
        return environment;
    }

    // Runs xdotool on the test's screen; its output.
    QString xdotool(const QStringList& arguments, int timeoutMs = 15'000)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(u"xdotool"_qs, arguments);
        EXPECT_TRUE(tool.waitForFinished(timeoutMs)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(tool.exitCode(), 0) << arguments.join(u' ').toStdString() << ": "
                                      << tool.readAllStandardError().toStdString();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Waits until the page's swatch shows `color`; where the page is.
    std::optional<QPoint> waitForSwatch(QRgb color)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const std::optional<QImage> captured = screen.capture();
            const std::optional<QPoint> origin = captured ? findMarker(*captured) : std::nullopt;
            if (origin && captured->pixel(*origin + QPoint(80, 40)) == color)
                return origin;
        }
        return std::nullopt;
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir chosen;
    QTemporaryDir home;
    QProcess viewer;
    std::unique_ptr<HttpServer> server;
    std::optional<ReceivedUpload> received;
    EngineContext engine{{{}, u"view-upload-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewUploadTest, TheDesktopDialogPicksTheFileThatIsThenUploaded)
{
    viewer.setProcessEnvironment(environment());
    testing::startInOwnProcessGroup(viewer, QStringLiteral(QUORL_PROGRAM),
                                    {u"view"_qs, project.filePath(u"page.quorl"_qs), u"--size"_qs,
                                     u"200x200"_qs});
    ASSERT_TRUE(viewer.waitForStarted(5'000));
    const std::optional<QPoint> origin = waitForSwatch(kRed);
    ASSERT_TRUE(origin) << "the page did not show: " << viewer.readAllStandardError().toStdString();

    const QPoint button = *origin + QPoint(40, 80);
    (void)xdotool({u"mousemove"_qs, QString::number(button.x()), QString::number(button.y()),
                   u"click"_qs, u"1"_qs});
    // The dialog is a window of its own; its file name field has the keyboard.
    const QString dialog = xdotool({u"search"_qs, u"--sync"_qs, u"--name"_qs, u"Choose files"_qs});
    ASSERT_FALSE(dialog.isEmpty()) << "no file dialog opened: "
                                   << viewer.readAllStandardError().toStdString();
    const QString window = dialog.section(u'\n', 0, 0);
    (void)xdotool({u"windowfocus"_qs, u"--sync"_qs, window});
    (void)xdotool({u"type"_qs, u"--window"_qs, window, u"--delay"_qs, u"5"_qs,
                   chosen.filePath(u"notes for you.txt"_qs)});
    // Pressed on the keyboard the dialog holds (its name completion may be showing).
    (void)xdotool({u"key"_qs, u"Return"_qs});

    EXPECT_TRUE(waitForSwatch(kGreen)) << "the picked file was not listed: "
                                       << viewer.readAllStandardError().toStdString();
    QDeadlineTimer deadline(15'000);
    while (!received && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(received) << "nothing was uploaded: " << viewer.readAllStandardError().toStdString();
    EXPECT_EQ(received->fileName, "notes%20for%20you.txt");
    EXPECT_EQ(received->body, "the picked file's bytes\n");
}

} // namespace
} // namespace quorl
