// The brand kit draft: seeding from a stored kit's view, edits by path and by operation, the
// save request it builds (rows with blank keys or unreadable numbers left out), the neutral
// colours it generates and the engine's slots of the edit screen.

#include "ai_ui/brandkit/brand_kit_draft.h"

#include "ai_ui/util/neutral_palette.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

#include "toolkit/foundation/brightness.h"
#include "toolkit/foundation/color.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorl {
namespace {

// Falls back to a marker text when the value cannot be encoded, so a failing comparison shows
// something readable instead of reading an empty optional.
QString jsonOf(const Value& value)
{
    return encodeJson(value).value_or(u"<unencodable>"_qs);
}

// "name=json" per entry, joined by "; ".
QString tokensText(const std::vector<std::pair<QString, Value>>& tokens)
{
    // Entries keep the order of the list, so comparing the joined text also checks positions and
    // duplicates. Whether a number is an integer is better asked of the value itself, as the save
    // test does for sp-1.
    QStringList entries;
    for (const auto& [name, value] : tokens)
        entries << name + u'=' + jsonOf(value);
    return entries.join(u"; ");
}

// Takes the entries by value so that each one can be moved into the map. The callers can pass keys
// that are no size class and values that are no numbers, which is how the sample kit gets data
// that seeding has to drop.
Value perClassMap(std::vector<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (auto& [key, value] : entries)
        map.toMap()->insert(Value(key), std::move(value));
    return map;
}

// A stored kit with a little of everything: three colours, two styles, a generated and an
// authored component, a plain and a per-class spacing token, a shadow, a logo, a font and an
// icon set, one breakpoint changed and a voice.
BrandKitView sampleView()
{
    // Several tests use fixed row numbers and texts from here: colour 0 is the primary, colour 2
    // the border, style 0 has no family of its own and spacing 1 is the per-class token. Adding or
    // reordering rows here shifts the paths and expected sizes in those tests.
    BrandKitView view;
    view.name = u"Acme"_qs;
    // The primary has no dark colour on purpose. Seeding must turn that into an empty text, saving
    // must turn it back into none, and the neutral generator must use the light colour for both
    // modes.
    view.colors = {{.token = u"primary"_qs,
                    .light = u"#FF3366CC"_qs,
                    .dark = std::nullopt,
                    .role = u"primary"_qs},
                   {.token = u"success"_qs,
                    .light = u"#00AA00"_qs,
                    .dark = u"#00CC00"_qs,
                    .role = u"success"_qs},
                   {.token = u"border"_qs,
                    .light = u"#DDDDDD"_qs,
                    .dark = u"#333333"_qs,
                    .role = u"border"_qs}};
    view.fontFamily = u"Inter"_qs;
    view.fontAssets = {{u"Inter"_qs, u"fonts/Inter.ttf"_qs}};
    // The two styles complement each other: the optional fields that one fills are empty in the
    // other. Together they cover both directions of the conversion between optional numbers and
    // input texts.
    view.textStyles = {{.name = u"body"_qs,
                        .size = 16.0,
                        .weight = 400,
                        .lineHeight = 1.5,
                        .letterSpacing = std::nullopt,
                        .fontFamily = std::nullopt,
                        .color = std::nullopt},
                       {.name = u"Display XL"_qs,
                        .size = 40.5,
                        .weight = std::nullopt,
                        .lineHeight = std::nullopt,
                        .letterSpacing = -0.5,
                        .fontFamily = u"Serif Pro"_qs,
                        .color = u"#FF000000"_qs}};
    // The gutter holds one key that is no size class ("huge") and one class whose value is a text
    // ("medium"). Both are lost on seeding, which leaves compact 8 and expanded 24.5 with an empty
    // medium.
    view.spacing = {{u"sp-1"_qs, Value(4)},
                    {u"gutter"_qs, perClassMap({{u"compact"_qs, Value(8)},
                                                {u"huge"_qs, Value(99)},
                                                {u"expanded"_qs, Value(24.5)},
                                                {u"medium"_qs, Value(u"wide"_qs)}})}};
    view.radii = {{u"md"_qs, Value(8.0)}};
    view.shadows = {
        {u"card"_qs, {.blur = 4, .color = u"#33000000"_qs, .spread = 0, .x = 0, .y = 2}}};
    // Moves medium from its default 600 to 700 and adds a class that does not exist. After seeding
    // the table reads 0, 700, 1240, and because one width differs from the defaults a save writes
    // the table out.
    view.breakpoints = {{u"medium"_qs, 700}, {u"huge"_qs, 2000}};
    // The generated component comes first, so the authored one is at index 1 here but at index 0
    // in the draft and in the save request, where the generated one is skipped.
    view.components = {
        {.name = u"Text.body"_qs, .source = u"@Text.body t\n  Text"_qs, .generated = true},
        {.name = u"Card"_qs, .source = u"@Card child\n  Box"_qs, .generated = false}};
    view.logos = {{.name = u"mark"_qs, .path = u"logos/mark.svg"_qs, .tint = std::nullopt}};
    view.voice = {.bad = {u"Yo"_qs},
                  .forbidden = {u"cheap"_qs, u"free"_qs},
                  .good = {u"Hello"_qs, u"Welcome"_qs},
                  .keywords = {u"calm"_qs},
                  .tone = u"Friendly"_qs};
    view.iconSets = {{.family = u"Phosphor"_qs,
                      .path = u"icons/phosphor.ttf"_qs,
                      .slug = u"phosphor"_qs,
                      .styled = true}};
    return view;
}

// Starts each test from the seeded sample kit with a listener that counts notifications. A test
// that checks an absolute count sets the counter to zero first, because its own preparing edits
// notify too.
class BrandKitDraftTest : public ::testing::Test {
protected:
    BrandKitDraftTest()
    {
        // Seeds before listening, because seeding itself notifies and would otherwise leave the
        // count at 1 before the test begins.
        draft.seedFrom(sampleView(), u"bk_1234abcd"_qs);
        listening = draft.addListener([this] { ++notified; });
    }

    // Runs `edit` and says whether it marked the draft changed (dirty and told).
    bool marksChanged(const std::function<void()>& edit)
    {
        // Passing the current edit count makes the draft clean, so a dirty draft afterwards can
        // only come from the edit under test. This call notifies as well, which is why the counter
        // is cleared after it and not before.
        draft.markSaved(draft.edits());
        notified = 0;
        edit();
        // Asks for exactly one notification: an edit that told listeners twice would give false
        // here, just as one that told nobody.
        return draft.dirty() && notified == 1;
    }

