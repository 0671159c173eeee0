/*
 * Turns raw folder changes into debounced events for markup, data and images. Each path from the
 * subscription is classified by its ending and restarts the timer of its class, so a steady run of
 * changes in one class does not delay another. Image paths also gather in a set that is handed
 * over when their timer fires.
 */
#include "shell/content_watch.h"

#include "watch/folder_watch.h"

namespace quorl {

namespace {

const QStringList& imageExtensions()
{
    static const QStringList extensions{QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                        QStringLiteral(".png"),  QStringLiteral(".gif"),
                                        QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                        QStringLiteral(".wbmp"), QStringLiteral(".svg"),
                                        QStringLiteral(".avif"), QStringLiteral(".ico")};
    return extensions;
}

bool insideStateFolder(const QString& path)
{
    const QString forward = QString(path).replace(u'\\', u'/');
    // Both slashes belong to the test: it matches a folder of that name, while a markup file such
    // as "/work/home.quorl" does not contain it.
    return forward.contains(QStringLiteral("/.quorl/"));
}

} // namespace

ContentFileClass classifyContentPath(const QString& path)
{
    if (insideStateFolder(path))
        return ContentFileClass::none;
    // Endings are compared in lower case, so "Logo.PNG" counts as an image; new entries in the
    // extension list must be lower case too.
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".quorl")))
        return ContentFileClass::markup;
    if (lower.endsWith(QStringLiteral(".json")) || lower.endsWith(QStringLiteral(".arb")))
        return ContentFileClass::data;
    for (const QString& extension : imageExtensions()) {
        if (lower.endsWith(extension))
            return ContentFileClass::asset;
    }
    return ContentFileClass::none;
}

std::unique_ptr<QuorlContentWatch>
QuorlContentWatch::watch(const QString& folder, FolderWatcher& watcher, Listeners listeners)
{
    auto started = watcher.watch(folder);
    if (!started)
        return nullptr;
    return std::unique_ptr<QuorlContentWatch>(
        new QuorlContentWatch(folder, std::move(*started), std::move(listeners)));
}

// The callbacks capture this, so the object must keep its address. The subscription and timers are
// declared after the listeners and the watch, and are therefore destroyed before what they use.
QuorlContentWatch::QuorlContentWatch(QString folder, std::unique_ptr<FolderWatch> watch,
                                     Listeners listeners)
    : m_folder(std::move(folder))
    , m_watch(std::move(watch))
    , m_listeners(std::move(listeners))
{
    m_subscription = m_watch->changes().listen([this](const FolderChanges& changes) {
        for (const FolderChange& change : changes)
            onChange(change.path);
    });
}

// Defined here because the header just forward-declares FolderWatch, and destroying its unique_ptr
// needs the complete type.
QuorlContentWatch::~QuorlContentWatch() = default;

void QuorlContentWatch::onChange(const QString& path)
{
    switch (classifyContentPath(path)) {
    case ContentFileClass::none:
        return;
    case ContentFileClass::markup:
        // Assigning a new timer drops the one still pending: changes at 0, 100 and 200 ms give a
        // single event at 350 ms.
        m_markupTimer = Timer::singleShot(kQuietTime, [this] {
            if (m_listeners.markup)
                m_listeners.markup();
        });
        return;
    case ContentFileClass::data:
        m_dataTimer = Timer::singleShot(kQuietTime, [this] {
            if (m_listeners.data)
                m_listeners.data();
        });
        return;
    case ContentFileClass::asset: {
        const QString prefix = m_folder + u'/';
        // With the folder "/work/shell", "/work/shell/img/a.png" is kept as "img/a.png"; a path
        // without that prefix stays whole. Repeated changes of one file collapse in the set.
        m_pendingAssets.insert(path.startsWith(prefix) ? path.mid(prefix.size()) : path);
        m_assetTimer = Timer::singleShot(kQuietTime, [this] {
            if (m_pendingAssets.isEmpty())
                return;
            // Empties the set before the listener runs, so changes that arrive from then on belong
            // to the next event.
            const QSet<QString> changed = std::exchange(m_pendingAssets, {});
            if (m_listeners.assets)
                m_listeners.assets(changed);
        });
        return;
    }
    }
}

} // namespace quorl
