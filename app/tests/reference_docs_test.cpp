// The reference under docs/reference is what the generator writes from the shipped vocabulary and
// function table, and every element's example is a page the renderer draws.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "quorl_program.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

TEST(ReferenceDocsTest, TheCommittedReferenceIsWhatTheGeneratorWrites)
{
    QTemporaryDir fresh;
    QProcess generator;
    generator.start(QStringLiteral(REFERENCE_PROGRAM), {fresh.path()});
    ASSERT_TRUE(generator.waitForFinished(120'000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    const QStringList written = QDir(fresh.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(QDir(QStringLiteral(REFERENCE_DIR)).entryList(QDir::Files, QDir::Name), written);
    for (const QString& name : written) {
        EXPECT_TRUE(fileText(QDir(fresh.path()).filePath(name)) ==
                    fileText(QStringLiteral(REFERENCE_DIR) + u'/' + name))
            << "docs/reference/" << name.toStdString()
            << " is out of date: run scripts/generate-reference.sh";
    }
}

TEST(ReferenceDocsTest, EveryElementsExampleRenders)
{
    const QString elements = fileText(QStringLiteral(REFERENCE_DIR "/elements.md"));
    static const QRegularExpression section(u"\n## (\\S+)\n(.*?)```quorl\n(.*?)```"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    QTemporaryDir pages;
    int examples = 0;
    for (QRegularExpressionMatchIterator it = section.globalMatch(elements); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const bool drawn = !match.captured(2).contains(u"Not drawn by the renderer yet"_s);
        const QString page = pages.filePath(u"example%1.quorl"_s.arg(examples++));
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(match.captured(3).toUtf8());
        file.close();
        const test::ProgramOutput run = test::runQuorlProgram(
            {u"render"_s, page, pages.filePath(u"out.png"_s), u"--size"_s, u"300x200"_s});
        if (drawn) {
            EXPECT_EQ(run.exitCode, 0) << name.toStdString() << "\n" << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(page)) << name.toStdString() << "\n"
                                                    << run.errors.toStdString();
        } else {
            // The reference says so, and the renderer agrees.
            EXPECT_TRUE(run.errors.contains(u"not built yet"_s)) << name.toStdString();
        }
    }
    EXPECT_GE(examples, 200);
}

} // namespace
} // namespace quorl
