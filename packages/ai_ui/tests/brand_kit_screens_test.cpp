// The brand kit list and edit screens over a fake library: the list's actions and its native
// list (the count, the source chips, the empty states, the columns), and the edit screen's
// draft: seeded from the route's kit, every "bk." action, one save at a time, reloads that never
// overwrite unsaved edits, the font target, and what it leaves behind when it goes.

#include "ai_ui/brandkit/ai_brand_kit_edit_screen.h"
#include "ai_ui/brandkit/ai_brand_kits_screen.h"

#include "app_builders/route_data.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Sets just the three fields the list tests look at; the others keep the defaults of
// BrandKitSummary. The texts are decoded as UTF-8.
BrandKitSummary summary(const char* id, const char* name, BrandKitSource source)
{
    BrandKitSummary kit;
    kit.id = QString::fromUtf8(id);
    kit.name = QString::fromUtf8(name);
    kit.source = source;
    return kit;
}

// The editor tests count on this shape. The one colour has index 0, so "bk.color.copy:1" is
// already out of range, and its light value is the text that gets copied. The styles keep the
// order h1, body, small, so index 0 has size 36 and index 2 is the style the font test aims at.
BrandKitView viewNamed(const QString& name)
{
    BrandKitView view;
    view.name = name;
    view.colors = {
        {.token = u"primary"_qs, .light = u"#FF6938EF"_qs, .dark = {}, .role = u"primary"_qs}};
    view.textStyles = {{.name = u"h1"_qs, .size = 36},
                       {.name = u"body"_qs, .size = 16},
                       {.name = u"small"_qs, .size = 12}};
    return view;
}

// Holds the fake services and the tester that shows a screen over them. The fakes read the members
// at the time they run, not when they are set up, so a test can change the library, a kit or the
// save failure while a screen is shown and then trigger a new read. What the screens do comes back
// through `calls` and `routes`.
class BrandKitScreensTest : public ::testing::Test {
protected:
    BrandKitScreensTest()
    {
        // Hands out a copy of the library as it is at this moment. It leaves no entry in `calls`,
        // so the list test can compare the whole of `calls` with its creates and removes.
        services->catalog = [this]() -> Task<Result<std::vector<BrandKitSummary>>> {
            co_return std::vector<BrandKitSummary>(library);
        };
        services->create = [this](QString name) -> Task<Result<void>> {
            calls << u"create "_qs + name;
            co_return Result<void>{};
        };
        services->remove = [this](QString uid) -> Task<Result<void>> {
            calls << u"remove "_qs + uid;
            co_return Result<void>{};
        };
        // The load is recorded before the lookup, so an unknown uid leaves a "load" entry too and
        // then gives no view.
        services->loadView = [this](QString uid) -> Task<std::optional<BrandKitView>> {
            calls << u"load "_qs + uid;
            const auto found = kits.find(uid);
            co_return found == kits.end() ? std::nullopt
                                          : std::optional<BrandKitView>(found->second);
        };
        // Not recorded, so a freshly opened editor leaves exactly one load and one context entry
        // in `calls`.
        services->usage = [](QString) -> Task<std::optional<QStringList>> {
            co_return QStringList{u"shop"_qs};
        };
        // The uid and name are recorded before the wait, so the entry shows what the request
        // carried when the save began, whatever is typed later. The fake does not write into
        // `kits`: a reload after a save still reads what the test put there.
        services->save = [this](BrandKitSaveRequest request) -> Task<Result<void>> {
            calls << u"save "_qs + request.uid + u' ' + request.name;
            // Holds the save open until the test pumps 100 ms, which gives the tests a window for
            // a second save or an edit while the first one is still running.
            auto waiting = delay(Duration::fromMilliseconds(100));
            co_await std::move(waiting);
            // Read after the wait, so the value at the end of the save decides whether it fails.
            if (!saveFailure.isEmpty())
                co_return fail(u"fs.write"_qs, saveFailure);
            co_return Result<void>{};
        };
        // A missing snapshot means that the screen withdraws its description; the two texts let a
        // test tell the two apart.
        services->context = [this](std::optional<Value> snapshot) {
            calls << (snapshot ? u"context"_qs : u"context cleared"_qs);
        };
        // The family is the slug in capitals, "lora" giving "LORA", so a check on the draft proves
        // that it took the family from the returned file and not the slug from the action. The
        // slug "gone" stands for a font the library does not have.
        services->vendorFont = [this](QString uid, QString slug) -> Task<Result<KitLibraryFile>> {
            calls << u"vendor "_qs + uid + u' ' + slug;
            if (slug == u"gone")
                co_return fail(u"font_library.unknown"_qs, u"No font in the library is gone"_qs);
            co_return KitLibraryFile{.family = slug.toUpper(), .relPath = u"fonts/"_qs + slug};
        };
        services->copyText = [this](const QString& text) { calls << u"copy "_qs + text; };
    }

