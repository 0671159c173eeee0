// The strings controller: locale choice and resolution, lazy tables, "t" and "set".

#include "data_test_support.h"

#include "render/ambient_scope.h"
#include "render/ambient_theme.h"
#include "render/data/strings_controller.h"
#include "render/host_hooks.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/localizations.h"

namespace quorl::testing {
namespace {

// The fixture supplies table files and a store in memory. Loads run on the tester's clock, so a
// test decides when a table arrives.
class StringsControllerTest : public RenderTest {
protected:
    StringsControllerTest()
    {
        files = std::make_shared<InMemoryProjectFiles>();
        storage = std::make_shared<InMemoryKeyValues>();
        // The English table carries a "locale" entry on purpose, to clash with the name the
        // controller publishes itself. The Russian one has just "title", enough to tell the two
        // tables apart.
        files->files.insert(u"data/strings/app_en.json"_qs,
                            uR"({"greeting":"Hello, {name}!","pair":"{0} and {1}",
                                "locale":"shadowed","title":"Title"})"_qs);
        files->files.insert(u"data/strings/app_ru.json"_qs, uR"({"title":"Заголовок"})"_qs);
        QuorlExpressionContext::setOnDegrade(
            [this](const QuorlExpressionDegradeWarning& warning) { degrades << warning.reason; });
    }
    ~StringsControllerTest() override
    {
        // The locale resolution test disposes its controllers itself but leaves the last one in
        // this member, so dispose() must bear a second call.
        if (controller)
            controller->dispose();
        QuorlExpressionContext::setOnDegrade(nullptr);
    }

    static QuorlStringSources sourcesOf(const QStringList& locales)
    {
        // Builds one path for each locale, so "ru" gives data/strings/app_ru.json. Locales such as
        // "en-GB" get a path with no file behind it, which is enough for tests that look at the
        // choice of locale alone.
        QuorlStringSources sources;
        for (const QString& locale : locales)
            sources.emplace_back(locale, u"data/strings/app_%1.json"_qs.arg(locale));
        return sources;
    }

    void make(const QStringList& locales, const QString& initial = u"system"_qs,
              std::optional<QString> fallback = std::nullopt)
    {
        // The default initial value "system" makes the controller follow the platform locale. The
        // flush lets the first load finish, unless the files have a delay set; then it is still
        // pending when this returns.
        controller = QuorlStringsController::create(initial, files,
                                                    {.fallbackLocale = std::move(fallback),
                                                     .sources = sourcesOf(locales),
                                                     .storage = storage});
        tester.clock().flush();
    }

    Value published(const QString& key) const
    {
        // Reads the map that expressions see under "strings", where table entries stand beside the
        // controller's own entries such as "locale", "effectiveLocale" and "set".
        return controller->variable()->value().toMap()->value(Value(key));
    }

    QString t(const ValueList& positional, const ValueMap& named = {}) const
    {
        // The first positional value is the key; the ones after it fill the holes {0}, {1} and so
        // on.
        return controller->translate(positional, named);
    }

    std::shared_ptr<InMemoryProjectFiles> files;
    std::shared_ptr<InMemoryKeyValues> storage;
    std::shared_ptr<QuorlStringsController> controller;
    QStringList degrades;
};

TEST_F(StringsControllerTest, TheSystemLocaleResolvesAgainstTheAvailableOnes)
{
    struct Case {
        QStringList locales;
        QString systemTag;
        QString effective;
    };
    // The language alone is enough for a match: ru-RU finds "ru", and pt-PT finds "pt_BR" despite
    // the other region. The result keeps the spelling of the source, underscore included. With no
    // match, or with no locales at all, the result is "en".
    const Case cases[] = {
        {{u"en"_qs, u"ru"_qs}, u"ru-RU"_qs, u"ru"_qs},
        {{u"en-GB"_qs, u"pt_BR"_qs}, u"pt-PT"_qs, u"pt_BR"_qs},
        {{u"en"_qs, u"ru"_qs}, u"de-DE"_qs, u"en"_qs},
        {{}, u"ru-RU"_qs, u"en"_qs},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.systemTag.toStdString());
        make(row.locales);
        controller->setSystemLocale(row.systemTag);
        EXPECT_EQ(controller->effectiveLocale(), row.effective);
        EXPECT_EQ(published(u"effectiveLocale"_qs), Value(row.effective));
        // Disposed here because the next round replaces the controller, and the destructor reaches
        // just the last one.
        controller->dispose();
    }
}

