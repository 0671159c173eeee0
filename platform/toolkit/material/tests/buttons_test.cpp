// The Material buttons: sizes with density and tap targets, disabled without a handler, hover
// callbacks, keyboard activation, and the semantics node each one forms.

#include "toolkit/foundation/counters.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/painting/scene.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <gtest/gtest.h>

namespace tk {
namespace buttons_test {

ViewPtr topLeft(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

ViewPtr label(const QString& text)
{
    return make<Text>({.data = text});
}

ViewPtr square(double side)
{
    return make<SizedBox>({.width = side, .height = side});
}

enum class Kind { elevated, filled, outlined, text, icon, fab, fabMini };

ViewPtr button(Kind kind, std::function<void()> onPressed, std::function<void(bool)> onHover = {},
               KeyPtr key = valueKey(quorl::Value(u"b"_qs)))
{
    ButtonProps p{.key = key,
                  .onPressed = std::move(onPressed),
                  .onHover = std::move(onHover),
                  .child = label(u"Save"_qs)};
    switch (kind) {
    case Kind::elevated:
        return make<ElevatedButton>(std::move(p));
    case Kind::filled:
        return make<FilledButton>(std::move(p));
    case Kind::outlined:
        return make<OutlinedButton>(std::move(p));
    case Kind::text:
        return make<TextButton>(std::move(p));
    case Kind::icon:
        return make<IconButton>({.key = key, .onPressed = p.onPressed, .icon = square(24)});
    case Kind::fab:
    case Kind::fabMini:
        return make<FloatingActionButton>({.key = key,
                                           .onPressed = p.onPressed,
                                           .mini = kind == Kind::fabMini,
                                           .child = square(24)});
    }
    return {};
}

const Kind kAllKinds[] = {Kind::elevated, Kind::filled, Kind::outlined, Kind::text,
                          Kind::icon,     Kind::fab,    Kind::fabMini};

TEST(Buttons, SizesWithTapTargetsAndDensity)
{
    struct Case {
        Kind kind;
        Size drawn;  // the Material
        Size target; // the whole button with its padded tap target
    };
    const Case cases[] = {
        {Kind::icon, {40, 40}, {48, 48}},
        {Kind::fab, {56, 56}, {56, 56}},
        {Kind::fabMini, {40, 40}, {48, 48}},
    };
    for (const Case& c : cases) {
        ViewTester t;
        t.pumpView(topLeft(button(c.kind, [] {})));
        EXPECT_EQ(t.renderBox(Finder::byKey(quorl::Value(u"b"_qs)))->size(), c.target);
        EXPECT_EQ(t.renderBox(Finder::byType<Material>())->size(), c.drawn);
    }
    // The labelled buttons are at least 64 x 40, padded to 48 high.
    for (Kind kind : {Kind::elevated, Kind::filled, Kind::outlined, Kind::text}) {
        ViewTester t;
        t.pumpView(topLeft(button(kind, [] {})));
        const Size drawn = t.renderBox(Finder::byType<Material>())->size();
        EXPECT_EQ(drawn.height, 40);
        EXPECT_GE(drawn.width, 64);
        EXPECT_EQ(t.renderBox(Finder::byKey(quorl::Value(u"b"_qs)))->size().height, 48);
    }
    // Compact density with shrink-wrapped tap targets: 8 smaller, no padding around.
    ViewTester t;
    ThemeData theme = ThemeData::light();
    theme.visualDensity = VisualDensity::compact();
    theme.materialTapTargetSize = MaterialTapTargetSize::shrinkWrap;
    t.pumpView(make<Theme>({.data = theme, .child = topLeft(button(Kind::text, [] {}))}));
    EXPECT_EQ(t.renderBox(Finder::byKey(quorl::Value(u"b"_qs)))->size().height, 32);
    EXPECT_EQ(t.renderBox(Finder::byType<Material>())->size().height, 32);
}

TEST(Buttons, TapTargetPaddingStillPresses)
{
    ViewTester t;
    int presses = 0;
    t.pumpView(topLeft(button(Kind::icon, [&] { ++presses; })));
    // (2, 2) lies in the 48 x 48 target but outside the 40 x 40 circle drawn in its middle.
    t.tapAt({2, 2});
    EXPECT_EQ(presses, 1);
}

TEST(Buttons, DisabledWithoutAHandler)
{
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(int(kind));
        ViewTester t;
        t.pumpView(topLeft(button(kind, {})));
        const QString before = t.dumpDisplayList();
        t.tap(Finder::byType<Material>());
        t.hover(t.globalRect(Finder::byType<Material>()).center());
        EXPECT_FALSE(t.pump(Duration::fromMilliseconds(50))); // no ink, no state change
        EXPECT_EQ(t.dumpDisplayList(), before);
        EXPECT_TRUE(t.dumpSemantics().contains(u"enabled: false"_qs))
            << t.dumpSemantics().toStdString();
        // Enabled, the same button looks different (the icon button's test icon is blank).
        t.pumpView(topLeft(button(kind, [] {})));
        t.pumpAndSettle();
        if (kind != Kind::icon) {
            EXPECT_NE(t.dumpDisplayList(), before);
        }
    }
}

TEST(Buttons, HoverCallbackReportsEnterAndLeave)
{
    for (Kind kind : {Kind::elevated, Kind::filled, Kind::outlined, Kind::text}) {
        ViewTester t;
        std::vector<bool> calls;
        t.pumpView(topLeft(button(
            kind, [] {}, [&](bool on) { calls.push_back(on); })));
        t.hover({300, 300});
        t.hover(t.globalRect(Finder::byType<Material>()).center());
        t.pump(Duration::fromMilliseconds(16));
        t.hover({300, 300});
        t.pumpAndSettle();
        EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    }
    // Disabled buttons report nothing.
    ViewTester t;
    std::vector<bool> calls;
    t.pumpView(topLeft(button(Kind::text, {}, [&](bool on) { calls.push_back(on); })));
    t.hover(t.globalRect(Finder::byType<Material>()).center());
    t.hover({300, 300});
    EXPECT_TRUE(calls.empty());
}

TEST(Buttons, HoverShowsTheStateLayerAndRaisesTheElevatedButton)
{
    ViewTester t;
    t.pumpView(topLeft(button(Kind::elevated, [] {})));
    t.hover({300, 300});
    t.pumpAndSettle();
    const QString rest = t.dumpDisplayList();
    t.hover(t.globalRect(Finder::byType<Material>()).center());
    t.pumpAndSettle();
    const QString hovered = t.dumpDisplayList();
    EXPECT_NE(hovered, rest);
    // The primary colour at 8 % over the button.
    const Color layer = ThemeData::light().colorScheme.primary.withOpacity(m3::kHoverStateOpacity);
    EXPECT_TRUE(hovered.contains(colorText(layer))) << hovered.toStdString();
}

TEST(Buttons, HoverRebuildsAButtonOnlyWhenItsStyleChangesWithIt)
{
    // The ink shows the hover by itself; a button rebuilds only when its style gives the hovered
    // state another look (the elevated and filled buttons rise, a style may recolour the label).
    const ButtonStyle redWhenHovered{.foregroundColor = WidgetStateProperty<Color>::byState(
                                         {{WidgetState::hovered, Color(0xFFFF0000)}})};
    struct Case {
        const char* name;
        ViewPtr button;
        bool rebuilds;
        // A new label colour lays the label out again.
        bool relaysLabel = false;
    };
    const Case cases[] = {
        {"elevated", button(Kind::elevated, [] {}), true},
        {"filled", button(Kind::filled, [] {}), true},
        {"outlined", button(Kind::outlined, [] {}), false},
        {"text", button(Kind::text, [] {}), false},
        {"text recoloured when hovered",
         make<TextButton>(
             {.onPressed = [] {}, .style = redWhenHovered, .child = label(u"Save"_qs)}),
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t;
        t.pumpView(topLeft(c.button));
        t.hover({300, 300});
        t.pumpAndSettle();
        const QString rest = t.dumpDisplayList();
        workCounters().reset();
        t.hover(t.globalRect(Finder::byType<Material>()).center());
        t.pump();
        EXPECT_EQ(workCounters().elementsRebuilt > 0, c.rebuilds) << workCounters().elementsRebuilt;
        // Only the button's Material paints again.
        EXPECT_EQ(workCounters().picturesRecorded, c.relaysLabel ? 2 : 1);
        EXPECT_EQ(workCounters().nodesLaidOut > 0, c.relaysLabel);
        t.pumpAndSettle();
        const QString hovered = t.dumpDisplayList();
        EXPECT_NE(hovered, rest) << "the hover shows";
        // Leaving again brings back the look at rest.
        t.hover({300, 300});
        t.pumpAndSettle();
        EXPECT_EQ(t.dumpDisplayList(), rest);
    }
}

TEST(Buttons, MovingTheHoverRepaintsOnlyTheButtonsItLeavesAndEnters)
{
    // Raised buttons on a screen's Material: the one entered rises (its shadow grows), the one
    // left sinks; nothing around them is recorded again, the screen's Material included.
    ViewTester t;
    std::vector<ViewPtr> buttons;
    for (Kind kind : {Kind::elevated, Kind::filled, Kind::fabMini, Kind::elevated})
        buttons.push_back(button(
            kind, [] {}, {}, valueKey(quorl::Value(int(buttons.size())))));
    t.pumpView(make<Material>({.child = topLeft(make<Wrap>({.spacing = 4, .children = buttons}))}));
    for (int i = 0; i < int(buttons.size()); ++i) {
        SCOPED_TRACE(i);
        t.hover(t.globalRect(Finder::byKey(quorl::Value(i))).center());
        int frames = 0;
        do {
            workCounters().reset();
            if (!t.pump(Duration::fromMilliseconds(16)))
                break;
            EXPECT_LE(workCounters().picturesRecorded, i == 0 ? 1 : 2) << "frame " << frames;
        } while (++frames < 100);
        EXPECT_GT(frames, 5) << "the highlight and elevation animate";
    }
}

TEST(Buttons, AHoverSweepOverEqualButtonsMakesFewShadowMasks)
{
    // Raised buttons of one size at fractional places; the pointer rests on each for four frames
    // while the one before sinks back, as a hand sweeping across them does.
    constexpr int kButtons = 12;
    const Size screen{800, 200};
    ViewTester t({.size = screen});
    std::vector<ViewPtr> buttons;
    for (int i = 0; i < kButtons; ++i)
        buttons.push_back(button(
            Kind::elevated, [] {}, {}, valueKey(quorl::Value(i))));
    t.pumpView(topLeft(make<Padding>(
        {.padding = EdgeInsets::all(3.3),
         .child = make<Wrap>({.spacing = 4.3, .runSpacing = 6.1, .children = buttons})})));
    RasterCache cache;
    const auto frame = [&] {
        t.pump(Duration::fromMilliseconds(16));
        QImage target(int(screen.width), int(screen.height), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        rasterizeInto(target, *t.binding().lastScene(), {.cache = &cache});
    };
    frame();
    const std::int64_t restMasks = cache.stats().maskMisses;
    cache.resetStats();
    for (int i = 0; i < kButtons; ++i) {
        t.hover(t.globalRect(Finder::byKey(quorl::Value(i))).center());
        for (int f = 0; f < 4; ++f)
            frame();
    }
    t.hover({790, 190});
    for (int f = 0; f < 20; ++f)
        frame();
    const RasterCache::Stats& sweep = cache.stats();
    // Each frame draws two shadows under every button; the rising and sinking ones change in
    // every frame of their 200 ms.
    // Every rising and sinking button draws its two shadows in every frame of its animation,
    // each a little different; at the nearest half pixel they repeat.
    EXPECT_GE(sweep.maskHits + sweep.maskMisses, 2 * kButtons * 8);
    EXPECT_LE(sweep.maskMisses, 2 * kButtons)
        << "masks made anew: " << sweep.maskMisses << ", at rest: " << restMasks;
    EXPECT_EQ(t.dumpDisplayList().count(u"moving"_qs), 0) << "at rest the shadows are exact";
}

TEST(Buttons, EnterAndSpaceActivateTheFocusedButton)
{
    ViewTester t;
    int presses = 0;
    auto focus = std::make_shared<FocusNode>();
    t.pumpView(topLeft(make<TextButton>(
        {.onPressed = [&] { ++presses; }, .focusNode = focus, .child = label(u"Go"_qs)})));
    focus->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::enter));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::space));
    EXPECT_EQ(presses, 2);
    // A splash from the centre shows the activation.
    t.pump(Duration::fromMilliseconds(16)); // the splash's first tick
    t.pump(Duration::fromMilliseconds(50));
    const QString dump = t.dumpDisplayList();
    EXPECT_TRUE(dump.contains(u"drawCircle"_qs) || dump.contains(u"drawOval"_qs))
        << dump.toStdString();
    t.pumpAndSettle();
}