    void showList()
    {
        show(tk::make<AiBrandKitsScreen>(
            {.services = services, .goToRoute = [this](const QString& r) { routes << r; }}));
    }

    // The screen gets no id among its own properties; it has to find it in the route data around
    // it, under the key "id".
    void showEditor(const QString& id)
    {
        show(tk::make<RouteDataScope>(
            {.pathParameters = {{u"id"_qs, id}},
             .child = tk::make<AiBrandKitEditScreen>(
                 {.services = services, .goToRoute = [this](const QString& r) { routes << r; }})}));
    }

    // The theme scope must enclose the screen, and both stand under the app root. The wide window
    // leaves room for the columns, and the settle lets the first loads end before a test looks.
    void show(tk::ViewPtr screen)
    {
        tester.pumpView(tk::make<tk::AppRoot>(
                            {.child = EditorThemeScope::wrap(QuorlEditorTheme::dark(), screen)}),
                        tk::Size{1400, 900});
        settle();
    }

    // Four frames of 16 ms make 64 ms, less than the 100 ms of the fake save. Settling alone
    // therefore does not finish a save that has just begun; the save tests pump 100 ms first.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }

    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byPaintedText(text)).empty();
    }

    // Looks the state up in the shown tree at each call. The reference is good only while that
    // screen stays mounted, so fetch it again after showing something else.
    AiBrandKitsScreenState& list()
    {
        return *tester.state<AiBrandKitsScreenState>(tk::Finder::byType<AiBrandKitsScreen>());
    }
    AiBrandKitEditScreenState& editor()
    {
        return *tester.state<AiBrandKitEditScreenState>(tk::Finder::byType<AiBrandKitEditScreen>());
    }

    // Made by its initialiser, before the constructor body fills in the fakes. Those capture the
    // fixture by `this`, so nothing may call them after the fixture has ended.
    std::shared_ptr<BrandKitServices> services = std::make_shared<BrandKitServices>();
    std::vector<BrandKitSummary> library;
    std::map<QString, BrandKitView> kits;
    // The service calls in the order they came, as "verb arguments". Several tests compare the
    // whole list, so a new entry in a fake changes what they expect.
    QStringList calls;
    QStringList routes;
    // Set: the fake save fails with this message.
    QString saveFailure;
    // Last, so that the screens go (and tell the fakes above) before what they tell does.
    tk::ViewTester tester;
};

// ---- The list

TEST(BrandKitListRules, GridColumnsAndFilters)
{
    // Both limits belong to the narrower layout: 900 still gives two columns and 901 three, 560
    // still gives one and 561 two.
    EXPECT_EQ(brandKitGridColumns(901), 3);
    EXPECT_EQ(brandKitGridColumns(900), 2);
    EXPECT_EQ(brandKitGridColumns(561), 2);
    EXPECT_EQ(brandKitGridColumns(560), 1);
    const std::vector<BrandKitSummary> kits = {
        summary("a", "Harbor Coffee", BrandKitSource::manual),
        summary("b", "Night", BrandKitSource::figma)};
    const auto names = [](const std::vector<BrandKitSummary>& shown) {
        QStringList out;
        for (const BrandKitSummary& kit : shown)
            out << kit.name;
        return out;
    };
    // A query of spaces filters nothing, and the kits keep their order.
    EXPECT_EQ(names(filterBrandKits(kits, {}, u"   "_qs)),
              (QStringList{u"Harbor Coffee"_qs, u"Night"_qs}));
    // The query is trimmed and its case is ignored: " COFFEE " finds "Harbor Coffee".
    EXPECT_EQ(names(filterBrandKits(kits, {}, u" COFFEE "_qs)), QStringList{u"Harbor Coffee"_qs});
    EXPECT_EQ(names(filterBrandKits(kits, BrandKitSource::figma, {})), QStringList{u"Night"_qs});
    EXPECT_TRUE(filterBrandKits(kits, BrandKitSource::json, {}).empty());
}

