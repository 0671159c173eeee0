#pragma once

// Finding the git engine executable and the ssh client.
//
// The engine is "quorl-git": at QUORL_GIT_BIN when that is set (and nowhere else then), else
// beside the editor executable, else in "../libexec/quorl/" from the editor's folder. A found file
// counts only when it answers "--version" with a hello line. ssh is at QUORL_SSH_BIN when set
// (and nowhere else then), else the first "ssh" on PATH, else /usr/bin/ssh; ssh-keygen lies beside
// it.
//
// GitSidecarLocator looks once and keeps the answer for its life. Used on one engine thread; the
// probe blocks for at most 3 s.

#include "git/sidecar_message.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

using Environment = QHash<QString, QString>;
using FileExists = std::function<bool(const QString& path)>;

struct GitSidecarLayout {
    static constexpr const char16_t* fileName = u"quorl-git";
    // Places relative to the editor's folder, in the order they are tried.
    static QStringList placesBesideEditor()
    {
        return {u"quorl-git"_qs, u"../libexec/quorl/quorl-git"_qs};
    }
    static QString sidecarIn(const QString& folder, const QString& relative);
};

[[nodiscard]] bool regularFileExists(const QString& path);
[[nodiscard]] Environment processEnvironment();

// The file search alone, without the probe.
[[nodiscard]] std::optional<QString>
resolveGitSidecar(const Environment& environment, const QString& editorExecutable,
                  const FileExists& exists = regularFileExists);

// Runs the engine with "--version" (3 s at most) and reads its first output line as a hello.
[[nodiscard]] std::optional<SidecarHello> probeSidecar(const QString& path);

class GitSidecarLocator {
public:
    using Probe = std::function<std::optional<SidecarHello>(const QString&)>;

    GitSidecarLocator(Environment environment, QString editorExecutable,
                      FileExists exists = regularFileExists, Probe probe = probeSidecar);

    // The engine path, or nothing; looked up on the first call only.
    [[nodiscard]] std::optional<QString> resolve();

private:
    Environment m_environment;
    QString m_editorExecutable;
    FileExists m_exists;
    Probe m_probe;
    std::optional<std::optional<QString>> m_result;
};

[[nodiscard]] QStringList sshCandidates(const Environment& environment);
[[nodiscard]] std::optional<QString> resolveSsh(const Environment& environment,
                                                const FileExists& exists = regularFileExists);
// The ssh path's folder joined with "ssh-keygen" (".exe" when the ssh file name ends so; Windows
// path rules for a path with a backslash or a drive letter).
[[nodiscard]] QString sshKeygenBeside(const QString& sshPath);

} // namespace quorl
