/*
 * Turns the hub's folder events into one delayed callback. Each event goes through onEvent, which
 * restarts the quiet timer or, while a suppression window is open, only notes that something was
 * heard; the last window to close then replays it. After stop a new watch may begin, after dispose
 * none can.
 */
#include "code_editor/file_watcher.h"

#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_language.h"

#include <algorithm>

namespace quorl {

FileWatcher::FileWatcher(DocumentWatchHub* hub, std::function<void()> onChange)
    : m_hub(hub)
    , m_onChange(std::move(onChange))
{}

void FileWatcher::watch(const QString& path)
{
    if (m_disposed)
        return;
    stop();
    const QString folder = parentOf(path);
    if (folder.isEmpty() || !m_hub)
        return;
    m_subscription = m_hub->watchFolder(folder, [this] { onEvent(); });
    m_watching = m_hub->isWatching();
}

void FileWatcher::stop()
{
    m_subscription.cancel();
    m_timer.cancel();
    m_watching = false;
    m_heardWhileSuppressed = false;
}

void FileWatcher::beginSuppress()
{
    // Spent timers are cleared on the next call, so the list does not grow with every write.
    std::erase_if(m_suppressions, [](const Timer& timer) { return !timer.isActive(); });
    // Windows may overlap: for writes at 0 and 300 ms the count drops to 1 at 500 ms and to 0 at
    // 800 ms, and only then is a held-back event passed on.
    ++m_suppressCount;
    m_suppressions.push_back(Timer::singleShot(ownWriteWindow, [this] {
        m_suppressCount = std::max(0, m_suppressCount - 1);
        // Another program may have written while the document's own write was being heard:
        // the document looks once more (and finds its own text when nothing else wrote).
        if (m_suppressCount == 0 && m_heardWhileSuppressed) {
            m_heardWhileSuppressed = false;
            onEvent();
        }
    }));
}

void FileWatcher::dispose()
{
    m_disposed = true;
    stop();
    m_suppressions.clear();
}

void FileWatcher::onEvent()
{
    if (m_suppressCount > 0) {
        m_heardWhileSuppressed = true;
        return;
    }
    m_timer = Timer::singleShot(quietPeriod, [this] {
        if (!m_disposed && m_onChange)
            m_onChange();
    });
}

} // namespace quorl
