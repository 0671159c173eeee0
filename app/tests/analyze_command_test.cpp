// "quorl analyze" and the help pages run as the program: findings printed as compilers print
// theirs, 1-based positions in both forms, the page's project found from its folder, and every
// option listed by --help.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "base/sanitizer_build.h"
#include "diagnostics/diagnostic_catalogue.h"
#include "quorl_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using test::ProgramOutput;
using test::runQuorlProgram;

// Runs quorl as a separate program and compares its exit code, standard output and error output
// with what a person or script should see. Tests put small pages and projects into a temporary
// folder, or let the new command make them, and pass their paths on the command line. Expected
// positions are counted by hand from the markup in the test, so a change to that text, even in its
// spaces, moves the lines and columns looked for. Plain output is searched for fragments, while
// the JSON form is parsed where codes or ranges matter. One test measures peak memory and starts
// the program by fork instead.
class AnalyzeCommandTest : public ::testing::Test {
protected:
    // Makes the parent folders as needed and replaces a file already there, so a loop can write
    // the same name again and again. The checks are EXPECT because ASSERT needs a function that
    // returns void. The file is flushed and closed when it goes out of scope on return, before a
    // caller can start the program on it.
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // GoogleTest builds a new fixture for each test, so tests may use the same file names without
    // meeting. The folder and its content are removed with the fixture.
    QTemporaryDir dir;
};

// Gives one entry per finding in the order printed and keeps repeats, so callers can count a code
// as well as look for it. An empty array gives an empty list, and so does text that does not
// parse.
QStringList codesIn(const QString& jsonText)
{
    QStringList codes;
    for (const QJsonValue& finding : QJsonDocument::fromJson(jsonText.toUtf8()).array())
        codes << finding[u"code"_s].toString();
    return codes;
}

TEST_F(AnalyzeCommandTest, PrintsFindingsAsCompilersDo)
{
    const QString page =
        write(u"page.quorl"_s, u"Column\n  Padding\n    Text \"a\"\n    Text {total}\n"_s);
    const ProgramOutput run = runQuorlProgram({u"analyze"_s, page});
    // Piped, so without colour; the dropped child is an error.
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_FALSE(run.out.contains(u'\x1b'));
    // Four spaces and "Text {" fill ten columns, so the name starts at column 11. The position is
    // that of the name, not of the brace or the element.
    EXPECT_TRUE(run.out.contains(page + u":4:11: warning: Unknown variable 'total'"_s))
        << run.out.toStdString();
    // The source line is echoed with its own indent, and the marker line below has ten spaces,
    // then one caret and four tildes: five characters, the length of "total".
    EXPECT_TRUE(run.out.contains(u"[unknown_variable]\n    Text {total}\n          ^~~~~\n"_s))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(page + u":4:5: error: 'Padding' takes ONE child"_s))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"[dropped_child]\n    Text {total}\n    ^"_s))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(u"SourceRange"_s));

    const ProgramOutput json = runQuorlProgram({u"analyze"_s, u"--json"_s, page});
    EXPECT_EQ(json.exitCode, 1);
    bool sawVariable = false;
    for (const QJsonValue& finding : QJsonDocument::fromJson(json.out.toUtf8()).array()) {
        if (finding[u"code"_s] != u"unknown_variable"_s)
            continue;
        sawVariable = true;
        const QJsonObject start = finding[u"range"_s][u"start"_s].toObject();
        EXPECT_EQ(start[u"line"_s].toInt(), 4);
        EXPECT_EQ(start[u"column"_s].toInt(), 11);
        // The end column is the one after the last character: 11 plus the five letters of "total"
        // is 16.
        EXPECT_EQ(finding[u"range"_s][u"end"_s][u"column"_s].toInt(), 16);
    }
    EXPECT_TRUE(sawVariable) << json.out.toStdString();
}

