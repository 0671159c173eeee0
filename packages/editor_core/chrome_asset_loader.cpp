/*
 * Finds the editor's markup, text and image data by trying sources in turn: the chat image store
 * for its own paths, then the development folder, then the cache and last the content bundle.
 * Bundle keys are matched by their ending, so callers need not know the content root. What the
 * bundle answers, including "not there", stays in one of three caches until forget empties them.
 * Awaits that are followed by use of the loader's members go through m_lifetime, so a load can
 * notice that the loader has ended.
 */
#include "editor_core/chrome_asset_loader.h"

#include "editor_core/content_bundle.h"

#include <QStringList>

namespace quorl {

namespace {

constexpr QStringView kChatImagePrefix = u"chat-image/";

} // namespace

ChromeContentSource::~ChromeContentSource() = default;

ChromeAssetLoader::ChromeAssetLoader(const ChromeContentSource& source, BytesLoader chatImages)
    : m_source(source)
    , m_chatImages(std::move(chatImages))
{
    // The notifier may be null; the caches are then emptied only by a direct call of forget. The
    // callback uses this loader, so the subscription is held as a member.
    if (ChangeNotifier* generation = m_source.contentGeneration())
        m_generationSubscription = generation->addListener([this] { forget(); });
}

ChromeAssetLoader::~ChromeAssetLoader() = default;

Task<std::optional<QString>> ChromeAssetLoader::loadMarkup(QString fragment)
{
    // Normalising first lets different spellings share one cache entry: "chrome//home" and
    // "chrome/./home" both become "chrome/home".
    const QString normalised = normalisedFragmentPath(fragment);
    if (const std::optional<QString> devFolder = m_source.devContentFolder()) {
        const DevContentFolder folder(*devFolder);
        auto loading = m_lifetime.guard(folder.loadView(normalised));
        // There are two levels of optional: the outer is empty when the loader ended during the
        // read, the inner when the folder gave no view. The outer must be tested first, because
        // going on to the bundle uses members.
        std::optional<std::optional<QString>> fromDev = co_await std::move(loading);
        if (!fromDev)
            co_return std::nullopt;
        if (*fromDev)
            co_return std::move(*fromDev);
    }
    // The fragment "chrome/home" gives the suffix "/quorl/chrome/home.quorl".
    const QString suffix = QStringLiteral("/quorl/") + normalised + QStringLiteral(".quorl");
    auto loading = loadBundleText(normalised, suffix, m_markupCache);
    co_return co_await std::move(loading);
}

Task<std::optional<QString>> ChromeAssetLoader::loadString(QString path)
{
    if (const std::optional<QString> devFolder = m_source.devContentFolder()) {
        const DevContentFolder folder(*devFolder);
        auto loading = folder.loadString(path);
        co_return co_await std::move(loading);
    }
    // The leading slash makes the match start at a whole segment: "icons/a.svg" fits the key
    // "ui/icons/a.svg" but not "ui/myicons/a.svg".
    const QString suffix = QLatin1Char('/') + path;
    auto loading = loadBundleText(path, suffix, m_stringCache);
    co_return co_await std::move(loading);
}

Task<std::optional<QString>> ChromeAssetLoader::loadBundleText(QString cacheKey, QString suffix,
                                                               TextCache& cache)
{
    // An entry that holds nothing is still a hit: it records that the asset was absent, so the
    // bundle is not searched again.
    if (const auto cached = cache.constFind(cacheKey); cached != cache.cend())
        co_return *cached;
    // This local pointer keeps the bundle alive during the read, even if the source moves on to
    // another one.
    const std::shared_ptr<const ContentBundle> bundle = m_source.contentBundle();
    // A missing bundle is not cached, so the same request can succeed once the content source is
    // resolved.
    if (!bundle)
        co_return std::nullopt;
    std::optional<QString> text;
    if (const std::optional<QString> key = keyEndingWith(*bundle, suffix)) {
        auto reading = m_lifetime.guard(bundle->loadString(*key));
        std::optional<Result<QString>> read = co_await std::move(reading);
        if (!read)
            co_return std::nullopt; // the loader is gone, and `cache` with it
        if (*read)
            text = std::move(**read);
    }
    // A failed read is stored as nothing, just like a missing key, and is not tried again until
    // forget runs.
    cache.insert(cacheKey, text);
    co_return text;
}

Task<std::optional<QByteArray>> ChromeAssetLoader::loadBytes(QString path)
{
    // This test comes first, so chat images never reach the development folder, the bundle or the
    // cache. The store gets the full path, prefix included.
    if (path.startsWith(kChatImagePrefix)) {
        // Calling an empty std::function would throw, so a loader made without an image store
        // answers nothing.
        if (!m_chatImages)
            co_return std::nullopt;
        auto loading = m_chatImages(path);
        co_return co_await std::move(loading);
    }
    if (const std::optional<QString> devFolder = m_source.devContentFolder()) {
        const DevContentFolder folder(*devFolder);
        auto loading = m_lifetime.guard(folder.loadBytes(path));
        std::optional<std::optional<QByteArray>> fromDev = co_await std::move(loading);
        if (!fromDev)
            co_return std::nullopt;
        if (*fromDev)
            co_return std::move(*fromDev);
    }
    // The cache is consulted only after the development folder, otherwise a cached answer would
    // hide a file that was just added there.
    if (const auto cached = m_bytesCache.constFind(path); cached != m_bytesCache.cend())
        co_return *cached;
    const std::shared_ptr<const ContentBundle> bundle = m_source.contentBundle();
    if (!bundle)
        co_return std::nullopt;
    std::optional<QByteArray> bytes;
    if (const std::optional<QString> key = keyEndingWith(*bundle, QLatin1Char('/') + path)) {
        auto reading = m_lifetime.guard(bundle->load(*key));
        std::optional<Result<QByteArray>> read = co_await std::move(reading);
        // The loader ended during the read, so m_bytesCache must not be touched any more.
        if (!read)
            co_return std::nullopt;
        if (*read)
            bytes = std::move(**read);
    }
    m_bytesCache.insert(path, bytes);
    co_return bytes;
}

void ChromeAssetLoader::forget()
{
    m_markupCache.clear();
    m_stringCache.clear();
    m_bytesCache.clear();
}

ChromeAssetLoader::StringLoader ChromeAssetLoader::stringLoader()
{
    return [this](QString path) { return loadString(std::move(path)); };
}

ChromeAssetLoader::BytesLoader ChromeAssetLoader::bytesLoader()
{
    return [this](QString path) { return loadBytes(std::move(path)); };
}

QString ChromeAssetLoader::normalisedFragmentPath(QStringView fragment)
{
    QStringList segments;
    for (QStringView segment : fragment.tokenize(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        // For example, "a/../../b" adds "a", removes it, ignores the second ".." because nothing
        // is left, and ends as "b".
        if (segment == u"..") {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments << segment.toString();
    }
    return segments.join(u'/');
}

std::optional<QString> ChromeAssetLoader::keyEndingWith(const ContentBundle& bundle,
                                                        const QString& suffix) const
{
    const QStringList keys = bundle.assetKeys();
    const QString root = m_source.contentRoot();
    if (!root.isEmpty()) {
        // Exactly one slash goes between root and suffix: the root "ui" gives "ui/a.svg" for both
        // "/a.svg" and "a.svg".
        const QString underRoot =
            suffix.startsWith(u'/') ? QString(root + suffix) : QString(root + u'/' + suffix);
        if (keys.contains(underRoot))
            return underRoot;
    }
    // Several keys may share the ending; the exact key under the root has already been tried, so
    // here the bundle's order decides.
    for (const QString& key : keys) {
        if (key.endsWith(suffix))
            return key;
    }
    return std::nullopt;
}

} // namespace quorl
