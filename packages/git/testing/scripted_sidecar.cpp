#include "git/testing/scripted_sidecar.h"

namespace quorl::git_testing {

Result<void> ScriptedSidecar::writeLine(const QString& line)
{
    if (m_exited)
        return tl::unexpected(Error(u"StateError"_qs, u"stdio is not connected"_qs));
    m_written.append(line);
    return {};
}

void ScriptedSidecar::kill()
{
    if (m_killed || m_exited)
        return;
    m_killed = true;
    m_timers.push_back(Timer::singleShot(Duration{0}, [this] { exit(-9); }));
}

void ScriptedSidecar::print(const QByteArray& bytes)
{
    if (!m_exited && m_handlers.stdoutBytes)
        m_handlers.stdoutBytes(bytes);
}

void ScriptedSidecar::printError(const QByteArray& bytes)
{
    if (!m_exited && m_handlers.stderrBytes)
        m_handlers.stderrBytes(bytes);
}

void ScriptedSidecar::hello(int protocol)
{
    printLine(R"({"event":"hello","protocol":)" + QByteArray::number(protocol) +
              R"(,"engine":"scripted","libgit2":"1.5.1","features":[],"pid":1})");
}

void ScriptedSidecar::exit(int code)
{
    if (m_exited)
        return;
    m_exited = true;
    if (m_handlers.exited)
        m_handlers.exited(code);
}

StartSidecar ScriptedSidecars::starter()
{
    return [this](const QString&) -> Result<std::shared_ptr<SidecarIo>> {
        if (failStart)
            return tl::unexpected(Error(u"ProcessError"_qs, u"no such file"_qs));
        started.push_back(std::make_shared<ScriptedSidecar>());
        return std::shared_ptr<SidecarIo>(started.back());
    };
}

} // namespace quorl::git_testing