// An unclosed brace or quote is reported where it stands, and the lines after it are still read.
TEST_F(AnalyzeCommandTest, LinesAfterAnUnclosedBraceOrQuoteAreStillAnalysed)
{
    for (const QString& opener : {u"{count + 1"_s, u"\"open"_s}) {
        const QString page = write(u"page.quorl"_s, u"Column\n  Text text:"_s + opener +
                                                        u"\n  Text \"b\"\n  Txet \"c\"\n"_s);
        const ProgramOutput run = runQuorlProgram({u"analyze"_s, page});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.contains(page + u":2:13: error: "_s)) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(u"never closed"_s)) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(page + u":4:3: warning: Unknown element 'Txet'"_s))
            << run.out.toStdString();
    }
}

TEST_F(AnalyzeCommandTest, ExitStatusTellsErrorsFromBadUse)
{
    const QString clean = write(u"clean.quorl"_s, u"Text \"hello\"\n"_s);
    // Exit code 2 means the command could not be run as asked, which covers a file that does not
    // exist and options that contradict each other. Findings of error severity give 1, as the
    // other tests here check, so a script can tell a bad page from a bad call.
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {"no finding", {u"analyze"_s, clean}, 0},
        {"no file", {u"analyze"_s}, 2},
        {"unknown option", {u"analyze"_s, u"--fast"_s, clean}, 2},
        {"missing file", {u"analyze"_s, dir.filePath(u"none.quorl"_s)}, 2},
        {"both project options",
         {u"analyze"_s, u"--project"_s, dir.path(), u"--no-project"_s, clean},
         2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runQuorlProgram(c.arguments).exitCode, c.exitCode) << c.name;
}

// The page's project is found from its folder, as the other commands find it; --no-project
// leaves the project's checks out.
TEST_F(AnalyzeCommandTest, APageInAProjectIsAnalysedWithIt)
{
    // The manifest lies one folder above the page's own, so the search has to climb from
    // site/pages to site. The image is never written, and of the four theme paths only
    // primaryContanier is misspelt, which is why each code is expected exactly once.
    write(u"site/project.json"_s, u"{\"name\": \"site\"}"_s);
    write(u"site/data/theme/light.json"_s, u"{\"colors\": {\"surface\": \"#ffffff\"}}"_s);
    const QString page = write(u"site/pages/home.quorl"_s,
                               u"Column\n  Image src:\"images/missing.png\"\n"
                               u"  Text $theme.sizeClass\n  Text $theme.primaryContanier\n"
                               u"  Text $theme.mode\n  Text $theme.breakpoints.medium\n"_s);
    const ProgramOutput found = runQuorlProgram({u"analyze"_s, u"--json"_s, page});
    EXPECT_EQ(codesIn(found.out).count(u"asset_not_found"_s), 1) << found.out.toStdString();
    // The paths the renderer always publishes are known, a misspelt token is not.
    EXPECT_EQ(codesIn(found.out).count(u"unknown_theme_token"_s), 1) << found.out.toStdString();
    EXPECT_TRUE(found.out.contains(u"primaryContanier"_s));

    // The page is unchanged, so the two codes can vanish only because the project is left out.
    // Without it there is no folder to look for the image in and no theme to compare the token
    // with.
    const ProgramOutput alone =
        runQuorlProgram({u"analyze"_s, u"--json"_s, u"--no-project"_s, page});
    EXPECT_FALSE(codesIn(alone.out).contains(u"asset_not_found"_s)) << alone.out.toStdString();
    EXPECT_FALSE(codesIn(alone.out).contains(u"unknown_theme_token"_s));
}

