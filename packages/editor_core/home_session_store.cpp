/*
 * Keeps the list of home sessions in sessions.json under one root folder, with a folder beside it
 * for each session's files. load() fills m_entries, and the lookups answer from that copy without
 * touching the file. Edits go through change(), which applies them to the list as the file holds
 * it now, keeps the result in m_entries, hands it back for writing and then notifies listeners.
 * Session ids double as folder names, so their shape is checked both when entries are read and
 * before a folder is deleted.
 */
#include "editor_core/home_session_store.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "editor_core/registry_entries.h"
#include "editor_core/user_folders.h"
#include "element_parser/markdown/markdown.h"
#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorl {

namespace {

// Counted in UTF-16 units and including the ellipsis that replynote adds when it cuts.
constexpr qsizetype kReplyNoteLimit = 200;

// Gives nothing for an item that is no map, has no well-formed id, or has a time that readTime
// does not accept. The other fields may be missing and then get a default or stay unset.
std::optional<HomeSessionEntry> readSessionEntry(const Value& item)
{
    if (!item.isMap())
        return std::nullopt;
    const ValueMap& map = *item.toMap();
    auto text = [&](QStringView key) {
        return value_fields::textOf(value_fields::field(map, key));
    };
    const std::optional<QString> id = text(u"id");
    if (!id || !HomeSessionStore::isSessionId(*id))
        return std::nullopt;
    const registry_entries::TimeField createdAt =
        registry_entries::readTime(value_fields::field(map, u"createdAt"));
    const registry_entries::TimeField updatedAt =
        registry_entries::readTime(value_fields::field(map, u"updatedAt"));
    if (!createdAt.valid || !updatedAt.valid)
        return std::nullopt;
    HomeSessionEntry entry;
    entry.id = *id;
    entry.prompt = text(u"prompt").value_or(QString());
    // A valid time can still be without a value: createdAt then becomes 0, and updatedAt falls
    // back to createdAt.
    entry.createdAt = createdAt.millis.value_or(0);
    entry.updatedAt = updatedAt.millis.value_or(entry.createdAt);
    entry.state = text(u"state").value_or(QStringLiteral("planning"));
    entry.title = text(u"title");
    entry.projectPath = text(u"projectPath");
    entry.backendId = text(u"backendId");
    entry.lastReply = text(u"lastReply");
    return entry;
}

// One unreadable item is skipped without losing the rest. The list that change() hands back for
// writing is built from this result, so it lacks the skipped item too.
std::vector<HomeSessionEntry> readSessionEntries(const ValueList& items)
{
    std::vector<HomeSessionEntry> entries;
    for (const Value& item : items) {
        if (std::optional<HomeSessionEntry> entry = readSessionEntry(item))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

Value writeSessionEntry(const HomeSessionEntry& entry)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("id"), entry.id);
    map->insert(QStringLiteral("prompt"), entry.prompt);
    map->insert(QStringLiteral("createdAt"), entry.createdAt);
    map->insert(QStringLiteral("updatedAt"), entry.updatedAt);
    map->insert(QStringLiteral("state"), entry.state);
    // An unset field gets no key at all, so reading the entry back leaves it unset instead of
    // giving an empty string.
    auto optional = [&](const char16_t* key, const std::optional<QString>& value) {
        if (value)
            map->insert(QString::fromUtf16(key), *value);
    };
    optional(u"title", entry.title);
    optional(u"projectPath", entry.projectPath);
    optional(u"backendId", entry.backendId);
    optional(u"lastReply", entry.lastReply);
    return Value(map);
}

ValueList writeSessionEntries(const std::vector<HomeSessionEntry>& entries)
{
    ValueList items;
    items.reserve(entries.size());
    for (const HomeSessionEntry& entry : entries)
        items.push_back(writeSessionEntry(entry));
    return items;
}

void sortSessions(std::vector<HomeSessionEntry>& entries)
{
    registry_entries::sortNewestFirst(entries,
                                      [](const HomeSessionEntry& e) { return e.updatedAt; });
}

std::int64_t sessionClockMillis()
{
    return EngineContext::require().clock().wallClockMillis();
}

// exists() follows links and is false for one whose target is gone, so the link test is needed to
// see that the name is still occupied.
bool anythingAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Deletes a session folder and everything in it. A link in its place is removed as a link: the
// folder it points at is not the store's to delete. Links inside are removed the same way.
void deleteSessionFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // isDir() also follows links, so the link test has to come first; otherwise a link to a folder
    // would take the recursive branch.
    if (info.isSymLink())
        QFile::remove(folder);
    else if (info.isDir())
        QDir(folder).removeRecursively();
}

} // namespace

HomeSessionStore::HomeSessionStore()
    : HomeSessionStore(Options{})
{}

// The path of m_file is built from m_root, so m_root must stay declared before m_file in the
// class.
HomeSessionStore::HomeSessionStore(Options options)
    : m_root(options.root.isEmpty() ? QDir(userQuorlFolder()).filePath(QStringLiteral("home"))
                                    : std::move(options.root))
    , m_file(QDir(m_root).filePath(QStringLiteral("sessions.json")), QStringLiteral("sessions"))
{}

