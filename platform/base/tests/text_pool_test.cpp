#include "base/text_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorl {
namespace {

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

    const QString longText(TextPool::kBlockUnits * 2, u'x');
    const QString copied = pooled(pool, longText);
    EXPECT_EQ(copied, longText);

    // A text written shorter than the room asked for.
    char16_t* out = pool.prepare(10);
    out[0] = u'o';
    out[1] = u'k';
    const QString shorter = pool.take(2);
    EXPECT_EQ(shorter, u"ok");
    EXPECT_EQ(pooled(pool, u"next"), u"next");
    EXPECT_EQ(shorter, u"ok");
}

} // namespace
} // namespace quorl