// A project folder is checked whole: its pages, its manifest against the project model and its
// data files, each finding at its file, line and column, sorted by file and then by place.
TEST_F(AnalyzeCommandTest, AProjectFolderIsCheckedWhole)
{
    write(
        u"shop/project.json"_s,
        u"{\n  \"title\": \"Shop\",\n  \"entyr\": \"quorl/main.quorl\",\n  \"configurations\": [\n"
        u"    {\"name\": \"site\", \"target\": \"webb\", \"kind\": \"websitee\", \"pagez\": {}}\n"
        u"  ]\n}\n"_s);
    write(u"shop/quorl/main.quorl"_s, u"Column\n  Txet \"a\"\n"_s);
    write(u"shop/quorl/a/first.quorl"_s, u"Text {missing}\n"_s);
    // The comma before the closing bracket is not allowed in JSON. The parser notices at the
    // bracket, which is column 17, and not at the comma in column 16.
    write(u"shop/data/items.json"_s, u"{\"items\": [1, 2,]}\n"_s);
    // Markup of the tool folders is not a page.
    write(u"shop/analyzer/own.quorl"_s, u"Builder \"Own\" type:\"widget\"\n"_s);
    const ProgramOutput run = runQuorlProgram({u"analyze"_s, dir.filePath(u"shop"_s)});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.errors.toStdString();
    const QString shop = dir.filePath(u"shop"_s);
    // The order here is part of the test: data before project.json before quorl, and within quorl
    // the file in folder a before main.quorl. Inside the manifest the findings go by line and then
    // by column.
    const QStringList expected{
        shop + u"/data/items.json:1:17: error: "_s,
        shop + u"/project.json:3:3: warning: Unknown key \"entyr\" in project.json; it is not "
               u"read. Did you mean \"entry\"? [unknown_manifest_key]"_s,
        shop + u"/project.json:5:32: warning: Unknown target \"webb\""_s,
        shop + u"/project.json:5:48: warning: Unknown kind \"websitee\""_s,
        shop + u"/project.json:5:60: warning: Unknown key \"pagez\""_s,
        shop + u"/quorl/a/first.quorl:1:7: warning: Unknown variable 'missing'"_s,
        shop + u"/quorl/main.quorl:2:3: warning: Unknown element 'Txet'"_s,
    };
    // Each search starts where the previous match was found, so a line printed too early is not
    // found and fails like a missing one.
    qsizetype from = 0;
    for (const QString& line : expected) {
        const qsizetype at = run.out.indexOf(line, from);
        EXPECT_GE(at, from) << "missing or out of order: " << line.toStdString() << "\n"
                            << run.out.toStdString();
        // When indexOf gives -1 the old position is kept, so one missing line does not make the
        // ones after it fail too.
        from = std::max(from, at);
    }
    EXPECT_FALSE(run.out.contains(u"own.quorl"_s));
}

TEST_F(AnalyzeCommandTest, AManifestIsCheckedAgainstTheProjectModel)
{
    const struct {
        const char* name;
        QString manifest;
        QString expected; // "line:column: severity: ... [code]" fragments
    } cases[] = {
        {"no configuration", u"{\"title\": \"T\"}"_s, u":1:1: warning: "_s},
        {"not an object", u"[1]"_s, u":1:1: error: project.json must hold a JSON object."_s},
        {"broken JSON", u"{\n  \"title\": \"T\"\n  \"entry\": \"a\"\n}"_s, u":3:3: error: "_s},
        {"configuration without target", u"{\"configurations\": [{\"name\": \"x\"}]}"_s,
         u":1:2: error: Configuration \"x\" is missing a non-empty \"target\"."_s},
    };
    for (const auto& c : cases) {
        const QString manifest = write(u"p/project.json"_s, c.manifest);
        const ProgramOutput run = runQuorlProgram({u"analyze"_s, manifest});
        EXPECT_TRUE(run.out.contains(manifest + c.expected)) << c.name << "\n"
                                                             << run.out.toStdString();
    }
    // A theme file the manifest names is read as the theme reads it, wherever it lies.
    write(u"themed/project.json"_s,
          u"{\"theme\": \"looks/light.json\", \"configurations\": [{\"name\": \"a\", "
          u"\"target\": \"android\"}]}"_s);
    // The value of "primary" is left out, so the parser meets the closing brace at column 24. The
    // file lies outside data/theme, so it has to be reached through the manifest's "theme" entry.
    write(u"themed/looks/light.json"_s, u"{\"colors\": {\"primary\": }}"_s);
    const ProgramOutput themed = runQuorlProgram({u"analyze"_s, dir.filePath(u"themed"_s)});
    EXPECT_TRUE(themed.out.contains(dir.filePath(u"themed/looks/light.json"_s) +
                                    u":1:24: error: The file is not valid JSON"_s))
        << themed.out.toStdString();

    // A folder that holds no project.json is told so.
    write(u"loose/page.quorl"_s, u"Text \"a\"\n"_s);
    const ProgramOutput loose = runQuorlProgram({u"analyze"_s, dir.filePath(u"loose"_s)});
    EXPECT_TRUE(loose.out.contains(u"[missing_manifest]"_s)) << loose.out.toStdString();
    // The missing manifest is reported as a finding, yet it does not by itself make the command
    // fail.
    EXPECT_EQ(loose.exitCode, 0);
}

