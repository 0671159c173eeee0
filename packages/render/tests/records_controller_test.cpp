// The records controller over an in-memory store: stamps, writes, listeners, schema rules,
// migrations, fixtures and the ambient "records" API.

#include "data_test_support.h"

#include "render/ambient_scope.h"
#include "render/data/records_controller.h"
#include "render/precache.h"

#include "base/json.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/functions/local_calendar.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/text_views.h"

#include <QRegularExpression>

namespace quorl::testing {
namespace {

// Gives each test a controller over its own in-memory store and files, which the test also holds.
// A test can therefore seed or break the store behind the controller's back, and compare three
// views of a collection: what a call returned, what is published in cached() and what is stored.
class RecordsControllerTest : public RenderTest {
protected:
    RecordsControllerTest()
    {
        store = std::make_shared<InMemoryRecordStore>();
        files = std::make_shared<InMemoryProjectFiles>();
        controller = QuorlRecordsController::create(store);
    }

    FakeClock& clock() { return tester.clock(); }
    std::int64_t now() { return clock().wallClockMillis(); }

    // Runs a task to its end on the fake clock, so the next line of a test can look at the
    // published list and the store without waiting.
    template <class T> T settle(Task<T> task) { return runToEnd(clock(), std::move(task)); }
    void settle(Task<> task) { runToEnd(clock(), std::move(task)); }

    // The schema has to be among the files before the project is attached. Tests that need a
    // fixture file insert it before calling this for the same reason.
    void attach(const QString& schema)
    {
        files->files.insert(u"data/records/schema.quorl"_qs, schema);
        settle(controller->attachProject(files));
    }

    QuorlRecordsController::Records loaded(const QString& collection)
    {
        // A failed load is noted with EXPECT and ends in a null list, since ASSERT can only be
        // used in functions that return void.
        Result<QuorlRecordsController::Records> list = settle(controller->load(collection));
        EXPECT_TRUE(list.has_value());
        return list ? *list : nullptr;
    }

    // The text must be a valid JSON object; neither the parse result nor the map is checked before
    // use.
    static ValueMap fields(const QString& json) { return *decodeJson(json)->toMap(); }

    static Value field(const Value& record, const QString& key)
    {
        return record.toMap()->value(Value(key));
    }

    // Gives the ids in published order, soft-deleted records included. The collection must have
    // been loaded or written before, as cached() is null when there is no list.
    QStringList idsOf(const QString& collection)
    {
        QStringList ids;
        for (const Value& record : *controller->cached(collection))
            ids << field(record, u"id"_qs).toString();
        return ids;
    }

    std::shared_ptr<InMemoryRecordStore> store;
    std::shared_ptr<InMemoryProjectFiles> files;
    std::shared_ptr<QuorlRecordsController> controller;
};

// ---- Stamps

TEST_F(RecordsControllerTest, AddStampsANewRecord)
{
    const std::int64_t at = now();
    Result<MapRef> record = settle(controller->add(u"notes"_qs, {}));
    ASSERT_TRUE(record);
    const QString id = (*record)->value(Value(u"id"_qs)).toString();
    // The id is built from the time in milliseconds and a counter. The clock stands still between
    // the two adds here, so only the counter, 0 and then 1, keeps their ids apart.
    EXPECT_TRUE(QRegularExpression(u"^r_%1_0$"_qs.arg(at)).match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ((*record)->value(Value(u"createdAt"_qs)), Value(at));
    EXPECT_EQ((*record)->value(Value(u"updatedAt"_qs)), Value(at));
    // Presence and value are checked apart: a new record carries the deletedAt key, with null in
    // it, instead of leaving the key out.
    EXPECT_TRUE((*record)->contains(Value(u"deletedAt"_qs)));
    EXPECT_TRUE((*record)->value(Value(u"deletedAt"_qs)).isNull());
    EXPECT_TRUE(store->storedJson(u"notes"_qs, id).has_value());

    Result<MapRef> second = settle(controller->add(u"notes"_qs, {}));
    EXPECT_TRUE((*second)->value(Value(u"id"_qs)).toString().endsWith(u"_1"_qs));
}

TEST_F(RecordsControllerTest, AddKeepsAGivenCreatedAtAndId)
{
    // The slash in the id must survive on the way to the store, which is asked for the record
    // under the same text. A given createdAt wins over the stamp, while updatedAt is set to the
    // present moment all the same.
    Result<MapRef> record =
        settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a/b\",\"createdAt\":5}"_qs)));
    EXPECT_EQ((*record)->value(Value(u"id"_qs)), Value(u"a/b"_qs));
    EXPECT_EQ((*record)->value(Value(u"createdAt"_qs)), Value(5));
    EXPECT_EQ((*record)->value(Value(u"updatedAt"_qs)), Value(now()));
    EXPECT_TRUE(store->storedJson(u"notes"_qs, u"a/b"_qs).has_value());
}

