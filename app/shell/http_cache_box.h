#pragma once

// The renderer's HTTP response cache: texts by key in the SQLite box "quorl_http_cache" of a
// folder (the HttpData element keeps its answers there for a day). The cache stays small: an
// entry is kept at most Options::maxAgeMillis (older ones are removed, and never read), a text
// larger than Options::maxEntryBytes is not kept (and the older text of its key goes), and the
// entries together hold at most Options::maxTotalBytes, the oldest going first. The space they
// leave goes back to the system. A cache file that is not a database is made anew; one that is
// a symbolic link is not used at all.
//
// Storage failures are swallowed: a read gives nothing, a write or a clear is lost. Ages are
// taken on the engine's wall clock.
//
// Used on one engine's thread.

#include "shell/sqlite_box.h"

#include "render/host_interfaces.h"

namespace quorl {

class HttpCacheBox final : public QuorlCacheInterface {
public:
    static constexpr qint64 kMaxEntryBytes = qint64(16) << 20;

    struct Options {
        qint64 maxEntryBytes = kMaxEntryBytes;
        qint64 maxTotalBytes = qint64(64) << 20;
        std::int64_t maxAgeMillis = 24LL * 60 * 60 * 1000;
    };

    explicit HttpCacheBox(SqliteBox::DirectoryProvider directoryProvider);
    HttpCacheBox(SqliteBox::DirectoryProvider directoryProvider, Options options);

    [[nodiscard]] Task<std::optional<QString>> get(QString key) override;
    [[nodiscard]] Task<> set(QString key, QString text) override;
    [[nodiscard]] Task<> clear() override;

private:
    // The open box, its table brought to the current form and trimmed once per opening.
    [[nodiscard]] Task<std::shared_ptr<SqliteBox::Connection>> open();
    // Removes the expired entries, then the oldest until the rest fit, and frees their space.
    void trim(SqliteBox::Connection& box) const;
    [[nodiscard]] std::int64_t now() const;

    SqliteBox m_box;
    Options m_options;
    std::weak_ptr<SqliteBox::Connection> m_prepared;
};

} // namespace quorl
