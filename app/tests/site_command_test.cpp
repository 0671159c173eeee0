// "quorl site build" runs as the program: the "quorl" code blocks of a page's Markdown come out
// coloured by the analyzer's highlighter, other code blocks as plain text.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "quorl_program.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

using test::ProgramOutput;
using test::runQuorlProgram;

class SiteCommandTest : public ::testing::Test {
protected:
    void writeFile(const QString& name, const QString& text)
    {
        const QString path = m_dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Every page the build wrote under `folder`, joined.
    QString builtPages(const QString& folder) const
    {
        QString text;
        QDirIterator files(m_dir.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!path.endsWith(u".html"))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QTemporaryDir m_dir;
};

TEST_F(SiteCommandTest, ColoursTheQuorlCodeBlocksOfMarkdown)
{
    writeFile(u"site/project.json"_s, u"{\"name\": \"site\"}"_s);
    writeFile(u"site/quorl/main.quorl"_s, u"Markdown src:\"data/guide.md\"\n"_s);
    writeFile(u"site/data/guide.md"_s, u"# Guide\n\n```quorl\nText text:\"hi\" // greets\n```\n\n"
                                       u"```js\nlet quiet = 1;\n```\n"_s);

    const ProgramOutput built = runQuorlProgram(
        {u"site"_s, u"build"_s, m_dir.filePath(u"site"_s), u"--out"_s, m_dir.filePath(u"out"_s)});
    ASSERT_EQ(built.exitCode, 0) << built.out.toStdString() << built.errors.toStdString();

    const QString html = builtPages(u"out"_s);
    // The element, the parameter, the string and the comment are pieces of their own.
    for (const QString& piece :
         {u">Text</span>"_s, u">text</span>"_s, u">\"hi\"</span>"_s, u">// greets</span>"_s}) {
        EXPECT_TRUE(html.contains(piece)) << piece.toStdString() << "\n" << html.toStdString();
    }
    // The element colour of both schemes.
    EXPECT_TRUE(html.contains(u"light-dark(#0451a5, #569cd6)\">Text</span>"_s));
    // Other languages stay one plain text.
    EXPECT_TRUE(html.contains(u"<code class=\"language-js\">let quiet = 1;</code>"_s));
}

} // namespace
} // namespace quorl
