// `quorl` without a verb: an editor window runs the start-up chain and shows the shipped entry
// screen, on the offscreen platform and in a real X server (Xvfb); a terminate signal ends it
// cleanly; "--preview" reaches the guest's entry instead.

#include "studio_process_test.h"
#include "xvfb_screen.h"

#include "async/event_waits.h"
#include "base/json.h"
#include "base/value_map.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace quorl {
namespace {

// The studio's page colour and the home title's primary colour in the shipped interface's dark
// theme, the studio's mode on a first start.
constexpr QRgb kSurface = qRgb(0x0E, 0x08, 0x26);
constexpr QRgb kPrimary = qRgb(0xD0, 0xBC, 0xFF);
// The page fills the window but for the sidebar, the top bar and the home's prompt card.
constexpr int kSurfacePixels = 500'000;

class EditorWindowProgram {
public:
    // Runs `program` (the built one unless named) with a home folder of its own, or `home`.
    explicit EditorWindowProgram(QProcessEnvironment environment, QStringList arguments = {},
                                 QString program = QStringLiteral(QUORL_PROGRAM),
                                 QString home = QString())
    {
        environment.insert(u"HOME"_qs, home.isEmpty() ? m_home.path() : home);
        environment.insert(u"QUORL_STARTUP_TRACE"_qs, u"1"_qs);
        environment.remove(u"QUORL_SHELL_DIR"_qs);
        if (const QString asan = environment.value(u"ASAN_OPTIONS"_qs); !asan.isEmpty())
            environment.insert(u"ASAN_OPTIONS"_qs, asan + u":strict_string_checks=0"_qs);
        m_process.setProcessEnvironment(environment);
        // The start-up trace prints to standard output, the rest to standard error.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(program, arguments);
        EXPECT_TRUE(m_process.waitForStarted(5'000));
    }

    ~EditorWindowProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(-pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5'000);
        }
    }

    // Waits until the output holds `text`; false when the program ended or time ran out.
    bool waitForError(const QString& text, int millis = 60'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            m_errors += QString::fromUtf8(m_process.readAllStandardOutput());
            if (m_errors.contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }

    // Sends the terminate signal and waits for the exit; the exit code, or -1.
    int terminate()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(30'000))
            return -1;
        m_errors += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    int waitForExit()
    {
        if (!m_process.waitForFinished(30'000))
            return -1;
        m_errors += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const QString& errors() const { return m_errors; }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_errors;
};

// The labels of the "[startup]" lines, in order.
QStringList startupMarks(const QString& errors)
{
    static const QRegularExpression mark(uR"(^\[startup\] \+\s*\d+ ms\s+\(\s*\d+\)\s+(.+)$)"_qs,
                                         QRegularExpression::MultilineOption);
    QStringList marks;
    for (auto it = mark.globalMatch(errors); it.hasNext();)
        marks << it.next().captured(1).trimmed();
    return marks;
}

TEST(EditorWindow, StartsThroughTheChainAndTheGateAndEndsCleanlyOnTerminate)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    EditorWindowProgram quorl(environment);
    ASSERT_TRUE(quorl.waitForError(u"FIRST FRAME past the gate"_qs))
        << quorl.errors().toStdString();
    EXPECT_EQ(quorl.terminate(), 0) << quorl.errors().toStdString();

    QStringList marks;
    for (const QString& label : startupMarks(quorl.errors())) {
        // The studio's documents mark their first showing after the first frame, racing the
        // terminate.
        if (!label.startsWith(u"plugin ") && !label.startsWith(u"builders ") &&
            !label.startsWith(u"chrome on screen: "))
            marks << label;
    }
    EXPECT_EQ(marks, (QStringList{u"editor: engines shutdown"_qs, u"editor: builder registry"_qs,
                                  u"editor: project registry"_qs, u"editor: app updates"_qs,
                                  u"editor: embedded MCP"_qs, u"editor: choose backend"_qs,
                                  u"editor: agent.initialize"_qs, u"app storage"_qs, u"runApp"_qs,
                                  u"setupDependencies"_qs, u"gate: default icon font"_qs,
                                  u"gate: content source"_qs, u"gate: manifest"_qs,
                                  u"gate: ambient"_qs, u"gate: project fonts"_qs,
                                  u"gate: record schema"_qs, u"FIRST FRAME past the gate"_qs}))
        << quorl.errors().toStdString();
}

TEST(EditorWindow, ThePreviewFlagReachesTheGuestAndNotTheEditor)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    EditorWindowProgram quorl(environment, {u"--port=1"_qs, u"--preview"_qs});
    EXPECT_TRUE(quorl.waitForError(u"[preview] the guest waits for its host's commands"_qs))
        << quorl.errors().toStdString();
    EXPECT_FALSE(quorl.errors().contains(u"[startup]"_qs)) << quorl.errors().toStdString();
}

using testing::countColour;

TEST(EditorWindow, ShowsTheShippedEntryScreenInAnXServersWindow)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1400, 900})) << "Xvfb did not start";

