// The font, icon set and glyph catalogue elements of the brand kit edit document, in small
// documents over fake library operations that answer on the fake clock: what they publish, the
// filters, the previews they ask for (few, and once per family), failed loads, and how the glyph
// list follows its set and its query.

#include "ai_ui/data/font_catalog_data.h"
#include "ai_ui/data/icon_font_catalog_data.h"
#include "ai_ui/data/icon_glyph_catalog_data.h"

#include "editor_builders/tests/data_element_harness.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The closing flags are positional: variable, cached, local. The call for "brand" ends in false,
// true, true and so makes a font that is not variable but is cached and local; swapping two of
// them would still compile and quietly change what the filters find.
AiFontEntry font(const char* slug, const char* family, const char* sub, QStringList subsets,
                 bool variable, bool cached, bool local = false)
{
    return AiFontEntry{.slug = QString::fromUtf8(slug),
                       .family = QString::fromUtf8(family),
                       .sub = QString::fromUtf8(sub),
                       .subsets = std::move(subsets),
                       .variable = variable,
                       .cached = cached,
                       .local = local};
}

// Each set made here is cached and not local. A row whose previewReady is false in the icon test
// therefore shows that, for icon sets, the cached flag alone does not make a row ready.
AiIconFontEntry iconSet(const char* slug, const char* family, bool styled = false)
{
    return AiIconFontEntry{.slug = QString::fromUtf8(slug),
                           .family = QString::fromUtf8(family),
                           .styled = styled,
                           .cached = true,
                           .local = false};
}

Duration ms(int milliseconds)
{
    return Duration::fromMilliseconds(milliseconds);
}

// The library's operations, each answering after a little fake time, and what they were asked.
class CatalogDataTest : public DataElementHarness {
protected:
    // The operations capture the fixture and read its fields when they run, not when they are
    // installed. That is why a derived fixture or a test body can still fill in fonts, icons,
    // glyphs or libraryFails after this constructor, as long as it does so before the answer is
    // due.
    CatalogDataTest()
    {
        services->fontCatalog = [this]() -> Task<Result<std::vector<AiFontEntry>>> {
            // Counted before the wait, so the number tells how many loads were started, including
            // one whose answer is still on its way.
            ++fontLoads;
            auto waiting = delay(ms(100));
            co_await std::move(waiting);
            // Read after the delay: what counts is the flag at the moment of the answer, 100 ms
            // after the request.
            if (libraryFails) {
                Result<std::vector<AiFontEntry>> failed =
                    fail(u"library"_qs, u"The library cannot be read"_qs);
                co_return failed;
            }
            co_return std::vector<AiFontEntry>(fonts);
        };
        services->ensureFontPreview = [this](QString slug, QString family) -> Task<bool> {
            // Noted before the wait, so the list shows when a request was made. The test for
            // warming one row at a time depends on this: after the load it sees one entry, and the
            // second appears when the first answer is in.
            asked << slug + u'/' + family;
            auto waiting = delay(ms(10));
            co_await std::move(waiting);
            // Answered by family, not by slug, and false for a family that a test has not put in
            // previewable.
            co_return previewable.contains(family);
        };
        services->iconCatalog = [this]() -> Task<Result<std::vector<AiIconFontEntry>>> {
            ++iconLoads;
            auto waiting = delay(ms(100));
            co_await std::move(waiting);
            if (libraryFails) {
                Result<std::vector<AiIconFontEntry>> failed =
                    fail(u"library"_qs, u"The library cannot be read"_qs);
                co_return failed;
            }
            co_return std::vector<AiIconFontEntry>(icons);
        };
        services->ensureIconPreview = [this](QString slug,
                                             QString family) -> Task<std::optional<QStringList>> {
            asked << slug + u'/' + family;
            auto waiting = delay(ms(10));
            co_await std::move(waiting);
            // Two failures have to stay apart here: an unknown slug answers nullopt, while a known
            // set without glyphs answers an empty list. Otherwise the first two names are the
            // samples, so add, home, star becomes add, home.
            const std::optional<QStringList> names = glyphsOf(slug);
            co_return names ? std::optional<QStringList>(names->mid(0, 2)) : std::nullopt;
        };
        services->iconNames = [this](QString slug,
                                     QString family) -> Task<std::optional<QStringList>> {
            // Shares the request list with the previews. The glyph tests show no catalogue
            // element, so their entries are name requests alone.
            asked << slug + u'/' + family;
            // The set "slow" answers after 300 ms and the others after 50 ms, so a request made
            // later for another set can overtake it. The test of overlapping loads is built on
            // this gap.
            auto waiting = delay(ms(slug == u"slow" ? 300 : 50));
            co_await std::move(waiting);
            const std::optional<QStringList> names = glyphsOf(slug);
            co_return names;
        };
        // The builders are handed the same services object that the fixture keeps. Emptying an
        // operation there in the middle of a test is therefore seen by an element that loads
        // afterwards.
        registerBuilder(std::make_shared<FontCatalogDataBuilder>(services));
        registerBuilder(std::make_shared<IconFontCatalogDataBuilder>(services));
        registerBuilder(std::make_shared<IconGlyphCatalogDataBuilder>(services));
    }

