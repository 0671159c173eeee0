/*
 * Turns the platform's operations into HTTP requests made through the send function in the
 * options. Reads go through fetch, which gives the body of a 2xx answer, and mostly through
 * fetchJson on top of it, after which a record reader checks the shape; create and enqueue post a
 * JSON body instead. Failures are handed up as Error values, so a caller can tell a transport
 * error from a platform refusal or a format error. The tasks use this object's options while they
 * run, so it must outlive them.
 */
#include "platform_client/platform_http_apis.h"

#include "base/json.h"
#include "base/value_map.h"
#include "platform_client/artifact_download.h"
#include "platform_client/platform_error.h"

#include <QUrlQuery>

namespace quorl {

namespace {

bool sameServer(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// Keeps an identifier within one path segment: "a/b" becomes "a%2Fb". Dots stay as they are, so
// ".." comes out unchanged and has to be ruled out by the caller with isSafePlatformId.
QString encoded(const QString& segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace

PlatformHttpApis::PlatformHttpApis(Options options)
    : m_options(std::move(options))
{
    // Request paths begin with "/", so a slash kept here would give "//api/v1". Only one is
    // removed.
    if (m_options.baseUrl.endsWith(u'/'))
        m_options.baseUrl.chop(1);
}

// The six pointers share ownership of one object, so it lives as long as any of them is held.
PlatformApis PlatformHttpApis::bundle(const std::shared_ptr<PlatformHttpApis>& apis)
{
    return {.organizations = apis,
            .projects = apis,
            .snapshots = apis,
            .blobs = apis,
            .snapshotSync = apis,
            .builds = apis};
}

PlatformHttpCall PlatformHttpApis::callFor(const QString& method, const QString& pathAndQuery,
                                           qint64 maxBodyBytes) const
{
    // Base and path are joined as plain text, so pathAndQuery must begin with "/" and already be
    // encoded. Strict mode gives an empty URL for malformed text instead of repairing it.
    PlatformHttpCall call{.method = method,
                          .url = QUrl(m_options.baseUrl + pathAndQuery, QUrl::StrictMode),
                          .headers = {{QStringLiteral("Accept"), QStringLiteral("application/json")}},
                          .body = {},
                          .maxBodyBytes = maxBodyBytes};
    if (!m_options.token.isEmpty() && sameServer(call.url, QUrl(m_options.baseUrl)))
        call.headers.append({QStringLiteral("Authorization"),
                             QStringLiteral("Bearer ") + QString::fromLatin1(m_options.token)});
    return call;
}

// Takes the path by value because a coroutine can go on after the caller's own string is gone; a
// reference could dangle after the co_await.
Task<Result<QByteArray>> PlatformHttpApis::fetch(QString pathAndQuery, qint64 maxBodyBytes)
{
    auto sending = m_options.send(callFor(QStringLiteral("GET"), pathAndQuery, maxBodyBytes));
    Result<PlatformHttpAnswer> answer = co_await std::move(sending);
    if (!answer)
        co_return tl::unexpected<Error>(answer.error());
    // A redirect that reaches this point counts as a refusal too: 304 becomes a platform error
    // with status 304, not an empty success.
    if (answer->status < 200 || answer->status > 299)
        co_return tl::unexpected<Error>(
            PlatformApiException::fromResponse(answer->status, answer->body).toError());
    QByteArray body = std::move(answer->body);
    co_return body;
}

Task<Result<Value>> PlatformHttpApis::fetchJson(QString pathAndQuery)
{
    auto fetching = fetch(std::move(pathAndQuery), m_options.maxJsonBytes);
    const Result<QByteArray> body = co_await std::move(fetching);
    if (!body)
        co_return tl::unexpected<Error>(body.error());
    // An empty or blank body, as with a 204, is not treated as broken JSON. It gives a default
    // Value, and the record reader that gets it decides whether that will do.
    if (body->trimmed().isEmpty())
        co_return Value();
    Result<Value> json = decodeJsonUtf8(*body);
    if (!json)
        co_return tl::unexpected<Error>(
            platformFormatError(QStringLiteral("the platform's answer is not JSON: ") +
                                json.error().message));
    Value value = std::move(*json);
    co_return value;
}

Task<Result<std::vector<OrganizationView>>> PlatformHttpApis::list()
{
    auto fetching = fetchJson(QStringLiteral("/api/v1/organizations"));
    const Result<Value> json = co_await std::move(fetching);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return recordsFromJson<OrganizationView>(*json);
}

Task<Result<std::vector<ProjectView>>> PlatformHttpApis::listInOrg(QString orgId)
{
    auto fetching =
        fetchJson(QStringLiteral("/api/v1/organizations/") + encoded(orgId) + u"/projects");
    const Result<Value> json = co_await std::move(fetching);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return recordsFromJson<ProjectView>(*json);
}

Task<Result<std::optional<RevisionManifest>>> PlatformHttpApis::current(QString projectId)
{
    auto fetching = fetchJson(QStringLiteral("/api/v1/projects/") + encoded(projectId) +
                              u"/snapshots/current");
    const Result<Value> json = co_await std::move(fetching);
    if (!json) {
        const std::optional<PlatformApiException> refusal = PlatformApiException::from(json.error());
        // Only a 404 means that there is no revision yet. Other refusals, such as 401 or 500, and
        // transport errors stay errors, so that a failed read is not taken for an empty project.
        if (refusal && refusal->status == 404)
            co_return std::optional<RevisionManifest>();
        co_return tl::unexpected<Error>(json.error());
    }
    Result<RevisionManifest> manifest = RevisionManifest::fromJson(*json);
    if (!manifest)
        co_return tl::unexpected<Error>(manifest.error());
    co_return std::optional<RevisionManifest>(std::move(*manifest));
}

Task<Result<RevisionManifest>> PlatformHttpApis::getRevision(QString projectId,
                                                             QString revisionId)
{
    auto fetching = fetchJson(QStringLiteral("/api/v1/projects/") + encoded(projectId) +
                              u"/snapshots/" + encoded(revisionId));
    const Result<Value> json = co_await std::move(fetching);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return RevisionManifest::fromJson(*json);
}

Task<Result<std::vector<RevisionSummary>>> PlatformHttpApis::history(QString projectId)
{
    auto fetching = fetchJson(QStringLiteral("/api/v1/projects/") + encoded(projectId) +
                              u"/snapshots?limit=50");
    const Result<Value> json = co_await std::move(fetching);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return revisionHistoryFromJson(*json);
}

Task<Result<QByteArray>> PlatformHttpApis::read(QString projectId, QString sha256, qint64 maxBytes)
{
    // Uses fetch directly because a blob is raw bytes, not JSON; the caller's maxBytes takes the
    // place of the JSON size limit.
    auto fetching = fetch(QStringLiteral("/api/v1/projects/") + encoded(projectId) + u"/blobs/" +
                              encoded(sha256),
                          maxBytes);
    co_return co_await std::move(fetching);
}

Task<Result<ProjectView>> PlatformHttpApis::create(QString orgId, QString name, QString slug)
{
    // Region and tier are fixed here; the caller chooses only the name and slug. The answer is
    // read as the new project, so a success whose body is not a project record still ends as an
    // error.
    auto body = std::make_shared<ValueMap>();
    body->insert(u"slug"_qs, slug);
    body->insert(u"name"_qs, name);
    body->insert(u"region"_qs, u"ru-central1"_qs);
    body->insert(u"tier"_qs, u"free"_qs);
    auto posting = postJson(QStringLiteral("/api/v1/organizations/") + encoded(orgId) + u"/projects",
                            Value(body));
    const Result<Value> json = co_await std::move(posting);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return ProjectView::fromJson(*json);
}

Task<Result<std::vector<BuildTask>>> PlatformHttpApis::buildHistory(QString projectId)
{
    auto fetching = fetchJson(QStringLiteral("/api/v1/projects/") + encoded(projectId) + u"/builds");
    const Result<Value> json = co_await std::move(fetching);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return buildsPageFromJson(*json);
}

Task<Result<BuildTask>> PlatformHttpApis::enqueue(BuildRequest request)
{
    auto body = std::make_shared<ValueMap>();
    body->insert(u"projectId"_qs, request.projectId);
    body->insert(u"revisionId"_qs, request.revisionId);
    body->insert(u"configurationName"_qs, request.configurationName);
    body->insert(u"target"_qs, request.target);
    // The key travels as a header, not in the body. To repeat a request after a lost answer
    // without queueing a second build, the caller must send the same key again.
    auto posting = postJson(QStringLiteral("/api/v1/quorl/builds"), Value(body),
                            {{u"Idempotency-Key"_qs, request.idempotencyKey}});
    const Result<Value> json = co_await std::move(posting);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return BuildTask::fromJson(*json);
}

Task<Result<BuildTask>> PlatformHttpApis::task(QString taskId)
{
    auto fetching = fetchJson(QStringLiteral("/api/v1/quorl/builds/") + encoded(taskId));
    const Result<Value> json = co_await std::move(fetching);
    if (!json)
        co_return tl::unexpected<Error>(json.error());
    co_return BuildTask::fromJson(*json);
}

// Calls send through downloadArtifact, past callFor and fetch, so the address is used as given,
// without the base URL in front of it and without the JSON size limit.
Task<Result<void>> PlatformHttpApis::saveArtifact(QString url, QString path,
                                                ArtifactProgress progress)
{
    // The artifact lives in storage, not on the account's server: downloadArtifact sends no
    // token.
    auto saving = downloadArtifact(m_options.send, std::move(url), std::move(path),
                                   std::move(progress));
    co_return co_await std::move(saving);
}

} // namespace quorl
