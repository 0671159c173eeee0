/*
 * Runs an engine executable as a child QProcess and presents it as a SidecarIo.
 * startProcessSidecar waits until the process has started before wrapping it, so the wrapper's
 * constructor can read a real process id and register it with ChildProcesses. From then on
 * QProcess signals carry output and the exit to the current handlers, while writeLine sends text
 * the other way. The registration is dropped at exit and again on destruction.
 */
#include "git/sidecar_io.h"

#include "engine_host/child_processes.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace quorl {

SidecarIo::~SidecarIo() = default;

namespace {

class ProcessSidecarIo final : public SidecarIo {
public:
    explicit ProcessSidecarIo(std::unique_ptr<QProcess> process)
        : m_process(std::move(process))
    {
        // The bytes are read out of QProcess even when no handler is set, so output that arrives
        // before setHandlers is dropped, not kept for later.
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] {
            const QByteArray bytes = m_process->readAllStandardOutput();
            if (m_handlers.stdoutBytes)
                m_handlers.stdoutBytes(bytes);
        });
        QObject::connect(m_process.get(), &QProcess::readyReadStandardError, [this] {
            const QByteArray bytes = m_process->readAllStandardError();
            if (m_handlers.stderrBytes)
                m_handlers.stderrBytes(bytes);
        });
        QObject::connect(m_process.get(), &QProcess::finished,
                         [this](int code, QProcess::ExitStatus status) {
                             ChildProcesses::forget(pid_t(m_pid));
                             // A crash has no meaningful exit code and is reported as -1; a normal
                             // exit with code 3 is reported as 3.
                             if (m_handlers.exited)
                                 m_handlers.exited(status == QProcess::NormalExit ? code : -1);
                         });
        // Kept in a member because QProcess reports 0 once the process has ended, and forget still
        // needs the id then.
        m_pid = m_process->processId();
        (void)ChildProcesses::trackForCurrentEngine(pid_t(m_pid));
    }

    ~ProcessSidecarIo() override
    {
        // Disconnecting first keeps the kill and wait below from calling handlers during
        // destruction. It also silences the finished slot, which is why forget is called here as
        // well.
        m_process->disconnect();
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
        ChildProcesses::forget(pid_t(m_pid));
    }

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

    Result<void> writeLine(const QString& line) override
    {
        if (m_process->state() != QProcess::Running)
            return tl::unexpected(Error(u"StateError"_qs, u"stdio is not connected"_qs));
        QByteArray bytes = line.toUtf8();
        bytes.append('\n');
        // Success means QProcess took all the bytes into its buffer, not that the engine has read
        // them.
        if (m_process->write(bytes) != bytes.size())
            return tl::unexpected(Error(u"StateError"_qs, m_process->errorString()));
        return {};
    }

    void kill() override
    {
        if (m_process->state() != QProcess::NotRunning)
            m_process->kill();
    }

private:
    std::unique_ptr<QProcess> m_process;
    Handlers m_handlers;
    qint64 m_pid = 0;
};

} // namespace

Result<std::shared_ptr<SidecarIo>>
startProcessSidecar(const QString& executable, const QStringList& arguments,
                    const std::optional<QHash<QString, QString>>& extra)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(arguments);
    // Entries in `extra` replace inherited variables of the same name; without `extra` the child
    // simply inherits the environment.
    if (extra) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = extra->begin(); it != extra->end(); ++it)
            environment.insert(it.key(), it.value());
        process->setProcessEnvironment(environment);
    }
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(5000))
        return tl::unexpected(Error(u"ProcessError"_qs, process->errorString()));
    return std::shared_ptr<SidecarIo>(std::make_shared<ProcessSidecarIo>(std::move(process)));
}

} // namespace quorl