    // The fake library's answers still on their way arrive before the engine goes, so that no
    // load is left waiting on a clock that never runs again.
    void TearDown() override { wait(1000); }

    // Looks the slug up without inserting it, so asking for an unknown set does not turn it into a
    // known, empty one.
    std::optional<QStringList> glyphsOf(const QString& slug) const
    {
        const auto found = glyphs.constFind(slug);
        return found == glyphs.constEnd() ? std::nullopt : std::optional<QStringList>(*found);
    }

    // Advances the fake clock, then draws a frame.
    void wait(int milliseconds) { tester.pump(ms(milliseconds)); }

    void set(const QString& name, Value value)
    {
        // The variable has to be declared by the document shown. The assertion below leaves this
        // helper but not the calling test, which goes on with the old value and reports further
        // failures. The pump at the end is given no duration, so tests can look at the state
        // between a change and the answer to the load it started.
        const std::shared_ptr<QuorlSubscribeVariable> declared = variable(name);
        ASSERT_TRUE(declared) << "no variable " << name.toStdString();
        declared->setValue(std::move(value));
        tester.pump();
    }

    // The key of every row of "items", as text.
    QStringList column(const QString& key) const
    {
        // A value that is not a list gives no texts, and a row that is not a map gives "?", so a
        // wrong shape turns up as a readable mismatch instead of a crash. Glyph rows are plain
        // texts, which is why those tests read "items" as one text instead.
        QStringList texts;
        const Value items = value(u"items"_qs);
        if (!items.isList())
            return texts;
        for (const Value& row : *items.toList())
            texts << (row.isMap() ? valueToText(row.toMap()->value(Value(key))) : u"?"_qs);
        return texts;
    }

    // The row of "items" with the slug, as "key=value" lines in the row's order.
    QStringList row(const QString& slug) const
    {
        // The first row with the slug wins, and no match gives an empty list. Since the fields
        // come in the order of the map, a comparison with the result pins the order of the keys as
        // well as their values.
        const Value items = value(u"items"_qs);
        for (const Value& item : items.isList() ? *items.toList() : ValueList{}) {
            if (!item.isMap() || item.toMap()->value(Value(u"slug"_qs)) != Value(slug))
                continue;
            QStringList fields;
            for (const auto& [key, field] : *item.toMap())
                fields << valueToText(key) + u'=' + valueToText(field);
            return fields;
        }
        return {};
    }

    // The status values as one text: "count loading error".
    QString status() const
    {
        // The error is published as a flag, not as the message of the failed load: "0 false true"
        // means no rows, not loading, failed.
        return valueToText(value(u"count"_qs)) + u' ' + valueToText(value(u"loading"_qs)) + u' ' +
               valueToText(value(u"error"_qs));
    }

