// The JsonData element over project files served from memory, on the fake clock.

#include "data_test_support.h"
#include "element_test_support.h"

#include "render/builders/data/json_data_element.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class JsonDataElementTest : public ElementsTest {
protected:
    // The memo is static and outlives a fixture, so it is cleared first; otherwise a test could
    // get a file that an earlier one loaded under the same path. The test and the builder share
    // one file store, which lets a test change contents and delay after registration.
    JsonDataElementTest()
    {
        QuorlJsonDataBuilder::clearMemo();
        files = std::make_shared<InMemoryProjectFiles>();
        auto builder = std::make_shared<QuorlJsonDataBuilder>(files);
        builder->setName(u"JsonData"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }

    // The first pump moves the fake clock so that a delayed read can finish. The second adds no
    // time and builds a frame with what was published.
    void settleFor(int milliseconds)
    {
        tester.pump(Duration::fromMilliseconds(milliseconds));
        tester.pump();
    }
    // The variables start with values a finished load does not leave behind, such as a count of
    // -1, so an untouched variable can be told from a published one. The path goes into a quoted
    // literal unescaped and must not contain a single quote.
    void showFile(const QString& path)
    {
        show(u"@data:null\n@count:-1\n@loaded:null\n@error:null\n"
             "JsonData src:'"_qs +
             path +
             u"' data:$data count:$count loaded:$loaded error:$error\n"
             "  Text 'loading' id:'loading'\n  Text 'failed' id:'error'\n"
             "  Text 'ready' id:'ready'\n"_qs);
    }

    std::shared_ptr<InMemoryProjectFiles> files;
};

TEST_F(JsonDataElementTest, PublishesTheDecodedFileAndItsCount)
{
    struct Case {
        QString path, text;
        QString data;
        std::int64_t count;
    };
    // The count is the length of a list, the number of keys of an object (name and age give 2) and
    // 0 for a plain number. JSON Lines come out as one list with an entry for each line that is
    // not blank.
    const std::vector<Case> cases = {
        {u"data/items.json"_qs, u"[{\"a\":1},{\"a\":2}]"_qs, u"[{\"a\":1},{\"a\":2}]"_qs, 2},
        {u"data/user.json"_qs, u"{\"name\":\"Ann\",\"age\":5}"_qs, u"{\"name\":\"Ann\",\"age\":5}"_qs,
         2},
        {u"data/number.json"_qs, u"42"_qs, u"42"_qs, 0},
        // Blank lines of JSON Lines are skipped.
        {u"data/log.jsonl"_qs, u"{\"n\":1}\n\n{\"n\":2}\n   \n{\"n\":3}\n"_qs,
         u"[{\"n\":1},{\"n\":2},{\"n\":3}]"_qs, 3},
    };
    // Each case uses its own path, so the memo cannot answer for an earlier one and the loading
    // slot shows each time.
    for (const Case& c : cases) {
        files->files.insert(c.path, c.text);
        // The read takes 10 ms and settleFor below passes 20, so the checks before it see the load
        // still running and those after it see it finished.
        files->delayMs = 10;
        showFile(c.path);
        EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
        EXPECT_EQ(variableValue(u"loaded"_qs), Value(false));
        settleFor(20);
        EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs}) << c.path.toStdString();
        EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), c.data);
        EXPECT_EQ(variableValue(u"count"_qs), Value(c.count));
        EXPECT_EQ(variableValue(u"loaded"_qs), Value(true));
        EXPECT_EQ(variableValue(u"error"_qs), Value());
    }
}

