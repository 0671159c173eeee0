// Every example of the language guide (docs/language.md) is a page that renders and that the
// analyzer finds nothing in, as the guide promises its reader.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "quorl_program.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

struct Example {
    int line = 0;
    QString source;
};

// The fenced "quorl" blocks of the guide, with the line each starts on.
std::vector<Example> guideExamples()
{
    QFile file(QStringLiteral(LANGUAGE_GUIDE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << LANGUAGE_GUIDE;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<Example> examples;
    std::optional<Example> open;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!open && lines[i] == u"```quorl") {
            open = Example{int(i) + 2, QString()};
        } else if (open && lines[i] == u"```") {
            examples.push_back(*open);
            open.reset();
        } else if (open) {
            open->source += lines[i] + u'\n';
        }
    }
    EXPECT_FALSE(open) << "a block is never closed";
    return examples;
}

using test::ProgramOutput;
using test::runQuorlProgram;

TEST(LanguageGuideTest, EveryExampleRendersAndHasNoFinding)
{
    const std::vector<Example> examples = guideExamples();
    ASSERT_GE(examples.size(), 8u);
    QTemporaryDir dir;
    for (const Example& example : examples) {
        const std::string where = "docs/language.md:" + std::to_string(example.line);
        const QString page = dir.filePath(QStringLiteral("example%1.quorl").arg(example.line));
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(example.source.toUtf8());
        file.close();

        const ProgramOutput analysed = runQuorlProgram({u"analyze"_s, u"--no-project"_s, page});
        EXPECT_EQ(analysed.exitCode, 0) << where;
        EXPECT_EQ(analysed.out, QString()) << where << "\n" << analysed.out.toStdString();

        const ProgramOutput rendered = runQuorlProgram(
            {u"render"_s, page, dir.filePath(u"out.png"_s), u"--theme"_s, u"light"_s});
        EXPECT_EQ(rendered.exitCode, 0) << where;
        // Render errors are reported as "PAGE: ELEMENT: MESSAGE" (the platform may add notes of
        // its own).
        EXPECT_FALSE(rendered.errors.contains(page + u": "_s)) << where << "\n"
                                                               << rendered.errors.toStdString();
    }
}

} // namespace
} // namespace quorl