    // Created by its initializer, before the constructor body runs, which is what lets that body
    // install the operations in it.
    std::shared_ptr<BrandKitServices> services = std::make_shared<BrandKitServices>();

    std::vector<AiFontEntry> fonts;
    std::vector<AiIconFontEntry> icons;
    QHash<QString, QStringList> glyphs;
    QSet<QString> previewable;
    bool libraryFails = false;
    int fontLoads = 0;
    int iconLoads = 0;
    // Every preview or name request, as "slug/family".
    QStringList asked;
};

// With warm:2 previews are asked for the first two rows of the filtered list, not of the whole
// catalogue. The document mixes inputs bound by $ and inputs written as expressions, and it has no
// slot for errors, so a failed load has to appear in "ready".
const QString kFontDocument =
    u"@q: ''\n"
    "@cat: ''\n"
    "@cyr: false\n"
    "@var: false\n"
    "FontCatalogData query:{q} category:$cat cyrillicOnly:{cyr} variableOnly:{var} warm:2 "
    "items:@items count:@count loading:@loading error:@error\n"
    "  Text 'loading' id:'loading'\n"
    "  Text {'ready ' + count} id:'ready'\n"_qs;

class FontCatalogDataTest : public CatalogDataTest {
protected:
    FontCatalogDataTest()
    {
        // Chosen so that the filters give different rows: serif finds roboto-slab and brand,
        // cyrillic finds inter and fira, variable finds roboto-slab. Inter and brand are cached
        // and thus ready without a preview, and two families share the word Fira for the query.
        // Order matters too, because the first two rows are the ones warmed.
        fonts = {font("inter", "Inter", "sans-serif", {u"latin"_qs, u"cyrillic"_qs}, false, true),
                 font("roboto-slab", "Roboto Slab", "serif", {u"latin"_qs}, true, false),
                 font("fira", "Fira Sans", "sans-serif", {u"cyrillic"_qs}, false, false),
                 font("brand", "Brand Serif", "serif", {u"latin"_qs}, false, true, true),
                 font("fira-mono", "Fira Mono", "monospace", {u"latin"_qs}, false, false)};
    }
};

TEST_F(FontCatalogDataTest, PublishesTheCatalogueAfterLoadingItAndShowsTheSlots)
{
    // Nothing has moved the clock yet, so this is the state of an unanswered load: no rows,
    // loading, no error.
    show(kFontDocument);
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    EXPECT_EQ(status(), u"0 true false");

    // Exactly the delay of the fake load, so its answer is in by the frame that follows.
    wait(100);
    EXPECT_EQ(shownTexts(), QStringList{u"ready 5"_qs});
    EXPECT_EQ(status(), u"5 false false");
    EXPECT_EQ(column(u"slug"_qs), (QStringList{u"inter"_qs, u"roboto-slab"_qs, u"fira"_qs,
                                               u"brand"_qs, u"fira-mono"_qs}))
        << "the catalogue's order";
    // hasCyrillic is worked out from the subsets, here latin alone and so false, and the action is
    // a fixed prefix followed by the slug.
    EXPECT_EQ(row(u"roboto-slab"_qs),
              (QStringList{u"slug=roboto-slab"_qs, u"family=Roboto Slab"_qs, u"sub=serif"_qs,
                           u"hasCyrillic=false"_qs, u"variable=true"_qs, u"cached=false"_qs,
                           u"local=false"_qs, u"previewReady=false"_qs,
                           u"useAction=bk.font.use:roboto-slab"_qs}));
    EXPECT_EQ(column(u"hasCyrillic"_qs),
              (QStringList{u"true"_qs, u"false"_qs, u"true"_qs, u"false"_qs, u"false"_qs}));
    EXPECT_EQ(column(u"local"_qs).at(3), u"true");
    EXPECT_EQ(fontLoads, 1);
}

