/*
 * Fans the changes of one folder watch out to listeners, each with a folder of its own.
 * watchFolder starts the watch when none runs or the last one failed, then files the listener
 * under a new id. deliver matches each batch against the listeners' folders and calls those
 * concerned. The returned subscription leads back to unsubscribe, which takes the id out again.
 */
#include "code_editor/document_watch_hub.h"

#include "common/app_logger.h"
#include "fs/path_guard.h"
#include "watch/folder_watch.h"

#include <QDir>

namespace quorl {

DocumentWatchHub::DocumentWatchHub(FolderWatcher& watcher, QString projectRoot)
    : m_watcher(watcher)
    , m_root(QDir::cleanPath(projectRoot))
{}

DocumentWatchHub::~DocumentWatchHub() = default;

Subscription DocumentWatchHub::watchFolder(const QString& folder, std::function<void()> onChange)
{
    const QString clean = QDir::cleanPath(folder);
    if (m_root.isEmpty() || !isAtOrBelow(clean, m_root))
        return {};
    // A watch that ended with an error (a system limit, a folder that went) starts again.
    if (m_watch && m_broken) {
        // Listeners stay in the map, so the new watch serves the earlier ones as well.
        m_changes.cancel();
        m_watch.reset();
        m_broken = false;
    }
    if (!m_watch) {
        Result<std::unique_ptr<FolderWatch>> started = m_watcher.watch(m_root);
        if (!started) {
            LogFacade(QStringLiteral("CodeEditor"))
                .warning(QString(QStringLiteral("cannot watch ") + m_root + QStringLiteral(": ") +
                                 started.error().message));
            return {};
        }
        m_watch = std::move(*started);
        m_changes = m_watch->changes().listen(
            [this](const std::vector<FolderChange>& changes) { deliver(changes); },
            [this](const Error&) { m_broken = true; });
    }
    const int id = m_nextId++;
    m_listeners.emplace(id, Listener{clean, std::move(onChange)});
    // m_alive goes with the hub, so a subscription that ends later finds the pointer expired and
    // leaves the map alone.
    return Subscription([this, id, alive = std::weak_ptr<const char>(m_alive)] {
        if (!alive.expired())
            unsubscribe(id);
    });
}

void DocumentWatchHub::deliver(const std::vector<FolderChange>& changes)
{
    std::vector<int> ids;
    for (const auto& [id, listener] : m_listeners) {
        for (const FolderChange& change : changes) {
            if (change.kind == FolderChangeKind::Rescan ||
                isAtOrBelow(QDir::cleanPath(change.path), listener.folder)) {
                ids.push_back(id);
                // One match is enough: ten changed files below a folder still make one call.
                break;
            }
        }
    }
    // A listener may end its own or another's subscription while it is called.
    for (int id : ids) {
        const auto found = m_listeners.find(id);
        if (found != m_listeners.end()) {
            // Called through a copy, because a listener that unsubscribes itself erases the map
            // entry while it runs.
            const std::function<void()> onChange = found->second.onChange;
            onChange();
        }
    }
}

void DocumentWatchHub::unsubscribe(int id)
{
    m_listeners.erase(id);
}

} // namespace quorl