// The return value says whether the screen knows the action, not whether it did something. That is
// why the blank create is true here and yet leaves no trace in `calls`.
TEST_F(BrandKitScreensTest, TheListsActionsOpenCreateTrimmedAndDelete)
{
    showList();
    AiBrandKitsScreenState& s = list();
    EXPECT_TRUE(s.handleAction(u"open-kit:bk_1"_qs));
    // A name that is empty after trimming is taken but creates nothing; the next line shows the
    // trimming itself, "  Harbor  " reaching the service as "Harbor".
    EXPECT_TRUE(s.handleAction(u"create-kit:   "_qs));
    EXPECT_TRUE(s.handleAction(u"create-kit:  Harbor  "_qs));
    EXPECT_TRUE(s.handleAction(u"delete-kit:bk_2"_qs));
    // Not one of the list's own actions, so it is declined and does not show up in `routes`.
    EXPECT_FALSE(s.handleAction(u"navigate:/home"_qs));
    settle();
    EXPECT_EQ(routes, QStringList{u"/brand-kit/bk_1"_qs});
    EXPECT_EQ(calls, (QStringList{u"create Harbor"_qs, u"remove bk_2"_qs}));
}

TEST_F(BrandKitScreensTest, TheNativeListCountsEveryKitWhateverTheFilter)
{
    library = {summary("a", "Harbor", BrandKitSource::manual),
               summary("b", "Night", BrandKitSource::manual)};
    showList();
    EXPECT_TRUE(shows(u"Harbor"_qs));
    // The heading counts the library, not the rows shown. The same text is expected again below,
    // where the filter hides both kits.
    EXPECT_TRUE(shows(u"2 reusable kits — apply one to a project from its Design system tab"_qs));
    // Every library kit is a manual one: another source shows none, and says why.
    list().setSourceFilter(BrandKitSource::figma);
    settle();
    EXPECT_FALSE(shows(u"Harbor"_qs));
    EXPECT_TRUE(shows(u"No Brand Kits match your filter"_qs));
    EXPECT_TRUE(shows(u"2 reusable kits — apply one to a project from its Design system tab"_qs));
    // A new revision reads the library again.
    library.pop_back();
    // The library is changed first, since the new revision makes the screen call the catalog,
    // which copies what is there at that time.
    services->revision->setValue(1);
    settle();
    // The figma filter is still on, so no row comes back; only the count moves, from "2 reusable
    // kits" to the singular "1 reusable kit".
    EXPECT_TRUE(shows(u"1 reusable kit — apply one to a project from its Design system tab"_qs));

    library.clear();
    services->revision->setValue(2);
    // With the filter gone and the library empty, the message must change from "no match" to "none
    // yet", with the hint on how to make one.
    list().setSourceFilter({});
    settle();
    EXPECT_TRUE(shows(u"No Brand Kits yet"_qs));
    EXPECT_TRUE(shows(u"Create one with “Add Brand Kit”."_qs));
}

// ---- The editor

