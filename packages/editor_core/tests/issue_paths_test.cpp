/*
 * Pins how a position reported from a running frame or a web compile becomes a project file and a
 * zero-based line. The path, owner-line and offset helpers are checked first as plain functions on
 * literal text. FrameFindingTest then runs the whole path: the reported name is matched to a
 * project file, the file is read through a SourceReader, and the offset becomes a line that moves
 * up to its element. The last tests cover the end of the chain, where a code, a message and a line
 * are built into a QuorlIssue and grouped by file.
 */
#include "editor_core/issue_paths.h"
#include "editor_core/runtime_issues.h"

#include "diagnostics/diagnostic_catalogue.h"

#include "editor_core_test_support.h"

#include <QHash>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// Builds a QStringList from UTF-8 literals so that the project listings in the tables stay on one
// line.
QStringList files(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// A path under the root loses the root. Otherwise the name is matched against the project files,
// with or without its folder or the .quorl ending, and comes back unchanged when no single file
// fits.
TEST(IssueFilePath, MapsReportedPathsOntoOneProjectFile)
{
    const std::optional<QString> root = QStringLiteral("/p");
    struct Case {
        const char* reported;
        QStringList files;
        std::optional<QString> root;
        const char* key;
    };
    // "/home" finds screens/home.quorl while that is the sole candidate, but with a/home.quorl and
    // b/home.quorl both present it is ambiguous and stays "/home". An exact name wins over a
    // longer path with the same ending, so main.quorl is not confused with old/main.quorl.
    // Listings may be absolute, and the key is still relative to the root.
    const Case cases[] = {
        {"/p/screens/home.quorl", {}, root, "screens/home.quorl"},
        {"/home", files({"screens/home.quorl", "main.quorl"}), root, "screens/home.quorl"},
        {"/home", files({"a/home.quorl", "b/home.quorl"}), root, "/home"},
        {"main.quorl", files({"main.quorl", "old/main.quorl"}), root, "main.quorl"},
        {"home.quorl", files({"/p/screens/home.quorl", "/p/main.quorl"}), root,
         "screens/home.quorl"},
        {"/elsewhere/home.quorl", files({"elsewhere/home.quorl"}), root, "elsewhere/home.quorl"},
        {"screens/home", files({"screens/home.quorl"}), std::nullopt, "screens/home.quorl"},
        {"screens/home", files({"screens/home.quorl"}), QString(), "screens/home.quorl"},
        {"unknown.quorl", files({"main.quorl"}), root, "unknown.quorl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        EXPECT_EQ(issueFilePath(QString::fromUtf8(c.reported), c.files, c.root),
                  QString::fromUtf8(c.key));
    }
    // A missing path and a null string both mean that no file was reported, which differs from an
    // unknown name: that one is echoed back as the key.
    EXPECT_EQ(issueFilePath(std::nullopt, {}, root), std::nullopt);
    EXPECT_EQ(issueFilePath(QString(), {}, root), std::nullopt);
}

TEST(OwnerLine, ParameterLinesMoveUpToTheirElement)
{
    const QString text = QStringLiteral("Column\n"
                                        "  Text\n"
                                        "    text: a\n"
                                        "    _color : red\n"
                                        "\n"
                                        "    #style\n"
                                        "  Row\n"
                                        "    Icon\n"
                                        "      name: x\n"
                                        "    size: 3\n"
                                        "    Label");
    struct Case {
        int line;
        int owner;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1},   {3, 1},   {5, 1},
                          {8, 7}, {9, 9}, {10, 10}, {11, 11}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ownerLineOf(text, c.line), c.owner);
    }
    EXPECT_EQ(ownerLineOf(QStringLiteral("\n  text: a"), 1), 0) << "stops at line 0, blank or not";
}

TEST(OwnerLine, OffsetsCountLinesFromZero)
{
    const QString text = QStringLiteral("ab\ncd\n");
    EXPECT_EQ(lineOfOffset(text, 0), 0);
    EXPECT_EQ(lineOfOffset(text, 2), 0);
    EXPECT_EQ(lineOfOffset(text, 3), 1);
    EXPECT_EQ(lineOfOffset(text, 100), 2);
    EXPECT_EQ(lineOfOffset(text, -5), 0);
}

// Supplies a small project held in memory and a log of what was read from it, so a test can check
// the reads as well as the result.
class FrameFindingTest : public EngineTest {
protected:
    // The path is logged before the lookup, so a read that finds nothing shows up too. The lambda
    // reaches the fixture through its captured pointer, and a coroutine reaches captures through
    // the closure object, so both the fixture and the SourceReader must live until the task is
    // done.
    SourceReader reader()
    {
        return [this](QString path) -> Task<std::optional<QString>> {
            reads << path;
            const auto found = sources.constFind(path);
            co_return found == sources.cend() ? std::nullopt : std::optional<QString>(*found);
        };
    }

