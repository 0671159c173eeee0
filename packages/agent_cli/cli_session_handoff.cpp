/*
 * Carries a session in two stages: carryFiles moves the transcript and then the side folder, and
 * carry then writes the registries, the target's before the source's. Only the outcome `carried`
 * leads to the second stage; after another outcome or an error the registries stay untouched. A
 * step that fails does not undo the ones before it. Sweeping is separate work that deletes whole
 * transcript folders, and both public tasks run their file work on copies of the object and its
 * arguments.
 */
#include "agent_cli/cli_session_handoff.h"

#include "agent_cli/cli_transcript_paths.h"

#include "agent_model/agent_time.h"
#include "async/file_tasks.h"
#include "async/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace quorl {

namespace {

Error handoffError(const QString& message)
{
    return Error(QStringLiteral("handoff"), message);
}

// On POSIX an existing file at `to` is replaced, so carryFiles puts the source transcript in the
// place of one already in the target.
int systemRename(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    return errno;
}

// What lstat says the path is: never follows a link.
enum class EntryKind { missing, file, folder, link, other };

// Each lstat failure counts as missing, a parent folder that may not be searched as much as a path
// that does not exist.
EntryKind entryKind(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return EntryKind::missing;
    if (S_ISLNK(info.st_mode))
        return EntryKind::link;
    if (S_ISREG(info.st_mode))
        return EntryKind::file;
    if (S_ISDIR(info.st_mode))
        return EntryKind::folder;
    return EntryKind::other;
}

// Deletes the folder and what it holds; links are removed, never followed.
bool removeTree(const QString& path)
{
    const EntryKind kind = entryKind(path);
    if (kind == EntryKind::missing)
        return true;
    // A link to a folder ends here too: lstat calls it a link, so the link goes and its target
    // stays.
    if (kind != EntryKind::folder)
        return QFile::remove(path);
    bool removed = true;
    // Hidden and System bring in dot files, broken links, sockets and the like; one left unlisted
    // would keep the folder from being empty and make rmdir fail.
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The recursive call stands before `&& removed` so that it still runs after an earlier
    // failure: one entry that cannot be deleted does not keep the others from going, but the
    // result stays false.
    for (const QString& name : names)
        removed = removeTree(path + u'/' + name) && removed;
    return QDir().rmdir(path) && removed;
}

// Copies the folder's files and folders; links and other entries are skipped.
bool copyTree(const QString& source, const QString& target)
{
    // mkpath also succeeds when the folder exists, so the copy can merge into one. QFile::copy
    // does not overwrite, though: a file of the same name in the target ends the copy with false.
    if (!QDir().mkpath(target))
        return false;
    const QStringList names = QDir(source).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString from = source + u'/' + name;
        const QString to = target + u'/' + name;
        switch (entryKind(from)) {
        case EntryKind::folder:
            // Stops at the first failure, unlike removeTree. What was copied so far stays in the
            // target, and the source is still whole because carryFiles deletes it only after a
            // complete copy.
            if (!copyTree(from, to))
                return false;
            break;
        case EntryKind::file:
            if (!QFile::copy(from, to))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

QString handoffOutcomeName(HandoffOutcome outcome)
{
    switch (outcome) {
    case HandoffOutcome::carried:
        return QStringLiteral("carried");
    case HandoffOutcome::alreadyThere:
        return QStringLiteral("alreadyThere");
    case HandoffOutcome::noTranscript:
        return QStringLiteral("noTranscript");
    case HandoffOutcome::failed:
        break;
    }
    return QStringLiteral("failed");
}

// An empty `rename` becomes systemRename. A function that returns EXDEV sends carryFiles down its
// copying path without a second file system.
SessionHandoff::SessionHandoff(QString configFolder, RenameFunction rename)
    : m_configFolder(std::move(configFolder))
    , m_rename(rename ? std::move(rename) : RenameFunction(systemRename))
{}

Result<HandoffOutcome> SessionHandoff::carryFiles(const QString& source, const QString& sessionId,
                                                  const QString& target) const
{
    if (!isSessionIdText(sessionId))
        return tl::unexpected(handoffError(u"Not a session id: " + sessionId.left(80)));
    const QString from = cliTranscriptPath(m_configFolder, source, sessionId);
    const QString to = cliTranscriptPath(m_configFolder, target, sessionId);
    // Both folders share one transcript path, so there is nothing to move. No file is looked at:
    // the answer is the same when the transcript does not exist.
    if (from == to)
        return HandoffOutcome::alreadyThere;
    // The project folder must be there: nothing is created in its place.
    if (entryKind(QFileInfo(target).canonicalFilePath()) != EntryKind::folder)
        return HandoffOutcome::failed;
    const EntryKind sourceKind = entryKind(from);
    // A transcript found only in the target means that it was moved before, so repeating a
    // finished carry gives alreadyThere. The side folder is not looked at in this case.
    if (sourceKind == EntryKind::missing)
        return entryKind(to) == EntryKind::missing ? HandoffOutcome::noTranscript
                                                   : HandoffOutcome::alreadyThere;
    const QString fromFolder = QFileInfo(from).path();
    const QString toFolder = QFileInfo(to).path();
    // rename does not create parent folders, and the target may not have had a transcript folder
    // yet.
    if (!QDir().mkpath(toFolder))
        return HandoffOutcome::failed;
    if (const int error = m_rename(from, to); error != 0) {
        // Only a regular file is copied over a file-system boundary; a link is not followed.
        if (error != EXDEV || sourceKind != EntryKind::file)
            return HandoffOutcome::failed;
        // QFile::copy fails when the target exists; removing it first gives the copy the replacing
        // effect of rename. The source is deleted only once the copy has succeeded.
        QFile::remove(to);
        if (!QFile::copy(from, to) || !QFile::remove(from))
            return HandoffOutcome::failed;
    }

    const QString sideFrom = fromFolder + u'/' + sessionId;
    const QString sideTo = toFolder + u'/' + sessionId;
    // A session without a side folder skips this block and still counts as carried.
    if (entryKind(sideFrom) == EntryKind::folder && sideFrom != sideTo) {
        if (const int error = m_rename(sideFrom, sideTo); error != 0) {
            // A side folder that already has content in the target ends here: rename refuses to
            // replace a folder that is not empty, and that error is not EXDEV.
            if (error != EXDEV)
                return tl::unexpected(
                    handoffError(QStringLiteral("the session folder %1 did not move: %2")
                                     .arg(sideFrom, QString::fromLocal8Bit(std::strerror(error)))));
            if (!copyTree(sideFrom, sideTo))
                return tl::unexpected(
                    handoffError(u"the session folder could not be copied to " + sideTo));
            if (!removeTree(sideFrom))
                return tl::unexpected(
                    handoffError(u"the session folder was copied but not deleted: " + sideFrom));
        }
    }
    // The scratch folder's transcript folder goes when nothing else is left in it.
    QDir().rmdir(fromFolder);
    return HandoffOutcome::carried;
}

Task<Result<HandoffOutcome>> SessionHandoff::carry(QString source, QString sessionId,
                                                   QString target)
{
    // From here on `this` is not read, so the object may go away while the worker or the
    // registries are busy.
    const SessionHandoff self = *this;
    auto moving = runOnWorker(fileWorker(), [self, source, sessionId, target] {
        return self.carryFiles(source, sessionId, target);
    });
    Result<HandoffOutcome> moved = co_await std::move(moving);
    if (!moved || *moved != HandoffOutcome::carried)
        co_return moved;

    auto loadingSource = SessionRegistryStore::load(source);
    SessionRegistry::Read sourceRead = co_await std::move(loadingSource);
    auto loadingTarget = SessionRegistryStore::load(target);
    SessionRegistry::Read targetRead = co_await std::move(loadingTarget);
    // Points into sourceRead.registry, which must stay unchanged until the last use of `known`.
    // The registry's methods return changed copies, so the calls below leave it valid.
    const SessionMeta* known = sourceRead.registry.byId(sessionId);
    SessionMeta entry;
    if (known) {
        entry = *known;
    } else {
        // The source registry does not list the session, though its transcript was there; it gets
        // a fresh entry with a default title so that the target can show it.
        entry.id = sessionId;
        entry.title = QStringLiteral("Разговор");
        entry.createdAt = entry.updatedAt = agentNow();
    }
    // The target is saved first: if this fails the source still lists the session, and if the
    // second save fails both do. The reverse order could leave it in neither.
    auto savingTarget = SessionRegistryStore::saveNow(
        target, targetRead.registry.upsert(entry).withActive(sessionId));
    Result<void> savedTarget = co_await std::move(savingTarget);
    if (!savedTarget)
        co_return tl::unexpected(savedTarget.error());
    if (known) {
        // removeById also clears the source's active id when it was this session.
        auto savingSource =
            SessionRegistryStore::saveNow(source, sourceRead.registry.removeById(sessionId));
        Result<void> savedSource = co_await std::move(savingSource);
        if (!savedSource)
            co_return tl::unexpected(savedSource.error());
    }
    co_return HandoffOutcome::carried;
}

// Deletes the transcripts of every session of a listed folder, so the caller must list only
// folders no longer in use.
void SessionHandoff::sweepNow(const QStringList& folders) const
{
    // The comparison below is between texts; cleaning turns a doubled slash, as from a
    // configuration folder ending in "/", into a single one.
    const QString projects = QDir::cleanPath(m_configFolder + QStringLiteral("/projects"));
    for (const QString& folder : folders) {
        const QString transcripts = projects + u'/' + cliProjectKey(folder);
        // The key never holds "/" or "..": the folder always lies directly in projects/.
        if (QFileInfo(transcripts).path() != projects ||
            entryKind(transcripts) != EntryKind::folder)
            continue;
        // The result is dropped, so a folder that cannot be deleted does not stop the sweep.
        removeTree(transcripts);
    }
}

Task<> SessionHandoff::sweepScratchTranscripts(QStringList folders)
{
    const SessionHandoff self = *this;
    auto sweeping =
        runOnWorker(fileWorker(), [self, folders] { self.sweepNow(folders); return true; });
    co_await std::move(sweeping);
}

} // namespace quorl
