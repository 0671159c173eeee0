// "quorl lang" run as the program: each service prints its JSON answer for the page's project,
// offsets count UTF-16 code units, and "format --write" tidies a page so that a second run
// changes nothing.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "quorl_program.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using test::ProgramOutput;
using test::runQuorlProgram;

// Each test gets its own temporary folder, which serves as the project the program is run on.
class LangCommandTest : public ::testing::Test {
protected:
    // Creates missing parent folders and returns the full path. The file is closed on return, so a
    // program started afterwards reads the whole text.
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // A file that cannot be opened reads as empty, so a missing one shows up as a mismatch with
    // the expected text.
    QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // For runs that must succeed: exit code 0 is expected here, so refusals call runQuorlProgram
    // directly. Output that does not parse gives a null document, whose array and object are
    // empty.
    QJsonDocument json(const QStringList& arguments)
    {
        const ProgramOutput run = runQuorlProgram(QStringList{u"lang"_s} + arguments);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8());
    }

    QTemporaryDir dir;
};

TEST_F(LangCommandTest, ServicesPrintTheirJsonForms)
{
    write(u"project.json"_s, u"{\"name\": \"lang\"}\n"_s);
    // An emoji before the cursor: two UTF-16 code units.
    const QString text = u"@Card\n  Text \"\U0001F600\"\nColumn\n  $Card\n  Te"_s;
    const QString page = write(u"pages/page.quorl"_s, text);

    QStringList labels;
    // QString::size() counts UTF-16 units, so the cursor is at 37, right after "Te"; counted in
    // code points the end would be 36.
    for (const QJsonValue& item : json({u"complete"_s, page, QString::number(text.size())}).array())
        labels << item[u"label"_s].toString();
    EXPECT_TRUE(labels.contains(u"Text"_s)) << labels.join(u' ').toStdString();

    // Column starts at 18, since the emoji takes units 14 and 15, so the offset is 20, on its "l".
    const QJsonObject hover =
        json({u"hover"_s, page, QString::number(text.indexOf(u"Column"_s) + 2)}).object();
    EXPECT_EQ(hover[u"element"_s].toString(), u"Column"_s);
    EXPECT_FALSE(hover[u"content"_s].toArray().isEmpty());

    // The offset is 29, inside the use of $Card. The answer counts lines from 0, and @Card stands
    // on the first.
    const QJsonObject definition =
        json({u"definition"_s, page, QString::number(text.indexOf(u"$Card"_s) + 2)}).object();
    EXPECT_EQ(definition[u"start"_s][u"line"_s].toInt(), 0);
    // Compared as raw text, because json() would turn a bare null and unreadable output into the
    // same empty document.
    const ProgramOutput none = runQuorlProgram(
        {u"lang"_s, u"definition"_s, page, QString::number(text.indexOf(u"Column"_s) + 2)});
    EXPECT_EQ(none.out.trimmed(), u"null"_s) << "an element name has no definition";

    // The two entries are the unindented blocks, @Card and Column; the elements nested in them are
    // not entries of this array.
    const QJsonArray symbols = json({u"symbols"_s, page}).array();
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[0][u"kind"_s].toString(), u"macro"_s);

    // Joined in order, the spans must give back the page exactly, so no blank, line break or half
    // of the emoji may be lost or repeated.
    QString joined;
    for (const QJsonValue& span : json({u"highlight"_s, page}).array())
        joined += span[u"text"_s].toString();
    EXPECT_EQ(joined, text);
    EXPECT_FALSE(json({u"tokens"_s, page}).array().isEmpty());
    EXPECT_TRUE(json({u"affordances"_s, page}).isArray());

    // Exit code 2 is for a wrong command line, here a missing offset and an unknown service; 1 is
    // for a well-formed request whose file does not exist.
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"complete"_s, page}).exitCode, 2);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"nonsense"_s, page}).exitCode, 2);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"symbols"_s, dir.filePath(u"none.quorl"_s)}).exitCode,
              1);
    EXPECT_TRUE(runQuorlProgram({u"--help"_s}).out.contains(u"quorl lang format FILE [--write]"_s));
}