    // Keyed by absolute path. main.quorl is left out on purpose: it is listed as a project file in
    // the test below but has no text to read.
    QHash<QString, QString> sources{
        {QStringLiteral("/p/screens/home.quorl"), QStringLiteral("Column\n  Text\n    text: a")}};
    QStringList reads;
};

TEST_F(FrameFindingTest, AFindingMovesToTheLineOfItsElement)
{
    const QStringList project = files({"screens/home.quorl", "main.quorl"});
    const std::optional<QString> root = QStringLiteral("/p");
    // Runs one lookup to its end on the fixture's clock; only the reported name and the offset
    // change between the checks.
    auto locate = [&](const char* reported, std::optional<int> offset) {
        return finish(*clock, locateFrameFinding(project, reader(), root,
                                                 QString::fromUtf8(reported), offset));
    };
    EXPECT_EQ(locate("home", 20), (FrameFindingLocation{QStringLiteral("screens/home.quorl"), 1}));
    EXPECT_EQ(locate("home", 0), (FrameFindingLocation{QStringLiteral("screens/home.quorl"), 0}));
    // Without an offset the file is still resolved, but the line stays unset instead of becoming
    // 0.
    EXPECT_EQ(locate("home", std::nullopt),
              (FrameFindingLocation{QStringLiteral("screens/home.quorl"), std::nullopt}));
    EXPECT_EQ(locate("main.quorl", 3),
              (FrameFindingLocation{QStringLiteral("main.quorl"), std::nullopt}))
        << "nothing to read";
    // Drops the reads of the checks above, so that the emptiness check below speaks for the
    // outside path alone.
    reads.clear();
    EXPECT_EQ(locate("../../etc/passwd", 3),
              (FrameFindingLocation{QStringLiteral("../../etc/passwd"), std::nullopt}));
    EXPECT_TRUE(reads.isEmpty()) << "a path out of the project is never read";
}

