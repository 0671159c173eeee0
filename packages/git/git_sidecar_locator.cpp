/*
 * Picks the paths of the engine and the ssh programs from an environment map; the file test and
 * the probe are passed in as functions. An override variable settles the search, found or not;
 * without one, candidates are tried in order and the first that exists wins. GitSidecarLocator
 * adds the probe to the file search and keeps the outcome, success or failure.
 */
#include "git/git_sidecar_locator.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace quorl {

namespace {

// A variable that is unset, empty or only spaces counts as not set, so the normal search goes on;
// other values lose the spaces around them.
std::optional<QString> overrideOf(const Environment& environment, const QString& name)
{
    const QString value = environment.value(name).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

QString GitSidecarLayout::sidecarIn(const QString& folder, const QString& relative)
{
    // cleanPath() folds the dots as text, without looking at the disk: /opt/q/bin with
    // ../libexec/quorl/quorl-git gives /opt/q/libexec/quorl/quorl-git.
    return QDir::cleanPath(folder + u'/' + relative);
}

bool regularFileExists(const QString& path)
{
    const QFileInfo info(path);
    // isFile() keeps a folder of the same name from counting as a program; the right to execute is
    // not tested here.
    return info.exists() && info.isFile();
}

Environment processEnvironment()
{
    Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

std::optional<QString> resolveGitSidecar(const Environment& environment,
                                         const QString& editorExecutable, const FileExists& exists)
{
    if (auto path = overrideOf(environment, u"QUORL_GIT_BIN"_qs))
        return exists(*path) ? std::optional(*path) : std::nullopt;
    const QString folder = QFileInfo(editorExecutable).absolutePath();
    for (const QString& place : GitSidecarLayout::placesBesideEditor()) {
        const QString candidate = GitSidecarLayout::sidecarIn(folder, place);
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<SidecarHello> probeSidecar(const QString& path)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments({u"--version"_qs});
    // With the null device as input, a program that reads its input sees the end at once instead
    // of waiting for data.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(3000))
        return std::nullopt;
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    auto message = parseSidecarMessage(output.section(u'\n', 0, 0));
    if (!message || !std::holds_alternative<SidecarHello>(*message))
        return std::nullopt;
    return std::get<SidecarHello>(*message);
}

GitSidecarLocator::GitSidecarLocator(Environment environment, QString editorExecutable,
                                     FileExists exists, Probe probe)
    : m_environment(std::move(environment))
    , m_editorExecutable(std::move(editorExecutable))
    , m_exists(std::move(exists))
    , m_probe(std::move(probe))
{}

std::optional<QString> GitSidecarLocator::resolve()
{
    // The outer optional says whether the search has run, the inner one what it found, so a failed
    // search is not repeated either. A file that fails the probe ends the search; the next place
    // is not tried.
    if (!m_result) {
        auto path = resolveGitSidecar(m_environment, m_editorExecutable, m_exists);
        if (path && !m_probe(*path))
            path.reset();
        m_result = path;
    }
    return *m_result;
}

QStringList sshCandidates(const Environment& environment)
{
    QStringList candidates;
    if (auto path = overrideOf(environment, u"QUORL_SSH_BIN"_qs))
        candidates.append(*path);
    for (const QString& folder : environment.value(u"PATH"_qs).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            candidates.append(QDir::cleanPath(folder + u"/ssh"));
    candidates.append(u"/usr/bin/ssh"_qs);
    // Keeps the first of equal paths, so /usr/bin on PATH holds its place and the fallback added
    // last drops out.
    candidates.removeDuplicates();
    return candidates;
}

std::optional<QString> resolveSsh(const Environment& environment, const FileExists& exists)
{
    if (auto path = overrideOf(environment, u"QUORL_SSH_BIN"_qs))
        return exists(*path) ? std::optional(*path) : std::nullopt;
    for (const QString& candidate : sshCandidates(environment))
        if (exists(candidate))
            return candidate;
    return std::nullopt;
}

QString sshKeygenBeside(const QString& sshPath)
{
    static const QRegularExpression drive(u"^[A-Za-z]:"_qs);
    const bool windows = sshPath.contains(u'\\') || drive.match(sshPath).hasMatch();
    const QChar separator = windows ? u'\\' : u'/';
    const qsizetype cut = windows ? std::max(sshPath.lastIndexOf(u'\\'), sshPath.lastIndexOf(u'/'))
                                  : sshPath.lastIndexOf(u'/');
    const QString folder = cut < 0 ? QString() : sshPath.left(cut);
    const QString fileName = cut < 0 ? sshPath : sshPath.mid(cut + 1);
    const QString keygen = fileName.endsWith(u".exe"_qs, Qt::CaseInsensitive) ? u"ssh-keygen.exe"_qs
                                                                              : u"ssh-keygen"_qs;
    // The test on cut keeps the root folder: /ssh has cut 0 and an empty folder and gives
    // /ssh-keygen, while a bare ssh has cut -1 and gives ssh-keygen without a separator.
    return folder.isEmpty() && cut < 0 ? keygen : folder + separator + keygen;
}

} // namespace quorl