TEST_F(StringsControllerTest, TablesLoadLazilyAndPublish)
{
    make({u"en"_qs, u"ru"_qs}, u"en"_qs);
    EXPECT_EQ(published(u"title"_qs), Value(u"Title"_qs));
    // Reading is put off until a locale is in use, so the Russian file must still be untouched
    // while English is shown.
    EXPECT_FALSE(files->reads.contains(u"data/strings/app_ru.json"_qs));
    // The table's own "locale" entry is hidden by the published one.
    EXPECT_EQ(published(u"locale"_qs), Value(u"en"_qs));

    controller->setLocale(u"ru"_qs);
    // The choice is stored at once, before the flush, so it does not depend on the new table being
    // loaded. The published title does need the flush.
    EXPECT_EQ(storage->values.value(u"locale"_qs), Value(u"ru"_qs));
    tester.clock().flush();
    EXPECT_EQ(published(u"title"_qs), Value(u"Заголовок"_qs));
}

TEST_F(StringsControllerTest, TranslateFillsNamedAndPositionalHoles)
{
    QStringList missing;
    QuorlRegister::hooks().onStringsKeyMissing = [&](const QString& key, const QString& locale) {
        missing << key + u"@"_qs + locale;
    };
    make({u"en"_qs}, u"en"_qs);
    ValueMap named;
    named.insert(Value(u"name"_qs), Value(u"Ann"_qs));
    EXPECT_EQ(t({Value(u"greeting"_qs)}, named), u"Hello, Ann!"_qs);
    // The key is not counted among the holes: 1 fills {0} and "two" fills {1}.
    EXPECT_EQ(t({Value(u"pair"_qs), Value(1), Value(u"two"_qs)}), u"1 and two"_qs);
    // An unknown key comes back as its own text and is reported through the hook. A call without a
    // key gives an empty string and no report, so "nope@en" stays the single entry.
    EXPECT_EQ(t({Value(u"nope"_qs)}), u"nope"_qs);
    EXPECT_EQ(t({}), QString());
    EXPECT_EQ(missing, QStringList{u"nope@en"_qs});
    // The hook is shared beyond this test and refers to a local list, so it must be cleared before
    // the list goes out of scope.
    QuorlRegister::hooks().onStringsKeyMissing = nullptr;
}

TEST_F(StringsControllerTest, WithoutStringFilesEverythingFallsBackToEnglish)
{
    make({});
    EXPECT_EQ(controller->effectiveLocale(), u"en"_qs);
    EXPECT_EQ(t({Value(u"title"_qs)}), u"title"_qs);

    // "set" through the published operation, as an expression calls it.
    const auto set = published(u"set"_qs).hostAs<QuorlInvocable>();
    // The published entry must be something an expression can call. The calls below go through
    // parsed markup, so argument handling is covered too.
    ASSERT_NE(set, nullptr);
    parse(u"Text {strings.set('ru')}"_qs);
    pumpDocument();
    // There are no project locales here, so even a well-formed tag is refused. The wrong type
    // below gets a report of its own.
    EXPECT_EQ(degrades, QStringList{u"strings.set: \"ru\" is not one of the project locales — the "
                                    "language did not change"_qs});
    degrades.clear();
    parse(u"Text {strings.set(5)}"_qs);
    pumpDocument();
    EXPECT_EQ(degrades, QStringList{u"strings.set: the locale must be text, got int — the "
                                    "language did not change"_qs});
}

