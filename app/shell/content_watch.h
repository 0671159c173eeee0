#pragma once

// The watch of a development content folder: every change below the folder is classified as
// markup (".quorl"), data (".json", ".arb") or an image asset, and each class's bursts collapse
// into one event 150 ms after the last change of that class (an asset event carries the set of
// changed paths relative to the folder). Paths inside a ".quorl" state folder are ignored, with
// either separator.
//
// Lives on its engine's thread; the callbacks run there. Destroying it cancels pending events.

#include "async/subscription.h"
#include "engine/timer.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class FolderWatch;
class FolderWatcher;

enum class ContentFileClass { none, markup, data, asset };

[[nodiscard]] ContentFileClass classifyContentPath(const QString& path);

class QuorlContentWatch {
public:
    struct Listeners {
        std::function<void()> markup;
        std::function<void()> data;
        std::function<void(const QSet<QString>& relativePaths)> assets;
    };

    static constexpr Duration kQuietTime = Duration::fromMilliseconds(150);

    // None when the folder cannot be watched (it does not exist).
    [[nodiscard]] static std::unique_ptr<QuorlContentWatch>
    watch(const QString& folder, FolderWatcher& watcher, Listeners listeners);
    ~QuorlContentWatch();

private:
    QuorlContentWatch(QString folder, std::unique_ptr<FolderWatch> watch, Listeners listeners);
    void onChange(const QString& path);

    QString m_folder;
    std::unique_ptr<FolderWatch> m_watch;
    Listeners m_listeners;
    Subscription m_subscription;
    Timer m_markupTimer;
    Timer m_dataTimer;
    Timer m_assetTimer;
    QSet<QString> m_pendingAssets;
};

} // namespace quorl