// ---- Writes

TEST_F(RecordsControllerTest, TwoAddsStartedTogetherBothStay)
{
    // Both tasks exist before either is run to its end. A write that built its list from a state
    // taken before the other add had finished would publish one record and lose the other.
    auto first = controller->add(u"notes"_qs, fields(u"{\"t\":1}"_qs));
    auto second = controller->add(u"notes"_qs, fields(u"{\"t\":2}"_qs));
    settle(std::move(first));
    settle(std::move(second));
    EXPECT_EQ(controller->cached(u"notes"_qs)->size(), 2u);
    EXPECT_EQ(store->storedCount(u"notes"_qs), 2u);
}

TEST_F(RecordsControllerTest, AddWithAKnownIdReplacesTheRecordInPlace)
{
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a\",\"t\":1}"_qs)));
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"b\"}"_qs)));
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a\",\"t\":2}"_qs)));
    // The second write of "a" keeps its first position. Removing and appending would give b, a
    // instead.
    EXPECT_EQ(idsOf(u"notes"_qs), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(field(controller->cached(u"notes"_qs)->at(0), u"t"_qs), Value(2));
}

// A write builds the next list from the rows of the last one; a list a reader kept never changes
// under it, and with no reader left the writes still see every row (the rows are reused then).
TEST_F(RecordsControllerTest, AListAReaderKeptStaysAsItWasThroughLaterWrites)
{
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a\",\"t\":1}"_qs)));
    const QuorlRecordsController::Records kept = controller->cached(u"notes"_qs);
    const QuorlRecordsController::Records keptByLoad = loaded(u"notes"_qs);
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"b\"}"_qs)));
    settle(controller->update(u"notes"_qs, u"a"_qs, fields(u"{\"t\":2}"_qs)));
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(field(kept->at(0), u"t"_qs), Value(1));
    // This compares the lists by pointer, not by content: load() hands out the published list
    // itself, so both readers hold the same one.
    EXPECT_EQ(keptByLoad, kept);

    // Nobody holds the lists now: each write takes the rows of the one before.
    for (int i = 0; i < 3; ++i)
        settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"c%1\"}"_qs.arg(i))));
    settle(controller->update(u"notes"_qs, u"b"_qs, fields(u"{\"t\":3}"_qs)));
    // An update that finds no row comes last on purpose of the check below: if the rows had been
    // taken out of the published list before the id was looked up, the five records would be gone.
    settle(controller->update(u"notes"_qs, u"zzz"_qs, fields(u"{\"t\":4}"_qs)));
    EXPECT_EQ(idsOf(u"notes"_qs), (QStringList{u"a"_qs, u"b"_qs, u"c0"_qs, u"c1"_qs, u"c2"_qs}));
    EXPECT_EQ(field(controller->cached(u"notes"_qs)->at(0), u"t"_qs), Value(2));
    EXPECT_EQ(field(controller->cached(u"notes"_qs)->at(1), u"t"_qs), Value(3));
    EXPECT_EQ(loaded(u"notes"_qs)->size(), 5u) << "an unknown id leaves the published list";
}

TEST_F(RecordsControllerTest, UpdateOfAnUnknownIdDoesNothing)
{
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a\"}"_qs)));
    int heard = 0;
    auto listener = makeQuorlListener([&] { ++heard; });
    controller->addListener(u"notes"_qs, listener);
    // The add above has left entries in the log. Emptying it means that whatever shows up
    // afterwards comes from the update.
    store->log.clear();
    // An unknown id still ends in success. Callers cannot tell from the result whether a record
    // was changed.
    EXPECT_TRUE(settle(controller->update(u"notes"_qs, u"zzz"_qs, fields(u"{\"t\":1}"_qs))));
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(store->log.isEmpty()) << store->log.join(u", "_qs).toStdString();
    controller->removeListener(u"notes"_qs, listener);
}

