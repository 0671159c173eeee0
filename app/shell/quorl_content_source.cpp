/*
 * Answers each content request from a fixed chain of sources: the two revision readers, then the
 * plain asset bundle. loadView and loadString are layers over loadBytes, which asks fromReaders
 * first, so text and bytes share one fallback order. Downloading stands apart: no load falls back
 * to fetchRemote, so a caller has to ask for it. Members are copied to locals before a wait,
 * because a setter may replace them while a task is suspended.
 */
#include "shell/quorl_content_source.h"

#include "shell/content_crypto.h"
#include "shell/revision_content_reader.h"
#include "shell/revision_source.h"
#include "shell/revision_updater.h"

#include "common/app_logger.h"
#include "editor_core/content_bundle.h"
#include "fs/files.h"

#include <array>

namespace quorl {

namespace {

// 32 shifted left by 20 is 33554432 bytes (32 MiB), handed to the transport as the size limit of
// one blob.
constexpr qint64 kMaxRemoteImageBytes = qint64(32) << 20;

} // namespace

QuorlContentSource::QuorlContentSource(QString assetRoot,
                                       std::shared_ptr<const ContentBundle> assets)
    : m_assetRoot(std::move(assetRoot))
    , m_assets(std::move(assets))
{}

QString QuorlContentSource::viewPath(const QString& view)
{
    // One leading slash is dropped, no more: "//main" becomes "quorl//main.quorl".
    const QString rest = view.startsWith(u'/') ? view.mid(1) : view;
    return QStringLiteral("quorl/") + rest + QStringLiteral(".quorl");
}

Task<std::optional<QByteArray>> QuorlContentSource::fromReaders(QString path)
{
    // Copies: a reader may be replaced while this read waits.
    const std::array<std::shared_ptr<RevisionContentReader>, 2> readers{m_stored, m_shipped};
    for (const std::shared_ptr<RevisionContentReader>& reader : readers) {
        if (!reader)
            continue;
        auto reading = reader->read(path);
        const Result<std::optional<QByteArray>> bytes = co_await std::move(reading);
        if (!bytes) {
            LogFacade(QStringLiteral("QuorlContentSource"))
                .warning(QString(path + QStringLiteral(": ") + contentCryptoText(bytes.error())));
            continue;
        }
        if (*bytes)
            co_return *bytes;
    }
    co_return std::nullopt;
}

Task<std::optional<QByteArray>> QuorlContentSource::loadBytes(QString path)
{
    auto reading = fromReaders(path);
    std::optional<QByteArray> bytes = co_await std::move(reading);
    if (bytes)
        co_return bytes;
    if (!m_assets)
        co_return std::nullopt;
    const std::shared_ptr<const ContentBundle> assets = m_assets;
    auto loading = assets->load(assetKeyBelow(m_assetRoot, path));
    const Result<QByteArray> asset = co_await std::move(loading);
    if (!asset)
        co_return std::nullopt;
    co_return std::optional<QByteArray>(*asset);
}

Task<std::optional<QString>> QuorlContentSource::loadString(QString path)
{
    auto loading = loadBytes(path);
    const std::optional<QByteArray> bytes = co_await std::move(loading);
    if (!bytes)
        co_return std::nullopt;
    // Malformed UTF-8 gives nothing, like a missing file. No later source is tried then, because
    // loadBytes has already settled on one.
    co_return decodeUtf8Strict(*bytes);
}

Task<std::optional<QString>> QuorlContentSource::loadView(QString view)
{
    auto loading = loadString(viewPath(view));
    co_return co_await std::move(loading);
}

bool QuorlContentSource::canFetchRemotely(const QString& path) const
{
    // The lookup is tested before it is called, since calling an empty std::function throws.
    if (!m_transport || !m_blobLookup || !isPlaintextImagePath(path))
        return false;
    const std::optional<QString> hash = m_blobLookup(path);
    return hash && !hash->isEmpty();
}

Task<std::optional<QByteArray>> QuorlContentSource::fetchRemote(QString path)
{
    // This check is what allows the dereferences below. No wait lies between them, so no other
    // task on this thread can swap the transport or the lookup.
    if (!canFetchRemotely(path))
        co_return std::nullopt;
    const std::shared_ptr<ContentTransport> transport = m_transport;
    const QString hash = *m_blobLookup(path);
    auto fetching = transport->fetchBlob(hash, kMaxRemoteImageBytes);
    const Result<std::optional<QByteArray>> blob = co_await std::move(fetching);
    // The hash is compared as text, so the lookup has to give it in the same lower-case form as
    // hex(). A mismatch counts as no image.
    if (!blob || !*blob || hex(sha256Of(**blob)) != hash)
        co_return std::nullopt;
    co_return *blob;
}

} // namespace quorl
