/*
 * Turns decoded JSON answers into plain records and records back into JSON. Each fromJson puts a
 * RecordReader over the value, reads the kept keys, checks the kinds of some keys it does not
 * keep, and only then asks the reader for an error. The reader remembers the first problem and
 * gives nothing from then on, so the reads need no check of their own. List and page answers run
 * the same fromJson on each element and fail as a whole at the first bad one.
 */
#include "platform_client/platform_records.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "platform_client/platform_error.h"

#include <cmath>

namespace quorl {

using namespace value_fields;

namespace {

// Reads one record's keys, failing with the first key of a wrong kind.
class RecordReader {
public:
    // The reader keeps a bare pointer into the value, so the value must outlive it. When the value
    // is not an object the error is set here and all later reads give nothing.
    RecordReader(const Value& value, QString record)
        : m_record(std::move(record))
    {
        m_map = mapOf(value);
        if (!m_map)
            m_error = platformFormatError(m_record + QStringLiteral(" must be a JSON object"));
    }

    // Absent, null and wrong kind all come back as an empty text; only error() tells a wrong kind
    // from the others.
    QString text(QStringView key) { return optionalTextOf(key).value_or(QString()); }

    std::optional<QString> optionalTextOf(QStringView key)
    {
        if (!m_map || m_error)
            return std::nullopt;
        const Value value = field(*m_map, key);
        // A JSON null counts as an absent key, not as a wrong kind.
        if (value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            wrongKind(key, u"a text");
            return std::nullopt;
        }
        return value.toString();
    }

    // A number with its fraction cut off.
    std::optional<std::int64_t> integer(QStringView key)
    {
        if (!m_map || m_error)
            return std::nullopt;
        const Value value = field(*m_map, key);
        if (value.isNull())
            return std::nullopt;
        const std::optional<std::int64_t> number = truncatedInteger(value);
        // A value that truncatedInteger cannot turn into an integer is an error, unlike an absent
        // one, which is simply none.
        if (!number)
            wrongKind(key, u"a number");
        return number;
    }

    // Reads the keys only for the error a wrong kind leaves behind; the texts are dropped. An
    // absent key passes.
    void checkText(std::initializer_list<QStringView> keys)
    {
        for (QStringView key : keys)
            (void)optionalTextOf(key);
    }
    void checkNumber(std::initializer_list<QStringView> keys)
    {
        for (QStringView key : keys)
            (void)integer(key);
    }

    // Null means absent, wrong kind or an earlier error, so callers have to consult error() before
    // taking it for an empty list. The pointer owns nothing: it is good only while the value being
    // read keeps the list.
    const ValueList* list(QStringView key)
    {
        if (!m_map || m_error)
            return nullptr;
        const Value value = field(*m_map, key);
        if (value.isNull())
            return nullptr;
        if (!value.isList()) {
            wrongKind(key, u"a list");
            return nullptr;
        }
        return value.toList().get();
    }

    // To be asked after the last read and before the record is used, since fields read after an
    // error are merely empty.
    [[nodiscard]] const std::optional<Error>& error() const { return m_error; }

private:
    // Keeps the first error only. A number under "slug" of a project gives: project: "slug" must
    // be a text.
    void wrongKind(QStringView key, QStringView kind)
    {
        if (!m_error)
            m_error = platformFormatError(m_record + QStringLiteral(": \"") + key +
                                          QStringLiteral("\" must be ") + kind);
    }

    QString m_record;
    const ValueMap* m_map = nullptr;
    std::optional<Error> m_error;
};

// Writes the key even when the text is empty, unlike putOptional, which leaves the key out when
// there is no value. Reading the JSON back therefore gives none again, not an empty text.
void putText(ValueMap& map, const char16_t* key, const QString& text)
{
    map.insert(QString::fromUtf16(key), text);
}
void putOptional(ValueMap& map, const char16_t* key, const std::optional<QString>& text)
{
    if (text)
        map.insert(QString::fromUtf16(key), *text);
}
void putOptional(ValueMap& map, const char16_t* key, const std::optional<std::int64_t>& number)
{
    if (number)
        map.insert(QString::fromUtf16(key), Value(*number));
}

} // namespace

// The initialisers run in the order written, so with several wrong keys the one read first is
// reported, and the kept keys come before the checked ones.
Result<OrganizationView> OrganizationView::fromJson(const Value& value)
{
    RecordReader read(value, QStringLiteral("organisation"));
    OrganizationView view{.orgId = read.text(u"orgId"),
                          .slug = read.text(u"slug"),
                          .name = read.text(u"name"),
                          .ownerUserId = read.optionalTextOf(u"ownerUserId")};
    read.checkText({u"description", u"status", u"createdAt", u"updatedAt"});
    if (read.error())
        return tl::unexpected<Error>(*read.error());
    return view;
}

// Writes the kept keys only; those that fromJson merely checks, such as "status", are gone after a
// round trip.
Value OrganizationView::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    putText(*map, u"orgId", orgId);
    putText(*map, u"slug", slug);
    putText(*map, u"name", name);
    putOptional(*map, u"ownerUserId", ownerUserId);
    return Value(map);
}