// Several files in one run; unreadable and binary pages are findings of their own, and nothing
// is read through a link that leads out of the folder.
TEST_F(AnalyzeCommandTest, BadFilesInAFolderAreFindingsAndLinksOutAreNotFollowed)
{
    write(u"p/project.json"_s,
          u"{\"configurations\": [{\"name\": \"app\", \"target\": \"android\"}]}"_s);
    // The word "secret" is both the folder's name and part of the page's text. If either link
    // below were followed, the path or the echoed source line would bring it into the output.
    const QString outside = write(u"secret/hidden.quorl"_s, u"Txet \"secret\"\n"_s);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"p/quorl"_s)));
    ASSERT_TRUE(QFile::link(outside, dir.filePath(u"p/quorl/link.quorl"_s)));
    // The first link leads to a single file and this one to a whole folder, since a folder walk
    // can leave the project through both.
    ASSERT_TRUE(QFile::link(dir.filePath(u"secret"_s), dir.filePath(u"p/quorl/linked"_s)));
    QFile binary(dir.filePath(u"p/quorl/binary.quorl"_s));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given because the data holds NUL bytes; without it the array would end after
    // the first eight bytes.
    binary.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18));
    binary.close();
    write(u"p/quorl/nul.quorl"_s, QString(u"Text \"a"_s + QChar(0) + u"\"\n"_s));
    const QString other = write(u"other.quorl"_s, u"Txet \"b\"\n"_s);

    // The folder and a single page outside it go into one run, so this also shows that bad files
    // in the first do not keep the second from being analysed.
    const ProgramOutput run = runQuorlProgram({u"analyze"_s, dir.filePath(u"p"_s), other});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u"binary.quorl:1:1: error: "_s)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"nul.quorl:1:1: error: The file holds binary data"_s));
    EXPECT_TRUE(run.out.contains(other + u":1:1: warning: Unknown element 'Txet'"_s));
    EXPECT_FALSE(run.out.contains(u"secret"_s)) << run.out.toStdString();
    EXPECT_TRUE(run.errors.contains(u"link.quorl leads out of the folder"_s))
        << run.errors.toStdString();
}

