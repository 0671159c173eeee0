/*
 * Puts a FakePlatform behind HTTP on the loopback address, turning requests into calls on it and
 * its records into JSON. Requests enter at handle(), which serves storage uploads and artifact
 * downloads without a token, then checks the bearer token and passes POST to answerUpload() and
 * GET to answer(). A push runs in order: negotiate, a PUT for each missing digest, commit. The
 * contents and the scripted failures live in the shared platform, so whoever else holds it can
 * change the answers while the server runs. listen() has to succeed before the addresses handed
 * out are usable.
 */
#include "platform_client/fake/fake_platform_server.h"

#include "base/json.h"
#include "base/value_map.h"
#include "http/loopback_access.h"

namespace quorl {

namespace {

constexpr char kJson[] = "application/json";

QByteArray jsonBytes(const Value& value)
{
    // A value that cannot be encoded is sent as null, so the body is still valid JSON.
    return encodeJsonUtf8(value).value_or(QByteArray("null"));
}

// Gives a bare JSON array. Organisations and projects are sent that way, while builds and
// revisions are wrapped in a map under "items" by the caller.
template <class Record> Value listValue(const std::vector<Record>& records)
{
    ValueList list;
    list.reserve(records.size());
    for (const Record& record : records)
        list.push_back(record.toJson());
    return Value::list(std::move(list));
}

void sendProblem(const HttpResponder& responder, int status, const QString& code,
                 const QString& detail)
{
    auto problem = std::make_shared<ValueMap>();
    // The code is always present, with "error" standing in for an empty one; the detail is left
    // out when empty.
    problem->insert(QStringLiteral("code"), code.isEmpty() ? QStringLiteral("error") : code);
    problem->insert(QStringLiteral("title"), QString::fromLatin1(httpReasonPhrase(status)));
    if (!detail.isEmpty())
        problem->insert(QStringLiteral("detail"), detail);
    responder.send(status, jsonBytes(Value(problem)), "application/problem+json");
}

// A failure scripted for the operation: a refusal, or an answer cut off; false when none.
bool sendScriptedFailure(FakePlatform& platform, FakePlatformOp op, const HttpResponder& responder)
{
    // Taking the failure uses it up, so a route asks once per request and, on true, returns
    // without sending anything more.
    const std::optional<FakeFailure> failure = platform.takeFailure(op);
    if (!failure)
        return false;
    // The status says success but the JSON stops inside a string, so the client meets the failure
    // when it parses the body.
    if (failure->status == 0)
        responder.send(200, "{\"items\": [{\"revisionId\": \"r", kJson);
    else
        sendProblem(responder, failure->status, failure->code, failure->detail);
    return true;
}

// A record, or the refusal it failed with.
template <class Record> void sendResult(const HttpResponder& responder, const Result<Record>& result)
{
    if (result) {
        responder.send(200, jsonBytes(result->toJson()), kJson);
        return;
    }
    // Errors that began as a PlatformApiException keep their status, code and detail; others
    // become a 500 with the error's message as the detail.
    const std::optional<PlatformApiException> refusal = PlatformApiException::from(result.error());
    sendProblem(responder, refusal ? refusal->status : 500, refusal ? refusal->code.value_or(QString()) : QString(),
                refusal ? refusal->detail.value_or(QString()) : result.error().message);
}

// A body that is no map, a missing key and a value that is no string all give an empty string,
// which leaves the refusal to the platform.
QString textField(const Value& body, const char16_t* key)
{
    const ValueMap* map = body.isMap() ? body.toMap().get() : nullptr;
    const Value value = map ? map->value(QString::fromUtf16(key)) : Value();
    return value.isString() ? value.toString() : QString();
}

} // namespace

// True means the path was one of these two and an answer has been sent, be it a success, a refusal
// or a scripted failure. False means the responder is untouched and the caller must answer.
bool FakePlatformServer::answerCreateOrBuild(const QStringList& parts, const HttpRequest& request,
                                             const HttpResponder& responder)
{
    FakePlatform& platform = *m_platform;
    const Result<Value> body = decodeJsonUtf8(request.body);
    // A body that does not parse counts as one without fields. Creating a project from it ends in
    // the 422 for an empty slug.
    const Value json = body ? *body : Value();
    // "", "api", "v1", "organizations", org, "projects"
    if (parts.size() == 6 && parts[3] == u"organizations" && parts[5] == u"projects") {
        if (!sendScriptedFailure(platform, FakePlatformOp::createProject, responder))
            sendResult(responder, platform.createProject(parts[4], textField(json, u"name"),
                                                         textField(json, u"slug")));
        return true;
    }
    // "", "api", "v1", "quorl", "builds"
    if (parts.size() == 5 && parts[3] == u"quorl" && parts[4] == u"builds") {
        // Comes before enqueueBuild(), so a scripted failure leaves neither a task nor a recorded
        // key.
        if (sendScriptedFailure(platform, FakePlatformOp::enqueueBuild, responder))
            return true;
        // The key travels in a header, the other fields in the body. A repeated key gets the
        // existing task back with status 200.
        const std::optional<QByteArray> key = request.header("idempotency-key");
        sendResult(responder,
                   platform.enqueueBuild({.projectId = textField(json, u"projectId"),
                                          .revisionId = textField(json, u"revisionId"),
                                          .configurationName = textField(json, u"configurationName"),
                                          .target = textField(json, u"target"),
                                          .idempotencyKey = QString::fromUtf8(key.value_or(QByteArray()))}));
        return true;
    }
    return false;
}

void FakePlatformServer::answerArtifact(const QString& taskId, const HttpResponder& responder)
{
    // Taken directly and not through sendScriptedFailure(), because status 0 means a broken-off
    // download here, not malformed JSON. It is used up even if the artifact turns out not to
    // exist.
    const std::optional<FakeFailure> failure = m_platform->takeFailure(FakePlatformOp::artifact);
    if (failure && failure->status != 0) {
        sendProblem(responder, failure->status, failure->code, failure->detail);
        return;
    }
    // None until the build has succeeded, so an early download gets a 404.
    const std::optional<QByteArray> bytes = m_platform->artifactOf(taskId);
    if (!bytes) {
        sendProblem(responder, 404, QStringLiteral("not_found"), {});
        return;
    }
    // A scripted failure of status 0 declares the whole length but sends only half of it.
    if (failure) {
        // For 101 bytes the header promises 101 and 50 are written, so the client can only notice
        // the loss by comparing the length.
        if (responder.startStream(200, "application/octet-stream",
                                  {{"Content-Length", QByteArray::number(bytes->size())}}))
            responder.writeChunk(bytes->left(bytes->size() / 2));
        responder.finish();
    } else
        responder.send(200, *bytes, "application/octet-stream");
}

// The handler captures this, so the object must stay at its address for as long as m_server can
// call it.
FakePlatformServer::FakePlatformServer(std::shared_ptr<FakePlatform> platform, QByteArray token)
    : m_platform(std::move(platform))
    , m_token(std::move(token))
    , m_server(std::make_unique<HttpServer>(
          [this](const HttpRequest& request, const HttpResponder& responder) {
              handle(request, responder);
          },
          uploadOptions()))
{}

HttpServer::Options FakePlatformServer::uploadOptions()
{
    // The body limit is 64 << 20 = 67,108,864 bytes (64 MiB) for one request, and the timeout is
    // one minute.
    HttpServer::Options options;
    // Uploads carry whole files.
    options.maxBodyBytes = qsizetype(64) << 20;
    options.requestTimeout = Duration::fromMilliseconds(60'000);
    return options;
}

FakePlatformServer::~FakePlatformServer() = default;

Result<quint16> FakePlatformServer::listen(quint16 port)
{
    Result<quint16> listening = m_server->listen(port);
    // Done only after listening, because with port 0 the real port is not known earlier. Builds
    // that finished before this keep the previous base in their artifact address.
    if (listening)
        m_platform->setArtifactBase(baseUrl());
    return listening;
}

QString FakePlatformServer::baseUrl() const
{
    // Asks the server for its port and not the caller of listen(), so call this after listening.
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server->port());
}

void FakePlatformServer::handle(const HttpRequest& request, const HttpResponder& responder)
{
    // Logged before any check, so refused requests appear too. Method and path are kept, headers
    // and token are not.
    m_requests.append(QString::fromLatin1(request.method) + u' ' + request.path);
    // The storage takes bodies at the addresses the platform handed out, without the token.
    if (request.method == "PUT" && request.path.startsWith(u"/storage/")) {
        // Counts each storage upload, even one whose bytes do not match the digest. Artifact
        // downloads below are not counted.
        ++m_authorised;
        // "/storage/" has 9 characters; what follows is the digest that the body must match.
        if (m_platform->storeBlob(request.path.mid(9), request.body))
            responder.send(200, {});
        else
            sendProblem(responder, 400, QStringLiteral("digest_mismatch"), {});
        return;
    }
    // Artifacts are served from their own addresses, without the token, as a storage does.
    if (request.method == "GET" && request.path.startsWith(u"/artifacts/")) {
        // "/artifacts/" has 11 characters, so /artifacts/task-1 asks for task-1.
        answerArtifact(request.path.mid(11), responder);
        return;
    }
    const std::optional<QByteArray> authorization = request.header("authorization");
    const QByteArray expected = QByteArray("Bearer ") + m_token;
    // The whole header is compared, "Bearer " included, and a missing header gets the same 401 as
    // a wrong token.
    if (!authorization || !equalInConstantTime(*authorization, expected)) {
        sendProblem(responder, 401, QStringLiteral("unauthorized"),
                    QStringLiteral("sign in again"));
        return;
    }
    // Counted once the token is accepted but before method and path are looked at, so requests
    // that end in 404 or 405 count as well.
    ++m_authorised;
    if (request.method == "POST") {
        answerUpload(request, responder);
        return;
    }
    if (request.method != "GET") {
        sendProblem(responder, 405, QStringLiteral("method_not_allowed"), {});
        return;
    }
    answer(request, responder);
}

void FakePlatformServer::answerUpload(const HttpRequest& request, const HttpResponder& responder)
{
    FakePlatform& platform = *m_platform;
    // The path starts with a slash, so the first part is empty and the project id is at index 4:
    // /api/v1/projects/p1/snapshots:negotiate has six parts.
    const QStringList parts = request.path.split(u'/');
    // Has to come first: its paths are not under "projects", and the check below would answer them
    // with 404.
    if (answerCreateOrBuild(parts, request, responder))
        return;
    // "", "api", "v1", "projects", id, "snapshots:negotiate" | "snapshots", rev + ":commit"
    if (parts.size() < 6 || parts[3] != u"projects") {
        sendProblem(responder, 404, QStringLiteral("not_found"), {});
        return;
    }
    const QString& projectId = parts[4];
    if (parts.size() == 6 && parts[5] == u"snapshots:negotiate") {
        // The push failure is taken here alone; the uploads and the commit do not ask for one, so
        // one push uses up one scripted failure.
        if (sendScriptedFailure(platform, FakePlatformOp::push, responder))
            return;
        const Result<Value> body = decodeJsonUtf8(request.body);
        const ValueMap* map = body && body->isMap() ? body->toMap().get() : nullptr;
        const Value files = map ? map->value(u"files"_qs) : Value();
        // Only the file list is put into a fresh map and read as a manifest, so the other fields
        // of the body have no influence on the result.
        const Result<RevisionManifest> declared = RevisionManifest::fromJson([&] {
            auto wrapped = std::make_shared<ValueMap>();
            wrapped->insert(u"files"_qs, files);
            return Value(wrapped);
        }());
        // The list is checked on its own as well, so a body without files gets the 422 whatever
        // the manifest reader makes of it.
        if (!files.isList() || !declared) {
            sendProblem(responder, 422, QStringLiteral("invalid_manifest"), {});
            return;
        }
        // The revision is only pending after this; it joins the history when the commit succeeds.
        const auto [revisionId, missing] = platform.negotiate(projectId, declared->files);
        ValueList uploads;
        ValueList missingList;
        // Both lists name the same digests in the same order: "missing" bare, "upload" with the
        // address for the PUT. When the store has everything both are empty and the client can
        // commit at once.
        for (const QString& sha : missing) {
            missingList.push_back(sha);
            auto target = std::make_shared<ValueMap>();
            target->insert(u"sha256"_qs, sha);
            target->insert(u"uploadUrl"_qs, QString(baseUrl() + u"/storage/"_qs + sha));
            uploads.push_back(Value(target));
        }
        auto answer = std::make_shared<ValueMap>();
        answer->insert(u"revisionId"_qs, revisionId);
        answer->insert(u"missing"_qs, Value::list(std::move(missingList)));
        answer->insert(u"upload"_qs, Value::list(std::move(uploads)));
        responder.send(200, jsonBytes(Value(answer)), kJson);
        return;
    }
    if (parts.size() == 7 && parts[5] == u"snapshots" && parts[6].endsWith(u":commit")) {
        const std::optional<RevisionSummary> summary =
            platform.commitPending(projectId, parts[6].chopped(7));
        // An unknown pending id and a body not yet uploaded look the same here, and both get the
        // 409.
        if (!summary)
            sendProblem(responder, 409, QStringLiteral("incomplete_snapshot"),
                        QStringLiteral("a body is missing"));
        else
            responder.send(200, jsonBytes(summary->toJson()), kJson);
        return;
    }
    sendProblem(responder, 404, QStringLiteral("not_found"), {});
}

void FakePlatformServer::answer(const HttpRequest& request, const HttpResponder& responder)
{
    FakePlatform& platform = *m_platform;
    const QStringList parts = request.path.split(u'/');
    // "", "api", "v1", ...
    if (parts.size() < 4 || parts[1] != u"api" || parts[2] != u"v1") {
        sendProblem(responder, 404, QStringLiteral("not_found"), {});
        return;
    }
    // Drops the empty part, "api" and "v1", so indexes are three lower than in answerUpload(): the
    // project id is rest[1] here and parts[4] there.
    const QStringList rest = parts.mid(3);
    if (rest == QStringList{QStringLiteral("organizations")}) {
        if (!sendScriptedFailure(platform, FakePlatformOp::organizations, responder))
            responder.send(200, jsonBytes(listValue(platform.organizations())), kJson);
        return;
    }
    if (rest.size() == 3 && rest[0] == u"organizations" && rest[2] == u"projects") {
        if (!sendScriptedFailure(platform, FakePlatformOp::projects, responder))
            responder.send(200, jsonBytes(listValue(platform.projectsOf(rest[1]))), kJson);
        return;
    }
    if (rest.size() == 3 && rest[0] == u"quorl" && rest[1] == u"builds") {
        if (sendScriptedFailure(platform, FakePlatformOp::buildTask, responder))
            return;
        // This GET changes state: readTask() moves the build one step on, so a polling client sees
        // running and then the final state.
        sendResult(responder, platform.readTask(rest[2]));
        return;
    }
    // At least three parts make rest[1] and rest[2] valid below; each route then checks the exact
    // count before it reads rest[3].
    if (rest.size() >= 3 && rest[0] == u"projects") {
        const QString& projectId = rest[1];
        if (rest.size() == 3 && rest[2] == u"builds") {
            if (sendScriptedFailure(platform, FakePlatformOp::buildHistory, responder))
                return;
            auto page = std::make_shared<ValueMap>();
            // Listing does not move builds on, unlike reading a single task.
            page->insert(QStringLiteral("items"), listValue(platform.buildsOf(projectId)));
            responder.send(200, jsonBytes(Value(page)), kJson);
            return;
        }
        if (rest.size() == 3 && rest[2] == u"snapshots") {
            if (sendScriptedFailure(platform, FakePlatformOp::history, responder))
                return;
            auto page = std::make_shared<ValueMap>();
            page->insert(QStringLiteral("items"), listValue(platform.historyOf(projectId)));
            responder.send(200, jsonBytes(Value(page)), kJson);
            return;
        }
        // Must stay ahead of the route for a single revision, which would otherwise look up
        // "current" as a revision id.
        if (rest.size() == 4 && rest[2] == u"snapshots" && rest[3] == u"current") {
            if (sendScriptedFailure(platform, FakePlatformOp::current, responder))
                return;
            const std::optional<RevisionManifest> current = platform.currentOf(projectId);
            // Has a code of its own, so a client can tell a project without revisions from a path
            // or revision that does not exist.
            if (!current)
                sendProblem(responder, 404, QStringLiteral("no_revision"),
                            QStringLiteral("the project has no revision"));
            else
                responder.send(200, jsonBytes(current->toJson()), kJson);
            return;
        }
        if (rest.size() == 4 && rest[2] == u"snapshots") {
            if (sendScriptedFailure(platform, FakePlatformOp::revision, responder))
                return;
            const std::optional<RevisionManifest> revision = platform.revisionOf(projectId, rest[3]);
            if (!revision)
                sendProblem(responder, 404, QStringLiteral("not_found"), {});
            else
                responder.send(200, jsonBytes(revision->toJson()), kJson);
            return;
        }
        if (rest.size() == 4 && rest[2] == u"blobs") {
            if (sendScriptedFailure(platform, FakePlatformOp::blob, responder))
                return;
            // The bytes go out without a check against the digest, so content swapped with
            // replaceBlob() reaches the client as it is.
            const std::optional<QByteArray> bytes = platform.blob(rest[3]);
            if (!bytes)
                sendProblem(responder, 404, QStringLiteral("not_found"), {});
            else
                responder.send(200, *bytes, "application/octet-stream");
            return;
        }
    }
    // Also reached by paths under "projects" that matched none of the routes above.
    sendProblem(responder, 404, QStringLiteral("not_found"), {});
}

} // namespace quorl
