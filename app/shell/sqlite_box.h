#pragma once

// A box of texts by key in one SQLite database file ("<folder>/<name>.sqlite", a table "box" of
// key and value), opened on first use: the folder provider is asked then, and an opening that
// failed stays failed until reset(). Keys and values only ever travel as bound parameters. The
// file is never opened through a symbolic link. A box whose texts can be made again (a cache)
// may start over: a file that is not a database is then removed and made anew.
//
// Used on one engine's thread; the database work is small and synchronous.

#include "async/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace quorl {

class SqliteBox {
public:
    using DirectoryProvider = std::function<Task<std::optional<QString>>()>;
    // What a box without a folder does: fail (reads empty, writes lost), or keep its texts in
    // memory until it closes.
    enum class WithoutFolder { fail, inMemory };
    // What a box does with a file that is not a database: fail, or remove it and start over.
    enum class WhenDamaged { fail, startOver };

    // One open database.
    class Connection {
    public:
        explicit Connection(sqlite3* db)
            : m_db(db)
        {}
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        // Runs a statement with text parameters; calls `row` for each result row. False when it
        // failed.
        bool run(const char* sql, std::initializer_list<QByteArray> parameters,
                 const std::function<void(sqlite3_stmt*)>& row = {});
        [[nodiscard]] static QString column(sqlite3_stmt* statement, int index);

    private:
        sqlite3* m_db;
    };

    SqliteBox(DirectoryProvider directoryProvider, QString name,
              WithoutFolder withoutFolder = WithoutFolder::fail,
              WhenDamaged whenDamaged = WhenDamaged::fail);
    ~SqliteBox();

    // The open database, or null when it cannot be opened.
    [[nodiscard]] Task<std::shared_ptr<Connection>> open();
    // Closes the database; the next open() opens it again.
    void reset();

private:
    // The open database of the file (or ":memory:") with its table; null when it is not one.
    [[nodiscard]] static std::shared_ptr<Connection> openDatabase(const QByteArray& path);

    DirectoryProvider m_directoryProvider;
    QString m_name;
    WithoutFolder m_withoutFolder;
    WhenDamaged m_whenDamaged;
    std::shared_ptr<Connection> m_connection;
    bool m_openingFailed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
