/*
 * Checks two ways of making many QStrings cheaply: TextPool, which gives out room to write
 * characters into, and TextTable, which answers a repeated short text with the storage of the
 * first one. A pool is used in pairs of calls, prepare() for the room and then take() for the text
 * written there. The pool tests make sure that a text depends neither on the pool nor on its
 * neighbours. The table tests compare constData() addresses, because equal contents alone would
 * not show sharing.
 */
#include "base/text_pool.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace quorl {
namespace {

// Runs one full round of the pool: asks for room for the text, fills it, and takes exactly that
// many units as a QString. The pointer is used only between the two calls. An empty view copies
// nothing but still goes through both.
QString pooled(TextPool& pool, QStringView text)
{
    char16_t* out = pool.prepare(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    return pool.take(text.size());
}

TEST(TextPool, TextsAreOrdinaryStringsThatOutliveThePoolAndEachOther)
{
    std::vector<QString> texts;
    {
        TextPool pool;
        // Enough texts to fill several blocks.
        for (int i = 0; i < 3000; ++i)
            texts.push_back(pooled(pool, QStringLiteral("text %1").arg(i)));
    }
    // The pool is gone by now, so the remaining texts have to keep their storage alive themselves.
    // Erasing moves them down, which puts text i at i - 1500.
    texts.erase(texts.begin(), texts.begin() + 1500);
    for (int i = 1500; i < 3000; ++i) {
        const QString& text = texts[std::size_t(i - 1500)];
        EXPECT_EQ(text, QStringLiteral("text %1").arg(i));
        EXPECT_EQ(text.utf16()[text.size()], u'\0') << "texts end with a zero as any QString";
    }
}

TEST(TextPool, ChangingATextLeavesItsNeighboursAlone)
{
    QString first;
    QString second;
    QString third;
    {
        TextPool pool;
        first = pooled(pool, u"abc");
        second = pooled(pool, u"def");
        third = pooled(pool, u"ghi");
    }
    // If "abc" grew where it lies, the added units could run over the text next to it. Each change
    // must therefore move the text to storage of its own first.
    first.append(u"xyz");
    first[0] = u'A';
    second.prepend(u"123");
    EXPECT_EQ(first, u"Abcxyz");
    EXPECT_EQ(second, u"123def");
    EXPECT_EQ(third, u"ghi");

    // Once a text is the block's only user it may grow in place, over its former neighbours.
    first.clear();
    second.clear();
    third.append(QString(100, u'y'));
    EXPECT_EQ(third, u"ghi" + QString(100, u'y'));
}

TEST(TextPool, EmptyAndLongTexts)
{
    TextPool pool;
    const QString empty = pooled(pool, u"");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull()) << "an empty text read from a document is not a missing one";

    // Twice a block's size, so this text cannot fit in a block of the usual size.
    const QString longText(TextPool::kBlockUnits * 2, u'x');
    const QString copied = pooled(pool, longText);
    EXPECT_EQ(copied, longText);

    // A text written shorter than the room asked for.
    char16_t* out = pool.prepare(10);
    // Only two of the ten units are written, and take(2) keeps just those. The text made
    // afterwards must not land on them.
    out[0] = u'o';
    out[1] = u'k';
    const QString shorter = pool.take(2);
    EXPECT_EQ(shorter, u"ok");
    EXPECT_EQ(pooled(pool, u"next"), u"next");
    EXPECT_EQ(shorter, u"ok");
}

TEST(TextTable, RepeatedTextsAreOneTextUpToTheLimits)
{
    TextTable table;
    const QString first = table.text(u"color");
    // The literal has storage of its own, so an equal address below can only come from the table.
    const QString again = table.text(QStringLiteral("color"));
    EXPECT_EQ(again, u"color");
    EXPECT_EQ(again.constData(), first.constData()) << "a repetition shares the first text";
    EXPECT_NE(table.text(u"colour").constData(), first.constData());
    EXPECT_FALSE(table.text(u"").isNull());

    // Long texts and texts past the table's size are made, just not shared.
    const QString longText(TextTable::kMaxSharedUnits + 1, u'x');
    EXPECT_EQ(table.text(longText), longText);
    // Holding this copy keeps its storage in use. Without it the next text could be given the
    // freed address and look shared.
    const QString longCopy = table.text(longText);
    EXPECT_NE(table.text(longText).constData(), longCopy.constData());
    for (std::size_t i = 0; i < TextTable::kMaxTexts + 10; ++i)
        EXPECT_EQ(table.text(QString::number(i)), QString::number(i));
    EXPECT_EQ(table.text(u"color").constData(), first.constData()) << "shared texts stay found";
    // By the time this number came up in the loop, the texts before it had filled the table, so it
    // was made but not kept.
    const QString late = QString::number(TextTable::kMaxTexts + 5);
    const QString lateCopy = table.text(late);
    EXPECT_NE(table.text(late).constData(), lateCopy.constData());
    EXPECT_EQ(lateCopy, late) << "an unkept text stays the caller's once copied";

    // Changing a shared text changes only that copy.
    QString changed = table.text(u"color");
    changed[0] = u'C';
    EXPECT_EQ(table.text(u"color"), u"color");
}

TEST(TextTable, TextsThatDifferInOneUnitOrInLengthStayApart)
{
    // Prefixes of each other, a zero unit, units past one byte, and every position of a text
    // longer than one hashing step.
    QStringList texts = {QStringLiteral(""),
                         QStringLiteral("a"),
                         QStringLiteral("ab"),
                         QStringLiteral("abc"),
                         QStringLiteral("abcd"),
                         QStringLiteral("abcde"),
                         QString(1, QChar(0)) + QStringLiteral("a"),
                         QStringLiteral("a") + QChar(0),
                         QString(QChar(0x100)),
                         QString(QChar(0x1)) + QChar(0)};
    const QString base = QStringLiteral("paddingLeft");
    // Changes one unit at a time, giving "qaddingLeft", "pbddingLeft" and so on: eleven texts of
    // equal length that differ in one position each.
    for (qsizetype i = 0; i < base.size(); ++i) {
        QString changed = base;
        changed[i] = QChar(changed[i].unicode() + 1);
        texts.append(changed);
    }
    texts.append(base);

    TextTable table;
    std::vector<QString> first;
    for (const QString& text : texts)
        first.push_back(table.text(text));
    // Asks for every text a second time, when all are in the table. An equal address shows that
    // the lookup found the text itself and not another that merely hashes alike.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(first[std::size_t(i)], texts[i]);
        EXPECT_EQ(table.text(texts[i]).constData(), first[std::size_t(i)].constData()) << i;
    }
}

} // namespace
} // namespace quorl
