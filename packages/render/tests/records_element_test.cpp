// The Records element on a rendered page over an in-memory record store.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/builders/data/records_element.h"
#include "render/data/records_controller.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Renders pages with a Records element that is bound to the test's own controller. Tests change
// data through the controller or the store and read the outcome from the page's texts and from the
// variables that the element writes to.
class RecordsElementTest : public ElementsTest {
protected:
    RecordsElementTest()
    {
        store = std::make_shared<InMemoryRecordStore>();
        controller = QuorlRecordsController::create(store);
        auto builder = std::make_shared<QuorlRecordsBuilder>(controller);
        builder->setName(u"Records"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }
    // The name must belong to a variable declared in the page with "@"; the lookup is used without
    // a check.
    Value valueOf(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)))->value();
    }
    // The first pump moves the time forward, so that delayed loads can finish. The second gives
    // the changes they caused a frame in which to show.
    void settleFor(int milliseconds)
    {
        tester.pump(Duration::fromMilliseconds(milliseconds));
        tester.pump();
    }
    // Writes through the controller and not through the element, so a change on the page can only
    // come from the element listening to its collection.
    void add(const QString& collection, const QString& json)
    {
        runToEnd(tester.clock(), controller->add(collection, *decodeJson(json)->toMap()));
        tester.pump();
    }

    // The children are chosen by id, not by text. The error child is labelled "failed" so that a
    // test cannot confuse the two.
    static constexpr const char16_t* kSlots = u"  Text 'loading' id:'loading'\n"
                                              "  Text 'failed' id:'error'\n"
                                              "  Text 'ready' id:'ready'\n";

    std::shared_ptr<InMemoryRecordStore> store;
    std::shared_ptr<QuorlRecordsController> controller;
};

TEST_F(RecordsElementTest, WithoutACollectionShowsReadyAndTouchesNothing)
{
    show(u"@count:-1\nRecords count:$count\n"_qs + QString::fromUtf16(kSlots));
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
    settleFor(10);
    // The page starts the count at -1, which no number of records can be. Still finding it here
    // means the element never wrote to the variable.
    EXPECT_EQ(valueOf(u"count"_qs), Value(-1));
    EXPECT_TRUE(store->log.isEmpty());
}

TEST_F(RecordsElementTest, LoadsThenPublishesAndFollowsChanges)
{
    store->seed(u"notes"_qs, u"{\"id\":\"a\",\"deletedAt\":null}"_qs);
    store->listDelayMs.insert(u"notes"_qs, 20);
    show(u"@data:null\n@count:-1\n@loaded:null\n"
         "Records collection:'notes' name:'other' data:$data count:$count loaded:$loaded\n"_qs +
         QString::fromUtf16(kSlots));
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    // The variables get starting values while the load is still running: the count goes from -1 to
    // 0 and loaded from null to false, so a page never works with what it declared.
    EXPECT_EQ(valueOf(u"count"_qs), Value(0));
    EXPECT_EQ(valueOf(u"loaded"_qs), Value(false));

    settleFor(30);
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
    EXPECT_EQ(valueOf(u"count"_qs), Value(1));
    EXPECT_EQ(valueOf(u"loaded"_qs), Value(true));
    // Given both a collection and a name, the element uses the collection. The other one must not
    // even be listed.
    EXPECT_EQ(store->log.count(u"list other"_qs), 0);

    // A soft delete leaves the rows at once.
    runToEnd(tester.clock(), controller->remove(u"notes"_qs, u"a"_qs));
    tester.pump();
    EXPECT_EQ(valueOf(u"count"_qs), Value(0));
    EXPECT_TRUE(valueOf(u"data"_qs).toList()->empty());
    add(u"notes"_qs, u"{\"id\":\"b\"}"_qs);
    EXPECT_EQ(valueOf(u"count"_qs), Value(1));
}

