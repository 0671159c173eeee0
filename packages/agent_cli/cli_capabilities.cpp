/*
 * Works out which flags a CLI accepts by looking for their literal names in its help text, and its
 * version by a pattern over its version text. The probe runs the executable twice, one run after
 * the other, passes both texts to the parsing function and keeps the answer in m_capabilities. The
 * parsing has no state, so it can be called with fixed texts, and the runner can be replaced
 * through the second constructor.
 */
#include "agent_cli/cli_capabilities.h"

#include "pty/program_run.h"

#include <QRegularExpression>

namespace quorl {

namespace {

QString resumeFlagFrom(const QString& help)
{
    // The order is the preference: help that names both "--session-id" and "--continue" gives
    // "--session-id". The search is for plain substrings, so a mention in a description counts as
    // well.
    for (const char* flag : {"--resume", "--session-id", "--continue"}) {
        if (help.contains(QLatin1String(flag)))
            return QLatin1String(flag);
    }
    return QStringLiteral("--resume");
}

std::optional<QString> versionFrom(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The pattern is not anchored, so "v1.0.12-beta" gives "1.0.12", while "1.2" alone gives no
    // version.
    static const QRegularExpression pattern(QStringLiteral("\\d+\\.\\d+\\.\\d+"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

} // namespace

CliCapabilities capabilitiesFrom(const std::optional<QString>& helpText,
                                 const std::optional<QString>& versionText)
{
    CliCapabilities capabilities;
    if (!helpText)
        return capabilities;
    const QString& help = *helpText;
    capabilities.supportsAdditionalDirectories = help.contains(QLatin1String("--add-dir"));
    capabilities.resumeFlag = resumeFlagFrom(help);
    capabilities.supportsAllowedTools = help.contains(QLatin1String("--allowedTools")) ||
                                        help.contains(QLatin1String("--allowed-tools"));
    capabilities.supportsSettingSources = help.contains(QLatin1String("--setting-sources"));
    capabilities.version = versionFrom(versionText);
    return capabilities;
}

CliCapabilityProbe::CliCapabilityProbe()
    : m_runner(runWithTimeout)
{}

CliCapabilityProbe::CliCapabilityProbe(Runner runner)
    : m_runner(std::move(runner))
{}

Task<CliCapabilities> CliCapabilityProbe::probe(QString executable)
{
    // Copies: QCoro moves from a non-const lvalue handed to co_return.
    if (m_capabilities) {
        CliCapabilities stored = *m_capabilities;
        co_return stored;
    }
    auto helpRun = m_runner(executable, QStringLiteral("--help"));
    const std::optional<QString> help = co_await std::move(helpRun);
    std::optional<QString> version;
    // Without help the version run is skipped, because capabilitiesFrom returns the defaults then,
    // whatever the version text is.
    if (help) {
        auto versionRun = m_runner(executable, QStringLiteral("--version"));
        version = co_await std::move(versionRun);
    }
    // Another call may have stored its answer while this one was suspended; that answer stays, so
    // both callers get the same value.
    if (!m_capabilities)
        m_capabilities = capabilitiesFrom(help, version);
    CliCapabilities stored = *m_capabilities;
    co_return stored;
}

Task<std::optional<QString>> CliCapabilityProbe::runWithTimeout(QString executable,
                                                                QString argument)
{
    ProgramRunOptions options;
    options.program = executable;
    options.arguments = {argument};
    options.timeLimit = Duration::fromSeconds(3);
    auto running = runProgram(std::move(options));
    const ProgramRun run = co_await std::move(running);
    if (run.outcome != ProgramRun::Outcome::Exited)
        co_return std::nullopt;
    co_return QString::fromUtf8(run.standardOutput) + QLatin1Char('\n') +
        QString::fromUtf8(run.standardError);
}

} // namespace quorl