TEST_F(LangCommandTest, FormatWriteTidiesAPageOnce)
{
    // Depth follows relative indentation. Row, at 5 columns, is deeper than Column at 3 but
    // shallower than Text at 6, so it becomes Column's child at 2. The line of two blanks becomes
    // empty.
    const QString page =
        write(u"messy.quorl"_s, u"   Column\n      Text \"a\"\n         maxLines: 2\n  \n"
                                u"     Row\n          Text \"b\"\n"_s);
    ASSERT_EQ(runQuorlProgram({u"lang"_s, u"format"_s, page, u"--write"_s}).exitCode, 0);
    const QString tidy = read(page);
    EXPECT_EQ(tidy, u"Column\n  Text \"a\"\n    maxLines: 2\n\n  Row\n    Text \"b\"\n"_s);
    ASSERT_EQ(runQuorlProgram({u"lang"_s, u"format"_s, page, u"--write"_s}).exitCode, 0);
    EXPECT_EQ(read(page), tidy);
    // Without --write the formatted page goes to standard output instead.
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"format"_s, page}).out, tidy);
}

TEST_F(LangCommandTest, FixRepairsAPageInRoundsAndWritesItOnce)
{
    write(u"project.json"_s, u"{\"name\": \"fix\"}\n"_s);
    // The page below uses $Card without importing it; this component is what the added import
    // refers to.
    write(u"quorl/components/card.quorl"_s, u"@Card title:null\n  Text $title\n"_s);
    const QString text =
        u"Colum\n  Txt 'a' maxLnes:2\n  $Card title:'x'\n  Zzqqx\n    Text 'b'\n"_s;
    const QString page = write(u"quorl/page.quorl"_s, text);

    // The same repair without --write reports written as false and must leave the file alone, so
    // the run after it starts from the same text.
    const QJsonObject preview = json({u"fix"_s, page, u"--rounds"_s, u"5"_s}).object();
    EXPECT_FALSE(preview[u"written"_s].toBool());
    EXPECT_EQ(read(page), text) << "without --write nothing is written";
    const QJsonObject report = json({u"fix"_s, page, u"--write"_s, u"--rounds"_s, u"5"_s}).object();
    EXPECT_TRUE(report[u"written"_s].toBool());
    QStringList fixed;
    for (const QJsonValue& record : report[u"fixed"_s].toArray())
        fixed << record[u"code"_s].toString() + u' ' + record[u"to"_s].toString();
    // Sorted, so the test does not depend on the order in which the repairs are reported.
    fixed.sort();
    EXPECT_EQ(fixed, (QStringList{u"unknown_element Column"_s, u"unknown_element Text"_s,
                                  u"unknown_param maxLines"_s,
                                  u"unresolved_macro import components/card"_s}));
    // Each line of the unknown element's subtree gets "// " in front of its own indentation, so "
    // Zzqqx" becomes "//   Zzqqx" and its child stays visibly nested.
    EXPECT_EQ(read(page), u"import components/card\nColumn\n  Text 'a' maxLines:2\n  $Card "
                          u"title:'x'\n//   Zzqqx\n//     Text 'b'\n"_s);
    QStringList reasons;
    for (const QJsonValue& record : report[u"unresolved"_s].toArray())
        reasons << record[u"reason"_s].toString();
    EXPECT_TRUE(
        reasons.contains(u"No close match for element 'Zzqqx' — commented out its subtree."_s))
        << reasons.join(u'\n').toStdString();

    // Five rounds were accepted above; six, or a value that is not a number, is a usage error.
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"fix"_s, page, u"--rounds"_s, u"6"_s}).exitCode, 2);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"fix"_s, page, u"--rounds"_s, u"x"_s}).exitCode, 2);
}