TEST_F(FontCatalogDataTest, WarmsTheFirstRowsOneAtATimeAndEachFamilyOnce)
{
    // Inter is left out, so its preview request answers false. Its row is ready all the same,
    // because the font is cached.
    previewable = {u"Roboto Slab"_qs, u"Fira Sans"_qs, u"Fira Mono"_qs};
    show(kFontDocument);
    wait(100);
    EXPECT_EQ(asked, QStringList{u"inter/Inter"_qs}) << "the next waits for this answer";
    // At 110 ms the answer for Inter is in and the request for Roboto Slab goes out. Its own
    // answer comes at 120 ms, so its row is not ready yet.
    wait(10);
    EXPECT_EQ(asked, (QStringList{u"inter/Inter"_qs, u"roboto-slab/Roboto Slab"_qs}));
    EXPECT_EQ(column(u"previewReady"_qs).mid(0, 3),
              (QStringList{u"true"_qs, u"false"_qs, u"false"_qs}))
        << "a cached font is ready without a preview; an uncached one only once it has one";
    wait(10);
    EXPECT_EQ(column(u"previewReady"_qs).mid(0, 3),
              (QStringList{u"true"_qs, u"true"_qs, u"false"_qs}));
    EXPECT_EQ(column(u"previewReady"_qs).at(3), u"true") << "cached, never asked";
    EXPECT_EQ(asked.size(), 2) << "only the first two rows";

    // A query that brings other fonts to the top warms them; one that brings back the earlier
    // ones asks nothing again, also for the family whose answer was false.
    set(u"q"_qs, Value(u"  FIRA "_qs));
    // The query is trimmed and ignores case: "  FIRA " finds both Fira fonts. They were rows 2 and
    // 4 of the catalogue and are now rows 0 and 1, within the warm range.
    EXPECT_EQ(column(u"slug"_qs), (QStringList{u"fira"_qs, u"fira-mono"_qs}));
    // Two steps, since the requests follow one another: the first answer after 10 ms lets the
    // second request go out, and that one is answered 10 ms later.
    wait(10);
    wait(10);
    EXPECT_EQ(asked.mid(2), (QStringList{u"fira/Fira Sans"_qs, u"fira-mono/Fira Mono"_qs}));
    EXPECT_EQ(column(u"previewReady"_qs), (QStringList{u"true"_qs, u"true"_qs}));
    set(u"q"_qs, Value(u"   "_qs));
    EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(5))) << "blanks only: the whole catalogue";
    // Inter and Roboto Slab are on top again. Five times the delay of a preview would be enough
    // for repeated requests to show up, yet the count stays at two for the first view and two for
    // the query.
    wait(50);
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(fontLoads, 1);
}

TEST_F(FontCatalogDataTest, CategoryAndSwitchesFilterTheRows)
{
    show(kFontDocument);
    wait(100);
    // The category is a whole word compared with the sub field. An empty one, as in the cases that
    // leave it out, does not filter.
    struct Case {
        const char* name;
        QString category;
        bool cyrillicOnly;
        bool variableOnly;
        QStringList slugs;
    };
    // Unlike the query, the category respects case, so "Serif" finds nothing. Filters combine by
    // "and": sans-serif with cyrillic leaves inter and fira. The last case lifts all three and
    // gets the five fonts back.
    const Case cases[] = {
        {"category", u"serif"_qs, false, false, {u"roboto-slab"_qs, u"brand"_qs}},
        {"category in another case", u"Serif"_qs, false, false, {}},
        {"cyrillic", {}, true, false, {u"inter"_qs, u"fira"_qs}},
        {"variable", {}, false, true, {u"roboto-slab"_qs}},
        {"category and cyrillic", u"sans-serif"_qs, true, false, {u"inter"_qs, u"fira"_qs}},
        {"none",
         {},
         false,
         false,
         {u"inter"_qs, u"roboto-slab"_qs, u"fira"_qs, u"brand"_qs, u"fira-mono"_qs}},
    };
    // The cases run one after another in the same document, where values stay from case to case.
    // So all three inputs are set each time, and the rows are checked after the last of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(u"cat"_qs, Value(c.category));
        set(u"cyr"_qs, Value(c.cyrillicOnly));
        set(u"var"_qs, Value(c.variableOnly));
        EXPECT_EQ(column(u"slug"_qs), c.slugs);
        EXPECT_EQ(value(u"count"_qs), Value(std::int64_t(c.slugs.size())));
    }
}

