/*
 * Drives the quick-open search through its public calls and compares its rows, its notifications
 * and the callbacks it fires. The fixture puts a small project into an in-memory file system,
 * replaces the content search with a coroutine whose delay and results a test can set, and records
 * the callbacks as text in one list. Time is the fake clock's: typing only flushes what is already
 * due, so file and command rows come at once, while content rows need the clock moved by the
 * search's own delay and then by the fake's.
 */
#include "editor/studio/quick_open_search.h"

#include "editor/studio/fuzzy_score.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "studio_test_support.h"

#include <QStringList>

namespace quorl {
namespace {

using studio_test::EngineTest;

const QString kRoot = QStringLiteral("/work/site");

QStringList list(const std::vector<const char*>& items)
{
    QStringList texts;
    for (const char* item : items)
        texts << QString::fromUtf8(item);
    return texts;
}

// "kind: title | subtitle" per row.
QStringList shown(const std::vector<SearchPanelRow>& rows)
{
    QStringList lines;
    for (const SearchPanelRow& row : rows)
        lines << row.kind + QStringLiteral(": ") + row.title + QStringLiteral(" | ") + row.subtitle;
    return lines;
}

// Members are built in the order they are declared, so the file system and the lists come before
// the search that uses them. The subscription stands last and is thus dropped first, while the
// search and the counter still exist.
class QuickOpenSearchTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The dot files and folders are the tools' (editor state, agent skills): never listed.
        for (const char* relative :
             {"home.quorl", "pages/homePage.quorl", "pages/shop.quorl", "data/items.json",
              "settings.quorl", ".quorl/state.json", ".mcp.json", ".claude/skills/home/SKILL.md"})
            files.putFile(kRoot + QLatin1Char('/') + QLatin1String(relative),
                          QStringLiteral("Text"));
        listening = search.addListener([this] { ++notifications; });
    }

    // The callbacks share one list, so a test can check that closing comes before the action as
    // well as the calls themselves.
    QuickOpenSearch::Callbacks recordingCallbacks()
    {
        return {
            .close = [this] { events << QStringLiteral("close"); },
            .runCommand =
                [this](const QString& action) { events << QStringLiteral("run ") + action; },
            .openFileAtLine =
                [this](const QString& path, int line) {
                    events << QStringLiteral("open %1 at %2").arg(path).arg(line);
                },
            .goToLine = [this](int line) { events << QStringLiteral("line %1").arg(line); },
        };
    }

    // Content lines that contain the query, after `contentDelayMs` of (fake) time.
    QuickOpenSearch::ContentSearch fakeContentSearch()
    {
        // Root and query are taken by value because the coroutine suspends at the delay, and a
        // reference could dangle by then. The query is noted and the delay read before the wait;
        // the match settings are read after it, so a test may still change them in between.
        return [this](QString root, QString query) -> Task<std::vector<QuickOpenContentMatch>> {
            contentQueries << query;
            auto waiting = delay(Duration::fromMilliseconds(contentDelayMs));
            co_await std::move(waiting);
            std::vector<QuickOpenContentMatch> matches;
            if (hiddenMatch)
                matches.push_back(
                    {root + QStringLiteral("/.claude/skills/home/SKILL.md"), 0, query + u" skill"});
            for (int i = 0; i < contentMatchCount; ++i)
                matches.push_back({root + QStringLiteral("/home.quorl"), i, query + u" here"});
            co_return matches;
        };
    }

    // Flushing runs the work that is due without moving time on, so the pause before a content
    // search has not passed when this returns.
    void type(const QString& query)
    {
        search.search(query);
        clock->flush();
    }

    InMemoryEditorFileSystem files;
    QStringList events;
    QStringList contentQueries;
    int contentDelayMs = 0;
    int contentMatchCount = 0;
    // The content search also finds the query in a tool's file below a dot folder.
    bool hiddenMatch = false;
    QuickOpenSearch search{
        files,
        {{QStringLiteral("Save"), QStringLiteral("Ctrl+S"), QStringLiteral("save")},
         {QStringLiteral("Save all"), {}, QStringLiteral("saveAll")},
         {QStringLiteral("Close tab"), QStringLiteral("Ctrl+W"), QStringLiteral("closeTab")}},
        recordingCallbacks(),
        kRoot,
        fakeContentSearch()};
    int notifications = 0;
    Subscription listening;
};