TEST_F(LangCommandTest, ExtractWritesTheComponentThenThePage)
{
    write(u"project.json"_s, u"{\"name\": \"extract\"}\n"_s);
    // The 3 passed below is a line number counted from 1: Column, the comment, then Row, the
    // element taken out.
    const QString page =
        write(u"quorl/page.quorl"_s,
              u"Column\n  // Кнопка входа\n  Row\n    Text $title\n  Text 'end'\n"_s);
    const QJsonObject preview = json({u"extract"_s, page, u"3"_s}).object();
    // With no --name given, the file name comes from the comment above Row, written in Latin
    // letters. As a preview, this run creates no file.
    EXPECT_EQ(preview[u"componentPath"_s].toString(), u"quorl/components/knopka_vkhoda.quorl"_s);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"quorl/components/knopka_vkhoda.quorl"_s)));

    // Of the given name only Evil is kept: the path parts are dropped, the file lands in
    // quorl/components in lower case, and the macro is @Evil.
    const QJsonObject written =
        json({u"extract"_s, page, u"3"_s, u"--name"_s, u"../../Evil"_s, u"--write"_s}).object();
    EXPECT_EQ(written[u"componentPath"_s].toString(), u"quorl/components/evil.quorl"_s);
    // $title is used inside Row but not set there, so it becomes a parameter with the default
    // null, and the page passes its own value as title:$title. The comment moves along with Row.
    EXPECT_EQ(read(dir.filePath(u"quorl/components/evil.quorl"_s)),
              u"// Кнопка входа\n@Evil title:null\n  Row\n    Text $title\n"_s);
    EXPECT_EQ(read(page),
              u"import components/evil\nColumn\n  $Evil title:$title\n  Text 'end'\n"_s);

    const ProgramOutput refused = runQuorlProgram({u"lang"_s, u"extract"_s, page, u"2"_s});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(u"this is a root of the file"_s))
        << refused.errors.toStdString();
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"extract"_s, page, u"0"_s}).exitCode, 1);
    EXPECT_EQ(
        runQuorlProgram({u"lang"_s, u"extract"_s, page, u"2"_s, u"--comments"_s, u"x"_s}).exitCode,
        2);
}

TEST_F(LangCommandTest, ProjectServicesAuditStampAndRead)
{
    write(
        u"project.json"_s,
        u"{\"name\": \"p\", \"configurations\": [{\"name\": \"w\", \"target\": \"web\", \"kind\": \"website\"}]}\n"_s);
    // The project is incomplete on purpose: /lost has no screen file, stray.quorl has no route,
    // and nothing supplies data for the tasks collection.
    write(u"quorl/main.quorl"_s,
          u"AppMainBuilder\n  AppRoute /\n  AppRoute /lost\n  AppRoute /x\n"_s);
    write(u"quorl/.quorl"_s, u"Records collection:'tasks'\nText {slugify(a)}\n"_s);
    write(u"quorl/x.quorl"_s, u"Text 'x'\n"_s);
    write(u"quorl/stray.quorl"_s, u"Text 'stray'\n"_s);
    QStringList codes;
    for (const QJsonValue& advisory : json({u"audit"_s, dir.path()}).array())
        codes << advisory[u"code"_s].toString();
    // One code may be reported for several files or routes; the test fixes which kinds appear, not
    // how many or in what order.
    codes.removeDuplicates();
    codes.sort();
    EXPECT_EQ(codes, (QStringList{u"collection_no_fixture"_s, u"orphan_screen"_s,
                                  u"page_without_scroller"_s, u"route_no_screen"_s,
                                  u"unreachable_route"_s}));

    const QJsonObject stamp = json({u"stamp"_s, dir.path(), u"--write"_s}).object();
    EXPECT_EQ(stamp[u"minRuntime"_s].toInt(), 82);
    EXPECT_TRUE(stamp[u"written"_s].toBool());
    EXPECT_TRUE(read(dir.filePath(u"project.json"_s)).contains(u"\"minRuntime\": 82"_s));
    // The value is already in project.json from the first stamp, so a second run has nothing to
    // write.
    EXPECT_FALSE(json({u"stamp"_s, dir.path(), u"--write"_s}).object()[u"written"_s].toBool());

    // The first line of the packed page lets T stand for Text. Unpacked, the element is spelled
    // out and its single quotes become double ones.
    const QString packed = write(u"packed.quorl"_s, u"#packed T:Text\n^0T 'a b'"_s);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"decompress"_s, packed}).out, u"Text \"a b\"\n"_s);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"dump"_s, packed}).out, u"root\n  Text :a b\n"_s);
    const QString scene = write(u"scene.quorl"_s, u"*Scene duration:2s\n  *Marker id:'m' at:1\n"_s);
    // The duration 2s is reported as the plain number 2.
    EXPECT_EQ(json({u"timeline"_s, scene}).object()[u"duration"_s].toDouble(), 2.0);
    // A page without a scene answers null, again compared as raw text.
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"timeline"_s, packed}).out.trimmed(), u"null"_s);
    // Audit was given the project folder above; a single page in its place fails with 1.
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"audit"_s, packed}).exitCode, 1);
}

} // namespace
} // namespace quorl
