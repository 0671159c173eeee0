/*
 * Remembers which folders the person has trusted and carries a grant over into Claude Code's
 * configuration. Lookups and grants both start at trusted(), which reads the list from disk and,
 * where there is no file yet, seeds it from Claude Code's projects. Folders are brought to one
 * normal form before they are compared, so matching is plain string equality. The functions that
 * deal with both lists turn to the store first and to Claude Code's file second.
 */
#include "editor_core/workspace_trust_store.h"

#include "base/json.h"
#include "base/log_sink.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "editor_core/user_folders.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace quorl {

using namespace value_fields;

namespace {

// Trust and Claude Code files are small; anything larger is not ours to read.
constexpr qint64 kMaxTrustFileBytes = qint64(16) << 20;

// A path that cannot be resolved is kept as given and still normalized, so callers get a
// comparable string either way.
QString resolvedFolder(const QString& folder)
{
    const Result<QString> resolved = resolvePath(folder);
    return normalizeTrustedFolder(resolved ? *resolved : folder);
}

// A failed read, a failed decode and a root that is not an object all give nullopt. A value that
// comes back is therefore a map, and callers use toMap() on it without another check.
std::optional<Value> readJsonObject(const QString& path)
{
    const Result<QByteArray> bytes = readFileBytes(path, kMaxTrustFileBytes);
    if (!bytes)
        return std::nullopt;
    Result<Value> value = decodeJsonUtf8(*bytes);
    if (!value || !value->isMap())
        return std::nullopt;
    return std::move(*value);
}

// The folders Claude Code's configuration trusts: its "projects" entries whose
// "hasTrustDialogAccepted" is true.
QStringList claudeTrustedFolders(const QString& claudeConfig)
{
    QStringList folders;
    const std::optional<Value> config = readJsonObject(claudeConfig);
    if (!config)
        return folders;
    const ValueMap* projects = mapOf(field(*config->toMap(), u"projects"));
    if (!projects)
        return folders;
    // Keys are returned as the configuration spells them; claudeTrustsFolder and the seeding in
    // trusted() normalize them afterwards.
    for (const auto& [key, entry] : *projects) {
        const ValueMap* project = mapOf(entry);
        if (key.isString() && project && boolOr(field(*project, u"hasTrustDialogAccepted"), false))
            folders << key.toString();
    }
    return folders;
}

QStringList readTrusted(const QString& file)
{
    QStringList folders;
    const std::optional<Value> stored = readJsonObject(file);
    if (!stored)
        return folders;
    const ValueList* list = listOf(field(*stored->toMap(), u"trusted"));
    if (!list)
        return folders;
    // Entries are normalized again on reading, so a hand-written "/work/app/" still matches
    // "/work/app". Links are not followed here.
    for (const Value& entry : *list) {
        if (entry.isString() && !entry.toString().isEmpty())
            folders << normalizeTrustedFolder(entry.toString());
    }
    return folders;
}

// Creates the file owner-only before its first atomic write: the atomic write keeps the bits.
void createOwnerOnly(const QString& file)
{
    // open() creates the file but not its parent folders, so they have to exist first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray native = QFile::encodeName(file);
    // O_EXCL makes this fail when the file is already there, which leaves its content alone. The
    // mode is given at creation, so a new file does not start out with wider permissions.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

void writeTrusted(const QString& file, QStringList folders)
{
    folders.removeDuplicates();
    std::sort(folders.begin(), folders.end());
    ValueList entries;
    for (const QString& folder : folders)
        entries.push_back(Value(folder));
    Value root = Value::map();
    root.toMap()->insert(Value(u"trusted"_qs), Value::list(std::move(entries)));
    // Encoding comes before any disk access: if it fails, the stored list stays as it was.
    const Result<QByteArray> bytes = encodeJsonUtf8(root, JsonStyle::Pretty);
    if (!bytes)
        return;
    createOwnerOnly(file);
    (void)writeFileAtomically(file, *bytes);
    // createOwnerOnly does nothing for a file that already exists, so the permissions are set
    // again here.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString normalizeTrustedFolder(const QString& folder)
{
    QString path = folder;
    path.replace(u'\\', u'/');
    // The size check keeps a lone "/" as the root: "/work//" becomes "/work", "///" becomes "/",
    // and an empty text stays empty.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

WorkspaceTrustStore::Options WorkspaceTrustStore::defaultOptions()
{
    return {QDir(userQuorlFolder()).filePath(u"workspace_trust.json"_qs),
            QDir(userHomeFolder()).filePath(u".claude.json"_qs)};
}

WorkspaceTrustStore::WorkspaceTrustStore(Options options)
    : m_options(std::move(options))
{}

// Const, yet the first call may write the file. Seeding depends on the file being absent, not on
// the list being empty, so an empty list is written too and later calls do not seed again.
QStringList WorkspaceTrustStore::trusted() const
{
    if (QFileInfo::exists(m_options.file))
        return readTrusted(m_options.file);
    // First use: start from what Claude Code already trusts, as far as it still exists.
    QStringList seeded;
    for (const QString& folder : claudeTrustedFolders(m_options.claudeConfig)) {
        // Seeded folders are resolved as in grant(), so both ways into the list store the same
        // form.
        if (QFileInfo(folder).isDir())
            seeded << resolvedFolder(folder);
    }
    writeTrusted(m_options.file, seeded);
    // Reading back gives the first caller the same sorted list without duplicates that later calls
    // will see.
    return readTrusted(m_options.file);
}

// Entries match whole paths: trusting "/work" does not cover "/work/app".
bool WorkspaceTrustStore::isTrusted(const QString& folder) const
{
    const QStringList list = trusted();
    return list.contains(normalizeTrustedFolder(folder)) || list.contains(resolvedFolder(folder));
}

void WorkspaceTrustStore::grant(const QString& folder)
{
    QStringList list = trusted();
    const QString resolved = resolvedFolder(folder);
    if (list.contains(resolved))
        return;
    list << resolved;
    writeTrusted(m_options.file, list);
}

// Claude Code's keys are normalized but not resolved, so both forms of the folder are tried. If
// "/link" leads to "/real", a key of either spelling matches a question about "/link".
bool claudeTrustsFolder(const QString& claudeConfig, const QString& folder)
{
    const QStringList folders = claudeTrustedFolders(claudeConfig);
    const QString given = normalizeTrustedFolder(folder);
    const QString resolved = resolvedFolder(folder);
    return std::any_of(folders.begin(), folders.end(), [&](const QString& entry) {
        const QString normal = normalizeTrustedFolder(entry);
        return normal == given || normal == resolved;
    });
}

// Rebuilds the path from root to "projects" to the folder's entry out of copies, then writes the
// whole configuration back.
bool grantClaudeTrust(const QString& claudeConfig, const QString& folder)
{
    std::optional<Value> config = readJsonObject(claudeConfig);
    if (!config)
        return false;
    const MapRef& root = config->toMap();
    Value projects = field(*root, u"projects");
    if (!projects.isMap()) {
        projects = Value::map();
    } else {
        // Values share their maps: change a copy, never what another holder sees.
        projects = Value(std::make_shared<ValueMap>(*projects.toMap()));
    }
    const QString key = resolvedFolder(folder);
    Value project = field(*projects.toMap(), key);
    // An existing entry is copied so that its other fields survive; anything that is not a map is
    // replaced by a new one.
    project = project.isMap() ? Value(std::make_shared<ValueMap>(*project.toMap())) : Value::map();
    project.toMap()->insert(Value(u"hasTrustDialogAccepted"_qs), Value(true));
    projects.toMap()->insert(Value(key), project);
    auto updated = std::make_shared<ValueMap>(*root);
    updated->insert(Value(u"projects"_qs), projects);
    const Result<QByteArray> bytes = encodeJsonUtf8(Value(updated), JsonStyle::Pretty);
    return bytes && writeFileAtomically(claudeConfig, *bytes).has_value();
}

WorkspaceTrustAction trustActionForOpenProject(const WorkspaceTrustStore& store,
                                               const QString& folder)
{
    if (store.isTrusted(folder))
        return WorkspaceTrustAction::nothing;
    QDir dir(folder);
    if (!dir.exists())
        return WorkspaceTrustAction::ask;
    // Hidden and system entries count, so a folder holding just ".git" is not empty. "." and ".."
    // are left out because they would make every folder look filled.
    const bool empty =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty();
    return empty ? WorkspaceTrustAction::grant : WorkspaceTrustAction::ask;
}

// False covers three cases: the store does not trust the folder, Claude Code already does, or the
// write failed.
bool tellClaudeAboutTrust(const WorkspaceTrustStore& store, const QString& folder)
{
    if (!store.isTrusted(folder) || claudeTrustsFolder(store.options().claudeConfig, folder))
        return false;
    return grantClaudeTrust(store.options().claudeConfig, folder);
}

} // namespace quorl

namespace quorl {

void recordWorkspaceTrust(WorkspaceTrustStore& store, const QString& folder,
                          const std::function<void(const QString& line)>& log)
{
    store.grant(folder);
    const QString claudeConfig = store.options().claudeConfig;
    // The check comes first so that a configuration which already trusts the folder is not
    // rewritten.
    const bool told =
        claudeTrustsFolder(claudeConfig, folder) || grantClaudeTrust(claudeConfig, folder);
    QString line = u"Workspace trust recorded for "_qs + folder;
    if (!told)
        line += u" (Claude Code has no config to note it in — it will ask on its own)"_qs;
    if (log)
        log(line);
}

void vouchForFolderWeMade(WorkspaceTrustStore& store, const QString& folder)
{
    store.grant(folder);
    const QString claudeConfig = store.options().claudeConfig;
    if (claudeTrustsFolder(claudeConfig, folder) || grantClaudeTrust(claudeConfig, folder))
        return;
    logEvent(LogLevel::Debug, u"generation",
             QString(u"Claude Code was not told "_qs + folder +
                     u" is trusted — its session may come up without MCP"_qs));
}

} // namespace quorl
