/*
 * Gives image sources their cache identity and fetches their encoded bytes; no decoding happens
 * here. ImageProvider::equals() and hash() deal with the type and the options, then leave the
 * source to sameSource() and sourceHash(). Those two must stay in step in each subclass, since
 * equal providers have to hash alike for the cache's maps to find them. loadBytes() is a coroutine
 * that reports failure as an Error in its result, either made here or passed on from the HTTP
 * client or asset bundle.
 */
#include "toolkit/images/image_provider.h"

#include <QFile>
#include <QHash>

namespace tk {

namespace {

// The kind keeps failures to fetch bytes apart from the codec's "image.decode".
quorl::Error loadError(const QString& message)
{
    return quorl::Error(QStringLiteral("image.load"), message);
}

// The shifted copies of the seed make order count, so targets of 10 x 20 and 20 x 10 normally hash
// apart.
std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Six significant digits are for reports only: 1.0 prints as 1 and 1.3333333 as 1.33333. Equality
// compares the full double.
QString scaleText(double scale)
{
    return QString::number(scale, 'g', 6);
}

} // namespace

ImageHttpClient::~ImageHttpClient() = default;
ImageAssetBundle::~ImageAssetBundle() = default;
ImageProvider::~ImageProvider() = default;

bool ImageProvider::equals(const ImageProvider& other) const
{
    if (this == &other)
        return true;
    // The type names come first because sameSource() casts the other provider to its own class
    // without a check; the short circuit keeps unlike classes from reaching it. A new subclass
    // therefore needs a typeName() of its own.
    return qstrcmp(typeName(), other.typeName()) == 0 && m_options == other.m_options &&
           sameSource(other);
}

std::size_t ImageProvider::hash() const
{
    std::size_t seed = qHash(QLatin1StringView(typeName()));
    seed = combine(seed, qHash(m_options.scale));
    seed = combine(seed, qHash(m_options.target.width.value_or(-1)));
    seed = combine(seed, qHash(m_options.target.height.value_or(-1)));
    seed = combine(seed, qHash(m_options.svgCurrentColor.value_or(0)));
    return combine(seed, sourceHash());
}

bool sameProvider(const ImageProviderPtr& a, const ImageProviderPtr& b)
{
    // With either side absent, the two match only if both are; past this point both can be
    // dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->equals(*b);
}

// MemoryImage

MemoryImage::MemoryImage(std::shared_ptr<const QByteArray> bytes, ImageProviderOptions options)
    : ImageProvider(std::move(options))
    , m_bytes(bytes ? std::move(bytes) : std::make_shared<const QByteArray>())
{}

ImageProviderPtr MemoryImage::make(std::shared_ptr<const QByteArray> bytes,
                                   ImageProviderOptions options)
{
    return std::make_shared<const MemoryImage>(std::move(bytes), std::move(options));
}

QString MemoryImage::describe() const
{
    // m_bytes can be dereferenced here and in loadBytes(), because the constructor replaces a null
    // pointer with an empty array.
    return QStringLiteral("MemoryImage(%1 bytes, scale: %2)")
        .arg(m_bytes->size())
        .arg(scaleText(scale()));
}

quorl::Task<quorl::Result<QByteArray>> MemoryImage::loadBytes(ImageServices) const
{
    // QByteArray shares its data implicitly, so this does not duplicate the buffer. An empty array
    // counts as loaded and is refused later by ImageCodec::create().
    co_return *m_bytes;
}

// The buffer's identity, not its content: comparing megabytes on every rebuild would cost more
// than decoding twice, and sources made from one cached data URI share their buffer.
bool MemoryImage::sameSource(const ImageProvider& other) const
{
    // Two images built from null each own a separate empty array and so are not equal.
    return m_bytes == static_cast<const MemoryImage&>(other).m_bytes;
}

std::size_t MemoryImage::sourceHash() const
{
    // Hashes the address to match the pointer comparison above; it stays valid as a key because
    // the provider holds the buffer.
    return std::hash<const void*>()(m_bytes.get());
}

// FileImage

FileImage::FileImage(QString path, ImageProviderOptions options)
    : ImageProvider(std::move(options))
    , m_path(std::move(path))
{}

QString FileImage::describe() const
{
    return QStringLiteral("FileImage(\"%1\", scale: %2)").arg(m_path, scaleText(scale()));
}

quorl::Task<quorl::Result<QByteArray>> FileImage::loadBytes(ImageServices services) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        co_return tl::unexpected(loadError(QStringLiteral("Cannot open the image file \"%1\": %2")
                                               .arg(m_path, file.errorString())));
    // The size is checked before reading, so an oversized file is refused without allocating
    // memory for it.
    if (file.size() > services.limits.maxEncodedBytes)
        co_return tl::unexpected(loadError(QStringLiteral("The image file \"%1\" is too large "
                                                          "(%2 bytes).")
                                               .arg(m_path)
                                               .arg(file.size())));
    // Asks for one byte more than allowed: a file that grew after the check comes back over the
    // limit, and a codec with the same limits refuses it instead of decoding a cut-off image.
    co_return file.read(services.limits.maxEncodedBytes + 1);
}