// A new project is one that the other commands take as it is: no finding, its first page renders
// without a problem, and git leaves the editor's state out.
TEST_F(AnalyzeCommandTest, ANewProjectAnalysesCleanAndRenders)
{
    for (const QString& name : {u"blank-app"_s, u"one-page-site"_s, u"short-film"_s}) {
        const QString project = dir.filePath(name);
        // The template's name doubles as the folder's name. The check on the next line is an
        // ASSERT because nothing after it means anything without the project.
        const ProgramOutput created = runQuorlProgram({u"new"_s, project, u"--template"_s, name});
        ASSERT_EQ(created.exitCode, 0) << created.errors.toStdString();
        EXPECT_TRUE(QFileInfo::exists(project + u"/project.json"_s));

        const ProgramOutput analysed = runQuorlProgram({u"analyze"_s, project});
        EXPECT_EQ(analysed.exitCode, 0) << name.toStdString();
        EXPECT_EQ(analysed.out, QString()) << analysed.out.toStdString();

        // The film is one scene, so the timeline under the preview has its track to show.
        if (name == u"short-film") {
            const ProgramOutput timeline = runQuorlProgram(
                {u"lang"_s, u"timeline"_s, project + u"/quorl/main.quorl"_s});
            EXPECT_EQ(timeline.exitCode, 0) << timeline.errors.toStdString();
            const QJsonObject scene = QJsonDocument::fromJson(timeline.out.toUtf8()).object();
            EXPECT_EQ(scene[u"duration"_s].toDouble(), 3.0) << timeline.out.toStdString();
            EXPECT_EQ(scene[u"tracks"_s].toArray().size(), 1) << timeline.out.toStdString();
        }
        const ProgramOutput rendered = runQuorlProgram(
            {u"render"_s, project + u"/quorl/main.quorl"_s, dir.filePath(name + u".png"_s)});
        EXPECT_EQ(rendered.exitCode, 0) << rendered.errors.toStdString();
        // Problems found while rendering are printed with the page's path, so the absence of the
        // file name shows there were none, while unrelated messages are still allowed.
        EXPECT_FALSE(rendered.errors.contains(u"main.quorl"_s)) << rendered.errors.toStdString();

        EXPECT_TRUE(QFileInfo::exists(project + u"/data/icons/icons.json"_s));
        QProcess git;
        git.setWorkingDirectory(project);
        // check-ignore works only inside a repository, so one is made first. It exits with 0 when
        // a path is ignored and 1 when it is not, and the path need not exist, so no editor has to
        // have run here.
        git.start(u"git"_s, {u"init"_s, u"-q"_s});
        ASSERT_TRUE(git.waitForFinished());
        git.start(u"git"_s, {u"check-ignore"_s, u".quorl/state.json"_s});
        ASSERT_TRUE(git.waitForFinished());
        EXPECT_EQ(git.exitCode(), 0) << name.toStdString() << " keeps the editor state in git";
    }
    // Nothing a person has is overwritten, and a misspelt template is named with the real ones.
    const ProgramOutput again = runQuorlProgram({u"new"_s, dir.filePath(u"blank-app"_s)});
    // A folder in use is a failure of the work and gives 1, while an unknown template is a mistake
    // in the call and gives 2. In the second case the name is refused before the folder is made.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(u"is not empty"_s)) << again.errors.toStdString();
    const ProgramOutput unknown =
        runQuorlProgram({u"new"_s, dir.filePath(u"x"_s), u"--template"_s, u"app"_s});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.errors.contains(u"blank-app, one-page-site, short-film"_s))
        << unknown.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"x"_s)));
}

// The mistakes that used to pass silently, each reported at its line and column with its code.
TEST_F(AnalyzeCommandTest, TheSilentMistakesAreReportedWhereTheyStand)
{
    const QString page = write(u"mistakes.quorl"_s,
                               u"@Greeting name:'friend'\n"             // 1
                               u"  Text $name\n"                        // 2
                               u"State @items:[1, 2] @a:0 @b:0\n"       // 3
                               u"  Column\n"                            // 4
                               u"    Text {push3(items, 4)}\n"          // 5
                               u"    Text {length(items + [3])}\n"      // 6
                               u"    Text $nmae\n"                      // 7
                               u"    Storage keep:$a\n"                 // 8
                               u"      Text 'x'\n"                      // 9
                               u"    Storage keep:$b\n"                 // 10
                               u"      Text 'y'\n"                      // 11
                               u"    Text text:[1, 2\n"                 // 12
                               u"    $Greting\n"                        // 13
                               u"    Text 'a' id:'one'\n"               // 14
                               u"    Text 'b' id:'one'\n"               // 15
                               u"    Text 'c' items:[{\"t\": \"a\"}]\n" // 16
                               u"    Divider\n"                         // 17
                               u"      Text 'd'\n"                      // 18
                               u"    Text 'e'\n"                        // 19
                               u"      #style fontWeight:600\n"_s);     // 20
    const ProgramOutput run = runQuorlProgram({u"analyze"_s, page});
    const QStringList expected{
        u":5:11: warning: Unknown function 'push3'"_s,
        u":6:24: warning: '+' on a list gives a number"_s,
        u":7:11: warning: Unknown variable 'nmae'"_s,
        u":10:5: warning: The Storage key 'keep' already stores 'a' at line 8"_s,
        u":12:15: error: This '[' is not closed on its line"_s,
        u":13:5: error: Macro '$Greting' is not defined (it may come from a missing import). "
        u"Did you mean '$Greeting'?"_s,
        u":15:5: warning: id 'one' is already used by a sibling (first used at line 14)"_s,
        u":16:21: warning: A brace expression inside a list literal"_s,
        u":18:7: error: 'Divider' takes no child, so 'Text' under it never renders"_s,
        u":20:25: warning: Invalid value '600' for 'fontWeight'. Allowed: w100, "_s,
    };
    // Unlike the folder test this one does not check the order, only that each finding is there
    // under the page's own path.
    for (const QString& finding : expected)
        EXPECT_TRUE(run.out.contains(page + finding)) << finding.toStdString() << "\n"
                                                      << run.out.toStdString();
    const QStringList codes = codesIn(runQuorlProgram({u"analyze"_s, u"--json"_s, page}).out);
    for (const QString& code :
         {u"unknown_function"_s, u"type_mismatch"_s, u"unknown_variable"_s,
          u"duplicate_storage_key"_s, u"unclosed_list"_s, u"unresolved_macro"_s, u"duplicate_id"_s,
          u"expression_in_list"_s, u"unexpected_child"_s, u"invalid_param_value"_s})
        EXPECT_TRUE(codes.contains(code)) << code.toStdString();
    // A bare number reads as the thinnest weight; the finding names the word meant.
    EXPECT_TRUE(run.out.contains(u"Did you mean 'w600'?"_s)) << run.out.toStdString();
    // The macro's own parameter, read with $, is no finding.
    EXPECT_FALSE(run.out.contains(u"'name'"_s)) << run.out.toStdString();
}

