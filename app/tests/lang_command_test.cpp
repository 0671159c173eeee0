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

class LangCommandTest : public ::testing::Test {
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

    QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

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
    for (const QJsonValue& item : json({u"complete"_s, page, QString::number(text.size())}).array())
        labels << item[u"label"_s].toString();
    EXPECT_TRUE(labels.contains(u"Text"_s)) << labels.join(u' ').toStdString();

    const QJsonObject hover =
        json({u"hover"_s, page, QString::number(text.indexOf(u"Column"_s) + 2)}).object();
    EXPECT_EQ(hover[u"element"_s].toString(), u"Column"_s);
    EXPECT_FALSE(hover[u"content"_s].toArray().isEmpty());

    const QJsonObject definition =
        json({u"definition"_s, page, QString::number(text.indexOf(u"$Card"_s) + 2)}).object();
    EXPECT_EQ(definition[u"start"_s][u"line"_s].toInt(), 0);
    const ProgramOutput none = runQuorlProgram(
        {u"lang"_s, u"definition"_s, page, QString::number(text.indexOf(u"Column"_s) + 2)});
    EXPECT_EQ(none.out.trimmed(), u"null"_s) << "an element name has no definition";

    const QJsonArray symbols = json({u"symbols"_s, page}).array();
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[0][u"kind"_s].toString(), u"macro"_s);

    QString joined;
    for (const QJsonValue& span : json({u"highlight"_s, page}).array())
        joined += span[u"text"_s].toString();
    EXPECT_EQ(joined, text);
    EXPECT_FALSE(json({u"tokens"_s, page}).array().isEmpty());
    EXPECT_TRUE(json({u"affordances"_s, page}).isArray());

    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"complete"_s, page}).exitCode, 2);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"nonsense"_s, page}).exitCode, 2);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"symbols"_s, dir.filePath(u"none.quorl"_s)}).exitCode,
              1);
    EXPECT_TRUE(runQuorlProgram({u"--help"_s}).out.contains(u"quorl lang format FILE [--write]"_s));
}

TEST_F(LangCommandTest, FormatWriteTidiesAPageOnce)
{
    const QString page =
        write(u"messy.quorl"_s, u"   Column\n      Text \"a\"\n         maxLines: 2\n  \n"
                                u"     Row\n          Text \"b\"\n"_s);
    ASSERT_EQ(runQuorlProgram({u"lang"_s, u"format"_s, page, u"--write"_s}).exitCode, 0);
    const QString tidy = read(page);
    EXPECT_EQ(tidy, u"Column\n  Text \"a\"\n    maxLines: 2\n\n  Row\n    Text \"b\"\n"_s);
    ASSERT_EQ(runQuorlProgram({u"lang"_s, u"format"_s, page, u"--write"_s}).exitCode, 0);
    EXPECT_EQ(read(page), tidy);
    EXPECT_EQ(runQuorlProgram({u"lang"_s, u"format"_s, page}).out, tidy);
}

} // namespace
} // namespace quorl
