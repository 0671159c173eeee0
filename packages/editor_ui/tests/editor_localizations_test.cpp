/*
 * Checks the editor's text catalogue in both languages: plural forms, inserted values, the choice
 * of language from locale tags, and the uniqueness of the plain keys. Most tests call the two
 * shared catalogue objects and compare whole strings, so a reworded row in the text table has to
 * be changed here too. The key test reads the table directly.
 */
#include "editor_ui/l10n/editor_localizations.h"

#include "editor_ui/l10n/editor_texts.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// References to the shared objects, not copies: the locale tests below compare addresses with &en
// and &ru.
const EditorLocalizations& en = EditorLocalizations::english();
const EditorLocalizations& ru = EditorLocalizations::russian();

TEST(EditorLocalizationsTest, CursorCountsFollowEachLanguagesPluralRules)
{
    struct Case {
        qint64 count;
        const char16_t* english;
        const char16_t* russian;
    };
    // The counts sit where the Russian rules turn. 21 ends in 1 and takes "курсор", but 11 and 111
    // take "курсоров"; 22 goes with 2, and 25 with 5.
    const Case cases[] = {
        {1, u"1 cursor", u"1 курсор"},          {2, u"2 cursors", u"2 курсора"},
        {3, u"3 cursors", u"3 курсора"},        {5, u"5 cursors", u"5 курсоров"},
        {11, u"11 cursors", u"11 курсоров"},    {21, u"21 cursors", u"21 курсор"},
        {22, u"22 cursors", u"22 курсора"},     {25, u"25 cursors", u"25 курсоров"},
        {111, u"111 cursors", u"111 курсоров"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(en.statusCursors(c.count), QString::fromUtf16(c.english)) << c.count;
        EXPECT_EQ(ru.statusCursors(c.count), QString::fromUtf16(c.russian)) << c.count;
    }
}

TEST(EditorLocalizationsTest, MatchCountsChooseTheFilePhraseAndTheMatchPhrase)
{
    EXPECT_EQ(en.searchResultsMatchCount(0, 0), u"No matches"_qs);
    EXPECT_EQ(ru.searchResultsMatchCount(0, 0), u"Совпадений нет"_qs);
    EXPECT_EQ(en.searchResultsMatchCount(1, 1), u"1 match in 1 file"_qs);
    EXPECT_EQ(ru.searchResultsMatchCount(1, 1), u"1 совпадение в 1 файле"_qs);
    // The two counts choose their forms separately. Here both are 21 and take "one"; below, 3
    // matches take "few" while 5 files take "many".
    EXPECT_EQ(ru.searchResultsMatchCount(21, 21), u"21 совпадение в 21 файле"_qs);
    EXPECT_EQ(en.searchResultsMatchCount(5, 2), u"5 matches in 2 files"_qs);
    EXPECT_EQ(ru.searchResultsMatchCount(5, 2), u"5 совпадений в 2 файлах"_qs);
    EXPECT_EQ(ru.searchResultsMatchCount(3, 5), u"3 совпадения в 5 файлах"_qs);
}

TEST(EditorLocalizationsTest, TextsWithValuesInsertThemUnchanged)
{
    EXPECT_EQ(en.diagnosticsFixAll(3), u"Fix all (3)"_qs);
    EXPECT_EQ(ru.diagnosticsFixAll(3), u"Починить все (3)"_qs);
    EXPECT_EQ(en.prePublishDomainsOverCapTitle(12, 10),
              u"Only the first 10 of your 12 domains will be served"_qs);
    EXPECT_EQ(ru.prePublishDomainsOverCapTitle(12, 10),
              u"Из 12 доменов будут обслуживаться только первые 10"_qs);
    // The first 47 characters end right after "because ", before the reason begins.
    EXPECT_EQ(en.prePublishRuntimeRiseDetail(u"2.1"_qs, u"{name}"_qs).left(47),
              u"The project now needs app version 2.1, because "_qs);
    EXPECT_EQ(ru.text(u"chatModelFlashSublabel"), u"Быстрый ответ"_qs);
}

TEST(EditorLocalizationsTest, OnlyEnglishAndRussianLoadAfterReplacingDeprecatedCodes)
{
    EXPECT_EQ(*lookupEditorLocalizations(tk::Locale::fromTag(u"ru-RU"_qs)), &ru);
    EXPECT_EQ(*lookupEditorLocalizations(tk::Locale::fromTag(u"en"_qs)), &en);
    // "iw" is the old code for Hebrew, so it stays unsupported after being replaced by "he".
    for (const QString& tag : {u"iw"_qs, u"de"_qs}) {
        const tk::Locale locale = tk::Locale::fromTag(tag);
        EXPECT_FALSE(isSupportedEditorLocale(locale));
        const auto result = lookupEditorLocalizations(locale);
        // Must stop the test on success, since error() may be read only from a failed result.
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.startsWith(
            u"EditorLocalizations.delegate failed to load unsupported locale \""_qs));
    }
    // The first supported entry wins: German is skipped, and the system-style "ru_RU.UTF-8" is
    // accepted ahead of "en". With no match, English is used.
    EXPECT_EQ(&resolveEditorLocalizations({u"de-DE"_qs, u"ru_RU.UTF-8"_qs, u"en"_qs}), &ru);
    EXPECT_EQ(&resolveEditorLocalizations({u"fr"_qs}), &en);
    EXPECT_EQ(ru.localeName(), u"ru"_qs);
}

TEST(EditorLocalizationsTest, EveryRowKeyIsUnique)
{
    QSet<QString> keys;
    for (const auto& row : editor_texts::textRows()) {
        const QString key = QString::fromUtf16(row.key);
        // Looked up before inserting; afterwards the key would always be found.
        EXPECT_FALSE(keys.contains(key)) << key.toStdString();
        keys.insert(key);
    }
}

} // namespace
} // namespace quorl
