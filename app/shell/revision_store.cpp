/*
 * Keeps installed revisions as folders below one root per project, with a state file that names
 * the current and the previous one. A revision is first staged in a hidden ".<id>.part" folder,
 * filled through write, held and writeManifest, and then commit renames it into place and records
 * it in the state. Changes of the state go through update, which reads, changes and saves under a
 * file lock; load reads without the lock and relies on the atomic replacement of the file. Start
 * counts kept in the same state decide when rollBackIfUnhealthy returns to the previous revision.
 */
#include "shell/revision_store.h"

#include "shell/content_crypto.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quorl {

namespace {

// 30 * 60 * 1000000 is 1800000000 microseconds: 30 minutes, applied by accepts() to either side of
// the current time.
constexpr std::int64_t kReissueWindowMicros = std::int64_t(30) * 60 * 1000000;

QStringList sortedUnique(QStringList list)
{
    // Sorting gives equal sets equal text in the state file, whatever order they were collected
    // in.
    list.sort();
    list.removeDuplicates();
    return list;
}

Value listOfTexts(const QStringList& texts)
{
    ValueList list;
    for (const QString& text : texts)
        list.emplace_back(text);
    return Value(std::make_shared<ValueList>(std::move(list)));
}

Value refToJson(const RevisionRef& ref)
{
    ValueMap map;
    map.insert(QStringLiteral("revisionId"), ref.revisionId);
    map.insert(QStringLiteral("revision"), ref.revision);
    map.insert(QStringLiteral("slices"), listOfTexts(sortedUnique(ref.slices)));
    if (ref.downloadedAt)
        map.insert(QStringLiteral("downloadedAt"), localIsoTime(*ref.downloadedAt));
    return Value(std::make_shared<ValueMap>(std::move(map)));
}

std::optional<RevisionRef> refFromJson(const Value& value)
{
    const ValueMap* map = value_fields::mapOf(value);
    if (!map)
        return std::nullopt;
    // The id is the one required field. Without it the reference is dropped, while a missing
    // revision number becomes 0 and missing slices become an empty list.
    const auto id = value_fields::nonEmptyTextOf(value_fields::field(*map, u"revisionId"));
    if (!id)
        return std::nullopt;
    RevisionRef ref;
    ref.revisionId = *id;
    ref.revision =
        value_fields::truncatedInteger(value_fields::field(*map, u"revision")).value_or(0);
    ref.slices = sortedUnique(value_fields::nonEmptyTextsOf(value_fields::field(*map, u"slices")));
    if (const auto time = value_fields::textOf(value_fields::field(*map, u"downloadedAt")))
        ref.downloadedAt = parseContentTime(*time);
    return ref;
}

Error leavesRevisionDirectory()
{
    return Error(QStringLiteral("argument"), QStringLiteral("leaves the revision directory"),
                 Value(QStringLiteral("path")));
}

Error notCanonical(const QString& path)
{
    return Error(QStringLiteral("argument"),
                 path + QStringLiteral(" is not a plain relative path (an empty, \".\" or "
                                       "\"..\" part, or a \"/\" at its end)"),
                 Value(QStringLiteral("path")));
}

// Whether `path` names a file one way only: relative parts that are neither empty, "." nor "..".
bool isCanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // split keeps empty parts, so "/x", "x//y" and "x/" each yield one and are refused.
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

// Whether `path` is a symbolic link (a missing entry is none).
bool isLink(const QString& path)
{
    // lstat describes the entry itself; stat would follow the link and report its target.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// An exclusive flock on the store's lock file, held for one read-change-save of the state. Other
// engines and processes wait for it; the kernel drops it when a holder dies.
class StoreLock {
public:
    explicit StoreLock(const QString& path)
    {
        // O_NOFOLLOW makes the opening fail when the lock file is a link. O_CLOEXEC keeps the
        // descriptor out of programs this process starts, which could otherwise hold the lock
        // after it is closed here.
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0) {
            // A signal can interrupt the wait for another holder, so the call is repeated.
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StoreLock()
    {
        // Closing the descriptor releases the lock, so the lock lasts exactly as long as this
        // object's scope.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time and end the lock while the other object
    // still counts on it.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    [[nodiscard]] bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool removeFolder(const QString& path)
{
    QDir folder(path);
    // A folder that is not there counts as removed, so callers need not check first.
    return !folder.exists() || folder.removeRecursively();
}

Result<void> copyFolderInto(const QString& from, const QString& to)
{
    // Hidden is needed for ".manifest.json" and other dot files. Links are neither copied nor
    // followed, so the copy holds plain files alone.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        // The first failure ends the copy and leaves the files written so far; the next stage()
        // for that revision clears them.
        TRY_ASSIGN(bytes, readFileBytes(source, RevisionStore::kMaxStoredFileBytes));
        TRY(writeFileAtomicallyInside(to, relative, bytes));
    }
    return {};
}

} // namespace

// ---- State

QByteArray RevisionStoreState::toJsonText() const
{
    ValueMap map;
    if (current)
        map.insert(QStringLiteral("current"), refToJson(*current));
    if (previous)
        map.insert(QStringLiteral("previous"), refToJson(*previous));
    map.insert(QStringLiteral("rejected"), listOfTexts(sortedUnique(rejected)));
    map.insert(QStringLiteral("startsWithoutSuccess"), startsWithoutSuccess);
    return encodeJsonUtf8(Value(std::make_shared<ValueMap>(std::move(map)))).value_or(QByteArray());
}

RevisionStoreState RevisionStoreState::fromJsonText(const QByteArray& text)
{
    RevisionStoreState state;
    const auto json = decodeJsonUtf8(text);
    const ValueMap* map = json ? value_fields::mapOf(*json) : nullptr;
    // Unreadable text gives the empty state: no current revision, nothing rejected, no starts
    // counted.
    if (!map)
        return state;
    state.current = refFromJson(value_fields::field(*map, u"current"));
    state.previous = refFromJson(value_fields::field(*map, u"previous"));
    state.rejected =
        sortedUnique(value_fields::nonEmptyTextsOf(value_fields::field(*map, u"rejected")));
    // A negative count such as -3 becomes 0, so a damaged file can't put off a rollback by
    // starting below zero.
    state.startsWithoutSuccess = std::max<std::int64_t>(
        0, value_fields::saturatedInt64(value_fields::field(*map, u"startsWithoutSuccess"))
               .value_or(0));
    return state;
}

// ---- Paths

Result<QString> revisionFilePath(const QString& folder, const QString& path)
{
    // These spellings are refused before the file system is asked, so the answer for them does not
    // depend on what exists.
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\'))
        return tl::unexpected(leavesRevisionDirectory());
    auto resolved = resolveInside(folder, path);
    if (!resolved) {
        if (resolved.error().kind == u"fs.outside")
            return tl::unexpected(leavesRevisionDirectory());
        // The folder does not exist yet: judge the spelling alone.
        const QString clean = QDir::cleanPath(folder + u'/' + path);
        // The added slash matters: from "/s/rev1", the path "../rev10/x" cleans to "/s/rev10/x",
        // which begins with "/s/rev1" but not with "/s/rev1/".
        if (!clean.startsWith(QDir::cleanPath(folder) + u'/'))
            return tl::unexpected(leavesRevisionDirectory());
        return clean;
    }
    // A path such as "." or "a/.." stays inside but names the folder itself, which is no file of
    // the revision.
    if (*resolved == resolvePath(folder).value_or(folder))
        return tl::unexpected(leavesRevisionDirectory());
    return resolved;
}

// ---- Store

bool RevisionStore::isValidId(QStringView id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    // Ids become folder names. Refusing a leading dot rules out "." and "..", and keeps installed
    // revisions apart from the ".<id>.part" staging folders that prune() passes over.
    return !id.startsWith(u'.') && pattern.match(id).hasMatch();
}

Result<RevisionStore> RevisionStore::open(const QString& projectId, const QString& supportDirectory,
                                          Options options)
{
    if (!isValidId(projectId))
        return fail(QStringLiteral("content.id"),
                    QStringLiteral("the project id cannot name a store folder"));
    // The clock can be supplied by the caller; without one, system time is used.
    if (!options.now)
        options.now = [] { return ContentTime::fromMillis(QDateTime::currentMSecsSinceEpoch()); };
    return RevisionStore(projectId, supportDirectory + QStringLiteral("/apps/") + projectId,
                         std::move(options));
}

RevisionStore::RevisionStore(QString projectId, QString root, Options options)
    : m_projectId(std::move(projectId))
    , m_root(std::move(root))
    , m_options(std::move(options))
{}

ContentTime RevisionStore::now() const
{
    return m_options.now();
}

QString RevisionStore::revisionsFolder() const
{
    return m_root + QStringLiteral("/revisions");
}

QString RevisionStore::statePath() const
{
    return m_root + QStringLiteral("/state.json");
}

QString RevisionStore::revisionDir(const QString& revisionId) const
{
    return revisionsFolder() + u'/' + revisionId;
}

std::optional<QString> RevisionStore::damage() const
{
    // The store's own entries are never links: one planted there would have the store write or
    // delete where it leads.
    for (const QString& path : {m_root, revisionsFolder(), statePath(),
                                QString(m_root + QStringLiteral("/state.lock"))}) {
        if (isLink(path))
            return path;
    }
    return std::nullopt;
}

Result<void> RevisionStore::refuseDamage() const
{
    if (const std::optional<QString> link = damage())
        return fail(QStringLiteral("content.damaged"),
                    QStringLiteral("the content store has a link at ") + *link +
                        QStringLiteral("; nothing is written through it"));
    return {};
}

RevisionStoreState RevisionStore::load() const
{
    // With a link in place the store looks empty to readers. The cache goes too, so a state read
    // earlier is not served once the link is gone.
    if (damage()) {
        m_cache.reset();
        return {};
    }
    // Every save renames a new file over the state file, so its inode, change time and size tell
    // whether another engine or process has saved since the last read.
    struct stat info {};
    // No state file, or something other than a regular file, means that nothing is installed yet.
    if (::stat(QFile::encodeName(statePath()).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_cache.reset();
        return {};
    }
    // The time is joined into nanoseconds: 2 s and 5 ns give 2000000005.
    const StateStamp stamp{std::uint64_t(info.st_ino),
                           std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                           std::int64_t(info.st_size)};
    if (m_cache && m_cache->first == stamp)
        return m_cache->second;
    // The stamp was taken before this read. If another save lands in between, the newer state is
    // cached under the older stamp, and the next load() sees a different stamp and reads again.
    const auto bytes = readFileBytes(statePath(), 1 << 20);
    RevisionStoreState state =
        bytes ? RevisionStoreState::fromJsonText(*bytes) : RevisionStoreState();
    m_cache.emplace(stamp, state);
    return state;
}

Result<RevisionStoreState>
RevisionStore::update(const std::function<void(RevisionStoreState&)>& change)
{
    // Checked before mkpath and the lock, so that neither creates anything through a link.
    TRY(refuseDamage());
    if (!QDir().mkpath(m_root))
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot create ") + m_root);
    // Reading has to happen under the lock as well: two processes that both read a count of 1
    // would both save 2, and one start would be lost. The change function must not call update()
    // itself, because a second flock through another descriptor waits for the first, even within
    // one process.
    const StoreLock lock(m_root + QStringLiteral("/state.lock"));
    if (!lock.held())
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot lock the revision store"));
    // Forces load() to take the state from disk, so the change applies to what was saved last.
    m_cache.reset();
    RevisionStoreState state = load();
    change(state);
    // Checked again, since a link may have appeared while this call waited for the lock.
    TRY(refuseDamage());
    TRY(writeFileAtomicallyInside(m_root, QStringLiteral("state.json"), state.toJsonText()));
    m_cache.reset();
    return state;
}

void RevisionStore::prune(const QStringList& keep) const
{
    if (damage())
        return;
    QDir folder(revisionsFolder());
    if (!folder.exists())
        return;
    // System is included so that broken links are listed too and can be removed.
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : entries) {
        // Names with a leading dot are staging folders, which may still be in use.
        if (name.startsWith(u'.') || keep.contains(name))
            continue;
        const QString path = folder.filePath(name);
        // Removes the link itself; the folder it points to is left alone.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        else
            removeFolder(path); // a failure stays for the next prune
    }
}

Result<RevisionStaging> RevisionStore::stage(const QString& revisionId, bool fromInstalled)
{
    if (!isValidId(revisionId))
        return fail(QStringLiteral("content.id"),
                    QStringLiteral("the revision id cannot name a folder"));
    TRY(refuseDamage());
    const QString folder =
        revisionsFolder() + QStringLiteral("/.") + revisionId + QStringLiteral(".part");
    // Clears what an interrupted staging left behind. The folder name depends on the revision id
    // alone, so staging the same id again discards an earlier staging that was not committed.
    if (!removeFolder(folder) || !QDir().mkpath(folder))
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot create ") + folder);
    QString base;
    if (fromInstalled) {
        const QString installed = revisionDir(revisionId);
        // When the revision is not installed, extend() behaves like begin(): an empty folder and
        // no base.
        if (QFileInfo(installed).isDir()) {
            TRY(copyFolderInto(installed, folder));
            base = installed;
        }
    }
    return RevisionStaging(*this, revisionId, folder, base);
}

Result<RevisionStaging> RevisionStore::begin(const QString& revisionId)
{
    return stage(revisionId, false);
}

Result<RevisionStaging> RevisionStore::extend(const QString& revisionId)
{
    return stage(revisionId, true);
}

bool RevisionStore::accepts(ContentTime issuedAt, std::int64_t revision,
                            const QString& revisionId) const
{
    const RevisionStoreState state = load();
    // Rejection comes first, so a revision that was rolled back stays refused even with a higher
    // number.
    if (state.rejected.contains(revisionId))
        return false;
    if (!state.current || revision > state.current->revision)
        return true;
    // An equal or lower revision number passes only when it was issued close to now. With revision
    // 7 current, revision 5 issued 10 minutes ago has a distance of -600000000 and is accepted;
    // issued 40 minutes ago it has -2400000000 and is refused. Exactly 30 minutes is refused as
    // well.
    const std::int64_t distance = issuedAt.microsSinceEpoch - now().microsSinceEpoch;
    return distance > -kReissueWindowMicros && distance < kReissueWindowMicros;
}

std::optional<Value> RevisionStore::manifest() const
{
    const RevisionStoreState state = load();
    if (!state.current)
        return std::nullopt;
    const auto bytes =
        readFileBytes(revisionDir(state.current->revisionId) + QStringLiteral("/.manifest.json"),
                      kMaxStoredFileBytes);
    if (!bytes)
        return std::nullopt;
    auto json = decodeJsonUtf8(*bytes);
    if (!json || !json->isMap())
        return std::nullopt;
    return *json;
}

Result<std::optional<QByteArray>> RevisionStore::read(const QString& path) const
{
    // load() would hide a link behind an empty state, and the read would look like a missing file;
    // this makes it an error.
    TRY(refuseDamage());
    const RevisionStoreState state = load();
    // The id was read from the state file, so it is checked again before it becomes part of a
    // path.
    if (!state.current || !isValidId(state.current->revisionId))
        return std::optional<QByteArray>();
    TRY_ASSIGN(file, revisionFilePath(revisionDir(state.current->revisionId), path));
    if (!QFileInfo(file).isFile())
        return std::optional<QByteArray>();
    TRY_ASSIGN(bytes, readFileBytes(file, kMaxStoredFileBytes));
    return std::optional<QByteArray>(bytes);
}

Result<void> RevisionStore::noteStart()
{
    TRY(update([](RevisionStoreState& state) { ++state.startsWithoutSuccess; }));
    return {};
}

Result<void> RevisionStore::noteHealthy()
{
    // The usual case needs neither the lock nor a write, so calling this repeatedly costs little.
    if (load().startsWithoutSuccess == 0)
        return {};
    TRY(update([](RevisionStoreState& state) { state.startsWithoutSuccess = 0; }));
    return {};
}

Result<bool> RevisionStore::rollBackIfUnhealthy()
{
    bool rolledBack = false;
    TRY_ASSIGN(state, update([&rolledBack](RevisionStoreState& s) {
                   // Two starts in a row without noteHealthy() are needed. With a count of 1, or
                   // with no previous revision to return to, the state stays as it is and the
                   // count is kept.
                   if (s.startsWithoutSuccess < 2 || !s.current || !s.previous)
                       return;
                   // Noted before current is overwritten, because its id is gone after the next
                   // line. From then on accepts() refuses this revision.
                   s.rejected = sortedUnique(s.rejected << s.current->revisionId);
                   s.current = s.previous;
                   // The revision just restored must not also be its own fallback, so another
                   // rollback has to wait until a commit sets previous again.
                   s.previous.reset();
                   s.startsWithoutSuccess = 0;
                   rolledBack = true;
               }));
    // The folder is deleted only after the new state is saved, so the saved state does not name a
    // revision that this step removed.
    if (rolledBack)
        prune({state.current->revisionId});
    return rolledBack;
}

Result<void> RevisionStore::discardForeign()
{
    // Forgets the rejected ids too, unlike escapeToSeed(), so any revision may be offered again.
    TRY(update([](RevisionStoreState& state) { state = RevisionStoreState(); }));
    prune({});
    return {};
}

Result<void> RevisionStore::escapeToSeed()
{
    // Both installed revisions are rejected before they are dropped; otherwise accepts() would
    // take them again, as it takes any revision not rejected while there is no current one.
    TRY(update([](RevisionStoreState& state) {
        if (state.current)
            state.rejected << state.current->revisionId;
        if (state.previous)
            state.rejected << state.previous->revisionId;
        state.rejected = sortedUnique(state.rejected);
        state.current.reset();
        state.previous.reset();
        state.startsWithoutSuccess = 0;
    }));
    // An empty keep list removes the installed revisions, while staging folders remain.
    prune({});
    return {};
}

// ---- Staging

Result<void> RevisionStaging::write(const QString& path, const QByteArray& bytes)
{
    // A manifest names each file one way: an alias ("./x", "x//y", "x/") would be installed
    // under a name no read finds.
    TRY(m_store->refuseDamage());
    TRY_ASSIGN(target, revisionFilePath(m_folder, path));
    if (!isCanonicalPath(path))
        return tl::unexpected(notCanonical(path));
    return writeFileAtomicallyInside(m_folder, target, bytes);
}

Result<bool> RevisionStaging::held(const QString& path, const QByteArray& blobSha256)
{
    // Looks for the wanted bytes on disk, in the revision being extended, then the current one,
    // then the previous one. True means that the file is now in the staging folder; false means
    // that the caller has to get it elsewhere.
    QStringList sources;
    if (!m_base.isEmpty())
        sources << m_base;
    const RevisionStoreState state = m_store->load();
    for (const auto& ref : {state.current, state.previous}) {
        if (ref && RevisionStore::isValidId(ref->revisionId))
            sources << m_store->revisionDir(ref->revisionId);
    }
    for (const QString& source : sources) {
        if (!QFileInfo(source).isDir())
            continue;
        // A path that leaves the folder ends the search with an error instead of moving on to the
        // next source.
        TRY_ASSIGN(file, revisionFilePath(source, path));
        if (!QFileInfo(file).isFile())
            continue;
        const auto bytes = readFileBytes(file, RevisionStore::kMaxStoredFileBytes);
        // Path and content both have to match. A file that changed between revisions, or was
        // damaged on disk, is passed over and the next source is tried.
        if (!bytes || sha256Of(*bytes) != blobSha256)
            continue;
        TRY(write(path, *bytes));
        return true;
    }
    return false;
}

Result<void> RevisionStaging::writeManifest(const QByteArray& text)
{
    return writeFileAtomicallyInside(m_folder, QStringLiteral(".manifest.json"), text);
}

Result<RevisionRef> RevisionStaging::commit(std::int64_t revision, const QStringList& slices)
{
    TRY(m_store->refuseDamage());
    const QString target = m_store->revisionDir(m_revisionId);
    // A rename can't replace a folder that has files in it, so the old one goes first. For an
    // extension that is the current revision's own folder, whose files the staging folder already
    // holds as copies.
    if (!removeFolder(target))
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot replace ") + target);
    // Both folders lie directly below the revisions folder, so the move is a single rename and no
    // half-filled revision appears under the final name.
    if (!QDir().rename(m_folder, target))
        return fail(QStringLiteral("fs.write"), QStringLiteral("cannot move ") + m_folder);
    RevisionRef ref{m_revisionId, revision, sortedUnique(slices), m_store->now()};
    TRY_ASSIGN(state, m_store->update([&ref](RevisionStoreState& s) {
        // Committing the current revision again leaves previous untouched. Otherwise both would
        // name the same revision, and a rollback would reject the very one it returns to.
        const bool extension = s.current && s.current->revisionId == ref.revisionId;
        if (!extension)
            s.previous = s.current;
        s.current = ref;
        // Failed starts of the earlier revision do not count against the new one.
        s.startsWithoutSuccess = 0;
    }));
    // With B current and A previous, committing C leaves C and B in the state, and A's folder is
    // deleted here. The saved state supplies the list, so an extension keeps its older fallback.
    QStringList keep{ref.revisionId};
    if (state.previous)
        keep << state.previous->revisionId;
    m_store->prune(keep);
    return ref;
}

void RevisionStaging::abandon()
{
    // The state is not touched, and a folder that can't be removed now is cleared by the next
    // stage() for this revision.
    removeFolder(m_folder);
}

} // namespace quorl