    BrandKitDraft draft;
    int notified = 0;
    // Declared after the draft and the counter, so it is destroyed before them and the
    // subscription does not outlive what its callback touches.
    Subscription listening;
};

// ---- Texts and numbers

TEST(BrandKitDraftNumbers, NumbersForInputFieldsAndTypedNumbers)
{
    // Whole numbers lose their fraction, so 16.0 gives "16", and negative zero loses its sign. A
    // number put into a field by code thus looks like one a user would type.
    const std::vector<std::pair<double, const char16_t*>> texts = {
        {16.0, u"16"}, {1.5, u"1.5"}, {0.1, u"0.1"}, {-0.0, u"0"}, {-3.0, u"-3"}, {1240, u"1240"}};
    for (const auto& [number, text] : texts)
        EXPECT_EQ(draftNumberText(number), QString::fromUtf16(text)) << number;

    struct Typed {
        const char16_t* text;
        std::optional<Value> number;
    };
    // Blanks around the number are accepted, and a blank text gives no number rather than zero.
    // This is what lets a save tell an empty field from a typed 0.
    const std::vector<Typed> typed = {{u" 12 ", Value(12)},
                                      {u"-4", Value(-4)},
                                      {u"1.5", Value(1.5)},
                                      {u"400.0", Value(400.0)},
                                      {u"bold", std::nullopt},
                                      {u"", std::nullopt},
                                      {u"  ", std::nullopt},
                                      // Non-finite numbers would not survive the kit's JSON file.
                                      {u"NaN", std::nullopt},
                                      {u"Infinity", std::nullopt}};
    for (const Typed& t : typed) {
        const std::optional<Value> parsed = parseDraftNumber(QString::fromUtf16(t.text));
        // Must stop the test on a mismatch, since the checks below read both optionals.
        ASSERT_EQ(parsed.has_value(), t.number.has_value())
            << QString::fromUtf16(t.text).toStdString();
        if (parsed) {
            EXPECT_EQ(*parsed, *t.number);
            // The kind is checked apart from the value: "12" has to come back as an integer, while
            // "400.0" has to keep the kind of Value(400.0). Otherwise a kit could change its
            // stored number type by merely being opened and saved.
            EXPECT_EQ(parsed->isInt(), t.number->isInt()) << "integers stay integers";
        }
    }
}

TEST(BrandKitDraftNumbers, ColourGroupsOfRoles)
{
    // Roles are matched exactly, including case: "primary" belongs to the brand group but
    // "Primary" does not. An unknown or empty role lands in the neutrals, so a colour with an odd
    // role still has a group.
    const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
        {u"primary", u"brand"},    {u"accent", u"brand"},     {u"secondary", u"brand"},
        {u"brand", u"brand"},      {u"success", u"semantic"}, {u"warning", u"semantic"},
        {u"error", u"semantic"},   {u"danger", u"semantic"},  {u"info", u"semantic"},
        {u"neutral", u"neutrals"}, {u"text", u"neutrals"},    {u"Primary", u"neutrals"},
        {u"", u"neutrals"}};
    for (const auto& [role, group] : cases)
        EXPECT_EQ(colorGroupOf(QString::fromUtf16(role)), QString::fromUtf16(group))
            << QString::fromUtf16(role).toStdString();
}

// ---- Seeding

TEST(BrandKitDraftSeeding, AFreshDraftIsEmptyWithTheDefaultTables)
{
    // A local draft that was never seeded, unlike the one the fixture provides.
    const BrandKitDraft draft;
    EXPECT_FALSE(draft.loaded());
    EXPECT_FALSE(draft.dirty());
    EXPECT_FALSE(draft.canDelete());
    // No usage means it is not known yet, which differs from an empty list, meaning known and used
    // nowhere.
    EXPECT_FALSE(draft.usage().has_value());
    // The three numbers stand for compact, medium and expanded, in that order. The same order
    // holds for the class texts of a token.
    EXPECT_EQ(draft.breakpoints(), (SizeClassNumbers{0, 600, 1240}));
    EXPECT_EQ(draft.responsive(), (SizeClassNumbers{0.9, 0.95, 1.0}));
}

TEST_F(BrandKitDraftTest, SeedingFillsEveryFieldFromTheView)
{
    EXPECT_EQ(draft.uid(), u"bk_1234abcd");
    EXPECT_EQ(draft.name(), u"Acme");
    EXPECT_EQ(draft.defaultFamily(), u"Inter");
    // Optional texts of the view become empty texts in the draft, so input fields have something
    // to show. The save request reverses this and turns a blank text back into none.
    EXPECT_EQ(draft.fontFamilyMono(), u"") << "none gives an empty text";
    ASSERT_EQ(draft.colors().size(), 3u);
    // The missing dark colour is an empty text here, not an optional.
    EXPECT_EQ(draft.colors()[0], (DraftColor{u"primary"_qs, u"#FF3366CC"_qs, {}, u"primary"_qs}));

    ASSERT_EQ(draft.styles().size(), 2u);
    // Numbers are held as the text of their input field: 16.0 becomes "16" and a missing letter
    // spacing becomes an empty text. The own font family is the exception and stays optional, as a
    // style without one falls back to the default family.
    EXPECT_EQ(draft.styles()[0], (DraftStyle{.name = u"body"_qs,
                                             .size = u"16"_qs,
                                             .weight = u"400"_qs,
                                             .lineHeight = u"1.5"_qs,
                                             .tracking = {},
                                             .color = {},
                                             .fontFamily = std::nullopt}));
    EXPECT_EQ(draft.styles()[1], (DraftStyle{.name = u"Display XL"_qs,
                                             .size = u"40.5"_qs,
                                             .weight = {},
                                             .lineHeight = {},
                                             .tracking = u"-0.5"_qs,
                                             .color = u"#FF000000"_qs,
                                             .fontFamily = u"Serif Pro"_qs}));

    ASSERT_EQ(draft.components().size(), 1u) << "the generated text-style component is skipped";
    EXPECT_EQ(draft.components()[0].source, u"@Card child\n  Box");

    ASSERT_EQ(draft.spacing().size(), 2u);
    // A plain token has no class values and keeps its number in the value text. A per-class token
    // is the other way round: three class texts and an empty value.
    EXPECT_EQ(draft.spacing()[0], (DraftToken{std::nullopt, u"sp-1"_qs, u"4"_qs}));
    // Other keys and values that are not numbers are left out.
    EXPECT_EQ(draft.spacing()[1],
              (DraftToken{SizeClassTexts{u"8"_qs, {}, u"24.5"_qs}, u"gutter"_qs, {}}));
    ASSERT_EQ(draft.radii().size(), 1u);
    EXPECT_EQ(draft.radii()[0].value, u"8") << "8.0 is written without a fraction";

    ASSERT_EQ(draft.shadows().size(), 1u);
    // The numbers are x, y, blur and spread, so this is an offset of 0 and 2 with a blur of 4.
    // Unlike style sizes they stay numbers in the draft.
    EXPECT_EQ(draft.shadows()[0], (DraftShadow{u"card"_qs, 0, 2, 4, 0, u"#33000000"_qs}));
    ASSERT_EQ(draft.logos().size(), 1u);
    EXPECT_EQ(draft.logos()[0], (DraftLogo{u"mark"_qs, u"logos/mark.svg"_qs, {}}));
    EXPECT_EQ(draft.fontAssets(), sampleView().fontAssets);
    EXPECT_EQ(draft.iconSets(), sampleView().iconSets) << "styled flags as stored";

    // Only the stored medium width replaces a default. The unknown "huge" entry has no slot in the
    // table, and the factors keep their defaults because the view changes only widths.
    EXPECT_EQ(draft.breakpoints(), (SizeClassNumbers{0, 700, 1240}));
    EXPECT_EQ(draft.responsive(), (SizeClassNumbers{0.9, 0.95, 1.0}));

    EXPECT_EQ(draft.voiceTone(), u"Friendly");
    // Forbidden words and keywords are edited as one text joined by a comma and a blank, and are
    // split again on saving. Good and bad examples stay lists with a row for each entry, so they
    // are edited by index.
    EXPECT_EQ(draft.voiceForbidden(), u"cheap, free");
    EXPECT_EQ(draft.voiceKeywords(), u"calm");
    EXPECT_EQ(draft.voiceGood(), (QStringList{u"Hello"_qs, u"Welcome"_qs}));
    EXPECT_EQ(draft.voiceBad(), QStringList{u"Yo"_qs});

    EXPECT_TRUE(draft.loaded());
    EXPECT_FALSE(draft.dirty());
    EXPECT_TRUE(draft.canDelete());
}