TEST_F(JsonDataElementTest, FailuresNameTheFile)
{
    // Only the two broken files are stored; data/missing.json is left out so that reading it
    // fails.
    files->files.insert(u"data/broken.json"_qs, u"{\"a\":"_qs);
    files->files.insert(u"data/broken.jsonl"_qs, u"{\"n\":1}\n{oops}\n"_qs);
    struct Case {
        QString path;
        QString errorStart;
    };
    // Only the start of each message is compared, up to where the parser's own wording may follow.
    // In the JSON Lines file the first line is valid and the second is not, and the message counts
    // lines from one.
    for (const Case& c :
         {Case{u"data/missing.json"_qs, u"JsonData: failed to load \"data/missing.json\""_qs},
          Case{u"data/broken.json"_qs, u"JsonData: \"data/broken.json\" is not valid JSON"_qs},
          Case{u"data/broken.jsonl"_qs,
               u"JsonData: \"data/broken.jsonl\" is not valid JSON Lines — line 2: "_qs}}) {
        showFile(c.path);
        settleFor(1);
        const Value error = variableValue(u"error"_qs);
        ASSERT_TRUE(error.isString()) << c.path.toStdString();
        EXPECT_TRUE(error.toString().startsWith(c.errorStart)) << error.toString().toStdString();
        // Loaded means that the attempt has ended, not that it succeeded. The count likewise
        // becomes 0 instead of keeping its start value of -1.
        EXPECT_EQ(variableValue(u"loaded"_qs), Value(true));
        EXPECT_EQ(variableValue(u"count"_qs), Value(0));
        EXPECT_EQ(shownTexts(), QStringList{u"failed"_qs});
    }
}

TEST_F(JsonDataElementTest, ElementsNamingOneFileShareOneLoadUntilTheMemoIsCleared)
{
    files->files.insert(u"data/a.json"_qs, u"[1]"_qs);
    // One element names the file with src and the other with file, and both spellings must lead to
    // the same memo entry.
    const QString page = u"@a:null\n@b:null\nColumn\n  JsonData src:'data/a.json' data:$a\n"
                         "  JsonData file:'data/a.json' data:$b\n"_qs;
    show(page);
    settleFor(1);
    EXPECT_EQ(files->reads, QStringList{u"data/a.json"_qs});
    EXPECT_EQ(jsonTextOf(variableValue(u"b"_qs)), u"[1]"_qs);

    // An edited file is read again only after a clear.
    files->files.insert(u"data/a.json"_qs, u"[2]"_qs);
    // The same page is shown again after the edit, yet it still gets the old list from the memo.
    show(page);
    settleFor(1);
    EXPECT_EQ(jsonTextOf(variableValue(u"a"_qs)), u"[1]"_qs);
    QuorlJsonDataBuilder::clearMemo();
    show(page);
    settleFor(1);
    // Three shows made two reads: one for the first load and one after the clear.
    EXPECT_EQ(files->reads.size(), 2);
    EXPECT_EQ(jsonTextOf(variableValue(u"a"_qs)), u"[2]"_qs);
}

TEST_F(JsonDataElementTest, ChangingTheFileWhileItLoadsPublishesOnlyTheNewOne)
{
    files->files.insert(u"data/a.json"_qs, u"[\"a\"]"_qs);
    files->files.insert(u"data/b.json"_qs, u"[\"b\"]"_qs);
    // The read of a.json is due at 20 ms but the path changes at 5 ms. The new read is then due at
    // about 25 ms, and the 40 ms passed at the end leave time for both, so a late result of the
    // old file would have had its chance to overwrite the new one.
    files->delayMs = 20;
    show(u"@which:'data/a.json'\n@data:null\nJsonData src:{which} data:$data\n"_qs);
    settleFor(5);
    quorlVariableOf(root->params().value(Value(u"which"_qs)))->setValue(Value(u"data/b.json"_qs));
    tester.pump();
    settleFor(40);
    EXPECT_EQ(jsonTextOf(variableValue(u"data"_qs)), u"[\"b\"]"_qs);
}

TEST_F(JsonDataElementTest, WithoutAFileShowsReadyAndReadsNothing)
{
    show(u"@count:-1\nJsonData count:$count\n  Text 'ready' id:'ready'\n"_qs);
    settleFor(1);
    EXPECT_EQ(shownTexts(), QStringList{u"ready"_qs});
    EXPECT_TRUE(files->reads.isEmpty());
    // Nothing is published without a file, so the count keeps the value the document gave it.
    EXPECT_EQ(variableValue(u"count"_qs), Value(-1));
}

} // namespace
} // namespace quorl::testing