TEST_F(BrandKitScreensTest, TheRoutesKitSeedsTheDraftAndIsDescribedToTheAgent)
{
    // The kit has to be in place before the editor is shown, because the load runs while
    // showEditor settles.
    kits[u"bk_1"_qs] = viewNamed(u"Harbor"_qs);
    showEditor(u"bk_1"_qs);
    AiBrandKitEditScreenState& s = editor();
    EXPECT_EQ(s.kitId(), u"bk_1"_qs);
    EXPECT_TRUE(s.draft()->loaded());
    EXPECT_EQ(s.draft()->name(), u"Harbor"_qs);
    EXPECT_EQ(s.draft()->usage(), QStringList{u"shop"_qs});
    // The draft on screen is also reachable from outside the screen, through a slot that must hold
    // this very object and not a copy.
    EXPECT_EQ(currentDraft(), s.draft());
    // The agent gets its description after the load, and just once for the opening of a kit.
    EXPECT_EQ(calls, (QStringList{u"load bk_1"_qs, u"context"_qs}));
    // The native page names the kit and offers Save and Delete.
    EXPECT_TRUE(shows(u"Harbor"_qs));
    EXPECT_TRUE(shows(u"Save"_qs));

    // Leaving clears the agent's description and the draft slot.
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<tk::Text>({.data = u"gone"_qs})}));
    EXPECT_EQ(calls.last(), u"context cleared"_qs);
    // The slot must be empty once the screen has gone, or code that asks for the current draft
    // would edit a kit nobody sees.
    EXPECT_EQ(currentDraft(), nullptr);
}

// A malformed action of the "bk." vocabulary is swallowed: it returns true and changes nothing, so
// it does not travel on to another handler. Only an action from outside the vocabulary is
// declined.
TEST_F(BrandKitScreensTest, EveryActionOfTheVocabularyIsTakenAlsoWhenMalformed)
{
    kits[u"bk_1"_qs] = viewNamed(u"Harbor"_qs);
    showEditor(u"bk_1"_qs);
    AiBrandKitEditScreenState& s = editor();
    const std::shared_ptr<BrandKitDraft> draft = s.draft();
    // The order matters. The rows share one draft, and an edit leaves it dirty for the rows after
    // it, so the one row that dirties must stay last; a row expecting false placed below it would
    // fail.
    const struct {
        const char16_t* action;
        bool dirties;
    } cases[] = {
        {u"bk.set:name", false}, // no ":" after the path
        {u"bk.num:styles.0.size:big", false},
        {u"bk.token.add:x:1", false}, // three parts with "add"
        {u"bk.token.remove:spacing:one", false},
        {u"bk.color.copy:1", false}, // one colour: index 1 is outside
        {u"bk.color.copy:-1", false},
        {u"bk.icon.glyph:   ", false},
        {u"bk.icon.pick", false},
        {u"bk.font.pick.style:x", false},
        {u"bk.neutrals.generate", true},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(s.handleAction(QString::fromUtf16(c.action)))
            << QString::fromUtf16(c.action).toStdString();
        // Checked after each action, so a failure names the action that first touched the draft.
        EXPECT_EQ(s.dirty(), c.dirties) << QString::fromUtf16(c.action).toStdString();
    }
    EXPECT_EQ(draft->name(), u"Harbor"_qs);
    EXPECT_FALSE(calls.contains(u"copy "_qs));
    EXPECT_FALSE(s.handleAction(u"design:toggle:colors"_qs));

    // A value keeps every ":" after the path's.
    EXPECT_TRUE(s.handleAction(u"bk.set:name:Harbor: Night"_qs));
    // The text is split only after the path: "bk.set:name:Harbor: Night" gives the path "name" and
    // the value "Harbor: Night".
    EXPECT_EQ(draft->name(), u"Harbor: Night"_qs);
    EXPECT_TRUE(s.handleAction(u"bk.num:styles.0.size:40"_qs));
    // Style 0 is h1, which began at 36. The draft holds the size as text, hence the comparison
    // with a string.
    EXPECT_EQ(draft->styles()[0].size, u"40"_qs);
    EXPECT_TRUE(s.handleAction(u"bk.token.add:spacing"_qs));
    // The kit has no spacing of its own, so the added token is the only one. The row
    // "bk.token.add:x:1" above added nothing because of its extra part.
    EXPECT_EQ(draft->spacing().size(), 1u);
    EXPECT_TRUE(s.handleAction(u"bk.color.copy:0"_qs));
    EXPECT_EQ(calls.last(), u"copy #FF6938EF"_qs);

    // Leaves for the list although the draft holds unsaved edits at this point.
    EXPECT_TRUE(s.handleAction(u"bk.back"_qs));
    EXPECT_EQ(routes, QStringList{u"/brand-kits"_qs});
}