// Seeding again must clear what the new view does not mention, or rows of the previous kit would
// be saved into the next one. Usage and the saving flag are set apart from the view and survive.
TEST_F(BrandKitDraftTest, ReseedingReplacesTheEditsAndKeepsUsageAndSaving)
{
    draft.addColor(u"brand");
    draft.setField(u"name"_qs, u"Edited"_qs);
    draft.setUsage({u"site"_qs});
    draft.setSaving(true);
    // The four calls above have notified already; from here on the count belongs to the seeding
    // alone, which tells listeners once however many fields it replaces.
    notified = 0;

    // Sets nothing but a name, so each other field checked below has to fall back to empty or to
    // its default.
    BrandKitView smaller;
    smaller.name = u"bk_other"_qs;
    draft.seedFrom(smaller, u"bk_other"_qs);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(draft.name(), u"bk_other");
    EXPECT_TRUE(draft.colors().empty());
    EXPECT_TRUE(draft.spacing().empty());
    EXPECT_TRUE(draft.fontAssets().empty());
    EXPECT_EQ(draft.defaultFamily(), u"");
    EXPECT_EQ(draft.breakpoints(), kDraftDefaultBreakpoints);
    // The earlier edits had made the draft dirty. Seeding replaces them with stored content, so
    // nothing is left to save.
    EXPECT_FALSE(draft.dirty());
    EXPECT_EQ(draft.usage(), QStringList{u"site"_qs});
    EXPECT_TRUE(draft.saving());
}

// ---- Listeners

TEST_F(BrandKitDraftTest, ListenersAreToldInTheOrderAddedInsideTheCall)
{
    // The fixture's own listener is registered as well, but it only raises its counter and leaves
    // this list alone.
    QStringList heard;
    Subscription first = draft.addListener([&] { heard << u"first"_qs; });
    Subscription second = draft.addListener([&] { heard << u"second"_qs; });
    draft.addStyle();
    // Checked right after the call with no event loop in between, so the callbacks must have run
    // before addStyle returned.
    EXPECT_EQ(heard, (QStringList{u"first"_qs, u"second"_qs}));

    heard.clear();
    // After the cancel the remaining listener still has to be told; the draft change used for this
    // is one that does not count as an edit.
    first.cancel();
    draft.setUsage({});
    EXPECT_EQ(heard, QStringList{u"second"_qs});
}

TEST_F(BrandKitDraftTest, UsageSavingAndMarkSavedNotifyWithoutMarkingChanged)
{
    // The expected counts run on through the test: usage and saving make 2, the added style 3,
    // marking it saved 4, and the first report of the problem 5.
    notified = 0;
    draft.setUsage({});
    // An empty list compares unequal to no list at all, so this shows that usage has become known.
    EXPECT_EQ(draft.usage(), QStringList{}) << "known, even when empty";
    draft.setSaving(true);
    EXPECT_TRUE(draft.saving());
    EXPECT_FALSE(draft.dirty());
    EXPECT_EQ(notified, 2);

    draft.addStyle();
    ASSERT_TRUE(draft.dirty());
    draft.markSaved(draft.edits());
    EXPECT_FALSE(draft.dirty());
    EXPECT_EQ(notified, 4);

    draft.setProblem(u"The kit was not saved: disk full"_qs);
    draft.setProblem(u"The kit was not saved: disk full"_qs);
    EXPECT_EQ(notified, 5) << "the same problem again tells no one";
    EXPECT_FALSE(draft.dirty());
}

// An edit made while a save was writing is not on disk: the save's end leaves the draft dirty.
TEST_F(BrandKitDraftTest, AnEditDuringASaveStaysUnsaved)
{
    draft.addStyle();
    // Remembers which edits the save covers. The name edit after it moves the count on, so marking
    // the older count as saved cannot clear the draft; only the count taken after the last edit
    // does.
    const std::uint64_t saving = draft.edits();
    draft.setField(u"name"_qs, u"Harbor"_qs);
    draft.markSaved(saving);
    EXPECT_TRUE(draft.dirty());
    draft.markSaved(draft.edits());
    EXPECT_FALSE(draft.dirty());
}

// ---- Edits by path

TEST_F(BrandKitDraftTest, TextEditsByPath)
{
    // Each case is a path of dots: a list, a row index and a field, or a shorter form for the
    // kit's own fields. Cases without a field function expect the save request to stay the same.
    struct Case {
        const char16_t* path;
        bool marksChanged;
        // What the typed text "  typed  " should have reached; none for nothing.
        std::function<QString(const BrandKitDraft&)> field;
    };
    // Fields that need more than a text are not writable this way: a style's own family goes
    // through applyStyleFont, and a shadow's x through setNumber. The path spacing.0.compact
    // writes nothing because sp-1 holds a single value and has no class texts.
    const std::vector<Case> cases = {
        {u"name", true, [](const BrandKitDraft& d) { return d.name(); }},
        {u"fontFamily", true, [](const BrandKitDraft& d) { return d.defaultFamily(); }},
        {u"fontFamilyMono", true, [](const BrandKitDraft& d) { return d.fontFamilyMono(); }},
        {u"voice.tone", true, [](const BrandKitDraft& d) { return d.voiceTone(); }},
        {u"voice.forbidden", true, [](const BrandKitDraft& d) { return d.voiceForbidden(); }},
        {u"voice.keywords", true, [](const BrandKitDraft& d) { return d.voiceKeywords(); }},
        {u"voice.good.1", true, [](const BrandKitDraft& d) { return d.voiceGood()[1]; }},
        {u"voice.bad.0", true, [](const BrandKitDraft& d) { return d.voiceBad()[0]; }},
        {u"colors.2.dark", true, [](const BrandKitDraft& d) { return d.colors()[2].dark; }},
        {u"styles.1.lineHeight", true,
         [](const BrandKitDraft& d) { return d.styles()[1].lineHeight; }},
        {u"spacing.0.value", true, [](const BrandKitDraft& d) { return d.spacing()[0].value; }},
        {u"spacing.1.medium", true,
         [](const BrandKitDraft& d) { return (*d.spacing()[1].classValues)[1]; }},
        {u"radii.0.name", true, [](const BrandKitDraft& d) { return d.radii()[0].name; }},
        {u"shadows.0.color", true, [](const BrandKitDraft& d) { return d.shadows()[0].color; }},
        {u"logos.0.tint", true, [](const BrandKitDraft& d) { return d.logos()[0].tint; }},
        {u"components.0.source", true,
         [](const BrandKitDraft& d) { return d.components()[0].source; }},
        // Three parts that name no row or no writable field still count as an edit.
        {u"colors.99.token", true, nullptr},
        {u"colors.x.token", true, nullptr},
        {u"colors.0.role", true, nullptr},
        {u"styles.0.fontFamily", true, nullptr},
        {u"spacing.0.compact", true, nullptr},
        {u"shadows.0.x", true, nullptr},
        {u"voice.good.7", true, nullptr},
        {u"people.0.name", true, nullptr},
        // Other lengths change nothing and are no edit.
        {u"voice.style", false, nullptr},
        {u"voice", false, nullptr},
        {u"colors.0", false, nullptr},
        {u"colors.0.token.extra", false, nullptr},
        {u"uid", false, nullptr},
        {u"", false, nullptr},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        // Seeds anew for each case so that text typed by an earlier one cannot hide a wrong write.
        // For the same reason the request to compare with is taken after the seeding and before
        // the edit.
        draft.seedFrom(sampleView(), u"bk_1234abcd"_qs);
        const BrandKitSaveRequest before = draft.toSave();
        const bool changed = marksChanged([&] { draft.setField(path, u"  typed  "_qs); });
        EXPECT_EQ(changed, c.marksChanged) << path.toStdString();
        if (c.field) {
            // The blanks around the text must survive, since trimming while someone types would
            // remove the blank they have just entered. Trimming happens in the save request
            // instead.
            EXPECT_EQ(c.field(draft), u"  typed  ") << path.toStdString() << ": kept as typed";
        } else {
            // Comparing requests instead of single fields catches a path that was rejected for its
            // own target but written somewhere else, for example into a neighbouring row.
            const BrandKitSaveRequest after = draft.toSave();
            EXPECT_EQ(tokensText(after.spacing), tokensText(before.spacing)) << path.toStdString();
            EXPECT_EQ(after.colors, before.colors) << path.toStdString();
            EXPECT_EQ(after.textStyles, before.textStyles) << path.toStdString();
            EXPECT_EQ(after.shadows, before.shadows) << path.toStdString();
            EXPECT_EQ(after.voice, before.voice) << path.toStdString();
            EXPECT_EQ(after.name, before.name) << path.toStdString();
        }
    }
}

