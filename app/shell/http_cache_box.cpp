#include "shell/http_cache_box.h"

#include "engine/engine_context.h"

#include <sqlite3.h>

namespace quorl {

namespace {

// Parameters travel as text; the statements cast them back.
QByteArray number(std::int64_t value)
{
    return QByteArray::number(qlonglong(value));
}

std::int64_t integerOf(SqliteBox::Connection& box, const char* sql)
{
    std::int64_t value = 0;
    (void)box.run(sql, {}, [&value](sqlite3_stmt* row) { value = sqlite3_column_int64(row, 0); });
    return value;
}

bool hasColumn(SqliteBox::Connection& box, const QString& name)
{
    bool found = false;
    (void)box.run("PRAGMA table_info(box)", {}, [&](sqlite3_stmt* row) {
        found = found || SqliteBox::Connection::column(row, 1) == name;
    });
    return found;
}

// When each entry was stored and how many bytes it holds. Entries of a file from before have
// neither and count as stored at the epoch: expired, they go at the first trim.
bool bringUpToDate(SqliteBox::Connection& box)
{
    if (!hasColumn(box, QStringLiteral("stored_at")) &&
        !box.run("ALTER TABLE box ADD COLUMN stored_at INTEGER NOT NULL DEFAULT 0", {}))
        return false;
    if (!hasColumn(box, QStringLiteral("bytes")) &&
        !box.run("ALTER TABLE box ADD COLUMN bytes INTEGER NOT NULL DEFAULT 0", {}))
        return false;
    return box.run("CREATE INDEX IF NOT EXISTS box_stored_at ON box (stored_at)", {});
}

} // namespace

HttpCacheBox::HttpCacheBox(SqliteBox::DirectoryProvider directoryProvider)
    : HttpCacheBox(std::move(directoryProvider), Options{})
{}

HttpCacheBox::HttpCacheBox(SqliteBox::DirectoryProvider directoryProvider, Options options)
    : m_box(std::move(directoryProvider), QStringLiteral("quorl_http_cache"),
            SqliteBox::WithoutFolder::fail, SqliteBox::WhenDamaged::startOver)
    , m_options(options)
{}

std::int64_t HttpCacheBox::now() const
{
    return EngineContext::require().clock().wallClockMillis();
}

Task<std::shared_ptr<SqliteBox::Connection>> HttpCacheBox::open()
{
    auto opening = m_box.open();
    std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    if (!box || m_prepared.lock() == box)
        co_return box;
    if (!bringUpToDate(*box))
        co_return std::shared_ptr<SqliteBox::Connection>();
    // Space is given back to the system as entries go; a file from before learns it once.
    if (integerOf(*box, "PRAGMA auto_vacuum") != 2) {
        trim(*box);
        (void)box->run("PRAGMA auto_vacuum = INCREMENTAL", {});
        (void)box->run("VACUUM", {});
    }
    trim(*box);
    m_prepared = box;
    co_return box;
}

void HttpCacheBox::trim(SqliteBox::Connection& box) const
{
    (void)box.run("DELETE FROM box WHERE stored_at < CAST(?1 AS INTEGER)",
                  {number(now() - m_options.maxAgeMillis)});
    // The newest entries that fit together stay.
    (void)box.run("DELETE FROM box WHERE rowid IN (SELECT rowid FROM (SELECT rowid, SUM(bytes) "
                  "OVER (ORDER BY stored_at DESC, rowid DESC) AS kept FROM box) WHERE kept > "
                  "CAST(?1 AS INTEGER))",
                  {number(m_options.maxTotalBytes)});
    (void)box.run("PRAGMA incremental_vacuum", {});
}

Task<std::optional<QString>> HttpCacheBox::get(QString key)
{
    auto opening = open();
    const std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    std::optional<QString> text;
    if (box) {
        box->run("SELECT value FROM box WHERE key = ?1 AND stored_at >= CAST(?2 AS INTEGER)",
                 {key.toUtf8(), number(now() - m_options.maxAgeMillis)},
                 [&text](sqlite3_stmt* row) { text = SqliteBox::Connection::column(row, 0); });
    }
    co_return text;
}

Task<> HttpCacheBox::set(QString key, QString text)
{
    const QByteArray value = text.toUtf8();
    auto opening = open();
    const std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    if (!box)
        co_return;
    if (value.size() > m_options.maxEntryBytes || value.size() > m_options.maxTotalBytes) {
        // Too large to keep; what was kept for the key is older than this answer.
        (void)box->run("DELETE FROM box WHERE key = ?1", {key.toUtf8()});
        co_return;
    }
    (void)box->run("INSERT OR REPLACE INTO box (key, value, stored_at, bytes) VALUES (?1, ?2, "
                   "CAST(?3 AS INTEGER), CAST(?4 AS INTEGER))",
                   {key.toUtf8(), value, number(now()), number(value.size())});
    trim(*box);
}

Task<> HttpCacheBox::clear()
{
    auto opening = open();
    const std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    if (box) {
        (void)box->run("DELETE FROM box", {});
        (void)box->run("PRAGMA incremental_vacuum", {});
    }
}

} // namespace quorl
