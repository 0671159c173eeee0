/*
 * Chooses the platform account a window starts with. makeWindowPlatformAccount() checks the build
 * kind, the address and the token file in turn and falls back to a signed-out account at the first
 * that does not pass, logging why when an address was given. When all pass, it joins the token
 * with a retrying HTTP client, through the adapter shellPlatformHttpPort(), into a fixed signed-in
 * account.
 */
#include "editor/platform_sync_wiring.h"

#include "common/app_logger.h"
#include "shell/http_transport.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

void logLine(const QString& line)
{
    LogFacade(u"PlatformSync"_qs).info(line);
}

} // namespace

QString devPlatformTokenPath()
{
    return QDir::homePath() + u"/.quorl/dev-platform-token"_qs;
}

Result<QByteArray> readDevPlatformToken(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_NOFOLLOW makes open() fail when the last part of the path is a link. The checks below use
    // fstat() on this descriptor, so they describe the very file that is read, even if the path is
    // replaced meanwhile.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(u"fs.read"_qs, u"Cannot read the development platform's token file "_qs + path);
    struct stat info {};
    QByteArray token;
    const bool stated = ::fstat(fd, &info) == 0;
    // 077 masks the group and other bits: 0600 leaves 0 and passes, 0640 leaves 040 and is
    // refused. A file of 4097 bytes is not read, so the token stays empty and is refused by the
    // last check.
    if (stated && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 && info.st_size <= 4096) {
        token.resize(qsizetype(info.st_size));
        const ssize_t got = ::read(fd, token.data(), std::size_t(token.size()));
        // A failed read leaves an empty token, refused below; a short one leaves just the bytes
        // received.
        token.resize(got < 0 ? 0 : qsizetype(got));
    }
    ::close(fd);
    if (!stated || !S_ISREG(info.st_mode))
        return fail(u"fs.read"_qs, path + u" is not a regular file"_qs);
    if ((info.st_mode & 077) != 0)
        return fail(u"fs.read"_qs, path + u" may be read by others; make it mode 0600"_qs);
    // A trailing newline left by an editor is not part of the token.
    token = token.trimmed();
    if (token.isEmpty())
        return fail(u"fs.read"_qs, path + u" holds no token"_qs);
    return token;
}

PlatformHttpPort shellPlatformHttpPort(std::shared_ptr<PlatformHttpClient> client)
{
    return [client](PlatformHttpCall call) -> Task<Result<PlatformHttpAnswer>> {
        PlatformHttpRequest request{.method = call.method,
                                    .url = call.url,
                                    .body = std::nullopt,
                                    .headers = call.headers,
                                    .aborted = nullptr,
                                    .maxBodyBytes = call.maxBodyBytes};
        // An empty body is sent as no body at all.
        if (!call.body.isEmpty())
            request.body = call.body;
        auto sending = client->send(std::move(request));
        Result<PlatformHttpResponse> response = co_await std::move(sending);
        if (!response)
            co_return tl::unexpected<Error>(response.error());
        co_return PlatformHttpAnswer{response->statusCode, std::move(response->body)};
    };
}

std::shared_ptr<PlatformAccountPort> makeWindowPlatformAccount(bool developmentBuild)
{
    const QString base = developmentBuild ? qEnvironmentVariable(kDevPlatformSwitch).trimmed() : QString();
    if (base.isEmpty())
        return std::make_shared<SignedOutPlatformAccount>();
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        logLine(u"QUORL_DEV_PLATFORM is no http address; staying signed out"_qs);
        return std::make_shared<SignedOutPlatformAccount>();
    }
    Result<QByteArray> token = readDevPlatformToken(devPlatformTokenPath());
    if (!token) {
        logLine(token.error().message + u"; staying signed out"_qs);
        return std::make_shared<SignedOutPlatformAccount>();
    }
    auto client = std::make_shared<RetryingHttpClient>(std::make_shared<NetworkHttpClient>());
    // Copied out before the token is moved into the options below.
    const QString accessToken = QString::fromUtf8(*token);
    auto apis = std::make_shared<PlatformHttpApis>(PlatformHttpApis::Options{
        .baseUrl = base, .token = std::move(*token), .send = shellPlatformHttpPort(client)});
    logLine(u"signed in to the development platform at "_qs + loggedUrl(url));
    return std::make_shared<FixedPlatformAccount>(apis->baseUrl(), PlatformHttpApis::bundle(apis),
                                                  accessToken);
}

} // namespace quorl