    // The window programs' environment: the display, a session bus of the screen's own (without
    // one the program may stall at start-up launching a bus) and Qt's X platform.
    const QProcessEnvironment environment = testing::windowProgramEnvironment(display);
    {
        EditorWindowProgram quorl(environment);
        ASSERT_TRUE(quorl.waitForError(u"FIRST FRAME past the gate"_qs))
            << quorl.errors().toStdString();
        // The frame reaches the server's screen soon after the engine drew it; on a busy machine
        // a capture may catch the window half drawn, so wait for the whole surface.
        std::optional<QImage> screen;
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            screen = display.capture();
            if (screen && countColour(*screen, kSurface) > kSurfacePixels &&
                countColour(*screen, kPrimary) > 50)
                break;
            processEventsOrWait(100);
        }
        ASSERT_TRUE(screen);
        const QString kept = QDir::temp().filePath(u"quorl_editor_window_screen.png"_qs);
        screen->save(kept);
        // The window's surface fills most of its 1280 x 800, and the title is in primary.
        EXPECT_GT(countColour(*screen, kSurface), kSurfacePixels)
            << "the screen is in " << kept.toStdString();
        EXPECT_GT(countColour(*screen, kPrimary), 50) << "the screen is in " << kept.toStdString();
        EXPECT_EQ(quorl.terminate(), 0) << quorl.errors().toStdString();
    }
}

// ---- Content from a signed revision

// The primary colour of the revision the test content service offers: only a window that shows
// the stored revision paints it.
constexpr QRgb kRevisionPrimary = qRgb(0x00, 0x6A, 0x60);

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (!writeWholeFile(QDir(to).filePath(QDir(from).relativeFilePath(source)),
                            readWholeFile(source)))
            return false;
    }
    return true;
}

// The shipped interface project's files as the sealing script takes them, with the dark
// theme's primary colour changed to kRevisionPrimary.
ValueList revisionFiles(const QString& shippedProject)
{
    ValueList files;
    QDirIterator it(shippedProject, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(shippedProject).relativeFilePath(path);
        QString text = QString::fromUtf8(readWholeFile(path));
        if (relative == u"data/theme/dark.json")
            text.replace(u"#FFD0BCFF"_qs, u"#FF006A60"_qs);
        ValueMap file;
        file.insert(u"path"_qs, relative);
        file.insert(u"text"_qs, text);
        file.insert(u"codec"_qs, u"deflate"_qs);
        files.push_back(Value(std::make_shared<ValueMap>(std::move(file))));
    }
    return files;
}

