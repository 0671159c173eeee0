#pragma once

// What the installed agent CLI understands, read from its help and version texts, so that the
// runner passes only flags the installed version accepts.

#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct CliCapabilities {
    bool supportsAdditionalDirectories = false;
    // The flag that continues a stored conversation.
    QString resumeFlag = QStringLiteral("--resume");
    bool supportsAllowedTools = false;
    bool supportsSettingSources = false;
    // The first "N.N.N" of the version output.
    std::optional<QString> version;

    friend bool operator==(const CliCapabilities&, const CliCapabilities&) = default;
};

// Reads the capabilities from the help and version texts; the defaults when the help text is
// absent.
[[nodiscard]] CliCapabilities capabilitiesFrom(const std::optional<QString>& helpText,
                                               const std::optional<QString>& versionText);

// One per back-end: the first probe's answer stays and is returned by every later call,
// whatever executable is passed then. Used on its engine's thread.
class CliCapabilityProbe {
public:
    // Runs the executable with one argument, at most 3 s; its standard output, a line break and
    // its standard error, or absent on any failure (the exit code is not looked at).
    using Runner =
        std::function<Task<std::optional<QString>>(QString executable, QString argument)>;

    CliCapabilityProbe();
    explicit CliCapabilityProbe(Runner runner);

    [[nodiscard]] Task<CliCapabilities> probe(QString executable);

    [[nodiscard]] static Task<std::optional<QString>> runWithTimeout(QString executable,
                                                                     QString argument);

private:
    Runner m_runner;
    std::optional<CliCapabilities> m_capabilities;
};

} // namespace quorl