TEST(Buttons, ButtonSemanticsMergeTheLabel)
{
    ViewTester t;
    t.pumpView(topLeft(button(Kind::filled, [] {})));
    const QString dump = t.dumpSemantics();
    EXPECT_TRUE(dump.contains(u"label: \"Save\", enabled: true, button: true"_qs))
        << dump.toStdString();
    // The label is not a node of its own under the button.
    EXPECT_EQ(dump.count(u"Save"_qs), 1) << dump.toStdString();
}

TEST(Semantics, FlagsAreSetOnlyWhenGiven)
{
    ViewTester t;
    SemanticsProperties save;
    save.label = u"Save"_qs;
    save.set(SemanticsFlag::button, true);
    SemanticsProperties plain;
    plain.label = u"Plain"_qs;
    t.pumpView(
        make<Column>({.children = {make<Semantics>({.properties = save, .child = square(10)}),
                                   make<Semantics>({.properties = plain, .child = square(10)}),
                                   make<Semantics>({.properties = plain,
                                                    .excludeSemantics = true,
                                                    .child = label(u"hidden text"_qs)}),
                                   make<ExcludeSemantics>({.child = label(u"gone"_qs)}),
                                   label(u"free text"_qs)}}));
    const QString dump = t.dumpSemantics();
    const QStringList lines = dump.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << dump.toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"label: \"Save\", button: true"_qs)) << dump.toStdString();
    // Without the flag there is no button entry at all, neither true nor false.
    EXPECT_TRUE(lines[2].endsWith(u"label: \"Plain\""_qs)) << dump.toStdString();
    EXPECT_FALSE(dump.contains(u"hidden text"_qs));
    EXPECT_FALSE(dump.contains(u"gone"_qs));
    EXPECT_TRUE(lines[4].endsWith(u"label: \"free text\""_qs)) << dump.toStdString();
}