// The test content service: a revision sealed by the repository's sealing script, served by
// Python's own HTTP server from a folder laid out as the service's paths ("/v1/current",
// "/v1/blob/<sha>"). Keeps what the app's runtime configuration must name.
class TestContentService {
public:
    bool start(const QString& shippedProject)
    {
        const QString request = QStringLiteral(R"([{"root": {"keyId": "root-1", "seed": "%1"},
                "chain": [{"keyId": "signer-1", "seed": "%2", "notBefore": "2020-01-01T00:00:00Z",
                           "notAfter": "2040-01-01T00:00:00Z"}],
                "buildPrivateKey": "%3",
                "manifest": {"projectId": "editor-ui", "revisionId": "r1", "revision": 1,
                             "issuedAt": "2026-01-01T00:00:00Z"},
                "files": []}])")
                                    .arg(QString(u"01"_qs).repeated(32),
                                         QString(u"02"_qs).repeated(32), buildPrivateKey());
        Result<Value> head = decodeJson(request);
        if (!head)
            return false;
        ValueMap revision = *head->toList()->front().toMap();
        revision.insert(u"files"_qs,
                        Value(std::make_shared<ValueList>(revisionFiles(shippedProject))));
        QProcess seal;
        seal.start(QStringLiteral(PYTHON3_PROGRAM), {QStringLiteral(SEAL_CONTENT_SCRIPT)});
        seal.write(*encodeJsonUtf8(Value(std::make_shared<ValueList>(
            ValueList{Value(std::make_shared<ValueMap>(std::move(revision)))}))));
        seal.closeWriteChannel();
        if (!seal.waitForFinished(60'000) || seal.exitCode() != 0) {
            ADD_FAILURE() << seal.readAllStandardError().toStdString();
            return false;
        }
        Result<Value> answer = decodeJsonUtf8(seal.readAllStandardOutput());
        if (!answer || !answer->isList() || answer->toList()->empty())
            return false;
        m_sealed = *answer->toList()->front().toMap();

        const QString served = m_folder.filePath(u"v1"_qs);
        if (!writeWholeFile(served + u"/current"_qs,
                            m_sealed.value(u"manifestText"_qs).toString().toUtf8()))
            return false;
        for (const auto& [sha, blob] : *m_sealed.value(u"blobs"_qs).toMap()) {
            if (!writeWholeFile(served + u"/blob/"_qs + sha.toString(),
                                QByteArray::fromBase64(blob.toString().toLatin1())))
                return false;
        }

        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral(PYTHON3_PROGRAM),
                       {u"-u"_qs, u"-m"_qs, u"http.server"_qs, u"0"_qs, u"--bind"_qs,
                        u"127.0.0.1"_qs, u"--directory"_qs, m_folder.path()});
        static const QRegularExpression port(uR"(port (\d+))"_qs);
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(100);
            m_log += QString::fromUtf8(m_server.readAll());
            if (const auto match = port.match(m_log); match.hasMatch()) {
                m_address = u"http://127.0.0.1:"_qs + match.captured(1);
                return true;
            }
        }
        return false;
    }

    ~TestContentService()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5'000);
        }
    }

    // "runtime_content.json" of an app that takes its interface from this service.
    QByteArray runtimeConfiguration() const
    {
        ValueMap config;
        config.insert(u"projectId"_qs, u"editor-ui"_qs);
        config.insert(u"trustedRoots"_qs, m_sealed.value(u"trustedRoots"_qs));
        config.insert(u"buildCertificate"_qs, m_sealed.value(u"buildCertificate"_qs));
        config.insert(u"buildPrivateKey"_qs, buildPrivateKey());
        config.insert(u"contentBaseUrl"_qs, m_address);
        // No launch check is quick enough to switch the running app: a revision it installs
        // shows from the next start.
        config.insert(u"update"_qs,
                      *decodeJson(uR"({"policy": "onNextLaunch", "applyWindowMs": 0})"_qs));
        return *encodeJsonUtf8(Value(std::make_shared<ValueMap>(std::move(config))));
    }

    // The requests it answered so far, one line each.
    QString log()
    {
        // The server's lines reach the pipe as it answers: read until it has been quiet a while.
        do
            m_log += QString::fromUtf8(m_server.readAll());
        while (m_server.waitForReadyRead(300));
        return m_log;
    }

private:
    static QString buildPrivateKey() { return QString(u"42"_qs).repeated(32); }

    QTemporaryDir m_folder;
    QProcess m_server;
    ValueMap m_sealed;
    QString m_address;
    QString m_log;
};

