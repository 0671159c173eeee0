// "BrandKitsData" in a small document over a fake library whose catalogue answers on the fake
// clock: the kit rows it publishes, the reload after every change of the library, the newest of
// two overlapping reads, and a read that fails.

#include "ai_ui/data/brand_kits_data.h"

#include "editor_builders/tests/data_element_harness.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Each test fills the fixture's library, shows a small document and moves the fake clock by hand,
// so it can look at the element both while a read is pending and after it ends. The fixture's
// catalogue callback serves those reads from the same members the tests change. Raising the
// revision is what starts another read, so a test edits the library or the failure flag first and
// raises the revision after.
BrandKitSummary kit(const char* id, const char* name)
{
    BrandKitSummary summary;
    summary.id = QString::fromUtf8(id);
    summary.name = QString::fromUtf8(name);
    return summary;
}

class BrandKitsDataTest : public DataElementHarness {
protected:
    BrandKitsDataTest()
    {
        // The callback captures the fixture, so a test can change the library or the failure flag
        // at any time and the next read picks it up.
        services->catalog = [this]() -> Task<Result<std::vector<BrandKitSummary>>> {
            // Counted when a read starts, not when it ends, since the number also picks the delay
            // on the line below.
            ++reads;
            // A later read answers sooner, so two overlapping reads finish out of order.
            auto waiting = delay(Duration::fromMilliseconds(reads == 2 ? 300 : 100));
            // Library and failure flag are copied before the wait, so a read answers with what
            // held when it began. Without this the slow second read would return the later list,
            // and the overlap test could not tell a stale answer from a fresh one.
            const std::vector<BrandKitSummary> answer = library;
            const bool failing = fails;
            co_await std::move(waiting);
            if (failing) {
                Result<std::vector<BrandKitSummary>> failed =
                    fail(u"fs.read"_qs, u"The library cannot be read"_qs);
                co_return failed;
            }
            co_return answer;
        };
        registerBuilder(std::make_shared<BrandKitsDataBuilder>(services));
    }

    void wait(int milliseconds) { tester.pump(Duration::fromMilliseconds(milliseconds)); }

    // A value that cannot be encoded becomes an empty string, so the comparison fails with a
    // readable message.
    QString itemsJson() const { return encodeJson(value(u"items"_qs)).value_or(QString()); }

    void raiseRevision() { services->revision->setValue(services->revision->value() + 1); }

    std::shared_ptr<BrandKitServices> services = std::make_shared<BrandKitServices>();
    std::vector<BrandKitSummary> library;
    bool fails = false;
    int reads = 0;
};

// The two ids name the slots shown during and after a read; the ready text carries the count, as
// in "ready 2".
const QString kDocument = u"BrandKitsData items:@items count:@count loading:@loading\n"
                          "  Text 'loading' id:'loading'\n"
                          "  Text {'ready ' + count} id:'ready'\n"_qs;

TEST_F(BrandKitsDataTest, EveryKitIsARowWithItsOpenAndDeleteActions)
{
    BrandKitSummary harbor = kit("bk_1", "Harbor");
    harbor.colors = {{u"primary"_qs, tk::Color(0xFFFF0000)}, {u"accent"_qs, tk::Color(0x80102030)}};
    // Two uses of one family: the row's fontFamily is a single "Inter", and the font with no
    // weights gives a text style without a weight key.
    harbor.fonts = {{.family = u"Inter"_qs, .weights = {700}, .usage = u"heading"_qs},
                    {.family = u"Inter"_qs, .weights = {}, .usage = u"body"_qs}};
    harbor.logos = {u"mark"_qs, u"wordmark"_qs};
    harbor.spacingToken = u"4px base"_qs;
    library = {harbor, kit("bk_2", "Plain")};
    show(kDocument);
    EXPECT_EQ(value(u"loading"_qs), Value(true));
    EXPECT_TRUE(shownTexts().contains(u"loading"_qs));
    wait(100);
    EXPECT_EQ(value(u"loading"_qs), Value(false));
    EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(2)));
    EXPECT_TRUE(shownTexts().contains(u"ready 2"_qs)) << shownTexts().join(u" | "_qs).toStdString();
    // Compared as text, so the order of the keys counts too. The second kit pins what a row holds
    // when only id and name are set.
    EXPECT_EQ(
        itemsJson(),
        uR"([{"id":"bk_1","name":"Harbor","description":"","source":"manual","updatedAgo":"",)"
        uR"("fontFamily":"Inter","colors":["#FFFF0000","#80102030"],"textStyles":[)"
        uR"({"family":"Inter","usage":"heading","weight":700},{"family":"Inter","usage":"body"}],)"
        uR"("logoCount":2,"spacingToken":"4px base","usageCount":0,"isActive":false,)"
        uR"("openAction":"open-kit:bk_1","deleteAction":"delete-kit:bk_1"},)"
        uR"({"id":"bk_2","name":"Plain","description":"","source":"manual","updatedAgo":"",)"
        uR"("fontFamily":"","colors":[],"textStyles":[],"logoCount":0,"spacingToken":"",)"
        uR"("usageCount":0,"isActive":false,"openAction":"open-kit:bk_2",)"
        uR"("deleteAction":"delete-kit:bk_2"}])"_qs);
}

TEST_F(BrandKitsDataTest, AChangeOfTheLibraryReadsItAgainAndTheNewestReadWins)
{
    library = {kit("bk_1", "One")};
    show(kDocument);
    wait(100);
    EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(1)));

    // A create: the element shows that it is reading, then the new list.
    library.push_back(kit("bk_2", "Two"));
    raiseRevision();
    // No time passes here, so the second read, due after 300 ms, is still pending and the old
    // count stays visible.
    tester.pump();
    EXPECT_EQ(value(u"loading"_qs), Value(true));
    EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(1)));
    // A delete before that read ends: its read answers first, the older one after it.
    library = {kit("bk_2", "Two")};
    raiseRevision();
    wait(100);
    EXPECT_EQ(value(u"loading"_qs), Value(false));
    // Long enough for the second read to end. It began with both kits, so if its answer were taken
    // the count would be 2.
    wait(300);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(1)));
    // The count was 1 before the changes as well, so only the names prove that the list is the new
    // one.
    EXPECT_TRUE(itemsJson().contains(u"\"Two\""_qs)) << itemsJson().toStdString();
    EXPECT_FALSE(itemsJson().contains(u"\"One\""_qs));
}

TEST_F(BrandKitsDataTest, AFailedReadKeepsTheListItHad)
{
    library = {kit("bk_1", "One")};
    show(kDocument);
    wait(100);
    fails = true;
    raiseRevision();
    // This is the second read, which takes 300 ms; a shorter wait would check the list before the
    // failure arrives.
    wait(300);
    EXPECT_EQ(value(u"loading"_qs), Value(false));
    EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(1)));
}

TEST_F(BrandKitsDataTest, AnElementWithoutBindingsStillReadsAndShowsItsSlots)
{
    library = {kit("bk_1", "One")};
    show(u"BrandKitsData\n"
         "  Text 'loading' id:'loading'\n"
         "  Text 'ready' id:'ready'\n"_qs);
    EXPECT_TRUE(shownTexts().contains(u"loading"_qs));
    wait(100);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(shownTexts().contains(u"ready"_qs));
}

} // namespace
} // namespace quorl::testing
