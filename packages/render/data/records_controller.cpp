/*
 * Keeps collections of records as shared in-memory lists over an asynchronous store, with one
 * state object per collection name. A read goes through one shared load: the store's rows, or a
 * fixture when there are none, are migrated, passed through the schema rules and published as a
 * const list. A write waits for its collection's turn, builds a new list, publishes it to readers
 * and listeners, and only then awaits the store. Attaching a project swaps the schema and drops
 * the lists, so that the next load reads them under the new rules.
 */
#include "render/data/records_controller.h"

#include "render/ambient_scope.h"
#include "render/data/record_fixtures.h"
#include "render/data/shared_load.h"
#include "render/host_interfaces.h"
#include "render/precache.h"

#include "async/serial_turns.h"
#include "base/json.h"
#include "base/log_sink.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "records_schema/record_schema.h"

#include "toolkit/foundation/issues.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <vector>

namespace quorl {

namespace {

const QString kSchemaPath = QStringLiteral("data/records/schema.quorl");
// A record must stay storable: the store keeps records up to this size as JSON.
constexpr qsizetype kMaxRecordBytes = qsizetype(4) << 20;

// One per engine context. The weak `current` finds whichever controller was created last without
// keeping it alive; `owned` is filled only by ensureCurrent().
struct ControllerSlot {
    std::weak_ptr<QuorlRecordsController> current;
    // The engine keeps the controller it made over its host for the engine's life.
    std::shared_ptr<QuorlRecordsController> owned;
};

ControllerSlot& controllerSlot()
{
    return EngineContext::require().slot<ControllerSlot>();
}

// Milliseconds from the engine's clock, used for the record stamps and as the time part of minted
// ids.
std::int64_t wallClockNow()
{
    return EngineContext::require().clock().wallClockMillis();
}

QString exceptionText(const std::exception_ptr& error)
{
    return tk::exceptionMessage(error);
}

// Every store failure reaches callers under the one code `records.store`, with the exception's
// message as its text.
Error storeError(const std::exception_ptr& error)
{
    return Error(QStringLiteral("records.store"), exceptionText(error));
}

bool isNonEmptyText(const Value& value)
{
    return value.isString() && !value.toString().isEmpty();
}

// Why a record could not be stored, or nothing when it can.
std::optional<QString> unstorable(const MapRef& record)
{
    // A null map is reported as having no id as well, so a migration that returned nothing is
    // caught here before the map is used.
    if (!record || !isNonEmptyText(record->value(Value(QStringLiteral("id")))))
        return QStringLiteral("the record has no id");
    const Result<QByteArray> json = encodeJsonUtf8(Value(record));
    if (!json)
        return json.error().message;
    // The size is counted in encoded UTF-8 bytes, not characters. The limit itself still passes:
    // 4194304 bytes are accepted, 4194305 are not.
    if (json->size() > kMaxRecordBytes)
        return QStringLiteral("the record is larger than %1 bytes").arg(kMaxRecordBytes);
    return std::nullopt;
}

QuorlRecordsController::Records sharedList(ValueList items)
{
    // Made mutable and handed out as const, so that rowsToRewrite() may take the rows back when
    // the controller holds the last reference.
    return std::make_shared<ValueList>(std::move(items));
}

// The keys that the controller itself reads and stamps in a record. A null `deletedAt` marks a
// live record.
const Value kIdKey = Value(QStringLiteral("id"));
const Value kDeletedAtKey = Value(QStringLiteral("deletedAt"));
const Value kUpdatedAtKey = Value(QStringLiteral("updatedAt"));
const Value kCreatedAtKey = Value(QStringLiteral("createdAt"));

// A coroutine of its own: the function that calls it may be gone before the load ends.
Task<> warmThrough(std::weak_ptr<QuorlRecordsController> weak, QString collection)
{
    // If the controller is already gone, the task ends without loading. Otherwise `owner` sits in
    // the coroutine's frame and keeps the controller alive until the warming ends.
    if (std::shared_ptr<QuorlRecordsController> owner = weak.lock()) {
        auto warming = owner->warm(std::move(collection));
        co_await std::move(warming);
    }
}

} // namespace

// ---- One collection's state

// The load shared by every reader of a collection: pending until the store answered, then ready
// with the list or failed with the error.
using RecordsLoadSlot = QuorlSharedLoad<Result<QuorlRecordsController::Records>>;

// Held by shared_ptr, so that a coroutine can keep its collection across a suspension while other
// names are added to the map.
struct QuorlRecordsController::Collection {
    // Null before the first load() and after invalidate(); a null slot is what makes the next
    // load() read the store.
    std::shared_ptr<RecordsLoadSlot> load;
    // The list that cached() returns without waiting. It stays null until a load succeeds or a
    // write publishes.
    Records published;
    std::vector<QuorlListener> listeners;
    // Writers take turns here, each holding its turn until its coroutine returns, store write
    // included. Without that, two writers could start from the same list and the later publish
    // would lose the earlier change. load() takes no turn, so a writer can await it while holding
    // one.
    SerialTurns writes;
};

// ---- Construction

std::shared_ptr<QuorlRecordsController>
QuorlRecordsController::create(std::shared_ptr<QuorlRecordStoreInterface> store)
{
    std::shared_ptr<QuorlRecordsController> controller(
        new QuorlRecordsController(std::move(store)));
    controller->registerApi();
    // Only a weak reference is kept, so the caller owns the controller and current() returns null
    // once the last owner lets go. A later create() replaces both this entry and the warmer below.
    controllerSlot().current = controller;
    // The precache pass warms the collections a document reads before its first frame.
    quorlPrecacheWarmers().records = [weak = std::weak_ptr(controller)](QString collection) {
        return warmThrough(weak, std::move(collection));
    };
    return controller;
}

std::shared_ptr<QuorlRecordsController> QuorlRecordsController::current()
{
    return controllerSlot().current.lock();
}

std::shared_ptr<QuorlRecordsController>
QuorlRecordsController::ensureCurrent(const std::shared_ptr<QuorlRecordStoreInterface>& store)
{
    // A living controller wins even when `store` is a different one or null; the argument counts
    // only when a controller has to be made.
    if (auto existing = current())
        return existing;
    if (!store)
        return nullptr;
    auto made = create(store);
    // create() leaves only a weak reference in the slot, so without this one the controller would
    // live no longer than the caller's pointer.
    controllerSlot().owned = made;
    return made;
}

// Starting from the empty schema means that applyRules() and migrate() can use `m_schema` before a
// project is attached.
QuorlRecordsController::QuorlRecordsController(std::shared_ptr<QuorlRecordStoreInterface> store)
    : m_store(std::move(store))
    , m_schema(QuorlRecordSchema::empty())
{}

QuorlRecordsController::~QuorlRecordsController() = default;

QString QuorlRecordsController::fixturePath(const QString& collection)
{
    return QStringLiteral("data/records/") + collection + QStringLiteral(".fixture.json");
}

// The sequence number separates ids minted within the same millisecond: with `m_sequence` at 7,
// two calls at time 1000 give r_1000_7 and r_1000_8.
QString QuorlRecordsController::mintId(std::int64_t now)
{
    return QStringLiteral("r_%1_%2").arg(now).arg(m_sequence++);
}

// ---- Project

Task<> QuorlRecordsController::attachProject(std::shared_ptr<QuorlDataLoaderInterface> dataLoader)
{
    // Keeps the controller alive while the coroutine is suspended, as in the other coroutines here
    // that use members after a co_await. It needs the controller to be owned by a shared_ptr,
    // which create() ensures.
    auto self = shared_from_this();
    // Set before the null check, so passing null detaches the old loader and importFixture() then
    // yields nothing. The schema in force stays as it is.
    m_dataLoader = dataLoader;
    if (!dataLoader)
        co_return;
    std::optional<QString> text;
    try {
        auto loading = dataLoader->loadString(kSchemaPath);
        text = co_await std::move(loading);
    } catch (...) {
        co_return;
    }
    // A missing, oversized or blank schema leaves the former schema and the loaded lists in place,
    // just as a loader that throws does.
    if (!text || text->size() > kMaxDocumentChars || text->trimmed().isEmpty())
        co_return;
    m_schema = QuorlRecordSchema::parse(*text);
    // Lists already in memory were shaped by the former schema. Dropping them makes the next
    // load() migrate and apply the rules again under the new one.
    invalidate();
}

// Drops only the lists. Listeners and the queue of writers stay with each collection, and no
// listener is called. A read still running no longer finds its slot in `load`, so it settles its
// own waiters but does not publish.
void QuorlRecordsController::invalidate()
{
    for (const std::shared_ptr<Collection>& state : std::as_const(m_collections)) {
        state->load.reset();
        state->published.reset();
    }
}

// Creates the state on first use, so the result is never null. Lookups that must not add an entry,
// such as cached() and removeListener(), search the map directly instead.
std::shared_ptr<QuorlRecordsController::Collection>
QuorlRecordsController::collectionState(const QString& name)
{
    std::shared_ptr<Collection>& state = m_collections[name];
    if (!state)
        state = std::make_shared<Collection>();
    return state;
}

MapRef QuorlRecordsController::applyRules(const QString& collection, const MapRef& record) const
{
    return m_schema->apply(collection, record);
}

// ---- Reading

Task<Result<QuorlRecordsController::Records>> QuorlRecordsController::load(QString collection)
{
    auto self = shared_from_this();
    std::shared_ptr<Collection> state = collectionState(collection);
    // One read serves all callers: whoever arrives while it is pending waits on the same slot, and
    // later callers find it settled. A failed result stays in the slot as well, so the same error
    // is returned until invalidate() or publish() replaces it.
    if (!state->load) {
        auto slot = std::make_shared<RecordsLoadSlot>();
        // Stored before the read starts, so that the read can recognise its own slot when it
        // finishes. The coroutine below takes its data as parameters, which live in its frame;
        // captures would die with the temporary lambda.
        state->load = slot;
        // Runs on its own; a load that invalidate() or a publish overtook settles only its own
        // waiters and publishes nothing.
        [](std::shared_ptr<QuorlRecordsController> owner, QString name,
           std::shared_ptr<RecordsLoadSlot> mine) -> Task<> {
            auto reading = owner->readCollection(name);
            Result<Records> result = co_await std::move(reading);
            std::shared_ptr<Collection> now = owner->collectionState(name);
            // A different slot here means that newer data or a new schema came in during the read,
            // and this older result must not overwrite it.
            if (now->load == mine && result)
                now->published = *result;
            mine->settle(std::move(result));
        }(self, collection, slot);
    }
    // The caller keeps its own reference to the slot, because `state->load` may be replaced or
    // cleared while it waits.
    std::shared_ptr<RecordsLoadSlot> slot = state->load;
    QuorlSharedLoadAwaiter<Result<Records>> waitForLoad{slot};
    co_await waitForLoad;
    Result<Records> result = slot->result();
    co_return result;
}

QuorlRecordsController::Records QuorlRecordsController::cached(const QString& collection) const
{
    // Looks the name up without creating a state. Null means that nothing is published yet,
    // whereas an empty list means that the collection is known to have no rows.
    const auto found = m_collections.constFind(collection);
    return found == m_collections.constEnd() ? nullptr : (*found)->published;
}

// Waits for the load but ignores its result; a store error stays in the slot for the next load()
// to report.
Task<> QuorlRecordsController::warm(QString collection)
{
    auto loading = load(std::move(collection));
    (void)co_await std::move(loading);
}

Task<Result<QuorlRecordsController::Records>>
QuorlRecordsController::readCollection(QString collection)
{
    auto self = shared_from_this();
    ValueList records;
    try {
        auto listing = m_store->list(collection);
        std::vector<MapRef> stored = co_await std::move(listing);
        records.reserve(stored.size());
        for (MapRef& record : stored) {
            if (record)
                records.push_back(Value(std::move(record)));
        }
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    // No rows in the store counts as a collection that was never filled, so its fixture is tried.
    // A failed listing has already returned an error above and does not lead to an import.
    if (records.empty()) {
        auto importing = importFixture(collection);
        records = co_await std::move(importing);
    }
    auto migrating = migrate(collection, std::move(records));
    records = co_await std::move(migrating);
    // The rules run on every read, also for records that no migration touched, because the schema
    // can change what they do without raising the version.
    for (Value& record : records)
        record = Value(applyRules(collection, record.toMap()));
    co_return sharedList(std::move(records));
}

// ---- Fixtures

Task<ValueList> QuorlRecordsController::importFixture(QString collection)
{
    auto self = shared_from_this();
    std::shared_ptr<QuorlDataLoaderInterface> loader = m_dataLoader;
    if (!loader)
        co_return ValueList();
    const QString path = fixturePath(collection);
    std::optional<QString> text;
    try {
        auto loading = loader->loadString(path);
        text = co_await std::move(loading);
    } catch (...) {
        co_return ValueList();
    }
    if (!text)
        co_return ValueList();
    if (text->size() > kMaxDocumentChars) {
        tk::reportIssue(tk::IssueKind::Callback,
                        QStringLiteral("Records: the fixture %1 is larger than %2 characters — "
                                       "nothing was imported")
                            .arg(path)
                            .arg(kMaxDocumentChars));
        co_return ValueList();
    }
    if (text->trimmed().isEmpty())
        co_return ValueList();
    const Result<Value> json = decodeJson(*text);
    // The raw text is no longer needed and is released before the records are built from the
    // decoded value.
    text.reset();
    if (!json || !json->isList())
        co_return ValueList();

    // The whole fixture is made before the first write.
    ValueList imported;
    for (const Value& element : *json->toList()) {
        if (!element.isMap())
            continue;
        const std::int64_t now = wallClockNow();
        MapRef record = materializeFixtureRecord(*element.toMap(), now);
        // stamped() runs first, so the rules already see a record with an id and times, in the
        // same order as in add().
        imported.push_back(Value(applyRules(collection, stamped(record, now))));
    }

    // A write that fails takes back the ones before it: a partial import would stay for good,
    // since the collection is no longer empty.
    std::exception_ptr failure;
    // Counts only puts that completed. If the third put throws, `written` is 2 and the first two
    // records are removed again; if setting the version throws, all of them are.
    std::size_t written = 0;
    try {
        for (const Value& record : imported) {
            auto writing = m_store->put(collection, record.toMap());
            co_await std::move(writing);
            ++written;
        }
        // Fixture records count as being in the current shape. Storing the version with them lets
        // migrate(), which runs next, find nothing to do.
        if (const QuorlCollectionSchema* schema = m_schema->collection(collection)) {
            auto versioning = m_store->setSchemaVersion(collection, schema->version);
            co_await std::move(versioning);
        }
    } catch (...) {
        // The exception is kept for later because C++ does not allow co_await inside a catch
        // handler, and the removals below have to be awaited.
        failure = std::current_exception();
    }
    if (!failure)
        co_return imported;
    for (std::size_t i = 0; i < written; ++i) {
        // Each removal has its own try, so one that fails does not stop the rest from being taken
        // back.
        try {
            auto deleting =
                m_store->remove(collection, imported[i].toMap()->value(kIdKey).toString());
            co_await std::move(deleting);
        } catch (...) {
        }
    }
    tk::reportIssue(tk::IssueKind::Callback,
                    QStringLiteral("Records: the fixture %1 was not imported: %2")
                        .arg(path, exceptionText(failure)));
    co_return ValueList();
}

// Changes the map in place and returns it. A given id and `createdAt` are kept, while `updatedAt`
// is always set to `now`.
MapRef QuorlRecordsController::stamped(MapRef record, std::int64_t now)
{
    if (!isNonEmptyText(record->value(kIdKey)))
        record->insert(kIdKey, Value(mintId(now)));
    if (record->value(kCreatedAtKey).isNull())
        record->insert(kCreatedAtKey, Value(now));
    record->insert(kUpdatedAtKey, Value(now));
    // Puts the key into the map even when the record came without it, so a live record carries an
    // explicit null; a value already there is kept.
    record->insert(kDeletedAtKey, record->value(kDeletedAtKey));
    return record;
}

// ---- Migrations

Task<ValueList> QuorlRecordsController::migrate(QString collection, ValueList records)
{
    auto self = shared_from_this();
    // Holds the schema for the whole run: `rules` points into it, and attachProject() may replace
    // `m_schema` during any co_await below.
    std::shared_ptr<const QuorlRecordSchema> schema = m_schema;
    const QuorlCollectionSchema* rules = schema->collection(collection);
    if (!rules)
        co_return records;
    const std::int64_t target = rules->version;
    try {
        auto reading = m_store->schemaVersion(collection);
        const std::int64_t stored = co_await std::move(reading);
        // Also covers data stored by a newer schema, which is left as it is instead of being taken
        // back.
        if (stored >= target)
            co_return records;
        // With no rows there is nothing to convert, so only the version moves on and later records
        // start out as current.
        if (records.empty()) {
            auto versioning = m_store->setSchemaVersion(collection, target);
            co_await std::move(versioning);
            co_return records;
        }

        // Every record must migrate, or none is written and the version stays: a record that
        // kept its old shape under the new version would never be migrated again.
        std::optional<QString> failure;
        ValueList migrated;
        migrated.reserve(records.size());
        for (const Value& original : records) {
            MapRef record = original.toMap();
            for (const QuorlMigration& migration : rules->migrations) {
                // Runs the steps after the stored version up to and including the target. With 1
                // stored and 3 as target, the steps to 2 and 3 run, while those to 1 and 4 are
                // skipped. They run in the order in which the schema lists them.
                if (migration.to <= stored || migration.to > target)
                    continue;
                std::optional<QString> error;
                MapRef next = migration.apply(record, [&](const QString& message) {
                    // A migration may report more than once; only its first message is kept.
                    if (!error)
                        error = message;
                });
                // The same pointer means that the step handed back its input, which needs no new
                // check. A new map must have an id and fit the size limit before the next step
                // sees it.
                if (!error && next != record) {
                    if (std::optional<QString> why = unstorable(next))
                        error = QStringLiteral("Migration to:%1 returned a record that cannot "
                                               "be stored: %2")
                                    .arg(migration.to)
                                    .arg(*why);
                }
                if (error) {
                    if (!failure)
                        failure = *error;
                    break;
                }
                record = next;
            }
            // After a failed step this still adds the partly migrated record, but `failure` is set
            // by then, so the whole list is dropped below.
            migrated.push_back(Value(rules->apply(record)));
        }
        if (failure) {
            tk::reportIssue(tk::IssueKind::Callback,
                            QStringLiteral("Records: \"%1\" stays at version %2, a migration "
                                           "skipped a record: %3")
                                .arg(collection)
                                .arg(stored)
                                .arg(*failure));
            co_return records;
        }
        for (const Value& record : migrated) {
            auto writing = m_store->put(collection, record.toMap());
            co_await std::move(writing);
        }
        // Written last, so a put that throws leaves the old version in the store. The caller then
        // gets the unmigrated records, and a later read tries again.
        auto versioning = m_store->setSchemaVersion(collection, target);
        co_await std::move(versioning);
        co_return migrated;
    } catch (...) {
        tk::reportIssue(tk::IssueKind::Callback,
                        QStringLiteral("Records: \"%1\" was not migrated: %2")
                            .arg(collection, exceptionText(std::current_exception())));
    }
    co_return records;
}

// ---- Publishing

ValueList QuorlRecordsController::rowsToRewrite(Collection& state, Records records)
{
    if (!records)
        return {};
    const bool published = state.published == records;
    // The slot's reference counts only if the collection is the slot's sole holder; otherwise a
    // reader may still be about to take its result from it.
    const bool inSettledLoad = state.load && state.load.use_count() == 1 &&
                               state.load->settled() && state.load->result() &&
                               *state.load->result() == records;
    // The 1 is the parameter itself. With the list both published and in the settled slot, a count
    // of 3 means that it is unshared and its rows are moved; a reader holding a pointer from
    // cached() makes it 4, and the rows are copied.
    const long controllerHolds = 1 + (published ? 1 : 0) + (inSettledLoad ? 1 : 0);
    if (records.use_count() != controllerHolds)
        return *records;
    // Nobody else sees the list: its rows are taken over, not copied. The publish that follows
    // puts the controller's references back.
    if (published)
        state.published.reset();
    if (inSettledLoad)
        state.load.reset();
    // sharedList() made the list mutable; it is const only to its readers.
    return std::move(const_cast<ValueList&>(*records));
}

void QuorlRecordsController::publish(const QString& collection, Records records)
{
    std::shared_ptr<Collection> state = collectionState(collection);
    state->published = records;
    // Readers still waiting for a load get the newer list.
    if (state->load && !state->load->settled())
        state->load->settle(records);
    // A fresh, already settled slot lets later load() calls return this list at once, and it keeps
    // a read still in progress from publishing over it.
    auto slot = std::make_shared<RecordsLoadSlot>();
    slot->settle(records);
    state->load = std::move(slot);
    // Iterates over a copy, because a listener may add or remove listeners while it runs. One
    // removed during this pass can therefore still be called.
    const std::vector<QuorlListener> listeners = state->listeners;
    for (const QuorlListener& listener : listeners) {
        if (!listener || !*listener)
            continue;
        try {
            (*listener)();
        } catch (...) {
            // A failing listener does not keep the others from hearing of the change.
        }
    }
}

void QuorlRecordsController::addListener(const QString& collection, const QuorlListener& listener)
{
    collectionState(collection)->listeners.push_back(listener);
}

void QuorlRecordsController::removeListener(const QString& collection,
                                            const QuorlListener& listener)
{
    const auto found = m_collections.constFind(collection);
    if (found == m_collections.constEnd())
        return;
    std::vector<QuorlListener>& listeners = (*found)->listeners;
    // Removes a single entry, so a listener added twice has to be removed twice. An unknown
    // listener is ignored.
    const auto entry = std::find(listeners.begin(), listeners.end(), listener);
    if (entry != listeners.end())
        listeners.erase(entry);
}

// ---- Writing

Task<Result<MapRef>> QuorlRecordsController::add(QString collection, ValueMap fields)
{
    auto self = shared_from_this();
    const std::int64_t now = wallClockNow();
    // Only a given id can already be in the collection; a minted one is new.
    const bool givenId = isNonEmptyText(fields.value(kIdKey));
    MapRef record = std::make_shared<ValueMap>(std::move(fields));
    record = applyRules(collection, stamped(record, now));

    std::shared_ptr<Collection> state = collectionState(collection);
    auto waitingForTurn = state->writes.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    auto loading = load(collection);
    Result<Records> loaded = co_await std::move(loading);
    if (!loaded)
        co_return tl::unexpected(loaded.error());
    // Moved, not copied: a reference left behind in `loaded` would raise the use count and force
    // rowsToRewrite() to copy every row.
    ValueList list = rowsToRewrite(*state, std::move(*loaded));
    bool replaced = false;
    // A record with the same id is replaced at its position instead of being appended, so the list
    // does not get a second row for it.
    if (givenId) {
        const Value id = record->value(kIdKey);
        for (Value& existing : list) {
            if (existing.toMap()->value(kIdKey) == id) {
                existing = Value(record);
                replaced = true;
                break;
            }
        }
    }
    if (!replaced)
        list.push_back(Value(record));
    // Published before the store is written, so readers see the change without waiting for the
    // put. If the put fails, the caller gets the error and the published list keeps the new row.
    publish(collection, sharedList(std::move(list)));
    try {
        auto writing = m_store->put(collection, record);
        co_await std::move(writing);
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    co_return record;
}

Task<Result<void>> QuorlRecordsController::update(QString collection, QString id, ValueMap patch)
{
    auto self = shared_from_this();
    std::shared_ptr<Collection> state = collectionState(collection);
    auto waitingForTurn = state->writes.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    auto loading = load(collection);
    Result<Records> loaded = co_await std::move(loading);
    if (!loaded)
        co_return tl::unexpected(loaded.error());
    const Value idValue(id);
    const ValueList& current = **loaded;
    const auto found = std::find_if(current.begin(), current.end(), [&](const Value& record) {
        return record.toMap()->value(kIdKey) == idValue;
    });
    // An unknown id is a success with no effect: nothing is published or stored.
    if (found == current.end())
        co_return Result<void>();
    // Kept as an index because rowsToRewrite() may return a copy, into which `found` does not
    // point.
    const auto index = std::size_t(found - current.begin());
    // The patch goes onto a copy of the map, so readers that hold the old list keep seeing the old
    // record.
    auto merged = std::make_shared<ValueMap>(*found->toMap());
    for (const auto& [key, value] : patch)
        merged->insert(key, value);
    // Set after the patch, so a patch cannot change the record's id or choose its own `updatedAt`.
    merged->insert(kIdKey, idValue);
    merged->insert(kUpdatedAtKey, Value(wallClockNow()));
    MapRef record = applyRules(collection, merged);
    ValueList list = rowsToRewrite(*state, std::move(*loaded));
    list[index] = Value(record);
    publish(collection, sharedList(std::move(list)));
    try {
        auto writing = m_store->put(collection, record);
        co_await std::move(writing);
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    co_return Result<void>();
}

// Marks the record as deleted and keeps it in both list and store; purge() is what takes it out.
// Being an ordinary function, it reads the clock at the call, not when its turn comes.
Task<Result<void>> QuorlRecordsController::remove(QString collection, QString id)
{
    ValueMap patch;
    patch.insert(kDeletedAtKey, Value(wallClockNow()));
    return update(std::move(collection), std::move(id), std::move(patch));
}

Task<Result<void>> QuorlRecordsController::purge(QString collection, QString id)
{
    auto self = shared_from_this();
    std::shared_ptr<Collection> state = collectionState(collection);
    auto waitingForTurn = state->writes.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    auto loading = load(collection);
    Result<Records> loaded = co_await std::move(loading);
    if (!loaded)
        co_return tl::unexpected(loaded.error());
    const Value idValue(id);
    ValueList kept;
    kept.reserve((*loaded)->size());
    for (const Value& record : **loaded) {
        if (record.toMap()->value(kIdKey) != idValue)
            kept.push_back(record);
    }
    // Equal sizes mean that no row had this id, so listeners are not called and the store is not
    // touched.
    if (kept.size() == (*loaded)->size())
        co_return Result<void>();
    publish(collection, sharedList(std::move(kept)));
    try {
        auto deleting = m_store->remove(collection, id);
        co_await std::move(deleting);
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    co_return Result<void>();
}

Task<Result<std::int64_t>> QuorlRecordsController::removeWhere(QString collection,
                                                               Predicate predicate)
{
    auto self = shared_from_this();
    std::shared_ptr<Collection> state = collectionState(collection);
    auto waitingForTurn = state->writes.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    auto loading = load(collection);
    Result<Records> loaded = co_await std::move(loading);
    if (!loaded)
        co_return tl::unexpected(loaded.error());
    const std::int64_t now = wallClockNow();
    // Copies the list but not the maps in it: rows that do not match stay shared with the old
    // list, and a matching one gets a new map below.
    ValueList list = **loaded;
    std::vector<MapRef> changed;
    for (Value& item : list) {
        const MapRef& record = item.toMap();
        // Records removed before keep their first stamp.
        if (!record->value(kDeletedAtKey).isNull() || !predicate(record))
            continue;
        auto removed = std::make_shared<ValueMap>(*record);
        removed->insert(kDeletedAtKey, Value(now));
        removed->insert(kUpdatedAtKey, Value(now));
        // `record` may refer into `item`, so it must not be used after this assignment.
        item = Value(removed);
        changed.push_back(removed);
    }
    if (changed.empty())
        co_return std::int64_t(0);
    publish(collection, sharedList(std::move(list)));
    try {
        // The puts run one by one and the first failure ends them; the records before it are
        // already stored as removed.
        for (const MapRef& record : changed) {
            auto writing = m_store->put(collection, record);
            co_await std::move(writing);
        }
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    co_return std::int64_t(changed.size());
}

Task<Result<std::int64_t>> QuorlRecordsController::purgeWhere(QString collection,
                                                              Predicate predicate)
{
    auto self = shared_from_this();
    std::shared_ptr<Collection> state = collectionState(collection);
    auto waitingForTurn = state->writes.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    auto loading = load(collection);
    Result<Records> loaded = co_await std::move(loading);
    if (!loaded)
        co_return tl::unexpected(loaded.error());
    ValueList kept;
    std::vector<Value> purgedIds;
    for (const Value& item : **loaded) {
        // Unlike in removeWhere(), the predicate also sees records already marked as deleted,
        // which makes it possible to purge just those.
        if (predicate(item.toMap()))
            purgedIds.push_back(item.toMap()->value(kIdKey));
        else
            kept.push_back(item);
    }
    if (purgedIds.empty())
        co_return std::int64_t(0);
    publish(collection, sharedList(std::move(kept)));
    try {
        for (const Value& id : purgedIds) {
            // The store removes by text id, so a row whose id is not text only leaves the list. It
            // still counts in the returned number.
            if (!id.isString())
                continue;
            auto deleting = m_store->remove(collection, id.toString());
            co_await std::move(deleting);
        }
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    co_return std::int64_t(purgedIds.size());
}

Task<Result<void>> QuorlRecordsController::clear(QString collection)
{
    auto self = shared_from_this();
    std::shared_ptr<Collection> state = collectionState(collection);
    auto waitingForTurn = state->writes.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    // No load comes first, since the old rows do not matter. Readers waiting for a running load
    // receive this empty list.
    publish(collection, sharedList({}));
    try {
        auto clearing = m_store->clear(collection);
        co_await std::move(clearing);
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    co_return Result<void>();
}

Task<Result<std::int64_t>> QuorlRecordsController::clearAll()
{
    auto self = shared_from_this();
    QStringList names;
    // Collected before the first co_await, because the map may change while this coroutine is
    // suspended.
    for (auto it = m_collections.constBegin(); it != m_collections.constEnd(); ++it) {
        if (it.value()->published)
            names << it.key();
    }
    names.sort(); // the published map keeps no order of its own
    try {
        auto listing = m_store->collections();
        const QStringList stored = co_await std::move(listing);
        // Adds collections that are stored but not loaded. With `b` and `a` published and `b` and
        // `c` stored, the names become a, b, c and the result is 3.
        for (const QString& name : stored) {
            if (!names.contains(name))
                names << name;
        }
    } catch (...) {
        co_return tl::unexpected(storeError(std::current_exception()));
    }
    for (const QString& name : std::as_const(names)) {
        // clear() takes the collection's turn itself, so none is held here. The first failure ends
        // the loop, and the collections before it stay cleared.
        auto clearing = clear(name);
        Result<void> cleared = co_await std::move(clearing);
        if (!cleared)
            co_return tl::unexpected(cleared.error());
    }
    co_return std::int64_t(names.size());
}

} // namespace quorl
