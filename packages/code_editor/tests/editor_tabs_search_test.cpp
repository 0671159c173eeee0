/*
 * Tests three parts of the editor without a model or files: the tab list, the text search and the
 * find bar built on such a search. Calls take effect at once, so results are read straight after
 * them. The tab tests count listener notices to show that calls without effect stay silent. The
 * find bar tests play the editor: they hand over text with a version number and record what the
 * bar reports through its callbacks.
 */
#include "code_editor/editor_tabs_controller.h"
#include "code_editor/find_bar_model.h"
#include "code_editor/text_search.h"
#include "editor_ui/l10n/editor_localizations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// ---- Tabs

class TabsTest : public ::testing::Test {
protected:
    void open(std::initializer_list<const char16_t*> paths)
    {
        for (const char16_t* path : paths)
            tabs.openFile(QString::fromUtf16(path));
    }
    // A label is the last part of the path: "/p/a" gives "a".
    QStringList names() const
    {
        QStringList labels;
        for (const EditorTab& tab : tabs.tabs())
            labels << tab.label;
        return labels;
    }
    EditorTabsController tabs;
    int notices = 0;
    // Declared after `tabs` and `notices`, so it is set up once both exist and ends before either
    // is destroyed.
    Subscription counting = tabs.addListener([this] { ++notices; });
};

TEST_F(TabsTest, OpeningAnOpenPathActivatesItsTabAndAddsNone)
{
    open({u"/p/a", u"/p/b"});
    // Opening the two files has notified already; from here only the calls under test count.
    notices = 0;
    EXPECT_EQ(tabs.openFile(u"/p/a"_s), 0);
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.activeIndex(), 0);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(tabs.openFile(u"/p/a"_s), 0);
    EXPECT_EQ(notices, 1) << "already active: nothing changed";
}

TEST_F(TabsTest, ClosingTheActiveTabActivatesTheNeighbourThatTakesItsPlace)
{
    struct Case {
        const char* name;
        int active;
        int closed;
        QStringList left;
        int activeAfter;
    };
    // Starting from a, b, c: closing the active c leaves no tab at index 2, so b at 1 takes over.
    // Closing the active b keeps index 1, where c now stands. Closing a moves the active c from 2
    // to 1, and closing c leaves the active a at 0.
    const Case cases[] = {
        {"active last of three", 2, 2, {u"a"_s, u"b"_s}, 1},
        {"active middle", 1, 1, {u"a"_s, u"c"_s}, 1},
        {"left of the active", 2, 0, {u"b"_s, u"c"_s}, 1},
        {"right of the active", 0, 2, {u"a"_s, u"b"_s}, 0},
    };
    for (const Case& c : cases) {
        EditorTabsController list;
        for (const char16_t* path : {u"/p/a", u"/p/b", u"/p/c"})
            list.openFile(QString::fromUtf16(path));
        list.setActive(c.active);
        list.closeTab(c.closed);
        QStringList left;
        for (const EditorTab& tab : list.tabs())
            left << tab.label;
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(list.activeIndex(), c.activeAfter) << c.name;
    }
}

