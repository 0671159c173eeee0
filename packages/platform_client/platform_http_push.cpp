/*
 * Uploads a project's files as one new revision. push reads and hashes the files on a worker pool,
 * refuses a declaration over the limit and keeps one reader for each digest. pushOnce then
 * declares the files, sends the bodies the platform names to their upload addresses, and commits.
 * Both API calls go through postJson, which turns a status outside 2xx into a platform error; one
 * such refusal, "incomplete_snapshot", makes push run the whole exchange a second time.
 */
#include "platform_client/platform_http_apis.h"

#include "async/worker.h"
#include "base/json.h"
#include "base/log_sink.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "platform_client/platform_error.h"

namespace quorl {

using namespace value_fields;

namespace {

// Encodes the id whole, so a "/" inside it cannot start another path segment: "a/b" becomes
// "a%2Fb". A ":" is encoded too, so the ":commit" suffix has to be appended after this call.
QString encodedSegment(const QString& segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

struct UploadTarget {
    QString sha256;
    QString uploadUrl;
};

struct NegotiateResult {
    QString revisionId;
    std::vector<UploadTarget> uploads;
};

// Without an "upload" list there is nothing to send and the push goes straight on to the commit.
// "missing" is checked for its kind and then dropped: only "upload" decides which bodies go.
Result<NegotiateResult> negotiateResultFrom(const Value& value)
{
    const ValueMap* map = mapOf(value);
    if (!map)
        return tl::unexpected<Error>(platformFormatError(u"the negotiate answer must be an object"_qs));
    NegotiateResult result;
    const FieldRead<QString> revisionId = optionalText(*map, u"revisionId");
    const FieldRead<ListRef> missing = optionalList(*map, u"missing");
    const FieldRead<ListRef> upload = optionalList(*map, u"upload");
    if (!revisionId || !missing || !upload)
        return tl::unexpected<Error>(platformFormatError(u"the negotiate answer has a member of the wrong kind"_qs));
    result.revisionId = revisionId->value_or(QString());
    if (*upload) {
        for (const Value& element : ***upload) {
            const ValueMap* target = mapOf(element);
            const FieldRead<QString> sha = target ? optionalText(*target, u"sha256") : FieldRead<QString>();
            const FieldRead<QString> url = target ? optionalText(*target, u"uploadUrl") : FieldRead<QString>();
            // One bad target fails the whole answer, before a single body has been sent.
            if (!target || !sha || !url)
                return tl::unexpected<Error>(platformFormatError(u"an upload target of the negotiate answer is not an object of texts"_qs));
            result.uploads.push_back({sha->value_or(QString()), url->value_or(QString())});
        }
    }
    return result;
}

} // namespace

// Estimates the JSON's size without building it: 2 bytes, plus each path's UTF-8 length and 100
// for the digest, size and punctuation around it. With 20-byte paths an entry counts 120, so 34952
// files (4194242) pass and 34953 (4194362) exceed the limit of 4194304. The loop stops at the
// first entry over the limit, but the message gives the full number of files.
std::optional<Error> refuseIfDeclarationTooLarge(const std::vector<SnapshotFile>& entries)
{
    qint64 estimate = 2;
    for (const SnapshotFile& entry : entries) {
        estimate += entry.path.toUtf8().size() + 100;
        if (estimate > kMaxSnapshotDeclarationBytes)
            return Error(QString::fromLatin1(kSnapshotTooLargeKind),
                         u"SnapshotTooLargeException: в проекте "_qs + QString::number(entries.size()) +
                             u" файлов — объявление такого набора не помещается в "_qs +
                             QString::number(kMaxSnapshotDeclarationBytes >> 20) +
                             u" МиБ, которые принимает платформа. Уберите из синхронизации лишние "
                             u"каталоги."_qs);
    }
    return std::nullopt;
}

// Failures come from four places: the body cannot be encoded (nothing is sent), no answer arrives,
// the status is outside 200 to 299, or the answer is not JSON.
Task<Result<Value>> PlatformHttpApis::postJson(QString path, Value body,
                                               QList<QPair<QString, QString>> headers)
{
    PlatformHttpCall call = callFor(u"POST"_qs, path, m_options.maxJsonBytes);
    const Result<QByteArray> encoded = encodeJsonUtf8(body);
    if (!encoded)
        co_return tl::unexpected<Error>(encoded.error());
    call.body = *encoded;
    call.headers.append({u"Content-Type"_qs, u"application/json"_qs});
    call.headers.append(headers);
    auto sending = m_options.send(std::move(call));
    const Result<PlatformHttpAnswer> answer = co_await std::move(sending);
    if (!answer)
        co_return tl::unexpected<Error>(answer.error());
    if (answer->status < 200 || answer->status > 299)
        co_return tl::unexpected<Error>(
            PlatformApiException::fromResponse(answer->status, answer->body).toError());
    // A 2xx answer with a blank body is a success with a null value; decoding it would report a
    // format error instead.
    if (answer->body.trimmed().isEmpty())
        co_return Value();
    Result<Value> json = decodeJsonUtf8(answer->body);
    if (!json)
        co_return tl::unexpected<Error>(platformFormatError(u"the platform's answer is not JSON"_qs));
    Value value = std::move(*json);
    co_return value;
}

Task<Result<RevisionSummary>> PlatformHttpApis::push(QString projectId, std::vector<SyncFile> files)
{
    QThreadPool& pool = m_options.fileWorkers ? *m_options.fileWorkers : *QThreadPool::globalInstance();
    // The worker gets its own copy of the list, because the readers are still taken from files
    // below.
    auto hashing = runOnWorker(pool, [files] { return manifestEntries(files); });
    Result<std::vector<SnapshotFile>> entries = co_await std::move(hashing);
    if (!entries)
        co_return tl::unexpected<Error>(entries.error());
    if (const std::optional<Error> refused = refuseIfDeclarationTooLarge(*entries))
        co_return tl::unexpected<Error>(*refused);
    // A later file with the same digest keeps its reader.
    QHash<QString, std::function<Result<QByteArray>()>> readers;
    // manifestEntries gives one entry per file in the same order, so index i means the same file
    // in both lists. Equal digests mean equal bytes, so one reader for each digest is enough.
    for (std::size_t i = 0; i < files.size(); ++i)
        readers.insert((*entries)[i].sha256, files[i].read);
    // Entries and readers are passed as copies, since a second attempt may need them again.
    auto first = pushOnce(projectId, *entries, readers);
    Result<RevisionSummary> pushed = co_await std::move(first);
    if (pushed)
        co_return pushed;
    // Only a refusal with this code is worth another attempt; a failed read, a lost connection or
    // another refusal is returned as it is.
    const std::optional<PlatformApiException> refusal = PlatformApiException::from(pushed.error());
    if (!refusal || refusal->code != u"incomplete_snapshot")
        co_return pushed;
    // The files are not hashed again. The new negotiation asks afresh which bodies are needed, and
    // whatever this attempt gives is final.
    auto second = pushOnce(projectId, *entries, readers);
    co_return co_await std::move(second);
}

Task<Result<RevisionSummary>>
PlatformHttpApis::pushOnce(QString projectId, std::vector<SnapshotFile> entries,
                           QHash<QString, std::function<Result<QByteArray>()>> readers)
{
    ValueList declared;
    declared.reserve(entries.size());
    for (const SnapshotFile& entry : entries) {
        auto file = std::make_shared<ValueMap>();
        file->insert(u"path"_qs, entry.path);
        file->insert(u"sha256"_qs, entry.sha256);
        file->insert(u"size"_qs, Value(entry.size));
        declared.push_back(Value(file));
    }
    auto body = std::make_shared<ValueMap>();
    body->insert(u"files"_qs, Value::list(std::move(declared)));
    const QString base = u"/api/v1/projects/"_qs + encodedSegment(projectId);
    auto negotiating = postJson(base + u"/snapshots:negotiate"_qs, Value(body));
    const Result<Value> negotiateAnswer = co_await std::move(negotiating);
    if (!negotiateAnswer)
        co_return tl::unexpected<Error>(negotiateAnswer.error());
    const Result<NegotiateResult> negotiated = negotiateResultFrom(*negotiateAnswer);
    if (!negotiated)
        co_return tl::unexpected<Error>(negotiated.error());

    QThreadPool& pool = m_options.fileWorkers ? *m_options.fileWorkers : *QThreadPool::globalInstance();
    // One upload after the other, each body read when it goes.
    for (const UploadTarget& target : negotiated->uploads) {
        // A digest that was not declared has no reader, so there is nothing to send for it.
        const auto reader = readers.constFind(target.sha256);
        if (reader == readers.constEnd())
            continue;
        // The reader is copied into the task, so the worker does not touch the hash table.
        auto reading = runOnWorker(pool, [read = *reader] { return read(); });
        Result<QByteArray> bytes = co_await std::move(reading);
        if (!bytes)
            co_return tl::unexpected<Error>(bytes.error());
        // The storage's own address: no token, no platform headers.
        PlatformHttpCall put{.method = u"PUT"_qs,
                             .url = QUrl(target.uploadUrl, QUrl::StrictMode),
                             .headers = {{u"Content-Type"_qs, u"application/octet-stream"_qs}},
                             .body = std::move(*bytes),
                             .maxBodyBytes = m_options.maxJsonBytes};
        // Query and user info are left out because upload addresses commonly carry their
        // credentials there. The line must be built before put is moved into the send.
        const QString line = u"PUT "_qs +
                             put.url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo) + u" ("_qs +
                             QString::number(put.body.size()) + u" bytes → storage)"_qs;
        logEvent(LogLevel::Info, u"PlatformHttpApis", line);
        auto sending = m_options.send(std::move(put));
        const Result<PlatformHttpAnswer> stored = co_await std::move(sending);
        if (!stored)
            co_return tl::unexpected<Error>(stored.error());
        // The first failed upload ends the attempt before the commit.
        if (stored->status < 200 || stored->status > 299)
            co_return tl::unexpected<Error>(
                PlatformApiException::fromResponse(stored->status, stored->body).toError());
    }
    // Committing comes after every upload has been answered with a 2xx status; the request's body
    // is an empty JSON object.
    auto committing = postJson(base + u"/snapshots/"_qs + encodedSegment(negotiated->revisionId) +
                                   u":commit"_qs,
                               Value::map());
    const Result<Value> committed = co_await std::move(committing);
    if (!committed)
        co_return tl::unexpected<Error>(committed.error());
    co_return RevisionSummary::fromJson(*committed);
}

} // namespace quorl
