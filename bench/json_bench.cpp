// Reading and writing a generated JSON document of about 10 MB, beside nlohmann's own ordered_json
// parse and dump of the same bytes, so that the cost of building Values shows against a baseline.
//
// The "Beside" rows time ours and nlohmann's in alternating rounds inside one benchmark, so a busy
// machine slows both alike; their counters give each side's median round in milliseconds and the
// ratio (`nlohmann_per_ours` above 1 means ours is faster). The targets read off those rows:
// decode and free at least 2x faster than nlohmann, compact and pretty encode at least 1.5x.
//
// The `faults` counters are minor page faults per run (getrusage): memory that is handed back to
// the system between runs faults in again on the next one.

#include "base/json.h"
#include "base/value_map.h"

#include "support/page_faults.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace quorl {
namespace {

constexpr qsizetype kTargetBytes = 10 * 1024 * 1024;

// A small deterministic generator, so every run measures the same document.
class Numbers {
public:
    std::uint32_t next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(m_state >> 33);
    }
    double unit() { return next() / 2147483648.0; }

private:
    std::uint64_t m_state = 42;
};

Value record(Numbers& numbers, std::int64_t id)
{
    static const char16_t* const kNames[] = {u"Anna", u"Борис", u"Zoë", u"李雷", u"Ωmega 😀"};
    static const char16_t* const kTags[] = {u"alpha", u"beta", u"gamma", u"δέλτα", u"e/f"};

    Value position = Value::map();
    position.toMap()->insert(Value(u"x"), Value(numbers.unit() * 1000.0));
    position.toMap()->insert(Value(u"y"), Value(-numbers.unit()));

    ValueList tags;
    for (std::uint32_t i = 0, n = numbers.next() % 4; i < n; ++i)
        tags.push_back(Value(kTags[numbers.next() % 5]));

    Value item = Value::map();
    ValueMap& map = *item.toMap();
    map.insert(Value(u"id"), Value(id));
    map.insert(Value(u"name"), Value(kNames[numbers.next() % 5]));
    map.insert(Value(u"score"), Value(numbers.unit() * 100.0));
    map.insert(Value(u"count"), Value(std::int64_t(numbers.next())));
    map.insert(Value(u"active"), Value(numbers.next() % 2 == 0));
    map.insert(Value(u"parent"), Value());
    map.insert(Value(u"tags"), Value::list(std::move(tags)));
    map.insert(Value(u"position"), position);
    map.insert(Value(u"note"), Value(u"line one\nline \"two\"\ttabbed \\ path/to/file — done"));
    return item;
}

// The root of the document, holding `records`.
Value documentOf(ValueList records)
{
    Value root = Value::map();
    root.toMap()->insert(Value(u"version"), Value(3));
    root.toMap()->insert(Value(u"records"), Value::list(std::move(records)));
    return root;
}

// The document's records built value by value, as a program builds what it writes: the same
// records every time.
Value documentByCode(std::size_t recordCount)
{
    Numbers numbers;
    ValueList records;
    records.reserve(recordCount);
    for (std::size_t i = 0; i < recordCount; ++i)
        records.push_back(record(numbers, std::int64_t(i)));
    return documentOf(std::move(records));
}

// The document's bytes; the rows that write a tree built by code build their own
// (documentByCode), so that the other rows run in a heap that holds no such tree.
struct Document {
    QByteArray utf8;
    QString text;
    std::size_t records = 0;
    qsizetype compactBytes = 0;
};

const Document& document()
{
    static const Document doc = [] {
        Document result;
        {
            Numbers numbers;
            ValueList records;
            // Grow in steps until the written form reaches the target size.
            while (result.utf8.size() < kTargetBytes) {
                for (int i = 0; i < 2000; ++i)
                    records.push_back(record(numbers, std::int64_t(records.size())));
                result.utf8 = encodeJsonUtf8(documentOf(records), JsonStyle::Pretty).value();
            }
            result.records = records.size();
            result.compactBytes = encodeJsonUtf8(documentOf(records), JsonStyle::Compact)->size();
        }
        // The tree is gone; its memory goes back, so that what the rows allocate next does not
        // lie wherever its pieces were.
        malloc_trim(0);
        result.text = QString::fromUtf8(result.utf8);
        return result;
    }();
    return doc;
}

