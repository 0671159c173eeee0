#include "web_preview/headless_browser.h"

#include "async/shared_outcome.h"
#include "engine/timer.h"
#include "engine_host/child_processes.h"
#include "web_preview/chrome_executable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <memory>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace quorl {
namespace {

std::optional<QString> makeProfileFolder(const QString& parent)
{
    QByteArray pattern = QFile::encodeName(
        QDir(parent).filePath(HeadlessBrowser::kProfilePrefix.toString() + u"_XXXXXX"_qs));
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return QFile::decodeName(pattern);
}

// The last line with text of a program's output, without its surrounding blanks.
// Chromium's log lines begin "[pid:thread:date/time:LEVEL:file.cc(line)] "; the person reading
// the error needs only what follows.
QString withoutLogPrefix(const QString& line)
{
    static const QRegularExpression prefix(
        QStringLiteral(R"(^\[\d+:\d+:[\d/.]+:[A-Z]+:[^\]]*\]\s*)"));
    return QString(line).remove(prefix);
}

QString lastLineOf(const QByteArray& output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray said = line->trimmed();
        if (!said.isEmpty())
            return withoutLogPrefix(QString::fromUtf8(said));
    }
    return QString();
}

Error launchError(const QString& message)
{
    return cdpError(QStringLiteral("launch"), message);
}

} // namespace

QStringList HeadlessBrowser::arguments(const QString& profile)
{
    // On Linux Chromium keeps its passwords in the desktop's keyring, and a new keyring makes the
    // desktop ask the person for a password; a throwaway profile needs none, so it keeps them in
    // the profile.
    return {u"--headless=new"_qs,
            u"--remote-debugging-pipe"_qs,
            u"--user-data-dir="_qs + profile,
            u"--no-first-run"_qs,
            u"--no-default-browser-check"_qs,
            u"--password-store=basic"_qs,
            u"--disable-gpu"_qs,
            u"--hide-scrollbars"_qs,
            u"--window-size=1280,900"_qs,
            u"about:blank"_qs};
}

Task<Result<std::unique_ptr<HeadlessBrowser>>> HeadlessBrowser::launch(Options options)
{
    const std::optional<QString> executable =
        options.executable ? options.executable : findChrome();
    if (!executable)
        co_return tl::unexpected(launchError(
            u"no Chrome, Chromium or Edge found on this machine (set CHROME_EXECUTABLE)"_qs));
    std::unique_ptr<HeadlessBrowser> browser(new HeadlessBrowser());
    const std::optional<QString> profile = makeProfileFolder(
        options.temporaryFolder.isEmpty() ? QDir::tempPath() : options.temporaryFolder);
    if (!profile)
        co_return tl::unexpected(launchError(u"could not make a profile folder"_qs));
    browser->m_profile = *profile;

    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        co_return tl::unexpected(launchError(u"could not make the DevTools pipe"_qs));
    const int browserEnd = ends[1];
    auto* process = new QProcess();
    browser->m_process = process;
    process->setProgram(*executable);
    process->setArguments(arguments(*profile));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The browser says on its error output why it will not start (as root without its sandbox,
    // a missing library): the tail of it is kept for the launch error, the rest dropped.
    auto errorTail = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errorTail] {
        constexpr qsizetype kKeptBytes = 2048;
        errorTail->append(process->readAllStandardError());
        if (errorTail->size() > kKeptBytes)
            errorTail->remove(0, errorTail->size() - kKeptBytes);
    });
    process->setChildProcessModifier([browserEnd] {
        ::setpgid(0, 0);
        // The browser reads commands from 3 and writes to 4; both are its end of the pair.
        const int high = ::fcntl(browserEnd, F_DUPFD, 10);
        ::dup2(high, 3);
        ::dup2(high, 4);
        ::close(high);
    });
    SharedOutcome<Result<void>> ready;
    QObject::connect(process, &QProcess::finished, process,
                     [ready, process, errorTail](int code) mutable {
        if (ready.isSet())
            return;
        errorTail->append(process->readAllStandardError());
        QString message = u"the browser exited with code "_qs + QString::number(code) +
                          u" before announcing DevTools"_qs;
        if (const QString said = lastLineOf(*errorTail); !said.isEmpty())
            message += u": "_qs + said;
        ready.set(tl::unexpected(launchError(message)));
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [ready, process](QProcess::ProcessError error) mutable {
                         if (error == QProcess::FailedToStart && !ready.isSet())
                             ready.set(tl::unexpected(launchError(process->errorString())));
                     });
    process->start();
    ::close(browserEnd);
    if (process->waitForStarted(5000)) {
        browser->m_group = pid_t(process->processId());
        (void)ChildProcesses::trackForCurrentEngine(browser->m_group);
    }
    browser->m_transport = std::make_unique<CdpTransport>(ends[0]);

    // The first answer is the browser's announcement that it speaks DevTools.
    auto asking = [](CdpTransport* transport, SharedOutcome<Result<void>> ready) -> Task<> {
        auto version = transport->send(u"Browser.getVersion"_qs);
        const Result<Value> answer = co_await std::move(version);
        if (!ready.isSet() && answer)
            ready.set({});
    };
    (void)asking(browser->m_transport.get(), ready);
    Timer limit = Timer::singleShot(kAnswerLimit, [ready]() mutable {
        if (!ready.isSet())
            ready.set(tl::unexpected(Error(QString::fromLatin1(kBrowserTimeoutKind),
                                           u"the browser did not answer in time"_qs)));
    });
    auto waiting = ready.wait();
    const Result<void> started = co_await std::move(waiting);
    limit.cancel();
    if (!started) {
        qWarning().noquote() << u"[browser] launch failed: "_qs + started.error().message;
        browser->stop();
        co_return tl::unexpected(started.error());
    }
    co_return browser;
}

namespace {

// Whether a live (not yet ended) process is left in the group. A member that ended but waits to
// be reaped no longer writes anything, so it does not count.
bool groupHasLiveMembers(pid_t group)
{
    const QStringList entries = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        (void)entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(u"/proc/"_qs + entry + u"/stat"_qs);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces, so read after its ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            return true;
    }
    return false;
}

// Waits (at most 3 s) until the killed group has no live member left.
void waitForGroupToEnd(pid_t group)
{
    QElapsedTimer waited;
    waited.start();
    while (groupHasLiveMembers(group) && waited.elapsed() < 3000)
        QThread::msleep(10);
}

} // namespace

HeadlessBrowser::~HeadlessBrowser()
{
    stop();
}

qint64 HeadlessBrowser::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void HeadlessBrowser::stop()
{
    if (m_transport)
        m_transport->close();
    if (QProcess* process = std::exchange(m_process, nullptr)) {
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        // The group, not the process: a browser that already ended (killed, crashed) leaves its
        // renderers and helpers running, still writing into the profile.
        if (const pid_t group = std::exchange(m_group, 0); group > 0) {
            ::kill(-group, SIGKILL);
            process->waitForFinished(3000);
            ChildProcesses::forget(group);
            waitForGroupToEnd(group);
        }
        delete process;
    }
    if (!m_profile.isEmpty())
        (void)QDir(std::exchange(m_profile, QString())).removeRecursively();
}

} // namespace quorl
