/*
 * Keeps a list of live watches in memory and pushes the batches or errors it is given into their
 * streams. watch() makes a Watch, which enters itself in the shared registry and leaves it when
 * destroyed. The emit calls walk that list and pick the watches with a matching root.
 */
#include "watch/fake_folder_watch.h"

#include <algorithm>

namespace quorl {

// Shared by the watcher and its watches, so either may go first.
struct FakeFolderWatcher::Registry {
    QStringList startedRoots;
    std::vector<Watch*> live;
    std::optional<Error> nextFailure;
};

class FakeFolderWatcher::Watch final : public FolderWatch {
public:
    Watch(QString root, std::shared_ptr<Registry> registry)
        : m_root(std::move(root))
        , m_registry(std::move(registry))
    {
        m_registry->live.push_back(this);
    }

    ~Watch() override
    {
        auto& live = m_registry->live;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    Stream<FolderChanges> changes() const override { return m_changes.stream(); }
    ValueNotifier<bool>& ready() override { return m_ready; }

    const QString& root() const { return m_root; }
    void send(const FolderChanges& changes) { m_changes.add(changes); }
    void sendError(const Error& error) { m_changes.addError(error); }

private:
    QString m_root;
    std::shared_ptr<Registry> m_registry;
    StreamController<FolderChanges> m_changes;
    ValueNotifier<bool> m_ready{true};
};

FakeFolderWatcher::FakeFolderWatcher()
    : m_registry(std::make_shared<Registry>())
{}

FakeFolderWatcher::~FakeFolderWatcher() = default;

Result<std::unique_ptr<FolderWatch>> FakeFolderWatcher::watch(const QString& root)
{
    // Recorded before the failure check, so a refused attempt counts as started too.
    m_registry->startedRoots << root;
    // Taking the error also clears it, so one failNextWatch() refuses one watch() and the
    // following one succeeds.
    if (std::optional<Error> failure = std::exchange(m_registry->nextFailure, std::nullopt))
        return tl::unexpected<Error>(std::move(*failure));
    return std::make_unique<Watch>(root, m_registry);
}

QStringList FakeFolderWatcher::startedRoots() const
{
    return m_registry->startedRoots;
}

QStringList FakeFolderWatcher::liveRoots() const
{
    // A root watched twice is listed twice, in the order the watches were made.
    QStringList roots;
    for (const Watch* watch : m_registry->live)
        roots << watch->root();
    return roots;
}

void FakeFolderWatcher::emitChanges(const QString& root, FolderChanges changes)
{
    // A copy: a receiver may end its watch while hearing about it.
    const std::vector<Watch*> live = m_registry->live;
    // Roots must be equal as strings: a batch for "/p" does not reach a watch of "/p/sub".
    for (Watch* watch : live) {
        if (watch->root() == root)
            watch->send(changes);
    }
}

void FakeFolderWatcher::emitChange(const QString& root, FolderChangeKind kind, const QString& path,
                                   bool isFolder)
{
    emitChanges(root, {FolderChange{kind, path, isFolder}});
}

void FakeFolderWatcher::emitError(const QString& root, Error error)
{
    const std::vector<Watch*> live = m_registry->live;
    for (Watch* watch : live) {
        if (watch->root() == root)
            watch->sendError(error);
    }
}

void FakeFolderWatcher::failNextWatch(Error error)
{
    // A second call before the next watch() replaces the first error.
    m_registry->nextFailure = std::move(error);
}

} // namespace quorl
