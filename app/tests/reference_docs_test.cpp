// The reference under docs/reference is what the generator writes from the shipped vocabulary and
// function table, and every element's example is a page the renderer draws.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "quorl_program.h"

#include <vector>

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

struct ElementExample {
    QString name;
    bool drawn = true;
    QString page;
};

// The examples of the committed elements page, each written to a page of its own in `folder`.
std::vector<ElementExample> writeElementExamples(const QTemporaryDir& folder)
{
    const QString elements = fileText(QStringLiteral(REFERENCE_DIR "/elements.md"));
    static const QRegularExpression section(u"\n## (\\S+)\n(.*?)```quorl\n(.*?)```"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    std::vector<ElementExample> examples;
    for (QRegularExpressionMatchIterator it = section.globalMatch(elements); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ElementExample example{
            match.captured(1),
            !match.captured(2).contains(u"Not drawn by the renderer yet"_s),
            folder.filePath(u"example%1.quorl"_s.arg(examples.size())),
        };
        QFile file(example.page);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << example.page.toStdString();
        file.write(match.captured(3).toUtf8());
        examples.push_back(example);
    }
    return examples;
}

TEST(ReferenceDocsTest, EveryElementsExampleRenders)
{
    QTemporaryDir pages;
    const std::vector<ElementExample> examples = writeElementExamples(pages);
    std::vector<QStringList> renders;
    for (const ElementExample& example : examples)
        renders.push_back({u"render"_s, example.page, example.page + u".png"_s, u"--size"_s,
                           u"300x200"_s});
    const std::vector<test::ProgramOutput> runs = test::runQuorlPrograms(renders);
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const ElementExample& example = examples[i];
        const test::ProgramOutput& run = runs[i];
        const std::string name = example.name.toStdString();
        if (example.drawn) {
            EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(example.page)) << name << "\n"
                                                            << run.errors.toStdString();
        } else {
            // The reference says so, and the renderer agrees.
            EXPECT_TRUE(run.errors.contains(u"not built yet"_s)) << name;
        }
    }
    EXPECT_GE(examples.size(), 200u);
}

// What the examples are known to raise, by element: a use that needs more than the element's own
// line (a consent, a callback, a height, a scene around a clock, keys of a track), and the upload
// element, whose slots the one-child check does not know yet.
const QHash<QString, QStringList> kKnownExampleFindings = {
    {u"Assistant"_s, {u"assistant_without_consent"_s}},
    {u"Captcha"_s, {u"captcha_never_sends"_s}},
    {u"FileUpload"_s, {u"dropped_child"_s}},
    {u"HtmlEmbed"_s, {u"html_embed_no_height"_s}},
    {u"*Captions"_s, {u"time_outside_scene"_s}},
    {u"*Delay"_s, {u"time_outside_scene"_s}},
    {u"*Layer"_s, {u"time_outside_scene"_s}},
    {u"*Track"_s, {u"time_outside_scene"_s, u"track_without_keys"_s}},
};

// A reader copies an example into a page: the analyzer has nothing else to say about it (an
// element that takes no child is shown without one).
TEST(ReferenceDocsTest, EveryElementsExampleAnalysesCleanButForItsKnownFindings)
{
    QTemporaryDir pages;
    const std::vector<ElementExample> examples = writeElementExamples(pages);
    ASSERT_GE(examples.size(), 200u);
    QStringList arguments{u"analyze"_s};
    QHash<QString, QString> nameOfPage;
    for (const ElementExample& example : examples) {
        arguments << example.page;
        nameOfPage.insert(example.page, example.name);
    }
    const test::ProgramOutput run = test::runQuorlProgram(arguments);
    // "page:line:column: severity: message [code]", then the source line and its caret.
    static const QRegularExpression finding(u"^(.+?):\\d+:\\d+: \\w+: .*\\[(\\w+)\\]$"_s);
    QHash<QString, QStringList> found;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = finding.match(line);
        if (match.hasMatch())
            found[nameOfPage.value(match.captured(1), match.captured(1))] << match.captured(2);
    }
    for (QStringList& codes : found)
        codes.sort();
    EXPECT_EQ(found, kKnownExampleFindings) << run.out.toStdString() << run.errors.toStdString();
}

} // namespace
} // namespace quorl
