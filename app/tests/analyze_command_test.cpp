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

#include "quorl_program.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using test::ProgramOutput;
using test::runQuorlProgram;

class AnalyzeCommandTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    QTemporaryDir dir;
};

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
    EXPECT_TRUE(run.out.contains(page + u":4:11: warning: Unknown variable 'total'"_s))
        << run.out.toStdString();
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

    const ProgramOutput alone =
        runQuorlProgram({u"analyze"_s, u"--json"_s, u"--no-project"_s, page});
    EXPECT_FALSE(codesIn(alone.out).contains(u"asset_not_found"_s)) << alone.out.toStdString();
    EXPECT_FALSE(codesIn(alone.out).contains(u"unknown_theme_token"_s));
}

TEST(CommandHelpTest, EveryVerbListsItsOptions)
{
    const struct {
        QStringList arguments;
        QStringList options;
    } cases[] = {
        {{u"--help"_s},
         {u"render"_s, u"view"_s, u"analyze"_s, u"site build"_s, u"--size"_s, u"--theme"_s,
          u"--seed"_s, u"--project"_s, u"--no-project"_s, u"--json"_s, u"--out"_s, u"--config"_s,
          u"--version"_s}},
        {{u"render"_s, u"--help"_s}, {u"--size"_s, u"--theme"_s, u"--seed"_s}},
        {{u"view"_s, u"--help"_s}, {u"--size"_s, u"--theme"_s, u"--seed"_s}},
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
