/*
 * Opens an SQLite file lazily and lends it out as a shared Connection. open() asks for the folder,
 * picks a file or memory, lets openDatabase() prove the database usable, and remembers either the
 * connection or the failure. Because it suspends while asking, it checks afterwards whether the
 * box still exists and whether another call finished first.
 */
#include "shell/sqlite_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace quorl {

SqliteBox::Connection::~Connection()
{
    sqlite3_close_v2(m_db);
}

bool SqliteBox::Connection::run(const char* sql, std::initializer_list<QByteArray> parameters,
                                const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy each text at once.
    int index = 1;
    for (const QByteArray& parameter : parameters)
        sqlite3_bind_text(statement, index++, parameter.constData(), int(parameter.size()),
                          SQLITE_TRANSIENT);
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        if (row)
            row(statement);
    }
    sqlite3_finalize(statement);
    // Rows may already have reached the callback when a later step fails and this returns false.
    return status == SQLITE_DONE;
}

QString SqliteBox::Connection::column(sqlite3_stmt* statement, int index)
{
    // The text is fetched before its length: this call may convert the value to UTF-8, and the
    // byte count must be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
}

SqliteBox::SqliteBox(DirectoryProvider directoryProvider, QString name, WithoutFolder withoutFolder,
                     WhenDamaged whenDamaged)
    : m_directoryProvider(std::move(directoryProvider))
    , m_name(std::move(name))
    , m_withoutFolder(withoutFolder)
    , m_whenDamaged(whenDamaged)
{}

std::shared_ptr<SqliteBox::Connection> SqliteBox::openDatabase(const QByteArray& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle to release; closing null does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>(db);
    // Set before the first statement, so creating the table also waits up to 2 seconds for a lock.
    sqlite3_busy_timeout(db, 2000);
    // SQLite reads the file lazily, so a file that is no database is noticed here rather than on
    // opening.
    if (!connection->run(
            "CREATE TABLE IF NOT EXISTS box (key TEXT PRIMARY KEY, value TEXT NOT NULL)", {}))
        return nullptr;
    return connection;
}

SqliteBox::~SqliteBox()
{
    *m_alive = false;
}

void SqliteBox::reset()
{
    // Drops only the box's share; the handle closes once no caller holds the connection.
    m_connection.reset();
    m_openingFailed = false;
}

Task<std::shared_ptr<SqliteBox::Connection>> SqliteBox::open()
{
    // Each return copies the member: QCoro's task moves from an lvalue given to co_return, which
    // would empty m_connection and open the database again for the next operation.
    if (m_connection || m_openingFailed)
        co_return std::shared_ptr<Connection>(m_connection);
    // A copy of the pointer outlives the box, so the flag can be read after the wait even if the
    // box is gone.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QString> folder;
    if (m_directoryProvider) {
        auto asking = m_directoryProvider();
        folder = co_await std::move(asking);
    }
    if (!*alive)
        co_return std::shared_ptr<Connection>();
    if (m_connection || m_openingFailed) // another operation opened it meanwhile
        co_return std::shared_ptr<Connection>(m_connection);
    const bool inMemory = !folder && m_withoutFolder == WithoutFolder::inMemory;
    // Folder "/data" and name "cache" give "/data/cache.sqlite".
    const QString file = folder ? *folder + u'/' + m_name + u".sqlite"_qs : QString();
    const QByteArray path = inMemory ? QByteArrayLiteral(":memory:") : QFile::encodeName(file);
    const bool folderReady = inMemory || (folder && QDir().mkpath(*folder));
    std::shared_ptr<Connection> connection = folderReady ? openDatabase(path) : nullptr;
    // A damaged file of a box that can start over; never a link, which is not opened at all.
    const QFileInfo found(file);
    if (!connection && folderReady && !inMemory && m_whenDamaged == WhenDamaged::startOver &&
        found.isFile() && !found.isSymLink()) {
        // The side files go too, or SQLite could replay an old journal into the new database.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        connection = openDatabase(path);
    }
    if (!connection) {
        // Later calls return null without asking for the folder again.
        m_openingFailed = true;
        co_return std::shared_ptr<Connection>();
    }
    m_connection = connection;
    co_return std::shared_ptr<Connection>(m_connection);
}

} // namespace quorl