bool FileImage::sameSource(const ImageProvider& other) const
{
    // Paths are compared as text, so "a.png" and "./a.png" are two sources with two cache entries.
    return m_path == static_cast<const FileImage&>(other).m_path;
}

std::size_t FileImage::sourceHash() const
{
    return qHash(m_path);
}

// NetworkImage

NetworkImage::NetworkImage(QString url, HttpHeaders headers, ImageProviderOptions options)
    : ImageProvider(std::move(options))
    , m_url(std::move(url))
    , m_headers(std::move(headers))
{}

QString NetworkImage::describe() const
{
    return QStringLiteral("NetworkImage(\"%1\", scale: %2)").arg(m_url, scaleText(scale()));
}

quorl::Task<quorl::Result<QByteArray>> NetworkImage::loadBytes(ImageServices services) const
{
    if (m_url.isEmpty())
        co_return tl::unexpected(loadError(QStringLiteral("The image address is empty.")));
    if (!services.http)
        co_return tl::unexpected(
            loadError(QStringLiteral("Network images cannot be loaded here (no HTTP client).")));
    // The client outlives the fetch: the task holds a reference.
    std::shared_ptr<ImageHttpClient> client = services.http;
    auto fetching = client->get(m_url, m_headers);
    quorl::Result<QByteArray> bytes = co_await std::move(fetching);
    co_return bytes;
}

bool NetworkImage::sameSource(const ImageProvider& other) const
{
    const auto& that = static_cast<const NetworkImage&>(other);
    // The header list is compared in order and by exact text, so the same headers in another order
    // make a different provider.
    return m_url == that.m_url && m_headers == that.m_headers;
}

std::size_t NetworkImage::sourceHash() const
{
    std::size_t seed = qHash(m_url);
    // Names and values are mixed in list order, in line with the ordered comparison in
    // sameSource().
    for (const auto& [name, value] : m_headers)
        seed = combine(combine(seed, qHash(name)), qHash(value));
    return seed;
}

// AssetImage

AssetImage::AssetImage(QString name, ImageProviderOptions options)
    : ImageProvider(std::move(options))
    , m_name(std::move(name))
{}

QString AssetImage::describe() const
{
    return QStringLiteral("AssetImage(\"%1\", scale: %2)").arg(m_name, scaleText(scale()));
}

quorl::Task<quorl::Result<QByteArray>> AssetImage::loadBytes(ImageServices services) const
{
    if (!services.assets)
        co_return tl::unexpected(
            loadError(QStringLiteral("No asset bundle to load \"%1\" from.").arg(m_name)));
    // This reference keeps the bundle alive while the coroutine is suspended, even if the cache is
    // given other services meanwhile.
    std::shared_ptr<ImageAssetBundle> bundle = services.assets;
    auto loading = bundle->load(m_name);
    quorl::Result<QByteArray> bytes = co_await std::move(loading);
    co_return bytes;
}

bool AssetImage::sameSource(const ImageProvider& other) const
{
    return m_name == static_cast<const AssetImage&>(other).m_name;
}

std::size_t AssetImage::sourceHash() const
{
    return qHash(m_name);
}

std::shared_ptr<const QByteArray> transparentPixelPng()
{
    // Built once and shared: MemoryImage compares buffers by address, so providers made from this
    // pointer with the same options are equal and share one cache entry.
    static const std::shared_ptr<const QByteArray> png =
        std::make_shared<const QByteArray>(QByteArray::fromHex(
            "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
            "0000000a49444154789c63000100000500010d0a2db40000000049454e44ae426082"));
    return png;
}

} // namespace tk