Result<ProjectView> ProjectView::fromJson(const Value& value)
{
    RecordReader read(value, QStringLiteral("project"));
    ProjectView view{.projectId = read.text(u"projectId"),
                     .orgId = read.text(u"orgId"),
                     .slug = read.text(u"slug"),
                     .name = read.text(u"name"),
                     .defaultDomain = read.optionalTextOf(u"defaultDomain"),
                     .updatedAt = read.optionalTextOf(u"updatedAt")};
    read.checkText(
        {u"description", u"region", u"tier", u"status", u"publicApiKey", u"createdAt"});
    // The view may be half filled at this point; on an error it is dropped, so no partial record
    // gets out.
    if (read.error())
        return tl::unexpected<Error>(*read.error());
    return view;
}

Value ProjectView::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    putText(*map, u"projectId", projectId);
    putText(*map, u"orgId", orgId);
    putText(*map, u"slug", slug);
    putText(*map, u"name", name);
    putOptional(*map, u"defaultDomain", defaultDomain);
    putOptional(*map, u"updatedAt", updatedAt);
    return Value(map);
}

// Fails as a whole when one file entry is bad, so a manifest never comes back with files left out.
Result<RevisionManifest> RevisionManifest::fromJson(const Value& value)
{
    RecordReader read(value, QStringLiteral("revision manifest"));
    RevisionManifest manifest{.revisionId = read.text(u"revisionId"),
                              .files = {},
                              .revision = read.integer(u"revision")};
    read.checkText({u"status", u"manifestUrl"});
    // After an earlier error list() gives null, so the loop is skipped and that error is returned
    // below. An absent "files" leaves the manifest with no files.
    if (const ValueList* files = read.list(u"files")) {
        manifest.files.reserve(files->size());
        for (const Value& element : *files) {
            // Each entry has its own reader, so its error names "revision file" and not the
            // manifest.
            RecordReader file(element, QStringLiteral("revision file"));
            SnapshotFileRef ref{.path = file.text(u"path"),
                                .sha256 = file.text(u"sha256"),
                                .size = file.integer(u"size")};
            if (file.error())
                return tl::unexpected<Error>(*file.error());
            manifest.files.push_back(std::move(ref));
        }
    }
    if (read.error())
        return tl::unexpected<Error>(*read.error());
    return manifest;
}

// "files" is written even when empty, while a file's "size" is left out when none was declared.
Value RevisionManifest::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    putText(*map, u"revisionId", revisionId);
    putOptional(*map, u"revision", revision);
    ValueList list;
    list.reserve(files.size());
    for (const SnapshotFileRef& file : files) {
        auto entry = std::make_shared<ValueMap>();
        putText(*entry, u"path", file.path);
        putText(*entry, u"sha256", file.sha256);
        putOptional(*entry, u"size", file.size);
        list.push_back(Value(entry));
    }
    map->insert(QStringLiteral("files"), Value::list(std::move(list)));
    return Value(map);
}

// A negative size counts as undeclared. Sizes 10 and 20 give 30, 10 and none give none, and a
// manifest without files gives 0, not none.
std::optional<std::int64_t> RevisionManifest::totalSize() const
{
    std::int64_t total = 0;
    for (const SnapshotFileRef& file : files) {
        if (!file.size || *file.size < 0)
            return std::nullopt;
        total += *file.size;
    }
    return total;
}

// Reads both an entry of the revision history and the answer to a push's commit. Every key may be
// absent, so an empty object gives a summary with an empty revisionId and no numbers.
Result<RevisionSummary> RevisionSummary::fromJson(const Value& value)
{
    RecordReader read(value, QStringLiteral("revision"));
    RevisionSummary summary{.revisionId = read.text(u"revisionId"),
                            .revision = read.integer(u"revision"),
                            .fileCount = read.integer(u"fileCount"),
                            .committedAt = read.optionalTextOf(u"committedAt")};
    read.checkText({u"status", u"contentHash"});
    // The size is not kept, but a value of another kind still fails the record.
    read.checkNumber({u"sizeBytes"});
    if (read.error())
        return tl::unexpected<Error>(*read.error());
    return summary;
}

