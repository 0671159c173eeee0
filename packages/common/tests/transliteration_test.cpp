/*
 * Checks the three parts of slug making with exact results: the letter table, the conversion of
 * whole texts and the cut to a length.
 */
#include "common/transliteration.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(Transliteration, TableCoversTheSlugAlphabetAndNothingElse)
{
    EXPECT_EQ(slugLatinFormOf(u'щ'), QStringView(u"sch"));
    EXPECT_EQ(slugLatinFormOf(u'ї'), QStringView(u"yi"));
    EXPECT_EQ(slugLatinFormOf(u'ў'), QStringView(u"u"));
    // A letter with an empty form is still in the table, which differs from a letter that has no
    // entry.
    ASSERT_TRUE(slugLatinFormOf(u'ъ').has_value());
    EXPECT_TRUE(slugLatinFormOf(u'ъ')->isEmpty());
    EXPECT_FALSE(slugLatinFormOf(u'Ж').has_value()) << "the table holds lower-case letters only";
    EXPECT_FALSE(slugLatinFormOf(u'é').has_value());
    EXPECT_FALSE(slugLatinFormOf(u'a').has_value());
}

TEST(Transliteration, TextBecomesAnUncutSlug)
{
    struct Case {
        const char16_t* text;
        const char16_t* slug;
    };
    // The cases include letters that vanish without a dash ("Объезд" to "obezd"), accented Latin
    // letters that turn into one ("Crème" to "cr-me") and texts that leave nothing.
    const Case cases[] = {
        {u"Ёлка и ель!", u"elka-i-el"},
        {u"Crème brûlée", u"cr-me-br-l-e"},
        {u"!!!", u""},
        {u"", u""},
        {u"Щука, Жук и Объезд", u"schuka-zhuk-i-obezd"},
        {u"Їжак Євген Ґанок", u"yizhak-yevgen-ganok"},
        {u"  --Hello__World 42--  ", u"hello-world-42"},
        {u"ЪЬ", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transliterateToSlug(c.text), QString::fromUtf16(c.slug))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(Transliteration, CutRemovesTheDashesThatEndTheCut)
{
    EXPECT_EQ(cutSlug(u"privet-mir", 8), QStringLiteral("privet-m"));
    // The first three units are "ab-", so the result is shorter than the length asked for.
    EXPECT_EQ(cutSlug(u"ab-cd", 3), QStringLiteral("ab"));
    EXPECT_EQ(cutSlug(u"a--b", 3), QStringLiteral("a"));
    EXPECT_EQ(cutSlug(u"abc", 10), QStringLiteral("abc"));
    EXPECT_EQ(cutSlug(u"abc", 0), QString());
}

} // namespace
} // namespace quorl
