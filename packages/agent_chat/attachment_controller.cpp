/*
 * Holds the files attached to the next message and turns them into private copies under the
 * staging root. addPaths and pick fill the list and notify listeners; takeAll copies a snapshot of
 * it file by file on worker threads, returns the copies and removes the originals from the list.
 * purgeStaging later deletes the staged folders that no kept path refers to. The list itself is
 * changed outside the worker jobs, which receive their own values.
 */
#include "agent_chat/attachment_controller.h"

#include "agent_chat/path_text.h"
#include "assets/asset_mime.h"
#include "async/worker.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "editor_core/file_picker.h"
#include "editor_core/project_window_manager.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine_host/method_channel.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace quorl {

namespace {

// Relative to the staging root. Copies left under a former value would no longer be found by
// purgeStaging.
const QString kStagingPath = QStringLiteral(".quorl/attachments");

// "[attach] ..." lines.
void logAttach(const QString& message)
{
    LogFacade(u"attach"_qs).info(message);
}

bool isRegularFile(const QString& path)
{
    // QFileInfo follows links; isFile() is false for folders, devices, pipes and sockets.
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

// Copies `source` into `folder` (made inside `root`); all on a worker.
Result<QString> copyInto(QString root, QString folder, QString source, qint64 maxBytes)
{
    const QFileInfo info(source);
    if (!info.isFile())
        return fail(u"attach.not_file"_qs, u"not a regular file"_qs);
    // Checked before anything is created or read. The limit goes to readFileBytes as well, because
    // the file can grow in between. In the message, 10485760 >> 20 gives 10 MB.
    if (info.size() > maxBytes)
        return fail(u"attach.too_large"_qs,
                    u"larger than "_qs + QString::number(maxBytes >> 20) + u" MB"_qs);
    TRY(createFolderInside(root, folder));
    TRY_ASSIGN(bytes, readFileBytes(source, maxBytes));
    const QString target = folder + u'/' + lastPathSegment(source);
    TRY(writeFileAtomicallyInside(root, target, bytes));
    return target;
}

} // namespace

AttachmentController::AttachmentController(StagingRoot stagingRoot, PickPaths pickPaths,
                                           AttachmentOptions options)
    : m_stagingRoot(std::move(stagingRoot))
    , m_pickPaths(std::move(pickPaths))
    , m_options(options)
{}

AttachmentController::~AttachmentController() = default;

int AttachmentController::addPaths(const QStringList& paths)
{
    int added = 0;
    for (const QString& path : paths) {
        if (!isRegularFile(path)) {
            logAttach(u"not a regular file, not attached: "_qs + path);
            continue;
        }
        // Stored with forward slashes. The same path added twice makes two entries.
        m_attachments.push_back(
            {QString(path).replace(u'\\', u'/'), quorlAssetMime(lastPathSegment(path))});
        ++added;
    }
    // One notification covers the whole batch, and none is sent when every path was refused.
    if (added > 0)
        notifyListeners();
    return added;
}

Task<> AttachmentController::pick()
{
    if (!m_pickPaths)
        co_return;
    auto picking = m_pickPaths();
    const QStringList chosen = co_await std::move(picking);
    addPaths(chosen);
}

void AttachmentController::removeAt(int index)
{
    if (index < 0 || index >= int(m_attachments.size()))
        return;
    m_attachments.erase(m_attachments.begin() + index);
    notifyListeners();
}

void AttachmentController::clear()
{
    if (m_attachments.empty())
        return;
    m_attachments.clear();
    notifyListeners();
}

Result<QString> AttachmentController::stagingFolder() const
{
    // The root is asked for on each call, so staging follows a root that changes over time.
    const QString root = m_stagingRoot ? m_stagingRoot() : QString();
    if (root.isEmpty())
        return fail(u"attach.no_root"_qs, u"no folder to stage attachments in"_qs);
    return resolveInside(root, kStagingPath);
}

Task<std::vector<AttachmentRef>> AttachmentController::takeAll()
{
    std::vector<AttachmentRef> staged;
    if (m_attachments.empty())
        co_return staged;
    // A snapshot: what is added while the copies run stays for the next message.
    const std::vector<AttachmentRef> taking = m_attachments;
    // Read once here, so all copies of this batch go to the same root even if it changes during a
    // wait. The controller must outlive the task, which uses its members after each wait.
    const QString root = m_stagingRoot ? m_stagingRoot() : QString();
    const Result<QString> folder = stagingFolder();
    const std::int64_t millis = EngineContext::require().clock().wallClockMillis();
    for (const AttachmentRef& attachment : taking) {
        const std::int64_t number = m_stageCounter++;
        if (!folder) {
            logAttach(u"failed to stage "_qs + attachment.path + u": "_qs + folder.error().message);
            continue;
        }
        // A folder per file lets copies keep their original names. Two files called a.txt, taken
        // at 5000 with counters 4 and 5, go to 5000_4/a.txt and 5000_5/a.txt.
        const QString own =
            *folder + u'/' + QString::number(millis) + u'_' + QString::number(number);
        auto copying =
            runOnWorker(*QThreadPool::globalInstance(),
                        [root, own, source = attachment.path, max = m_options.maxFileBytes] {
                            return copyInto(root, own, source, max);
                        });
        // Waiting for each copy before starting the next keeps the results in the order of
        // attachment.
        const Result<QString> copied = co_await std::move(copying);
        if (!copied) {
            logAttach(u"failed to stage "_qs + attachment.path + u": "_qs + copied.error().message);
            continue;
        }
        staged.push_back({*copied, quorlAssetMime(lastPathSegment(*copied))});
    }
    // Removes exactly the entries taken, once each.
    for (const AttachmentRef& taken : taking) {
        const auto found = std::find(m_attachments.begin(), m_attachments.end(), taken);
        if (found != m_attachments.end())
            m_attachments.erase(found);
    }
    notifyListeners();
    co_return staged;
}

Task<> AttachmentController::purgeStaging(QSet<QString> kept)
{
    const QString root = m_stagingRoot ? m_stagingRoot() : QString();
    if (root.isEmpty())
        co_return;
    // Tested on the path as written, since stagingFolder returns a resolved one that would no
    // longer show the link.
    const QString written = QDir::cleanPath(root + u'/' + kStagingPath);
    const QFileInfo writtenInfo(written);
    if (writtenInfo.isSymLink()) {
        // Nothing is ever staged through a link: remove the link itself, never what it names.
        QFile::remove(written);
        co_return;
    }
    const Result<QString> folder = stagingFolder();
    if (!folder) {
        logAttach(u"purge skipped: "_qs + folder.error().message);
        co_return;
    }
    const QString dir = *folder;
    if (!QFileInfo(dir).isDir())
        co_return;
    QSet<QString> keptNames;
    // Turns kept files into folder names: <dir>/5000_4/a.txt keeps "5000_4". Parents are resolved
    // first because dir is resolved too; paths outside the staging folder are ignored. A staged
    // file missing from the kept set is deleted.
    for (const QString& path : kept) {
        const QString parent = QFileInfo(QString(path).replace(u'\\', u'/')).path();
        const Result<QString> resolved = resolvePath(parent);
        const QString keptFolder = resolved ? *resolved : QDir::cleanPath(parent);
        if (QFileInfo(keptFolder).path() == dir)
            keptNames.insert(QFileInfo(keptFolder).fileName());
    }
    auto purging = runOnWorker(*QThreadPool::globalInstance(), [dir, keptNames] {
        QDir staging(dir);
        // Without Hidden and System such entries would be left out of the list and remain on disk.
        const QFileInfoList entries = staging.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
        bool removedAll = true;
        for (const QFileInfo& entry : entries) {
            if (keptNames.contains(entry.fileName()))
                continue;
            // A link goes as a link; removeRecursively does not follow links inside either.
            const bool removed = entry.isDir() && !entry.isSymLink()
                                     ? QDir(entry.filePath()).removeRecursively()
                                     : QFile::remove(entry.filePath());
            // The removal has already run at this point, so one failure does not stop the others.
            removedAll = removedAll && removed;
        }
        // rmdir removes an empty folder only, so a copy staged in the meantime keeps the folder in
        // place.
        if (keptNames.isEmpty() && removedAll)
            staging.rmdir(dir);
        return removedAll;
    });
    if (!co_await std::move(purging))
        logAttach(u"purge skipped: some entries could not be removed"_qs);
}

QStringList droppedFilePaths(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        if (isRegularFile(path))
            files << path;
    }
    return files;
}

Task<QStringList> pickFilesFromWindow()
{
    QuorlFilePickRequest request;
    request.multiple = true;
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(u"pickFiles"_qs, filePickArguments(request));
    const MethodResponse response = co_await std::move(asking);
    QStringList paths;
    // An error, a missing handler and a reply that is not a list all end like a pick without
    // files: an empty result.
    if (response.isError() || response.isNotImplemented() || !response.value().isList())
        co_return paths;
    for (const Value& entry : *response.value().toList()) {
        if (!entry.isMap())
            continue;
        const Value path = entry.toMap()->value(Value(u"path"_qs));
        if (path.isString() && !path.toString().isEmpty())
            paths << path.toString();
    }
    co_return paths;
}

} // namespace quorl
