#include "editor/window_project_holders.h"

#include <QDir>

#include <map>
#include <mutex>

namespace quorl {

namespace {

struct Holders {
    std::mutex mutex;
    std::map<EngineId, QString> paths;
};

Holders& holders()
{
    static Holders table;
    return table;
}

// "/a/b/" and "/a/b" are one folder.
QString folderKey(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

std::optional<EngineId> WindowProjectHolders::holderOf(const QString& path, EngineId asking)
{
    const QString key = folderKey(path);
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    for (const auto& [window, held] : table.paths)
        if (window != asking && held == key)
            return window;
    return std::nullopt;
}

void WindowProjectHolders::hold(EngineId window, const QString& path)
{
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    if (path.isEmpty())
        table.paths.erase(window);
    else
        table.paths[window] = folderKey(path);
}

void WindowProjectHolders::release(EngineId window)
{
    Holders& table = holders();
    std::lock_guard lock(table.mutex);
    table.paths.erase(window);
}

} // namespace quorl
