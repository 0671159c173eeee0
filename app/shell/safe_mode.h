#pragma once

// Safe mode makes one start ignore every downloaded content revision. It is asked for by the
// one-start marker file "SAFE_MODE" in the application support directory (deleted when seen) or,
// while it is set, by the environment variable QUORL_SAFE_MODE (its value trimmed and lower-cased
// being empty, "0", "false", "no" or "off" means no).

#include <QProcessEnvironment>
#include <QString>

namespace quorl {

class SafeMode {
public:
    SafeMode(QProcessEnvironment environment, QString supportDirectory)
        : m_environment(std::move(environment))
        , m_supportDirectory(std::move(supportDirectory))
    {}

    // Whether this start runs in safe mode; consumes the marker file. Ask once per start.
    [[nodiscard]] bool claim() const;

private:
    QProcessEnvironment m_environment;
    QString m_supportDirectory;
};

} // namespace quorl