TEST_F(BrandKitDraftTest, NumberEditsByPath)
{
    // Width and factor share the path prefix but go to two tables: width to the breakpoints,
    // factor to the responsive factors. Each edit must leave the other two classes of its table as
    // they were.
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"breakpoints.compact.width"_qs, 320); }));
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"breakpoints.expanded.factor"_qs, 1.1); }));
    EXPECT_EQ(draft.breakpoints(), (SizeClassNumbers{320, 700, 1240}));
    EXPECT_EQ(draft.responsive(), (SizeClassNumbers{0.9, 0.95, 1.1}));

    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"shadows.0.blur"_qs, 12.5); }));
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"shadows.0.spread"_qs, -1); }));
    // A field name that a shadow does not have still counts as an edit but writes nothing, which
    // the full comparison of the row below confirms.
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"shadows.0.opacity"_qs, 3); }));
    EXPECT_EQ(draft.shadows()[0], (DraftShadow{u"card"_qs, 0, 2, 12.5, -1, u"#33000000"_qs}));

    // Everything else is stored as the number's text.
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"styles.0.size"_qs, 18.0); }));
    // Goes through the same number format as seeding, so 1.25 keeps its fraction while 18.0 above
    // becomes "18".
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"styles.0.lineHeight"_qs, 1.25); }));
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"spacing.1.expanded"_qs, 32); }));
    EXPECT_EQ(draft.styles()[0].size, u"18");
    EXPECT_EQ(draft.styles()[0].lineHeight, u"1.25");
    EXPECT_EQ((*draft.spacing()[1].classValues)[2], u"32");

    // An unknown class or shadow reaches setField: a three-part path that writes nothing.
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"breakpoints.huge.width"_qs, 9); }));
    EXPECT_TRUE(marksChanged([&] { draft.setNumber(u"shadows.4.x"_qs, 9); }));
    // Neither 9 was written: the widths are still those set at the start of the test.
    EXPECT_EQ(draft.breakpoints(), (SizeClassNumbers{320, 700, 1240}));
    // Only two parts, so this is no edit at all, in contrast to the unknown three-part paths
    // above.
    EXPECT_FALSE(marksChanged([&] { draft.setNumber(u"breakpoints.compact"_qs, 9); }));
}

// ---- Rows

TEST_F(BrandKitDraftTest, AddedRowsStartWithTheirDefaults)
{
    // An added colour needs a role that puts it back into the group it was added from: brand gives
    // "primary", which colorGroupOf sorts under brand again. A group that is not known gets the
    // neutral role.
    const std::vector<std::pair<const char16_t*, const char16_t*>> roles = {
        {u"brand", u"primary"},
        {u"semantic", u"success"},
        {u"neutrals", u"neutral"},
        {u"anything", u"neutral"}};
    for (const auto& [groupName, role] : roles) {
        const QString group = QString::fromUtf16(groupName);
        EXPECT_TRUE(marksChanged([&] { draft.addColor(group); }));
        EXPECT_EQ(draft.colors().back(), (DraftColor{{}, {}, {}, QString::fromUtf16(role)}));
    }

    EXPECT_TRUE(marksChanged([&] { draft.addStyle(); }));
    // A new style starts with a size because a style whose size is no number is left out of the
    // save. The fields left empty are optional there.
    EXPECT_EQ(draft.styles().back(), (DraftStyle{.name = u"body"_qs,
                                                 .size = u"16"_qs,
                                                 .weight = u"400"_qs,
                                                 .lineHeight = {},
                                                 .tracking = {},
                                                 .color = {},
                                                 .fontFamily = std::nullopt}));

    EXPECT_TRUE(marksChanged([&] { draft.addComponent(); }));
    // The template already carries a macro name, so an untouched new component is named and can be
    // saved.
    EXPECT_EQ(draft.components().back().source, u"@MyComponent child\n  Container\n    $child");
    EXPECT_EQ(draft.components().back().macroName(), u"MyComponent");

    EXPECT_TRUE(marksChanged([&] { draft.addToken(u"spacing"); }));
    // The default name equals that of the seeded spacing token; adding does not look for a free
    // name. Two rows of the same name may exist in the draft, and the save request merges them
    // with the later one winning.
    EXPECT_EQ(draft.spacing().back(), (DraftToken{std::nullopt, u"sp-1"_qs, u"4"_qs}));
    EXPECT_TRUE(marksChanged([&] { draft.addToken(u"radii"); }));
    EXPECT_EQ(draft.radii().back(), (DraftToken{std::nullopt, u"md"_qs, u"8"_qs}));
    EXPECT_TRUE(marksChanged([&] { draft.addToken(u"shadows"); }));
    EXPECT_EQ(draft.shadows().back(), (DraftShadow{u"sm"_qs, 0, 1, 2, 0, u"#1F000000"_qs}));
    // Logos cannot be added by this call, although removeToken does take them away. The refused
    // call must neither mark the draft changed nor notify.
    EXPECT_FALSE(marksChanged([&] { draft.addToken(u"logos"); }));
}

