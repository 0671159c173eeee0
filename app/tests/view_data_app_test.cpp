// A small data app in "quorl view", driven as a person would in a window of an X server (Xvfb):
// it signs in with a button, loads the signed-in user's orders with the token, and uploads a
// file picked with the desktop's file dialog (its path typed into the dialog), all against a
// loopback server that checks the token and records what it receives.

#include "async/event_waits.h"
#include "engine/engine_context.h"
#include "http/http_server.h"
#include "testing/support/test_files.h"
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
constexpr QRgb kBlue = qRgb(0, 0, 255);

// Both screens start with a marker to find the page by and a swatch below it: blue while signed
// out, then green once the orders loaded. A button below the swatch signs in, then picks a file
// (its action is not named "pick": that is a function); under the button a second swatch turns
// green once the server took the upload.
QString pageFor(quint16 port)
{
    return u"@server:'http://127.0.0.1:"_qs + QString::number(port) +
           u"'\n"
           "@user:null\n@token:null\n@status:null\n@signIn:null\n"
           "@orders:null\n@files:null\n@ids:null\n@chooseFile:null\n"
           "Session baseUrl:{server} loginPath:'/login' mePath:'/me' refreshPath:'/refresh' "
           "user:$user accessToken:$token status:$status signIn:$signIn\n"
           "  Text 'Checking your account' id:'loading'\n"
           "  Container color:'#FFFFFFFF' width:200 height:200 id:'signedOut'\n"
           "    Column crossAxisAlignment:start\n"
           "      Container width:160 height:20 color:'#FFFF00FF'\n"
           "      Container width:160 height:40 color:'#FF0000FF'\n"
           "      ElevatedButton onPressed:(){signIn(email:'ann@example.org', password:'pw')}\n"
           "        Text 'Sign in'\n"
           "  HttpHeaders Authorization:{'Bearer ' + token} id:'ready'\n"
           "    HttpData url:{server + '/orders'} data:$orders\n"
           "      FileUpload url:{server + '/files'} files:$files ids:$ids pick:$chooseFile\n"
           "        Container color:'#FFFFFFFF' width:200 height:200\n"
           "          Column crossAxisAlignment:start\n"
           "            Container width:160 height:20 color:'#FFFF00FF'\n"
           "            Container width:160 height:40 color:{orders != null && orders.count == 3 ? "
           "'#FF00FF00' : '#FFFF0000'}\n"
           "            ElevatedButton onPressed:(){chooseFile()}\n"
           "              Text 'Attach a file'\n"
           "            Container width:160 height:40 color:{length(ids) == 1 ? '#FF00FF00' : "
           "'#FFFF0000'}\n"_qs;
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
    QByteArray authorization;
    QByteArray body;
};

// What the page's server answers: JSON bodies, the token checked on everything but signing in.
void answerDataApp(const HttpRequest& request, const HttpResponder& responder,
                   std::optional<ReceivedUpload>& received)
{
    const bool signedIn = request.header("authorization").value_or("") == "Bearer tok-1";
    if (request.method == "POST" && request.path == u"/login") {
        if (request.body.contains("\"ann@example.org\"") && request.body.contains("\"pw\""))
            responder.send(200,
                           R"({"access_token": "tok-1", "refresh_token": "ref-1", "expires_in": 3600})",
                           "application/json");
        else
            responder.send(401, "{}", "application/json");
    } else if (!signedIn) {
        responder.send(401, "{}", "application/json");
    } else if (request.path == u"/me") {
        responder.send(200, R"({"name": "Ann"})", "application/json");
    } else if (request.path == u"/orders") {
        responder.send(200, R"({"count": 3})", "application/json");
    } else if (request.method == "POST" && request.path == u"/files") {
        received = ReceivedUpload{request.header("x-file-name").value_or(""),
                                  request.header("authorization").value_or(""), request.body};
        responder.send(201, R"({"id": 7})", "application/json");
    } else {
        responder.send(404, "{}", "application/json");
    }
}

class ViewDataAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        server = std::make_unique<HttpServer>(
            [this](const HttpRequest& request, const HttpResponder& responder) {
                answerDataApp(request, responder, received);
            });
        const Result<quint16> port = server->listen(0);
        ASSERT_TRUE(port.has_value());
        ASSERT_TRUE(screen.start({500, 500})) << "Xvfb did not start";
        testing::writeTestFile(project.filePath(u"page.quorl"_qs), pageFor(*port).toUtf8());
        testing::writeTestFile(chosen.filePath(u"notes for you.txt"_qs),
                               "the picked file's bytes\n");
    }

    void TearDown() override { testing::endProcessGroup(viewer); }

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

    void press(QPoint point)
    {
        (void)xdotool({u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()),
                       u"click"_qs, u"1"_qs});
    }

    // Waits until the page's swatch at `row` (40 high below the marker) shows `color`; where
    // the page is.
    std::optional<QPoint> waitForSwatch(QRgb color, int row = 1)
    {
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && viewer.state() == QProcess::Running) {
            processEventsOrWait(50);
            const std::optional<QImage> captured = screen.capture();
            const std::optional<QPoint> origin = captured ? findMarker(*captured) : std::nullopt;
            if (origin && captured->pixel(*origin + QPoint(80, 40 * row)) == color)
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
    EngineContext engine{{{}, u"view-data-app-test"_qs}};
    EngineContext::Scope scope{engine};
};

TEST_F(ViewDataAppTest, SignsInLoadsTheOrdersAndUploadsAFilePickedInTheDesktopDialog)
{
    viewer.setProcessEnvironment(environment());
    testing::startInOwnProcessGroup(viewer, QStringLiteral(QUORL_PROGRAM),
                                    {u"view"_qs, project.filePath(u"page.quorl"_qs), u"--size"_qs,
                                     u"200x200"_qs});
    ASSERT_TRUE(viewer.waitForStarted(5'000));
    std::optional<QPoint> origin = waitForSwatch(kBlue);
    ASSERT_TRUE(origin) << "the page did not show signed out: "
                        << viewer.readAllStandardError().toStdString();

    press(*origin + QPoint(40, 80));
    origin = waitForSwatch(kGreen);
    ASSERT_TRUE(origin) << "the orders did not load after signing in: "
                        << viewer.readAllStandardError().toStdString();
    EXPECT_EQ(screen.capture()->pixel(*origin + QPoint(80, 120)), kRed) << "nothing uploaded yet";

    press(*origin + QPoint(40, 80));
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

    EXPECT_TRUE(waitForSwatch(kGreen, 3)) << "the upload did not finish: "
                                          << viewer.readAllStandardError().toStdString();
    ASSERT_TRUE(received) << "nothing was uploaded: " << viewer.readAllStandardError().toStdString();
    EXPECT_EQ(received->fileName, "notes%20for%20you.txt");
    EXPECT_EQ(received->authorization, "Bearer tok-1");
    EXPECT_EQ(received->body, "the picked file's bytes\n");
}

} // namespace
} // namespace quorl
