// Starting the editor as a person does: process start to "FIRST FRAME past the gate" (the start-up
// trace's last mark) on the offscreen platform, with an interface project of 300 extra files
//   - from the shipped assets (the installation has no runtime content configuration), and
//   - from a stored sealed revision of the same files (installed once by a content service:
//     the sealing script's revision served by Python's HTTP server),
// and a second start handing its arguments to the running editor, which raises its window,
// timed until the second process has ended.
//
//   build/release/bench/editor_start_bench
//
// Each start runs in an installation of its own under a temporary folder: a copy of the program
// with the packaged assets beside it.

#include "base/json.h"
#include "base/value_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>

namespace quorl {
namespace {

// Runs the editor as a separate process and times it from outside, either until a mark appears in
// its output or until it exits. An Installation supplies the program and its assets, a
// ContentService seals and serves the same project, and an Editor owns one process and its
// collected output. The home folder is the shared state: starts given the same one see the same
// stored content and the same running editor. For the stored revision, the configuration has to be
// written into the installation before its first editor starts.
constexpr int kInterfaceFiles = 300;

// A file that cannot be opened reads as empty, which lets a caller poll for a file that does not
// exist yet.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are made first, because QFile does not create them. A short write counts as
// failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives 64 hex digits, one byte repeated 32 times: 1 is padded to "01" before repeating, and 0x42
// gives "42" 32 times.
QString seed(int byte)
{
    return QString::number(byte, 16).rightJustified(2, u'0').repeated(32);
}

// An installation: bin/quorl and share/quorl/assets, the interface project with 300 more views.
class Installation {
public:
    Installation()
    {
        // The assets are looked up relative to the built program, so the build tree must have the
        // same bin and share layout as the copy.
        const QString built = QFileInfo(QStringLiteral(QUORL_PROGRAM))
                                  .absoluteDir()
                                  .filePath(QStringLiteral("../share/quorl/assets"));
        QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            writeAll(assets() + u'/' + QDir(built).relativeFilePath(source), readAll(source));
        }
        for (int i = 0; i < kInterfaceFiles; ++i)
            writeAll(project() + QStringLiteral("/quorl/screens/screen_%1.quorl").arg(i),
                     QStringLiteral("Column\n  Text 'screen %1'\n").arg(i).repeated(20).toUtf8());
        // QFile::copy does not create folders, so bin must exist first. It also carries over the
        // permissions, which writeAll would not, and the copy has to stay executable.
        QDir().mkpath(m_root.filePath(QStringLiteral("bin")));
        QFile::copy(QStringLiteral(QUORL_PROGRAM), program());
    }