void reportBytes(benchmark::State& state, qsizetype bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

// Minor page faults per iteration since `before` (bench::minorPageFaults()).
void reportFaults(benchmark::State& state, std::int64_t before)
{
    state.counters["faults"] = benchmark::Counter(double(bench::minorPageFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// ---- Reading ----

void BM_DecodeJsonUtf8(benchmark::State& state)
{
    const Document& doc = document();
    const std::int64_t faultsBefore = bench::minorPageFaults();
    for (auto _ : state) {
        Result<Value> value = decodeJsonUtf8(doc.utf8);
        if (!value)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(value);
    }
    reportFaults(state, faultsBefore);
    reportBytes(state, doc.utf8.size());
}
BENCHMARK(BM_DecodeJsonUtf8)->Unit(benchmark::kMillisecond);

void BM_DecodeJsonText(benchmark::State& state)
{
    const Document& doc = document();
    const std::int64_t faultsBefore = bench::minorPageFaults();
    for (auto _ : state) {
        Result<Value> value = decodeJson(doc.text);
        if (!value)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(value);
    }
    reportFaults(state, faultsBefore);
    reportBytes(state, doc.utf8.size());
}
BENCHMARK(BM_DecodeJsonText)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state)
{
    const Document& doc = document();
    const std::int64_t faultsBefore = bench::minorPageFaults();
    for (auto _ : state) {
        nlohmann::ordered_json json =
            nlohmann::ordered_json::parse(doc.utf8.begin(), doc.utf8.end());
        benchmark::DoNotOptimize(json);
    }
    reportFaults(state, faultsBefore);
    reportBytes(state, doc.utf8.size());
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

// ---- Writing ----

// The size of the document written in a style, in UTF-8 bytes: the unit of every rate here.
qsizetype encodedSize(JsonStyle style)
{
    return style == JsonStyle::Pretty ? document().utf8.size() : document().compactBytes;
}

void BM_EncodeJsonUtf8(benchmark::State& state)
{
    const Value value = documentByCode(document().records);
    const auto style = JsonStyle(state.range(0));
    for (auto _ : state) {
        Result<QByteArray> utf8 = encodeJsonUtf8(value, style);
        benchmark::DoNotOptimize(utf8);
    }
    reportBytes(state, encodedSize(style));
}
BENCHMARK(BM_EncodeJsonUtf8)
    ->ArgName("pretty")
    ->Arg(int(JsonStyle::Compact))
    ->Arg(int(JsonStyle::Pretty))
    ->Unit(benchmark::kMillisecond);

void BM_EncodeJsonText(benchmark::State& state)
{
    const Value value = documentByCode(document().records);
    const auto style = JsonStyle(state.range(0));
    for (auto _ : state) {
        Result<QString> text = encodeJson(value, style);
        benchmark::DoNotOptimize(text);
    }
    reportBytes(state, encodedSize(style));
}
BENCHMARK(BM_EncodeJsonText)
    ->ArgName("pretty")
    ->Arg(int(JsonStyle::Compact))
    ->Arg(int(JsonStyle::Pretty))
    ->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state)
{
    const Document& doc = document();
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(doc.utf8.begin(), doc.utf8.end());
    const auto style = JsonStyle(state.range(0));
    const int indent = style == JsonStyle::Pretty ? 2 : -1;
    for (auto _ : state) {
        std::string text = json.dump(indent);
        benchmark::DoNotOptimize(text);
    }
    // The same unit as our writer's rows, although nlohmann writes doubles a little differently.
    reportBytes(state, encodedSize(style));
}
BENCHMARK(BM_NlohmannDump)
    ->ArgName("pretty")
    ->Arg(int(JsonStyle::Compact))
    ->Arg(int(JsonStyle::Pretty))
    ->Unit(benchmark::kMillisecond);

// ---- Side by side ----

template <class Work> double millisecondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Ours, class Theirs>
void alternate(benchmark::State& state, qsizetype bytes, Ours&& ours, Theirs&& theirs)
{
    std::vector<double> oursMs;
    std::vector<double> theirsMs;
    std::vector<double> oursFaults;
    std::vector<double> theirsFaults;
    for (auto _ : state) {
        std::int64_t before = bench::minorPageFaults();
        oursMs.push_back(millisecondsOf(ours));
        oursFaults.push_back(double(bench::minorPageFaults() - before));
        before = bench::minorPageFaults();
        theirsMs.push_back(millisecondsOf(theirs));
        theirsFaults.push_back(double(bench::minorPageFaults() - before));
    }
    state.counters["ours_ms"] = median(oursMs);
    state.counters["nlohmann_ms"] = median(theirsMs);
    state.counters["nlohmann_per_ours"] = median(theirsMs) / median(oursMs);
    // The median round's faults: the first round maps the memory every later one reuses.
    state.counters["ours_faults"] = median(oursFaults);
    state.counters["nlohmann_faults"] = median(theirsFaults);
    reportBytes(state, bytes);
}

// ---- Building by code ----

// Bytes the allocator has handed out and not taken back, including blocks of their own mapping.
std::int64_t allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}

// Building the document's records value by value, as record() does for the encode rows, and the
// memory they hold once built (`bytes_per_record`); freeing them is not timed.
void BM_BuildRecordsByCode(benchmark::State& state)
{
    const std::size_t count = document().records;
    std::vector<double> heldBytes;
    for (auto _ : state) {
        const std::int64_t before = allocatedBytes();
        Numbers numbers;
        ValueList records;
        records.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(record(numbers, std::int64_t(i)));
        heldBytes.push_back(double(allocatedBytes() - before));
        state.PauseTiming();
        records = ValueList();
        state.ResumeTiming();
    }
    state.counters["records"] = double(count);
    // The median round's: freed pieces the allocator keeps at hand count as handed out.
    state.counters["bytes_per_record"] = median(heldBytes) / double(count);
}
BENCHMARK(BM_BuildRecordsByCode)->Unit(benchmark::kMillisecond)->Iterations(15);

// Reading the bytes into a tree and freeing it, as BM_DecodeJsonUtf8 and BM_NlohmannParse do.
void BM_DecodeBesideNlohmann(benchmark::State& state)
{
    const Document& doc = document();
    alternate(
        state, doc.utf8.size(),
        [&] {
            Result<Value> value = decodeJsonUtf8(doc.utf8);
            if (!value)
                state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(value);
        },
        [&] {
            nlohmann::ordered_json json =
                nlohmann::ordered_json::parse(doc.utf8.begin(), doc.utf8.end());
            benchmark::DoNotOptimize(json);
        });
}
BENCHMARK(BM_DecodeBesideNlohmann)->Unit(benchmark::kMillisecond)->Iterations(15);

// nlohmann's form of record(), built the same way: value by value, with the same numbers.
nlohmann::ordered_json nlohmannRecord(Numbers& numbers, std::int64_t id)
{
    static const char* const kNames[] = {"Anna", "Борис", "Zoë", "李雷", "Ωmega 😀"};
    static const char* const kTags[] = {"alpha", "beta", "gamma", "δέλτα", "e/f"};

    nlohmann::ordered_json position = nlohmann::ordered_json::object();
    position["x"] = numbers.unit() * 1000.0;
    position["y"] = -numbers.unit();

    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    for (std::uint32_t i = 0, n = numbers.next() % 4; i < n; ++i)
        tags.push_back(kTags[numbers.next() % 5]);

    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["id"] = id;
    item["name"] = kNames[numbers.next() % 5];
    item["score"] = numbers.unit() * 100.0;
    item["count"] = std::int64_t(numbers.next());
    item["active"] = numbers.next() % 2 == 0;
    item["parent"] = nullptr;
    item["tags"] = std::move(tags);
    item["position"] = std::move(position);
    item["note"] = "line one\nline \"two\"\ttabbed \\ path/to/file — done";
    return item;
}

// The document as nlohmann holds it when a program builds it value by value.
nlohmann::ordered_json nlohmannDocumentFromCode()
{
    Numbers numbers;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    const std::size_t count = document().records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(nlohmannRecord(numbers, std::int64_t(i)));
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["version"] = 3;
    root["records"] = std::move(records);
    return root;
}

// Writing UTF-8, compact (pretty:0) or indented by two spaces (pretty:1), each side from a tree
// of its own: the one its reader made of the document (from_code:0), or the one a program built
// value by value, whose texts and collections lie scattered in memory (from_code:1).
void BM_EncodeBesideNlohmann(benchmark::State& state)
{
    const Document& doc = document();
    const bool fromCode = state.range(0) == 1;
    const JsonStyle style = state.range(1) == 1 ? JsonStyle::Pretty : JsonStyle::Compact;
    const int nlohmannIndent = style == JsonStyle::Pretty ? 2 : -1;
    // What the rows before freed goes back first, so both trees are laid out alike whichever
    // rows ran before.
    malloc_trim(0);
    const Value value = fromCode ? documentByCode(doc.records) : decodeJsonUtf8(doc.utf8).value();
    const nlohmann::ordered_json json =
        fromCode ? nlohmannDocumentFromCode()
                 : nlohmann::ordered_json::parse(doc.utf8.begin(), doc.utf8.end());
    alternate(
        state, encodedSize(style),
        [&] {
            Result<QByteArray> utf8 = encodeJsonUtf8(value, style);
            benchmark::DoNotOptimize(utf8);
        },
        [&] {
            std::string text = json.dump(nlohmannIndent);
            benchmark::DoNotOptimize(text);
        });
}
BENCHMARK(BM_EncodeBesideNlohmann)
    ->ArgNames({"from_code", "pretty"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace
} // namespace quorl
