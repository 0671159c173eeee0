/*
 * Keeps one verified revision open and restores its files when they are asked for. Each read
 * starts with open(), which asks the source for its revision id and reloads the manifest only when
 * that id differs from the open one. The payload, file table and project key are filled together
 * after all checks have passed and emptied together by invalidate(). A read that finds no entry in
 * the table gives nothing, while a blob that can't be restored gives an error.
 */
#include "shell/revision_content_reader.h"

#include "shell/revision_source.h"

#include "shell/content_crypto.h"

#include "fs/files.h"

namespace quorl {

RevisionContentReader::RevisionContentReader(std::shared_ptr<RevisionSource> source,
                                             BuildKeyPair keys, TrustedRoots trustedRoots,
                                             Options options)
    : m_source(std::move(source))
    , m_keys(std::move(keys))
    , m_trustedRoots(std::move(trustedRoots))
    , m_options(std::move(options))
{}

void RevisionContentReader::invalidate()
{
    // Without an id the next open() loads the revision again. The other three go with it, so
    // nothing of the old revision is served meanwhile.
    m_openId.reset();
    m_payload.reset();
    m_files.clear();
    m_projectKey.clear();
}

Task<> RevisionContentReader::open()
{
    auto asking = m_source->revisionId();
    const std::optional<QString> id = co_await std::move(asking);
    if (!id) {
        invalidate();
        co_return;
    }
    // An open revision is not verified again while its id stays the same, so freshness is judged
    // when it is opened, not at each read.
    if (m_openId == id)
        co_return;
    // The old revision goes before the new one is checked, so a failure below leaves nothing open
    // instead of outdated files.
    invalidate();
    auto loading = m_source->manifest();
    const std::optional<Value> json = co_await std::move(loading);
    if (!json)
        co_return;
    const auto manifest = SignedRevisionManifest::fromJson(*json);
    if (!manifest)
        co_return;
    std::optional<ChainFreshness> freshness;
    if (m_options.now)
        freshness = ChainFreshness{m_options.now(), m_options.chainGraceSeconds};
    const ManifestCheck check = verifyManifest(*manifest, m_trustedRoots, freshness);
    if (check.verdict != ManifestVerdict::valid)
        co_return;
    const auto projectKey = openProjectKey(m_keys, check.payload->sealedProjectKey);
    if (!projectKey)
        co_return;
    // No wait follows from here on, so other tasks on this thread see either none of these fields
    // set or all of them.
    m_projectKey = *projectKey;
    m_payload = check.payload;
    for (const ManifestFile& file : m_payload->files)
        m_files.insert(file.path, file); // a later entry for a path wins
    // This is the id asked for before the manifest loaded. If the source moved on in between, the
    // next open() sees a different id and loads again.
    m_openId = id;
}

Task<std::optional<RevisionManifestPayload>> RevisionContentReader::current()
{
    auto opening = open();
    co_await std::move(opening);
    // A copy: co_return of an lvalue of another type moves from it.
    co_return std::optional<RevisionManifestPayload>(m_payload);
}

Task<Result<std::optional<QByteArray>>> RevisionContentReader::read(QString path)
{
    auto opening = open();
    co_await std::move(opening);
    const auto file = m_files.constFind(path);
    if (file == m_files.constEnd() || m_projectKey.isEmpty())
        co_return std::optional<QByteArray>();
    // Copies: the reader may open another revision while the blob loads.
    const ManifestFile entry = *file;
    const QByteArray projectKey = m_projectKey;
    auto loading = m_source->blob(path);
    const Result<std::optional<QByteArray>> blob = co_await std::move(loading);
    if (!blob)
        co_return tl::unexpected(blob.error());
    // A file that is listed but has no stored bytes is nothing, not an error.
    if (!*blob)
        co_return std::optional<QByteArray>();
    auto restored = restoreFile(**blob, entry, projectKey);
    if (!restored)
        co_return tl::unexpected(restored.error());
    co_return std::optional<QByteArray>(std::move(*restored));
}

Task<Result<std::optional<QString>>> RevisionContentReader::readString(QString path)
{
    auto reading = read(path);
    const Result<std::optional<QByteArray>> bytes = co_await std::move(reading);
    if (!bytes)
        co_return tl::unexpected(bytes.error());
    if (!*bytes)
        co_return std::optional<QString>();
    auto text = decodeUtf8Strict(**bytes);
    if (!text)
        co_return fail(QStringLiteral("fs.encoding"),
                       path + QStringLiteral(" is not valid UTF-8 text"));
    co_return text;
}

std::optional<QString> RevisionContentReader::blobHashOf(const QString& path) const
{
    // Looks at what is open now and opens nothing itself, so it gives nothing before the first
    // successful read().
    const auto file = m_files.constFind(path);
    if (file == m_files.constEnd())
        return std::nullopt;
    return hex(file->blobSha256);
}

} // namespace quorl
