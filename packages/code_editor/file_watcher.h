#pragma once

// Tells a document, after a quiet period, that something changed in the folder tree that holds
// its file, and keeps quiet about the changes of the document's own writes.
//
// Changes come from the code editor's shared project watch (DocumentWatchHub). Each batch
// restarts a 500 ms quiet period, so a burst of changes gives one call 500 ms after the last.
// Batches that arrive within 500 ms of the start of a write of the document's own are held back
// and give one call after that window: another program may have written meanwhile, and the
// document tells its own text from theirs by comparing.
//
// Owned by its document; used on its engine's thread, on its clock.

#include "async/subscription.h"
#include "base/value.h"
#include "engine/timer.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorl {

class DocumentWatchHub;

class FileWatcher {
public:
    static constexpr Duration quietPeriod = Duration::fromMilliseconds(500);
    static constexpr Duration ownWriteWindow = Duration::fromMilliseconds(500);

    // Without a hub nothing is ever watched.
    FileWatcher(DocumentWatchHub* hub, std::function<void()> onChange);

    // Watches the folder that holds `path` (and everything below it); stops an earlier watch.
    void watch(const QString& path);
    // Stops watching and drops a pending call.
    void stop();
    // A write of the document's own begins: changes in the next 500 ms are not reported.
    void beginSuppress();
    void dispose();

    [[nodiscard]] bool isWatching() const { return m_watching; }

private:
    void onEvent();

    DocumentWatchHub* m_hub;
    std::function<void()> m_onChange;
    Subscription m_subscription;
    Timer m_timer;
    std::vector<Timer> m_suppressions;
    int m_suppressCount = 0;
    bool m_heardWhileSuppressed = false;
    bool m_watching = false;
    bool m_disposed = false;
};

} // namespace quorl
