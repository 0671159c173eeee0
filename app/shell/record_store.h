#pragma once

// The renderer's record store: collections of JSON records (objects whose "id" is a non-empty
// text) in one SQLite database file per box ("<folder>/<boxName>.sqlite"). Keys follow the box
// layout L ":" C "/" I for a record of collection C (L: C's length in UTF-16 code units) and
// "#v/" C for a collection's schema version, so names and ids may hold "/" without two
// collections meeting. Collection names, ids and records come from markup: they only ever travel
// as bound parameters, and a collection is read as a key range, never as SQL text.
//
// Storage failures are not reported: writes are lost and reads come back empty (an empty list,
// version 0). A store made to keep its box in memory without a folder keeps everything for as
// long as it lives (a page rendered once sees its own writes, as a first run would). The only error
// is put()'s for a record without a usable id. The box opens on first use (the directory provider
// is asked then); an opening that failed stays failed until reset().
//
// Used on one engine's thread; the database work is small and synchronous.

#include "shell/sqlite_box.h"

#include "render/host_interfaces.h"

#include "base/result.h"

#include <functional>
#include <memory>

namespace quorl {

class RecordStore final : public QuorlRecordStoreInterface {
public:
    using DirectoryProvider = SqliteBox::DirectoryProvider;

    // Records larger than this (as compact JSON) are not stored.
    static constexpr qint64 kMaxRecordBytes = qint64(4) << 20;

    RecordStore(DirectoryProvider directoryProvider, QString boxName,
                SqliteBox::WithoutFolder withoutFolder = SqliteBox::WithoutFolder::fail);
    ~RecordStore() override;

    [[nodiscard]] Task<std::vector<MapRef>> list(QString collection) override;
    [[nodiscard]] Task<> put(QString collection, MapRef record) override;
    [[nodiscard]] Task<> remove(QString collection, QString id) override;
    [[nodiscard]] Task<> clear(QString collection) override;
    [[nodiscard]] Task<QStringList> collections() override;
    [[nodiscard]] Task<std::int64_t> schemaVersion(QString collection) override;
    [[nodiscard]] Task<> setSchemaVersion(QString collection, std::int64_t version) override;

    // put's check, for callers that want the error: "record[\"id\"]" must be a non-empty text.
    [[nodiscard]] static Result<QString> recordId(const ValueMap& record);
    // Closes the box; the next operation opens it again.
    void reset();

    [[nodiscard]] static QString recordKey(const QString& collection, const QString& id);

private:
    SqliteBox m_box;
};

} // namespace quorl
