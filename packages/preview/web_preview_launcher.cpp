/*
 * Runs one browser process per launcher, together with the temporary profile folder it uses.
 * launch() makes the folder and starts the process; the end comes either from the browser itself,
 * through processEnded(), or from stop(), which the destructor also calls. Both ways clear
 * m_process and delete the profile, after which launch() can be used again.
 */
#include "preview/web_preview_launcher.h"

#include "engine_host/child_processes.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace quorl {

namespace {

// A new private folder (mode 0700) whose name begins with the prefix; none when it cannot be made.
std::optional<QString> makeProfileFolder(const QString& parent)
{
    QByteArray pattern =
        QFile::encodeName(QDir(parent).filePath(WebPreviewLauncher::kProfilePrefix.toString() +
                                                u"_XXXXXX"_qs));
    // mkdtemp replaces the six X characters in the buffer itself, so the pattern holds the real
    // folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return QFile::decodeName(pattern);
}

} // namespace

WebPreviewLauncher::WebPreviewLauncher()
    : WebPreviewLauncher(Options{})
{}

WebPreviewLauncher::WebPreviewLauncher(Options options)
    : m_options(std::move(options))
{}

WebPreviewLauncher::~WebPreviewLauncher()
{
    *m_alive = false;
    // The flag is cleared first, so a late end signal no longer reaches into this object.
    stop();
}

QStringList WebPreviewLauncher::browserArguments(const QString& uri, const QString& profile)
{
    // A profile folder of its own keeps the browser from handing the address to an instance
    // already running and exiting at once; the process then lives as long as its window.
    return {u"--app="_qs + uri, u"--user-data-dir="_qs + profile, u"--no-first-run"_qs,
            u"--no-default-browser-check"_qs};
}

Task<WebPreviewLaunchResult> WebPreviewLauncher::launch(QString uri)
{
    if (m_process)
        co_return WebPreviewLaunchResult::alreadyRunning;
    const std::optional<QString> browser =
        m_options.findBrowser ? m_options.findBrowser() : findChrome();
    // The browser is looked up before the folder is made, so a missing browser leaves nothing on
    // disk.
    if (!browser)
        co_return WebPreviewLaunchResult::chromeNotFound;
    // A folder left from a failed start is used again here.
    if (!m_profile) {
        const QString parent = m_options.temporaryFolder.isEmpty() ? QDir::tempPath()
                                                                    : m_options.temporaryFolder;
        m_profile = makeProfileFolder(parent);
        if (!m_profile)
            co_return WebPreviewLaunchResult::failed;
    }
    auto* process = new QProcess();
    process->setProgram(*browser);
    process->setArguments(browserArguments(uri, *m_profile));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A group of its own: stopping it ends the helpers it starts as well.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(process, &QProcess::finished, process, [this, alive, process] {
        if (alive.lock() && *alive.lock())
            processEnded(process);
        else
            process->deleteLater();
    });
    process->start();
    // Returns as soon as the program ran or could not be run.
    if (!process->waitForStarted(5000)) {
        delete process;
        co_return WebPreviewLaunchResult::failed;
    }
    (void)ChildProcesses::trackForCurrentEngine(pid_t(process->processId()));
    // Set only after a successful start, so running() stays false on every failure path.
    m_process = process;
    co_return WebPreviewLaunchResult::launched;
}

void WebPreviewLauncher::processEnded(QProcess* process)
{
    ChildProcesses::forget(pid_t(process->processId()));
    // Deletion is deferred because this runs inside the process object's own signal.
    process->deleteLater();
    if (process != m_process)
        return;
    m_process = nullptr;
    deleteProfile();
}

void WebPreviewLauncher::stop()
{
    if (QProcess* process = std::exchange(m_process, nullptr)) {
        // Without this, the waits below could run processEnded() for an object that is deleted
        // here.
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        const auto pid = pid_t(process->processId());
        if (pid > 0) {
            ::kill(-pid, SIGTERM);
            // Blocks for up to two seconds after the polite signal and one more after the forced
            // one.
            if (!process->waitForFinished(2000)) {
                ::kill(-pid, SIGKILL);
                process->waitForFinished(1000);
            }
            ChildProcesses::forget(pid);
        }
        delete process;
    }
    // Runs last, once the browser has stopped writing to the folder, and also when no process was
    // held.
    deleteProfile();
}

void WebPreviewLauncher::deleteProfile()
{
    // Only a folder this launcher made; failures are ignored.
    if (std::optional<QString> folder = std::exchange(m_profile, std::nullopt))
        (void)QDir(*folder).removeRecursively();
}

} // namespace quorl