TEST_F(FontCatalogDataTest, AFailedLoadShowsTheReadySlotWithAnErrorAndIsNotRepeated)
{
    libraryFails = true;
    show(kFontDocument);
    wait(100);
    EXPECT_EQ(shownTexts(), QStringList{u"ready 0"_qs});
    EXPECT_EQ(status(), u"0 false true");
    set(u"q"_qs, Value(u"inter"_qs));
    // Long enough for a second load to be answered, had the changed query started one.
    wait(100);
    EXPECT_EQ(status(), u"0 false true");
    EXPECT_EQ(fontLoads, 1);
    // Without rows there is nothing to warm.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FontCatalogDataTest, WithoutALoaderTheCatalogueIsAnErrorAndANegativeWarmAsksNothing)
{
    // A negative warm must not be read as "all" or count from the end: the five rows are published
    // as usual, and no preview is asked for.
    show(u"FontCatalogData warm:-3 items:@items count:@count loading:@loading error:@error\n"
         "  Text {'ready ' + count}\n"_qs);
    wait(200);
    EXPECT_EQ(status(), u"5 false false");
    EXPECT_TRUE(asked.isEmpty());

    // A keyed element is another view, with a load of its own.
    services->fontCatalog = {};
    show(u"FontCatalogData key:'without-loader' items:@items count:@count loading:@loading "
         u"error:@error\n"
         "  Text {'ready ' + count}\n"_qs);
    wait(200);
    EXPECT_EQ(status(), u"0 false true");
}

// No warm is given, so the element's own default applies. It has to reach the last of the four
// sets in the test below, since that one is asked too.
const QString kIconDocument =
    u"@q: ''\n"
    "IconFontCatalogData query:$q items:@items count:@count loading:@loading error:@error\n"
    "  Text 'loading' id:'loading'\n"
    "  Text {'ready ' + count} id:'ready'\n"_qs;

TEST_F(CatalogDataTest, IconSetsGetSampleNamesOncePerFamily)
{
    // The first two sets share a family under different slugs, and the last is a known set without
    // glyphs. These are the two ways in which a set can end up without samples here.
    icons = {iconSet("material", "Material Icons"), iconSet("material-two", "Material Icons"),
             iconSet("lucide", "lucide"), iconSet("empty", "Empty Icons", true)};
    glyphs = {{u"material"_qs, {u"add"_qs, u"home"_qs, u"star"_qs}},
              {u"material-two"_qs, {u"x"_qs}},
              {u"lucide"_qs, {u"circle"_qs, u"square"_qs}},
              {u"empty"_qs, {}}};
    show(kIconDocument);
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    wait(100);
    // One step per set, more than the three requests need, so a wrong fourth request would have
    // time to appear.
    for (int i = 0; i < 4; ++i)
        wait(10);
    EXPECT_EQ(shownTexts(), QStringList{u"ready 4"_qs});
    EXPECT_EQ(asked, (QStringList{u"material/Material Icons"_qs, u"lucide/lucide"_qs,
                                  u"empty/Empty Icons"_qs}))
        << "the second set of a family is not asked";
    // The samples are the first two of the three names, and previewSlug puts "catalog:" before the
    // slug while useAction keeps it bare.
    EXPECT_EQ(row(u"material"_qs),
              (QStringList{u"slug=material"_qs, u"previewSlug=catalog:material"_qs,
                           u"family=Material Icons"_qs, u"styled=false"_qs, u"cached=true"_qs,
                           u"local=false"_qs, u"sampleNames=[add, home]"_qs,
                           u"previewReady=true"_qs, u"useAction=bk.icon.use:material"_qs}));
    // material-two stays unready although its family was asked, because the answer was for the
    // slug material. That it is cached does not help it.
    EXPECT_EQ(column(u"previewReady"_qs),
              (QStringList{u"true"_qs, u"false"_qs, u"true"_qs, u"false"_qs}))
        << "samples belong to the slug; an empty answer gives none";
    EXPECT_EQ(column(u"sampleNames"_qs).at(1), u"[]");

    set(u"q"_qs, Value(u"LUCIDE"_qs));
    EXPECT_EQ(column(u"slug"_qs), QStringList{u"lucide"_qs});
    wait(50);
    EXPECT_EQ(asked.size(), 3) << "tried families are not asked again";
    EXPECT_EQ(iconLoads, 1);
}

TEST_F(CatalogDataTest, AFailedIconLoadFollowedByAQueryStaysAnEmptyError)
{
    libraryFails = true;
    show(kIconDocument);
    wait(100);
    EXPECT_EQ(shownTexts(), QStringList{u"ready 0"_qs});
    set(u"q"_qs, Value(u"mat"_qs));
    // The error must outlive the change of the query, and the time is enough for a second load to
    // answer.
    wait(100);
    EXPECT_EQ(status(), u"0 false true");
    EXPECT_EQ(iconLoads, 1);
}

// All three inputs are bound by $. There is an "error" slot here, unlike in the documents above,
// so a test can show that a failed load still uses "ready".
const QString kGlyphDocument =
    u"@font: 'material'\n"
    "@family: 'Kit Icons'\n"
    "@q: ''\n"
    "IconGlyphCatalogData font:$font family:$family query:$q items:@items count:@count "
    "loading:@loading error:@error\n"
    "  Text 'loading' id:'loading'\n"
    "  Text {'ready ' + count} id:'ready'\n"
    "  Text 'error' id:'error'\n"_qs;

class IconGlyphCatalogDataTest : public CatalogDataTest {
protected:
    IconGlyphCatalogDataTest()
    {
        // The names of the sets do not overlap, so the published list tells which set it came
        // from. Two names of material and one of lucide contain "arrow", which lets one query be
        // followed from set to set.
        glyphs = {{u"material"_qs, {u"arrow_back"_qs, u"arrow_forward"_qs, u"home"_qs}},
                  {u"lucide"_qs, {u"arrow-up"_qs, u"circle"_qs}},
                  {u"slow"_qs, {u"late"_qs}}};
    }
};

TEST_F(IconGlyphCatalogDataTest, LoadsTheNamesOfTheSetAndFiltersThemWithoutReloading)
{
    show(kGlyphDocument);
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    EXPECT_EQ(status(), u"0 true false");
    wait(50);
    EXPECT_EQ(shownTexts(), QStringList{u"ready 3"_qs});
    EXPECT_EQ(valueToText(value(u"items"_qs)), u"[arrow_back, arrow_forward, home]");
    EXPECT_EQ(asked, QStringList{u"material/Kit Icons"_qs});

    set(u"q"_qs, Value(u" ARROW "_qs));
    EXPECT_EQ(valueToText(value(u"items"_qs)), u"[arrow_back, arrow_forward]");
    EXPECT_EQ(status(), u"2 false false");
    set(u"q"_qs, Value(u"xyz"_qs));
    EXPECT_EQ(status(), u"0 false false") << "no match is no error";
    wait(100);
    // Had the two queries read the set again, there would be three requests.
    EXPECT_EQ(asked.size(), 1) << "the query filters the names already read";
}

TEST_F(IconGlyphCatalogDataTest, AnotherSetClearsTheNamesAtOnceAndAMissingSetIsAnError)
{
    // The inputs as expressions, as the edit document writes them: a change rebuilds the element.
    QString document = kGlyphDocument;
    // Replacing a text that is not found changes nothing and gives no sign of it. The assertion
    // after it stops the test if the wording of kGlyphDocument has moved on, since it would
    // otherwise run with the $ form.
    document.replace(u"font:$font family:$family query:$q"_qs,
                     u"font:{font} family:{family} query:{q}"_qs);
    ASSERT_TRUE(document.contains(u"font:{font}"_qs));
    show(document);
    wait(50);
    set(u"q"_qs, Value(u"arrow"_qs));

    set(u"font"_qs, Value(u"unknown"_qs));
    EXPECT_EQ(status(), u"0 true false") << "the old names go before the new load ends";
    EXPECT_EQ(shownTexts(), QStringList{u"loading"_qs});
    wait(50);
    // An unknown set answers nullopt, which counts as a failure; a query without a match, as in
    // the test before, does not.
    EXPECT_EQ(status(), u"0 false true");
    EXPECT_EQ(shownTexts(), QStringList{u"ready 0"_qs}) << "the error slot is never shown";

    set(u"font"_qs, Value(u"lucide"_qs));
    EXPECT_EQ(status(), u"0 true false") << "the error goes with the old set";
    wait(50);
    // Lucide has arrow-up and circle; the query "arrow", set two fonts earlier, leaves the first.
    EXPECT_EQ(valueToText(value(u"items"_qs)), u"[arrow-up]") << "the query still applies";

    // Another family is another load of the same set.
    set(u"family"_qs, Value(u"Other"_qs));
    wait(50);
    EXPECT_EQ(asked.last(), u"lucide/Other");
    // The loads were material, unknown and lucide with Kit Icons, then lucide with Other.
    EXPECT_EQ(asked.size(), 4);
}

TEST_F(IconGlyphCatalogDataTest, OfOverlappingLoadsTheNewerOneWins)
{
    glyphs[u"slow"_qs] = {u"arrow_late"_qs};
    show(kGlyphDocument);
    wait(50);
    set(u"font"_qs, Value(u"slow"_qs));
    set(u"font"_qs, Value(u"lucide"_qs));
    // Both sets were requested without time passing in between. At 50 ms lucide has answered,
    // while slow is still due at 300 ms.
    wait(50);
    EXPECT_EQ(valueToText(value(u"items"_qs)), u"[arrow-up, circle]");
    // Carries the clock to 350 ms, past the answer of slow. Its arrow_late must not replace the
    // names already shown.
    wait(300);
    EXPECT_EQ(valueToText(value(u"items"_qs)), u"[arrow-up, circle]")
        << "the slower, older load ended last and was dropped";
    EXPECT_EQ(status(), u"2 false false");

    // A set taken away while its names load: nothing loads and nothing stays loading.
    set(u"font"_qs, Value(u"slow"_qs));
    set(u"font"_qs, Value(u""_qs));
    // Checked before any time passes: emptying the font ends the loading state by itself, without
    // waiting for the load that is still open.
    EXPECT_EQ(status(), u"0 false false");
    // Now the open load answers, and its name must not be published for an empty font.
    wait(300);
    EXPECT_EQ(status(), u"0 false false");
}

TEST_F(IconGlyphCatalogDataTest, AnEmptyFontPublishesNothingAndNeverLoads)
{
    show(u"IconGlyphCatalogData font:'' items:@items count:@count loading:@loading "
         "error:@error\n"
         "  Text {'ready ' + count}\n"_qs);
    wait(100);
    EXPECT_EQ(status(), u"0 false false");
    EXPECT_EQ(valueToText(value(u"items"_qs)), u"[]");
    EXPECT_TRUE(asked.isEmpty());

    // An empty font needs no names and is no error, whereas a font that cannot be looked up is
    // one. The same status without rows thus differs in its last flag.
    services->iconNames = {};
    show(u"IconGlyphCatalogData font:'material' items:@items count:@count loading:@loading "
         "error:@error\n"
         "  Text {'ready ' + count}\n"_qs);
    wait(100);
    EXPECT_EQ(status(), u"0 false true") << "without the operation no set has names";
}

} // namespace
} // namespace quorl::testing