TEST_F(BrandKitDraftTest, RemovingRowsIgnoresInvalidIndices)
{
    // Three colours make 0 to 2 the valid indices, so 3 is the first one past the end. Ignored
    // removals must not make the draft dirty, or the user would be asked to save nothing.
    EXPECT_FALSE(marksChanged([&] { draft.removeColor(3); }));
    EXPECT_FALSE(marksChanged([&] { draft.removeColor(-1); }));
    EXPECT_EQ(draft.colors().size(), 3u);
    EXPECT_TRUE(marksChanged([&] { draft.removeColor(1); }));
    // The border moved from index 2 to 1. Paths hold row numbers, so a path taken before a removal
    // may afterwards point to another row.
    EXPECT_EQ(draft.colors()[1].token, u"border");

    EXPECT_TRUE(marksChanged([&] { draft.removeStyle(0); }));
    EXPECT_EQ(draft.styles().front().name, u"Display XL");
    EXPECT_TRUE(marksChanged([&] { draft.removeComponent(0); }));
    EXPECT_TRUE(draft.components().empty());
    EXPECT_FALSE(marksChanged([&] { draft.removeComponent(0); }));

    EXPECT_TRUE(marksChanged([&] { draft.removeToken(u"logos", 0); }));
    EXPECT_TRUE(draft.logos().empty());
    EXPECT_TRUE(marksChanged([&] { draft.removeToken(u"spacing", 1); }));
    EXPECT_EQ(draft.spacing().size(), 1u);
    // Index 1 was valid a moment ago; with one row left it is past the end and is ignored.
    EXPECT_FALSE(marksChanged([&] { draft.removeToken(u"spacing", 1); }));
    EXPECT_FALSE(marksChanged([&] { draft.removeToken(u"voice", 0); }));

    EXPECT_TRUE(marksChanged([&] { draft.removeIconSet(0); }));
    EXPECT_FALSE(marksChanged([&] { draft.removeIconSet(0); }));
}

TEST_F(BrandKitDraftTest, TogglingATokenBetweenOneValueAndPerClass)
{
    draft.addToken(u"radii");
    // The sample has one radius, so the added row gets index 1. The paths below spell that index
    // out as "radii.1".
    const int radius = int(draft.radii().size()) - 1;
    ASSERT_EQ(draft.radii()[radius].value, u"8");

    EXPECT_TRUE(marksChanged([&] { draft.toggleTokenPerClass(u"radii", radius); }));
    // Going per class copies the one value to all three classes, so the token means the same
    // before and after the switch.
    EXPECT_EQ(draft.radii()[radius].classValues, (SizeClassTexts{u"8"_qs, u"8"_qs, u"8"_qs}));
    draft.setField(u"radii.1.expanded"_qs, u" 12 "_qs);
    draft.toggleTokenPerClass(u"radii", radius);
    // The classes held "8", "8" and " 12 ", and the result is "12": the expanded text is taken,
    // trimmed, and not the compact one.
    EXPECT_EQ(draft.radii()[radius], (DraftToken{std::nullopt, u"md"_qs, u"12"_qs}));

    // All classes blank: left out of the save; back to one value keeps the old value.
    draft.toggleTokenPerClass(u"radii", radius);
    // Blanks instead of empty texts, so this also shows that a class text is trimmed before it is
    // judged to be missing.
    for (const QStringView sizeClass : kDraftSizeClasses)
        draft.setField(u"radii.1."_qs + sizeClass.toString(), u"  "_qs);
    // Both rows are named "md" and a later row normally wins. The added one has no readable class
    // value, so it must drop out before the merge instead of wiping out the stored 8.
    EXPECT_EQ(tokensText(draft.toSave().radii), u"md=8") << "only the stored radius is saved";
    draft.toggleTokenPerClass(u"radii", radius);
    // The row kept its "12" while it was per class. With no class text to take over, that value is
    // what remains.
    EXPECT_EQ(draft.radii()[radius], (DraftToken{std::nullopt, u"md"_qs, u"12"_qs}));

    EXPECT_FALSE(marksChanged([&] { draft.toggleTokenPerClass(u"radii", 5); }));
    // Shadows have no per-class form, so the call is refused even though row 0 exists.
    EXPECT_FALSE(marksChanged([&] { draft.toggleTokenPerClass(u"shadows", 0); }));
}

TEST_F(BrandKitDraftTest, AnIconSetOfTheSameSlugMovesToTheEndUnstyled)
{
    // After this the list is phosphor, then lucide. Applying phosphor again has to remove the old
    // entry at the front and append the new one, since a slug may appear only once.
    draft.applyIconSet(u"Lucide"_qs, u"icons/lucide.ttf"_qs, u"lucide"_qs);
    EXPECT_TRUE(marksChanged(
        [&] { draft.applyIconSet(u"Phosphor 2"_qs, u"icons/phosphor2.ttf"_qs, u"phosphor"_qs); }));
    // The stored Phosphor set was styled. The replacement is not, because the flag belonged to the
    // old entry and is not carried over.
    const std::vector<BrandKitIconSet> expected = {{.family = u"Lucide"_qs,
                                                    .path = u"icons/lucide.ttf"_qs,
                                                    .slug = u"lucide"_qs,
                                                    .styled = false},
                                                   {.family = u"Phosphor 2"_qs,
                                                    .path = u"icons/phosphor2.ttf"_qs,
                                                    .slug = u"phosphor"_qs,
                                                    .styled = false}};
    EXPECT_EQ(draft.iconSets(), expected);
}

TEST(BrandKitDraftComponents, MacroNames)
{
    // The name is read from the first line that starts with "@" after leading blanks, and ends at
    // a blank, a tab or the line's end. A dot is part of the name. Lines before it, such as a
    // comment, are passed over.
    const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
        {u"@Card child\n  Box", u"Card"},
        {u"  @Card\tchild", u"Card"},
        {u"// a card\n\n  @Card", u"Card"},
        {u"@Card.Big x", u"Card.Big"},
        // A space right after the "@" names nothing; the next "@" line is tried.
        {u"@ Card child", u""},
        {u"@\n@Second", u"Second"},
        {u"Card child", u""},
        {u"", u""},
    };
    for (const auto& [source, name] : cases) {
        const DraftComponent component{.source = QString::fromUtf16(source)};
        EXPECT_EQ(component.macroName(), QString::fromUtf16(name))
            << QString::fromUtf16(source).toStdString();
    }
}

// ---- Fonts

TEST_F(BrandKitDraftTest, FamiliesResolveFromTheStyleThenTheDefault)
{
    // Style 0 has no family and gets the default, style 1 has its own. Indices outside the list,
    // on either side, give an empty text instead of reading past the rows.
    EXPECT_EQ(draft.resolvedFamily(0), u"Inter");
    EXPECT_EQ(draft.resolvedFamily(1), u"Serif Pro");
    EXPECT_EQ(draft.resolvedFamily(2), u"");
    EXPECT_EQ(draft.resolvedFamily(-1), u"");
    // Sets a family that is present but blank, a state that seeding the sample does not produce.
    draft.applyStyleFont(0, u"  "_qs, u"fonts/blank.ttf"_qs);
    draft.setField(u"fontFamily"_qs, u" Inter Tight "_qs);
    EXPECT_EQ(draft.resolvedFamily(0), u"Inter Tight") << "a blank own family gives way";
    // Names are trimmed here as well, and the blank family adds no entry. The set decides by name
    // which font files a save keeps, so stray blanks must not make a used font look unused.
    EXPECT_EQ(draft.referencedFamilies(), (QSet<QString>{u"Inter Tight"_qs, u"Serif Pro"_qs}));
}