TEST_F(FrameFindingTest, ProjectSourcesComeFromOpenBuffersFirst)
{
    // Stands for the open editor buffers and knows just one file. It compares with the absolute
    // path, so projectSource has to join the root and the name before it asks.
    SourceReader buffers = [](QString path) -> Task<std::optional<QString>> {
        co_return path == u"/p/main.quorl" ? std::optional<QString>(QStringLiteral("unsaved"))
                                           : std::nullopt;
    };
    const std::optional<QString> root = QStringLiteral("/p");
    EXPECT_EQ(finish(*clock, projectSource(QStringLiteral("main.quorl"), buffers, reader(), root)),
              QStringLiteral("unsaved"));
    // The buffers have no text for this file, so the answer must come from the second reader.
    EXPECT_EQ(finish(*clock,
                     projectSource(QStringLiteral("screens/home.quorl"), buffers, reader(), root)),
              sources.value(QStringLiteral("/p/screens/home.quorl")));
    // With a null root there is nothing to resolve the relative name against, so neither reader
    // can supply a text.
    EXPECT_EQ(
        finish(*clock, projectSource(QStringLiteral("main.quorl"), buffers, reader(), QString())),
        std::nullopt);
    EXPECT_EQ(finish(*clock, projectSource(QStringLiteral("/etc/passwd"), buffers, reader(), root)),
              std::nullopt);
    // A text that is unknown on either side counts as seen. Only two known texts that differ show
    // that the frame ran on another source.
    EXPECT_TRUE(frameSawSource(std::nullopt, QStringLiteral("a")));
    EXPECT_TRUE(frameSawSource(QStringLiteral("a"), std::nullopt));
    EXPECT_TRUE(frameSawSource(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(frameSawSource(QStringLiteral("a"), QStringLiteral("b")));
}

TEST(RuntimeIssues, IssuesTakeTheirRowOrTheRenderExceptionRow)
{
    // The severity expected below is copied from this catalogue row, so a changed row stops the
    // test here instead of failing later as if runtimeIssue were at fault.
    ASSERT_EQ(diagnosticSpecFor(DiagnosticCode::paramDegraded).severity,
              DiagnosticSeverity::warning);
    const QuorlIssue known = runtimeIssue(QStringLiteral("main.quorl"), 4, QStringLiteral("bad"),
                                          u"param_degraded", QStringLiteral("плохо"), 57);
    EXPECT_EQ(known.file, QStringLiteral("main.quorl"));
    // The range is empty: start and end are the same position, written as offset, line and column.
    // The column is 0 although the offset is 57.
    EXPECT_EQ(known.range, (SourceRange{{57, 4, 0}, {57, 4, 0}}));
    EXPECT_EQ(known.range.start.line, 4);
    EXPECT_EQ(known.range.start.column, 0);
    EXPECT_EQ(known.severity, DiagnosticSeverity::warning);
    EXPECT_EQ(known.code, DiagnosticCode::paramDegraded);
    EXPECT_EQ(known.message, QStringLiteral("bad"));
    EXPECT_EQ(known.messageRu, QStringLiteral("плохо"));
    EXPECT_EQ(known.origin, IssueOrigin::runtime);
    EXPECT_TRUE(known.fixes.empty());

    // A code without a catalogue row takes the render_threw row and its error severity. The
    // Russian text and the offset are left out here, which gives nullopt and 0.
    const QuorlIssue unknown =
        runtimeIssue(QStringLiteral("preview"), 0, QStringLiteral("boom"), u"no_such_code");
    EXPECT_EQ(unknown.severity, DiagnosticSeverity::error);
    EXPECT_EQ(unknown.code, DiagnosticCode::renderThrew);
    EXPECT_EQ(unknown.range.start.offset, 0);
    EXPECT_EQ(unknown.messageRu, std::nullopt);
    EXPECT_EQ(unknown.origin, IssueOrigin::runtime);
    EXPECT_EQ(unknown.toString(), QStringLiteral("preview:1:0 error [render_threw]"));
}

TEST(RuntimeIssues, WebWarningsLeadTheirRussianMessageWithTheTitle)
{
    // None of the three warnings carries a place, so all of them fall to the page named in the
    // second argument.
    const std::map<QString, std::vector<QuorlIssue>> byFile =
        placedWebWarningIssues({{QStringLiteral("param_degraded"), QStringLiteral("width ignored")},
                                {QStringLiteral("web_unknown"), QStringLiteral("no web form")},
                                {QStringLiteral("web_frozen_read"), QStringLiteral("frozen")}},
                               QStringLiteral("main.quorl"));
    ASSERT_EQ(byFile.size(), 1u) << "unplaced warnings all go to the page";
    const std::vector<QuorlIssue>& issues = byFile.at(QStringLiteral("main.quorl"));
    ASSERT_EQ(issues.size(), 3u);
    // The Russian message is the Russian title of the code, a colon and the warning's own text,
    // which is not translated.
    EXPECT_EQ(issues[0].messageRu,
              QStringLiteral("Параметр получил не тот тип и заменён значением по умолчанию: width "
                             "ignored"));
    EXPECT_EQ(issues[0].code, DiagnosticCode::paramDegraded);
    EXPECT_EQ(issues[0].severity, DiagnosticSeverity::warning);
    // web_unknown has no row, so a general web title leads the message and the issue takes the
    // code and severity of render_threw.
    EXPECT_EQ(issues[1].messageRu, QStringLiteral("Веб-рендер: no web form"));
    EXPECT_EQ(issues[1].code, DiagnosticCode::renderThrew);
    EXPECT_EQ(issues[1].severity, DiagnosticSeverity::error);
    EXPECT_EQ(issues[1].range.start.line, 0);
    EXPECT_EQ(issues[1].message, QStringLiteral("no web form"));
    EXPECT_EQ(issues[2].messageRu, QStringLiteral("Сайт не следует за значением: frozen"));
    EXPECT_EQ(issues[2].code, DiagnosticCode::webFrozenRead);
    for (const QuorlIssue& issue : issues) {
        EXPECT_EQ(issue.file, QStringLiteral("main.quorl"));
        EXPECT_EQ(issue.origin, IssueOrigin::runtime);
        EXPECT_EQ(issue.range.start.offset, 0);
    }
}

// The site places a warning on the line of its element ("file:line"); the issue stands there, in
// that file, and a warning it could not place stays on the page's first line.
TEST(RuntimeIssues, PlacedWebWarningsStandOnTheirElementsLine)
{
    CompileWarning inPage{QStringLiteral("web_unsupported_element"),
                          QStringLiteral("unsupported widget: Txet"),
                          QStringLiteral("quorl/main.quorl:31")};
    CompileWarning inComponent{QStringLiteral("web_frozen_read"), QStringLiteral("frozen"),
                               QStringLiteral("quorl/components/card.quorl:4")};
    CompileWarning unplaced{QStringLiteral("web_result_limit"), QStringLiteral("too long"),
                            QStringLiteral("quorl/main.quorl")};
    const std::map<QString, std::vector<QuorlIssue>> byFile =
        placedWebWarningIssues({inPage, inComponent, unplaced}, QStringLiteral("quorl/main.quorl"));
    ASSERT_EQ(byFile.size(), 2u);
    const std::vector<QuorlIssue>& page = byFile.at(QStringLiteral("quorl/main.quorl"));
    // Issues of one file keep the order of the warnings, so the placed one comes before the
    // unplaced one.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].range.start.line, 30);
    EXPECT_EQ(page[0].message, QStringLiteral("unsupported widget: Txet"));
    EXPECT_EQ(page[1].range.start.line, 0);
    const std::vector<QuorlIssue>& component =
        byFile.at(QStringLiteral("quorl/components/card.quorl"));
    ASSERT_EQ(component.size(), 1u);
    EXPECT_EQ(component[0].file, QStringLiteral("quorl/components/card.quorl"));
    EXPECT_EQ(component[0].range.start.line, 3);
    // No warnings give an empty map, without an empty entry for the page.
    EXPECT_TRUE(placedWebWarningIssues({}, QStringLiteral("quorl/main.quorl")).empty());
}

} // namespace
} // namespace quorl
