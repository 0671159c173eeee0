/*
 * Talks to the support service: it turns tickets and files into POST requests and reduces each
 * answer to one id. submit and upload each fill a Request and hand it to send, which gets a token,
 * builds the HTTP request, repeats it once after a 401 and decodes the JSON answer. The callers
 * then pick their member out of that answer. The free functions prepare what goes in: the base
 * address, the request id, the attachment records and the context map.
 */
#include "editor/support_desk.h"

#include "shell/http_transport.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/file_picker.h"

#include <QIODevice>
#include <QRandomGenerator>

#include <openssl/rand.h>

namespace quorl {

// What one request needs to be built again for a second attempt.
struct SupportClient::Request {
    // Replaces the whole path of the base address, so it starts with a slash.
    QString path;
    QString contentType;
    // Set for a ticket; send looks at it only when there is no file.
    std::optional<QByteArray> body;
    // An upload: its file, opened anew for each attempt.
    std::optional<SupportFile> file;
};

namespace {

// A ticket's answer is small; an attachment's answer too.
constexpr qint64 kAnswerBytes = 1 << 20;

Error supportFailure(QStringView kind, std::optional<QString> message = std::nullopt)
{
    return Error(kind.toString(), message.value_or(QString()));
}

// An unknown fact becomes a null value instead of a missing key, so the context has the same shape
// whatever the editor knows.
Value nullable(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

Value twoMembers(QStringView firstKey, Value first, QStringView secondKey, Value second)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(firstKey.toString(), std::move(first));
    map->insert(secondKey.toString(), std::move(second));
    return Value(map);
}

// Meant for statuses outside 200 to 299, which send has sorted out before. The order of the tests
// matters: 401, 403 and 429 are also below 500 and would otherwise count as rejected. So 404 gives
// rejected, 429 rateLimited and 503 unavailable; a redirect such as 302 also gives rejected.
QStringView kindOfStatus(int status)
{
    if (status == 401 || status == 403)
        return support_failure::signedOut;
    if (status == 429)
        return support_failure::rateLimited;
    if (status < 500)
        return support_failure::rejected;
    return support_failure::unavailable;
}

// The answer's member as a non-empty text.
std::optional<QString> answerText(const Value& answer, QStringView key)
{
    if (!answer.isMap())
        return std::nullopt;
    const Value value = answer.toMap()->value(key.toString());
    // A number or an empty text counts as no answer, so submit and upload report a failure instead
    // of handing on an id that names nothing.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

QUrl supportBaseUrl(const QProcessEnvironment& environment)
{
    const QString configured = environment.value(QStringLiteral("QUORL_SUPPORT_URL")).trimmed();
    const QUrl url(configured.isEmpty() ? kBuiltInSupportUrl.toString() : configured,
                   QUrl::StrictMode);
    if (url.isValid() && !url.isRelative() && !url.host().isEmpty())
        return url;
    return QUrl(kBuiltInSupportUrl.toString());
}

QString newSupportRequestId(std::function<void(std::uint8_t*, std::size_t)> random)
{
    // Eight bytes are exactly the two 32-bit numbers that the fallback generator fills in below.
    std::uint8_t bytes[8] = {};
    if (random)
        random(bytes, sizeof bytes);
    else if (RAND_bytes(bytes, int(sizeof bytes)) != 1)
        // OpenSSL's generator failed: the system's, which Qt seeds from the kernel.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes), 2);
    // toHex writes two digits for each byte and keeps leading zeros, so byte 10 becomes "0a" and
    // the id has 16 digits whatever the bytes are.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

std::vector<SupportFile> supportFilesOf(const QStringList& paths)
{
    std::vector<SupportFile> files;
    files.reserve(std::size_t(paths.size()));
    for (const QString& path : paths) {
        QuorlPickedFile picked = pickedFileAt(path);
        // Cuts at both separators in turn, whatever the platform: "C:\art\cat.png" has no slash,
        // and the second cut leaves "cat.png". A path that ends in a separator gives an empty
        // name.
        QString name = path.section(u'/', -1).section(u'\\', -1);
        files.push_back(
            {std::move(name), picked.size,
             picked.mimeType.isEmpty() ? u"application/octet-stream"_qs : picked.mimeType,
             std::move(picked.openRead)});
    }
    return files;
}

Value supportContext(const SupportFacts& facts)
{
    auto context = std::make_shared<ValueMap>();
    context->insert(u"user"_qs,
                    twoMembers(u"id", nullable(facts.userId), u"email", nullable(facts.email)));
    context->insert(u"workspace"_qs, twoMembers(u"id", nullable(facts.workspaceId), u"name",
                                                nullable(facts.workspaceName)));
    context->insert(u"plan"_qs, nullable(facts.plan));
    auto project = std::make_shared<ValueMap>();
    project->insert(u"id"_qs, nullable(facts.projectId));
    // A project without a cloud name shows its folder name here and again under "dir"; with
    // neither, both are null.
    project->insert(u"name"_qs, nullable(facts.projectName ? facts.projectName : facts.projectDir));
    project->insert(u"dir"_qs, nullable(facts.projectDir));
    context->insert(u"project"_qs, Value(project));
    context->insert(u"editor"_qs, twoMembers(u"version", nullable(facts.version), u"build",
                                             nullable(facts.build)));
    context->insert(u"os"_qs, twoMembers(u"name", u"linux"_qs, u"version", facts.osVersion));
    return Value(context);
}

SupportClient::SupportClient(QUrl base, TokenProvider tokens,
                             std::shared_ptr<PlatformHttpClient> http)
    : m_base(std::move(base))
    , m_tokens(std::move(tokens))
    , m_http(std::move(http))
{}

// Encodes the ticket once, before anything is sent. Both attempts of send therefore carry the same
// bytes and the same requestId, and a ticket that cannot be encoded fails with the encoder's own
// error.
Task<Result<QString>> SupportClient::submit(SupportTicketRequest ticket)
{
    auto body = std::make_shared<ValueMap>();
    body->insert(u"requestId"_qs, ticket.requestId);
    body->insert(u"source"_qs, u"editor"_qs);
    body->insert(u"locale"_qs, ticket.locale);
    body->insert(u"topic"_qs, ticket.topic);
    body->insert(u"message"_qs, ticket.message);
    ValueList attachments;
    for (const QString& id : ticket.attachmentIds)
        attachments.push_back(id);
    body->insert(u"attachments"_qs, Value::list(std::move(attachments)));
    body->insert(u"context"_qs, ticket.context);
    Result<QByteArray> encoded = encodeJsonUtf8(Value(body));
    if (!encoded)
        co_return tl::unexpected(encoded.error());
    auto request = std::make_shared<Request>();
    request->path = u"/v1/support/tickets"_qs;
    request->contentType = u"application/json; charset=utf-8"_qs;
    request->body = std::move(*encoded);
    auto sending = send(request);
    const Result<Value> answer = co_await std::move(sending);
    if (!answer)
        co_return tl::unexpected(answer.error());
    // A success status alone is not enough: without a ticket number the person would have nothing
    // to refer to, so the call fails as unavailable.
    const std::optional<QString> number = answerText(*answer, u"ticketId");
    if (!number)
        co_return tl::unexpected(
            supportFailure(support_failure::unavailable, u"no ticket number in the answer"_qs));
    co_return *number;
}

Task<Result<QString>> SupportClient::upload(SupportFile file)
{
    auto request = std::make_shared<Request>();
    request->path = u"/v1/support/attachments"_qs;
    // Must be copied before the next line moves the file away.
    request->contentType = file.mimeType;
    request->file = std::move(file);
    auto sending = send(request);
    const Result<Value> answer = co_await std::move(sending);
    if (!answer)
        co_return tl::unexpected(answer.error());
    const std::optional<QString> id = answerText(*answer, u"id");
    if (!id)
        co_return tl::unexpected(
            supportFailure(support_failure::unavailable, u"no id in the answer"_qs));
    co_return *id;
}

Task<Result<Value>> SupportClient::send(std::shared_ptr<const Request> request)
{
    // The provider and the HTTP client are copied into the coroutine, so its loop does not reach
    // back into the SupportClient after a suspension.
    const TokenProvider tokens = m_tokens;
    const std::shared_ptr<PlatformHttpClient> http = m_http;
    QUrl url = m_base;
    url.setPath(request->path);
    url.setQuery(QString());
    url.setFragment(QString());
    std::optional<QString> refused;
    // Runs at most twice: only a 401 at attempt 0 continues, and every other way through the body
    // returns.
    for (int attempt = 0;; ++attempt) {
        auto asking = tokens(refused);
        const Result<std::optional<QString>> token = co_await std::move(asking);
        if (!token)
            co_return tl::unexpected(token.error());
        if (!*token || (*token)->isEmpty())
            co_return tl::unexpected(supportFailure(support_failure::signedOut));

        // Built anew in each pass, since the HTTP client takes the previous one by move.
        PlatformHttpRequest sent;
        sent.method = u"POST"_qs;
        sent.url = url;
        sent.maxBodyBytes = kAnswerBytes;
        sent.headers << qMakePair(u"Authorization"_qs, u"Bearer "_qs + **token)
                     << qMakePair(u"Content-Type"_qs, request->contentType);
        if (request->file) {
            // Opened inside the loop because the first attempt may have read its stream to the
            // end; a second one has to start at the first byte.
            std::unique_ptr<QIODevice> stream =
                request->file->open ? request->file->open() : nullptr;
            if (!stream)
                co_return tl::unexpected(supportFailure(support_failure::network,
                                                        u"cannot read "_qs + request->file->name));
            // Header values are kept to ASCII: "my cat.png" travels as "my%20cat.png". The length
            // is the size recorded in the SupportFile; the stream is not asked for it.
            sent.headers << qMakePair(
                                u"X-File-Name"_qs,
                                QString::fromLatin1(QUrl::toPercentEncoding(request->file->name)))
                         << qMakePair(u"Content-Length"_qs, QString::number(request->file->size));
            sent.bodyStream = std::shared_ptr<QIODevice>(std::move(stream));
        } else {
            sent.body = request->body;
        }
        auto sending = http->send(std::move(sent));
        const Result<PlatformHttpResponse> response = co_await std::move(sending);
        if (!response)
            co_return tl::unexpected(
                supportFailure(support_failure::network, response.error().message));
        const int status = response->statusCode;
        // The refused token goes back to the provider so that it can renew it and not answer the
        // same one again. A second 401 falls through to the status test and ends as signedOut with
        // the message "HTTP 401".
        if (status == 401 && attempt == 0) {
            refused = **token;
            continue;
        }
        if (status < 200 || status > 299)
            co_return tl::unexpected(
                supportFailure(kindOfStatus(status), u"HTTP "_qs + QString::number(status)));
        const Result<Value> decoded = decodeJsonUtf8(response->body);
        if (!decoded)
            co_return tl::unexpected(
                supportFailure(support_failure::unavailable, u"the answer is not JSON"_qs));
        // JSON that is not an object, such as a list, becomes an empty map; the caller then misses
        // its id and reports unavailable.
        co_return decoded->isMap() ? *decoded : Value::map();
    }
}

} // namespace quorl