TEST(IconButton, ShowsItsTooltipOnHover)
{
    ViewTester t;
    // Tooltips show in the overlay.
    t.pumpView(make<Overlay>(
        {.initialEntries = {
             std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [](BuildContext&) {
                 return topLeft(make<IconButton>(
                     {.onPressed = [] {}, .icon = square(24), .tooltip = u"Delete"_qs}));
             }})}}));
    t.hover(t.globalRect(Finder::byType<Material>()).center());
    t.pumpAndSettle();
    t.pump(Duration::fromSeconds(1));
    t.pumpAndSettle();
    EXPECT_FALSE(t.findAll(Finder::byText(u"Delete"_qs)).empty());
    t.removeMouse();
    t.pumpAndSettle();
    t.pump(Duration::fromSeconds(1));
    t.pumpAndSettle();
}

} // namespace buttons_test
} // namespace tk

namespace tk {
namespace buttons_test {

TEST(Buttons, FocusShowsTheFocusLayer)
{
    ViewTester t;
    auto focus = std::make_shared<FocusNode>();
    t.pumpView(topLeft(
        make<TextButton>({.onPressed = [] {}, .focusNode = focus, .child = label(u"Go"_qs)})));
    const Color layer = ThemeData::light().colorScheme.primary.withOpacity(m3::kFocusStateOpacity);
    EXPECT_FALSE(t.dumpDisplayList().contains(colorText(layer)));
    focus->requestFocus();
    t.pumpAndSettle();
    EXPECT_TRUE(t.dumpDisplayList().contains(colorText(layer)))
        << t.dumpDisplayList().toStdString();
    focus->unfocus();
    t.pumpAndSettle();
    EXPECT_FALSE(t.dumpDisplayList().contains(colorText(layer)));
}

} // namespace buttons_test
} // namespace tk