TEST_F(BrandKitDraftTest, AFontAppliedThenClearedIsSavedOnlyWhileSomethingUsesIt)
{
    EXPECT_TRUE(marksChanged([&] { draft.applyStyleFont(0, u"Mono"_qs, u"fonts/Mono.ttf"_qs); }));
    EXPECT_EQ(draft.styles()[0].fontFamily, u"Mono"_qs);
    // An index without a style must not register the font file either; the asset list compared
    // below has no "Other".
    EXPECT_FALSE(marksChanged([&] { draft.applyStyleFont(9, u"Other"_qs, u"fonts/O.ttf"_qs); }));
    EXPECT_TRUE(marksChanged([&] { draft.clearStyleFont(0); }));
    EXPECT_FALSE(draft.styles()[0].fontFamily.has_value());
    EXPECT_FALSE(marksChanged([&] { draft.clearStyleFont(9); }));

    const std::vector<std::pair<QString, QString>> kept = {{u"Inter"_qs, u"fonts/Inter.ttf"_qs},
                                                           {u"Mono"_qs, u"fonts/Mono.ttf"_qs}};
    // Clearing the style leaves the file listed in the draft, so applying another style with that
    // family still finds it. The save request filters the list by the families in use and leaves
    // Mono out.
    EXPECT_EQ(draft.fontAssets(), kept) << "the draft keeps it until the save";
    EXPECT_EQ(draft.toSave().fontAssets,
              (std::vector<std::pair<QString, QString>>{{u"Inter"_qs, u"fonts/Inter.ttf"_qs}}));

    // Still used by another style: saved; a new file for the default family replaces its path.
    draft.applyStyleFont(1, u"Mono"_qs, u"fonts/Mono2.ttf"_qs);
    EXPECT_TRUE(marksChanged([&] { draft.applyDefaultFont(u"Inter"_qs, u"fonts/Inter2.ttf"_qs); }));
    // Both families keep their place in the list and get the new path. A second entry for the same
    // family would leave it open which file counts.
    EXPECT_EQ(draft.toSave().fontAssets,
              (std::vector<std::pair<QString, QString>>{{u"Inter"_qs, u"fonts/Inter2.ttf"_qs},
                                                        {u"Mono"_qs, u"fonts/Mono2.ttf"_qs}}));
}

// ---- The save request

TEST_F(BrandKitDraftTest, TheSeededKitSavesAsItWasStored)
{
    // Opening a kit and saving it untouched should not change what it means. The exceptions are
    // entries that the draft cannot hold, such as the text in the gutter and the unknown
    // breakpoint.
    const BrandKitSaveRequest request = draft.toSave();
    EXPECT_EQ(request.uid, u"bk_1234abcd");
    EXPECT_EQ(request.name, u"Acme");
    ASSERT_EQ(request.colors.size(), 3u);
    // Equal to the stored row including its missing dark colour, so the empty text in the draft
    // went back to none and not to an empty colour.
    EXPECT_EQ(request.colors[0], sampleView().colors[0]);
    EXPECT_EQ(request.fontFamily, u"Inter"_qs);
    EXPECT_EQ(request.fontFamilyMono, std::nullopt);
    EXPECT_EQ(request.textStyles, sampleView().textStyles);
    ASSERT_EQ(request.components.size(), 1u);
    // Index 1 of the sample, because the generated component before it is not part of the draft.
    EXPECT_EQ(request.components[0], sampleView().components[1]);
    EXPECT_EQ(tokensText(request.spacing), u"sp-1=4; gutter={\"compact\":8,\"expanded\":24.5}");
    // The 4 went through a text and came back as an integer, which the joined text above may not
    // show.
    EXPECT_TRUE(request.spacing[0].second.isInt());
    EXPECT_EQ(tokensText(request.radii), u"md=8");
    EXPECT_EQ(request.shadows, sampleView().shadows);
    // One changed width is enough to write all three, with compact and expanded at their defaults.
    // The factors equal their defaults throughout, so their table is left empty.
    EXPECT_EQ(request.breakpoints,
              (std::vector<std::pair<QString, double>>{
                  {u"compact"_qs, 0}, {u"medium"_qs, 700}, {u"expanded"_qs, 1240}}));
    EXPECT_TRUE(request.responsive.empty());
    EXPECT_EQ(request.logos, sampleView().logos);
    EXPECT_EQ(request.voice, sampleView().voice);
    EXPECT_EQ(request.icons, sampleView().iconSets);
}