TEST_F(RecordsControllerTest, RemoveThenRestore)
{
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a\"}"_qs)));
    // Without this step the removal would carry the same time as the add, and the check of
    // updatedAt would pass even if remove() had left that field alone.
    clock().advanceMillis(10);
    settle(controller->remove(u"notes"_qs, u"a"_qs));
    const Value removed = controller->cached(u"notes"_qs)->at(0);
    EXPECT_EQ(field(removed, u"deletedAt"_qs), Value(now()));
    EXPECT_EQ(field(removed, u"updatedAt"_qs), Value(now()));

    // Restoring has no call of its own: it is an update that writes null over deletedAt. The store
    // must receive that null as well, or the record would be deleted again after the next load.
    settle(controller->update(u"notes"_qs, u"a"_qs, fields(u"{\"deletedAt\":null}"_qs)));
    EXPECT_TRUE(field(controller->cached(u"notes"_qs)->at(0), u"deletedAt"_qs).isNull());
    EXPECT_TRUE(store->storedJson(u"notes"_qs, u"a"_qs)->contains(u"\"deletedAt\":null"_qs));
}

TEST_F(RecordsControllerTest, RemoveWhereAndPurgeWhere)
{
    for (const char* json : {R"({"id":"a","n":1})", R"({"id":"b","n":2})", R"({"id":"c","n":3})"})
        settle(controller->add(u"notes"_qs, fields(QString::fromUtf8(json))));
    int heard = 0;
    auto listener = makeQuorlListener([&] { ++heard; });
    controller->addListener(u"notes"_qs, listener);

    auto none = [](const MapRef&) { return false; };
    // The result is the number of records removed. With no match the listeners stay quiet; with
    // two matches below they are called once for the whole batch, not once per record.
    EXPECT_EQ(settle(controller->removeWhere(u"notes"_qs, none)), 0);
    EXPECT_EQ(heard, 0);

    auto small = [](const MapRef& r) { return r->value(Value(u"n"_qs)).toInt() < 3; };
    EXPECT_EQ(settle(controller->removeWhere(u"notes"_qs, small)), 2);
    EXPECT_EQ(heard, 1);
    // Removed records are not removed again.
    clock().advanceMillis(5);
    // Records a and b still satisfy n < 3, so the 0 shows that soft-deleted records are passed
    // over whatever the predicate says. Otherwise their deletedAt would move to the later time.
    EXPECT_EQ(settle(controller->removeWhere(u"notes"_qs, small)), 0);

    // purgeWhere reaches soft-deleted records too.
    auto deleted = [](const MapRef& r) { return !r->value(Value(u"deletedAt"_qs)).isNull(); };
    // Purging drops the rows from the published list and from the store, unlike removal, which
    // only stamps them. Only c, with n = 3, was never removed and so remains in both.
    EXPECT_EQ(settle(controller->purgeWhere(u"notes"_qs, deleted)), 2);
    EXPECT_EQ(idsOf(u"notes"_qs), QStringList{u"c"_qs});
    EXPECT_EQ(store->storedCount(u"notes"_qs), 1u);
    controller->removeListener(u"notes"_qs, listener);
}

TEST_F(RecordsControllerTest, ClearNotifiesBeforeTheStoreIsCleared)
{
    settle(controller->add(u"notes"_qs, fields(u"{\"id\":\"a\"}"_qs)));
    // Neither count can be 99 here, so a listener that was never called fails both checks below.
    std::size_t storedWhenHeard = 99;
    std::size_t publishedWhenHeard = 99;
    auto listener = makeQuorlListener([&] {
        storedWhenHeard = store->storedCount(u"notes"_qs);
        publishedWhenHeard = controller->cached(u"notes"_qs)->size();
    });
    controller->addListener(u"notes"_qs, listener);
    settle(controller->clear(u"notes"_qs));
    // While the listener runs, the list is already empty but the store still holds one record.
    // Readers therefore see the clearing without waiting for the store, and a listener must not
    // take the store as cleared.
    EXPECT_EQ(publishedWhenHeard, 0u);
    EXPECT_EQ(storedWhenHeard, 1u);
    EXPECT_EQ(store->storedCount(u"notes"_qs), 0u);
    controller->removeListener(u"notes"_qs, listener);
}