// The editor's own checks are catalogued, so that its problems list shows them; each row's bad
// example raises its code and its good one does not.
TEST_F(AnalyzeCommandTest, TheEditorsOwnChecksRaiseTheirCataloguedCodes)
{
    // A new check of this kind has to be added to this list by hand to be covered, and its
    // catalogue entry needs at least one bad and one good example, since front() on an empty list
    // is undefined.
    const DiagnosticCode codes[] = {
        DiagnosticCode::duplicateId,           DiagnosticCode::duplicateStorageKey,
        DiagnosticCode::elementUnderParameter, DiagnosticCode::expressionInList,
        DiagnosticCode::unclosedList,          DiagnosticCode::unexpectedChild};
    for (const DiagnosticCode code : codes) {
        const DiagnosticSpec& spec = diagnosticSpecFor(code);
        // The file is named after the code and the folder says which example it holds, so the
        // findings of one run can be traced back to both.
        write(u"bad/"_s + spec.wire() + u".quorl"_s, spec.bad.front());
        write(u"good/"_s + spec.wire() + u".quorl"_s, spec.good.front());
    }
    const ProgramOutput run = runQuorlProgram({u"analyze"_s, u"--json"_s, u"--no-project"_s,
                                               dir.filePath(u"bad"_s), dir.filePath(u"good"_s)});
    // The key is the last folder and the base name, for instance "bad/duplicate_id", which leaves
    // out the temporary path.
    QMap<QString, QStringList> codesByFile;
    for (const QJsonValue& finding : QJsonDocument::fromJson(run.out.toUtf8()).array())
        codesByFile[QFileInfo(finding[u"file"_s].toString()).dir().dirName() + u'/' +
                    QFileInfo(finding[u"file"_s].toString()).completeBaseName()]
            << finding[u"code"_s].toString();
    for (const DiagnosticCode code : codes) {
        const QString wire = wireCode(code);
        EXPECT_TRUE(codesByFile.value(u"bad/"_s + wire).contains(wire))
            << wire.toStdString() << "\n"
            << run.out.toStdString();
        // Only the row's own code is ruled out; the good example may raise others. A file without
        // findings has no entry, and value() then gives an empty list.
        EXPECT_FALSE(codesByFile.value(u"good/"_s + wire).contains(wire))
            << wire.toStdString() << "\n"
            << run.out.toStdString();
    }
}

