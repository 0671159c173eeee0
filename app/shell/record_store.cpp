/*
 * Maps collections of JSON records onto one key-value table, where a record's key carries its
 * collection's name and length. Each operation first waits for the box to open and does nothing,
 * or returns its empty value, when there is none. Reading and clearing a collection both work on
 * the key range from recordRange, while single records use recordKey, which builds on the same
 * prefix. Schema versions share the table under keys that no record range covers.
 */
#include "shell/record_store.h"

#include "base/json.h"
#include "base/value_fields.h"

#include <sqlite3.h>

namespace quorl {

namespace {

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The keys of one collection's records: from P to the first key after every key that begins
// with P (P ends with "/", and "0" follows "/").
std::pair<QString, QString> recordRange(const QString& collection)
{
    // The length keeps names with slashes apart: id "b/x" in "a" gives "1:a/b/x", id "x" in "a/b"
    // gives "3:a/b/x". The range of "a/b" runs from "3:a/b/" up to, but without, "3:a/b0".
    const QString prefix = QString::number(collection.size()) + u':' + collection + u'/';
    return {prefix, prefix.chopped(1) + u'0'};
}

QString versionKey(const QString& collection)
{
    // Record keys begin with a digit, so a version key can't fall into a record range, whatever
    // the collection is called.
    return QStringLiteral("#v/") + collection;
}

// The collection a record key belongs to, or nothing for other keys.
std::optional<QString> collectionOfKey(const QString& key)
{
    const qsizetype colon = key.indexOf(u':');
    // Drops keys with no colon and keys that begin with one. A version key such as "#v/a:b" gets
    // past this, but "#v/a" is no number, so it is dropped below.
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const qlonglong length = key.left(colon).toLongLong(&ok);
    // The 2 stands for the colon and the slash. For "3:a/b/x" the colon is at 1 and the length is
    // 3, so at least 6 characters are needed and the slash is expected at index 5.
    if (!ok || length < 0 || key.size() < colon + length + 2)
        return std::nullopt;
    if (key[colon + 1 + length] != u'/')
        return std::nullopt;
    return key.mid(colon + 1, length);
}

using Box = SqliteBox::Connection;

} // namespace

RecordStore::RecordStore(DirectoryProvider directoryProvider, QString boxName,
                         SqliteBox::WithoutFolder withoutFolder)
    : m_box(std::move(directoryProvider), std::move(boxName), withoutFolder)
{}

RecordStore::~RecordStore() = default;

QString RecordStore::recordKey(const QString& collection, const QString& id)
{
    return recordRange(collection).first + id;
}

Result<QString> RecordStore::recordId(const ValueMap& record)
{
    const Value id = value_fields::field(record, u"id");
    if (!id.isString() || id.toString().isEmpty())
        return fail(QStringLiteral("argument"),
                    QStringLiteral("A record needs a non-empty string id"),
                    Value(QStringLiteral("record[\"id\"]")));
    return id.toString();
}

void RecordStore::reset()
{
    m_box.reset();
}

Task<std::vector<MapRef>> RecordStore::list(QString collection)
{
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    std::vector<MapRef> records;
    if (!box)
        co_return records;
    const auto [from, to] = recordRange(collection);
    // Rows come in key order, which within one collection is the order of the ids, not of
    // insertion. A row that does not decode to a JSON object is left out without ending the read.
    box->run("SELECT value FROM box WHERE key >= ?1 AND key < ?2 ORDER BY key",
             {utf8(from), utf8(to)}, [&records](sqlite3_stmt* row) {
                 const auto json = decodeJson(Box::column(row, 0));
                 if (json && json->isMap())
                     records.push_back(json->toMap());
             });
    co_return records;
}

Task<> RecordStore::put(QString collection, MapRef record)
{
    // All checks run before the box is opened, so a refused record does not cause the database to
    // be opened.
    if (!record)
        co_return;
    const Result<QString> id = recordId(*record);
    if (!id)
        co_return;
    const auto text = encodeJsonUtf8(Value(record));
    // The limit counts encoded UTF-8 bytes and is inclusive: 4194304 bytes are stored, one more is
    // not.
    if (!text || text->size() > kMaxRecordBytes)
        co_return;
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    // The whole value is replaced; fields of an earlier record with the same id are not merged in.
    if (box)
        box->run("INSERT OR REPLACE INTO box (key, value) VALUES (?1, ?2)",
                 {utf8(recordKey(collection, *id)), *text});
}

Task<> RecordStore::remove(QString collection, QString id)
{
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    if (box)
        box->run("DELETE FROM box WHERE key = ?1", {utf8(recordKey(collection, id))});
}

Task<> RecordStore::clear(QString collection)
{
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    if (!box)
        co_return;
    // The version key lies outside this range, so a cleared collection keeps its schema version.
    const auto [from, to] = recordRange(collection);
    box->run("DELETE FROM box WHERE key >= ?1 AND key < ?2", {utf8(from), utf8(to)});
}

Task<QStringList> RecordStore::collections()
{
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    QStringList names;
    if (!box)
        co_return names;
    // Names follow the order of the keys, so the length counts first and as text: a name of 10
    // characters comes before one of 2. A collection with a version but no records is not listed.
    box->run("SELECT key FROM box ORDER BY key", {}, [&names](sqlite3_stmt* row) {
        const auto name = collectionOfKey(Box::column(row, 0));
        if (name && !names.contains(*name))
            names << *name;
    });
    co_return names;
}

Task<std::int64_t> RecordStore::schemaVersion(QString collection)
{
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    std::int64_t version = 0;
    if (!box)
        co_return version;
    box->run("SELECT value FROM box WHERE key = ?1", {utf8(versionKey(collection))},
             [&version](sqlite3_stmt* row) {
                 // The version is stored as decimal text. Text that is not a number reads as 0,
                 // the same as no entry.
                 bool ok = false;
                 const qlonglong stored = Box::column(row, 0).toLongLong(&ok);
                 version = ok ? stored : 0;
             });
    co_return version;
}

Task<> RecordStore::setSchemaVersion(QString collection, std::int64_t version)
{
    auto opening = m_box.open();
    const std::shared_ptr<Box> box = co_await std::move(opening);
    if (box)
        box->run("INSERT OR REPLACE INTO box (key, value) VALUES (?1, ?2)",
                 {utf8(versionKey(collection)), QByteArray::number(qlonglong(version))});
}

} // namespace quorl