// The three parts build on each other: an edit makes the draft dirty, which shields it from a
// reload; the save makes it clean; and only then does a new assets revision replace it.
TEST_F(BrandKitScreensTest, ASaveRunsOnceAndReloadsNeverOverwriteUnsavedEdits)
{
    kits[u"bk_1"_qs] = viewNamed(u"Harbor"_qs);
    showEditor(u"bk_1"_qs);
    AiBrandKitEditScreenState& s = editor();
    ASSERT_TRUE(s.handleAction(u"bk.set:name:Harbor Coffee"_qs));

    // The agent changes the kit's files: the person's edit stays.
    kits[u"bk_1"_qs] = viewNamed(u"Changed by the agent"_qs);
    // The revision is what tells the editor that files changed; replacing the entry in `kits`
    // alone goes unnoticed.
    services->assetsRevision->setValue(1);
    settle();
    EXPECT_EQ(s.draft()->name(), u"Harbor Coffee"_qs);

    EXPECT_TRUE(s.handleAction(u"bk.save"_qs));
    // Arrives while the first save is waiting in the fake. It is taken, but starts no second save,
    // as the single "save" entry below shows.
    EXPECT_TRUE(s.handleAction(u"bk.save"_qs));
    EXPECT_TRUE(s.saving());
    // Ends the fake's wait; the settle after it lets the screen deal with the result.
    tester.pump(Duration::fromMilliseconds(100));
    settle();
    EXPECT_EQ(calls.filter(u"save "_qs), QStringList{u"save bk_1 Harbor Coffee"_qs});
    EXPECT_FALSE(s.saving());
    // The screen and the draft each answer whether there are unsaved edits, and both have to turn
    // clean.
    EXPECT_FALSE(s.dirty());
    EXPECT_FALSE(s.draft()->dirty());

    // Clean again, the next change of the files reaches the draft.
    services->assetsRevision->setValue(2);
    settle();
    // The fake save stored nothing, so `kits` still holds the agent's name, and the clean draft
    // takes it over.
    EXPECT_EQ(s.draft()->name(), u"Changed by the agent"_qs);
}

// A failed save or library copy is told to the person and keeps the edits; an edit made while
// a save writes is still unsaved when the save ends.
TEST_F(BrandKitScreensTest, FailuresAreToldAndEditsDuringASaveStayUnsaved)
{
    kits[u"bk_1"_qs] = viewNamed(u"Harbor"_qs);
    showEditor(u"bk_1"_qs);
    AiBrandKitEditScreenState& s = editor();
    ASSERT_TRUE(s.handleAction(u"bk.set:name:Harbor Coffee"_qs));
    // Set before the save is started and kept until it has ended, since the fake looks at it only
    // after its wait.
    saveFailure = u"disk full"_qs;
    ASSERT_TRUE(s.handleAction(u"bk.save"_qs));
    tester.pump(Duration::fromMilliseconds(100));
    settle();
    EXPECT_EQ(s.draft()->problem(), u"The kit was not saved: disk full"_qs);
    // The failed save must leave the draft dirty, or a later reload could replace the edits that
    // were never written.
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(s.draft()->name(), u"Harbor Coffee"_qs);

    saveFailure.clear();
    ASSERT_TRUE(s.handleAction(u"bk.save"_qs));
    EXPECT_EQ(s.draft()->problem(), QString()) << "a new try clears the old problem";
    // Made between the start and the end of the save. The request already carries "Harbor Coffee",
    // so when it succeeds the draft's "Harbor Night" is newer than what was written, and clearing
    // the dirty state would lose it.
    ASSERT_TRUE(s.handleAction(u"bk.set:name:Harbor Night"_qs));
    tester.pump(Duration::fromMilliseconds(100));
    settle();
    EXPECT_EQ(calls.filter(u"save "_qs).last(), u"save bk_1 Harbor Coffee"_qs);
    EXPECT_TRUE(s.dirty()) << "the later name is not written yet";

    ASSERT_TRUE(s.handleAction(u"bk.font.use:gone"_qs));
    settle();
    EXPECT_EQ(s.draft()->problem(), u"The font was not added: No font in the library is gone"_qs);
    // The family is set only after the font was added, so a failed one leaves the default family
    // empty.
    EXPECT_EQ(s.draft()->defaultFamily(), QString());
}