// A missing or unusable file gives an empty list here, whereas baseFor() falls back to m_entries
// for an unusable one. The returned reference is to m_entries itself, so later changes show
// through it.
const std::vector<HomeSessionEntry>& HomeSessionStore::load()
{
    const RegistryFile::Contents contents = m_file.read();
    m_entries = contents.state == RegistryFile::State::Read ? readSessionEntries(contents.items)
                                                            : std::vector<HomeSessionEntry>{};
    sortSessions(m_entries);
    return m_entries;
}

std::optional<HomeSessionEntry> HomeSessionStore::entry(const QString& id) const
{
    for (const HomeSessionEntry& e : m_entries) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

QString HomeSessionStore::dirOf(const QString& id) const
{
    return QDir(m_root).filePath(id);
}

// The name does not begin with "h_", so it can never equal a session id, and remove() and
// releaseDir() refuse it.
QString HomeSessionStore::draftDir() const
{
    return QDir(m_root).filePath(QStringLiteral("_draft"));
}

// An id that is not in the list also gets the folder path it would have under the root; nothing
// checks that the folder exists.
QString HomeSessionStore::workingDirOf(const QString& id) const
{
    const std::optional<HomeSessionEntry> found = entry(id);
    if (found && found->projectPath)
        return *found->projectPath;
    return dirOf(id);
}

// The id is picked inside the edit so that it is tested against the entries just read from the
// file, including those another window added. The folder is prepared in the same step, before the
// entry is listed.
QString HomeSessionStore::create(const QString& backendId, const QString& prompt)
{
    QString id;
    change([&](std::vector<HomeSessionEntry>& entries) {
        id = unusedId(entries);
        takeOverDraft(id);
        const std::int64_t now = sessionClockMillis();
        HomeSessionEntry created;
        created.id = id;
        created.prompt = prompt;
        created.createdAt = now;
        created.updatedAt = now;
        created.backendId = backendId;
        entries.insert(entries.begin(), std::move(created));
        sortSessions(entries);
        return true;
    });
    return id;
}

// From here on workingDirOf() answers with the project path. An unknown id makes the edit return
// false, so nothing is written and no listener is called.
void HomeSessionStore::attachProject(const QString& id, const QString& projectPath)
{
    change([&](std::vector<HomeSessionEntry>& entries) {
        bool found = false;
        for (HomeSessionEntry& e : entries) {
            if (e.id != id)
                continue;
            found = true;
            e.updatedAt = sessionClockMillis();
            e.state = QStringLiteral("created");
            e.projectPath = projectPath;
        }
        // Sorting waits until the loop is over, because it would move entries under the running
        // iteration.
        if (found)
            sortSessions(entries);
        return found;
    });
}

void HomeSessionStore::touch(const QString& id)
{
    change([&](std::vector<HomeSessionEntry>& entries) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const HomeSessionEntry& e) { return e.id == id; });
        if (it == entries.end())
            return false;
        it->updatedAt = sessionClockMillis();
        // A session that already has a project keeps its state, so "created" is not turned back
        // into "waiting".
        if (!it->projectPath)
            it->state = QStringLiteral("waiting");
        sortSessions(entries);
        return true;
    });
}

// A reply that leaves no text once its Markdown is stripped returns before the file is opened, so
// the earlier note and updatedAt stay. The state is not changed by a reply.
void HomeSessionStore::noteReply(const QString& id, const QString& reply)
{
    const std::optional<QString> note = replyNote(reply);
    if (!note)
        return;
    change([&](std::vector<HomeSessionEntry>& entries) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const HomeSessionEntry& e) { return e.id == id; });
        if (it == entries.end())
            return false;
        it->lastReply = *note;
        it->updatedAt = sessionClockMillis();
        // The sort must be the last step: it moves entries, after which the iterator may point at
        // a different session.
        sortSessions(entries);
        return true;
    });
}

std::optional<QString> HomeSessionStore::remove(const QString& id)
{
    std::optional<QString> removedFolder;
    if (const std::optional<QString> folder = deletableFolderOf(id);
        folder && anythingAt(*folder)) {
        // The real path has to be taken before the deletion, since canonicalFilePath() is empty
        // for something that does not exist. It is also empty for a link without a target, and
        // then the plain path is returned.
        const QString real = QFileInfo(*folder).canonicalFilePath();
        removedFolder = real.isEmpty() ? *folder : real;
        deleteSessionFolder(*folder);
    }
    // The entry goes even when no folder was found or deletableFolderOf() refused it. The edit
    // returns true even if no entry matched, so listeners are told in that case as well.
    change([&](std::vector<HomeSessionEntry>& entries) {
        std::erase_if(entries, [&](const HomeSessionEntry& e) { return e.id == id; });
        return true;
    });
    return removedFolder;
}

// Deletes only the folder; the entry stays in the list.
void HomeSessionStore::releaseDir(const QString& id)
{
    if (const std::optional<QString> folder = deletableFolderOf(id))
        deleteSessionFolder(*folder);
}