TEST_F(StringsControllerTest, TheStoredChoiceWinsAndSourcesThatDropItSwitch)
{
    storage->values.insert(u"locale"_qs, Value(u"ru"_qs));
    make({u"en"_qs, u"ru"_qs}, u"en"_qs);
    // The stored "ru" takes precedence over the initial "en" passed to make.
    EXPECT_EQ(controller->locale(), u"ru"_qs);

    controller->setSources(sourcesOf({u"en"_qs}));
    EXPECT_EQ(controller->locale(), u"en"_qs);
    // Removing the chosen locale from the sources also replaces the stored choice. Otherwise the
    // next start would ask for a locale that is gone.
    EXPECT_EQ(storage->values.value(u"locale"_qs), Value(u"en"_qs));
    tester.clock().flush();
    EXPECT_EQ(published(u"title"_qs), Value(u"Title"_qs));
}

TEST_F(StringsControllerTest, ATableThatIsNoObjectLeavesItsLocaleWithoutOne)
{
    // This is valid JSON but an array, so it offers no keys. Its items must not turn into entries,
    // and translating "a" gives back the key.
    files->files.insert(u"data/strings/app_en.json"_qs, u"[\"a\", \"b\"]"_qs);
    make({u"en"_qs}, u"en"_qs);
    EXPECT_EQ(t({Value(u"a"_qs)}), u"a"_qs);
    EXPECT_FALSE(controller->variable()->value().toMap()->contains(Value(u"a"_qs)));
}

TEST_F(StringsControllerTest, ALoadOfFormerSourcesIsDropped)
{
    files->delayMs = 10;
    make({u"en"_qs}, u"en"_qs);
    files->files.insert(u"data/strings/app_en.json"_qs, uR"({"title":"New"})"_qs);
    // Replaced before the first load finished: only the new table counts.
    controller->setSources(sourcesOf({u"en"_qs}));
    // Both loads have a delay of 10 ms, so 20 ms covers them and a result of the first one would
    // have arrived by now.
    tester.clock().advanceMillis(20);
    EXPECT_EQ(published(u"title"_qs), Value(u"New"_qs));
}

TEST(StringSourcesTest, TableFilesGiveTheirLocales)
{
    const QuorlStringSources sources = quorlStringSourcesOf(
        {u"app_ru.json"_qs, u"en.ARB"_qs, u"notes.txt"_qs, u"app_pt_BR.json"_qs, u"x_.json"_qs,
         u"other_ru.arb"_qs, u".json"_qs});
    // The "app_" prefix is dropped, the extension matches in any case, and a name without the
    // prefix can be a locale by itself, as in en.ARB. Files with another extension or no locale
    // left are skipped, and "ru" comes from app_ru.json alone. The order is that of the file
    // names, not of the input.
    const QuorlStringSources expected = {
        {u"pt_BR"_qs, u"data/strings/app_pt_BR.json"_qs},
        {u"ru"_qs, u"data/strings/app_ru.json"_qs},
        {u"en"_qs, u"data/strings/en.ARB"_qs},
    };
    EXPECT_EQ(sources, expected);
}

TEST_F(StringsControllerTest, TheAmbientThemeViewPassesThePlatformLocale)
{
    // The initial choice is "system", so a platform locale that arrives through the view tree can
    // change the effective one.
    make({u"en"_qs, u"ru"_qs});
    tester.pumpView(tk::make<tk::Localizations>(
        {.locale = tk::Locale::fromTag(u"ru-RU"_qs),
         .child = tk::make<QuorlAmbientTheme>({.child = tk::make<tk::SizedBox>({})})}));
    tester.pump();
    EXPECT_EQ(controller->systemLocale(), u"ru-RU"_qs);
    EXPECT_EQ(controller->effectiveLocale(), u"ru"_qs);
}

} // namespace
} // namespace quorl::testing
