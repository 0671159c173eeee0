#pragma once

// In-memory hosts for the data controllers and elements: a record store that keeps JSON copies
// (as a real store would), project files served from a table, key-value storage, and a helper
// that runs a task to its end on the fake clock.

#include "render_test_support.h"

#include "render/host_interfaces.h"

#include "base/json.h"

#include "engine/fake_clock.h"

#include <map>
#include <optional>

namespace quorl::testing {

class InMemoryRecordStore final : public QuorlRecordStoreInterface {
public:
    Task<std::vector<MapRef>> list(QString collection) override;
    Task<> put(QString collection, MapRef record) override;
    Task<> remove(QString collection, QString id) override;
    Task<> clear(QString collection) override;
    Task<QStringList> collections() override;
    Task<std::int64_t> schemaVersion(QString collection) override;
    Task<> setSchemaVersion(QString collection, std::int64_t version) override;

    // Stores without going through put (a record written by an earlier run).
    void seed(const QString& collection, const QString& json);
    // The stored record of the id as compact JSON, or nothing.
    std::optional<QString> storedJson(const QString& collection, const QString& id) const;
    std::size_t storedCount(const QString& collection) const;

    // Operations seen, one line each ("put notes/r1", "clear notes", "list notes").
    QStringList log;
    // list() throws while set.
    bool failLists = false;
    // list() of a collection answers after this many milliseconds of the engine's clock.
    QHash<QString, int> listDelayMs;
    // put() throws once this many records were put; -1: never.
    int failPutsAfter = -1;
    int puts = 0;
    std::map<QString, std::map<QString, QString>> records;
    std::map<QString, std::int64_t> versions;
};

class InMemoryProjectFiles final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString path) override;
    QHash<QString, QString> files;
    QStringList reads;
    // Answers after this many milliseconds of the engine's clock (0: at once).
    int delayMs = 0;
};

class InMemoryKeyValues final : public QuorlStorageInterface {
public:
    Value getValue(const QString& key) override { return values.value(key); }
    // Keeps texts, bools and numbers, as the application's storage does; null removes.
    void setValue(const QString& key, const Value& value) override;
    QHash<QString, Value> values;
    int writes = 0;
};

// An HTTP client host that records every request and answers from a script per address: each
// request takes the next answer of its address (the last one stays), after its delay on the
// engine's clock. An address with no answers gets 200 and "{}".
class FakeHttpClient final : public QuorlHttpClientInterface {
public:
    struct Answer {
        int status = 200;
        QString body = u"{}"_qs;
        int delayMs = 0;
        // Throws instead of answering (a refused connection).
        bool throws = false;
    };
    struct Request {
        QString method;
        QString url;
        std::optional<QString> body;
        QHash<QString, QString> headers;
    };
    Task<QuorlHttpResponse> send(QString method, QString url,
                                 QuorlHttpRequestOptions options) override;
    QHash<QString, QList<Answer>> answers;
    std::vector<Request> requests;
};

// The HTTP cache host in memory.
class InMemoryCache final : public QuorlCacheInterface {
public:
    Task<std::optional<QString>> get(QString key) override;
    Task<> set(QString key, QString text) override;
    Task<> clear() override;
    QHash<QString, QString> entries;
    int gets = 0;
};

// Lists and maps compare by identity; their JSON text compares by content.
inline QString jsonTextOf(const Value& value)
{
    return encodeJson(value).value_or(u"<not JSON>"_qs);
}

// Runs the task to its end, flushing the clock's microtasks and due timers.
template <class T> T runToEnd(FakeClock& clock, Task<T> task)
{
    std::optional<T> out;
    [](Task<T> running, std::optional<T>* result) -> Task<> {
        T value = co_await std::move(running);
        result->emplace(std::move(value));
    }(std::move(task), &out);
    for (int round = 0; round < 1000 && !out; ++round)
        clock.flush();
    EXPECT_TRUE(out.has_value()) << "the task did not end";
    return out ? std::move(*out) : T();
}

inline void runToEnd(FakeClock& clock, Task<> task)
{
    bool done = false;
    [](Task<> running, bool* finished) -> Task<> {
        co_await std::move(running);
        *finished = true;
    }(std::move(task), &done);
    for (int round = 0; round < 1000 && !done; ++round)
        clock.flush();
    EXPECT_TRUE(done) << "the task did not end";
}

} // namespace quorl::testing
