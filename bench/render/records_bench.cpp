// The local data of a rendered app: loading a 10,000-record collection through the records
// controller (list, schema rules, publish), adding records to it one by one, and the write pass
// of a Storage element bound to a list of 10,000 items. The stores are in memory and cheap, so
// the figures are the engine's own time.

#include "page_engine.h"

#include "render/builders/data/storage_element.h"
#include "render/data/records_controller.h"
#include "render/data/storage_tables.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace quorl;

constexpr int kRecords = 10000;

// Keeps the records it is given (no copies), as a fast store would hand them back.
class BenchRecordStore final : public QuorlRecordStoreInterface {
public:
    Task<std::vector<MapRef>> list(QString collection) override
    {
        // A copy: co_return of a member would move the member away.
        std::vector<MapRef> copy = records[collection];
        co_return copy;
    }
    Task<> put(QString, MapRef) override { co_return; }
    Task<> remove(QString, QString) override { co_return; }
    Task<> clear(QString collection) override
    {
        records.erase(collection);
        co_return;
    }
    Task<QStringList> collections() override { co_return {}; }
    Task<std::int64_t> schemaVersion(QString) override { co_return 1; }
    Task<> setSchemaVersion(QString, std::int64_t) override { co_return; }

    std::map<QString, std::vector<MapRef>> records;
};

class BenchProjectFiles final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString path) override
    {
        if (path == u"data/records/schema.quorl")
            co_return QStringLiteral("Collection \"notes\"\n"
                                     "  Field \"title\" type:\"string\"\n"
                                     "  Field \"done\" type:\"bool\" default:false\n"
                                     "  Field \"due\" type:\"date\"\n");
        co_return std::nullopt;
    }
};

class BenchKeyValues final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override { values.insert(key, value); }
    QHash<QString, Value> values;
};

std::vector<MapRef> noteRecords()
{
    std::vector<MapRef> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto record = std::make_shared<ValueMap>();
        record->insert(Value(u"id"_qs), Value(QStringLiteral("r_%1").arg(i, 6, 10, QChar(u'0'))));
        record->insert(Value(u"title"_qs), Value(QStringLiteral("Note %1").arg(i)));
        record->insert(Value(u"done"_qs), Value(i % 3 == 0));
        record->insert(Value(u"due"_qs), Value(std::int64_t(1767225600000) + i));
        record->insert(Value(u"createdAt"_qs), Value(std::int64_t(1767225600000)));
        record->insert(Value(u"updatedAt"_qs), Value(std::int64_t(1767225600000)));
        record->insert(Value(u"deletedAt"_qs), Value());
        records.push_back(record);
    }
    return records;
}

// Runs a task to its end on the fake clock.
template <class T> void finish(BenchPageEngine& page, Task<T> task)
{
    bool done = false;
    [](Task<T> running, bool* finished) -> Task<> {
        (void)co_await std::move(running);
        *finished = true;
    }(std::move(task), &done);
    while (!done)
        page.clock->flush();
}

struct RecordsSetup {
    BenchPageEngine page;
    std::shared_ptr<BenchRecordStore> store = std::make_shared<BenchRecordStore>();
    std::shared_ptr<QuorlRecordsController> controller;

    RecordsSetup()
    {
        store->records[u"notes"_qs] = noteRecords();
        controller = QuorlRecordsController::create(store);
        finish(page, controller->attachProject(std::make_shared<BenchProjectFiles>()));
    }
};

void BM_RecordsLoadTenThousand(benchmark::State& state)
{
    RecordsSetup setup;
    for (auto _ : state) {
        setup.controller->invalidate();
        finish(setup.page, setup.controller->load(u"notes"_qs));
        benchmark::DoNotOptimize(setup.controller->cached(u"notes"_qs));
    }
    const auto rows = setup.controller->cached(u"notes"_qs);
    state.counters["rows"] = rows ? double(rows->size()) : -1.0;
}
BENCHMARK(BM_RecordsLoadTenThousand)->Unit(benchmark::kMillisecond);

// Each iteration adds one record to a collection of 10,000 (and growing) records.
void BM_RecordsAddToTenThousand(benchmark::State& state)
{
    RecordsSetup setup;
    finish(setup.page, setup.controller->load(u"notes"_qs));
    int added = 0;
    for (auto _ : state) {
        ValueMap fields;
        fields.insert(Value(u"title"_qs), Value(u"new"_qs));
        finish(setup.page, setup.controller->add(u"notes"_qs, std::move(fields)));
        // Keeps the collection near 10,000 records over long runs.
        if (++added == 1000) {
            state.PauseTiming();
            setup.controller->invalidate();
            finish(setup.page, setup.controller->load(u"notes"_qs));
            added = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordsAddToTenThousand)->Unit(benchmark::kMicrosecond);

// A Storage element bound to a list of 10,000 items; each iteration changes the list and runs
// the microtask of the write pass (the list is written as JSON).
void BM_StorageListWritePass(benchmark::State& state)
{
    BenchPageEngine page;
    auto storage = std::make_shared<BenchKeyValues>();
    QuorlRegister::hooks().storage = storage;
    auto root = QuorlElementParser::fromString(u"@items:[]\nStorage items:$items"_qs);
    QuorlElementRef top = root->children().front();
    page.show(top);
    auto items = quorlVariableOf(root->params().value(Value(u"items"_qs)));
    ValueList list;
    list.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        list.push_back(Value(QStringLiteral("item %1").arg(i)));
    int round = 0;
    for (auto _ : state) {
        list[std::size_t(round % kRecords)] = Value(round);
        ++round;
        items->setValue(Value::list(list));
        page.clock->flush();
    }
    benchmark::DoNotOptimize(storage->values.value(u"items"_qs));
}
BENCHMARK(BM_StorageListWritePass)->Unit(benchmark::kMillisecond);

} // namespace