TEST_F(BrandKitScreensTest, TheFontTargetStaysUntilAnotherPick)
{
    kits[u"bk_1"_qs] = viewNamed(u"Harbor"_qs);
    showEditor(u"bk_1"_qs);
    AiBrandKitEditScreenState& s = editor();
    // Aims the next fonts at style 2, "small".
    ASSERT_TRUE(s.handleAction(u"bk.font.pick.style:2"_qs));
    ASSERT_TRUE(s.handleAction(u"bk.font.use:lora"_qs));
    settle();
    ASSERT_TRUE(s.handleAction(u"bk.font.use:inter"_qs));
    settle();
    // Using a font does not reset the target: "inter" replaces "lora" in the same style, and the
    // default family is untouched.
    EXPECT_EQ(s.fontTarget(), 2);
    EXPECT_EQ(s.draft()->styles()[2].fontFamily, u"INTER"_qs);
    EXPECT_EQ(s.draft()->defaultFamily(), QString());
    // A pick without a style aims at the kit's default family again.
    ASSERT_TRUE(s.handleAction(u"bk.font.pick"_qs));
    ASSERT_TRUE(s.handleAction(u"bk.font.use:lora"_qs));
    settle();
    EXPECT_EQ(s.draft()->defaultFamily(), u"LORA"_qs);
    // Each use asks for the font file again, also for "lora", which was added before.
    EXPECT_EQ(
        calls.filter(u"vendor"_qs),
        (QStringList{u"vendor bk_1 lora"_qs, u"vendor bk_1 inter"_qs, u"vendor bk_1 lora"_qs}));
    EXPECT_TRUE(s.dirty());
}

TEST_F(BrandKitScreensTest, AnUnknownKitStaysUnloadedAndAnotherKitReseeds)
{
    kits[u"bk_2"_qs] = viewNamed(u"Second"_qs);
    showEditor(u"bk_nope"_qs);
    // The load gives no view, so the draft exists but stays unloaded.
    EXPECT_FALSE(editor().draft()->loaded());
    // Shows the same kind of screen with another id. The state is looked up afresh after it, as
    // the earlier one may be gone.
    showEditor(u"bk_2"_qs);
    EXPECT_EQ(editor().draft()->name(), u"Second"_qs);
    // Seeding from the files does not count as an edit.
    EXPECT_FALSE(editor().dirty());
    // Delete uses the route's id, and goes back to the list once the kit is gone.
    EXPECT_TRUE(editor().handleAction(u"bk.delete"_qs));
    settle();
    EXPECT_TRUE(calls.contains(u"remove bk_2"_qs));
    EXPECT_EQ(routes, QStringList{u"/brand-kits"_qs});
}

// The steps are movements added to the current width, which is held within its limits after each
// one.
TEST_F(BrandKitScreensTest, TheChatColumnIsDraggedBetweenItsBounds)
{
    kits[u"bk_1"_qs] = viewNamed(u"Harbor"_qs);
    showEditor(u"bk_1"_qs);
    AiBrandKitEditScreenState& s = editor();
    s.dragChat(-500);
    EXPECT_EQ(s.chatWidth(), AiBrandKitEditScreenState::kMinChatWidth);
    // Counted from the clamped width, not from where the pointer would have been: the 500 dragged
    // too far to the left are forgotten, so 100 to the right gives the minimum plus 100 at once.
    s.dragChat(100);
    EXPECT_EQ(s.chatWidth(), AiBrandKitEditScreenState::kMinChatWidth + 100);
    s.dragChat(1000);
    EXPECT_EQ(s.chatWidth(), AiBrandKitEditScreenState::kMaxChatWidth);
}

} // namespace
} // namespace quorl::testing
