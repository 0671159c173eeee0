/*
 * Fetches an artifact through the given port and writes it to a path. The address is checked
 * first, then the body is received whole, and only the body of a 2xx answer goes on to the file
 * write. A failure at one step ends the task with that error, so the later steps do not run.
 */
#include "platform_client/artifact_download.h"

#include "async/file_tasks.h"
#include "platform_client/platform_error.h"

#include <QRegularExpression>


namespace quorl {

bool isFetchableArtifactUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const QString host = url.host();
    // A literal loopback address only: "127.example.org" is a name anyone may own.
    static const QRegularExpression loopbackV4(u"^127(\\.[0-9]{1,3}){3}$"_qs);
    // QUrl gives an IPv6 host without its brackets, hence the bare "::1".
    return host == u"localhost" || host == u"::1" || loopbackV4.match(host).hasMatch();
}

Task<Result<void>> downloadArtifact(PlatformHttpPort send, QString url, QString path,
                                    ArtifactProgress progress)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, so the check below
    // refuses it.
    const QUrl address(url, QUrl::StrictMode);
    if (!isFetchableArtifactUrl(address))
        co_return fail(u"platform.artifact_url"_qs,
                       u"The artifact's address is not an https address"_qs);
    // A plain GET: no platform headers and no token.
    auto sending = send(PlatformHttpCall{.method = u"GET"_qs,
                                         .url = address,
                                         .headers = {},
                                         .body = {},
                                         .maxBodyBytes = kMaxArtifactBytes});
    Result<PlatformHttpAnswer> answer = co_await std::move(sending);
    if (!answer)
        co_return tl::unexpected<Error>(answer.error());
    if (answer->status < 200 || answer->status > 299)
        co_return tl::unexpected<Error>(
            PlatformApiException{.status = answer->status, .detail = u"artifact download"_qs}.toError());
    // Read before the body is moved away. Progress is told once, with both numbers equal, since
    // the body arrives in one piece.
    const qint64 size = answer->body.size();
    if (progress)
        progress(size, size);
    auto writing = writeFileAtomicallyAsync(path, std::move(answer->body));
    co_return co_await std::move(writing);
}

} // namespace quorl