TEST_F(QuickOpenSearchTest, RowsOfEachKindOfQuery)
{
    struct Case {
        const char16_t* query;
        std::vector<const char*> expected;
    };
    // Commands match without regard to case and keep the order they were given in. A line number
    // too large for int becomes 2147483647, even when it would not fit 64 bits either. For "hp"
    // both homePage and shop have an h before a p, but the P that starts a word puts homePage
    // first.
    const Case cases[] = {
        {u"", {}},
        {u"/", {"command: Save | Ctrl+S", "command: Save all | ", "command: Close tab | Ctrl+W"}},
        {u"/sav", {"command: Save | Ctrl+S", "command: Save all | "}},
        {u"/SAVE A", {"command: Save all | "}},
        {u"/nothing", {}},
        {u":12", {"line: 12 | "}},
        {u":99999999999", {"line: 2147483647 | "}},
        {u":99999999999999999999999", {"line: 2147483647 | "}},
        // Not whole numbers of at least 1: searched as file names, which none match.
        {u":0", {}},
        {u":-3", {}},
        {u":", {}},
        {u"hp",
         {"file: homePage.quorl | pages/homePage.quorl", "file: shop.quorl | pages/shop.quorl"}},
        {u"home", {"file: home.quorl | home.quorl", "file: homePage.quorl | pages/homePage.quorl"}},
        {u"JSON", {"file: items.json | data/items.json"}},
        {u"zzz", {}},
    };
    for (const Case& c : cases) {
        type(QString::fromUtf16(c.query));
        EXPECT_EQ(shown(search.rows()), list(c.expected))
            << QString::fromUtf16(c.query).toStdString();
    }
    EXPECT_TRUE(search.offersCommands());
}

TEST_F(QuickOpenSearchTest, FuzzyScoreNeedsEveryCharacterInOrderAndFavoursWordStarts)
{
    // Zero stands for no match, and an empty query scores zero as well, so a caller can't tell the
    // two apart by the score.
    EXPECT_EQ(fuzzyScore(u"", u"home.quorl"), 0);
    EXPECT_EQ(fuzzyScore(u"hx", u"home.quorl"), 0);
    EXPECT_EQ(fuzzyScore(u"eh", u"home.quorl"), 0) << "order counts";
    EXPECT_GT(fuzzyScore(u"HOME", u"home.quorl"), 0) << "case does not";
    EXPECT_GT(fuzzyScore(u"hp", u"homePage.quorl"), fuzzyScore(u"hp", u"shop.quorl"));
    EXPECT_GT(fuzzyScore(u"hp", u"home_page.quorl"), fuzzyScore(u"hp", u"hoop.quorl"));
    // In h_o_m each letter starts a word, yet the unbroken run in home must still score higher.
    EXPECT_GT(fuzzyScore(u"hom", u"home.quorl"), fuzzyScore(u"hom", u"h_o_m.quorl"));
}

TEST_F(QuickOpenSearchTest, AtMostTwentyFileRowsThenContentRowsCutAt100)
{
    // Gives card00 to card24, padded to two digits: 25 names that match, five more than the rows
    // may hold.
    for (int i = 0; i < 25; ++i)
        files.putFile(kRoot + QStringLiteral("/many/card%1.quorl").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("Text"));
    contentMatchCount = 150;
    type(QStringLiteral("card"));
    ASSERT_EQ(search.rows().size(), 20u);
    EXPECT_EQ(search.rows().front().title, QStringLiteral("card00.quorl"));
    EXPECT_TRUE(contentQueries.isEmpty()) << "the content search waits for typing to pause";

    clock->advance(QuickOpenSearch::kContentDelay);
    clock->flush();
    ASSERT_EQ(search.rows().size(), 120u);
    EXPECT_EQ(shown(search.rows())[20], QStringLiteral("content: card here | home.quorl:1"));
    EXPECT_EQ(contentQueries, QStringList{QStringLiteral("card")});
}

// The lines found in the tools' files (agent skills, the editor's state) are not offered, as
// their files are not.
TEST_F(QuickOpenSearchTest, ContentInDotFoldersIsNotOffered)
{
    contentMatchCount = 1;
    // The fake puts the tool file's match before the one in home.quorl, so leaving it out must not
    // end the list early.
    hiddenMatch = true;
    type(QStringLiteral("card"));
    clock->advance(QuickOpenSearch::kContentDelay);
    clock->flush();
    const QStringList rows = shown(search.rows());
    EXPECT_TRUE(rows.contains(QStringLiteral("content: card here | home.quorl:1")))
        << rows.join(u'\n').toStdString();
    for (const QString& row : rows)
        EXPECT_FALSE(row.contains(u".claude")) << row.toStdString();
}

TEST_F(QuickOpenSearchTest, AStaleQuerysContentRowsAreDropped)
{
    contentDelayMs = 500;
    contentMatchCount = 1;
    type(QStringLiteral("ho"));
    // The search for "ho" starts here and answers 500 ms later; the next query is typed while it
    // is still waiting.
    clock->advance(QuickOpenSearch::kContentDelay);
    type(QStringLiteral("hom"));
    clock->advanceMillis(500); // "ho"'s content search comes back
    EXPECT_EQ(shown(search.rows()), list({"file: home.quorl | home.quorl",
                                          "file: homePage.quorl | pages/homePage.quorl"}));
    // Covers the second query's pause and its own 500 ms in full, however much of them the
    // previous step already used up.
    clock->advance(QuickOpenSearch::kContentDelay);
    clock->advanceMillis(500);
    EXPECT_EQ(shown(search.rows()).last(), QStringLiteral("content: hom here | home.quorl:1"));
    EXPECT_EQ(contentQueries, (QStringList{QStringLiteral("ho"), QStringLiteral("hom")}));
}

