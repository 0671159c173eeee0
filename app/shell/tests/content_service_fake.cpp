/*
 * Answers content requests from values held in memory, so that tests need no network or disk.
 * Service calls count the request first, then either fail at once or wait on a timer before
 * answering, which makes a good answer arrive asynchronously. A blob that is not available is a
 * successful result without a value, whereas an absent asset is a failure.
 */
#include "shell/tests/content_service_fake.h"

namespace quorl::shell_testing {

Task<Result<std::optional<QByteArray>>> FakeContentService::fetchManifest()
{
    ++manifestRequests;
    if (failRequests)
        co_return fail(QStringLiteral("http"), QStringLiteral("connection refused"));
    // 100000000 ms is almost 28 hours, longer than any test waits. `manifest` is read after the
    // wait, so a change made meanwhile is what gets returned.
    auto answering = delay(Duration::fromMilliseconds(hangManifest ? 100000000 : 1));
    co_await std::move(answering);
    // A copy: co_return of an lvalue of another type moves from it.
    co_return std::optional<QByteArray>(manifest);
}

Task<Result<std::optional<QByteArray>>> FakeContentService::fetchBlob(QString blobSha256Hex,
                                                                      qint64 maxBytes)
{
    ++blobRequests;
    if (failRequests)
        co_return fail(QStringLiteral("http"), QStringLiteral("connection refused"));
    auto answering = delay(Duration::fromMilliseconds(1));
    co_await std::move(answering);
    // missingBlobs hides a blob even though `blobs` still holds it.
    if (missingBlobs.contains(blobSha256Hex) || !blobs.contains(blobSha256Hex))
        co_return std::optional<QByteArray>();
    const QByteArray blob = blobs.value(blobSha256Hex);
    // An oversized blob is answered like a missing one; a size of exactly maxBytes is still
    // served.
    if (blob.size() > maxBytes)
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(blob);
}

Task<Result<QByteArray>> MemoryContentBundle::load(QString key) const
{
    if (!files.contains(key))
        co_return fail(QStringLiteral("content.missing"), QStringLiteral("no asset ") + key);
    co_return files.value(key);
}

Task<Result<QString>> MemoryContentBundle::loadString(QString key) const
{
    if (!files.contains(key))
        co_return fail(QStringLiteral("content.missing"), QStringLiteral("no asset ") + key);
    co_return QString::fromUtf8(files.value(key));
}

} // namespace quorl::shell_testing
