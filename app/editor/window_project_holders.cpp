/*
 * Keeps one table for the process, under one mutex, of the folder each window has open and the
 * folder each is opening. A window claims a folder first; hold() then turns the claim into an open
 * folder, or releaseClaim() gives it up, and release() drops both. WindowProjectClaims offers the
 * same table as tasks for one fixed window.
 */
#include "editor/window_project_holders.h"

#include <QDir>

#include <map>
#include <mutex>

namespace quorl {

namespace {

// Both maps are keyed by window, so each window has at most one open folder and one claim. Paths
// are stored as folderKey() returns them and must be compared in that form.
struct Holders {
    std::mutex mutex;
    std::map<EngineId, QString> paths;
    std::map<EngineId, QString> claims;
};

Holders& holders()
{
    static Holders table;
    return table;
}

// "/a/b/" and "/a/b" are one folder.
QString folderKey(const QString& path)
{
    // Works on the text alone, so the folder need not exist.
    return QDir::cleanPath(path);
}

// Under the table's lock.
std::optional<EngineId> takenBy(const Holders& table, const QString& key, EngineId asking)
{
    // The asking window's own entries are skipped, so it may claim again a folder it already
    // holds.
    for (const auto* entries : {&table.paths, &table.claims}) {
        for (const auto& [window, held] : *entries)
            if (window != asking && held == key)
                return window;
    }
    return std::nullopt;
}

} // namespace

std::optional<EngineId> WindowProjectHolders::holderOf(const QString& path, EngineId asking)
{
    const QString key = folderKey(path);
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    return takenBy(table, key, asking);
}

std::optional<EngineId> WindowProjectHolders::claim(EngineId window, const QString& path)
{
    const QString key = folderKey(path);
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    // A refusal leaves the window's earlier claim as it was.
    if (const std::optional<EngineId> other = takenBy(table, key, window))
        return other;
    table.claims[window] = key;
    return std::nullopt;
}

void WindowProjectHolders::releaseClaim(EngineId window, const QString& path)
{
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    const auto claimed = table.claims.find(window);
    // A late release must not drop a newer claim: after claims of "/a" and then "/b", releasing
    // "/a" leaves "/b" in place.
    if (claimed != table.claims.end() && claimed->second == folderKey(path))
        table.claims.erase(claimed);
}

void WindowProjectHolders::hold(EngineId window, const QString& path)
{
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    // Clearing the open folder leaves a claim on another folder standing, so a window can close
    // one project while it opens the next.
    if (path.isEmpty())
        table.paths.erase(window);
    else
        table.paths[window] = folderKey(path);
    // What the window opened is held now; a claim of it is done.
    const auto claimed = table.claims.find(window);
    if (claimed != table.claims.end() && claimed->second == folderKey(path))
        table.claims.erase(claimed);
}

void WindowProjectHolders::release(EngineId window)
{
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    table.paths.erase(window);
    table.claims.erase(window);
}

Task<std::optional<ProjectHolder>> WindowProjectClaims::claim(QString path)
{
    const std::optional<EngineId> other = WindowProjectHolders::claim(m_window, path);
    co_return other ? std::optional(ProjectHolder{std::int64_t(*other), std::nullopt})
                    : std::nullopt;
}

Task<std::optional<ProjectHolder>> WindowProjectClaims::holder(QString path)
{
    const std::optional<EngineId> other = WindowProjectHolders::holderOf(path, m_window);
    co_return other ? std::optional(ProjectHolder{std::int64_t(*other), std::nullopt})
                    : std::nullopt;
}

Task<> WindowProjectClaims::release(QString path)
{
    // Touches the claim only; the entry for the open folder changes through hold() and
    // WindowProjectHolders::release().
    WindowProjectHolders::releaseClaim(m_window, path);
    // A window that closes its project holds nothing any more.
    co_return;
}

} // namespace quorl