// Waits until the screen shows the surface and at least a title's worth of `primary`.
std::optional<QImage> waitForEntryScreen(const testing::XvfbScreen& display, QRgb primary)
{
    std::optional<QImage> screen;
    QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired()) {
        screen = display.capture();
        if (screen && countColour(*screen, kSurface) > kSurfacePixels &&
            countColour(*screen, primary) > 50)
            break;
        processEventsOrWait(100);
    }
    return screen;
}

TEST(EditorWindow, ShowsTheEntryScreenFromARevisionTheContentServiceInstalledOnTheNextStart)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1400, 900})) << "Xvfb did not start";

    // An installation of its own: the program with the packaged assets beside it, the interface
    // project configured for revisions from the test content service.
    const QString builtAssets = QFileInfo(QStringLiteral(QUORL_PROGRAM))
                                    .absoluteDir()
                                    .filePath(u"../share/quorl/assets"_qs);
    const QString shippedProject = builtAssets + u"/assets/sealed/editor_ui"_qs;
    TestContentService service;
    ASSERT_TRUE(service.start(shippedProject)) << service.log().toStdString();
    QTemporaryDir installation;
    const QString assets = installation.filePath(u"share/quorl/assets"_qs);
    ASSERT_TRUE(copyTree(builtAssets, assets));
    ASSERT_TRUE(writeWholeFile(assets + u"/assets/sealed/editor_ui/runtime_content.json"_qs,
                               service.runtimeConfiguration()));
    const QString program = installation.filePath(u"bin/quorl"_qs);
    ASSERT_TRUE(QDir().mkpath(installation.filePath(u"bin"_qs)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORL_PROGRAM), program));

    QTemporaryDir home;
    QProcessEnvironment environment = testing::windowProgramEnvironment(display);
    const QString state = home.filePath(u".quorl/app_support/apps/editor-ui/state.json"_qs);
    {
        // The first start shows the shipped content while its launch check installs the
        // revision for the next one.
        EditorWindowProgram quorl(environment, {}, program, home.path());
        ASSERT_TRUE(quorl.waitForError(u"FIRST FRAME past the gate"_qs))
            << quorl.errors().toStdString();
        const std::optional<QImage> screen = waitForEntryScreen(display, kPrimary);
        ASSERT_TRUE(screen);
        EXPECT_GT(countColour(*screen, kPrimary), 50);
        EXPECT_EQ(countColour(*screen, kRevisionPrimary), 0);
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired() && !readWholeFile(state).contains("\"r1\""))
            QThread::msleep(100);
        ASSERT_TRUE(readWholeFile(state).contains("\"r1\""))
            << quorl.errors().toStdString() << service.log().toStdString();
        EXPECT_EQ(quorl.terminate(), 0) << quorl.errors().toStdString();
    }
    const QString requests = service.log();
    EXPECT_TRUE(requests.contains(u"GET /v1/current?"_qs)) << requests.toStdString();
    EXPECT_TRUE(requests.contains(u"GET /v1/blob/"_qs)) << requests.toStdString();
    {
        EditorWindowProgram quorl(environment, {}, program, home.path());
        ASSERT_TRUE(quorl.waitForError(u"FIRST FRAME past the gate"_qs))
            << quorl.errors().toStdString();
        const std::optional<QImage> screen = waitForEntryScreen(display, kRevisionPrimary);
        ASSERT_TRUE(screen);
        const QString kept = QDir::temp().filePath(u"quorl_editor_revision_screen.png"_qs);
        screen->save(kept);
        EXPECT_GT(countColour(*screen, kRevisionPrimary), 50)
            << "the screen is in " << kept.toStdString();
        EXPECT_EQ(countColour(*screen, kPrimary), 0) << "the screen is in " << kept.toStdString();
        EXPECT_EQ(quorl.terminate(), 0) << quorl.errors().toStdString();
    }
}

} // namespace
} // namespace quorl
