/*
 * Checks the formatter in two ways: exact input and output pairs for single rules, and general
 * properties over the markup files found in the repository. The pairs show that it changes the
 * blanks at the start of lines and empties blank lines, and leaves the rest of the text alone. The
 * corpus test needs no expected output, since it only compares a text with its own formatted or
 * highlighted form.
 */
#include "analyzer/format/format_provider.h"
#include "analyzer/quorl_highlight.h"
#include "analyzer_test_support.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

using FormatTest = AnalyzerTest;

QString format(const QString& text)
{
    return FormatProvider::instance().format(text);
}

TEST_F(FormatTest, IndentationFollowsTheElementTree)
{
    // An element moves to two blanks per level of the tree, whatever its old depth. A comment
    // keeps its own depth rounded down to whole levels: 5 blanks are 2 levels and become 4, while
    // 6 stay 6 even though the Text above moves from 8 to 2. Lines inside a string belong to its
    // value, so moving them would change what is shown.
    struct Case {
        const char* name;
        QString input;
        QString output;
    };
    const Case cases[] = {
        {"a child at three spaces", u"Column\n   Text \"a\"\n"_s, u"Column\n  Text \"a\"\n"_s},
        {"a child at four spaces", u"Column\n    Text \"a\"\n"_s, u"Column\n  Text \"a\"\n"_s},
        {"the first element moves to column 0", u"   Column\n     Text \"a\""_s,
         u"Column\n  Text \"a\""_s},
        {"a continuation line goes one level under its element",
         u"Column\n  Text \"a\"\n         maxLines: 2\n"_s,
         u"Column\n  Text \"a\"\n    maxLines: 2\n"_s},
        {"a comment before the first element keeps half its indentation",
         u"     // note\nColumn\n"_s, u"    // note\nColumn\n"_s},
        {"a comment no deeper than the element above",
         u"Column\n        Text \"a\"\n      // note\n"_s,
         u"Column\n  Text \"a\"\n      // note\n"_s},
        {"blank lines come out empty, trailing blanks stay", u"Column   \n    \nText \"a\"  "_s,
         u"Column   \n\nText \"a\"  "_s},
        {"carriage returns stay", u"Column\r\n    Text \"a\"\r\n  \r\n"_s,
         u"Column\r\n  Text \"a\"\r\n\r\n"_s},
        {"the empty text", QString(), QString()},
        {"a string across lines is left as it is",
         u"Column\n    Text \"first\n      second\n   third\"\n"_s,
         u"Column\n  Text \"first\n      second\n   third\"\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format(c.input), c.output);
    }
}

// Every markup file of the repository's test corpora.
QStringList corpusFiles()
{
    // The testdata macro must expand to a string literal, as QStringLiteral accepts nothing else.
    // The walk starts three directories above it.
    QStringList files;
    const QString root = QStringLiteral(ANALYZER_TESTDATA_DIR) + u"/../../.."_s;
    QDirIterator walk(root, {u"*.quorl"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (path.contains(u"/testdata/"_s) || path.contains(u"/tests/"_s))
            files << path;
    }
    return files;
}

TEST_F(FormatTest, CorpusPropertiesHold)
{
    const QStringList files = corpusFiles();
    // If the walk started in the wrong place, the loop would have nothing to check and the test
    // would still pass.
    ASSERT_GT(files.size(), 10);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The highlighter must lose no character, not even blanks or text it cannot classify, so
        // its spans in order have to add up to the input.
        QString joined;
        for (const QuorlHighlightSpan& span : highlightQuorl(text))
            joined += span.text;
        EXPECT_EQ(joined, text) << "the spans join back to the text";
        const QString once = format(text);
        EXPECT_EQ(format(once), once) << "formatting a formatted text changes nothing";
        // Lines may change their indentation but are neither joined nor split.
        EXPECT_EQ(once.count(u'\n'), text.count(u'\n'));
    }
}

} // namespace
} // namespace quorl::testing
