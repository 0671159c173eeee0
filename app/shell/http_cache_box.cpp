#include "shell/http_cache_box.h"

namespace quorl {

HttpCacheBox::HttpCacheBox(SqliteBox::DirectoryProvider directoryProvider)
    : m_box(std::move(directoryProvider), QStringLiteral("quorl_http_cache"))
{}

Task<std::optional<QString>> HttpCacheBox::get(QString key)
{
    auto opening = m_box.open();
    const std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    std::optional<QString> text;
    if (box) {
        box->run("SELECT value FROM box WHERE key = ?1", {key.toUtf8()},
                 [&text](sqlite3_stmt* row) { text = SqliteBox::Connection::column(row, 0); });
    }
    co_return text;
}

Task<> HttpCacheBox::set(QString key, QString text)
{
    const QByteArray value = text.toUtf8();
    if (value.size() > kMaxEntryBytes)
        co_return;
    auto opening = m_box.open();
    const std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    if (box)
        (void)box->run("INSERT OR REPLACE INTO box (key, value) VALUES (?1, ?2)",
                       {key.toUtf8(), value});
}

Task<> HttpCacheBox::clear()
{
    auto opening = m_box.open();
    const std::shared_ptr<SqliteBox::Connection> box = co_await std::move(opening);
    if (box)
        (void)box->run("DELETE FROM box", {});
}

} // namespace quorl
