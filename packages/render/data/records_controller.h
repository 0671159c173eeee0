#pragma once

// QuorlRecordsController: the local record collections of a rendered project. A collection is a
// named list of records (maps with text keys) kept by the record-store host; the controller keeps
// one published, read-only list per collection in memory, applies the project's record schema on
// every load and write, seeds an empty collection from its fixture file, migrates stored records
// when the schema's version of a collection rises, and tells listeners (the mounted "Records"
// elements) about every change. Markup reaches it through the ambient "records" API.
//
// Every record the controller writes carries "id" (a non-empty text; minted ones read
// "r_<milliseconds>_<sequence>"), "createdAt" and "updatedAt" (milliseconds since the epoch) and
// "deletedAt" (null, or the time of a soft delete).
//
// Writes to one collection take turns: each waits for the one before it, builds on the list that
// one published, publishes its own list and then writes to the store, so two writes started in
// one handler both stay in the published list. `add` with an id the collection already holds
// replaces that record in place, as the store does.
//
// Ownership: one controller per engine that has a record store, made by create() and kept in the
// engine's context (current()); it lives as long as the engine. Engine thread only; operations
// complete on the engine's loop. Published lists are shared, never changed in place: a write
// publishes a new list that shares the unchanged records.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/listenable.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorl {

class QuorlDataLoaderInterface;
class QuorlRecordSchema;
class QuorlRecordStoreInterface;

class QuorlRecordsController : public std::enable_shared_from_this<QuorlRecordsController> {
public:
    using Predicate = std::function<bool(const MapRef& record)>;
    using Records = std::shared_ptr<const ValueList>;

    // Fixture and schema documents longer than this (UTF-16 code units) are not read.
    static constexpr qsizetype kMaxDocumentChars = qsizetype(32) << 20;

    // A controller over the store, registered under "records" in the engine's default ambient
    // scope and made the engine's current one.
    [[nodiscard]] static std::shared_ptr<QuorlRecordsController>
    create(std::shared_ptr<QuorlRecordStoreInterface> store);
    // The engine's most recently made controller, or null.
    [[nodiscard]] static std::shared_ptr<QuorlRecordsController> current();
    // current(), made over `store` first when there is none and the store is given.
    static std::shared_ptr<QuorlRecordsController>
    ensureCurrent(const std::shared_ptr<QuorlRecordStoreInterface>& store);

    ~QuorlRecordsController();
    QuorlRecordsController(const QuorlRecordsController&) = delete;
    QuorlRecordsController& operator=(const QuorlRecordsController&) = delete;

    // ---- Project

    // Remembers the loader and reads "data/records/schema.quorl" through it: a present, non-blank
    // document becomes the schema and every collection loads afresh. Anything else changes
    // nothing.
    Task<> attachProject(std::shared_ptr<QuorlDataLoaderInterface> dataLoader);
    [[nodiscard]] const std::shared_ptr<const QuorlRecordSchema>& schema() const
    {
        return m_schema;
    }
    // Forgets every load and published list (listeners stay).
    void invalidate();

    // ---- Reading

    // The collection's published list, loading it on first use (the store's records; an empty
    // store imports the fixture; then migrations and field rules). One load per collection is
    // shared by every caller until the next publish or invalidate(); a failed load stays failed
    // until then.
    [[nodiscard]] Task<Result<Records>> load(QString collection);
    // The published list, or null before the first load or publish.
    [[nodiscard]] Records cached(const QString& collection) const;
    // load() with errors ignored.
    Task<> warm(QString collection);

    // ---- Writing (each publishes before it writes to the store)

    [[nodiscard]] Task<Result<MapRef>> add(QString collection, ValueMap fields);
    // Nothing when no record has the id.
    [[nodiscard]] Task<Result<void>> update(QString collection, QString id, ValueMap patch);
    // A soft delete: update with "deletedAt" set to now.
    [[nodiscard]] Task<Result<void>> remove(QString collection, QString id);
    [[nodiscard]] Task<Result<void>> purge(QString collection, QString id);
    // Soft-deletes the records not yet deleted that the predicate accepts; the number changed.
    [[nodiscard]] Task<Result<std::int64_t>> removeWhere(QString collection, Predicate predicate);
    // Deletes the records (soft-deleted ones too) that the predicate accepts; the number deleted.
    [[nodiscard]] Task<Result<std::int64_t>> purgeWhere(QString collection, Predicate predicate);
    [[nodiscard]] Task<Result<void>> clear(QString collection);
    // Clears every published and every stored collection; how many there were.
    [[nodiscard]] Task<Result<std::int64_t>> clearAll();

    // ---- Listeners (called after every publish, in order)

    void addListener(const QString& collection, const QuorlListener& listener);
    void removeListener(const QString& collection, const QuorlListener& listener);

    // "data/records/<collection>.fixture.json".
    [[nodiscard]] static QString fixturePath(const QString& collection);

    // A new id: "r_" + now in milliseconds + "_" + the next sequence number.
    [[nodiscard]] QString mintId(std::int64_t now);

private:
    struct Collection;

    explicit QuorlRecordsController(std::shared_ptr<QuorlRecordStoreInterface> store);
    void registerApi();

    [[nodiscard]] std::shared_ptr<Collection> collectionState(const QString& name);
    void publish(const QString& collection, Records records);
    // The rows of `records` (the collection's current list) for a write that publishes the next
    // list before it next suspends: taken over when nobody outside the controller holds the list
    // (a reader that kept it from cached() or a load still sees it unchanged), else copied, so an
    // add to a large collection does not copy its rows.
    [[nodiscard]] ValueList rowsToRewrite(Collection& state, Records records);
    Task<Result<Records>> readCollection(QString collection);
    Task<ValueList> migrate(QString collection, ValueList records);
    Task<ValueList> importFixture(QString collection);
    [[nodiscard]] MapRef stamped(MapRef record, std::int64_t now);
    [[nodiscard]] MapRef applyRules(const QString& collection, const MapRef& record) const;

    std::shared_ptr<QuorlRecordStoreInterface> m_store;
    std::shared_ptr<QuorlDataLoaderInterface> m_dataLoader;
    std::shared_ptr<const QuorlRecordSchema> m_schema;
    QHash<QString, std::shared_ptr<Collection>> m_collections;
    std::int64_t m_sequence = 0;
};

} // namespace quorl