TEST_F(QuickOpenSearchTest, EmptyOverEmptyNotifiesNobodyAndLongQueriesAreCut)
{
    // None of these three gives a row, so the list goes from empty to empty. The count rises when
    // ":3" brings a row and again when that row goes.
    type(QString());
    type(QStringLiteral("zzz"));
    type(QStringLiteral("/nothing"));
    EXPECT_EQ(notifications, 0);

    type(QStringLiteral(":3"));
    EXPECT_EQ(notifications, 1);
    type(QString());
    EXPECT_EQ(notifications, 2);

    // The stored query itself is cut, not just the part used for matching.
    type(QString(1000, u'h'));
    EXPECT_EQ(search.query().size(), QuickOpenSearch::kMaxQueryLength);
}

TEST_F(QuickOpenSearchTest, SelectClosesAndRunsTheRowOrOpensItsFileAtItsLine)
{
    type(QStringLiteral("/close"));
    search.select(0);
    type(QStringLiteral(":40"));
    search.select(0);
    type(QStringLiteral("settings"));
    search.select(0);
    // The fake reads the match count when its wait ends, so setting it after typing still counts.
    // Selecting a row has not cancelled the query: its pending content search goes on and adds a
    // second row.
    contentMatchCount = 1;
    clock->advance(QuickOpenSearch::kContentDelay);
    clock->flush();
    ASSERT_EQ(search.rows().size(), 2u);
    search.select(1);
    EXPECT_EQ(events, list({"close", "run closeTab", "close", "line 40", "close",
                            "open /work/site/settings.quorl at 0", "close",
                            "open /work/site/home.quorl at 1"}));

    events.clear();
    // With two rows, 2 is the first index past the end.
    search.select(2);
    search.select(-1);
    EXPECT_TRUE(events.isEmpty()) << "rows out of range are ignored";
}

TEST_F(QuickOpenSearchTest, OverlayActionsCloseAndSelectAndIgnoreBadIndexes)
{
    type(QStringLiteral("/save"));
    struct Case {
        const char* action;
        bool taken;
        std::vector<const char*> events;
    };
    // An action with the search prefix counts as taken even when its index is missing, not a
    // number, negative, past the end or too large for int; it just has no effect. A different
    // prefix is reported as not taken, so that another handler can have it.
    const Case cases[] = {
        {"search:close", true, {"close"}},
        {"search:select:1", true, {"close", "run saveAll"}},
        {"search:select:x", true, {}},
        {"search:select:-1", true, {}},
        {"search:select:", true, {}},
        {"search:select:7", true, {}},
        {"search:select:99999999999", true, {}},
        {"mode:designer", false, {}},
    };
    for (const Case& c : cases) {
        events.clear();
        EXPECT_EQ(handleQuickOpenAction(search, QLatin1String(c.action)), c.taken) << c.action;
        EXPECT_EQ(events, list(c.events)) << c.action;
    }
}

TEST_F(QuickOpenSearchTest, UpAndDownMoveTheHighlightWithinTheRowsAndEnterOpensIt)
{
    type(QStringLiteral("/save"));
    ASSERT_GE(search.rows().size(), 2u);
    const int last = int(search.rows().size()) - 1;
    int heard = 0;
    const Subscription listening = search.addListener([&] { ++heard; });
    EXPECT_TRUE(handleQuickOpenAction(search, QStringLiteral("search:up")));
    EXPECT_EQ(search.highlighted(), 0) << "Up stops at the first row";
    EXPECT_EQ(heard, 0) << "a highlight that did not move tells no one";
    // "/save" gives two rows, so last is 1: of these four presses one moves the highlight, and the
    // listener hears one change, not four.
    for (int i = 0; i < last + 3; ++i)
        EXPECT_TRUE(handleQuickOpenAction(search, QStringLiteral("search:down")));
    EXPECT_EQ(search.highlighted(), last) << "Down stops at the last row";
    EXPECT_EQ(heard, last);
    EXPECT_TRUE(handleQuickOpenAction(search, QStringLiteral("search:up")));
    events.clear();
    EXPECT_TRUE(handleQuickOpenAction(search, QStringLiteral("search:activate")));
    ASSERT_EQ(events.size(), 2) << "closes, then runs the highlighted row";
    EXPECT_EQ(events.front(), QStringLiteral("close"));

    type(QStringLiteral("/close"));
    EXPECT_EQ(search.highlighted(), 0) << "new rows start at the first";
}

TEST_F(QuickOpenSearchTest, WithoutCommandsNoneAreOffered)
{
    // The commands, the callbacks and the content search may all be empty.
    QuickOpenSearch plain{files, {}, {}, kRoot, {}};
    EXPECT_FALSE(plain.offersCommands());
    plain.search(QStringLiteral("/"));
    EXPECT_TRUE(plain.rows().empty());
}

} // namespace
} // namespace quorl
