#pragma once

// The editor's own SSH key pair and known-hosts file, in "<home>/ssh": "id_ed25519", its ".pub" and
// "known_hosts". ensureKey makes the pair with ssh-keygen when it is missing, and writes a missing
// public half from an existing private key. Used on one thread; ensureKey blocks on ssh-keygen.

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

struct ProcessOutcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program by argument list with standard input from /dev/null.
using ProcessRunner =
    std::function<ProcessOutcome(const QString& program, const QStringList& arguments)>;
[[nodiscard]] ProcessOutcome runProcess(const QString& program, const QStringList& arguments);

// The failure of ensureKey: Error kind "SshKeygenException".
[[nodiscard]] QString sshKeygenExceptionText(const Error& error); // "SshKeygenException: <message>"

class SshKeyManager {
public:
    SshKeyManager(std::optional<QString> keygenPath, const QString& home,
                  ProcessRunner runner = runProcess, QString hostName = {});

    QString dir() const { return m_dir; }
    QString privateKeyPath() const { return m_dir + u"/id_ed25519"; }
    QString publicKeyPath() const { return privateKeyPath() + u".pub"; }
    QString knownHostsPath() const { return m_dir + u"/known_hosts"; }

    [[nodiscard]] bool hasKey() const;
    [[nodiscard]] std::optional<QString> readPublicKey() const;
    // The public key text, making the pair first when needed.
    [[nodiscard]] Result<QString> ensureKey();

private:
    QString m_dir;
    std::optional<QString> m_keygenPath;
    ProcessRunner m_runner;
    QString m_hostName;
};

} // namespace quorl