TEST_F(RecordsControllerTest, ClearAllClearsPublishedAndStoredCollections)
{
    // This collection exists only in the store and was never loaded, so clearAll() cannot rely on
    // the published lists alone. The result of 2 takes in both collections.
    store->seed(u"old"_qs, u"{\"id\":\"x\"}"_qs);
    settle(controller->add(u"notes"_qs, {}));
    EXPECT_EQ(settle(controller->clearAll()), 2);
    EXPECT_EQ(store->storedCount(u"old"_qs), 0u);
    EXPECT_EQ(store->storedCount(u"notes"_qs), 0u);
}

TEST_F(RecordsControllerTest, AListenerThatThrowsDoesNotStopTheOthers)
{
    int heard = 0;
    auto throwing = makeQuorlListener([] { throw std::runtime_error("boom"); });
    auto counting = makeQuorlListener([&] { ++heard; });
    // The throwing listener is added ahead of the counting one. If its exception ended the round
    // of calls, the counter would stay at 0.
    controller->addListener(u"notes"_qs, throwing);
    controller->addListener(u"notes"_qs, counting);
    settle(controller->add(u"notes"_qs, {}));
    EXPECT_EQ(heard, 1);
    controller->removeListener(u"notes"_qs, throwing);
    controller->removeListener(u"notes"_qs, counting);
}

// ---- Loading

TEST_F(RecordsControllerTest, OneLoadIsSharedAndAFailedLoadStaysFailed)
{
    store->seed(u"notes"_qs, u"{\"id\":\"a\"}"_qs);
    auto first = controller->load(u"notes"_qs);
    auto second = controller->load(u"notes"_qs);
    // The two loads are compared by pointer, and the log shows a single read of the store: a load
    // that is asked for while another is under way takes that one's result.
    EXPECT_EQ(*settle(std::move(first)), *settle(std::move(second)));
    EXPECT_EQ(store->log.count(u"list notes"_qs), 1);

    store->failLists = true;
    // Without invalidate() the list that was loaded above would be returned and the failing store
    // never asked.
    controller->invalidate();
    EXPECT_FALSE(settle(controller->load(u"notes"_qs)));
    EXPECT_FALSE(settle(controller->load(u"notes"_qs)));
    // One good read and one failed read make 2. The second failing load adds none, because the
    // failure is kept until the next invalidate() just as a list would be.
    EXPECT_EQ(store->log.count(u"list notes"_qs), 2);
    EXPECT_EQ(controller->cached(u"notes"_qs), nullptr);
}

TEST_F(RecordsControllerTest, ThePrecachePassWarmsCollections)
{
    store->seed(u"notes"_qs, u"{\"id\":\"a\"}"_qs);
    ASSERT_TRUE(bool(quorlPrecacheWarmers().records));
    // The pass reaches the records through a shared hook and not through the controller, yet the
    // list must turn up in this controller's cache.
    settle(quorlPrecacheWarmers().records(u"notes"_qs));
    ASSERT_NE(controller->cached(u"notes"_qs), nullptr);
    EXPECT_EQ(controller->cached(u"notes"_qs)->size(), 1u);
}

TEST_F(RecordsControllerTest, FieldRulesApplyOnLoadAndWrite)
{
    attach(
        u"Collection \"notes\"\n  Field \"n\" type:\"number\"\n  Field \"tag\" default:\"new\""_qs);
    store->seed(u"notes"_qs, u"{\"id\":\"a\",\"n\":\"42\"}"_qs);
    const auto list = loaded(u"notes"_qs);
    // The stored text "42" comes out as the number 42, and the record, which has no tag, gets the
    // default. The add below shows the same conversion on the way in, from "7" to 7.
    EXPECT_EQ(field(list->at(0), u"n"_qs), Value(42));
    EXPECT_EQ(field(list->at(0), u"tag"_qs), Value(u"new"_qs));

    Result<MapRef> added = settle(controller->add(u"notes"_qs, fields(u"{\"n\":\"7\"}"_qs)));
    EXPECT_EQ((*added)->value(Value(u"n"_qs)), Value(7));
}

// ---- Migrations

