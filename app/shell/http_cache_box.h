#pragma once

// The renderer's HTTP response cache: texts by key in the SQLite box "quorl_http_cache" of a
// folder (the HttpData element keeps its answers there for a day). Storage failures are
// swallowed: a read gives nothing, a write or a clear is lost. A text larger than
// kMaxEntryBytes is not kept.
//
// Used on one engine's thread.

#include "shell/sqlite_box.h"

#include "render/host_interfaces.h"

namespace quorl {

class HttpCacheBox final : public QuorlCacheInterface {
public:
    static constexpr qint64 kMaxEntryBytes = qint64(16) << 20;

    explicit HttpCacheBox(SqliteBox::DirectoryProvider directoryProvider);

    [[nodiscard]] Task<std::optional<QString>> get(QString key) override;
    [[nodiscard]] Task<> set(QString key, QString text) override;
    [[nodiscard]] Task<> clear() override;

private:
    SqliteBox m_box;
};

} // namespace quorl
