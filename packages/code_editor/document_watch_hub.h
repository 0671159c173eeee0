#pragma once

// The code editor's one recursive watch of the project folder, shared by every open document:
// each document asks for the changes below its own folder and hears of those only. A document
// outside the project folder, or a folder that cannot be watched, is simply not watched.
//
// The watch starts with the first document that asks and runs until the hub goes, so switching
// files never sets up the recursive watch again; a watch that failed starts again with the next
// document that asks. When the system lost events, every document hears of it.
//
// One per code editor (per window engine), owned by whoever owns the open documents; used on
// that engine's thread. It must outlive the subscriptions it hands out.

#include "async/subscription.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace quorl {

class FolderWatch;
class FolderWatcher;
struct FolderChange;

class DocumentWatchHub {
public:
    DocumentWatchHub(FolderWatcher& watcher, QString projectRoot);
    ~DocumentWatchHub();
    DocumentWatchHub(const DocumentWatchHub&) = delete;
    DocumentWatchHub& operator=(const DocumentWatchHub&) = delete;

    // Calls `onChange` once for every batch of changes at or below `folder`, until the
    // subscription ends. An empty subscription when the folder cannot be watched.
    [[nodiscard]] Subscription watchFolder(const QString& folder, std::function<void()> onChange);

    [[nodiscard]] const QString& projectRoot() const { return m_root; }
    [[nodiscard]] bool isWatching() const { return m_watch != nullptr && !m_broken; }

private:
    struct Listener {
        QString folder;
        std::function<void()> onChange;
    };

    void deliver(const std::vector<FolderChange>& changes);
    void unsubscribe(int id);

    FolderWatcher& m_watcher;
    QString m_root;
    std::unique_ptr<FolderWatch> m_watch;
    Subscription m_changes;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
    bool m_broken = false;
    std::shared_ptr<const char> m_alive = std::make_shared<const char>('\0');
};

} // namespace quorl