Value RevisionSummary::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    putText(*map, u"revisionId", revisionId);
    putOptional(*map, u"revision", revision);
    putOptional(*map, u"fileCount", fileCount);
    putOptional(*map, u"committedAt", committedAt);
    return Value(map);
}

// A null value is the empty list, while another value that is not an array is an error. The
// elements keep their order.
template <class Record> Result<std::vector<Record>> recordsFromJson(const Value& value)
{
    std::vector<Record> records;
    if (value.isNull())
        return records;
    const ValueList* list = listOf(value);
    if (!list)
        return tl::unexpected<Error>(platformFormatError(QStringLiteral("a list answer must be a JSON array")));
    records.reserve(list->size());
    for (const Value& element : *list) {
        Result<Record> record = Record::fromJson(element);
        if (!record)
            return tl::unexpected<Error>(record.error());
        records.push_back(std::move(*record));
    }
    return records;
}

// The template's body is only in this file, so a list of another record type needs its own
// instantiation here and an extern declaration in the header, or it will not link.
template Result<std::vector<OrganizationView>> recordsFromJson(const Value&);
template Result<std::vector<ProjectView>> recordsFromJson(const Value&);

// The status is kept as it comes, without a check against known words. An unknown or absent one
// makes finished() false, so such a task counts as still going.
Result<BuildTask> BuildTask::fromJson(const Value& value)
{
    RecordReader read(value, QStringLiteral("build task"));
    BuildTask task{.taskId = read.text(u"taskId"),
                   .status = read.text(u"status"),
                   .revisionId = read.optionalTextOf(u"revisionId"),
                   .revision = read.integer(u"revision"),
                   .configurationName = read.optionalTextOf(u"configurationName"),
                   .target = read.optionalTextOf(u"target"),
                   .artifactRef = read.optionalTextOf(u"artifactRef"),
                   .errorCode = read.optionalTextOf(u"errorCode"),
                   .errorMessage = read.optionalTextOf(u"errorMessage"),
                   .createdAt = read.optionalTextOf(u"createdAt"),
                   .startedAt = read.optionalTextOf(u"startedAt"),
                   .finishedAt = read.optionalTextOf(u"finishedAt")};
    read.checkText({u"action", u"projectId", u"logsRef", u"updatedAt"});
    if (read.error())
        return tl::unexpected<Error>(*read.error());
    return task;
}

// Times and the artifact address are written back unchanged as texts; values that are none leave
// no key.
Value BuildTask::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    putText(*map, u"taskId", taskId);
    putText(*map, u"status", status);
    putOptional(*map, u"revisionId", revisionId);
    putOptional(*map, u"revision", revision);
    putOptional(*map, u"configurationName", configurationName);
    putOptional(*map, u"target", target);
    putOptional(*map, u"artifactRef", artifactRef);
    putOptional(*map, u"errorCode", errorCode);
    putOptional(*map, u"errorMessage", errorMessage);
    putOptional(*map, u"createdAt", createdAt);
    putOptional(*map, u"startedAt", startedAt);
    putOptional(*map, u"finishedAt", finishedAt);
    return Value(map);
}

namespace {

// The "items" of a one-page answer, each read as a Record.
template <class Record>
Result<std::vector<Record>> pageItemsFromJson(const Value& value, const QString& what)
{
    // what names the answer in error messages, for example: build history: "items" must be a list.
    RecordReader read(value, what);
    read.checkText({u"nextCursor"});
    const ValueList* items = read.list(u"items");
    // This has to come before the test of items, because a null there can also mean a wrong kind,
    // which would otherwise pass for an empty page.
    if (read.error())
        return tl::unexpected<Error>(*read.error());
    std::vector<Record> records;
    if (!items)
        return records;
    records.reserve(items->size());
    for (const Value& item : *items) {
        // A bad item's error comes from its own record reader, so it names the record, such as
        // "build task", and not the page.
        Result<Record> record = Record::fromJson(item);
        if (!record)
            return tl::unexpected<Error>(record.error());
        records.push_back(std::move(*record));
    }
    return records;
}

} // namespace

// Returns this page only; a caller gets no sign that a "nextCursor" was present.
Result<std::vector<BuildTask>> buildsPageFromJson(const Value& value)
{
    return pageItemsFromJson<BuildTask>(value, QStringLiteral("build history"));
}

Result<std::vector<RevisionSummary>> revisionHistoryFromJson(const Value& value)
{
    return pageItemsFromJson<RevisionSummary>(value, QStringLiteral("revision history"));
}

} // namespace quorl