TEST_F(RecordsElementTest, IncludeDeletedKeepsSoftDeletedRows)
{
    // With a deletedAt of 5 this record would be left out by default, giving a count of 0.
    store->seed(u"notes"_qs, u"{\"id\":\"a\",\"deletedAt\":5}"_qs);
    show(u"@data:null\n@count:-1\n"
         "Records collection:'notes' includeDeleted:true data:$data count:$count\n"_qs +
         QString::fromUtf16(kSlots));
    settleFor(1);
    EXPECT_EQ(valueOf(u"count"_qs), Value(1));
    EXPECT_EQ(valueOf(u"data"_qs).toList()->at(0).toMap()->value(Value(u"deletedAt"_qs)), Value(5));
}

TEST_F(RecordsElementTest, ASecondElementOnALoadedCollectionIsReadyAtOnce)
{
    store->seed(u"notes"_qs, u"{\"id\":\"a\"}"_qs);
    // The list is published before the page exists. The checks below follow without any wait, so
    // the first frame must already be ready, with no loading child in between.
    runToEnd(tester.clock(), controller->load(u"notes"_qs));
    show(u"@count:-1\nRecords collection:'notes' count:$count\n"_qs + QString::fromUtf16(kSlots));
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
    EXPECT_EQ(valueOf(u"count"_qs), Value(1));
}

TEST_F(RecordsElementTest, ALoadOfAFormerCollectionIsIgnored)
{
    store->seed(u"slow"_qs, u"{\"id\":\"s1\"}"_qs);
    store->seed(u"slow"_qs, u"{\"id\":\"s2\"}"_qs);
    store->seed(u"fast"_qs, u"{\"id\":\"f1\"}"_qs);
    store->listDelayMs.insert(u"slow"_qs, 50);
    store->listDelayMs.insert(u"fast"_qs, 10);
    // The slow collection has two records and needs 50 ms, the fast one has one record and needs
    // 10 ms. The switch happens while the slow load is still under way.
    show(u"@which:'slow'\n@count:-1\nRecords collection:{which} count:$count\n"_qs +
         QString::fromUtf16(kSlots));
    quorlVariableOf(root->params().value(Value(u"which"_qs)))->setValue(Value(u"fast"_qs));
    tester.pump();
    settleFor(20);
    EXPECT_EQ(valueOf(u"count"_qs), Value(1));
    settleFor(60);
    // By now 80 ms have passed and the slow load has ended as well. Had its result been taken, the
    // count would be 2.
    EXPECT_EQ(valueOf(u"count"_qs), Value(1));
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
}

TEST_F(RecordsElementTest, UnmountingDuringALoadLeavesTheVariables)
{
    store->seed(u"notes"_qs, u"{\"id\":\"a\"}"_qs);
    store->listDelayMs.insert(u"notes"_qs, 20);
    show(u"@shown:true\n@count:-1\nColumn\n  Records collection:'notes' count:$count if:{shown}\n"
         "    Text 'ready' id:'ready'"_qs);
    EXPECT_EQ(valueOf(u"count"_qs), Value(0));
    // Takes the element off the page before the 20 ms of the load are over. After 30 ms the result
    // is there, but the count must stay at 0 and not become 1.
    quorlVariableOf(root->params().value(Value(u"shown"_qs)))->setValue(Value(false));
    tester.pump();
    settleFor(30);
    EXPECT_EQ(valueOf(u"count"_qs), Value(0));
}

TEST_F(RecordsElementTest, AFailedLoadShowsTheErrorChild)
{
    store->failLists = true;
    show(u"@error:null\n@loaded:null\n"
         "Records collection:'notes' error:$error loaded:$loaded\n"_qs +
         QString::fromUtf16(kSlots));
    settleFor(1);
    EXPECT_EQ(shownTexts(), QStringList{u"failed"_qs});
    EXPECT_EQ(valueOf(u"error"_qs), Value(u"Records: failed to read \"notes\""_qs));
    // Here loaded means that the load has ended, not that it succeeded. A page has to look at the
    // error to tell the two apart.
    EXPECT_EQ(valueOf(u"loaded"_qs), Value(true));
}

} // namespace
} // namespace quorl::testing