TEST_F(BrandKitDraftTest, TheSaveTrimsTextsAndLeavesOutRowsWithoutKeysOrNumbers)
{
    // The edits up to the request each add one kind of bad or untidy input. Two rules decide what
    // happens: a row without a key or its required number is dropped whole, while a bad optional
    // field is dropped alone.
    draft.setField(u"name"_qs, u"  Acme 2 "_qs);
    draft.setField(u"fontFamilyMono"_qs, u"   "_qs);
    draft.setField(u"colors.0.token"_qs, u"   "_qs);
    draft.setField(u"colors.1.light"_qs, u" #00AA00 "_qs);
    draft.setField(u"colors.1.dark"_qs, u" "_qs);

    draft.setField(u"styles.0.size"_qs, u""_qs);
    // Becomes style 2, with the default name "body". Together with style 0 there are now two
    // styles whose size cannot be read, one blank and one a word.
    draft.addStyle();
    draft.setField(u"styles.2.size"_qs, u"big"_qs);
    // Makes styles 3, 4 and 5, all named "caption": a word, a fraction and a whole number with
    // blanks around it. Only the last is a valid weight.
    const std::vector<const char16_t*> weights = {u"bold", u"400.5", u" 500 "};
    for (const char16_t* weight : weights) {
        draft.addStyle();
        draft.setField(u"styles."_qs + QString::number(draft.styles().size() - 1) + u".name",
                       u" caption "_qs);
        draft.setField(u"styles."_qs + QString::number(draft.styles().size() - 1) + u".weight",
                       QString::fromUtf16(weight));
    }
    // Style 3 is the one with the weight "bold". It gets a second unreadable number and a padded
    // colour, to show that optional fields are judged one by one.
    draft.setField(u"styles.3.lineHeight"_qs, u"tall"_qs);
    draft.setField(u"styles.3.color"_qs, u" #FF112233 "_qs);

    draft.addComponent();
    // The blank after the "@" leaves the macro without a name, and a component is saved under its
    // macro name.
    draft.setField(u"components.1.source"_qs, u"@ Broken child\n  Box"_qs);
    draft.setField(u"components.0.source"_qs, u"\n@Card child\n  Box  \n\n"_qs);

    draft.addToken(u"spacing");
    // Trimmed, this is the name of the stored token in row 0, so the two rows meet on the same
    // key.
    draft.setField(u"spacing.2.name"_qs, u" sp-1 "_qs);
    draft.setField(u"spacing.2.value"_qs, u"6.5"_qs);
    draft.addToken(u"spacing");
    draft.setField(u"spacing.3.name"_qs, u"  "_qs);
    draft.addToken(u"radii");
    // The new row has the default name "md" like the stored radius. Its value is no number, so it
    // must not replace the stored 8.
    draft.setField(u"radii.1.value"_qs, u"round"_qs);

    draft.addToken(u"shadows");
    draft.setField(u"shadows.1.color"_qs, u"  "_qs);
    draft.addToken(u"shadows");
    // Shadow 1 loses its colour and is dropped; shadow 2 takes the name of the stored shadow, with
    // a blur of 9 to tell them apart.
    draft.setField(u"shadows.2.name"_qs, u" card "_qs);
    draft.setNumber(u"shadows.2.blur"_qs, 9);

    draft.setField(u"logos.0.path"_qs, u"  "_qs);
    // Splitting at the commas gives blank pieces in the middle and at the end. They are dropped
    // and the others trimmed, leaving "cheap" and "free".
    draft.setField(u"voice.forbidden"_qs, u" cheap ,, free,  "_qs);
    draft.setField(u"voice.keywords"_qs, u""_qs);
    draft.setField(u"voice.good.0"_qs, u"   "_qs);
    draft.setField(u"voice.tone"_qs, u"  Calm  "_qs);

    const BrandKitSaveRequest request = draft.toSave();
    EXPECT_EQ(request.name, u"Acme 2");
    EXPECT_EQ(request.fontFamilyMono, std::nullopt);
    ASSERT_EQ(request.colors.size(), 2u) << "a blank token is left out";
    // The success colour moved up to index 0, as the row before it was dropped.
    EXPECT_EQ(request.colors[0], (BrandKitColorToken{.token = u"success"_qs,
                                                     .light = u"#00AA00"_qs,
                                                     .dark = std::nullopt,
                                                     .role = u"success"_qs}));

    // Left out: the body with a blank size, the new body with the word "big".
    QStringList names;
    for (const BrandKitTextStyleSpec& style : request.textStyles)
        names << style.name;
    // The three captions stay apart although they share a name: unlike tokens and shadows, text
    // styles are not merged.
    EXPECT_EQ(names, (QStringList{u"Display XL"_qs, u"caption"_qs, u"caption"_qs, u"caption"_qs}));
    EXPECT_EQ(request.textStyles[1].weight, std::nullopt) << "a word";
    EXPECT_EQ(request.textStyles[1].lineHeight, std::nullopt);
    EXPECT_EQ(request.textStyles[1].color, u"#FF112233"_qs);
    EXPECT_EQ(request.textStyles[2].weight, std::nullopt) << "400.5 is no whole number";
    // Index 3 of the request is style 5 of the draft, since two rows were dropped before it. Its "
    // 500 " was trimmed and read as a whole number.
    EXPECT_EQ(request.textStyles[3].weight, std::int64_t(500));
    EXPECT_EQ(request.textStyles[3].size, 16.0);

    ASSERT_EQ(request.components.size(), 1u) << "a macro named by nothing is left out";
    EXPECT_EQ(request.components[0].name, u"Card");
    // The blank line at the start stays, and so does the indentation, as layout carries meaning in
    // the macro's source.
    EXPECT_EQ(request.components[0].source, u"\n@Card child\n  Box") << "only the end is trimmed";

    EXPECT_EQ(tokensText(request.spacing), u"sp-1=6.5; gutter={\"compact\":8,\"expanded\":24.5}")
        << "the later sp-1 wins, at the place of the first";
    EXPECT_EQ(tokensText(request.radii), u"md=8");

    ASSERT_EQ(request.shadows.size(), 1u) << "the shadow without a colour is left out";
    EXPECT_EQ(request.shadows[0].first, u"card");
    EXPECT_EQ(request.shadows[0].second.blur, 9) << "the later card wins";
    EXPECT_TRUE(request.logos.empty());

    ASSERT_TRUE(request.voice.has_value());
    EXPECT_EQ(request.voice->forbidden, (QStringList{u"cheap"_qs, u"free"_qs}));
    EXPECT_TRUE(request.voice->keywords.isEmpty());
    // The first example was blanked and disappears, so the second one moves to the front.
    EXPECT_EQ(request.voice->good, QStringList{u"Welcome"_qs});
    EXPECT_EQ(request.voice->tone, u"Calm");

    // Building the request does not alter the draft, so a half-typed field is still there to be
    // finished after a save.
    EXPECT_EQ(draft.styles()[0].size, u"") << "the draft keeps what it cannot save";
}

TEST_F(BrandKitDraftTest, SizeClassTablesAreSavedWholeOnlyWhenOneDiffers)
{
    // The sample changes a width, which would make the table differ from the start. Without it
    // both tables begin at their defaults.
    BrandKitView view = sampleView();
    view.breakpoints = {};
    draft.seedFrom(view, u"bk_1"_qs);
    // Both edits write the value that is there already. The decision rests on comparing numbers,
    // not on whether a field was touched, so nothing needs saving; the integer 1 equals the factor
    // 1.0.
    draft.setNumber(u"breakpoints.medium.width"_qs, 600.0);
    draft.setNumber(u"breakpoints.expanded.factor"_qs, 1);
    EXPECT_TRUE(draft.toSave().breakpoints.empty());
    EXPECT_TRUE(draft.toSave().responsive.empty());
    ASSERT_TRUE(draft.toSave().voice.has_value()) << "the voice is always saved";

    draft.setNumber(u"breakpoints.compact.factor"_qs, 0.8);
    // A single changed factor brings the whole table along, while the widths, which still match,
    // stay out. The two tables are decided separately.
    EXPECT_EQ(draft.toSave().responsive,
              (std::vector<std::pair<QString, double>>{
                  {u"compact"_qs, 0.8}, {u"medium"_qs, 0.95}, {u"expanded"_qs, 1.0}}));
    EXPECT_TRUE(draft.toSave().breakpoints.empty());
}

TEST_F(BrandKitDraftTest, TheContextSnapshotDescribesTheKitBriefly)
{
    // The edits prepare what the snapshot must tidy up: blanks around the name and a size, a new
    // colour whose token is still empty, and a style with a blank name. Neither of those two rows
    // may appear.
    draft.setField(u"name"_qs, u" Acme "_qs);
    draft.addColor(u"brand");
    draft.setField(u"styles.1.size"_qs, u" 40 "_qs);
    draft.addStyle();
    draft.setField(u"styles.2.name"_qs, u"  "_qs);
    // Sizes and weights are given as the texts of the draft, and missing ones as empty texts, so
    // each row has the same keys. Comparing the encoded text also fixes the order of the keys.
    EXPECT_EQ(jsonOf(draft.contextSnapshot()),
              u"{\"uid\":\"bk_1234abcd\",\"name\":\"Acme\",\"colors\":["
              "{\"token\":\"primary\",\"light\":\"#FF3366CC\",\"dark\":\"\"},"
              "{\"token\":\"success\",\"light\":\"#00AA00\",\"dark\":\"#00CC00\"},"
              "{\"token\":\"border\",\"light\":\"#DDDDDD\",\"dark\":\"#333333\"}],"
              "\"fontFamily\":\"Inter\",\"textStyles\":["
              "{\"name\":\"body\",\"fontFamily\":\"\",\"size\":\"16\",\"weight\":\"400\"},"
              "{\"name\":\"Display XL\",\"fontFamily\":\"Serif Pro\",\"size\":\"40\","
              "\"weight\":\"\"}]}"_qs);
}

