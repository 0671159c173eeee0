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
    if (ChangeNotifier* generation = m_source.contentGeneration())
        m_generationSubscription = generation->addListener([this] { forget(); });
}

ChromeAssetLoader::~ChromeAssetLoader() = default;

Task<std::optional<QString>> ChromeAssetLoader::loadMarkup(QString fragment)
{
    const QString normalised = normalisedFragmentPath(fragment);
    const std::weak_ptr<bool> alive = m_alive;
    if (const std::optional<QString> devFolder = m_source.devContentFolder()) {
        std::optional<QString> fromDev = co_await DevContentFolder(*devFolder).loadView(normalised);
        if (fromDev || alive.expired())
            co_return fromDev;
    }
    if (const auto cached = m_markupCache.constFind(normalised); cached != m_markupCache.cend())
        co_return *cached;
    const std::shared_ptr<const ContentBundle> bundle = m_source.contentBundle();
    if (!bundle)
        co_return std::nullopt;
    std::optional<QString> text;
    const QString suffix = QStringLiteral("/quorl/") + normalised + QStringLiteral(".quorl");
    if (const std::optional<QString> key = keyEndingWith(*bundle, suffix)) {
        if (Result<QString> read = co_await bundle->loadString(*key))
            text = std::move(*read);
    }
    if (!alive.expired())
        m_markupCache.insert(normalised, text);
    co_return text;
}

Task<std::optional<QString>> ChromeAssetLoader::loadString(QString path)
{
    if (const std::optional<QString> devFolder = m_source.devContentFolder())
        co_return co_await DevContentFolder(*devFolder).loadString(path);
    if (const auto cached = m_stringCache.constFind(path); cached != m_stringCache.cend())
        co_return *cached;
    const std::shared_ptr<const ContentBundle> bundle = m_source.contentBundle();
    if (!bundle)
        co_return std::nullopt;
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QString> text;
    if (const std::optional<QString> key = keyEndingWith(*bundle, QLatin1Char('/') + path)) {
        if (Result<QString> read = co_await bundle->loadString(*key))
            text = std::move(*read);
    }
    if (!alive.expired())
        m_stringCache.insert(path, text);
    co_return text;
}

Task<std::optional<QByteArray>> ChromeAssetLoader::loadBytes(QString path)
{
    if (path.startsWith(kChatImagePrefix)) {
        if (!m_chatImages)
            co_return std::nullopt;
        co_return co_await m_chatImages(path);
    }
    const std::weak_ptr<bool> alive = m_alive;
    if (const std::optional<QString> devFolder = m_source.devContentFolder()) {
        std::optional<QByteArray> fromDev = co_await DevContentFolder(*devFolder).loadBytes(path);
        if (fromDev || alive.expired())
            co_return fromDev;
    }
    if (const auto cached = m_bytesCache.constFind(path); cached != m_bytesCache.cend())
        co_return *cached;
    const std::shared_ptr<const ContentBundle> bundle = m_source.contentBundle();
    if (!bundle)
        co_return std::nullopt;
    std::optional<QByteArray> bytes;
    if (const std::optional<QString> key = keyEndingWith(*bundle, QLatin1Char('/') + path)) {
        if (Result<QByteArray> read = co_await bundle->load(*key))
            bytes = std::move(*read);
    }
    if (!alive.expired())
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
        const QString underRoot =
            suffix.startsWith(u'/') ? QString(root + suffix) : QString(root + u'/' + suffix);
        if (keys.contains(underRoot))
            return underRoot;
    }
    for (const QString& key : keys) {
        if (key.endsWith(suffix))
            return key;
    }
    return std::nullopt;
}

} // namespace quorl