// Gives a folder only if the id is well formed and the folder's parent is the root itself. Both
// sides are compared as canonical paths, so a root reached through a link still matches. The
// session folder itself is left unresolved because it may be a link, which deleteSessionFolder()
// removes as such. A root that does not exist gives nothing.
std::optional<QString> HomeSessionStore::deletableFolderOf(const QString& id) const
{
    if (!isSessionId(id))
        return std::nullopt;
    const QString folder = dirOf(id);
    const QString parent = QFileInfo(QFileInfo(folder).absolutePath()).canonicalFilePath();
    const QString sessions = QFileInfo(m_root).canonicalFilePath();
    if (parent.isEmpty() || parent != sessions)
        return std::nullopt;
    return folder;
}

// The digits are the lower-case base 36 that unusedId() writes. Separators and dots do not fit the
// pattern, which keeps dirOf() from leading out of the root.
bool HomeSessionStore::isSessionId(const QString& id)
{
    static const QRegularExpression shape(QStringLiteral("^h_[0-9a-z]+$"));
    return shape.match(id).hasMatch();
}

std::optional<QString> HomeSessionStore::replyNote(const QString& reply)
{
    // The note is a preview line: the reply's words, without its Markdown marks and code.
    QString note = markdownPlainLine(reply);
    if (note.isEmpty())
        return std::nullopt;
    if (note.size() > kReplyNoteLimit) {
        // One unit is kept free for the ellipsis: a note of 250 units keeps its first 199 and ends
        // up with 200. If unit 198 is a high surrogate, only 198 are kept. A note of exactly 200
        // is not cut.
        qsizetype cut = kReplyNoteLimit - 1;
        // Never keep half of a surrogate pair.
        if (note.at(cut - 1).isHighSurrogate())
            --cut;
        note = note.first(cut).trimmed() + QChar(0x2026);
    }
    return note;
}

// Chooses the list an edit starts from. The file wins when it can be read, and a missing file
// means an empty list even if m_entries holds sessions. Only an unusable file makes the edit start
// from memory.
std::vector<HomeSessionEntry>
HomeSessionStore::baseFor(const RegistryFile::Contents& contents) const
{
    switch (contents.state) {
    case RegistryFile::State::Read: {
        std::vector<HomeSessionEntry> entries = readSessionEntries(contents.items);
        sortSessions(entries);
        return entries;
    }
    case RegistryFile::State::Missing:
        return {};
    case RegistryFile::State::Unusable:
        return m_entries;
    }
    return {};
}

// Runs one edit inside the file's update, so it builds on what other windows saved. If memory
// holds A and the file holds A and B, adding C gives A, B and C. An edit that returns false leaves
// m_entries as it was.
void HomeSessionStore::change(const std::function<bool(std::vector<HomeSessionEntry>&)>& edit)
{
    bool changed = false;
    const Result<void> saved =
        m_file.update([&](const RegistryFile::Contents& contents) -> std::optional<ValueList> {
            std::vector<HomeSessionEntry> entries = baseFor(contents);
            if (!edit(entries))
                return std::nullopt;
            changed = true;
            // Memory is updated before the write is known to succeed, so if writing fails the
            // change still shows here and listeners are still told.
            m_entries = std::move(entries);
            return writeSessionEntries(m_entries);
        });
    // For a locked file the edit runs directly on m_entries. That result is in memory only: the
    // next change that can read the file starts from the file's list again.
    if (!saved) {
        // This window still shows the change; the file keeps what the other window wrote.
        if (saved.error().kind == u"registry.locked")
            changed = edit(m_entries);
        LogFacade(QStringLiteral("HomeSessionStore"))
            .warning(QString(QStringLiteral("Home sessions not saved: ") + saved.error().message));
    }
    // Called after the update has returned, so listeners already find the new list in m_entries.
    if (changed)
        notifyListeners();
}

QString HomeSessionStore::unusedId(const std::vector<HomeSessionEntry>& entries) const
{
    // Microseconds of the clock; two sessions started within the same tick get the next free
    // number instead of sharing an id and a folder.
    std::int64_t micros = sessionClockMillis() * 1000;
    for (;; ++micros) {
        // A clock at 1000 ms gives 1000000, which is "h_lfls" in base 36; if that is taken,
        // 1000001 gives "h_lflt".
        const QString id = QStringLiteral("h_") + QString::number(qlonglong(micros), 36);
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const HomeSessionEntry& e) { return e.id == id; });
        // The disk is checked as well as the list, because a folder can be there without an entry,
        // for instance when its item was skipped on reading.
        if (!taken && !anythingAt(dirOf(id)))
            return id;
    }
}

// Turns the draft folder into the session's folder by renaming it, so its files come along and the
// draft is gone afterwards. The target name must be free, which unusedId() has just checked.
void HomeSessionStore::takeOverDraft(const QString& id) const
{
    const QString folder = dirOf(id);
    const QString draft = draftDir();
    if (QFileInfo(draft).isDir())
        QDir().rename(draft, folder);
    // Covers both a draft that does not exist and a rename that failed: the session then starts
    // with an empty folder, and mkpath() creates the root too if needed.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}

} // namespace quorl
