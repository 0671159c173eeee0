#include "base/utf16_text_cache.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace quorl {
namespace {

TEST(Utf16TextCache, ALiteralMadeAgainIsTheSameTextAndAChangedBufferIsNot)
{
    const QString first = cachedUtf16Text(u"name");
    const QString second = cachedUtf16Text(u"name");
    EXPECT_EQ(first, u"name"_qs);
    EXPECT_EQ(first.constData(), second.constData()) << "one literal, one text";
    // Values made from a literal, as maps are keyed in code, share it as well.
    EXPECT_EQ(Value(u"name").toString().constData(), first.constData());

    // A buffer reused for other characters of the same, a shorter and a longer length: each time
    // the text is what the buffer holds now, never what it held.
    char16_t buffer[16] = u"abc";
    const QString abc = cachedUtf16Text(buffer);
    EXPECT_EQ(cachedUtf16Text(buffer).constData(), abc.constData());
    buffer[1] = u'X';
    EXPECT_EQ(cachedUtf16Text(buffer), u"aXc"_qs);
    buffer[1] = u'\0';
    EXPECT_EQ(cachedUtf16Text(buffer), u"a"_qs);
    std::copy_n(u"abcdef", 7, buffer);
    EXPECT_EQ(cachedUtf16Text(buffer), u"abcdef"_qs);
    EXPECT_EQ(abc, u"abc"_qs) << "a text handed out earlier keeps its characters";
    buffer[0] = u'\0';
    EXPECT_TRUE(cachedUtf16Text(buffer).isEmpty());
    EXPECT_EQ(Value(static_cast<const char16_t*>(buffer)), Value(QString()));
}

TEST(Utf16TextCache, TextsAreAsFromUtf16MakesThem)
{
    // A byte order mark at the start, a surrogate pair, a text longer than the ones kept, and no
    // characters at all: each the same text as QString::fromUtf16, made twice.
    std::vector<char16_t> longText(300, u'x');
    longText.push_back(u'\0');
    const char16_t* const cases[] = {u"\uFEFFbom", u"Ωmega 😀", longText.data(), u"", nullptr};
    for (const char16_t* characters : cases) {
        const QString expected = QString::fromUtf16(characters);
        for (int round = 0; round < 2; ++round) {
            const QString made = cachedUtf16Text(characters);
            EXPECT_EQ(made, expected) << round;
            EXPECT_EQ(made.isNull(), expected.isNull()) << round;
        }
    }
}

TEST(Utf16TextCache, MapsKeyedByLiteralsOutliveTheThreadsThatMadeThem)
{
    // Each thread builds maps keyed by one literal, as code does, and hands the last over; the
    // threads end before the maps are read and dropped here, while this thread makes the same
    // literal's text itself.
    std::vector<MapRef> made(8);
    std::vector<std::thread> threads;
    for (MapRef& slot : made) {
        threads.emplace_back([&slot] {
            for (int i = 0; i < 1000; ++i) {
                slot = std::make_shared<ValueMap>();
                slot->insert(Value(u"shared key"), Value(i));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const Value key(u"shared key");
    for (const MapRef& map : made)
        EXPECT_EQ(map->value(key), Value(999));
    made.clear();
    EXPECT_EQ(key.toString(), u"shared key"_qs);
}

} // namespace
} // namespace quorl
