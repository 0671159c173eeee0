/*
 * Builds a searchable list of projects from three sources: the history, the folders below a base
 * folder, and projects known only from the cloud. refresh() collects the inputs through the option
 * callbacks, then a worker thread scans the disk, reads each manifest and saves the result as
 * JSON; back in the coroutine the new list replaces m_entries. load() fills the same list from the
 * saved file without scanning. Both go through replaceEntries(), which tells listeners only when
 * something differs. The query functions work on single entries and use no state of the index.
 */
#include "editor_core/project_index.h"

#include "async/worker.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "editor_core/registry_file.h"
#include "editor_core/user_folders.h"
#include "fs/files.h"
#include "project/project_manifest.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace quorl {

namespace {

constexpr int kBaseFolderEntries = 2'000;
// 1 << 20 is 1,048,576 bytes, the limit passed along when a manifest is read.
constexpr qint64 kManifestBytes = qint64(1) << 20;

QThreadPool& ownFileWorkers()
{
    // Created at first use and shared by every index that was given no pool of its own.
    static QThreadPool pool;
    return pool;
}

QString lastSegment(const QString& path)
{
    // Accepts both separators, on a copy of the path: "C:\work\app\" gives "app". A path of
    // separators alone has no segments and is returned as it is.
    const QStringList segments = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? path : segments.last();
}

// Turns an empty text into none. For cloud ids this matters in the scan: two projects with an
// empty id would otherwise count as the same one.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// A value that is not a list gives an empty result, and items that are not strings are left out.
QStringList textsOf(const Value& value)
{
    QStringList texts;
    if (const ValueList* list = value_fields::listOf(value)) {
        for (const Value& item : *list) {
            if (item.isString())
                texts << item.toString();
        }
    }
    return texts;
}

Value textList(const QStringList& texts)
{
    ValueList items;
    items.reserve(texts.size());
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

// What the folder's "project.json" says; the entry stays bare when it cannot be read.
void readManifestInto(ProjectIndexEntry& entry, const QString& folder)
{
    const Result<QString> text = readTextFile(folder + u"/project.json", kManifestBytes);
    if (!text)
        return;
    const Result<Value> json = decodeJson(*text);
    if (!json || !json->isMap())
        return;
    const Result<ProjectManifest> manifest = ProjectManifest::fromJson(*json->toMap());
    // A manifest that is valid JSON but not accepted as a project still gives its title, so the
    // list can show more than the folder name; the other fields stay empty.
    if (!manifest) {
        entry.title = value_fields::textOf(value_fields::field(*json->toMap(), u"title"));
        return;
    }
    entry.title = manifest->title;
    for (const BuildConfiguration& configuration : manifest->configurations) {
        // Each kind is listed once, in order of first appearance: configurations of kinds a, b, a
        // give a, b.
        if (!entry.kinds.contains(configuration.kind))
            entry.kinds << configuration.kind;
    }
    entry.domains = manifest->domains;
    if (manifest->git)
        entry.gitRemote = nonEmpty(manifest->git->remote);
    if (manifest->remote) {
        entry.cloudProjectId = nonEmpty(manifest->remote->projectId);
        entry.cloudName = nonEmpty(manifest->remote->name);
    }
}

ProjectIndexEntry localEntry(const QString& path, std::optional<std::int64_t> openedAt)
{
    ProjectIndexEntry entry;
    entry.path = path;
    entry.folder = lastSegment(path);
    entry.openedAt = openedAt;
    // A path that is now a plain file counts as missing too. The entry stays in the list, but with
    // no title, domains or cloud id, since no manifest is read.
    if (!QFileInfo(path).isDir())
        entry.missing = true;
    else
        readManifestInto(entry, path);
    return entry;
}

// The project folders directly below the base folder, by name; at most kBaseFolderEntries
// entries of the folder are looked at.
QStringList baseFolderProjects(const QString& base)
{
    QStringList names;
    QDir folder(base);
    if (!folder.exists())
        return names;
    int seen = 0;
    for (const QString& name :
         folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        // Each listed folder counts, also one without a "project.json". Exactly 2,000 pass without
        // a warning; number 2,001 logs it and ends the loop.
        if (++seen > kBaseFolderEntries) {
            qWarning().noquote() << "[projects] the projects folder holds more than"
                                 << kBaseFolderEntries << "entries; the rest are not listed";
            break;
        }
        if (!name.startsWith(u'.') && QFileInfo(base + u'/' + name + u"/project.json").isFile())
            names << name;
    }
    return names;
}

// The form in which paths are compared: "/work/./app/" becomes "/work/app". It works on the text
// alone, so links are not followed and letter case is kept, and two spellings of that sort remain
// two projects.
QString cleanKey(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

// ---- Entries

QString ProjectIndexEntry::label() const
{
    // A title of only white space counts as none, and the cloud name is tried next, then the
    // folder.
    if (title && !title->trimmed().isEmpty())
        return title->trimmed();
    if (cloudName && !cloudName->trimmed().isEmpty())
        return cloudName->trimmed();
    return folder;
}

// Optional fields are left out when unset, while folder, kinds, domains and missing are written in
// every case. A key changed here has to change in fromJson() as well, or saved entries lose that
// field on load().
Value ProjectIndexEntry::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    if (path)
        map->insert(u"path"_qs, *path);
    map->insert(u"folder"_qs, folder);
    if (title)
        map->insert(u"title"_qs, *title);
    if (cloudName)
        map->insert(u"cloudName"_qs, *cloudName);
    if (cloudProjectId)
        map->insert(u"cloudProjectId"_qs, *cloudProjectId);
    map->insert(u"kinds"_qs, textList(kinds));
    map->insert(u"domains"_qs, textList(domains));
    if (gitRemote)
        map->insert(u"gitRemote"_qs, *gitRemote);
    if (openedAt)
        map->insert(u"openedAt"_qs, *openedAt);
    map->insert(u"missing"_qs, missing);
    return Value(map);
}

std::optional<ProjectIndexEntry> ProjectIndexEntry::fromJson(const Value& value)
{
    if (!value.isMap())
        return std::nullopt;
    const ValueMap& map = *value.toMap();
    const auto text = [&](QStringView key) {
        return value_fields::textOf(value_fields::field(map, key));
    };
    ProjectIndexEntry entry;
    // The folder is the one required field, as label() falls back on it. Anything else that is
    // absent or of the wrong type leaves its field unset, empty or false.
    const std::optional<QString> folder = text(u"folder");
    if (!folder)
        return std::nullopt;
    entry.folder = *folder;
    entry.path = nonEmpty(text(u"path"));
    entry.title = text(u"title");
    entry.cloudName = text(u"cloudName");
    entry.cloudProjectId = nonEmpty(text(u"cloudProjectId"));
    entry.kinds = textsOf(value_fields::field(map, u"kinds"));
    entry.domains = textsOf(value_fields::field(map, u"domains"));
    entry.gitRemote = nonEmpty(text(u"gitRemote"));
    const Value openedAt = value_fields::field(map, u"openedAt");
    if (openedAt.isInt())
        entry.openedAt = openedAt.toInt();
    const Value missing = value_fields::field(map, u"missing");
    entry.missing = missing.isBool() && missing.toBool();
    return entry;
}

QStringList projectQueryWords(const QString& query)
{
    // "  Foo   BAR " gives "foo" and "bar". A blank query gives no words, and
    // projectMatchesWords() then accepts every entry.
    QStringList words = query.simplified().split(u' ', Qt::SkipEmptyParts);
    // Folded once here, so that matching folds only the entries' texts.
    for (QString& word : words)
        word = word.toCaseFolded();
    return words;
}

namespace {

char16_t foldedUnit(char16_t unit)
{
    // Plain ASCII is folded by arithmetic, 'A' (65) + 32 = 'a' (97), which spares the Unicode
    // lookup for the most common characters.
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    return QChar(unit).toCaseFolded().unicode();
}

// Whether `folded` (already case-folded) occurs in `text` ignoring case, unit by unit as
// QString::contains(..., Qt::CaseInsensitive) compares, without its per-call set-up: the index
// search runs it for every field of every entry.
bool containsFolded(QStringView text, QStringView folded)
{
    // The last position where the word still fits. For a text of 3 units and a word of 7 it is -4,
    // so the loop does not run; the signed type is needed for that. It also keeps text[start + i]
    // inside the text.
    const qsizetype last = text.size() - folded.size();
    if (folded.isEmpty())
        return true;
    const char16_t first = folded.front().unicode();
    for (qsizetype start = 0; start <= last; ++start) {
        if (foldedUnit(text[start].unicode()) != first)
            continue;
        // Unit 0 has already matched. For "Editor" and "it" the first hit is at start 2, unit 1
        // matches as well, and i reaches 2, the word's length.
        qsizetype i = 1;
        while (i < folded.size() && foldedUnit(text[start + i].unicode()) == folded[i].unicode())
            ++i;
        if (i == folded.size())
            return true;
    }
    return false;
}

} // namespace

// Every word must occur somewhere, but each may be found in a different field: "shop example"
// matches a project titled "Shop" with the domain "example.com". The words must come from
// projectQueryWords(), since only the entry's side is folded here.
bool projectMatchesWords(const ProjectIndexEntry& entry, const QStringList& words)
{
    // A word holds no white space, so it occurs in a trimmed text exactly when it occurs in the
    // text: the label (title, cloud name or folder) needs no field of its own.
    const auto has = [](const std::optional<QString>& text, const QString& word) {
        return text && containsFolded(*text, word);
    };
    for (const QString& word : words) {
        const bool found =
            containsFolded(entry.folder, word) || has(entry.title, word) ||
            has(entry.cloudName, word) || has(entry.path, word) || has(entry.gitRemote, word) ||
            std::any_of(entry.domains.begin(), entry.domains.end(),
                        [&](const QString& domain) { return containsFolded(domain, word); });
        if (!found)
            return false;
    }
    return true;
}

// Splits and folds the query on each call; to test many entries, call projectQueryWords() once and
// pass its words to projectMatchesWords().
bool projectMatchesQuery(const ProjectIndexEntry& entry, const QString& query)
{
    return projectMatchesWords(entry, projectQueryWords(query));
}

// ---- Scanning

std::vector<ProjectIndexEntry> scanProjectIndex(const ProjectIndexScan& scan)
{
    std::vector<ProjectIndexEntry> entries;
    // Holds the cleaned paths already listed. History goes first, so a folder that is also below
    // the base folder keeps its opening time and is not added again without one.
    QSet<QString> listed;
    QSet<QString> cloudIds;
    // Every entry goes through here so that its cloud id is remembered. The cloud projects come
    // last and are skipped when a local manifest, or an earlier cloud entry, has the same id. A
    // missing local folder yields no id, so its cloud project is still listed.
    const auto add = [&](ProjectIndexEntry entry) {
        if (entry.cloudProjectId)
            cloudIds.insert(*entry.cloudProjectId);
        entries.push_back(std::move(entry));
    };
    for (const auto& [path, openedAt] : scan.history) {
        if (path.isEmpty() || listed.contains(cleanKey(path)))
            continue;
        listed.insert(cleanKey(path));
        add(localEntry(path, openedAt));
    }
    if (scan.baseFolder && !scan.baseFolder->isEmpty()) {
        const QString base = QDir::cleanPath(*scan.baseFolder);
        for (const QString& name : baseFolderProjects(base)) {
            const QString path = base + u'/' + name;
            if (listed.contains(cleanKey(path)))
                continue;
            listed.insert(cleanKey(path));
            add(localEntry(path, std::nullopt));
        }
    }
    for (ProjectIndexEntry cloud : scan.cloudOnly) {
        if (cloud.cloudProjectId && cloudIds.contains(*cloud.cloudProjectId))
            continue;
        // An entry from the cloud list stands for a project without a local folder, so a path or
        // missing mark it came with is cleared.
        cloud.path.reset();
        cloud.missing = false;
        add(std::move(cloud));
    }
    return entries;
}

// ---- The index

ProjectIndex::ProjectIndex(Options options)
    : m_options(std::move(options))
    , m_filePath(m_options.filePath.isEmpty() ? userQuorlFolder() + u"/project_index.json"
                                              : m_options.filePath)
{}

ProjectIndex::~ProjectIndex()
{
    *m_alive = false;
}

const std::vector<ProjectIndexEntry>& ProjectIndex::load()
{
    const RegistryFile::Contents contents = RegistryFile(m_filePath, u"projects"_qs).read();
    std::vector<ProjectIndexEntry> entries;
    for (const Value& item : contents.items) {
        if (std::optional<ProjectIndexEntry> entry = ProjectIndexEntry::fromJson(item))
            entries.push_back(std::move(*entry));
    }
    // Replaces the list even when nothing could be read from the file, which then leaves it empty.
    replaceEntries(std::move(entries));
    return m_entries;
}

Task<> ProjectIndex::refresh()
{
    // Numbers this refresh. If a second one starts while the first is scanning, the first finds 2
    // instead of its own 1 after the await and leaves m_entries alone.
    const std::uint64_t generation = ++m_generation;
    const std::shared_ptr<bool> alive = m_alive;
    ProjectIndexScan scan;
    // The option callbacks are called here, before the work is handed over, so they do not run on
    // the worker thread.
    const QStringList paths = m_options.historyPaths ? m_options.historyPaths() : QStringList();
    scan.history.reserve(paths.size());
    for (const QString& path : paths)
        scan.history.emplace_back(path,
                                  m_options.openedAt ? m_options.openedAt(path) : std::nullopt);
    scan.baseFolder = m_options.baseFolder ? m_options.baseFolder() : std::nullopt;
    if (m_options.cloudOnlyProjects)
        scan.cloudOnly = m_options.cloudOnlyProjects();
    QThreadPool& pool = m_options.fileWorkers ? *m_options.fileWorkers : ownFileWorkers();
    // The lambda owns its copy of the inputs and of the file path and uses no member, so the index
    // may be destroyed while the scan runs.
    auto scanning = runOnWorker(pool, [scan = std::move(scan), file = m_filePath] {
        std::vector<ProjectIndexEntry> entries = scanProjectIndex(scan);
        ValueList items;
        items.reserve(entries.size());
        for (const ProjectIndexEntry& entry : entries)
            items.push_back(entry.toJson());
        // The file's earlier contents are ignored and replaced by the scan's result. A failed save
        // is only logged; the entries are still returned and shown.
        const Result<void> written =
            RegistryFile(file, u"projects"_qs).update([&](const RegistryFile::Contents&) {
                return std::optional<ValueList>(items);
            });
        if (!written)
            qWarning().noquote() << "[projects] index not saved:" << written.error().message;
        return entries;
    });
    std::vector<ProjectIndexEntry> entries = co_await std::move(scanning);
    // The flag has to be tested first: m_generation is a member and may be read only while the
    // index exists.
    if (!*alive || generation != m_generation)
        co_return;
    replaceEntries(std::move(entries));
}

// Entries without a path, such as cloud projects, are passed over. The pointer refers into
// m_entries and is valid only until load() or refresh() puts in a different list, so it should not
// be kept.
const ProjectIndexEntry* ProjectIndex::entryFor(const QString& path) const
{
    const QString key = cleanKey(path);
    for (const ProjectIndexEntry& entry : m_entries) {
        if (entry.path && cleanKey(*entry.path) == key)
            return &entry;
    }
    return nullptr;
}

void ProjectIndex::replaceEntries(std::vector<ProjectIndexEntry> entries)
{
    // An unchanged list is left in place: listeners are not called, and pointers from entryFor()
    // remain valid.
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    notifyListeners();
}

} // namespace quorl