// A call of a function that does not exist gives nothing, and render says so at its line.
TEST_F(AnalyzeCommandTest, RenderReportsACallOfAnUnknownFunctionAtItsLine)
{
    const QString page = write(u"call.quorl"_s, u"Column\n  Text 'fine'\n  Text {push3(1)}\n"_s);
    const ProgramOutput run =
        runQuorlProgram({u"render"_s, page, dir.filePath(u"call.png"_s), u"--size"_s, u"200x80"_s});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(page + u":3: push3: no such function — returned nothing"_s))
        << run.errors.toStdString();
}

// Messages on the command line leave out what only the editor or an agent can do.
TEST_F(AnalyzeCommandTest, MessagesLeaveOutTheEditorsAndAgentsActions)
{
    write(u"t/project.json"_s,
          u"{\"configurations\": [{\"name\": \"app\", \"target\": \"android\"}]}"_s);
    write(u"t/data/theme/light.json"_s, u"{\"colors\": {\"primary\": \"#00696B\"}}"_s);
    const QString page =
        write(u"t/quorl/main.quorl"_s, u"Column\n  Txt 'a'\n  Text $theme.colors.primry\n"_s);
    const ProgramOutput run = runQuorlProgram({u"analyze"_s, page});
    EXPECT_TRUE(run.out.contains(u"Unknown element 'Txt' — did you mean 'Text'?"_s))
        << run.out.toStdString();
    // These are openings or tool names from hints meant for the editor or an agent. The misspelt
    // element and token above are there because both call for a suggestion, which is where such a
    // hint would be added.
    for (const QString& tail : {u"Fix "_s, u"quorl_tokens"_s, u"quorl_diagnostics"_s})
        EXPECT_FALSE(run.out.contains(tail)) << tail.toStdString() << "\n" << run.out.toStdString();
}

// Runs quorl with `arguments`, its output thrown away, under an address-space limit; the peak of
// its resident memory in bytes, or -1 when it did not end by itself with 0 or 1.
qint64 peakResidentBytesOf(const QStringList& arguments, rlim_t addressSpace)
{
    // Owns the bytes that argv points to, so it is filled completely before any pointer is taken
    // and has to live until execv.
    std::vector<QByteArray> storage{QByteArrayLiteral(QUORL_PROGRAM)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // The argument list is built before the fork, because a child forked from a process with
    // several threads should not allocate memory. Between here and execv it makes system calls
    // only.
    const pid_t child = ::fork();
    if (child == 0) {
        // Set in the child, so the test process keeps its own limits, and kept across execv, so it
        // holds for quorl. Soft and hard limit are the same, so the program cannot raise it again.
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // wait4 reports the usage of this one child, so programs started earlier by other tests do not
    // count. Exit codes 0 and 1 are both a finished analysis; a signal, a bad call or the 127 of a
    // failed execv gives -1.
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1)
        return -1;
    // Linux counts ru_maxrss in units of 1024 bytes.
    return qint64(usage.ru_maxrss) * 1024;
}

TEST_F(AnalyzeCommandTest, APackedDocumentOfDeepNestingWithAFindingPerLineStaysInItsBudget)
{
#if defined(QUORL_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer its shadow memory and address space limit make "
                    "the program's peak memory no measure of the program's own";
#endif
    // 689 KB in the packed form: one physical line, elements nested 2000 deep again and again,
    // each an unknown element. Every finding once printed the whole line again.
    QString packed;
    // The number after the caret climbs from 0 to 1999 and starts again, and no line break is ever
    // added. The text is plain ASCII, so its size in characters is also its size in bytes, which
    // the budget below relies on.
    for (int i = 0; packed.size() < 689 * 1024; ++i)
        packed += u"^%1T a:1"_s.arg(i % 2000);
    const QString page = write(u"packed.quorl"_s, packed);
    // The cast comes before the shift because 4 << 30 does not fit in an int.
    const qint64 peak = peakResidentBytesOf({u"analyze"_s, page}, rlim_t(4) << 30);
    ASSERT_GT(peak, 0) << "quorl analyze did not finish under 4 GiB";
    // The program itself (its libraries, the vocabulary) before any of this page's work: the
    // peak of a one-line page.
    const qint64 baseline =
        peakResidentBytesOf({u"analyze"_s, write(u"one.quorl"_s, u"Text 'a'"_s)}, rlim_t(4) << 30);
    // A failed run gives -1, which would make the difference below larger and blame the page for
    // it.
    ASSERT_GT(baseline, 0);
    // The documented budget: about 170 bytes per byte of markup.
    EXPECT_LT(peak - baseline, 170 * qint64(packed.size()))
        << peak / (1 << 20) << " MiB at the peak, " << baseline / (1 << 20)
        << " MiB without the page";

    // Each finding shows the part of the line around it, with "..." where the line goes on.
    const ProgramOutput output = runQuorlProgram({u"analyze"_s, page});
    // The program is run a second time because the measured run throws its output away.
    const QStringList lines = output.out.split(u'\n');
    ASSERT_GT(lines.size(), 1000);
    const qsizetype longest =
        std::max_element(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
            return a.size() < b.size();
        })->size();
    // An excerpt stays short however long its line is. A single echo of the whole line would be
    // more than 700,000 characters, and the limit leaves room for the path in front of each
    // message.
    EXPECT_LT(longest, 400);
    // Pieces with one, two and three digits are 7, 8 and 9 characters long. Those before number
    // 666 take 70 + 720 + 566 * 9 = 5884 columns, its caret and digits the next four, so its T
    // stands at 5889.
    const QString at5889 = u"packed.quorl:1:5889: warning: Unknown element 'T'"_s;
    const qsizetype found = output.out.indexOf(at5889);
    ASSERT_GE(found, 0) << output.out.first(2000).toStdString();
    // Entry 0 is the rest of the message line, so the two taken here are the excerpt and its
    // marker line.
    const QStringList finding = output.out.mid(found).split(u'\n').mid(1, 2);
    EXPECT_TRUE(finding[0].startsWith(u"...:1^660T a:1"_s)) << finding[0].toStdString();
    EXPECT_TRUE(finding[0].endsWith(u"..."_s)) << finding[0].toStdString();
    // The excerpt starts at column 5829 with the last two characters of piece 659. The T is 60
    // characters further on, and the three leading dots make it 63. The marker covers the five
    // characters of "T a:1".
    EXPECT_EQ(finding[1], QString(63, u' ') + u"^~~~~"_s);
}