constexpr const char16_t* kThreeVersions = u"Collection \"notes\" version:3\n"
                                           "  Migration to:3\n"
                                           "    Each (r){ put(r, 'trail', r['trail'] + '3') }\n"
                                           "  Migration to:2\n"
                                           "    Each (r){ put(r, 'trail', r['trail'] + '2') }\n";

// The schema names the step to 3 before the step to 2, so the text shows the order in which they
// ran. Starting at "1", sorted steps give "12" and then "123", while the order of the schema would
// give "132".
TEST_F(RecordsControllerTest, MigrationsRunOnceInOrder)
{
    store->seed(u"notes"_qs, u"{\"id\":\"a\",\"trail\":\"1\"}"_qs);
    store->versions[u"notes"_qs] = 1;
    attach(QString::fromUtf16(kThreeVersions));
    EXPECT_EQ(field(loaded(u"notes"_qs)->at(0), u"trail"_qs), Value(u"123"_qs));
    EXPECT_EQ(store->versions[u"notes"_qs], 3);
    EXPECT_TRUE(store->storedJson(u"notes"_qs, u"a"_qs)->contains(u"\"123\""_qs));

    // Drops the published list, so the next load reads the migrated record from the store. If the
    // steps ran again, the trail would become "12323"; the stored version 3 prevents it.
    controller->invalidate();
    EXPECT_EQ(field(loaded(u"notes"_qs)->at(0), u"trail"_qs), Value(u"123"_qs));
}

TEST_F(RecordsControllerTest, AnEmptyCollectionOnlyRecordsTheNewVersion)
{
    attach(QString::fromUtf16(kThreeVersions));
    EXPECT_TRUE(loaded(u"notes"_qs)->empty());
    // The whole log is compared, so a put or a second listing would fail the test too. The version
    // is stored even with no records, which keeps old steps away from records that are added
    // later.
    EXPECT_EQ(store->log, (QStringList{u"list notes"_qs, u"version notes 3"_qs}));
}

TEST_F(RecordsControllerTest, AFailedMigrationKeepsTheVersionAndIsReported)
{
    // Record a would migrate without trouble, but b makes the step return 5. Since a still has its
    // old trail afterwards, the results for a collection are used together or not at all.
    store->seed(u"notes"_qs, u"{\"id\":\"a\",\"trail\":\"1\"}"_qs);
    store->seed(u"notes"_qs, u"{\"id\":\"b\",\"trail\":\"x\"}"_qs);
    store->versions[u"notes"_qs] = 1;
    attach(u"Collection \"notes\" version:2\n"
           "  Migration to:2\n"
           "    Each (r){ r['trail'] == 'x' ? 5 : put(r, 'trail', 'moved') }\n"_qs);
    const auto list = loaded(u"notes"_qs);
    // Nothing migrated, nothing written: the next load tries again.
    EXPECT_EQ(field(list->at(0), u"trail"_qs), Value(u"1"_qs));
    EXPECT_EQ(store->versions[u"notes"_qs], 1);
    // The log must hold no put at all. Had a been written before b failed, the store would mix new
    // records with the old version, and the next load would migrate a twice.
    EXPECT_FALSE(store->log.join(u","_qs).contains(u"put"_qs));
    const std::vector<tk::Issue> issues = tester.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"Migration to:2 returned int, not a record"_qs))
        << issues[0].message.toStdString();
}

TEST_F(RecordsControllerTest, AMigrationThatLosesTheIdOrOutgrowsTheStoreIsAFailure)
{
    // The separators alone make about 80,000 × 7 = 560,000 characters for each field. The five
    // fields of the second body add up to some 2.8 million, before the numbers between them are
    // counted.
    const QString large = u"join(range(0, 80000), '1234567')"_qs;
    for (const QString& body : {u"mapOf('trail', 'no id')"_qs,
                                u"mapOf('id', r['id'], 'a', %1, 'b', %1, 'c', %1, 'd', %1, "
                                "'e', %1)"_qs.arg(large)}) {
        SCOPED_TRACE(body.toStdString());
        // Each round starts from one old record at version 1. The second round expects an issue of
        // its own, so attaching the project again has to lead to a fresh load and not to the list
        // of the first round.
        store->records.clear();
        store->seed(u"notes"_qs, u"{\"id\":\"a\"}"_qs);
        store->versions[u"notes"_qs] = 1;
        attach(u"Collection \"notes\" version:2\n  Migration to:2\n    Each (r){ "_qs + body +
               u" }\n"_qs);
        const auto list = loaded(u"notes"_qs);
        EXPECT_EQ(field(list->at(0), u"id"_qs), Value(u"a"_qs));
        EXPECT_EQ(store->versions[u"notes"_qs], 1);
        EXPECT_EQ(tester.takeIssues().size(), 1u);
    }
}