// ---- Neutral colours

TEST_F(BrandKitDraftTest, NeutralsComeFromAPrimaryGivenInOneModeOnly)
{
    // The sample's primary has a light colour only and there is no accent row. The light primary
    // therefore has to serve as primary and accent in both modes, which these two palettes
    // reproduce.
    const tk::Color primary(0xFF3366CC);
    const auto light = generateNeutralsFromPrimary(
        {.primary = primary, .accent = primary, .brightness = tk::Brightness::light});
    const auto dark = generateNeutralsFromPrimary(
        {.primary = primary, .accent = primary, .brightness = tk::Brightness::dark});

    // The inner check covers the returned success, the outer one that the whole set of colours
    // counts as one edit with one notification, not one for each row.
    EXPECT_TRUE(marksChanged([&] { EXPECT_TRUE(draft.generateNeutrals()); }));
    // The palette has nine entries and one of them, border, exists already: it is rewritten in
    // place and the other eight are appended.
    ASSERT_EQ(draft.colors().size(), 3u + 8u) << "the border row is reused";
    EXPECT_EQ(draft.colors()[2],
              (DraftColor{u"border"_qs, light[6].second, dark[6].second, u"border"_qs}));
    // Palette entries 0 to 5 land in rows 3 to 8. Entry 6 is the border in row 2, so entries 7 and
    // 8 follow in rows 9 and 10; palette and row numbers are not shifted by a constant.
    EXPECT_EQ(draft.colors()[3], (DraftColor{u"backgroundPage"_qs, light[0].second, dark[0].second,
                                             u"background"_qs}));
    EXPECT_EQ(draft.colors()[8].token, u"textMuted");
    EXPECT_EQ(draft.colors()[9],
              (DraftColor{u"onPrimary"_qs, light[7].second, dark[7].second, u"onColor"_qs}));
    EXPECT_EQ(draft.colors()[10].token, u"onAccent");
}

TEST_F(BrandKitDraftTest, NeutralsUseTheAccentOfEachMode)
{
    // Six digits without the "#" and with blanks around them still read, as an opaque colour equal
    // to 0xFF3366CC.
    draft.setField(u"colors.0.light"_qs, u" 3366CC "_qs);
    draft.setField(u"colors.0.dark"_qs, u"#FF99BBEE"_qs);
    // Becomes row 3. It is recognised as the accent by the token set next, since its role is the
    // default one for the brand group.
    draft.addColor(u"brand");
    draft.setField(u"colors.3.token"_qs, u"accent"_qs);
    draft.setField(u"colors.3.light"_qs, u"#FFAA00"_qs);
    draft.setField(u"colors.3.dark"_qs, u"#FA0"_qs);
    ASSERT_TRUE(draft.generateNeutrals());

    const auto light = generateNeutralsFromPrimary({.primary = tk::Color(0xFF3366CC),
                                                    .accent = tk::Color(0xFFFFAA00),
                                                    .brightness = tk::Brightness::light});
    // The short form does not read: the dark accent falls back to the dark primary.
    const auto dark = generateNeutralsFromPrimary({.primary = tk::Color(0xFF99BBEE),
                                                   .accent = tk::Color(0xFF99BBEE),
                                                   .brightness = tk::Brightness::dark});
    // The colour placed on the accent is the last palette entry and the one looked at here to see
    // which accent was used. It must come from a different accent in each mode.
    const DraftColor& onAccent = draft.colors().back();
    EXPECT_EQ(onAccent,
              (DraftColor{u"onAccent"_qs, light[8].second, dark[8].second, u"onColor"_qs}));
}

TEST_F(BrandKitDraftTest, NeutralsNeedAReadablePrimary)
{
    // Each pair makes both modes of the primary unreadable, since one readable mode would be
    // enough. They cover wrong lengths, blanks, letters that are no hex digits and a doubled "#".
    const std::vector<std::pair<const char16_t*, const char16_t*>> unreadable = {
        {u"#36C", u""}, {u"", u"  "}, {u"#GG3366CC", u"3366CC00FF"}, {u"##3366CC", u"#"}};
    for (const auto& [lightText, darkText] : unreadable) {
        draft.seedFrom(sampleView(), u"bk_1"_qs);
        draft.setField(u"colors.0.light"_qs, QString::fromUtf16(lightText));
        draft.setField(u"colors.0.dark"_qs, QString::fromUtf16(darkText));
        // The two field edits made the draft dirty and notified. Both are cleared so that the
        // checks below see the effect of the failed call alone: no rows, no notification, no edit.
        draft.markSaved(draft.edits());
        notified = 0;
        EXPECT_FALSE(draft.generateNeutrals()) << QString::fromUtf16(lightText).toStdString();
        EXPECT_EQ(draft.colors().size(), 3u);
        EXPECT_EQ(notified, 0);
        EXPECT_FALSE(draft.dirty());
    }
    // Row 0 is the primary of the last seeding, so now the row is missing altogether instead of
    // being unreadable.
    draft.removeColor(0);
    EXPECT_FALSE(draft.generateNeutrals()) << "no primary row";
}

// ---- The engine's slots

TEST(BrandKitEditingSlots, EachEngineKeepsItsOwnDraftAndSections)
{
    EngineContext first;
    EngineContext second;
    // Shared, because the engine's slot keeps a reference of its own next to this one.
    const auto draft = std::make_shared<BrandKitDraft>();
    {
        // The slot functions take no engine; they work on the one whose scope is open. The inner
        // blocks end each scope before the next engine is entered.
        EngineContext::Scope scope(first);
        EXPECT_EQ(currentDraft(), nullptr);
        EXPECT_TRUE(BrandKitEditing::sections().isEmpty());
        setCurrentDraft(draft);
        // The builder returns an empty view, which is enough here: it is not run, and only the key
        // is looked up later.
        BrandKitEditing::setSections(
            {{u"colors"_qs, [](tk::BuildContext&) { return tk::ViewPtr(); }}});
    }
    {
        EngineContext::Scope scope(second);
        // Would find the first engine's draft if the slots were shared by the process instead of
        // kept by each engine.
        EXPECT_EQ(currentDraft(), nullptr);
        EXPECT_TRUE(BrandKitEditing::sections().isEmpty());
    }
    // Opening the scope again finds the same draft and sections, so they belong to the engine and
    // do not end with the scope in which they were set.
    EngineContext::Scope scope(first);
    EXPECT_EQ(currentDraft(), draft);
    EXPECT_TRUE(BrandKitEditing::sections().contains(u"colors"_qs));
    // A null draft empties the slot. The sections are a separate slot and need their own reset.
    setCurrentDraft(nullptr);
    BrandKitEditing::resetSections();
    EXPECT_EQ(currentDraft(), nullptr);
    EXPECT_TRUE(BrandKitEditing::sections().isEmpty());
}

} // namespace
} // namespace quorl