// Help that was asked for is a success: it exits with 0 and goes to standard output, beginning
// with the usage line.
TEST(CommandHelpTest, EveryVerbListsItsOptions)
{
    // The general page has to name the commands as well as the options of all of them, while a
    // command's page is checked for its own. An option added to a command is covered only once it
    // is listed here.
    const struct {
        QStringList arguments;
        QStringList options;
    } cases[] = {
        {{u"--help"_s},
         {u"render"_s, u"view"_s, u"analyze"_s, u"site build"_s, u"new"_s, u"--size"_s,
          u"--theme"_s, u"--seed"_s, u"--locale"_s, u"--project"_s, u"--no-project"_s, u"--json"_s,
          u"--out"_s, u"--config"_s, u"--template"_s, u"--version"_s}},
        {{u"render"_s, u"--help"_s}, {u"--size"_s, u"--theme"_s, u"--seed"_s, u"--locale"_s}},
        {{u"view"_s, u"--help"_s}, {u"--size"_s, u"--theme"_s, u"--seed"_s, u"--locale"_s}},
        {{u"new"_s, u"--help"_s}, {u"--template"_s, u"blank-app"_s, u"one-page-site"_s}},
        {{u"kit"_s, u"--help"_s}, {u"--help"_s}},
        {{u"edit"_s, u"--help"_s}, {u"--help"_s}},
        {{u"analyze"_s, u"--help"_s}, {u"--project"_s, u"--no-project"_s, u"--json"_s}},
        {{u"site"_s, u"build"_s, u"--help"_s}, {u"--out"_s, u"--config"_s}},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = runQuorlProgram(c.arguments);
        const std::string name = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_TRUE(run.out.startsWith(u"usage: quorl"_s)) << name;
        for (const QString& option : c.options)
            EXPECT_TRUE(run.out.contains(option)) << name << ": " << option.toStdString();
    }
}

} // namespace
} // namespace quorl