// ---- Fixtures

TEST_F(RecordsControllerTest, AnEmptyCollectionImportsItsFixture)
{
    // Three entries give two records, as the bare 7 is not a map and is skipped. The first shows
    // both conversions together: "today" becomes a time and the field rule turns "5" into 5. The
    // second has no id and gets a stamped one, and its relative values sit inside a list.
    files->files.insert(u"data/records/notes.fixture.json"_qs,
                        uR"([{"id":"f1","when":"today","n":"5"},7,{"tags":["-1d","3D"]}])"_qs);
    attach(u"Collection \"notes\" version:4\n  Field \"n\" type:\"number\""_qs);
    const auto list = loaded(u"notes"_qs);
    ASSERT_EQ(list->size(), 2u);
    const Result<LocalDateTime> local = localDateTimeOf(now());
    const std::int64_t midnight = timestampOfLocal(local->year, local->month, local->day, 0, 0, 0);
    EXPECT_EQ(field(list->at(0), u"when"_qs), Value(midnight));
    EXPECT_EQ(field(list->at(0), u"n"_qs), Value(5));
    const Value tags = field(list->at(1), u"tags"_qs);
    // The expected day is one less than the present one. On the first of a month that is day 0,
    // which timestampOfLocal() has to take as the last day of the month before.
    EXPECT_EQ(tags.toList()->at(0),
              Value(timestampOfLocal(local->year, local->month, local->day - 1, 0, 0, 0)));
    EXPECT_EQ(tags.toList()->at(1), Value(u"3D"_qs));
    EXPECT_TRUE(field(list->at(1), u"id"_qs).toString().startsWith(u"r_"_qs));
    EXPECT_EQ(store->storedCount(u"notes"_qs), 2u);
    // Fixture records count as current: no migration runs over them.
    EXPECT_EQ(store->versions[u"notes"_qs], 4);
}

TEST_F(RecordsControllerTest, FixturesThatImportNothing)
{
    struct Case {
        const char* name;
        QString fixture;
        bool stored;
    };
    // The flag says whether the store already holds a record. It decides both what is loaded and
    // whether the fixture file may be opened at all.
    const Case cases[] = {
        {"an object", u"{\"id\":\"x\"}"_qs, false},
        {"not JSON", u"[{"_qs, false},
        {"a collection with stored records", u"[{\"id\":\"f\"}]"_qs, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        store->records.clear();
        files->reads.clear();
        if (row.stored)
            store->seed(u"notes"_qs, u"{\"id\":\"kept\"}"_qs);
        files->files.insert(u"data/records/notes.fixture.json"_qs, row.fixture);
        settle(controller->attachProject(files));
        controller->invalidate();
        const auto list = loaded(u"notes"_qs);
        EXPECT_EQ(list->size(), row.stored ? 1u : 0u);
        // Stored records keep the file from being read, so this expects more than an unused
        // result. For the two bad files the read does happen and yields an empty collection.
        EXPECT_EQ(files->reads.contains(u"data/records/notes.fixture.json"_qs), !row.stored);
    }
}

TEST_F(RecordsControllerTest, AFixtureWhoseWriteFailsHalfwayImportsNothing)
{
    files->files.insert(u"data/records/notes.fixture.json"_qs,
                        uR"([{"id":"a"},{"id":"b"},{"id":"c"}])"_qs);
    settle(controller->attachProject(files));
    // Three records are to be written and the store gives out after two. An empty store afterwards
    // means that the records already written were taken back; otherwise the next load would find a
    // partial collection and pass over the fixture.
    store->failPutsAfter = 2;
    EXPECT_TRUE(loaded(u"notes"_qs)->empty());
    EXPECT_EQ(store->storedCount(u"notes"_qs), 0u);
    EXPECT_EQ(tester.takeIssues().size(), 1u);
}

TEST_F(RecordsControllerTest, AFixturePastTheSizeBudgetImportsNothing)
{
    // The text is one character longer than the limit. It starts like a JSON list and is blank
    // from there on.
    QString huge(QuorlRecordsController::kMaxDocumentChars + 1, u' ');
    huge[0] = u'[';
    files->files.insert(u"data/records/notes.fixture.json"_qs, huge);
    settle(controller->attachProject(files));
    EXPECT_TRUE(loaded(u"notes"_qs)->empty());
    const std::vector<tk::Issue> issues = tester.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"nothing was imported"_qs));
}

