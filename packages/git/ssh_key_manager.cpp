/*
 * Finds, completes or creates an ed25519 key pair by running ssh-keygen through a replaceable
 * ProcessRunner. ensureKey returns an existing public key at once, rebuilds a missing public half
 * from the private key, or generates a new pair, and then reads the public file back. Each failure
 * on the way becomes an Error of one kind with a readable message. runProcess is the default
 * runner and blocks with time limits.
 */
#include "git/ssh_key_manager.h"

#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

namespace quorl {

namespace {

Error keygenFailure(const QString& message)
{
    return Error(u"SshKeygenException"_qs, message);
}

} // namespace

ProcessOutcome runProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // ssh-keygen must never wait for an answer ("Overwrite (y/n)?").
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    ProcessOutcome outcome;
    // On this path and after a timeout exitCode keeps its default of -1, so callers that test for
    // 0 see a failure and find the reason in err.
    if (!process.waitForStarted(5000)) {
        outcome.err = process.errorString();
        return outcome;
    }
    // After 30 seconds the process is killed, and the short second wait lets QProcess collect it
    // before its destructor runs. Output gathered so far is not returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        outcome.err = u"timed out"_qs;
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

QString sshKeygenExceptionText(const Error& error)
{
    return u"SshKeygenException: " + error.message;
}

SshKeyManager::SshKeyManager(std::optional<QString> keygenPath, const QString& home,
                             ProcessRunner runner, QString hostName)
    : m_dir(QDir::cleanPath(home + u"/ssh"))
    , m_keygenPath(std::move(keygenPath))
    , m_runner(std::move(runner))
    , m_hostName(hostName.isEmpty() ? QSysInfo::machineHostName() : std::move(hostName))
{}

// Both halves must exist as files; a private key alone counts as no key, which sends ensureKey on
// to rebuild the public one.
bool SshKeyManager::hasKey() const
{
    return QFileInfo(privateKeyPath()).isFile() && QFileInfo(publicKeyPath()).isFile();
}

std::optional<QString> SshKeyManager::readPublicKey() const
{
    QFile file(publicKeyPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

Result<QString> SshKeyManager::ensureKey()
{
    // If the public file exists but cannot be opened, this falls through to the steps below
    // instead of failing here.
    if (hasKey())
        if (auto key = readPublicKey())
            return *key;
    if (!m_keygenPath)
        return tl::unexpected(keygenFailure(u"no ssh-keygen on this computer"_qs));
    if (!QDir().mkpath(m_dir))
        return tl::unexpected(keygenFailure(u"cannot create "_qs + m_dir));
    // Owner-only access (0700), set before any key is written into the folder.
    QFile::setPermissions(m_dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (QFileInfo(privateKeyPath()).isFile()) {
        // Run onto the existing file, ssh-keygen would ask whether to overwrite it; derive the
        // public half instead.
        const ProcessOutcome derived =
            m_runner(*m_keygenPath, {u"-y"_qs, u"-f"_qs, privateKeyPath()});
        if (derived.exitCode != 0)
            return tl::unexpected(keygenFailure(u"ssh-keygen exited with " +
                                                QString::number(derived.exitCode) + u": " +
                                                derived.err.trimmed()));
        const QString publicKey = derived.out.trimmed();
        // An exit code of 0 does not prove there was output, so an empty result is refused before
        // it can replace the public key file.
        if (publicKey.isEmpty())
            return tl::unexpected(keygenFailure(u"ssh-keygen wrote no public key"_qs));
        if (auto written = writeFileAtomically(publicKeyPath(), (publicKey + u'\n').toUtf8());
            !written)
            return tl::unexpected(keygenFailure(written.error().message));
    } else {
        // The host name goes into the key's comment, so a user with keys from several computers
        // can tell them apart. ssh-keygen writes the public half next to the `-f` path with ".pub"
        // added, which is where publicKeyPath points.
        const ProcessOutcome made = m_runner(
            *m_keygenPath, {u"-t"_qs, u"ed25519"_qs, u"-N"_qs, QString(), u"-C"_qs,
                            u"quorl-editor@" + m_hostName, u"-f"_qs, privateKeyPath(), u"-q"_qs});
        if (made.exitCode != 0)
            return tl::unexpected(keygenFailure(u"ssh-keygen exited with " +
                                                QString::number(made.exitCode) + u": " +
                                                made.err.trimmed()));
    }
    // Both branches end here: the returned text is what is really on disk, not what a command
    // claimed to have written.
    auto key = readPublicKey();
    if (!key)
        return tl::unexpected(keygenFailure(u"ssh-keygen wrote no public key"_qs));
    return *key;
}

} // namespace quorl
