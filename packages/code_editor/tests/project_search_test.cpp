/*
 * Searches a small project written to a real temporary folder and checks which files are listed,
 * which matches are counted and how a result line is trimmed for display. The listing, the pattern
 * and the search are plain functions tested directly. The last test runs the object that joins
 * them, which waits for typing to pause and searches on a worker, so it needs both the test clock
 * and real time.
 */
#include "code_editor/project_search.h"
#include "code_editor_test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::runCodeEditorUntil;

class ProjectSearchTest : public CodeEditorEngineTest {
protected:
    ProjectSearchTest()
    {
        put(u"b.quorl"_s, "Page\n        Text \"aaaa\"\n");
        put(u"a.txt"_s, "aaaa\nxx y xxx\n");
        put(u"pages/home.quorl"_s, "aa\r\n");
        put(u".git/config"_s, "aaaa\n");
        put(u".quorl/state.json"_s, "aaaa\n");
        put(u"deep/.vscode/settings.json"_s, "aaaa\n");
        // The length is given because the bytes contain a NUL, at which a plain C string would
        // end. That NUL marks the file as binary.
        put(u"image.png"_s, QByteArray("aa\0aa", 5));
        // A lone 0xE9 before "t" is not valid UTF-8, so the file is listed but gives no matches.
        put(u"latin1.txt"_s, QByteArray("aa \xE9t\xE9\n"));
    }
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = folder.filePath(relative);
        // QFile does not create missing folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList relativeFiles(const std::optional<QString>& filter) const
    {
        QStringList relative;
        for (const QString& path : projectSearchFiles(folder.path(), filter))
            relative << QDir(folder.path()).relativeFilePath(path);
        return relative;
    }
    // The compiled pattern is dereferenced unchecked, so the query must be a valid one.
    ProjectSearchOutcome searchFor(const QString& query, bool caseSensitive, bool regex,
                                   const std::optional<QString>& filter = {}) const
    {
        return searchProjectFiles(folder.path(), filter,
                                  *compileSearch(query, caseSensitive, regex));
    }

    QTemporaryDir folder;
};

TEST_F(ProjectSearchTest, FoldersComeFirstAndToolFoldersAreLeftOut)
{
    EXPECT_EQ(relativeFiles({}), (QStringList{u"pages/home.quorl"_s, u"a.txt"_s, u"b.quorl"_s,
                                              u"image.png"_s, u"latin1.txt"_s}));
    // Entries are trimmed and empty ones are skipped, so the gap between the commas does not let
    // other files through. No file ends in .md, which adds nothing.
    EXPECT_EQ(relativeFiles(u" .quorl , ,.md"_s),
              (QStringList{u"pages/home.quorl"_s, u"b.quorl"_s}));
}

TEST_F(ProjectSearchTest, MatchesCountOverlapsOnlyForPlainCaseSensitiveText)
{
    struct Case {
        QString query;
        bool caseSensitive;
        bool regex;
        int total;
    };
    // "aa": a.txt's "aaaa", b.quorl's "aaaa", home's "aa"; binary and non-UTF-8 files drop out.
    // "x*": a.txt's two runs and the x of b.quorl's "Text".
    for (const Case& c :
         {Case{u"aa"_s, true, false, 3 + 3 + 1}, Case{u"aa"_s, false, false, 2 + 2 + 1},
          Case{u"x*"_s, true, true, 2 + 1}}) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(searchFor(c.query, c.caseSensitive, c.regex).total, c.total);
    }
    const ProjectSearchOutcome runs = searchFor(u"x*"_s, true, true, u".txt"_s);
    ASSERT_EQ(runs.files.size(), 1u);
    // Lines count from 0 and the end is exclusive: the second run covers columns 5, 6 and 7 and is
    // given as 5 to 8. The pattern also matches empty text, and those matches are dropped.
    EXPECT_EQ(runs.files[0].matches,
              (std::vector<FileSearchMatch>{{1, 0, 2, u"xx y xxx"_s}, {1, 5, 8, u"xx y xxx"_s}}))
        << "only the non-empty runs of x";
    const ProjectSearchOutcome crlf = searchFor(u"aa"_s, true, false, u".quorl"_s);
    ASSERT_EQ(crlf.files.size(), 2u);
    // Folders come first, so files[0] is pages/home.quorl. Lines are split at the line feed alone.
    EXPECT_EQ(crlf.files[0].matches[0].lineText, u"aa\r"_s) << "a carriage return stays";
    EXPECT_EQ(
        searchProjectFiles(folder.path() + u"/missing"_s, {}, *compileSearch(u"aa"_s, true, false))
            .total,
        0);
}

TEST_F(ProjectSearchTest, FilesOverTheSizeLimitAreNotRead)
{
    const ProjectSearchOutcome small =
        searchProjectFiles(folder.path(), u".txt"_s, *compileSearch(u"aa"_s, true, false), 8);
    EXPECT_EQ(small.total, 0) << "a.txt has 14 bytes";
}

TEST_F(ProjectSearchTest, AShownLineLosesItsIndentationAndMovesItsMatch)
{
    const ShownSearchLine shown =
        shownSearchLine({.line = 0, .start = 10, .end = 12, .lineText = u"        a aa"_s});
    // Eight spaces are removed, so the match moves from 10 and 12 to 2 and 4.
    EXPECT_EQ(shown.text, u"a aa"_s);
    EXPECT_EQ(shown.start, 2);
    EXPECT_EQ(shown.end, 4);
}

TEST_F(ProjectSearchTest, ASettledQueryRunsOnceAndAnOlderSearchNeverOverwritesANewerOne)
{
    ProjectSearch search(folder.path(), std::nullopt);
    for (const QString& typed : {u"a"_s, u"aa"_s, u"aaa"_s}) {
        // Each edit restarts the wait. A wait of 300 ms is enough further down, so one begun at
        // the first edit and not restarted would already have ended when the count is checked.
        search.editQuery(typed);
        clock->advanceMillis(100);
    }
    EXPECT_EQ(search.searchesStarted(), 0) << "still typing";
    clock->advanceMillis(300);
    EXPECT_EQ(search.searchesStarted(), 1);
    // Cleared while the search runs (its worker may already have finished on a fast turn): the
    // list empties at once and a late answer is dropped.
    search.editQuery(QString());
    runCodeEditorUntil(*clock, [&search] { return !search.searching(); });
    // The worker runs in real time, which the test clock does not control, so late answers are
    // given 300 real milliseconds to arrive.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        runCodeEditorUntil(*clock, [] { return true; });
    EXPECT_EQ(search.outcome().total, 0);

    search.editQuery(u"aa"_s);
    clock->advanceMillis(300);
    runCodeEditorUntil(*clock, [&search] { return !search.searching(); });
    // 3 + 3 + 1 matches: a new search starts out case-sensitive. Switching that off gives the 2 +
    // 2 + 1 below.
    EXPECT_EQ(search.outcome().total, 7);
    search.toggleMatchCase();
    // One search for "aaa", one for "aa" and this one; clearing the query started none.
    EXPECT_EQ(search.searchesStarted(), 3) << "an option runs the search at once";
    runCodeEditorUntil(*clock, [&search] { return !search.searching(); });
    EXPECT_EQ(search.outcome().total, 5);

    search.toggleRegex();
    // An unclosed group is not a valid pattern. The error is set and the earlier results are
    // removed.
    search.editQuery(u"("_s);
    clock->advanceMillis(300);
    ASSERT_TRUE(search.error().has_value());
    EXPECT_EQ(search.outcome().total, 0);
    EXPECT_TRUE(search.outcome().files.empty());
}

} // namespace
} // namespace quorl