// ---- The ambient API

class RecordsApiTest : public RecordsControllerTest {
protected:
    RecordsApiTest()
    {
        QuorlExpressionContext::setOnDegrade(
            [this](const QuorlExpressionDegradeWarning& warning) { degrades << warning.reason; });
    }
    // The callback is shared by all expression contexts and points at this object, so it must be
    // taken out before the object is gone.
    ~RecordsApiTest() override { QuorlExpressionContext::setOnDegrade(nullptr); }

    // Evaluates the expression in a document of its own and lets its work finish.
    // What the expression shows as a text (a pending result shows as its type).
    QString evaluate(const QString& expression)
    {
        // The expression is evaluated by rendering it as the content of a Text element, so it
        // takes the same way as on a real page. The second flush gives work that was queued during
        // the first a turn as well.
        parse(u"Text {"_qs + expression + u"}"_qs);
        pumpDocument();
        clock().flush();
        clock().flush();
        const auto texts = tester.findAll(tk::Finder::byType<tk::RichText>());
        return texts.empty() ? QString()
                             : static_cast<const tk::RichText&>(texts.front()->view())
                                   .props()
                                   .text.toPlainText();
    }

    QStringList degrades;
};

TEST_F(RecordsApiTest, UnusableArgumentsAreReportedAndWriteNothing)
{
    struct Case {
        const char* expression;
        const char* report; // empty: nothing reported
    };
    // A wrong type or an empty name is reported, with the position of the argument and what was
    // given instead. A null name and a missing id are let through quietly. In both groups the
    // store must stay untouched.
    const Case cases[] = {
        {"records.add('notes', 5)",
         "records.add: argument 2 must be the fields map, got int — nothing was written"},
        {"records.add('')",
         "records.add: argument 1 must be a non-empty name, got an empty string — nothing "
         "happened"},
        {"records.update(3, 'id')",
         "records.update: argument 1 must be a non-empty name, got int — nothing happened"},
        {"records.removeWhere('notes', 'x')",
         "records.removeWhere: argument 2 must be a predicate `(r){…}`, got String — nothing "
         "was deleted"},
        {"records.purge('notes')", ""},
        {"records.add(null)", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expression);
        // Reports and log entries pile up across evaluations, so both are emptied to let each row
        // see only its own.
        degrades.clear();
        store->log.clear();
        evaluate(QString::fromUtf8(row.expression));
        const QString report = QString::fromUtf8(row.report);
        EXPECT_EQ(degrades, report.isEmpty() ? QStringList() : QStringList{report});
        EXPECT_TRUE(store->log.isEmpty()) << store->log.join(u", "_qs).toStdString();
    }
}

TEST_F(RecordsApiTest, OperationsWriteThroughTheController)
{
    // The fields can be given as a map in the second argument or, as in the next call, as named
    // arguments. Both must end up as the same kind of record.
    evaluate(u"records.add('notes', [id: 'a', n: 1])"_qs);
    evaluate(u"records.add('notes', id: 'b', n: 2)"_qs);
    evaluate(u"records.update('notes', 'a', n: 10)"_qs);
    evaluate(u"records.removeWhere('notes', (r){ r['n'] == 2 })"_qs);
    EXPECT_TRUE(degrades.isEmpty()) << degrades.join(u"; "_qs).toStdString();
    const auto list = controller->cached(u"notes"_qs);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(field(list->at(0), u"n"_qs), Value(10));
    // The update has set n of a to 10 before the predicate runs, so only b matches n == 2. It
    // stays in the list with a deletedAt stamp, which is why the size above is still 2.
    EXPECT_FALSE(field(list->at(1), u"deletedAt"_qs).isNull());
    evaluate(u"records.clearAll()"_qs);
    EXPECT_EQ(store->storedCount(u"notes"_qs), 0u);
}

} // namespace
} // namespace quorl::testing
