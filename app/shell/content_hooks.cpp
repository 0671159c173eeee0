/*
 * Adapts a content bundle and the engine's content source to the renderer's loader interfaces. The
 * bundle loader builds a key from its prefix and the path, and turns a missing bundle or a failed
 * load into nothing, so the reason for a failure does not reach the renderer. The source loader
 * passes each request on and returns the answer unchanged.
 */
#include "shell/content_hooks.h"

#include "shell/quorl_content_source.h"

#include "editor_core/content_bundle.h"

namespace quorl {

QString AssetQuorlDataLoader::keyOf(const QString& path) const
{
    return m_prefix.isEmpty() ? path : m_prefix + u'/' + path;
}

Task<std::optional<QString>> AssetQuorlDataLoader::loadString(QString path)
{
    if (!m_bundle)
        co_return std::nullopt;
    auto loading = m_bundle->loadString(keyOf(path));
    Result<QString> text = co_await std::move(loading);
    if (!text)
        co_return std::nullopt;
    co_return std::move(*text);
}

Task<std::optional<QByteArray>> AssetQuorlDataLoader::loadBytes(QString path)
{
    if (!m_bundle)
        co_return std::nullopt;
    auto loading = m_bundle->load(keyOf(path));
    Result<QByteArray> bytes = co_await std::move(loading);
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(*bytes);
}

Task<std::optional<QString>> ContentSourceDataLoader::loadString(QString path)
{
    auto loading = m_source->loadString(std::move(path));
    std::optional<QString> text = co_await std::move(loading);
    co_return text;
}

Task<std::optional<QByteArray>> ContentSourceDataLoader::loadBytes(QString path)
{
    auto loading = m_source->loadBytes(std::move(path));
    std::optional<QByteArray> bytes = co_await std::move(loading);
    co_return bytes;
}

Task<std::optional<QByteArray>> ContentSourceDataLoader::fetchRemote(QString path)
{
    // This check needs the path intact, so it must come before the move below. A refusal ends the
    // request without starting a fetch.
    if (!m_source->canFetchRemotely(path))
        co_return std::nullopt;
    auto fetching = m_source->fetchRemote(std::move(path));
    std::optional<QByteArray> bytes = co_await std::move(fetching);
    co_return bytes;
}

} // namespace quorl
