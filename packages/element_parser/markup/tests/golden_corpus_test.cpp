#include "element_parser/markup/element_parser.h"

#include "element_parser/markup/project_import_loader.h"
#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"
#include "testing/support/golden_file.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The corpus: every ".quorl" file directly in the folder is an entry document; its expected
// debug tree (with the observer's reports) is the ".tree" file beside it. Documents under "lib/"
// are only imported. Run with QUORL_UPDATE_GOLDEN=1 to rewrite the ".tree" files, then review
// the difference like code.
const QString kCorpus = QStringLiteral(ELEMENT_PARSER_TEST_DATA "/markup");

QString readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString parseToGoldenText(const QString& name)
{
    const QString text = readUtf8(kCorpus + u'/' + name);
    ProjectImportLoader loader(kCorpus);
    testing::RecordingObserver observer;
    Result<std::shared_ptr<QuorlRootElement>> root = QuorlElementParser::fromStringWithImports(
        text, name, loader.syncLoader(), {&observer, nullptr});
    if (!root)
        return QStringLiteral("parse failed: ") + root.error().message + u'\n';
    QString golden = testing::dumpTree(**root, text);
    QStringList reports;
    for (const QString& line : observer.lines) {
        if (!line.startsWith(QStringLiteral("parsed")))
            reports.append(line);
    }
    if (!reports.isEmpty())
        golden += QStringLiteral("-- reports\n") + reports.join(u'\n') + u'\n';
    return golden;
}

class GoldenCorpusTest : public testing::MarkupTest,
                         public ::testing::WithParamInterface<QString> {};

TEST_P(GoldenCorpusTest, ParsesToTheGoldenTree)
{
    const QString name = GetParam();
    const QString goldenPath =
        kCorpus + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral(".tree");
    quorl::testing::expectGoldenText(goldenPath, parseToGoldenText(name));
}

// A parse that no observer watches hands a promoted element's content over instead of copying it;
// the tree must come out the same as a watched parse's.
TEST_P(GoldenCorpusTest, AnUnwatchedParseBuildsTheSameTree)
{
    const QString name = GetParam();
    const QString text = readUtf8(kCorpus + u'/' + name);
    ProjectImportLoader loader(kCorpus);
    testing::RecordingObserver observer;
    Result<std::shared_ptr<QuorlRootElement>> watched = QuorlElementParser::fromStringWithImports(
        text, name, loader.syncLoader(), {&observer, nullptr});
    Result<std::shared_ptr<QuorlRootElement>> unwatched = QuorlElementParser::fromStringWithImports(
        text, name, loader.syncLoader(), {nullptr, nullptr});
    ASSERT_EQ(watched.has_value(), unwatched.has_value());
    if (watched) {
        EXPECT_EQ(testing::dumpTree(**unwatched, text), testing::dumpTree(**watched, text));
    }
}

QStringList corpusEntries()
{
    return QDir(kCorpus).entryList({QStringLiteral("*.quorl")}, QDir::Files, QDir::Name);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenCorpusTest, ::testing::ValuesIn(corpusEntries()),
                         [](const auto& info) {
                             return QFileInfo(info.param).completeBaseName().toStdString();
                         });

} // namespace
} // namespace quorl