    QString program() const { return m_root.filePath(QStringLiteral("bin/quorl")); }
    QString assets() const { return m_root.filePath(QStringLiteral("share/quorl/assets")); }
    QString project() const { return assets() + QStringLiteral("/assets/sealed/editor_ui"); }

private:
    // The folder is deleted with this object, so an Installation must outlive the editors started
    // from it.
    QTemporaryDir m_root;
};

// The interface project sealed as revision r1 and served over HTTP.
class ContentService {
public:
    // Seals the project as it is on disk at this moment, lays the result out as plain files and
    // starts a server on them. It blocks until the server has named its port, so the address is
    // ready for configuration().
    explicit ContentService(const QString& project)
    {
        auto files = std::make_shared<ValueList>();
        QDirIterator it(project, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            auto file = std::make_shared<ValueMap>();
            file->insert(QStringLiteral("path"), QDir(project).relativeFilePath(path));
            file->insert(QStringLiteral("text"), QString::fromUtf8(readAll(path)));
            file->insert(QStringLiteral("codec"), QStringLiteral("deflate"));
            files->push_back(Value(file));
        }
        // The third seed must be the one configuration() hands to the editor as buildPrivateKey,
        // since the certificate returned by the sealing is passed on beside it.
        Value request = *decodeJson(QStringLiteral(R"({"root": {"keyId": "root-1", "seed": "%1"},
            "chain": [{"keyId": "signer-1", "seed": "%2", "notBefore": "2020-01-01T00:00:00Z",
                       "notAfter": "2040-01-01T00:00:00Z"}],
            "buildPrivateKey": "%3",
            "manifest": {"projectId": "editor-ui", "revisionId": "r1", "revision": 1,
                         "issuedAt": "2026-01-01T00:00:00Z"}})")
                                        .arg(seed(1), seed(2), seed(0x42)));
        auto map = std::make_shared<ValueMap>(*request.toMap());
        map->insert(QStringLiteral("files"), Value(files));
        QProcess seal;
        seal.start(QStringLiteral("python3"), {QStringLiteral(SEAL_CONTENT_SCRIPT)});
        // The request travels as a list of one, and the first entry of the answer list is taken as
        // its result.
        seal.write(*encodeJsonUtf8(Value(std::make_shared<ValueList>(ValueList{Value(map)}))));
        // Closing the channel signals end of input; a script that reads its input to the end would
        // otherwise wait until the time-out.
        seal.closeWriteChannel();
        seal.waitForFinished(120'000);
        const Result<Value> answer = decodeJsonUtf8(seal.readAllStandardOutput());
        // Neither the wait's result nor the exit code is looked at: output that is not a non-empty
        // list ends the whole run here, with the script's error output as the message.
        if (!answer || !answer->isList() || answer->toList()->empty())
            qFatal("the sealing script failed: %s", seal.readAllStandardError().constData());
        m_sealed = *answer->toList()->front().toMap();
        // The server only maps URL paths to files, so these file names are the addresses the
        // content is fetched from. Blobs arrive as base64 and are stored as raw bytes.
        writeAll(m_folder.filePath(QStringLiteral("v1/current")),
                 m_sealed.value(QStringLiteral("manifestText")).toString().toUtf8());
        for (const auto& [sha, blob] : *m_sealed.value(QStringLiteral("blobs")).toMap())
            writeAll(m_folder.filePath(QStringLiteral("v1/blob/")) + sha.toString(),
                     QByteArray::fromBase64(blob.toString().toLatin1()));
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so the number has to be read from the server's
        // output. Without -u Python could hold that line back in its buffer, and the loop below
        // would wait in vain.
        m_server.start(QStringLiteral("python3"),
                       {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                        QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--directory"), m_folder.path()});
        static const QRegularExpression port(QStringLiteral("port (\\d+)"));
        QString log;
        // The 30 seconds apply to each wait for output, not to the whole loop. If the server exits
        // or stays silent, the loop ends with no address set.
        while (m_server.waitForReadyRead(30'000)) {
            log += QString::fromUtf8(m_server.readAll());
            if (const auto match = port.match(log); match.hasMatch()) {
                m_address = QStringLiteral("http://127.0.0.1:") + match.captured(1);
                break;
            }
        }
    }
    // The server runs until it is stopped. It is ended here, before the members go and the folder
    // it serves is deleted.
    ~ContentService()
    {
        m_server.kill();
        m_server.waitForFinished(5'000);
    }

    QByteArray configuration() const
    {
        auto config = std::make_shared<ValueMap>();
        config->insert(QStringLiteral("projectId"), QStringLiteral("editor-ui"));
        config->insert(QStringLiteral("trustedRoots"),
                       m_sealed.value(QStringLiteral("trustedRoots")));
        config->insert(QStringLiteral("buildCertificate"),
                       m_sealed.value(QStringLiteral("buildCertificate")));
        config->insert(QStringLiteral("buildPrivateKey"), seed(0x42));
        config->insert(QStringLiteral("contentBaseUrl"), m_address);
        return *encodeJsonUtf8(Value(config));
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    ValueMap m_sealed;
    QString m_address;
};

// A running editor; its output collected.
class Editor {
public:
    // HOME and the runtime folder both come from home, which keeps the run apart from the user's
    // own editor and lets two editors with the same home find each other. A failed start is not
    // reported here; waitFor then returns false.
    Editor(const QString& program, const QString& home, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QUORL_STARTUP_TRACE"), QStringLiteral("1"));
        QDir().mkpath(home + QStringLiteral("/run"));
        // The XDG rules want the runtime folder open to its owner only.
        QFile::setPermissions(home + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
        m_process.waitForStarted(10'000);
    }
    ~Editor()
    {
        // The check also protects this process: once the editor has ended, processId() is 0, and
        // kill with 0 would signal the benchmark's own process group. SIGTERM gives the editor 20
        // seconds to close by itself before it is killed.
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGTERM);
            if (!m_process.waitForFinished(20'000))
                m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

    // Output is gathered across reads, so a text split between two chunks is still found. Reading
    // comes before the state check, so the last words of an editor that has already ended are
    // searched too.
    bool waitFor(const QString& text, int millis = 60'000)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            m_output += QString::fromUtf8(m_process.readAll());
            if (m_output.contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            // This returns as soon as output arrives; the 5 ms only limit how long a silent wait
            // lasts before the deadline and state are checked again.
            m_process.waitForReadyRead(5);
        }
        return false;
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_output;
};

const QString kFirstFrame = QStringLiteral("FIRST FRAME past the gate");

void measureStarts(benchmark::State& state, const Installation& installation, const QString& home)
{
    for (auto _ : state) {
        // The clock starts before the Editor is made, so launching the process is part of the
        // time.
        QElapsedTimer timer;
        timer.start();
        Editor editor(installation.program(), home);
        if (!editor.waitFor(kFirstFrame)) {
            state.SkipWithError("the editor showed no first frame");
            return;
        }
        // The time is given in seconds, so 1,500,000,000 ns becomes 1.5. It is taken before the
        // Editor's destructor runs: closing is not counted, yet it is over before the next start,
        // which might otherwise hand over to an editor still running in this home.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_StartToFirstFrameShipped300(benchmark::State& state)
{
    const Installation installation;
    QTemporaryDir home;
    measureStarts(state, installation, home.path());
}
BENCHMARK(BM_StartToFirstFrameShipped300)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_StartToFirstFrameStoredRevision300(benchmark::State& state)
{
    const Installation installation;
    // The project is sealed before runtime_content.json is written into it, so the configuration
    // is not part of the revision.
    const ContentService service(installation.project());
    writeAll(installation.project() + QStringLiteral("/runtime_content.json"),
             service.configuration());
    QTemporaryDir home;
    {
        // The first start installs the revision; every measured one opens it from the store.
        Editor installing(installation.program(), home.path());
        // The folder name is the projectId given in both the manifest and the configuration; all
        // three must change together.
        const QString stateFile =
            home.filePath(QStringLiteral(".quorl/app_support/apps/editor-ui/state.json"));
        QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired() && !readAll(stateFile).contains("\"r1\""))
            QThread::msleep(50);
        // The loop may have ended by time-out, so the file is read once more to decide. The
        // installing editor is closed at the end of this block, before measuring begins.
        if (!readAll(stateFile).contains("\"r1\"")) {
            state.SkipWithError("the revision was not installed");
            return;
        }
    }
    measureStarts(state, installation, home.path());
}
BENCHMARK(BM_StartToFirstFrameStoredRevision300)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_SecondStartHandsOverAndEnds(benchmark::State& state)
{
    const Installation installation;
    QTemporaryDir home;
    // This editor must stay alive through the loop, as it is the one that takes the handover.
    // Declared after the installation and home, it is closed before their folders are deleted.
    Editor running(installation.program(), home.path());
    if (!running.waitFor(kFirstFrame)) {
        state.SkipWithError("the editor showed no first frame");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Editor second(installation.program(), home.path());
        // Success means ending within 20 seconds with exit code 0; a second editor that stays open
        // runs into the time-out and stops the benchmark.
        if (!second.process().waitForFinished(20'000) || second.process().exitCode() != 0) {
            state.SkipWithError("the second start did not hand over");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SecondStartHandsOverAndEnds)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // The application object is made before any Qt process is used. No event loop is run, because
    // QProcess's blocking waits work without one.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