TEST_F(TabsTest, BulkClosesKeepTheActivePathOrFallBack)
{
    open({u"/p/a", u"/p/b", u"/p/c", u"/p/d"});
    tabs.setActive(2);
    notices = 0;
    tabs.closeToTheRight(3);
    tabs.closeToTheLeft(0);
    EXPECT_EQ(notices, 0) << "nothing right of the last or left of the first";
    // Closes only what is left of index 1, that is a. The active c moves from index 2 to 1 and
    // stays active.
    tabs.closeToTheLeft(1);
    EXPECT_EQ(names(), (QStringList{u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(tabs.activeTab()->label, u"c"_s);
    // Takes away c and d, the active tab among them, so the choice falls on what is left.
    tabs.closeToTheRight(0);
    EXPECT_EQ(names(), QStringList{u"b"_s});
    EXPECT_EQ(tabs.activeIndex(), 0) << "the active tab went: the last one";

    // The list is now b, e, f, with only e dirty. With f active, closeSaved() removes b and f, and
    // the active index has to move from 2 to 0.
    open({u"/p/e", u"/p/f"});
    tabs.markDirty(u"/p/e"_s);
    tabs.setActive(2);
    tabs.closeSaved();
    EXPECT_EQ(names(), QStringList{u"e"_s});
    EXPECT_EQ(tabs.activeIndex(), 0);
    tabs.closeSaved();
    EXPECT_EQ(names(), QStringList{u"e"_s}) << "only dirty tabs: all kept";
    tabs.markClean(u"/p/e"_s);
    tabs.closeSaved();
    EXPECT_TRUE(tabs.isEmpty());
    // -1 stands for no active tab in an empty list.
    EXPECT_EQ(tabs.activeIndex(), -1);
}

TEST_F(TabsTest, DroppingTabZeroOnTabTwoGivesOneTwoZeroAndTheActiveTabKeepsItsPath)
{
    open({u"/p/0", u"/p/1", u"/p/2"});
    tabs.setActive(1);
    notices = 0;
    tabs.reorderTab(1, 1);
    EXPECT_EQ(notices, 0) << "a tab dropped on itself";
    // The target is the index after the move: without tab 0 the list is 1, 2, and putting it at
    // index 2 gives 1, 2, 0. The active tab slides from index 1 to 0, which is why the path is
    // compared and not the index.
    tabs.reorderTab(0, 2);
    EXPECT_EQ(names(), (QStringList{u"1"_s, u"2"_s, u"0"_s}));
    EXPECT_EQ(tabs.activeTab()->path, u"/p/1"_s);
    EXPECT_EQ(notices, 1);
}

TEST_F(TabsTest, RenamesKeepThePlaceAndTheDirtyMark)
{
    open({u"/p/a", u"/p/b"});
    tabs.markDirty(u"/p/a"_s);
    notices = 0;
    tabs.markDirty(u"/p/a"_s);
    EXPECT_EQ(notices, 0) << "already dirty";
    // No tab has this path, so nothing is renamed and nobody is notified.
    tabs.updateTabPath(u"/p/none"_s, u"/p/x"_s);
    EXPECT_EQ(notices, 0);
    tabs.updateTabPath(u"/p/a"_s, u"/p/renamed.quorl"_s);
    // The label follows the new path, while index 0 and the dirty mark stay.
    EXPECT_EQ(tabs.tabs()[0], (EditorTab{u"/p/renamed.quorl"_s, u"renamed.quorl"_s, true}));
}

// ---- Search engine

TEST(TextSearchTest, PlainCaseSensitiveQueriesOverlapAndPatternsDoNot)
{
    // The flags after the query are match case and regular expression. In "aaaa" a plain search
    // for "aa" steps by one character and hits at 0, 1 and 2; a pattern goes on after the end of
    // each match and hits at 0 and 2.
    const QStringList lines{u"aaaa"_s};
    EXPECT_EQ(compileSearch(u"aa"_s, true, false)->findInLines(lines).size(), 3u);
    EXPECT_EQ(compileSearch(u"aa"_s, false, false)->findInLines(lines).size(), 2u);
    EXPECT_EQ(compileSearch(u"AA"_s, false, false)->findInLines(lines).size(), 2u);
    // An empty query compiles without an error but finds nothing, rather than a match at every
    // position.
    EXPECT_TRUE(compileSearch(u""_s, true, false)->findInLines(lines).empty());
    // Metacharacters of a plain query are taken literally, also without match case.
    EXPECT_EQ(compileSearch(u"a.("_s, false, false)->findInLines({u"xa.(y a.( A.("_s}).size(), 3u);
}

TEST(TextSearchTest, RegularExpressionsFailClearlyAndSkipEmptyMatches)
{
    const auto broken = compileSearch(u"("_s, true, true);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, u"search.invalid_regex"_s);
    EXPECT_FALSE(broken.error().message.isEmpty());
    // The pattern is valid but matches only empty text, which could be neither highlighted nor
    // replaced, so no hit is reported.
    EXPECT_TRUE(compileSearch(u"()"_s, true, true)->findInLines({u"abc"_s, u""_s}).empty());
    // The anchor holds for each line on its own: "ab" has no b at its start, and of the two in
    // "bb" only the first counts.
    const auto anchored = compileSearch(u"^b"_s, true, true)->findInLines({u"ab"_s, u"bb"_s});
    ASSERT_EQ(anchored.size(), 1u);
    EXPECT_EQ(anchored[0], (SearchHit{1, 0, 1}));
}

// ---- Find bar

class FindBarTest : public ::testing::Test {
protected:
    // The callbacks write to fields declared further down, which are initialised after the bar and
    // destroyed before it. They may therefore run only between the fixture's construction and its
    // destruction.
    FindBarModel bar{false,
                     {.onSearchChanged = [this](const auto& matches) { shown = matches; },
                      .onSearchNavigate = [this](int index) { navigatedTo.push_back(index); },
                      .onCurrentMatchChanged = [this](int index) { current = index; },
                      .onReplace =
                          [this](const QString& query, const QString& with, bool all) {
                              replaced.push_back({query, with, all});
                          }}};
    void setText(const QString& text)
    {
        lines = DocumentLines::fromText(text);
        // Each new text gets a higher version; the same version tells the bar that the text is
        // unchanged and need not be searched again.
        bar.updateContent(lines, this, ++version);
    }
    DocumentLines lines;
    quint64 version = 0;
    std::vector<SearchMatch> shown;
    std::vector<int> navigatedTo;
    // Starts at a value other than the -1 reported for no current match, so a test can tell that
    // report from no call at all.
    int current = -2;
    struct Replacement {
        QString query, with;
        bool all;
    };
    std::vector<Replacement> replaced;
};

TEST_F(FindBarTest, EveryQueryEditSelectsTheFirstMatchAndNavigationWraps)
{
    setText(u"foo x\nfoo\nbar foo"_s);
    bar.editQuery(u"foo"_s);
    EXPECT_EQ(shown.size(), 3u);
    // The edit itself moves to match 0, without a separate call to navigate.
    EXPECT_EQ(navigatedTo, std::vector<int>{0});
    bar.navigatePrev();
    EXPECT_EQ(current, 2) << "previous on the first is the last";
    bar.navigateNext();
    EXPECT_EQ(current, 0) << "next on the last is the first";
    // The counter starts at 1: index 0 of three matches reads as the first.
    EXPECT_EQ(bar.counterText(EditorLocalizations::english()), u"1 of 3"_s);
    EXPECT_EQ(bar.counterText(EditorLocalizations::russian()), u"1 из 3"_s);
}

TEST_F(FindBarTest, ARegexErrorClearsTheHighlightsAndTheNextEditTriesAgain)
{
    setText(u"f(x)"_s);
    bar.toggleRegex();
    bar.editQuery(u"("_s);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(current, -1);
    EXPECT_TRUE(bar.isWithoutResults());
    EXPECT_EQ(bar.counterText(EditorLocalizations::english()), u"Regex error"_s);
    // Compiles, so the error goes away, yet its empty matches are skipped: the text changes from
    // an error to no matches.
    bar.editQuery(u"()"_s);
    EXPECT_FALSE(bar.errorMessage());
    EXPECT_EQ(bar.counterText(EditorLocalizations::english()), u"No matches"_s);
    // The C++ literal stands for the pattern \(, which matches the one bracket in "f(x)".
    bar.editQuery(u"\\("_s);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FindBarTest, SearchesAgainOnlyWhenTheTextChanges)
{
    setText(u"aaaa"_s);
    bar.editQuery(u"aa"_s);
    // Match case is on from the start, so overlapping hits at 0, 1 and 2 are counted.
    EXPECT_EQ(shown.size(), 3u);
    bar.toggleMatchCase();
    EXPECT_EQ(shown.size(), 2u) << "match case off goes through the pattern";
    const int searches = bar.searchCount();
    bar.updateContent(lines, this, version);
    EXPECT_EQ(bar.searchCount(), searches) << "a caret move hands over the same text";
    setText(u"aaaa aa"_s);
    // One search for one new text, not one for each callback or setting.
    EXPECT_EQ(bar.searchCount(), searches + 1);
}

TEST_F(FindBarTest, ReplacingTheCurrentMatchMakesTheNextOccurrenceCurrent)
{
    setText(u"ab ab"_s);
    bar.editQuery(u"ab"_s);
    bar.setReplacement(u"longer"_s);
    // Drops the move made by the query edit, so that the list shows only what replacing causes.
    navigatedTo.clear();
    // The bar does not change the text; it only asks through onReplace, and the new text has to
    // come back through updateContent().
    bar.replaceCurrent();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_FALSE(replaced[0].all);
    // The editor replaced the first occurrence; the bar gets the new text.
    setText(u"longer ab"_s);
    EXPECT_EQ(current, 0);
    // "longer" and the space fill columns 0 to 6, so the remaining "ab" starts at 7. It was match
    // 1 and is now match 0, which keeps it current without stepping on.
    EXPECT_EQ(shown[0].start, 7);
    EXPECT_TRUE(navigatedTo.empty()) << "the selection is not moved";
}

} // namespace
} // namespace quorl
