/*
 * Checks the preferences file, the record store and the HTTP cache on real files in a temporary
 * folder that each test gets for itself. Store operations are coroutine tasks: the fixture's run
 * starts one, flushes the fake clock and returns the result, so no test waits in real time. A
 * restart is played by destroying or resetting a store, or by opening another one on the same
 * folder. File sizes are read from disk, because the cache has to bound the file and not just its
 * entries.
 */
#include "shell/http_cache_box.h"
#include "shell/key_value_storage.h"
#include "shell/record_store.h"

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class StorageTest : public ::testing::Test {
protected:
    // Flushing the clock runs the queued work, after which the callback has filled the result. A
    // task that is still pending fails the test without ending it and yields T(), so T must be
    // default constructible.
    template <class T> T run(Task<T> task)
    {
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        m_clock->flush();
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        return result ? std::move(*result) : T();
    }
    // A separate overload, since a task without a value has nothing to put into an optional.
    void run(Task<> task)
    {
        bool finished = false;
        auto done = std::move(task).then([&] { finished = true; });
        m_clock->flush();
        EXPECT_TRUE(finished) << "the task did not finish";
    }

    // Every call makes a new store on the same folder, so a second call acts like a later start of
    // the program. The lambda captures the folder by value because it outlives this function. The
    // fixture does not create the folder; the store has to.
    RecordStore records()
    {
        const QString folder = m_folder.filePath(QStringLiteral("support"));
        return RecordStore([folder]() -> Task<std::optional<QString>> { co_return folder; },
                           QStringLiteral("quorl_records"));
    }

    // Only for literals that are valid JSON objects, since the decoded result is dereferenced at
    // once.
    static MapRef record(const char16_t* json) { return decodeJson(QStringView(json))->toMap(); }

    // Keeps the order of the list, so comparing the ids also checks the sorting.
    static QStringList idsOf(const std::vector<MapRef>& list)
    {
        QStringList ids;
        for (const MapRef& item : list)
            ids << item->value(QStringLiteral("id")).toString();
        return ids;
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    // Takes the clock declared above it, and the scope below refers to this engine, so the three
    // members must keep their order.
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_folder;
};

TEST_F(StorageTest, PreferencesKeepTypedValuesAcrossStarts)
{
    const QString file = m_folder.filePath(QStringLiteral("preferences.json"));
    {
        // The inner block ends the first storage, so the values read after it can only come from
        // the file.
        PreferencesFileStorage storage(file);
        ASSERT_TRUE(storage.init());
        EXPECT_FALSE(storage.init());
        // The deleter does nothing because the storage lives on the stack. The adapter is declared
        // after it and so is destroyed before it.
        AdapterQuorlStorage adapter(std::shared_ptr<KeyValueStorage>(&storage, [](auto*) {}));
        adapter.setValue(QStringLiteral("text"), QStringLiteral("ü"));
        adapter.setValue(QStringLiteral("flag"), true);
        // 1 << 40 is 1099511627776, too large for 32 bits. The isInt check further down makes sure
        // that the way through JSON has not turned it into a floating-point number.
        adapter.setValue(QStringLiteral("count"), std::int64_t(1) << 40);
        adapter.setValue(QStringLiteral("ratio"), 0.5);
        adapter.setValue(QStringLiteral("gone"), QStringLiteral("x"));
        // Setting a null value removes the key, also for the next start.
        adapter.setValue(QStringLiteral("gone"), Value());
        adapter.setValue(QStringLiteral("text"), Value(std::make_shared<ValueList>())); // dropped
        // Read before the flush, so the value comes from memory and not from the file.
        EXPECT_EQ(adapter.getValue(QStringLiteral("text")), Value(QStringLiteral("ü")));
        m_clock->flush(); // written from a microtask
        EXPECT_TRUE(readFileBytes(file));
    }
    PreferencesFileStorage again(file);
    ASSERT_TRUE(again.init());
    EXPECT_EQ(again.get(QStringLiteral("text")), Value(QStringLiteral("ü")));
    EXPECT_EQ(again.get(QStringLiteral("flag")), Value(true));
    EXPECT_TRUE(again.get(QStringLiteral("count")).isInt());
    EXPECT_EQ(again.get(QStringLiteral("count")), Value(std::int64_t(1) << 40));
    EXPECT_EQ(again.get(QStringLiteral("ratio")), Value(0.5));
    EXPECT_TRUE(again.get(QStringLiteral("gone")).isNull());

    // Broken JSON must not stop the start: init still succeeds and the storage is simply empty.
    ASSERT_TRUE(writeFileAtomically(file, "{\"cut off"));
    PreferencesFileStorage damaged(file);
    ASSERT_TRUE(damaged.init());
    EXPECT_TRUE(damaged.get(QStringLiteral("text")).isNull());
}

TEST_F(StorageTest, RecordsArePutListedAndDeletedByCollection)
{
    RecordStore store = records();
    run(store.put(QStringLiteral("notes"), record(uR"({"id": "b", "text": "first"})")));
    run(store.put(QStringLiteral("notes"), record(uR"({"id": "a", "n": 1})")));
    // The same id again replaces the record, so "b" ends up with the text "second" and is listed
    // once.
    run(store.put(QStringLiteral("notes"), record(uR"({"id": "b", "text": "second"})")));
    // An id must be a non-empty string. This put and the next one complete as tasks but store
    // nothing.
    run(store.put(QStringLiteral("notes"), record(uR"({"id": 5})")));
    run(store.put(QStringLiteral("notes"), record(uR"({"id": ""})")));
    std::vector<MapRef> listed = run(store.list(QStringLiteral("notes")));
    // "b" was put first, yet "a" comes first: the list is ordered by id.
    EXPECT_EQ(idsOf(listed), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(listed[1]->value(QStringLiteral("text")), Value(QStringLiteral("second")));
    EXPECT_FALSE(RecordStore::recordId(*record(uR"({"id": 5})")));
    EXPECT_EQ(RecordStore::recordId(*record(uR"({})")).error().message,
              u"A record needs a non-empty string id");

    // Collections and ids with "/" never meet.
    run(store.put(QStringLiteral("a"), record(uR"({"id": "b/c"})")));
    run(store.put(QStringLiteral("a/b"), record(uR"({"id": "c"})")));
    // Joined with a plain "/", both pairs would give "a/b/c" and overwrite each other.
    EXPECT_NE(RecordStore::recordKey(QStringLiteral("a"), QStringLiteral("b/c")),
              RecordStore::recordKey(QStringLiteral("a/b"), QStringLiteral("c")));
    run(store.setSchemaVersion(QStringLiteral("a"), 3));
    // A schema version alone does not make a collection, so this name is missing from the list
    // below.
    run(store.setSchemaVersion(QStringLiteral("versioned only"), 2));
    EXPECT_EQ(run(store.collections()),
              (QStringList{QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("notes")}));
    // Removes the records of "a" but keeps its schema version of 3. The collection "a/b" is
    // untouched although its name starts the same way.
    run(store.clear(QStringLiteral("a")));
    EXPECT_TRUE(run(store.list(QStringLiteral("a"))).empty());
    EXPECT_EQ(idsOf(run(store.list(QStringLiteral("a/b")))), QStringList{QStringLiteral("c")});
    EXPECT_EQ(run(store.schemaVersion(QStringLiteral("a"))), 3);
    EXPECT_EQ(run(store.schemaVersion(QStringLiteral("never"))), 0);

    run(store.remove(QStringLiteral("notes"), QStringLiteral("a")));
    EXPECT_EQ(idsOf(run(store.list(QStringLiteral("notes")))), QStringList{QStringLiteral("b")});
    // Lets go of the open box; a new store on the same folder must then still find the one
    // remaining note.
    store.reset();
    EXPECT_EQ(idsOf(run(records().list(QStringLiteral("notes")))),
              QStringList{QStringLiteral("b")});
}

TEST_F(StorageTest, TheBoxOpensOnceForEveryOperationAfterIt)
{
    const QString folder = m_folder.filePath(QStringLiteral("support"));
    int asked = 0;
    RecordStore store(
        [folder, &asked]() -> Task<std::optional<QString>> {
            // The folder is asked for when the box opens, so this counts openings: one for the
            // first three operations, and a second after reset.
            ++asked;
            co_return folder;
        },
        QStringLiteral("quorl_records"));
    run(store.put(QStringLiteral("notes"), record(uR"({"id": "a"})")));
    run(store.put(QStringLiteral("notes"), record(uR"({"id": "b"})")));
    EXPECT_EQ(idsOf(run(store.list(QStringLiteral("notes")))),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(asked, 1) << "the open box is kept, not opened again for each operation";
    store.reset();
    run(store.list(QStringLiteral("notes")));
    EXPECT_EQ(asked, 2);
}

TEST_F(StorageTest, MarkupNamesAreDataNeverSql)
{
    RecordStore store = records();
    // Pasted into a statement, this name would end the quoted text and add commands of its own. It
    // has to work as an ordinary collection name.
    const QString hostile = QStringLiteral("x' OR '1'='1'; DROP TABLE box; --");
    run(store.put(hostile, record(uR"({"id": "1"})")));
    run(store.put(QStringLiteral("safe"), record(uR"({"id": "2"})")));
    // "%" and "_" are wildcards in an SQL LIKE pattern, so they show whether names are matched
    // literally.
    run(store.put(QStringLiteral("%"), record(uR"({"id": "3"})")));
    EXPECT_EQ(idsOf(run(store.list(hostile))), QStringList{QStringLiteral("1")});
    EXPECT_EQ(idsOf(run(store.list(QStringLiteral("safe")))), QStringList{QStringLiteral("2")});
    // As a pattern, "_" would match the collection called "%", whose name is one character long.
    EXPECT_TRUE(run(store.list(QStringLiteral("_"))).empty());
    run(store.clear(QStringLiteral("%")));
    // As a pattern, "%" would have cleared everything. Only the collection of that name goes,
    // which leaves two.
    EXPECT_EQ(run(store.collections()).size(), 2);
}

TEST_F(StorageTest, AStoreThatCannotOpenReadsEmptyAndDropsWrites)
{
    // Without a folder, and without the in-memory choice of the next test, there is no box. Writes
    // still complete, and reads give an empty list or version 0.
    RecordStore store([]() -> Task<std::optional<QString>> { co_return std::nullopt; },
                      QStringLiteral("quorl_records"));
    run(store.put(QStringLiteral("notes"), record(uR"({"id": "a"})")));
    EXPECT_TRUE(run(store.list(QStringLiteral("notes"))).empty());
    EXPECT_EQ(run(store.schemaVersion(QStringLiteral("notes"))), 0);
    EXPECT_TRUE(run(store.collections()).isEmpty());
}

TEST_F(StorageTest, AStoreKeptInMemoryWithoutAFolderKeepsRecordsAndVersionsWhileItLives)
{
    const QString notes = QStringLiteral("notes");
    {
        // The folder is missing here too, but inMemory makes the store hold its data itself.
        RecordStore store([]() -> Task<std::optional<QString>> { co_return std::nullopt; },
                          QStringLiteral("quorl_records"), SqliteBox::WithoutFolder::inMemory);
        run(store.put(notes, record(uR"({"id": "a"})")));
        run(store.setSchemaVersion(notes, 3));
        EXPECT_EQ(run(store.list(notes)).size(), 1u);
        EXPECT_EQ(run(store.schemaVersion(notes)), 3);
    }
    // Built with the same arguments, yet it shares nothing with the store before it.
    RecordStore next([]() -> Task<std::optional<QString>> { co_return std::nullopt; },
                     QStringLiteral("quorl_records"), SqliteBox::WithoutFolder::inMemory);
    EXPECT_TRUE(run(next.list(notes)).empty()) << "nothing outlives the store";
}

TEST_F(StorageTest, TheHttpCacheKeepsTextsAcrossStartsAndClears)
{
    const QString folder = m_folder.filePath(QStringLiteral("support"));
    auto at = [folder]() -> Task<std::optional<QString>> { co_return folder; };
    // The NUL character in the middle must survive as part of the key; handled as a C string, the
    // key would end after "scope".
    const QString key = QStringLiteral("scope") + QChar(0) + QStringLiteral("http:GET:0123");
    {
        HttpCacheBox cache(at);
        EXPECT_EQ(run(cache.get(key)), std::nullopt);
        run(cache.set(key, QStringLiteral("{\"url\":\"a\"}")));
        run(cache.set(key, QStringLiteral("{\"url\":\"b\"} ünï")));
        run(cache.set(QStringLiteral("x'); DROP TABLE box; --"), QStringLiteral("kept")));
    }
    HttpCacheBox later(at);
    EXPECT_EQ(run(later.get(key)), QStringLiteral("{\"url\":\"b\"} ünï"));
    EXPECT_EQ(run(later.get(QStringLiteral("x'); DROP TABLE box; --"))), QStringLiteral("kept"));
    // Each "x" counts as one byte, so this text is exactly one byte over the limit.
    run(later.set(QStringLiteral("big"), QString(HttpCacheBox::kMaxEntryBytes + 1, u'x')));
    EXPECT_EQ(run(later.get(QStringLiteral("big"))), std::nullopt) << "too large to keep";
    run(later.clear());
    EXPECT_EQ(run(later.get(key)), std::nullopt);

    // With no folder the cache accepts the text and loses it, so the following get is a plain
    // miss.
    HttpCacheBox nowhere([]() -> Task<std::optional<QString>> { co_return std::nullopt; });
    run(nowhere.set(key, QStringLiteral("lost")));
    EXPECT_EQ(run(nowhere.get(key)), std::nullopt);
}

TEST_F(StorageTest, TheHttpCacheStaysWithinItsSizeAndAge)
{
    const QString folder = m_folder.filePath(QStringLiteral("support"));
    auto at = [folder]() -> Task<std::optional<QString>> { co_return folder; };
    const QString file = folder + u"/quorl_http_cache.sqlite"_qs;
    // The total of 1 << 20 is 1048576 bytes, exactly four of the 256 KiB answers stored below. One
    // answer also fits under the limit of 300 KiB for an entry.
    HttpCacheBox cache(at, {.maxEntryBytes = 300 * 1024, .maxTotalBytes = 1 << 20});
    auto keyOf = [](int showing, int answer) -> QString {
        return QStringLiteral("scope-%1").arg(showing) + QChar(0) +
               QStringLiteral("http:GET:%1").arg(answer);
    };
    // Four showings, each under a scope of its own, each storing 3 MiB of answers.
    for (int showing = 0; showing < 4; ++showing) {
        for (int answer = 0; answer < 12; ++answer) {
            // A second between writes gives every entry its own time, so it is clear which one is
            // the oldest.
            m_clock->advanceMillis(1000);
            run(cache.set(keyOf(showing, answer), QString(256 * 1024, QChar(u'a' + answer))));
        }
        // The bound of 2 MiB is on the file itself, while 12 MiB are written over the four rounds.
        EXPECT_LT(QFileInfo(file).size(), 2 << 20) << "after showing " << showing;
    }
    // The newest four fit; the oldest went first.
    for (int answer = 0; answer < 12; ++answer)
        EXPECT_EQ(run(cache.get(keyOf(3, answer))).has_value(), answer >= 8) << answer;
    // This was the last answer of the showing before. It is gone as well, because the total is
    // shared by all scopes and is not counted for each one.
    EXPECT_FALSE(run(cache.get(keyOf(2, 11))).has_value());

    // Too large for one entry: not kept, and the older text of its key goes.
    const QString kept = keyOf(3, 11);
    run(cache.set(kept, QString(300 * 1024 + 1, u'x')));
    EXPECT_EQ(run(cache.get(kept)), std::nullopt);

    // A day later nothing is read, and the expired entries are removed.
    run(cache.set(kept, QStringLiteral("fresh")));
    // No age is given in the options above, so the default applies. One millisecond more than 24
    // hours is past it.
    m_clock->advanceMillis(24LL * 60 * 60 * 1000 + 1);
    EXPECT_EQ(run(cache.get(kept)), std::nullopt);
    run(cache.set(QStringLiteral("new"), QStringLiteral("answer")));
    HttpCacheBox reopened(at);
    EXPECT_EQ(run(reopened.get(QStringLiteral("new"))), QStringLiteral("answer"));
    // 256 KiB is the size of just one of the large answers. SQLite normally keeps the pages of
    // deleted rows in the file for reuse, so the cache must take a step of its own to shrink it.
    EXPECT_LT(QFileInfo(file).size(), 256 * 1024) << "the space of the removed entries went back";
}

TEST_F(StorageTest, AnHttpCacheFileFromBeforeIsTrimmedAtOnce)
{
    const QString folder = m_folder.filePath(QStringLiteral("support"));
    auto at = [folder]() -> Task<std::optional<QString>> { co_return folder; };
    {
        // A file of the form that only ever grew: key and value alone.
        SqliteBox old(at, QStringLiteral("quorl_http_cache"));
        const auto box = run(old.open());
        ASSERT_TRUE(box);
        // Eight values of 512 KiB make 4 MiB, and the database's own pages push the file above the
        // 4 << 20 checked below. The block then closes this box before the cache opens the file.
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(box->run("INSERT INTO box (key, value) VALUES (?1, ?2)",
                                 {QByteArray::number(i), QByteArray(512 * 1024, 'x')}));
    }
    const QString file = folder + u"/quorl_http_cache.sqlite"_qs;
    EXPECT_GT(QFileInfo(file).size(), 4 << 20);
    HttpCacheBox cache(at);
    // The key "1" exists in the old file, but its entry has no time stored with it and is not
    // served.
    EXPECT_EQ(run(cache.get(QStringLiteral("1"))), std::nullopt);
    run(cache.set(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_EQ(run(cache.get(QStringLiteral("a"))), QStringLiteral("b"));
    EXPECT_LT(QFileInfo(file).size(), 256 * 1024);
}

TEST_F(StorageTest, AnHttpCacheFileThatIsALinkIsNotUsedAndADamagedOneIsMadeAnew)
{
    const QString folder = m_folder.filePath(QStringLiteral("support"));
    // Made by hand because the link has to be in place before a cache first opens the folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    auto at = [folder]() -> Task<std::optional<QString>> { co_return folder; };
    const QString file = folder + u"/quorl_http_cache.sqlite"_qs;

    // A link to a file elsewhere: nothing is read from it or written through it.
    const QString outside = m_folder.filePath(QStringLiteral("outside.sqlite"));
    {
        // The cache writes this file itself, in the parent folder, so it is a valid database with
        // a readable entry. If the entry is not found later, the link is the reason and not the
        // content.
        HttpCacheBox elsewhere(
            [dir = m_folder.path()]() -> Task<std::optional<QString>> { co_return dir; });
        run(elsewhere.set(QStringLiteral("k"), QStringLiteral("planted")));
    }
    ASSERT_TRUE(
        QFile::rename(m_folder.filePath(QStringLiteral("quorl_http_cache.sqlite")), outside));
    // A copy of all the bytes, compared again at the end to show that nothing was written through
    // the link.
    const QByteArray outsideBefore = *readFileBytes(outside, 1 << 20);
    ASSERT_TRUE(QFile::link(outside, file));
    {
        HttpCacheBox linked(at);
        EXPECT_EQ(run(linked.get(QStringLiteral("k"))), std::nullopt);
        // The write completes without an error but is dropped, so the next get still finds
        // nothing.
        run(linked.set(QStringLiteral("k"), QStringLiteral("written")));
        EXPECT_EQ(run(linked.get(QStringLiteral("k"))), std::nullopt);
    }
    EXPECT_TRUE(QFileInfo(file).isSymLink()) << "the link is left as it is";
    EXPECT_EQ(*readFileBytes(outside, 1 << 20), outsideBefore);

    // A file that is no database: made anew, and the cache works again.
    ASSERT_TRUE(QFile::remove(file));
    // An SQLite file starts with a fixed header, which these 4096 equal bytes do not have, so it
    // cannot be opened as a database.
    ASSERT_TRUE(writeFileAtomically(file, QByteArray(4096, '\x7f')));
    HttpCacheBox damaged(at);
    run(damaged.set(QStringLiteral("k"), QStringLiteral("again")));
    EXPECT_EQ(run(damaged.get(QStringLiteral("k"))), QStringLiteral("again"));
}

} // namespace
} // namespace quorl
