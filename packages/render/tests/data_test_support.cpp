/*
 * Answers store, file, key-value, HTTP and cache calls from plain containers that a test fills and
 * inspects directly. Records are held as JSON text, encoded when stored and decoded afresh by each
 * list, so a caller never shares a live map with the store. Delays wait on the engine's clock, so
 * a delayed task ends only when the test moves that clock on. Failures set up by a test leave the
 * task as exceptions, after the call has been recorded.
 */
#include "data_test_support.h"

#include "base/json.h"

namespace quorl::testing {

Task<std::vector<MapRef>> InMemoryRecordStore::list(QString collection)
{
    log << QStringLiteral("list ") + collection;
    if (const int wait = listDelayMs.value(collection); wait > 0) {
        auto waiting = delay(Duration::fromMilliseconds(wait));
        co_await std::move(waiting);
    }
    if (failLists)
        throw std::runtime_error("the store cannot be read");
    std::vector<MapRef> out;
    // Read after the wait, so a record put meanwhile is included. The map is ordered by id, and so
    // is the result.
    for (const auto& [id, json] : records[collection]) {
        const Result<Value> decoded = decodeJson(json);
        if (decoded && decoded->isMap())
            out.push_back(decoded->toMap());
    }
    co_return out;
}

Task<> InMemoryRecordStore::put(QString collection, MapRef record)
{
    const Value id = record->value(Value(QStringLiteral("id")));
    log << QStringLiteral("put %1/%2").arg(collection, id.isString() ? id.toString() : u"?"_qs);
    // With failPutsAfter at 2, two puts pass and the third throws. The count rises before the id
    // is checked, so a record refused for its id counts too.
    if (failPutsAfter >= 0 && puts >= failPutsAfter)
        throw std::runtime_error("the disk is full");
    ++puts;
    if (!id.isString() || id.toString().isEmpty())
        throw std::invalid_argument("A record needs a non-empty string id");
    const Result<QString> json = encodeJson(Value(record));
    if (json)
        records[collection][id.toString()] = *json;
    co_return;
}

Task<> InMemoryRecordStore::remove(QString collection, QString id)
{
    log << QStringLiteral("delete %1/%2").arg(collection, id);
    records[collection].erase(id);
    co_return;
}

Task<> InMemoryRecordStore::clear(QString collection)
{
    log << QStringLiteral("clear ") + collection;
    // The schema version is kept separately and survives.
    records.erase(collection);
    co_return;
}

Task<QStringList> InMemoryRecordStore::collections()
{
    QStringList names;
    for (const auto& [name, stored] : records) {
        // Removing the last record, or listing an unknown name, leaves an empty collection behind;
        // those are not reported.
        if (!stored.empty())
            names << name;
    }
    co_return names;
}

Task<std::int64_t> InMemoryRecordStore::schemaVersion(QString collection)
{
    const auto found = versions.find(collection);
    co_return found == versions.end() ? 0 : found->second;
}

Task<> InMemoryRecordStore::setSchemaVersion(QString collection, std::int64_t version)
{
    log << QStringLiteral("version %1 %2").arg(collection).arg(version);
    versions[collection] = version;
    co_return;
}

void InMemoryRecordStore::seed(const QString& collection, const QString& json)
{
    const Result<Value> decoded = decodeJson(json);
    // A failed assertion leaves only this function; the test itself runs on.
    ASSERT_TRUE(decoded && decoded->isMap());
    records[collection][decoded->toMap()->value(Value(u"id"_qs)).toString()] =
        *encodeJson(*decoded);
}

std::optional<QString> InMemoryRecordStore::storedJson(const QString& collection,
                                                       const QString& id) const
{
    // Uses find, since indexing would create the collection and is not possible in a const method.
    const auto found = records.find(collection);
    if (found == records.end())
        return std::nullopt;
    const auto record = found->second.find(id);
    if (record == found->second.end())
        return std::nullopt;
    return record->second;
}

std::size_t InMemoryRecordStore::storedCount(const QString& collection) const
{
    const auto found = records.find(collection);
    return found == records.end() ? 0 : found->second.size();
}

Task<std::optional<QString>> InMemoryProjectFiles::loadString(QString path)
{
    reads << path;
    // The text as it is when the read starts.
    const std::optional<QString> text =
        files.contains(path) ? std::optional<QString>(files.value(path)) : std::nullopt;
    if (delayMs > 0) {
        auto waiting = delay(Duration::fromMilliseconds(delayMs));
        co_await std::move(waiting);
    }
    co_return text;
}

void InMemoryKeyValues::setValue(const QString& key, const Value& value)
{
    // Counts every call, also removals and values that are not kept.
    ++writes;
    if (value.isNull()) {
        values.remove(key);
        return;
    }
    // A list or map is ignored, and the key keeps its earlier value.
    if (value.isString() || value.isBool() || value.isNumber())
        values.insert(key, value);
}

Task<QuorlHttpResponse> FakeHttpClient::send(QString method, QString url,
                                             QuorlHttpRequestOptions options)
{
    requests.push_back(Request{method, url, options.body, options.headers});
    Answer answer;
    // Answers 500 then 200 give 500 once and 200 from then on, because the last one is not taken
    // out.
    if (auto found = answers.find(url); found != answers.end() && !found->isEmpty())
        answer = found->size() > 1 ? found->takeFirst() : found->first();
    if (answer.delayMs > 0) {
        auto waiting = delay(Duration::fromMilliseconds(answer.delayMs));
        co_await std::move(waiting);
    }
    if (answer.throws)
        throw std::runtime_error("connection refused");
    co_return QuorlHttpResponse{.statusCode = answer.status, .body = answer.body, .headers = {}};
}

Task<std::optional<QString>> InMemoryCache::get(QString key)
{
    // Counts misses as well as hits.
    ++gets;
    if (auto found = entries.constFind(key); found != entries.constEnd())
        co_return std::optional<QString>(*found);
    co_return std::nullopt;
}

Task<> InMemoryCache::set(QString key, QString text)
{
    entries.insert(key, text);
    co_return;
}

Task<> InMemoryCache::clear()
{
    entries.clear();
    co_return;
}

} // namespace quorl::testing
